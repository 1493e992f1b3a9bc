// The graphics commands (opcodes 80 to 105): layers created, loaded, filled,
// shown and combined, text drawn into them, transitions, rule transitions,
// fades, the scroll view, the shake and the frame animation. Each reads its
// operands at the pc and calls the screen (engine/script_graphics.h); the
// ones that start something lasting leave the wait to it.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/script_host.h"
#include "engine/script_graphics.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/platform.h"
#include "script/music_fades.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

IScriptGraphics* Screen(ScriptCore& s) { return s.links().graphics; }

// (x, y, width, height) operands read as a rectangle (x, y, x + w, y + h).
struct RectOperands {
  int32_t x, y, w, h;
};
RectOperands ReadRect(ScriptCore& s) {
  RectOperands r;
  r.x = s.ReadValue();
  r.y = s.ReadValue();
  r.w = s.ReadValue();
  r.h = s.ReadValue();
  return r;
}
plat::Rect AsRect(const RectOperands& r) {
  auto add = [](int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
  };
  return plat::Rect{r.x, r.y, add(r.x, r.w), add(r.y, r.h)};
}

void SkipBytes(ScriptCore& s, int n) {
  for (int i = 0; i < n; ++i) s.ReadByte();
}

// The extra values of a transition effect byte: two for 15 to 18, four for
// 28 and 29, none otherwise.
struct Extras {
  int32_t p[4] = {0, 0, 0, 0};
};
Extras ReadExtras(ScriptCore& s, uint8_t e) {
  Extras x;
  int n = e >= 15 && e <= 18 ? 2 : (e == 28 || e == 29) ? 4 : 0;
  for (int i = 0; i < n; ++i) x.p[i] = s.ReadValue();
  return x;
}

// Op 80: value layer, width, height.
uint32_t CmdCreateLayer(ScriptCore& s, int32_t) {
  int32_t layer = s.ReadValue(), w = s.ReadValue(), h = s.ReadValue();
  IScriptGraphics* g = Screen(s);
  if (!s.m_stopped && g && !g->CreateLayer(layer, w, h)) s.StopWithMessage(Sjis("VRAM のセットアップに失敗しました。"));
  return Completed(s);
}

// Op 81: value layer, x, y.
uint32_t CmdShowLayer(ScriptCore& s, int32_t) {
  int32_t layer = s.ReadValue(), x = s.ReadValue(), y = s.ReadValue();
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped) g->ShowLayer(layer, x, y);
  return Completed(s);
}

// Op 82.
uint32_t CmdHideLayer(ScriptCore& s, int32_t) {
  if (IScriptGraphics* g = Screen(s)) g->HideScreen();
  return Completed(s);
}

// Op 83: value layer, bytes red, green, blue.
uint32_t CmdFillLayer(ScriptCore& s, int32_t) {
  int32_t layer = s.ReadValue();
  uint8_t r = s.ReadByte(), gr = s.ReadByte(), b = s.ReadByte();
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped) g->FillLayer(layer, r, gr, b);
  return Completed(s);
}

// Op 84: value duration, value layer, bytes red, green, blue.
uint32_t CmdFadeToColor(ScriptCore& s, int32_t) {
  int32_t duration = s.ReadValue(), layer = s.ReadValue();
  uint8_t r = s.ReadByte(), gr = s.ReadByte(), b = s.ReadByte();
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped) {
    if (duration == 0)
      g->FillLayer(layer, r, gr, b);
    else
      g->FadeIn(duration, layer, r, gr, b);
  }
  return Completed(s);
}

plat::Clock* EngineClock() {
  return EngineContext::Current() && Ctx().platform ? &Ctx().platform->clock() : nullptr;
}

// A transition that changes the music too: `run` draws it while the music's
// fade of `mode` (1 in, 2 out) goes on through the window's slow tick at
// each poll of the clock. The loop that keeps the fade going makes its first
// pass before the picture starts and its last once the fade is over; after
// the picture, whether it is over is asked every 100 ms, so the command
// ends only when both are done.
template <typename Run>
void RunBesideMusicFade(ScriptCore& s, IScriptGraphics& g, uint8_t mode, Run run) {
  bool over = false;
  auto pass = [&s, &over, mode](uint32_t now) {
    if (!over) over = !s.MusicFades().FadePass(s, mode, now);
  };
  plat::Clock* clock = EngineClock();
  pass(clock ? clock->Now() : 0);
  g.SetPollTick(pass);
  run();
  g.SetPollTick({});
  if (!s.MusicFades().WaitsForFadeAfterPicture()) return;
  while (!over && clock) {
    const uint32_t base = clock->Now();
    while (!over && !plat::Elapsed(clock->Now(), base, 100)) {
      pass(clock->Now());
      if (!over) clock->Sleep(1);
    }
    const uint32_t spent = clock->Now() - base;
    if (spent < 100) clock->Sleep(100 - spent);
  }
}

void RepaintScreen() {
  if (EngineContext::Current() && Ctx().host) Ctx().host->RepaintRect(plat::Rect{0, 0, 640, 480});
}

// The colour fade with music: the music fades out over the same time while
// the screen fades to the colour, the window's slow tick running between the
// frames; the fade stops once the quit is confirmed. The wait is left to the
// window, which stops the music if it still plays and then ends it.
void StartColorFadeThread(ScriptCore& s, IScriptGraphics& g, int32_t duration, uint8_t r, uint8_t gr, uint8_t b) {
  IScriptHost* host = s.links().host;
  s.MusicFades().FadeMusic(s, duration);
  if (host) host->SetColorFadeRunning(true);
  g.SetPollTick([host](uint32_t now) {
    if (host && !host->IsQuitting()) host->RunSlowTick(now);
  });
  g.FadeInOnThread(duration, r, gr, b, [host] { return host && host->IsQuitting(); });
  g.SetPollTick({});
  if (host) host->SetColorFadeRunning(false);
}

// Op 85: value duration, bytes red, green, blue, music flag: the visible
// layer fades out to the colour (or is filled with it at once); with the
// flag, and music on, the music fades out beside it (or stops at once when
// there is no time or a skip runs).
uint32_t CmdFadeToColorStopMusic(ScriptCore& s, int32_t) {
  int32_t duration = s.ReadValue();
  uint8_t r = s.ReadByte(), gr = s.ReadByte(), b = s.ReadByte(), music = s.ReadByte();
  IScriptGraphics* g = Screen(s);
  if (!g || s.m_stopped) return Completed(s);
  const bool with_music = music != 0 && EngineContext::Current() && Ctx().settings.m_musicOn != 0;
  if (with_music) {
    if (duration != 0 && !s.IsSkipping(false)) {
      IScriptHost* host = s.links().host;
      if (host) host->HoldRightButton();
      StartColorFadeThread(s, *g, duration, r, gr, b);
      if (host) {
        host->SetMusicStopPending();
        return 1;
      }
      // Without a window nothing would end the wait.
      return Completed(s);
    }
    g->FillLayer(g->VisibleLayer(), r, gr, b);
    s.MusicFades().StopMusic(s);
    s.StopMusicState();
    return Completed(s);
  }
  if (duration == 0)
    g->FillLayer(g->VisibleLayer(), r, gr, b);
  else
    g->FadeIn(duration, -1, r, gr, b);
  return Completed(s);
}

// Op 86: value layer, long name. A picture that cannot be read is reported;
// the script goes on.
uint32_t CmdLoadImage(ScriptCore& s, int32_t) {
  int32_t layer = s.ReadValue();
  char name[29];
  s.ReadLongName(name);
  IScriptGraphics* g = Screen(s);
  if (g && !s.m_stopped && !g->LoadLayerImage(layer, name))
    ShowEngineMessage(FormatText(Sjis("%s の読み込みに失敗しました。"), name), plat::kBoxOk | plat::kBoxIconStop);
  return Completed(s);
}

// Op 87: byte effect, value source layer, x, y, width, height, the sixth
// value (destination layer of copies and blends, duration of transitions),
// dx, dy, then the extras of the effect.
uint32_t CmdBlitWithEffect(ScriptCore& s, int32_t) {
  const uint8_t e = s.ReadByte();
  const int32_t src = s.ReadValue();
  const RectOperands r = ReadRect(s);
  const int32_t sixth = s.ReadValue(), dx = s.ReadValue(), dy = s.ReadValue();
  const Extras x = ReadExtras(s, e);
  const int32_t n = (e == 20 || e == 21) ? s.ReadValue() : 0;
  IScriptGraphics* g = Screen(s);
  if (!g || s.m_stopped) return Completed(s);
  if (e == 1) {
    g->DrawLayerRectTransparent(src, r.x, r.y, r.w, r.h, sixth, dx, dy);
  } else if ((e >= 2 && e <= 19) || (e >= 24 && e <= 29)) {
    g->RunTransition(src, r.x, r.y, r.w, r.h, dx, dy, sixth, x.p[0], x.p[1], x.p[2], x.p[3], e - 2);
  } else if (e == 20) {
    if (n >= 255)
      g->CopyLayerRect(src, r.x, r.y, r.w, r.h, sixth, dx, dy);
    else if (n > 0)
      g->BlendLayerRect(src, r.x, r.y, r.w, r.h, sixth, dx, dy, n);
  } else if (e == 21) {
    if (n >= 255)
      g->DrawLayerRectTransparent(src, r.x, r.y, r.w, r.h, sixth, dx, dy);
    else if (n > 0)
      g->BlendLayerRectMasked(src, r.x, r.y, r.w, r.h, sixth, dx, dy, n);
  } else {
    g->CopyLayerRect(src, r.x, r.y, r.w, r.h, sixth, dx, dy);
  }
  return Completed(s);
}

// Op 88: value layer, bytes red, green, blue, xor flag, then x, y, width, height.
uint32_t CmdFillLayerRect(ScriptCore& s, int32_t) {
  int32_t layer = s.ReadValue();
  uint8_t r = s.ReadByte(), gr = s.ReadByte(), b = s.ReadByte(), xr = s.ReadByte();
  RectOperands rc = ReadRect(s);
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped)
    g->FillLayerRect(layer, r, gr, b, rc.x, rc.y, rc.w, rc.h, xr != 0);
  return Completed(s);
}

// Op 89: value height.
uint32_t CmdSetTextFontSize(ScriptCore& s, int32_t) {
  int32_t h = s.ReadValue();
  if (IScriptGraphics* g = Screen(s)) g->SetTextSize(h);
  return Completed(s);
}

// Op 90: byte style (bit 0 bold, bit 1 italic).
uint32_t CmdSetTextFontStyle(ScriptCore& s, int32_t) {
  uint8_t style = s.ReadByte();
  if (IScriptGraphics* g = Screen(s)) g->SetTextStyle(style & 1, (style >> 1) & 1);
  return Completed(s);
}

// Op 91: value layer, x, y, then coded text to the end of the instruction:
// the instruction's length less its header (2 or 3 bytes) and the three
// values, never past the loaded code.
uint32_t CmdDrawNumberText(ScriptCore& s, int32_t) {
  int32_t layer = s.ReadValue(), x = s.ReadValue(), y = s.ReadValue();
  int64_t length = static_cast<int64_t>(s.m_instrLength) - (s.m_instrLength <= 127 ? 14 : 15);
  length = std::min<int64_t>(length, static_cast<int64_t>(s.m_codeSize) - s.m_pc);
  IScriptGraphics* g = Screen(s);
  if (g && !s.m_stopped && length > 0)
    g->DrawCodedText(layer, x, y, s.m_code.data() + s.m_pc, static_cast<int32_t>(length),
                     [&s](int32_t n) { return s.m_variables ? s.m_variables->Get(n) : 0; });
  return Completed(s);
}

// Op 92: 5 bytes passed over, value parameter.
uint32_t CmdPlayAnimation(ScriptCore& s, int32_t) {
  SkipBytes(s, 5);
  int32_t parameter = s.ReadValue();
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped) g->PlayAnimation(parameter);
  return Completed(s);
}

// Op 93.
uint32_t CmdStopAnimation(ScriptCore& s, int32_t) {
  if (IScriptGraphics* g = Screen(s)) g->FinishAnimation();
  return Completed(s);
}

// Ops 94 and 95: byte effect, value layer, x, y, width, height, duration,
// dx, dy, the extras of the effect, and for op 94 the music's loop switch
// and its CD track (a program with CD music plays it). Op 94 starts the music with a fade-in of the transition's
// duration, op 95 fades it out over it; the transition runs beside the
// fade, and the command ends when both are over: the screen is repainted
// and the wait ends.
uint32_t CmdTransitionWithMusic(ScriptCore& s, int32_t arg) {
  const bool start_music = (arg & kTransitionStartsMusic) != 0;
  const uint8_t e = s.ReadByte();
  const int32_t layer = s.ReadValue();
  const RectOperands r = ReadRect(s);
  const int32_t duration = s.ReadValue(), dx = s.ReadValue(), dy = s.ReadValue();
  const Extras x = ReadExtras(s, e);
  int32_t loop_switch = 0, track = 0;
  if (start_music) {
    loop_switch = s.ReadValue();
    track = s.ReadValue();  // the CD track, for a program with CD music
  }
  // A program whose both forms end with a CD track: it is the track the
  // music starts on.
  if (arg & kTransitionEndsWithTrack) {
    const int32_t cd_track = s.ReadValue();
    if (start_music) track = cd_track;
  }
  IScriptGraphics* g = Screen(s);
  if (!g || s.m_stopped) return Completed(s);
  if (start_music)
    s.MusicFades().StartMusic(s, duration, loop_switch == 0 ? 1 : 0, track);
  else
    s.MusicFades().FadeMusic(s, duration);
  RunBesideMusicFade(s, *g, start_music ? 1 : 2, [&] {
    g->RunTransition(layer, r.x, r.y, r.w, r.h, dx, dy, duration, x.p[0], x.p[1], x.p[2], x.p[3], e - 2);
  });
  RepaintScreen();
  return Completed(s);
}

// Op 96: value mode, layer, three values, name of the rule image.
uint32_t CmdRuleTransition(ScriptCore& s, int32_t) {
  int32_t mode = s.ReadValue(), layer = s.ReadValue();
  int32_t p3 = s.ReadValue(), p4 = s.ReadValue(), p5 = s.ReadValue();
  char name[14];
  s.ReadName(name);
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped) g->RuleTransition(mode, layer, p3, p4, p5, name);
  return Completed(s);
}

// Op 97: byte mode, value source layer, x, y, width, height, destination
// layer, dx, dy, destination width and height. Modes above 1 do nothing.
uint32_t CmdCopyLayerRect(ScriptCore& s, int32_t) {
  uint8_t mode = s.ReadByte();
  int32_t src = s.ReadValue();
  RectOperands from = ReadRect(s);
  int32_t dst = s.ReadValue();
  RectOperands to = ReadRect(s);
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped && mode <= 1)
    g->StretchLayerRect(mode, src, AsRect(from), dst, AsRect(to));
  return Completed(s);
}

// Op 98: byte kind, value layer, the source and viewport rectangles, the
// start and end points, the duration (its low 16 bits). The scroll view
// ends the wait; with nothing to scroll it ends at once.
uint32_t CmdScrollLayer(ScriptCore& s, int32_t) {
  uint8_t kind = s.ReadByte();
  int32_t layer = s.ReadValue();
  RectOperands source = ReadRect(s), viewport = ReadRect(s);
  plat::Point start{s.ReadValue(), 0};
  start.y = s.ReadValue();
  plat::Point end{s.ReadValue(), 0};
  end.y = s.ReadValue();
  int32_t duration = s.ReadValue() & 0xFFFF;
  IScriptGraphics* g = Screen(s);
  if (!g || s.m_stopped || !g->BeginScrollView(kind, layer, AsRect(source), AsRect(viewport), start, end, duration))
    return Completed(s);
  return 1;
}

// Op 99: word count, bytes x and y amplitudes, value duration. The shake
// ends the wait; one that cannot start ends it at once.
uint32_t CmdShakeScreen(ScriptCore& s, int32_t) {
  uint16_t count = s.ReadWord();
  uint8_t ax = s.ReadByte(), ay = s.ReadByte();
  int32_t duration = s.ReadValue();
  IScriptGraphics* g = Screen(s);
  if (!g || s.m_stopped || !g->BeginShake(count, ax, ay, duration)) return Completed(s);
  return 1;
}

// Op 101: 4 bytes passed over, name. The name is cut at its first "." and
// ".Gan" appended; a load that fails is silent.
uint32_t CmdLoadAnimation(ScriptCore& s, int32_t) {
  SkipBytes(s, 4);
  char name[14];
  s.ReadName(name);
  std::string file(name, strnlen(name, 13));
  size_t dot = file.find('.');
  if (dot != std::string::npos) file.resize(dot);
  file += ".Gan";
  if (IScriptGraphics* g = Screen(s); g && !s.m_stopped) g->LoadAnimation(file);
  return Completed(s);
}

// Op 105.
uint32_t CmdUnloadAnimation(ScriptCore& s, int32_t) {
  if (IScriptGraphics* g = Screen(s)) g->CloseAnimation();
  return Completed(s);
}

}  // namespace

void AddGraphicsCommands(OpcodeTable& t) {
  t.Set(80, CmdCreateLayer)
      .Set(81, CmdShowLayer)
      .Set(82, CmdHideLayer)
      .Set(83, CmdFillLayer)
      .Set(84, CmdFadeToColor)
      .Set(85, CmdFadeToColorStopMusic)
      .Set(86, CmdLoadImage)
      .Set(87, CmdBlitWithEffect)
      .Set(88, CmdFillLayerRect)
      .Set(89, CmdSetTextFontSize)
      .Set(90, CmdSetTextFontStyle)
      .Set(91, CmdDrawNumberText)
      .Set(92, CmdPlayAnimation)
      .Set(93, CmdStopAnimation)
      .Set(94, CmdTransitionWithMusic, kTransitionStartsMusic)
      .Set(95, CmdTransitionWithMusic, 0)
      .Set(96, CmdRuleTransition)
      .Set(97, CmdCopyLayerRect)
      .Set(98, CmdScrollLayer)
      .Set(99, CmdShakeScreen)
      .Set(101, CmdLoadAnimation)
      .Set(105, CmdUnloadAnimation);
}

}  // namespace engine
