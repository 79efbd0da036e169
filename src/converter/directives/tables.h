#pragma once
// The converter tables: everything the conversion directive file fills.  They
// are filled once by read_directives and only read afterwards.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

/// Bytes of the string pool.  Offset 0 is never handed out: it means "no
/// string".
inline constexpr int kPoolSize = 32000;
/// Number of font patterns (0..49).
inline constexpr int kFontPatterns = 50;
/// Entries of `font_names`; entry 0 is "UNKNOWN".
inline constexpr int kFontNames = 100;
/// Characters of a font name (the table keeps one more byte, the terminator).
inline constexpr int kFontNameLength = 8;
/// Cells of a block pattern (both layers together).
inline constexpr int kBlockCells = 200;
/// The character of a replacement cell that receives the key letter ('^').
inline constexpr std::uint8_t kBlockMarkChar = 13;
/// Longest group string of a word list.
inline constexpr int kGroupStringMax = 254;

/// Bits of `pattern_flags`.
inline constexpr std::uint16_t kTFlag = 0x80;  ///< text font
inline constexpr std::uint16_t kPFlag = 0x40;  ///< has a substitute font
inline constexpr std::uint16_t kSubstituteFontMask = 0x3F;
/// Bit of `extra_flags` (current level only): the pattern's letters join a
/// word of another pattern.
inline constexpr std::uint16_t kFFlag = 0x01;

/// Option bits of `char_class_bits`, set by the option letters of CH.
inline constexpr std::uint8_t kClassB = 0x01;       ///< 'b'
inline constexpr std::uint8_t kClassA = 0x02;       ///< 'a'
inline constexpr std::uint8_t kClassC = 0x04;       ///< 'c'
inline constexpr std::uint8_t kClassBigM = 0x08;    ///< 'M'
inline constexpr std::uint8_t kClassSmallM = 0x10;  ///< 'm'
inline constexpr std::uint8_t kClassP = 0x20;     ///< 'P': the P strings follow
inline constexpr std::uint8_t kClassBigB = 0x40;  ///< 'B': the B strings follow
inline constexpr std::uint8_t kClassN = 0x80;     ///< 'N'

/// Kinds of `char_kinds` (a CH option C may also store any other number).
enum class Kind : std::uint8_t {
  kLetter = 0,
  kComma = 1,
  kOther = 2,
  kOperator = 3,
  kPeriod = 4,
  kClose = 5,
  kN = 6,
  kExclamation = 7,
  kApostrophe = 8,
  kMinus = 9,
  kOpen = 10,
  kP = 11,
  /// Not stored in a table: word analysis's kind of a blank or tied cell.
  kNone = 100,
};

/// The byte that stands for kind `k` in a `char_kinds` table.
constexpr std::uint8_t kind_byte(Kind k) {
  return static_cast<std::uint8_t>(k);
}

/// The kind that byte `b` of a `char_kinds` table stands for.
constexpr Kind kind_of_byte(std::uint8_t b) { return static_cast<Kind>(b); }

/// The chain of `long_word_buckets` that holds a word beginning with the
/// characters `first`, `second`, `third` (bytes 0..255).
constexpr unsigned long_word_bucket(unsigned first, unsigned second,
                                    unsigned third) {
  return (5 * first + second + third) & 0xFF;
}

/// Flag word of a block pattern.
inline constexpr std::uint16_t kBlockBelow = 0x8000;   ///< may lie wholly below
inline constexpr std::uint16_t kBlockAbove = 0x4000;   ///< may lie wholly above
inline constexpr std::uint16_t kBlockHasRow = 0x2000;  ///< a row number given
inline constexpr std::uint16_t kBlockRowMask = 0x1FFF;

/// Bytes of the pool's free area that one index node and one leaf stand for.
inline constexpr int kIndexNodeBytes = 9;
inline constexpr int kBlockLeafBytes = 10;

/// "No node" / "no leaf" in the block index.
inline constexpr std::int32_t kNoNode = -1;

/// Per character code, the pool offset of its TeX text (0 = none).
using TranslationTable = std::array<std::uint16_t, 256>;
/// Per character code, a byte (class bits or kind).
using ByteTable = std::array<std::uint8_t, 256>;
/// Per key character code, the head node of its block index (kNoNode = empty).
using BlockIndex = std::array<std::int32_t, 256>;

/// One node of the four-level block index.  The head holds the smallest
/// height under its entry; level 1 nodes hold heights, level 2 key rows,
/// level 3 widths, level 4 key columns.  Every list is in descending order of
/// `value` and ends with a node of value 0.
struct IndexNode {
  std::uint8_t value = 0;
  /// First node of the level below; for a level-4 node, the first leaf in
  /// `Tables::block_leaves` (newest first).  kNoNode when none.
  std::int32_t down = kNoNode;
  /// Next node of the same list, kNoNode after the terminating node.
  std::int32_t next = kNoNode;
};

/// One stored block pattern.
struct BlockLeaf {
  /// Pool offset of the 2*h*w characters (h rows to find, then h replacement
  /// rows, row after row).
  std::uint16_t chars = 0;
  /// Pool offset of the 2*h*w font patterns, in the same order.
  std::uint16_t fonts = 0;
  /// The flag word of the BB line.
  std::uint16_t flags = 0;
  /// Next leaf of the same geometry (older), kNoNode at the end.
  std::int32_t next = kNoNode;
};

/// One group of a word list: the words of one first letter.
struct WordGroup {
  /// 1 when the one-letter word (the first letter alone) is in the list.
  std::uint8_t flag = 0;
  /// The words without their first letter, concatenated in the order given
  /// (for two-letter words: the set of second letters).
  std::string rest;
};

/// An NM list or the short word list: per first letter, a group or nothing.
using WordList = std::array<std::optional<WordGroup>, 256>;

/// One font pattern.  Table references are shared: an alias (AS) makes a
/// pattern use another pattern's translations and kinds, and one NM list can
/// be attached to several patterns.
struct FontPattern {
  std::uint16_t begin_string = 0;  ///< pool offset, written on entering
  std::uint16_t end_string = 0;    ///< pool offset, written on leaving
  /// kTFlag, kPFlag and `substitute_font` in the low six bits (0..63; only
  /// 0..49 name a pattern, readers must check).
  std::uint16_t pattern_flags = 0;
  /// kFFlag; always 0 at the earlier level.
  std::uint16_t extra_flags = 0;
  std::shared_ptr<TranslationTable> translations;
  std::shared_ptr<BlockIndex> block_index;
  std::shared_ptr<ByteTable> char_class_bits;
  std::shared_ptr<ByteTable> char_kinds;
  std::shared_ptr<WordList> name_list;
};

/// A cell given by a directive (TA, RT, CT, CE): character and font pattern.
struct OptionCell {
  std::uint8_t ch = 0;
  std::uint8_t font = 0;
  std::uint16_t given = 0;  ///< CT and CE: set once the directive was read
};

/// The strings of SE, TX, HE, FR, FN, MU, MB or MP (pool offsets, 0 = none).
struct StringGroup {
  std::uint16_t strings[3] = {0, 0, 0};
  std::uint16_t given = 0;  ///< set by the directive (TX never sets it)
};

/// What the word-list directives (NM, MW, EN, NW) share while the file is
/// read.
struct WordListState {
  enum Mode { kNm, kMw };
  std::uint8_t current_letter = 0;  ///< first letter of the open group, 0 none
  std::uint8_t last_second = 0;     ///< second letter of the last word
  std::uint8_t group_flag = 0;
  std::string group_string;
  std::shared_ptr<WordList> current_list;  ///< the NM list being built
  Mode mode = kNm;
};

/// All tables of the converter.
struct Tables {
  // String pool.
  /// One byte more than the pool: a terminator that is never written, so a
  /// string read from any offset ends inside the array.
  std::array<std::uint8_t, kPoolSize + 1> string_pool{};
  std::uint16_t pool_next = 1;
  /// End of the free area; lowered by kIndexNodeBytes / kBlockLeafBytes for
  /// each index node and leaf (kept in `index_nodes` and `block_leaves`).
  std::uint16_t pool_limit = kPoolSize;

  // Mark characters of directive strings.
  std::uint8_t space_mark = 0xFE;
  std::uint8_t end_mark = 3;
  std::uint8_t tab_mark = 0;
  std::uint8_t newline_mark = 0;

  // Font patterns and names.
  std::array<FontPattern, kFontPatterns> font_patterns{};
  std::array<std::array<char, kFontNameLength + 1>, kFontNames> font_names{};
  std::uint16_t name_count = 1;
  std::array<std::uint8_t, kFontNames> name_pattern{};
  std::array<std::uint8_t, kFontPatterns> pattern_name{};
  std::array<std::uint8_t, kFontPatterns> pattern_alias{};

  // Block patterns.
  std::array<std::uint8_t, kBlockCells> block_chars{};  ///< scratch
  std::array<std::uint8_t, kBlockCells> block_fonts{};  ///< scratch
  std::uint16_t blocks_defined = 0;
  std::vector<IndexNode> index_nodes;
  std::vector<BlockLeaf> block_leaves;

  // Options.
  int ordinary_font = 1;
  int math_font = 3;
  int max_block_count = 10;
  int line_limit = 255;
  std::uint8_t es_character = 2;  ///< the ES character
  OptionCell ta_cell{9, 0, 0};
  OptionCell rt_cell{10, 0, 0};
  OptionCell ct_cell;
  OptionCell ce_cell;
  std::uint8_t f_cell_font = 0;
  std::uint16_t bw_flag = 0;

  // ON wrapping (ON directive).
  std::uint16_t on_enabled = 0;
  std::uint16_t on_begin = 0;  ///< pool offset
  std::uint16_t on_end = 0;    ///< pool offset
  std::uint16_t accent_pairs_defined = 0;

  // Strings of sections and constructions.
  StringGroup se;  ///< '\S' sections (2 strings)
  StringGroup tx;  ///< entering / leaving a text font in a script (2)
  StringGroup he;  ///< '\H' sections (3)
  StringGroup fr;  ///< '\F' sections (3)
  StringGroup fn;  ///< '\N' sections (3); f_cell_font with it
  StringGroup mu;  ///< (3)
  StringGroup mb;  ///< (3)
  StringGroup mp;  ///< (3)

  // Word lists.
  WordListState word_state;
  std::shared_ptr<WordList> short_word_list;
  /// Words of three or more characters; each chain newest first.
  std::array<std::vector<std::string>, 256> long_word_buckets{};
  std::uint16_t ties_start = 0;  ///< pool offset of the (font, char) pairs
  std::uint16_t ties_count = 0;

  /// Test-only limit: how many more tables `new_table` may create before it
  /// fails as if the heap refused them; -1: no limit.
  int table_limit = -1;
};

}  // namespace quorvel
