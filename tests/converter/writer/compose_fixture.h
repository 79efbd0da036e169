#pragma once
// A converter set up by hand for composition tests: font patterns with short
// visible begin strings, a grid filled row by row, and the .TEX output caught
// in memory.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/writer/output.h"

namespace quorvel::testing {

/// The default kinds of a text font, as the directive reader makes them.
inline std::shared_ptr<ByteTable> text_kinds() {
  auto k = std::make_shared<ByteTable>();
  k->fill(kind_byte(Kind::kOther));
  for (int c = 'a'; c <= 'z'; ++c)
    (*k)[c] = (*k)[c - 32] = kind_byte(Kind::kLetter);
  for (char c : std::string(",;:"))
    (*k)[static_cast<unsigned char>(c)] = kind_byte(Kind::kComma);
  for (char c : std::string("+<=>"))
    (*k)[static_cast<unsigned char>(c)] = kind_byte(Kind::kOperator);
  (*k)['.'] = kind_byte(Kind::kPeriod);
  (*k)[')'] = kind_byte(Kind::kClose);
  (*k)['\''] = kind_byte(Kind::kApostrophe);
  (*k)['-'] = kind_byte(Kind::kMinus);
  (*k)['('] = kind_byte(Kind::kOpen);
  return k;
}

class ComposeTest : public ::testing::Test {
 public:
  void SetUp() override { Reset(); }
  void TearDown() override { Close(); }

  /// Starts again with a fresh converter (for tables of cases).
  void Reset() {
    Close();
    cv_ = std::make_unique<Converter>();
    cv_->output = open_memstream(&buffer_, &size_);
    ASSERT_NE(cv_->output, nullptr);
    cv_->tables.ordinary_font = 1;
    cv_->tables.math_font = 3;
    cv_->fonts.current_font = 1;
    cv_->doc.baseline_row = 0;
    cv_->doc.last_row = 0;
  }
  void Close() {
    if (cv_ && cv_->output) std::fclose(cv_->output);
    std::free(buffer_);
    buffer_ = nullptr;
    size_ = 0;
    cv_.reset();
  }

  Converter &cv() { return *cv_; }
  Tables &t() { return cv_->tables; }

  /// Font pattern `n` with begin string "<n>" (no end string) and `flags`.
  FontPattern &font(int n, unsigned flags) {
    FontPattern &p = t().font_patterns[n];
    p.begin_string = pool_add(t(), ("<" + std::to_string(n) + ">").c_str());
    p.pattern_flags = static_cast<std::uint16_t>(p.pattern_flags | flags);
    return p;
  }
  /// A text-and-mathematics pattern (t and p) with substitute font `sub`,
  /// default kinds and an empty name list.
  FontPattern &mixed_font(int n, int sub) {
    FontPattern &p = font(n, kTFlag | kPFlag | sub);
    p.char_kinds = text_kinds();
    return p;
  }
  /// Translation of `ch` in pattern `n`.
  void translate(int n, unsigned char ch, const char *tex) {
    FontPattern &p = t().font_patterns[n];
    if (!p.translations) p.translations = std::make_shared<TranslationTable>();
    (*p.translations)[ch] = pool_add(t(), tex);
  }
  /// ORs class bits into `ch` of pattern `n`.
  void classes(int n, unsigned char ch, unsigned bits) {
    FontPattern &p = t().font_patterns[n];
    if (!p.char_class_bits) p.char_class_bits = std::make_shared<ByteTable>();
    (*p.char_class_bits)[ch] |= static_cast<std::uint8_t>(bits);
  }
  void kind(int n, unsigned char ch, Kind k) {
    FontPattern &p = t().font_patterns[n];
    if (!p.char_kinds) p.char_kinds = text_kinds();
    (*p.char_kinds)[ch] = kind_byte(k);
  }
  /// A string group such as MB: three strings, given.
  void strings(StringGroup &g, const char *a, const char *b, const char *c) {
    g.strings[0] = pool_add(t(), a);
    g.strings[1] = pool_add(t(), b);
    g.strings[2] = pool_add(t(), c);
    g.given = 1;
  }

  /// Fills grid row `r` from column 1: each character of `text` with the
  /// font pattern named by the same position of `fonts` ('0'..'9', then
  /// 'a'.. for 10..; a blank in `fonts` gives font 0).  Blanks of `text`
  /// become spaces, '_' an empty cell.
  void row(int r, const std::string &text, const std::string &fonts) {
    ASSERT_EQ(text.size(), fonts.size());
    Document &d = cv_->doc;
    for (size_t i = 0; i < text.size(); ++i) {
      const int col = static_cast<int>(i) + 1;
      const char f = fonts[i];
      d.char_grid[r][col] =
          text[i] == '_' ? 0 : static_cast<std::uint8_t>(text[i]);
      d.font_grid[r][col] = static_cast<std::uint8_t>(
          f == ' ' ? 0 : (f <= '9' ? f - '0' : f - 'a' + 10));
      if (col + 1 > d.row_length)
        d.row_length = static_cast<std::uint16_t>(col + 1);
    }
    if (r > d.last_row) d.last_row = static_cast<std::uint16_t>(r);
  }
  /// Fills a row with one font pattern for every non-blank character.
  void row(int r, const std::string &text, int f) {
    std::string fonts;
    for (char c : text)
      fonts += (c == ' ' || c == '_')
                   ? ' '
                   : static_cast<char>(f < 10 ? '0' + f : 'a' + f - 10);
    row(r, text, fonts);
  }

  /// Everything written to the .TEX file so far.
  std::string output() {
    flush_output(*cv_);
    return std::string(buffer_, size_);
  }

 private:
  std::unique_ptr<Converter> cv_;
  char *buffer_ = nullptr;
  size_t size_ = 0;
};

}  // namespace quorvel::testing
