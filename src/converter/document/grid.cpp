#include "converter/document/grid.h"

#include <algorithm>
#include <cstring>

#include "converter/converter.h"
#include "converter/document/reader.h"

namespace quorvel {

int font_code(unsigned char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c == '0') return 10;
  if (c >= '!' && c <= '*') return c - '!' + 11;
  return 0;
}

namespace {

// True when a cell of `font` holding `ch` can be the key letter of a block
// pattern: the pattern's block index has an entry for the character or for
// character 0 (any character of the pattern).
bool can_be_block_key(const Tables& t, unsigned font, unsigned ch) {
  if (font >= static_cast<unsigned>(kFontPatterns)) return false;
  const auto& index = t.font_patterns[font].block_index;
  if (!index) return false;
  return (*index)[ch] != kNoNode || (*index)[0] != kNoNode;
}

// True when cells of `font` can be key letters of block patterns at all.
bool has_block_patterns(const Tables& t, unsigned font) {
  return font < static_cast<unsigned>(kFontPatterns) &&
         t.font_patterns[font].block_index != nullptr;
}

// The line's cells go to one row; `column` is the next column to fill.
struct RowWriter {
  Converter& cv;
  int row;
  bool main_row;
  int column = 1;
  int result = 1;

  void put(unsigned char ch, unsigned font) {
    cv.doc.char_grid[row][column] = ch;
    cv.doc.font_grid[row][column] = static_cast<std::uint8_t>(font);
    ++column;
  }
  // A character cell: counts for the row's result and for block keys.
  // Once the group has a possible key letter, no further cell is tested.
  void character(unsigned char ch, unsigned font) {
    put(ch, font);
    result = 0;
    if (!cv.doc.has_block_keys && can_be_block_key(cv.tables, font, ch)) {
      cv.doc.has_block_keys = 1;
    }
  }
  // A filler: a blank on the main row, empty elsewhere.
  void filler() { put(main_row ? ' ' : 0, 0); }
  // An escaped blank: empty on the main row, a blank elsewhere.
  void escaped_blank() { put(main_row ? 0 : ' ', 0); }
  void option_cell(const OptionCell& cell) { character(cell.ch, cell.font); }
};

// Copies the run of characters of the current font and blanks that begins
// at `p`, up to an escape, a control character or column `limit`.  A font
// without block patterns cannot give a key letter, so such a run needs no
// test per character.  Returns where the run ends.
const unsigned char* copy_plain_run(RowWriter& w, const unsigned char* p,
                                    int limit) {
  Document& d = w.cv.doc;
  const int row = w.row;
  const std::uint8_t font = static_cast<std::uint8_t>(d.current_doc_font);
  const int room = limit - w.column;
  std::uint8_t* chars = d.char_grid[row] + w.column;
  std::uint8_t* fonts = d.font_grid[row] + w.column;
  bool any = false;
  int k = 0;
  for (; k < room; ++k) {
    const unsigned char c = p[k];
    if (c < ' ' || c == '\\') break;
    chars[k] = c;
    fonts[k] = c == ' ' ? 0 : font;
    any |= c != ' ';
  }
  p += k;
  const int column = w.column + k;
  if (any) w.result = 0;
  w.column = column;
  return p;
}

// The escape `e` (the character after a backslash), with `p` just after it:
// writes its cells and reads the characters that belong to it.  Returns
// false when the escape ends the reading of the line.
bool read_escape(RowWriter& w, unsigned char e, const unsigned char*& p) {
  Document& d = w.cv.doc;
  const Tables& t = w.cv.tables;
  const int row = w.row;
  bool stop = false;
  switch (e) {
    case '\\':
      w.character('\\', d.current_doc_font);
      break;
    case ' ':
      w.escaped_blank();
      break;
    case ',':
      d.paragraph_end = 1;
      break;
    case 'A':
      d.line_join = 1;
      d.char_grid[row][w.column - 1] = 0;
      d.font_grid[row][w.column - 1] = 0;
      break;
    case '@':
      if (t.ct_cell.given) {
        w.option_cell(t.ct_cell);
      } else {
        w.filler();
      }
      break;
    case '[':
      w.option_cell(t.ta_cell);
      break;
    case '^':
      if (t.ce_cell.given) {
        w.option_cell(t.ce_cell);
      } else {
        w.filler();
      }
      break;
    case 'G':
      w.filler();
      break;
    case ']':
      // The character after "\]" belongs to the escape.
      w.filler();
      stop = *p == '\0';
      if (!stop) ++p;
      break;
    case 'F':
      // "\F" and the character after it: that character in the FN font,
      // or a filler that swallows it.
      if (*p == '\0') {
        if (!t.fn.given) w.filler();
        stop = true;
      } else if (t.fn.given) {
        w.character(*p++, t.f_cell_font);
      } else {
        w.filler();
        ++p;
      }
      break;
    default:
      // "\/" and unknown escapes leave nothing.
      break;
  }
  return !stop;
}

}  // namespace

int read_grid_row(Converter& cv, int row, int main_row) {
  Document& d = cv.doc;
  const Tables& t = cv.tables;
  const bool outside = row < 0 || row >= kGridRows;
  if (d.doc_eof || outside || (!main_row && row >= kGridRows - 1)) {
    // A row that receives no line must not keep the cells of an earlier
    // group: it is empty.
    if (!outside) {
      std::memset(d.char_grid[row], 0, kGridStride);
      std::memset(d.font_grid[row], 0, kGridStride);
    }
    read_doc_line(cv);
    return 1;
  }
  std::memset(d.char_grid[row], 0, kGridStride);
  std::memset(d.font_grid[row], 0, kGridStride);

  // A row holds columns 1..254; a larger line limit is held to the row.
  const int limit = std::clamp(t.line_limit, 0, kGridWidth);
  RowWriter w{cv, row, main_row != 0};
  const unsigned char* p = d.doc_line;
  while (*p != '\0' && w.column < limit) {
    // The common case first: a run of characters of one font and blanks.
    if (d.has_block_keys || !has_block_patterns(t, d.current_doc_font)) {
      p = copy_plain_run(w, p, limit);
      if (*p == '\0' || w.column >= limit) break;
    }
    const unsigned char c = *p++;
    if (c != '\\') {
      if (c == ' ') {
        w.put(' ', 0);
      } else if (c >= 33 || c == 21) {
        w.character(c, d.current_doc_font);
      }
      continue;
    }
    // An escape: a backslash at the very end of the line ends the reading.
    const unsigned char e = *p;
    if (e == '\0') break;
    ++p;
    if (font_code(e) != 0) {
      d.current_doc_font = d.doc_font_map[font_code(e)];
      continue;
    }
    if (!read_escape(w, e, p)) break;
  }

  read_doc_line(cv);
  if (d.row_length < w.column)
    d.row_length = static_cast<std::uint16_t>(w.column);
  return w.result;
}

}  // namespace quorvel
