/*
 * Maps a wished answer to one that the box's buttons can give, with OK as the result for an
 * unknown button set.
 */
#include "platform/message_box.h"

namespace plat {

int32_t FitAnswer(uint32_t flags, int32_t wished) {
  // The mask drops the icon bits: flags 0x24 select the Yes/No set, where a wished OK comes back
  // as Yes.
  switch (flags & kBoxButtonMask) {
    case kBoxOk:
      return kAnswerOk;
    case kBoxOkCancel:
      if (wished == kAnswerOk || wished == kAnswerYes) return kAnswerOk;
      if (wished == kAnswerCancel || wished == kAnswerNo) return kAnswerCancel;
      return kAnswerOk;
    case kBoxYesNo:
      if (wished == kAnswerYes || wished == kAnswerOk) return kAnswerYes;
      if (wished == kAnswerNo || wished == kAnswerCancel) return kAnswerNo;
      return kAnswerYes;
    case kBoxYesNoCancel:
      if (wished == kAnswerYes || wished == kAnswerOk) return kAnswerYes;
      if (wished == kAnswerNo) return kAnswerNo;
      if (wished == kAnswerCancel) return kAnswerCancel;
      return kAnswerYes;
    case kBoxRetryCancel:
      if (wished == kAnswerCancel || wished == kAnswerNo) return kAnswerCancel;
      return kAnswerRetry;
    case kBoxAbortRetryIgnore:
      // Cancel and No have no counterpart here, so both fall to Abort.
      if (wished == kAnswerRetry || wished == kAnswerIgnore) return wished;
      return kAnswerAbort;
    default:
      return kAnswerOk;
  }
}

}  // namespace plat
