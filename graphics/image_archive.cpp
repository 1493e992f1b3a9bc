/*
 * Reads a whole entry into memory through the set's open, size, read and close calls, then hands
 * the bytes to a decoder. ReadImageEntry tells a missing entry from an unreadable one, while the
 * CImageArchive loaders turn both into null or false.
 */
#include "graphics/image_archive.h"

#include "graphics/image_formats.h"

namespace engine {

EntryRead ReadImageEntry(IDataSet& set, std::string_view name, bool quiet, std::vector<uint8_t>& out) {
  out.clear();
  if (!set.OpenFile(name, quiet)) return EntryRead::kMissing;
  const int32_t size = set.GetFileSize();
  // Checked before the resize, since a negative size would turn into an enormous size_t.
  bool ok = size >= 0 && size <= kMaxImageEntryBytes;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = set.Read(out.data(), size) == size;
  }
  // Reached on failure as well, so an opened entry is closed either way; a partly read one is then
  // emptied rather than returned.
  set.CloseFile();
  if (!ok) out.clear();
  return ok ? EntryRead::kRead : EntryRead::kUnreadable;
}

bool CImageArchive::ReadEntry(std::string_view name, bool quiet, std::vector<uint8_t>& out) {
  return ReadImageEntry(*this, name, quiet, out) == EntryRead::kRead;
}

std::unique_ptr<CSurface> CImageArchive::LoadImage(std::string_view name, bool quiet) {
  std::vector<uint8_t> entry;
  if (!ReadEntry(name, quiet, entry)) return nullptr;
  return m_decoder.ReadAny(entry);
}

std::unique_ptr<CSurface> CImageArchive::LoadFormat1Image(std::string_view name, bool quiet) {
  std::vector<uint8_t> entry;
  if (!ReadEntry(name, quiet, entry)) return nullptr;
  return m_decoder.ReadFormat1(entry);
}

std::unique_ptr<CSurface> CImageArchive::LoadIndexedImage(std::string_view name) {
  std::vector<uint8_t> entry;
  if (!ReadEntry(name, false, entry) || m_decoder.ReadHeaderKind(entry) != kHeader256Colour) return nullptr;
  return m_decoder.Read256Colour(entry);
}

bool CImageArchive::LoadDecodedImage(std::string_view name, bool quiet, DecodedImage& out) {
  std::vector<uint8_t> entry;
  if (!ReadEntry(name, quiet, entry)) return false;
  return DecodeAnyImage(entry, out);
}

}  // namespace engine
