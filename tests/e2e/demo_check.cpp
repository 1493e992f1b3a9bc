// The demo end-to-end test's helper, computing from the demo's own sources:
//   demo_check screen MOMENT OUT   writes the screen of that still moment
//                                  (demo::Screen) as a 24-bit BMP's pixel rows
//                                  (bottom row first, blue, green, red)
//   demo_check save FILE ROUTE     checks slot 0 of the save file against what
//                                  the scenario set before saving on that route
//   demo_check part FOLDER NAME    rewrites FOLDER/ISF so that START plays the
//                                  part NAME on its own (the part's own START
//                                  when it has one, else Call(NAME) and the end)
//   demo_check variables FILE SLOT I=V...  checks variables of a save slot
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures/archive_writer.h"
#include "platform/files.h"
#include "storage/archive_format.h"
#include "storage/save_file.h"
#include "tools/demo/demo_game.h"
#include "tools/demo/demo_script.h"

namespace {

int WriteScreen(const std::string& moment, const char* out) {
  fixtures::Picture p;
  if (!demo::Screen(moment, p)) {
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

int CheckSave(const char* file, int32_t route) {
  std::vector<uint8_t> b;
  if (!plat::ReadWholeFile(file, b)) return std::fprintf(stderr, "cannot read %s\n", file), 1;
  const engine::SaveLayout l;
  const uint64_t record = SlotRecord(b, demo::kSaveSlot);
  if (record == 0) return 1;
  int failures = 0;
  auto variable = [&](int32_t i) { return VariableAt(b, record, i); };
  const std::pair<int32_t, int32_t> wanted[] = {{demo::kRouteVariable, route},
                                                {demo::kChapterVariable, demo::kChapterAtSave},
                                                {demo::kSavedMark, demo::kSavedMarkValue}};
  for (const auto& [i, want] : wanted)
    if (variable(i) != want) ++failures, std::fprintf(stderr, "variable %d is %d, wanted %d\n", i, variable(i), want);
  const char* info = reinterpret_cast<const char*>(b.data() + record + l.InfoAt() + 80);
  const std::string text(info, strnlen(info, 80));
  if (text != demo::SavedText(route)) ++failures, std::fprintf(stderr, "the save text differs\n");
  return failures == 0 ? 0 : 1;
}

// --- Parts of the demo played on their own ---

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

// The part's START: the part's own where it has one.
fixtures::Bytes PartStart(const std::string& name) {
  if (name == "PMENU") return demo::MenuPartStart();
  demo::Script s;
  return s.Call(name.c_str()).End().Build();
}

int WritePart(const std::string& folder, const std::string& name) {
  const std::string isf = folder + "/ISF";
  std::vector<uint8_t> b;
  engine::ArchiveDirectory dir;
  if (!plat::ReadWholeFile(isf, b) ||
      !engine::ParseArchiveDirectory(engine::MemoryByteSource(b.data(), b.size()), dir))
    return std::fprintf(stderr, "cannot read the archive %s\n", isf.c_str()), 1;
  std::vector<fixtures::ArchiveItem> items;
  for (const engine::ArchiveEntry& e : dir.entries) {
    const std::string entry(e.Name());
    if (engine::CompareFoldedNames(entry, "START.ISF") == 0) continue;
    items.push_back({entry, fixtures::Bytes(b.begin() + e.offset, b.begin() + e.offset + e.size)});
  }
  items.push_back({"START.ISF", PartStart(name)});
  return fixtures::WriteBytes(isf, fixtures::Sm2Archive(std::move(items))) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "screen" && argc == 4) return WriteScreen(argv[2], argv[3]);
  if (what == "save" && argc == 4) return CheckSave(argv[2], std::stoi(argv[3]));
  if (what == "part" && argc == 4) return WritePart(argv[2], argv[3]);
  if (what == "variables" && argc >= 5) return CheckVariables(argv[2], std::stoi(argv[3]), argc - 4, argv + 4);
  std::fprintf(stderr, "usage: %s screen MOMENT OUT | save FILE ROUTE | part FOLDER NAME | variables FILE SLOT I=V...\n",
               argv[0]);
  return 2;
}
