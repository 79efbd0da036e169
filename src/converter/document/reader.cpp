#include "converter/document/reader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/document/blocks.h"
#include "converter/document/grid.h"
#include "converter/textfile.h"

namespace quorvel {

bool line_starts_with(const Document& d, const char* prefix) {
  return std::strncmp(reinterpret_cast<const char*>(d.doc_line), prefix,
                      std::strlen(prefix)) == 0;
}

// A '\U' line: the font code in its third character, the font's name in the
// first word after it.  Maps the code to the pattern of the first font name
// that equals it, or to the pattern numbered like the code, with a warning.
void declare_font(Converter& cv) {
  Document& d = cv.doc;
  const Tables& t = cv.tables;
  const unsigned char code_char = d.doc_line[2];
  const int code = font_code(code_char);
  std::string name;
  if (code_char != '\0') {
    const unsigned char* p = d.doc_line + 3;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' ||
           *p == '\v') {
      ++p;
    }
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' &&
           *p != '\f' && *p != '\v') {
      name.push_back(static_cast<char>(*p++));
    }
  }
  // Only declared names count: an unused entry is empty and must not match
  // a '\U' line that names no font.
  const int names = t.name_count < kFontNames ? t.name_count : kFontNames;
  for (int i = 0; i < names; ++i) {
    if (name == t.font_names[i].data()) {
      d.doc_font_map[code] = t.name_pattern[i];
      return;
    }
  }
  std::fprintf(cv.messages, "%s %s %s %s %d %s\n", "*** WARNING ***",
               "File contains unknown font:", name.c_str(),
               " Cross Your fingers:\n\t my guess is pattern ", code,
               t.font_names[t.pattern_name[code]].data());
  d.doc_font_map[code] = static_cast<std::uint8_t>(code);
}

void read_line_group(Converter& cv, GroupWriter write_group) {
  Document& d = cv.doc;
  d.row_length = 1;
  d.has_block_keys = 0;
  d.paragraph_end = 0;
  d.line_join = 0;

  // Rows above the main line.  Leading empty rows are dropped.  Past row 28
  // the lines are read and dropped, so the main line still lands in the grid.
  int row = 0;
  while (line_starts_with(d, "\\+") && !d.doc_eof) {
    const int empty = read_grid_row(cv, row, 0);
    if (row < kGridRows - 1) ++row;
    if (empty && row == 1) row = 0;
  }

  d.baseline_row = static_cast<std::uint16_t>(row);
  d.last_row = static_cast<std::uint16_t>(row);
  read_grid_row(cv, row, 1);
  ++row;

  // Rows below; rows past the grid are read and dropped by read_grid_row.
  while (line_starts_with(d, "\\-") && !d.doc_eof) {
    const int empty = read_grid_row(cv, row, 0);
    if (!empty) d.last_row = static_cast<std::uint16_t>(row);
    if (row < kGridRows) ++row;
  }

  if (cv.tables.blocks_defined && d.has_block_keys) substitute_blocks(cv);
  write_group(cv);
}

void read_doc_line(Converter& cv) {
  Document& d = cv.doc;
  if (cv.input == nullptr) {
    d.doc_eof = 1;
    return;
  }
  // At the end of the document the line stays as it was.
  if (read_text_line(d.reader, cv.input, reinterpret_cast<char*>(d.doc_line),
                     kDocLineSize) == 0) {
    d.doc_eof = 1;
  }
}

void skip_section(Converter& cv) {
  while (!cv.doc.doc_eof && !line_starts_with(cv.doc, "\\=")) {
    read_doc_line(cv);
  }
  read_doc_line(cv);
}

}  // namespace quorvel
