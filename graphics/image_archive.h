// The archive set of the graphics data with its image decoder: the one way
// pictures are read. The content of an entry decides its format, never its
// name (".GGD", ".gg1", ".GG2", ".gg3" all occur).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "graphics/image.h"
#include "graphics/image_decoder.h"
#include "graphics/surface.h"
#include "storage/archive_set.h"

namespace engine {

class CImageArchive : public CArchiveSet {
 public:
  ~CImageArchive() override = default;

  // A new 32-bit surface from the entry `name`, or null. A missing entry is
  // reported by the archive set unless `quiet`; a picture that does not
  // decode is not (its caller reports the failure in its own words).
  std::unique_ptr<CSurface> LoadImage(std::string_view name, bool quiet);
  // The same, reading format 1 only: a format-2 entry gives null.
  std::unique_ptr<CSurface> LoadFormat1Image(std::string_view name, bool quiet);
  // The 8-bit surface of a "256G" entry as it is (indices are data: hit
  // masks and maps), or null; any other entry gives null. Not quiet.
  std::unique_ptr<CSurface> LoadIndexedImage(std::string_view name);
  // The same picture as LoadImage decodes, for surface types of other
  // programs: format 1, then format 2. False when missing or malformed.
  bool LoadDecodedImage(std::string_view name, bool quiet, DecodedImage& out);

  CImageDecoder m_decoder;

 private:
  // The whole entry; false when it is missing, unreadable or larger than
  // any picture can be.
  bool ReadEntry(std::string_view name, bool quiet, std::vector<uint8_t>& out);
};

// Entries longer than this are refused before they are read: no picture the
// surfaces accept needs more.
constexpr int32_t kMaxImageEntryBytes = 128 << 20;

// How reading a whole entry of the graphics data went.
enum class EntryRead : uint8_t {
  kRead,        // `out` holds the entry
  kMissing,     // no archive has it (reported by the set unless quiet)
  kUnreadable,  // larger than kMaxImageEntryBytes, or shorter than its size
};
// The whole entry `name` of `set` into `out` (emptied first), the entry
// closed afterwards: the reader of every picture and of the formats that
// carry one (the sprite sheets).
EntryRead ReadImageEntry(IDataSet& set, std::string_view name, bool quiet, std::vector<uint8_t>& out);

}  // namespace engine
