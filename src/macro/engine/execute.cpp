#include "macro/engine/execute.h"

#include "macro/base/report.h"
#include "macro/dictionary/clear.h"
#include "macro/dictionary/control.h"
#include "macro/dictionary/define.h"
#include "macro/dictionary/records.h"
#include "macro/dictionary/system.h"
#include "macro/engine/process.h"
#include "macro/vq.h"

namespace vq {

void EXECUTE(Vq& vq, Definition* d) {
  switch (d->flags & kCodeMask) {
    case kCodeDef:
      DEFINE(vq, 0);
      break;
    case kCodeDefs:
      DEFINE(vq, kNoRescanFlag);
      break;
    case kCodeLit:
      DEFSKIP(vq, kLiteralFlag);
      break;
    case kCodeCom:
      DEFSKIP(vq, 0);
      break;
    case kCodeNote:
      // The report shows the call's text, which is still in the buffer.
      REPORT(vq, Diagnostic::kNote);
      break;
    case kCodeOff:
      SWITCHOFF(vq);
      break;
    case kCodeOn:
      SWITCHON(vq);
      break;
    case kCodeUnd:
      UNDEFINE(vq);
      break;
    case kCodeAlt:
      ALTER(vq);
      break;
    case kCodeSet:
      // Its work was done by SET mode while its argument was scanned.
      break;
    case kCodeMark:
      MARK(vq);
      break;
    case kCodeChk:
      CHECK(vq);
      break;
    case kCodeClr:
      CLEAR(vq, false);
      break;
    case kCodeBrk:
      ABORTALL(vq);
      break;
    default:
      break;
  }
}

}  // namespace vq
