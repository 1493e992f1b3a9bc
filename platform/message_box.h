// Message-box button sets, icons and answers, numbered as the game code passes them.
#pragma once
#include <cstdint>

namespace plat {

enum BoxFlags : uint32_t {
  kBoxOk = 0x00,
  kBoxOkCancel = 0x01,
  kBoxAbortRetryIgnore = 0x02,
  kBoxYesNoCancel = 0x03,
  kBoxYesNo = 0x04,
  kBoxRetryCancel = 0x05,
  kBoxButtonMask = 0x0F,
  kBoxIconStop = 0x10,
  kBoxIconQuestion = 0x20,
  kBoxIconExclamation = 0x30,
  kBoxIconInformation = 0x40,
  kBoxIconMask = 0xF0,
};

enum BoxAnswer : int32_t {
  kAnswerNone = 0,
  kAnswerOk = 1,
  kAnswerCancel = 2,
  kAnswerAbort = 3,
  kAnswerRetry = 4,
  kAnswerIgnore = 5,
  kAnswerYes = 6,
  kAnswerNo = 7,
};

// Fits a wished answer to the buttons a box has: yes<->ok, no<->cancel
// (retry<->yes in a Retry/Cancel box), and the box's first button when
// nothing fits.
int32_t FitAnswer(uint32_t flags, int32_t wished);

}  // namespace plat
