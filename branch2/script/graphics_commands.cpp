// The second branch's own graphics commands: the screen shake (opcode 99),
// whose four operands are values, and the timed fades and the rule
// transition (84, 85, 96), whose times are shortened by the effect speed
// and are 0 while the script skips or may skip the message.
#include <algorithm>

#include "branch2/script/opcode_table.h"
#include "branch2/script/script_context.h"
#include "engine/script_graphics.h"
#include "engine/script_host.h"
#include "engine/script_links.h"
#include "platform/clock.h"
#include "script/script_core.h"

namespace branch2 {

namespace {

using engine::Completed;
using engine::ScriptCore;

// The effect time of a command: 0 while the script skips or the message may
// be skipped (both strict), else shortened by the effect speed.
int32_t EffectTime(ScriptCore& s, int32_t t) {
  if (s.IsSkipping(true) || s.CanSkipMessage(true)) return 0;
  const int32_t e = s.links().save ? std::clamp<int32_t>(s.links().save->EffectSpeed(), 0, 100) : 0;
  return static_cast<int32_t>(int64_t{100 - e} * t / 100);
}

// Opcode 84: val t, val layer, bytes red, green, blue. With no time the
// layer is filled; else the colour fade of the layer (layer < 0: the screen
// fades out to the colour), which ends the wait itself.
uint32_t CmdFadeToColor(ScriptCore& s, int32_t) {
  const int32_t t = s.ReadValue(), layer = s.ReadValue();
  const uint8_t r = s.ReadByte(), g = s.ReadByte(), b = s.ReadByte();
  engine::IScriptGraphics* gfx = s.links().graphics;
  if (!gfx || s.m_stopped) return Completed(s);
  const int32_t ms = EffectTime(s, t);
  if (ms == 0)
    gfx->FillLayer(layer, r, g, b);
  else
    gfx->FadeIn(ms, layer, r, g, b);
  return Completed(s);
}

// Opcode 85: val t, bytes red, green, blue, byte mode. Mode 0: the shown
// layer is filled (no time) or the shown screen fades to the colour; the
// script goes on. Another mode with time and no skip (not strict): the
// colour fill beside the music's fade, the script waiting for both; else
// the fill at once, the music stopped and the CD closed.
uint32_t CmdFadeToColorStopMusic(ScriptCore& s, int32_t) {
  const int32_t t = s.ReadValue();
  const uint8_t r = s.ReadByte(), g = s.ReadByte(), b = s.ReadByte(), mode = s.ReadByte();
  engine::IScriptGraphics* gfx = s.links().graphics;
  if (!gfx || s.m_stopped) return Completed(s);
  const int32_t ms = EffectTime(s, t);
  if (mode == 0) {
    if (ms == 0)
      gfx->FillLayer(gfx->VisibleLayer(), r, g, b);
    else
      gfx->FadeIn(ms, -1, r, g, b);
    return Completed(s);
  }
  CScriptContext* c = SecondBranch(s);
  engine::IScriptHost* host = s.links().host;
  // Without a window nothing would end the wait: the fill at once then.
  if (ms > 0 && !s.IsSkipping(false) && c && host) {
    host->HoldRightButton();
    c->StartFillWorker(ms, r, g, b);
    host->SetMusicStopPending();
    return 1;
  }
  gfx->FillLayer(gfx->VisibleLayer(), r, g, b);
  if (c) c->StopMusicAndCloseCd();
  return Completed(s);
}

// Opcode 96: val mode, val layer, val length 1, val parameter, val length 2,
// name of the rule image; then the wait ends.
uint32_t CmdRuleTransition(ScriptCore& s, int32_t) {
  const int32_t mode = s.ReadValue(), layer = s.ReadValue();
  const int32_t length1 = s.ReadValue(), parameter = s.ReadValue(), length2 = s.ReadValue();
  char name[14];
  s.ReadName(name);
  engine::IScriptGraphics* gfx = s.links().graphics;
  if (gfx && !s.m_stopped)
    gfx->RuleTransition(mode, layer, EffectTime(s, length1), parameter, EffectTime(s, length2), name);
  return Completed(s);
}

// Opcode 99: val count, val amplitude x, val amplitude y, val period. The
// script waits while the shake runs (the shake ends the wait); one that
// cannot start lets the script go on. The layer manager takes the
// amplitudes as 0..640 and 0..480.
uint32_t CmdShake(ScriptCore& s, int32_t) {
  const int32_t count = s.ReadValue(), ax = s.ReadValue(), ay = s.ReadValue(), period = s.ReadValue();
  engine::IScriptGraphics* g = s.links().graphics;
  if (!g || s.m_stopped || !g->BeginShake(count, ax, ay, period)) return Completed(s);
  return 1;
}

}  // namespace

void CScriptContext::StartFillWorker(int32_t t, uint8_t red, uint8_t green, uint8_t blue) {
  engine::IScriptGraphics* gfx = links().graphics;
  engine::IScriptHost* host = links().host;
  FadeMusic(t);
  if (!gfx) return;
  if (host) host->SetColorFadeRunning(true);
  gfx->SetPollTick([host](uint32_t now) {
    if (host && !host->IsQuitting()) host->RunSlowTick(now);
  });
  gfx->FadeInOnThread(t, red, green, blue, [host] { return host && host->IsQuitting(); });
  gfx->SetPollTick({});
  if (host) host->SetColorFadeRunning(false);
}

void AddGraphicsCommands(engine::OpcodeTable& t) {
  t.Set(84, CmdFadeToColor).Set(85, CmdFadeToColorStopMusic).Set(96, CmdRuleTransition).Set(99, CmdShake);
}

}  // namespace branch2
