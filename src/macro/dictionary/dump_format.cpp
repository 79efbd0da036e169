#include "macro/dictionary/dump_format.h"

#include <cstdint>
#include <string>

#include "macro/front/report.h"
#include "macro/vq.h"

namespace vq {

namespace {

unsigned Address(const void* p) {
  return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p) & 0xFFFFu);
}

void PutPrintable(Vq& vq, const uint8_t* p, int n) {
  std::string text(static_cast<std::size_t>(n), '.');
  for (int i = 0; i < n; ++i) text[i] = Printable(p[i]);
  vq_write(vq.front.error_file, text.data(), text.size());
}

}  // namespace

void DumpNumber(Vq& vq, int value) {
  const auto bits = static_cast<uint16_t>(value);
  vq_printf(vq.front.error_file, "0%o\t%d\n", static_cast<unsigned>(bits),
            static_cast<int>(static_cast<int16_t>(bits)));
}

char Printable(uint8_t byte) {
  const int low = byte & 0x7F;
  return low >= 32 && low <= 126 ? static_cast<char>(low) : '.';
}

void DumpArea(Vq& vq, const void* p, int n) {
  VqFile& err = vq.front.error_file;
  if (p == nullptr) {
    write_line(vq, "NULL");
    return;
  }
  if (n > kMaxAreaDump || n < 0) {
    write_line(vq, "TOO LONG AREA:");
    n = kMaxAreaDump;
  }
  const auto* bytes = static_cast<const uint8_t*>(p);
  vq_printf(err, "%06o/ ", Address(p));
  for (int i = 0; i + 1 < n; i += 2) {
    vq_printf(err, "%06o ",
              static_cast<unsigned>(bytes[i] | bytes[i + 1] << 8));
  }
  PutPrintable(vq, bytes, n);
  vq_puts(err, "\n");
}

void DumpText(Vq& vq, const uint8_t* p, int n) {
  VqFile& err = vq.front.error_file;
  vq_printf(err, "%06o/%06o/", Address(p),
            static_cast<unsigned>(static_cast<uint16_t>(n)));
  if (n == 0) {
    write_line(vq, "EMPTY TEXT");
    return;
  }
  if (n >= kLongText || n < 0) {
    write_line(vq, "TOO LONG TEXT:");
    n = kMaxTextDump;
  }
  for (int i = 0; i < n; ++i)
    vq_printf(err, "%03o ", static_cast<unsigned>(p[i]));
  PutPrintable(vq, p, n);
  vq_puts(err, "\n");
}

void DumpItem(Vq& vq, const uint8_t* p) {
  if (p == nullptr) {
    write_line(vq, "NULL");
  } else if (p[0] >= 0x80) {
    DumpNumber(vq, p[0]);
  } else {
    DumpText(vq, p + 1, p[0]);
  }
}

}  // namespace vq
