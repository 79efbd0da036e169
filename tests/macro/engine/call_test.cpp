// Macro calls: arguments bound by position and by parameter keyword,
// defaults, SET mode, rescanning, and calls whose stack pushes fail.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "macro/engine/engine_fixture.h"

namespace vq {
namespace {

using testing::EngineRun;
using testing::kSumDef;
using testing::run_cases;

// P<x> gives {x}: a macro with another opener and closer than SUM.
const std::string kPDef =
    ".MCDEF.P<#x>.MCEQU.{#x}.MCEQU.BEG=<.MCEQU.END=>.MCEND.";

TEST(CallTest, BindsArgumentsByKeywordOrPosition) {
  // Each case gives a name, the input, the expected output and, optionally, the diagnostics
  // expected. In "HI(Xavier)" the argument starts with the parameter keyword X, so X is bound to
  // "avier". In "M(#AB5)", #A comes first in parameter order, so #A takes "B5", and "#AB" in the
  // body reads as #A followed by 'B'. In the nested SUM, the rescanned "(1+2)" ends the outer call
  // at its ')', leaving ",3)" as plain text.
  run_cases({
      {"the worked example of a call",
       ".MCDEF.HI(X).MCEQU.Hello X.MCEQU.BEG=(.MCEQU.END=).MCEND."
       "HI(world) HI(Xavier)",
       "Hello world Hello avier"},
      {"by position", kSumDef + "SUM(1,2)", "(1+2)"},
      {"by parameter keyword, whatever the position", kSumDef + "SUM(#B2,1)",
       "(1+2)"},
      {"a later argument for the same parameter wins", kSumDef + "SUM(#A1,9)",
       "(9+)"},
      {"surplus delimiters belong to the last argument", kSumDef + "SUM(1,2,3)",
       "(1+2,3)"},
      {"without its opener every parameter takes its default", kSumDef + "SUM.",
       "(+)."},
      {"empty arguments", kSumDef + "SUM(,)", "(+)"},
      {"arguments as written, blanks and line ends included",
       kSumDef + "SUM( 1 ,\n2)", "( 1 +\n2)"},
      {"the first parameter keyword in parameter order wins",
       ".MCDEF.M(#A,#AB).MCEQU.[#A|#AB].MCEQU.BEG=(.MCEQU.DLM=,.MCEQU.END=)"
       ".MCEND.M(#AB5)",
       "[B5|B5B]"},
      {"a call inside an argument is expanded before the enclosing call ends",
       kSumDef + kPDef + "SUM(P<a>,3)", "({a}+3)"},
      {"an expansion scanned inside the enclosing call can close it",
       kSumDef + "SUM(SUM(1,2),3)", "((1+2+),3)"},
      {".MCDEFS. expansions are not scanned again, .MCDEF. ones are",
       ".MCDEFS.bb.MCEQU.aa.MCEND..MCDEF.cc.MCEQU.aa.MCEND."
       ".MCDEF.aa.MCEQU.x.MCEND.bb cc",
       "aa x"},
      {"a directive keeps surplus delimiters in its last argument",
       ".MCALT..MCEND..MCEQU.;;.MCEQU.x.MCEND.", "", "LONG KEY "},
      {"a directive call leaves no text", "a.MCNOTE.b.MCEND.c", "ac", "NOTE "},
      {"a renaming call open at the end of the input", "a.MCALT.", "a.MCALT.",
       "NOT ENDED AT EOF "},
  });
}

TEST(CallTest, SetModeStoresDefaultsInsteadOfExpanding) {
  // Stored defaults fill every parameter not given in a later call: SUM(5) takes 0 for B.
  run_cases({
      {"defaults by position", kSumDef + ".MCSET.SUM(0,0).MCEND.SUM(5) SUM",
       "(5+0) (0+0)"},
      {"an empty argument removes a default",
       kSumDef + ".MCSET.SUM(0,0).MCEND..MCSET.SUM(,7).MCEND.SUM", "(+7)"},
      {"calls nested in SET mode set defaults too and give no text",
       kSumDef + kPDef + ".MCSET.SUM(P<a>,1).MCEND.P SUM", "{a} (+1)"},
      {".MCSET. leaves no text, whatever its argument holds",
       kSumDef + ".MCSET. x SUM(1,2) y .MCEND.!SUM", "!(1+2)"},
      {"a directive's own parameters get defaults",
       ".MCSET..MCDEF.BEG=(.MCEQU.END=).MCEND..MCEND."
       ".MCDEF.inc(#x).MCEQU.<#x>.MCEND.inc(7)",
       "<7>"},
      {"a directive inside .MCSET. is not carried out",
       ".MCSET..MCNOTE.x.MCEND..MCEND..MCNOTE..MCEND.", "", "NOTE "},
  });
}

TEST(CallTest, DefaultThatCannotBeStoredIsReported) {
  EngineRun run(1024, true);
  run.feed(kSumDef);
  // No allocation can succeed from here on, so storing each non-empty default fails.
  run.vq().mem.alloc_limit = 0;
  EXPECT_EQ(run.feed(".MCSET.SUM(5,6).MCEND.SUM"), "(+)");
  // One DEF OVFL, and one three-byte refusal, for each of the two non-empty arguments.
  EXPECT_EQ(run.codes(), "DEF OVFL DEF OVFL ");
  EXPECT_EQ(run.con(),
            "VQ: CAN'T ALLOCATE 3 BYTES\nVQ: CAN'T ALLOCATE 3 BYTES\n");
  // Empty arguments only remove defaults: they need no memory.
  EXPECT_EQ(run.feed(".MCSET.SUM(,).MCEND.SUM"), "(+)(+)");
  EXPECT_EQ(run.codes(), "DEF OVFL DEF OVFL ");
  EXPECT_EQ(run.con(),
            "VQ: CAN'T ALLOCATE 3 BYTES\nVQ: CAN'T ALLOCATE 3 BYTES\n");
}

TEST(CallTest, CallsWhosePushesFailLeaveTheStackAtItsBase) {
  // With no memory for a second stack chunk, calls nested deeper and deeper
  // fail at every push in turn: mode byte, closer and delimiter frames,
  // FOUND KEYWORDS frames, argument texts and the argument table.
  for (int depth = 1; depth <= 40; ++depth) {
    SCOPED_TRACE(depth);
    EngineRun run(1024, true);
    run.feed(kSumDef);
    run.vq().mem.alloc_limit = 0;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "SUM(" + std::to_string(i) + ",";
    text += "x";
    for (int i = 0; i < depth; ++i) text += ")";
    const std::string out = run.feed(text);
    // However deep the failing push, the stack is unwound to its base.
    EXPECT_EQ(run.vq().mem.top, run.vq().mem.base);
    EXPECT_FALSE(out.empty());
    // Only calls this deep are checked for STACK OVFL.
    if (depth >= 30) {
      EXPECT_NE(run.codes().find("STACK OVFL"), std::string::npos);
    }
  }
}

TEST(CallTest, TextPutBackForEverIsStopped) {
  {
    SCOPED_TRACE("a macro that gives itself, at the usual limit");
    EngineRun run(1024, true);
    // x expands to itself and would be put back for ever; it is stopped, leaving "ab".
    EXPECT_EQ(run.feed(".MCDEF.x.MCEQU.x.MCEND.axb"), "ab");
    EXPECT_EQ(run.codes(), "BUF OVFL ");
  }
  struct Case {
    const char* what;
    std::string input;
    std::string output;
  };
  for (const Case& c : std::vector<Case>{
           {"a macro that gives text and itself", ".MCDEF.P.MCEQU.{}P.MCEND.P!",
            "{}{}{}{}{}{}{}{}{}{}!"},
           {"a region whose closer is replaced by its opener",
            ".MCLIT.BEG=x.MCEQU.END=.MCEQU.NEWEND=x.MCEND.x!", "!"}}) {
    SCOPED_TRACE(c.what);
    EngineRun run(1024, true);
    // With a limit of 10 rescans, P gives "{}" ten times before it is stopped.
    run.vq().scan.max_rescans = 10;
    EXPECT_EQ(run.feed(c.input), c.output);
    EXPECT_EQ(run.codes(), "BUF OVFL ");
  }
  {
    SCOPED_TRACE("nested expansions are counted only until input is passed");
    EngineRun run(1024, true);
    run.vq().scan.max_rescans = 3;
    // Each "a" goes through three expansions to "!"; the count restarts once input is passed, so
    // three calls within a limit of 3 give no diagnostic.
    EXPECT_EQ(run.feed(".MCDEF.a.MCEQU.b.MCEND..MCDEF.b.MCEQU.c.MCEND."
                       ".MCDEF.c.MCEQU.!.MCEND.a a a"),
              "! ! !");
    EXPECT_EQ(run.codes(), "");
  }
}

TEST(CallTest, RescanBudgetBoundsTheWholeRun) {
  {
    SCOPED_TRACE("spent across input text, the run halts at the next put-back");
    EngineRun run(1024, true);
    run.vq().scan.rescan_budget = 2;
    // The budget of 2 covers the whole run: two P's expand, and the third put-back halts it.
    EXPECT_EQ(run.feed(".MCDEF.P.MCEQU.<.MCEND.P P P P"), "< < ");
    EXPECT_EQ(run.codes(), "BUF OVFL ");
    EXPECT_EQ(run.vq().mem.top, run.vq().mem.base);
  }
  {
    SCOPED_TRACE("no bound by default");
    EngineRun run(1024, true);
    // Without a budget, 3000 expansions run to the end.
    EXPECT_EQ(run.feed(".MCDEF.P.MCEQU.<.MCEND." + std::string(3000, 'P')),
              std::string(3000, '<'));
    EXPECT_EQ(run.codes(), "");
  }
  // Texts found by fuzzing: a closer renamed so that the region reopens
  // itself, writing output at every step, runs until stopped, and a budget
  // ends it; an opener whose replacement did not fit, with a closer that
  // matches at the same place, reopened its region there for ever.
  for (const char* name :
       {"renamed-closer-1", "renamed-closer-2", "renamed-closer-3",
        "renamed-closer-4", "skip-reopened-5", "empty-closer-6",
        "empty-closer-7", "closer-at-opener-8"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(QV_TEST_DATA) + "/unit/endless/" + name,
                     std::ios::binary);
    ASSERT_TRUE(in);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EngineRun run(1024, true);
    run.vq().scan.rescan_budget = 200;
    // The text is fed from its fourth byte on; only the halt and the unwound stack are checked,
    // not the output.
    run.feed(text.substr(3));
    EXPECT_NE(run.codes().find("BUF OVFL"), std::string::npos);
    EXPECT_EQ(run.vq().mem.top, run.vq().mem.base);
  }
}

}  // namespace
}  // namespace vq
