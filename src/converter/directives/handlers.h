#pragma once
// The handlers of the directive keywords.  Each gets the line as read (for
// the messages) and the text after its two keyword characters, fills the
// tables, and returns false only when the string pool ran out.

#include <cstdio>

namespace quorvel {

struct Converter;

/// One line of the directive file.
struct DirectiveLine {
  const char* text;    ///< the whole line as read, quoted by messages
  const char* fields;  ///< the text after the keyword
};

/// True when `n` names a font pattern (0..49).
bool is_font_pattern(int n);

// Marks (SP, EM, TC, RC).
bool read_mark_line(Converter& cv, const DirectiveLine& line,
                    unsigned char& mark);

// Fonts and characters.
bool read_fo_line(Converter& cv, const DirectiveLine& line);
bool read_ft_line(Converter& cv, const DirectiveLine& line);
bool read_ch_line(Converter& cv, const DirectiveLine& line);
bool read_on_line(Converter& cv, const DirectiveLine& line);

// Block patterns: reads the rows up to the BE line from `file`.
bool read_block_pattern(Converter& cv, std::FILE* file,
                        const DirectiveLine& line);

// Word lists, ties, aliases.
bool read_nm_line(Converter& cv, const DirectiveLine& line);
bool read_mw_line(Converter& cv, const DirectiveLine& line);
bool read_en_line(Converter& cv, const DirectiveLine& line);
bool read_nw_line(Converter& cv, const DirectiveLine& line);
bool read_rn_line(Converter& cv, const DirectiveLine& line);
bool read_ti_line(Converter& cv, const DirectiveLine& line);
bool read_as_line(Converter& cv, const DirectiveLine& line);

// Options and strings; `keyword` tells which of the family the line is.
bool read_number_option(Converter& cv, const DirectiveLine& line,
                        const char* keyword);
bool read_es_line(Converter& cv, const DirectiveLine& line);
bool read_ll_line(Converter& cv, const DirectiveLine& line);
bool read_cell_option(Converter& cv, const DirectiveLine& line,
                      const char* keyword);
bool read_string_group(Converter& cv, const DirectiveLine& line,
                       const char* keyword);
bool read_bw_line(Converter& cv, const DirectiveLine& line);
bool read_ve_line(Converter& cv, const DirectiveLine& line);

}  // namespace quorvel
