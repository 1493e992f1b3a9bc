// The demo's extras, reached from the title's おまけ: four short scenes, each
// with a line in the message window and a click wait, then back to the
// caller:
//   1. a frame animation (a lantern drifting across the night), its chime
//      started by the animation itself; the last frame stays on the screen
//   2. a movie made by ffmpeg at build time (make_movie.sh), shown over a
//      rectangle of the screen until it ends
//   3. a MIDI song (the story's music is a streamed Ogg track: a name without
//      an extension is a song of the MIDI archive)
//   4. the screen-save dialog for the screen layer, with a rights notice
//      drawn into the lower left corner of the picture
// The scenes are drawn on layers 10 and 11 and carried to the screen by
// transitions; neither is ever shown itself, the message window is closed
// and the screen is black when EXTRA returns.
#include "tools/demo/demo_extra.h"

#include <system_error>

#include "fixtures/gsf_writer.h"
#include "fixtures/smf_writer.h"
#include "platform/files.h"
#include "tools/demo/demo_pixels.h"
#include "tools/demo/demo_script.h"

namespace demo {

namespace {

namespace fs = std::filesystem;
using fixtures::GsfPicture;
using fixtures::Picture;

constexpr int32_t kSceneLayer = 10, kBlackLayer = 11;
constexpr int32_t kEffectForAnimation = 2;  // the chime's channel

// The animation's night: a sky darkening upwards; the lantern a warm block
// with a brighter core, moving right by 60 pixels a frame.
GsfPicture AnimationFrame(int32_t n) {
  GsfPicture p(fixtures::kGsfPixels);
  const int32_t lantern_x = kAnimFirstX + (n - 1) * kAnimStepX;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t c = Rgb(10 + y / 16, 20 + y / 10, 60 + y / 6);
      const int32_t lx = x - lantern_x, ly = y - kAnimY;
      if (lx >= 0 && lx < kAnimSize && ly >= 0 && ly < kAnimSize) {
        const bool core = lx >= 20 && lx < 60 && ly >= 20 && ly < 60;
        c = core ? Rgb(255, 240, 170) : Rgb(230, 150, 60);
      }
      p[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] = c;
    }
  return p;
}

// Frames 1 and 2 and the last are whole; the others are drawn over the
// frame two presents earlier, which is what their buffer holds. Each frame
// is held three ticks of the 24-a-second clock; the last is held for good.
fixtures::Bytes Animation() {
  fixtures::GsfWriter w;
  for (int32_t n = 1; n <= kAnimFrames; ++n) {
    const bool whole = n <= 2 || n == kAnimFrames;
    w.Frame(static_cast<uint32_t>(n),
            whole ? fixtures::EncodeGsfFullFrame(AnimationFrame(n))
                  : fixtures::EncodeGsfDeltaFrame(AnimationFrame(n - 2), AnimationFrame(n)),
            !whole);
  }
  w.Then(fixtures::kGsfSound, 32 + kEffectForAnimation);
  for (int32_t n = 1; n < kAnimFrames; ++n)
    w.Then(fixtures::kGsfShow, static_cast<uint32_t>(n)).Then(fixtures::kGsfPresent, 2);
  // Record 1 the sound, then two records a frame: the last frame's show.
  const uint32_t hold = 2 * kAnimFrames;
  w.Then(fixtures::kGsfShow, kAnimFrames).Then(fixtures::kGsfPresent, 23).Then(fixtures::kGsfJump, hold);
  return w.Finish();
}

// The scenes' backgrounds: 0 the movie's (a dim hall around a bright
// frame), 1 the music's (violet bands), 2 the screen image's (a dawn sky
// over hills).
Picture SceneBackground(int32_t scene) {
  Picture p = fixtures::FlatPicture(640, 480, 0);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t c;
      if (scene == 0) {
        const bool frame = x >= kMovieX - 8 && x < kMovieX + kMovieW + 8 && y >= kMovieY - 8 && y < kMovieY + kMovieH + 8;
        c = frame ? Rgb(200, 190, 160) : Rgb(50 + y / 12, 25 + y / 20, 30 + y / 20);
      } else if (scene == 1) {
        const int32_t band = ((x + y / 2) / 40) % 2;
        c = Rgb(90 + 40 * band + y / 12, 50 + y / 16, 140 + 30 * band);
      } else {
        const int32_t hill = 330 + ((x % 160) - 80) * ((x % 160) - 80) / 80;
        c = y > hill ? Rgb(40 + y / 20, 110 + y / 12, 60) : Rgb(120 + y / 3, 140 + y / 5, 200 - y / 8);
      }
      p.At(x, y) = kOpaque | c;
    }
  return p;
}

// The rights notice drawn into the saved picture: a dark bar with a light
// rule and blocks standing for its letters. No pixel is 0, so all of it is
// drawn.
Picture Notice() {
  Picture p = fixtures::FlatPicture(kNoticeW, kNoticeH, kOpaque | Rgb(30, 30, 40));
  for (int32_t x = 0; x < kNoticeW; ++x) p.At(x, 2) = kOpaque | Rgb(220, 220, 230);
  for (int32_t i = 0; i < 12; ++i)
    for (int32_t y = 8; y < 18; ++y)
      for (int32_t x = 10 + i * 14; x < 20 + i * 14; ++x) p.At(x, y) = kOpaque | Rgb(230, 230, 200);
  return p;
}

// The song: a tune of eighth notes on a music box over a held bass note.
// (The player keeps songs in slots numbered by the last two digits of their
// names: a name without digits would not play.)
fixtures::Bytes Song() {
  fixtures::Smf smf;
  smf.format = 0;
  smf.division = 480;
  fixtures::SmfTrack& t = smf.Add();
  t.Tempo(0, 500000).Program(0, 0, 10).Program(0, 1, 32).NoteOn(0, 1, 45, 70);
  const std::vector<uint8_t> keys = ExtraSongKeys();
  for (uint8_t key : keys) t.NoteOn(0, 0, key, 96).NoteOff(240, 0, key);
  t.NoteOff(0, 1, 45).End(0);
  return smf.Bytes();
}

Bytes Scenario() {
  Script s;
  s.NewLayer(kBlackLayer).Fill(kBlackLayer, 0, 0, 0);
  s.SetUpWindow("FRAME");

  // 1. The animation plays beside the script; the window comes over it.
  s.LoadEffect("SE01", kEffectForAnimation).LoadAnimation("XANIM").PlayAnimation(0);
  s.OpenWindow().Say({{"おまけです。灯りのアニメーション。"}});
  s.StopAnimation().FreeAnimation();

  // 2. The movie, once the line has been read.
  s.LoadPicture(kSceneLayer, "XBG1").Transition(kCrossFade, kSceneLayer, 500);
  s.Say({{"つぎは、ムービーです。"}});
  s.Movie("XMOVIE", kMovieX, kMovieY, kMovieW, kMovieH);

  // 3. The MIDI song while the line waits.
  s.LoadPicture(kSceneLayer, "XBG2").Transition(kCrossFade, kSceneLayer, 500);
  s.LoopMusic("XSONG01");
  s.Say({{"ＭＩＤＩの音楽です。"}});
  s.StopMusic();

  // 4. The screen image: the dialog proposes BMP\EXTRA000.bmp in the game
  // folder.
  s.LoadPicture(kSceneLayer, "XBG3").Transition(kCrossFade, kSceneLayer, 500);
  s.Say({{"この画面を保存します。"}});
  s.SaveScreenImage(kScreen, "EXTRA", 3, "XNOTE");
  s.Say({{"保存しました。"}});

  s.CloseWindow().Transition(kCrossFade, kBlackLayer, 500);
  return s.Return().End().Build();
}

}  // namespace

std::vector<uint8_t> ExtraSongKeys() { return {72, 76, 79, 84, 83, 79, 76, 74, 72, 74, 76, 79, 77, 74, 71, 72}; }

bool ExtraScreen(const std::string& moment, Picture& out) {
  if (moment == "extra-animation") {
    const GsfPicture f = AnimationFrame(kAnimFrames);
    out = fixtures::FlatPicture(640, 480, 0);
    for (size_t i = 0; i < f.size(); ++i) out.pixels[i] = kOpaque | f[i];
  } else if (moment == "extra-movie") {
    out = SceneBackground(0);
  } else if (moment == "extra-image") {
    // The saved picture: the screen layer with the notice in the lower left.
    out = SceneBackground(2);
    const Picture notice = Notice();
    for (int32_t y = 0; y < kNoticeH; ++y)
      for (int32_t x = 0; x < kNoticeW; ++x) out.At(x, 480 - kNoticeH + y) = notice.At(x, y);
  } else if (moment == "extra-end") {
    out = fixtures::FlatPicture(640, 480, kOpaque);
  } else {
    return false;
  }
  return true;
}

bool AddExtras(ArchiveSets& sets, const fs::path& folder, const fs::path& media) {
  sets["ISF"].push_back({"EXTRA.ISF", Scenario()});
  std::vector<fixtures::ArchiveItem>& images = sets["GGD"];
  images.push_back({"XANIM.Gan", Animation()});
  for (int32_t scene = 0; scene < 3; ++scene)
    images.push_back({"XBG" + std::to_string(scene + 1) + ".GGD", fixtures::EncodeFull(SceneBackground(scene))});
  images.push_back({"XNOTE.GGD", fixtures::EncodeFull(Notice())});
  sets["MIDI"].push_back({"XSONG01.MID", Song()});
  // The movie stands beside the archives (already there when the folder is
  // the media folder, as for a copy of the game folder).
  std::error_code ec;
  if (fs::equivalent(folder / kMovieFile, media / kMovieFile, ec)) return true;
  fixtures::Bytes movie;
  return plat::ReadWholeFile(media / kMovieFile, movie) && plat::WriteWholeFile(folder / kMovieFile, movie.data(), movie.size());
}

}  // namespace demo
