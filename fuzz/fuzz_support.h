#pragma once
// Small helpers shared by the fuzz targets.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

/// A read-only stream over the bytes (an empty file when size is 0).
inline std::FILE* memory_file(const uint8_t* data, size_t size) {
  if (size == 0) return std::fopen("/dev/null", "r");
  return fmemopen(const_cast<uint8_t*>(data), size, "r");
}

/// A file of this process's own under /tmp holding the bytes; its name.
inline std::string scratch_file(const char* tag, const uint8_t* data,
                                size_t size) {
  std::string name = "/tmp/qv-fuzz-" + std::to_string(getpid()) + "-" + tag;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f != nullptr) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return name;
}

/// The null device, for output nobody reads.
inline std::FILE* null_output() { return std::fopen("/dev/null", "w"); }

}  // namespace fuzz
