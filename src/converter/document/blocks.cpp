/*
 * Rewrites the line grid wherever a stored rectangular block pattern matches around a cell that
 * can be its key letter. substitute_blocks visits every cell in use, looks up the cell's character
 * in the block index of the cell's font pattern, and calls match_block at that cell until nothing
 * more matches. match_block walks four nested levels of index lists: height, key row, width, key
 * column. Each node's `down` leads to the next level, and the last level leads to a chain of
 * BlockLeaf records. try_leaf tests each leaf against the grid and rewrites the rectangle of the
 * first one that matches. The grid changes in place, so later lookups see the rewritten cells.
 */
#include "converter/document/blocks.h"

#include <cstdio>

#include "converter/converter.h"

namespace quorvel {

namespace {

// The nodes of one list of the index, in list order, with the terminating
// node (value 0, nothing below it) left out.
template <typename Visit>
bool for_each_node(const Tables& t, std::int32_t first, Visit visit) {
  // The walk follows `next` from `first` and stops at an index outside the node table; the first
  // visit that returns true ends it with true.
  const int count = static_cast<int>(t.index_nodes.size());
  // A list cannot be longer than the nodes that exist; the bound keeps a
  // damaged index from looping.
  for (int n = first, steps = 0; n >= 0 && n < count && steps <= count;
       n = t.index_nodes[n].next, ++steps) {
    const IndexNode& node = t.index_nodes[n];
    // A value-0 node is skipped without ending the walk.
    if (node.value == 0) continue;
    if (visit(node)) return true;
  }
  return false;
}

// The flag word's conditions on where the pattern lies against the main line.
bool placement_allowed(const Document& d, unsigned flags, int top, int bottom,
                       int row_minus_key) {
  // A zero flag word puts no condition on placement.
  if (flags == 0) return true;
  const int baseline = d.baseline_row;
  // Rows grow downward, so without kBlockBelow the pattern's top row may not lie below the main
  // line.
  if (!(flags & kBlockBelow) && top > baseline) return false;
  // With kBlockHasRow, the low bits give the main line's offset from the row above the pattern's
  // top row. For example, a key at row 5 with key row 2 gives 3; an offset of 2 then requires the
  // main line at row 5.
  if ((flags & kBlockHasRow) &&
      row_minus_key + static_cast<int>(flags & kBlockRowMask) != baseline) {
    return false;
  }
  if (!(flags & kBlockAbove) && bottom < baseline) return false;
  return true;
}

// Tries one stored pattern of height h and width w whose upper-left cell is
// at (top, left); rewrites the rectangle on a match.
bool try_leaf(Converter& cv, const BlockLeaf& leaf, int top, int left, int h,
              int w, int row_minus_key, unsigned key_char, unsigned key_font) {
  Document& d = cv.doc;
  const Tables& t = cv.tables;
  const int cells = h * w;
  // A leaf's pool entry holds 2*cells bytes: the pattern to match, followed by its replacement.
  if (leaf.chars + 2 * cells > kPoolSize ||
      leaf.fonts + 2 * cells > kPoolSize) {
    return false;
  }
  if (top < 0 || top + h > kGridRows || left < 0 || left + w > kGridStride) {
    return false;
  }
  if (!placement_allowed(d, leaf.flags, top, top + h - 1, row_minus_key)) {
    return false;
  }
  const std::uint8_t* chars = t.string_pool.data() + leaf.chars;
  const std::uint8_t* fonts = t.string_pool.data() + leaf.fonts;
  // Every cell is checked before any is written, so a failed match leaves the grid unchanged.
  // Pattern character 0 matches anything, a pattern blank also matches an empty cell, and pattern
  // font 0 matches any font.
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const unsigned grid_char = d.char_grid[top + r][left + c];
      const unsigned grid_font = d.font_grid[top + r][left + c];
      const unsigned p = chars[r * w + c];
      const unsigned q = fonts[r * w + c];
      const bool char_matches =
          grid_char == p || p == 0 || (p == ' ' && grid_char == 0);
      if (!char_matches) return false;
      if (grid_font != q && q != 0) return false;
    }
  }
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const unsigned u = chars[cells + r * w + c];
      const unsigned v = fonts[cells + r * w + c];
      std::uint8_t& cell_char = d.char_grid[top + r][left + c];
      std::uint8_t& cell_font = d.font_grid[top + r][left + c];
      // The mark cell takes the key letter and its font; elsewhere a replacement byte of 0 keeps
      // the grid's byte.
      if (u == kBlockMarkChar) {
        cell_char = static_cast<std::uint8_t>(key_char);
        cell_font = static_cast<std::uint8_t>(key_font);
      } else {
        if (u != 0) cell_char = static_cast<std::uint8_t>(u);
        if (v != 0) cell_font = static_cast<std::uint8_t>(v);
      }
    }
  }
  return true;
}

}  // namespace

bool match_block(Converter& cv, int row, int column, std::int32_t entry,
                 unsigned key_char, unsigned key_font) {
  const Tables& t = cv.tables;
  const Document& d = cv.doc;
  if (entry < 0 || entry >= static_cast<std::int32_t>(t.index_nodes.size())) {
    return false;
  }
  // The geometry tests compare differences as unsigned 16-bit numbers, so a
  // negative difference never passes.
  auto u16 = [](int v) { return static_cast<std::uint16_t>(v); };
  const int last_row = d.last_row;
  const int row_length = d.row_length;
  const bool found =
      for_each_node(t, t.index_nodes[entry].down, [&](const IndexNode& height) {
        const int h = height.value;
        // A pattern taller than the rows in use, plus one, cannot fit.
        if (h > last_row + 1) return false;
        return for_each_node(t, height.down, [&](const IndexNode& key_row) {
          const int e = key_row.value;
          // e is the key's 1-based row inside the pattern. For row 3, e=2 and h=4, the top is row
          // 2 and the bottom row 5, which passes only when last_row - 3 >= 2.
          if (e > row + 1 || u16(h - e) > u16(last_row - row)) return false;
          return for_each_node(t, key_row.down, [&](const IndexNode& width) {
            const int w = width.value;
            if (w > row_length) return false;
            return for_each_node(t, width.down, [&](const IndexNode& key_col) {
              const int g = key_col.value;
              // The same test across: the left column is column - g + 1 and must be at least 1.
              if (g > column || u16(w - g) > u16(row_length - column)) {
                return false;
              }
              const int leaves = static_cast<int>(t.block_leaves.size());
              for (int l = key_col.down, steps = 0;
                   l >= 0 && l < leaves && steps <= leaves;
                   l = t.block_leaves[l].next, ++steps) {
                // The rectangle's upper-left corner sits so that the key cell lies at row e,
                // column g of the pattern.
                if (try_leaf(cv, t.block_leaves[l], row - e + 1, column - g + 1,
                             h, w, row - e, key_char, key_font)) {
                  return true;
                }
              }
              return false;
            });
          });
        });
      });
  return found;
}

void substitute_blocks(Converter& cv) {
  Document& d = cv.doc;
  const Tables& t = cv.tables;
  // The bounds are clamped to the grid's storage.
  const int last_row = d.last_row < kGridRows ? d.last_row : kGridRows - 1;
  const int last_column =
      d.row_length < kGridStride ? d.row_length : kGridStride - 1;
  for (int r = 0; r <= last_row; ++r) {
    for (int c = 1; c <= last_column; ++c) {
      int count = 0;
      // A rewrite can put another key letter at the same cell, so the cell is tried again until
      // nothing matches or the counter reaches max_block_count.
      for (;;) {
        const unsigned x = d.char_grid[r][c];
        const unsigned f = d.font_grid[r][c];
        if (f >= static_cast<unsigned>(kFontPatterns)) break;
        const auto& index = t.font_patterns[f].block_index;
        if (!index) break;
        std::int32_t entry = (*index)[x];
        // kNoNode for the character falls back to the entry for character 0, which covers any
        // character.
        if (entry == kNoNode) entry = (*index)[0];
        if (entry < 0 ||
            entry >= static_cast<std::int32_t>(t.index_nodes.size())) {
          break;
        }
        if (t.index_nodes[entry].value > d.last_row + 1) break;
        if (!match_block(cv, r, c, entry, x, f)) break;
        ++count;
        if (count >= t.max_block_count) break;
      }
      // Reaching the limit is reported even when no further pattern would have matched.
      if (count > 0 && count >= t.max_block_count) {
        std::fprintf(cv.messages, "%s %s %d\n", "*** ERROR ***",
                     "Block substitutution counter exceeded MaxCount =",
                     t.max_block_count);
      }
    }
  }
}

}  // namespace quorvel
