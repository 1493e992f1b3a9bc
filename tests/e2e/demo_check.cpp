// The demo end-to-end test's helper, computing from the demo's own sources:
//   demo_check screen MOMENT OUT   writes the screen of that still moment
//                                  (demo::Screen, demo::ExtraScreen) as a
//                                  24-bit BMP's pixel rows
//                                  (bottom row first, blue, green, red)
//   demo_check save FILE ROUTE [SLOT]  checks a slot of the save file (0, the
//                                  story's own save, or 1, the save screen's)
//                                  against what the scenario set before saving
//                                  on that route
//   demo_check title SHOT.bmp      the title on the screen: the title picture
//                                  with a label drawn in each item's box and
//                                  the name in its place
//   demo_check lit PLAIN.bmp LIT.bmp ITEM  the second shot is the first with
//                                  that title item highlighted (its box
//                                  inverted with the highlight colour)
//   demo_check confirm SHOT.bmp KIND  the confirmation screen on the shot
//                                  with its words: KIND quit or title (the
//                                  picture with its question), box (the
//                                  message box); both buttons' words
//   demo_check options SHOT.bmp    the options screen on the shot with its
//                                  words: each button's and each slider's name
//   demo_check pixel SHOT.bmp X Y RRGGBB  the shot's pixel there has the colour
//                                  (each channel within 2)
//   demo_check part FOLDER NAME [window]
//                                  rewrites FOLDER/ISF (a copy of the demo
//                                  folder) so that START plays the scenario
//                                  NAME alone: the part's own START where it
//                                  has one (PMENU), else the screen layer made
//                                  and shown black (with "window": the message
//                                  window set up and open), Call(NAME), a click
//                                  wait (the screen after the return can be
//                                  looked at), the end
//   demo_check variables FILE SLOT I=V...  checks variables of a save slot
//   demo_check notes FILE.mid MIN  checks the notes a run's MIDI recording
//                                  holds on channel 0: the extras' song in its
//                                  order (looping), at least MIN of them
//   demo_check cursor FOLDER       loads the wait cursor from the folder's
//                                  "DATA" archive as the start does (cursor
//                                  0), shows it as a waiting page does and
//                                  checks that it turns: eight frames, a new
//                                  one each 100 ms, round again after 800
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"
#include "fixtures/system_screen_art.h"
#include "platform/bmp.h"
#include "platform/headless/headless_platform.h"
#include "screens/options_screen.h"
#include "platform/files.h"
#include "storage/archive_set.h"
#include "storage/save_file.h"
#include "tools/demo/demo_extra.h"
#include "tools/demo/demo_game.h"
#include "tools/demo/demo_ink.h"
#include "tools/demo/demo_script.h"
#include "windows/cursor_set.h"

namespace {

int WriteScreen(const std::string& moment, const char* out) {
  fixtures::Picture p;
  if (!demo::Screen(moment, p) && !demo::ExtraScreen(moment, p)) {
    std::fprintf(stderr, "no moment %s\n", moment.c_str());
    return 2;
  }
  fixtures::Bytes rows;
  rows.reserve(static_cast<size_t>(p.width) * p.height * 3);
  for (int32_t y = p.height - 1; y >= 0; --y)
    for (int32_t x = 0; x < p.width; ++x)
      for (int k = 0; k < 3; ++k) rows.push_back(static_cast<uint8_t>(p.At(x, y) >> (8 * k)));
  return fixtures::WriteBytes(out, rows) ? 0 : 1;
}

int32_t I32At(const std::vector<uint8_t>& b, uint64_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | b[at + static_cast<uint64_t>(i)];
  return static_cast<int32_t>(v);
}

// The slot record read field by field from the file's layout: the
// directory entry, the save information's text half, the variables after
// the 2048 flags.
constexpr uint64_t kFlagBytes = 2048 / 8, kVariables = 2048;

// The offset of slot `slot`'s whole record in the save file `b`, 0 for none.
uint64_t SlotRecord(const std::vector<uint8_t>& b, int32_t slot) {
  const engine::SaveLayout l;
  const uint64_t entry = l.kHeaderBlock + uint64_t{l.kEntrySize} * static_cast<uint64_t>(slot);
  if (b.size() < entry + 4) return std::fprintf(stderr, "no directory\n"), 0;
  const uint64_t record = static_cast<uint32_t>(I32At(b, entry));
  if (record == 0 || record + l.SlotSize(kFlagBytes, kVariables) > b.size())
    return std::fprintf(stderr, "slot %d has no whole record\n", slot), 0;
  return record;
}

int32_t VariableAt(const std::vector<uint8_t>& b, uint64_t record, int32_t i) {
  return I32At(b, record + engine::SaveLayout().FlagsAt() + kFlagBytes + 4 * static_cast<uint64_t>(i));
}

int CheckSave(const char* file, int32_t route, int32_t slot) {
  std::vector<uint8_t> b;
  if (!plat::ReadWholeFile(file, b)) return std::fprintf(stderr, "cannot read %s\n", file), 1;
  const engine::SaveLayout l;
  const uint64_t record = SlotRecord(b, slot);
  if (record == 0) return 1;
  int failures = 0;
  auto variable = [&](int32_t i) { return VariableAt(b, record, i); };
  const bool screen_save = slot == demo::kScreenSaveSlot;
  const std::pair<int32_t, int32_t> wanted[] = {{demo::kRouteVariable, route},
                                                {demo::kChapterVariable, demo::kChapterAtSave},
                                                {demo::kSavedMark, demo::kSavedMarkValue},
                                                {demo::kResumedVariable, screen_save ? 1 : 0}};
  for (const auto& [i, want] : wanted)
    if (variable(i) != want) ++failures, std::fprintf(stderr, "variable %d is %d, wanted %d\n", i, variable(i), want);
  const char* info = reinterpret_cast<const char*>(b.data() + record + l.InfoAt() + 80);
  const std::string text(info, strnlen(info, 80));
  if (text != (screen_save ? demo::ScreenSavedText() : demo::SavedText(route)))
    ++failures, std::fprintf(stderr, "the save text differs\n");
  return failures == 0 ? 0 : 1;
}

// A 640x480 shot, top row first, as 0xRRGGBB.
bool ReadShot(const char* file, std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> bytes;
  int32_t w = 0, h = 0;
  if (!plat::ReadWholeFile(file, bytes) || !plat::ReadBmp(bytes, w, h, pixels) || w != 640 || h != 480) {
    std::fprintf(stderr, "%s is not a 640x480 shot\n", file);
    return false;
  }
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return true;
}

bool InRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t w, int32_t h) {
  return x >= left && x < left + w && y >= top && y < top + h;
}
int32_t ItemTop(int32_t i) { return demo::kTitleItemY + i * demo::kTitleItemGap; }
int32_t TitleBoxAt(int32_t x, int32_t y) {
  for (int32_t i = 0; i < demo::kTitleItems; ++i)
    if (InRect(x, y, demo::kTitleItemX, ItemTop(i), demo::kTitleItemW, demo::kTitleItemH)) return i;
  if (InRect(x, y, demo::kTitleNameX, demo::kTitleNameY, demo::kTitleNameW, demo::kTitleNameH)) return demo::kTitleItems;
  return -1;
}

int CheckTitle(const char* file) {
  std::vector<uint32_t> shot;
  if (!ReadShot(file, shot)) return 1;
  const fixtures::Picture want = demo::Title();
  int32_t outside = 0;
  std::vector<int32_t> drawn(demo::kTitleItems + 1, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const bool same = shot[static_cast<size_t>(y) * 640 + x] == (want.At(x, y) & 0xFFFFFF);
      const int32_t box = TitleBoxAt(x, y);
      if (box < 0) outside += same ? 0 : 1;
      else drawn[static_cast<size_t>(box)] += same ? 0 : 1;
    }
  int failures = 0;
  if (outside) ++failures, std::fprintf(stderr, "%d pixels beside the labels differ from the title picture\n", outside);
  // A label of a few characters changes well over a hundred pixels.
  for (int32_t i = 0; i <= demo::kTitleItems; ++i)
    if (drawn[static_cast<size_t>(i)] < 100) ++failures, std::fprintf(stderr, "text %d is missing\n", i);
  return failures == 0 ? 0 : 1;
}

int CheckLit(const char* plain_file, const char* lit_file, int32_t item) {
  std::vector<uint32_t> plain, lit;
  if (!ReadShot(plain_file, plain) || !ReadShot(lit_file, lit)) return 1;
  int32_t wrong = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const size_t i = static_cast<size_t>(y) * 640 + x;
      const uint32_t mask = TitleBoxAt(x, y) == item ? demo::kTitleHighlight : 0;
      wrong += lit[i] == (plain[i] ^ mask) ? 0 : 1;
    }
  if (wrong) std::fprintf(stderr, "%d pixels are not the plain title with item %d inverted\n", wrong, item);
  return wrong == 0 ? 0 : 1;
}

// Pictures drawn over others with full alpha blend as (source x 255 +
// destination) >> 8: a channel may come out one or two lower.
bool Near(uint32_t got, uint32_t want) {
  bool near = true;
  for (int k = 0; k < 3; ++k) {
    const int32_t g = static_cast<int32_t>(got >> (8 * k) & 0xFF), w = static_cast<int32_t>(want >> (8 * k) & 0xFF);
    near = near && std::abs(g - w) <= 2;
  }
  return near;
}

int CheckPixel(const char* file, int32_t x, int32_t y, const std::string& rgb) {
  std::vector<uint32_t> shot;
  if (!ReadShot(file, shot) || x < 0 || x >= 640 || y < 0 || y >= 480) return 1;
  const uint32_t want = static_cast<uint32_t>(std::stoul(rgb, nullptr, 16)), got = shot[static_cast<size_t>(y) * 640 + x];
  if (Near(got, want)) return 0;
  std::fprintf(stderr, "%s at %d,%d is %06X, wanted %06X\n", file, x, y, got, want);
  return 1;
}

// How a rectangle of the shot compares with a picture: the pixels that
// differ, and the words' pixels (the ink colour in the picture) it shows.
struct Seen {
  int32_t wrong = 0, ink = 0;
};
// The shot's `area` against `picture` read at (x + dx, y + dy), `holes` left out.
Seen Compare(const std::vector<uint32_t>& shot, const fixtures::Picture& picture, const plat::Rect& area, int32_t dx,
             int32_t dy, std::initializer_list<plat::Rect> holes = {}) {
  Seen seen;
  for (int32_t y = area.top; y < area.bottom; ++y)
    for (int32_t x = area.left; x < area.right; ++x) {
      bool hole = false;
      for (const plat::Rect& h : holes) hole = hole || h.Contains(plat::Point{x, y});
      if (hole) continue;
      const uint32_t want = picture.At(x + dx, y + dy);
      if (!Near(shot[static_cast<size_t>(y) * 640 + x], want & 0xFFFFFF)) ++seen.wrong;
      else if (want == demo_ink::kInk) ++seen.ink;
    }
  return seen;
}

// The confirmation screen on the shot, with its words: "quit" or "title"
// the picture's box with its question, "box" the message box; each button
// shows one of its three states and its word.
int CheckConfirm(const char* file, const std::string& kind) {
  std::vector<uint32_t> shot;
  if (!ReadShot(file, shot)) return 1;
  const fixtures::ConfirmPictures art = demo::ConfirmScreenPictures();
  const bool box = kind == "box";
  const plat::Rect yes = box ? fixtures::kConfirmBoxYes : fixtures::kConfirmPictureYes,
                   no = box ? fixtures::kConfirmBoxNo : fixtures::kConfirmPictureNo;
  // The message box shows its art's box (from kConfirmBoxInArt's corner) at (154, 122).
  constexpr int32_t kBoxX = 154, kBoxY = 122;
  const plat::Rect& in_art = fixtures::kConfirmBoxInArt;
  const fixtures::Picture& back = box ? art.message_box : kind == "title" ? art.title : art.quit;
  const plat::Rect area = box ? plat::Rect{kBoxX, kBoxY, kBoxX + in_art.Width(), kBoxY + in_art.Height()}
                              : fixtures::kConfirmPictureBox;
  const int32_t dx = box ? in_art.left - kBoxX : 0, dy = box ? in_art.top - kBoxY : 0;
  const Seen question = Compare(shot, back, area, dx, dy, {yes, no});
  int failures = 0;
  if (question.wrong)
    ++failures, std::fprintf(stderr, "%d pixels of the %s beside its buttons differ\n", question.wrong, kind.c_str());
  // (The message box's question is the text its opener gives.)
  if (!box && question.ink < 200)
    ++failures, std::fprintf(stderr, "the %s question's words are not there (%d pixels)\n", kind.c_str(), question.ink);
  for (int32_t b = 0; b < 2; ++b) {
    const plat::Rect& r = b == 0 ? yes : no;
    bool shown = false;
    for (int32_t s = 0; s < 3 && !shown; ++s) {
      // The state's cell: the parts side by side, or the box's strips (yes
      // in row 0, no in row 32).
      const Seen cell = box ? Compare(shot, back, r, r.Width() * s - r.left, 32 * b - r.top)
                            : Compare(shot, art.buttons, r, r.Width() * (3 * b + s) - r.left, -r.top);
      shown = cell.wrong == 0 && cell.ink >= 30;
    }
    if (!shown) ++failures, std::fprintf(stderr, "the %s's %s button is not shown with its word\n", kind.c_str(), b ? "no" : "yes");
  }
  return failures == 0 ? 0 : 1;
}

// The options screen on the shot, with its words: every item outside the
// sliders and both arrows of each slider show their word's ink, and each
// slider's name stands above its track.
int CheckOptions(const char* file) {
  std::vector<uint32_t> shot;
  if (!ReadShot(file, shot)) return 1;
  auto ink = [&](const plat::Rect& r) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
      for (int32_t x = r.left; x < r.right; ++x) n += Near(shot[static_cast<size_t>(y) * 640 + x], demo_ink::kInk & 0xFFFFFF);
    return n;
  };
  using L = fixtures::OptionsArtLayout;
  int failures = 0;
  auto expect = [&](const plat::Rect& r, int32_t least, const char* what, int32_t number) {
    const int32_t n = ink(r);
    if (n < least) ++failures, std::fprintf(stderr, "%s %d shows no word (%d pixels of ink)\n", what, number, n);
  };
  for (int32_t item = 0; item < engine::COptionsScreen::kItems; ++item) {
    const plat::Rect r = fixtures::OptionsItemRect(item);
    if (r.Width() > 0) expect(r, 20, "item", item);
  }
  for (const demo::OptionsHeading& h : demo::kOptionsHeadings) {
    const int32_t row = fixtures::OptionsSliderRow(h.bar);
    expect(plat::Rect{L::kLeftArrowX, row, L::kLeftArrowX + L::kArrowWidth, row + L::kKnobHeight}, 8,
           "the left arrow of bar", h.bar);
    expect(plat::Rect{L::kRightArrowX, row, L::kRightArrowX + L::kArrowWidth, row + L::kKnobHeight}, 8,
           "the right arrow of bar", h.bar);
    expect(plat::Rect{L::kLeftArrowX, row - demo::kOptionsHeadingSize - 4, 630, row - 2}, 60, "the name of bar", h.bar);
  }
  return failures == 0 ? 0 : 1;
}

int WritePart(const std::filesystem::path& folder, const std::string& name, bool window) {
  demo::ArchiveSets sets;
  for (auto& [scenario, code] : demo::Scenarios()) sets["ISF"].push_back({scenario + ".ISF", std::move(code)});
  // The folder is a copy of the demo's: what the extras place beside the
  // archives is there already.
  if (!demo::AddExtras(sets, folder, folder) || !demo::AddMenus(sets))
    return std::fprintf(stderr, "cannot make the demo's scenarios\n"), 1;
  demo::Script start;
  start.NewLayer(demo::kScreen).Fill(demo::kScreen, 0, 0, 0).Show(demo::kScreen);
  if (window) start.SetUpWindow("FRAME").OpenWindow();
  start.Call(name.c_str()).WaitForClick().End();
  std::vector<fixtures::ArchiveItem>& isf = sets["ISF"];
  std::erase_if(isf, [](const fixtures::ArchiveItem& a) { return a.name == "START.ISF"; });
  isf.push_back({"START.ISF", name == "PMENU" ? demo::MenuPartStart() : start.Build()});
  return fixtures::WriteBytes(folder / "ISF", fixtures::Sm2Archive(std::move(isf))) ? 0 : 1;
}

// The keys of the note-ons (velocity above 0) on channel 0 of every track of
// a Standard MIDI File, in file order; false when the file is not one.
bool ReadNoteKeys(const std::vector<uint8_t>& b, std::vector<uint8_t>& keys) {
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
  };
  if (b.size() < 14 || std::memcmp(b.data(), "MThd", 4) != 0) return false;
  size_t at = 8 + be(4, 4);
  while (at + 8 <= b.size()) {
    const size_t end = at + 8 + be(at + 4, 4);
    if (end > b.size()) return false;
    const bool track = std::memcmp(b.data() + at, "MTrk", 4) == 0;
    size_t i = at + 8;
    at = end;
    if (!track) continue;
    uint8_t status = 0;
    auto varlen = [&](uint32_t& v) {
      v = 0;
      for (int n = 0; n < 4; ++n) {
        if (i >= end) return false;
        const uint8_t c = b[i++];
        v = v << 7 | (c & 0x7Fu);
        if (!(c & 0x80)) return true;
      }
      return false;
    };
    while (i < end) {
      uint32_t v = 0;
      if (!varlen(v) || i >= end) return false;
      if (b[i] & 0x80) status = b[i++];
      if (status == 0xFF || status == 0xF0 || status == 0xF7) {
        if (status == 0xFF && i++ >= end) return false;
        if (!varlen(v) || v > end - i) return false;
        i += v;
        status = 0;  // no running status after these
        continue;
      }
      const size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (status < 0x80 || end - i < data) return false;
      if (status == 0x90 && b[i + 1] > 0) keys.push_back(b[i]);
      i += data;
    }
  }
  return true;
}

int CheckNotes(const char* file, size_t min) {
  std::vector<uint8_t> b, keys;
  if (!plat::ReadWholeFile(file, b) || !ReadNoteKeys(b, keys))
    return std::fprintf(stderr, "%s is not a MIDI file\n", file), 1;
  const std::vector<uint8_t> song = demo::ExtraSongKeys();
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] != song[i % song.size()])
      return std::fprintf(stderr, "note %zu is key %d, the song has %d\n", i, keys[i], song[i % song.size()]), 1;
  if (keys.size() < min) return std::fprintf(stderr, "%zu notes, wanted at least %zu\n", keys.size(), min), 1;
  return 0;
}

int CheckVariables(const char* file, int32_t slot, int argc, char** argv) {
  std::vector<uint8_t> b;
  if (!plat::ReadWholeFile(file, b)) return std::fprintf(stderr, "cannot read %s\n", file), 1;
  const uint64_t record = SlotRecord(b, slot);
  if (record == 0) return 1;
  int failures = 0;
  for (int k = 0; k < argc; ++k) {
    int32_t i = 0, want = 0;
    if (std::sscanf(argv[k], "%d=%d", &i, &want) != 2 || i < 0 || i >= static_cast<int32_t>(kVariables))
      return std::fprintf(stderr, "not a variable=value: %s\n", argv[k]), 2;
    const int32_t got = VariableAt(b, record, i);
    if (got != want) ++failures, std::fprintf(stderr, "slot %d: variable %d is %d, wanted %d\n", slot, i, got, want);
  }
  return failures == 0 ? 0 : 1;
}

int CheckCursor(const char* folder) {
  engine::CArchiveSet data;
  data.Open(folder, "DATA", "");
  plat::HeadlessWindow window;
  plat::VirtualClock clock(0);
  window.clock_ = &clock;
  window.Create("demo", false, plat::Point{});
  engine::CCursorSet cursors(window, &data);
  if (!cursors.LoadCursorFile(0, "WAIT.ANI")) {
    std::fprintf(stderr, "the wait cursor does not load\n");
    return 1;
  }
  cursors.SetOverrideCursor(0);
  std::vector<std::vector<uint32_t>> seen;
  for (uint32_t t = 0; t <= 800; t += 100) {
    clock.Sleep(t - clock.Now());
    const plat::CursorImage* c = window.ShownCursor();
    if (!c || c->system || c->width != 32 || c->hot.x != 15 || c->hot.y != 15) {
      std::fprintf(stderr, "at %u ms the wait cursor is not on the window\n", t);
      return 1;
    }
    seen.push_back(c->argb);
  }
  for (size_t i = 1; i < 8; ++i)
    for (size_t j = 0; j < i; ++j)
      if (seen[i] == seen[j]) return std::fprintf(stderr, "frames %zu and %zu are alike\n", j, i), 1;
  if (seen[8] != seen[0]) return std::fprintf(stderr, "after 800 ms the cursor is not round again\n"), 1;
  clock.Sleep(99);
  if (window.ShownCursor()->argb != seen[0]) return std::fprintf(stderr, "a frame lasts less than 100 ms\n"), 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "screen" && argc == 4) return WriteScreen(argv[2], argv[3]);
  if (what == "save" && (argc == 4 || argc == 5))
    return CheckSave(argv[2], std::stoi(argv[3]), argc == 5 ? std::stoi(argv[4]) : demo::kSaveSlot);
  if (what == "title" && argc == 3) return CheckTitle(argv[2]);
  if (what == "lit" && argc == 5) return CheckLit(argv[2], argv[3], std::stoi(argv[4]));
  if (what == "confirm" && argc == 4) return CheckConfirm(argv[2], argv[3]);
  if (what == "options" && argc == 3) return CheckOptions(argv[2]);
  if (what == "pixel" && argc == 6) return CheckPixel(argv[2], std::stoi(argv[3]), std::stoi(argv[4]), argv[5]);
  if (what == "part" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "window")))
    return WritePart(argv[2], argv[3], argc == 5);
  if (what == "notes" && argc == 4) return CheckNotes(argv[2], std::stoul(argv[3]));
  if (what == "cursor" && argc == 3) return CheckCursor(argv[2]);
  if (what == "variables" && argc >= 5) return CheckVariables(argv[2], std::stoi(argv[3]), argc - 4, argv + 4);
  std::fprintf(stderr,
               "usage: %s screen MOMENT OUT | save FILE ROUTE [SLOT] | title SHOT | lit PLAIN LIT ITEM |"
               " options SHOT | pixel SHOT X Y RRGGBB | part FOLDER NAME [window] | notes FILE MIN | variables FILE SLOT I=V... | cursor FOLDER\n",
               argv[0]);
  return 2;
}
