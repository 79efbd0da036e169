// Skip regions: literal and comment brackets, their replacement texts,
// nesting, regions left open at the end, and the break directive inside one.

#include <string>
#include <vector>

#include "macro/engine/engine_fixture.h"
#include "macro/level.h"

namespace vq {
namespace {

using testing::EngineRun;
using testing::kSumDef;
using testing::run_cases;

// << >> as a literal skip and /* */ as a comment skip; the outermost << and
// >> become [ and ].
const std::string kLit =
    ".MCLIT.BEG=<<.MCEQU.NEWBEG=[.MCEQU.END=>>.MCEQU.NEWEND=].MCEND.";
const std::string kCom = ".MCCOM.BEG=/*.MCEQU.END=*/.MCEND.";

TEST(SkipRegionTest, RegionsCopyOrDropTheirTextAndReplaceTheirBrackets) {
  run_cases({
      {"a literal region keeps calls as text",
       kSumDef + ".MCLIT.BEG=<<.MCEQU.END=>>.MCEND.a<<SUM(1,2)>>b",
       "aSUM(1,2)b"},
      {"a comment region drops text and calls",
       kSumDef + ".MCCOM.BEG=<<.MCEQU.END=>>.MCEND.a<<SUM(1,2)>>b", "ab"},
      {"the outermost brackets are replaced", kLit + "a<<x>>b", "a[x]b"},
      {"a nested region keeps its own brackets", kLit + "<<a<<b>>c>>",
       "[a<<b>>c]"},
      {"a closer replacement is scanned after the region",
       ".MCLIT.BEG=<<.MCEQU.END=>>.MCEQU.NEWEND=SUM(1,2).MCEND." + kSumDef +
           "<<x>>",
       "x(1+2)"},
      {"an opener replacement goes out unscanned",
       ".MCLIT.BEG=<<.MCEQU.NEWBEG=SUM(1,2).MCEQU.END=>>.MCEND." + kSumDef +
           "<<x>>",
       "SUM(1,2)x"},
      {"a comment region inside a literal one drops nothing",
       kLit + kCom + "a<<b/*c*/d>>e", "a[b/*c*/d]e"},
      {"a literal region inside a comment is dropped with it",
       kLit + kCom + "e/*f<<g>>h*/i", "ei"},
      {"a region inside a call ends up in its argument",
       kSumDef + kLit + "SUM(<<1,2>>,3)", "([1,2]+3)"},
      {"an empty closer ends the region at once",
       ".MCLIT.BEG=<<.MCEQU.NEWBEG=[.MCEQU.END=.MCEQU.NEWEND=].MCEND.a<<b",
       "a[]b"},
      {"a literal region open at the end keeps its text", kLit + "a<<b", "a[b",
       "NOT ENDED AT EOF "},
      {"a comment region open at the end drops its text", kCom + "a/*b", "a",
       "NOT ENDED AT EOF "},
      {"the break directive ends a region and is then removed",
       kLit + "<<a.MCBRK.b>>", "[ab>>", "NOT ENDED "},
  });
}

// A region's low priority digit d lets in only the skips of priority 16 d
// or more (the earlier level also lets in every priority of 0x80 or more).
// The region << >> holds "a[>>]b": when [ opens a nested region there, the
// first >> is text of it; otherwise that >> ends the outer region.
TEST(SkipRegionTest, OnlySkipsReachingTheRegionsThresholdOpenInsideIt) {
  struct Prio {
    const char* outer;
    const char* inner;
    bool opens;
  };
  const std::string opened = "a[>>]bc";
  const std::string closed = "a[]b>>c";
  for (const Prio& p : std::vector<Prio>{
           {"3", "2F", false},
           {"3", "30", true},
           {"3", "31", true},
           {"F3", "2F", false},  // the high digit plays no part
           {"F3", "30", true},
           {"0", "00", true},
           {"1", "0F", false},
           {"1", "10", true},
           {"F", "EF", kEarlierLevel},
           {"F", "F0", true},
           {"F", "80", kEarlierLevel},
           {"9", "8F", kEarlierLevel},
       }) {
    const std::string what =
        std::string("outer priority ") + p.outer + ", inner " + p.inner;
    run_cases(
        {{what.c_str(),
          ".MCLIT.BEG=<<.MCEQU.END=>>.MCEQU.PRIO=" + std::string(p.outer) +
              ".MCEND..MCLIT.BEG=[.MCEQU.END=].MCEQU.PRIO=" + p.inner +
              ".MCEND.<<a[>>]b>>c",
          p.opens ? opened : closed}});
  }
}

TEST(SkipRegionTest, ReplacementsThatDoNotFitAreReportedAndLeftOut) {
  // Inside a call with a long argument the gap left for a replacement is
  // small; a replacement of 120 bytes no longer fits.
  const std::string wide(120, 'N');
  const std::string arg(900, 'a');
  {
    SCOPED_TRACE("opener");
    EngineRun run(1024, true);
    run.vq().front.context_threshold = 1;
    const std::string out =
        run.feed(".MCLIT.BEG=<<.MCEQU.NEWBEG=" + wide + ".MCEQU.END=>>.MCEND." +
                 kSumDef + "SUM(" + arg + "<<x>>)");
    // The region opens with its keyword left in place: found again, it
    // opens a nested region, and the call's closer is text inside it.
    EXPECT_EQ(out, "SUM(" + arg + "<<x>>)");
    EXPECT_EQ(run.codes(), "BUF OVFL NOT ENDED AT EOF LIT ");
    // The region's mode byte is pushed before it is set: the report sees 0
    // there, so the open call's kind is MCALL.
    const std::string first = "BUF OVFL <==<<<>==>MCALL <==<SUM>==>IN CONTEXT ";
    EXPECT_EQ(run.err().substr(0, first.size()), first);
  }
  {
    SCOPED_TRACE("closer");
    EngineRun run(1024, true);
    const std::string out =
        run.feed(".MCLIT.BEG=<<.MCEQU.END=>>.MCEQU.NEWEND=" + wide + ".MCEND." +
                 kSumDef + "SUM(<<" + arg + ">>)");
    // The region is closed; its closer stays as text of the argument.
    EXPECT_EQ(out, "(" + arg + ">>+)");
    EXPECT_EQ(run.err(), "BUF OVFL <==<SUM(" + arg + ">>>==>\n");
  }
  // Left in place, the opener opens its region at once.  Inside it the
  // opener's own text is found again as a nested opener (copied in a
  // literal, dropped in a comment) unless its priority keeps it out of the
  // region or the closer wins there.  A closer that matches there and leaves
  // the text as it was (empty, or a replacement that does not fit) brings
  // the scanner back to the same failing opener with nothing passed, for
  // ever: the second failure at that place passes the opener as text.  With
  // an empty closer the region then ends at once, and the call's expansion,
  // scanned again with room to spare, replaces the opener.
  struct Closer {
    const char* kind;
    const char* end;
    const char* prio;
    std::string output;
    const char* codes;
  };
  const std::string passed = "(" + arg + wide + "x+)";
  for (const Closer& c : std::vector<Closer>{
           {".MCLIT.", "", "", passed, "BUF OVFL "},
           {".MCCOM.", "", "", "(" + arg + "x+)", "BUF OVFL "},
           {".MCLIT.", "", "1", passed, "BUF OVFL "},
           {".MCCOM.", "", "1", passed, "BUF OVFL "},
           {".MCLIT.", "<<", "", "SUM(" + arg + "<<x)",
            "BUF OVFL BUF OVFL NOT ENDED AT EOF "},
           {".MCCOM.", "<", "", "SUM(" + arg, "BUF OVFL NOT ENDED AT EOF "},
           {".MCCOM.", "<", "1", "SUM(" + arg + "<<",
            "BUF OVFL BUF OVFL NOT ENDED AT EOF "}}) {
    SCOPED_TRACE(std::string(c.kind) + " closer '" + c.end + "' priority '" +
                 c.prio + "'");
    EngineRun run(1024, true);
    // A closer of the opener's own text gets a replacement as long as the
    // opener's, which does not fit either.  Priority 1 sets a threshold of
    // 16 that the skip itself does not reach.
    const std::string prio =
        c.prio[0] != 0 ? std::string(".MCEQU.PRIO=") + c.prio : "";
    const std::string out = run.feed(
        std::string(c.kind) + "BEG=<<.MCEQU.NEWBEG=" + wide +
        ".MCEQU.END=" + c.end + ".MCEQU.NEWEND=" + (c.end[0] != 0 ? wide : "") +
        prio + ".MCEND." + kSumDef + "SUM(" + arg + "<<x)");
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(run.codes(), c.codes);
  }
}

}  // namespace
}  // namespace vq
