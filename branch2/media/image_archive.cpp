/*
 * Turns image names into surfaces. LoadFile finds the entry, ReadEntry copies it whole into memory
 * and closes the set's file, and the decoder then works from that copy alone. Both loaders follow
 * this path; they differ in the decoder method they end with and in whether a missing name is
 * reported.
 */
#include "branch2/media/image_archive.h"

#include <new>

#include "engine/engine_context.h"
#include "engine/host_window.h"
#include "engine/user_messages.h"
#include "graphics/image_archive.h"
#include "graphics/image_formats.h"
#include "platform/message_box.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

// The loader's own box: no caption, an OK button.
void ShowCannotOpen(std::string_view name) {
  engine::EngineContext* ctx = engine::EngineContext::Current();
  if (!ctx) return;
  const std::string text = engine::FormatResourceString(engine::kStrCannotOpen, name);
  if (ctx->host)
    ctx->host->ShowMessageWithCaption(text, "", plat::kBoxOk);
  else if (ctx->platform)
    ctx->platform->ShowMessageBox(text, "", plat::kBoxOk);
}

}  // namespace

bool CImageArchive::ReadEntry(CDataFile& file, std::vector<uint8_t>& out) {
  const uint32_t size = file.GetLength();
  // The length is checked before the buffer is sized, so an entry over the limit fails without an
  // allocation.
  bool ok = size <= static_cast<uint32_t>(engine::kMaxImageEntryBytes);
  if (ok) {
    try {
      out.resize(size);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && file.Read(out.data(), size) == size;
  // Runs after a failure too, so the caller must not read from `file` once this method has
  // returned.
  CloseFile();
  return ok;
}

std::unique_ptr<CAlphaSurface> CImageArchive::LoadImage(std::string_view name, bool quiet) {
  CDataFile* file = LoadFile(name);
  if (!file) {
    if (!quiet) ShowCannotOpen(name);
    return nullptr;
  }
  std::vector<uint8_t> entry;
  if (!ReadEntry(*file, entry)) return nullptr;
  return m_decoder.ReadImage(entry);
}

std::unique_ptr<CAlphaSurface> CImageArchive::LoadPalette(std::string_view name) {
  CDataFile* file = LoadFile(name);
  if (!file) return nullptr;
  std::vector<uint8_t> entry;
  if (!ReadEntry(*file, entry)) return nullptr;
  return m_decoder.Read256Colour(entry);
}

}  // namespace branch2
