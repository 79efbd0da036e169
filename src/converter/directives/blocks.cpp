// BB ... BE: block patterns, their checks, and the block index.

#include <cstring>
#include <string>
#include <vector>

#include "converter/converter.h"
#include "converter/directives/directives.h"
#include "converter/directives/fields.h"
#include "converter/directives/handlers.h"
#include "converter/directives/messages.h"
#include "converter/directives/new_table.h"
#include "converter/textfile.h"

namespace quorvel {

namespace {

constexpr const char* kInconsistent = "Unconsistent block size";
constexpr const char* kTooBig = "Too big block size";
constexpr const char* kKeyFont =
    "Font of the key letter (usually upper-left) must be non-empty";

// Reads the flag word of the BB line, its words taken from the last.
std::uint16_t read_block_flags(Converter& cv, const DirectiveLine& line) {
  const std::vector<std::string> words = split_words(line.fields);
  std::uint16_t flags = 0;
  bool have_number = false;
  for (size_t i = words.size(); i-- > 0;) {
    const std::string& w = words[i];
    int n = 0;
    if (w[0] == 'b') {
      flags |= kBlockBelow;
    } else if (w[0] == 'a') {
      flags |= kBlockAbove;
    } else if (word_number(w, n) && !have_number && n >= 0 &&
               n <= kBlockRowMask) {
      // A number beyond the row bits would reach the flag bits: refused.
      have_number = true;
      flags |= static_cast<std::uint16_t>(kBlockHasRow | n);
    } else {
      report_line(cv, line.text);
    }
  }
  return flags;
}

// What is known of a block while its rows are read.
struct BlockReading {
  bool valid = true;
  bool in_b2 = false;
  int b1_rows = 0;
  int b2_rows = 0;
  int b1_cells = 0;
  int cells = 0;
  int width = -1;
  bool key_marked = false;
  int key_row = 1;
  int key_column = 1;
  int key_cell = 0;  ///< the marked cell's index in the scratch tables
};

// Reads a font word of a CH or FT cell into `font`; '*' (CH only) is 0.
bool cell_font(const std::string& word, bool star_allowed, int& font) {
  if (star_allowed && word[0] == '*') {
    font = 0;
    return true;
  }
  return word_number(word, font) && is_font_pattern(font);
}

// Reads one B1 or B2 row into the scratch tables.
void read_block_row(Converter& cv, BlockReading& b, const char* text) {
  Tables& t = cv.tables;
  const bool b1 = !b.in_b2;
  const std::vector<std::string> words = split_words(text + 2);
  const size_t n = words.size();
  int row_cells = 0;
  bool key_next = false;
  auto fail = [&](const char* reason) {
    report_reason(cv, reason, text);
    b.valid = false;
  };
  for (size_t i = 0; i < n;) {
    if (b.cells >= kBlockCells) {
      fail(kTooBig);
      ++i;
      continue;
    }
    const std::string& w = words[i];
    int font = 0;
    int ch = -1;  // -1: the word takes no cell
    if (w.compare(0, 2, "CH") == 0) {
      if (i + 2 >= n || !cell_font(words[i + 1], true, font)) {
        fail(kInconsistent);
      } else {
        ch = static_cast<unsigned char>(words[i + 2][0]);
      }
      i = i + 3 < n ? i + 3 : n;
    } else if (w.compare(0, 2, "FT") == 0) {
      if (i + 1 >= n || !cell_font(words[i + 1], false, font)) {
        fail(kInconsistent);
      } else {
        ch = 0;
      }
      i = i + 2 < n ? i + 2 : n;
    } else if (w.compare(0, 2, "SP") == 0) {
      ch = ' ';
      ++i;
    } else if (w[0] == '*') {
      ch = 0;
      ++i;
    } else if (w[0] == '^') {
      ++i;
      if (b1) {
        if (b.key_marked || key_next) {
          fail(kInconsistent);
        } else {
          key_next = true;
        }
      } else if (b.b1_cells == 0) {
        fail(kInconsistent);
      } else {
        ch = kBlockMarkChar;
      }
    } else {
      fail(kInconsistent);
      ++i;
    }
    if (ch < 0) continue;
    if (key_next) {
      key_next = false;
      b.key_marked = true;
      b.key_row = b.b1_rows + 1;
      b.key_column = row_cells + 1;
      b.key_cell = b.cells;
    }
    t.block_chars[b.cells] = static_cast<std::uint8_t>(ch);
    t.block_fonts[b.cells] = static_cast<std::uint8_t>(font);
    ++b.cells;
    ++row_cells;
    if (b1) ++b.b1_cells;
  }
  // A '^' with no cell after it on its row marks nothing.
  if (key_next) fail(kInconsistent);
  if (b.width < 0) {
    b.width = row_cells;
  } else if (row_cells != b.width) {
    fail(kInconsistent);
  }
  if (b1) {
    ++b.b1_rows;
  } else {
    ++b.b2_rows;
  }
}

// Walks one level of the index below `parent` for `value`, inserting a node
// (and the list with its terminating node) where needed.  Returns the node.
std::int32_t find_or_insert(Tables& t, std::int32_t parent, std::uint8_t value,
                            bool& created) {
  auto new_node = [&t](std::uint8_t v, std::int32_t next) {
    t.index_nodes.push_back(IndexNode{v, kNoNode, next});
    t.pool_limit = static_cast<std::uint16_t>(t.pool_limit - kIndexNodeBytes);
    return static_cast<std::int32_t>(t.index_nodes.size() - 1);
  };
  created = false;
  if (t.index_nodes[parent].down == kNoNode) {
    const std::int32_t end = new_node(0, kNoNode);
    t.index_nodes[parent].down = end;
  }
  std::int32_t cur = t.index_nodes[parent].down;
  while (t.index_nodes[cur].next != kNoNode &&
         t.index_nodes[t.index_nodes[cur].next].value >= value) {
    cur = t.index_nodes[cur].next;
  }
  if (t.index_nodes[cur].value == value) return cur;
  created = true;
  if (t.index_nodes[cur].value > value) {
    const std::int32_t node = new_node(value, t.index_nodes[cur].next);
    t.index_nodes[cur].next = node;
    return node;
  }
  // Only the first node of a list can be smaller than the wanted value.
  const std::int32_t node = new_node(value, cur);
  t.index_nodes[parent].down = node;
  return node;
}

// Index nodes that storing a pattern under `head` for `values` would add.
int nodes_needed(const Tables& t, std::int32_t head,
                 const std::uint8_t* values) {
  if (head == kNoNode) return 1 + 4 * 2;
  std::int32_t parent = head;
  for (int level = 0; level < 4; ++level) {
    std::int32_t cur = t.index_nodes[parent].down;
    if (cur == kNoNode) return (4 - level) * 2;
    while (cur != kNoNode && t.index_nodes[cur].value != values[level]) {
      cur = t.index_nodes[cur].next;
    }
    if (cur == kNoNode) return 1 + (3 - level) * 2;
    parent = cur;
  }
  return 0;
}

}  // namespace

int store_block_pattern(Tables& t, int key_font, int key_char, int height,
                        int width, int key_row, int key_column,
                        std::uint16_t flags) {
  FontPattern& fp = t.font_patterns[key_font];
  if (!fp.block_index) {
    fp.block_index = new_table<BlockIndex>(t);
    if (!fp.block_index) return 0;
    fp.block_index->fill(kNoNode);
  }
  std::int32_t& head = (*fp.block_index)[static_cast<std::uint8_t>(key_char)];
  const std::uint8_t values[4] = {
      static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(key_row),
      static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(key_column)};
  const int cell_bytes = 4 * height * width;
  const int free_bytes = t.pool_limit - t.pool_next;
  // Besides the reserve, the nodes this pattern really adds must fit, so
  // that index nodes never reach the strings and cells below them.
  const int needed = nodes_needed(t, head, values) * kIndexNodeBytes +
                     kBlockLeafBytes + cell_bytes;
  if (free_bytes <= cell_bytes + 55 || free_bytes < needed) return 0;

  if (head == kNoNode) {
    t.index_nodes.push_back(IndexNode{values[0], kNoNode, kNoNode});
    t.pool_limit = static_cast<std::uint16_t>(t.pool_limit - kIndexNodeBytes);
    head = static_cast<std::int32_t>(t.index_nodes.size() - 1);
  } else if (t.index_nodes[head].value > values[0]) {
    t.index_nodes[head].value = values[0];
  }
  std::int32_t node = head;
  bool created = false;
  for (std::uint8_t v : values) node = find_or_insert(t, node, v, created);

  BlockLeaf leaf;
  leaf.chars = t.pool_next;
  leaf.fonts = static_cast<std::uint16_t>(t.pool_next + 2 * height * width);
  leaf.flags = flags;
  leaf.next = created ? kNoNode : t.index_nodes[node].down;
  t.block_leaves.push_back(leaf);
  t.pool_limit = static_cast<std::uint16_t>(t.pool_limit - kBlockLeafBytes);
  t.index_nodes[node].down =
      static_cast<std::int32_t>(t.block_leaves.size() - 1);

  const int cells = 2 * height * width;
  std::memcpy(&t.string_pool[t.pool_next], t.block_chars.data(), cells);
  std::memcpy(&t.string_pool[t.pool_next + cells], t.block_fonts.data(), cells);
  t.pool_next = static_cast<std::uint16_t>(t.pool_next + 2 * cells);
  return 1;
}

bool read_block_pattern(Converter& cv, std::FILE* file,
                        const DirectiveLine& line) {
  Tables& t = cv.tables;
  const std::uint16_t flags = read_block_flags(cv, line);
  BlockReading b;
  // The line the end checks quote: the BE line, or the last line read when
  // the file ends inside the block.
  char text[80];
  std::strncpy(text, line.text, sizeof text - 1);
  text[sizeof text - 1] = '\0';
  while (read_text_line(file, text, sizeof text) > 0) {
    if (text[0] == ';') continue;
    if (std::strncmp(text, "BE", 2) == 0) break;
    const bool b1 = std::strncmp(text, "B1", 2) == 0;
    const bool b2 = std::strncmp(text, "B2", 2) == 0;
    if ((b1 && b.in_b2) || (!b1 && !b2)) {
      report_line(cv, text);
      b.valid = false;
      continue;
    }
    if (b2) b.in_b2 = true;
    read_block_row(cv, b, text);
  }

  // Both end checks run for every block, also one that a row already made
  // invalid; being invalid only keeps it from being stored.
  if (b.b2_rows == 0 || b.b2_rows != b.b1_rows) {
    report_reason(cv, kInconsistent, text);
    return true;
  }
  // The key letter: the cell that '^' marked, else the first cell of the
  // first row.  A first row without any cell leaves none to key the block.
  const int key = b.key_marked ? b.key_cell : b.width > 0 ? 0 : -1;
  if (key < 0) {
    report_reason(cv, kInconsistent, text);
    return true;
  }
  const int key_font = t.block_fonts[key];
  if (key_font == 0) {
    report_reason(cv, kKeyFont, text);
    return true;
  }
  if (!b.valid) return true;
  if (!store_block_pattern(t, key_font, t.block_chars[key], b.b1_rows, b.width,
                           b.key_row, b.key_column, flags)) {
    return false;
  }
  t.blocks_defined = 1;
  return true;
}

}  // namespace quorvel
