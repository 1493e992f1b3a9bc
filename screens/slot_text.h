// The texts of a save slot's tile: its save date by language and the two
// lines of its save information text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/window_services.h"

namespace engine {

// English (language 1): month/day/year hour:minute, month and day padded
// with a space to two characters; the other languages: year/month/day.
std::string FormatSaveDate(const SystemTime& t, uint32_t language);

struct SaveTextLines {
  std::string first;
  std::string second;
  // Lines that are drawn (a line that starts with no text left is not).
  bool draw_first = false;
  bool draw_second = false;
};

// The Japanese, Korean and Chinese form: up to 26 bytes a line, cut before a
// two-byte character that would not fit whole (the line's last byte is
// never a lead byte); both lines are drawn, empty or not.
SaveTextLines SplitSaveTextBytes(std::string_view text);

// The English form: words (up to and including a run of separators: space
// , . ! ? and the double quote) are added to a line while the sum of their
// widths stays within `width`; a first word wider than that leaves the line
// empty and the next line starts at the same word. What is left after the
// second line is not shown.
SaveTextLines WrapSaveTextWords(std::string_view text, int32_t width,
                                const std::function<int32_t(const std::string&)>& measure);

}  // namespace engine
