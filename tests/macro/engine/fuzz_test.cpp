// Random texts made of keywords, delimiters and plain bytes never crash,
// hang, leak or leave the stack or the buffer in disorder, at any buffer
// size.

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "macro/engine/engine_fixture.h"

namespace vq {
namespace {

using testing::EngineRun;

const std::vector<std::string> kTokens = {
    // Whole definitions, so that calls and regions of them occur often.
    ".MCDEF.EXT=(#A+#B).MCEQU.SUM(#A,#B).MCEQU.BEG=(.MCEQU.DLM=,.MCEQU.END=)"
    ".MCEND.",
    ".MCDEF.P<#x>.MCEQU.{#x}.MCEQU.BEG=<.MCEQU.END=>.MCEND.",
    ".MCDEFS.Q.MCEQU.SUM(1,2).MCEND.",
    ".MCLIT.BEG=<<.MCEQU.NEWBEG=[.MCEQU.END=>>.MCEQU.NEWEND=].MCEQU.PRIO=12"
    ".MCEND.",
    ".MCCOM.BEG=/*.MCEQU.END=*/.MCEQU.NEWEND=SUM(.MCEQU.PRIO=7.MCEND.",
    ".MCLIT.BEG=<9.MCEQU.END=>9.MCEQU.PRIO=90.MCEND.",
    // Directives, parameter words, keywords and delimiters on their own.
    ".MCDEF.", ".MCDEFS.", ".MCLIT.", ".MCCOM.", ".MCEQU.", ".MCEND.",
    ".MCSET.", ".MCALT.", ".MCNOTE.", ".MCBRK.", ".MCOFF.", ".MCON.", ".MCUND.",
    ".MCMARK.", ".MCCHK.", ".MCCLR.", "CALL=", "EXT=", "BEG=", "DLM=", "END=",
    "NEWBEG=", "NEWEND=", "PRIO=", "OLD=", "NEW=", "SUM", "SUM(", "P<", "Q",
    "(", ")", ",", "<", ">", "<<", ">>", "/*", "*/", "<9", ">9", "#A", "#B",
    "#x",
    // Plain text.
    "x", "yz", " ", "\n", ".", "=", "\xE9", std::string(150, 'w')};

std::string random_text(std::mt19937& rng, int tokens) {
  std::uniform_int_distribution<std::size_t> pick(0, kTokens.size() - 1);
  std::string text;
  for (int i = 0; i < tokens; ++i) text += kTokens[pick(rng)];
  return text;
}

// The error text with the runs' own temporary folders left out of the file
// names.
std::string without_dirs(const std::string& err) {
  return std::regex_replace(err, std::regex("/tmp/vq-test-[^/]*/"), "");
}

TEST(FuzzTest, RandomTextsLeaveTheEngineInOrder) {
  for (int size : {1, 9, 64, 300, 1024, 5000}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE("size " + std::to_string(size) + " seed " +
                   std::to_string(seed));
      std::mt19937 rng(seed * 7919u + static_cast<unsigned>(size));
      // The same texts with and without the scanner's pass over plain runs.
      EngineRun run(size, true);
      EngineRun stepwise(size, true);
      stepwise.vq().scan.pass_plain_runs = false;
      for (EngineRun* r : {&run, &stepwise}) {
        // A macro of random text may name itself; it is stopped early.
        r->vq().scan.max_rescans = 2000;
        if (seed % 2 == 0) {
          // Full diagnostics: context and markers.
          r->vq().front.context_threshold = 0;
          r->vq().front.marker_threshold = 0;
        }
      }
      // Two texts in a row, as two command lines: definitions carry over.
      for (int part = 0; part < 2; ++part) {
        const std::string text =
            random_text(rng, 40 + static_cast<int>(rng() % 200));
        run.process(text);
        stepwise.process(text);
        const TextBuffer& b = run.vq().buf;
        ASSERT_EQ(run.vq().mem.top, run.vq().mem.base);
        ASSERT_TRUE(b.BUFBASE <= b.OUTPTR && b.OUTPTR <= b.SCANPTR &&
                    b.SCANPTR <= b.TEXTEND && b.TEXTEND <= b.BUFEND);
        ASSERT_EQ(b.SCANPTR, b.TEXTEND);
        ASSERT_TRUE(b.EOTEXT);
        ASSERT_EQ(stepwise.out(), run.out());
        ASSERT_EQ(without_dirs(stepwise.err()), without_dirs(run.err()));
        const Vq& a = run.vq();
        const Vq& c = stepwise.vq();
        ASSERT_EQ(c.front.exit_value, a.front.exit_value);
        ASSERT_EQ(c.scan.progress, a.scan.progress);
        ASSERT_EQ(c.buf.NLINE, a.buf.NLINE);
        ASSERT_EQ(c.buf.OUTPTR - c.buf.BUFBASE, a.buf.OUTPTR - a.buf.BUFBASE);
        ASSERT_EQ(c.buf.VIEWPTR - c.buf.BUFBASE, a.buf.VIEWPTR - a.buf.BUFBASE);
        ASSERT_EQ(c.dict.MAXCALLLTH, a.dict.MAXCALLLTH);
      }
    }
  }
}

}  // namespace
}  // namespace vq
