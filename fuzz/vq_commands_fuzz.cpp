// Fuzzes VQ's command-file mode: any bytes as standard input.  A '>' word
// would reopen the fuzzer's own standard output on a file named by the
// input, and a name with a directory could reach a device that never ends
// (/dev/zero), so every '>' and '/' is read as '_': words name files of the
// fuzzer's scratch directory only.
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "macro/base/front.h"
#include "macro/run/run.h"
#include "macro/vq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> lines(data, data + size);
  for (uint8_t& c : lines) {
    if (c == '>' || c == '/') c = '_';
  }
  auto vq = std::make_unique<vq::Vq>();
  // Lines whose macros expand for ever while writing output would run until
  // stopped; bound the whole run's put-backs.
  vq->scan.rescan_budget = 200;
  // Standard input is the process's own, reopened on a real file: a '<'
  // word reopens it with freopen, as the program does, and a failed
  // reopening leaves it closed until the next input reopens it here.
  const std::string name =
      fuzz::scratch_file("commands", lines.data(), lines.size());
  if (std::freopen(name.c_str(), "r", stdin) == nullptr) return 0;
  std::FILE* in = stdin;
  std::FILE* out = fuzz::null_output();
  std::FILE* err = fuzz::null_output();
  vq->front.std_in = vq::VqFile{in, false, false};
  vq->front.output_file = vq::VqFile{out, false, false};
  vq->front.error_file = vq::VqFile{err, false, false};
  vq->front.std_err = vq::VqFile{err, false, false};
  std::string args[] = {"VQ", "-B200", "-T/nonexistent/VQ.MSG"};
  char* argv[3];
  for (int i = 0; i < 3; ++i) argv[i] = args[i].data();
  vq::run(*vq, 3, argv);
  std::fclose(out);
  std::fclose(err);
  return 0;
}
