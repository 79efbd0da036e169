// Longest-prefix lookup in the keyword tree.  This runs at every scan
// position, so it only reads: no allocation, no report.

#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

namespace {

// The search of LOOKUP, compiled once per purpose so that the scanner's
// matching carries nothing of the insertion's bookkeeping.  Match purposes
// return the best candidate in .vertex; kInsert the vertex where the search
// stopped.
template <Purpose kPurpose>
inline InsertPoint search(const Dictionary& dict, const uint8_t* text,
                          size_t n) {
  constexpr bool kInsert = kPurpose == Purpose::kInsert;
  constexpr bool kSwitchedOffToo = kPurpose == Purpose::kMatchSwitchedOff;

  Vertex* v = (n == 0 || dict.first == nullptr) ? nullptr : dict.first[text[0]];
  if (v == nullptr) return {nullptr, LookupOutcome::kNoFirstEntry, 0};
  size_t i = 1;  // the first byte is matched by the table
  Definition* best = nullptr;
  auto stop = [&](LookupOutcome outcome) {
    return InsertPoint{kInsert ? v : best, outcome, i};
  };

  for (;;) {
    if (!is_node(v)) {
      // A slot occupant: its keyword decides everything from here.
      Definition* d = static_cast<Definition*>(v);
      const uint8_t* key = d->strings;
      const size_t k = key[0];
      while (i < k && i < n && text[i] == key[1 + i]) ++i;
      if (i < k && i < n) return stop(LookupOutcome::kDiffersAtKey);
      if (k > n) return stop(LookupOutcome::kKeyExtendsText);
      if (kInsert || kSwitchedOffToo || d->active == 1) best = d;
      return stop(LookupOutcome::kKeyIsPrefix);
    }
    Node* node = static_cast<Node*>(v);
    const size_t depth = node->depth;
    const uint8_t* key = node->rep->strings;
    const size_t k = key[0];
    // Bytes shared by every key under the node, up to its depth.
    while (i < depth && i < n && text[i] == key[1 + i]) ++i;
    if (i < depth && i < n) return stop(LookupOutcome::kDiffersAtNode);
    if (depth > n) return stop(LookupOutcome::kEndsBeforeBranch);
    // A keyword ending exactly at the depth hangs here: a candidate, while
    // the search goes on for a longer one.
    if (k == i && !kInsert && (kSwitchedOffToo || node->rep->active == 1))
      best = node->rep;
    if (i == n) {
      if (node->low_nibble()) return stop(LookupOutcome::kEndsBeforeBranch);
      if (k != i) return stop(LookupOutcome::kEndsAtEmptyNode);
      v = node->rep;
      return stop(LookupOutcome::kKeyIsPrefix);
    }
    const uint8_t c = text[i];
    if (node->low_nibble()) {
      if ((c >> 4) != (key[1 + i] >> 4))
        return stop(LookupOutcome::kLowNibbleRejects);
      Vertex* child = node->children[c & 15];
      if (child == nullptr) return stop(LookupOutcome::kNoLowChild);
      v = child;
      ++i;
    } else {
      Vertex* child = node->children[c >> 4];
      if (child == nullptr) return stop(LookupOutcome::kNoHighChild);
      v = child;  // the child compares the whole byte again
    }
  }
}

}  // namespace

InsertPoint LOOKUP(Vq& vq, const uint8_t* text, size_t n, Purpose purpose) {
  switch (purpose) {
    case Purpose::kMatch:
      return search<Purpose::kMatch>(vq.dict, text, n);
    case Purpose::kMatchSwitchedOff:
      return search<Purpose::kMatchSwitchedOff>(vq.dict, text, n);
    case Purpose::kInsert:
      break;
  }
  return search<Purpose::kInsert>(vq.dict, text, n);
}

Definition* lookup_match(Vq& vq, const uint8_t* text, size_t n) {
  return static_cast<Definition*>(
      search<Purpose::kMatch>(vq.dict, text, n).vertex);
}

Definition* lookup_match_switched_off(Vq& vq, const uint8_t* text, size_t n) {
  return static_cast<Definition*>(
      search<Purpose::kMatchSwitchedOff>(vq.dict, text, n).vertex);
}

}  // namespace vq
