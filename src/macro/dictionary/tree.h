#pragma once
// The keyword tree: longest-prefix lookup, entering and removing definitions,
// and the node pool.  A keyword's definitions form a chain in one slot of the
// tree; the slot holds the current one.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "macro/dictionary/records.h"

namespace vq {

struct Vq;

/// What LOOKUP is asked for.
enum class Purpose {
  kMatch,  ///< the longest switched-on keyword that is a prefix of the text
  kMatchSwitchedOff,  ///< the same, a switched-off slot occupant counting too
  kInsert,            ///< the vertex where ENTER has to work
};

/// Where an insertion lookup stopped, read as what a new key K of length n
/// meets there (the matched length m is the index of the first byte of K not
/// yet matched).
enum class LookupOutcome {
  kNoFirstEntry,    ///< no vertex for K's first byte
  kKeyExtendsText,  ///< a definition whose keyword is longer and starts with K
  kKeyIsPrefix,     ///< a definition whose keyword is a prefix of K or K itself
  kDiffersAtKey,    ///< a definition; first difference at m
  kEndsBeforeBranch,  ///< a node, K ending before its depth (or at the depth
                      ///< of a low-nibble node)
  kEndsAtEmptyNode,   ///< a high-nibble node, K ending at its depth, no chain
  kDiffersAtNode,     ///< a node; first difference with its shared bytes at m
  kNoHighChild,       ///< a high-nibble node without a child for K[m]
  kNoLowChild,        ///< a low-nibble node without a child for K[m]
  kLowNibbleRejects,  ///< a low-nibble node whose high four bits differ at m
};

/// What an insertion lookup found: the vertex where it stopped (null when the
/// first-character entry is empty), why, and how many key bytes matched.
struct InsertPoint {
  Vertex* vertex = nullptr;
  LookupOutcome outcome = LookupOutcome::kNoFirstEntry;
  size_t matched = 0;
};

/// A place that holds a vertex: an entry of the first-character table, a child
/// pointer of a node, or a node's representative field (for a hanging chain).
struct Slot {
  Vertex** vertex = nullptr;  ///< table entry or child pointer
  Node* rep_of = nullptr;  ///< the node whose representative field is the slot

  Vertex* get() const { return rep_of != nullptr ? rep_of->rep : *vertex; }
  /// Stores v; only a definition (or null) goes into a representative field.
  void put(Vertex* v) const {
    if (rep_of != nullptr) {
      rep_of->rep = static_cast<Definition*>(v);
    } else {
      *vertex = v;
    }
  }
};

/// Where a vertex sits: its slot and the node that holds the slot (null for a
/// first-character table entry).
struct SlotAndParent {
  Slot slot;
  Node* parent = nullptr;
};

/// Looks up the keyword tree with the n bytes at text (n >= 1; nothing is
/// found for n == 0).  kMatch: in .vertex, the definition with the longest
/// keyword that is a prefix of the text, considering only each keyword's slot
/// occupant and that only when switched on (with kMatchSwitchedOff, also when
/// switched off), or null.  kInsert: the vertex where the search stopped, the
/// outcome and the matched length.  Never allocates.
InsertPoint LOOKUP(Vq& vq, const uint8_t* text, size_t n, Purpose purpose);

/// LOOKUP with kMatch, typed: the matching definition or null.  The scanner
/// calls this at every position.
Definition* lookup_match(Vq& vq, const uint8_t* text, size_t n);

/// LOOKUP with kMatchSwitchedOff: as lookup_match, a switched-off occupant
/// counting too.
Definition* lookup_match_switched_off(Vq& vq, const uint8_t* text, size_t n);

/// Enters d under its first string; on success d occupies its keyword's slot
/// and is switched on (true).  False when no node could be had (TREE
/// OVFL already reported); d is then not in the tree.
bool ENTER(Vq& vq, Definition* d);

/// Takes d out of the tree and its chain.  d itself is not freed.
void REMOVE(Vq& vq, Definition* d);

/// The slot of a vertex and the node that holds it.
SlotAndParent SLOTOF(Vq& vq, Vertex* x);

/// A node from the pool (carving up to 25 new nodes from the heap when the
/// pool is empty): parent, flags 0x3F, depth, count 1, representative, no
/// children.  Null after TREE OVFL.
Node* GETNODE(Vq& vq, Node* parent, int depth, Definition* rep);
/// Returns a node to the pool.
void PUTNODE(Vq& vq, Node* node);

/// After d left the tree below v: frees the empty nodes from v upwards and
/// collapses a node left with a single entry into its parent's slot.  Result:
/// the lowest node still standing whose representatives may name d, or null.
Node* PRUNE(Vq& vq, Node* v, Definition* d);
/// For v and its ancestors: a representative that is null or old becomes neu.
void SETREPS(Node* v, Definition* old, Definition* neu);
/// For v and its ancestors: count += delta (nothing when v is null).
void ADDCOUNT(Node* v, int delta);
/// The first child of v in nibble order: its representative if a node, itself
/// if a definition; null when v has no child.
Definition* FIRSTREP(Node* v);

/// The callbacks of WALK.  on_hanging receives the representative of a node on
/// which a chain hangs; on_chain the occupant of every other chain's slot.
struct WalkActions {
  std::function<void(Node*)> on_node;
  std::function<int(Definition*)> on_hanging;
  std::function<int(Node*)>
      after_node_if;  ///< result when something below gave non-zero
  std::function<int(Node*)> after_node_else;  ///< result otherwise
  std::function<int(Definition*)> on_chain;
};

/// Visits the whole tree, first-character entries in order, each node before
/// its hanging chain and its children (nibble order), and the after-node
/// callback last.  The callbacks may free what they have been handed.
void WALK(Vq& vq, const WalkActions& actions);

/// successor takes the slot that occupant holds (switching a keyword's
/// definitions off and on moves the current one); nothing when occupant is
/// not in its slot.
void take_slot(Vq& vq, Definition* occupant, Definition* successor);

/// Number of definitions in the chain of d, switched-off ones above it
/// included.
int chain_length(const Definition* d);
/// The bottom (oldest) definition of d's chain.
Definition* chain_bottom(Definition* d);

/// Allocates and clears the first-character table (256 entries); false when
/// the heap refuses (reported by ALLOC).
bool alloc_first_table(Vq& vq);
/// Releases the first-character table and the blocks the node pool was carved
/// from.  Run at the end, after the dictionary has been cleared.
void release_tree(Vq& vq);

}  // namespace vq
