// The scenario builder of TRENK2's demo (and of the programs built on
// TRENK2's interpreter): one call per command of TRENK2's byte code, named
// for what it does, over the fixtures' scenario writer. Texts are UTF-8
// here; the commands get them in CP932.
#pragma once
#include <cstdint>
#include <string>

#include "engine/text_helpers.h"
#include "fixtures/scenario_writer.h"

namespace trenk2_demo {

using fixtures::Bytes;
using fixtures::Operands;

// The message window's text stream, code by code.
class Text {
 public:
  Text& Page() { return Code(0x03); }
  // Message `n` marked read in the save file's read marks.
  Text& Mark(uint32_t n) {
    b_.push_back(0x08);
    for (int shift = 0; shift < 32; shift += 8) b_.push_back(static_cast<uint8_t>(n >> shift));
    return *this;
  }
  Text& Line() { return Code(0x06); }
  Text& Wait() { return Code(0x02); }
  // The name in item slot `slot` (op 37); the lines after it hang under
  // the text that follows the name.
  Text& Speaker(uint8_t slot) { return Code(0x04).Code(slot); }
  Text& Colour(uint32_t rgb) {
    b_.insert(b_.end(), {0x01, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                         static_cast<uint8_t>(rgb), 0});
    return *this;
  }
  // Variable `variable` in `width` full-width columns.
  Text& Number(uint16_t variable, uint8_t width) {
    b_.insert(b_.end(), {0x0A, static_cast<uint8_t>(variable), static_cast<uint8_t>(variable >> 8), width, 0});
    return *this;
  }
  // The voice the text log keeps for the message.
  Text& Voice(const char* name) {
    b_.push_back(0x13);
    fixtures::AppendText(b_, name);
    b_.push_back(0);
    return *this;
  }
  Text& Run(const char* utf8) {
    b_.push_back(0xFF);
    fixtures::AppendText(b_, engine::Sjis(utf8));
    b_.push_back(0);
    return *this;
  }
  // The stream's end and the instruction's last byte.
  Bytes End() const {
    Bytes b = b_;
    b.insert(b.end(), {0x05, 0x00});
    return b;
  }

 private:
  Text& Code(uint8_t c) { return b_.push_back(c), *this; }
  Bytes b_;
};

class Script {
 public:
  int NewLabel() { return w_.NewLabel(); }
  Script& Here(int label) { return w_.Bind(label), *this; }
  Script& Op(uint8_t op, const Operands& o = {}) { return w_.Op(op, o), *this; }
  Bytes Build(const fixtures::ScenarioOptions& o = {}) const { return w_.Build(o); }
  // The scenario enciphered with a program's tables.
  Bytes Build(const engine::ScenarioCipher& cipher) const {
    fixtures::ScenarioOptions o;
    o.encipher = true;
    o.cipher = &cipher;
    return w_.Build(o);
  }

  // Flow.
  Script& End() { return Op(0); }
  Script& JumpTo(const char* scenario) { return Op(1, Operands().Name(scenario)); }
  Script& GoTo(int label) { return Op(4, Operands().Label(label)); }
  Script& Set(uint16_t variable, int32_t value) { return Op(65, Operands().U16(variable).Val(value)); }
  Script& IfEqual(uint16_t variable, int32_t value, int label) {
    return Op(71, Operands().Var(variable).U8(0).Val(value).U8(0).Label(label));
  }
  Script& Wait(int32_t ms) { return Op(241, Operands().Val(ms)).Op(242); }
  // Timed waits of 100 ms for good (the menu's commands end them).
  Script& WaitLoop() {
    const int again = NewLabel();
    return Here(again).Wait(100).GoTo(again);
  }

  // The save file: the persistent records (entries 30 and 31), the read
  // marks (entry 32), the flags' stored range, a variable range stored.
  Script& ReserveRecords(uint16_t flags, uint16_t variables) { return Op(72, Operands().U16(flags).U16(variables)); }
  Script& ReadMarks(int32_t count) { return Op(165, Operands().I32(count)); }
  Script& NoteRead(int32_t message) { return Op(163, Operands().I32(message)); }
  Script& StoreRead() { return Op(164); }
  // Whether `message` was read in any play (the read marks of entry 32)
  // into `variable` and the read-text skip's state (op 167).
  Script& ReadState(uint16_t variable, int32_t message) { return Op(167, Operands().U16(variable).Val(message)); }
  Script& StoreVariables(int32_t position, int32_t first, int32_t count) {
    return Op(73, Operands().Val(position).Val(first).Val(count).U8(1));
  }
  Script& SaveInto(int32_t slot) { return Op(239, Operands().U8(1).Val(slot).Val(0)); }
  Script& LoadFrom(int32_t slot) { return Op(239, Operands().U8(2).Val(slot)); }
  Script& SaveCaption(const char* utf8) { return Op(247, Operands().Text(engine::Sjis(utf8))); }
  // Wrapped layer text: its layout (wrap width, first indented line, indent,
  // longest line), then slot `slot`'s caption drawn with it.
  Script& TextLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length) {
    return Op(239, Operands().U8(6).Val(wrap).Val(first_indented).Val(indent).Val(max_length));
  }
  Script& DrawSlotCaption(int32_t layer, int32_t x, int32_t y, int32_t slot) {
    return Op(239, Operands().U8(5).Val(layer).Val(x).Val(y).Val(slot));
  }
  Script& SaveSheet() { return Op(229, Operands().U8(0)); }
  Script& LoadSheet() { return Op(229, Operands().U8(1)); }
  Script& SettingsSheet() { return Op(230); }

  // Engine switches (op 55): 15 the history, 18 the scenario's own LOADSYS
  // and SAVESYS behind the menu's load and save, 21 right click hides the
  // windows.
  Script& Switch(uint8_t kind, uint8_t value) { return Op(55, Operands().U8(kind).U8(value)); }
  Script& RightClickMenu() { return Op(244, Operands().U8(1)); }
  Script& EnableSaveLoad() { return Op(245, Operands().U8(1)); }
  Script& Cursor(uint8_t n, const char* name) { return Op(128, Operands().U8(n).Name(name)); }
  // Another set of `kind` (2 the effects) over the base name `name`.
  Script& ArchiveSet(uint8_t kind, const char* name) { return Op(240, Operands().U8(kind).Name(name)); }

  // Layers and pictures (layer 0 is the screen).
  Script& ShowScreen() { return Op(81, Operands().Val(0).Val(0).Val(0)); }
  Script& Picture(int32_t layer, const char* name) { return Op(86, Operands().Val(layer).Name(name)); }
  // Op 87 over the whole screen from `layer`, with `extras` after the point.
  Script& Transition(uint8_t effect, int32_t layer, int32_t ms, const Operands& extras = {}) {
    Operands o;
    o.U8(effect).Val(layer).Val(0).Val(0).Val(640).Val(480).Val(ms).Val(0).Val(0).Raw(extras.bytes());
    return Op(87, o);
  }
  Script& RuleTransition(int32_t layer, int32_t ms, const char* rule) {
    return Op(96, Operands().Val(0).Val(layer).Val(ms).Val(0).Val(0).Name(rule));
  }
  Script& TextSize(int32_t height) { return Op(89, Operands().Val(height)); }
  Script& LayerText(int32_t layer, int32_t x, int32_t y, uint32_t rgb, const char* utf8) {
    Bytes codes = {0x01, static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb),
                   0xFF};
    fixtures::AppendText(codes, engine::Sjis(utf8));
    codes.insert(codes.end(), {0x00, 0x00});
    return Op(91, Operands().Val(layer).Val(x).Val(y).Raw(codes));
  }
  // The frame animation "<name>.Gan" of the image set, played beside the
  // script until stopped.
  Script& LoadAnimation(const char* name) { return Op(101, Operands().Raw({0, 0, 0, 0}).Name(name)); }
  Script& PlayAnimation() { return Op(92, Operands().Raw({0, 0, 0, 0, 0}).Val(0)); }
  Script& StopAnimation() { return Op(93); }
  Script& FreeAnimation() { return Op(105); }

  // Click areas: area i while `variable` is not 0, inverted with `rgb` when lit.
  Script& ClickArea(uint8_t i, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t variable, uint32_t rgb) {
    return Op(132, Operands().U8(i).Val(x).Val(y).Val(x + w).Val(y + h).U8(1).U16(variable)
                       .U8(rgb >> 16 & 0xFF).U8(rgb >> 8 & 0xFF).U8(rgb & 0xFF));
  }
  // The areas the arrow keys go to from area i: up, down, left, right (-1 none).
  Script& AreaKeys(uint8_t i, int32_t up, int32_t down, int32_t left, int32_t right) {
    return Op(136, Operands().U8(i).Val(up).Val(down).Val(left).Val(right).Val(-1).Val(-1).Val(-1).Val(-1));
  }
  Script& WaitForArea(uint16_t area_variable, uint16_t button_variable, uint8_t count) {
    return Op(133, Operands().U16(area_variable).U16(button_variable).U8(count).U8(2));
  }
  // A title's two items, stacked at `first` and `gap` below it: each label
  // written on layer 0 (`text_x` in, 8 down) over click area 0 or 1 (lit
  // with `lit` while `seen` is set), the arrow keys between them; then the
  // wait, area 1 ending the game, area 0 going on to `next`.
  struct TitleItems {
    int32_t x, y, w, h, gap, text_x;
    uint32_t text, lit;
    uint16_t seen, area, button;
  };
  Script& Title(const TitleItems& t, const char* start_label, const char* end_label, const char* next) {
    const char* labels[2] = {start_label, end_label};
    for (uint8_t i = 0; i < 2; ++i) {
      const int32_t y = t.y + i * t.gap;
      LayerText(0, t.x + t.text_x, y + 8, t.text, labels[i]);
      ClickArea(i, t.x, y, t.w, t.h, t.seen, t.lit);
    }
    Set(t.seen, 1).AreaKeys(0, -1, 1, -1, -1).AreaKeys(1, 0, -1, -1, -1).WaitForArea(t.area, t.button, 2);
    const int quit = NewLabel();
    return IfEqual(t.area, 1, quit).JumpTo(next).Here(quit).End();
  }

  // The message window.
  Script& WindowImages(uint8_t window, const char* frame, const char* face) {
    return Op(33, Operands().U8(window).U8(0).Name(frame).Name(face).Name(""));
  }
  Script& PlaceWindow(uint8_t window, int32_t x, int32_t y) {
    return Op(32, Operands().U8(window).Val(x).Val(y).Val(0).Val(0).U8(0));
  }
  Script& ItemText(uint8_t window, uint8_t slot, const char* utf8) {
    return Op(37, Operands().U8(window).U8(slot).Text(engine::Sjis(utf8)));
  }
  Script& OpenWindow(uint8_t window) { return Op(41, Operands().U8(window)); }
  // A window with the frame picture `frame` at (x, y), the speaker's name
  // `speaker` in item slot `slot`, opened.
  Script& SetUpWindow(uint8_t window, const char* frame, int32_t x, int32_t y, uint8_t slot, const char* speaker) {
    return WindowImages(window, frame, "").PlaceWindow(window, x, y).ItemText(window, slot, speaker).OpenWindow(window);
  }
  Script& CloseWindow(uint8_t window) { return Op(42, Operands().U8(window)); }
  // The game's message wait (op 141 mode 1): a click goes on, and so does
  // automatic reading by itself once its delay has run.
  Script& MessageWait() { return Op(141, Operands().U8(1).Val(0)); }
  Script& Say(uint8_t window, const Text& text) { return Op(43, Operands().U8(window).Raw(text.End())); }
  // Two choices in the window's text area under the question (a label
  // line above them: the choice takes the window's text away), the pick's
  // index into `variable`. Once the choice is over its records and the
  // question are emptied (op 26): DORVA's window draws its labels again at
  // the end of every text until they are, over the story's next messages.
  Script& Choose(uint8_t window, const char* question, const char* first, const char* second, uint16_t variable,
                 int32_t top) {
    const uint8_t colours[18] = {230, 230, 240, 0, 0, 0, 40, 50, 90, 255, 240, 160, 0, 0, 0, 80, 90, 150};
    Operands c;
    c.U8(window);
    for (uint8_t v : colours) c.U8(v);
    return Op(26)
        .Op(19, c)
        .Op(28, Operands().U8(window).Val(40).Val(top - 26).Val(400).Val(24).Text(engine::Sjis(question))
                    .Val(255).Val(255).Val(255).Val(0).Val(0).Val(0))
        .Op(21, Operands().U8(window).U8(0).Val(40).Val(top).Val(400).Val(28).Text(engine::Sjis(first)))
        .Op(21, Operands().U8(window).U8(1).Val(40).Val(top + 36).Val(400).Val(28).Text(engine::Sjis(second)))
        .Op(22, Operands().U8(window).Val(2).U8(0x02 | 0x08))
        .Op(24, Operands().U8(window).U16(variable).U8(0))
        .Op(23, Operands().U8(window))
        .Op(26);
  }
  // A message box (style 2: yes and no), its answer's code (2 yes, 3 no)
  // into `variable`; "\n" starts a new line.
  Script& Ask(uint16_t variable, const char* utf8, uint8_t style) {
    return Op(179, Operands().Val(variable).Text(engine::Sjis(utf8)).U8(style));
  }

  // Sound. Music by name: a wave of the music set streams, else the MIDI
  // song of the name.
  // Mode 0 loops, 2 plays once.
  Script& Music(const char* name, uint8_t mode = 0) { return Op(112, Operands().Name(name).U8(mode)); }
  Script& FadeOutMusic(int32_t ms) { return Op(114, Operands().Val(ms)); }
  // The CD tracks the player may play, first to last (op 144).
  Script& CdTracks(int32_t first, int32_t last) { return Op(144, Operands().Val(first).Val(last)); }
  Script& CdTrack(int32_t track, int32_t fade_in_ms) { return Op(145, Operands().Val(track).U8(1).Val(fade_in_ms)); }
  Script& StopCd(int32_t fade_out_ms) { return Op(146, Operands().Val(fade_out_ms)); }
  // Op 94: a transition from `layer` with CD track `track` rising over it.
  Script& TransitionWithTrack(uint8_t effect, int32_t layer, int32_t ms, int32_t track) {
    return Op(94, Operands().U8(effect).Val(layer).Val(0).Val(0).Val(640).Val(480).Val(ms).Val(0).Val(0)
                      .Val(0).Val(0).Val(track));
  }
  Script& Effect(const char* name, int32_t channel) {
    return Op(116, Operands().Name(name).Val(channel)).Op(117, Operands().Val(32 + channel).Val(0));
  }
  Script& Voice(const char* name) { return Op(120, Operands().Name(name)).Op(119, Operands().U8(1)); }

  // The scenario's option page of the settings sheet.
  Script& OptionPage(uint8_t page, const char* title) { return Op(224, Operands().U8(page).Name(engine::Sjis(title))); }
  Script& OptionGroup(uint8_t page, uint8_t group, const char* title) {
    return Op(225, Operands().U8(page).U8(group).Text(engine::Sjis(title)));
  }
  Script& OptionRadio(uint8_t page, uint8_t group, uint8_t item, uint16_t variable, const char* text) {
    return Op(226, Operands().U8(page).U8(group).U8(item).U16(variable).Name(engine::Sjis(text)));
  }
  Script& OptionCheck(uint8_t page, uint8_t group, uint8_t item, uint16_t variable, const char* text) {
    return Op(227, Operands().U8(page).U8(group).U8(item).U16(variable).Name(engine::Sjis(text)));
  }
  // A slider with its enable box (bound to `check_variable`).
  Script& OptionSlider(uint8_t page, uint8_t group, uint8_t item, uint16_t variable, uint16_t check_variable,
                       const char* caption, uint8_t positions, int32_t maximum, int32_t initial) {
    Operands o;
    o.U8(page).U8(group).U8(item).U8(1).Name(engine::Sjis(caption)).Name(engine::Sjis("小")).Name(engine::Sjis("大"));
    o.U8(positions).Val(0).Val(maximum).Val(initial).U8(1);
    return Op(228, o.U16(check_variable).U16(variable));
  }

 private:
  fixtures::ScenarioWriter w_;
};

}  // namespace trenk2_demo
