#pragma once
// Helpers for tests of the reader and the writer's font and block layers: a
// converter whose files are temporary files, directive text read into its
// tables, and compact printed forms of grid rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/writer/output.h"

namespace quorvel::testing {

/// Writes `text` to a new temporary file and rewinds it.
std::FILE* temp_file_with(const std::string& text);

/// Everything written to `file` so far.
std::string file_contents(std::FILE* file);

/// A converter whose output and messages go to temporary files.
class TestConverter {
 public:
  TestConverter();
  ~TestConverter();
  TestConverter(const TestConverter&) = delete;
  TestConverter& operator=(const TestConverter&) = delete;

  Converter& cv() { return *cv_; }
  /// Reads `text` as a directive file; fails the test when memory ran out.
  void directives(const std::string& text);
  /// Makes `text` the document to read.
  void document(const std::string& text);
  /// The TeX written so far.
  std::string output() const {
    flush_output(*cv_);
    return file_contents(cv_->output);
  }
  /// The messages written so far.
  std::string messages() const { return file_contents(cv_->messages); }

 private:
  std::unique_ptr<Converter> cv_;
};

/// Row `row` of the grid, columns 1 to `last` (default: `row_length` - 1),
/// one cell after another separated by '|': "." for an empty cell, "_" for a
/// blank without font, otherwise the character (or "#code" when it is not
/// printable) followed by "@" and its font pattern.
std::string row_text(const Converter& cv, int row, int last = -1);

/// Puts `cells` (written like row_text prints them) into row `row`.
void set_row(Converter& cv, int row, const std::string& cells);

inline std::FILE* temp_file_with(const std::string& text) {
  std::FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

inline std::string file_contents(std::FILE* file) {
  std::fflush(file);
  const long here = std::ftell(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  std::fseek(file, here, SEEK_SET);
  return text;
}

inline TestConverter::TestConverter() : cv_(std::make_unique<Converter>()) {
  cv_->output = std::tmpfile();
  cv_->messages = std::tmpfile();
}

inline TestConverter::~TestConverter() {
  for (std::FILE* f : {cv_->input, cv_->output, cv_->messages}) {
    if (f != nullptr) std::fclose(f);
  }
}

inline void TestConverter::directives(const std::string& text) {
  std::FILE* f = temp_file_with(text);
  EXPECT_EQ(1, read_directives(*cv_, f));
  std::fclose(f);
}

inline void TestConverter::document(const std::string& text) {
  if (cv_->input != nullptr) std::fclose(cv_->input);
  cv_->input = temp_file_with(text);
}

inline std::string row_text(const Converter& cv, int row, int last) {
  if (last < 0) last = cv.doc.row_length - 1;
  std::string text;
  for (int c = 1; c <= last; ++c) {
    if (c > 1) text += '|';
    const unsigned ch = cv.doc.char_grid[row][c];
    const unsigned font = cv.doc.font_grid[row][c];
    if (font == 0 && ch == 0) {
      text += '.';
    } else if (font == 0 && ch == ' ') {
      text += '_';
    } else {
      if (ch > 32 && ch < 127) {
        text += static_cast<char>(ch);
      } else {
        text += "#" + std::to_string(ch);
      }
      text += "@" + std::to_string(font);
    }
  }
  return text;
}

inline void set_row(Converter& cv, int row, const std::string& cells) {
  std::memset(cv.doc.char_grid[row], 0, kGridStride);
  std::memset(cv.doc.font_grid[row], 0, kGridStride);
  int column = 1;
  std::size_t i = 0;
  while (i <= cells.size()) {
    std::size_t bar = cells.find('|', i);
    if (bar == std::string::npos) bar = cells.size();
    const std::string cell = cells.substr(i, bar - i);
    if (cell == "_") {
      cv.doc.char_grid[row][column] = ' ';
    } else if (cell != "." && !cell.empty()) {
      const std::size_t at = cell.rfind('@');
      const std::string ch = cell.substr(0, at);
      cv.doc.char_grid[row][column] = static_cast<std::uint8_t>(
          ch[0] == '#' && ch.size() > 1 ? std::stoi(ch.substr(1)) : ch[0]);
      cv.doc.font_grid[row][column] =
          static_cast<std::uint8_t>(std::stoi(cell.substr(at + 1)));
    }
    ++column;
    i = bar + 1;
  }
}

/// Writes a case name such as "FontChangeMidLine" as the words "font change
/// mid line": how a parameterised case reads in test names and failures.
inline void print_case_name(const char* name, std::ostream* os) {
  for (const char* p = name; *p != '\0'; ++p) {
    const bool upper = *p >= 'A' && *p <= 'Z';
    if (upper && p != name) *os << ' ';
    *os << static_cast<char>(upper ? *p - 'A' + 'a' : *p);
  }
}

}  // namespace quorvel::testing
