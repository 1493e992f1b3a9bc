/*
 * Runs the save screen and the load screen, which share CSlotScreen and differ by m_isSave and by
 * what OnYes does. Open reads which slots are used and which is the newest; DrawScreen then builds
 * the page's tiles and the buttons' states on one composition surface, from which later drawing
 * copies parts. Clicking a usable tile replaces the page with a confirmation view, and No returns
 * to the page. Yes saves and returns to the page, or loads and closes the screen. Whole views are
 * built on the work surface and faded in from there.
 */
#include "screens/slot_screens.h"

#include <string>

#include "engine/engine_context.h"
#include "screens/slot_text.h"

namespace engine {

namespace {

constexpr const char* kChooseSound = "TITLE01.WAV";
constexpr const char* kBackSound = "TITLE02.WAV";
constexpr const char* kHighlightSound = "TITLE03.WAV";

// Surface slots.
constexpr int32_t kScreen = 0;
constexpr int32_t kBackground = 1;
constexpr int32_t kParts = 2;
constexpr int32_t kStrip = 3;
constexpr int32_t kCompose = 4;
// The screen as it stood before anything was drawn on it; CloseScreen fades back to it.
constexpr int32_t kAtOpening = 5;
constexpr int32_t kWork = 6;
constexpr int32_t kGame = 7;
constexpr int32_t kOverlay = 8;           // the load confirmation, or saving into an empty slot
constexpr int32_t kOverwriteOverlay = 9;  // saving over a used slot
// The page as it looked when the confirmation view opened. BackToPage fades back to it, so a save
// has to bring its tiles up to date here too.
constexpr int32_t kPageCopy = 10;

// Parts of "sl_p.gg3": the first of each button's three states, the marks
// and the frame (whose size is a tile's).
constexpr int32_t kFirstTabPart = 1;
constexpr int32_t kReturnPart = 16;
constexpr int32_t kYesPart = 19;
constexpr int32_t kNoPart = 22;
constexpr int32_t kNewestMarkPart = 25;
constexpr int32_t kPlainMarkPart = 26;
constexpr int32_t kFramePart = 27;

constexpr int32_t kStateBase = 18;  // the item parts of state s start at 18 s
constexpr int32_t kTileRows = 80;   // a tile's rows in the composition surface
// The rows above belong to the page's tiles, ten of 80 rows each; the buttons' images are stacked
// from here down.
constexpr int32_t kButtonRows = 800;
constexpr int32_t kThumbWidth = 96;
constexpr int32_t kThumbHeight = 72;
constexpr plat::Point kConfirmThumb{188, 156};
constexpr plat::Point kConfirmDate{328, 160};
constexpr plat::Point kConfirmText[2] = {{297, 187}, {297, 211}};
constexpr uint32_t kOpenFade = 400;
constexpr uint32_t kViewFade = 200;
constexpr int32_t kWrapWidth = 160;

// The arrow keys' links: up, down, left, right. Item 0's second set (used
// when its right neighbour is refused) goes on down the column instead.
constexpr uint8_t kNavLinks[18][4] = {
    {14, 1, 14, 5}, {0, 2, 5, 6},   {1, 3, 6, 7},     {2, 4, 7, 8},     {3, 5, 8, 9},     {4, 6, 0, 1},
    {5, 7, 1, 2},   {6, 8, 2, 3},   {7, 9, 3, 4},     {8, 15, 4, 15},   {15, 11, 15, 11}, {10, 12, 10, 12},
    {11, 13, 11, 13}, {12, 14, 12, 14}, {13, 0, 13, 0}, {9, 10, 9, 10}, {17, 17, 17, 17}, {16, 16, 16, 16},
};

// The remainder of a negative number is negative in C++, hence the second step. With five pages,
// -1 gives -1, then 4, then 4, the last page; 5 gives 0, the first.
int32_t Wrapped(int32_t page) { return ((page % CSlotScreen::kPages) + CSlotScreen::kPages) % CSlotScreen::kPages; }

}  // namespace

// The slot service may be null: the slots then count as unused, and neither saving nor loading
// does anything.
CSlotScreen::CSlotScreen(bool save, std::shared_ptr<ISaveSlotService> slots)
    : m_isSave(save), slots_(std::move(slots)) {}

CSlotScreen::~CSlotScreen() = default;

// Two columns of five tiles, filled downward. Tile 7 is the third of the right column: x 328, y 40
// + 80 * 2 = 200.
plat::Point CSlotScreen::TilePosition(int32_t i) {
  return plat::Point{i < 5 ? 32 : 328, 40 + 80 * (i % 5)};
}

// Saving may go into any slot in range, loading needs a used one.
bool CSlotScreen::IsUsable(int32_t slot) const {
  return slot >= 0 && slot < kSlots && (m_isSave || m_slotUsed[static_cast<size_t>(slot)]);
}

// ---------------------------------------------------------------------------
// Opening.

bool CSlotScreen::Open() {
  // The result is acted on at the end of the method, after the surfaces have been set up.
  const bool ok = CPanel::Open();
  m_mode = kModePage;
  m_newestSlot = slots_ ? slots_->FindNewestSlot() : -1;
  // An answer outside the slots' range is taken as "no newest slot", which keeps it from being
  // used as an index.
  if (m_newestSlot < -1 || m_newestSlot >= kSlots) m_newestSlot = -1;
  // With ten slots to a page, newest slot 23 opens page 2; without a newest slot page 0 is shown.
  m_page = m_newestSlot < 0 ? 0 : m_newestSlot / kPerPage;
  for (int32_t i = 0; i < kSlots; ++i) m_slotUsed[static_cast<size_t>(i)] = slots_ && slots_->IsSaveSlotUsed(i);
  // The bases are 0, 18, 36 and 54. DrawScreen fills state 0 for the tiles and states 0 to 2 for
  // the buttons.
  m_statePartBase = {0, kStateBase, 2 * kStateBase, 3 * kStateBase};
  // Has to come before the thumbnails are read, as it binds the strip they are read into.
  SetupSurfaces();
  // The strip is read again too: the script's save command and the save
  // sheet write slots without telling the screens.
  if (CSurface* strip = SlotSurface(kStrip); strip && slots_)
    for (int32_t i = 0; i < kSlots; ++i) slots_->ReadSlotThumbnail(i, *strip);
  // Cleared at each opening, or a screen closed without loading would be treated by CloseScreen as
  // if a game had just been loaded.
  if (!m_isSave) m_loadDone = 0;
  // In the closed mode FilterItem refuses all items.
  if (!ok) {
    m_mode = kModeClosed;
    ReleaseSurfaces();
  }
  return ok;
}

void CSlotScreen::SetupSurfaces() {
  BindSurface(kScreen, kSlotBackBuffer);
  LoadSurfaceImage(kBackground, m_isSave ? "save_b.gg3" : "LOAD_b.gg3");
  LoadSurfaceImage(kParts, "sl_p.gg3");
  LoadSurfaceImage(kOverlay, m_isSave ? "save_k.gg3" : "LOAD_k.gg3");
  if (m_isSave) LoadSurfaceImage(kOverwriteOverlay, "uwa_k.gg3");
  BindSurface(kStrip, kSlotThumbnails);
  // The save screen has 72 rows more, 1152 against 1080, for the thumbnail of the running game
  // that DrawScreen puts below the buttons.
  CreateSlotSurface(kCompose, 384, m_isSave ? 1152 : 1080);
  for (int32_t s : {kAtOpening, kWork, kPageCopy}) CreateSlotSurface(s, 640, 480);
  BindSurface(kGame, kSlotLayer0);
  LoadHitMask("sl_mask.GGD");
  for (int32_t i = 0; i < 18; ++i) {
    const uint8_t* l = kNavLinks[i];
    if (i == 0)
      SetNavLinks(i, l[0], l[1], l[2], l[3], 14, 1, 14, 1);
    else
      SetNavLinks(i, l[0], l[1], l[2], l[3], l[0], l[1], l[2], l[3]);
  }
}

void CSlotScreen::OnStateOpening() {
  DrawScreen();
  CPanel::OnStateOpening();
  // Set after the base method, so that the screen is active whatever state that one leaves.
  m_state = kActive;
}

// The records, the tiles of the page and the buttons' images in the
// composition surface; then the page fades in over the screen.
void CSlotScreen::DrawScreen() {
  // Must come before anything is drawn on the screen, since closing fades back to this copy.
  Blit(0, kScreen, 0, 0, 640, 480, kAtOpening, 0, 0);
  Blit(0, kScreen, 0, 0, 640, 480, kWork, 0, 0);

  // The records cover the slots of all pages, so a page change needs no new ones. Slot 23 is read
  // from strip row 72 * 23 = 1656 and goes to composition row 80 * 3 + 4 = 244.
  for (int32_t n = 0; n < kSlots; ++n)
    SetPartRecord(&m_thumbParts[static_cast<size_t>(n)], 0, kStrip, 0, kThumbHeight * n, kThumbWidth, kThumbHeight,
                  4, kTileRows * (n % kPerPage) + 4);
  for (int32_t i = 0; i < kPerPage; ++i) {
    const size_t k = static_cast<size_t>(i);
    CPanelPart& newest = m_newestMarkParts[k];
    CPanelPart& plain = m_plainMarkParts[k];
    CPanelPart& frame = m_slotFrameParts[k];
    GetImagePartWithMode(&newest, kParts, kNewestMarkPart, 1);
    GetImagePartWithMode(&plain, kParts, kPlainMarkPart, 1);
    GetImagePartWithMode(&frame, kParts, kFramePart, 1);
    // The marks are placed in the composition surface, as they are drawn into the tile. The frame
    // below gets a screen position instead, as it is laid over the tile on the screen.
    newest.dest_x = plain.dest_x = 104;
    newest.dest_y = plain.dest_y = kTileRows * i + 8;
    const plat::Point at = TilePosition(i);
    frame.dest_x = at.x;
    frame.dest_y = at.y;
  }

  // Needs the frame records from the loop above, whose size is the tile's. The item records point
  // at rows of the composition surface, not at slots, so they stay valid when another page is
  // drawn into those rows.
  for (int32_t i = 0; i < kPerPage; ++i) {
    DrawSlotTile(kPerPage * m_page + i);
    const plat::Point at = TilePosition(i);
    const CPanelPart& frame = m_slotFrameParts[static_cast<size_t>(i)];
    SetPartRecord(&m_itemParts[static_cast<size_t>(i)], 0, kCompose, 0, kTileRows * i, frame.width, frame.height,
                  at.x, at.y);
  }

  // Tabs 1 to 5, return, yes and no: a row each, their three states side
  // by side, each over the background under it.
  struct Button {
    int32_t item;
    int32_t first_part;
    int32_t background;
  };
  const Button buttons[] = {{kFirstTab, kFirstTabPart, kBackground},
                            {kFirstTab + 1, kFirstTabPart + 3, kBackground},
                            {kFirstTab + 2, kFirstTabPart + 6, kBackground},
                            {kFirstTab + 3, kFirstTabPart + 9, kBackground},
                            {kFirstTab + 4, kFirstTabPart + 12, kBackground},
                            {kReturn, kReturnPart, kBackground},
                            {kYes, kYesPart, kOverlay},
                            {kNo, kNoPart, kOverlay}};
  m_nextFreeRow = kButtonRows;
  m_composedWidth = 0;
  for (const Button& b : buttons) {
    CPanelButtonRecord record;
    // Three consecutive parts are the normal, highlighted and pressed images: the second tab takes
    // parts 4, 5 and 6.
    SetButtonStateParts(&record, b.background, kParts, b.first_part, b.first_part + 1, b.first_part + 2, -1);
    ComposeButtonStates(kCompose, &record);
    for (int32_t s = 0; s < 3; ++s)
      m_itemParts[static_cast<size_t>(kStateBase * s + b.item)] = record.parts[static_cast<size_t>(s)];
  }

  if (m_isSave) {
    // The first row below the buttons just composed.
    const int32_t row = m_nextFreeRow;
    // The running game's picture, shrunk from 640 by 480 to 96 by 72. The confirmation view shows
    // it when the slot chosen is empty.
    ScalePart(kGame, 0, 0, 640, 480, kCompose, 0, row, kThumbWidth, kThumbHeight);
    SetPartRecord(&m_currentThumbPart, 0, kCompose, 0, row, kThumbWidth, kThumbHeight, kConfirmThumb.x,
                  kConfirmThumb.y);
  }

  Blit(0, kBackground, 0, 0, 640, 480, kWork, 0, 0);
  for (int32_t i = 0; i < kPerPage; ++i) DrawPart(kWork, ItemPart(i, 0));
  // The shown page's tab is drawn pressed. IsDrawable refuses that tab afterwards, so moving over
  // it does not replace the image.
  for (int32_t p = 0; p < kPages; ++p) DrawPart(kWork, ItemPart(kFirstTab + p, p == m_page ? 2 : 0));
  DrawPart(kWork, ItemPart(kReturn, 0));

  // CloseScreen puts the saved cursor and input flag back, except after a load.
  SetDefaultCursor(3);
  SetGameInputActive(false);
  m_inTransition = 0;
  FadeBlit(kWork, 0, 0, 640, 480, 0, 0, kOpenFade, 0);
}

// The tile of `slot` at its page position's rows of the composition
// surface: the background, and for a used slot its thumbnail, mark, date
// and text.
void CSlotScreen::DrawSlotTile(int32_t slot) {
  if (slot < 0 || slot >= kSlots) return;
  // The row depends on the slot's place in its own page, not on m_page, so ShowPage can draw a
  // page before switching to it.
  const int32_t i = slot % kPerPage, y = kTileRows * i;
  const plat::Point at = TilePosition(i);
  const CPanelPart& frame = m_slotFrameParts[static_cast<size_t>(i)];
  // Also wipes what the page shown before left in these rows; for an unused slot that is all there
  // is to do.
  Blit(0, kBackground, at.x, at.y, frame.width, frame.height, kCompose, 0, y);
  if (!m_slotUsed[static_cast<size_t>(slot)]) return;
  DrawPart(kCompose, &m_thumbParts[static_cast<size_t>(slot)]);
  DrawPart(kCompose, slot == m_newestSlot ? &m_newestMarkParts[static_cast<size_t>(i)]
                                          : &m_plainMarkParts[static_cast<size_t>(i)]);
  DrawSlotDate(slot, kCompose, plat::Point{144, y + 8});
  DrawSlotInfoText(slot, kCompose, plat::Point{113, y + 35}, plat::Point{113, y + 59});
}

// The date in white at `at` over its shadow one pixel down and right.
void CSlotScreen::DrawSlotDate(int32_t slot, int32_t surface_slot, plat::Point at) {
  SystemTime t;
  // A slot without a readable time gets no date at all.
  if (!ReadSaveSlotTime(slot, t)) return;
  const std::string date = FormatSaveDate(t, Ctx().language);
  // The shadow comes first so that the white text lies over it.
  DrawTextInSlot(surface_slot, at.x + 1, at.y + 1, date.c_str(), false, 14, kShadow, false);
  DrawTextInSlot(surface_slot, at.x, at.y, date.c_str(), false, 14, kWhite, false);
}

void CSlotScreen::DrawSlotInfoText(int32_t slot, int32_t surface_slot, plat::Point first, plat::Point second) {
  std::string text;
  ReadSaveSlotText(slot, text);
  const bool english = Ctx().language == 1;
  // Language 1 breaks the text between words by measured width, the others split it by bytes and
  // use smaller letters.
  const int32_t height = english ? 14 : 12;
  const SaveTextLines lines =
      english ? WrapSaveTextWords(text, kWrapWidth,
                                  [&](const std::string& word) {
                                    // Measured at height 14, the height this branch draws with;
                                    // the two must change together or lines will not fit the wrap
                                    // width.
                                    return MeasureText(surface_slot, word.c_str(), 14, 0, false);
                                  })
              : SplitSaveTextBytes(text);
  auto draw = [&](const std::string& line, plat::Point at) {
    DrawTextInSlot(surface_slot, at.x, at.y, line.c_str(), false, height, kShadow, false);
    // Unlike the date, the shadow sits at the given point and the white text one pixel up and left
    // of it.
    DrawTextInSlot(surface_slot, at.x - 1, at.y - 1, line.c_str(), false, height, kWhite, false);
  };
  if (lines.draw_first) draw(lines.first, first);
  if (lines.draw_second) draw(lines.second, second);
}

// ---------------------------------------------------------------------------
// Items.

const CPanelPart* CSlotScreen::ItemPart(int32_t item, int32_t state) const {
  if (item < 0 || item > kNo || state < 0 || state > 3) return nullptr;
  // State 2 of item 15 is record 18 * 2 + 15 = 51.
  return &m_itemParts[static_cast<size_t>(kStateBase * state + item)];
}

// Keeps empty slots of the load screen and the shown page's tab from being redrawn as the pointer
// or focus moves over them.
bool CSlotScreen::IsDrawable(int32_t item) const {
  if (item >= 0 && item < kPerPage) return IsUsable(kPerPage * m_page + item);
  if (item >= kFirstTab && item < kFirstTab + kPages) return item - kFirstTab != m_page;
  return item >= kReturn && item <= kNo;
}

int32_t CSlotScreen::FilterItem(int32_t item) {
  if (m_mode == kModePage) {
    if (item == kFirstTab + m_page) return kNoItem;
    if (item >= 0 && item < kPerPage && !IsUsable(kPerPage * m_page + item)) return kNoItem;
    return item;
  }
  // The confirmation view numbers its two areas from 0, so 0 becomes yes and 1 becomes no; the
  // real item numbers pass unchanged.
  if (m_mode == kModeConfirm) return item < kYes ? item + kYes : item;
  return kNoItem;
}

void CSlotScreen::DrawItemNormal(int32_t item, int32_t) {
  if (IsDrawable(item)) DrawPart(kScreen, ItemPart(item, 0));
}

void CSlotScreen::DrawItemHighlight(int32_t item, int32_t flag) {
  if (!IsDrawable(item)) return;
  if (item < kPerPage) {
    // A tile has no highlighted image of its own: it is drawn afresh and the frame laid over it.
    DrawItemNormal(item, 0);
    DrawPart(kScreen, &m_slotFrameParts[static_cast<size_t>(item)]);
  } else {
    DrawPart(kScreen, ItemPart(item, 1));
  }
  // Callers that merely restore the picture pass 0 and stay silent.
  if (flag == 1) PlayEffectSound(kHighlightSound, true, -1);
}

// A tile has no pressed image either and shows its highlight, without the sound.
void CSlotScreen::DrawItemPressed(int32_t item, int32_t) {
  if (!IsDrawable(item)) return;
  if (item < kPerPage)
    DrawItemHighlight(item, 0);
  else
    DrawPart(kScreen, ItemPart(item, 2));
}

void CSlotScreen::OnItemClick(int32_t item) {
  if (m_mode == kModePage) {
    if (item >= 0 && item < kPerPage && IsUsable(kPerPage * m_page + item)) {
      OpenConfirmView(item);
    } else if (item >= kFirstTab && item < kFirstTab + kPages) {
      ShowPage(item - kFirstTab);
    } else if (item == kReturn) {
      PlayEffectSound(kBackSound, true, -1);
      // Only asks for the closing; OnStateClosing does the fading back.
      m_state = kClosing;
    }
  } else if (m_mode == kModeConfirm) {
    if (item == kYes) {
      OnYes();
    } else if (item == kNo) {
      PlayEffectSound(kBackSound, true, -1);
      BackToPage();
    }
  }
}

void CSlotScreen::OpenConfirmView(int32_t item) {
  m_selectedSlot = kPerPage * m_page + item;
  PlayEffectSound(kChooseSound, true, -1);
  // Taken before the view covers the page. The clicked tile may still be framed in this copy,
  // which is why BackToPage redraws it.
  Blit(0, kScreen, 0, 0, 640, 480, kPageCopy, 0, 0);
  Blit(0, kScreen, 0, 0, 640, 480, kWork, 0, 0);
  const bool used = m_slotUsed[static_cast<size_t>(m_selectedSlot)] != 0;
  // Three cases: saving over a used slot has its own overlay, while saving into an empty slot and
  // loading use the overlay loaded for the screen's kind.
  Blit(1, m_isSave && used ? kOverwriteOverlay : kOverlay, 0, 0, 640, 480, kWork, 0, 0);
  // A used slot shows what it holds; an empty one what would go into it.
  const int32_t shown = used ? m_selectedSlot : -1;
  // An empty slot can get here on the save screen alone, as IsUsable refuses it for loading, so
  // m_currentThumbPart has been set.
  if (used)
    DrawPartAt(&m_thumbParts[static_cast<size_t>(m_selectedSlot)], kWork, kConfirmThumb.x, kConfirmThumb.y);
  else
    DrawPart(kWork, &m_currentThumbPart);
  DrawSlotDate(shown, kWork, kConfirmDate);
  DrawSlotInfoText(shown, kWork, kConfirmText[0], kConfirmText[1]);
  // Yes is drawn highlighted because it receives the focus below.
  DrawPart(kWork, ItemPart(kYes, 1));
  DrawPart(kWork, ItemPart(kNo, 0));
  FadeBlit(kWork, 0, 0, 640, 480, 0, 0, kViewFade, 0);
  LoadHitMask("slk_mask.GGD");
  m_focusItem = kYes;
  // These still name items of the page and mean nothing in the confirmation view.
  m_lastClicked = m_hoverItem = m_keyItem = kNoItem;
  m_mode = kModeConfirm;
}

void CSlotScreen::BackToPage() {
  FadeBlit(kPageCopy, 0, 0, 640, 480, 0, 0, kViewFade, 0);
  // The mask and the mode go back before the hit test, so that the pointer is tested against the
  // page and not against yes and no.
  LoadHitMask("sl_mask.GGD");
  m_mode = kModePage;
  m_hoverItem = HitTest(&m_lastPointer);
  // Takes off the highlight the page copy may hold for the chosen tile; the item now under the
  // pointer is lit after it, in case it is the same one.
  DrawItemNormal(m_selectedSlot % kPerPage, 0);
  DrawItemHighlight(m_hoverItem, 0);
  m_focusItem = m_keyItem = kNoItem;
}

// Page `page`'s tiles, with its tab pressed, fade in.
void CSlotScreen::ShowPage(int32_t page) {
  // A choice of the page already shown does nothing, not even the sound.
  if (page == m_page || page < 0 || page >= kPages) return;
  for (int32_t i = 0; i < kPerPage; ++i) DrawSlotTile(kPerPage * page + i);
  Blit(0, kBackground, 0, 0, 640, 480, kWork, 0, 0);
  // The item records are unchanged, but their rows now hold the new page's tiles.
  for (int32_t i = 0; i < kPerPage; ++i) DrawPart(kWork, ItemPart(i, 0));
  for (int32_t p = 0; p < kPages; ++p) DrawPart(kWork, ItemPart(kFirstTab + p, p == page ? 2 : 0));
  DrawPart(kWork, ItemPart(kReturn, 0));
  m_page = page;
  PlayEffectSound(kChooseSound, true, -1);
  FadeBlit(kWork, 0, 0, 640, 480, 0, 0, kViewFade, 0);
}

void CSlotScreen::OnStateResuming() {
  const int32_t item = HitTest(&m_lastPointer);
  DrawItemHighlight(item, 0);
  // When the pointer is still on the item clicked last, its highlight must stay.
  if (item != m_lastClicked) DrawItemNormal(m_lastClicked, 0);
  m_hoverItem = item;
  Invalidate();
  m_state = kActive;
}

// ---------------------------------------------------------------------------
// Input.

void CSlotScreen::OnRButtonDown(uint32_t flags, const plat::Point* point) {
  // Ignored while the left button or a key is held, so that two presses do not act at once.
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldKey)) return;
  CPanel::OnRButtonDown(flags, point);
  if (m_mode == kModeConfirm) {
    // The right button stands for No in the confirmation view and for Return on the page.
    DrawItemPressed(kNo, 1);
    OnItemClick(kNo);
    // OnItemClick has gone back to the page by now, so this finds an item of the page.
    m_hoverItem = HitTest(&m_lastPointer);
  } else {
    DrawItemPressed(kReturn, 1);
    OnItemClick(kReturn);
    m_lastClicked = kReturn;
  }
  if (m_isSave) Invalidate();
}

void CSlotScreen::OnMouseWheel(uint32_t, int32_t delta, const plat::Point*) {
  if (!AcceptsInput() || IsHeld(kHeldLeft) || IsHeld(kHeldRight) || IsHeld(kHeldKey) || m_mode != kModePage)
    return;
  if (delta != 0) {
    // Turned toward the player: the next page; away: the previous one.
    const int32_t page = Wrapped(delta < 0 ? m_page + 1 : m_page - 1);
    OnItemClick(kFirstTab + page);
    m_focusItem = kFirstTab + page;
    if (m_hoverItem >= 0 && m_hoverItem < kPerPage) m_hoverItem = kNoItem;
  }
  // The pointer has not moved, but the tile under it now stands for another slot, which may be
  // empty on the load screen.
  m_hoverItem = HitTest(&m_lastPointer);
  DrawItemHighlight(m_hoverItem, 0);
  Invalidate();
}

void CSlotScreen::OnEscKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
  // Set before the base method runs, so that it finds the view's way out as the key item: No or
  // Return.
  m_keyItem = m_mode == kModeConfirm ? kNo : kReturn;
  CPanel::OnEscKeyDown(key, repeat, flags);
}

void CSlotScreen::ChangePageByKey(bool up) {
  if (m_mode != kModePage) return;
  // Counted from m_page, which does not change until the release, so a repeating key stays on the
  // neighbouring tab. Page up on page 0 picks the last tab.
  m_keyItem = kFirstTab + Wrapped(up ? m_page - 1 : m_page + 1);
  Invalidate();
}

// The page changes when the key is let go.
void CSlotScreen::PageKeyReleased() {
  // The key item may have changed since the key went down; a release without a tab chosen does
  // nothing.
  if (m_mode != kModePage || m_keyItem < kFirstTab || m_keyItem >= kFirstTab + kPages) return;
  DrawItemNormal(m_keyItem, 0);
  OnItemClick(m_keyItem);
  // The tab counts as hovered and the item under the pointer gets the focus.
  m_hoverItem = m_keyItem;
  m_keyItem = kNoItem;
  m_focusItem = HitTest(&m_lastPointer);
  DrawItemHighlight(m_hoverItem, 0);
  Invalidate();
}

void CSlotScreen::OnPageUpKeyDown(uint32_t, uint32_t, uint32_t) { ChangePageByKey(true); }
void CSlotScreen::OnPageDownKeyDown(uint32_t, uint32_t, uint32_t) { ChangePageByKey(false); }
void CSlotScreen::OnPageUpKeyUp(uint32_t, uint32_t, uint32_t) { PageKeyReleased(); }
void CSlotScreen::OnPageDownKeyUp(uint32_t, uint32_t, uint32_t) { PageKeyReleased(); }

// ---------------------------------------------------------------------------
// Closing.

void CSlotScreen::OnStateClosing() {
  CloseScreen();
  CPanel::OnStateClosing();
}

void CSlotScreen::CloseScreen() {
  m_inTransition = 1;
  if (!m_isSave && m_loadDone) {
    // The loaded game's picture starts from what is shown; its own input
    // flag and cursor stay as the game sets them.
    Blit(0, kScreen, 0, 0, 640, 480, kGame, 0, 0);
    return;
  }
  // The ordinary way out: the player sees again what was there before the screen opened.
  FadeBlit(kAtOpening, 0, 0, 640, 480, 0, 0, kOpenFade, 0);
  SetGameInputActive(m_savedInputActive != 0);
  SetDefaultCursor(m_savedCursor);
}

// ---------------------------------------------------------------------------
// Load and save.

void CLoadScreen::OnYes() {
  PlayEffectSound(kChooseSound, true, -1);
  LoadSelectedSlot();
}

void CLoadScreen::LoadSelectedSlot() {
  // A failed load leaves the screen open on the page, where another slot can be chosen.
  if (!slots() || !slots()->LoadSlotAndResume(m_selectedSlot)) {
    BackToPage();
    return;
  }
  // The frame animation of the game left behind goes before "LOAD" runs.
  slots()->CloseFramePlayer();
  slots()->CommitScreens();
  // Tells CloseScreen to keep the loaded game's picture, input flag and cursor instead of
  // restoring those from the opening.
  m_loadDone = 1;
  m_state = kClosing;
}

void CSaveScreen::OnYes() {
  // Must come before BackToPage, which fades to the page copy that the save updates. The view
  // returns to the page whether or not the save succeeded.
  SaveSelectedSlot();
  PlayEffectSound(kChooseSound, true, -1);
  BackToPage();
}

void CSaveScreen::SaveSelectedSlot() {
  const int32_t old = m_newestSlot, slot = m_selectedSlot;
  // A failed save leaves the marks, the strip and the page copy as they were.
  if (slot < 0 || slot >= kSlots || !slots() || !slots()->SaveToSlot(slot)) return;
  // The tile's thumbnail is drawn from the strip, so the strip is read again before the tile is
  // drawn.
  if (CSurface* strip = SlotSurface(kStrip)) slots()->ReadSlotThumbnail(slot, *strip);
  m_slotUsed[static_cast<size_t>(slot)] = 1;
  // Changed before the tiles are drawn, since DrawSlotTile picks the mark by it.
  m_newestSlot = slot;
  // The page under the confirmation view is brought up to date.
  if (old >= 0 && old / kPerPage == m_page && old != slot) {
    // The former newest slot loses its mark. If slot 12 was the newest and slot 15 is saved on
    // page 1, tiles 2 and 5 are redrawn. A former newest slot on another page gets its plain mark
    // when that page is next drawn.
    DrawSlotTile(old);
    DrawPart(kPageCopy, &m_itemParts[static_cast<size_t>(old % kPerPage)]);
  }
  DrawSlotTile(slot);
  // The item record holds both the tile's rows and its place on the page, so the copy is mended
  // exactly where the tile stands.
  DrawPart(kPageCopy, &m_itemParts[static_cast<size_t>(slot % kPerPage)]);
  Invalidate();
}

}  // namespace engine
