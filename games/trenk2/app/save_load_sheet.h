// TRENK2's save/load pages beside the image page (screens/save_load_sheet.h):
// the slot list of its text page, whose records hold the save information
// right after the save time (no thumbnail). No sheet of TRENK2 makes that
// page: its records would be misread by the image pages and the script.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/local_time.h"
#include "storage/save_file.h"

namespace trenk2 {

// Every slot's record offset (0: free), save time and information as the
// text page lists them. Nothing is listed while the file is shorter than its
// slot area; a slot whose time or information would run past the file's
// end reads as free, the others as they are.
void ReadTextPageDirectory(engine::ISaveFile* f, const engine::SaveLayout& layout, std::vector<uint32_t>& offsets,
                           std::vector<plat::SystemTime>& times, std::vector<std::array<uint8_t, 160>>& infos);

}  // namespace trenk2
