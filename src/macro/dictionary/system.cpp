// The table of the fourteen built-in directives, the dictionary's set-up, and
// LOADSYSTEM.

#include "macro/dictionary/system.h"

#include <cstring>

#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {
namespace {

// The shared parameter words, as length-prefixed strings.
constexpr uint8_t kWordCall[] = {5, 'C', 'A', 'L', 'L', '='};
constexpr uint8_t kWordExt[] = {4, 'E', 'X', 'T', '='};
constexpr uint8_t kWordBeg[] = {4, 'B', 'E', 'G', '='};
constexpr uint8_t kWordDlm[] = {4, 'D', 'L', 'M', '='};
constexpr uint8_t kWordEnd[] = {4, 'E', 'N', 'D', '='};
constexpr uint8_t kWordNewBeg[] = {7, 'N', 'E', 'W', 'B', 'E', 'G', '='};
constexpr uint8_t kWordNewEnd[] = {7, 'N', 'E', 'W', 'E', 'N', 'D', '='};
constexpr uint8_t kWordPrio[] = {5, 'P', 'R', 'I', 'O', '='};
constexpr uint8_t kWordOld[] = {4, 'O', 'L', 'D', '='};
constexpr uint8_t kWordNew[] = {4, 'N', 'E', 'W', '='};
// An empty word is a parameter filled by position only.
constexpr uint8_t kWordEmpty[] = {0};

// One built-in directive: keyword, the code stored in the low flag bits, parameter count, up to
// five parameter words, delimiter and closer. The opener is always packed empty.
struct SystemEntry {
  const char* keyword;
  int code;
  int nparams;
  const uint8_t* words[5];
  const char* delimiter;
  const char* closer;
};

// In the order they are entered into the tree.  Every opener is empty.
constexpr SystemEntry kSystemTable[kSystemCount] = {
    {".MCDEF.",
     kCodeDef,
     5,
     {kWordCall, kWordExt, kWordBeg, kWordDlm, kWordEnd},
     ".MCEQU.",
     ".MCEND."},
    {".MCDEFS.",
     kCodeDefs,
     5,
     {kWordCall, kWordExt, kWordBeg, kWordDlm, kWordEnd},
     ".MCEQU.",
     ".MCEND."},
    {".MCBRK.", kCodeBrk, 0, {}, "", ""},
    {".MCCLR.", kCodeClr, 0, {}, "", ""},
    {".MCNOTE.", kCodeNote, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCOFF.", kCodeOff, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCON.", kCodeOn, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCUND.", kCodeUnd, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCALT.", kCodeAlt, 2, {kWordOld, kWordNew}, ".MCEQU.", ".MCEND."},
    {".MCSET.", kCodeSet, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCMARK.", kCodeMark, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCCHK.", kCodeChk, 1, {kWordEmpty}, "", ".MCEND."},
    {".MCLIT.",
     kCodeLit,
     5,
     {kWordBeg, kWordNewBeg, kWordEnd, kWordNewEnd, kWordPrio},
     ".MCEQU.",
     ".MCEND."},
    {".MCCOM.",
     kCodeCom,
     5,
     {kWordBeg, kWordNewBeg, kWordEnd, kWordNewEnd, kWordPrio},
     ".MCEQU.",
     ".MCEND."},
};

// Sums the counts at compile time; the table gives 5+5+0+0+1+1+1+1+2+1+1+1+5+5 = 29, and the
// assert ties that sum to the size of the shared parameter array.
constexpr int count_params() {
  int n = 0;
  for (const SystemEntry& e : kSystemTable) n += e.nparams;
  return n;
}
static_assert(count_params() == kSystemParamEntries,
              "room for every system parameter");

// Index of .MCBRK. in the table: the owner of the end record.
constexpr int kBreakIndex = 2;
// Priority of the end record: every skip goes before it.
constexpr uint8_t kEndPriority = 255;

// Writes a length byte and the bytes and returns the position after them, ready for the next
// string; lengths above 255 would truncate.
uint8_t* pack_string(uint8_t* at, const char* text) {
  const size_t n = std::strlen(text);
  *at++ = static_cast<uint8_t>(n);
  std::memcpy(at, text, n);
  return at + n;
}

}  // namespace

// Builds each system definition in place: its strings are packed into its own slot, and its
// parameter table is the next slice of sys_params, handed out in table order. A directive without
// parameters keeps params null.
Dictionary::Dictionary() {
  int next_param = 0;
  for (int i = 0; i < kSystemCount; ++i) {
    const SystemEntry& e = kSystemTable[i];
    Definition& d = sys[i];
    d.flags = static_cast<uint8_t>(kSystemFlag | e.code);
    d.nparams = static_cast<uint8_t>(e.nparams);
    d.strings = sys_strings[i];
    uint8_t* at = pack_string(d.strings, e.keyword);
    at = pack_string(at, "");
    at = pack_string(at, e.delimiter);
    pack_string(at, e.closer);
    if (e.nparams > 0) {
      d.params = &sys_params[next_param];
      for (int p = 0; p < e.nparams; ++p)
        sys_params[next_param++].keyword = e.words[p];
    }
  }
  // The end record is marked as a secondary record owned by .MCBRK.; with priority 255, SKIPINSERT
  // places every skip before it.
  end_record.flags =
      static_cast<uint8_t>(kSecondaryFlag | kSystemFlag | kCodeBrk);
  end_record.count = kEndPriority;
  end_record.owner = &sys[kBreakIndex];
  end_record.keyword = sys[kBreakIndex].strings;
  // '.' is the first byte of .MCBRK., which the end record uses as its keyword.
  add_start(&end_record, '.');
}

bool LOADSYSTEM(Vq& vq) {
  Dictionary& dict = vq.dict;
  // The active list is reset to the end record alone. System definitions are then entered in table
  // order, and the first ENTER failure returns false with the earlier ones left in the tree.
  dict.end_record.link = nullptr;
  dict.active_skips = &dict.end_record;
  // At start-up the table is normally already there; make sure of it.
  if (dict.first == nullptr && !alloc_first_table(vq)) return false;
  for (Definition& d : dict.sys) {
    if (!ENTER(vq, &d)) return false;
  }
  return true;
}

// A linear search on the low five flag bits, returning null when no directive has the code.
Definition* system_by_code(Dictionary& dict, int code) {
  for (Definition& d : dict.sys) {
    if ((d.flags & kCodeMask) == code) return &d;
  }
  return nullptr;
}

}  // namespace vq
