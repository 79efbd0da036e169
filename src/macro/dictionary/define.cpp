#include "macro/dictionary/define.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "macro/base/memory.h"
#include "macro/base/report.h"
#include "macro/dictionary/skips.h"
#include "macro/dictionary/tree.h"
#include "macro/vq.h"

namespace vq {

namespace {

// A run of bytes of an argument.
struct Bytes {
  const uint8_t* p = nullptr;
  int n = 0;
};

Bytes bytes_of(const ArgEntry& a) { return Bytes{a.text, a.length}; }

// First occurrence of pattern in text (an empty pattern is found at once);
// -1 when there is none.
int find(Bytes text, Bytes pattern) {
  for (int i = 0; i + pattern.n <= text.n; ++i) {
    if (pattern.n == 0 || std::memcmp(text.p + i, pattern.p, pattern.n) == 0) {
      return i;
    }
  }
  return -1;
}

// Writes a length-prefixed string at *at and moves *at past it.
void append_counted(uint8_t*& at, Bytes b) {
  *at++ = static_cast<uint8_t>(b.n);
  if (b.n > 0) std::memcpy(at, b.p, b.n);
  at += b.n;
}

// The largest of four lengths; a definition may hold none of 128 or more.
int longest(Bytes a, Bytes b, Bytes c, Bytes d) {
  return std::max(std::max(a.n, b.n), std::max(c.n, d.n));
}

// The argument i of the current argument table (empty when it has none).
Bytes argument(const Vq& vq, int i) {
  if (vq.scan.args == nullptr || i >= vq.scan.nargs) return Bytes();
  return bytes_of(vq.scan.args[i]);
}

// Compiles a body into out (or only sizes it when out is none): at each
// position the first parameter name that matches becomes a reference, other
// bytes go into literal runs of at most 127 bytes; a 0 ends the body.  Empty
// names (after NAMELESS ARG) are passed over: they would match everywhere.
// Result: the size of the body.
size_t compile_body(Bytes ext, const Bytes* names, int n, uint8_t* out) {
  size_t size = 0;
  size_t run_at = 0;
  int run = 0;  // bytes in the open literal run; 0: no run is open
  for (int i = 0; i < ext.n;) {
    int hit = -1;
    for (int j = 0; j < n && hit < 0; ++j) {
      if (names[j].n > 0 && names[j].n <= ext.n - i &&
          std::memcmp(ext.p + i, names[j].p, names[j].n) == 0) {
        hit = j;
      }
    }
    if (hit >= 0) {
      if (out != nullptr) out[size] = param_ref_byte(hit);
      ++size;
      run = 0;
      i += names[hit].n;
      continue;
    }
    if (run == 0 || run == kMaxLiteralRun) {
      run_at = size++;
      run = 0;
    }
    if (out != nullptr) out[size] = ext.p[i];
    ++size;
    ++run;
    if (out != nullptr) out[run_at] = static_cast<uint8_t>(run);
    ++i;
  }
  if (out != nullptr) out[size] = kBodyEnd;
  return size + 1;
}

// Cuts the call pattern into the macro's name and parameter names.  False
// when the definition must stop (the failure has been reported).
bool split_call(Vq& vq, Bytes call, Bytes beg, Bytes dlm, Bytes end,
                Bytes* name, Bytes* names, int* n) {
  const int at = (beg.n > 0 && end.n > 0) ? find(call, beg) : -1;
  if (at < 0) {
    // No parameters: the whole pattern is the name.
    if (call.n == 0) {
      REPORT(vq, Diagnostic::kEmptyName);
      return false;
    }
    *name = call;
    return true;
  }
  *name = Bytes{call.p, at};
  Bytes list{call.p + at + beg.n, call.n - at - beg.n};
  if (list.n < end.n ||
      std::memcmp(call.p + call.n - end.n, end.p, end.n) != 0) {
    REPORT(vq, Diagnostic::kBadMcall);
    return false;
  }
  list.n -= end.n;
  if (dlm.n > 0) {
    for (int cut; (cut = find(list, dlm)) >= 0;) {
      if (cut == 0) REPORT(vq, Diagnostic::kNamelessArg);
      names[(*n)++] = Bytes{list.p, cut};
      list.p += cut + dlm.n;
      list.n -= cut + dlm.n;
      if (*n == kMaxKeyLength - 1) {
        REPORT(vq, Diagnostic::kManyArgs);
        break;
      }
    }
  }
  // The rest after the last cut is the last parameter name.
  if (list.n == 0) REPORT(vq, Diagnostic::kNamelessArg);
  names[(*n)++] = list;
  return true;
}

// Builds the macro in one block and enters it; nothing is defined when the
// block cannot be had (DEF OVFL) or ENTER fails (TREE OVFL).
void build_macro(Vq& vq, uint8_t flags, Bytes name, Bytes beg, Bytes dlm,
                 Bytes end, Bytes ext, const Bytes* names, int n,
                 int longest_len) {
  // Without a name the opener itself is the keyword.
  const Bytes keyword = name.n > 0 ? name : beg;
  const Bytes opener = name.n > 0 ? beg : Bytes();
  const size_t strings_bytes = keyword.n + opener.n + dlm.n + end.n + 4;
  size_t tail = compile_body(ext, names, n, nullptr);
  for (int i = 0; i < n; ++i) tail += 1 + names[i].n;
  // The parameter table is read a pointer at a time (the dump shows its first
  // default value pointer), also when it has no entry and the body follows.
  tail = std::max(tail, sizeof(void*));
  void* block = ALLOC(vq, definition_size(strings_bytes, n, tail));
  if (block == nullptr) {
    REPORT(vq, Diagnostic::kDefOvfl);
    return;
  }
  Definition* d = init_definition(block, strings_bytes, n, true);
  d->flags = flags;
  uint8_t* at = d->strings;
  append_counted(at, keyword);
  append_counted(at, opener);
  append_counted(at, dlm);
  append_counted(at, end);
  uint8_t* body = body_of(d);
  at = body + compile_body(ext, names, n, body);
  for (int i = 0; i < n; ++i) {
    d->params[i].keyword = at;
    d->params[i].defval = nullptr;
    append_counted(at, names[i]);
  }
  if (!ENTER(vq, d)) {
    FREE(vq, block);
    return;
  }
  vq.dict.MAXCALLLTH = std::max(vq.dict.MAXCALLLTH, longest_len);
}

}  // namespace

void DEFINE(Vq& vq, uint8_t flags) {
  const Bytes call = argument(vq, 0);
  const Bytes ext = argument(vq, 1);
  const Bytes beg = argument(vq, 2);
  const Bytes dlm = argument(vq, 3);
  const Bytes end = argument(vq, 4);
  // The work table for the parameter names.
  auto* names = static_cast<Bytes*>(ALLOC(vq, kMaxKeyLength * sizeof(Bytes)));
  if (names == nullptr) {
    REPORT(vq, Diagnostic::kDefOvfl);
    return;
  }
  for (int i = 0; i < kMaxKeyLength; ++i) new (&names[i]) Bytes();
  Bytes name;
  int n = 0;
  if (split_call(vq, call, beg, dlm, end, &name, names, &n)) {
    const int len = longest(name, beg, dlm, end);
    // A parameter name is stored behind one length byte as well.
    bool long_param = false;
    for (int i = 0; i < n; ++i) long_param = long_param || names[i].n > 255;
    if (len > kMaxKeyLength || long_param) {
      REPORT(vq, Diagnostic::kLongName);
    } else {
      build_macro(vq, flags, name, beg, dlm, end, ext, names, n, len);
    }
  }
  FREE(vq, names);
}

uint8_t read_priority(const ArgEntry& prio) {
  const Bytes text = bytes_of(prio);
  int i = 0;
  while (i < text.n && std::strchr(" \t\n\v\f\r", text.p[i]) != nullptr &&
         text.p[i] != 0) {
    ++i;
  }
  const int max_digits = text.n == 1 ? 1 : 2;
  int value = 0;
  for (int digits = 0; digits < max_digits && i < text.n; ++digits, ++i) {
    const uint8_t c = text.p[i];
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      v = (c | 0x20) - 'a' + 10;
    } else {
      break;
    }
    value = value * 16 + v;
  }
  return static_cast<uint8_t>(value);
}

void DEFSKIP(Vq& vq, uint8_t flags) {
  const Bytes beg = argument(vq, 0);
  const Bytes newbeg = argument(vq, 1);
  const Bytes end = argument(vq, 2);
  const Bytes newend = argument(vq, 3);
  if (beg.n == 0) {
    REPORT(vq, Diagnostic::kEmptyName);
    return;
  }
  const int len = longest(beg, newbeg, end, newend);
  if (len > kMaxKeyLength) {
    REPORT(vq, Diagnostic::kLongName);
    return;
  }
  const size_t strings_bytes = beg.n + newbeg.n + end.n + newend.n + 4;
  void* block = ALLOC(vq, definition_size(strings_bytes, 0, 0));
  void* record = block == nullptr ? nullptr : ALLOC(vq, sizeof(SkipRecord));
  if (record == nullptr) {
    FREE(vq, block);
    REPORT(vq, Diagnostic::kDefOvfl);
    return;
  }
  const uint8_t priority =
      vq.scan.nargs > 4 ? read_priority(vq.scan.args[4]) : 0;
  Definition* d = init_definition(block, strings_bytes, 0, false);
  d->flags = static_cast<uint8_t>(flags | kSkipFlag);
  d->nparams = priority;
  uint8_t* at = d->strings;
  append_counted(at, beg);
  append_counted(at, newbeg);
  append_counted(at, end);
  append_counted(at, newend);
  auto* r = new (record) SkipRecord();
  r->flags = static_cast<uint8_t>(d->flags | kSecondaryFlag);
  r->count = priority;
  r->owner = d;
  r->keyword = d->strings;
  if (!ENTER(vq, d)) {
    FREE(vq, record);
    FREE(vq, block);
    return;
  }
  vq.dict.MAXCALLLTH = std::max(vq.dict.MAXCALLLTH, len);
  SKIPINSERT(vq, r);
}

}  // namespace vq
