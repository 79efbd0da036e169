#pragma once
// VQ's own small file layer.  A file opened in text mode ("r", "w") reads
// each CR LF pair as one LF, so that files written on DOS machines read as
// they did there; writing writes LF as it is.  The binary modes ("rb", "wb")
// translate nothing.

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

namespace vq {

struct VqFile;

/// Told once, at the first write, flush or close of a file that fails.
using WriteFailureHook = std::function<void(const VqFile&)>;

/// One stream of VQ: a C stream, whether it translates line ends, and
/// whether VQ opened it (the standard streams are never closed by VQ).
struct VqFile {
  VqFile() = default;
  /// A stream that VQ did not open (owned false) or one it closes itself.
  VqFile(std::FILE* stream, bool binary_mode, bool owned_by_vq)
      : fp(stream), binary(binary_mode), owned(owned_by_vq) {}

  std::FILE* fp = nullptr;  ///< none when not open
  bool binary = false;      ///< true: no CR LF translation on reading
  bool owned = false;       ///< true: vq_close closes fp
  /// A write, flush or close failed: nothing more is written to the file.
  bool failed = false;
  std::string name;             ///< the name a write failure is told with
  WriteFailureHook on_failure;  ///< told at the first failure, if set
};

/// A file for one of the standard streams (not owned, text mode).
VqFile vq_standard(std::FILE* fp);

/// Opens name with mode "r", "rb", "w" or "wb"; closes f first.  False (and
/// f not open) when the system refuses.
bool vq_open(VqFile& f, const std::string& name, const char* mode);

/// Opens name for reading as vq_open does, and reads its first byte (put
/// back at once): a name that opens but cannot be read, such as a
/// directory, is refused like one that does not open.
bool vq_open_readable(VqFile& f, const std::string& name, const char* mode);

/// Reopens a standard stream on name with the given mode, as a "<" or ">"
/// word does; the stream stays the same object.  False when that fails.
bool vq_reopen(VqFile& f, const std::string& name, const char* mode);

/// Closes f if VQ opened it; afterwards f is not open.  A close that fails
/// to write out what was buffered counts as a failed write.
void vq_close(VqFile& f);

/// Reads one byte: 0-255, or EOF at the end (or when f is not open).
int vq_getc(VqFile& f);

/// Reads bytes into d until n are stored or a line end (stored too) is read,
/// with the same translation as vq_getc.  Result the count stored; line_end
/// tells whether a line end ended it.  Fewer than n bytes without a line end
/// means the end of the file (or f is not open).
std::size_t vq_read_line(VqFile& f, unsigned char* d, std::size_t n,
                         bool& line_end);

/// True when a read of f has met the end of the file (or f is not open).
bool vq_eof(const VqFile& f);

/// Writes n bytes (nothing when f is not open or a write to it failed).
void vq_write(VqFile& f, const void* p, std::size_t n);

/// Writes a terminated text.
void vq_puts(VqFile& f, const char* s);

/// Writes formatted text, as printf does.
void vq_printf(VqFile& f, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

/// Pushes written text out to the system.
void vq_flush(VqFile& f);

/// Writes out what f holds and closes it if VQ opened it: the end of an
/// output stream, every failure counted.
void vq_finish(VqFile& f);

}  // namespace vq
