// Longest-prefix lookup in the keyword tree.  This runs at every scan
// position, so it only reads: no allocation, no report.

#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

Vertex* LOOKUP(Vq& vq, const uint8_t* text, size_t n, Purpose purpose) {
  Dictionary& dict = vq.dict;
  const bool insert = purpose == Purpose::kInsert;
  const bool inactive_too = dict.find_inactive;
  dict.find_inactive = false;

  Vertex* v = (n == 0 || dict.first == nullptr) ? nullptr : dict.first[text[0]];
  size_t i = 1;  // the first byte is matched by the table
  Definition* best = nullptr;
  int outcome = 0;

  if (v == nullptr) {
    outcome = 1;
    i = 0;
  }
  while (outcome == 0) {
    if (!IsNode(v)) {
      // A slot occupant: its keyword decides everything from here.
      Definition* d = static_cast<Definition*>(v);
      const uint8_t* key = d->strings;
      const size_t k = key[0];
      while (i < k && i < n && text[i] == key[1 + i]) ++i;
      if (i < k && i < n) {
        outcome = 4;
      } else if (k > n) {
        outcome = 2;
      } else {
        if (insert || inactive_too || d->active == 1) best = d;
        outcome = 3;
      }
      break;
    }
    Node* node = static_cast<Node*>(v);
    const size_t depth = node->depth;
    const uint8_t* key = node->rep->strings;
    const size_t k = key[0];
    // Bytes shared by every key under the node, up to its depth.
    while (i < depth && i < n && text[i] == key[1 + i]) ++i;
    if (i < depth && i < n) {
      outcome = 7;
      break;
    }
    if (depth > n) {
      outcome = 5;
      break;
    }
    // A keyword ending exactly at the depth hangs here: a candidate, while
    // the search goes on for a longer one.
    if (k == i && !insert && (inactive_too || node->rep->active == 1))
      best = node->rep;
    if (i == n) {
      if (node->low_nibble()) {
        outcome = 5;
      } else if (k == i) {
        outcome = 3;
        v = node->rep;
      } else {
        outcome = 6;
      }
      break;
    }
    const uint8_t c = text[i];
    if (node->low_nibble()) {
      if ((c >> 4) != (key[1 + i] >> 4)) {
        outcome = 10;
        break;
      }
      Vertex* child = node->children[c & 15];
      if (child == nullptr) {
        outcome = 9;
        break;
      }
      v = child;
      ++i;
    } else {
      Vertex* child = node->children[c >> 4];
      if (child == nullptr) {
        outcome = 8;
        break;
      }
      v = child;  // the child compares the whole byte again
    }
  }

  dict.lookup_outcome = outcome;
  dict.matched_length = i;
  return insert ? v : best;
}

}  // namespace vq
