/*
 * Stores directive strings in the string pool, reads them back by offset, and splits a line into
 * words. pool_add writes into the free area below pool_limit and returns the start offset, or 0
 * when that area is full.
 */
#include <cstring>

#include "converter/directives/directives.h"

namespace quorvel {

// Copies up to the NUL or the end mark and appends a NUL; for example "ab" at pool_next 1 fills
// bytes 1..3 and returns 1, leaving pool_next at 4.
std::uint16_t pool_add(Tables& t, const char* word) {
  const std::uint16_t start = t.pool_next;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word);
       *p != '\0' && *p != t.end_mark; ++p) {
    if (t.pool_next >= t.pool_limit) return 0;
    unsigned char c = *p;
    // tab_mark and newline_mark start at 0, and a 0 byte ends the loop, so until TC or RC set them
    // only the space mark is translated.
    if (c == t.tab_mark) c = '\t';
    if (c == t.newline_mark) c = '\n';
    if (c == t.space_mark) c = ' ';
    t.string_pool[t.pool_next++] = c;
  }
  // The terminator needs its own byte inside the free area too.
  if (t.pool_next >= t.pool_limit) return 0;
  t.string_pool[t.pool_next++] = '\0';
  return start;
}

const char* pool_string(const Tables& t, unsigned offset) {
  // Offset 0 means "no string", so it and any offset past the pool give an empty string.
  if (offset == 0 || offset >= static_cast<unsigned>(kPoolSize)) return "";
  return reinterpret_cast<const char*>(t.string_pool.data() + offset);
}

// Skips separators and collects words until `limit`, `max_words`, a NUL or a newline is reached; a
// word ends at any separator, NUL included.
std::vector<std::string> split_words(const char* text, int limit,
                                     int max_words) {
  std::vector<std::string> words;
  int i = 0;
  auto separator = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\0';
  };
  while (i < limit && static_cast<int>(words.size()) < max_words &&
         text[i] != '\0' && text[i] != '\n') {
    if (separator(text[i])) {
      ++i;
      continue;
    }
    int start = i;
    while (!separator(text[i])) ++i;
    words.emplace_back(text + start, i - start);
  }
  return words;
}

}  // namespace quorvel
