#pragma once
// The records of VQ's dictionary: definitions with their parameter tables and
// compiled bodies, and the nodes of the keyword tree.  Both kinds begin with
// the same two fields (a link and a flags byte); the low five bits of the
// flags tell them apart.

#include <cstddef>
#include <cstdint>

namespace vq {

/// Flags of definitions and nodes.
inline constexpr uint8_t kSystemFlag =
    0x20;  ///< a built-in directive; low bits hold its code
inline constexpr uint8_t kCodeMask =
    0x1F;  ///< directive code of a system definition
inline constexpr uint8_t kNoRescanFlag =
    0x10;  ///< expansion goes out unscanned (.MCDEFS.)
inline constexpr uint8_t kSkipFlag =
    0x08;  ///< a skip definition (.MCLIT./.MCCOM.)
inline constexpr uint8_t kLiteralFlag =
    0x04;  ///< a literal skip; clear for a comment skip
inline constexpr uint8_t kNodeFlags = 0x3F;  ///< every node carries these bits
inline constexpr uint8_t kLowNibbleFlag =
    0x80;  ///< node branching on the low four bits

/// Longest keyword, opener, delimiter or closer a definition made by the text
/// may have.
inline constexpr int kMaxKeyLength = 127;
/// Room for one string of a system definition (the bytes, without the length
/// byte).
inline constexpr int kSystemStringMax = 8;

/// A node or a definition: the fields both begin with.
struct Vertex {
  /// Definition: the next older definition of its keyword, or (for the bottom
  /// of a chain) the node that holds the chain's slot, or null.
  /// Node: its parent, or null for an entry of the first-character table; in
  /// the node pool, the next free node.
  Vertex* link = nullptr;
  /// A node has all five low bits set (kNodeFlags); a definition never has.
  uint8_t flags = 0;
};

/// True when the vertex is a node of the tree (not a definition).
inline bool is_node(const Vertex* v) {
  return (v->flags & kCodeMask) == kCodeMask;
}

/// A default value begins with its 16-bit length.
inline constexpr unsigned kDefaultValueHeader = 2;

/// One parameter of a definition.
struct ParamEntry {
  /// Default value: a 16-bit length, then the text; null acts as an empty
  /// argument.
  uint8_t* defval = nullptr;
  /// The parameter keyword: a length-prefixed string (empty: filled by position
  /// only).
  const uint8_t* keyword = nullptr;
};

/// The record that gives a keyword its meaning: a macro, a skip or a system
/// directive.  Definitions made by the text live in one ALLOC block laid out by
/// InitDefinition; system definitions live in the dictionary.
struct Definition : Vertex {
  /// Parameter count 0..127; a skip definition keeps its priority here.
  uint8_t nparams = 0;
  /// The definition directly above this one in its chain (newer, switched off),
  /// or null.
  Definition* back = nullptr;
  /// 1 = switched on, 0 = switched off.
  uint16_t active = 0;
  /// nparams entries; for a macro the compiled body and the parameter names
  /// follow the table in the same block.  Null for a skip definition and for
  /// a system directive without parameters.
  ParamEntry* params = nullptr;
  /// Four length-prefixed strings packed one after another: keyword, opener,
  /// delimiter, closer (a skip: BEG, NEWBEG, END, NEWEND).
  uint8_t* strings = nullptr;
};

/// Index of a definition's strings for DefString.
enum DefStringIndex { kKeyword = 0, kOpener = 1, kDelimiter = 2, kCloser = 3 };
/// Index of a skip definition's strings for DefString.
enum SkipStringIndex {
  kSkipBeg = 0,
  kSkipNewBeg = 1,
  kSkipEnd = 2,
  kSkipNewEnd = 3
};

/// The i-th (0..3) string of a definition: a pointer at its length byte.
inline const uint8_t* def_string(const Definition* d, int i) {
  const uint8_t* s = d->strings;
  for (; i > 0; --i) s += 1 + s[0];
  return s;
}

/// The bytes one past the fourth string (the size of the packed area is this
/// minus strings).
inline size_t packed_strings_size(const Definition* d) {
  return static_cast<size_t>(def_string(d, 4) - d->strings);
}

/// True for a definition made by the text as a skip (.MCLIT./.MCCOM.).
inline bool is_skip_definition(const Definition* d) {
  return (d->flags & kSystemFlag) == 0 && (d->flags & kSkipFlag) != 0;
}
/// True for a built-in directive.
inline bool is_system_definition(const Definition* d) {
  return (d->flags & kSystemFlag) != 0;
}

/// Compiled body: a byte n in 1..127 opens a literal run of n bytes; a byte
/// 0x81..0xFF refers to parameter 0xFF - byte; 0 ends the body.  The
/// parameter names follow the 0 as length-prefixed strings.
inline constexpr uint8_t kBodyEnd = 0;
inline constexpr int kMaxLiteralRun = 127;
/// The body byte that refers to parameter i (0..126).
inline constexpr uint8_t param_ref_byte(int i) {
  return static_cast<uint8_t>(0xFF - i);
}
/// The parameter that a body byte >= 0x81 refers to.
inline constexpr int param_of_ref(uint8_t b) { return 0xFF - b; }

/// A macro's compiled body: right after its parameter table.
inline uint8_t* body_of(Definition* d) {
  return reinterpret_cast<uint8_t*>(d->params + d->nparams);
}
inline const uint8_t* body_of(const Definition* d) {
  return reinterpret_cast<const uint8_t*>(d->params + d->nparams);
}

/// Bytes of a definition block made by the text: the header, the packed
/// strings (strings_bytes, the lengths plus one length byte each) rounded up
/// so that the parameter table is aligned, the table of nparams entries, then
/// tail_bytes for the compiled body and the parameter names.
size_t definition_size(size_t strings_bytes, int nparams, size_t tail_bytes);

/// Lays a definition out at the start of a block of definition_size() bytes:
/// a fresh header (flags 0, switched off, not linked) whose strings point into
/// the block after it and whose params point at the table after the strings
/// (null unless with_table: a skip definition keeps its priority in nparams
/// and has no table).  The table entries are cleared.  The caller writes the
/// strings, the flags and the body.
Definition* init_definition(void* block, size_t strings_bytes, int nparams,
                            bool with_table);

/// A node of the keyword tree.
struct Node : Vertex {
  /// Index of the key byte on which the node branches; always at least 1.
  uint8_t depth = 0;
  /// Number of definitions in the subtree, every chain below included
  /// (switched-off definitions and the chain hanging on the node itself too).
  /// Kept wider than 16 bits so that a dictionary of more than 65535
  /// definitions cannot wrap a count to 0.
  uint32_t count = 0;
  /// A definition below the node whose keyword supplies the bytes shared by
  /// every key under it; when a keyword ends exactly at the depth, its chain
  /// hangs here and this is the definition that occupies that slot.
  Definition* rep = nullptr;
  /// Vertices selected by the high nibble (high-nibble node) or the low nibble
  /// (low-nibble node) of the key byte at the depth.
  Vertex* children[16] = {};

  /// The node above, or null when the node is an entry of the first-character
  /// table.
  Node* parent() const { return static_cast<Node*>(link); }
  void set_parent(Node* p) { link = p; }
  bool low_nibble() const { return (flags & kLowNibbleFlag) != 0; }
};

}  // namespace vq
