// The second branch's screen sounds on the real sound system and the
// headless mixer: a screen channel keeps its loaded sound for the same name,
// a busy system sound is left alone, a missing file is reported in the main
// window's box, and the voice test falls back to the base name.
#include <gtest/gtest.h>

#include <filesystem>

#include "branch2/windows/panel.h"
#include "engine/host_window.h"
#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wave_writer.h"
#include "sound/panel_sound.h"
#include "sound/sound_fixture.h"
#include "sound/sound_system.h"
#include "storage/archive_set.h"

namespace branch2 {
namespace {

// The main window's boxes, straight to the platform.
class BoxHost : public engine::IHostWindow {
 public:
  explicit BoxHost(plat::Platform& p) : platform_(p) {}
  int32_t ShowMessage(std::string_view text, uint32_t flags) override {
    return platform_.ShowMessageBox(text, "MASTOV", flags);
  }
  int32_t ShowMessageWithCaption(std::string_view text, std::string_view caption, uint32_t flags) override {
    return platform_.ShowMessageBox(text, caption, flags);
  }
  void RepaintRect(const plat::Rect&) override {}
  bool IsModal() const override { return false; }

 private:
  plat::Platform& platform_;
};

class ScreenSoundsOnTheMixer : public engine::testing::SoundFixture {
 protected:
  void SetUp() override {
    Make();
    // A second long: still playing while the virtual clock stands.
    const std::vector<uint8_t> wave = fixtures::PcmWave(1, 22050, fixtures::Ramp(22050));
    ASSERT_TRUE(fixtures::WriteFolder(game_.path() / "SE", {{"SE001.OGG", wave}, {"BROKEN.OGG", {1, 2, 3}}}));
    ASSERT_TRUE(fixtures::WriteFolder(game_.path() / "VOICE", {{"VTEST.OGG", wave}}));
    effects_.Open(game_.path(), "SE", "ogg");
    voices_.Open(game_.path(), "VOICE", "ogg");
    system_ = std::make_unique<engine::CSoundSystem>(*ctx_, &host_);
    uint32_t result = 0;
    ASSERT_EQ(system_->Init(&result) & 0x0F, 0);
    sound_ = std::make_unique<engine::CPanelSound>(*system_, &effects_, &voices_, false);
    ctx_->windows.sound = sound_.get();
    box_host_ = std::make_unique<BoxHost>(*platform_);
    ctx_->host = box_host_.get();
    ctx_->app.m_voiceTestCount = 7;
  }
  void TearDown() override {
    ctx_->windows.sound = nullptr;
    ctx_->host = nullptr;
  }
  engine::CSoundManager& manager() { return *system_->m_manager; }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const plat::BoxRecord& b : platform_->boxes()) out.push_back(b.text_cp932);
    return out;
  }
  void RemoveEffect(const char* file) {
    std::filesystem::remove(game_.path() / "SE" / file);
    effects_.Open(game_.path(), "SE", "ogg");
  }

  fixtures::TempFolder game_{"vn_screen_sounds"};
  engine::CArchiveSet effects_;
  engine::CArchiveSet voices_;
  std::unique_ptr<engine::CSoundSystem> system_;
  std::unique_ptr<engine::CPanelSound> sound_;
  std::unique_ptr<BoxHost> box_host_;
};

TEST_F(ScreenSoundsOnTheMixer, TheSameNameOnAScreenChannelPlaysWithoutLoadingAgain) {
  CPanel panel;
  EXPECT_TRUE(panel.PlayScreenSound(0, "SE001", false, 90));
  EXPECT_TRUE(manager().IsChannelPlaying(35));
  EXPECT_EQ(manager().ChannelVolume(35), 90);
  // Gone from the folder: only a new load would notice.
  RemoveEffect("SE001.OGG");
  EXPECT_FALSE(panel.PlayScreenSound(0, "SE001", false, 60));  // played again from what is loaded
  EXPECT_TRUE(manager().IsChannelPlaying(35));
  EXPECT_EQ(manager().ChannelVolume(35), 60);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(panel.PlayScreenSound(1, "SE001", false, -1));  // another channel must load it
  EXPECT_EQ(Boxes(), std::vector<std::string>{engine::Sjis("効果音ファイルの読み込みに失敗しました。")});
}

TEST_F(ScreenSoundsOnTheMixer, ABusySystemSoundIsLeftAloneAndAMissingOneIsReported) {
  EXPECT_TRUE(PlaySystemSound("SE001", true, -1));
  EXPECT_TRUE(manager().IsChannelPlaying(35));
  EXPECT_EQ(manager().ChannelVolume(35), 128);
  RemoveEffect("SE001.OGG");
  EXPECT_TRUE(PlaySystemSound("SE001", true, -1));  // still playing: nothing loaded, nothing shown
  EXPECT_TRUE(manager().IsChannelPlaying(35));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(PlaySystemSound("SE001", false, -1));
  EXPECT_FALSE(PlaySystemSound("BROKEN", false, -1));
  const std::string box = engine::Sjis("効果音ファイルの読み込みに失敗しました。");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{box, box}));
  StopScreenChannel(0);
  EXPECT_FALSE(manager().IsChannelPlaying(35));
}

TEST_F(ScreenSoundsOnTheMixer, TheVoiceTestFallsBackToTheBaseNameAndElseSaysNothing) {
  clock().Set(1000);
  EXPECT_TRUE(PlayRandomVoiceTest("VTEST", false, -1));  // no numbered file: the base name
  EXPECT_TRUE(manager().IsChannelPlaying(40));
  EXPECT_EQ(manager().ChannelVolume(40), 128);
  StopScreenChannel(5);
  EXPECT_FALSE(PlayRandomVoiceTest("NOVOICE", false, -1));
  EXPECT_FALSE(manager().IsChannelPlaying(40));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(PlayVoiceTest("NOVOICE", false, -1));
  EXPECT_EQ(Boxes(), std::vector<std::string>{engine::Sjis("効果音テスト用ファイルの読み込みに失敗しました。")});
}

}  // namespace
}  // namespace branch2
