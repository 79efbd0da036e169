#pragma once
// A VQ state whose error file, output file and standard error are temporary
// files, so that a test can read back exactly what was written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "macro/base/front.h"
#include "macro/base/memory.h"
#include "macro/run/run.h"
#include "macro/vq.h"

namespace vq::testing {

/// Everything written so far to a temporary stream.
inline std::string contents(std::FILE* fp) {
  std::fflush(fp);
  long at = std::ftell(fp);
  std::rewind(fp);
  std::string text;
  int c;
  while ((c = std::getc(fp)) != EOF) text.push_back(static_cast<char>(c));
  std::fseek(fp, at, SEEK_SET);
  return text;
}

/// A scratch directory, removed with its files at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    char name[] = "/tmp/vq-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~ScratchDir() {
    std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
      ADD_FAILURE() << "cannot remove " << path_;
    }
  }
  /// Writes a file (bytes as given) and returns its full name.
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string full = path_ + "/" + name;
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
  }
  std::string path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

/// A fresh VQ state with its three written streams captured.
class VqFixture : public ::testing::Test {
 protected:
  VqFixture()
      : vq_(std::make_unique<Vq>()),
        err_(std::tmpfile()),
        out_(std::tmpfile()),
        con_(std::tmpfile()) {
    vq_->front.program = "VQ";
    vq_->front.error_file = vq_standard(err_);
    vq_->front.output_file = vq_standard(out_);
    vq_->front.std_err = vq_standard(con_);
  }
  ~VqFixture() override {
    if (set_up_done_) release_buffers(*vq_);
    EXPECT_EQ(vq_->mem.live_blocks, 0) << "blocks left allocated";
    std::fclose(err_);
    std::fclose(out_);
    std::fclose(con_);
  }

  Vq& vq() { return *vq_; }
  /// What went to the error file, the output file and standard error.
  std::string err() { return contents(err_); }
  std::string out() { return contents(out_); }
  std::string con() { return contents(con_); }

  /// Sets up buffers of the given size as a run does.
  void set_up(int size = 1024) {
    vq_->front.buffer_size = size;
    set_up_done_ = true;
    ASSERT_TRUE(setup_buffers(*vq_));
  }

 private:
  std::unique_ptr<Vq> vq_;
  std::FILE* err_;
  std::FILE* out_;
  std::FILE* con_;
  bool set_up_done_ = false;
};

}  // namespace vq::testing
