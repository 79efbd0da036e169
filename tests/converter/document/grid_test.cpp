// Reading one document line into a row of the line grid.

#include "converter/document/grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "converter/document/converter_fixture.h"

namespace quorvel {
namespace {

using testing::row_text;
using testing::TestConverter;

// Options a case switches on before the line is read.
enum Options : unsigned {
  kNone = 0,
  kFn = 1,  // FN given, `f_cell_font` 9
  kCt = 2,  // CT given: ('x', 7)
  kCe = 4,  // CE given: ('y', 8)
};

// A row case gives the document line, the main-row flag passed to read_grid_row, an Options mask,
// the expected row_text of row 2, the expected result (1 when the row got only blanks or nothing)
// and the expected flags.
struct RowCase {
  const char* name;
  std::string line;
  int main_row;
  unsigned options;
  std::string cells;  // row_text of the row
  int empty;          // read_grid_row's result
  const char* flags;  // "p" paragraph_end, "j" line_join
  friend void PrintTo(const RowCase& c, std::ostream* os) {
    testing::print_case_name(c.name, os);
  }
};

class GridRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(GridRowTest, ReadsTheLineIntoTheRow) {
  const RowCase& rc = GetParam();
  TestConverter t;
  Converter& cv = t.cv();
  Tables& tables = cv.tables;
  // Each option bit sets the table fields its escape reads; without it, the escape finds its cell
  // not given.
  if (rc.options & kFn) {
    tables.fn.given = 1;
    tables.f_cell_font = 9;
  }
  if (rc.options & kCt) tables.ct_cell = {'x', 7, 1};
  if (rc.options & kCe) tables.ce_cell = {'y', 8, 1};
  // Codes 1 to 20 map to patterns 21 to 40, so "\2" gives pattern 22, and "\0", "\!" and "\*" give
  // 30, 31 and 40, that is codes 10, 11 and 20. Text before any font escape uses pattern 1.
  for (int code = 1; code <= 20; ++code) {
    cv.doc.doc_font_map[code] = static_cast<std::uint8_t>(code + 20);
  }
  cv.doc.current_doc_font = 1;
  std::memcpy(cv.doc.doc_line, rc.line.data(), rc.line.size());
  // Stale cells of an earlier group must not survive.
  std::memset(cv.doc.char_grid[2], 'z', kGridStride);
  std::memset(cv.doc.font_grid[2], 5, kGridStride);

  // Row 2 is refilled from the line, and any stale cell left over would show as z@5.
  EXPECT_EQ(rc.empty, read_grid_row(cv, 2, rc.main_row));

  EXPECT_EQ(rc.cells, row_text(cv, 2));
  std::string flags;
  if (cv.doc.paragraph_end) flags += 'p';
  if (cv.doc.line_join) flags += 'j';
  EXPECT_EQ(rc.flags, flags);
  // The row past the last cell read is empty.
  EXPECT_EQ(0, cv.doc.char_grid[2][cv.doc.row_length]);
}

// On the main row an escaped blank leaves an empty cell and "\G" a blank; off the main row it is
// the reverse. "\A" empties the cell before it and sets line_join, "\," sets paragraph_end, and a
// missing CT or CE cell becomes a filler. "\]" drops the next character, and "\F7" gives '7' in
// font 9 only when FN is given.
const RowCase kRowCases[] = {
    {"FontChangeMidLine", "ab\\2c\n", 1, kNone, "a@1|b@1|c@22", 0, ""},
    {"FontCodesZeroAndPunctuation", "\\0a\\!b\\*c\n", 1, kNone,
     "a@30|b@31|c@40", 0, ""},
    {"FontCodeKeptWhenTheLineEnds", "\\3\n", 1, kNone, "", 1, ""},
    {"EscapedBlankOnMainRow", "a\\ b\n", 1, kNone, "a@1|.|b@1", 0, ""},
    {"EscapedBlankOffMainRow", "a\\ b\n", 0, kNone, "a@1|_|b@1", 0, ""},
    {"FillerOnMainRow", "a\\Gb\n", 1, kNone, "a@1|_|b@1", 0, ""},
    {"FillerOffMainRow", "a\\Gb\n", 0, kNone, "a@1|.|b@1", 0, ""},
    {"PlainBlank", "a b\n", 0, kNone, "a@1|_|b@1", 0, ""},
    {"EscapedBackslash", "\\\\\n", 1, kNone, "\\@1", 0, ""},
    {"ParagraphEnd", "a\\,\n", 1, kNone, "a@1", 0, "p"},
    {"SlashAndUnknownEscapesLeaveNothing", "a\\/\\Qb\n", 1, kNone, "a@1|b@1", 0,
     ""},
    {"JoinEmptiesTheCellBefore", "x\\Ay\n", 1, kNone, ".|y@1", 0, "j"},
    {"JoinAtTheFirstColumn", "\\Ay\n", 1, kNone, "y@1", 0, "j"},
    {"TaCell", "\\[\n", 1, kNone, "#9@0", 0, ""},
    {"CtCellGiven", "\\@\n", 1, kCt, "x@7", 0, ""},
    {"CtCellMissingIsAFiller", "\\@\n", 1, kNone, "_", 1, ""},
    {"CeCellGiven", "\\^\n", 0, kCe, "y@8", 0, ""},
    {"CeCellMissingIsAFiller", "\\^\n", 0, kNone, ".", 1, ""},
    {"BracketSwallowsTheNextCharacter", "\\]xy\n", 1, kNone, "_|y@1", 0, ""},
    {"FnEscapeWithFn", "\\F7a\n", 1, kFn, "7@9|a@1", 0, ""},
    {"FnEscapeWithoutFn", "\\F7a\n", 1, kNone, "_|a@1", 0, ""},
    {"ControlBytesIgnored",
     "a\tb\r\x01\x14"
     "c\n",
     1, kNone, "a@1|b@1|c@1", 0, ""},
    {"Byte21AndHighBytesAreCharacters", "\x15\xff\x80\n", 1, kNone,
     "#21@1|#255@1|#128@1", 0, ""},
    {"OnlyBlanksAndEscapesIsEmpty", "  \\ \\G\\/\\2\n", 0, kNone, "_|_|_|.", 1,
     ""},
    // Nothing is read past the end of the line.
    {"BackslashAtTheEnd", "ab\\", 1, kNone, "a@1|b@1", 0, ""},
    {"FnEscapeAtTheEndWithoutFn", "a\\F", 1, kNone, "a@1|_", 0, ""},
    {"FnEscapeAtTheEndWithFn", "a\\F", 1, kFn, "a@1", 0, ""},
    {"BracketAtTheEnd", "a\\]", 1, kNone, "a@1|_", 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Escapes, GridRowTest, ::testing::ValuesIn(kRowCases),
                         [](const auto& info) { return info.param.name; });

// Line limits: the default reads columns 1..254; LL 80 (limit 85) reads 84;
// a limit above the row's width is held to the row.
TEST(GridTest, CellsBeyondTheLimitAreDropped) {
  const struct {
    int line_limit;
    int cells;
  } cases[] = {{255, 254}, {85, 84}, {260, 254}, {0, 0}};
  for (const auto& c : cases) {
    TestConverter t;
    Converter& cv = t.cv();
    cv.tables.line_limit = c.line_limit;
    cv.doc.current_doc_font = 1;
    // 300 'a' bytes with no newline run past every limit tried.
    std::memset(cv.doc.doc_line, 'a', 300);
    EXPECT_EQ(c.cells == 0 ? 1 : 0, read_grid_row(cv, 0, 1));
    int filled = 0;
    // Counting over the whole stride, column 0 included, shows that no cell is written outside
    // columns 1 to the limit.
    for (int col = 0; col < kGridStride; ++col) {
      filled += cv.doc.char_grid[0][col] != 0;
    }
    EXPECT_EQ(c.cells, filled) << "line_limit " << c.line_limit;
    EXPECT_EQ(c.cells + 1, cv.doc.row_length) << "line_limit " << c.line_limit;
  }
}

// read_grid_row loads the next document line into doc_line after taking the current one. "abcd"
// fills columns 1 to 4, giving row_length 5, and the one-cell row read next leaves it at 5.
TEST(GridTest, RowLengthIsTheLargestColumnOfTheGroup) {
  TestConverter t;
  Converter& cv = t.cv();
  t.document("a\n");
  std::strcpy(reinterpret_cast<char*>(cv.doc.doc_line), "abcd\n");
  read_grid_row(cv, 0, 0);
  EXPECT_EQ(5, cv.doc.row_length);
  // The next line was read, and a shorter row keeps the length.
  EXPECT_STREQ("a\n", reinterpret_cast<char*>(cv.doc.doc_line));
  read_grid_row(cv, 1, 1);
  EXPECT_EQ(5, cv.doc.row_length);
}

TEST(GridTest, ANulByteEndsTheLine) {
  TestConverter t;
  Converter& cv = t.cv();
  cv.doc.current_doc_font = 1;
  // Seven bytes copy the NUL terminator as well. The NUL after "ab" ends the line, so "cd" is not
  // read.
  std::memcpy(cv.doc.doc_line, "ab\0cd\n", 7);
  read_grid_row(cv, 0, 1);
  EXPECT_EQ("a@1|b@1", row_text(cv, 0));
}

// Rows outside 0..28 (29 for a main line) skip their line; at the end of the
// document a row is cleared and the line stays unread.
TEST(GridTest, RowsOutsideTheGridSkipTheLine) {
  const struct {
    int row;
    int main_row;
    bool at_end;
    bool fills;
  } cases[] = {
      {28, 0, false, true},  {29, 0, false, false}, {29, 1, false, true},
      {30, 1, false, false}, {-1, 1, false, false}, {3, 1, true, false},
  };
  for (const auto& c : cases) {
    TestConverter t;
    Converter& cv = t.cv();
    t.document("next\n");
    cv.doc.current_doc_font = 1;
    cv.doc.doc_eof = c.at_end ? 1 : 0;
    std::strcpy(reinterpret_cast<char*>(cv.doc.doc_line), "xy\n");
    for (int r = 0; r < kGridRows; ++r) {
      std::memset(cv.doc.char_grid[r], 'z', kGridStride);
      std::memset(cv.doc.font_grid[r], 1, kGridStride);
    }
    EXPECT_EQ(c.fills ? 0 : 1, read_grid_row(cv, c.row, c.main_row))
        << "row " << c.row;
    if (c.row >= 0 && c.row < kGridRows) {
      EXPECT_EQ(c.fills ? "x@1|y@1" : ".|.", row_text(cv, c.row, 2))
          << "row " << c.row;
    }
    // Unless the document has ended, a skipped row still uses up its line, so "next" is loaded.
    if (!c.at_end) {
      EXPECT_STREQ("next\n", reinterpret_cast<char*>(cv.doc.doc_line));
    }
  }
}

TEST(GridTest, BlockKeysAreNoticedForTheCharacterOrAnyCharacter) {
  const struct {
    const char* directives;
    const char* line;
    int expected;
  } cases[] = {
      {"BB\nB1 CH 1 (\nB2 CH 1 [\nBE\n", "a(\n", 1},
      {"BB\nB1 CH 1 (\nB2 CH 1 [\nBE\n", "ab\n", 0},
      {"BB\nB1 FT 1\nB2 FT 2\nBE\n", "ab\n", 1},
      {"BB\nB1 FT 2\nB2 FT 1\nBE\n", "ab\n", 0},
  };
  for (const auto& c : cases) {
    TestConverter t;
    t.directives(c.directives);
    Converter& cv = t.cv();
    cv.doc.current_doc_font = 1;
    std::strcpy(reinterpret_cast<char*>(cv.doc.doc_line), c.line);
    read_grid_row(cv, 0, 1);
    EXPECT_EQ(c.expected, cv.doc.has_block_keys) << c.directives << c.line;
  }
}

}  // namespace
}  // namespace quorvel
