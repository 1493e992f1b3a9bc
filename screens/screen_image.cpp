/*
 * Picks a file name for a screen picture and turns the picture, with an optional overlay, into a
 * BMP file on disk. ChooseNumberedName builds candidates from the request's prefix and digit count
 * and probes the disk for each, so its answer holds only for the moment of the call.
 * SaveComposedImage loads the overlay and weights, composes them on a copy of the picture and
 * hands that to WriteBmpFile, which encodes the whole file in memory before touching the disk. The
 * functions share no state, and failure travels back as an empty string, a null surface, an empty
 * vector or false.
 */
#include "screens/screen_image.h"

#include <cstdio>
#include <cstring>
#include <system_error>

#include "engine/engine_objects.h"
#include "graphics/surface.h"
#include "platform/bmp.h"
#include "platform/files.h"
#include "platform/text.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The length is bounded by the array, so a name that fills all 260 bytes without a terminator is
// still read within it.
std::string_view Field(const char (&text)[260]) { return std::string_view(text, ::strnlen(text, sizeof text)); }

// The numbers are visited from 0 to the maximum; `visit` returns false to stop.
template <class F>
void ForEachNumber(const ScreenImageRequest& r, F visit) {
  // With a digit count of 0 the maximum is 0, so number 0 is still visited once.
  const uint32_t max = MaxFileNumber(r.digits, r.hex != 0);
  for (uint64_t n = 0; n <= max; ++n)
    if (!visit(n)) return;
}

}  // namespace

uint32_t NameDigits(uint32_t digits, bool hexadecimal) {
  // The cap keeps the count of numbers well inside 32 bits: 16^7 is 268435456 and 10^9 is
  // 1000000000.
  const uint32_t cap = hexadecimal ? kMaxHexDigits : kMaxDecimalDigits;
  return digits > cap ? cap : digits;
}

uint32_t MaxFileNumber(uint32_t digits, bool hexadecimal) {
  digits = NameDigits(digits, hexadecimal);
  if (digits < 1) return 0;
  uint64_t count = 1;
  for (uint32_t i = 0; i < digits; ++i) count *= hexadecimal ? 16 : 10;
  // Three decimal digits give 1000 - 1 = 999, two hexadecimal digits 256 - 1 = 255.
  return static_cast<uint32_t>(count - 1);
}

fs::path PathOfText(std::string_view cp932) { return fs::path(plat::Cp932ToUtf8(cp932)); }

std::string TextOfPath(const fs::path& path) { return plat::Utf8ToCp932(path.string()); }

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string FolderOfText(std::string_view path) {
  size_t slash = path.rfind('/');
  // "BMP/a.bmp" gives "BMP/", and "a.bmp" gives an empty text.
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string MakeNumberedName(std::string_view folder, const ScreenImageRequest& r, uint64_t number) {
  const bool hex = r.hex != 0;
  // Numbers past the maximum wrap: with three decimal digits the count is 1000, so 1000 becomes
  // "000" and 1007 becomes "007". With no digits the count is 1 and the name carries a single "0".
  const uint64_t count = uint64_t{MaxFileNumber(r.digits, hex)} + 1;
  char digits[32];
  std::snprintf(digits, sizeof digits, hex ? "%0*llx" : "%0*llu", static_cast<int>(NameDigits(r.digits, hex)),
                static_cast<unsigned long long>(number % count));
  std::string name = std::string(folder) + std::string(Field(r.name)) + digits + ".bmp";
  // The finders take the empty name as the signal to stop, since a folder and prefix too long for
  // one number are too long for the others as well.
  return name.size() < plat::kMaxPathBytes ? name : std::string();
}

bool GetFileWriteTime(std::string_view path, fs::file_time_type& out) {
  std::error_code ec;
  fs::path p = PathOfText(path);
  // A folder that bears the name does not count as a file here, although FindFreeNumberedName
  // regards such a name as taken.
  if (!fs::is_regular_file(p, ec)) return false;
  out = fs::last_write_time(p, ec);
  return !ec;
}

std::string FindFreeNumberedName(std::string_view folder, const ScreenImageRequest& r) {
  std::string found;
  // The scan stops at the first gap rather than going on after the highest number: with 000 and
  // 002 on disk it finds 001.
  ForEachNumber(r, [&](uint64_t n) {
    std::string name = MakeNumberedName(folder, r, n);
    if (name.empty()) return false;
    std::error_code ec;
    if (fs::exists(PathOfText(name), ec)) return true;
    found = std::move(name);
    return false;
  });
  return found;
}

std::string FindOldestNumberedName(std::string_view folder, const ScreenImageRequest& r) {
  std::string oldest;
  fs::file_time_type oldest_time{};
  ForEachNumber(r, [&](uint64_t n) {
    std::string name = MakeNumberedName(folder, r, n);
    if (name.empty()) return false;
    fs::file_time_type t;
    // The strict comparison keeps the earlier, lower number when two files have the same time. All
    // numbers are visited, because any later file may be older.
    if (GetFileWriteTime(name, t) && (oldest.empty() || t < oldest_time)) {
      oldest = std::move(name);
      oldest_time = t;
    }
    return true;
  });
  return oldest;
}

std::string ChooseNumberedName(std::string_view folder, const ScreenImageRequest& r) {
  std::string name = FindFreeNumberedName(folder, r);
  // A name from the second search belongs to an existing file, which a write to it replaces. The
  // result can still be empty, for example when the path is too long, so callers must check it.
  return name.empty() ? FindOldestNumberedName(folder, r) : name;
}

std::unique_ptr<CSurface> CopySurfaceForSave(const CSurface* source) {
  if (!source) return nullptr;
  const plat::Point size = source->GetSize();
  auto copy = std::make_unique<CSurface>();
  if (!copy->Create(size.x, size.y, 0)) return nullptr;
  // An empty rectangle from the blit means that nothing was copied, and an unfilled copy must not
  // be passed on.
  if (copy->Blit(plat::Point{0, 0}, *source, plat::Rect{0, 0, size.x, size.y}).Empty()) return nullptr;
  return copy;
}

plat::Point OverlayPosition(const CSurface* picture, bool lower_right, const CSurface* overlay) {
  if (!picture || !overlay) return plat::Point{0, 0};
  const plat::Point p = picture->GetSize(), o = overlay->GetSize();
  // A 200 x 50 overlay on an 800 x 600 picture goes to (600, 550) at the right and (0, 550) at the
  // left. An overlay larger than the picture gets negative coordinates, which ComposeOverlay cuts
  // off.
  return plat::Point{lower_right ? p.x - o.x : 0, p.y - o.y};
}

uint8_t WeighByte(uint8_t d, uint8_t o, uint8_t m) {
  // The difference is scaled in tenths so the next line can round it: d = 100, o = 200, m = 128
  // gives q = 501, r = 50 and the result 150.
  const int32_t q = (static_cast<int32_t>(o) - d) * m * 10 / 255;
  const int32_t r = (q + 5) / 10;
  const int32_t v = d + r;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

std::unique_ptr<CSurface> ComposeOverlay(const CSurface* picture, plat::Point at, const CSurface* overlay,
                                         const CSurface* weights) {
  std::unique_ptr<CSurface> out = CopySurfaceForSave(picture);
  // Without a 32-bit overlay the plain copy is the result, so the picture can still be saved.
  if (!out || !overlay || overlay->m_bitsPerPixel != 32) return out;
  const PixelPlane dst = out->ColorPlane(), src = overlay->ColorPlane();
  // Cutting to the picture keeps both planes' coordinates in range: with at.x = -10 the loop
  // starts at x = 0 and reads overlay column 10.
  const plat::Rect covered =
      plat::Rect{at.x, at.y, at.x + src.width, at.y + src.height}.Intersect(plat::Rect{0, 0, dst.width, dst.height});
  if (covered.Empty()) return out;
  const bool weighed = weights && weights->m_bitsPerPixel == 32;
  const PixelPlane w = weighed ? weights->ColorPlane() : PixelPlane{};
  for (int32_t y = covered.top; y < covered.bottom; ++y) {
    for (int32_t x = covered.left; x < covered.right; ++x) {
      const int32_t ox = x - at.x, oy = y - at.y;
      uint8_t* d = dst.At32(x, y);
      const uint8_t* o = src.At32(ox, oy);
      if (weighed) {
        // Where the weight image does not reach, the weight is 0.
        const bool inside = ox < w.width && oy < w.height;
        const uint8_t* m = inside ? w.At32(ox, oy) : nullptr;
        // Only the three colour bytes are blended; the fourth keeps the picture's value. Weight 0
        // leaves the colour unchanged.
        for (int c = 0; c < 3; ++c) d[c] = WeighByte(d[c], o[c], m ? m[c] : 0);
      } else if (o[0] | o[1] | o[2] | o[3]) {
        // A pixel is skipped only when all four bytes are 0, so black with a non-zero fourth byte
        // is drawn.
        std::memcpy(d, o, 4);
      }
    }
  }
  return out;
}

// BMP files with a positive height store the bottom row first. With three rows, output row 0 takes
// input row 2. The two buffers must not overlap.
void FlipRows(uint8_t* out, const uint8_t* rows, int32_t width, int32_t height) {
  const size_t row = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(out + row * static_cast<size_t>(y), rows + row * static_cast<size_t>(height - 1 - y), row);
}

size_t PackRows24(uint8_t* out, const uint8_t* flipped, int32_t width, int32_t height) {
  // The padding bytes are skipped, not written, so the caller has to supply a zeroed buffer.
  const size_t packed = plat::Bmp24RowBytes(width);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = flipped + static_cast<size_t>(y) * width * 4;
    uint8_t* d = out + packed * static_cast<size_t>(y);
    for (int32_t x = 0; x < width; ++x) std::memcpy(d + 3 * x, s + 4 * x, 3);
  }
  return packed * static_cast<size_t>(height);
}

std::vector<uint8_t> EncodeBmpFile(const CSurface& surface) {
  const plat::Point size = surface.GetSize();
  const PixelPlane plane = surface.ColorPlane();
  if (surface.m_bitsPerPixel != 32 || !plane.Valid()) return {};
  std::vector<uint8_t> flipped(static_cast<size_t>(size.x) * size.y * 4, 0);
  // Rows of the surface are packed (no padding), so they flip as one block.
  FlipRows(flipped.data(), plane.bits, size.x, size.y);
  std::vector<uint8_t> file = plat::Bmp24Headers(size.x, size.y);
  // The 54 bytes are the 14-byte file header and the 40-byte bitmap header. Growing with zeros
  // also sets the row padding that PackRows24 leaves alone.
  file.resize(54 + plat::Bmp24RowBytes(size.x) * static_cast<size_t>(size.y), 0);
  PackRows24(file.data() + 54, flipped.data(), size.x, size.y);
  return file;
}

bool EnsureFolderOf(const fs::path& path) {
  std::error_code ec;
  fs::path folder = path.parent_path();
  // A bare file name has no folder part and needs nothing created.
  if (folder.empty() || fs::is_directory(folder, ec)) return true;
  return fs::create_directories(folder, ec);
}

bool WriteBmpFile(const fs::path& path, const CSurface& surface) {
  std::vector<uint8_t> file = EncodeBmpFile(surface);
  // Checked before the folder is made, so a surface that cannot be encoded leaves no new folder
  // behind.
  if (file.empty()) return false;
  EnsureFolderOf(path);
  return plat::WriteWholeFile(path, file.data(), file.size());
}

bool SaveComposedImage(const fs::path& path, const CSurface* picture, bool lower_right, std::string_view overlay_name,
                       std::string_view mask_name, IImageArchive* images) {
  std::unique_ptr<CSurface> overlay, mask;
  // An overlay that fails to load does not stop the save: the picture is written without it. If
  // only the weights are missing, the overlay is drawn unweighted.
  if (images && !overlay_name.empty()) overlay = images->LoadImage(overlay_name, false);
  if (images && !mask_name.empty()) mask = images->LoadImage(mask_name, false);
  const plat::Point at = OverlayPosition(picture, lower_right, overlay.get());
  std::unique_ptr<CSurface> composed = ComposeOverlay(picture, at, overlay.get(), mask.get());
  return composed && WriteBmpFile(path, *composed);
}

}  // namespace engine
