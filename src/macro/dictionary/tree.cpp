// Entering and removing definitions in the keyword tree, and the small
// routines that keep node counts and representatives right on the way.

#include "macro/dictionary/tree.h"

#include "macro/vq.h"

namespace vq {
namespace {

// The keyword that names a vertex: a definition's own, a node's
// representative's.
const uint8_t* key_of(Vertex* v) {
  return is_node(v) ? static_cast<Node*>(v)->rep->strings
                    : static_cast<Definition*>(v)->strings;
}

// A vertex that just moved into a slot under p: a node gets p as parent, a
// chain's bottom definition links to p.
void reattach(Vertex* v, Node* p) {
  if (is_node(v)) {
    static_cast<Node*>(v)->set_parent(p);
  } else {
    chain_bottom(static_cast<Definition*>(v))->link = p;
  }
}

}  // namespace

Definition* chain_bottom(Definition* d) {
  while (d->link != nullptr && !is_node(d->link))
    d = static_cast<Definition*>(d->link);
  return d;
}

int chain_length(const Definition* d) {
  int n = 1;
  for (const Definition* up = d->back; up != nullptr; up = up->back) ++n;
  for (const Vertex* down = d->link; down != nullptr && !is_node(down);
       down = down->link)
    ++n;
  return n;
}

SlotAndParent SLOTOF(Vq& vq, Vertex* x) {
  const uint8_t* key = key_of(x);
  Vertex* p = x->link;
  if (!is_node(x)) {
    while (p != nullptr && !is_node(p)) p = p->link;
  }
  SlotAndParent sp;
  sp.parent = static_cast<Node*>(p);
  if (sp.parent == nullptr) {
    sp.slot.vertex = &vq.dict.first[key[1]];
  } else if (sp.parent->depth < key[0]) {
    const uint8_t c = key[1 + sp.parent->depth];
    sp.slot.vertex =
        &sp.parent->children[sp.parent->low_nibble() ? (c & 15) : (c >> 4)];
  } else {
    sp.slot.rep_of = sp.parent;
  }
  return sp;
}

void take_slot(Vq& vq, Definition* occupant, Definition* successor) {
  SlotAndParent sp = SLOTOF(vq, occupant);
  if (sp.slot.get() == occupant) sp.slot.put(successor);
}

void SETREPS(Node* v, Definition* old, Definition* neu) {
  for (; v != nullptr; v = v->parent()) {
    if (v->rep == nullptr || v->rep == old) v->rep = neu;
  }
}

void ADDCOUNT(Node* v, int delta) {
  for (; v != nullptr; v = v->parent())
    v->count = static_cast<uint32_t>(v->count + delta);
}

Definition* FIRSTREP(Node* v) {
  for (Vertex* child : v->children) {
    if (child == nullptr) continue;
    return is_node(child) ? static_cast<Node*>(child)->rep
                          : static_cast<Definition*>(child);
  }
  return nullptr;
}

namespace {

// The insertion point of a new definition d with key K (n bytes): what the
// lookup met, the keyword that names it (S) with the depth of that node or
// the length of that keyword (b), and the slot that holds it under p.
struct EnterPlace {
  Definition* d = nullptr;
  const uint8_t* key = nullptr;  // K, length-prefixed
  size_t n = 0;
  InsertPoint at;
  const uint8_t* s = nullptr;
  size_t b = 0;
  SlotAndParent sp;
  Node* p() const { return sp.parent; }
};

// d becomes the first definition of a new first byte.
void enter_first(Vq& vq, const EnterPlace& e) {
  vq.dict.first[e.key[1]] = e.d;
  e.d->link = nullptr;
  e.d->back = nullptr;
}

// d has the same keyword as the slot occupant v: d takes the slot and is
// stacked on v's chain.
void stack_on_occupant(const EnterPlace& e) {
  Definition* d = e.d;
  Definition* old = static_cast<Definition*>(e.at.vertex);
  e.sp.slot.put(d);
  if (e.p() != nullptr) SETREPS(e.p(), old, d);
  if (old->active == 1) {
    d->link = old;
    d->back = old->back;
    old->back = d;
    if (d->back != nullptr) d->back->link = d;
  } else {
    // Everything of the keyword is switched off: d goes directly below.
    d->link = old->link;
    old->link = d;
    if (d->link != nullptr && !is_node(d->link))
      static_cast<Definition*>(d->link)->back = d;
    d->back = old;
  }
  ADDCOUNT(e.p(), +1);
}

// d joins the existing node v: as the chain hanging on it, or as a child.
void join_node(const EnterPlace& e) {
  Definition* d = e.d;
  Node* node = static_cast<Node*>(e.at.vertex);
  const uint8_t c = e.key[1 + e.at.matched];
  switch (e.at.outcome) {
    case LookupOutcome::kEndsAtEmptyNode:
      node->rep = d;
      break;
    case LookupOutcome::kNoHighChild:
      node->children[c >> 4] = d;
      break;
    default:  // kNoLowChild
      node->children[c & 15] = d;
      break;
  }
  node->count += 1;
  d->link = node;
  d->back = nullptr;
  ADDCOUNT(e.p(), +1);
}

// A new node that holds both v and d, from the outcome: null when none could
// be had.
Node* split_at(Vq& vq, const EnterPlace& e) {
  Definition* d = e.d;
  Vertex* v = e.at.vertex;
  const uint8_t* key = e.key;
  Node* fresh = nullptr;
  switch (e.at.outcome) {
    case LookupOutcome::kKeyExtendsText:
    case LookupOutcome::kEndsBeforeBranch:
      // d ends before v branches: a new node at d's length, d hanging on it.
      fresh = GETNODE(vq, e.p(), static_cast<int>(e.n), d);
      if (fresh != nullptr) fresh->children[e.s[1 + e.n] >> 4] = v;
      return fresh;
    case LookupOutcome::kKeyIsPrefix:
      // v's keyword is a proper prefix of d's: v hangs on a new node.
      fresh = GETNODE(vq, e.p(), static_cast<int>(e.b),
                      static_cast<Definition*>(v));
      if (fresh != nullptr) fresh->children[key[1 + e.b] >> 4] = d;
      return fresh;
    default: {  // kDiffersAtKey, kDiffersAtNode, kLowNibbleRejects
      const size_t m = e.at.matched;
      fresh = GETNODE(vq, e.p(), static_cast<int>(m), d);
      if (fresh == nullptr) return nullptr;
      const uint8_t x = key[1 + m];
      const uint8_t y = e.s[1 + m];
      if ((x >> 4) != (y >> 4)) {
        fresh->children[x >> 4] = d;
        fresh->children[y >> 4] = v;
      } else {
        fresh->flags |= kLowNibbleFlag;
        fresh->children[x & 15] = d;
        fresh->children[y & 15] = v;
      }
      return fresh;
    }
  }
}

// The new node takes v's place in its slot, holding v and d.
void install_node(const EnterPlace& e, Node* fresh) {
  Vertex* v = e.at.vertex;
  fresh->count = 1 + (is_node(v) ? static_cast<Node*>(v)->count
                                 : static_cast<uint32_t>(chain_length(
                                       static_cast<Definition*>(v))));
  e.sp.slot.put(fresh);
  reattach(v, fresh);
  e.d->link = fresh;
  e.d->back = nullptr;
  ADDCOUNT(e.p(), +1);
}

}  // namespace

bool ENTER(Vq& vq, Definition* d) {
  EnterPlace e;
  e.d = d;
  e.key = d->strings;
  e.n = e.key[0];
  if (e.n == 0 || vq.dict.first == nullptr)
    return false;  // no keyword: nothing can find it

  e.at = LOOKUP(vq, e.key + 1, e.n, Purpose::kInsert);
  if (e.at.vertex != nullptr) {
    Vertex* v = e.at.vertex;
    e.s = key_of(v);
    e.b = is_node(v) ? static_cast<Node*>(v)->depth : e.s[0];
    e.sp = SLOTOF(vq, v);
  }

  switch (e.at.outcome) {
    case LookupOutcome::kNoFirstEntry:
      enter_first(vq, e);
      break;
    case LookupOutcome::kKeyIsPrefix:
      if (e.b == e.n) {
        stack_on_occupant(e);
        break;
      }
      [[fallthrough]];
    case LookupOutcome::kKeyExtendsText:
    case LookupOutcome::kEndsBeforeBranch:
    case LookupOutcome::kDiffersAtKey:
    case LookupOutcome::kDiffersAtNode:
    case LookupOutcome::kLowNibbleRejects: {
      Node* fresh = split_at(vq, e);
      if (fresh == nullptr) return false;
      install_node(e, fresh);
      break;
    }
    case LookupOutcome::kEndsAtEmptyNode:
    case LookupOutcome::kNoHighChild:
    case LookupOutcome::kNoLowChild:
      join_node(e);
      break;
  }
  d->active = 1;
  return true;
}

void REMOVE(Vq& vq, Definition* d) {
  SlotAndParent sp = SLOTOF(vq, d);
  Node* p = sp.parent;
  const bool has_older = d->link != nullptr && !is_node(d->link);
  if (has_older || d->back != nullptr) {
    if (has_older) {
      Definition* older = static_cast<Definition*>(d->link);
      if (sp.slot.get() == d) sp.slot.put(older);
      older->back = d->back;
    } else if (sp.slot.get() == d) {
      sp.slot.put(d->back);
    }
    if (d->back != nullptr) d->back->link = d->link;
    ADDCOUNT(p, -1);
    SETREPS(p, d, static_cast<Definition*>(sp.slot.get()));
  } else {
    // Alone and not in its slot: d is not in the tree, nothing to take out.
    if (sp.slot.get() != d) return;
    if (sp.slot.rep_of == nullptr) sp.slot.put(nullptr);
    ADDCOUNT(p, -1);
    Node* n = PRUNE(vq, p, d);
    if (n != nullptr) SETREPS(n, d, FIRSTREP(n));
  }
  d->link = nullptr;
  d->back = nullptr;
}

Node* PRUNE(Vq& vq, Node* v, Definition* d) {
  while (v != nullptr && v->count == 0) {
    SlotAndParent sp = SLOTOF(vq, v);
    sp.slot.put(nullptr);
    Node* up = v->parent();
    PUTNODE(vq, v);
    v = up;
  }
  if (v == nullptr) return nullptr;

  SlotAndParent sp = SLOTOF(vq, v);
  Vertex* only = nullptr;
  if (v->rep == d) {
    v->rep = nullptr;
  } else if (v->rep != nullptr && v->rep->strings[0] == v->depth) {
    only = v->rep;  // a chain hangs on v
  }
  for (Vertex* child : v->children) {
    if (child == nullptr) continue;
    if (only != nullptr) return v;  // v keeps two or more entries
    only = child;
  }
  if (only == nullptr)
    return v;  // nothing left to collapse into (a count gone wrong)

  // v has a single entry: it takes v's place in the parent's slot.
  sp.slot.put(only);
  reattach(only, sp.parent);
  PUTNODE(vq, v);
  return sp.parent;
}

}  // namespace vq
