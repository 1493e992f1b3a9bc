// The demo's story, written with the script builder of demo_script.h.
// Read Start() and Load() from top to bottom as the story runs.
#include "tools/demo/demo_script.h"

namespace demo {

namespace {

const char* const kRouteText[2] = {"海へ行こう。波の音が、ずっと聞こえている。",
                                   "町へ行こう。灯りが、ひとつずつ点いていく。"};

Bytes Start() {
  Script s;
  const int sea = s.NewLabel(), saved = s.NewLabel();
  s.NewLayer(kScreen).Fill(kScreen, 0, 0, 0).Show(kScreen);
  s.LoopMusic("BGM01.ogg");
  s.LoadPicture(kBackgroundLayer, "BG").Transition(kCrossFade, kBackgroundLayer, 1000);
  s.WaitForClick();

  s.LoadPicture(kCharaLayer, "CHARA")
      .Copy(kBackgroundLayer, kCompose)
      .DrawOver(kCharaLayer, kCharaW, kCharaH, kCompose, kCharaX, kCharaY)
      .Transition(kBands, kCompose, 800);
  s.WaitForClick();

  s.SetUpWindow("FRAME").OpenWindow();
  s.Voice("V001");
  s.Say({{"こんばんは。夕日が、とてもきれいですね。"},
         {"この浜辺には、毎年夏になると来るんです。"},
         {"あっ、聞こえましたか？　遠くの鐘の音。"}},
        "V001");
  s.Effect("SE01");
  s.Say({{"……もうすぐ、日が沈みます。どこへ行きましょうか。"}});

  s.Set(kRouteVariable, 1);
  s.Choose("どこへ行く？", "海へ行く", "町へ行く", kRouteVariable);
  s.IfEqual(kRouteVariable, 0, sea);
  s.Say({{kRouteText[1]}}).GoTo(saved);
  s.Here(sea).Say({{kRouteText[0]}});

  s.Here(saved).Set(kChapterVariable, kChapterAtSave).Set(kSavedMark, kSavedMarkValue).SaveInto(kSaveSlot);
  s.Say({{"ここまでを記録しました。では、読み込みます。"}});
  // What the load must bring back: LOAD finds the mark again.
  s.Set(kSavedMark, 0).LoadFrom(kSaveSlot);
  s.Say({{"読み込みに失敗しました。"}});
  return s.End().Build();
}

// Runs after the load: the saved route decides the end card.
Bytes Load() {
  Script s;
  const int sea = s.NewLabel(), shown = s.NewLabel(), lost = s.NewLabel();
  s.IfEqual(kSavedMark, kSavedMarkValue, shown).GoTo(lost);
  s.Here(shown).Say({{"読み込みました。続きをどうぞ。"}});
  s.CloseWindow().FadeOutMusic(1000);
  s.IfEqual(kRouteVariable, 0, sea);
  s.LoadPicture(kEndLayer, "ENDTOWN").Transition(kCrossFade, kEndLayer, 1000).WaitForClick().End();
  s.Here(sea).LoadPicture(kEndLayer, "ENDSEA").Transition(kCrossFade, kEndLayer, 1000).WaitForClick().End();
  s.Here(lost).Say({{"記録が見つかりませんでした。"}});
  return s.End().Build();
}

}  // namespace

std::map<std::string, Bytes> Scenarios() { return {{"START", Start()}, {"LOAD", Load()}}; }

std::string SavedText(int32_t route) { return engine::Sjis(kRouteText[route == 0 ? 0 : 1]).substr(0, 79); }

}  // namespace demo
