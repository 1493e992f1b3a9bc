// The demo's story, written with the script builder of demo_script.h.
// Read Start(), TitleScene(), Story() and Load() from top to bottom as the demo runs.
#include "tools/demo/demo_script.h"

namespace demo {

namespace {

const char* const kRouteText[2] = {"海へ行こう。波の音が、ずっと聞こえている。",
                                   "町へ行こう。灯りが、ひとつずつ点いていく。"};
// The page shown last before the save screen saves.
const char* const kAskSaveText = "ここまでを、別の場所にも記録しておきますか？";
const char* const kTitleLabels[kTitleItems] = {"はじめから", "つづきから", "おまけ", "設定", "終了"};

// One-time set-up: the screen layer, the backlog allowed, the wait cursor, the
// scenario's options, then the title.
Bytes Start() {
  Script s;
  s.NewLayer(kScreen).Fill(kScreen, 0, 0, 0).Show(kScreen);
  s.AllowBacklog();
  s.LoadCursor(0, "WAIT.ANI");
  s.Call("OPTDEF");
  s.JumpTo("TITLE");
  return s.End().Build();
}

// The title: its picture with the labels and the name drawn on it, five
// click areas, and what each item does.
Bytes TitleScene() {
  Script s;
  const int top = s.NewLabel(), wait = s.NewLabel(), story = s.NewLabel(), load = s.NewLabel(),
            extra = s.NewLabel(), settings = s.NewLabel(), quit = s.NewLabel(), end = s.NewLabel();
  s.Here(top).LoadPicture(kTitleLayer, "TITLE");
  s.TextSize(kTitleNameSize).DrawText(kTitleLayer, kTitleNameX, kTitleNameY, 0xFFF0D0, "ミナと夕暮れの浜辺");
  s.TextSize(kTitleLabelSize);
  for (int32_t i = 0; i < kTitleItems; ++i)
    s.DrawText(kTitleLayer, kTitleItemX + kTitleLabelDX, kTitleItemY + i * kTitleItemGap + kTitleLabelDY, 0xFFFFFF,
               kTitleLabels[i]);
  s.Transition(kCrossFade, kTitleLayer, 600);
  s.Set(kTitleAreasOn, 1);
  for (int32_t i = 0; i < kTitleItems; ++i)
    s.ClickArea(static_cast<uint8_t>(i), kTitleItemX, kTitleItemY + i * kTitleItemGap, kTitleItemW, kTitleItemH,
                kTitleAreasOn, kTitleHighlight);
  s.Here(wait).WaitForClickArea(kTitleChoiceVariable, kTitleButtonVariable, kTitleItems);
  const int targets[kTitleItems] = {story, load, extra, settings, quit};
  for (int32_t i = 0; i < kTitleItems; ++i) s.IfEqual(kTitleChoiceVariable, i, targets[i]);
  s.GoTo(wait);  // a click beside the items
  s.Here(story).JumpTo("STORY");
  // A load runs "LOAD"; back from the screen without one, the title waits again.
  s.Here(load).OpenLoadScreen().GoTo(wait);
  // The extras leave the screen to the title, which draws itself again.
  s.Here(extra).Call("EXTRA").GoTo(top);
  s.Here(settings).OpenOptionsScreen().GoTo(wait);
  s.Here(quit).Confirm(kAnswerVariable, 1).IfEqual(kAnswerVariable, 1, end).GoTo(wait);
  s.Here(end);
  return s.End().Build();
}

Bytes Story() {
  Script s;
  const int sea = s.NewLabel(), saved = s.NewLabel();
  s.Set(kResumedVariable, 0);
  s.LoopMusic("BGM01.ogg");
  s.LoadPicture(kBackgroundLayer, "BG").Transition(kCrossFade, kBackgroundLayer, 1000);
  s.WaitForClick();

  s.LoadPicture(kCharaLayer, "CHARA").ComposeScene().Transition(kBands, kCompose, 800);
  s.WaitForClick();

  s.SetUpWindow("FRAME").OpenWindow();
  s.Call("PMENU");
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

// Runs after a load. From the story's own load it offers the save screen
// (after a question on the confirmation screen) and the options screen;
// from the save screen's slot, loaded on the title, it goes to the end. The
// saved route decides the end card, and the end goes back to the title.
Bytes Load() {
  Script s;
  const int sea = s.NewLabel(), shown = s.NewLabel(), lost = s.NewLabel(), resumed = s.NewLabel(),
            ending = s.NewLabel(), options = s.NewLabel();
  s.IfEqual(kSavedMark, kSavedMarkValue, shown).GoTo(lost);
  s.Here(shown).IfEqual(kResumedVariable, 1, resumed);
  s.Say({{"読み込みました。続きをどうぞ。"}}).Say({{kAskSaveText}});
  s.Confirm(kAnswerVariable, 0).IfEqual(kAnswerVariable, 0, options);
  // The save screen's slot remembers that it was saved there.
  s.Set(kResumedVariable, 1).OpenSaveScreen().Set(kResumedVariable, 0);
  s.Here(options).Say({{"音の大きさは、設定の画面で変えられます。"}});
  s.OpenOptionsScreen();
  s.Say({{"では、日が沈むのを見届けましょう。"}}).GoTo(ending);
  // Loaded on the title: the scene, the window and the music come back first.
  s.Here(resumed).LoopMusic("BGM01.ogg");
  s.LoadPicture(kBackgroundLayer, "BG").LoadPicture(kCharaLayer, "CHARA").ComposeScene();
  s.Transition(kCrossFade, kCompose, 800);
  s.SetUpWindow("FRAME").OpenWindow();
  s.Say({{"つづきから始めます。日が沈むところです。"}});

  // The end card of the route, then the window's last page: the demo ends
  // there, and what the menu offers; a click goes back to the title.
  const int card = s.NewLabel();
  s.Here(ending).CloseWindow().FadeOutMusic(1000);
  s.IfEqual(kRouteVariable, 0, sea);
  s.LoadPicture(kEndLayer, "ENDTOWN").Transition(kCrossFade, kEndLayer, 1000).GoTo(card);
  s.Here(sea).LoadPicture(kEndLayer, "ENDSEA").Transition(kCrossFade, kEndLayer, 1000);
  s.Here(card).OpenWindow().SayLines({kEndLines[0], kEndLines[1], kEndLines[2]}).CloseWindow().JumpTo("TITLE");
  s.Here(lost).Say({{"記録が見つかりませんでした。"}});
  return s.End().Build();
}

}  // namespace

std::map<std::string, Bytes> Scenarios() {
  return {{"START", Start()}, {"TITLE", TitleScene()}, {"STORY", Story()}, {"LOAD", Load()}};
}

std::string SavedText(int32_t route) { return engine::Sjis(kRouteText[route == 0 ? 0 : 1]).substr(0, 79); }

std::string ScreenSavedText() { return engine::Sjis(kAskSaveText).substr(0, 79); }

}  // namespace demo
