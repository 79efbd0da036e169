// The text-mode file layer: CR LF reads as LF, lines read like fgets.

#include "converter/textfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quorvel {
namespace {

std::FILE* file_with(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

TEST(TextFileTest, CrLfReadsAsOneNewline) {
  struct Case {
    std::string bytes;
    std::string read;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb", "a\rb"},    // a lone CR stays
      {"a\r", "a\r"},      // CR at the end of the file
      {"\r\r\n", "\r\n"},  // only the CR right before LF goes
      {"\n\r\n\n", "\n\n\n"},
      {std::string("\0\r\n", 3), std::string("\0\n", 2)},
  };
  for (const Case& c : cases) {
    std::FILE* f = file_with(c.bytes);
    std::string got;
    for (int ch; (ch = read_text_char(f)) != EOF;)
      got.push_back(static_cast<char>(ch));
    std::fclose(f);
    EXPECT_EQ(got, c.read);
  }
}

TEST(TextFileTest, LinesAreReadInPiecesLikeFgets) {
  std::FILE* f = file_with("abcdef\r\nxy\r\n\r\nlast");
  char buf[5];
  std::vector<std::string> pieces;
  std::vector<int> counts;
  for (int n; (n = read_text_line(f, buf, sizeof buf)) > 0;) {
    pieces.emplace_back(buf);
    counts.push_back(n);
  }
  std::fclose(f);
  EXPECT_EQ(pieces,
            (std::vector<std::string>{"abcd", "ef\n", "xy\n", "\n", "last"}));
  EXPECT_EQ(counts, (std::vector<int>{4, 3, 3, 1, 4}));
  // At the end the buffer keeps its last line.
  EXPECT_STREQ(buf, "last");
}

TEST(TextFileTest, NulBytesAreCounted) {
  std::FILE* f = file_with(std::string("a\0b\n", 4));
  char buf[80];
  EXPECT_EQ(read_text_line(f, buf, sizeof buf), 4);
  EXPECT_EQ(std::string(buf, 4), std::string("a\0b\n", 4));
  EXPECT_EQ(read_text_line(f, buf, sizeof buf), 0);
  std::fclose(f);
}

}  // namespace
}  // namespace quorvel
