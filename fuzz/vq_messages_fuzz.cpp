// Fuzzes the loading of VQ's message file and the diagnostics that use its
// texts: any bytes as the message file, then a short text with a NOTE, an
// error and an unclosed call, all reported with markers and the dump.
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "macro/base/front.h"
#include "macro/run/run.h"
#include "macro/vq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kText[] =
      ".MCNOTE.hello.MCEND..MCALT.x.MCEQU..MCEND..MCDEF.A(#X).MCEQU.#X"
      ".MCEQU.(.MCEQU.,.MCEQU.).MCEND.A(1,2";
  const std::string messages = fuzz::scratch_file("msg", data, size);
  const std::string input = fuzz::scratch_file(
      "msgtext", reinterpret_cast<const uint8_t*>(kText), sizeof kText - 1);
  auto vq = std::make_unique<vq::Vq>();
  std::FILE* out = fuzz::null_output();
  std::FILE* err = fuzz::null_output();
  vq->front.output_file = vq::VqFile{out, false, false};
  vq->front.error_file = vq::VqFile{err, false, false};
  vq->front.std_err = vq::VqFile{err, false, false};
  std::string args[] = {"VQ", "-M0,0,3", "-T" + messages, input};
  char* argv[4];
  for (int i = 0; i < 4; ++i) argv[i] = args[i].data();
  vq::run(*vq, 4, argv);
  std::fclose(out);
  std::fclose(err);
  return 0;
}
