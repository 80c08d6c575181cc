// The program's own script, res/vrak.rc, compiled by the build: what the client looks up is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DialogControls.h"
#include "res/resource.h"
#include "win/kernel.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes resource(LPCSTR name, LPCSTR type)
{
  HRSRC found = FindResource(NULL, name, type);
  if (!found)
    return {};
  const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(NULL, found)));
  return Bytes(p, p + SizeofResource(NULL, found));
}

Bytes source_file(const std::string& path)
{
  std::ifstream in(std::string(VRAK_SOURCE_DIR) + "/" + path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint16_t r16(const Bytes& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }

TEST(ProgramResources, HoldEverySoundAsItsFile)
{
  const int sounds[] = {2000, 2005, 29000, 29001, 29002, 29003, 29010, 29012, 29013, 29014, 29015};
  for (int id : sounds) {
    SCOPED_TRACE(id);
    Bytes wav = source_file("res/sounds/" + std::to_string(id) + ".wav");
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(resource(MAKEINTRESOURCE(id), "sound"), wav);
  }
}

TEST(ProgramResources, HoldTheBitmapsWithoutTheirFileHeaders)
{
  const std::pair<int, const char*> bitmaps[] = {{IDB_CLOCK_DIGITS, "clock_digits.bmp"},
                                                 {IDB_DEFAULT_PORTRAIT, "default_portrait.bmp"},
                                                 {IDB_PROTECT_PWD, "protect_pwd.bmp"}};
  for (const auto& [id, file] : bitmaps) {
    SCOPED_TRACE(file);
    Bytes bmp = source_file(std::string("res/bitmaps/") + file);
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(resource(MAKEINTRESOURCE(id), RT_BITMAP), Bytes(bmp.begin() + 14, bmp.end()));
  }
  // The clock's strip: 143 x 23 pixels.
  Bytes clock = resource(MAKEINTRESOURCE(160), RT_BITMAP);
  EXPECT_EQ(r16(clock, 4), 143);
  EXPECT_EQ(r16(clock, 8), 23);
}

TEST(ProgramResources, HoldEveryIconGroupWithItsImages)
{
  const std::pair<int, int> icons[] = {{IDR_MAINFRAME, 3}, {IDI_DEFAULT_PORTRAIT, 2}, {IDI_FACE_BUTTON, 1}};
  for (const auto& [id, images] : icons) {
    SCOPED_TRACE(id);
    Bytes group = resource(MAKEINTRESOURCE(id), RT_GROUP_ICON);
    ASSERT_EQ(group.size(), 6u + 14u * images);
    EXPECT_EQ(r16(group, 4), images);
    for (int i = 0; i < images; ++i) {
      uint16_t image_id = r16(group, 6 + 14 * size_t(i) + 12);
      Bytes image = resource(MAKEINTRESOURCE(image_id), RT_ICON);
      EXPECT_EQ(image.size(), group.at(6 + 14 * size_t(i) + 8) | group.at(6 + 14 * size_t(i) + 9) << 8);
    }
  }
}

TEST(ProgramResources, HoldTheDialogTemplatesTheCodeCreates)
{
  const int dialogs[] = {IDD_ADVERT_BET,   IDD_TABLE_VIEW,   IDD_DIALOG_BAR,   IDD_GAME_COMM,  IDD_GAME_MSGBOX,
                         IDD_PLAYER_VIEW,  IDD_GAME_SET,     IDD_PLAYER_INFO,  IDD_CHAT_VIEW,  IDD_PLAYER_ASK,
                         IDD_SAFEBOX_SAVE, IDD_SAFEBOX_TAKE, IDD_PROTECT_PWD,  IDD_INNER_WEB,  IDD_ROLL_BAR,
                         IDD_MEMBER,       IDD_REQ_EXIT,     IDD_OPERATE_VIEW, IDD_CHAT_VIEW2, IDD_RESULT,
                         IDD_QUICK_CHAT,   IDD_DAILY_SILVER, IDD_EXCH_ACT};
  for (int id : dialogs) {
    SCOPED_TRACE(id);
    Bytes d = resource(MAKEINTRESOURCE(id), RT_DIALOG);
    ASSERT_GE(d.size(), 26u);
    EXPECT_EQ(r16(d, 0), 1);
    EXPECT_EQ(r16(d, 2), 0xFFFF);
  }
  // The keypad is left out, so the take dialog uses the challenge-result dialog.
  EXPECT_EQ(FindResource(NULL, MAKEINTRESOURCE(IDD_KEYPAD), RT_DIALOG), nullptr);

  // The wait dialog as its code expects it: 207 x 45 units, 9-point 宋体, two statics.
  Bytes wait = resource(MAKEINTRESOURCE(IDD_GAME_COMM), RT_DIALOG);
  EXPECT_EQ(r16(wait, 16), 2);
  EXPECT_EQ(r16(wait, 22), 207);
  EXPECT_EQ(r16(wait, 24), 45);
  EXPECT_EQ(r16(wait, 32), 9);  // after no menu, no class, no caption
  EXPECT_EQ(r16(wait, 38), u'宋');
  // The settings dialog's caption.
  Bytes set = resource(MAKEINTRESOURCE(IDD_GAME_SET), RT_DIALOG);
  EXPECT_EQ(r16(set, 16), 7);
  EXPECT_EQ(r16(set, 30), u'设');
  EXPECT_EQ(r16(set, 32), u'置');
  EXPECT_EQ(r16(set, 34), 0);
}

// The style of control `id` in an extended template, 0 when it has none.
uint32_t control_style(const Bytes& d, uint32_t id)
{
  for (auto [control, style] : testutil::control_styles(d))
    if (control == id)
      return style;
  return 0;
}

TEST(ProgramResources, GiveTheControlsTheStylesTheirCodeExpects)
{
  // The safe boxes' amount combos are drop-downs with an edit field, not drop-down lists.
  for (int dialog : {IDD_SAFEBOX_SAVE, IDD_SAFEBOX_TAKE}) {
    uint32_t combo = control_style(resource(MAKEINTRESOURCE(dialog), RT_DIALOG),
                                   dialog == IDD_SAFEBOX_SAVE ? IDC_SAVE_AMOUNT : IDC_TAKE_AMOUNT);
    EXPECT_EQ(combo & 0x3, 0x2u) << dialog;  // CBS_DROPDOWN
    EXPECT_EQ(combo & 0x50000000, 0x50000000u);
  }
  // The answer field of the protection dialog keeps its border and tab stop.
  EXPECT_EQ(control_style(resource(MAKEINTRESOURCE(IDD_PROTECT_PWD), RT_DIALOG), IDC_PWD_ANSWER) & 0x00810000,
            0x00810000u);
  // The table pane's four per-seat buttons: hidden push buttons.
  Bytes table = resource(MAKEINTRESOURCE(IDD_TABLE_VIEW), RT_DIALOG);
  for (uint32_t id : {IDC_SEAT_BUTTON_0, IDC_SEAT_BUTTON_1, IDC_SEAT_BUTTON_2, IDC_SEAT_BUTTON_3}) {
    uint32_t style = control_style(table, id);
    EXPECT_EQ(style & 0xF000000F, 0x40000000u) << id;  // WS_CHILD, BS_PUSHBUTTON, not WS_VISIBLE
  }
  EXPECT_EQ(IDC_SEAT_BUTTON_0, 1101);
  EXPECT_EQ(IDC_SEAT_BUTTON_3, 1104);
}

TEST(ProgramResources, HoldTheTwoPopupMenus)
{
  Bytes user = resource(MAKEINTRESOURCE(IDR_USER_MENU), RT_MENU);
  ASSERT_GT(user.size(), 8u);
  EXPECT_EQ(r16(user, 4), 0x0090);  // one popup, the last top-level item
  Bytes skin = resource(MAKEINTRESOURCE(IDR_SKIN_MENU), RT_MENU);
  // header, POPUP|END "皮肤", item END ID_SKIN_MORE "更多皮肤..."
  ASSERT_EQ(skin.size(), 4u + 2 + 6 + 2 + 2 + 2 * 8);
  EXPECT_EQ(r16(skin, 12), 0x0080);
  EXPECT_EQ(r16(skin, 14), ID_SKIN_MORE);
}

}  // namespace
