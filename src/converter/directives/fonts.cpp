// FO, FT, CH and ON: font names, font strings and flags, character
// translations with their options, and the ON strings.

#include <cstring>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/directives/fields.h"
#include "converter/directives/handlers.h"
#include "converter/directives/messages.h"
#include "converter/directives/new_table.h"
#include "converter/level.h"

namespace quorvel {

namespace {

// Kind named by the first character of a C option's kind word; -1 for a
// character that names none.
int kind_of_character(unsigned char c) {
  // Both cases of L and N name a kind; every other character matches one spelling only.
  switch (c) {
    case 'L':
    case 'l':
      return kind_byte(Kind::kLetter);
    case ',':
      return kind_byte(Kind::kComma);
    case '?':
      return kind_byte(Kind::kOther);
    case '+':
      return kind_byte(Kind::kOperator);
    case '.':
      return kind_byte(Kind::kPeriod);
    case ')':
      return kind_byte(Kind::kClose);
    case 'N':
    case 'n':
      return kind_byte(Kind::kN);
    case '!':
      return kind_byte(Kind::kExclamation);
    case '\'':
      return kind_byte(Kind::kApostrophe);
    case '-':
      return kind_byte(Kind::kMinus);
    case '(':
      return kind_byte(Kind::kOpen);
    case 'P':
    case 'p':
      // At the earlier level P names no kind, so a C option with it is reported.
      return kEarlierLevel ? -1 : kind_byte(Kind::kP);
    default:
      return -1;
  }
}

// Option bit of a CH option letter (B and P included); 0 for none.
std::uint8_t class_bit(unsigned char c) {
  // 'C' and unknown letters give 0; read_ch_line handles B and P before looking at the bit, and
  // still ORs their bits in afterwards.
  switch (c) {
    case 'b':
      return kClassB;
    case 'a':
      return kClassA;
    case 'c':
      return kClassC;
    case 'M':
      return kClassBigM;
    case 'm':
      return kClassSmallM;
    case 'P':
      return kClassP;
    case 'B':
      return kClassBigB;
    case 'N':
      return kClassN;
    default:
      return 0;
  }
}

}  // namespace

// A shared table, so a translation's defaults come from this font's flags when the first C option
// of that font makes it.
std::shared_ptr<ByteTable> make_kind_table(Tables& t, int font) {
  auto table = new_table<ByteTable>(t);
  if (!table) return nullptr;
  // The t flag counts only for a valid pattern number; any other font gets every byte kOperator.
  const bool text_font = is_font_pattern(font) &&
                         (t.font_patterns[font].pattern_flags & kTFlag) != 0;
  if (!text_font) {
    table->fill(kind_byte(Kind::kOperator));
    return table;
  }
  table->fill(kind_byte(Kind::kOther));
  for (int c = 'A'; c <= 'Z'; ++c) (*table)[c] = kind_byte(Kind::kLetter);
  for (int c = 'a'; c <= 'z'; ++c) (*table)[c] = kind_byte(Kind::kLetter);
  // At the earlier level only the ASCII letters are kLetter.
  if (!kEarlierLevel) {
    // The accented letters of the DOS code page 437.
    for (int c = 130; c <= 154; ++c) (*table)[c] = kind_byte(Kind::kLetter);
    for (int c = 160; c <= 165; ++c) (*table)[c] = kind_byte(Kind::kLetter);
  }
  (*table)[','] = (*table)[';'] = (*table)[':'] = kind_byte(Kind::kComma);
  (*table)['+'] = (*table)['<'] = (*table)['='] = (*table)['>'] =
      kind_byte(Kind::kOperator);
  (*table)['.'] = kind_byte(Kind::kPeriod);
  (*table)[')'] = kind_byte(Kind::kClose);
  (*table)['\''] = kind_byte(Kind::kApostrophe);
  (*table)['-'] = kind_byte(Kind::kMinus);
  (*table)['('] = kind_byte(Kind::kOpen);
  return table;
}

// The entry is zero-filled before the copy, so a name shorter than the entry ends with a zero
// byte; the pattern and the name slot are linked both ways.
bool read_fo_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  FieldScanner s(line.fields);
  int font = 0;
  std::string name;
  // A name longer than the table's entries could only be cut, and a cut name
  // could match another font: such a line is refused.
  if (!s.number(font) || !s.word(name) ||
      name.size() > static_cast<size_t>(kFontNameLength)) {
    report_line(cv, line.text);
    return true;
  }
  // The unsigned cast turns a negative number into a large one, so one comparison refuses both
  // ends: -1 fails like kFontPatterns.
  const bool bad_font = static_cast<unsigned>(font) >= kFontPatterns;
  const bool full = t.name_count >= kFontNames;
  // Both reports can come from one line before it is refused.
  if (bad_font) report_too_many_patterns(cv);
  if (full) report_too_many_names(cv);
  if (bad_font || full) return true;
  auto& entry = t.font_names[t.name_count];
  entry.fill('\0');
  std::memcpy(entry.data(), name.data(), name.size());
  t.pattern_name[font] = static_cast<std::uint8_t>(t.name_count);
  t.name_pattern[t.name_count] = static_cast<std::uint8_t>(font);
  ++t.name_count;
  return true;
}

bool read_ft_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  FieldScanner s(line.fields);
  int font = 0;
  std::string begin, end;
  // The earlier level reads one flag word, the current level up to three.
  const int max_flag_words = kEarlierLevel ? 1 : 3;
  std::vector<std::string> flag_words;
  int fields = 0;
  // fields counts what was read in order: number, begin, end, then each flag word; a missing field
  // stops the rest.
  if (s.number(font)) {
    ++fields;
    if (s.word(begin)) {
      ++fields;
      if (s.word(end)) {
        ++fields;
        std::string w;
        while (static_cast<int>(flag_words.size()) < max_flag_words &&
               s.word(w)) {
          flag_words.push_back(w);
          ++fields;
        }
      }
    }
  }
  if (fields < 3 || !is_font_pattern(font)) {
    report_line(cv, line.text);
    return true;
  }
  // Six fields means three flag words: the line is reported but still stored, and only the first
  // two flags are used; at the earlier level fields never exceeds four.
  if (fields == 6) report_line(cv, line.text);
  FontPattern& fp = t.font_patterns[font];
  // A zero offset means the pool is full; false stops the whole directive file. Begin is stored
  // before end is tried.
  const std::uint16_t b = pool_add(t, begin.c_str());
  if (b == 0) return false;
  fp.begin_string = b;
  const std::uint16_t e = pool_add(t, end.c_str());
  if (e == 0) return false;
  fp.end_string = e;
  for (size_t i = 0; i < flag_words.size() && i < 2; ++i) {
    // Only the first letter of a flag word counts; unknown letters are ignored, and f is ignored
    // at the earlier level.
    switch (flag_words[i][0]) {
      case 't':
        fp.pattern_flags |= kTFlag;
        break;
      case 'p':
        fp.pattern_flags |= kPFlag;
        break;
      case 'f':
        if (!kEarlierLevel) fp.extra_flags |= kFFlag;
        break;
      default:
        break;
    }
  }
  return true;
}

bool read_ch_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  const std::vector<std::string> words = split_words(line.fields);
  const int n = static_cast<int>(words.size());
  int font = 0;
  if (n < 3 || !word_number(words[0], font) || !is_font_pattern(font)) {
    report_line(cv, line.text);
    return true;
  }
  FontPattern& fp = t.font_patterns[font];
  // The character translated is the first byte of the second word.
  const unsigned char ch = static_cast<unsigned char>(words[1][0]);
  if (!fp.translations) {
    fp.translations = new_table<TranslationTable>(t);
    if (!fp.translations) return false;
  }
  // A later CH line for the same character replaces the offset; the earlier string stays where it
  // was appended in the pool.
  const std::uint16_t tr = pool_add(t, words[2].c_str());
  if (tr == 0) return false;
  (*fp.translations)[ch] = tr;

  // Pointers to the last B and P pairs on the line; a repeated B or P replaces the earlier pair.
  const std::string* b_strings[2] = {nullptr, nullptr};
  const std::string* p_strings[2] = {nullptr, nullptr};
  for (int i = 3; i < n;) {
    const unsigned char option = static_cast<unsigned char>(words[i][0]);
    const std::uint8_t bit = class_bit(option);
    if (option == 'B' || option == 'P') {
      if (i + 2 < n) {
        const std::string** pair = option == 'B' ? b_strings : p_strings;
        pair[0] = &words[i + 1];
        pair[1] = &words[i + 2];
        i += 3;
      } else {
        // One word left at most: it is read as the next option word.
        report_line(cv, line.text);
        i += 1;
      }
    } else if (option == 'C') {
      if (i + 1 >= n) {
        report_line(cv, line.text);
        i += 1;
        continue;
      }
      const std::string& kind_word = words[i + 1];
      i += 2;
      int kind = -1;
      // A kind word starting with a digit is read as a number, "C 3" giving kind 3; otherwise its
      // first character names the kind.
      if (kind_word[0] >= '0' && kind_word[0] <= '9') {
        word_number(kind_word, kind);
      } else {
        kind = kind_of_character(static_cast<unsigned char>(kind_word[0]));
      }
      if (kind < 0) {
        report_line(cv, line.text);
        continue;
      }
      // Made on first need with the font's default kinds; then only this character's kind is set.
      if (!fp.char_kinds) fp.char_kinds = make_kind_table(t, font);
      if (!fp.char_kinds) return false;
      (*fp.char_kinds)[ch] = static_cast<std::uint8_t>(kind);
      continue;
    } else if (bit != 0) {
      i += 1;
    } else {
      report_line(cv, line.text);
      i += 1;
      continue;
    }
    // Reached for B and P, even when their pair was missing, and for the plain option letters;
    // bits accumulate with OR.
    if (!fp.char_class_bits) {
      fp.char_class_bits = new_table<ByteTable>(t);
      if (!fp.char_class_bits) return false;
    }
    (*fp.char_class_bits)[ch] |= bit;
  }

  // The pairs follow the translation in the pool, B before P.
  for (const std::string** pair : {b_strings, p_strings}) {
    if (pair[0] == nullptr) continue;
    // Set as soon as a pair is present, before its strings are added to the pool.
    t.accent_pairs_defined = 1;
    if (pool_add(t, pair[0]->c_str()) == 0) return false;
    if (pool_add(t, pair[1]->c_str()) == 0) return false;
  }
  return true;
}

bool read_on_line(Converter& cv, const DirectiveLine& line) {
  Tables& t = cv.tables;
  FieldScanner s(line.fields);
  std::string begin, end;
  if (!s.word(begin) || !s.word(end)) {
    report_line(cv, line.text);
    return true;
  }
  // Enabled as soon as both words are present; a full pool then stops the directive file.
  t.on_enabled = 1;
  t.on_begin = pool_add(t, begin.c_str());
  if (t.on_begin == 0) return false;
  t.on_end = pool_add(t, end.c_str());
  return t.on_end != 0;
}

}  // namespace quorvel
