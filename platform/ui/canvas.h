// Drawing for the dialog toolkit on a plain 32-bit pixel buffer (0x00RRGGBB,
// top row first): rectangles, the 3D edges of the classic dialog look, text
// from the platform's fonts (1-bit glyphs, so every backend draws the same
// pixels) and stretched copies of pictures. A canvas has an origin and a clip
// rectangle; every operation is clipped, whatever coordinates it gets.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts.h"
#include "platform/types.h"

namespace plat::ui {

// The colours of the classic look.
namespace colour {
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kHighlight = 0xFFFFFF;  // the lit edge
constexpr uint32_t kLight = 0xDFDFDF;
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kDarkShadow = 0x000000;
constexpr uint32_t kWindow = 0xFFFFFF;     // edit and list backgrounds
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kGrayText = 0x808080;
constexpr uint32_t kCaption = 0x000080;
constexpr uint32_t kInactiveCaption = 0x808080;
constexpr uint32_t kCaptionText = 0xFFFFFF;
constexpr uint32_t kSelection = 0x000080;
constexpr uint32_t kSelectionText = 0xFFFFFF;
}  // namespace colour

enum class Edge : uint8_t {
  kRaised,      // a push button: lit top left, dark bottom right, 2 pixels
  kSunken,      // an edit's border, 2 pixels
  kPressed,     // a pushed button: a shadow line inside a dark frame
  kEtched,      // a groove: shadow then highlight
  kThinRaised,  // 1 pixel
  kThinSunken,
  kWindowFrame,  // a dialog's outer frame, 3 pixels
};

// One character of a text: what it is and which bytes it came from.
struct TextUnit {
  char32_t c = 0;
  uint32_t offset = 0;  // first byte
  uint32_t bytes = 1;
};

// The characters of `text` in `code_page`. Bytes that are not a character
// there become '?' one byte each, so any text can be shown and edited.
void DecodeUnits(std::string_view text, int code_page, std::vector<TextUnit>& out);
// The byte length of the character that starts at `text[i]` (a double-byte
// lead byte takes its trail byte when there is one).
uint32_t CharBytesAt(std::string_view text, size_t i, int code_page);

// A text's '&' mnemonic: what is shown ("&&" shows one '&'), which byte of it
// is underlined (-1 none) and the key (an upper-case letter or digit, 0 none).
struct Mnemonic {
  std::string shown;
  int32_t underline = -1;
  char key = 0;
};
Mnemonic ParseMnemonic(std::string_view text);

enum TextFlags : uint32_t {
  kAlignLeft = 0,
  kAlignCentre = 1u << 0,
  kAlignRight = 1u << 1,
  kVTop = 0,
  kVCentre = 1u << 2,
  kVBottom = 1u << 3,
  kSingleLine = 1u << 4,  // no breaks; '\n' shows as nothing
  kWordBreak = 1u << 5,   // lines broken to fit the width (a space, else any character)
  kPrefix = 1u << 6,      // '&' marks a mnemonic
  kEmboss = 1u << 7,      // disabled: a white copy one pixel down right, then gray
};

class Canvas {
 public:
  Canvas(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);

  // Origin and clip (the clip is kept in the buffer's own coordinates).
  struct State {
    Point origin;
    Rect clip;
  };
  State Save() const { return State{origin_, clip_}; }
  void Restore(const State& s) {
    origin_ = s.origin;
    clip_ = s.clip;
  }
  // Moves the origin by (dx, dy).
  void Translate(int32_t dx, int32_t dy) {
    origin_.x += dx;
    origin_.y += dy;
  }
  // Narrows the clip to `r` (current coordinates).
  void ClipTo(const Rect& r);
  bool Clipped() const { return clip_.Empty(); }

  void Pixel(int32_t x, int32_t y, uint32_t c);
  void Fill(const Rect& r, uint32_t c);
  void HLine(int32_t x0, int32_t x1, int32_t y, uint32_t c);  // x0 .. x1 - 1
  void VLine(int32_t x, int32_t y0, int32_t y1, uint32_t c);
  void Frame(const Rect& r, uint32_t c);
  // Every other pixel of the rectangle's outline, the focus mark.
  void DottedFrame(const Rect& r, uint32_t c);
  void DrawEdge(const Rect& r, Edge e);
  // `src` (0x00RRGGBB, sw x sh, pitch in pixels) scaled over `dst`, nearest pixel.
  void StretchCopy(const uint32_t* src, int32_t sw, int32_t sh, int32_t pitch, const Rect& dst);

  // One line of text with its cell's top left at (x, y); returns the pen's
  // end. `underline` is a byte offset into `text` (-1 none).
  int32_t DrawString(Font& font, int32_t x, int32_t y, std::string_view text, uint32_t c, int32_t underline = -1);
  // Text placed in `r` by `flags`; returns the height the lines took.
  int32_t DrawTextBox(Font& font, std::string_view text, const Rect& r, uint32_t flags, uint32_t c);

  uint32_t At(int32_t x, int32_t y) const;  // 0 outside

 private:
  uint32_t* pixels_;
  int32_t width_, height_, pitch_;
  Point origin_;
  Rect clip_;
};

// Width of one line of text (sum of the advances).
int32_t TextWidth(Font& font, std::string_view text);

// The lines `text` takes in `width` pixels by `flags` (byte ranges).
struct TextLine {
  uint32_t begin = 0;
  uint32_t end = 0;
};
std::vector<TextLine> BreakLines(Font& font, std::string_view text, int32_t width, uint32_t flags);

}  // namespace plat::ui
