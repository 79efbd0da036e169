// NM, MW, EN, NW and RN (word lists), TI (ties list) and AS (aliases).

#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/directives/fields.h"
#include "converter/directives/handlers.h"
#include "converter/directives/messages.h"
#include "converter/directives/new_table.h"

namespace quorvel {

namespace {

// Stores the open group into `list` (made when there is none yet), replacing
// an earlier group of the same first letter.  False when the list cannot be
// made.
bool close_group(Tables& t, std::shared_ptr<WordList>& list) {
  WordListState& ws = t.word_state;
  if (!list) list = new_table<WordList>(t);
  if (!list) return false;
  WordGroup group;
  group.flag = ws.group_flag;
  group.rest = ws.group_string;
  (*list)[ws.current_letter] = group;
  return true;
}

// The list the open group closes into: the short word list in MW mode, the
// current NM list otherwise.
std::shared_ptr<WordList>& target_list(Tables& t) {
  WordListState& ws = t.word_state;
  return ws.mode == WordListState::kMw ? t.short_word_list : ws.current_list;
}

// Takes one word into the open group (the ordering check, the change of
// first letter, the group string).  Word lists must come in alphabetical
// order; an out-of-order word is reported and still taken.  False when the
// list that a finished group goes into cannot be made.
bool add_list_word(Converter& cv, const DirectiveLine& line,
                   const std::string& word) {
  Tables& t = cv.tables;
  WordListState& ws = t.word_state;
  const unsigned char first = static_cast<unsigned char>(word[0]);
  const unsigned char second =
      word.size() > 1 ? static_cast<unsigned char>(word[1]) : 0;
  if (first < ws.current_letter ||
      (first == ws.current_letter && second < ws.last_second)) {
    report_reason(cv, "Non-alphabetical order of NM list", line.text);
  }
  if (first > ws.current_letter && ws.current_letter != 0) {
    if (!close_group(t, target_list(t))) return false;
    ws.current_letter = first;
    ws.group_string.clear();
    ws.group_flag = 0;
  }
  if (ws.current_letter == 0) ws.current_letter = first;
  ws.last_second = second;
  if (word.size() == 1) {
    ws.group_flag = 1;
    return true;
  }
  const size_t room = kGroupStringMax - ws.group_string.size();
  if (word.size() - 1 > room) {
    // A group holds at most kGroupStringMax characters: the rest is dropped.
    ws.group_string.append(word, 1, room);
    report_line(cv, line.text);
    return true;
  }
  ws.group_string.append(word, 1, std::string::npos);
  return true;
}

}  // namespace

bool read_nm_line(Converter& cv, const DirectiveLine& line) {
  FieldScanner s(line.fields);
  std::string word;
  if (!s.word(word)) {
    report_line(cv, line.text);
    return true;
  }
  cv.tables.word_state.mode = WordListState::kNm;
  return add_list_word(cv, line, word);
}

bool read_mw_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  WordListState& ws = t.word_state;
  FieldScanner s(line.fields);
  std::string word;
  if (!s.word(word)) {
    report_line(cv, line.text);
    return true;
  }
  if (word.size() >= 3) {
    auto& chain = t.long_word_buckets[long_word_bucket(
        static_cast<unsigned char>(word[0]),
        static_cast<unsigned char>(word[1]),
        static_cast<unsigned char>(word[2]))];
    chain.insert(chain.begin(), word);
    return true;
  }
  if (ws.mode != WordListState::kMw) {
    t.short_word_list.reset();
    ws.current_letter = 0;
    ws.group_string.clear();
    ws.group_flag = 0;
    ws.mode = WordListState::kMw;
  }
  return add_list_word(cv, line, word);
}

bool read_en_line(Converter& cv, const DirectiveLine&) {
  Tables& t = cv.tables;
  if (!close_group(t, target_list(t))) return false;
  t.word_state.last_second = 255;
  return true;
}

bool read_nw_line(Converter& cv, const DirectiveLine&) {
  WordListState& ws = cv.tables.word_state;
  ws.current_list.reset();
  ws.current_letter = 0;
  ws.group_string.clear();
  ws.group_flag = 0;
  return true;
}

bool read_rn_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  FieldScanner s(line.fields);
  int font = 0, substitute = 0;
  if (!s.number(font) || !s.number(substitute) || !is_font_pattern(font)) {
    report_line(cv, line.text);
    return true;
  }
  FontPattern& fp = t.font_patterns[font];
  fp.name_list = t.word_state.current_list;
  fp.pattern_flags |= static_cast<std::uint16_t>(
      (substitute & kSubstituteFontMask) | kPFlag | kTFlag);
  if (!fp.char_kinds) fp.char_kinds = make_kind_table(t, font);
  return fp.char_kinds != nullptr;
}

bool read_ti_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  if (t.ties_count != 0) {
    report_second_ties(cv, line.text);
    return true;
  }
  t.ties_start = t.pool_next;
  const std::vector<std::string> words = split_words(line.fields);
  for (size_t i = 0; i < words.size(); i += 2) {
    int font = 0;
    if (!word_number(words[i], font) || i + 1 >= words.size()) {
      report_line(cv, line.text);
      return true;
    }
    if (t.pool_limit - t.pool_next < 3) return false;
    t.string_pool[t.pool_next++] = static_cast<std::uint8_t>(font);
    t.string_pool[t.pool_next++] = static_cast<std::uint8_t>(words[i + 1][0]);
    ++t.ties_count;
  }
  return true;
}

bool read_as_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  FieldScanner s(line.fields);
  int font = 0, target = 0;
  if (!s.number(font) || !s.number(target) || !is_font_pattern(font) ||
      !is_font_pattern(target)) {
    report_line(cv, line.text);
    return true;
  }
  t.pattern_alias[font] = static_cast<std::uint8_t>(target);
  return true;
}

}  // namespace quorvel
