/*
 * Answers questions about grid cells and font patterns for line composition and word analysis. Any
 * row, column, pattern number or character outside the tables gives 0, false or nullptr instead of
 * a read. Cells come from the document's character and font grids. Pattern questions go through
 * one bounds-checked lookup, and word lists and ties come from the converter's tables.
 */
#include "converter/writer/cell_view.h"

#include "converter/converter.h"
#include "converter/level.h"

namespace quorvel {

namespace {

bool in_grid(int row, int col) {
  // One unsigned comparison each also rejects negative numbers.
  return static_cast<unsigned>(row) < static_cast<unsigned>(kGridRows) &&
         static_cast<unsigned>(col) < static_cast<unsigned>(kGridStride);
}

// Each pattern accessor uses this, so a font number at or past kFontPatterns yields nullptr rather
// than indexing the table.
const FontPattern *pattern(const Converter &cv, unsigned font) {
  return font < static_cast<unsigned>(kFontPatterns)
             ? &cv.tables.font_patterns[font]
             : nullptr;
}

}  // namespace

std::uint8_t cell_char(const Converter &cv, int row, int col) {
  return in_grid(row, col) ? cv.doc.char_grid[row][col] : 0;
}

std::uint8_t cell_font(const Converter &cv, int row, int col) {
  return in_grid(row, col) ? cv.doc.font_grid[row][col] : 0;
}

// Cells outside the grid read as character 0 and so count as blank.
bool cell_blank(const Converter &cv, int row, int col) {
  const std::uint8_t ch = cell_char(cv, row, col);
  return ch == 0 || ch == ' ';
}

unsigned pattern_flags_of(const Converter &cv, unsigned font) {
  const FontPattern *p = pattern(cv, font);
  return p ? p->pattern_flags : 0;
}

bool joins_words(const Converter &cv, unsigned font) {
  if (kEarlierLevel) return false;
  const FontPattern *p = pattern(cv, font);
  return p && (p->extra_flags & kFFlag);
}

const std::uint8_t *kinds_of(const Converter &cv, unsigned font) {
  const FontPattern *p = pattern(cv, font);
  return p && p->char_kinds ? p->char_kinds->data() : nullptr;
}

bool tie_listed(const Converter &cv, unsigned font, unsigned ch) {
  const Tables &t = cv.tables;
  // Ties are (font, character) byte pairs stored side by side in the string pool from ties_start;
  // pair k=2 reads positions ties_start+4 and +5. The walk stops early if a pair would reach past
  // the pool.
  for (unsigned k = 0; k < t.ties_count; ++k) {
    const unsigned at = t.ties_start + 2 * k;
    if (at + 1 >= static_cast<unsigned>(kPoolSize)) break;
    if (t.string_pool[at] == font && t.string_pool[at + 1] == ch) return true;
  }
  return false;
}

bool has_name_list(const Converter &cv, unsigned font) {
  const FontPattern *p = pattern(cv, font);
  return p && p->name_list;
}

const WordGroup *name_group(const Converter &cv, unsigned font, unsigned ch) {
  const FontPattern *p = pattern(cv, font);
  if (!p || !p->name_list || ch > 255) return nullptr;
  const auto &entry = (*p->name_list)[ch];
  return entry ? &*entry : nullptr;
}

const WordGroup *short_word_group(const Converter &cv, unsigned ch) {
  const auto &list = cv.tables.short_word_list;
  if (!list || ch > 255) return nullptr;
  const auto &entry = (*list)[ch];
  return entry ? &*entry : nullptr;
}

bool long_word_listed(const Converter &cv, unsigned hash, const char *word) {
  // Only the low eight bits of the hash pick the bucket: hash 0x1A3 searches bucket 0xA3, matching
  // whole words exactly.
  for (const std::string &w : cv.tables.long_word_buckets[hash & 0xFF]) {
    if (w == word) return true;
  }
  return false;
}

}  // namespace quorvel
