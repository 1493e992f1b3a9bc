// The script core as the message windows see it while they type: the end of
// the text's wait, the skip modes, the read marks in the second flag set,
// the variables and the save information.
#pragma once
#include "engine/message_window_host.h"

namespace engine {

class ScriptCore;

class ScriptMessageLink final : public IMessageScript {
 public:
  explicit ScriptMessageLink(ScriptCore& script) : s_(script) {}

  void EndTextWait() override;
  bool IsSkipping(bool strict) override;
  bool CanSkipMessage() override;
  uint8_t GetReadSkipFlags() override;
  void SetReadSkipFlags(uint8_t bits) override;
  void SetSaveTitle(const char* text) override;
  void SetSaveText(const char* text) override;
  void SetCanAdvance(bool can) override;
  int32_t GetVariable(int32_t i) override;
  void SetVariable(int32_t i, int32_t value) override;
  int32_t EvalValue(uint32_t operand) override;
  bool IsMessageRead(int32_t n) override;
  void MarkMessageRead(int32_t n) override;

 private:
  ScriptCore& s_;
};

}  // namespace engine
