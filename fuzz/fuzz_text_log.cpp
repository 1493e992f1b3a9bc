// The text logs of both branches fed with scenario text: any bytes as text
// (with the tab that tags look for), any sizes, styles, faces and voice
// names, message starts, clears, layouts with the size table, page reads
// and page drawing in any order. TRENK2's log layer takes the same text with
// its own settings, lays out its history pages and opens, turns and closes
// its history view on a real frame (cut tags, long lines, a full ring).
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/engine_context.h"
#include "graphics/layer_manager.h"
#include "branch2/windows/message_log_layer.h"
#include "games/trenk2/windows/message_layers.h"
#include "platform/keys.h"
#include "window_fuzz_common.h"
#include "graphics/surface.h"
#include "windows/message_log_layer.h"

namespace {

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool More() const { return p_ < end_; }
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  std::string Bytes(size_t n) {
    std::string s;
    while (n-- && p_ < end_) s.push_back(static_cast<char>(*p_++));
    return s;  // zero-terminated by the string
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::EngineContext ctx(fuzzing::WindowPlatform(), engine::ProgramProfile::Kolven());
  engine::CLayerManager layers(ctx);  // the log draws its pages with the layer manager's strings
  engine::CMessageLogLayer log;
  branch2::CMessageLogLayer backlog;
  engine::CSurface target;
  branch2::CAlphaSurface backlog_target;
  if (!target.Create(96, 64, 0) || !backlog_target.Create(96, 64, 0)) return 0;
  trenk2::CMessageLogLayer history;
  auto frame = std::make_unique<engine::CSurface>();
  if (!frame->Create(160, 80, 0) || !history.SetFrame(std::move(frame))) return 0;
  int views = 0;
  bool filled = false;
  Reader in(data, size);
  int draws = 0;
  while (in.More()) {
    switch (in.Byte() % 8) {
      case 0: {
        const size_t length = in.Byte() % 40;
        const int32_t text_size = static_cast<int8_t>(in.Byte());
        const int32_t style = in.Byte();
        const int32_t face = static_cast<int16_t>(in.Byte() | in.Byte() << 8);
        const std::string voice = in.Bytes(in.Byte() % 24);
        const std::string text = in.Bytes(length);
        log.AppendLog(text.c_str(), text_size, style, face, 1, voice.c_str());
        backlog.Append(text, text_size, static_cast<uint8_t>(style), face, 1, voice.c_str());
        history.AppendLog(text.c_str(), text_size, style, face, 1, voice.c_str());
        break;
      }
      case 1:
        log.BeginMessage();
        backlog.EndMessage();
        history.StartBacklogMessage();
        break;
      case 2:
        log.ClearLog();
        backlog.ClearLog();
        history.ClearBacklog();
        break;
      case 3: {
        log.Relayout();
        backlog.Relayout();
        engine::CTextLogLine line;
        std::string voice;
        for (int32_t n = -1; n <= log.GetPageCount(); ++n) {
          log.GetLine(n, line);
          log.GetVoiceName(n, voice);
        }
        for (int32_t n = -1; n <= backlog.GetPageCount(); ++n) {
          backlog.GetPageEntry(n, line);
          backlog.GetPageVoiceName(n, voice);
        }
        break;
      }
      case 4:
        log.HasLogHistory();
        backlog.HasLogHistory();
        history.HasHistory();
        history.LayoutHistory();
        break;
      case 6: {
        // The view on a page, a few keys and the wheel's steps, then closed.
        const int32_t page = static_cast<int8_t>(in.Byte());
        if (views++ < 3 && history.OpenHistory(page)) {
          static constexpr uint32_t kKeys[] = {plat::kVkReturn, plat::kVkDown, plat::kVkNext, plat::kVkUp,
                                               plat::kVkPrior,  plat::kVkHome, plat::kVkEscape, plat::kVkEnd};
          for (int k = in.Byte() % 6; k > 0 && history.IsHistoryOpen(); --k) {
            const uint8_t b = in.Byte();
            if (b & 0x80) history.HistoryPageForward();
            else history.HistoryKey(kKeys[b % 8]);
          }
          history.CloseHistory();
        }
        break;
      }
      case 7:
        // A full ring of one-line messages, once.
        if (!filled) {
          filled = true;
          for (int32_t n = 0; n < engine::CTextLogRing::kLines + 1; ++n) {
            history.StartBacklogMessage();
            history.AppendLog("\t2", 20, 0, 0, 0, nullptr);
          }
        }
        break;
      case 5: {
        const int32_t page = in.Byte() % (std::max(log.GetPageCount(), backlog.GetPageCount()) + 1);
        const int32_t text_size = in.Byte() % 40;
        plat::Rect bounds;
        if (draws++ < 4) {
          log.DrawMessage(page, 2, 2, &target, &bounds, text_size, 0xFFFFFF, 0, 1, 2);
          backlog.DrawPage(page, 2, 2, &backlog_target, branch2::CLogPageStyle{}, &bounds);
        }
        break;
      }
    }
  }
  return 0;
}
