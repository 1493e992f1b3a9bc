// Screen images as files: the numbered names a screen-image request gives
// (a prefix, then a zero-padded decimal or lower-case hexadecimal number,
// then ".bmp"), the picture with its overlay (the rights notice a scenario
// names, drawn weighted or with black as transparent into a lower corner),
// and the uncompressed 24-bit BMP file it is written as.
//
// Paths are CP932 text with '/' separators, as the dialog shows them; a
// folder text ends with '/'. They become file-system paths (UTF-8) only when
// a file is looked at or written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script_host.h"
#include "platform/types.h"

namespace engine {

class CSurface;
class IImageArchive;

// The widest numbers the names support: counts of numbers above 2^32 are
// beyond the naming, so larger digit counts are cut to these.
constexpr uint32_t kMaxHexDigits = 7;
constexpr uint32_t kMaxDecimalDigits = 9;
uint32_t NameDigits(uint32_t digits, bool hexadecimal);

// 16 or 10 to the power of the (capped) digit count, minus 1; 0 for a digit
// count below 1.
uint32_t MaxFileNumber(uint32_t digits, bool hexadecimal);

// Text <-> file-system path.
std::filesystem::path PathOfText(std::string_view cp932);
std::string TextOfPath(const std::filesystem::path& path);
// The text with a '/' at its end.
std::string WithSlash(std::string folder_cp932);
// The folder part of a path text, with its '/' ("" when there is none).
std::string FolderOfText(std::string_view path_cp932);

// folder + prefix + the number modulo (maximum + 1), zero-padded to the
// digit count + ".bmp". Empty when the result would be longer than a path
// the engine accepts.
std::string MakeNumberedName(std::string_view folder, const ScreenImageRequest& r, uint64_t number);
// The last-write time of an existing file; false when there is none.
bool GetFileWriteTime(std::string_view path_cp932, std::filesystem::file_time_type& out);
// The first number whose file does not exist; "" when every one does.
std::string FindFreeNumberedName(std::string_view folder, const ScreenImageRequest& r);
// The existing file written longest ago, the lowest number among equal
// times; "" when none exists.
std::string FindOldestNumberedName(std::string_view folder, const ScreenImageRequest& r);
// The free name, else the oldest.
std::string ChooseNumberedName(std::string_view folder, const ScreenImageRequest& r);

// A mask-mode copy of the whole surface; null for none, an empty one or when
// it cannot be made.
std::unique_ptr<CSurface> CopySurfaceForSave(const CSurface* source);
// Where an overlay goes: (0, H - h) lower left, (W - w, H - h) lower right;
// (0, 0) without picture or overlay.
plat::Point OverlayPosition(const CSurface* picture, bool lower_right, const CSurface* overlay);
// One colour byte `d` under overlay byte `o` at weight `m`.
uint8_t WeighByte(uint8_t d, uint8_t o, uint8_t m);
// A copy of the picture with the overlay drawn at `at`, cut to the picture
// on every side. With weights each colour byte is weighed by the weight
// image's byte at the same place (0 where the weight image does not reach);
// without, overlay pixels of value 0 are transparent. Null without picture.
std::unique_ptr<CSurface> ComposeOverlay(const CSurface* picture, plat::Point at, const CSurface* overlay,
                                         const CSurface* weights);

// The surface's 32-bit rows in reverse order, and each row packed as 3 bytes
// a pixel with its padding (the byte count is returned).
void FlipRows(uint8_t* out, const uint8_t* rows, int32_t width, int32_t height);
size_t PackRows24(uint8_t* out, const uint8_t* flipped, int32_t width, int32_t height);
// The whole BMP file of a 32-bit surface; empty when it cannot be made.
std::vector<uint8_t> EncodeBmpFile(const CSurface& surface);
// Creates the file's folder when missing.
bool EnsureFolderOf(const std::filesystem::path& path);
// Writes the file (through a temporary file renamed over it, so a failed
// write leaves no half file); false when nothing was written.
bool WriteBmpFile(const std::filesystem::path& path, const CSurface& surface);

// Loads the overlay and its weights from the archive (a missing image is
// reported by the archive), composes them at the corner and writes the
// file; false when there was nothing to write or the write failed.
bool SaveComposedImage(const std::filesystem::path& path, const CSurface* picture, bool lower_right,
                       std::string_view overlay_name, std::string_view mask_name, IImageArchive* images);

}  // namespace engine
