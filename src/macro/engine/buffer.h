#pragma once
// The text buffer: one block holding finished text at the bottom (BEGIN),
// text still open to being taken back (VIEW), a free gap where expansions are
// built, text read but not yet scanned (SCAN) and free room for input (FILL).
// Also the input: a file list read as one continuous text, line by line.
//
//   BUFBASE <= VIEWPTR, OUTPTR <= SCANPTR <= TEXTEND <= BUFEND
//
// VIEWPTR may for a while lie beyond OUTPTR inside a call.

#include <cstdint>
#include <string>

#include "macro/base/textfile.h"

namespace vq {

struct Vq;

/// The text buffer and its positions, the input files, line counting.
struct TextBuffer {
  uint8_t* BUFBASE = nullptr;  ///< start of the block (none before set-up)
  uint8_t* VIEWPTR = nullptr;  ///< end of the finished text
  uint8_t* OUTPTR = nullptr;   ///< where the next processed byte goes
  uint8_t* SCANPTR = nullptr;  ///< the next byte to be scanned
  uint8_t* TEXTEND = nullptr;  ///< end of the text read so far
  uint8_t* BUFEND = nullptr;   ///< end of the block
  uint8_t* mid_ptr = nullptr;  ///< BUFBASE + B/2: home of the scan region
  uint8_t* quarter_ptr =
      nullptr;                 ///< the three-quarter mark: compaction threshold
  uint8_t* COMMPTR = nullptr;  ///< where the current comment region began

  /// True when the last FLUSH wrote or moved any byte.  While input remains
  /// FLUSH reports progress even when it changed nothing; a scanner that finds
  /// this false and still cannot read must match with the bytes it has.
  bool flush_changed = false;

  // Input: the current file list and the file being read from it.
  VqFile input;           ///< current input file (fp none: no file open)
  std::string file_list;  ///< the current file-list word, never modified
  int cursor = -1;        ///< position in file_list; -1: no file list
  int current_name = -1;  ///< start of the current file's name; -1: none
  int16_t NLINE = 0;      ///< line ends read from the current file
  bool EOTEXT = false;    ///< reading met the end of the last file
};

/// Sets the positions of an empty buffer of size bytes at block: the lower
/// half for processed text, the upper half for input.
void init_buffer(TextBuffer& buf, uint8_t* block, int size);

/// Closes the current input, NLINE := 0, and opens the next file of the
/// current file list, reporting each name that cannot be opened.  Result: an
/// input file is open.
bool NEXTFILE(Vq& vq);

/// Reads one byte of input across the files of the list: 0-255, or -1 when no
/// further file opens.
int read_input_byte(Vq& vq);

/// Reads into d up to n bytes, stopping after a line end (counted in NLINE)
/// or at the end of input (EOTEXT set).  Result: the number of bytes stored.
int READLINE(Vq& vq, uint8_t* d, int n);

/// Reads input into FILL and advances TEXTEND.  Result: bytes read.
int fill_buffer(Vq& vq);

/// Writes finished text out and moves the scan region down when it passed
/// the three-quarter mark.  Result: a count of progress, 0 when no room could
/// be made.
int FLUSH(Vq& vq);

/// Copies n bytes from s to d, first byte first.  A negative n is reported
/// (NEGATIVE LENGTH AT MOVTXT and INTERNAL) and nothing moves.
void MOVTXT(Vq& vq, const uint8_t* s, uint8_t* d, int n);

/// Writes the bytes [a, b) of the buffer to the output file (nothing when a
/// is not below b).
void write_output(Vq& vq, const uint8_t* a, const uint8_t* b);

}  // namespace vq
