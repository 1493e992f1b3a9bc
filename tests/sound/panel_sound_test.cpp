// The panels' sound side on the real sound system: files looked up in the
// sound-effect and voice archives (".WAV" read as ".OGG"), loaded whole into
// their channel, played at the volume asked for, and the effect mute.
#include "sound/panel_sound.h"

#include <gtest/gtest.h>

#include "engine/text_helpers.h"
#include "fixtures/archive_writer.h"
#include "fixtures/temp_folder.h"
#include "fixtures/wave_writer.h"
#include "sound/sound_system.h"
#include "sound_fixture.h"
#include "storage/archive_set.h"
#include "windows/panel.h"

namespace engine {
namespace {

// Puts a CPanelSound on a CSoundSystem that runs over the headless platform. The free functions
// such as PlayEffectSound take no object, so SetUp registers the panel sound in the context's
// windows.sound for them.
class PanelSoundOnTheSoundSystem : public testing::SoundFixture {
 protected:
  void SetUp() override {
    // This override replaces the base SetUp, so it has to build the platform and context itself
    // before anything uses ctx_.
    Make();
    const std::vector<uint8_t> wave = fixtures::PcmWave(1, 22050, fixtures::Ramp(2205));
    // The program looks ".WAV" names up as ".OGG"; the content decides the format.
    ASSERT_TRUE(fixtures::WriteFolder(game_.path() / "SE", {{"TITLE01.OGG", wave}, {"BROKEN.OGG", {1, 2, 3}}}));
    ASSERT_TRUE(fixtures::WriteFolder(game_.path() / "VOICE", {{"VT1.OGG", wave}}));
    effects_.Open(game_.path(), "SE", "ogg");
    voices_.Open(game_.path(), "VOICE", "ogg");
    system_ = std::make_unique<CSoundSystem>(*ctx_, &host_);
    uint32_t result = 0;
    // The low four bits hold the status, and 0 means fully ready; the upper bits name the step
    // that failed.
    ASSERT_EQ(system_->Init(&result) & 0x0F, 0);
    sound_ = std::make_unique<CPanelSound>(*system_, &effects_, &voices_, true);
    ctx_->windows.sound = sound_.get();
  }
  // The context outlives this class's members, so the raw pointer is cleared before sound_ is
  // destroyed.
  void TearDown() override { ctx_->windows.sound = nullptr; }
  CSoundManager& manager() { return *system_->m_manager; }

  fixtures::TempFolder game_{"vn_panel_sound"};
  CArchiveSet effects_;
  CArchiveSet voices_;
  std::unique_ptr<CSoundSystem> system_;
  // Declared last and so destroyed first, while the system and the archives it points to still
  // exist.
  std::unique_ptr<CPanelSound> sound_;
};

TEST_F(PanelSoundOnTheSoundSystem, EffectsAndVoicesPlayOnTheirChannels) {
  EXPECT_EQ(sound_->LookupName("title01.wav"), "title01.OGG");
  // Only an existing extension is exchanged; a name without one comes back unchanged.
  EXPECT_EQ(sound_->LookupName("TITLE01"), "TITLE01");
  EXPECT_TRUE(PlayEffectSound("TITLE01.WAV", true, -1));
  EXPECT_TRUE(manager().IsChannelPlaying(35));
  // A volume of -1 asks for no particular level, and the channel ends up at 128, the effect volume
  // that Make sets.
  EXPECT_EQ(manager().ChannelVolume(35), 128);
  EXPECT_TRUE(PlayEffectTestSound("TITLE01.WAV", true, 40));
  EXPECT_EQ(manager().ChannelVolume(39), 40);
  // The archive has no entry called VT, only VT1.OGG, and the call still finds a voice to play.
  EXPECT_TRUE(PlayVoiceTestSound("VT", true, -1));
  EXPECT_TRUE(manager().IsChannelPlaying(40));
  EXPECT_FALSE(PlayEffectSound("NONE.WAV", true, -1));
  // A missing file fails quietly, while the damaged one below fails with a message box.
  EXPECT_TRUE(platform_->boxes().empty());
  EXPECT_FALSE(PlayEffectSound("BROKEN.WAV", true, -1));
  ASSERT_EQ(platform_->boxes().size(), 1u);
  EXPECT_EQ(platform_->boxes()[0].text_cp932, Sjis("効果音ファイルの読み込みに失敗しました。"));
  StopPanelSound(0);
  EXPECT_FALSE(manager().IsChannelPlaying(35));
}

TEST_F(PanelSoundOnTheSoundSystem, TheEffectMuteIsRespected) {
  manager().SetEffectMute(true);
  EXPECT_TRUE(sound_->IsEffectMuted());
  // A muted effect still counts as success, so a caller can't learn from the result whether
  // anything is heard.
  EXPECT_TRUE(PlayEffectSound("TITLE01.WAV", true, -1));
  EXPECT_FALSE(manager().IsChannelPlaying(35));
  manager().SetEffectMute(false);
  EXPECT_TRUE(PlayEffectSound("TITLE01.WAV", true, -1));
  EXPECT_TRUE(manager().IsChannelPlaying(35));
}

}  // namespace
}  // namespace engine
