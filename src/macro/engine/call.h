#pragma once
// Macro calls: starting a call when its keyword is found, collecting its
// arguments, and completing it -- binding the arguments to the parameters,
// carrying out a directive, storing defaults inside .MCSET., or building the
// expansion in the buffer's gap and putting it in front of the scanner.

#include <cstdint>

namespace vq {

struct Vq;
struct Definition;
struct ParamEntry;
struct ArgEntry;

/// Starts a call of the found definition: when it has parameters and its
/// opener follows the keyword, pushes the call's mode byte, closer frame,
/// delimiter frame and FOUND KEYWORDS frame and copies keyword and opener to
/// the output side; otherwise completes the call at once.
void BEGCALL(Vq& vq);

/// Completes the call whose closer (or argument-less keyword) was found:
/// takes its text back out of the buffer and executes, sets defaults, or
/// expands it; then purges the call's frames.
void ENDCALL(Vq& vq);

/// Pushes the buffer range [a, b) as an argument text.  False after STACK
/// OVFL (nothing stored).
bool PUSHARG(Vq& vq, const uint8_t* a, const uint8_t* b);

/// Replaces the default value of parameter p by the text of argument entry
/// a; an empty text removes the default.  False after DEF OVFL.
bool SETDEFAULT(Vq& vq, ParamEntry& p, const ArgEntry& a);

/// The start-of-call hook of a system definition: .MCALT. switches its call
/// to ALT mode, .MCSET. to SET mode, .MCBRK. abandons everything open.
void start_of_call(Vq& vq, const Definition* d);

}  // namespace vq
