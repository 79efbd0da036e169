#pragma once
// The dump of the dictionary's records (definitions, nodes, skip records) and
// of stack frames, in the line forms of dump_format.h.  It changes nothing.

#include <cstdint>

namespace vq {

struct Vq;
struct Definition;
struct Node;
struct SecondaryFrame;

/// The dictionary's part of the dump: the skip lists, the keyword tree, the
/// node pool and the system definitions.
void dump_dictionary(Vq& vq);

/// Record dumps, each a few lines of the forms in dump_format.h.

/// The link field as an area, then the flags byte and the byte after it
/// (parameter count, priority or depth) as number lines.
void dump_head(Vq& vq, const void* link_field, uint8_t flags, uint8_t next);

/// Head, the first pointer of the parameter table ("NULL" without one), the
/// four strings; then, unless a skip, each parameter keyword with its default
/// value; then, for a macro, each item of the compiled body (a literal run,
/// or the name of the parameter referred to).
void dump_definition(Vq& vq, const Definition* d);

/// Head, the leading header fields of the owner definition (link, flags,
/// parameter count, back, active flag) and the keyword.
void dump_secondary(Vq& vq, const SecondaryFrame* f);

/// Head and keyword.
void dump_short_definition(Vq& vq, const Definition* d);

/// Head, count, the representative's link and keyword ("NULL" for a node
/// without one, such as a free node), and the sixteen child pointers.
void dump_node(Vq& vq, const Node* n);

/// The frame's header (list link and size) as an area, the size as a number
/// line, and the payload as an area.
void dump_frame(Vq& vq, const uint8_t* payload);

}  // namespace vq
