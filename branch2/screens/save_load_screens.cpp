/*
 * Lets the player page through save slots in tiles of ten, pick one and confirm it in a question
 * box, then loads or saves it. Open binds the surfaces and lays out the part records; OnOpening
 * then draws tiles and buttons into the work surface, builds the page from them and fades it in.
 * Clicks, keys and the wheel end in OnClick, which turns the page, leaves, or switches m_view to
 * the question, whose yes runs the derived Answer. Pictures are built off screen in kPage or
 * kUnder and then faded onto the canvas. m_page, m_used and m_newest decide what a tile shows, so
 * they must be current before BuildTile runs.
 */
#include "branch2/screens/save_load_screens.h"

#include <cstdio>
#include <cstring>

#include "branch2/screens/screen_manager.h"
#include "branch2/screens/screens_game.h"
#include "engine/engine_context.h"
#include "engine/text_cut.h"
#include "platform/platform.h"

namespace branch2 {

namespace {

enum ButtonState : int32_t { kNormal = 0, kHighlighted = 1, kSelected = 2 };

constexpr int32_t kBadgePart = 25;
constexpr int32_t kFramePart = 27;
// The ten tile rows take 10 * 84 = 840 rows of the work surface; the composed buttons go into the
// 360 rows below them.
constexpr int32_t kWorkWidth = 400;
constexpr int32_t kWorkHeight = 1200;
constexpr uint32_t kOpenFade = 400;
constexpr uint32_t kStepFade = 200;
constexpr char kPartsName[] = "sl_p.ggp";
constexpr char kListMask[] = "sl_mask.GGD";
constexpr char kQuestionMask[] = "slk_mask.GGD";

// In a tile: the thumbnail, the badge, the date and the first text line.
constexpr plat::Point kTileThumbnail{8, 6};
constexpr plat::Point kTileBadge{116, 6};
constexpr plat::Point kTileDate{177, 7};
constexpr plat::Point kTileText{114, 25};
// In the question box.
constexpr plat::Point kQuestionThumbnail{179, 156};
constexpr plat::Point kQuestionDate{348, 157};
constexpr plat::Point kQuestionText{285, 175};

// Items 10-18: the normal, highlighted and pressed or selected parts of "sl_p.ggp".
constexpr int32_t kItemParts[9][3] = {{1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {10, 11, 12}, {13, 14, 15},
                                      {16, 17, 18}, {28, 29, 30}, {19, 20, 21}, {22, 23, 24}};

// Per item: Up, Down, Left, Right (the second set the same); the save
// screen has no page 5 and its item 16 points to item 0.
constexpr uint8_t kLoadNav[CSlotScreen::kItems][4] = {
    {15, 1, 15, 5}, {0, 2, 5, 6},     {1, 3, 6, 7},     {2, 4, 7, 8},     {3, 5, 8, 9},     {4, 6, 0, 1},
    {5, 7, 1, 2},   {6, 8, 2, 3},     {7, 9, 3, 4},     {8, 10, 4, 10},   {9, 11, 9, 11},   {10, 12, 10, 12},
    {11, 13, 11, 13}, {12, 14, 12, 14}, {13, 16, 13, 16}, {16, 0, 16, 0},   {14, 15, 14, 15}, {18, 18, 18, 18},
    {17, 17, 17, 17}};
constexpr uint8_t kSaveNav[CSlotScreen::kItems][4] = {
    {15, 1, 15, 5}, {0, 2, 5, 6},     {1, 3, 6, 7},     {2, 4, 7, 8},     {3, 5, 8, 9},     {4, 6, 0, 1},
    {5, 7, 1, 2},   {6, 8, 2, 3},     {7, 9, 3, 4},     {8, 10, 4, 10},   {9, 11, 9, 11},   {10, 12, 10, 12},
    {11, 13, 11, 13}, {12, 14, 12, 14}, {13, 15, 13, 15}, {14, 0, 14, 0},   {0, 0, 0, 0},     {18, 18, 18, 18},
    {17, 17, 17, 17}};

// One of the two 80-byte text fields of an information block, up to its terminator.
std::string Field(const uint8_t (&info)[engine::kSaveInfoBytes], int32_t n) {
  const char* text = reinterpret_cast<const char*>(info + n * (engine::kSaveInfoBytes / 2));
  return std::string(text, strnlen(text, engine::kSaveInfoBytes / 2));
}

}  // namespace

CSlotScreen::CSlotScreen(IPanelSurfaces* surfaces, int32_t slots, const char* background, const char* box)
    : CPanel(surfaces), m_slots(slots), m_used(static_cast<size_t>(slots)), m_backgroundName(background),
      m_boxName(box) {}

// Null while no screen manager is registered; callers test for it and then draw or do nothing.
IScreensGame* CSlotScreen::Game() const {
  CScreenManager* manager = ScreenManager();
  return manager ? manager->Game() : nullptr;
}

// The manager's pointer position is refreshed at the start of its Frame; without a manager the
// panel's own last position is used.
plat::Point CSlotScreen::Cursor() const {
  CScreenManager* manager = ScreenManager();
  return manager ? manager->m_cursor : m_lastPointer;
}

bool CSlotScreen::LoadBoxes() { return LoadSurfaceImage(kBox, m_boxName); }

bool CSlotScreen::Open() {
  CPanel::Open();
  m_view = kViewList;
  m_chosen = -1;
  IScreensGame* game = Game();
  m_newest = game ? game->FindNewestSlot() : -1;
  // A newest slot past this screen's range counts as none, so it gets no badge and cannot select a
  // page that does not exist.
  if (m_newest < 0 || m_newest >= m_slots) m_newest = -1;
  // Opens on the page holding the newest save: slot 37 gives page 3.
  m_page = m_newest < 0 ? 0 : m_newest / 10;
  for (int32_t n = 0; n < m_slots; ++n) m_used[static_cast<size_t>(n)] = game && game->IsSlotUsed(n) ? 1 : 0;
  CPanelPart frame;
  // One failure is enough to give up: the surfaces already made are released and the screen does
  // not open. The frame part is read last because it needs the loaded parts image, and its size
  // becomes the tile size below.
  if (!BindSurface(kCanvas, kSlotCanvas) || !LoadSurfaceImage(kBackground, m_backgroundName) ||
      !LoadSurfaceImage(kParts, kPartsName) || !BindSurface(kStrip, kSlotThumbnails) ||
      !CreateSurface(kWork, kWorkWidth, kWorkHeight) || !CreateSurface(kBefore, 640, 480) ||
      !CreateSurface(kPage, 640, 480) || !BindSurface(kLayer0, kSlotLayer0) || !LoadBoxes() ||
      !CreateSurface(kUnder, 640, 480) || !LoadHitMask(kListMask) ||
      !SetNavTable(*this, Pages() > 5 ? kLoadNav : kSaveNav, kItems) || !GetImagePart(&frame, kParts, kFramePart)) {
    ReleaseSurfaces();
    return false;
  }
  SetDefaultFocus(0);
  // Tiles fill the left column first, then the right. Tile 7 is read from work row 588 and drawn
  // at x = 12 + 312 = 324, y = 54 + 84 * 2 = 222.
  for (int32_t i = 0; i < 10; ++i)
    engine::SetPartRecord(&m_tiles[static_cast<size_t>(i)], 0, kWork, 0, kTileStep * i, frame.width, frame.height,
                          12 + 312 * (i / 5), 54 + kTileStep * (i % 5));
  // Yes and no are paired with the question box picture, the tabs and back with the page
  // background, since those are the pictures they lie on.
  for (int32_t i = kFirstTab; i < kItems; ++i) {
    const int32_t* p = kItemParts[i - kFirstTab];
    engine::SetButtonStateParts(&m_items[static_cast<size_t>(i)], i >= kYes ? kBox : kBackground, kParts, p[0], p[1],
                                p[2], -1);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Texts.

std::vector<std::string> CSlotScreen::TextLines(const std::string& title, const std::string& text) const {
  std::vector<std::string> lines;
  // The heading takes one of the three lines even when it is empty, so the text still starts on
  // the second row.
  if (m_mode == kHeadingMode) lines.push_back(title.substr(0, engine::Cp932LineEnd(title, 0, kLineBytes)));
  size_t at = 0;
  // With 60 bytes of two-byte characters the lines take 26, 26 and 8 bytes; in heading mode the
  // last 8 are dropped. The limit of three lines also ends the loop.
  while (lines.size() < 3 && at < text.size()) {
    const size_t end = engine::Cp932LineEnd(text, at, kLineBytes);
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

void CSlotScreen::DrawShadowed(int32_t dest, int32_t x, int32_t y, const std::string& text) {
  // The shadow goes first, one pixel right and down, so that the white text lies over it.
  DrawTextInSlot(dest, x + 1, y + 1, text.c_str(), 0, kTextSize, kShadow, 0);
  DrawTextInSlot(dest, x, y, text.c_str(), 0, kTextSize, kWhite, 0);
}

void CSlotScreen::DrawDate(int32_t dest, int32_t x, int32_t y, const plat::SystemTime& t) {
  char date[48];
  // The year is cut to two digits, so 2024 prints as 24.
  std::snprintf(date, sizeof date, "%02d/%02d/%02d %02d:%02d:%02d", t.year % 100, t.month, t.day, t.hour, t.minute,
                t.second);
  DrawShadowed(dest, x, y, date);
}

void CSlotScreen::DrawLines(int32_t dest, int32_t x, int32_t y, const std::vector<std::string>& lines) {
  for (size_t k = 0; k < lines.size(); ++k)
    if (!lines[k].empty()) DrawShadowed(dest, x, y + kLineStep * static_cast<int32_t>(k), lines[k]);
}

void CSlotScreen::DrawSlotTexts(int32_t dest, int32_t slot, int32_t date_x, int32_t date_y, int32_t text_x,
                                int32_t text_y) {
  IScreensGame* game = Game();
  if (!game) return;
  // Date and texts are read separately, so a slot where one read fails still shows the other.
  plat::SystemTime t;
  if (game->ReadSlotTime(slot, t)) DrawDate(dest, date_x, date_y, t);
  uint8_t info[engine::kSaveInfoBytes] = {};
  if (game->ReadSlotInfo(slot, info)) DrawLines(dest, text_x, text_y, TextLines(Field(info, 0), Field(info, 1)));
}

// ---------------------------------------------------------------------------
// The page.

void CSlotScreen::BuildTile(int32_t i) {
  // Builds one tile in its own row of the work surface. It relies on the thumbnail and badge
  // records that OnOpening fills before the first BuildPage.
  const CPanelPart& tile = m_tiles[static_cast<size_t>(i)];
  const int32_t slot = m_page * 10 + i, row = kTileStep * i;
  // The row still holds the previous page's tile, so the bare background is copied over it first;
  // for an empty slot that is the finished tile.
  CopySurfaceRect(0, kBackground, tile.dest_x, tile.dest_y, tile.width, tile.height, kWork, 0, row);
  if (SlotUsed(slot)) {
    const CPanelPart& t = m_thumbnails[static_cast<size_t>(slot)];
    // The thumbnail record holds a position within a tile, so the row is added here; the badge
    // records below already include their row.
    CopySurfaceRect(0, kStrip, t.src_x, t.src_y, t.width, t.height, kWork, t.dest_x, row + t.dest_y);
    if (slot == m_newest) {
      const CPanelPart& b = m_badges[static_cast<size_t>(i)];
      CopySurfaceRect(1, kParts, b.src_x, b.src_y, b.width, b.height, kWork, b.dest_x, b.dest_y);
    }
    DrawSlotTexts(kWork, slot, kTileDate.x, row + kTileDate.y, kTileText.x, row + kTileText.y);
  }
  // From here on DrawPart copies this work row to the tile's place on the screen, so a rebuilt
  // tile needs no further setup.
  m_items[static_cast<size_t>(i)].parts[kNormal] = tile;
}

void CSlotScreen::BuildPage() {
  for (int32_t i = 0; i < 10; ++i) BuildTile(i);
}

void CSlotScreen::DrawPage() {
  // The page is put together out of sight in kPage, and the caller then fades it onto the canvas.
  CopySurfaceRect(0, kBackground, 0, 0, 640, 480, kPage, 0, 0);
  for (int32_t i = 0; i < 10; ++i) DrawPart(kPage, &m_items[static_cast<size_t>(i)].parts[kNormal]);
  // The current page's tab takes its selected picture. DrawNormal and DrawHighlighted leave that
  // tab alone, so it keeps this look until the page turns.
  for (int32_t p = 0; p < Pages(); ++p)
    DrawPart(kPage, &m_items[static_cast<size_t>(TabOf(p))].parts[p == m_page ? kSelected : kNormal]);
  DrawPart(kPage, &m_items[kBack].parts[kNormal]);
}

bool CSlotScreen::OnOpening() {
  // Keeps the screen as it was before anything of this one is drawn. OnFinish fades back to it,
  // and the save screen reduces it for the question picture.
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kBefore, 0, 0);
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kPage, 0, 0);
  // The strip stacks the thumbnails 72 rows apart, so slot 12 starts at row 864.
  for (int32_t n = 0; n < 60; ++n)
    engine::SetPartRecord(&m_thumbnails[static_cast<size_t>(n)], 0, kStrip, 0, 72 * n, 96, 72, kTileThumbnail.x,
                          kTileThumbnail.y);
  CPanelPart badge;
  bool ok = GetImagePart(&badge, kParts, kBadgePart);
  for (int32_t i = 0; i < 10; ++i)
    engine::SetPartRecord(&m_badges[static_cast<size_t>(i)], 1, kParts, badge.src_x, badge.src_y, badge.width,
                          badge.height, kTileBadge.x, kTileStep * i + kTileBadge.y);
  BuildPage();
  // Composing starts at row 840, below the ten tiles, so the buttons survive when BuildPage
  // rewrites the tile rows on a page turn.
  m_composeX = 0;
  m_composeY = kTileStep * 10;
  for (int32_t i = kFirstTab; ok && i < kItems; ++i)
    if (i != kLastTab || Pages() > 5) ok = ComposeButton(kWork, &m_items[static_cast<size_t>(i)]);
  if (!ok) {
    ReleaseSurfaces();
    return false;
  }
  DrawPage();
  // Stops the game only once nothing can fail any more; OnFinish undoes it.
  HoldGame(*this);
  FadeBlit(kPage, 0, 0, 640, 480, 0, 0, kOpenFade, 0);
  m_hoverItem = m_focusItem = m_keyItem = kNoItem;
  m_state = kRunning;
  return true;
}

void CSlotScreen::TakeHover() {
  // Takes the pointer's place afresh, because the picture under it can change without the pointer
  // moving. The highlight is drawn without its sound.
  const plat::Point at = Cursor();
  m_hoverItem = HitTest(&at);
  DrawHighlighted(m_hoverItem, 0);
}

void CSlotScreen::OnAnimating() {
  m_state = kRunning;
  TakeHover();
  Invalidate();
}

// ---------------------------------------------------------------------------
// Items.

int32_t CSlotScreen::FilterItem(int32_t item) {
  // Turns a raw item from the mask or the keys into one that may be used in the present view, or
  // kNoItem.
  if (item == kNoItem) return item;
  if (m_view == kViewQuestion) {
    // The question's plane holds 0 (yes) and 1 (no); the keys give 17 and 18.
    if (item == 0 || item == 1) return item + kYes;
    return item == kYes || item == kNo ? item : kNoItem;
  }
  if (item < 0 || item >= kItems) return kNoItem;
  // The tab of the page already shown cannot be chosen.
  if (IsTab(item) && PageOfTab(item) == m_page) return kNoItem;
  if (item == kLastTab && Pages() <= 5) return kNoItem;  // no page 5 to show
  // On the load screen a tile without a save is refused: item 3 on page 2 stands for slot 23,
  // which must be in use.
  if (item < kTiles && !EmptyTilesChosen() && !SlotUsed(m_page * 10 + item)) return kNoItem;
  return item;
}

void CSlotScreen::OnClick(int32_t item) {
  if (!TakesInput()) return;
  // The question takes only the final numbers 17 and 18; the mask's 0 and 1 must have been through
  // FilterItem.
  if (m_view == kViewQuestion) {
    if (item == kYes) {
      Answer();
    } else if (item == kNo) {
      BackToList(false);
    }
    return;
  }
  // The wheel and the page keys call in with items of their own, so the filter is applied here as
  // well.
  if (FilterItem(item) != item) return;
  if (item < kTiles) {
    PlayClickSound();
    m_chosen = m_page * 10 + item;
    // Keeps the list as it looks now. BackToList fades this copy in again, and a save first draws
    // its changed tiles into it.
    CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kUnder, 0, 0);
    CopySurfaceRect(0, kUnder, 0, 0, 640, 480, kPage, 0, 0);
    const int32_t box = BoxSlot(m_chosen);
    if (const CAlphaSurface* b = SlotSurface(box)) CopySurfaceRect(1, box, 0, 0, b->m_width, b->m_height, kPage, 0, 0);
    if (SlotUsed(m_chosen)) {
      const CPanelPart& t = m_thumbnails[static_cast<size_t>(m_chosen)];
      CopySurfaceRect(0, kStrip, t.src_x, t.src_y, t.width, t.height, kPage, kQuestionThumbnail.x,
                      kQuestionThumbnail.y);
      DrawSlotTexts(kPage, m_chosen, kQuestionDate.x, kQuestionDate.y, kQuestionText.x, kQuestionText.y);
    } else {
      DrawEmptyQuestion();
    }
    // Yes starts out highlighted, which must agree with m_focusItem being set to kYes below.
    DrawPart(kPage, &m_items[kYes].parts[kHighlighted]);
    DrawPart(kPage, &m_items[kNo].parts[kNormal]);
    FadeBlit(kPage, 0, 0, 640, 480, 0, 0, kStepFade, 0);
    // From here the mask numbers the buttons 0 and 1, and FilterItem translates them only in the
    // question view, so mask and m_view have to change together.
    LoadHitMask(kQuestionMask);
    m_hoverItem = m_keyItem = m_lastClicked = kNoItem;
    m_focusItem = kYes;
    m_view = kViewQuestion;
  } else if (IsTab(item)) {
    // The page number changes first, since BuildTile and DrawPage both read it.
    m_page = PageOfTab(item);
    BuildPage();
    DrawPage();
    PlayClickSound();
    FadeBlit(kPage, 0, 0, 640, 480, 0, 0, kStepFade, 0);
  } else if (item == kBack) {
    PlayCancelSound();
    // Only the state changes here; fading back and releasing the surfaces are left to OnFinish.
    m_state = kFinishing;
  }
}

void CSlotScreen::BackToList(bool after_save) {
  if (after_save)
    PlayClickSound();
  else
    PlayCancelSound();
  // kUnder must be complete by now, including tiles a save has redrawn, since it becomes the
  // visible list.
  FadeBlit(kUnder, 0, 0, 640, 480, 0, 0, kStepFade, 0);
  LoadHitMask(kListMask);
  // Set before the draws below, because DrawNormal and DrawHighlighted skip tiles outside the list
  // view.
  m_view = kViewList;
  const plat::Point at = Cursor();
  m_hoverItem = HitTest(&at);
  // The kept picture may show the chosen tile with its highlight frame, so the tile is drawn plain
  // before the item now under the pointer is highlighted.
  if (m_chosen >= m_page * 10 && m_chosen < m_page * 10 + 10) DrawNormal(m_chosen - m_page * 10, 0);
  DrawHighlighted(m_hoverItem, 0);
  m_focusItem = m_keyItem = kNoItem;
  Invalidate();
}

void CLoadScreen::Answer() {
  PlayClickSound();
  IScreensGame* game = Game();
  // A load that fails has shown its message and applied nothing: the
  // screen stays, back in its list.
  if (!game || !game->LoadSlot(m_chosen)) {
    BackToList(false);
    return;
  }
  if (CScreenManager* manager = ScreenManager()) manager->CommitAll();
  // Makes OnFinish keep the loaded game's picture, and is what the manager reports as a finished
  // load.
  m_slotLoaded = 1;
  m_state = kFinishing;
}

void CSaveScreen::Answer() {
  IScreensGame* game = Game();
  // A save that fails has shown its message; the tiles stay as they were.
  if (game && game->SaveSlot(m_chosen)) {
    // The thumbnail, the used mark and the newest slot are brought up to date first, because
    // BuildTile reads them when the tile is redrawn.
    game->ReloadThumbnail(m_chosen);
    m_used[static_cast<size_t>(m_chosen)] = 1;
    const int32_t previous = m_newest;
    m_newest = m_chosen;
    auto redraw = [this](int32_t slot) {
      // Slots on other pages are skipped: with page 2 shown, slot 14 gives -6 and slot 23 gives 3.
      // The others are built afresh when their page is turned to.
      const int32_t i = slot - m_page * 10;
      if (i < 0 || i >= 10) return;
      BuildTile(i);
      // Drawn into kUnder and not the canvas, because BackToList fades kUnder in next.
      DrawPart(kUnder, &m_items[static_cast<size_t>(i)].parts[kNormal]);
    };
    // The previous newest slot is redrawn to lose its badge, unless it was the one saved over.
    if (previous >= 0 && previous != m_chosen) redraw(previous);
    redraw(m_chosen);
    Invalidate();
  }
  BackToList(true);
}

// Works from the picture taken in OnOpening, so the preview shows the game and not this screen.
void CSaveScreen::DrawEmptyQuestion() {
  // The current game: the screen as it was at the opening, reduced, the
  // clock's time and the game's own texts.
  StretchRect(kBefore, 0, 0, 640, 480, kPage, kQuestionThumbnail.x, kQuestionThumbnail.y, 96, 72);
  if (plat::Platform* p = engine::Ctx().platform) DrawDate(kPage, kQuestionDate.x, kQuestionDate.y, p->LocalTime());
  IScreensGame* game = Game();
  uint8_t info[engine::kSaveInfoBytes] = {};
  if (game && game->ReadSlotInfo(-1, info))
    DrawLines(kPage, kQuestionText.x, kQuestionText.y, TextLines(Field(info, 0), Field(info, 1)));
}

// The second box is the one BoxSlot picks for a slot already in use. If either picture is missing,
// Open fails.
bool CSaveScreen::LoadBoxes() { return CSlotScreen::LoadBoxes() && LoadSurfaceImage(kUsedBox, "uwa_k.ggp"); }

bool CLoadScreen::Open() {
  // Cleared on opening, so that an earlier load does not send OnFinish down the loaded path when
  // the player just goes back.
  m_slotLoaded = 0;
  return CSlotScreen::Open();
}

// ---------------------------------------------------------------------------
// Drawing onto the canvas.

void CSlotScreen::DrawNormal(int32_t item, int32_t) {
  if (item < 0 || item >= kItems || m_state != kRunning) return;
  if (item < kTiles) {
    // In the question view the tiles lie under the box, so drawing one on the canvas would paint
    // over it.
    if (m_view == kViewList && (EmptyTilesChosen() || SlotUsed(m_page * 10 + item)))
      DrawPart(kCanvas, &m_items[static_cast<size_t>(item)].parts[kNormal]);
    return;
  }
  if (IsTab(item) && PageOfTab(item) == m_page) return;
  DrawPart(kCanvas, &m_items[static_cast<size_t>(item)].parts[kNormal]);
}

void CSlotScreen::DrawHighlighted(int32_t item, int32_t sound) {
  if (item < 0 || item >= kItems || m_state != kRunning) return;
  if (item < kTiles) {
    if (m_view != kViewList || (!EmptyTilesChosen() && !SlotUsed(m_page * 10 + item))) return;
    // A tile has no highlighted picture of its own: it is drawn plain and the frame, which has the
    // same size, is laid over it.
    DrawNormal(item, 0);
    const CPanelPart& tile = m_tiles[static_cast<size_t>(item)];
    CPanelPart frame;
    if (GetImagePart(&frame, kParts, kFramePart))
      CopySurfaceRect(1, kParts, frame.src_x, frame.src_y, frame.width, frame.height, kCanvas, tile.dest_x,
                      tile.dest_y);
  } else {
    if (IsTab(item) && PageOfTab(item) == m_page) return;
    DrawPart(kCanvas, &m_items[static_cast<size_t>(item)].parts[kHighlighted]);
  }
  if (sound) PlayHoverSound();
}

void CSlotScreen::DrawPressed(int32_t item, int32_t) {
  if (item < 0 || item >= kItems) return;
  // Tiles have no pressed picture either and show the highlight instead.
  if (item < kTiles) {
    DrawHighlighted(item, 0);
    return;
  }
  if (m_state != kRunning || (IsTab(item) && PageOfTab(item) == m_page)) return;
  DrawPart(kCanvas, &m_items[static_cast<size_t>(item)].parts[kSelected]);
}

// ---------------------------------------------------------------------------
// Keys, wheel and the right button.

void CSlotScreen::OnPageUpKeyDown(uint32_t, uint32_t, uint32_t) {
  if (!TakesInput() || m_view != kViewList) return;
  // Only marks the tab; the page turns when the key is released. Adding Pages() keeps the
  // remainder from going negative: on the load screen page 0 gives (0 + 6 - 1) % 6 = 5, which is
  // item 16.
  m_keyItem = TabOf((m_page + Pages() - 1) % Pages());
  Invalidate();
}

void CSlotScreen::OnPageDownKeyDown(uint32_t, uint32_t, uint32_t) {
  if (!TakesInput() || m_view != kViewList) return;
  m_keyItem = TabOf((m_page + 1) % Pages());
  Invalidate();
}

void CSlotScreen::OnPageUpKeyUp(uint32_t, uint32_t, uint32_t) {
  if (!TakesInput() || m_view != kViewList || m_keyItem == kNoItem) return;
  const int32_t item = m_keyItem;
  // Takes the key highlight off while the old page is still current; after the click this tab is
  // the selected one and DrawNormal would skip it.
  DrawNormal(item, 0);
  OnClick(item);
  m_hoverItem = item;
  DrawHighlighted(item, 0);
  const plat::Point at = Cursor();
  m_focusItem = HitTest(&at);
  m_keyItem = kNoItem;
  Invalidate();
}

// The target tab was stored when the key went down, so releasing either key does the same work.
void CSlotScreen::OnPageDownKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) { OnPageUpKeyUp(key, repeat, flags); }

void CSlotScreen::OnMouseWheel(uint32_t, int32_t delta, const plat::Point*) {
  if (!TakesInput() || m_view != kViewList || delta == 0) return;
  if (IsHeld(kHeldLeft) || IsHeld(kHeldRight) || IsHeld(kHeldKey)) return;
  // A positive delta goes one page back and a negative one forward, wrapping at both ends.
  const int32_t page = delta > 0 ? (m_page + Pages() - 1) % Pages() : (m_page + 1) % Pages();
  const int32_t tab = TabOf(page);
  m_focusItem = tab;
  // The frame is removed while m_page still names the old page, since DrawNormal works out the
  // slot from it.
  if (m_hoverItem != kNoItem && m_hoverItem < kTiles) {
    DrawNormal(m_hoverItem, 0);
    m_hoverItem = kNoItem;
  }
  OnClick(tab);
  // Another tile may now lie under the unmoved pointer, so the hover is worked out again.
  TakeHover();
  Invalidate();
}

void CSlotScreen::OnEscapeKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  if (!TakesInput()) return;
  // Escape means no in the question and back in the list; the item is set before the base class
  // handles the key.
  m_keyItem = m_view == kViewQuestion ? kNo : kBack;
  CPanel::OnEscapeKeyDown(key, repeat, flags);
}

void CSlotScreen::OnRButtonDown(uint32_t, const plat::Point*) {
  // Ignored while the left button or a key is held, so two inputs do not act on the screen at
  // once.
  if (!TakesInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  if (m_view == kViewQuestion) {
    DrawPressed(kNo, 0);
    OnClick(kNo);
  } else {
    DrawPressed(kBack, 0);
    OnClick(kBack);
  }
}

// ---------------------------------------------------------------------------
// Closing.

void CSlotScreen::OnFinish() {
  ReleaseGame(*this);
  // The fade reads kBefore, so the surfaces are released only after it.
  FadeBlit(kBefore, 0, 0, 640, 480, 0, 0, kOpenFade, 0);
  m_view = kViewClosed;
  ReleaseSurfaces();
}

void CLoadScreen::OnFinish() {
  if (!m_slotLoaded) {
    CSlotScreen::OnFinish();
    return;
  }
  // The loaded game's picture stays; the cursor and input byte are as the load left them.
  m_allowUpdate = m_allowUpdate2 = 1;
  // There is no fade to kBefore here, since that picture shows the game from before the load.
  // ReleaseGame is not called either, as it would put back the cursor and input state saved at the
  // opening.
  CopySurfaceRect(0, kCanvas, 0, 0, 640, 480, kLayer0, 0, 0);
  m_view = kViewClosed;
  ReleaseSurfaces();
}

}  // namespace branch2
