/*
 * Runs opcode 239, which takes a sub-command byte and its operands from the script and applies
 * them to the save slots. The branches read their operands before they test m_stopped or the
 * container, so the reads happen even when nothing can be done; keep that order. Outcomes reach
 * the player as message boxes and the script as variables or flags.
 */
#include "games/dorva/script/slot_commands.h"

#include <optional>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_links.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "games/dorva/script/container_commands.h"
#include "games/dorva/script/container_slots.h"
#include "platform/byte_order.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "script/flag_set.h"
#include "script/opcode_table.h"
#include "script/script_core.h"
#include "script/slot_values.h"
#include "script/variable_set.h"

namespace dorva {

namespace {

void ShowError(const char* utf8) { engine::ShowEngineMessage(engine::Sjis(utf8), plat::kBoxIconStop); }

// Prefers the clock of the current engine context's platform, and takes plat's own when there is
// no context or it has no platform.
plat::SystemTime Now() {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  return ctx && ctx->platform ? ctx->platform->LocalTime() : plat::LocalTimeNow();
}

// The visible screen at the slots' thumbnail size; empty when none can be made.
std::vector<uint8_t> Thumbnail(engine::ScriptCore& s, int32_t layer) {
  // Sized before the call, since MakeThumbnail gets a bare pointer. An empty result does not stop
  // SaveSlot: the save is still attempted with it.
  std::vector<uint8_t> pixels(kSlotPixelBytes);
  if (!s.links().layers || !s.links().layers->MakeThumbnail(layer, kSlotThumbWidth, kSlotThumbHeight, pixels.data()))
    return {};
  return pixels;
}

void SaveSlot(engine::ScriptCore& s, const CContainerSlots& slots, int32_t slot, int32_t layer) {
  // Another slot writes nothing.
  if (slot < 0 || slot >= kContainerSlots) return;
  if (!slots.SaveSlot(s, slot, Now(), Thumbnail(s, layer))) ShowError("セーブに失敗しました。");
}

void LoadSlot(engine::ScriptCore& s, const CContainerSlots& slots, int32_t slot) {
  // Both failures return after their message, so "LOAD" runs only once the slot's contents have
  // been loaded.
  switch (slots.LoadSlot(s, slot)) {
    case SlotLoad::kUnused: ShowError("セーブデータがありません。"); return;
    case SlotLoad::kFailed: ShowError("セーブデータの読み込みに失敗しました。"); return;
    case SlotLoad::kLoaded: s.LoadScenario("LOAD"); return;
  }
}

// The first byte picks the form: 3 stores the newest slot's number, 2 reports which slots of a
// range are used, 0 and 1 copy values out of a slot.
void CopyFromSlot(engine::ScriptCore& s, const CContainerSlots* slots) {
  const uint8_t k = s.ReadByte();
  if (k == 3) {
    const int32_t var = s.ReadValue();
    if (!s.m_stopped && slots) s.m_variables->Set(var, slots->FindNewestSlot());
    return;
  }
  if (k == 2) {
    const int32_t first = s.ReadValue();
    const int32_t first_slot = s.ReadValue();
    const int32_t count = s.ReadValue();
    const int32_t target = s.ReadValue();
    if (s.m_stopped || !slots) return;
    for (int32_t j = 0; j < count; ++j) {
      // The sums are 64-bit so that a large start plus j cannot overflow. With first_slot 28 and
      // count 5, slots 28 and 29 are reported and j = 2 gives 30, which ends the loop. A negative
      // slot is reported as 0 and the loop goes on.
      const int64_t slot = static_cast<int64_t>(first_slot) + j;
      const int64_t at = static_cast<int64_t>(first) + j;
      if (slot >= kContainerSlots || at > INT32_MAX) break;
      const int32_t used = slot >= 0 && slots->IsSlotUsed(static_cast<int32_t>(slot)) ? 1 : 0;
      if (target == 0)
        s.m_flags->SetBit(static_cast<int32_t>(at), used);
      else
        s.m_variables->Set(static_cast<int32_t>(at), used);
    }
    return;
  }
  if (k > 1) return;
  const int32_t dest = s.ReadValue();
  const int32_t slot = s.ReadValue();
  const int32_t source = s.ReadValue();
  const int32_t count = s.ReadValue();
  // Only form 0 carries this fifth operand; form 1 works with a fixed 1.
  const int32_t target = k == 0 ? s.ReadValue() : 1;
  if (s.m_stopped || !slots) return;
  SlotContents c;
  // An unused or unreadable slot copies nothing.
  if (slots->ReadSlot(s, slot, c) != SlotLoad::kLoaded) return;
  engine::CopySlotValues(s, k, dest, source, count, target, c.flags, c.variables);
}

}  // namespace

uint32_t CmdSaveLoad(engine::ScriptCore& s, int32_t) {
  const uint8_t sub = s.ReadByte();
  IContainerScript* c = ContainerScript(s);
  const CContainerSlots* slots = nullptr;
  std::optional<CContainerSlots> own;
  // The optional keeps the slots object alive until the function returns, as slots points into it.
  // A null slots stands for a context without a container.
  if (c) slots = &own.emplace(c->Container());
  switch (sub) {
    case 1: {
      const int32_t slot = s.ReadValue();
      const int32_t layer = s.ReadValue();
      if (!s.m_stopped && slots) SaveSlot(s, *slots, slot, layer);
      break;
    }
    case 2: {
      const int32_t slot = s.ReadValue();
      if (!s.m_stopped && slots) LoadSlot(s, *slots, slot);
      break;
    }
    case 3:
      CopyFromSlot(s, slots);
      break;
    case 4: {
      const int32_t slot = s.ReadValue();
      int32_t vars[6];
      for (int32_t& v : vars) v = s.ReadValue();
      plat::SystemTime t;
      if (s.m_stopped || !slots) break;
      // A slot whose time cannot be read leaves all six variables as they were.
      if (slot == -1)
        t = Now();
      else if (!slots->ReadSlotTime(slot, t))
        break;
      const int32_t values[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
      for (size_t i = 0; i < 6; ++i) s.m_variables->Set(vars[i], values[i]);
      break;
    }
    default:
      break;
  }
  return engine::Completed(s);
}

}  // namespace dorva
