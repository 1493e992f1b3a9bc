// The script builder the demo's scenarios are written with: a small layer
// over the scenario writer where each call is one command of the engine's
// byte code, named for what it does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text_helpers.h"
#include "fixtures/scenario_writer.h"
#include "tools/demo/demo_game.h"

namespace demo {

using fixtures::Bytes;
using fixtures::Operands;

// Layers: 0 the screen, 1 where a scene is composed, 2 the background,
// 3 the character, 4 the end card.
constexpr int32_t kScreen = 0, kCompose = 1, kBackgroundLayer = 2, kCharaLayer = 3, kEndLayer = 4;
constexpr uint8_t kWindow = 0;
constexpr uint8_t kSpeakerSlot = 1;
// Transition effect bytes of op 87: 19 the cross-fade, 7 dissolving bands.
constexpr uint8_t kCrossFade = 19, kBands = 7, kCopy = 0, kTransparent = 1;
constexpr int32_t kEffectChannel = 1;
constexpr const char* kSpeaker = "【ミナ】";

// One page of a message: the speaker's name on its first line, then the text.
struct Page {
  std::string text;  // UTF-8, full-width characters only
};

class Script {
 public:
  int NewLabel() { return w_.NewLabel(); }
  Script& Here(int label) { return w_.Bind(label), *this; }

  // Layers and pictures.
  Script& NewLayer(int32_t layer) { return Op(80, Operands().Val(layer).Val(640).Val(480)); }
  Script& Fill(int32_t layer, uint8_t r, uint8_t g, uint8_t b) { return Op(83, Operands().Val(layer).U8(r).U8(g).U8(b)); }
  Script& Show(int32_t layer) { return Op(81, Operands().Val(layer).Val(0).Val(0)); }
  Script& LoadPicture(int32_t layer, const char* name) { return Op(86, Operands().Val(layer).Name(name)); }
  // Op 87: effect byte, source layer and rectangle, the sixth value (the
  // destination layer of a copy, the duration of a transition), the point.
  Script& Blit(uint8_t effect, int32_t from, int32_t w, int32_t h, int32_t sixth, int32_t dx, int32_t dy) {
    return Op(87, Operands().U8(effect).Val(from).Val(0).Val(0).Val(w).Val(h).Val(sixth).Val(dx).Val(dy));
  }
  Script& Copy(int32_t from, int32_t to) { return Blit(kCopy, from, 640, 480, to, 0, 0); }
  Script& DrawOver(int32_t from, int32_t w, int32_t h, int32_t to, int32_t x, int32_t y) {
    return Blit(kTransparent, from, w, h, to, x, y);
  }
  Script& Transition(uint8_t effect, int32_t from, int32_t ms) { return Blit(effect, from, 640, 480, ms, 0, 0); }
  Script& WaitForClick() { return Op(141, Operands().U8(0).Val(0)); }

  // Sound.
  Script& LoopMusic(const char* name) { return Op(112, Operands().Name(name).U8(0)); }
  Script& FadeOutMusic(int32_t ms) { return Op(114, Operands().Val(ms)); }
  Script& Voice(const char* name) { return Op(120, Operands().Name(name)).Op(119, Operands().U8(1)); }
  Script& Effect(const char* name) {
    // Codes 32 to 63 play once and do not hold the script.
    return Op(116, Operands().Name(name).Val(kEffectChannel)).Op(117, Operands().Val(32 + kEffectChannel).Val(0));
  }

  // The message window.
  Script& SetUpWindow(const char* frame) {
    return Op(33, Operands().U8(kWindow).U8(0).Name(frame))
        .Op(32, Operands().U8(kWindow).Val(0).Val(kWindowY).Val(0).Val(0).U8(0))
        .Op(37, Operands().U8(kWindow).U8(kSpeakerSlot).Text(engine::Sjis(kSpeaker)));
  }
  Script& OpenWindow() { return Op(41, Operands().U8(kWindow)); }
  Script& CloseWindow() { return Op(42, Operands().U8(kWindow)); }
  // Pages of text, each on a page of its own and ending in a click wait;
  // `voice` names the voice of the first page for the text log.
  Script& Say(const std::vector<Page>& pages, const char* voice = nullptr) {
    Bytes s;
    if (voice) {
      s.push_back(0x13);
      fixtures::AppendText(s, voice);
      s.push_back(0);
    }
    for (const Page& page : pages) {
      s.insert(s.end(), {0x03, 0x04, kSpeakerSlot, 0x06});  // a new page, the name, a new line
      s.push_back(0xFF);                             // a text run up to its NUL
      fixtures::AppendText(s, engine::Sjis(page.text));
      s.push_back(0);
      s.push_back(0x02);  // click wait
    }
    s.push_back(0);  // the instruction's last byte
    return Op(43, Operands().U8(kWindow).Raw(s));
  }
  // One page of `lines` without the speaker's name, each on a line of its
  // own, ending in a click wait.
  Script& SayLines(const std::vector<const char*>& lines) {
    Bytes s = {0x03};
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) s.push_back(0x06);
      s.push_back(0xFF);
      fixtures::AppendText(s, engine::Sjis(lines[i]));
      s.push_back(0);
    }
    s.insert(s.end(), {0x02, 0x00});
    return Op(43, Operands().U8(kWindow).Raw(s));
  }

  // A choice of two in the message window under a question; the clicked
  // one's index goes into `variable`. The question's place is in window
  // coordinates, the choices' boxes in the window's text area.
  Script& Choose(const char* question, const char* first, const char* second, int32_t variable) {
    const uint8_t colours[18] = {230, 230, 240, 0, 0, 0, 40, 50, 90, 255, 240, 160, 0, 0, 0, 80, 90, 150};
    Operands c;
    c.U8(kWindow);
    for (uint8_t v : colours) c.U8(v);
    Operands label;
    label.U8(kWindow).Val(24).Val(12).Val(400).Val(24).Text(engine::Sjis(question));
    for (int32_t v : {255, 255, 255, 0, 0, 0}) label.Val(v);
    return Op(26)
        .Op(19, c)
        .Op(28, label)
        .Op(21, Operands().U8(kWindow).U8(0).Val(40).Val(kChoiceTop).Val(400).Val(kChoiceHeight).Text(engine::Sjis(first)))
        .Op(21, Operands().U8(kWindow).U8(1).Val(40).Val(kChoiceTop + kChoiceGap).Val(400).Val(kChoiceHeight).Text(
                    engine::Sjis(second)))
        .Op(22, Operands().U8(kWindow).Val(2).U8(0x02 | 0x08))  // shown, in boxes
        .Op(24, Operands().U8(kWindow).U16(static_cast<uint32_t>(variable)).U8(0))
        .Op(23, Operands().U8(kWindow));
  }

  // Variables, jumps, the save file.
  Script& Set(int32_t variable, int32_t value) { return Op(65, Operands().U16(static_cast<uint32_t>(variable)).Val(value)); }
  Script& IfEqual(int32_t variable, int32_t value, int label) {
    return Op(71, Operands().Var(variable).U8(0).Val(value).U8(0).Label(label));
  }
  Script& GoTo(int label) { return Op(4, Operands().Label(label)); }
  // Other scenarios: a jump empties the call stacks; a call returns with Return().
  Script& JumpTo(const char* scenario) { return Op(1, Operands().Name(scenario)); }
  Script& Call(const char* scenario) { return Op(2, Operands().Name(scenario)); }
  Script& Return() { return Op(3); }
  Script& SaveInto(int32_t slot) { return Op(239, Operands().U8(1).Val(slot).Val(-1)); }
  Script& LoadFrom(int32_t slot) { return Op(239, Operands().U8(2).Val(slot)); }
  Script& End() { return Op(0); }

  // --- The title's click areas, the system screens and the backlog ----------
  // Text on a layer (the number-text command): `rgb` as 0xRRGGBB, `text` UTF-8.
  Script& TextSize(int32_t height) { return Op(89, Operands().Val(height)); }
  Script& DrawText(int32_t layer, int32_t x, int32_t y, uint32_t rgb, const char* text) {
    Bytes codes = {0x01, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                   0xFF};
    fixtures::AppendText(codes, engine::Sjis(text));
    codes.insert(codes.end(), {0x00, 0x00});  // the run's end, the text's end
    return Op(91, Operands().Val(layer).Val(x).Val(y).Raw(codes));
  }
  // Click area i, on while `variable` is not 0, highlighted by inverting it
  // with the colour `rgb`.
  Script& ClickArea(uint8_t i, int32_t x, int32_t y, int32_t w, int32_t h, int32_t variable, uint32_t rgb) {
    return Op(132, Operands().U8(i).Val(x).Val(y).Val(x + w).Val(y + h).U8(1).U16(static_cast<uint32_t>(variable))
                       .U8(rgb >> 16 & 0xFF).U8(rgb >> 8 & 0xFF).U8(rgb & 0xFF));
  }
  // Waits for a left click on one of areas 0 .. count - 1: the area (-1 for
  // none) into `area_variable`, the button into `button_variable`.
  Script& WaitForClickArea(int32_t area_variable, int32_t button_variable, uint8_t count) {
    return Op(133, Operands().U16(static_cast<uint32_t>(area_variable)).U16(static_cast<uint32_t>(button_variable))
                       .U8(count).U8(2));
  }
  // The confirmation screen of `kind` (0 a message box, 1 quit, 2 back to
  // the title); 1 for yes, 0 for no into `variable`. (The text is not shown,
  // but must not be empty: an empty one would leave the kind unread.)
  Script& Confirm(int32_t variable, uint8_t kind) {
    return Op(179, Operands().Val(variable).Text(engine::Sjis("確認")).U8(kind));
  }
  Script& OpenSaveScreen() { return Op(229, Operands().U8(0)); }
  Script& OpenLoadScreen() { return Op(229, Operands().U8(1)); }
  Script& OpenOptionsScreen() { return Op(230); }
  // The second right-click switch: the wheel, Page Up and Home open the backlog.
  Script& AllowBacklog() { return Op(55, Operands().U8(15).U8(1)); }
  // Cursor file `name` of the "DATA" archive as cursor `n` (0 is the cursor a
  // waiting page shows).
  Script& LoadCursor(uint8_t n, const char* name) { return Op(128, Operands().U8(n).Name(name)); }
  // The scene into the compose layer: the character over the background
  // (both layers loaded before).
  Script& ComposeScene() {
    return Copy(kBackgroundLayer, kCompose).DrawOver(kCharaLayer, kCharaW, kCharaH, kCompose, kCharaX, kCharaY);
  }
  // --- (end of the title's and the screens' helpers) ---------------------------

  // --- The extras (demo_extra.cpp): frame animation, movie, MIDI music,
  // screen image. ---
  // A frame animation from the image archive (the name gets ".Gan"); it plays
  // beside the script, with `parameter` for its branches, until stopped (its
  // last frame stays on the screen) and freed.
  Script& LoadAnimation(const char* name) { return Op(101, Operands().Raw({0, 0, 0, 0}).Name(name)); }
  Script& PlayAnimation(int32_t parameter) { return Op(92, Operands().Raw({0, 0, 0, 0, 0}).Val(parameter)); }
  Script& StopAnimation() { return Op(93); }
  Script& FreeAnimation() { return Op(105); }
  // A movie of the game folder over a rectangle of the screen; the script
  // waits for its end (or a click).
  Script& Movie(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
    return Op(243, Operands().Val(x).Val(y).Val(w).Val(h).Name(name));
  }
  Script& StopMusic() { return Op(115); }
  // A sound effect on `channel`, started later by a frame animation's sound
  // command (or PlayEffect).
  Script& LoadEffect(const char* name, int32_t channel) { return Op(116, Operands().Name(name).Val(channel)); }
  // The screen-save dialog for `layer`: "<prefix><number>.bmp" with `digits`
  // decimal digits, the overlay picture (no weights) in a lower corner.
  Script& SaveScreenImage(int32_t layer, const char* prefix, uint8_t digits, const char* overlay) {
    return Op(253, Operands().Val(layer).Name(prefix).U8(digits).U8(0).Name(overlay).Name(""));
  }
  // --- end of the extras' helpers ---

  // --- The popup menu and the scenario's option page (demo_menu.cpp) ---
  // Texts are UTF-8 here; the commands get them in CP932.
  Script& MenuItemText(uint8_t item, const char* text) { return Op(208, Operands().U8(item).Text(engine::Sjis(text))); }
  Script& MenuItemEnabled(uint8_t item, bool on) { return Op(209, Operands().U8(item).U8(on ? 1 : 0)); }
  Script& MenuPlacement(uint8_t mode) { return Op(210, Operands().U8(mode)); }
  // Back to where the menu's sub-scenario was called from, the menu opening
  // again (MenuReturn) or not (MenuReturnQuiet).
  Script& MenuReturn() { return Op(211); }
  Script& MenuReturnQuiet() { return Op(212); }
  // The menu's SAVE (greyed until then; the next click wait greys it again) and LOAD.
  Script& EnableSaveLoad() { return Op(245, Operands().U8(1)); }
  Script& OptionPage(uint8_t page, const char* title) { return Op(224, Operands().U8(page).Name(engine::Sjis(title))); }
  Script& OptionGroup(uint8_t page, uint8_t group, const char* title) {
    return Op(225, Operands().U8(page).U8(group).Text(engine::Sjis(title)));
  }
  Script& OptionRadio(uint8_t page, uint8_t group, uint8_t item, int32_t variable, const char* text) {
    return Op(226, Operands().U8(page).U8(group).U8(item).U16(static_cast<uint32_t>(variable)).Name(engine::Sjis(text)));
  }
  Script& OptionCheck(uint8_t page, uint8_t group, uint8_t item, int32_t variable, const char* text) {
    return Op(227, Operands().U8(page).U8(group).U8(item).U16(static_cast<uint32_t>(variable)).Name(engine::Sjis(text)));
  }
  // A slider without an on/off box: `positions` steps from `minimum` to
  // `maximum`, starting at `initial`.
  Script& OptionSlider(uint8_t page, uint8_t group, uint8_t item, int32_t variable, const char* caption,
                       const char* left, const char* right, uint8_t positions, int32_t minimum, int32_t maximum,
                       int32_t initial) {
    Operands o;
    o.U8(page).U8(group).U8(item).U8(0).Name(engine::Sjis(caption)).Name(engine::Sjis(left)).Name(engine::Sjis(right));
    o.U8(positions).Val(minimum).Val(maximum).Val(initial).U8(static_cast<uint8_t>((maximum - minimum) / positions));
    return Op(228, o.U16(0).U16(static_cast<uint32_t>(variable)));
  }
  // --- end of the popup menu's block ---

  Bytes Build() const { return w_.Build(); }

  static constexpr int32_t kChoiceTop = 40, kChoiceHeight = 28, kChoiceGap = 36;

  // Any command by its number, for those without a name here yet.
  Script& Op(uint8_t op, const Operands& o = {}) { return w_.Op(op, o), *this; }

 private:
  fixtures::ScenarioWriter w_;
};

}  // namespace demo
