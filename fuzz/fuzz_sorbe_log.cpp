// Any bytes as the records of SORBE's backlog ring: a header byte chooses
// the language, the half-width label and where the ring starts; then each
// record is a flag byte (bit 0 the start, bit 1 the second start flag), a
// size byte and a length byte followed by that many text bytes (tabs,
// digits and lead bytes wherever they fall). The ring is laid out and every
// reachable page drawn, label included.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "games/sorbe/popups/log_wnd.h"
#include "games/sorbe/popups/popup_set.h"
#include "games/sorbe/popups/text_popup_wnd.h"
#include "graphics/surface.h"
#include "window_fuzz_common.h"

namespace {

std::unique_ptr<engine::CSurface> Flat(int32_t w, int32_t h) {
  auto s = std::make_unique<engine::CSurface>();
  if (!s->Create(w, h, 0)) return nullptr;
  s->Fill(40, 60, 80);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  engine::EngineContext ctx(fuzzing::WindowPlatform(), engine::ProgramProfile::Sorbe());
  ctx.language = data[0] % 2;
  sorbe::CPopupSet set(fuzzing::WindowPlatform());
  std::unique_ptr<sorbe::CTextPopupWnd> popup = set.MakeTextPopup(0);
  if (!popup->LoadSkinFrom(0, Flat(200, 120))) return 0;
  popup->SetDraggable(0);
  if (!popup->EnterTextMode()) return 0;
  sorbe::CLogWnd log;
  log.AttachPopup(popup.get());
  log.SetPageLabel(0xFFFFFF, 0, 12, (data[0] >> 1) & 1, 150, 4);
  const int32_t first = (data[0] >> 2) * 9 % engine::kLogLines;
  log.m_oldestIndex = log.m_writeIndex = first;
  for (size_t at = 1; at + 3 <= size;) {
    engine::CLogRecord& r = log.m_ring[static_cast<size_t>(log.m_writeIndex)];
    r.pageStart = data[at] & 1;
    r.pendingPageStart = (data[at] >> 1) & 1;
    r.size = data[at + 1];
    const size_t n = std::min<size_t>(data[at + 2], size - at - 3);
    r.text.assign(reinterpret_cast<const char*>(data + at + 3), n);
    at += 3 + n;
    log.m_writeIndex = (log.m_writeIndex + 1) % engine::kLogLines;
    if (log.m_writeIndex == log.m_oldestIndex) break;
  }
  log.HasHistory();
  if (!log.Open(data[0] >> 7)) return 0;
  for (int32_t page = 0; page <= log.LastPage(); ++page) log.DrawPage(page);
  log.OnClose();
  return 0;
}
