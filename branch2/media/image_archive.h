// The second branch's image loader: the image set "GGD" with its decoder,
// the one way from an image name to a CAlphaSurface. The main window owns
// one and builds it as the image set (CArchiveSet::Build); the layers,
// message window, buttons, skinned windows and screens load through it.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "branch2/media/alpha_surface.h"
#include "branch2/media/image_decoder.h"
#include "branch2/storage/archive_set.h"

namespace branch2 {

class CImageArchive : public CImageSet {
 public:
  // A new surface owned by the caller, or null. The whole entry is read
  // through the set's own LoadFile (which leaves the cache as it is) and the
  // set's file is closed again before the picture is decoded
  // (CImageDecoder::ReadImage). A name no source has shows
  // "%s がオープンできません。" in a box without caption unless `quiet`; a
  // picture that does not decode gives null without a message.
  std::unique_ptr<CAlphaSurface> LoadImage(std::string_view name, bool quiet);
  // The 8-bit surface of a "256G" entry with its colours, indices as they
  // are (screens read them as data); null for any other entry or a missing
  // name, without a message.
  std::unique_ptr<CAlphaSurface> LoadPalette(std::string_view name);

  CImageDecoder m_decoder;

 private:
  // The whole of `file` into `out`, then the set's file closed; false when
  // it is longer than engine::kMaxImageEntryBytes or cannot be read.
  bool ReadEntry(CDataFile& file, std::vector<uint8_t>& out);
};

}  // namespace branch2
