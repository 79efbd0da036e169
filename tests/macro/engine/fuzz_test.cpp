// Random texts made of keywords, delimiters and plain bytes never crash,
// hang, leak or leave the stack or the buffer in disorder, at any buffer
// size.

#include <random>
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

TEST(FuzzTest, RandomTextsLeaveTheEngineInOrder) {
  for (int size : {1, 9, 64, 300, 1024, 5000}) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE("size " + std::to_string(size) + " seed " +
                   std::to_string(seed));
      std::mt19937 rng(seed * 7919u + static_cast<unsigned>(size));
      EngineRun run(size, true);
      // A macro of random text may name itself; it is stopped early.
      run.vq().scan.max_rescans = 2000;
      Front& front = run.vq().front;
      if (seed % 2 == 0) {
        // Full diagnostics: context and markers.
        front.context_threshold = 0;
        front.marker_threshold = 0;
      }
      // Two texts in a row, as two command lines: definitions carry over.
      for (int part = 0; part < 2; ++part) {
        const std::string text =
            random_text(rng, 40 + static_cast<int>(rng() % 200));
        run.process(text);
        const TextBuffer& b = run.vq().buf;
        ASSERT_EQ(run.vq().mem.top, run.vq().mem.base);
        ASSERT_TRUE(b.BUFBASE <= b.OUTPTR && b.OUTPTR <= b.SCANPTR &&
                    b.SCANPTR <= b.TEXTEND && b.TEXTEND <= b.BUFEND);
        ASSERT_EQ(b.SCANPTR, b.TEXTEND);
        ASSERT_TRUE(b.EOTEXT);
      }
    }
  }
}

}  // namespace
}  // namespace vq
