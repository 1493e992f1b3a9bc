// DORVA's MIDI song slots as a table of names, and on the sequencer the
// factory makes from a profile: the refused slots, slot 0 loaded and
// silent, a song played from its slot, and KOLVEN's rule kept by default.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/engine_factory.h"
#include "engine/engine_context.h"
#include "fixtures/smf_writer.h"
#include "games/dorva/sound/song_slot.h"
#include "sound/midi_player.h"
#include "sound/sound_fixture.h"

namespace dorva::testing {
namespace {

struct SlotCase {
  const char* name;
  int32_t dorva;
  int32_t kolven;
};
const SlotCase kSlots[] = {
    {"ABCDE05.MID", 6, 6},    {"A05.MID", 0, 6},     {"ABCDE5X.MID", 0, 0}, {"SONG12A03.MID", 0, 4},
    {"ABCDE31.MID", 32, 32},  {"ABCDE99.MID", 100, 100}, {"ABCDE00", 1, 1}, {"ABCDE0", 0, 0},
    {"", 0, 0},               {"AB", 0, 0},
};

TEST(DorvaSongSlot, TheSixthAndSeventhCharactersGiveTheSlot) {
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MidiSlotFromSixthSeventh(c.name), c.dorva);
    EXPECT_EQ(engine::MidiSlotFromName(c.name), c.kolven);
  }
  EXPECT_EQ(MidiSlotFromSixthSeventh(nullptr), 0);
}

class DorvaSequencer : public engine::testing::SoundFixture {
 protected:
  // The sequencer the factory makes with the song-slot rule of DORVA's
  // profile or of KOLVEN's.
  std::unique_ptr<engine::IMidiPlayer> Made(bool dorva) {
    ctx_->profile.midi_song_slot =
        (dorva ? engine::ProgramProfile::Dorva() : engine::ProgramProfile::Kolven()).midi_song_slot;
    engine::KolvenFactory factory(*ctx_);
    return factory.CreateMidiPlayer();
  }
  static bool Load(engine::IMidiPlayer& p, const char* name) {
    const std::vector<uint8_t> bytes = fixtures::SongWithoutTempo(60).Bytes();
    engine::MemoryReadStream s(bytes);
    return static_cast<engine::CMidiPlayer&>(p).LoadSong(&s, static_cast<uint32_t>(bytes.size()), name, 0);
  }
  size_t Recorded() { return platform_->midi_log().Events().size(); }
};

TEST_F(DorvaSequencer, EachNameLoadsIntoItsSlotOrIsRefused) {
  for (bool dorva : {true, false}) {
    for (const SlotCase& c : kSlots) {
      SCOPED_TRACE(std::string(c.name) + (dorva ? " DORVA's" : " KOLVEN's"));
      auto p = Made(dorva);
      const int32_t slot = dorva ? c.dorva : c.kolven;
      EXPECT_EQ(Load(*p, c.name), slot < engine::kMidiSongSlots);
      if (slot < engine::kMidiSongSlots) EXPECT_EQ(static_cast<engine::CMidiPlayer&>(*p).m_loadedSong, slot);
    }
  }
}

TEST_F(DorvaSequencer, SlotZeroLoadsAndPlaysNothingASlottedSongPlays) {
  struct Case {
    const char* name;
    bool heard;
  };
  for (const Case& c : {Case{"A05.MID", false}, Case{"ABCDE05.MID", true}}) {
    SCOPED_TRACE(c.name);
    auto p = Made(true);
    ASSERT_TRUE(Load(*p, c.name));
    const size_t before = Recorded();
    EXPECT_TRUE(p->Play(nullptr, 0, 0));
    clock().Sleep(2500);
    EXPECT_EQ(Recorded() > before, c.heard);
  }
}

}  // namespace
}  // namespace dorva::testing
