// The modal overlay host: runs dialogs, property sheets, message boxes and
// popup menus drawn by the engine over the frozen game picture in the main
// window, in a window, full screen (the picture is scaled as a whole) and
// headless alike. While one runs, the host gets the input messages (the
// modal loop of the program hands them over), draws the overlay over the
// picture the window showed when the first modal opened (kept up to date
// when the game repaints under it) and presents the result; when the last
// one closes the picture comes back as it was.
//
// Headless runs drive the modals by control id through Automation; a modal
// that nobody answers (no handler, and the scripted input used up) is
// cancelled with a line on standard error, so a run never hangs on one.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"
#include "platform/ui/automation.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_font.h"
#include "platform/ui/menu.h"

namespace plat {
class Platform;
}

namespace plat::ui {

class EditControl;

// The texts the toolkit puts on its own buttons, and its message font (CP932).
struct UiLabels {
  std::string ok, cancel, yes, no, apply;
  std::string abort, retry, ignore;
  std::string message_font_face;
  static UiLabels Japanese();
  static UiLabels English();
};

// The program's nested message loop: takes messages, gives the input ones to
// the host (HandleMessage) and the others to the program, calls Idle when it
// has nothing to do, and runs none of the program's idle processing. False
// when the program was told to quit.
class ModalLoop {
 public:
  virtual ~ModalLoop() = default;
  virtual bool Run(const std::function<bool()>& done) = 0;
};

// Sees every input message before the modal does; true consumes it. The
// message may be changed (a key turned into another).
using InputFilter = std::function<bool(Message& m, Modal& top)>;

class UiHost {
 public:
  explicit UiHost(Platform& platform);
  ~UiHost();
  UiHost(const UiHost&) = delete;
  UiHost& operator=(const UiHost&) = delete;

  Platform& platform() { return platform_; }
  // Without a loop the host pumps the platform itself.
  void SetModalLoop(ModalLoop* loop) { loop_ = loop; }
  void SetInputFilter(InputFilter f) { filter_ = std::move(f); }
  const InputFilter& input_filter() const { return filter_; }
  // 0: Japanese labels; 1 to 3: English.
  void SetLanguage(uint32_t language);
  UiLabels& labels() { return labels_; }
  FontCache& fonts() { return fonts_; }
  Automation& automation() { return automation_; }

  // Runs `d` until it ends; its result, or -1 when the program was told to quit.
  int32_t DoModal(Dialog& d);
  // Shows `menu` with its top left at `at` (client pixels); the command
  // taken, 0 when it closed without one.
  int32_t TrackMenu(Menu& menu, Point at);
  // A message box (BoxFlags); the answer (BoxAnswer). Headless: answered
  // from the platform's answer list unless an automation handler takes it.
  int32_t ShowMessageBox(std::string_view text_cp932, std::string_view caption_cp932, uint32_t flags);

  bool Active() const { return !stack_.empty(); }
  Modal* Top() const { return stack_.empty() ? nullptr : stack_.back(); }
  size_t Depth() const { return stack_.size(); }
  // The messages that belong to the modal while one runs.
  static bool IsModalInput(const Message& m);
  // An input message for the top modal.
  void HandleMessage(const Message& m);
  // The loop found nothing to do.
  void Idle();
  // The game repainted `area` of the window under the overlay.
  void GamePainted(const Rect& area);
  void Invalidate() { dirty_ = true; }
  // Draws and presents when something changed.
  void Flush();
  // The picture as presented: the game picture with the open modals over it.
  void Compose(std::vector<uint32_t>& out);

  // For the controls.
  void BeginTextInput(EditControl* who, const Rect& screen_area);
  // `who` null: whoever has it.
  void EndTextInput(EditControl* who);
  EditControl* text_input_owner() const { return text_owner_; }
  Font* CaptionFont();
  Font* MessageFont();
  bool LeftHeld() const { return left_held_; }
  Mods mods() const { return mods_; }
  // The next press does not count as the second of a double click.
  void ForgetClick() { last_down_valid_ = false; }

 private:
  bool Run(Modal& m, const std::function<void()>& after_open);
  bool PumpLoop(const std::function<bool()>& done);
  void Track(const Message& m, InputInfo& info);

  Platform& platform_;
  ModalLoop* loop_ = nullptr;
  InputFilter filter_;
  UiLabels labels_;
  FontCache fonts_;
  Automation automation_;
  std::vector<Modal*> stack_;
  std::vector<uint32_t> backdrop_;
  std::vector<uint32_t> composed_;
  bool dirty_ = false;
  Rect painted_;  // what the modals covered when last drawn
  Rect exposed_;  // the game repainted here since

  EditControl* text_owner_ = nullptr;
  Mods mods_;
  bool left_held_ = false;
  bool last_down_valid_ = false;
  uint32_t last_down_time_ = 0;
  Point last_down_;
};

}  // namespace plat::ui
