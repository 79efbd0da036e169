/*
 * Drives the conversion of one document from header lines to body. convert_document resets the
 * reader and skips a leading "\1cw" line. It then dispatches each backslash line by its second
 * character: 'U' declares a font, 'F', 'H', 'N' and 'S' start sections framed by directive
 * strings, and 'p' is dropped. Any other backslash line starts the body. Sections and the body
 * both go through read_paragraphs, which hands line groups to the writer until a "\=" line.
 */
#include "converter/run/convert.h"

#include <cstring>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/document/reader.h"
#include "converter/writer/fonts.h"
#include "converter/writer/lines.h"
#include "converter/writer/output.h"

namespace quorvel {

namespace {

bool reading_stopped(const Converter& cv) {
  // A failed write ends reading as well as the end of the input.
  return cv.doc.doc_eof != 0 || cv.out.output_failed;
}

void emit_pool_string(Converter& cv, std::uint16_t offset) {
  emit_string(cv, pool_string(cv.tables, offset));
}

// A '\F', '\H' or '\N' section with its three strings: the first, the line's
// third character, the second, the section's text, the third.
void convert_section(Converter& cv, const StringGroup& strings,
                     bool with_character, GroupWriter write_group) {
  // A section the directive file gives no strings for is left out.
  if (!strings.given) {
    skip_section(cv);
    return;
  }
  // Sections with a character use three strings, around the character and around the text; 'S'
  // sections use only two.
  emit_pool_string(cv, strings.strings[0]);
  if (with_character) {
    const unsigned char c = cv.doc.doc_line[2];
    if (c != '\0') emit_char(cv, c);
    emit_pool_string(cv, strings.strings[1]);
  }
  read_doc_line(cv);
  read_paragraphs(cv, write_group);
  emit_pool_string(cv, strings.strings[with_character ? 2 : 1]);
}

}  // namespace

void read_paragraphs(Converter& cv, GroupWriter write_group) {
  Document& d = cv.doc;
  const Tables& t = cv.tables;
  // The writer's font and the reader's font both restart at the ordinary font for each section.
  cv.fonts.current_font = static_cast<std::uint16_t>(t.ordinary_font);
  d.current_doc_font = static_cast<std::uint16_t>(t.ordinary_font);
  if (const char* end = font_string(cv, t.ordinary_font, FontString::kEnd)) {
    emit_string(cv, end);
  }
  while (!reading_stopped(cv)) {
    if (line_starts_with(d, "\\=")) {
      read_doc_line(cv);
      const unsigned ordinary = static_cast<std::uint16_t>(t.ordinary_font);
      // Switching back at "\=" leaves the text after the section in the ordinary font.
      if (cv.fonts.current_font != ordinary) {
        switch_font(cv, cv.fonts.current_font, ordinary, false);
      }
      return;
    }
    read_line_group(cv, write_group);
  }
}

void convert_document(Converter& cv) {
  Document& d = cv.doc;
  const Tables& t = cv.tables;
  // The writer is chosen once and passed down to every section and the body.
  const GroupWriter write_group =
      d.write_group != nullptr ? d.write_group : write_grid_line;
  cv.out.output_failed = false;
  d.doc_eof = 0;
  reset(d.reader);
  // Clearing the map keeps font codes from an earlier conversion from carrying over.
  std::memset(d.doc_font_map, 0, sizeof d.doc_font_map);

  read_doc_line(cv);
  if (line_starts_with(d, "\\1cw")) read_doc_line(cv);

  bool done = false;
  while (!done && !reading_stopped(cv)) {
    // Lines before the body that do not start with a backslash are skipped.
    if (d.doc_line[0] != '\\') {
      read_doc_line(cv);
      continue;
    }
    switch (d.doc_line[1]) {
      case 'U':
        declare_font(cv);
        read_doc_line(cv);
        break;
      case 'F':
        convert_section(cv, t.fr, true, write_group);
        break;
      case 'H':
        convert_section(cv, t.he, true, write_group);
        break;
      case 'N':
        convert_section(cv, t.fn, true, write_group);
        break;
      case 'S':
        convert_section(cv, t.se, false, write_group);
        break;
      case 'p':
        read_doc_line(cv);
        break;
      default:
        // The body is read to its end, then the header loop stops.
        read_paragraphs(cv, write_group);
        done = true;
        break;
    }
  }
}

}  // namespace quorvel
