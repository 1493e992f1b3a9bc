// The confirmation screen's art in KOLVEN's demo: the shared flat-coloured
// pictures (their names, parts and masks as the screen expects them) with
// the question and the buttons' words drawn on them, because the program
// writes nothing on this screen itself: the words are the game's art.
#include <string>

#include "tools/demo/demo_game.h"
#include "tools/demo/demo_ink.h"

namespace demo {

namespace {

constexpr uint32_t kEdge = 0xFFC8D0F0u;

// The question's band in the pictures' box, above the buttons.
constexpr int32_t kQuestionTop = 150, kQuestionBottom = 200;

void Paint(const char* image, int32_t part, fixtures::Picture& p, const plat::Rect& area) {
  const std::string name = image;
  if (name == "end_k.gg3" || name == "tit_k.gg3") {
    demo_ink::Outline(p, area, kEdge, 2);
    const char* question = name == "end_k.gg3" ? kQuitQuestion : kTitleQuestion;
    demo_ink::Label(p, plat::Rect{area.left, kQuestionTop, area.right, kQuestionBottom}, -1, question,
                    kQuestionSize);
  } else if (name == "kakunin.gg3") {
    // Parts 1-3 are yes (the left button), 4-6 no.
    demo_ink::Label(p, area, -1, part <= 3 ? kYesWord : kNoWord, kPictureWordSize);
  } else if (name == "MBox.GG3") {
    // The box (its question is the text its opener gives), then its small
    // buttons: yes on the left (48 wide), no (44 wide).
    if (part == 0) demo_ink::Outline(p, area, kEdge, 2);
    else demo_ink::Label(p, area, -1, part <= 3 ? kYesWord : kNoWord, kBoxWordSize);
  }
}

}  // namespace

fixtures::ConfirmPictures ConfirmScreenPictures() { return fixtures::ConfirmArtPictures(Paint); }

std::vector<fixtures::ArchiveItem> ConfirmScreenArt() { return fixtures::ConfirmArt(ConfirmScreenPictures()); }

}  // namespace demo
