/*
 * Reads the conversion directive file into `cv.tables`, one line at a time. read_directives sets
 * font name 0 to "UNKNOWN" and clears the word-list state. Then, for each line not starting with
 * ';', dispatch matches the first two characters to a keyword and calls its handler. BB handlers
 * read their own rows from the same file. A false return from any handler ends the reading with 0.
 * Only after the whole file does resolve_aliases copy target tables into aliased patterns, so an
 * AS line may come before the target's definitions.
 */
#include <cstring>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/directives/fields.h"
#include "converter/directives/handlers.h"
#include "converter/directives/messages.h"
#include "converter/level.h"
#include "converter/textfile.h"

namespace quorvel {

namespace {

/// Longest piece of a line read at once: 79 characters and the terminator.
constexpr int kDirectiveLineSize = 80;

/// The keywords in the order they are tried.
enum class Keyword {
  kFO,
  kCH,
  kFT,
  kON,
  kBB,
  kNM,
  kMW,
  kEN,
  kEM,
  kRC,
  kTC,
  kRT,
  kTA,
  kSE,
  kTX,
  kHE,
  kCT,
  kFR,
  kFN,
  kMU,
  kMB,
  kMP,
  kCE,
  kES,
  kLL,
  kMC,
  kSP,
  kMA,
  kOR,
  kAS,
  kTI,
  kRN,
  kNW,
  kBW,
  kVE,
  kBE,
  kNone
};

// Indexed by the Keyword value, so this list must keep the enum's order and count.
constexpr const char* kKeywordNames[] = {
    "FO", "CH", "FT", "ON", "BB", "NM", "MW", "EN", "EM", "RC", "TC", "RT",
    "TA", "SE", "TX", "HE", "CT", "FR", "FN", "MU", "MB", "MP", "CE", "ES",
    "LL", "MC", "SP", "MA", "OR", "AS", "TI", "RN", "NW", "BW", "VE", "BE"};

// Only the first two characters are compared and the first match in enum order wins. At the
// earlier level a BW line finds nothing and is reported like an unknown line.
Keyword find_keyword(const char* line) {
  for (int i = 0; i < static_cast<int>(Keyword::kNone); ++i) {
    if (std::strncmp(line, kKeywordNames[i], 2) != 0) continue;
    // BW is a directive of the current level only.
    if (kEarlierLevel && static_cast<Keyword>(i) == Keyword::kBW) continue;
    return static_cast<Keyword>(i);
  }
  return Keyword::kNone;
}

// Handles one line that is not a comment.  False when the pool ran out.
bool dispatch(Converter& cv, std::FILE* file, const char* text) {
  Tables& t = cv.tables;
  const Keyword kw = find_keyword(text);
  if (kw == Keyword::kNone) {
    report_line(cv, text);
    return true;
  }
  // The fields start right after the two keyword characters.
  const DirectiveLine line{text, text + 2};
  // The family handlers tell their members apart by comparing this name.
  const char* name = kKeywordNames[static_cast<int>(kw)];
  switch (kw) {
    case Keyword::kFO:
      return read_fo_line(cv, line);
    case Keyword::kCH:
      return read_ch_line(cv, line);
    case Keyword::kFT:
      return read_ft_line(cv, line);
    case Keyword::kON:
      return read_on_line(cv, line);
    case Keyword::kBB:
      return read_block_pattern(cv, file, line);
    case Keyword::kNM:
      return read_nm_line(cv, line);
    case Keyword::kMW:
      return read_mw_line(cv, line);
    case Keyword::kEN:
      return read_en_line(cv, line);
    case Keyword::kEM:
      // The mark handlers write the parsed character straight into the Tables byte passed by
      // reference.
      return read_mark_line(cv, line, t.end_mark);
    case Keyword::kRC:
      return read_mark_line(cv, line, t.newline_mark);
    case Keyword::kTC:
      return read_mark_line(cv, line, t.tab_mark);
    case Keyword::kSP:
      return read_mark_line(cv, line, t.space_mark);
    case Keyword::kRT:
    case Keyword::kTA:
    case Keyword::kCT:
    case Keyword::kCE:
      return read_cell_option(cv, line, name);
    case Keyword::kSE:
    case Keyword::kTX:
    case Keyword::kHE:
    case Keyword::kFR:
    case Keyword::kFN:
    case Keyword::kMU:
    case Keyword::kMB:
    case Keyword::kMP:
      return read_string_group(cv, line, name);
    case Keyword::kES:
      return read_es_line(cv, line);
    case Keyword::kLL:
      return read_ll_line(cv, line);
    case Keyword::kMC:
    case Keyword::kMA:
    case Keyword::kOR:
      return read_number_option(cv, line, name);
    case Keyword::kAS:
      return read_as_line(cv, line);
    case Keyword::kTI:
      return read_ti_line(cv, line);
    case Keyword::kRN:
      return read_rn_line(cv, line);
    case Keyword::kNW:
      return read_nw_line(cv, line);
    case Keyword::kBW:
      return read_bw_line(cv, line);
    case Keyword::kVE:
      return read_ve_line(cv, line);
    case Keyword::kBE:
      // A BE ends a block inside read_block_pattern; here there is no block to end.
      return true;  // a BE outside a block: ignored
    case Keyword::kNone:
      break;
  }
  return true;
}

// Makes every aliased pattern share its target's translations and kinds.
void resolve_aliases(Tables& t) {
  for (int k = 0; k < kFontPatterns; ++k) {
    const int a = t.pattern_alias[k];
    // pattern_alias is zero-filled, so 0 means no alias and pattern 0 cannot be an alias target.
    if (a == 0 || a >= kFontPatterns) continue;
    FontPattern& fp = t.font_patterns[k];
    const FontPattern& target = t.font_patterns[a];
    // Translations are always replaced, even by an empty pointer, while kinds are only replaced
    // when the target has some, so kinds the pattern got from RN otherwise stay.
    fp.translations = target.translations;
    if (target.char_kinds) fp.char_kinds = target.char_kinds;
  }
}

}  // namespace

bool is_font_pattern(int n) { return n >= 0 && n < kFontPatterns; }

bool read_mark_line(Converter& cv, const DirectiveLine& line,
                    unsigned char& mark) {
  FieldScanner s(line.fields);
  std::uint8_t c;
  // On a failed parse the mark keeps its previous value.
  if (!s.character(c)) {
    report_line(cv, line.text);
    return true;
  }
  mark = c;
  return true;
}

int read_directives(Converter& cv, std::FILE* file) {
  Tables& t = cv.tables;
  // Entry 0 holds "UNKNOWN" and name_count starts just past it.
  std::memset(t.font_names[0].data(), 0, t.font_names[0].size());
  std::memcpy(t.font_names[0].data(), "UNKNOWN", 7);
  t.name_count = 1;
  // Starts the NM and MW state with no open group, no current list and NM mode.
  t.word_state = WordListState();

  char text[kDirectiveLineSize] = {};
  // Reads pieces of at most 79 characters and stops once read_text_line returns 0 or less.
  while (read_text_line(file, text, kDirectiveLineSize) > 0) {
    if (text[0] == ';') continue;
    // Returning here skips resolve_aliases, so the tables stay partly filled.
    if (!dispatch(cv, file, text)) return 0;
  }
  resolve_aliases(t);
  return 1;
}

}  // namespace quorvel
