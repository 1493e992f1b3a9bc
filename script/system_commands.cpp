// KOLVEN's engine-state commands: the system settings (opcode 55), the jump
// on engine state (58) and the engine state read into a variable (75), over
// the logic the programs share (script/system_commands.h).
#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/keyboard_state.h"
#include "engine/message_window_service.h"
#include "engine/script_host.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "script/opcode_table.h"
#include "script/script_core.h"
#include "script/system_commands.h"

namespace engine {

namespace {

// The sound channel that kind 8 with value 0 stops when it turns skipping on.
constexpr int32_t kVoiceChannel = 32;

// "Sound" is a running channel manager.
bool HasSound(const ScriptCore& s) { return s.links().sound != nullptr; }
// Without a host link the device counts as closed.
bool HasMidi(const ScriptCore& s) { return s.links().host && s.links().host->IsMidiDeviceOpen(); }
// Switches are stored as exactly 0 or 1; query 1 of EngineStateHolds relies on it when it compares
// m_voiceOn with 1.
uint32_t Bit(bool b) { return b ? 1u : 0u; }

// The highest value kind s takes below 20.
uint8_t SettingLimit(uint8_t s) {
  switch (s) {
    case 0:
    case 1:
    case 8: return 2;
    case 14: return 3;
    // Both callers test for 20 and above first, so this default answers for lower kinds.
    default: return 1;
  }
}

// Kind 1: the message mode (0 voice, 1 text, 2 both).
void SetMessageMode(ScriptCore& s, EngineSettings& e, uint32_t v) {
  // SetMessageModeScheme clears the three allowed flags for scheme 2, so going on would switch
  // both text and voice off.
  if (e.m_messageModeScheme == 2) return;
  const bool sound = HasSound(s);
  const bool voice_allowed = e.m_voiceModeAllowed || e.m_textVoiceModeAllowed;
  const bool text_allowed = e.m_textModeAllowed || e.m_textVoiceModeAllowed;
  // Voice alone would be silent without sound. As value 2 the last branch turns the text on if it
  // is allowed and leaves the voice off.
  if (v == 0 && !sound) v = 2;
  if (v == 0) {
    e.m_textShown = 0;
    e.m_voiceOn = Bit(voice_allowed);
  } else if (v == 1) {
    e.m_textShown = Bit(text_allowed);
    e.m_voiceOn = 0;
  } else {
    e.m_textShown = Bit(text_allowed);
    e.m_voiceOn = Bit(sound && voice_allowed);
  }
}

// Opcode 55: u8 kind, u8 value. Always completes.
uint32_t CmdSystemSetting(ScriptCore& s, int32_t) { return RunSystemSetting(s, KolvenSystemRules()); }

// Opcode 58: u8 query, u8 value, u16 label.
uint32_t CmdJumpIfSystemState(ScriptCore& s, int32_t) { return RunJumpIfSystemState(s, KolvenSystemRules()); }

// Opcode 75: u16 variable, u8 query. Unknown queries change nothing.
uint32_t CmdGetSystemState(ScriptCore& s, int32_t) { return RunGetSystemState(s, KolvenSystemRules()); }

}  // namespace

// Kind 14 takes 3 but not 4; kind 20 takes 4 or anything else, and its limit is never looked up.
bool SystemSettingAllowed(uint8_t kind, uint32_t value) { return kind >= 20 || value <= SettingLimit(kind); }

const SystemCommandRules& KolvenSystemRules() {
  // Built once, on the first call; every caller shares the same constant object.
  static const SystemCommandRules rules = [] {
    SystemCommandRules r;
    for (size_t k = 0; k < SystemCommandRules::kKinds; ++k)
      r.limits[k] = k >= 20 ? SystemCommandRules::kAnyValue : SettingLimit(static_cast<uint8_t>(k));
    r.active.set();
    // RunGetSystemState answers 0 and 10 itself and passes the others to ReadSharedEngineState. A
    // bit set here without code to answer it would still leave the variable alone.
    for (size_t q : {0, 4, 5, 8, 9, 10, 11, 12, 16, 20}) r.queries.set(q);
    return r;
  }();
  return rules;
}

uint32_t RunSystemSetting(ScriptCore& s, const SystemCommandRules& rules) {
  // Both operands are read before any check, so a refused setting still consumes its bytes and the
  // next instruction is found.
  const uint8_t sub = s.ReadByte();
  const uint8_t v = s.ReadByte();
  s.EndWait();
  EngineContext* ctx = EngineContext::Current();
  // Kinds beyond the table take any value and act as the shared logic has them.
  const bool listed = sub < SystemCommandRules::kKinds;
  // `listed` must be tested before the tables are indexed, since they hold only kKinds entries. A
  // refusal returns the same 1 as a setting that was applied.
  if (s.m_stopped || !ctx || (listed && !rules.active[sub])) return 1;
  if (listed && rules.limits[sub] != SystemCommandRules::kAnyValue && v > rules.limits[sub]) return 1;
  switch (sub) {
    // With false, a language above 3 is treated like any other that is not 0: the text alone is
    // shown.
    case 0: SetMessageModeScheme(s, ctx->settings, v, ctx->language, false); break;
    case 16: s.SetAutoModeAllowed(v != 0); break;
    case 20:
      if (IScriptHost* host = s.links().host) host->SetTextPopupValue(v);
      break;
    // The result is dropped: kind 17 and kinds from 24 up come back false with nothing changed,
    // and the opcode completes all the same.
    default: ApplySharedSystemSetting(s, *ctx, sub, v); break;
  }
  return 1;
}

uint32_t RunJumpIfSystemState(ScriptCore& s, const SystemCommandRules& rules) {
  const uint8_t q = s.ReadByte();
  const uint8_t v = s.ReadByte();
  const uint16_t label = s.ReadWord();
  EngineContext* ctx = EngineContext::Current();
  // The order matters: the context is checked before EngineStateHolds uses it, and the range of q
  // before it indexes the bitset.
  if (s.m_stopped || !ctx || q >= SystemCommandRules::kQueries || !rules.jump_queries[q] ||
      !EngineStateHolds(s, *ctx, q, v))
    return Completed(s);
  s.JumpToLabel(label);
  return ContinueAtPc(s);
}

uint32_t RunGetSystemState(ScriptCore& s, const SystemCommandRules& rules) {
  const uint16_t var = s.ReadWord();
  const uint8_t q = s.ReadByte();
  EngineContext* ctx = EngineContext::Current();
  if (s.m_stopped || !ctx || q >= SystemCommandRules::kQueries || !rules.queries[q]) return Completed(s);
  int32_t value = 0;
  // Reaching the wait time exactly already counts, so equal times store 1.
  if (q == 0) {
    value = Bit(plat::TimeDiff(s.m_now, s.m_waitUntil) >= 0);
  } else if (q == 10) {
    value = Bit(KeyHeldNow(*ctx, plat::kVkControl));
  } else if (!ReadSharedEngineState(s, var, q, value)) {
    // Leaves before the Set below, so an unanswered query keeps the variable's old value instead
    // of storing 0.
    return Completed(s);
  }
  s.m_variables->Set(var, value);
  return Completed(s);
}

void SetMessageModeScheme(ScriptCore& s, EngineSettings& e, uint32_t v, uint32_t language,
                          bool keep_unknown_language) {
  // Only the offered modes change here; the text and voice switches stay as the player has them.
  if (v == 0) {
    e.m_textModeAllowed = e.m_voiceModeAllowed = e.m_textVoiceModeAllowed = 1;
  } else if (v == 1) {
    e.m_textModeAllowed = e.m_voiceModeAllowed = 1;
    e.m_textVoiceModeAllowed = 0;
    // The voice must be on already; this scheme never turns it on by itself.
    const bool audible = HasSound(s) && e.m_voiceOn != 0;
    if (!(audible && keep_unknown_language && language > 3)) {
      // Voice only where it can be heard and the text is Japanese.
      const bool voice = audible && language == 0;
      // Exactly one of the two ends up on. With sound, the voice on and language 2, `voice` is
      // false, giving text 1 and voice 0.
      e.m_textShown = Bit(!voice);
      e.m_voiceOn = Bit(voice);
    }
  } else {
    e.m_textModeAllowed = e.m_voiceModeAllowed = e.m_textVoiceModeAllowed = 0;
  }
  // Stored for later commands: kinds 1 and 3 and query 0 depend on it.
  e.m_messageModeScheme = static_cast<uint8_t>(v);
}

bool ApplySharedSystemSetting(ScriptCore& s, EngineContext& ctx, uint8_t kind, uint32_t v) {
  EngineSettings& e = ctx.settings;
  IScriptHost* host = s.links().host;
  const bool sound = HasSound(s);
  // The sense differs by kind: 2-7 and 9 enable with value 0, while 10, 15, 18, 19, 21 and 22
  // enable with a nonzero value.
  const bool zero = v == 0;
  switch (kind) {
    case 1: SetMessageMode(s, e, v); break;
    case 2: e.m_speedAdjustable = Bit(zero); break;
    case 3:
      // A voice that is off still gets its controls while the scheme is not 2, because the mode
      // can then still change. Kind 3 sets the test switch too, overwriting an earlier kind 6.
      e.m_voiceControlsEnabled = e.m_voiceTestEnabled =
          Bit(sound && zero && (e.m_voiceOn != 0 || e.m_messageModeScheme != 2));
      break;
    case 4: e.m_effectControlsEnabled = e.m_effectTestEnabled = Bit(sound && zero); break;
    // Unlike voice and effects, music can also play through MIDI, so either output is enough.
    case 5: e.m_musicControlsEnabled = Bit(zero && (sound || HasMidi(s))); break;
    // Narrows what kind 3 allowed: the test cannot be enabled while the voice controls are
    // disabled. Kind 7 does the same for effects after kind 4.
    case 6: e.m_voiceTestEnabled = Bit(e.m_voiceOn != 0 && zero && e.m_voiceControlsEnabled != 0); break;
    case 7: e.m_effectTestEnabled = Bit(e.m_effectsOn != 0 && zero && e.m_effectControlsEnabled != 0); break;
    case 8:
      // Value 1 ends skipping; 0 and 2 start it, and only 0 also cuts the voice that is playing.
      if (v == 1) {
        s.SetSkipping(0);
      } else {
        s.SetSkipping(1);
        if (v == 0 && s.links().sound) s.links().sound->StopChannel(kVoiceChannel, false);
      }
      break;
    case 9: e.m_spareSwitch = Bit(zero); break;
    case 10: e.m_clickCancelsSkip = Bit(!zero); break;
    // Accepted without effect, yet still reported as a shared kind.
    case 11: break;
    case 12: s.SetAutoMode(static_cast<uint8_t>(v)); break;
    case 13:
      // Query 13 uses the same pairing: value 0 stands for state 2, value 1 for state 1.
      if (host) host->Reactivate(zero ? 2 : 1);
      break;
    case 14: s.SetReadSkipFlags(static_cast<uint8_t>(v)); break;
    case 15:
      // The second right-click byte is the one that lets the player open the
      // backlog; the first (opcode 244's) is left alone.
      if (host) host->SetBacklogAllowed(!zero);
      break;
    case 18: e.m_scriptedLoadSave = static_cast<uint8_t>(Bit(!zero)); break;
    case 19: ctx.app.m_textLogEnabled = static_cast<uint8_t>(Bit(!zero)); break;
    case 21: e.m_rightClickEnabled = static_cast<uint8_t>(Bit(!zero)); break;
    case 22: ctx.app.m_lineToSaveTitle = static_cast<uint8_t>(Bit(!zero)); break;
    case 23: e.m_frameImageVariant = static_cast<uint8_t>(v); break;
    default: return false;
  }
  return true;
}

bool EngineStateHolds(ScriptCore& s, const EngineContext& ctx, uint8_t q, uint8_t v) {
  const EngineSettings& e = ctx.settings;
  const bool zero = v == 0;
  switch (q) {
    case 0: return e.m_messageModeScheme == v;
    case 1:
      // Text and voice both off match none of the three values.
      if (v == 0) return e.m_textShown == 0 && e.m_voiceOn == 1;
      if (v == 1) return e.m_textShown != 0 && e.m_voiceOn == 0;
      if (v == 2) return e.m_textShown != 0 && e.m_voiceOn != 0;
      return false;
    // Value 0 asks for enabled and any other for disabled, as in the settings: with the switch at
    // 1, value 0 gives true == true and holds, value 1 does not.
    case 2: return (e.m_speedAdjustable != 0) == zero;
    case 3: return (e.m_voiceControlsEnabled != 0) == zero;
    case 4: return (e.m_effectControlsEnabled != 0) == zero;
    case 5: return (e.m_musicControlsEnabled != 0) == zero;
    case 6: return (e.m_voiceTestEnabled != 0) == zero;
    case 7: return (e.m_effectTestEnabled != 0) == zero;
    case 8: return s.IsSkipping(false) == zero;
    case 9: return HasSound(s) == zero;
    case 10: return HasMidi(s) == zero;
    // The sense is reversed here and in query 15: a nonzero value asks for the state being on.
    case 11: return (e.m_fullScreen != 0) == !zero;
    case 12: return s.IsAutoMode() == zero;
    case 13: {
      // Without a host the state is 0, which matches neither value.
      const int32_t state = s.links().host ? s.links().host->GetMessageWindowsState() : 0;
      return zero ? state == 2 : state == 1;
    }
    case 14: return s.GetReadSkipFlags() == v;
    // Without a host this is false for both values, so a script cannot take a failed test as proof
    // of the opposite.
    case 15: return s.links().host && s.links().host->IsBacklogAllowed() == !zero;
    default: return false;
  }
}

bool ReadSharedEngineState(ScriptCore& s, uint16_t var, uint8_t q, int32_t& value) {
  const ScriptLinks& l = s.links();
  switch (q) {
    // The variable is both input and output: if it holds 3, channel 3 is looked up and the caller
    // then overwrites the 3 with 0 or 1. A script that polls must store the channel again.
    case 4: value = Bit(s.GetChannelState(s.m_variables->Get(var)) == 2); return true;
    case 5: value = Bit(s.m_voiceState == 0); return true;
    case 8: value = Bit(l.layers && l.layers->ScrollViewRightButtonUsed()); return true;
    case 9: value = Bit(l.layers && l.layers->IsGsfPlaying()); return true;
    // Stored as the number itself, not reduced to 0 or 1; a missing link reads as 0.
    case 11: value = l.save ? l.save->EffectSpeed() : 0; return true;
    case 12: value = Bit(l.save && l.save->ScenarioSwitch() != 0); return true;
    case 16: value = Bit(l.layers && l.layers->IsScrollViewSetUp()); return true;
    case 20: value = static_cast<int32_t>(l.messages ? l.messages->GetMessageWindowStatus() : 0); return true;
    default: return false;
  }
}

bool KeyHeldNow(const EngineContext& ctx, uint32_t vk) {
  // When present, the keyboard state decides even if it says the key is up; the platform is asked
  // only in its absence.
  if (ctx.keyboard) return ctx.keyboard->IsDown(vk);
  return ctx.platform && ctx.platform->KeyHeld(vk);
}

void AddSystemCommands(OpcodeTable& t) {
  t.Set(55, CmdSystemSetting).Set(58, CmdJumpIfSystemState).Set(75, CmdGetSystemState);
}

}  // namespace engine
