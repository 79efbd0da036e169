#pragma once
// Reading the fields of a directive line: numbers and words, in the manner of
// formatted scanning (leading white space skipped, a number stops at its
// first non-digit, a word runs to the next white space).

#include <cstdint>
#include <string>

namespace quorvel {

/// Walks the text of a directive line after its keyword.
class FieldScanner {
 public:
  explicit FieldScanner(const char* text) : p_(text) {}

  /// Reads a signed decimal number; false (nothing consumed but white
  /// space) when none stands next.  Values beyond int saturate.
  bool number(int& value);
  /// Reads a word of at most `width` characters (0: no limit); false at the
  /// end of the text.
  bool word(std::string& value, int width = 0);
  /// Reads a word and keeps its first character.
  bool character(std::uint8_t& value);
  /// The text not read yet.
  const char* rest() const { return p_; }

 private:
  const char* p_;
};

/// Reads a whole word as a number, as the number field of a line would be
/// read (trailing characters after the digits are ignored).
bool word_number(const std::string& word, int& value);

}  // namespace quorvel
