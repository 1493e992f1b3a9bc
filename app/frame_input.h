// The keep-skip and release rules of the main frame as functions over the
// shared main window, which the programs' own mouse handlers (SORBE's and
// PELIM's) take as their steps.
#pragma once
#include <cstdint>

namespace engine {

class CMainWnd;
class IScriptContext;

// A right press keeps the skip going through the popup menu when the
// script skips or a skippable message is in force.
bool KeepsSkipThroughMenu(const engine::IScriptContext* script);
// A left release that counts, without a click-area wait: a waited sound or
// movie ends unless a child window holds a click target or the script
// waits in a choice (wait state 24); a press that began in the client area
// stops the skip and `press_in_client` is cleared.
void LeftReleaseWithoutAreaWait(engine::CMainWnd& w, bool child_click_target, uint8_t& press_in_client);
// A running skip or read skip (bit 1) is cancelled; whether one was.
bool CancelSkipIfActive(engine::IScriptContext* script);

}  // namespace engine
