// The commands of the message windows, the popups, the volumes, the text log
// and the read marks. They act through the layer manager's forwarders (the
// message-window service) and the popups' interface; a missing object makes
// the command do nothing more than read its operands. A text command hands
// its wait to the window, which ends it when the text is typed.
#include <algorithm>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/message_window_service.h"
#include "engine/script_popups.h"
#include "engine/text_helpers.h"
#include "engine/window_services.h"
#include "platform/message_box.h"
#include "script/opcode_table.h"
#include "script/script_core.h"
#include "script/sound_rules.h"

namespace engine {

namespace {

constexpr int32_t kTextPopups = 5;

IMessageWindowService* Windows(ScriptCore& s) { return s.links().messages; }
IScriptPopups* Popups(ScriptCore& s) { return s.links().popups; }

const char* Named(const char* name) { return *name ? name : nullptr; }

// The effect speed of the save file's header (percent; 100 without it). The
// script's own link to the header comes first: a program whose panels have
// no game link of their own still slides its windows at its speed.
int32_t EffectSpeed(ScriptCore& s) {
  if (ISaveFile* save = s.links().save) return std::clamp<int32_t>(save->EffectSpeed(), 0, 100);
  EngineContext* ctx = EngineContext::Current();
  IPanelGame* game = ctx ? ctx->windows.game : nullptr;
  return std::clamp(game ? game->EffectSpeed() : 100, 0, 100);
}

bool SkipRuns(const ScriptCore& s) { return s.IsSkipping(false) || (s.GetReadSkipFlags() & 2); }

// A failed popup load stops the script at the next step.
uint32_t CompletedOrStopped(ScriptCore& s, bool ok) {
  if (!ok) s.m_stopped = 1;
  return Completed(s);
}

// ---- Popups -------------------------------------------------------------------

// Op 16: u8 popup, values x, y, w, h, u8 flags.
uint32_t CmdPlacePopup(ScriptCore& s, int32_t) {
  const int32_t popup = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  const uint8_t flags = s.ReadByte();
  if (IScriptPopups* p = Popups(s)) {
    p->SetDraggable(popup, (flags & 1) != 0);
    if (flags & 2) {
      p->SetPosition(popup, x, y);
      if (!(flags & 8)) p->MoveTo(popup, x, y);
    }
    if (flags & 4) p->Resize(popup, w, h);
  }
  return Completed(s);
}

// The operands of ops 17 and 18: u8 popup, u8, name.
struct PopupName {
  int32_t popup = 0;
  uint8_t value = 0;
  char name[14] = {};
};
PopupName ReadPopupName(ScriptCore& s) {
  PopupName p;
  p.popup = s.ReadByte();
  p.value = s.ReadByte();
  s.ReadName(p.name);
  return p;
}

// Op 17: u8 popup, u8 framed, name.
uint32_t CmdLoadPopupSkin(ScriptCore& s, int32_t) {
  const PopupName a = ReadPopupName(s);
  IScriptPopups* p = Popups(s);
  return CompletedOrStopped(s, !p || p->LoadSkin(a.popup, a.value, a.name));
}

// Op 18: u8 popup, u8 cell size, name.
uint32_t CmdSetPopupItemImage(ScriptCore& s, int32_t) {
  const PopupName a = ReadPopupName(s);
  IScriptPopups* p = Popups(s);
  return CompletedOrStopped(s, !p || p->SetItemImage(a.popup, a.name, a.value));
}

// Op 20: u8 popup, u8 item, values row, x, y.
uint32_t CmdSetPopupItem(ScriptCore& s, int32_t) {
  const int32_t popup = s.ReadByte();
  const int32_t item = s.ReadByte();
  const int32_t row = s.ReadValue(), x = s.ReadValue(), y = s.ReadValue();
  IScriptPopups* p = Popups(s);
  if (p && item < 32) p->SetItem(popup, item, row, x, y);
  return Completed(s);
}

// Ops 34 to 36 reach the text popups alone: another number is read and ignored.
IScriptPopups* TextPopups(ScriptCore& s, int32_t popup) { return popup < kTextPopups ? Popups(s) : nullptr; }

// Op 34: u8 popup, name.
uint32_t CmdSetWaitMarkImage(ScriptCore& s, int32_t) {
  const int32_t popup = s.ReadByte();
  char name[14];
  s.ReadName(name);
  IScriptPopups* p = TextPopups(s, popup);
  return CompletedOrStopped(s, !p || p->SetWaitMarkImage(popup, name));
}

// Op 35: u8 popup, values x, y, u8 flag.
uint32_t CmdSetWaitMarkPosition(ScriptCore& s, int32_t) {
  const int32_t popup = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue();
  const uint8_t flag = s.ReadByte();
  if (IScriptPopups* p = TextPopups(s, popup)) {
    if (flag) p->SetWaitMarkPosition(popup, x, y, flag);
    else p->ClearWaitMark(popup);
  }
  return Completed(s);
}

// Op 36: u8 popup, u8 count (two slots of 256 bytes per count).
uint32_t CmdSetPopupStringSlots(ScriptCore& s, int32_t) {
  const int32_t popup = s.ReadByte();
  const int32_t count = s.ReadByte();
  IScriptPopups* p = TextPopups(s, popup);
  return CompletedOrStopped(s, !p || p->SetStringSlots(popup, 2 * count));
}

// ---- Message windows ----------------------------------------------------------

// Op 32: u8 window, values x, y and two more, u8.
uint32_t CmdMoveWindow(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue();
  s.ReadValue();
  s.ReadValue();
  s.ReadByte();
  if (IMessageWindowService* m = Windows(s)) m->MoveMessageWindow(window, x, y);
  return Completed(s);
}

// Op 33: u8 window, u8, long name frame, then in groups while bytes are left:
// buttons and hit mask; indicator; two more names (which KOLVEN's windows
// do not use).
uint32_t CmdLoadWindowImages(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  s.ReadByte();
  char names[6][29] = {};
  s.ReadLongName(names[0]);
  if (s.InstructionBytesLeft()) {
    s.ReadLongName(names[1]);
    s.ReadLongName(names[2]);
  }
  for (int32_t n = 3; n < 6; ++n)
    if (s.InstructionBytesLeft()) s.ReadLongName(names[n]);
  if (IMessageWindowService* m = Windows(s)) {
    const char* const given[6] = {Named(names[0]), Named(names[1]), Named(names[2]),
                                  Named(names[3]), Named(names[4]), Named(names[5])};
    m->LoadMessageWindowImageSet(window, given);
  }
  return Completed(s);
}

// Op 37: u8 window, u8 slot, the rest: the text.
uint32_t CmdSetWindowString(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t slot = s.ReadByte();
  const uint32_t left = s.InstructionBytesLeft();
  const char* text = reinterpret_cast<const char*>(s.m_code.data() + s.m_pc);
  // The slot keeps the text up to its terminator, at most 255 bytes.
  const int32_t length = static_cast<int32_t>(strnlen(text, std::min<uint32_t>(left, 255)));
  if (IMessageWindowService* m = Windows(s)) m->SetMessageWindowString(window, slot, text, length);
  return Completed(s);
}

// Op 38: u8 window, value switch. The window's delay is the configured
// speed doubled; `as_set` 1 passes it unchanged (TRENK2's windows count it so).
uint32_t CmdSetTextSpeed(ScriptCore& s, int32_t as_set) {
  const int32_t window = s.ReadByte();
  const int32_t on = s.ReadValue();
  EngineContext* ctx = EngineContext::Current();
  const int32_t delay = on && ctx ? ctx->settings.m_messageSpeed * (as_set ? 1 : 2) : 0;
  s.m_useTextSpeed = on ? 1 : 0;
  if (IMessageWindowService* m = Windows(s)) m->SetMessageWindowTextSpeed(window, delay);
  return Completed(s);
}

// Op 39: u8 window, value size.
uint32_t CmdSetFontSize(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t size = s.ReadValue();
  if (IMessageWindowService* m = Windows(s)) m->SetMessageWindowFontSize(window, size);
  return Completed(s);
}

// Op 40: u8 window, u8 bits (bold, italic, shadow).
uint32_t CmdSetFontStyle(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const uint8_t bits = s.ReadByte();
  if (IMessageWindowService* m = Windows(s)) m->SetMessageWindowFontStyle(window, bits);
  return Completed(s);
}

// Op 41: u8 window. It slides in unless a skip runs; `at_once` 1 opens it
// without a slide in any case.
uint32_t CmdOpenWindow(ScriptCore& s, int32_t at_once) {
  const int32_t window = s.ReadByte();
  if (IMessageWindowService* m = Windows(s)) {
    if (at_once || SkipRuns(s)) m->OpenMessageWindow(window);
    else m->OpenMessageWindowWithSlide(window, (100 - EffectSpeed(s)) * 2);
  }
  s.m_cancelWait = 0;
  return Completed(s);
}

// Op 42: u8 window. It slides out unless a skip runs; `at_once` 1 closes it
// without a slide in any case.
uint32_t CmdCloseWindow(ScriptCore& s, int32_t at_once) {
  const int32_t window = s.ReadByte();
  if (IMessageWindowService* m = Windows(s)) {
    if (at_once || SkipRuns(s)) m->CloseMessageWindow(window);
    else m->CloseMessageWindowWithSlide(window, (100 - EffectSpeed(s)) * 2);
  }
  s.m_choiceWindow = -1;
  return Completed(s);
}

// Ops 43 and 44: u8 window, then the text stream (the instruction's rest
// without its last byte). The window ends the wait; arg 1 marks op 44, which
// shows nothing in voice-only mode.
uint32_t CmdShowText(ScriptCore& s, int32_t voice_aware) {
  const uint32_t header = s.m_pc - s.m_instrStart;
  const int32_t window = s.ReadByte();
  const int64_t length = static_cast<int64_t>(s.m_instrLength) - header - 2;
  IMessageWindowService* m = Windows(s);
  EngineContext* ctx = EngineContext::Current();
  const bool voice_only = voice_aware && ctx && ctx->settings.m_voiceOn && !ctx->settings.m_textShown;
  // A window that does not exist would never end the wait.
  if (!m || voice_only || !NamesMessageWindow(*m, window) || length < 0 || s.m_pc + length > s.m_codeSize)
    return Completed(s);
  m->ShowMessageText(window, s.m_code.data() + s.m_pc, static_cast<int32_t>(length));
  return 1;
}

// Op 45: value window: slides it out.
uint32_t CmdHideWindow(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadValue();
  if (IMessageWindowService* m = Windows(s)) m->HideMessageWindow(window, true);
  return Completed(s);
}

// Op 46: value window: windows 0 to 4 slide back.
uint32_t CmdShowWindow(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadValue();
  IMessageWindowService* m = Windows(s);
  if (m && window >= 0 && window < 5) m->HideMessageWindow(window, false);
  return Completed(s);
}

// ---- Volumes ------------------------------------------------------------------

// Op 159: u8 kind, value percent (clamped to 0..100): the category's
// master, and the volumes of its playing channels applied again through the
// script's sound manager, so they change at once (a program without the
// panels' sound side has them too).
uint32_t CmdSetMasterVolume(ScriptCore& s, int32_t) {
  const uint8_t kind = s.ReadByte();
  const uint8_t percent = static_cast<uint8_t>(std::clamp(s.ReadValue(), 0, 100));
  sound_rules::Sound snd(s);
  if (!snd.ctx) return Completed(s);
  EngineSettings& st = snd.ctx->settings;
  ISoundManager* manager = snd.manager;
  switch (kind) {
    case 0:
      st.m_voiceMasterPercent = percent;
      if (manager) manager->SetChannelVolume(sound_rules::kVoice, st.m_voiceVolume);
      break;
    case 1:
      st.m_musicMasterPercent = percent;
      if (s.GetMusicKind() == 1) {
        snd.SetMixer(1, st.m_musicVolume);
      } else if (s.GetMusicKind() == 2) {
        if (snd.system) snd.SetMixer(1, st.m_musicVolume);
        if (manager) manager->SetChannelVolume(sound_rules::kMusic, st.m_musicVolume);
      } else if (const int32_t line = s.SoundHooks().OtherMusicLine(s); line >= 0) {
        snd.SetMixer(line, st.m_musicVolume);
      }
      break;
    case 2:
      st.m_effectMasterPercent = percent;
      if (manager)
        for (int32_t ch = 0; ch < sound_rules::kEffectChannels; ++ch) manager->SetChannelVolume(ch, st.m_effectVolume);
      break;
    default: break;
  }
  return Completed(s);
}

// ---- Text log and read marks --------------------------------------------------------

// Op 160.
uint32_t CmdClearTextLog(ScriptCore& s, int32_t) {
  if (IMessageWindowService* m = Windows(s)) m->ClearTextLog();
  return Completed(s);
}

// Ops 161, 162, 166 and 174: operands read without a visible effect; the
// argument gives their bytes.
uint32_t CmdSkipBytes(ScriptCore& s, int32_t bytes) {
  for (int32_t i = 0; i < bytes; ++i) s.ReadByte();
  return Completed(s);
}

// Op 174: u8 window, values left, top, right, bottom: the log's area, which
// nothing draws by.
uint32_t CmdSkipWindowRect(ScriptCore& s, int32_t) {
  s.ReadByte();
  plat::Rect area;
  area.left = s.ReadValue();
  area.top = s.ReadValue();
  area.right = s.ReadValue();
  area.bottom = s.ReadValue();
  if (IMessageWindowService* m = Windows(s)) m->SetMessageWindowLogArea(area);
  return Completed(s);
}

// Op 163: int message. The read state of the message goes into bit 0 of the
// read-skip bits, so read-text skip passes the messages read before and
// stops at the first that is not.
uint32_t CmdNoteReadMark(ScriptCore& s, int32_t) {
  const uint32_t n = static_cast<uint32_t>(s.ReadInt());
  if (s.m_readMarks && !s.m_markPending) {
    const bool read = s.m_readMarks->Test(n) != 0;
    s.m_markPending = 1;
    s.m_markedMessage = n;
    const uint8_t bits = s.GetReadSkipFlags();
    s.SetReadSkipFlags(read ? static_cast<uint8_t>(bits | 1) : static_cast<uint8_t>(bits & ~1u));
    if (read) s.SetSkipping(0);
  }
  return Completed(s);
}

// Op 164.
uint32_t CmdStoreReadMark(ScriptCore& s, int32_t) {
  if (s.m_readMarks && s.m_markPending) {
    s.m_markPending = 0;
    s.m_readMarks->Set(s.m_markedMessage, true);
  }
  return Completed(s);
}

// Op 165: int count of the messages' read flags. The marks of earlier runs
// come back from the save file; a file without them (the first run) or one
// that cannot be read leaves them all unread.
uint32_t CmdAllocateReadFlags(ScriptCore& s, int32_t) {
  const int32_t n = s.ReadInt();
  if (s.m_globalFlags && n >= 0 && n < INT32_MAX && s.m_globalFlags->Resize(n + 1)) {
    s.LoadGlobalFlags();
    if (s.m_stopped) return Completed(s);
    s.m_globalFlagsReady = 1;
    return Completed(s);
  }
  s.StopWithMessage(Sjis("メッセージフラグの確保に失敗しました。"));
  return Completed(s);
}

// Op 167: u16 variable, value message.
uint32_t CmdReadState(ScriptCore& s, int32_t) {
  const uint16_t variable = s.ReadWord();
  const int32_t message = s.ReadValue();
  uint8_t r = s.m_globalFlags && s.m_globalFlags->TestBit(message) ? 1 : 0;
  if (s.GetReadSkipFlags() & 2) r |= 2;
  s.SetReadSkipFlags(r);
  s.SetVariable(variable, r);
  return Completed(s);
}

// ---- Face position and text area ----------------------------------------------------

// Op 173: values window, x, y.
uint32_t CmdSetFacePosition(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadValue();
  const int32_t x = s.ReadValue(), y = s.ReadValue();
  if (IMessageWindowService* m = Windows(s)) m->SetMessageWindowFacePosition(window, x, y);
  return Completed(s);
}

// Op 175: u8 window, values x, y, w, h, kept on the screen.
uint32_t CmdSetTextArea(ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t x = s.ReadValue(), y = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  const int32_t left = std::min(x, 640), top = std::min(y, 480);
  const int32_t right = static_cast<int32_t>(std::min<int64_t>(int64_t{left} + std::max(w, 0), 640));
  const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{top} + std::max(h, 0), 480));
  if (IMessageWindowService* m = Windows(s)) m->SetMessageTextArea(window, left, top, right, bottom);
  return Completed(s);
}

}  // namespace

void AddMessageCommands(OpcodeTable& t) {
  t.Set(16, CmdPlacePopup).Set(17, CmdLoadPopupSkin).Set(18, CmdSetPopupItemImage).Set(20, CmdSetPopupItem);
  t.Set(32, CmdMoveWindow).Set(33, CmdLoadWindowImages);
  t.Set(34, CmdSetWaitMarkImage).Set(35, CmdSetWaitMarkPosition).Set(36, CmdSetPopupStringSlots);
  t.Set(37, CmdSetWindowString).Set(38, CmdSetTextSpeed).Set(39, CmdSetFontSize).Set(40, CmdSetFontStyle);
  t.Set(41, CmdOpenWindow).Set(42, CmdCloseWindow).Set(43, CmdShowText, 0).Set(44, CmdShowText, 1);
  t.Set(45, CmdHideWindow).Set(46, CmdShowWindow);
  t.Set(159, CmdSetMasterVolume).Set(160, CmdClearTextLog);
  t.Set(161, CmdSkipBytes, 6).Set(162, CmdSkipBytes, 13).Set(166, CmdSkipBytes, 5);
  t.Set(163, CmdNoteReadMark).Set(164, CmdStoreReadMark).Set(165, CmdAllocateReadFlags).Set(167, CmdReadState);
  t.Set(173, CmdSetFacePosition).Set(174, CmdSkipWindowRect).Set(175, CmdSetTextArea);
}

}  // namespace engine
