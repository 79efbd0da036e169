// The scanner: which keyword is found where, text passing through the buffer
// unchanged at any buffer size, and the reports when the input ends or the
// buffer runs out while a call is open.

#include <string>
#include <vector>

#include "macro/engine/engine_fixture.h"

namespace vq {
namespace {

using testing::EngineRun;
using testing::kSumDef;
using testing::run_cases;
using testing::TextCase;

TEST(ScanTest, FindsTheLongestKeywordAtTheFirstPositionWhereOneStarts) {
  run_cases({
      {"HIGH beats HI where both match; HI where only it does",
       ".MCDEF.HIGH.MCEQU.[high].MCEND..MCDEF.HI.MCEQU.[hi].MCEND."
       "HIGHER HIGS",
       "[high]ER [hi]GS"},
      {"a closer beats a primary keyword of the same length",
       ".MCDEF.f(#a)).MCEQU.<#a>.MCEQU.BEG=(.MCEQU.END=)).MCEND."
       ".MCDEF.)).MCEQU.X.MCEND.f(a)) b ))",
       "<a> b X"},
      {"a strictly longer primary keyword beats the closer",
       ".MCDEF.f(#a).MCEQU.<#a>.MCEQU.BEG=(.MCEQU.END=).MCEND."
       ".MCDEF.)).MCEQU.X.MCEND.f(a)))",
       "<aX>"},
      {"a keyword in the last bytes of the input",
       ".MCDEF.HI.MCEQU.[hi].MCEND.xHI", "x[hi]"},
      {"a keyword cut off by the end of the input is text",
       ".MCDEF.HIGH.MCEQU.[high].MCEND.xHIG", "xHIG"},
      {"bytes of 128 and more are keyword bytes like any other",
       ".MCDEF.\xE9t\xE9.MCEQU.summer.MCEND.\xE9t\xE9 \xE9t", "summer \xE9t"},
      {"no word boundaries; case counts", ".MCDEF.ab.MCEQU.X.MCEND.aabbAB",
       "aXbAB"},
      {"an expansion is scanned again from its first byte",
       ".MCDEF.a.MCEQU.bc.MCEND..MCDEF.bcd.MCEQU.!.MCEND.ad", "!"},
  });
}

// Lines of plain text with keyword fragments that never complete, one of
// them longer than any buffer below.
std::string plain_text() {
  const char* words[] = {"alpha", ".MC", ".MCDE", "MCEND.", ".MCEQU",
                         "beta.", "..",  "(x,y)", "\t",     "\xFF\x80"};
  std::string text;
  unsigned seed = 12345;
  for (int line = 0; line < 600; ++line) {
    seed = seed * 1103515245u + 12345u;
    const int n = line == 150 ? 900 : static_cast<int>((seed >> 16) % 23);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += words[(seed >> 16) % 10];
      text += ' ';
    }
    text += '\n';
  }
  return text;
}

TEST(ScanTest, PlainTextPassesUnchangedAtAnyBufferSize) {
  const std::string text = plain_text();
  ASSERT_GT(text.size(), 8000u);
  for (int size : {1, 2, 7, 16, 33, 100, 600, 1024, 4000, 32767}) {
    for (bool runs : {true, false}) {
      SCOPED_TRACE(std::to_string(size) + (runs ? " runs" : " stepwise"));
      EngineRun run(size, true);
      run.vq().scan.pass_plain_runs = runs;
      EXPECT_EQ(run.feed(text), text);
      EXPECT_EQ(run.err(), "");
      EXPECT_EQ(run.vq().scan.progress, text.size());
    }
  }
}

TEST(ScanTest, FindsKeywordsAcrossThePiecesOfALineLongerThanTheBuffer) {
  std::string line;
  std::string expected;
  for (int i = 0; i < 120; ++i) {
    line += std::string(static_cast<std::size_t>(i % 37), '-') + "HIGH";
    expected += std::string(static_cast<std::size_t>(i % 37), '-') + "<>";
  }
  for (int size : {600, 1024}) {
    SCOPED_TRACE(size);
    EngineRun run(size, true);
    EXPECT_EQ(run.feed(".MCDEF.HIGH.MCEQU.<>.MCEND." + line + "\n"),
              expected + "\n");
  }
}

TEST(ScanTest, UnclosedCallAtTheEndIsReportedAndWrittenUnexpanded) {
  EngineRun run;
  EXPECT_EQ(run.feed(kSumDef + "x SUM(1,2"),
            "x ***************NOT ENDED***************SUM(1,2");
  // No keyword was found: "AT EOF", and the open call seen from its
  // delimiter's frame, which the context leaves out.
  const std::string err = run.err();
  EXPECT_EQ(err.substr(0, err.find("IN CONTEXT")),
            "NOT ENDED AT EOF MCALL <==<SUM>==>");
  EXPECT_EQ(run.vq().front.exit_value, 13);
}

TEST(ScanTest, LongCallQuotesNoKeywordAndTheTextStays) {
  // A call that outgrows a small buffer: LONG CALL, then the call is
  // abandoned (NOT ENDED) and its text is written as plain text.
  std::string body;
  for (int i = 0; i < 12; ++i) body += std::string(60, 'a') + "\n";
  EngineRun run(600);
  run.vq().front.dump_threshold = 99;
  const std::string out = run.feed(kSumDef + "SUM(" + body + "SUM(1,2)");
  EXPECT_EQ(out,
            "***************LONG CALL***************"
            "***************NOT ENDED***************SUM(" +
                body + "(1+2)");
  // The scan found nothing: no keyword range, and the call's own frame is
  // the top FOUND KEYWORDS frame, which the context leaves out.  The
  // scanner keeps VIEWPTR at OUTPTR, so the first context range is empty.
  const std::string err = run.err();
  const std::string context = "IN CONTEXT <==<>==><==<";
  EXPECT_EQ(err.substr(0, 10 + context.size()), "LONG CALL " + context);
  const std::size_t second = err.find("\nNOT ENDED ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(err.substr(second + 1, 10 + context.size()),
            "NOT ENDED " + context);
  EXPECT_EQ(run.vq().front.exit_value, 17);
}

TEST(ScanTest, TheStackIsBackAtItsBaseAfterEveryRun) {
  EngineRun run(1024, true);
  run.feed(kSumDef + "SUM(1,");
  EXPECT_EQ(run.vq().mem.top, run.vq().mem.base);
  // The next run starts afresh: definitions survive, nothing else.
  EXPECT_EQ(run.feed("SUM(3,4)"), "SUM(1,(3+4)");
  EXPECT_EQ(run.codes(), "NOT ENDED AT EOF ");
}

}  // namespace
}  // namespace vq
