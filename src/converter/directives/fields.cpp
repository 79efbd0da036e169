/*
 * Implements FieldScanner's reads: each first skips white space, then consumes a number or a word,
 * advancing only on success, so a failed read leaves the scanner just past the white space;
 * word_number runs a fresh scanner over a single word.
 */
#include "converter/directives/fields.h"

#include <cctype>
#include <climits>

namespace quorvel {

namespace {

bool is_white(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool FieldScanner::number(int& value) {
  while (is_white(*p_)) ++p_;
  const char* q = p_;
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  long long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*q)); ++q) {
    // Digits past INT_MAX are consumed but no longer accumulated, so v cannot overflow;
    // "-3000000000" clamps to INT_MIN.
    if (v <= INT_MAX) v = v * 10 + (*q - '0');
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  value = static_cast<int>(v);
  p_ = q;
  return true;
}

bool FieldScanner::word(std::string& value, int width) {
  while (is_white(*p_)) ++p_;
  if (*p_ == '\0') return false;
  const char* start = p_;
  while (*p_ != '\0' && !is_white(*p_) && (width <= 0 || p_ - start < width)) {
    ++p_;
  }
  value.assign(start, p_ - start);
  return true;
}

bool FieldScanner::character(std::uint8_t& value) {
  std::string w;
  if (!word(w)) return false;
  // The word is never empty here, so w[0] is its first character.
  value = static_cast<std::uint8_t>(w[0]);
  return true;
}

bool word_number(const std::string& word, int& value) {
  FieldScanner s(word.c_str());
  return s.number(value);
}

}  // namespace quorvel
