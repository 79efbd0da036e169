// Options (OR, MA, MC, ES, LL, TA, RT, CT, CE, BW), the strings of sections
// and constructions (SE, TX, HE, FR, FN, MU, MB, MP) and VE.

#include <cstdio>
#include <cstring>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/directives/fields.h"
#include "converter/directives/handlers.h"
#include "converter/directives/messages.h"

namespace quorvel {

bool read_number_option(Converter& cv, const DirectiveLine& line,
                        const char* keyword) {
  Tables& t = cv.tables;
  FieldScanner s(line.fields);
  int value = 0;
  const bool is_mc = std::strcmp(keyword, "MC") == 0;
  // OR and MA name font patterns; MC is a plain count.
  if (!s.number(value) || (!is_mc && !is_font_pattern(value))) {
    report_line(cv, line.text);
    return true;
  }
  if (is_mc) {
    t.max_block_count = value;
  } else if (std::strcmp(keyword, "MA") == 0) {
    t.math_font = value;
  } else {
    t.ordinary_font = value;
  }
  return true;
}

bool read_es_line(Converter& cv, const DirectiveLine& line) {
  FieldScanner s(line.fields);
  if (!s.character(cv.tables.es_character)) report_line(cv, line.text);
  return true;
}

bool read_ll_line(Converter& cv, const DirectiveLine& line) {
  FieldScanner s(line.fields);
  int value = 0;
  if (!s.number(value)) {
    report_line(cv, line.text);
  } else if (value < 0 || value > 255) {
    report_line_length(cv, line.text);
  } else {
    cv.tables.line_limit = value + 5;
  }
  return true;
}

bool read_cell_option(Converter& cv, const DirectiveLine& line,
                      const char* keyword) {
  Tables& t = cv.tables;
  // CT and CE read their word with a width of two and need it to be "CH";
  // TA and RT only need it to begin with "CH".
  const bool exact = keyword[0] == 'C';
  FieldScanner s(line.fields);
  std::string word;
  int font = 0;
  std::uint8_t ch = 0;
  if (!s.word(word, exact ? 2 : 0) || !s.number(font) || !s.character(ch) ||
      (exact ? word != "CH" : word.compare(0, 2, "CH") != 0) ||
      !is_font_pattern(font)) {
    report_line(cv, line.text);
    return true;
  }
  OptionCell* cell = &t.ta_cell;
  if (std::strcmp(keyword, "RT") == 0) cell = &t.rt_cell;
  if (std::strcmp(keyword, "CT") == 0) cell = &t.ct_cell;
  if (std::strcmp(keyword, "CE") == 0) cell = &t.ce_cell;
  cell->ch = ch;
  cell->font = static_cast<std::uint8_t>(font);
  if (exact) cell->given = 1;
  return true;
}

bool read_string_group(Converter& cv, const DirectiveLine& line,
                       const char* keyword) {
  Tables& t = cv.tables;
  struct GroupKind {
    const char* keyword;
    StringGroup Tables::*group;
    int strings;
  };
  static const GroupKind kGroups[] = {
      {"SE", &Tables::se, 2}, {"TX", &Tables::tx, 2}, {"HE", &Tables::he, 3},
      {"FR", &Tables::fr, 3}, {"FN", &Tables::fn, 3}, {"MU", &Tables::mu, 3},
      {"MB", &Tables::mb, 3}, {"MP", &Tables::mp, 3}};
  const GroupKind* kind = &kGroups[0];
  for (const GroupKind& g : kGroups) {
    if (std::strcmp(g.keyword, keyword) == 0) kind = &g;
  }
  const bool is_fn = kind->group == &Tables::fn;
  FieldScanner s(line.fields);
  std::string words[3];
  int font = 0;
  bool ok = true;
  for (int i = 0; i < kind->strings && ok; ++i) ok = s.word(words[i]);
  // FN's number is the font pattern of the '\F' cells in lines.
  if (ok && is_fn) ok = s.number(font) && is_font_pattern(font);
  if (!ok) {
    report_line(cv, line.text);
    return true;
  }
  StringGroup& group = t.*(kind->group);
  for (int i = 0; i < kind->strings; ++i) {
    group.strings[i] = pool_add(t, words[i].c_str());
    if (group.strings[i] == 0) return false;
  }
  if (kind->group != &Tables::tx) group.given = 1;
  if (is_fn) t.f_cell_font = static_cast<std::uint8_t>(font);
  return true;
}

bool read_bw_line(Converter& cv, const DirectiveLine&) {
  cv.tables.bw_flag = 1;
  return true;
}

bool read_ve_line(Converter& cv, const DirectiveLine& line) {
  std::fprintf(cv.messages, "%s\n", line.fields);
  return true;
}

}  // namespace quorvel
