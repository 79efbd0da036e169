// Composition of random line groups: whatever the grid and the tables hold,
// writing a group ends, stays inside the grid and the tables, and writes one
// line end per group; with the writer's shortcuts turned off it writes the
// same bytes and leaves the same state behind.  Fixed seeds make every
// failure repeatable.

#include <random>
#include <sstream>
#include <string>

#include "converter/writer/compose_fixture.h"
#include "converter/writer/lines.h"

namespace quorvel::testing {
namespace {

class RandomDocumentTest : public ComposeTest {
 public:
  /// Tables with random flags, kinds, classes, translations, names, ties
  /// and options, drawn from `rng`.
  void random_tables(std::mt19937 &rng) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
    const char *alphabet = "ax(),.+=-!'|^_~#1 ";
    for (int f = 0; f < 8; ++f) {
      FontPattern &p = t().font_patterns[f];
      p.begin_string = pool_add(t(), ("\\f" + std::to_string(f)).c_str());
      if (pick(3) == 0) p.end_string = pool_add(t(), "}");
      p.pattern_flags = static_cast<std::uint16_t>(pick(4) << 6 | pick(64));
      p.extra_flags = static_cast<std::uint16_t>(pick(2));
      if (pick(4) != 0) {
        p.char_kinds = text_kinds();
        for (int k = 0; k < 6; ++k)
          (*p.char_kinds)[alphabet[pick(18)]] = pick(14);
      }
      if (pick(2) == 0) {
        for (int k = 0; k < 6; ++k) {
          classes(f, static_cast<unsigned char>(alphabet[pick(18)]),
                  1u << pick(8));
        }
      }
      if (pick(2) == 0) {
        for (int k = 0; k < 4; ++k) {
          translate(f, static_cast<unsigned char>(alphabet[pick(18)]),
                    pick(2) ? "\\alpha" : "xyz");
        }
      }
      if (pick(3) == 0) {
        auto names = std::make_shared<WordList>();
        (*names)['a'] = WordGroup{static_cast<std::uint8_t>(pick(2)), "x"};
        (*names)['x'] = WordGroup{static_cast<std::uint8_t>(pick(2)), "a"};
        p.name_list = names;
      }
    }
    t().short_word_list = std::make_shared<WordList>();
    (*t().short_word_list)['x'] = WordGroup{1, "ax"};
    t().long_word_buckets[long_word_bucket('a', 'x', 'a')].push_back("axa");
    t().ties_start = t().pool_next;
    for (int k = 0; k < 3; ++k) {
      t().string_pool[t().pool_next++] = static_cast<std::uint8_t>(pick(8));
      t().string_pool[t().pool_next++] =
          static_cast<std::uint8_t>(alphabet[pick(18)]);
    }
    t().ties_count = 3;
    t().math_font = pick(9);
    t().ordinary_font = pick(8);
    t().bw_flag = static_cast<std::uint16_t>(pick(2));
    t().accent_pairs_defined = static_cast<std::uint16_t>(pick(2));
    t().on_enabled = static_cast<std::uint16_t>(pick(2));
    t().on_begin = pool_add(t(), "\\on{");
    t().on_end = pool_add(t(), "}");
    if (pick(2)) strings(t().mb, "\\stack{", "\\\\", "}");
    if (pick(2)) strings(t().mp, "\\stack{", "\\\\", "}");
    if (pick(2)) strings(t().mu, "\\left", "\\over", "\\right");
  }

  /// What a group leaves behind for the next: the output so far, the state
  /// carried from call to call, and the grid (accents are cleared from it).
  std::string carried_state() {
    std::ostringstream s;
    const Converter &c = cv();
    s << output() << "\n--\nfont " << c.fonts.current_font << " last "
      << c.fonts.last_written_column << " name " << c.fonts.name_pending
      << " held " << c.fonts.on_held << " word_end " << c.comp.word_end_column
      << " period " << c.comp.period_follows << " paren "
      << c.comp.paren_follows << " cut " << c.comp.cut_row << ' '
      << c.comp.cut_multi << ' ' << c.comp.cut_closed << " escape "
      << static_cast<int>(c.out.escape_state) << " string "
      << c.out.string_just_ended << " grid";
    for (int r = 0; r < kGridRows; ++r) {
      for (int col = 0; col < kGridStride; ++col) {
        s << ' ' << int{c.doc.char_grid[r][col]} << '/'
          << int{c.doc.font_grid[r][col]};
      }
    }
    return s.str();
  }

  /// Writes three random line groups, one after the other, from tables and
  /// grids drawn with `seed`; returns the carried state after each.
  std::string three_groups(unsigned seed, bool fast_paths) {
    Reset();
    std::mt19937 rng(seed);
    random_tables(rng);
    // Characters with several class bits at once, which the shortcuts must
    // stop at as the rules do.
    for (int f = 0; f < 8; ++f) {
      for (int k = 0; k < 3; ++k) {
        classes(f, static_cast<unsigned char>("ax(),.+="[rng() % 8]),
                rng() % 256);
      }
    }
    cv().fast_paths = fast_paths;
    cv().fonts.current_font = static_cast<std::uint16_t>(t().ordinary_font);
    std::string states;
    for (int group = 0; group < 3; ++group) {
      if (rng() % 2) {
        random_grid(rng);
      } else {
        random_words(rng);
      }
      write_grid_line(cv());
      states += carried_state() + "\n==\n";
    }
    return states;
  }

  /// A random line group of words: letters and apostrophes in runs of one
  /// to seven, mostly in one font, between blanks and punctuation, with a
  /// few characters in the rows around the main row.
  void random_words(std::mt19937 &rng) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
    Document &d = cv().doc;
    d = Document{};
    const int rows = 1 + pick(5);
    d.baseline_row = static_cast<std::uint16_t>(pick(rows));
    d.last_row = static_cast<std::uint16_t>(rows - 1);
    d.line_join = static_cast<std::uint16_t>(pick(4) == 0);
    d.paragraph_end = static_cast<std::uint16_t>(pick(4) == 0);
    const int base = d.baseline_row;
    const int word_font = pick(8);
    int c = 1;
    while (c < 60) {
      const int letters = 1 + pick(7);
      for (int k = 0; k < letters && c < kGridWidth; ++k, ++c) {
        d.char_grid[base][c] = static_cast<std::uint8_t>("axAXax'"[pick(7)]);
        d.font_grid[base][c] =
            static_cast<std::uint8_t>(pick(8) == 0 ? pick(8) : word_font);
      }
      d.char_grid[base][c] = static_cast<std::uint8_t>(" .,()+= "[pick(8)]);
      d.font_grid[base][c] = static_cast<std::uint8_t>(word_font);
      ++c;
    }
    for (int r = 0; r < rows; ++r) {
      if (r == base) continue;
      for (int col = 1; col < c; ++col) {
        if (pick(8) != 0) continue;
        d.char_grid[r][col] = static_cast<std::uint8_t>("ax.^~'"[pick(6)]);
        d.font_grid[r][col] = static_cast<std::uint8_t>(pick(8));
      }
    }
    d.row_length = static_cast<std::uint16_t>(c + 1);
  }

  /// A random grid: up to 30 rows of up to 254 columns, sparse or dense,
  /// with fonts outside the table now and then.
  void random_grid(std::mt19937 &rng) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % n); };
    const char *alphabet = "ax(),.+=-!'|^_~#1 \t";
    Document &d = cv().doc;
    const int rows = 1 + pick(kGridRows);
    const int width = 1 + pick(pick(4) == 0 ? 254 : 20);
    const int density = 1 + pick(10);
    d.baseline_row = static_cast<std::uint16_t>(pick(rows));
    d.last_row = static_cast<std::uint16_t>(rows - 1);
    d.row_length = static_cast<std::uint16_t>(width + 1);
    d.line_join = static_cast<std::uint16_t>(pick(4) == 0);
    d.paragraph_end = static_cast<std::uint16_t>(pick(4) == 0);
    for (int r = 0; r < rows; ++r) {
      for (int c = 1; c <= width; ++c) {
        if (pick(10) >= density) continue;
        d.char_grid[r][c] = static_cast<std::uint8_t>(
            pick(20) == 0 ? pick(256) : alphabet[pick(19)]);
        d.font_grid[r][c] =
            static_cast<std::uint8_t>(pick(30) == 0 ? pick(256) : pick(8));
      }
    }
  }
};

TEST_F(RandomDocumentTest, EveryGroupEndsWithItsLineEnd) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    Reset();
    std::mt19937 rng(seed);
    random_tables(rng);
    random_grid(rng);
    cv().fonts.current_font = static_cast<std::uint16_t>(t().ordinary_font);
    const Document &d = cv().doc;
    const char *ending = d.line_join ? "%\n" : d.paragraph_end ? "\n\n" : "\n";
    write_grid_line(cv());
    const std::string out = output();
    ASSERT_GE(out.size(), std::string(ending).size()) << "seed " << seed;
    EXPECT_EQ(out.substr(out.size() - std::string(ending).size()), ending)
        << "seed " << seed;
  }
}

TEST_F(RandomDocumentTest, ShortcutsChangeNothing) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    const std::string fast = three_groups(seed, true);
    const std::string by_rule = three_groups(seed, false);
    ASSERT_EQ(fast, by_rule) << "seed " << seed;
  }
}

}  // namespace
}  // namespace quorvel::testing
