// SORBE's popup base and item popup on the overlay host: the selection
// protocol, the right button, the text items' layout, hiding under another
// popup, the font and the keys.
#include <gtest/gtest.h>

#include <optional>

#include "../../popups/popup_world.h"
#include "games/sorbe/popups/item_popup_wnd.h"
#include "games/sorbe/popups/popup_set.h"

namespace sorbe::testing {
namespace {

using engine::testing::FrameCellColor;
using engine::testing::IconCellColor;
using engine::testing::kGameColor;
using engine::testing::kPlainColor;
using engine::testing::PopupWorld;

// Screen coordinates in the tests are built from this origin, so a popup that has moved no longer
// matches the CellCentre points.
constexpr int32_t kX = 200, kY = 100;  // the popup's place
// The sink hands this number back with a stored value, which lets a test tell that the answer
// belongs to its own selection.
constexpr int32_t kVariable = 9;

// Item i's icon cell (popup coordinates): 16 pixels, four in a row.
plat::Point Cell(int32_t i) { return plat::Point{4 + 22 * i, 22}; }
// Gives screen coordinates, unlike Cell: item 2 has its cell at 48,22 in the popup, so its centre
// is 200 + 48 + 8 = 256 by 100 + 22 + 8 = 130.
plat::Point CellCentre(int32_t i) { return plat::Point{kX + Cell(i).x + 8, kY + Cell(i).y + 8}; }

// Stands in for the main window and writes down the calls that reach it, in order. Tests compare
// the whole log, so a call too many fails as surely as a missing one.
struct Parent : engine::IPopupParent {
  void OnKeyDown(uint32_t key, uint32_t, uint32_t) override { log.push_back("key " + std::to_string(key)); }
  void OnRButtonDown(uint32_t, plat::Point p) override { log.push_back(Where("right down", p)); }
  void OnRButtonUp(uint32_t, plat::Point p) override { log.push_back(Where("right up", p)); }
  void ShowHelp() override { log.push_back("help"); }
  // Builds the recorded and the expected text alike, so the two cannot differ in format; the
  // centre of item 1 gives "right up 234,130".
  static std::string Where(const char* what, plat::Point p) {
    return std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y);
  }
  std::vector<std::string> log;
};

// One popup on a fresh overlay host, with its parent and a sink that records the choices. Tests
// that loop over cases build a new World for each case, because selection state, logs and button
// states would otherwise carry over.
struct World {
  World() {
    set.host().SetParent(&parent);
    popup = set.MakeItemPopup();
    // The first function receives a variable and its value, the second reports the end of an
    // awaited selection. Keeping them apart lets a test see an answer that ends nothing, as a
    // query gives.
    popup->SetChoiceSink({[this](int32_t var, int32_t v) { stored.push_back({var, v}); }, [this] { ++ended; }});
  }
  // The plain skin at (kX, kY), not draggable, four icon items.
  void SetUpIcons() {
    // ASSERT_TRUE returns from this helper alone, not from the calling test, so a failed load is
    // reported while the test runs on.
    ASSERT_TRUE(popup->LoadSkin(0, "PLAIN"));
    popup->SetDraggable(0);
    popup->SetPosition(kX, kY);
    ASSERT_TRUE(popup->LoadIconSheet("ICONS", 16));
    // Icons alternate 0, 1, 0, 1, so items 0 and 2 look the same, as do 1 and 3. Colour checks on
    // item 2 therefore expect icon 0.
    for (int32_t i = 0; i < 4; ++i) popup->SetIconItem(i, i % 2, Cell(i).x, Cell(i).y);
  }
  void Pointer(plat::Point p) {
    pw.platform().input().pointer = p;
    pw.platform().input().pointer_in_window = true;
  }
  // Input as the main window hands it to the popups.
  bool Send(plat::MsgKind kind, plat::Point p, uint32_t code = plat::kVkLButton) {
    // The platform's pointer state has to agree with the message, since a query looks at where the
    // pointer is without being given a point.
    Pointer(p);
    plat::Message m;
    m.kind = kind;
    m.code = code;
    m.x = p.x;
    m.y = p.y;
    // The button state changes before the message is handled, so a handler that asks for it sees
    // the button down on a press and up on a release.
    if (kind == plat::MsgKind::kButtonDown) pw.platform().input().SetSync(static_cast<uint8_t>(code), true);
    if (kind == plat::MsgKind::kButtonUp) pw.platform().input().SetSync(static_cast<uint8_t>(code), false);
    return set.host().HandleInput(m);
  }
  // Press and release at one point. The results of both sends are dropped; tests look at what
  // reached the sink and the parent.
  void Click(plat::Point p, uint32_t code = plat::kVkLButton) {
    Send(plat::MsgKind::kButtonDown, p, code);
    Send(plat::MsgKind::kButtonUp, p, code);
  }
  // The query's answer (mode 3).
  std::optional<int32_t> Query() {
    // Earlier answers are discarded so that exactly one entry can be demanded. This relies on mode
    // 3 calling the sink before SetSelectMode returns. No answer, several answers or another
    // variable give nullopt, which equals none of the expected numbers.
    stored.clear();
    popup->SetSelectMode(kVariable, 3);
    if (stored.size() != 1 || stored[0].first != kVariable) return std::nullopt;
    return stored[0].second;
  }

  PopupWorld pw;
  Parent parent;
  // Built from pw, so pw must be declared above it. Members are destroyed in reverse order: the
  // popup goes before the set, and the parent outlives the host that was given its address.
  CPopupSet set{pw.w.platform()};
  std::unique_ptr<CItemPopupWnd> popup;
  std::vector<std::pair<int32_t, int32_t>> stored;
  // A count rather than a flag, so a selection that reported its end twice would show up as 2.
  int ended = 0;
};

// Flags 0 and 1 both choose icons and bit 1 chooses text. 0x0E has bits 1, 2 and 3 set and gives
// text, centred and with the bar. The count is clamped at both ends: 40 becomes 32 and -3 becomes
// 0, and even the empty selection is shown.
TEST(SorbeItemPopup, ASelectionWithoutModeBitsIsAnIconGridAndItsCountStaysWithinTheRecords) {
  struct Case {
    int32_t count;
    uint8_t flags;
    uint8_t icon, text, centred, bar, items;
  } cases[] = {
      {4, 0, 1, 0, 0, 0, 4},  {4, 1, 1, 0, 0, 0, 4},  {4, 2, 0, 1, 0, 0, 4},  {4, 0x0E, 0, 1, 1, 1, 4},
      {40, 1, 1, 0, 0, 0, 32}, {-3, 1, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The cast makes the flags print as a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << c.count << " " << int(c.flags));
    World w;
    w.SetUpIcons();
    ASSERT_TRUE(w.popup->BeginSelection(c.count, c.flags));
    EXPECT_EQ(w.popup->m_iconGrid, c.icon);
    EXPECT_EQ(w.popup->m_textMode, c.text);
    EXPECT_EQ(w.popup->m_centred, c.centred);
    EXPECT_EQ(w.popup->m_bar, c.bar);
    EXPECT_EQ(w.popup->m_itemCount, c.items);
    EXPECT_TRUE(w.popup->IsShown());
  }
  // Flag 0 shows what flag 1 shows: the icons in their normal column.
  std::vector<uint32_t> seen[2];
  for (uint8_t flags : {0, 1}) {
    World w;
    w.SetUpIcons();
    ASSERT_TRUE(w.popup->BeginSelection(4, flags));
    for (int32_t i = 0; i < 4; ++i) seen[flags].push_back(w.pw.Frame(CellCentre(i).x, CellCentre(i).y));
  }
  EXPECT_EQ(seen[0], seen[1]);
  // The first argument is the sheet's column for the item's state, the second the icon. Column 2
  // is the normal look; a pressed item uses 1 and a lit one 0.
  EXPECT_EQ(seen[0], (std::vector<uint32_t>{IconCellColor(2, 0), IconCellColor(2, 1), IconCellColor(2, 0),
                                            IconCellColor(2, 1)}));
}

// The query answers a pressed item with its index. Otherwise it answers -2, except that the right
// button held inside the popup during an active selection gives -1. The inside point, 50,50 in the
// popup, lies below the cells, which end at row 38, so no item is involved.
TEST(SorbeItemPopup, TheQueryAnswersThePressedItemOrWhereThePointerAndTheRightButtonAre) {
  struct Case {
    const char* name;
    int32_t mode;            // the mode before the query (-1: none)
    bool press_item_2;       // the left button held down over item 2
    plat::Point pointer;     // screen
    bool right_held;
    int32_t want;
  } cases[] = {
      {"pressed over item 2", 1, true, CellCentre(2), false, 2},
      {"outside, right up", 1, false, plat::Point{20, 20}, false, -2},
      {"outside, right down", 1, false, plat::Point{20, 20}, true, -2},
      {"inside, right up", 1, false, plat::Point{kX + 50, kY + 50}, false, -2},
      {"inside, selection active, right down", 1, false, plat::Point{kX + 50, kY + 50}, true, -1},
      {"inside, no selection, right down", -1, false, plat::Point{kX + 50, kY + 50}, true, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.SetUpIcons();
    ASSERT_TRUE(w.popup->BeginSelection(4, 1));
    // With -1 no mode is set at all: the items are shown by BeginSelection, but the selection does
    // not count as active for the right button.
    if (c.mode >= 0) w.popup->SetSelectMode(kVariable, c.mode);
    if (c.press_item_2) w.Send(plat::MsgKind::kButtonDown, CellCentre(2));
    w.Pointer(c.pointer);
    // Only the button's state is set and no message is sent, so the answer has to come from the
    // state at the time of the query.
    w.pw.platform().input().SetSync(plat::kVkRButton, c.right_held);
    EXPECT_EQ(w.Query(), c.want);
    // A query reports without ending the selection, even when it answers -1.
    EXPECT_EQ(w.ended, 0);
  }
}

// Mode 0 waits: a pick stores the index, a right click stores -1, and either ends it once. Mode 1
// reports neither by itself. Modes 0 and 1 keep the right press from the parent, while mode 4 lets
// it through; the right release reaches the parent in all three.
TEST(SorbeItemPopup, AnAwaitedSelectionEndsOnAPickOrARightClickUnlessRightClicksPass) {
  struct Case {
    const char* name;
    int32_t mode;
    uint32_t button;
    plat::Point at;
    std::vector<std::pair<int32_t, int32_t>> stored;
    int ended;
    std::vector<std::string> parent;
  } cases[] = {
      {"a pick of item 2", 0, plat::kVkLButton, CellCentre(2), {{kVariable, 2}}, 1, {}},
      {"a right click", 0, plat::kVkRButton, CellCentre(1), {{kVariable, -1}}, 1,
       {Parent::Where("right up", CellCentre(1))}},
      {"a right click passed on", 4, plat::kVkRButton, CellCentre(1), {}, 0,
       {Parent::Where("right down", CellCentre(1)), Parent::Where("right up", CellCentre(1))}},
      {"a right click without a wait", 1, plat::kVkRButton, CellCentre(1), {}, 0,
       {Parent::Where("right up", CellCentre(1))}},
      {"a pick without a wait", 1, plat::kVkLButton, CellCentre(2), {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.SetUpIcons();
    ASSERT_TRUE(w.popup->BeginSelection(4, 0));
    w.popup->SetSelectMode(kVariable, c.mode);
    w.Click(c.at, c.button);
    EXPECT_EQ(w.stored, c.stored);
    EXPECT_EQ(w.ended, c.ended);
    EXPECT_EQ(w.parent.log, c.parent);
  }
  // Without a selection the right press goes on to the main window too.
  World w;
  w.SetUpIcons();
  ASSERT_TRUE(w.popup->BeginSelection(4, 0));
  // Only the press is sent, so the log holds one entry and shows that BeginSelection alone does
  // not hold the press back.
  w.Send(plat::MsgKind::kButtonDown, CellCentre(3), plat::kVkRButton);
  EXPECT_EQ(w.parent.log, (std::vector<std::string>{Parent::Where("right down", CellCentre(3))}));
}

TEST(SorbeItemPopup, APickLightsTheItemAndTurningTheSelectionOffDrawsItNormalAgain) {
  World w;
  w.SetUpIcons();
  ASSERT_TRUE(w.popup->BeginSelection(4, 0));
  w.popup->SetSelectMode(kVariable, 0);
  const plat::Point at = CellCentre(2);
  w.Send(plat::MsgKind::kButtonDown, at);
  EXPECT_EQ(w.pw.Frame(at.x, at.y), IconCellColor(1, 0));  // pressed
  w.Send(plat::MsgKind::kButtonUp, at);
  EXPECT_EQ(w.pw.Frame(at.x, at.y), IconCellColor(0, 0));  // lit
  // Mode 2 turns the selection off and must redraw the lit item as well as reset the indices.
  // Hover goes back to -1 but the choice to -2, so the two "none" values differ.
  w.popup->SetSelectMode(kVariable, 2);
  EXPECT_EQ(w.pw.Frame(at.x, at.y), IconCellColor(2, 0));
  EXPECT_EQ(w.popup->m_hoverIndex, -1);
  EXPECT_EQ(w.popup->m_chosenIndex, -2);
  // Hidden: the game picture again, the selection over.
  EXPECT_TRUE(w.popup->Hide());
  EXPECT_EQ(w.pw.Frame(at.x, at.y), kGameColor);
  EXPECT_EQ(w.popup->m_itemCount, 0);
  EXPECT_FALSE(w.popup->IsShown());
  // Hiding a popup that is already hidden reports false.
  EXPECT_FALSE(w.popup->Hide());
}

TEST(SorbeItemPopup, TextItemsOutsideTheRecordsAreIgnored) {
  World w;
  w.SetUpIcons();
  // 32 is the first index past the records, and -1 checks the lower end.
  for (int32_t i : {32, 33, 255, -1}) w.popup->SetTextItem(i, "X", 1, 2, 3, 4);
  // Starts at 4 because SetUpIcons has already filled items 0 to 3.
  for (int32_t i = 4; i < engine::kPopupItems; ++i) EXPECT_EQ(w.popup->m_items[static_cast<size_t>(i)].used, 0) << i;
  w.popup->SetTextItem(31, "AB", 10, 20, 30, 40);
  EXPECT_EQ(w.popup->m_items[31].used, 1);
  EXPECT_EQ(w.popup->m_items[31].text, "AB");
  const plat::Rect& r = w.popup->m_items[31].rect;
  // The last two arguments are a width and a height, while the record keeps edges: 10 + 30 = 40
  // and 20 + 40 = 60.
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{10, 20, 40, 60}));
}

// The leftmost pixel of `rgb` in rows top..bottom of the back buffer (-1: none).
int32_t LeftmostOf(const engine::CSurface& s, uint32_t rgb, int32_t top, int32_t bottom) {
  const plat::Point size = s.GetSize();
  // Columns form the outer loop, so the first match is the leftmost whichever row holds it. The
  // row `bottom` itself is not searched, and the rows are clamped to the surface.
  for (int32_t x = 0; x < size.x; ++x)
    for (int32_t y = std::max(0, top); y < std::min(size.y, bottom); ++y)
      if (engine::testing::Rgb(s, x, y) == rgb) return x;
  return -1;
}

TEST(SorbeItemPopup, DrawItemPlacesTheTextAndItsBackgroundByTheFlagsAndTheLanguage) {
  constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;
  struct Case {
    bool centred;
    uint32_t language;
    bool bar;
    bool keyed;  // the background equals the key colour
  } cases[] = {
      {false, 0, false, false}, {true, 0, false, false}, {true, 1, false, false}, {false, 1, false, false},
      {true, 0, true, false},   {false, 0, true, true},  {true, 0, false, true},
  };
  const plat::Rect item{20, 20, 60, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "centred " << c.centred << " language " << c.language << " bar " << c.bar
                                      << " keyed " << c.keyed);
    World w;
    w.pw.w.ctx().language = c.language;
    ASSERT_TRUE(w.popup->LoadSkin(0, "PLAIN"));
    // The first colour is the text's and the second its background's. A background equal to the
    // key colour is not painted, so the skin stays visible behind the text.
    w.popup->SetColors(kRed, c.keyed ? 0x000000 : kBlue, 0x00FF00, 0xFFFFFF, 0x808080, 0x00FF00);
    w.popup->SetTextItem(0, "AB", item.left, item.top, item.Width(), item.Height());
    // The mode fields are set directly, without BeginSelection, so that centring and the bar can
    // be combined freely.
    w.popup->m_iconGrid = 0;
    w.popup->m_textMode = 1;
    w.popup->m_centred = c.centred ? 1 : 0;
    w.popup->m_bar = c.bar ? 1 : 0;
    // Puts the bare skin back first; the checks just outside the background count on finding the
    // plain colour there.
    w.popup->RestoreBackBuffer();
    w.popup->DrawItem(0, false);
    const engine::CSurface& b = *w.popup->m_backBuffer;
    const int32_t size = w.popup->m_fontHeight;
    // The background: the bar 15 pixels in, width - 30 wide, 20 high
    // around the item's middle; else the item rectangle.
    const plat::Rect area = c.bar ? plat::Rect{15, 20, 96 - 15, 40} : item;
    const uint32_t fill = c.keyed ? kPlainColor : kBlue;
    EXPECT_EQ(engine::testing::Rgb(b, area.left, area.top), fill);
    // Right and bottom edges are exclusive: the last filled pixel is one before them, and column
    // area.right must already be plain.
    EXPECT_EQ(engine::testing::Rgb(b, area.right - 1, area.bottom - 1), fill);
    EXPECT_EQ(engine::testing::Rgb(b, area.left - 1, area.top), kPlainColor);
    EXPECT_EQ(engine::testing::Rgb(b, area.right, area.top), kPlainColor);
    // The text: two bytes are one cell wide, centred in languages other than 1.
    int32_t x = item.left, y = item.top;
    if (c.centred) {
      // With a 16-pixel font "AB" is two cells of 8, so x = (60 - 16 + 20) / 2 = 32 and y = (40 -
      // 16 + 20) / 2 = 22. In language 1 x stays at 20, but y is centred all the same.
      x = c.language == 1 ? item.left : (item.right - 2 * size / 2 + item.left) / 2;
      y = (item.bottom - size + item.top) / 2;
    }
    const int32_t left = LeftmostOf(b, kRed, y, y + size);
    EXPECT_GE(left, x);
    // A letter's first coloured pixel may lie a little inside its cell, hence the three pixels of
    // play.
    EXPECT_LE(left, x + 3);
    EXPECT_EQ(LeftmostOf(b, kRed, 0, y), -1);
  }
}

TEST(SorbeItemPopup, AnIconItemsCaptionStandsRightOfItsCellInTheNormalColours) {
  World w;
  w.SetUpIcons();
  w.popup->SetColors(0xFF0000, 0x000000, 0x00FF00, 0xFFFF00, 0x0000A0, 0x00FF00);
  // Only the text is written, so the icon and the cell set by SetUpIcons stay in place.
  w.popup->m_items[0].text = "AB";
  w.popup->m_iconGrid = 1;
  w.popup->m_textMode = 0;
  w.popup->RestoreBackBuffer();
  // Drawn as highlighted on purpose: the icon may change, but the caption must keep the normal
  // text colour.
  w.popup->DrawItem(0, true);
  const engine::CSurface& b = *w.popup->m_backBuffer;
  // The caption starts 8 pixels after the 16-pixel cell, at 4 + 16 + 8 = 28, and is centred on the
  // cell's height; a 16-pixel font gives row 22.
  const int32_t x = Cell(0).x + 16 + 8, y = Cell(0).y + (16 - w.popup->m_fontHeight) / 2;
  const int32_t left = LeftmostOf(b, 0xFF0000, y, y + w.popup->m_fontHeight);
  EXPECT_GE(left, x);
  EXPECT_LE(left, x + 3);
  EXPECT_EQ(LeftmostOf(b, 0xFFFF00, 0, 60), -1);  // never the highlighted text colour
}

// The window's third style byte is the string drawer's shadow switch: its
// text (the window's own, a text item, an icon's caption) has a shadow in
// the shadow colour two pixels right and one down only while it is set.
TEST(SorbeItemPopup, TextHasItsShadowOnlyWithTheThirdStyleByte) {
  constexpr uint32_t kText = 0xFF0000, kShadow = 0x00FF00;
  enum class Drawn { kWindowText, kTextItem, kIconCaption };
  for (Drawn what : {Drawn::kWindowText, Drawn::kTextItem, Drawn::kIconCaption})
    for (uint8_t third : {0, 1}) {
      SCOPED_TRACE(::testing::Message() << "text " << static_cast<int>(what) << " third byte " << int{third});
      World w;
      w.SetUpIcons();
      w.popup->SetColors(kText, 0x000000, kShadow, kText, 0x000000, kShadow);
      // The window's own text takes its colours from here and the items take theirs from
      // SetColors. Giving both the same red and green lets one check serve all three kinds of
      // text.
      w.popup->SetColor(0, 255, 0, 0);
      w.popup->SetColor(1, 0, 255, 0);
      w.popup->SetFontFlag(2, third, true);
      w.popup->RestoreBackBuffer();
      if (what == Drawn::kWindowText) {
        w.popup->DrawText(20, 10, "AB");
      } else {
        w.popup->SetTextItem(0, "AB", 20, 10, 40, 20);
        // The same record is drawn as a caption or as a text item depending on these two fields.
        // The places differ, which is why the shadow is measured from the text found and not from
        // a fixed column.
        w.popup->m_iconGrid = what == Drawn::kIconCaption ? 1 : 0;
        w.popup->m_textMode = what == Drawn::kTextItem ? 1 : 0;
        w.popup->DrawItem(0, false);
      }
      const engine::CSurface& b = *w.popup->m_backBuffer;
      const int32_t text_left = LeftmostOf(b, kText, 0, 60);
      // Without any text, -1 would turn into an expected shadow at column 1, so the case stops
      // here instead.
      ASSERT_GE(text_left, 0);
      const int32_t shadow_left = LeftmostOf(b, kShadow, 0, 60);
      if (third) EXPECT_EQ(shadow_left, text_left + 2);
      else EXPECT_EQ(shadow_left, -1);
    }
}

TEST(SorbeItemPopup, HidingAPopupUnderAnotherRepaintsTheUpperOnesOverlap) {
  World w;
  w.SetUpIcons();
  auto upper = w.set.MakeItemPopup();
  ASSERT_TRUE(upper->LoadSkin(1, "FRAME"));
  upper->SetDraggable(0);
  upper->SetPosition(kX + 50, kY + 20);
  ASSERT_TRUE(w.popup->Show(true));
  ASSERT_TRUE(upper->Show(true));
  // In the upper popup, `frame` is at 2,2 on its border and `middle` at 20,20 in its transparent
  // part. The lower popup lies under both, and `lower_only` is left of and above the upper one.
  const plat::Point frame{kX + 52, kY + 22}, middle{kX + 70, kY + 40}, lower_only{kX + 20, kY + 10};
  EXPECT_EQ(w.pw.Frame(frame.x, frame.y), FrameCellColor(0, 0));
  EXPECT_EQ(w.pw.Frame(middle.x, middle.y), kPlainColor);  // the lower one through the transparent middle
  EXPECT_TRUE(w.popup->Hide());
  EXPECT_EQ(w.pw.Frame(frame.x, frame.y), FrameCellColor(0, 0));
  // The transparent middle must now show the game: a leftover of the lower popup would mean that
  // its picture had been kept in the upper one's.
  EXPECT_EQ(w.pw.Frame(middle.x, middle.y), kGameColor);
  EXPECT_EQ(w.pw.Frame(lower_only.x, lower_only.y), kGameColor);
  // Hidden and shown again without being destroyed.
  EXPECT_TRUE(upper->SetHidden(true));
  // SetHidden takes the picture off the screen but leaves the popup shown, whereas Hide ends that
  // state too.
  EXPECT_TRUE(upper->IsShown());
  EXPECT_FALSE(upper->IsVisible());
  EXPECT_EQ(w.pw.Frame(frame.x, frame.y), kGameColor);
  EXPECT_TRUE(upper->SetHidden(false));
  EXPECT_EQ(w.pw.Frame(frame.x, frame.y), FrameCellColor(0, 0));
  // Destroying a popup that is still visible must also give the screen back.
  upper.reset();
  EXPECT_EQ(w.pw.Frame(frame.x, frame.y), kGameColor);
}

TEST(SorbeItemPopup, TheFontKeepsABadSizeAndTheKeysGoOnToTheMainWindowButF1) {
  World w;
  w.SetUpIcons();
  ASSERT_TRUE(w.popup->Show(true));
  plat::Font* before = w.popup->font();
  // Zero is refused and 16 is already the current size, so the same font object has to remain
  // after both calls.
  w.popup->SetFontSize(0);
  w.popup->SetFontSize(16);
  EXPECT_EQ(w.popup->font(), before);
  EXPECT_EQ(w.popup->m_fontHeight, 16);
  w.popup->SetFontSize(24);
  EXPECT_EQ(w.popup->m_fontHeight, 24);
  ASSERT_NE(w.popup->font(), nullptr);
  EXPECT_EQ(w.popup->font()->Request().height, 24);
  EXPECT_EQ(w.popup->MeasureText(nullptr), 0);
  EXPECT_EQ(w.popup->MeasureText(""), 0);
  EXPECT_GT(w.popup->MeasureText("AB"), 2);

  // F1 without a help file does nothing; other keys reach the main window.
  w.pw.w.ctx().app.m_helpFileName.clear();
  // F1 is kept by the popup even when there is no help to show, so the parent gets neither a key
  // nor a help call.
  w.popup->OnKeyDown(plat::kVkF1, 1, 0);
  EXPECT_TRUE(w.parent.log.empty());
  w.popup->OnKeyDown('A', 1, 0);
  EXPECT_EQ(w.parent.log, (std::vector<std::string>{"key 65"}));
  w.pw.w.ctx().app.m_helpFileName = "GAME.HLP";
  w.popup->OnKeyDown(plat::kVkF1, 1, 0);
  EXPECT_EQ(w.parent.log.back(), "help");
  // The second F1 adds "help" alone; a key entry beside it would make three.
  EXPECT_EQ(w.parent.log.size(), 2u);
}

TEST(SorbeItemPopup, AFrameDragKeepsThePopupBusyUntilTheRelease) {
  World w;
  w.SetUpIcons();
  // Overrides the fixed state from SetUpIcons, without which the press would not start a drag.
  w.popup->SetDraggable(1);
  ASSERT_TRUE(w.popup->Show(true));
  EXPECT_FALSE(w.popup->IsBusy());
  // 2,2 in the popup lies outside the cells, so the press takes hold of the skin and not of an
  // item.
  w.Send(plat::MsgKind::kButtonDown, plat::Point{kX + 2, kY + 2});
  EXPECT_TRUE(w.popup->IsBusy());
  w.Send(plat::MsgKind::kMouseMove, plat::Point{kX + 12, kY + 22});
  w.Send(plat::MsgKind::kButtonUp, plat::Point{kX + 12, kY + 22});
  EXPECT_FALSE(w.popup->IsBusy());
  // The popup moves by the pointer's distance from the press, 10 right and 20 down, so the point
  // first grabbed stays under the pointer.
  EXPECT_EQ(w.popup->m_x, kX + 10);
  EXPECT_EQ(w.popup->m_y, kY + 20);
}

// The popup's own moves keep a window the player may not drag at its
// requested place; the main window's move of its child does not ask.
TEST(SorbeItemPopup, TheMainWindowMovesAFixedPopupAndItsRequestedPlaceStays) {
  for (const uint8_t draggable : {0, 1}) {
    World w;
    w.SetUpIcons();
    w.popup->SetDraggable(draggable);
    ASSERT_TRUE(w.popup->Show(true));
    // Place obeys the draggable setting: a fixed popup stays at 200, a draggable one goes to 250.
    // MoveCorner below ignores the setting and moves both to 300,180.
    w.popup->Place(plat::Rect{kX + 50, kY + 40, kX + 150, kY + 90});
    EXPECT_EQ(w.popup->m_x, draggable ? kX + 50 : kX) << "draggable " << int{draggable};
    w.popup->MoveCorner(plat::Point{kX + 100, kY + 80});
    EXPECT_EQ(w.popup->ScreenRect().left, kX + 100) << "draggable " << int{draggable};
    EXPECT_EQ(w.popup->ScreenRect().top, kY + 80);
    // Neither kind of move rewrites the position given to SetPosition, even where the popup did
    // move.
    EXPECT_EQ(w.popup->StoredPosition().x, kX) << "the requested place kept";
    EXPECT_EQ(w.popup->StoredPosition().y, kY);
  }
}

}  // namespace
}  // namespace sorbe::testing
