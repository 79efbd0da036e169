// Entering and removing definitions in the keyword tree, and the small
// routines that keep node counts and representatives right on the way.

#include "macro/dictionary/tree.h"

#include "macro/vq.h"

namespace vq {
namespace {

// The keyword that names a vertex: a definition's own, a node's
// representative's.
const uint8_t* KeyOf(Vertex* v) {
  return IsNode(v) ? static_cast<Node*>(v)->rep->strings
                   : static_cast<Definition*>(v)->strings;
}

// A vertex that just moved into a slot under p: a node gets p as parent, a
// chain's bottom definition links to p.
void Reattach(Vertex* v, Node* p) {
  if (IsNode(v)) {
    static_cast<Node*>(v)->set_parent(p);
  } else {
    ChainBottom(static_cast<Definition*>(v))->link = p;
  }
}

}  // namespace

Definition* ChainBottom(Definition* d) {
  while (d->link != nullptr && !IsNode(d->link))
    d = static_cast<Definition*>(d->link);
  return d;
}

int ChainLength(const Definition* d) {
  int n = 1;
  for (const Definition* up = d->back; up != nullptr; up = up->back) ++n;
  for (const Vertex* down = d->link; down != nullptr && !IsNode(down);
       down = down->link)
    ++n;
  return n;
}

SlotAndParent SLOTOF(Vq& vq, Vertex* x) {
  const uint8_t* key = KeyOf(x);
  Vertex* p = x->link;
  if (!IsNode(x)) {
    while (p != nullptr && !IsNode(p)) p = p->link;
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

void TakeSlot(Vq& vq, Definition* occupant, Definition* successor) {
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
    return IsNode(child) ? static_cast<Node*>(child)->rep
                         : static_cast<Definition*>(child);
  }
  return nullptr;
}

int ENTER(Vq& vq, Definition* d) {
  const uint8_t* key = d->strings;
  const size_t n = key[0];
  if (n == 0 || vq.dict.first == nullptr)
    return 0;  // no keyword: nothing can find it

  Vertex* v = LOOKUP(vq, key + 1, n, Purpose::kInsert);
  const int outcome = vq.dict.lookup_outcome;
  const size_t m = vq.dict.matched_length;
  const uint8_t* s = nullptr;  // the keyword found (a node's representative's)
  size_t b = 0;                // node depth, or the found keyword's length
  SlotAndParent sp;
  if (v != nullptr) {
    s = KeyOf(v);
    b = IsNode(v) ? static_cast<Node*>(v)->depth : s[0];
    sp = SLOTOF(vq, v);
  }
  Node* p = sp.parent;
  Node* fresh = nullptr;  // a new node taking v's place

  switch (outcome) {
    case 1:
      vq.dict.first[key[1]] = d;
      d->link = nullptr;
      d->back = nullptr;
      d->active = 1;
      return 1;
    case 2:
    case 5:
      // d ends before v branches: a new node at d's length, d hanging on it.
      fresh = GETNODE(vq, p, static_cast<int>(n), d);
      if (fresh == nullptr) return 0;
      fresh->children[s[1 + n] >> 4] = v;
      break;
    case 3:
      if (b == n) {
        // The same keyword: d takes the slot and stacks on v's chain.
        Definition* old = static_cast<Definition*>(v);
        sp.slot.put(d);
        if (p != nullptr) SETREPS(p, old, d);
        if (old->active == 1) {
          d->link = old;
          d->back = old->back;
          old->back = d;
          if (d->back != nullptr) d->back->link = d;
        } else {
          // Everything of the keyword is switched off: d goes directly below.
          d->link = old->link;
          old->link = d;
          if (d->link != nullptr && !IsNode(d->link))
            static_cast<Definition*>(d->link)->back = d;
          d->back = old;
        }
        ADDCOUNT(p, +1);
        d->active = 1;
        return 1;
      }
      // v's keyword is a proper prefix of d's: v hangs on a new node.
      fresh = GETNODE(vq, p, static_cast<int>(b), static_cast<Definition*>(v));
      if (fresh == nullptr) return 0;
      fresh->children[key[1 + b] >> 4] = d;
      break;
    case 4:
    case 7:
    case 10: {
      fresh = GETNODE(vq, p, static_cast<int>(m), d);
      if (fresh == nullptr) return 0;
      const uint8_t x = key[1 + m];
      const uint8_t y = s[1 + m];
      if ((x >> 4) != (y >> 4)) {
        fresh->children[x >> 4] = d;
        fresh->children[y >> 4] = v;
      } else {
        fresh->flags |= kLowNibbleFlag;
        fresh->children[x & 15] = d;
        fresh->children[y & 15] = v;
      }
      break;
    }
    case 6:
    case 8:
    case 9: {
      // d joins the existing node v.
      Node* node = static_cast<Node*>(v);
      if (outcome == 6) {
        node->rep = d;
      } else if (outcome == 8) {
        node->children[key[1 + m] >> 4] = d;
      } else {
        node->children[key[1 + m] & 15] = d;
      }
      node->count += 1;
      d->link = node;
      d->back = nullptr;
      ADDCOUNT(p, +1);
      d->active = 1;
      return 1;
    }
    default:
      return 0;
  }

  // A new node takes v's place, holding v and d.
  fresh->count = 1 + (IsNode(v) ? static_cast<Node*>(v)->count
                                : static_cast<uint32_t>(ChainLength(
                                      static_cast<Definition*>(v))));
  sp.slot.put(fresh);
  Reattach(v, fresh);
  d->link = fresh;
  d->back = nullptr;
  ADDCOUNT(p, +1);
  d->active = 1;
  return 1;
}

void REMOVE(Vq& vq, Definition* d) {
  SlotAndParent sp = SLOTOF(vq, d);
  Node* p = sp.parent;
  const bool has_older = d->link != nullptr && !IsNode(d->link);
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
  Reattach(only, sp.parent);
  PUTNODE(vq, v);
  return sp.parent;
}

}  // namespace vq
