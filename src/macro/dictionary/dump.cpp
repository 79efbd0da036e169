/*
 * Walks VQ's working state in a fixed order and writes each part to the error file: the buffer
 * regions, each stack list frame by frame, both skip lists, the keyword tree through WALK, the
 * free node pool, the system definitions and three scalars. DUMP is the entry point. The exported
 * record dumps nest, so a frame dump is followed by the record its payload holds. Nothing in the
 * state is written back.
 */
#include "macro/dictionary/dump.h"

#include <cstring>

#include "macro/dictionary/dump_format.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/engine/scanner.h"
#include "macro/front/memory.h"
#include "macro/front/report.h"
#include "macro/vq.h"

namespace vq {

namespace {

constexpr int kPointerBytes = static_cast<int>(sizeof(void*));

// The leading fields of a definition, from its link to its active flag.
int OwnerHeaderBytes(const Definition* d) {
  // The offset is taken between byte pointers into one object, so any padding before active is
  // counted too.
  const auto* start = reinterpret_cast<const uint8_t*>(d);
  const auto* active = reinterpret_cast<const uint8_t*>(&d->active);
  const int n =
      static_cast<int>(active - start) + static_cast<int>(sizeof d->active);
  // An odd count such as 17 becomes 18, so the header ends on a whole 16-bit word.
  return n + (n & 1);
}

uint16_t ValueLength(const uint8_t* value) {
  uint16_t n;
  // A default value starts with its 16-bit length in native byte order; memcpy reads it whatever
  // its alignment.
  std::memcpy(&n, value, sizeof n);
  return n;
}

// The keyword of the record a FOUND KEYWORDS frame names.
const uint8_t* FoundKeyword(const Found& record) {
  // When both are set, the secondary record's keyword wins over the definition's.
  if (record.sec != nullptr) return record.sec->keyword;
  if (record.def != nullptr) return DefString(record.def, kKeyword);
  return nullptr;
}

void DumpBufferRegions(Vq& vq) {
  const TextBuffer& b = vq.buf;
  write_word(vq, "\nBUFFER: BEGIN");
  write_range(vq, b.BUFBASE, b.VIEWPTR);
  write_word(vq, "VIEW");
  write_range(vq, b.VIEWPTR, b.OUTPTR);
  // The COMMENT region from COMMPTR to SCANPTR is listed only while the current mode has the
  // comment bit.
  if ((current_mode(vq) & kModeComment) != 0) {
    write_word(vq, "COMMENT");
    write_range(vq, b.COMMPTR, b.SCANPTR);
  }
  write_word(vq, "SCAN");
  write_range(vq, b.SCANPTR, b.TEXTEND);
  write_word(vq, "FILL");
  write_range(vq, b.TEXTEND, b.BUFEND);
  write_word(vq, "END\n");
}

void DumpFoundKeywords(Vq& vq) {
  const TextBuffer& b = vq.buf;
  for (const uint8_t* p = list_head(vq.mem, kFoundKeywords); p != nullptr;
       p = frame_link(p)) {
    DumpFrame(vq, p);
    const auto* frame = reinterpret_cast<const FoundFrame*>(p);
    if (frame->record.sec != nullptr) {
      DumpSecondary(vq, frame->record.sec);
    } else if (frame->record.def != nullptr) {
      DumpShortDefinition(vq, frame->record.def);
    } else {
      write_line(vq, "NULL");
    }
    // The keyword's text where it was copied to; never beyond the buffer.
    const uint8_t* key = FoundKeyword(frame->record);
    // The length comes from the keyword's count byte. A 5-byte keyword positioned 3 bytes before
    // BUFEND shows 3 bytes, and a null position or one at or past BUFEND shows none.
    int n = key == nullptr ? 0 : key[0];
    if (frame->pos == nullptr || frame->pos >= b.BUFEND) {
      n = 0;
    } else if (b.BUFEND - frame->pos < n) {
      n = static_cast<int>(b.BUFEND - frame->pos);
    }
    DumpText(vq, frame->pos, n);
  }
}

void DumpSkipList(Vq& vq, const SecondaryFrame* r) {
  for (; r != nullptr; r = r->link) DumpSecondary(vq, r);
}

void DumpTree(Vq& vq) {
  WalkActions actions;
  // Nodes are labelled NODE and definitions reached through on_hanging MDEF; definitions reached
  // through on_chain get no label.
  actions.on_node = [&vq](Node* n) {
    write_line(vq, "NODE");
    DumpNode(vq, n);
  };
  actions.on_hanging = [&vq](Definition* d) {
    write_line(vq, "MDEF");
    DumpDefinition(vq, d);
    return 0;
  };
  actions.on_chain = [&vq](Definition* d) {
    DumpDefinition(vq, d);
    return 0;
  };
  actions.after_node_if = [&vq](Node*) {
    write_line(vq, "SUBTREE END");
    return 0;
  };
  // Both after-node hooks share one lambda, so SUBTREE END is written whichever branch the walk
  // takes.
  actions.after_node_else = actions.after_node_if;
  WALK(vq, actions);
}

}  // namespace

void DumpHead(Vq& vq, const void* link_field, uint8_t flags, uint8_t next) {
  // Callers pass nparams, count or depth as the second byte, depending on the record.
  DumpArea(vq, link_field, kPointerBytes);
  DumpNumber(vq, flags);
  DumpNumber(vq, next);
}

void DumpDefinition(Vq& vq, const Definition* d) {
  DumpHead(vq, &d->link, d->flags, d->nparams);
  // A macro without parameters has a table of no entries: its compiled body
  // starts where the table would, and no pointer is stored there.
  const bool has_table =
      d->params != nullptr && !IsSkipDefinition(d) && d->nparams > 0;
  DumpArea(vq, has_table ? d->params : nullptr, kPointerBytes);
  for (int i = 0; i < 4; ++i) DumpItem(vq, DefString(d, i));
  // A skip keeps its priority in nparams and has no parameter table, so its dump stops after the
  // four strings.
  if (IsSkipDefinition(d) || d->params == nullptr) return;
  for (int i = 0; i < d->nparams; ++i) {
    const ParamEntry& p = d->params[i];
    DumpItem(vq, p.keyword);
    if (p.defval != nullptr) {
      DumpText(vq, p.defval + kArgTextHeader, ValueLength(p.defval));
    }
  }
  // System definitions stop after their parameters; the loop below reads a compiled body up to
  // kBodyEnd.
  if (IsSystemDefinition(d)) return;
  const uint8_t* item = BodyOf(d);
  while (*item != kBodyEnd) {
    // A byte up to kMaxLiteralRun counts the literal bytes after it, so a run of 3 is one item and
    // advances 4 bytes; a larger byte is a parameter reference.
    if (*item <= kMaxLiteralRun) {
      DumpItem(vq, item);
      item += 1 + *item;
      continue;
    }
    const int i = ParamOfRef(*item);
    // An index at or past nparams dumps the reference byte itself instead of a keyword.
    DumpItem(vq, i < d->nparams ? d->params[i].keyword : item);
    ++item;
  }
}

void DumpSecondary(Vq& vq, const SecondaryFrame* f) {
  DumpHead(vq, &f->link, f->flags, f->count);
  // Only the owner's leading header bytes are shown; a null owner gives a null area.
  DumpArea(vq, f->owner, f->owner == nullptr ? 0 : OwnerHeaderBytes(f->owner));
  DumpItem(vq, f->keyword);
}

void DumpShortDefinition(Vq& vq, const Definition* d) {
  DumpHead(vq, &d->link, d->flags, d->nparams);
  DumpItem(vq, DefString(d, kKeyword));
}

void DumpNode(Vq& vq, const Node* n) {
  DumpHead(vq, &n->link, n->flags, n->depth);
  // Only the low 16 bits of count are passed on.
  DumpNumber(vq, static_cast<int>(n->count & 0xFFFFu));
  if (n->rep == nullptr) {
    DumpArea(vq, nullptr, 0);
  } else {
    DumpArea(vq, &n->rep->link, kPointerBytes);
    DumpItem(vq, DefString(n->rep, kKeyword));
  }
  DumpArea(vq, n->children, static_cast<int>(sizeof n->children));
}

void DumpFrame(Vq& vq, const uint8_t* payload) {
  const int size = frame_size(payload);
  // The header starts kFrameHeaderSize bytes before the payload; the first pointer-width-plus-two
  // bytes of it are shown.
  DumpArea(vq, payload - kFrameHeaderSize, kPointerBytes + 2);
  DumpNumber(vq, size);
  DumpArea(vq, payload, size);
}

void DUMP(Vq& vq) {
  const Dictionary& dict = vq.dict;
  DumpBufferRegions(vq);

  write_word(vq, "ACTUAL ARGUMENTS:\n");
  for (const uint8_t* p = list_head(vq.mem, kActualArguments); p != nullptr;
       p = frame_link(p)) {
    DumpFrame(vq, p);
  }
  write_word(vq, "FOUND KEYWORDS:\n");
  DumpFoundKeywords(vq);
  write_word(vq, "ACTIVE SECONDARY KEYWORDS:\n");
  for (const uint8_t* p = list_head(vq.mem, kActiveSecondaryKeywords);
       p != nullptr; p = frame_link(p)) {
    DumpFrame(vq, p);
    // Such a frame's payload is itself a SecondaryFrame, so it is also dumped as that record.
    DumpSecondary(vq, reinterpret_cast<const SecondaryFrame*>(p));
  }
  write_word(vq, "SCANNING MODES:\n");
  for (const uint8_t* p = list_head(vq.mem, kScanningModes); p != nullptr;
       p = frame_link(p)) {
    DumpFrame(vq, p);
  }
  write_word(vq, "MARKERS:\n");
  for (const uint8_t* p = list_head(vq.mem, kMarkers); p != nullptr;
       p = frame_link(p)) {
    DumpFrame(vq, p);
  }

  write_word(vq, "NONACTIVE SKIPS:\n");
  DumpSkipList(vq, dict.off_skips);
  // Only the heading is written here; no list is walked.
  write_word(vq, "NONACTIVE MACROS:\n");
  write_word(vq, "ACTIVE SKIPS:\n");
  DumpSkipList(vq, dict.active_skips);

  write_word(vq, "ACTIVE MACROS:\n");
  DumpTree(vq);
  write_word(vq, "FREE NODES:\n");
  // Free nodes are chained through their parent field, so parent() steps to the next free node.
  for (const Node* n = dict.pool; n != nullptr; n = n->parent())
    DumpNode(vq, n);
  write_word(vq, "SYSTEM:\n");
  for (const Definition& d : dict.sys) DumpDefinition(vq, &d);

  write_word(vq, "NLINE");
  DumpNumber(vq, vq.buf.NLINE);
  write_word(vq, "EOTEXT");
  write_word(vq, vq.buf.EOTEXT ? "TRUE\n" : "FALSE\n");
  write_word(vq, "MAXCALLLTH");
  DumpNumber(vq, dict.MAXCALLLTH);
}

}  // namespace vq
