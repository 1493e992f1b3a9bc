/*
 * Turns a save slot's date and text into the strings its tile shows. Both splitters fill two lines
 * and drop what is left over: one cuts by bytes, the other by words measured through a callback,
 * so neither needs drawing code. Nothing is kept between calls.
 */
#include "screens/slot_text.h"

#include <cstdio>
#include <vector>

#include "engine/text_cut.h"
#include "platform/text.h"

namespace engine {

namespace {

constexpr size_t kBytesPerLine = 26;

bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '.' || c == '!' || c == '?' || c == '"'; }

// The bytes of one line from `at`: at most 26, never ending on a lead byte.
size_t LineEnd(std::string_view text, size_t at) { return Cp932LineEnd(text, at, kBytesPerLine); }

}  // namespace

std::string FormatSaveDate(const SystemTime& t, uint32_t language) {
  char out[64];
  if (language == 1)
    std::snprintf(out, sizeof out, "%2d/%2d/%04d %02d:%02d", t.month, t.day, t.year, t.hour, t.minute);
  else
    std::snprintf(out, sizeof out, "%04d/%2d/%2d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  return out;
}

SaveTextLines SplitSaveTextBytes(std::string_view text) {
  SaveTextLines lines;
  const size_t first_end = LineEnd(text, 0);
  lines.first.assign(text.substr(0, first_end));
  lines.second.assign(text.substr(first_end, LineEnd(text, first_end) - first_end));
  lines.draw_first = lines.draw_second = true;
  return lines;
}

SaveTextLines WrapSaveTextWords(std::string_view text, int32_t width,
                                const std::function<int32_t(const std::string&)>& measure) {
  // The words, each with its separators.
  std::vector<std::string> words;
  // Each pass takes at least one character, so the loop ends; text that starts with separators
  // gives a first word made of them alone.
  for (size_t i = 0; i < text.size();) {
    size_t j = i;
    while (j < text.size()) {
      if (!IsSeparator(text[j])) {
        ++j;
        continue;
      }
      while (j < text.size() && IsSeparator(text[j])) ++j;
      break;
    }
    words.emplace_back(text.substr(i, j - i));
    i = j;
  }
  SaveTextLines lines;
  // Both lines share this index, so the second starts at the word the first could not take. With a
  // width of 100 and words of 60, 30 and 20, the first line takes two (90) and the second gets the
  // third.
  size_t next = 0;
  auto build = [&](std::string& line, bool& draw) {
    draw = next < words.size();
    int32_t sum = 0;
    while (next < words.size()) {
      const int32_t w = measure(words[next]);
      if (sum + w > width) break;
      sum += w;
      line += words[next++];
    }
  };
  build(lines.first, lines.draw_first);
  build(lines.second, lines.draw_second);
  return lines;
}

}  // namespace engine
