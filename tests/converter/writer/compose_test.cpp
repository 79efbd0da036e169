// Line composition of whole line groups: text and mathematics runs, scripts
// above and below, cuts, stacks, bracket groups and the end of the line.
// Font patterns write their number as "<n>" when they become current, so the
// output shows every switch.

#include "converter/writer/compose.h"

#include <functional>
#include <string>

#include "converter/level.h"
#include "converter/writer/compose_fixture.h"
#include "converter/writer/lines.h"

namespace quorvel::testing {
namespace {

class LineTest : public ComposeTest {
 protected:
  void SetUp() override { Prepare(); }

  /// 1: text and mathematics (substitute 4), the ordinary font.  2: text
  /// only.  3: the math font.  4: math italic.  5: symbols and digits.
  void Prepare() {
    Reset();
    mixed_font(1, 4);
    font(2, kTFlag).char_kinds = text_kinds();
    font(3, 0);
    font(4, 0);
    font(5, 0);
  }

  /// Writes the line group and returns the output.
  std::string write() {
    write_grid_line(cv());
    return output();
  }
};

struct LineCase {
  const char *what;
  std::function<void(LineTest &)> setup;
  const char *current;
  const char *earlier;  // nullptr: the same as `current`
};

TEST_F(LineTest, ComposesLineGroups) {
  const LineCase cases[] = {
      {"a letter with a superscript: the substitute font, then ^{ in the "
       "math font, the script's own font, back to the math font",
       [](LineTest &t) {
         t.row(0, "_2", "05");
         t.row(1, "x", 1);
         t.cv().doc.baseline_row = 1;
       },
       "<4>x<3>^{<5>2<3>}\n", nullptr},
      {"the switches around a superscript carry the in-script flag: none "
       "before ^{, then the text font of the script enters and leaves with "
       "the TX strings",
       [](LineTest &t) {
         t.t().font_patterns[4].pattern_flags |= kTFlag;
         t.t().tx.strings[0] = pool_add(t.t(), "{TX");
         t.t().tx.strings[1] = pool_add(t.t(), "TX}");
         t.row(0, "_2", "02");
         t.row(1, "x", 1);
         t.cv().doc.baseline_row = 1;
       },
       "<4>x<3>^{{TX<2>2TX}<3>}\n", nullptr},
      {"words of a text-only font keep their order, one space becomes two",
       [](LineTest &t) { t.row(0, "ab cd", 2); }, "<2>ab  cd\n", nullptr},
      {"a letter before an operator is mathematics in the substitute font",
       [](LineTest &t) { t.row(0, "x=y", 1); }, "<4>x=y\n", nullptr},
      {"a subscript under columns 3 and 4 is written at the next word",
       [](LineTest &t) {
         t.row(0, "xyz w", 1);
         t.row(1, "__12_", 5);
       },
       "xyz<3>_{<5>12<3>}<4>w\n", nullptr},
      {"a column blank on the main row starts both script regions",
       [](LineTest &t) {
         t.row(0, "_2_", 5);
         t.row(1, "x_y", 1);
         t.row(2, "_0_", 5);
         t.cv().doc.baseline_row = 1;
       },
       "<4>x<3>_{<5>0<3>}^{<5>2<3>}<4>y\n", nullptr},
      {"a class b character closes the script region before it",
       [](LineTest &t) {
         t.classes(1, '+', kClassB);
         t.row(0, "x+y", 1);
         t.row(1, "1__", 5);
       },
       "<4>x<3>_{<5>1<3>}<4>+y\n", nullptr},
      {"without class b the region runs on to the end of the line",
       [](LineTest &t) {
         t.row(0, "x+y", 1);
         t.row(1, "1__", 5);
       },
       "<4>x+y<3>_{<5>1<3>}\n", nullptr},
      {"a period before a closing parenthesis ends an undecided run as text",
       [](LineTest &t) { t.row(0, "1.) x", 1); }, "1.)  <4>x\n", nullptr},
      {"a period inside a number leaves the run undecided",
       [](LineTest &t) { t.row(0, "1.5 x", 1); }, "<4>1.5  x\n", nullptr},
      {"a listed mathematical word is wrapped in the ON strings",
       [](LineTest &t) {
         t.t().on_enabled = 1;
         t.t().on_begin = pool_add(t.t(), "[");
         t.t().on_end = pool_add(t.t(), "]");
         const char *w = "sin";
         t.t().long_word_buckets[long_word_bucket('s', 'i', 'n')].push_back(w);
         t.row(0, "sin x", 1);
       },
       "<3>[<4>sin<3>]  <4>x\n", nullptr},
      {"a letter right after a kind 11 character is forced to text",
       [](LineTest &t) {
         t.kind(1, '#', Kind::kP);
         t.row(0, "#x=y", 1);
       },
       "#x<4>=y\n", "#<4>x=y\n"},
      {"a paragraph end returns to the ordinary font before the empty line",
       [](LineTest &t) {
         t.row(0, "x", 1);
         t.cv().doc.paragraph_end = 1;
       },
       "<4>x<1>\n\n", nullptr},
      {"a joined line ends with a comment sign and keeps its font",
       [](LineTest &t) {
         t.row(0, "x", 1);
         t.cv().doc.paragraph_end = 1;
         t.cv().doc.line_join = 1;
       },
       "<4>x%\n", nullptr},
      {"an empty line group is just a line end", [](LineTest &) {}, "\n",
       nullptr},
  };
  for (const LineCase &c : cases) {
    Prepare();
    c.setup(*this);
    EXPECT_EQ(write(), kEarlierLevel && c.earlier ? c.earlier : c.current)
        << c.what;
  }
}

TEST_F(LineTest, CutsAScriptThatRunsOnAtItsLastBlankColumn) {
  // The subscript "1" under b, then "23" under the blank and c: the flush at
  // c cuts after "1" and keeps "23" open until the end of the line.
  const auto grid = [this] {
    row(0, "ab  cd", 1);
    row(1, "_1_23_", 5);
  };
  grid();
  t().bw_flag = 1;
  EXPECT_EQ(write(), kEarlierLevel
                         ? "<4>ab<3>_{<5>1 2<3>}<4>cd<3>_{<5>3<3>}\n"
                         : "<4>ab<3>_{<5>1<3>}   <4>cd<3>_{<5>23<3>}\n");
  // Without the BW flag the region is written whole at c.
  Prepare();
  grid();
  EXPECT_EQ(write(), "<4>ab<3>_{<5>1 2<3>}<4>cd<3>_{<5>3<3>}\n");
}

TEST_F(LineTest, PartRightOfACutIsNoStackWithoutMb) {
  // The part right of the cut has a second row ("4" under "2"); without MB
  // it is an ordinary subscript with its own subscript, not a stack.
  row(0, "ab  cd", 1);
  row(1, "_1_23_", 5);
  row(2, "___4__", 5);
  t().bw_flag = 1;
  EXPECT_EQ(write(),
            kEarlierLevel
                ? "<4>ab<3>_{<5>1 2<3>_{<5>4<3>}}<4>cd<3>_{<5>3<3>}\n"
                : "<4>ab<3>_{<5>1<3>}   <4>cd<3>_{<5>23<3>_{<5>4<3>}}\n");
}

TEST_F(LineTest, KeepsAScriptWithoutBlankColumnOpen) {
  row(0, "ab cd", 1);
  row(1, "_123_", 5);
  t().bw_flag = 1;
  EXPECT_EQ(write(), kEarlierLevel ? "<4>ab<3>_{<5>12<3>}<4>cd<3>_{<5>3<3>}\n"
                                   : "<4>ab  cd<3>_{<5>123<3>}\n");
}

// A character of kind P written as text makes the letter word directly after
// it text, even one that would be mathematics on its own ("x=y"), at the
// current level; a blank between them ends that.
TEST_F(LineTest, KindPMakesTheNextWordText) {
  struct Case {
    const char *text;
    const char *current;
    const char *earlier;
  };
  const Case cases[] = {
      {"&x=y", "&x<4>=y\n", "&<4>x=y\n"},
      // A blank ends the run: the word after it is decided on its own.
      {"& x=y", "&  <4>x=y\n", "&  <4>x=y\n"},
      {"ab&x=y", "<4>ab<1>&x<4>=y\n", "<4>ab<1>&<4>x=y\n"},
      {"&xy=z", "&x<4>y=z\n", "&<4>xy=z\n"},
  };
  for (const Case &c : cases) {
    Prepare();
    kind(1, '&', Kind::kP);
    row(0, c.text, 1);
    EXPECT_EQ(write(), kEarlierLevel ? c.earlier : c.current) << c.text;
  }
}

}  // namespace
}  // namespace quorvel::testing
