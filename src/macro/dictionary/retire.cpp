#include "macro/dictionary/retire.h"

#include "macro/base/memory.h"
#include "macro/dictionary/control.h"
#include "macro/dictionary/records.h"
#include "macro/vq.h"

namespace vq {

bool nothing_else_open(const Vq& vq) {
  const uint8_t* mode = list_head(vq.mem, kScanningModes);
  // A collected directive call purges down to its own mode frame.
  if (mode != nullptr && mode == vq.scan.purge_mark) mode = frame_link(mode);
  // What is left must be the base mode frame alone (or no stack at all).
  return mode == nullptr || frame_link(mode) == nullptr;
}

void discard_definition(Vq& vq, Definition* d) {
  if (d == nullptr || is_system_definition(d)) return;
  DROPDEFAULTS(vq, d);
  if (nothing_else_open(vq)) {
    release_retired(vq);
    FREE(vq, d);
  } else {
    vq.retired.definitions.push_back(d);
  }
}

void discard_skip_record(Vq& vq, SecondaryFrame* r) {
  if (r == nullptr || r == &vq.dict.end_record) return;
  if (nothing_else_open(vq)) {
    release_retired(vq);
    FREE(vq, r);
  } else {
    vq.retired.skip_records.push_back(r);
  }
}

void release_retired(Vq& vq) {
  Retired& retired = vq.retired;
  // A retired definition may have got default values since (a call of it
  // that ended inside .MCSET.).
  for (Definition* d : retired.definitions) {
    DROPDEFAULTS(vq, d);
    FREE(vq, d);
  }
  for (SecondaryFrame* r : retired.skip_records) FREE(vq, r);
  retired.definitions.clear();
  retired.skip_records.clear();
}

}  // namespace vq
