#pragma once
// The dump: VQ's whole working state written to the error file after a
// diagnostic at or above the dump threshold.  It changes nothing.

#include <cstdint>

namespace vq {

struct Vq;
struct Definition;
struct Node;
struct SecondaryFrame;

/// Writes the buffer regions, the five stack lists, the skip lists, the
/// keyword tree, the node pool, the system definitions, NLINE, EOTEXT and
/// MAXCALLLTH to the error file.
void DUMP(Vq& vq);

/// Record dumps, each a few lines of the forms in dump_format.h.

/// The link field as an area, then the flags byte and the byte after it
/// (parameter count, priority or depth) as number lines.
void DumpHead(Vq& vq, const void* link_field, uint8_t flags, uint8_t next);

/// Head, the first pointer of the parameter table ("NULL" without one), the
/// four strings; then, unless a skip, each parameter keyword with its default
/// value; then, for a macro, each item of the compiled body (a literal run,
/// or the name of the parameter referred to).
void DumpDefinition(Vq& vq, const Definition* d);

/// Head, the leading header fields of the owner definition (link, flags,
/// parameter count, back, active flag) and the keyword.
void DumpSecondary(Vq& vq, const SecondaryFrame* f);

/// Head and keyword.
void DumpShortDefinition(Vq& vq, const Definition* d);

/// Head, count, the representative's link and keyword ("NULL" for a node
/// without one, such as a free node), and the sixteen child pointers.
void DumpNode(Vq& vq, const Node* n);

/// The frame's header (list link and size) as an area, the size as a number
/// line, and the payload as an area.
void DumpFrame(Vq& vq, const uint8_t* payload);

}  // namespace vq
