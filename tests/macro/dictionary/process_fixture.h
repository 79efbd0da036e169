#pragma once
// A set-up VQ state that processes text given by the test as its input file,
// with the error file and the output file captured.

#include <regex>
#include <string>

#include "macro/base/front.h"
#include "macro/engine/process.h"
#include "macro/front/vq_fixture.h"

namespace vq::testing {

class ProcessFixture : public VqFixture {
 protected:
  /// Runs the text through PROCESS as one file list of one file.
  void process(const std::string& text) {
    const std::string path = dir_.write("in.txt", text);
    vq().buf.cursor = -1;  // a new file list, as on a new command line
    handle_positional(vq(), path);
    PROCESS(vq());
  }

  ScratchDir dir_;
};

/// The dump with its addresses masked: every area dump line becomes
/// "AREA(words)" (pointer bytes are in most of them), and the address of a
/// text dump line becomes "@".  Everything else stays as written.
inline std::string masked(const std::string& dump) {
  static const std::regex area(R"(([ ]?)[0-7]{6}/ ((?:[0-7]{6} )*)[^\n]*\n)");
  static const std::regex text(R"((^|\n)([ ]?)[0-7]{6}/([0-7]{6}/))");
  std::string out;
  auto begin = std::sregex_iterator(dump.begin(), dump.end(), area);
  std::size_t at = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Only matches that begin a line are area dumps.
    const auto pos = static_cast<std::size_t>(m.position(0));
    if (pos != 0 && dump[pos - 1] != '\n') continue;
    out += dump.substr(at, pos - at);
    out += m.str(1) + "AREA(" + std::to_string(m.str(2).size() / 7) + ")\n";
    at = pos + static_cast<std::size_t>(m.length(0));
  }
  out += dump.substr(at);
  return std::regex_replace(out, text, "$1$2@/$3");
}

}  // namespace vq::testing
