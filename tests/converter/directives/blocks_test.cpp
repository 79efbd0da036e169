// BB ... BE block patterns: their checks and the block index.

#include <string>

#include "converter/directives/directive_fixture.h"

namespace quorvel {
namespace {

const char kInconsistent[] = "Unconsistent block size";
const char kTooBig[] = "Too big block size";
const char kKeyFont[] =
    "Font of the key letter (usually upper-left) must be non-empty";

class BlocksTest : public DirectiveTest {
 protected:
  // One leaf: its flag word, then its characters ('.' for 0, '^' for the
  // mark) and its font patterns (as digits, one per cell).
  std::string leaf_text(std::int32_t leaf, int cells) {
    const BlockLeaf& l = t().block_leaves[leaf];
    char flags[8];
    std::snprintf(flags, sizeof flags, "%04X", l.flags);
    std::string s = std::string(flags) + ":";
    for (int i = 0; i < cells; ++i) {
      const std::uint8_t c = t().string_pool[l.chars + i];
      s += c == 0 ? '.' : c == kBlockMarkChar ? '^' : static_cast<char>(c);
    }
    s += ":";
    for (int i = 0; i < cells; ++i) {
      s += std::to_string(t().string_pool[l.fonts + i]);
    }
    return s;
  }

  // A list of the index and everything below it: each node's value followed
  // by its own list, nodes of one list apart by a blank, e.g.
  // "[1[1[2[1{leaf} 0] 0] 0] 0]".
  std::string list_text(std::int32_t first, int level, int height, int width) {
    std::string s = "[";
    for (std::int32_t n = first; n != kNoNode; n = t().index_nodes[n].next) {
      const IndexNode& node = t().index_nodes[n];
      if (n != first) s += " ";
      s += std::to_string(node.value);
      if (node.value == 0) continue;
      const int h = level == 1 ? node.value : height;
      const int w = level == 3 ? node.value : width;
      if (level < 4) {
        s += list_text(node.down, level + 1, h, w);
      } else {
        s += "{";
        for (std::int32_t l = node.down; l != kNoNode;
             l = t().block_leaves[l].next) {
          if (l != node.down) s += " ";
          s += leaf_text(l, 2 * h * w);
        }
        s += "}";
      }
    }
    return s + "]";
  }

  // The index of key character `ch` of pattern `font`: "h<min>" and its list.
  std::string index_text(int font, int ch) {
    const auto& index = t().font_patterns[font].block_index;
    if (!index || (*index)[ch] == kNoNode) return "none";
    const IndexNode& head = t().index_nodes[(*index)[ch]];
    return "h" + std::to_string(head.value) + list_text(head.down, 1, 0, 0);
  }
};

TEST_F(BlocksTest, KeyLetterMovedAndBlanked) {
  EXPECT_EQ(read("BB\nB1 CH 3 ( CH 3 (\nB2 ^ SP\nBE\n"), 1);
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(t().blocks_defined, 1);
  EXPECT_EQ(index_text(3, '('), "h1[1[1[2[1{0000:((^ :3300} 0] 0] 0] 0]");
}

TEST_F(BlocksTest, MarkedKeyLetterAndFlags) {
  read(
      "BB\nB1 ^ CH 3 x\nB2 CH 4 y\nBE\n"
      "BB b a 5\nB1 * ^ CH 3 x\nB2 * FT 6\nBE\n");
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(index_text(3, 'x'),
            "h1[1[1[2[2{E005:.x..:0306} 0] 1[1{0000:xy:34} 0] 0] 0] 0]");
}

TEST_F(BlocksTest, FontCellKeysEveryCharacterOfThePattern) {
  read("BB\nB1 FT 5\nB2 CH * y\nBE\n");
  EXPECT_EQ(index_text(5, 0), "h1[1[1[1[1{0000:.y:50} 0] 0] 0] 0]");
}

TEST_F(BlocksTest, IndexIsDescendingWithNewestLeafFirst) {
  read(
      "BB\nB1 CH 1 a\nB2 CH 1 b\nBE\n"
      "BB\nB1 CH 1 a CH 1 a\nB1 * *\nB2 * *\nB2 * *\nBE\n"
      "BB\nB1 CH 1 a\nB2 CH 1 c\nBE\n"
      "BB\nB1 CH 1 a * *\nB2 * * *\nBE\n");
  EXPECT_EQ(printed_, "");
  // Height 2 before height 1; under height 1, width 3 before width 1; the
  // second a->? pattern (a->c) before the first.
  EXPECT_EQ(index_text(1, 'a'),
            "h1[2[1[2[1{0000:aa......:11000000} 0] 0] 0] "
            "1[1[3[1{0000:a.....:100000} 0] "
            "1[1{0000:ac:11 0000:ab:11} 0] 0] 0] 0]");
}

TEST_F(BlocksTest, BlockErrors) {
  struct Case {
    const char* name;
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"widths differ", "BB\nB1 CH 3 x *\nB1 * * *\nB2 * *\nB2 * *\nBE\n",
       reason(kInconsistent, "B1 * * *\n")},
      {"fewer B2 rows", "BB\nB1 CH 3 x\nB1 *\nB2 *\nBE\n",
       reason(kInconsistent, "BE\n")},
      {"no B2 row", "BB\nB1 CH 3 x\nBE\n", reason(kInconsistent, "BE\n")},
      {"empty block", "BB\nBE\n", reason(kInconsistent, "BE\n")},
      {"rows without cells", "BB\nB1\nB2\nBE\n", reason(kInconsistent, "BE\n")},
      {"key without font", "BB\nB1 * CH 3 x\nB2 * *\nBE\n",
       reason(kKeyFont, "BE\n")},
      {"key in any font", "BB\nB1 CH * x\nB2 SP\nBE\n",
       reason(kKeyFont, "BE\n")},
      {"second caret", "BB\nB1 ^ CH 3 x ^ *\nB2 * *\nBE\n",
       reason(kInconsistent, "B1 ^ CH 3 x ^ *\n")},
      {"caret ending a row", "BB\nB1 CH 3 x ^\nB2 *\nBE\n",
       reason(kInconsistent, "B1 CH 3 x ^\n")},
      {"caret without B1 cells", "BB\nB1\nB2 ^\nBE\n",
       reason(kInconsistent, "B2 ^\n") + reason(kInconsistent, "BE\n")},
      {"unknown cell word", "BB\nB1 CH 3 x Q\nB2 *\nBE\n",
       reason(kInconsistent, "B1 CH 3 x Q\n")},
      {"CH short of words", "BB\nB1 CH 3\nB2 *\nBE\n",
       reason(kInconsistent, "B1 CH 3\n") + reason(kInconsistent, "B2 *\n") +
           reason(kInconsistent, "BE\n")},
      {"FT font not a number", "BB\nB1 CH 3 x FT y\nB2 * *\nBE\n",
       reason(kInconsistent, "B1 CH 3 x FT y\n") +
           reason(kInconsistent, "B2 * *\n")},
      {"font outside the patterns", "BB\nB1 CH 50 x\nB2 *\nBE\n",
       reason(kInconsistent, "B1 CH 50 x\n") + reason(kInconsistent, "B2 *\n") +
           reason(kInconsistent, "BE\n")},
      // The end checks run also when a row already made the block invalid.
      {"invalid row, then key without font",
       "BB\nB1 * CH 3 x QQ\nB2 SP SP\nBE\n",
       reason(kInconsistent, "B1 * CH 3 x QQ\n") + reason(kKeyFont, "BE\n")},
      {"invalid row, then fewer B2 rows", "BB\nB1 CH 3 x Q\nB1 *\nB2 *\nBE\n",
       reason(kInconsistent, "B1 CH 3 x Q\n") + reason(kInconsistent, "BE\n")},
      {"foreign line, then key without font", "BB\nB1 *\nFO 1 X\nB2 *\nBE\n",
       generic("FO 1 X\n") + reason(kKeyFont, "BE\n")},
      {"B1 after B2", "BB\nB1 CH 3 x\nB2 *\nB1 *\nBE\n", generic("B1 *\n")},
      {"foreign line", "BB\nB1 CH 3 x\nFO 1 X\nB2 *\nBE\n",
       generic("FO 1 X\n")},
      {"second number", "BB 2 3\nB1 CH 3 x\nB2 *\nBE\n", generic("BB 2 3\n")},
      {"row number too big", "BB 8192\nB1 CH 3 x\nB2 *\nBE\n",
       generic("BB 8192\n")},
      {"end of file", "BB\nB1 CH 3 x\nB1 CH 3 y",
       reason(kInconsistent, "B1 CH 3 y")},
  };
  for (const Case& c : cases) {
    reset();
    EXPECT_EQ(read(c.text), 1) << c.name;
    EXPECT_EQ(printed_, c.printed) << c.name;
    const bool stored = std::string(c.name) == "second number" ||
                        std::string(c.name) == "row number too big";
    EXPECT_EQ(t().blocks_defined, stored ? 1 : 0) << c.name;
  }
}

TEST_F(BlocksTest, KeyOfAnInvalidBlockIsTheCellItsCaretMarked) {
  // Rows of unequal widths: the marked cell is found where it was stored,
  // not by row and column of the first row's width (which would point far
  // past the 200 scratch cells here).
  std::string text = "BB\nB1 CH 3 a *\n";
  std::string b2 = "B2 FT 5 *\n";
  for (int i = 0; i < 150; ++i) {
    text += "B1\n";
    b2 += "B2\n";
  }
  text += "B1 ^ CH * y\n" + b2 + "B2 FT 5\nBE\n";
  read(text);
  std::string want;
  for (int i = 0; i < 150; ++i) want += reason(kInconsistent, "B1\n");
  want += reason(kInconsistent, "B1 ^ CH * y\n");
  for (int i = 0; i < 150; ++i) want += reason(kInconsistent, "B2\n");
  want += reason(kInconsistent, "B2 FT 5\n") + reason(kKeyFont, "BE\n");
  EXPECT_EQ(printed_, want);
  EXPECT_EQ(t().blocks_defined, 0);
}

TEST_F(BlocksTest, FlagWordTakesTheLastNumber) {
  read("BB 2 3\nB1 CH 3 x\nB2 *\nBE\nBB 8191 a\nB1 CH 3 y\nB2 *\nBE\n");
  EXPECT_EQ(t().block_leaves[0].flags, 0x2003);
  EXPECT_EQ(t().block_leaves[1].flags, 0x7FFF);
}

TEST_F(BlocksTest, CommentsAmongRowsAndReadingGoesOnAfterBE) {
  read("BB\n; first\nB1 CH 3 x\n;\nB2 *\nBE\nVE after\n");
  EXPECT_EQ(printed_, " after\n\n");
  EXPECT_EQ(index_text(3, 'x'), "h1[1[1[1[1{0000:x.:30} 0] 0] 0] 0]");
}

TEST_F(BlocksTest, TooManyCellsAreRefusedOneWordAtATime) {
  // Eight rows of 25 cells fill the 200 cells; the B2 row finds no room.
  std::string text = "BB\n";
  std::string stars;
  for (int i = 0; i < 24; ++i) stars += " *";
  for (int i = 0; i < 8; ++i) text += "B1 CH 3 x" + stars + "\n";
  const std::string b2 = "B2 ^" + stars + "\n";
  text += b2 + "BE\n";
  read(text);
  std::string want;
  for (int i = 0; i < 25; ++i) want += reason(kTooBig, b2);
  want += reason(kInconsistent, b2) + reason(kInconsistent, "BE\n");
  EXPECT_EQ(printed_, want);
  EXPECT_EQ(t().blocks_defined, 0);
}

TEST_F(BlocksTest, PoolReserveAndNewNodesMustFit) {
  const std::string block = "BB\nB1 CH 3 x\nB2 *\nBE\n";
  // A pattern on new branches takes 9 nodes and a leaf: 91 bytes, and its
  // 4 cell bytes.  The 55-byte reserve alone would let it through.
  t().pool_next = t().pool_limit - 80;
  EXPECT_EQ(read(block), 0);
  reset();
  EXPECT_EQ(read(block), 1);
  EXPECT_EQ(t().pool_limit, kPoolSize - 91);
  EXPECT_EQ(t().pool_next, 1 + 4);
  // The same geometry again needs only a leaf, but the reserve still holds.
  t().pool_next = t().pool_limit - 59;
  EXPECT_EQ(read(block), 0);
  t().pool_next = t().pool_limit - 60;
  EXPECT_EQ(read(block), 1);
  EXPECT_EQ(t().pool_limit + 0, kPoolSize - 101);
  EXPECT_LE(t().pool_next, t().pool_limit);
}

}  // namespace
}  // namespace quorvel
