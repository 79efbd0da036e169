// A table that cannot be made ends the reading of the directive file at the
// line that needed it, as a full string pool does: read_directives returns 0
// and no later line is looked at.

#include <string>

#include "converter/directives/directive_fixture.h"

namespace quorvel {
namespace {

class TableMemoryTest : public DirectiveTest {};

struct TableCase {
  const char* what;
  const char* lines;  // the line that needs the refused table comes last
  int tables_left;    // tables that may still be made before the refusal
};

// Every directive that creates a table: translations, class bits and kinds
// of CH, kinds of RN, the block index of BB, the lists that NM and MW groups
// close into.
const TableCase kTableCases[] = {
    {"translations", "CH 1 a x\n", 0},
    {"class bits", "CH 1 a x b\n", 1},
    {"kinds of CH", "CH 1 a x C 3\n", 1},
    {"kinds of RN", "RN 2 3\n", 0},
    {"block index", "BB\nB1 CH 3 x\nB2 *\nBE\n", 0},
    {"NM list", "NM ab\nNM cd\n", 0},
    {"short word list", "MW x\nEN\n", 0},
};

TEST_F(TableMemoryTest, RefusedTableEndsTheReadingAtItsLine) {
  // The last line is unknown: it is reported only when it is reached.
  const std::string after = "XX after\n";
  for (const TableCase& c : kTableCases) {
    SCOPED_TRACE(c.what);
    reset();
    t().table_limit = c.tables_left;
    EXPECT_EQ(read(std::string("; before\n") + c.lines + after), 0);
    EXPECT_EQ(printed_, "");

    // With tables to spare the same file is read to its end.
    reset();
    t().table_limit = c.tables_left + 1;
    EXPECT_EQ(read(std::string(c.lines) + after), 1);
    EXPECT_EQ(printed_, generic(after));
  }
}

TEST_F(TableMemoryTest, TablesMadeOnceAreNotAskedForAgain) {
  // One translation table per pattern, however many CH lines fill it; a
  // refused table is met only by the first pattern that needs a new one.
  t().table_limit = 1;
  EXPECT_EQ(read("CH 1 a x\nCH 1 b y\nCH 1 c z\nCH 2 a x\nXX\n"), 0);
  EXPECT_EQ(printed_, "");
  EXPECT_EQ(str((*t().font_patterns[1].translations)['c']), "z");
  EXPECT_EQ(t().font_patterns[2].translations, nullptr);
}

}  // namespace
}  // namespace quorvel
