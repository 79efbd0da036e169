#pragma once
// Reading the conversion directive file into the converter tables, and the
// accessors other code uses to read strings out of the string pool.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "converter/directives/tables.h"

namespace quorvel {

struct Converter;

/// Reads the whole directive file into `cv.tables`, reporting bad lines on
/// `cv.messages`.  Returns 1 when the file was read to its end, 0 when the
/// string pool ran out or a table could not be made (the caller reports
/// "Memory overflow.").
int read_directives(Converter& cv, std::FILE* file);

/// Appends `word` to the string pool, turning the tab, newline and space
/// marks into their characters and stopping at the end mark.  Returns the new
/// string's offset, or 0 when the pool is full.
std::uint16_t pool_add(Tables& t, const char* word);

/// The zero-terminated string at pool offset `offset`; "" for offset 0 or an
/// offset outside the pool.
const char* pool_string(const Tables& t, unsigned offset);

/// Splits `text` into words at blanks, tabs and newlines; stops at the end of
/// the text, at a newline, after `max_words` words or when the position
/// reaches `limit`.
std::vector<std::string> split_words(const char* text, int limit = 80,
                                     int max_words = 40);

/// A new kind table for font pattern `font` filled with the default kinds
/// (all kOperator for a pattern without the t flag); none when no memory.
std::shared_ptr<ByteTable> make_kind_table(Tables& t, int font);

/// Stores the block pattern whose cells stand in `block_chars` and
/// `block_fonts` under the key letter (`key_font`, `key_char`).  Returns 1
/// when stored, 0 when the pool has no room or the pattern's block index
/// cannot be made.
int store_block_pattern(Tables& t, int key_font, int key_char, int height,
                        int width, int key_row, int key_column,
                        std::uint16_t flags);

}  // namespace quorvel
