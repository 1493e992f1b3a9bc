// Opens the SDL window the way the engine does, shows a pattern through the
// present path and reports what an outside observer should see (and whether
// an animated cursor turned while the loop slept). Driven by
// xvfb_window_test.sh, which takes the screenshot.
//   sdl_window_check window|full READY_FILE DONE_FILE
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  bool full = std::string(argv[1]) == "full";
  std::string error;
  auto p = plat::CreateSdlPlatform(&error);
  if (!p) {
    std::fprintf(stderr, "no display: %s\n", error.c_str());
    return 1;
  }
  // "テスト窓" in CP932.
  const std::string title = "\x83\x65\x83\x58\x83\x67\x91\x8B";
  plat::Window& w = p->window();
  if (!w.Create(title, full, plat::Point{100, 50})) return 1;
  w.Show();
  std::vector<uint32_t> pic(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      pic[static_cast<size_t>(y * 640 + x)] = y < 240 ? (x < 320 ? 0xFF0000u : 0x00FF00u) : (x < 320 ? 0x0000FFu : 0xFFFFFFu);
  // Presented in two parts: the rectangle path must not touch the rest.
  w.Present(pic.data(), 640, plat::Rect{0, 0, 640, 240});
  w.Present(pic.data(), 640, plat::Rect{0, 240, 640, 480});
  for (int i = 0; i < 20; ++i) {
    p->PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  w.Present(pic.data(), 640, plat::kScreenRect);

  SDL_Window* sw = SDL_GetMouseFocus();
  (void)sw;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  unsigned long xid = 0;
  for (SDL_Window* win = SDL_GetWindowFromID(1); win; win = nullptr)
    if (SDL_GetWindowWMInfo(win, &info)) xid = info.info.x11.window;

  // The pointer in a bar of the scaled full screen is outside the client area.
  std::string pointer = "none";
  if (full) {
    SDL_Window* win = SDL_GetWindowFromID(1);
    SDL_WarpMouseInWindow(win, 20, 360);
    for (int i = 0; i < 10; ++i) {
      p->PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool bar_inside = p->PointerInClient();
    SDL_WarpMouseInWindow(win, 640, 360);
    for (int i = 0; i < 10; ++i) {
      p->PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool centre_inside = p->PointerInClient();
    plat::Point c = p->PointerPos();
    pointer = std::string(bar_inside ? "bar-inside" : "bar-outside") + " " +
              (centre_inside ? "centre-inside" : "centre-outside") + " " + std::to_string(c.x) + "," +
              std::to_string(c.y);
  }
  // An animated cursor turns while the loop sleeps: a wait of 300 ms with
  // nothing arriving lasts its whole time, and meanwhile the cursor shows
  // both its frames of 40 ms (a second thread looks at it every 2 ms). (The
  // queue is emptied first: a message waiting ends a wait at once. An event
  // of the display may still end it early: then it is tried again.)
  std::string cursor = "cursor-still";
  {
    std::vector<plat::CursorPicture> frames(2);
    for (size_t i = 0; i < 2; ++i) {
      frames[i].width = frames[i].height = 16;
      frames[i].argb.assign(16 * 16, i ? 0xFF0000FFu : 0xFFFF0000u);
    }
    uint32_t h = w.CreateAnimatedCursor(frames, {{0, 40}, {1, 40}});
    w.SetCursor(h);
    for (int attempt = 0; h && attempt < 5 && cursor != "cursor-turns"; ++attempt) {
      for (int i = 0; i < 5; ++i) {
        p->PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      plat::Message m;
      while (p->TakeMessage(m)) {
      }
      std::atomic<bool> waiting{true};
      std::vector<SDL_Cursor*> seen;
      std::thread watcher([&] {
        while (waiting) {
          SDL_Cursor* c = SDL_GetCursor();
          if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
      });
      const auto start = std::chrono::steady_clock::now();
      p->WaitForEvents(300);
      const auto took = std::chrono::steady_clock::now() - start;
      waiting = false;
      watcher.join();
      if (took >= std::chrono::milliseconds(290) && seen.size() >= 2) cursor = "cursor-turns";
    }
    w.DestroyCursor(h);
  }
  // A message another thread posts ends a long wait at once, though the
  // wait sleeps on the display connection. (An event of the display may end
  // a wait early: then it is tried again.)
  std::string wake = "post-sleeps";
  for (int attempt = 0; attempt < 5 && wake != "post-wakes"; ++attempt) {
    for (int i = 0; i < 5; ++i) {
      p->PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat::Message m;
    while (p->TakeMessage(m)) {
    }
    const auto start = std::chrono::steady_clock::now();
    std::thread poster([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      p->queue().Post(plat::Message{plat::MsgKind::kPrivate, 0x7777});
    });
    p->WaitForEvents(5000);
    const auto took = std::chrono::steady_clock::now() - start;
    poster.join();
    if (!p->queue().Empty() && took >= std::chrono::milliseconds(250) && took < std::chrono::milliseconds(2000))
      wake = "post-wakes";
  }
  {
    std::ofstream ready(argv[2]);
    ready << xid << " " << cursor << " " << wake << " " << pointer << "\n";
  }
  for (int i = 0; i < 1000 && !std::filesystem::exists(argv[3]); ++i) {
    p->PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}
