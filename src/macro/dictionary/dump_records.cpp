/*
 * Writes a read-only text dump of the dictionary and of stack frames. dump_dictionary prints
 * section headings, then walks both skip lists, the keyword tree (through WALK callbacks in
 * dump_tree), the free-node pool and the system definitions. Every record dump starts with
 * dump_head, which prints the pointer-sized link as an area and then two bytes as numbers, before
 * the fields of that kind of record. dump_frame works apart from the dictionary and reads a
 * frame's header just before its payload.
 */
#include "macro/dictionary/dump_records.h"

#include <cstring>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/dump_format.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

namespace {

// Links and the parameter-table pointer are dumped as raw areas of this many bytes, so the width
// of the dump follows the platform's pointer size.
constexpr int kPointerBytes = static_cast<int>(sizeof(void*));

// The leading fields of a definition, from its link to its active flag.
int owner_header_bytes(const Definition* d) {
  // Measures from the record's start to the end of active, then rounds up to an even count; for
  // example, an n of 27 becomes 28.
  const auto* start = reinterpret_cast<const uint8_t*>(d);
  const auto* active = reinterpret_cast<const uint8_t*>(&d->active);
  const int n =
      static_cast<int>(active - start) + static_cast<int>(sizeof d->active);
  return n + (n & 1);
}

uint16_t value_length(const uint8_t* value) {
  uint16_t n;
  // The 16-bit length of a default value may sit unaligned, so it is copied out in host byte order
  // rather than read through a pointer.
  std::memcpy(&n, value, sizeof n);
  return n;
}

void dump_skip_list(Vq& vq, const SecondaryFrame* r) {
  for (; r != nullptr; r = r->link) dump_secondary(vq, r);
}

// Nodes are labelled NODE, and a keyword ending at a node's depth gets MDEF before its definition.
// Chain occupants are dumped without a label.
void dump_tree(Vq& vq) {
  WalkActions actions;
  actions.on_node = [&vq](Node* n) {
    write_line(vq, "NODE");
    dump_node(vq, n);
  };
  actions.on_hanging = [&vq](Definition* d) {
    write_line(vq, "MDEF");
    dump_definition(vq, d);
    return 0;
  };
  actions.on_chain = [&vq](Definition* d) {
    dump_definition(vq, d);
    return 0;
  };
  actions.after_node_if = [&vq](Node*) {
    write_line(vq, "SUBTREE END");
    return 0;
  };
  // visit picks one of the two after-actions by whether the callbacks returned nonzero; sharing
  // one lambda makes SUBTREE END follow every node.
  actions.after_node_else = actions.after_node_if;
  WALK(vq, actions);
}

}  // namespace

void dump_head(Vq& vq, const void* link_field, uint8_t flags, uint8_t next) {
  dump_area(vq, link_field, kPointerBytes);
  dump_number(vq, flags);
  dump_number(vq, next);
}

void dump_definition(Vq& vq, const Definition* d) {
  dump_head(vq, &d->link, d->flags, d->nparams);
  // A macro without parameters has a table of no entries: its compiled body
  // starts where the table would, and no pointer is stored there.
  const bool has_table =
      d->params != nullptr && !is_skip_definition(d) && d->nparams > 0;
  dump_area(vq, has_table ? d->params : nullptr, kPointerBytes);
  for (int i = 0; i < 4; ++i) dump_item(vq, def_string(d, i));
  // A skip keeps its priority in nparams and has no table, so nothing follows its four strings.
  if (is_skip_definition(d) || d->params == nullptr) return;
  for (int i = 0; i < d->nparams; ++i) {
    const ParamEntry& p = d->params[i];
    dump_item(vq, p.keyword);
    if (p.defval != nullptr) {
      dump_text(vq, p.defval + kDefaultValueHeader, value_length(p.defval));
    }
  }
  // A system definition's table is a slice of the dictionary's shared array with no compiled body
  // after it.
  if (is_system_definition(d)) return;
  const uint8_t* item = body_of(d);
  // Bytes 1..127 open a literal run, dumped from its length byte and stepped over whole. Other
  // bytes name parameter 0xFF - byte, so 0xFD gives parameter 2 and prints its keyword; an index
  // at or past nparams passes the byte itself.
  while (*item != kBodyEnd) {
    if (*item <= kMaxLiteralRun) {
      dump_item(vq, item);
      item += 1 + *item;
      continue;
    }
    const int i = param_of_ref(*item);
    dump_item(vq, i < d->nparams ? d->params[i].keyword : item);
    ++item;
  }
}

void dump_secondary(Vq& vq, const SecondaryFrame* f) {
  dump_head(vq, &f->link, f->flags, f->count);
  dump_area(vq, f->owner,
            f->owner == nullptr ? 0 : owner_header_bytes(f->owner));
  dump_item(vq, f->keyword);
}

void dump_short_definition(Vq& vq, const Definition* d) {
  dump_head(vq, &d->link, d->flags, d->nparams);
  dump_item(vq, def_string(d, kKeyword));
}

void dump_node(Vq& vq, const Node* n) {
  dump_head(vq, &n->link, n->flags, n->depth);
  // count is 32 bits, but only its low 16 are printed; for example, 65537 shows as 1.
  dump_number(vq, static_cast<int>(n->count & 0xFFFFu));
  if (n->rep == nullptr) {
    dump_area(vq, nullptr, 0);
  } else {
    dump_area(vq, &n->rep->link, kPointerBytes);
    dump_item(vq, def_string(n->rep, kKeyword));
  }
  // sizeof covers the whole array of sixteen child pointers.
  dump_area(vq, n->children, static_cast<int>(sizeof n->children));
}

void dump_frame(Vq& vq, const uint8_t* payload) {
  const int size = frame_size(payload);
  // The header sits right before the payload: a link plus two bytes, dumped as one area, while
  // frame_size gives the payload length.
  dump_area(vq, payload - kFrameHeaderSize, kPointerBytes + 2);
  dump_number(vq, size);
  dump_area(vq, payload, size);
}

void dump_dictionary(Vq& vq) {
  const Dictionary& dict = vq.dict;
  write_word(vq, "NONACTIVE SKIPS:\n");
  dump_skip_list(vq, dict.off_skips);
  write_word(vq, "NONACTIVE MACROS:\n");
  write_word(vq, "ACTIVE SKIPS:\n");
  dump_skip_list(vq, dict.active_skips);

  write_word(vq, "ACTIVE MACROS:\n");
  dump_tree(vq);
  write_word(vq, "FREE NODES:\n");
  // Free nodes chain through their link field, which PUTNODE sets to the old pool head, so
  // parent() steps through the pool.
  for (const Node* n = dict.pool; n != nullptr; n = n->parent())
    dump_node(vq, n);
  write_word(vq, "SYSTEM:\n");
  for (const Definition& d : dict.sys) dump_definition(vq, &d);
}

}  // namespace vq
