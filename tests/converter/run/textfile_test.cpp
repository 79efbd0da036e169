// The text-mode file layer: CR LF reads as LF, lines read like fgets.

#include "converter/textfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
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

// The block reader hands out the lines that read_text_line reads from the
// file itself, also where a CR LF pair, a line or the size limit meets the
// end of a block.
TEST(TextFileTest, BlockReaderReadsTheSameLines) {
  const std::size_t block = kTextBlockSize;
  std::vector<std::string> files = {
      "",
      "one\r\ntwo\rthree\r\r\nlast",
      std::string("a\0b\r\n\0\n", 8),
      std::string(block - 1, 'x') + "\r\nnext\n",
      std::string(block - 1, 'x') + "\r",
      std::string(block, 'x') + "\nnext\r\n",
      std::string(block - 2, 'x') + "\n\r\nz",
      std::string(3 * block + 17, 'y'),
  };
  for (std::string line(797, 'w'); files.size() < 12; line += 'w') {
    files.push_back(line + "\r\n" + line + "\n\r\n" + line + "\r");
  }
  for (const std::string& bytes : files) {
    for (int size : {2, 5, 800}) {
      std::FILE* direct = file_with(bytes);
      std::FILE* blocked = file_with(bytes);
      auto reader = std::make_unique<TextReader>();
      std::vector<char> a(size, '#'), b(size, '#');
      for (;;) {
        const int n = read_text_line(direct, a.data(), size);
        const int m = read_text_line(*reader, blocked, b.data(), size);
        ASSERT_EQ(m, n) << bytes.size() << " bytes, lines of " << size;
        ASSERT_EQ(std::string(b.begin(), b.end()),
                  std::string(a.begin(), a.end()));
        if (n == 0) break;
      }
      std::fclose(direct);
      std::fclose(blocked);
    }
  }
}

}  // namespace
}  // namespace quorvel
