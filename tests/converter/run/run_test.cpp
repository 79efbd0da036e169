// Default extensions of the three file names.

#include "converter/run/run.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(RunTest, DefaultExtensionOnlyWhenNoDotAnywhere) {
  struct Case {
    const char* name;
    const char* extension;
    const char* want;
  };
  // A dot anywhere blocks the extension, even in a directory part ("dir.d/paper", "..\\paper") or
  // at the end ("out."); an empty name becomes the extension alone.
  const Case cases[] = {
      {"paper", ".CHI", "paper.CHI"},
      {"paper.doc", ".CHI", "paper.doc"},
      {"out.", ".TEX", "out."},
      {"..\\paper", ".CHI", "..\\paper"},
      {"dir.d/paper", ".CHI", "dir.d/paper"},
      {"dir/paper", ".CHI", "dir/paper.CHI"},
      {"", ".CNV", ".CNV"},
      {"my", ".CNV", "my.CNV"},
  };
  for (const Case& c : cases) {
    // The streamed name tells which case failed, since the loop runs all cases in one test.
    EXPECT_EQ(add_default_extension(c.name, c.extension), c.want) << c.name;
  }
}

}  // namespace
}  // namespace quorvel
