// The rules of text on layers that both programs' layer managers follow,
// whatever surface they draw into: the font a text operation asks for, the
// lines of wrapped text, and the reading of the coded text of the
// number-text command. The layer managers only draw what these give.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/fonts.h"
#include "platform/types.h"

namespace engine {

class EngineContext;
class OneByteTable;

// The font of a layer-text operation: that height, weight 900 for bold
// above 0 (else 400), italic from the low byte, and the character set and
// face of the current language's font record (none: the defaults).
plat::FontRequest LayerTextFontRequest(const EngineContext& ctx, int32_t height, int32_t bold, int32_t italic);

// The layout of wrapped text.
struct WrappedTextLayout {
  int32_t wrap = 30;           // bytes a line holds, indent included
  int32_t first_indented = 2;  // the first line that is indented
  int32_t indent = 1;          // spaces the indented lines begin with
  int32_t max_length = 80;     // decides how many lines there are
};

// The text settings a layer manager keeps for its layer text (the start
// values are the engine's): colour, height, bold (above 0: weight 900),
// italic, the wrapped-text layout and whether text is smoothed.
struct LayerTextSettings {
  uint8_t blue = 255;
  uint8_t green = 255;
  uint8_t red = 255;
  int32_t height = 16;
  int32_t bold = 1;
  int32_t italic = 0;
  WrappedTextLayout layout;
  uint8_t antialias = 0;

  // A height below 1 is ignored.
  void SetSize(int32_t h) {
    if (h >= 1) height = h;
  }
  // Both stored as given.
  void SetStyle(int32_t b, int32_t i) {
    bold = b;
    italic = i;
  }
  void SetLayout(int32_t wrap, int32_t first_indented, int32_t indent, int32_t max_length, bool antialiased) {
    layout = WrappedTextLayout{wrap, first_indented, indent, max_length};
    antialias = antialiased ? 1 : 0;
  }
  void SetColour(uint8_t r, uint8_t g, uint8_t b) {
    red = r;
    green = g;
    blue = b;
  }
  // The colour reference 0x00BBGGRR.
  uint32_t ColorRef() const { return red | uint32_t{green} << 8 | uint32_t{blue} << 16; }
};

// How many lines wrapped text has.
enum class WrapLines : uint8_t {
  // min(length, maximum) / wrap + 1, the maximum deciding only the count
  // (each line takes its bytes from the text itself).
  kByMaximum,
  // The text cut at the maximum, lines until it is used up (none for an
  // empty text).
  kUntilUsedUp,
};
// Calls `line(i, bytes)` for each line i of `text` (zero-terminated line
// bytes), as many as `count` gives; from the first indented line on, the
// indent's spaces, then wrap - indent bytes of the text (fewer where it
// ends). Lines are cut by bytes. The values come from the script, so the
// wrap is kept to 1..255 and the indent below it: every line moves on and
// fits its 256-byte buffer. Returns the line count.
int32_t ForEachWrappedLine(const char* text, const WrappedTextLayout& layout,
                           const std::function<void(int32_t, const char*)>& line,
                           WrapLines count = WrapLines::kByMaximum);

// What the coded text asks of its drawer.
struct CodedTextSink {
  // Code 1: the text colour from here on (it stays set after the text).
  std::function<void(uint8_t red, uint8_t green, uint8_t blue)> colour;
  // One character (CP932, one or two bytes, zero-terminated), drawn while
  // the fixed-pitch metrics hold `fixed_pitch` (code 2 toggles it; it
  // starts off on every text).
  std::function<void(const char* character, bool fixed_pitch)> draw;
};

// Reads `length` bytes of codes: 0 ends; 1 r g b sets the colour; 2 toggles
// the fixed-pitch switch; 10 var16 digits fill half draws the variable's
// number (`variables` gives its value; none: 0) two bytes a character;
// 255 starts a text run ended by a 0 byte; others are passed over. Every
// byte counts against the length and nothing is read past it: a run or an
// operand cut short ends the text. In a run, 0x7F draws the next byte as it
// is unless that is 0, 0x7F or a backslash; a backslash is dropped unless
// it follows a dropped one; a byte above 0x80 takes the next as its trail
// byte (a lead byte before the run's end draws nothing); other bytes are
// the two-byte characters of `table` (a code it lacks draws nothing).
// Without `backslash_escapes` a backslash is one of those bytes, and 0x7F
// draws a backslash after it as it is.
void ReadCodedText(const uint8_t* codes, int32_t length, const OneByteTable& table, uint32_t language,
                   const std::function<int32_t(int32_t)>& variables, const CodedTextSink& sink,
                   bool backslash_escapes = true);

// A layer's drawing of a string at a point in the current settings; returns
// its advance.
using LayerStringDrawer = std::function<int32_t(int32_t x, int32_t y, const char* text)>;

// The wrapped lines of `text` by the settings' layout, line i drawn at
// (x, y + (height + 2) i). Returns the area they cover, 2 pixels larger on
// every side (the repaint of a shown layer).
plat::Rect DrawWrappedLines(const char* text, const LayerTextSettings& settings, int32_t x, int32_t y,
                            const LayerStringDrawer& draw, WrapLines count = WrapLines::kByMaximum);
// The coded text, each character drawn at the running x under its
// fixed-pitch switch (the program's setting is back after each); code 1
// sets the settings' colour. Returns the line it covers, 2 pixels larger on
// every side: from x to the end x, the text height high.
plat::Rect DrawCodedLine(const uint8_t* codes, int32_t length, const OneByteTable& table, uint32_t language,
                         const std::function<int32_t(int32_t)>& variables, LayerTextSettings& settings, int32_t x,
                         int32_t y, const LayerStringDrawer& draw, bool backslash_escapes = true);

// The decimal text of `value` as the coded text and the save screens show
// numbers: full width for language 0 without `half_width`, half width for
// languages 1 to 3 or with it, nothing for others (false). `out` receives a
// zero-terminated string; `out_size` must hold 2 x (max(digits, 11) + 1) + 1.
bool FormatNumberValue(int32_t value, int32_t min_digits, bool zero_fill, bool half_width, uint32_t language, char* out,
                       size_t out_size);
constexpr size_t kNumberTextBytes = 2 * (255 + 12) + 1;

}  // namespace engine
