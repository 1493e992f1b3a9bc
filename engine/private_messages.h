// Private messages of the main window (MsgKind::kPrivate, the number in `code`).
#pragma once
#include <cstdint>

namespace engine {

// Sets the main thread's priority to level wparam (0 lowest .. 4 highest).
constexpr uint32_t kMsgThreadPriority = 0x405;
// The streamed music on channel 33 has stopped (posted by the stream player's threads).
constexpr uint32_t kMsgStreamStopped = 0x441;
// The movie has events to read.
constexpr uint32_t kMsgMovieEvent = 0x713;
// The script asked for a screen image; the main window holds the request.
constexpr uint32_t kMsgScreenImage = 0x592;

// The CD device's play notification (its code in wparam: 1 a successful end).
constexpr uint32_t kMsgMciNotify = 0x3B9;
constexpr uint32_t kMciNotifySuccessful = 1;
// The CD-audio player's fade-out has ended: its device closes.
constexpr uint32_t kMsgCdFadeOutDone = 0x510;

}  // namespace engine
