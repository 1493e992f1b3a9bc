/*
 * Answers a panel's requests for surfaces, fonts and log pages by passing them to the layer
 * manager, the image loader and the message windows' log. The loader and the log may be absent: a
 * load then gives null, and calls that go through log_ do nothing or answer 0 or false. The fonts
 * are the one thing made and kept here, filled in on demand by TextFont.
 */
#include "branch2/windows/layer_panel_surfaces.h"

#include <algorithm>

#include "branch2/media/image_archive.h"
#include "branch2/media/layer_manager.h"
#include "branch2/windows/message_window_set.h"
#include "windows/panel_text.h"

namespace branch2 {

CAlphaSurface* CLayerPanelSurfaces::LayerSurface(int32_t n) {
  // Panels bind only the first eight layers; the layer manager's own
  // numbering wraps at 128, which a slot kind must not reach.
  if (n < 0 || n > 7) return nullptr;
  return layers_.Layer(n);
}

std::unique_ptr<CAlphaSurface> CLayerPanelSurfaces::CaptureScreen() { return layers_.CaptureScreen(); }

std::unique_ptr<CAlphaSurface> CLayerPanelSurfaces::LoadImage(std::string_view name) {
  return images_ ? images_->LoadImage(name, true) : nullptr;
}

std::unique_ptr<CAlphaSurface> CLayerPanelSurfaces::LoadPalette(std::string_view name) {
  return images_ ? images_->LoadPalette(name) : nullptr;
}

int32_t CLayerPanelSurfaces::MessageWindowState() { return layers_.GetMessageWindowState(0); }

int32_t CLayerPanelSurfaces::EffectSpeed() { return layers_.SaveEffectSpeed(); }

bool CLayerPanelSurfaces::HasLogHistory() { return layers_.HasLogHistory(); }

bool CLayerPanelSurfaces::FadePart(CAlphaSurface& shown, const CAlphaSurface& source, int32_t x, int32_t y,
                                   int32_t width, int32_t height, int32_t dest_x, int32_t dest_y, int32_t duration,
                                   bool no_skip) {
  return layers_.FadePart(shown, source, x, y, width, height, dest_x, dest_y, duration, no_skip);
}

plat::Font* CLayerPanelSurfaces::TextFont(int32_t height, bool bold) {
  // Height and weight form the key together, so 24 plain and 24 bold are two fonts. The first
  // request puts a null entry in the map, and an entry still null after a failed creation is tried
  // again next time. The map owns the font; callers only borrow it.
  std::unique_ptr<plat::Font>& font = fonts_[{height, bold}];
  if (!font) font = engine::CreatePanelFont(height, bold, false);
  return font.get();
}

void CLayerPanelSurfaces::RelayoutLog() {
  if (log_) log_->RelayoutLog();
}

// A negative count is raised to 0, so a caller can loop up to the result.
int32_t CLayerPanelSurfaces::LogPageCount() { return log_ ? std::max(log_->GetLogPageCount(), 0) : 0; }

bool CLayerPanelSurfaces::LogPageVoice(int32_t page, std::string& out) {
  return log_ && log_->GetLogVoiceName(page, out);
}

int32_t CLayerPanelSurfaces::LogPageSpeaker(int32_t page) {
  engine::LogPageRecord record;
  // 0 stands for no log and for a page without a record alike.
  return log_ && log_->GetLogRecord(page, record) ? record.speaker : 0;
}

bool CLayerPanelSurfaces::DrawLogPage(int32_t page, int32_t x, int32_t y, CAlphaSurface& target, uint32_t colour,
                                      uint32_t shadow) {
  CLogPageStyle style;
  style.colour = colour;
  style.nameShadow = shadow;
  return log_ && log_->DrawLogPage(page, x, y, &target, style);
}

}  // namespace branch2
