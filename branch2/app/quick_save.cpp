// MASTOV's quick save and quick load (F3, F4) over the quick slots 50-59,
// and the thumbnail strip of the load and save screens.
#include "branch2/app/main_window.h"
#include "branch2/script/script_context.h"
#include "branch2/windows/panel.h"
#include "engine/engine_context.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "platform/clock.h"
#include "screens/slot_thumbnails.h"
#include "storage/save_file.h"

namespace branch2 {

namespace {

constexpr int32_t kConfirmScreen = 3;
constexpr int32_t kConfirmQuickSave = 3;
constexpr int32_t kConfirmQuickLoad = 4;
constexpr uint32_t kQuickSavePause = 40;
constexpr char kQuickSound[] = "SE001";
constexpr char kSavedText[] = "セーブを行いました。";
constexpr char kLoadQuestion[] = "ロードしますか？";

// The save times in the order of the quick slots: date, time of day, milliseconds.
bool Earlier(const plat::SystemTime& a, const plat::SystemTime& b) {
  const uint16_t x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.milliseconds};
  const uint16_t y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.milliseconds};
  for (size_t i = 0; i < 7; ++i)
    if (x[i] != y[i]) return x[i] < y[i];
  // Equal times are not earlier in either direction, so in FindQuickSlot the lower slot keeps its
  // place on a tie.
  return false;
}

}  // namespace

// For saving, gives the first unused quick slot or, when all are used, the oldest. For loading,
// gives the newest used one. The result is -1 without a script context or when there is nothing to
// load.
int32_t CMainWnd::FindQuickSlot(bool for_saving) {
  auto* script = dynamic_cast<CScriptContext*>(m_script.get());
  if (!script) return -1;
  const engine::SaveLayout l = engine::SaveLayout::Of(ctx_.profile);
  int32_t found = -1;
  plat::SystemTime best;
  for (uint32_t n = l.NormalSlots(); n < l.slots; ++n) {
    const int32_t slot = static_cast<int32_t>(n);
    // Made anew for each slot, so a failed read cannot pass on the time of the slot before.
    plat::SystemTime t;
    if (!script->IsSaveSlotUsed(slot)) {
      if (for_saving) return slot;
      continue;
    }
    // A slot whose time cannot be read counts as saved at the earliest time.
    script->ReadSlotTime(slot, t);
    // The first candidate is taken without a comparison, as best has no meaning until then. If
    // slots 52 and 55 hold the same time, 52 stays.
    if (found < 0 || (for_saving ? Earlier(t, best) : Earlier(best, t))) {
      found = slot;
      best = t;
    }
  }
  return found;
}

// True means the question is open and its callback will do the work. False means the caller must
// act now, because confirming is switched off or the screen did not open. The sound plays in both
// cases.
bool CMainWnd::AskFirst(int32_t kind, const char* utf8, engine::ConfirmCallback answer) {
  PlaySystemSound(kQuickSound, false, -1);
  if (QuickWithoutConfirm()) return false;
  SetConfirmKind(kConfirmScreen, kind);
  // Passed as a CMainWnd pointer, the type to which both quick callbacks cast it back.
  return OpenConfirmScreen(engine::Sjis(utf8).c_str(), answer, reinterpret_cast<uintptr_t>(this));
}

// True only when the save was made at once; an open question gives false, as a refusal does.
bool CMainWnd::QuickSave() {
  if (!m_menuEnables[engine::kMenuEnableSave] || !m_movie || m_movie->State() == 1 || !m_script) return false;
  if (m_screens && m_screens->IsOpen(kConfirmScreen)) return false;
  return !AskFirst(kConfirmQuickSave, kSavedText, &CMainWnd::OnQuickSaveConfirmed) && QuickSaveNow();
}

bool CMainWnd::QuickSaveNow() {
  auto* script = dynamic_cast<CScriptContext*>(m_script.get());
  if (!script) return false;
  // Has to come before SaveSlot, which writes the state prepared here.
  script->PrepareSaveState();
  const int32_t slot = FindQuickSlot(true);
  const bool saved = script->SaveSlot(slot, -1);
  // Read again after the write, so that the strip shows the slot's new picture.
  ReloadThumbnail(slot);
  ctx_.platform->clock().Sleep(kQuickSavePause);
  if (saved) ++m_quickSaves;
  return saved;
}

bool CMainWnd::QuickLoad() {
  auto* script = dynamic_cast<CScriptContext*>(m_script.get());
  if (!m_menuEnables[engine::kMenuEnableLoad] || !script || !script->m_quickLoadEnabled) return false;
  if (FindQuickSlot(false) < 0 || (m_movie && m_movie->State() == 1)) return false;
  if (m_screens && m_screens->IsOpen(kConfirmScreen)) return false;
  return !AskFirst(kConfirmQuickLoad, kLoadQuestion, &CMainWnd::OnQuickLoadConfirmed) && QuickLoadNow();
}

bool CMainWnd::QuickLoadNow() {
  auto* script = dynamic_cast<CScriptContext*>(m_script.get());
  if (!script) return false;
  ClearQuickPermissions();
  // The slot is looked up afresh instead of being carried over from QuickLoad, so a load after the
  // question uses the newest slot at that moment.
  const bool loaded = script->LoadSlot(FindQuickSlot(false));
  CommitScreens();
  if (loaded) ++m_quickLoads;
  return loaded;
}

uint32_t CMainWnd::OnQuickSaveConfirmed(int32_t yes, uintptr_t window) {
  if (yes) reinterpret_cast<CMainWnd*>(window)->QuickSaveNow();
  return 0;
}

uint32_t CMainWnd::OnQuickLoadConfirmed(int32_t yes, uintptr_t window) {
  auto* w = reinterpret_cast<CMainWnd*>(window);
  if (yes) {
    w->QuickLoadNow();
  } else if (auto* script = dynamic_cast<CScriptContext*>(w->m_script.get())) {
    // Refusing the load arms the script's input wait again; accepting it leaves this to the load.
    script->m_waitInputArmed = 1;
  }
  return 0;
}

void CMainWnd::LoadThumbnailSheet() {
  // Does nothing when there is no strip to read into.
  if (CAlphaSurface* strip = thumbnailStrip()) ReadThumbnails(*strip);
}

void CMainWnd::ReadThumbnails(CAlphaSurface& strip) {
  engine::ReadThumbnailStrip(m_saveFile.get(), engine::SaveLayout::Of(ctx_.profile), strip.ColorPlane());
}

void CMainWnd::ReloadThumbnail(int32_t slot) {
  if (CAlphaSurface* strip = thumbnailStrip())
    engine::ReadThumbnailRow(m_saveFile.get(), engine::SaveLayout::Of(ctx_.profile), slot, strip->ColorPlane());
}

bool CMainWnd::QuickWithoutConfirm() { return m_saveFile && m_saveFile->QuickWithoutConfirm() != 0; }

// Hands out the load callback together with the argument it expects, for a caller that opens the
// question itself. The argument pointer may be null.
engine::ConfirmCallback CMainWnd::QuickLoadAnswer(uintptr_t* argument) {
  if (argument) *argument = reinterpret_cast<uintptr_t>(this);
  return &CMainWnd::OnQuickLoadConfirmed;
}

void CMainWnd::ClearQuickPermissions() {
  SetMenuEnable(engine::kMenuEnableSave, false);
  SetMenuEnable(engine::kMenuEnableLoad, false);
}

}  // namespace branch2
