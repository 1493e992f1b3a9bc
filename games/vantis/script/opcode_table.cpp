// VANTIS's table and its own commands: the window anchors (41, 46, 47), the
// system option (55) and the jump on engine state (58) by VANTIS's rules,
// the colour fade (85), the commands that only end the wait, the sound
// commands (games/vantis/script/sound_commands.cpp) and the movie command.
#include "games/vantis/script/opcode_table.h"

#include "engine/engine_context.h"
#include "engine/message_window_service.h"
#include "engine/script_graphics.h"
#include "games/sorbe/script/opcode_table.h"
#include "games/vantis/script/script_context.h"
#include "games/vantis/script/sound_commands.h"
#include "games/vantis/script/window_anchors.h"
#include "script/movie_file.h"
#include "script/script_core.h"
#include "engine/engine_objects.h"
#include "engine/idle_services.h"
#include "engine/script_links.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace vantis {

namespace {

CWindowAnchors* Anchors(engine::ScriptCore& s) {
  CScriptContext* c = VantisContext(s);
  return c ? c->m_anchors : nullptr;
}

void PlaceByAnchor(engine::ScriptCore& s, int32_t window) {
  if (CWindowAnchors* a = Anchors(s); a && window >= 0 && window < CWindowAnchors::kTextWindows)
    a->PlaceByAnchor(window);
}

// Op 41: u8 window: SORBE's open, then the window placed by its anchor.
uint32_t CmdOpenTextWindow(engine::ScriptCore& s, int32_t) {
  // The window byte is the first operand; SORBE's command reads it again.
  const uint32_t at = s.m_pc;
  const int32_t window = s.ReadByte();
  s.m_pc = at;
  const engine::OpcodeEntry& sorbe = sorbe::SorbeOpcodeTable()[41];
  const uint32_t r = sorbe.handler(s, sorbe.arg);
  if (!s.m_stopped) PlaceByAnchor(s, window);
  return r;
}

// Op 46: value window: text windows 0-4 shown again, as SORBE's (the shared
// command), then placed by their anchors. The operand is read once here: a
// random value would come out differently when read twice.
uint32_t CmdShowTextWindow(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadValue();
  if (s.m_stopped || window < 0 || window >= CWindowAnchors::kTextWindows) return engine::Completed(s);
  if (engine::IMessageWindowService* m = s.links().messages) m->HideMessageWindow(window, false);
  PlaceByAnchor(s, window);
  return engine::Completed(s);
}

// Op 47: u8 window, i8 anchor.
uint32_t CmdSetAnchor(engine::ScriptCore& s, int32_t) {
  const int32_t window = s.ReadByte();
  const int32_t anchor = static_cast<int8_t>(s.ReadByte());
  if (CWindowAnchors* a = Anchors(s); a && !s.m_stopped) a->SetAnchor(window, anchor);
  return engine::Completed(s);
}

uint32_t CmdSystemSetting(engine::ScriptCore& s, int32_t) { return engine::RunSystemSetting(s, VantisSystemRules()); }

uint32_t CmdJumpIfSystemState(engine::ScriptCore& s, int32_t) {
  return engine::RunJumpIfSystemState(s, VantisSystemRules());
}

// Op 85: value ms, bytes red, green, blue: the visible layer filled with
// the colour at once for 0 ms, else faded to it; the music plays on and no
// worker runs beside the fade.
uint32_t CmdFadeToColor(engine::ScriptCore& s, int32_t) {
  const int32_t ms = s.ReadValue();
  const uint8_t r = s.ReadByte(), g = s.ReadByte(), b = s.ReadByte();
  engine::IScriptGraphics* screen = s.links().graphics;
  if (!screen || s.m_stopped) return engine::Completed(s);
  if (ms == 0)
    screen->FillLayer(screen->VisibleLayer(), r, g, b);
  else
    screen->FadeIn(ms, -1, r, g, b);
  return engine::Completed(s);
}

uint32_t CmdNothing(engine::ScriptCore& s, int32_t) { return engine::Completed(s); }

// Opcode 243: val x, y, width, height, name. The movie (".AVI" added to a
// name without an extension) is one plain file of the movie folder, found
// without regard to case. Opened, it silences the script's music first (the
// record tells how it plays again) and the sound manager is shut down and
// dropped, then it takes the rectangle and the music's
// volume (0 with the music off) and plays with the wait cursor while the
// script waits; the movie window's stop ends the wait. A movie that cannot
// be opened or played is reported with its path and stops the script.
uint32_t CmdPlayMovie(engine::ScriptCore& s, int32_t) {
  const int32_t x = s.ReadValue();
  const int32_t y = s.ReadValue();
  const int32_t w = s.ReadValue();
  const int32_t h = s.ReadValue();
  char name[engine::ScriptCore::kNameSize + 1];
  s.ReadName(name);
  engine::EngineContext* ctx = engine::EngineContext::Current();
  if (s.m_stopped || !ctx) return engine::Completed(s);
  const engine::MovieFile file = engine::FindMovieFile(*ctx, name);
  engine::IMoviePlayer* movie = s.links().movie;
  if (movie && file.path && movie->Open(*file.path)) {
    CScriptContext* c = VantisContext(s);
    if (c && s.links().soundSystem && s.links().soundSystem->manager()) {
      c->StopMusicForMovie();
      // The movie has the sound device to itself; the slow step makes the
      // manager again once it no longer plays.
      c->SetSoundRestorePending(true);
      if (engine::IScriptHost* host = s.links().host) host->DropSoundManager();
    }
    movie->SetWindowRect(x, y, w, h);
    movie->SetVolume(ctx->settings.m_musicOn ? ctx->settings.m_musicVolume : 0);
    if (movie->Play()) {
      if (s.links().cursors) s.links().cursors->SetOverrideCursor(1);
      return 1;
    }
  }
  engine::ShowEngineMessage(engine::FormatText(engine::Sjis("%s の再生に失敗しました。"), file.shown),
                            plat::kBoxIconStop);
  s.m_stopped = true;
  return engine::Completed(s);
}

}  // namespace

const engine::SystemCommandRules& VantisSystemRules() {
  static const engine::SystemCommandRules rules = [] {
    engine::SystemCommandRules r = sorbe::SorbeSystemRules();
    r.limits.fill(1);
    r.limits[0] = r.limits[1] = r.limits[8] = 2;
    for (size_t k = 13; k < engine::SystemCommandRules::kKinds; ++k)
      r.limits[k] = engine::SystemCommandRules::kAnyValue;
    r.limits[16] = r.limits[19] = 1;
    // Options 11, 13-15, 17 and 18 change nothing in VANTIS.
    for (size_t k : {11, 13, 14, 15, 17, 18}) r.active.reset(k);
    // Op 58 tests queries 0-12; 13 and above go on with the next instruction.
    r.jump_queries.reset();
    for (size_t q = 0; q <= 12; ++q) r.jump_queries.set(q);
    return r;
  }();
  return rules;
}

const engine::OpcodeTable& VantisOpcodeTable() {
  static const engine::OpcodeTable table = [] {
    engine::OpcodeTable t = sorbe::SorbeOpcodeTable();
    for (uint8_t code : kSorbeCodesVantisLacks) t.Remove(code);
    const engine::OpcodeTable& kolven = engine::KolvenOpcodeTable();
    for (uint8_t code : kKolvenCodesVantisAdds) t.Set(code, kolven[code].handler, kolven[code].arg);
    t.Set(41, CmdOpenTextWindow).Set(46, CmdShowTextWindow).Set(47, CmdSetAnchor);
    t.Set(55, CmdSystemSetting).Set(58, CmdJumpIfSystemState).Set(85, CmdFadeToColor);
    t.Set(240, CmdNothing);
    AddVantisSoundCommands(t);
    t.Set(243, CmdPlayMovie);
    return t;
  }();
  return table;
}

}  // namespace vantis
