// The active and switched-off skip lists.  Each record's start-character set
// covers its own keyword and the keywords of every record after it, so the
// scanner can pass by a position whose byte starts none of them.

#include "macro/dictionary/skips.h"

#include <cstring>

#include "macro/vq.h"

namespace vq {
namespace {

// Adds the start of a keyword to a record's set: its first byte, or one more
// empty keyword.
void add_key_start(SkipRecord* r, const uint8_t* key) {
  if (key[0] == 0) {
    ++r->empties;
  } else {
    add_start(r, key[1]);
  }
}

bool starts_with(const SkipRecord* r, uint8_t c) {
  return r->keyword[0] != 0 && r->keyword[1] == c;
}

}  // namespace

void SKIPINSERT(Vq& vq, SkipRecord* r) {
  SkipRecord*& head = vq.dict.active_skips;
  const uint8_t p = r->count;
  const uint8_t* key = r->keyword;
  if (head == nullptr || head->count >= p) {
    r->link = head;
    head = r;
  } else {
    // The end record (priority 255) stops the walk; a list without it ends at
    // null.
    SkipRecord* q = head;
    while (q->link != nullptr && q->link->count < p) {
      add_key_start(q, key);
      q = q->link;
    }
    add_key_start(q, key);
    r->link = q->link;
    q->link = r;
  }
  if (r->link != nullptr) {
    std::memcpy(r->starts, r->link->starts, sizeof r->starts);
    r->empties = r->link->empties;
  } else {
    std::memset(r->starts, 0, sizeof r->starts);
    r->empties = 0;
  }
  add_key_start(r, key);
}

void SKIPUNLINK(SkipRecord* r, SkipRecord** head) {
  if (*head == r) {
    *head = r->link;
    return;
  }
  SkipRecord* q = *head;
  while (q != nullptr && q->link != r) q = q->link;
  if (q == nullptr) return;
  q->link = r->link;

  const SkipRecord* after = r->link;
  const uint8_t* key = r->keyword;
  if (key[0] == 0) {
    // One empty keyword fewer in every set that counted it.
    for (SkipRecord* s = *head; s != after; s = s->link) {
      if (s->empties > 0) --s->empties;
    }
    return;
  }
  const uint8_t c = key[1];
  if (after != nullptr && (after->empties != 0 || has_start(after, c))) return;
  // No record after r begins with c: only the records before q's last own
  // user of c keep it.
  SkipRecord* from = *head;
  for (SkipRecord* s = *head; s != after; s = s->link) {
    if (starts_with(s, c)) from = s->link;
  }
  for (SkipRecord* s = from; s != after; s = s->link) drop_start(s, c);
}

SkipRecord* find_skip_record(SkipRecord* head, const uint8_t* text, size_t n) {
  for (SkipRecord* s = head; s != nullptr; s = s->link) {
    if (s->keyword[0] == n && std::memcmp(s->keyword + 1, text, n) == 0)
      return s;
  }
  return nullptr;
}

}  // namespace vq
