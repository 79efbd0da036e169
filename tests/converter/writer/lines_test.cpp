// Stacked scripts, the middle row of a band, bracket groups and script cuts.
// Font patterns write their number as "<n>" when they become current.

#include "converter/writer/lines.h"

#include <string>

#include "converter/level.h"
#include "converter/writer/compose.h"
#include "converter/writer/compose_fixture.h"

namespace quorvel::testing {
namespace {

class StackTest : public ComposeTest {
 public:
  void SetUp() override { Prepare(); }

  /// 1: text and mathematics (substitute 4), the ordinary font; 3: the math
  /// font; 4: math italic; 5: symbols.  MB, MP and MU strings are visible.
  void Prepare() {
    Reset();
    mixed_font(1, 4);
    font(3, 0);
    font(4, 0);
    font(5, 0);
    strings(t().mb, "[", "|", "]");
    strings(t().mp, "{", "/", "}");
    strings(t().mu, "(", ";", ")");
  }

  std::string write() {
    write_grid_line(cv());
    return output();
  }
};

TEST_F(StackTest, WritesSubscriptBandsWithTheStackStrings) {
  // Two rows under x separated by a blank row: opening, band, separator,
  // band, closing.
  row(0, "x", 1);
  row(1, "1", 5);
  row(3, "2", 5);
  EXPECT_EQ(write(), "<4>x<3>[<5>1<3>|<5>2<3>]\n");

  // Two adjacent rows form one band: an ordinary subscript whose base is the
  // lower row, the upper row its superscript.
  Prepare();
  row(0, "x", 1);
  row(1, "1", 5);
  row(2, "2", 5);
  EXPECT_EQ(write(), "<4>x<3>_{<5>2<3>^{<5>1<3>}}\n");

  // Without MB the two separated rows are one subscript region.
  Prepare();
  t().mb.given = 0;
  row(0, "x", 1);
  row(1, "1", 5);
  row(3, "2", 5);
  EXPECT_EQ(write(), "<4>x<3>_{<5>2<3>^{<5>1<3>}}\n");
}

TEST_F(StackTest, WritesSuperscriptBandsFromTheTop) {
  row(0, "a", 5);
  row(2, "b", 5);
  row(3, "x", 1);
  cv().doc.baseline_row = 3;
  EXPECT_EQ(write(), "<4>x<3>{<5>a<3>/<5>b<3>}\n");
}

TEST_F(StackTest, ThreeRowsBeginningInOneColumnTakeTheMiddleRow) {
  // Numerator, rule, denominator under x: the rule is the band's base at the
  // current level; the earlier level keeps the lowest row.
  row(0, "x", 1);
  row(1, "a", 5);
  row(2, "-", 5);
  row(3, "b", 5);
  EXPECT_EQ(write(), kEarlierLevel ? "<4>x<3>_{<5>b<3>^{<5>-<3>^{<5>a<3>}}}\n"
                                   : "<4>x<3>_{<5>-<3>_{<5>b<3>}^{<5>a<3>}}\n");
}

TEST_F(StackTest, MiddleRowLeavesAccentsOutOfTheCount) {
  // Column 1: rows 0..5.  P marks an accent drawn above, B one below.
  font(6, 0);
  classes(6, '^', kClassP);
  classes(6, '_', kClassBigB);
  struct Case {
    const char *column;  // one character per row, ' ' for a blank
    int middle;
  } cases[] = {
      {"abc", 1},     // three entries: the middle one
      {"ab", 1},      // two: the lower one
      {"^abc", 2},    // an accent above the top entry is not counted
      {"abc_", 1},    // nor one below the bottom entry
      {"^ab c_", 2},  // blank rows are skipped
      {"^^", 1},      // only accents above: the last one
      {"__", 0},      // only accents below: the first one
  };
  for (const Case &c : cases) {
    Prepare();
    font(6, 0);
    classes(6, '^', kClassP);
    classes(6, '_', kClassBigB);
    const std::string s = c.column;
    for (size_t r = 0; r < s.size(); ++r) {
      if (s[r] != ' ') row(static_cast<int>(r), std::string(1, s[r]), 6);
    }
    EXPECT_EQ(choose_middle_row(cv(), 1, 0, static_cast<int>(s.size()) - 1),
              c.middle)
        << c.column;
  }
}

TEST_F(StackTest, BracketGroupsMatchTheirOwnClosingCharacter) {
  const auto brackets = [this] {
    classes(1, '(', kClassBigM);
    classes(1, ')', kClassSmallM);
  };
  struct Case {
    const char *text;
    const char *current;
    const char *earlier;
  } cases[] = {
      // The inside is composed inline without strings, as mathematics (at
      // the earlier level as the top-level walk would, so a letter before
      // the closing parenthesis stays undecided).
      {"(x)", "(<3><4>x<3><1>)\n", "(<3><1>x<3><1>)\n"},
      // Nested pairs: the outer opening finds its own closing character.
      {"((x))", "(<3><4>(<3><4>x<3><4>)<3><1>)\n",
       "(<3><1>(<3><1>x<3><1>)<3><1>)\n"},
      // An opening without a match is an ordinary character.
      {"(x", "(<4>x\n", "(<4>x\n"},
  };
  for (const Case &c : cases) {
    Prepare();
    brackets();
    row(0, c.text, 1);
    EXPECT_EQ(write(), kEarlierLevel ? c.earlier : c.current) << c.text;
  }
  // Without MU the class bits of brackets are ignored.
  Prepare();
  t().mu.given = 0;
  brackets();
  row(0, "(x", 1);
  EXPECT_EQ(write(), "<4>(x\n");
}

TEST_F(StackTest, BracketGroupOfSeveralBandsUsesTheMuStrings) {
  // A fraction between the brackets, in bands above and below the main row:
  // numerator, separator, denominator.
  classes(1, '(', kClassBigM);
  classes(1, ')', kClassSmallM);
  row(0, "_a_", 5);
  row(1, "(_)", 1);
  row(2, "___", 5);
  row(3, "_b_", 5);
  cv().doc.baseline_row = 1;
  EXPECT_EQ(write(), "(<3>(<5>a<3>;<5>b<3>)<1>)\n");
}

TEST_F(StackTest, ACellThatBothOpensAndClosesMatchesAtDepthZero) {
  classes(1, '|', kClassBigM | kClassSmallM);
  classes(1, '(', kClassBigM);
  classes(1, ')', kClassSmallM);
  row(0, "x|y|z", 1);
  // The first | opens, the second closes it at once.
  EXPECT_EQ(write_bracket_group(cv(), 0, 0, 0, 3, 5, 1), 3);
  EXPECT_EQ(output(), "<3><4>y<3>");
  // Inside an inner group a | closes and opens again: the depth stays, so
  // the inner ) and then the outer ) match.
  Prepare();
  classes(1, '|', kClassBigM | kClassSmallM);
  classes(1, '(', kClassBigM);
  classes(1, ')', kClassSmallM);
  row(0, "((|))", 1);
  EXPECT_EQ(write_bracket_group(cv(), 0, 0, 0, 2, 5, 1), 4);
  // No closing character up to the end: nothing written.
  Prepare();
  classes(1, ')', kClassSmallM);
  row(0, "(x y)", 1);
  EXPECT_EQ(write_bracket_group(cv(), 0, 0, 0, 2, 4, 1), 0);
  EXPECT_EQ(output(), "");
}

TEST_F(StackTest, FindsTheCutOfAScriptRegion) {
  struct Case {
    const char *rows[2];  // rows 1 and 2 (below a main row 0)
    int start, last;
    const char *result;  // column, cut_row, cut_multi, cut_closed
  } cases[] = {
      // The script does not run on past `last`: no cut.
      {{"12 _", "____"}, 1, 2, "2 r0 m0 c1"},
      // It runs on; the last blank column is 3.
      {{"1_234", "_____"}, 1, 4, "2 r1 m0 c1"},
      // No blank column: the region stays open.
      {{"12345", "_____"}, 1, 4, "1 r1 m0 c0"},
      // The part right of the cut has a row below its first row.
      {{"1_234", "__5__"}, 1, 4, "2 r1 m1 c1"},
      // A repeated accent stroke does not continue the script.
      {{"1_~~_", "_____"}, 1, 3, "3 r0 m0 c1"},
  };
  for (const Case &c : cases) {
    Prepare();
    classes(5, '~', kClassBigB);
    row(0, "xxxxx", 1);
    row(1, c.rows[0], 5);
    row(2, c.rows[1], 5);
    cv().comp.cut_row = 0;
    const int col = find_script_cut(cv(), c.start, c.last, 1, 2);
    const Composition &k = cv().comp;
    EXPECT_EQ(std::to_string(col) + " r" + std::to_string(k.cut_row) + " m" +
                  std::to_string(k.cut_multi) + " c" +
                  std::to_string(k.cut_closed),
              c.result)
        << c.rows[0] << "/" << c.rows[1];
  }
}

}  // namespace
}  // namespace quorvel::testing
