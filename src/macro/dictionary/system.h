#pragma once
// The fourteen built-in directives as static definitions, and their loading
// into the keyword tree at start-up and after .MCCLR.

namespace vq {

struct Vq;
struct Definition;
struct Dictionary;

/// Directive codes (the low five bits of a system definition's flags).
enum DirectiveCode {
  kCodeDef = 1,
  kCodeDefs = 2,
  kCodeLit = 3,
  kCodeCom = 4,
  kCodeNote = 5,
  kCodeOff = 6,
  kCodeOn = 7,
  kCodeUnd = 8,
  kCodeAlt = 9,
  kCodeSet = 10,
  kCodeMark = 11,
  kCodeChk = 12,
  kCodeClr = 13,
  kCodeBrk = 14,
};

/// Makes the end record the whole active skip list, then enters the fourteen
/// system definitions in table order.  True, or false as soon as one ENTER
/// fails (the rest are then not entered).
bool LOADSYSTEM(Vq& vq);

/// The system definition with the given directive code (1..14), or null.
Definition* system_by_code(Dictionary& dict, int code);

}  // namespace vq
