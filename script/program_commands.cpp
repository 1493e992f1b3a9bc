// The commands that reach outside the script: a companion program of the
// game (opcode 9), the desktop's opener (10), the archive sets (240), the
// movie (243) and the screen-image request (253).
//
// Every name a scenario gives here becomes a path, so each is held to one
// plain file name resolved inside its folder; a companion program is started
// with an argument vector, never through a shell, and the opener only gets
// web addresses and files of the game folder.
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/engine_context.h"
#include "engine/engine_objects.h"
#include "engine/script_host.h"
#include "engine/text_helpers.h"
#include "engine/user_messages.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "script/movie_file.h"
#include "script/opcode_table.h"
#include "script/script_core.h"

namespace engine {

namespace {

constexpr size_t kNameBuffer = ScriptCore::kNameSize + 1;

void ShowError(const std::string& text) { ShowEngineMessage(text, plat::kBoxIconStop); }

// The "/PARA" arguments a companion program gets: the window position, full
// screen, the effect and music switches and volumes, and the window's number.
std::vector<std::string> ProgramArguments(const EngineContext& ctx, uint32_t window_id) {
  const EngineSettings& s = ctx.settings;
  char handle[16];
  std::snprintf(handle, sizeof handle, "0x%08X", window_id);
  return {"/PARA",
          std::to_string(ctx.app.m_windowX),
          std::to_string(ctx.app.m_windowY),
          std::to_string(s.m_fullScreen ? 1 : 0),
          std::to_string(s.m_effectsOn),
          std::to_string(s.m_effectVolume),
          std::to_string(s.m_musicOn),
          std::to_string(s.m_musicVolume),
          handle};
}

// Opcode 9: name. The program is a file of the game folder named exactly
// `name` (without regard to case; the ".EXE" of the original is dropped).
uint32_t CmdRunProgram(ScriptCore& s, int32_t) {
  char name[kNameBuffer];
  s.ReadName(name);
  EngineContext* ctx = EngineContext::Current();
  if (s.m_stopped || !ctx) return Completed(s);
  const std::filesystem::path& folder = ctx->app.m_programFolder;
  std::optional<std::filesystem::path> program;
  if (plat::IsPlainFileName(name)) program = plat::ResolveInFolder(folder, name);
  std::error_code ec;
  if (program && !std::filesystem::is_regular_file(*program, ec)) program.reset();
  IScriptHost* host = s.links().host;
  int32_t code = -1;
  if (program && host) code = host->RunProgram(*program, ProgramArguments(*ctx, host->NativeWindowId()));
  if (code < 0) {
    std::string shown = plat::Utf8ToCp932((folder / "").string()) + name;
    ShowError(FormatText(Sjis("%s を実行することができませんでした。"), shown));
  }
  return Completed(s);
}

// A web address the opener may get: http or https, printable ASCII only.
bool IsWebAddress(std::string_view text) {
  auto starts = [&text](std::string_view prefix) {
    if (text.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = text[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != prefix[i]) return false;
    }
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  for (char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

// Opcode 10: text of at most 255 bytes (an address or a file).
uint32_t CmdShellOpen(ScriptCore& s, int32_t) {
  const std::string text = s.ReadLine(255);
  EngineContext* ctx = EngineContext::Current();
  IScriptHost* host = s.links().host;
  if (s.m_stopped || !ctx || !host) return Completed(s);
  std::optional<std::string> target;
  if (IsWebAddress(text)) {
    target = text;
  } else if (std::optional<std::filesystem::path> file = plat::ResolveInFolder(ctx->app.m_programFolder, text)) {
    target = file->string();
  }
  if (target)
    host->OpenWithDesktop(*target);
  else
    std::fprintf(stderr, "not opened (neither a web address nor a file of the game folder): %s\n",
                 plat::Cp932ToUtf8(text).c_str());
  return Completed(s);
}

// The message when a set opened anew holds no archive.
const char* UnusableSetMessage(ArchiveKind kind) {
  switch (kind) {
    case kArchiveScenario: return "シナリオファイル %s が使用できません。";
    case kArchiveImage: return "グラフィックファイル %s が使用できません。";
    case kArchiveEffect: return "効果音ファイル %s が使用できません。";
    case kArchiveMidi:
    case kArchiveMusic: return "音楽ファイル %s が使用できません。";
    case kArchiveVoice: return "音声ファイル %s が使用できません。";
    default: return "データファイル %s が使用できません。";
  }
}

// Opcode 240: u8 kind, name. The set of the kind the program's context
// names is opened anew over the base name; one that then holds no archive
// stops the script. A name that is not one plain file name is refused the
// same way. With `scenarios_only` 1 only the scenario set stops the script:
// another kind shows its message and the script goes on.
uint32_t CmdReopenArchives(ScriptCore& s, int32_t scenarios_only) {
  const uint8_t code = s.ReadByte();
  char name[kNameBuffer];
  s.ReadName(name);
  if (s.m_stopped) return Completed(s);
  const ArchiveKind kind = s.ReopenKindOf(code);
  bool usable = false;
  if (plat::IsPlainFileName(name)) {
    if (kind == kArchiveScenario) {
      usable = s.ReopenScenarioArchives(name);
    } else if (IScriptHost* host = s.links().host) {
      // The music entry held open for streaming goes with its set.
      if (kind == kArchiveMusic) s.m_musicEntryOpen = 0;
      usable = host->ReopenArchiveSet(kind, name);
    }
  }
  if (usable) return Completed(s);
  const std::string message = FormatText(Sjis(UnusableSetMessage(kind)), name);
  if (scenarios_only && kind != kArchiveScenario) ShowError(message);
  else s.StopWithMessage(message);
  return Completed(s);
}

// Opcode 243: val x, val y, val width, val height, name. A movie that plays
// keeps the instruction pending: the main window ends the wait when the movie
// ends or is stopped.
uint32_t CmdPlayMovie(ScriptCore& s, int32_t) {
  const int32_t x = s.ReadValue();
  const int32_t y = s.ReadValue();
  const int32_t w = s.ReadValue();
  const int32_t h = s.ReadValue();
  char name[kNameBuffer];
  s.ReadName(name);
  EngineContext* ctx = EngineContext::Current();
  if (s.m_stopped || !ctx) return Completed(s);
  const MovieFile file = FindMovieFile(*ctx, name);
  const std::string& shown = file.shown;
  if (IMoviePlayer* movie = s.links().movie) {
    movie->SetWindowRect(x, y, w, h);
    if (file.path && movie->Open(*file.path)) {
      movie->SetVolume(ctx->settings.m_musicOn ? ctx->settings.m_musicVolume : 0);
      if (IScriptHost* host = s.links().host) host->BringToTop();
      if (movie->Play()) {
        if (s.links().cursors) s.links().cursors->ShowCursorNow(-2);
        return 1;
      }
    } else {
      ShowError(Sjis("ムービーの初期化に失敗しました。"));
    }
  }
  ShowError(FormatText(Sjis("%s の再生に失敗しました。"), shown));
  return Completed(s);
}

void CopyField(char (&out)[260], const char* name) {
  std::memset(out, 0, sizeof out);
  std::strncpy(out, name, sizeof out - 1);
}

// Opcode 253: val value, name, u8 digits, u8 hexadecimal, name, name. The
// main window gets a copy of the request and the export carries it out.
uint32_t CmdRequestScreenSave(ScriptCore& s, int32_t) {
  ScreenImageRequest& r = s.m_screenSaveRequest;
  r = ScreenImageRequest{};
  char name[kNameBuffer];
  r.value = static_cast<uint32_t>(s.ReadValue());
  s.ReadName(name);
  CopyField(r.name, name);
  r.digits = s.ReadByte();
  r.hex = s.ReadByte() != 0 ? 1 : 0;
  s.ReadName(name);
  CopyField(r.overlay, name);
  s.ReadName(name);
  CopyField(r.mask, name);
  if (s.m_stopped) return Completed(s);
  if (IScriptHost* host = s.links().host) host->RequestScreenImage(r);
  return Completed(s);
}

}  // namespace

ArchiveKind ScriptCore::ReopenKindOf(uint8_t code) const {
  switch (code) {
    case 0: return kArchiveScenario;
    case 1: return kArchiveImage;
    case 2: return kArchiveEffect;
    case 3: return kArchiveMidi;
    case 4: return kArchiveVoice;
    case 5: return kArchiveMusic;
    default: return kArchiveData;
  }
}

void AddProgramCommands(OpcodeTable& t) {
  t.Set(9, CmdRunProgram)
      .Set(10, CmdShellOpen)
      .Set(240, CmdReopenArchives)
      .Set(243, CmdPlayMovie)
      .Set(253, CmdRequestScreenSave);
}

}  // namespace engine
