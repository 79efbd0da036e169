#pragma once
// The messages about directive lines.  Each quotes the line as it was read,
// with its own newline when it had one.

namespace quorvel {

struct Converter;

/// "*** ERROR *** \n <line>": a line that cannot be understood.
void report_line(Converter& cv, const char* line);
/// "*** ERROR *** <reason> \n <line>".
void report_reason(Converter& cv, const char* reason, const char* line);
/// "*** ERROR *** Second occurence of ties list\n <line>".
void report_second_ties(Converter& cv, const char* line);
/// "Too many font patterns. Maximal number is  50 \n".
void report_too_many_patterns(Converter& cv);
/// "Too many font names. Maximal number is  100 \n".
void report_too_many_names(Converter& cv);
/// The generic message followed by " N Too big length of line. Maximal
/// length is  255", with no newline after it.
void report_line_length(Converter& cv, const char* line);

}  // namespace quorvel
