#pragma once
// Reads a directive text into a fresh converter and keeps what it printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"

namespace quorvel {

/// Everything written to `file` since it was opened.
inline std::string file_contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string s;
  int c;
  while ((c = std::getc(file)) != EOF) s.push_back(static_cast<char>(c));
  return s;
}

class DirectiveTest : public ::testing::Test {
 protected:
  void SetUp() override { cv_ = std::make_unique<Converter>(); }
  void TearDown() override {
    if (cv_->messages != stdout) std::fclose(cv_->messages);
  }
  /// Starts again with fresh tables (for a table of cases in one test).
  void reset() {
    TearDown();
    SetUp();
  }

  /// Reads `text` as a directive file; returns read_directives' result and
  /// leaves the messages of this reading in `printed_`.
  int read(const std::string& text) {
    std::FILE* in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    if (cv_->messages != stdout) std::fclose(cv_->messages);
    cv_->messages = std::tmpfile();
    const int result = read_directives(*cv_, in);
    std::fclose(in);
    printed_ = file_contents(cv_->messages);
    return result;
  }

  Tables& t() { return cv_->tables; }
  std::string str(unsigned offset) { return pool_string(t(), offset); }

  std::unique_ptr<Converter> cv_;
  std::string printed_;
};

/// The generic message for `line`.
inline std::string generic(const std::string& line) {
  return "*** ERROR *** \n " + line;
}

/// The message with a reason for `line`.
inline std::string reason(const std::string& why, const std::string& line) {
  return "*** ERROR *** " + why + " \n " + line;
}

}  // namespace quorvel
