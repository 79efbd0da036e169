/*
 * Wraps C stdio streams in VqFile, which records the stream, whether it is binary, whether VQ
 * opened it and whether output failed. The open calls take binary from a 'b' in the mode. Reads in
 * text mode turn CR LF into LF. Every write, flush and close goes through fail, so that after the
 * first failure nothing more is written and the hook is told once. vq_finish flushes before
 * closing, so a failure while emptying the buffer is counted too.
 */
#include "macro/base/textfile.h"

#include <cstdarg>
#include <cstring>

namespace vq {

VqFile vq_standard(std::FILE* fp) {
  VqFile f;
  f.fp = fp;
  return f;
}

static bool is_binary_mode(const char* mode) {
  return std::strchr(mode, 'b') != nullptr;
}

bool vq_open(VqFile& f, const std::string& name, const char* mode) {
  // A stream this VqFile opened earlier is closed first, not lost.
  vq_close(f);
  f.fp = nullptr;
  f.owned = false;
  f.failed = false;
  f.binary = is_binary_mode(mode);
  // Names with an embedded NUL cannot name a file.
  if (name.find('\0') != std::string::npos) return false;
  std::FILE* fp = std::fopen(name.c_str(), mode);
  if (fp == nullptr) return false;
  f.fp = fp;
  f.owned = true;
  return true;
}

bool vq_open_readable(VqFile& f, const std::string& name, const char* mode) {
  if (!vq_open(f, name, mode)) return false;
  // One byte is read so that a name that opens but cannot be read shows as a read error; a byte
  // that was read is put back.
  const int c = std::getc(f.fp);
  if (c == EOF && std::ferror(f.fp) != 0) {
    vq_close(f);
    return false;
  }
  if (c != EOF) std::ungetc(c, f.fp);
  // A file found empty is read again from its start, as a fresh one would.
  if (c == EOF) std::clearerr(f.fp);
  return true;
}

bool vq_reopen(VqFile& f, const std::string& name, const char* mode) {
  // Only an open stream can be reopened; owned is left as it was, so a standard stream stays one
  // that vq_close never closes.
  if (f.fp == nullptr) return false;
  f.binary = is_binary_mode(mode);
  f.failed = false;
  if (name.find('\0') != std::string::npos) return false;
  std::FILE* fp = std::freopen(name.c_str(), mode, f.fp);
  if (fp == nullptr) {
    // freopen closed the old stream; nothing can be read or written now.
    f.fp = nullptr;
    return false;
  }
  f.fp = fp;
  return true;
}

namespace {

// Marks f failed; its hook is told the first time.
void fail(VqFile& f) {
  if (f.failed) return;
  f.failed = true;
  if (f.on_failure) f.on_failure(f);
}

}  // namespace

void vq_close(VqFile& f) {
  // fp is cleared even when the close fails; a stream VQ did not open is only forgotten, never
  // closed.
  if (f.fp != nullptr && f.owned && std::fclose(f.fp) != 0) fail(f);
  f.fp = nullptr;
  f.owned = false;
}

// VQ has one thread: the unlocked reads spare a lock per byte.
int vq_getc(VqFile& f) {
  if (f.fp == nullptr) return EOF;
  int c = getc_unlocked(f.fp);
  // CR then LF reads as LF. CR then another byte reads as CR, and that byte is put back. So
  // "a\r\nb" reads a, LF, b.
  if (c == '\r' && !f.binary) {
    int next = getc_unlocked(f.fp);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, f.fp);
  }
  return c;
}

std::size_t vq_read_line(VqFile& f, unsigned char* d, std::size_t n,
                         bool& line_end) {
  line_end = false;
  if (f.fp == nullptr) return 0;
  std::FILE* const fp = f.fp;
  std::size_t stored = 0;
  // A CR LF pair counts as one stored byte: with n 3, "ab\r\n" stores a, b, LF and sets line_end.
  while (stored < n) {
    int c = getc_unlocked(fp);
    if (c == EOF) break;
    if (c == '\r' && !f.binary) {
      int next = getc_unlocked(fp);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, fp);
      }
    }
    d[stored++] = static_cast<unsigned char>(c);
    if (c == '\n') {
      line_end = true;
      break;
    }
  }
  return stored;
}

bool vq_eof(const VqFile& f) { return f.fp == nullptr || std::feof(f.fp) != 0; }

void vq_write(VqFile& f, const void* p, std::size_t n) {
  // Nothing reaches fwrite once the file has failed, and empty writes are skipped.
  if (f.fp == nullptr || f.failed || n == 0) return;
  if (std::fwrite(p, 1, n, f.fp) != n) fail(f);
}

void vq_puts(VqFile& f, const char* s) { vq_write(f, s, std::strlen(s)); }

void vq_printf(VqFile& f, const char* format, ...) {
  if (f.fp == nullptr || f.failed) return;
  va_list args;
  va_start(args, format);
  const int written = std::vfprintf(f.fp, format, args);
  va_end(args);
  if (written < 0) fail(f);
}

void vq_flush(VqFile& f) {
  if (f.fp != nullptr && !f.failed && std::fflush(f.fp) != 0) fail(f);
}

void vq_finish(VqFile& f) {
  vq_flush(f);
  vq_close(f);
}

}  // namespace vq
