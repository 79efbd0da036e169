// Fuzzes the directive file reader: any bytes as a conversion directive file.
#include <memory>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto cv = std::make_unique<quorvel::Converter>();
  std::FILE* sink = fuzz::null_output();
  cv->messages = sink;
  std::FILE* in = fuzz::memory_file(data, size);
  quorvel::read_directives(*cv, in);
  std::fclose(in);
  std::fclose(sink);
  return 0;
}
