// The table pane's own layout, paint, buttons, timers, animations, voices, QR code and popups, in
// the real main frame on the headless display: the picture at three moments of a game checked
// where the layout puts each card and picture, the button rows where the layout says, each timer
// on the test clock, the voices chosen for throws, the phrase voices, the QR image, the answer to
// too little silver and the popups opened from their buttons.
#include <qrencode.h>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "framework/CSafeBoxDlg.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/RequestBodies.h"
#include "game/QuickPhrases.h"
#include "game/table/TableFixture.h"
#include "logic/CPartnerTableLogic.h"
#include "plat/clock.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

// Built at namespace scope, so it exists before main starts the tests and lasts until the last one
// has ended.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
namespace fs = std::filesystem;
using namespace tabletest;

namespace {

// Compared with pixels masked to 24 bits, which is why a plain RGB value is enough here.
const COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);

// The names are fixed, so a rerun overwrites the pictures of the run before. They are there to be
// looked at: the checks work on pixels in memory and do not read these files back.
std::string png(const char* name) { return (fs::temp_directory_path() / name).string(); }

// A picture's pixel, counted from its top row.
COLORREF ImagePixel(const CxImage& image, int x, int y)
{
  // CxImage counts rows from the bottom, as a DIB does, so the row is turned round: in a picture
  // 132 high, y = 0 reads row 131. The mask drops the top byte, leaving only red, green and blue
  // to compare.
  return image.GetPixelColor(x, (int)image.GetHeight() - 1 - y) & 0xFFFFFF;
}

// The picture's colour over the ground at this opacity; and colours within 3 of each other.
COLORREF Blend(COLORREF picture, COLORREF ground, int alpha)
{
  // Mixes one channel; the added 127 rounds to the nearest value instead of down. With p = 200, g
  // = 100 and alpha 128 it is (25600 + 12700 + 127) / 255 = 150. Alpha 255 gives exactly the
  // picture, alpha 0 exactly the ground.
  auto mix = [&](int shift) {
    int p = (picture >> shift) & 0xFF, g = (ground >> shift) & 0xFF;
    return (p * alpha + g * (255 - alpha) + 127) / 255;
  };
  return RGB(mix(0), mix(8), mix(16));
}
// For places where the pane blends a picture over the table: its rounding may differ slightly from
// Blend's, so equality would be too strict. Opaque pictures are compared exactly instead.
bool Near(COLORREF a, COLORREF b)
{
  // Both channels become int before the subtraction, because COLORREF is unsigned and a difference
  // such as 5 - 8 would wrap round to a huge number.
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
      return false;
  return true;
}

// Expected colours are read from the skin's files in the source tree, so no colour of the artwork
// is written into a test. The path is relative to skin1.
CxImage LoadSkinPicture(const std::string& relative)
{
  CxImage image;
  // The unknown format lets CxImage find out the file type itself, so the same helper serves
  // whatever picture type the skin has.
  image.Load(plat::windows_path(std::string(VRAK_SOURCE_DIR) + "/skins/skin1/" + relative).c_str(),
             CXIMAGE_FORMAT_UNKNOWN);
  return image;
}

// The size is a folder name: "98x132" holds the big faces of the own hand, "82x110" the small ones
// of the other hands and the thrown rows. The card number is not the file number; FaceIndex maps
// one to the other, padded to two digits.
CxImage Face(const char* size, int nCard)
{
  char name[64];
  snprintf(name, sizeof name, "Card/%s/Card%02d.png", size, CCardBoard::FaceIndex(nCard));
  return LoadSkinPicture(name);
}

// Adds to the Table fixture a cleared table, default settings and helpers that relate layout
// coordinates to painted pixels. Look-on mode, hall number, genders and button visibility are not
// reset here, so a test that changes one of them puts it back itself.
class TableView : public Table {
protected:
  void SetUp() override
  {
    // The base goes first, so that the clearing and the default settings have the last word over
    // whatever it prepares.
    Table::SetUp();
    table()->ClearTable();
    app().GetGameSettings() = GameSettings{};
  }
  // The connection doubles are locals of the test bodies, so the application must not carry a
  // pointer to one into the next test.
  void TearDown() override { app().UseConnection(nullptr); }

  // The pane's picture after a full paint, in client coordinates.
  dt::Pixels paint()
  {
    // Invalidating the whole pane and then updating it makes the paint happen at once instead of
    // in a later message loop, so the pixels read below belong to the state the caller has just
    // set.
    table()->Invalidate(FALSE);
    table()->UpdateWindow();
    dt::Pixels shown;
    // EXPECT and not ASSERT, because gtest's fatal checks return without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(dt::window_pixels(table()->GetSafeHwnd(), &shown));
    return shown;
  }
  // What the background alone gives at a point of the pane.
  COLORREF background(int x, int y)
  {
    // Paints the background into a bitmap off the screen, leaving the pane as it is. A test can
    // therefore ask for a bare colour between two looks at the same painted picture.
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // Made compatible with the screen and not with dc: a fresh memory DC holds a one-pixel
    // monochrome bitmap, and a bitmap made from it would be monochrome too.
    bitmap.CreateCompatibleBitmap(&screen, table()->GetViewWidth(), table()->GetViewHeight());
    CBitmap* pOld = dc.SelectObject(&bitmap);
    CRect all(0, 0, table()->GetViewWidth(), table()->GetViewHeight());
    // The whole pane is drawn even for one pixel, so whatever depends on the position comes out as
    // in a full paint.
    table()->DrawBackground(&dc, all);
    COLORREF color = dc.GetPixel(x, y) & 0xFFFFFF;
    // The bitmap is destroyed before dc, being declared after it, and GDI does not delete a bitmap
    // that is still selected into a DC.
    dc.SelectObject(pOld);
    return color;
  }
  // The own hand's slot as drawn: the visible strip's middle.
  CPoint OwnSlotPoint(int nSlot)
  {
    // Slot positions are relative to the hand's rectangle, seat 3 being the own one. The offsets
    // 12 and 66 are also the coordinates inside the 98 x 132 face, so the result is compared with
    // ImagePixel(face, 12, 66); 66 is half the height.
    CRect hand = table()->GetCardBoard()->GetHandRect(3);
    const CardSlot* slot = table()->GetCardBoard()->GetSlot(3, nSlot);
    return CPoint(hand.left + slot->x + 12, hand.top + slot->y + 66);
  }
  // Windows reports the rectangle in screen coordinates, the layout counts in the pane's, hence
  // the conversion. The child must exist, since the pointer from GetDlgItem is used directly; it
  // may be hidden.
  CRect ChildRect(int nID)
  {
    CRect rect;
    table()->GetDlgItem(nID)->GetWindowRect(&rect);
    table()->ScreenToClient(&rect);
    return rect;
  }
  // Sends the pane the message a clicked button would send it. The handler has finished when this
  // returns, and because the button itself takes no part, it works for hidden or disabled ones
  // too.
  void press(int nID) { table()->SendMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), 0); }
};

// ---- The picture at three moments -------------------------------------------------------------

TEST_F(TableView, DealtTheHandsFacesAndBacksLieInTheirRectanglesAndTheTableShowsBetween)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  dt::Pixels shown = paint();
  dt::write_png(shown, png("vrak-table-dealt.png"));
  // With equal widths a layout coordinate is also a pixel coordinate, which the lookups below
  // depend on.
  ASSERT_EQ(shown.width, table()->GetViewWidth());

  // Own hand: each slot shows the big face of its card, left strip visible under its neighbour.
  for (int nSlot : {0, 13, 26}) {
    // A full hand fills slots 0 to 26; the first, the middle and the last are sampled.
    const CardSlot* slot = cards->GetSlot(3, nSlot);
    ASSERT_TRUE(slot->bOccupied) << nSlot;
    CxImage face = Face("98x132", slot->nCard);
    CPoint at = OwnSlotPoint(nSlot);
    EXPECT_EQ(shown.at(at.x, at.y), ImagePixel(face, 12, 66)) << "own slot " << nSlot;
  }
  // The partner's backs at the top, the 180-degree back, centred in its rectangle.
  CRect top = cards->GetHandRect(1);
  // The back is turned before it is compared: its pixel (41, 55) is then the one that was at (40,
  // 54), as 82 - 1 - 41 = 40 and 110 - 1 - 55 = 54.
  CxImage back = LoadSkinPicture("Card/82x110/CardBack.png");
  back.Rotate180();
  // At the top the slots are drawn in reverse, so slot 0 comes last and no neighbour covers it.
  // That is why its centre can be sampled and not just an edge strip.
  const CardSlot* last = cards->GetSlot(1, 0);
  EXPECT_EQ(shown.at(top.left + last->x + 41, top.top + last->y + 55), ImagePixel(back, 41, 55));
  // The thrown rows and the trusteeship cell are empty table.
  for (CPoint p : {cards->GetThrownRect(3).CenterPoint(), table()->GetTrusteeRect().CenterPoint()})
    EXPECT_EQ(shown.at(p.x, p.y), background(p.x, p.y)) << p.x << "," << p.y;
}

// Changes several parts, repaints only those, reads the window, and then takes a full paint of the
// same state as the reference. No expected picture is stored, so a change of layout or artwork
// does not touch this test.
TEST_F(TableView, PartialRepaintsOfHandsRowsAndTheClockLeaveWhatAFullPaintShows)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  CSeatBoard* seats = table()->GetSeatBoard();
  // Fills the window once, because the partial repaints below leave the rest of it as it was; the
  // returned picture is not needed.
  paint();
  // Parts repainted one after another through the boards' kept bitmaps: each copies out only
  // its own part, whatever an earlier part left in the bitmap.
  cards->SetSelected(3, 4, TRUE);
  // Slot 4 is drawn selected here and unselected at the end, when slot 20 is selected. The last
  // repaint of the hand must therefore also remove what this one left.
  cards->RedrawSeat(3);
  std::vector<BYTE> t = thrown(2, 1, 26, {40});
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  cards->DrawThrownNow(0);
  cards->RedrawSeat(1);
  // The clock is erased at the seat it occupies before SetClock moves it to seat 2; the other way
  // round, GetClockSeat would name the new seat and the old picture would stay.
  seats->EraseClock(seats->GetClockSeat());
  seats->SetClock(2, 17, TRUE);
  seats->RedrawClock();
  cards->SetSelected(3, 4, FALSE);
  cards->SetSelected(3, 20, TRUE);
  cards->RedrawSeat(3);
  dt::Pixels parts;
  // Read without paint(), which would repaint everything and hide what the partial repaints left
  // behind.
  ASSERT_TRUE(dt::window_pixels(table()->GetSafeHwnd(), &parts));
  dt::Pixels full = paint();
  dt::write_png(parts, png("vrak-table-parts.png"));
  ASSERT_EQ(parts.width, full.width);
  // Stops after five differing pixels, so a badly wrong picture does not flood the log with a
  // failure for every point.
  int differing = 0;
  for (int y = 0; y < full.height && differing < 5; y++)
    for (int x = 0; x < full.width && differing < 5; x++)
      if (parts.at(x, y) != full.at(x, y)) {
        differing++;
        ADD_FAILURE() << x << "," << y;
      }
}

// Chairs are the server's numbers, seats the places on screen. With the own player on chair 1,
// chair c appears at seat (c + 2) % 4: chair 0 at 2, chair 1 at 3, chair 2 at 0 and chair 3 at 1.
// User 2000 sits on chair 0, 2002 on chair 2, and 1001 is the own player.
TEST_F(TableView, MidGameTheThrownRowTheTrusteeshipPictureTheBubbleAndThePassTipAreDrawnInTheirCells)
{
  deal();
  // Chair 2 sits at the left (seat 0) and throws a 4 of suit 1.
  std::vector<BYTE> t = thrown(2, 1, 26, {40});
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  table()->GetSeatBoard()->SetTrustee(TRUE);
  table()->ShowPassTip(TRUE);
  table()->ShowChatBubble(2000, "大家好");  // chair 0, at the right (seat 2)
  dt::Pixels shown = paint();
  dt::write_png(shown, png("vrak-table-mid-game.png"));

  CRect row = table()->GetCardBoard()->GetThrownRect(0);
  // A single thrown card has no neighbour over it, so its centre can be compared: (41, 55) in an
  // 82 x 110 face.
  const CardSlot* slot = table()->GetCardBoard()->GetThrownSlot(0, 0);
  CxImage small = Face("82x110", 40);
  EXPECT_EQ(shown.at(row.left + slot->x + 41, row.top + slot->y + 55), ImagePixel(small, 41, 55));

  CRect trustee = table()->GetTrusteeRect();
  CxImage tuog = LoadSkinPicture("tuog.png");
  ASSERT_TRUE(tuog.IsValid());
  // The picture's own centre is measured from the cell's top left corner, so this also shows that
  // it is drawn there at its natural size.
  int cx = (int)tuog.GetWidth() / 2, cy = (int)tuog.GetHeight() / 2;
  EXPECT_EQ(shown.at(trustee.left + cx, trustee.top + cy), ImagePixel(tuog, cx, cy));

  CRect tip = table()->GetPassTipRect();
  EXPECT_EQ(tip.Width(), 115);
  // 57 is half of the width 115 in whole pixels, which centres the tip over the own hand.
  EXPECT_EQ(tip.left, table()->GetCardBoard()->GetHandRect(3).CenterPoint().x - 57);
  EXPECT_EQ(tip.top, ChildRect(IDC_START).top - 30);
  // Only shows that something is painted there; which picture it is stays unchecked.
  EXPECT_NE(shown.at(tip.CenterPoint().x, tip.CenterPoint().y), background(tip.CenterPoint().x, tip.CenterPoint().y));

  ASSERT_TRUE(table()->IsBubbleShown(2));
  CRect bubble = table()->GetBubbleRect(2);
  CRect row2 = table()->GetCardBoard()->GetThrownRect(2);
  // The rectangle is 143 + 44 = 187 wide and 144 high and stands with its foot on the top of the
  // thrown row. The width must agree with the picture's, which is checked below before its pixels
  // are used.
  EXPECT_EQ(bubble, CRect(row2.right - 143, row2.top - 144, row2.right + 44, row2.top));
  CxImage right = LoadSkinPicture("chatright.png");
  ASSERT_EQ(right.GetWidth(), 187u);
  // Inside the bubble's fill, below the text: the picture over the table by its alpha.
  CPoint in(bubble.left + 150, bubble.top + 80);
  // ImagePixel turns the row round itself, but GetAlpha counts from the bottom, so row 80 from the
  // top of a 144-row picture is 143 - 80 = 63 there.
  EXPECT_TRUE(Near(shown.at(in.x, in.y),
                   Blend(ImagePixel(right, 150, 80), background(in.x, in.y), right.GetAlpha(150, 143 - 80))));
  // Both were switched on by hand and not by a game event, so they are switched off the same way.
  table()->GetSeatBoard()->SetTrustee(FALSE);
  table()->ShowPassTip(FALSE);
}

// Gives the partner five cards in the end record and checks that the pane turns that hand face up
// at the top. The result window is a window of its own, so the pane's picture can still be taken
// while it is open.
TEST_F(TableView, AtTheResultTheShownHandsLieFaceUpUnderTheResultWindow)
{
  deal();
  GameEndInfo info = end_record(0x20000 | 0x80000);
  // Five cards, 50 to 54, are left in this hand; -1 marks a place without a card.
  for (int k = 0; k < 27; k++)
    info.nHands[3][k] = k < 5 ? 50 + k : -1;  // chair 3 sits at the top (seat 1)
  handler().DispatchNotify(GN_GAME_END, &info, sizeof info);
  // Messages the notice has queued are worked off first, so that the result window is looked for
  // only after they have had their effect.
  drain();
  ASSERT_TRUE(table()->GetResultDlg().IsWindowVisible());
  dt::Pixels shown = paint();
  dt::write_png(shown, png("vrak-table-result.png"));
  dt::Pixels frame;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &frame));
  // Saved for looking at only; the checks below use the pane's picture.
  dt::write_png(frame, png("vrak-table-result-frame.png"));

  CCardBoard* cards = table()->GetCardBoard();
  ASSERT_TRUE(cards->IsFaceUp(1));
  CRect top = cards->GetHandRect(1);
  // Slot order is reversed at the top: the last occupied slot is drawn first, slot 0 last.
  for (int s = 0; s < 27; s++) {
    const CardSlot* slot = cards->GetSlot(1, s);
    if (!slot->bOccupied)
      continue;
    CxImage face = Face("82x110", slot->nCard);
    // Column 2 lies in the narrow left strip that stays visible when cards overlap, so one offset
    // serves every occupied slot. The centre would be covered for most of them.
    EXPECT_EQ(shown.at(top.left + slot->x + 2, top.top + slot->y + 55), ImagePixel(face, 2, 55)) << s;
  }
  // Closes the result window through its own button so that it does not stay open after this test.
  table()->GetResultDlg().SendMessage(WM_COMMAND, IDC_RESULT_CLOSE, 0);
}

// ---- Layout -------------------------------------------------------------------------------

TEST_F(TableView, TheButtonsSitWhereTheLayoutPutsThemAndTheThrowButtonMovesWhenLeading)
{
  int W = table()->GetViewWidth(), H = table()->GetViewHeight();
  CRect hand = table()->GetCardBoard()->GetHandRect(3, 27);
  // The row stands 230 above the bottom, but not above 450, and never lower than the middle of a
  // full hand. The 15 is half the button's height of 30, so at that limit the button is centred on
  // the hand.
  int y = std::min(std::max(H - 230, 450), hand.CenterPoint().y - 15);
  EXPECT_EQ(ChildRect(IDC_START), CRect(W / 2 - 35, y, W / 2 + 41, y + 30));
  // The pass, hint and throw buttons also keep their top at least 20 above the hand. They are 76
  // wide and start 91 apart, at W / 2 - 123, - 32 and + 59, which leaves gaps of 15.
  int y2 = std::min(y, hand.top - 20);
  EXPECT_EQ(ChildRect(IDC_PASS), CRect(W / 2 - 123, y2, W / 2 - 47, y2 + 30));
  EXPECT_EQ(ChildRect(IDC_HINT), CRect(W / 2 - 32, y2, W / 2 + 44, y2 + 30));
  // Coordinates are taken from the pane's edges, so the table holds for whatever size the frame
  // gives it. The two sort buttons share a cell on purpose, since one of them is shown at a time;
  // the look and trusteeship buttons share the bottom left corner.
  struct Cell {
    int nID, x, y, cx, cy;
  } const cells[] = {
      {IDC_ASK_LOOK, 0, H - 25, 75, 23},
      {IDC_TRUSTEE, 0, H - 25, 49, 23},
      {IDC_SORT_LEFT, W - 192, H - 25, 32, 23},
      {IDC_SORT_RIGHT, W - 192, H - 25, 32, 23},
      {IDC_SORT_COUNT, W - 160, H - 25, 32, 23},
      {IDC_SELECT_SINGLES, W - 128, H - 25, 32, 23},
      {IDC_SELECT_PAIRS, W - 96, H - 25, 32, 23},
      {IDC_SELECT_TRIPLES, W - 64, H - 25, 32, 23},
      {IDC_SELECT_BOMBS, W - 32, H - 25, 32, 23},
      {IDC_QUICK_CHAT, W - 64, H - 65, 64, 27},
      {IDC_PHONE, 3, H - 97, 87, 68},
      {IDC_APP_PAGE, 186, H - 73, 60, 22},
      {IDC_PHONE_CLOSE, 243, H - 287, 19, 16},
      {IDC_MEMBERSHIP, W / 2 + 140, 140, 78, 30},
      {IDC_EXCHANGE, W - 80, 30, 65, 54},
  };
  // Hidden buttons are checked as well, because a window keeps its rectangle while it is not
  // shown.
  for (const Cell& c : cells)
    EXPECT_EQ(ChildRect(c.nID), CRect(c.x, c.y, c.x + c.cx, c.y + c.cy)) << c.nID;

  // A pane below 680 pixels puts the start button at 450 unless the hand's middle is higher.
  CWnd* pStart = table()->GetDlgItem(IDC_START);
  // The message alone makes the pane lay itself out for 640; the window keeps its real size. Here
  // 640 - 230 = 410, so the lower limit of 450 applies.
  table()->SendMessage(WM_SIZE, 0, MAKELPARAM(W, 640));
  EXPECT_EQ(ChildRect(IDC_START).top, std::min(450, table()->GetCardBoard()->GetHandRect(3, 27).CenterPoint().y - 15));
  // Lays the pane out for its true size again, on which the checks below rely.
  table()->SendMessage(WM_SIZE, 0, MAKELPARAM(W, H));
  EXPECT_EQ(ChildRect(IDC_START).top, y);
  (void)pStart;

  deal();
  CSeatBoard* seats = table()->GetSeatBoard();
  // ShowPlayButtons reads the leading flag when it is called, so the flag is set first and the
  // call repeated after each change.
  seats->SetLeading(FALSE);
  table()->ShowPlayButtons(TRUE);
  EXPECT_TRUE(table()->GetDlgItem(IDC_PASS)->IsWindowVisible());
  EXPECT_TRUE(table()->GetDlgItem(IDC_HINT)->IsWindowVisible());
  EXPECT_EQ(ChildRect(IDC_THROW).left, W / 2 + 59);
  seats->SetLeading(TRUE);
  table()->ShowPlayButtons(TRUE);
  EXPECT_FALSE(table()->GetDlgItem(IDC_PASS)->IsWindowVisible());
  EXPECT_FALSE(table()->GetDlgItem(IDC_HINT)->IsWindowVisible());
  EXPECT_TRUE(table()->GetDlgItem(IDC_THROW)->IsWindowVisible());
  // A leader has nothing to pass on, so pass and hint are hidden and throw takes the middle place
  // of the three instead of W / 2 + 59.
  EXPECT_EQ(ChildRect(IDC_THROW).left, W / 2 - 32) << "where the hint button would be";
  EXPECT_EQ(ChildRect(IDC_THROW).top, y2);
  table()->ShowPlayButtons(FALSE);
  EXPECT_FALSE(table()->GetDlgItem(IDC_THROW)->IsWindowVisible());

  // The hand buttons: one sort button of the two, by the sort mode.
  app().GetGameSettings().nSortFlag = SORT_RIGHT;
  // The visible button is the one that changes the mode: with SORT_RIGHT in force it is the left
  // one.
  table()->ShowHandButtons(TRUE);
  EXPECT_TRUE(table()->GetDlgItem(IDC_SORT_LEFT)->IsWindowVisible());
  EXPECT_FALSE(table()->GetDlgItem(IDC_SORT_RIGHT)->IsWindowVisible());
  EXPECT_TRUE(table()->GetDlgItem(IDC_SELECT_BOMBS)->IsWindowVisible());
  app().SetLookOn(TRUE);
  table()->ShowHandButtons(TRUE);
  EXPECT_FALSE(table()->GetDlgItem(IDC_SELECT_BOMBS)->IsWindowVisible()) << "a looker-on gets none";
  // Look-on mode belongs to the application and outlives this test, so it is switched off again.
  app().SetLookOn(FALSE);
  table()->ShowHandButtons(FALSE);
}

TEST_F(TableView, TheBoldFontTooltipsAndTheHandCursorAreThePanes)
{
  LOGFONT lf = {};
  ASSERT_TRUE(table()->GetBoldFont().GetLogFont(&lf));
  EXPECT_EQ(lf.lfWeight, 700);
  // A positive height is the height of the character cell; a negative one would ask for the height
  // of the characters themselves and give another size.
  EXPECT_EQ(lf.lfHeight, 16);
  EXPECT_STREQ(lf.lfFaceName, "楷体_GB2312");
  // Compares handles, not descriptions: the button uses the pane's own font object, so that font
  // has to live as long as the button does.
  EXPECT_EQ((HFONT)table()->GetDlgItem(IDC_THROW)->SendMessage(WM_GETFONT),
            (HFONT)table()->GetBoldFont().GetSafeHandle());
  EXPECT_EQ(table()->GetToolTip().GetToolCount(), 7);

  deal();
  CPoint onCard = OwnSlotPoint(5);
  // The position goes along in the message, in the pane's client coordinates, so the real mouse
  // pointer has no influence.
  table()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(onCard.x, onCard.y));
  EXPECT_EQ(table()->GetCursorMode(), TABLE_CURSOR_HAND);
  CPoint beside = table()->GetTrusteeRect().CenterPoint();
  table()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(beside.x, beside.y));
  EXPECT_EQ(table()->GetCursorMode(), TABLE_CURSOR_ARROW);

  // The space key never reaches the buttons.
  MSG msg = {};
  // A button with the focus takes the space key as a click. A TRUE from PreTranslateMessage means
  // the key has been dealt with and is not passed on to the button.
  msg.hwnd = table()->GetDlgItem(IDC_START)->GetSafeHwnd();
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_SPACE;
  EXPECT_TRUE(table()->PreTranslateMessage(&msg));
}

// ---- Timers and animations ---------------------------------------------------------------

TEST_F(TableView, TheAnimationsStartStepAndStopOnTheClockAsTheirTimersSay)
{
  // From here on time moves only when the test advances it, so the counts below are exact however
  // slow the machine is.
  plat::ManualClockScope clock;
  auto tick = [](int ms) {
    // Time goes in steps of 50 ms with the queue emptied after each one. Windows keeps at most one
    // pending WM_TIMER for a timer, so a single long jump could swallow frames; 50 also divides
    // the 100 and 500 ms intervals used here.
    for (int t = 0; t < ms; t += 50) {
      plat::advance_clock(50);
      drain();
    }
  };
  // Waiting: a frame every 500 ms until it is switched off.
  table()->SetWaitAnimation(TRUE);
  EXPECT_EQ(table()->GetWaitFrame(), 0);
  // Frames change at 500 and 1000 ms, which gives frame 2; stopping at 1250 stays well away from
  // the next change at 1500.
  tick(1250);
  EXPECT_EQ(table()->GetWaitFrame(), 2);
  dt::Pixels shown = paint();
  dt::write_png(shown, png("vrak-table-waiting.png"));
  CRect wait = table()->GetWaitRect();
  EXPECT_NE(shown.at(wait.left + 100, wait.CenterPoint().y), background(wait.left + 100, wait.CenterPoint().y));
  table()->SetWaitAnimation(FALSE);
  tick(1000);
  // Switching off stops the timer but does not reset the frame number.
  EXPECT_EQ(table()->GetWaitFrame(), 2);
  EXPECT_FALSE(table()->IsWaitAnimation());

  // Vouchers: stage after stage every 100 ms, stage 4 held 3 s, back to -1 after stage 8.
  table()->GetDlgItem(IDC_EXCHANGE)->ShowWindow(SW_SHOW);
  VoucherGainNotify voucher = {};
  // The own user. The same record sent further down for 2002 must start nothing.
  voucher.nUserID = 1001;
  voucher.nVouchers = 12;
  handler().DispatchNotify(GN_VOUCHER_GAIN, &voucher, sizeof voucher);
  // The count is taken over at once, but the stage stays at -1 until the first timer tick, so the
  // picture does not start with the notice itself.
  EXPECT_EQ(table()->GetVoucherStage(), -1);
  EXPECT_EQ(table()->GetVoucherCount(), 12);
  tick(100);
  EXPECT_EQ(table()->GetVoucherStage(), 0);
  tick(400);
  EXPECT_EQ(table()->GetVoucherStage(), 4);
  shown = paint();
  dt::write_png(shown, png("vrak-table-voucher.png"));
  EXPECT_FALSE(table()->GetVoucherRect().IsRectEmpty());
  // Stage 4 was reached 500 ms after the notice. This brings the time to 3400 and the next tick to
  // 3500, exactly 3000 after the stage began.
  tick(2900);
  EXPECT_EQ(table()->GetVoucherStage(), 4) << "held for 3 seconds";
  tick(100);
  EXPECT_EQ(table()->GetVoucherStage(), 5);
  tick(300);
  EXPECT_EQ(table()->GetVoucherStage(), 8);
  // Stage 8 comes at 3800 ms and ends at 3900. The further wait afterwards shows that the run
  // stops there and does not start over.
  tick(100);
  EXPECT_EQ(table()->GetVoucherStage(), -1);
  tick(500);
  EXPECT_EQ(table()->GetVoucherStage(), -1);
  voucher.nUserID = 2002;  // someone else's vouchers
  handler().DispatchNotify(GN_VOUCHER_GAIN, &voucher, sizeof voucher);
  tick(200);
  EXPECT_EQ(table()->GetVoucherStage(), -1);
  table()->GetDlgItem(IDC_EXCHANGE)->ShowWindow(SW_HIDE);

  // Bubbles: 7 s; a second line from the same seat within them replaces the text and restarts.
  table()->ShowChatBubble(2000, "第一句");
  // The second line comes at 5 s. At 10 s the first line's seven would be long over, so the bubble
  // can still be there only because its time was restarted; it goes at 12 s.
  tick(5000);
  table()->ShowChatBubble(2000, "第二句");
  EXPECT_EQ(table()->GetBubbleText(2), CString("第二句"));
  tick(5000);
  EXPECT_TRUE(table()->IsBubbleShown(2)) << "restarted by the second line";
  tick(2000);
  EXPECT_FALSE(table()->IsBubbleShown(2));
  EXPECT_TRUE(table()->GetBubbleText(2).IsEmpty());

  // The pass tip hides itself after 2 s once its timer is set.
  table()->ShowPassTip(TRUE);
  // ShowPassTip does not start this timer itself, so the test sets it. With no callback given,
  // WM_TIMER goes to the pane's own handler.
  table()->SetTimer(TIMER_PASS_TIP, PASS_TIP_MS, NULL);
  // The last step before the limit of 2000 ms; the next 100 ms pass it.
  tick(1950);
  EXPECT_TRUE(table()->IsPassTipShown());
  tick(100);
  EXPECT_FALSE(table()->IsPassTipShown());
}

// Checks the lock on both sides of its end: 149 steps of 100 ms reach 14.9 s with the button still
// disabled, and 200 ms more pass the fifteenth second.
TEST_F(TableView, AskingALookerOnsLookDisablesTheButtonForFifteenSeconds)
{
  plat::ManualClockScope clock;
  // Look-on mode is set before the deal, because it decides that the hand is dealt face down; the
  // assertion below makes sure of that.
  app().SetLookOn(TRUE);
  deal();
  CWnd* pAsk = table()->GetDlgItem(IDC_ASK_LOOK);
  pAsk->ShowWindow(SW_SHOW);
  pAsk->EnableWindow(TRUE);
  ASSERT_FALSE(table()->GetCardBoard()->IsFaceUp(3));
  press(IDC_ASK_LOOK);
  EXPECT_FALSE(pAsk->IsWindowEnabled());
  for (int t = 0; t < 14900; t += 100) {
    plat::advance_clock(100);
    drain();
  }
  EXPECT_FALSE(pAsk->IsWindowEnabled());
  plat::advance_clock(200);
  drain();
  EXPECT_TRUE(pAsk->IsWindowEnabled());
  // The button was shown by hand and is hidden by hand again, as is look-on mode below.
  pAsk->ShowWindow(SW_HIDE);
  app().SetLookOn(FALSE);
}

// ---- Buttons on the hand ------------------------------------------------------------------

TEST_F(TableView, EachSelectButtonTakesItsKindAndASecondPressLeavesNothingSelected)
{
  // The hand has 27 cards, numbered 0, 4, 8 and so on to 104.
  deal();  // own cards i * 4: two of every rank in suits 0 and 1
  CCardBoard* cards = table()->GetCardBoard();
  // Counts the selected cards. The array has room for a whole hand, since GetSelected also writes
  // the card numbers into it.
  auto selected = [&] {
    int ids[27];
    return cards->GetSelected(3, ids);
  };
  press(IDC_SELECT_PAIRS);
  EXPECT_GT(selected(), 0);
  int nPairs = selected();
  press(IDC_SELECT_SINGLES);
  // Only the numbers of cards are compared, so this relies on the dealt hand giving singles and
  // pairs different counts. Another deal would have to keep that.
  EXPECT_NE(selected(), nPairs) << "another toggle replaces the selection";
  press(IDC_SELECT_SINGLES);
  EXPECT_EQ(selected(), 0) << "a second press leaves nothing";
  press(IDC_SELECT_PAIRS);
  press(IDC_SELECT_PAIRS);
  EXPECT_EQ(selected(), 0);

  // The two direction buttons swap places and the sort mode follows.
  app().GetGameSettings().nSortFlag = SORT_LEFT;
  table()->ShowHandButtons(TRUE);
  press(IDC_SORT_RIGHT);
  EXPECT_EQ(app().GetGameSettings().nSortFlag, SORT_RIGHT);
  EXPECT_FALSE(table()->GetDlgItem(IDC_SORT_RIGHT)->IsWindowVisible());
  EXPECT_TRUE(table()->GetDlgItem(IDC_SORT_LEFT)->IsWindowVisible());
  // Read after the press, since the new order changes which card lies in slot 0. Key 1 is the rank
  // 3, the lowest.
  const CardSlot* first = cards->GetSlot(3, 0);
  EXPECT_EQ(CCardBoard::RankKey(first->nCard), 1) << "lowest first";
  press(IDC_SORT_LEFT);
  EXPECT_EQ(app().GetGameSettings().nSortFlag, SORT_LEFT);
  press(IDC_SORT_COUNT);
  EXPECT_EQ(app().GetGameSettings().nSortFlag, SORT_BY_COUNT);
  table()->ShowHandButtons(FALSE);
  app().GetGameSettings().nSortFlag = SORT_LEFT;
}

// ---- Voices -------------------------------------------------------------------------------

TEST(TableVoices, EveryGroupTypeAndKeyRankNamesItsVoice)
{
  // Key ranks do not equal the face values: 1 is a 3, 8 a 10, 9 a jack, 12 an ace, 13 a 2, 15 and
  // 16 the small and big joker; 14 has no voice. The random number chooses between the two bomb
  // voices, and the number of cards tells four jokers from three. An empty name means there is
  // nothing to say.
  struct Case {
    int nType, nKey, nCards, nRandom;
    const char* name;
  } const cases[] = {
      {CG_SINGLE, 1, 1, 0, "3"},
      {CG_SINGLE, 8, 1, 0, "10"},
      {CG_SINGLE, 9, 1, 0, "J"},
      {CG_SINGLE, 12, 1, 0, "A"},
      {CG_SINGLE, 13, 1, 0, "2"},
      {CG_SINGLE, 15, 1, 0, "joker_xiao"},
      {CG_SINGLE, 16, 1, 0, "joker_da"},
      {CG_SINGLE, 14, 1, 0, ""},
      {CG_PAIR, 1, 2, 0, "33"},
      {CG_PAIR, 7, 2, 0, "99"},
      {CG_PAIR, 8, 2, 0, "1010"},
      {CG_PAIR, 11, 2, 0, "KK"},
      {CG_PAIR, 13, 2, 0, "22"},
      {CG_PAIR, 15, 2, 0, "joker_xiaodui"},
      {CG_PAIR, 16, 2, 0, "joker_dadui"},
      {CG_TRIPLE, 1, 3, 0, "333"},
      {CG_TRIPLE, 7, 3, 0, "999"},
      {CG_TRIPLE, 8, 3, 0, "101010"},
      {CG_TRIPLE, 12, 3, 0, "AAA"},
      {CG_TRIPLE, 15, 3, 0, ""},
      {CG_STRAIGHT, 5, 5, 0, "shunzi"},
      {CG_PAIR_STRAIGHT, 5, 6, 0, "liandui"},
      {CG_TRIPLE_STRAIGHT, 5, 6, 0, "feiji"},
      {CG_BOMB, 5, 4, 0, "Boom"},
      {CG_BOMB, 5, 6, 1, "Boom2"},
      {CG_BOMB_STRAIGHT, 5, 12, 1, "Boom2"},
      {CG_JOKER_BOMB, 16, 4, 0, "tianwangzha"},
      {CG_JOKER_BOMB, 16, 3, 0, "wangzha"},
      {CG_FULL_HOUSE, 5, 5, 0, ""},
      {0, 0, 0, 0, ""},
  };
  // The function is static and needs no pane. It returns the bare name; folder, extension and a
  // prefix such as female_ are added where the file is played.
  for (const Case& c : cases)
    EXPECT_EQ(CTableView::GroupVoiceName(c.nType, c.nKey, c.nCards, c.nRandom), CString(c.name))
        << c.nType << "/" << c.nKey;
}

// Runs the choice of sounds as a static function, without a pane or a sound device. One table
// covers its rules: what was beaten, who leads, how many cards remain and whether only card sounds
// are wanted.
TEST(TableVoices, AThrowSpeaksByWhatItBeatsAndHowManyCardsAreLeft)
{
  // Sets only type and key rank; the remaining fields stay zero.
  auto group = [](int nType, int nKey) {
    CardGroup g = {};
    g.nType = nType;
    g.nKeyRank = nKey;
    return g;
  };
  // One throw per row. nBeat is the type on the table, 0 when there is none, and nCards the number
  // thrown. The size of a bomb chooses its effect: 4 cards give the small one, 5 the middle one
  // and 7 the big one.
  struct Case {
    const char* what;
    BOOL bSilenceForCard;
    int nLeft;
    // The flag goes in here and comes out as bTenAfter. The throw that leaves ten cards sets it
    // and is silent; later throws find it set and speak. When only card sounds are wanted, even a
    // throw down to ten leaves it alone.
    BOOL bTenSeen;
    int nCards, nBeat;
    CardGroup g;
    BOOL bLead;
    // A set, because the choice among equally good voices is random; any member is accepted.
    std::set<std::string> first;  // the possible first voice; empty: no voice
    std::set<std::string> second;
    // In playing order, and compared exactly, since no chance is involved in the effects.
    std::vector<std::string> effects;
    BOOL bTenAfter;
  } const cases[] = {
      {"a lead names the group", FALSE, 20, FALSE, 1, 0, group(CG_SINGLE, 12), TRUE, {"A"}, {}, {}, FALSE},
      {"beating a pair names the group", FALSE, 20, FALSE, 2, CG_PAIR, group(CG_PAIR, 3), FALSE, {"55"}, {}, {}, FALSE},
      {"the same type over a straight",
       FALSE,
       20,
       FALSE,
       5,
       CG_STRAIGHT,
       group(CG_STRAIGHT, 6),
       FALSE,
       {"dashang", "guanshang", "daniyidian"},
       {},
       {"Snd_abtsingle"},
       FALSE},
      {"the same type as a lead names it",
       FALSE,
       20,
       FALSE,
       6,
       CG_PAIR_STRAIGHT,
       group(CG_PAIR_STRAIGHT, 6),
       TRUE,
       {"liandui"},
       {},
       {"Snd_abtcouple"},
       FALSE},
      {"a bomb on a bomb",
       FALSE,
       20,
       FALSE,
       5,
       CG_BOMB,
       group(CG_BOMB, 7),
       FALSE,
       {"boomya0", "boomya1", "boomya2", "boomya3"},
       {},
       {"Snd_bombmiddle"},
       FALSE},
      {"a bomb on a straight",
       FALSE,
       20,
       FALSE,
       4,
       CG_STRAIGHT,
       group(CG_BOMB, 7),
       FALSE,
       {"Boom", "Boom2"},
       {},
       {"Snd_bombsmall"},
       FALSE},
      {"the first throw at ten cards is silent", FALSE, 10, FALSE, 1, 0, group(CG_SINGLE, 3), TRUE, {}, {}, {}, TRUE},
      {"the next one speaks", FALSE, 9, TRUE, 1, 0, group(CG_SINGLE, 3), TRUE, {"5"}, {}, {}, TRUE},
      {"a last throw of seven non-bomb cards",
       FALSE,
       0,
       TRUE,
       7,
       0,
       group(CG_STRAIGHT, 7),
       TRUE,
       {"taopai"},
       {"shunzi"},
       {"Snd_abtsingle"},
       TRUE},
      {"a last bomb of seven is no taopai",
       FALSE,
       0,
       TRUE,
       7,
       0,
       group(CG_BOMB, 7),
       TRUE,
       {"Boom", "Boom2"},
       {},
       {"Snd_bombbig"},
       TRUE},
      {"four jokers",
       FALSE,
       20,
       FALSE,
       4,
       0,
       group(CG_JOKER_BOMB, 16),
       TRUE,
       {"tianwangzha"},
       {},
       {"Snd_bombbig"},
       FALSE},
      {"three jokers",
       FALSE,
       20,
       FALSE,
       3,
       0,
       group(CG_JOKER_BOMB, 16),
       TRUE,
       {"wangzha"},
       {},
       {"Snd_bombmiddle"},
       FALSE},
      {"silence for cards: the throw and the effect",
       TRUE,
       10,
       FALSE,
       6,
       0,
       group(CG_TRIPLE_STRAIGHT, 5),
       TRUE,
       {},
       {},
       {"throw", "Snd_feiji"},
       FALSE},
  };
  // A fixed seed makes a failure repeatable. The generator runs on through all rounds, so the
  // eight rounds of a case can draw different voices.
  CSeededRandomSource random(7);
  for (const Case& c : cases) {
    for (int round = 0; round < 8; round++) {
      // A fresh copy for each round, as the call writes through the pointer. Without it the second
      // round of the ten-card case would find the flag set and speak.
      BOOL bTen = c.bTenSeen;
      CTableView::ThrowSounds s =
          CTableView::ChooseThrowSounds(c.bSilenceForCard, c.nLeft, &bTen, c.nCards, c.nBeat, c.g, c.bLead, &random);
      int nExpected = (c.first.empty() ? 0 : 1) + (c.second.empty() ? 0 : 1);
      // Fatal, because the checks below read voices[0] and voices[1], which mean something only if
      // that many were chosen.
      ASSERT_EQ(s.nVoices, nExpected) << c.what;
      if (!c.first.empty()) {
        EXPECT_TRUE(c.first.count((LPCTSTR)s.voices[0])) << c.what << ": " << (LPCTSTR)s.voices[0];
      }
      if (!c.second.empty()) {
        EXPECT_TRUE(c.second.count((LPCTSTR)s.voices[1])) << c.what << ": " << (LPCTSTR)s.voices[1];
      }
      // Also fatal: the loop below indexes the expected list by nEffects, and a larger number
      // would run past its end.
      ASSERT_EQ(s.nEffects, (int)c.effects.size()) << c.what;
      for (int i = 0; i < s.nEffects; i++)
        EXPECT_EQ(std::string((LPCTSTR)s.effects[i]), c.effects[i]) << c.what;
      EXPECT_EQ(bTen, c.bTenAfter) << c.what;
    }
  }
}

// Each line is matched by player gender and beginning: text after the phrase does no harm, a cut
// phrase finds nothing. In these rows gender 1 finds phrases from 16 on, the other values those
// below 16.
TEST(TableVoices, APhrasesVoicePlaysOnlyForALineThatBeginsWithTheWholePhrase)
{
  // The capacity is passed along in the call, so the matcher knows how many numbers it may write.
  int found[16];
  struct Case {
    int nGender;
    std::string line;
    std::vector<int> voices;
  } const cases[] = {
      {0, "", {}},
      {0, "快", {}},
      {0, std::string(GetQuickPhrase(0)).substr(0, 6), {}},  // the first three characters only
      {0, GetQuickPhrase(0), {0}},
      {0, std::string(GetQuickPhrase(7)) + "哈哈", {7}},
      {1, GetQuickPhrase(0), {}},  // a male phrase from a female player
      {1, GetQuickPhrase(16), {16}},
      {2, GetQuickPhrase(16), {}},  // another gender value has the male set
      {0, GetQuickPhrase(5), {5}},
      {1, GetQuickPhrase(21), {21}},
  };
  for (const Case& c : cases) {
    // The return value is the number of matches written, so only that part of the array is
    // compared; the rest is uninitialised.
    int n = CTableView::MatchPhrases(c.nGender, c.line.c_str(), found, 16);
    EXPECT_EQ(std::vector<int>(found, found + n), c.voices) << c.nGender << " '" << c.line << "'";
  }
}

// What reached the sound stand-ins (played or refused as busy) since the recording started.
class SoundRecord {
public:
  // The process number in the name keeps test programs that run at the same time out of each
  // other's record.
  SoundRecord() : m_path((fs::temp_directory_path() / ("vrak-sounds-" + std::to_string(getpid()) + ".txt")).string())
  {
    // A file left by an earlier process with the same number would otherwise be read as sounds of
    // this test.
    fs::remove(m_path);
    setenv("VRAK_SOUND_RECORD", m_path.c_str(), 1);
  }
  // Ends the recording before the file goes, so later tests do not write one.
  ~SoundRecord()
  {
    unsetenv("VRAK_SOUND_RECORD");
    fs::remove(m_path);
  }
  // The sound files named, each as its part below the skin folder with '/' for '\\'.
  std::vector<std::string> files()
  {
    // Each call returns what has been played since the previous one. If nothing was played there
    // is no file, the stream fails to open and the list stays empty, which is what the silence
    // checks expect.
    std::vector<std::string> out;
    std::ifstream in(m_path);
    std::string line;
    while (std::getline(in, line)) {
      // The separators are unified before the search, because the text looked for ends in a
      // forward slash.
      for (char& c : line)
        c = c == '\\' ? '/' : c;
      size_t at = line.find("skin1/");
      if (at == std::string::npos)
        continue;
      // Skips the six characters of "skin1/" and cuts at the first blank. Without a blank find
      // returns npos, and substr then takes the whole rest.
      std::string name = line.substr(at + 6);
      out.push_back(name.substr(0, name.find(' ')));
    }
    // Removing the file is what makes the next call start from an empty record.
    fs::remove(m_path);
    return out;
  }

private:
  std::string m_path;
};

// Goes through full silence, card sounds only and full voices with the same pass and the same
// straight, emptying the record after each step so that one setting's sounds cannot count for the
// next.
TEST_F(TableView, TheSilenceSettingsDecideWhichSoundFilesArePlayed)
{
  deal();
  // Made after the deal, so whatever that plays is not in the record.
  SoundRecord record;
  // Gender 1 selects the female files and the phrases from 16 on. It stays set for the whole test
  // and is put back at the end.
  app().Seats()[2].nGender = 1;
  // Five cards; -1 fills the rest of the 27 places.
  const int straight[27] = {0,  1,  2,  3,  4,  -1, -1, -1, -1, -1, -1, -1, -1, -1,
                            -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  app().GetGameSettings().nSilence = 1;
  table()->PlayPassVoice(2);
  table()->PlayThrowVoice(2, straight, TRUE);
  table()->PlaySoundFile("hit.mp3");
  EXPECT_TRUE(record.files().empty()) << "silence plays nothing";

  // The members are set by position: the second one alone is on, which keeps the spoken voices out
  // but lets card sounds through. A new member in front of it would change what this line means.
  app().GetGameSettings() = GameSettings{0, 1, 0, 0, 0};
  table()->PlayPassVoice(2);
  EXPECT_EQ(record.files(), std::vector<std::string>{"CardSound/pass.mp3"});
  table()->PlayThrowVoice(2, straight, TRUE);
  EXPECT_EQ(record.files(), (std::vector<std::string>{"CardSound/throw.mp3", "CardSound/Snd_abtsingle.mp3"}));

  app().GetGameSettings() = GameSettings{};
  table()->PlayPassVoice(2);
  std::vector<std::string> pass = record.files();
  // Fatal, as pass[0] is read next. Passing has three voices chosen at random, so one of three
  // names is accepted.
  ASSERT_EQ(pass.size(), 1u);
  EXPECT_TRUE(pass[0] == "CardSound/FemaleSound/female_yaobuqi.mp3" ||
              pass[0] == "CardSound/FemaleSound/female_guo.mp3" || pass[0] == "CardSound/FemaleSound/female_buyao.mp3")
      << pass[0];
  table()->PlayThrowVoice(2, straight, TRUE);
  EXPECT_EQ(record.files(),
            (std::vector<std::string>{"CardSound/FemaleSound/female_shunzi.mp3", "CardSound/Snd_abtsingle.mp3"}));

  // A phrase's voice comes from the hall's voice group when it has one, else the common one.
  app().SetHallId(1);
  // The phrase number is also the file number: 16 + 3 plays 19.mp3. Hall 1 has a voice group of
  // its own with that file, hall 9 falls back to the common folder.
  table()->ShowChatBubble(2002, GetQuickPhrase(16 + 3));
  EXPECT_EQ(record.files(), std::vector<std::string>{"chatsound/group_1/19.mp3"});
  app().SetHallId(9);
  table()->ShowChatBubble(2002, GetQuickPhrase(16 + 3));
  EXPECT_EQ(record.files(), std::vector<std::string>{"chatsound/19.mp3"});
  table()->ShowChatBubble(2002, "");
  table()->ShowChatBubble(2002, "快");
  EXPECT_TRUE(record.files().empty()) << "short lines play no phrase";
  app().SetHallId(0);
  app().Seats()[2].nGender = 0;
}

// Separates the lines that get a bubble from those that do not, first by speaker and then by what
// is left of the text once the markup is taken out.
TEST_F(TableView, ALookerOnsLineShowsNoBubbleAndAFaceAloneNeither)
{
  // A looker-on record of user 3000.
  UserRecord* pLookOn = app().GetLookOnRecord(0);
  *pLookOn = UserRecord{};
  pLookOn->nUserID = 3000;
  // The looker-on is attached to chair 0, which is drawn at seat 2, so that is where a bubble
  // would appear if the line were treated as a player's.
  pLookOn->nChair = 0;
  pLookOn->nLookOn = 1;
  table()->ShowChatBubble(3000, "你们好");
  EXPECT_FALSE(table()->IsBubbleShown(2));
  table()->ShowChatBubble(2000, "<><z=1>");
  EXPECT_FALSE(table()->IsBubbleShown(2));
  table()->ShowChatBubble(2000, "<><>");
  EXPECT_FALSE(table()->IsBubbleShown(2)) << "nothing is left without the reset pairs";
  // The name in front, up to and including the ">#", is not shown; only the spoken part reaches
  // the bubble.
  table()->ShowRoomChatBubble(2000, "机器人0>#大家好");
  EXPECT_EQ(table()->GetBubbleText(2), CString("大家好"));

  // A table chat line from the server reaches the bubble through the chat pane.
  ChatRequest chat = {};
  chat.head.nUserID = 2002;  // chair 2, at the left
  // Bounded by the size of the field, and the text is passed as an argument so that a percent sign
  // in it would not be read as a format.
  snprintf(chat.szText, sizeof chat.szText, "%s", "出牌啦");
  handler().DispatchNotify(GN_CHAT, &chat, sizeof chat);
  EXPECT_TRUE(table()->IsBubbleShown(0));
  EXPECT_EQ(table()->GetBubbleText(0), CString("出牌啦"));
  *pLookOn = UserRecord{};
}

// ---- QR code ------------------------------------------------------------------------------

TEST_F(TableView, TheQrImageHasEightPixelsAModuleAndItsThreeFinderPatterns)
{
  const char* text = "http://127.0.0.1/mobile/?from=table";
  // The library is asked directly for the number of modules a side. Version 0 lets it take the
  // smallest code that fits: these 35 bytes need version 3 at level L, which is 29 modules.
  QRcode* code = QRcode_encodeString(text, 0, QR_ECLEVEL_L, QR_MODE_8, 1);
  ASSERT_NE(code, nullptr);
  int w = code->width;
  QRcode_free(code);
  ASSERT_TRUE(table()->BuildQrImage(text));
  const CxImage& qr = table()->GetQrImage();
  // 29 modules give 232 pixels. The image has no quiet margin, so module (0, 0) starts at pixel
  // (0, 0).
  ASSERT_EQ((int)qr.GetWidth(), 8 * w);
  ASSERT_EQ((int)qr.GetHeight(), 8 * w);
  // A finder: 7 x 7 modules, a dark ring, a light ring, a dark 3 x 3 core; light beyond it.
  auto module = [&](int mx, int my) { return ImagePixel(qr, mx * 8 + 4, my * 8 + 4); };
  // Top left, top right and bottom left; a QR code has no finder in the fourth corner. For 29
  // modules the far ones start at 22. Modules are sampled at their centres, four pixels in.
  for (CPoint corner : {CPoint(0, 0), CPoint(w - 7, 0), CPoint(0, w - 7)}) {
    for (int i = 0; i < 7; i++) {
      EXPECT_EQ(module(corner.x + i, corner.y), kBlack);
      EXPECT_EQ(module(corner.x + i, corner.y + 6), kBlack);
      EXPECT_EQ(module(corner.x, corner.y + i), kBlack);
      EXPECT_EQ(module(corner.x + 6, corner.y + i), kBlack);
    }
    for (int i = 1; i < 6; i++) {
      EXPECT_EQ(module(corner.x + i, corner.y + 1), kWhite);
      EXPECT_EQ(module(corner.x + i, corner.y + 5), kWhite);
    }
    for (int i = 2; i < 5; i++)
      for (int j = 2; j < 5; j++)
        EXPECT_EQ(module(corner.x + i, corner.y + j), kBlack);
  }
  EXPECT_EQ(module(7, 7), kWhite) << "the separator";
  // Module edges are sharp: every pixel of a module has its colour.
  EXPECT_EQ(ImagePixel(qr, 0, 0), kBlack);
  // Pixel (7, 7) is the last one of module (0, 0), and (8, 8) the first of module (1, 1) in the
  // light ring. A smoothed enlargement would give grey here.
  EXPECT_EQ(ImagePixel(qr, 7, 7), kBlack);
  EXPECT_EQ(ImagePixel(qr, 8, 8), kWhite);
}

// The server's notice builds the image and shows the phone button, but the code is painted only
// while its panel is open. The same point is sampled before, during and after.
TEST_F(TableView, TheQrCodeIsDrawnOnlyBetweenThePhoneButtonAndItsClose)
{
  // The notice is a head of 32 bytes followed by the text and its closing zero: 32 + 20 + 1 = 53
  // bytes here.
  std::string body(32, '\0');
  std::string text = "http://127.0.0.1/app";
  body += text;
  body.push_back('\0');
  body[0] = 1;
  handler().DispatchNotify(GN_TABLE_EVENT, body.data(), int(body.size()));
  EXPECT_TRUE(table()->GetDlgItem(IDC_PHONE)->IsWindowVisible());
  // The image is ready before the button is pressed; pressing it only switches the display on.
  EXPECT_TRUE(table()->GetQrImage().IsValid());
  EXPECT_FALSE(table()->IsQrShown());
  CRect qr = table()->GetQrRect();
  ASSERT_FALSE(qr.IsRectEmpty());
  CPoint finder(qr.left + 2, qr.top + 2);  // inside the top-left finder's dark ring
  dt::Pixels shown = paint();
  EXPECT_EQ(shown.at(finder.x, finder.y), background(finder.x, finder.y)) << "nothing before the button";

  press(IDC_PHONE);
  EXPECT_TRUE(table()->IsQrShown());
  EXPECT_TRUE(table()->GetDlgItem(IDC_APP_PAGE)->IsWindowVisible());
  EXPECT_TRUE(table()->GetDlgItem(IDC_PHONE_CLOSE)->IsWindowVisible());
  shown = paint();
  dt::write_png(shown, png("vrak-table-qr.png"));
  EXPECT_EQ(shown.at(finder.x, finder.y), kBlack);
  // The phone button starts at H - 97 and is 68 high, so panel and button end on the same line, H
  // - 29. The button reaches from 3 to 90, so the panel at 85 overlaps it by five pixels.
  EXPECT_EQ(table()->GetPhoneRect().bottom, table()->GetViewHeight() - 29);
  EXPECT_EQ(table()->GetPhoneRect().left, 85);

  press(IDC_PHONE_CLOSE);
  EXPECT_FALSE(table()->IsQrShown());
  EXPECT_FALSE(table()->GetDlgItem(IDC_APP_PAGE)->IsWindowVisible());
  shown = paint();
  EXPECT_EQ(shown.at(finder.x, finder.y), background(finder.x, finder.y));
  press(IDC_PHONE);
  press(IDC_PHONE);
  EXPECT_FALSE(table()->IsQrShown()) << "the phone button toggles";
  table()->GetDlgItem(IDC_PHONE)->ShowWindow(SW_HIDE);
}

// ---- Too little silver and the popups ------------------------------------------------------

class SafeBoxConnection : public CCardConnection {
public:
  // Always succeeds with 5000 in the box and counts the calls, so a test can tell whether the box
  // was asked at all.
  BOOL OpenSafeBox(CString&, SafeBoxInfo* info) override
  {
    opened++;
    info->nSafeBoxSilver = 5000;
    info->nSafeBoxValue = 5000;
    return TRUE;
  }
  BOOL SendRoomChat(const char* text) override
  {
    // Stored as a string of its own, so the caller's buffer may go after the call.
    chat.push_back(text);
    return TRUE;
  }
  int opened = 0;
  std::vector<std::string> chat;
};

// Too little silver has two answers: taking the missing amount from the safe box when it holds
// enough, or the daily silver when it does not and the welfare is due. The test also follows the
// start time-out across the modal dialog.
TEST_F(TableView, TooLittleSilverOpensTheSafeBoxsTakeDialogOrTheDailySilver)
{
  SafeBoxConnection connection;
  app().UseConnection(&connection);
  // A running welfare activity in the one-hour cache; the own silver below its line.
  CString ini = app().GetGameIniPath();
  // The times of the cached record are set around the present, so the activity is running and the
  // record, a minute old, is still valid.
  long long now = (long long)::time(nullptr);
  auto put = [&](const char* key, long long value) {
    ::WritePrivateProfileStringA("Welfare", key, std::to_string(value).c_str(), ini);
  };
  put("UserID", 1001);
  put("RecordTime", now - 60);
  put("ActivityID", 77);
  put("BeginTime", now - 1000);
  put("EndTime", now + 1000);
  put("WelfareLine", 2000);
  put("Status", 0);
  put("DailyLimitNum", 3);
  put("SendLine", 8000);
  // 100 in the game and 5000 in the box make 5100, above the line of 2000. The game's silver alone
  // is below it, which is why the box has to be asked.
  app().Seats()[1].nSilver = 100;
  EXPECT_EQ(table()->CheckWelfare(), 0) << "safe box and game together are above the line";
  EXPECT_EQ(connection.opened, 1);
  // The activity number is taken from the record even when nothing is due.
  EXPECT_EQ(table()->GetWelfareActivityId(), 77);

  CString name;
  int preset = 0;
  // The start button's time-out waits while the take is open and has its whole time after.
  table()->ResetForNextGame();
  ASSERT_TRUE(table()->IsStartTimeoutRunning());
  bool heldDuringTake = false;
  Played take = PlayDialog([&] { table()->OnLowSilver(300, 1000); }, IDC_SAFEBOX_NAME, {IDCANCEL},
                           [&](HWND h) {
                             // Read while the dialog is open, because the time-out runs again once
                             // it has closed.
                             heldDuringTake = !table()->IsStartTimeoutRunning();
                             char text[128] = {};
                             ::GetWindowTextA(::GetDlgItem(h, IDC_SAFEBOX_NAME), text, sizeof text);
                             name = text;
                             char amount[32] = {};
                             ::GetWindowTextA(::GetDlgItem(h, 210), amount, sizeof amount);
                             preset = atoi(amount);
                           });
  EXPECT_TRUE(take.came);
  EXPECT_EQ(name, app().GetRoomName());
  // 1000 are needed and 300 are there, so 700 is filled in.
  EXPECT_EQ(preset, 700) << "the amount missing";
  EXPECT_EQ(connection.opened, 2);
  EXPECT_TRUE(heldDuringTake) << "the start time-out ran on under the take dialog";
  ASSERT_TRUE(table()->IsStartTimeoutRunning()) << "no start time-out after the take";
  // On from here by hand (the player thread above sleeps on the host clock).
  auto clock = std::make_unique<plat::ManualClockScope>(plat::clock_ticks(), plat::clock_unix_ms());
  // Dispatches only the pane's timer messages and then looks for a close message to the frame,
  // taking it out of the queue. Emptying the whole queue with drain() would deliver that message
  // and close the frame.
  auto closeAfter = [&](int ms) {
    plat::advance_clock(ms);
    MSG msg;
    while (::PeekMessageA(&msg, table()->GetSafeHwnd(), WM_TIMER, WM_TIMER, PM_REMOVE))
      ::DispatchMessageA(&msg);
    return ::PeekMessageA(&msg, s_frame->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_REMOVE) != 0;
  };
  // 29 s and then 30.5 s after the take: the full thirty seconds count from its end, not from
  // before the dialog opened.
  EXPECT_FALSE(closeAfter(29000));
  EXPECT_TRUE(closeAfter(1500)) << "thirty seconds without start after the take";
  // Back to the host clock, on which the player thread of the next dialog sleeps.
  clock.reset();

  // Too much missing for the safe box, with the welfare due: the daily silver.
  put("WelfareLine", 9000);
  // The line is now 9000, above the 5100 in hand and box, so the welfare is due. This call opens
  // the box for the third time.
  EXPECT_EQ(table()->CheckWelfare(), 1);
  EXPECT_TRUE(table()->IsWelfareDue());
  Played daily = PlayDialog([&] { table()->OnLowSilver(300, 99999); }, IDC_DAILY_SILVER_TEXT, {IDCANCEL});
  EXPECT_TRUE(daily.came);
  // The third opening was CheckWelfare's, so OnLowSilver added none: 99699 missing is far more
  // than the box holds.
  EXPECT_EQ(connection.opened, 3) << "no safe box opened for it";
  ::WritePrivateProfileStringA("Welfare", NULL, NULL, ini);
  // The welfare section has been removed from the settings file above; the own silver goes back as
  // well, so neither affects a later test.
  app().Seats()[1].nSilver = 0;
}

// The popups differ in how they close: quick chat is hidden and keeps its window, the web popup
// loses its window but its object stays, and the exchange popup's object goes away altogether. The
// checks look at visibility, handle and pointer accordingly.
TEST_F(TableView, EachPopupOpensFromItsButtonAndASecondPressClosesIt)
{
  SafeBoxConnection connection;
  app().UseConnection(&connection);
  // Quick chat: above its button, right edge 48 pixels right of the button's left edge.
  CQuickChatDlg& quick = table()->GetQuickChatDlg();
  ASSERT_NE(quick.GetSafeHwnd(), (HWND)NULL);
  press(IDC_QUICK_CHAT);
  ASSERT_TRUE(quick.IsWindowVisible());
  CRect button, popup;
  table()->GetDlgItem(IDC_QUICK_CHAT)->GetWindowRect(&button);
  quick.GetWindowRect(&popup);
  // Both rectangles are in screen coordinates, so they are compared without conversion.
  EXPECT_EQ(popup.right, button.left + 48);
  EXPECT_EQ(popup.bottom, button.top);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(quick.GetSafeHwnd(), &shown));
  dt::write_png(shown, png("vrak-table-quick-chat.png"));
  // A phrase goes out as room chat and the popup hides.
  quick.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QUICK_PHRASE_FIRST + 3, BN_CLICKED), 0);
  // Fatal, as the first entry is read next. The phrase number is the command's distance from
  // IDC_QUICK_PHRASE_FIRST, here 3.
  ASSERT_EQ(connection.chat.size(), 1u);
  EXPECT_EQ(connection.chat[0], GetQuickPhrase(3));
  EXPECT_FALSE(quick.IsWindowVisible());
  // While the own bubble shows, or for a looker-on, nothing goes out and the popup stays.
  table()->ShowChatBubble(1001, "我先说");
  press(IDC_QUICK_CHAT);
  quick.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_QUICK_PHRASE_FIRST + 4, BN_CLICKED), 0);
  // The popup stays open when the phrase is refused, so the player can send it later; the next
  // press of the button closes it.
  EXPECT_TRUE(quick.IsWindowVisible());
  app().SetLookOn(TRUE);
  EXPECT_FALSE(table()->SendQuickPhrase(4));
  app().SetLookOn(FALSE);
  EXPECT_EQ(connection.chat.size(), 1u);
  press(IDC_QUICK_CHAT);
  EXPECT_FALSE(quick.IsWindowVisible());

  // Membership page: the inner web popup, destroyed by a second opening.
  press(IDC_MEMBERSHIP);
  drain();
  ASSERT_NE(table()->GetInnerWebDlg().GetSafeHwnd(), (HWND)NULL);
  EXPECT_TRUE(table()->GetInnerWebDlg().IsWindowVisible());
  // Opening acts as a toggle: with the page already up it destroys the window instead of making a
  // second one.
  table()->OpenMembershipPage();
  EXPECT_EQ(table()->GetInnerWebDlg().GetSafeHwnd(), (HWND)NULL);
  // From the member popup's button too.
  CMemberDlg& member = table()->GetMemberDlg();
  ASSERT_NE(member.GetSafeHwnd(), (HWND)NULL);
  member.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MEMBER_OPEN, BN_CLICKED), 0);
  drain();
  EXPECT_NE(table()->GetInnerWebDlg().GetSafeHwnd(), (HWND)NULL);
  table()->OpenMembershipPage();
  // A click on the table hides the member popup.
  member.ShowWindow(SW_SHOW);
  // A point near the top left corner; what matters is that the pane gets a click, not what lies
  // under it.
  table()->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
  EXPECT_FALSE(member.IsWindowVisible());

  // Exchange mall: the button comes with the server's notice; the popup toggles.
  handler().DispatchNotify(GN_SHOW_TABLE_BUTTON, nullptr, 0);
  EXPECT_TRUE(table()->GetDlgItem(IDC_EXCHANGE)->IsWindowVisible());
  press(IDC_EXCHANGE);
  drain();
  // The pointer is fetched again for each check, because it is null while the popup is closed and
  // an older one would not stay valid.
  ASSERT_NE(table()->GetExchangeDlg(), nullptr);
  EXPECT_TRUE(table()->GetExchangeDlg()->IsWindowVisible());
  ASSERT_TRUE(dt::window_pixels(table()->GetExchangeDlg()->GetSafeHwnd(), &shown));
  dt::write_png(shown, png("vrak-table-exchange.png"));
  press(IDC_EXCHANGE);
  EXPECT_EQ(table()->GetExchangeDlg(), nullptr);
  table()->GetDlgItem(IDC_EXCHANGE)->ShowWindow(SW_HIDE);

  // The roll bar is made hidden with the pane.
  EXPECT_NE(table()->GetRollBarDlg().GetSafeHwnd(), (HWND)NULL);
  EXPECT_FALSE(table()->GetRollBarDlg().IsWindowVisible());
}

}  // namespace
