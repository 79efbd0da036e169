// The writer's font layer: font strings, translations, font switches, runs of
// cells with their spaces and name wrapping, and accent constructs.

#include "converter/writer/fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "converter/document/converter_fixture.h"
#include "converter/level.h"
#include "converter/writer/output.h"

namespace quorvel {
namespace {

using testing::set_row;
using testing::TestConverter;

// Pattern 1 is a text font, 3 the math font, 4 a text font whose
// substitute is 3 (t and p flags), 5 the same with substitute 0, 2 a text
// font without strings.
const char kDirectives[] =
    "FT 1 <rm> </rm> t\n"
    "FT 2 \003 \003 t\n"
    "FT 3 <m> </m>\n"
    "RN 4 3\nFT 4 <x> </x>\n"
    "RN 5 0\n"
    "CH 1 a <alpha>\n"
    "CH 0 b <beta>\n"
    "CH 0 k <kappa>\n"
    "ON <on> <off>\n";

class FontLayerTest : public ::testing::Test {
 protected:
  explicit FontLayerTest(const std::string& extra = "") {
    t_.directives(kDirectives + extra);
    cv().fonts.current_font = 1;
  }
  Converter& cv() { return t_.cv(); }
  std::string out() const { return t_.output(); }
  TestConverter t_;
};

TEST_F(FontLayerTest, FontStringsAndTranslations) {
  EXPECT_STREQ("<rm>", font_string(cv(), 1, FontString::kBegin));
  EXPECT_STREQ("</rm>", font_string(cv(), 1, FontString::kEnd));
  EXPECT_STREQ(
      "",
      font_string(cv(), 2, FontString::kBegin));  // given as an empty string
  EXPECT_EQ(nullptr, font_string(cv(), 6, FontString::kBegin));
  EXPECT_EQ(nullptr, font_string(cv(), 63, FontString::kEnd));

  EXPECT_STREQ("<alpha>", translate_char(cv(), 1, 'a'));
  // Pattern 0's translations are the fallback of every pattern.
  EXPECT_STREQ("<beta>", translate_char(cv(), 1, 'b'));
  EXPECT_STREQ("<beta>", translate_char(cv(), 7, 'b'));
  EXPECT_STREQ("<beta>", translate_char(cv(), 200, 'b'));
  EXPECT_EQ(nullptr, translate_char(cv(), 1, 'z'));
  EXPECT_EQ(nullptr, translate_char(cv(), 0, 'a'));
}

TEST_F(FontLayerTest, SwitchFontWritesTheTextStringsOnlyInScripts) {
  t_.directives("TX <tx+> <tx->\n");
  const struct {
    unsigned from, to;
    int in_script;
    const char* expected;
  } cases[] = {
      {1, 3, 1, "</rm><tx-><m>"},
      {1, 3, 0, "</rm><m>"},
      {3, 1, 1, "</m><tx+><rm>"},
      {1, 4, 1, "</rm><x>"},  // both text fonts
      {0, 3, 1, "<m>"},
      {3, 60, 1, "</m>"},  // a number outside the table has no strings
  };
  for (const auto& c : cases) {
    TestConverter t;
    t.directives(std::string(kDirectives) + "TX <tx+> <tx->\n");
    switch_font(t.cv(), c.from, c.to, c.in_script);
    EXPECT_EQ(c.expected, t.output()) << c.from << "->" << c.to;
    EXPECT_EQ(c.to, t.cv().fonts.current_font);
  }
}

TEST_F(FontLayerTest, TextStringsAreWrittenAsStringsEvenWhenNeverGiven) {
  // A control word built character by character, then a switch whose only
  // strings are the empty TX strings: the next letter is set apart.
  emit_char(cv(), '\\');
  emit_char(cv(), 'q');
  switch_font(cv(), 2, 6, 1);
  emit_char(cv(), 'b');
  EXPECT_EQ("\\q b", out());
}

TEST_F(FontLayerTest, EffectiveFontIsTheSubstituteInMathematics) {
  cv().doc.baseline_row = 1;
  EXPECT_EQ(3u, effective_font(cv(), 1, 4, RunState::kMath));
  EXPECT_EQ(4u, effective_font(cv(), 1, 4,
                               RunState::kUndecided));  // main row, undecided
  EXPECT_EQ(3u, effective_font(cv(), 0, 4,
                               RunState::kUndecided));  // off the main row
  EXPECT_EQ(4u, effective_font(cv(), 0, 4, RunState::kText));
  EXPECT_EQ(1u, effective_font(cv(), 0, 1, RunState::kMath));  // no p flag
  EXPECT_EQ(0u, effective_font(cv(), 1, 5, RunState::kMath));
  EXPECT_EQ(70u, effective_font(cv(), 1, 70, RunState::kMath));
}

struct CellsCase {
  const char* name;
  std::string row;
  int after, to, state, pad;
  int name_pending;
  std::string expected;
  std::string expected_earlier;  // when the earlier level differs
  int last_written;
  friend void PrintTo(const CellsCase& c, std::ostream* os) {
    testing::print_case_name(c.name, os);
  }
};

// Puts `row` on the base row of a text line in font 1, with the columns up
// to `after` already written and the ON string in force.
void start_run(Converter& cv, const std::string& row, int after,
               int name_pending) {
  cv.fonts.current_font = 1;
  cv.doc.baseline_row = 0;
  set_row(cv, 0, row);
  cv.fonts.last_written_column = static_cast<std::int16_t>(after);
  cv.fonts.name_pending = name_pending != 0;
  cv.fonts.on_held = false;
}

class WriteCellsTest : public ::testing::TestWithParam<CellsCase> {};

TEST_P(WriteCellsTest, WritesTheRun) {
  const CellsCase& c = GetParam();
  TestConverter t;
  t.directives(kDirectives);
  Converter& cv = t.cv();
  start_run(cv, c.row, c.after, c.name_pending);
  write_cells(cv, 0, c.after, c.to, static_cast<RunState>(c.state), false,
              c.pad ? Padding::kToColumn : Padding::kNone);
  const std::string& expected = kEarlierLevel && !c.expected_earlier.empty()
                                    ? c.expected_earlier
                                    : c.expected;
  EXPECT_EQ(expected, t.output());
  if (!kEarlierLevel || c.expected_earlier.empty()) {
    EXPECT_EQ(c.last_written, cv.fonts.last_written_column);
  }
  EXPECT_FALSE(cv.fonts.name_pending);
}

const CellsCase kCellsCases[] = {
    {"AdjacentCells", "x@1|y@1", 0, 2, 1, 0, 0, "xy", "", 2},
    {"OneSpaceBecomesTwo", "x@1|_|y@1", 0, 3, 1, 0, 0, "x  y", "", 3},
    {"EmptyCellsBecomeOneSpace", "x@1|.|.|y@1", 0, 4, 1, 0, 0, "x y", "", 4},
    {"SpacesBeforeTheFirstCell", "_|_|x@1", 0, 3, 1, 0, 0, "   x", "", 3},
    {"TabWithoutFont", "x@1|#9@0|y@1", 0, 3, 1, 0, 0, "x\ty", "", 3},
    {"NoFontIsNotWritten", "x@0|y@1", 0, 2, 1, 0, 0, " y", "", 2},
    {"TranslationAndFallback", "a@1|b@1|c@1", 0, 3, 1, 0, 0, "<alpha><beta>c",
     "", 3},
    {"FontSwitch", "x@1|y@3|z@3", 0, 3, 1, 0, 0, "x</rm><m>yz", "", 3},
    {"FallbackAfterTheSwitch", "b@3", 0, 1, 1, 0, 0, "</rm><m><beta>", "", 1},
    {"SubstituteInMathematics", "x@4|y@4", 0, 2, 2, 0, 0, "</rm><m>xy", "", 2},
    {"OwnFontInText", "x@4", 0, 1, 1, 0, 0, "</rm><x>x", "", 1},
    // A substitute of 0: written without a switch, through pattern 0.
    {"EffectiveFontZero", "k@5|x@5", 0, 2, 2, 0, 0, "<kappa>x", "", 2},
    {"OnlyTheRangeIsWritten", "x@1|y@1|z@1", 1, 2, 1, 0, 0, "y", "", 2},
    {"NameIsWrappedInMathFont", "a@1|x@1", 0, 2, 1, 0, 1,
     "</rm><m><on></m><rm><alpha>x</rm><m><off>", "", 2},
    {"NameClosedWithoutCells", ".", 0, 1, 1, 0, 1, "</rm><m><off>", "", 0},
    {"PadCompletesTheSpaces", "x@1|_|_", 0, 3, 1, 1, 0, "x   ", "x", 3},
    {"PadAfterAnEmptyCell", "x@1|.", 0, 2, 1, 1, 0, "x ", "x", 2},
    {"NoPadWhenTheLastCellHasAFont", "x@1|_|y@1", 0, 3, 1, 1, 0, "x  y", "", 3},
};

INSTANTIATE_TEST_SUITE_P(Runs, WriteCellsTest, ::testing::ValuesIn(kCellsCases),
                         [](const auto& info) { return info.param.name; });

// The spaces of a word boundary written with the run must be the bytes, the
// control-word state and the last written column of the run followed by the
// boundary's own spaces (one for each space after the last written column,
// and one more), as composition writes them.
TEST(WriteCellsWithSpacesTest, SameAsTheRunFollowedByItsSpaces) {
  const struct {
    const char* name;
    std::string row;
    int after, to, before, name_pending;
  } cases[] = {
      {"WordThenBlank", "x@1|y@1|_|z@1", 0, 3, 4, 0},
      {"SeveralBlanks", "x@1|_|_|.|_|z@1", 0, 5, 6, 0},
      {"NothingBetween", "x@1|y@1|z@1", 0, 2, 3, 0},
      {"NoCellsInTheRun", "_|_|z@1", 0, 2, 3, 0},
      {"NameClosedBeforeTheSpaces", "a@1|x@1|_|z@1", 0, 3, 4, 1},
      {"ControlWordBeforeTheSpaces", "k@1|_|x@1", 0, 2, 3, 0},
      {"LastColumnPastTheBoundary", "x@1|y@1|z@1", 0, 3, 2, 0},
  };
  for (const auto& c : cases) {
    TestConverter separate;
    TestConverter joined;
    for (TestConverter* t : {&separate, &joined}) {
      t->directives(std::string(kDirectives) + "CH 1 k \\kappa\n");
      start_run(t->cv(), c.row, c.after, c.name_pending);
    }
    // Writes the boundary spaces still to come (all of them after a run
    // written alone; after a joined run only when it ended with the ON
    // string), then a letter that shows the control-word state left.
    const auto finish = [&c](Converter& cv) {
      const int last = cv.fonts.last_written_column;
      if (c.before - last != 1) {
        std::size_t n = 1;
        for (int k = last + 1; k < c.before; ++k) {
          n += cv.doc.char_grid[0][k] == ' ';
        }
        emit_spaces(cv, n);
        cv.fonts.last_written_column = static_cast<std::int16_t>(c.before - 1);
      }
      cv.out.string_just_ended = false;
      emit_char(cv, 'q');
    };
    Converter& s = separate.cv();
    write_cells(s, 0, c.after, c.to, RunState::kText, false, Padding::kNone);
    finish(s);
    Converter& j = joined.cv();
    write_cells(j, 0, c.after, c.to, RunState::kText, false, Padding::kNone,
                c.before);
    finish(j);

    EXPECT_EQ(separate.output(), joined.output()) << c.name;
    EXPECT_EQ(s.fonts.last_written_column, j.fonts.last_written_column)
        << c.name;
    EXPECT_EQ(s.out.escape_state, j.out.escape_state) << c.name;
  }
}

TEST_F(FontLayerTest, SplitAccentPairFindsTheBAndPPairs) {
  t_.directives(
      "CH 1 q <Q> P <p1> <p2> B <b1> <b2>\n"
      "CH 1 r <R> P <p1> <p2>\n"
      "CH 1 s <S> B <only>\n");
  const Tables& t = cv().tables;
  auto pair = [&](unsigned char ch, int direction) {
    const std::uint16_t offset = (*t.font_patterns[1].translations)[ch];
    const AccentPair p =
        split_accent_pair(cv(), offset, class_bits(cv(), 1, ch), direction);
    return std::string(p.first) + "," + p.second;
  };
  EXPECT_EQ("<b1>,<b2>", pair('q', 1));
  EXPECT_EQ("<p1>,<p2>", pair('q', -1));
  EXPECT_EQ("<p1>,<p2>", pair('r', -1));
  // A B option without its strings: the walk finds nothing past the pool's
  // strings.
  EXPECT_EQ(",", pair('s', 1));
  EXPECT_EQ(",", pair('s', -1));
}

// Accents: 'u' and 'v' are accents below (B), 'h' is an accent above (P),
// 'z' is an ordinary character; 'w' is an accent below whose pattern has no
// translations (pattern 7 is an alias of the empty pattern 8).
const char kAccents[] =
    "CH 1 u <U> B <u1> <u2>\n"
    "CH 1 v <V> B <v1> <v2>\n"
    "CH 1 h <H> P <h1> <h2>\n"
    "CH 7 w <W> B <w1> <w2>\nAS 7 8\n"
    "CH 4 u <U4> B <x1> <x2>\n";

struct AccentCase {
  const char* name;
  std::string above, base, below1, below2;
  int column, flushed, last_written, state;
  std::string expected;
  std::string expected_earlier;
  // What the column holds afterwards in rows 0, 2 and 3 ('.' for empty).
  std::string left = "...";
  friend void PrintTo(const AccentCase& c, std::ostream* os) {
    testing::print_case_name(c.name, os);
  }
};

class WriteAccentsTest : public ::testing::TestWithParam<AccentCase> {};

TEST_P(WriteAccentsTest, WritesTheConstruct) {
  const AccentCase& c = GetParam();
  TestConverter t;
  t.directives(std::string(kDirectives) + kAccents);
  Converter& cv = t.cv();
  cv.fonts.current_font = 1;
  cv.doc.baseline_row = 1;
  set_row(cv, 0, c.above);
  set_row(cv, 1, c.base);
  set_row(cv, 2, c.below1);
  set_row(cv, 3, c.below2);
  cv.fonts.last_written_column = static_cast<std::int16_t>(c.last_written);
  int flushed = c.flushed;
  write_accents(cv, 1, c.column, 0, 3, false, static_cast<RunState>(c.state),
                flushed, false);
  EXPECT_EQ(kEarlierLevel && !c.expected_earlier.empty() ? c.expected_earlier
                                                         : c.expected,
            t.output());
  // The accents used are consumed, nothing else.
  std::string left;
  for (int r : {0, 2, 3}) {
    const char ch = static_cast<char>(cv.doc.char_grid[r][c.column]);
    left += ch == 0 ? '.' : ch;
  }
  EXPECT_EQ(c.left, left);
}

const AccentCase kAccentCases[] = {
    {"BelowIsOutsideAbove", "h@1", "x@1", "u@1", ".", 1, 0, 0, 1,
     "<u1><h1>x<h2><u2>", "</rm><m><u1><h1></m><rm>x</rm><m><h2><u2>"},
    {"FarthestAccentIsOutermost", ".", "x@1", "u@1", "v@1", 1, 0, 0, 1,
     "<v1><u1>x<u2><v2>", "</rm><m><v1><u1></m><rm>x</rm><m><u2><v2>"},
    {"BlankCellsAreSkipped", ".", "x@1", "_", "v@1", 1, 0, 0, 1, "<v1>x<v2>",
     "</rm><m><v1></m><rm>x</rm><m><v2>", ". ."},
    {"AnOrdinaryCharacterEndsTheSearch", "h@1", "x@1", "z@1", "u@1", 1, 0, 0, 1,
     "<h1>x<h2>", "</rm><m><h1></m><rm>x</rm><m><h2>", ".zu"},
    // Every text state writes the construct as text: a one-letter word (3),
    // a text word (5), text before a word forced to text (6).
    {"OneLetterWordIsText", "h@1", "x@1", "u@1", ".", 1, 0, 0, 3,
     "<u1><h1>x<h2><u2>", "</rm><m><u1><h1></m><rm>x</rm><m><h2><u2>"},
    {"TextWordIsText", "h@1", "x@1", "u@1", ".", 1, 0, 0, 5,
     "<u1><h1>x<h2><u2>", "</rm><m><u1><h1></m><rm>x</rm><m><h2><u2>"},
    {"TextBeforeAForcedWordIsText", "h@1", "x@1", "u@1", ".", 1, 0, 0, 6,
     "<u1><h1>x<h2><u2>", "</rm><m><u1><h1></m><rm>x</rm><m><h2><u2>"},
    {"MathematicsSwitchesToTheMathFont", "h@1", "x@1", "u@1", ".", 1, 0, 0, 2,
     "</rm><m><u1></m><rm><h1>x</rm><m><h2><u2>",
     "</rm><m><u1><h1></m><rm>x</rm><m><h2><u2>"},
    // The accent's font is the effective one: in mathematics pattern 4's
    // cells stand in pattern 3, which has no accents.
    {"AccentInItsOwnFont", ".", "x@1", "u@4", ".", 1, 0, 0, 1, "<x1>x<x2>",
     "</rm><m><x1></m><rm>x</rm><m><x2>"},
    {"AccentInTheSubstituteFont", ".", "x@1", "u@4", ".", 1, 0, 0, 2, "", "",
     ".u."},
    {"NoAccentWritesNothingOnTheFirstCall", "z@1", "x@1", ".", ".", 1, 0, 0, 1,
     "", "", "z.."},
    {"UntranslatedAccentKeepsTheSwitches", ".", "x@1", "w@7", ".", 1, 0, 0, 2,
     "</rm><m></m><rm>x</rm><m>", "</rm><m></m><rm>x</rm><m>"},
    {"CellsBeforeTheConstructAreWrittenFirst", ".|.", "a@1|x@1", ".|u@1", ".",
     2, 0, 0, 1, "<alpha><u1>x<u2>",
     "<alpha></rm><m><u1></m><rm>x</rm><m><u2>"},
    // Flushed up to the column before, but the spaces there not yet written:
    // the current level completes them before the accent's first string.
    {"SpacesBeforeTheConstruct", ".|.|.", "a@1|_|x@1", ".|.|u@1", ".", 3, 2, 1,
     1, "  <u1>x<u2>", "</rm><m><u1>  </m><rm>x</rm><m><u2>"},
};

INSTANTIATE_TEST_SUITE_P(Accents, WriteAccentsTest,
                         ::testing::ValuesIn(kAccentCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel
