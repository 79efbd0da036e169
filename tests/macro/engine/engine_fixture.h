#pragma once
// A VQ state that processes texts as runs of the engine: each text is written
// to a file, opened as a file list of one file, and processed to its end.
// Definitions survive from one text to the next, as between the command
// lines of a command file.  Many runs can live in one test, one per case.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../front/vq_fixture.h"
#include "macro/base/memory.h"
#include "macro/engine/buffer.h"
#include "macro/engine/process.h"
#include "macro/vq.h"

namespace vq::testing {

class EngineRun {
 public:
  /// A state with buffers of the given size.  quiet: diagnostics show only
  /// their name and innermost range, and no marker goes to the output.
  explicit EngineRun(int size = 1024, bool quiet = false)
      : vq_(std::make_unique<Vq>()),
        err_(std::tmpfile()),
        out_(std::tmpfile()),
        con_(std::tmpfile()) {
    Front& front = vq_->front;
    front.program = "VQ";
    front.error_file = vq_standard(err_);
    front.output_file = vq_standard(out_);
    front.std_err = vq_standard(con_);
    front.buffer_size = size;
    if (quiet) {
      front.context_threshold = 99;
      front.marker_threshold = 99;
      front.dump_threshold = 99;
    }
    ready_ = setup_buffers(*vq_);
    EXPECT_TRUE(ready_);
  }
  ~EngineRun() {
    vq_close(vq_->buf.input);
    release_buffers(*vq_);
    EXPECT_EQ(vq_->mem.live_blocks, 0) << "blocks left allocated";
    std::fclose(err_);
    std::fclose(out_);
    std::fclose(con_);
  }

  /// Processes text and returns everything written to the output file so far.
  std::string feed(const std::string& text) {
    process(text);
    return out();
  }

  /// Processes text as the input of one run.
  void process(const std::string& text) {
    if (!ready_) return;
    vq_->buf.file_list = dir_.write("in" + std::to_string(files_++), text);
    vq_->buf.cursor = 0;
    vq_->buf.EOTEXT = !NEXTFILE(*vq_);
    PROCESS(*vq_);
  }

  Vq& vq() { return *vq_; }
  /// What went to the error file, the output file and standard error.
  std::string err() { return contents(err_); }
  std::string out() { return contents(out_); }
  std::string con() { return contents(con_); }

  /// The diagnostics in the error file, each as the text of its line up to
  /// the first "<==<" (or the whole line), ended by one blank.
  std::string codes() {
    std::string all = err();
    std::string names;
    for (std::size_t at = 0; at < all.size();) {
      std::size_t end = all.find('\n', at);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(at, end - at);
      line = line.substr(0, line.find("<==<"));
      while (!line.empty() && line.back() == ' ') line.pop_back();
      names += line + " ";
      at = end + 1;
    }
    return names;
  }

 private:
  std::unique_ptr<Vq> vq_;
  std::FILE* err_;
  std::FILE* out_;
  std::FILE* con_;
  ScratchDir dir_;
  int files_ = 0;
  bool ready_ = false;
};

/// The definition of SUM used throughout: SUM(#A,#B) gives (#A+#B).
inline const std::string kSumDef =
    ".MCDEF.EXT=(#A+#B).MCEQU.SUM(#A,#B).MCEQU.BEG=(.MCEQU.DLM=,.MCEQU."
    "END=).MCEND.";

/// A case of a table: input text, the output it gives, and the diagnostics
/// (names as EngineRun::codes gives them).
struct TextCase {
  const char* what;
  std::string input;
  std::string output;
  std::string codes = "";
};

/// Runs each case in a fresh quiet state of the given buffer size.
inline void run_cases(const std::vector<TextCase>& cases, int size = 1024) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    EngineRun run(size, true);
    EXPECT_EQ(run.feed(c.input), c.output);
    EXPECT_EQ(run.codes(), c.codes);
    EXPECT_EQ(run.vq().mem.top, run.vq().mem.base)
        << "stack left above its base";
  }
}

}  // namespace vq::testing
