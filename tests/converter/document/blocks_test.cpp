// Block substitution: finding the rectangles of block patterns in the grid
// of a line group and overwriting them with their replacements.

#include "converter/document/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "converter/document/converter_fixture.h"

namespace quorvel {
namespace {

using testing::row_text;
using testing::set_row;
using testing::TestConverter;

// One substitution case: the directive text, the grid rows in set_row's notation, the baseline row
// index, the rows expected afterwards and the exact messages text expected.
struct BlockCase {
  const char* name;
  std::string directives;
  std::vector<std::string> rows;  // the group, row 0 first
  int baseline;
  std::vector<std::string> expected;
  std::string messages;
  // PrintTo writes the case name as lower-case words so that failures read clearly.
  friend void PrintTo(const BlockCase& c, std::ostream* os) {
    testing::print_case_name(c.name, os);
  }
};

class SubstituteBlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SubstituteBlocksTest, RewritesTheGrid) {
  const BlockCase& c = GetParam();
  TestConverter t;
  t.directives(c.directives);
  // The directives must read without a message, so the messages compared at the end come only from
  // substitute_blocks.
  EXPECT_EQ("", t.messages());
  Converter& cv = t.cv();
  // The width is the largest cell count of any row, counted as its bars plus one. row_length is
  // one more because cells start at column 1.
  int width = 0;
  for (size_t r = 0; r < c.rows.size(); ++r) {
    set_row(cv, static_cast<int>(r), c.rows[r]);
    width = std::max(
        width, static_cast<int>(
                   std::count(c.rows[r].begin(), c.rows[r].end(), '|') + 1));
  }
  cv.doc.row_length = static_cast<std::uint16_t>(width + 1);
  cv.doc.last_row = static_cast<std::uint16_t>(c.rows.size() - 1);
  cv.doc.baseline_row = static_cast<std::uint16_t>(c.baseline);

  substitute_blocks(cv);

  std::vector<std::string> rows;
  for (size_t r = 0; r < c.rows.size(); ++r) {
    rows.push_back(row_text(cv, static_cast<int>(r), width));
  }
  EXPECT_EQ(c.expected, rows);
  EXPECT_EQ(c.messages, t.messages());
}

// kPair matches two '(' cells of font 3. The key cell stays '(' and the other becomes a blank in
// font 3, printed "#32@3".
const char kPair[] = "BB\nB1 CH 3 ( CH 3 (\nB2 ^ SP\nBE\n";
const char kTall[] = "BB\nB1 CH 3 [\nB1 CH 3 ]\nB2 CH 3 {\nB2 SP\nBE\n";
const char kOneRow[] = "B1 CH 3 q\nB2 CH 3 Q\nBE\n";
// kChain turns '(' into 'x' in font 3 and 'x' into 'y' in font 4, so one cell can pass through
// both patterns.
const char kChain[] =
    "BB\nB1 CH 3 (\nB2 CH 3 x\nBE\nBB\nB1 CH 3 x\nB2 CH 4 y\nBE\n";
// kLoop's replacement keeps the matched cell as it is, so the same pattern matches again after
// each substitution.
const char kLoop[] = "BB\nB1 CH 3 (\nB2 ^\nBE\n";
// Cases append the count to this message text; it reads 10 when no MC directive is given.
const std::string kMaxCount =
    "*** ERROR *** Block substitutution counter exceeded MaxCount = ";

// "BB" with no flag lets a pattern match on any row. "BB 1" limits it to the main line, "b" to the
// main line and below, and "a" to the main line and above. kTall + 3 drops kTall's own "BB\n", so
// "BB 2" puts the pattern's second row on the main line and only rows 0 and 1 change. Among equal
// patterns the newest wins, but a taller or wider pattern wins over a newer, smaller one.
const BlockCase kBlockCases[] = {
    {"KeyMovedAndNeighbourBlanked",
     kPair,
     {"(@3|(@3|x@3"},
     0,
     {"(@3|#32@3|x@3"},
     ""},
    {"KeyOfAnotherFontDoesNotMatch", kPair, {"(@3|(@4"}, 0, {"(@3|(@4"}, ""},
    {"TwoRowPattern",
     kTall,
     {"[@3|x@3", "]@3|.", "z@3|."},
     1,
     {"{@3|x@3", "#32@3|.", "z@3|."},
     ""},
    // The key on the last row: the pattern would reach below the group.
    {"TwoRowPatternOffTheLastRow",
     kTall,
     {"x@3", "[@3"},
     1,
     {"x@3", "[@3"},
     ""},
    {"FlagWordZeroMatchesAnywhere",
     std::string("BB\n") + kOneRow,
     {"q@3", "q@3", "q@3"},
     1,
     {"Q@3", "Q@3", "Q@3"},
     ""},
    {"RowNumberOnTheMainLine",
     std::string("BB 1\n") + kOneRow,
     {"q@3", "q@3", "q@3"},
     1,
     {"q@3", "Q@3", "q@3"},
     ""},
    {"MayLieBelow",
     std::string("BB b\n") + kOneRow,
     {"q@3", "q@3", "q@3"},
     1,
     {"q@3", "Q@3", "Q@3"},
     ""},
    {"MayLieAbove",
     std::string("BB a\n") + kOneRow,
     {"q@3", "q@3", "q@3"},
     1,
     {"Q@3", "Q@3", "q@3"},
     ""},
    {"SecondRowOnTheMainLine",
     std::string("BB 2\n") + (kTall + 3),
     {"[@3", "]@3", "[@3", "]@3"},
     1,
     {"{@3", "#32@3", "[@3", "]@3"},
     ""},
    {"BlankMatchesSpaceAndEmptyCell",
     "BB\nB1 CH 3 x SP\nB2 CH 3 y *\nBE\n",
     {"x@3|_|x@3|.|x@3|z@3"},
     0,
     {"y@3|_|y@3|.|x@3|z@3"},
     ""},
    {"AnyCellMatchesAnything",
     "BB\nB1 CH 3 x *\nB2 CH 3 y CH * w\nBE\n",
     {"x@3|z@5|x@3|."},
     0,
     {"y@3|w@5|y@3|w@0"},
     ""},
    {"AnyFontMatchesAndIsKept",
     "BB\nB1 CH 3 x CH * z\nB2 * CH * y\nBE\n",
     {"x@3|z@5"},
     0,
     {"x@3|y@5"},
     ""},
    {"KeyLetterNotUpperLeft",
     "BB\nB1 CH 3 a ^ CH 3 b\nB2 SP ^\nBE\n",
     {"a@3|b@3|b@3"},
     0,
     {"#32@3|b@3|b@3"},
     ""},
    {"SubstitutionsChainOnTheSameCell",
     kChain,
     {"(@3|x@3"},
     0,
     {"y@4|y@4"},
     ""},
    {"MaxCountOneReportsEverySubstitution",
     std::string("MC 1\n") + kChain,
     {"(@3|x@3"},
     0,
     {"x@3|y@4"},
     kMaxCount + "1\n" + kMaxCount + "1\n"},
    {"SelfMatchingPatternStopsAtMaxCount",
     kLoop,
     {"(@3|a@3|(@3"},
     0,
     {"(@3|a@3|(@3"},
     kMaxCount + "10\n" + kMaxCount + "10\n"},
    // The entry of the cell's own character hides the patterns keyed on any
    // character of the font pattern.
    {"OwnEntryHidesAnyCharacterEntry",
     "BB\nB1 FT 3\nB2 FT 4\nBE\nBB\nB1 CH 3 ( CH 3 )\nB2 CH 3 < CH 3 >\nBE\n",
     {"(@3|a@3"},
     0,
     {"(@3|a@4"},
     ""},
    {"NewestPatternFirst",
     std::string("BB\nB1 CH 3 q\nB2 CH 3 A\nBE\nBB\n") + kOneRow,
     {"q@3"},
     0,
     {"Q@3"},
     ""},
    {"TallerPatternFirst",
     std::string("BB\nB1 CH 3 [\nB1 CH 3 ]\nB2 CH 3 T\nB2 SP\nBE\n") +
         "BB\nB1 CH 3 [\nB2 CH 3 S\nBE\n",
     {"[@3", "]@3"},
     0,
     {"T@3", "#32@3"},
     ""},
    {"WiderPatternFirst",
     "BB\nB1 CH 3 [ CH 3 ]\nB2 CH 3 W SP\nBE\nBB\nB1 CH 3 [\nB2 CH 3 S\nBE\n",
     {"[@3|]@3|[@3|x@3"},
     0,
     {"W@3|#32@3|S@3|x@3"},
     ""},
};

// Each instance is named after its case, so case names must be unique valid test names.
INSTANTIATE_TEST_SUITE_P(Blocks, SubstituteBlocksTest,
                         ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return info.param.name; });

// match_block rejects kNoNode and an index far past the node table without touching the grid. With
// the real entry for '(' in font pattern 3, it matches and applies kPair's replacement.
TEST(MatchBlockTest, EmptyOrDamagedEntryMatchesNothing) {
  TestConverter t;
  t.directives(kPair);
  Converter& cv = t.cv();
  set_row(cv, 0, "(@3|(@3");
  // A row_length of 3 makes columns 1 and 2 the whole row.
  cv.doc.row_length = 3;
  EXPECT_FALSE(match_block(cv, 0, 1, kNoNode, '(', 3));
  EXPECT_FALSE(match_block(cv, 0, 1, 1 << 20, '(', 3));
  const std::int32_t entry = (*cv.tables.font_patterns[3].block_index)['('];
  EXPECT_TRUE(match_block(cv, 0, 1, entry, '(', 3));
  EXPECT_EQ("(@3|#32@3", row_text(cv, 0));
}

}  // namespace
}  // namespace quorvel
