#pragma once
// Definitions and skip records that a directive takes away while some call is
// still open.  The open call's frames on the stack point at its definition
// (its closer and delimiter frames hold the owner and the owner's strings, its
// FOUND KEYWORDS frame the record found), and the call goes on to read them
// when its closer comes.  Such blocks are retired instead of freed, and freed
// once nothing is open any more.

#include <vector>

namespace vq {

struct Vq;
struct Definition;
struct SecondaryFrame;

/// Blocks taken out of the dictionary while constructs were open.
struct Retired {
  std::vector<Definition*> definitions;
  std::vector<SecondaryFrame*> skip_records;
};

/// True when no call or skip is open besides the directive call now ending
/// (the one whose frames the purge mark names).
bool nothing_else_open(const Vq& vq);

/// Frees a definition made by the text, its default values first; retires it
/// instead while something else is open.  System definitions are left alone.
/// Freeing while nothing is open releases the blocks retired earlier too.
void discard_definition(Vq& vq, Definition* d);

/// Frees a skip record, or retires it while something else is open.  The
/// static end record is left alone.
void discard_skip_record(Vq& vq, SecondaryFrame* r);

/// Frees every retired block.  Only safe when nothing is open that was open
/// when they were retired (or at the end of the run).
void release_retired(Vq& vq);

}  // namespace vq
