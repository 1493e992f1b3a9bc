// The script's click areas, choice layouts and cursor commands (opcodes
// 128-140 and 142). Operands are read here; the main window's click-area
// object carries them out. Area and link numbers are reduced modulo 64 with
// the sign of the value, so a negative link stays "none".
#include <array>
#include <optional>

#include "engine/click_area_service.h"
#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr int32_t kAreas = 64;
constexpr int32_t kSystemCursorSlots = 14;

IClickAreaService* Areas(ScriptCore& s) { return s.links().areas; }

// Four value operands: left, top, right, bottom.
plat::Rect ReadRect(ScriptCore& s) {
  plat::Rect r;
  r.left = s.ReadValue();
  r.top = s.ReadValue();
  r.right = s.ReadValue();
  r.bottom = s.ReadValue();
  return r;
}

// Opcode 128: u8 slot, name.
uint32_t CmdLoadCursor(ScriptCore& s, int32_t) {
  uint8_t slot = s.ReadByte();
  char name[14];
  s.ReadName(name);
  if (IClickAreaService* a = Areas(s)) a->LoadCursorFile(slot, name);
  return Completed(s);
}

// Opcode 129: u8 n.
uint32_t CmdSelectCursor(ScriptCore& s, int32_t) {
  uint8_t n = s.ReadByte();
  if (IClickAreaService* a = Areas(s)) a->SetDefaultCursor(n);
  return Completed(s);
}

// Opcode 130: val left, top, right, bottom; all zero frees the confinement.
uint32_t CmdClipCursor(ScriptCore& s, int32_t) {
  const plat::Rect r = ReadRect(s);
  if (IClickAreaService* a = Areas(s)) {
    bool none = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
    a->SetCursorClip(none ? std::nullopt : std::optional<plat::Rect>(r));
  }
  return Completed(s);
}

// Opcode 131: val x, y.
uint32_t CmdMoveCursor(ScriptCore& s, int32_t) {
  int32_t x = s.ReadValue();
  int32_t y = s.ReadValue();
  if (IClickAreaService* a = Areas(s)) a->MoveCursor(x, y);
  return Completed(s);
}

// Opcode 132: u8 i, val left, top, right, bottom, u8 kind, u16 number, u8 red, green, blue.
uint32_t CmdDefineArea(ScriptCore& s, int32_t) {
  uint8_t i = s.ReadByte();
  const plat::Rect r = ReadRect(s);
  uint8_t kind = s.ReadByte();
  uint16_t number = s.ReadWord();
  uint8_t red = s.ReadByte();
  uint8_t green = s.ReadByte();
  uint8_t blue = s.ReadByte();
  if (IClickAreaService* a = Areas(s)) a->DefineArea(i % kAreas, r, kind, number, red, green, blue);
  return Completed(s);
}

// Opcode 133: u16 area variable, u16 button variable, u8 count, u8 mode.
// Mode 2 waits (the instruction stays pending until the click); otherwise
// the input is read once.
uint32_t CmdAreaWait(ScriptCore& s, int32_t) {
  uint16_t area_var = s.ReadWord();
  uint16_t button_var = s.ReadWord();
  uint8_t count = s.ReadByte();
  uint8_t mode = s.ReadByte();
  IClickAreaService* a = Areas(s);
  const bool right = (mode & 1) != 0;
  const bool click = (mode & 4) != 0;
  if ((mode & 2) && a) {
    a->StartClickAreaWait(area_var, button_var, count, right, click);
    return 1;
  }
  if (a) a->PollClickAreas(area_var, button_var, count, right, click);
  return Completed(s);
}

// Opcode 134.
uint32_t CmdResetClickLatches(ScriptCore& s, int32_t) {
  if (IClickAreaService* a = Areas(s)) a->ResetClickLatches();
  return Completed(s);
}

// Opcode 135 does nothing.
uint32_t CmdNothing(ScriptCore& s, int32_t) { return Completed(s); }

// Opcode 136: u8 i, val x 8.
uint32_t CmdAreaLinks(ScriptCore& s, int32_t) {
  uint8_t i = s.ReadByte();
  std::array<int32_t, 8> links{};
  for (int32_t& l : links) l = s.ReadValue() % kAreas;
  if (IClickAreaService* a = Areas(s)) a->SetAreaLinks(i % kAreas, links);
  return Completed(s);
}

// Opcode 137: val n.
uint32_t CmdSelectArea(ScriptCore& s, int32_t) {
  int32_t n = s.ReadValue() % kAreas;
  if (IClickAreaService* a = Areas(s)) a->SelectArea(n);
  return Completed(s);
}

// Opcode 138: long name, val x, val y.
uint32_t CmdLoadChoiceLayout(ScriptCore& s, int32_t) {
  char name[29];
  s.ReadLongName(name);
  int32_t x = s.ReadValue();
  int32_t y = s.ReadValue();
  IClickAreaService* a = Areas(s);
  if (a && !a->LoadChoiceLayout(name, x, y)) {
    EngineContext* ctx = EngineContext::Current();
    if (ctx && ctx->host)
      ctx->host->ShowMessageWithCaption(Sjis("選択レイアウト画像ロード失敗"), ctx->app.m_titleText, 0);
  }
  return Completed(s);
}

// Opcode 139.
uint32_t CmdFreeChoiceLayout(ScriptCore& s, int32_t) {
  if (IClickAreaService* a = Areas(s)) a->FreeChoiceLayout();
  return Completed(s);
}

// Opcode 140: val layer, x, y, w, h, startX, startY, mark, skipEmpty.
uint32_t CmdMarkChoiceLayout(ScriptCore& s, int32_t) {
  std::array<int32_t, 9> v{};
  for (int32_t& x : v) x = s.ReadValue();
  if (IClickAreaService* a = Areas(s)) a->MarkChoiceLayout(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8] != 0);
  return Completed(s);
}

// Opcode 142: val n; variable n = the cursor number on screen.
uint32_t CmdReadCursor(ScriptCore& s, int32_t) {
  int32_t n = s.ReadValue();
  IClickAreaService* a = Areas(s);
  s.SetVariable(n, (a ? a->CurrentCursorSlot() : -1) - kSystemCursorSlots);
  return Completed(s);
}

}  // namespace

void AddAreaCommands(OpcodeTable& t) {
  t.Set(128, CmdLoadCursor)
      .Set(129, CmdSelectCursor)
      .Set(130, CmdClipCursor)
      .Set(131, CmdMoveCursor)
      .Set(132, CmdDefineArea)
      .Set(133, CmdAreaWait)
      .Set(134, CmdResetClickLatches)
      .Set(135, CmdNothing)
      .Set(136, CmdAreaLinks)
      .Set(137, CmdSelectArea)
      .Set(138, CmdLoadChoiceLayout)
      .Set(139, CmdFreeChoiceLayout)
      .Set(140, CmdMarkChoiceLayout)
      .Set(142, CmdReadCursor);
}

}  // namespace engine
