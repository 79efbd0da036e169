/*
 * Writes the messages about directive lines to the converter's message stream with fprintf. The
 * ones that quote a line print it last, so a line read with its newline ends the message, and one
 * read without it leaves the stream mid-line.
 */
#include "converter/directives/messages.h"

#include <cstdio>

#include "converter/converter.h"
#include "converter/directives/tables.h"

namespace quorvel {

void report_line(Converter& cv, const char* line) {
  std::fprintf(cv.messages, "%s \n %s", "*** ERROR ***", line);
}

void report_reason(Converter& cv, const char* reason, const char* line) {
  std::fprintf(cv.messages, "%s %s \n %s", "*** ERROR ***", reason, line);
}

void report_second_ties(Converter& cv, const char* line) {
  std::fprintf(cv.messages, "%s %s\n %s", "*** ERROR ***",
               "Second occurence of ties list", line);
}

// kFontPatterns is printed as the maximum, so the message follows that constant.
void report_too_many_patterns(Converter& cv) {
  std::fprintf(cv.messages, "%s %d \n",
               "Too many font patterns. Maximal number is ", kFontPatterns);
}

void report_too_many_names(Converter& cv) {
  std::fprintf(cv.messages, "%s %d \n",
               "Too many font names. Maximal number is ", kFontNames);
}

// The 255 printed here is the same upper bound that read_ll_line checks before it reports the
// line.
void report_line_length(Converter& cv, const char* line) {
  std::fprintf(cv.messages, "%s \n %s N %s %d", "*** ERROR ***", line,
               "Too big length of line. Maximal length is ", 255);
}

}  // namespace quorvel
