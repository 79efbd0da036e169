// Word analysis: the state a letter gets from the word it starts, how far the
// word reaches, and the flags it leaves for composition.

#include "converter/writer/words.h"

#include <string>

#include "converter/level.h"
#include "converter/writer/compose_fixture.h"
#include "converter/writer_state.h"

namespace quorvel::testing {
namespace {

class WordsTest : public ComposeTest {
 protected:
  void SetUp() override { Prepare(); }

  /// Pattern 1: text and mathematics (substitute 4) with names "a", "in",
  /// "is", "of".  Pattern 2: text only.  Pattern 4: mathematics.  Pattern 5:
  /// text whose letters join the words of other patterns (f flag).  Short
  /// mathematical words "e" and "ln", long ones "sin" and "cos".
  void Prepare() {
    Reset();
    mixed_font(1, 4);
    kind(1, '!', Kind::kExclamation);
    font(2, kTFlag).char_kinds = text_kinds();
    font(4, 0);
    font(5, kTFlag).char_kinds = text_kinds();
    t().font_patterns[5].extra_flags = kEarlierLevel ? 0 : kFFlag;
    auto names = std::make_shared<WordList>();
    (*names)['a'] = WordGroup{1, ""};
    (*names)['i'] = WordGroup{0, "ns"};
    (*names)['o'] = WordGroup{0, "f"};
    t().font_patterns[1].name_list = names;
    t().short_word_list = std::make_shared<WordList>();
    (*t().short_word_list)['e'] = WordGroup{1, ""};
    (*t().short_word_list)['l'] = WordGroup{0, "n"};
    for (std::string w : {"sin", "cos"}) {
      const auto *u = reinterpret_cast<const unsigned char *>(w.c_str());
      t().long_word_buckets[long_word_bucket(u[0], u[1], u[2])].push_back(w);
    }
  }

  /// Analyses the letter at (`r`, `col`) with the region ending at `end`
  /// (the end of the row when 0) and prints what it decided.
  std::string analyse(int r, int col, int end = 0) {
    Converter &c = cv();
    if (end == 0) end = c.doc.row_length - 1;
    c.comp.word_end_column = 0;
    c.fonts.name_pending = true;  // analyse_word must clear these three
    c.comp.period_follows = true;
    c.comp.paren_follows = true;
    const int state = static_cast<int>(analyse_word(
        c, r, col, end, c.doc.char_grid[r][col], c.doc.font_grid[r][col]));
    std::string s = "state=" + std::to_string(state) +
                    " end=" + std::to_string(c.comp.word_end_column);
    if (c.fonts.name_pending) s += " name";
    if (c.comp.period_follows) s += " period";
    if (c.comp.paren_follows) s += " paren";
    return s;
  }
};

struct WordCase {
  const char *text;   // the main row
  const char *fonts;  // its patterns per column (nullptr: all pattern 1)
  const char *current;
  const char *earlier;
};

TEST_F(WordsTest, DecidesFromTheWordAndWhatFollowsIt) {
  const WordCase cases[] = {
      // A variable, a one-letter name, an operator after a letter.
      {"x y", nullptr, "state=2 end=0", "state=2 end=0"},
      {"a y", nullptr, "state=3 end=1", "state=3 end=1"},
      {"x=y", nullptr, "state=2 end=0", "state=2 end=0"},
      // A short mathematical word before an operator is wrapped as a name
      // (the earlier level only marks how far it reaches).
      {"e=1", nullptr, "state=2 end=1 name", "state=2 end=1"},
      {"e 1", nullptr, "state=2 end=1 name", "state=2 end=1 name"},
      // A closing parenthesis right after a single letter.
      {"x)", nullptr, "state=0 end=1 paren", "state=0 end=1 paren"},
      {"a)", nullptr, "state=0 end=1 paren", "state=0 end=1 paren"},
      // A one-letter name before a comma looks past the comma (current
      // level); the earlier level takes it as a word at once.
      {"a, b", nullptr, "state=3 end=1", "state=3 end=1"},
      {"a,... b", nullptr, "state=3 end=1", "state=3 end=1"},
      {"a,b", nullptr, "state=2 end=0", "state=3 end=1"},
      {"a,(b", nullptr, "state=2 end=0", "state=3 end=1"},
      // An exclamation mark makes a text word.
      {"x! ", nullptr, "state=5 end=2", "state=5 end=2"},
      {"xy!", nullptr, "state=5 end=3", "state=5 end=3"},
      // A period on the main row: followed by a character, a one-letter
      // word; followed by a blank, mathematics that marks the period.
      {"x.y", nullptr, "state=3 end=1", "state=3 end=1"},
      {"x. ", nullptr, "state=2 end=0 period", "state=2 end=0 period"},
      // Two letters: a listed pair, an unlisted pair, a short math word.
      {"in x", nullptr, "state=5 end=2", "state=5 end=2"},
      {"xy z", nullptr, "state=2 end=2", "state=2 end=2"},
      {"ln x", nullptr, "state=2 end=2 name", "state=2 end=2 name"},
      {"ln=x", nullptr, "state=2 end=2 name", "state=2 end=2"},
      {"xy.z", nullptr, "state=5 end=2", "state=5 end=2"},
      {"xy. ", nullptr, "state=2 end=3", "state=2 end=3"},
      // Upper case looked up under lower case, the second letter in both.
      {"A x", nullptr, "state=3 end=1", "state=3 end=1"},
      {"IN x", nullptr, "state=5 end=2", "state=5 end=2"},
      {"Is x", nullptr, "state=5 end=2", "state=5 end=2"},
      // Long words: listed ones are mathematics and names, others text words
      // extended over letters and apostrophes.
      {"sin x", nullptr, "state=2 end=3 name", "state=2 end=3 name"},
      {"cosh x", nullptr, "state=5 end=4", "state=5 end=4"},
      {"cat's x", nullptr, "state=5 end=5", "state=5 end=5"},
      {"foo(x)", nullptr, "state=2 end=3 name", "state=2 end=3 name"},
      {"word", nullptr, "state=5 end=4", "state=5 end=4"},
      // A letter of another pattern after the first: a font change (current
      // level), or a joined word when that pattern has the f flag.
      {"xb ", "12 ", "state=2 end=0", "state=2 end=2"},
      {"ab ", "12 ", "state=0 end=1", "state=2 end=2"},
      {"in ", "12 ", "state=2 end=0", "state=5 end=2"},
      {"xb ", "15 ", "state=5 end=2", "state=2 end=2"},
      // An opening parenthesis of another pattern after a long word.
      {"foo(", "1112", "state=2 end=3 name", "state=5 end=3"},
      // Letters of a joining pattern continue a long word.
      {"abcde ", "11155 ", "state=5 end=5", "state=5 end=3"},
  };
  for (const WordCase &c : cases) {
    Prepare();
    if (c.fonts) {
      row(0, c.text, c.fonts);
    } else {
      row(0, c.text, 1);
    }
    EXPECT_EQ(analyse(0, 1), kEarlierLevel ? c.earlier : c.current)
        << "text '" << c.text << "'";
  }
}

TEST_F(WordsTest, FollowingKindsNTiesAndJoinedLines) {
  // Kind 6 (and, at the current level, 11) of a mathematics pattern counts
  // after a letter even though the pattern has no t flag.
  kind(4, 'N', Kind::kN);
  kind(4, 'P', Kind::kP);
  row(0, "aN aP", "14 14");
  EXPECT_EQ(analyse(0, 1), kEarlierLevel ? "state=3 end=1" : "state=0 end=1");
  EXPECT_EQ(analyse(0, 4), kEarlierLevel ? "state=2 end=0" : "state=0 end=4");

  // A tied operator is no operator: the name before it stays a word.
  Prepare();
  row(0, "a=b a+b", 1);
  t().ties_start = t().pool_next;
  t().string_pool[t().pool_next++] = 1;
  t().string_pool[t().pool_next++] = '=';
  t().ties_count = 1;
  EXPECT_EQ(analyse(0, 1), "state=3 end=1");
  EXPECT_EQ(analyse(0, 5), "state=2 end=0");
  EXPECT_FALSE(is_untied(cv(), 0, 2));
  EXPECT_TRUE(is_untied(cv(), 0, 6));
  EXPECT_FALSE(is_untied(cv(), 0, 4));  // a blank

  // A joined line: every letter but one in the last column is text at once.
  Prepare();
  row(0, "ab cd", 1);
  cv().doc.line_join = 1;
  EXPECT_EQ(analyse(0, 1), "state=1 end=0");
  EXPECT_EQ(analyse(0, 4), "state=1 end=0");
  EXPECT_EQ(analyse(0, 5), "state=2 end=0");
}

TEST_F(WordsTest, PeriodOffTheMainRowLooksAtTheRegionEnd) {
  // Row 1 lies below the main row: the cell after the period must be a
  // blank or tied one, or the period must end the region.
  cv().doc.baseline_row = 0;
  row(1, "x.y", 1);
  EXPECT_EQ(analyse(1, 1, 3), "state=1 end=0 period");
  EXPECT_EQ(analyse(1, 1, 2), "state=3 end=1");
  row(1, "xy.z", 1);
  EXPECT_EQ(analyse(1, 1, 4), "state=1 end=3");
}

TEST_F(WordsTest, KindAtLooksOnlyInsideTheRegion) {
  kind(4, 'N', Kind::kN);
  row(0, "a, N", "11 4");
  EXPECT_EQ(kind_at(cv(), 0, 1, 4), Kind::kLetter);
  EXPECT_EQ(kind_at(cv(), 0, 2, 4), Kind::kComma);
  EXPECT_EQ(kind_at(cv(), 0, 2, 1), Kind::kNone);  // past the end
  EXPECT_EQ(kind_at(cv(), 0, 3, 4), Kind::kNone);  // blank
  EXPECT_EQ(kind_at(cv(), 0, 4, 4),
            Kind::kOperator);  // no t flag: kind N not honoured
  EXPECT_EQ(following_kind(cv(), 0, 4), Kind::kN);
  EXPECT_EQ(kind_at(cv(), 0, 200, 250), Kind::kNone);  // empty cells far right
  EXPECT_EQ(kind_at(cv(), 0, 300, 400), Kind::kNone);  // outside the grid
}

}  // namespace
}  // namespace quorvel::testing
