// The main frame, the notification handler and the table pane base in process, on the headless
// display: the handler's routing code by code, the relay's connection filter, the lost
// connection's box, the idle box, skin choices, the dialog bar's heights, the notice download
// and the table pane's clock, idle timer, cursor and background.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "afx/afxwin.h"
#include "framework/CGameChatView.h"
#include "framework/CGameCommDlg.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameNotifyHandler.h"
#include "framework/CGamePlayerView.h"
#include "framework/CGameSkin.h"
#include "framework/CGameTableView.h"
#include "framework/CountdownBoxPlayer.h"
#include "framework/app/TestApp.h"
#include "framework/app/TestFolders.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/NotifyBodies.h"
#include "net/OskMessage.h"
#include "plat/display_test.h"
#include "platform/browser/LocalHttpServer.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/skinpp.h"

// Runs a frame window, its notification handler and its panes on the test's own thread, with one
// application object shared by all tests. Notifications go in either straight through Dispatch or
// as posted messages through PostNotify, and the posted ones, like boxes and timers, take effect
// once the queue is pumped. The recording panes write into one shared log, so a test can compare
// the order of calls across panes as well as the resulting lines, rows and seat records. SetUp
// resets most of the shared application state; a test that changes something else has to put it
// back itself.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;

namespace {

// A failed read gives 0xFFFFFFFF. RGB leaves the top byte 0, so that value equals no expected
// colour and the comparison fails.
COLORREF pixel(HWND hwnd, int x, int y)
{
  dt::Pixels shown;
  return dt::window_pixels(hwnd, &shown) ? shown.at(x, y) : COLORREF(-1);
}

// The pictures are for a person to look at; no test reads them back, and a window that cannot be
// read writes no file.
void save_png(HWND hwnd, const std::string& path)
{
  dt::Pixels shown;
  if (dt::window_pixels(hwnd, &shown))
    dt::write_png(shown, path);
}

const BYTE* TestKey()
{
  // Static, so the returned pointer stays valid after the call, while the application's
  // constructor hands it on to the connection.
  static BYTE key[VRAK_SERVER_KEY_BYTES];
  LoadServerKey(key);
  return key;
}

// A handler that notes every code it was given before the framework's routing.
class RecordingHandler : public CGameNotifyHandler {
public:
  BOOL DispatchNotify(int nCode, const void* pData, int nLength) override
  {
    // Noted before the base decides, so the list also holds codes the base refuses. The relay
    // tests read it to tell a message dropped by the frame from one that got as far as the
    // handler.
    codes.push_back(nCode);
    return CGameNotifyHandler::DispatchNotify(nCode, pData, nLength);
  }
  std::vector<int> codes;
};

class FrameApp : public testutil::TestApp {
public:
  FrameApp() : m_connection(TestKey(), 128, 0, 0) {}
  CGameNotifyHandler* GetNotifyHandler() override { return &handler; }
  // The connection object exists throughout; clearing bConnection just hides it, which is how the
  // tests stand for having no server.
  CGameConnection* GetConnection() override { return bConnection ? &m_connection : nullptr; }
  CGameSkin* GetSkin() override { return &skin; }
  int GetPlayerRowCount() override { return nRows; }
  // Sounds are listed instead of played, so a test can compare exactly which ones were asked for.
  void PlaySoundById(UINT nSoundId, DWORD) override { sounds.push_back(int(nSoundId)); }
  void SetSmallScreen(BOOL bSmall) { m_bSmallScreen = bSmall; }
  void SetRoomFlags2(int nFlags) { m_enterInfo.nRoomFlags2 = nFlags; }
  void SetLookOn(BOOL bLookOn) { m_nLookOn = bLookOn; }
  void SetSeat(int nTable, int nChair)
  {
    m_nTableNo = nTable;
    m_nChairNo = nChair;
  }
  void SetUserId(int nUserID) { m_nUserID = nUserID; }
  // The handle is narrowed to int, in the same way as in the quit block the tests build, so the
  // two compare equal.
  void SetHallWnd(HWND hWnd) { m_nHallWnd = int(intptr_t(hWnd)); }
  using CGameApp::m_szRoomName;

  RecordingHandler handler;
  CGameSkin skin;
  BOOL bConnection = TRUE;
  int nRows = 0;
  std::vector<int> sounds;
  CGameConnection m_connection;
};

FrameApp& app()
{
  // Created on first use and not deleted, so no destructor runs while the process ends. Every test
  // gets the same object, with whatever an earlier test left in it.
  static FrameApp* a = new FrameApp;
  return *a;
}

// What the panes were told, in order, across the three of them.
std::string& pane_log()
{
  // Shared by the three panes and not emptied by SetUp: a test clears it right before the step it
  // wants to watch.
  static std::string log;
  return log;
}

void note_pane(const std::string& what) { pane_log() += (pane_log().empty() ? "" : ", ") + what; }

// The table pane's hooks write what they were told.
class RecordingTable : public CGameTableView {
public:
  RecordingTable() : CGameTableView(IDD_TABLE_VIEW) {}
  // An MFC view deletes itself here by default. These panes are fixture members or locals, so that
  // would free memory that was not allocated with new.
  void PostNcDestroy() override {}
  // Unlike the chat and player panes, this one does not call its base in the hooks, so a table
  // call in the log means that the hook was reached and nothing more.
  void OnPlayerEnterTable(const UserRecord* r) override { Note("enter " + std::to_string(r->nUserID)); }
  void OnPlayerLeaveTable(const UserRecord* r) override { Note("leave " + std::to_string(r->nUserID)); }
  void OnRandomSeat() override { Note("random seat"); }
  void OnTableChanged(const void*, int) override { Note("table changed"); }
  void OnMemberSkill(const void*, int) override { Note("skill"); }
  void OnSilverChange(const void*, int) override { Note("silver"); }
  void OnNamesChanged() override { Note("names"); }
  void OnTableEvent(const void*, int) override { Note("event"); }
  void OnNewClothes(const void*, int) override { Note("clothes"); }
  void OnMemberChange(const void*, int) override { Note("member"); }
  void OnLotteryState(const void*, int) override { Note("lottery"); }
  void OnLotteryState2(const void*, int) override { Note("lottery2"); }
  void OnLotteryWin(const void*, int) override { Note("lottery win"); }
  void OnLotteryBroadcast(const void*, int) override { Note("lottery broadcast"); }
  void OnServerText(const void*, int) override { Note("server text"); }
  void ClearTable() override { Note("clear"); }
  // The pane's own list has the bare text and the shared log has it with a prefix: a cleared table
  // gives "clear" here and "table clear" there.
  void Note(const std::string& what)
  {
    calls += (calls.empty() ? "" : ", ") + what;
    note_pane("table " + what);
  }
  std::string calls;
};

// The chat and player panes note each operation the handler or the frame calls (not the ones a
// pane calls on itself) and then do their own work.
#define NOTED(pane, Base, name, params, args)                                                                          \
  void name params override                                                                                            \
  {                                                                                                                    \
    if (depth++ == 0)                                                                                                  \
      note_pane(pane " " #name);                                                                                       \
    Base::name args;                                                                                                   \
    depth--;                                                                                                           \
  }
// NOTED raises depth before it runs the base operation, so an operation the pane reaches on itself
// meanwhile finds depth above 0 and is not logged. This short form is for the operations that take
// a data pointer and a length.
#define NOTED_DATA(pane, Base, name) NOTED(pane, Base, name, (const void* p, int n), (p, n))

class RecordingChat : public CGameChatView {
public:
  RecordingChat() : CGameChatView(IDD_CHAT_VIEW) { m_nChatBoxId = IDC_CHAT_BOX; }
  // The pane is held by a unique_ptr, which does the deleting; a view that deleted itself here
  // would be freed twice.
  void PostNcDestroy() override {}
  NOTED("chat", CGameChatView, ShowNotifyText, (LPCTSTR t), (t))
  NOTED("chat", CGameChatView, OnLookerOnEnter, (const UserRecord* r), (r))
  NOTED("chat", CGameChatView, OnLookerOnLeave, (const UserRecord* r), (r))
  NOTED("chat", CGameChatView, OnPlayerEnterTable, (const UserRecord* r), (r))
  NOTED("chat", CGameChatView, OnPlayerLeaveTable, (const UserRecord* r), (r))
  NOTED("chat", CGameChatView, OnRandomSeat, (), ())
  NOTED("chat", CGameChatView, OnNamesChanged, (), ())
  NOTED_DATA("chat", CGameChatView, OnChatText)
  NOTED_DATA("chat", CGameChatView, OnRoomText)
  NOTED_DATA("chat", CGameChatView, OnSilverChange)
  NOTED_DATA("chat", CGameChatView, OnRechargeResult)
  NOTED_DATA("chat", CGameChatView, OnGameResult)
  NOTED_DATA("chat", CGameChatView, OnTableChanged)
  NOTED_DATA("chat", CGameChatView, OnCallPlayer)
  NOTED_DATA("chat", CGameChatView, OnMemberSkill)
  NOTED_DATA("chat", CGameChatView, OnNewClothes)
  NOTED_DATA("chat", CGameChatView, OnMemberChange)
  NOTED_DATA("chat", CGameChatView, OnLotteryState)
  NOTED_DATA("chat", CGameChatView, OnLotteryState2)
  NOTED_DATA("chat", CGameChatView, OnLotteryWin)
  NOTED_DATA("chat", CGameChatView, OnLotteryBroadcast)
  NOTED_DATA("chat", CGameChatView, OnServerText)
  // The lines appended, each followed by a bar.
  std::string lines;

protected:
  afx_msg LRESULT OnAppendSeen(WPARAM wParam, LPARAM lParam)
  {
    // The text is copied before the base handler gets the message, so the record does not depend
    // on what that handler does with the pointer. A null pointer counts as an empty line and still
    // adds its bar.
    lines += std::string(wParam ? reinterpret_cast<const char*>(wParam) : "") + "|";
    return CGameChatView::OnChatAppend(wParam, lParam);
  }
  DECLARE_MESSAGE_MAP()
  int depth = 0;
};

// The derived map is searched before the base map, so OnAppendSeen gets the message first and has
// to call OnChatAppend itself for the line to appear in the box.
BEGIN_MESSAGE_MAP(RecordingChat, CGameChatView)
  ON_MESSAGE(WM_GAME_CHAT_APPEND, OnAppendSeen)
END_MESSAGE_MAP()

class RecordingPlayers : public CGamePlayerView {
public:
  RecordingPlayers() : CGamePlayerView(IDD_PLAYER_VIEW) {}
  // Held by a unique_ptr like the chat pane, so it must not delete itself.
  void PostNcDestroy() override {}
  NOTED("players", CGamePlayerView, AddLookerOn, (UserRecord * r), (r))
  NOTED("players", CGamePlayerView, RemoveUser, (UserRecord * r), (r))
  NOTED("players", CGamePlayerView, AddUser, (const UserRecord* r), (r))
  NOTED("players", CGamePlayerView, RemovePlayerRow, (const UserRecord* r), (r))
  NOTED("players", CGamePlayerView, OnRandomSeat, (), ())
  NOTED_DATA("players", CGamePlayerView, OnGameEnd)
  NOTED_DATA("players", CGamePlayerView, OnScores)
  NOTED_DATA("players", CGamePlayerView, OnTableChanged)
  NOTED_DATA("players", CGamePlayerView, OnSilverChange)
  NOTED_DATA("players", CGamePlayerView, OnAssetGain)
  NOTED_DATA("players", CGamePlayerView, OnGameResult)
  NOTED_DATA("players", CGamePlayerView, OnAssetSet)
  NOTED_DATA("players", CGamePlayerView, OnNewClothes)
  NOTED_DATA("players", CGamePlayerView, OnMemberChange)
  NOTED_DATA("players", CGamePlayerView, OnLotteryState)
  NOTED_DATA("players", CGamePlayerView, OnLotteryState2)
  NOTED_DATA("players", CGamePlayerView, OnLotteryWin)
  NOTED_DATA("players", CGamePlayerView, OnLotteryBroadcast)
  NOTED_DATA("players", CGamePlayerView, OnServerText)
  // Each row as name, score and silver, followed by a bar.
  std::string rows()
  {
    // Cells are looked up by their column headings, so the columns must have been set up. User
    // 1001 with score 0 and silver 4321 reads "user1001 0 4321|".
    std::string all;
    for (int i = 0; i < GetList().GetItemCount(); i++)
      all += std::string((LPCTSTR)GetCell(i, "用户名")) + " " + (LPCTSTR)GetCell(i, "积分") + " " +
             (LPCTSTR)GetCell(i, "银子") + "|";
    return all;
  }

private:
  // Each pane has its own counter, so a call that starts in the chat pane and ends up here is
  // still logged.
  int depth = 0;
};

class TestFrame : public CGameFrameWnd {
public:
  // The three getters answer whatever the test has put into the pointers, null included, which is
  // how a frame without a chat or player pane is made.
  CGameTableView* GetTableView() override { return pTable; }
  CGameChatView* GetChatView() override { return pChat; }
  CGamePlayerView* GetPlayerView() override { return pPlayers; }
  void OnSkinApplied() override { skinsApplied++; }
  BOOL ConfirmExit() override
  {
    confirmAsked++;
    // Without bRealConfirm the answer is yes at once and no box opens. The real one waits for a
    // button, and a test that closes the window would hang in it.
    return bRealConfirm ? CGameFrameWnd::ConfirmExit() : TRUE;
  }
  // The frame only refers to the panes; the fixture owns them and may replace them in NewFrame.
  CGameTableView* pTable = nullptr;
  CGameChatView* pChat = nullptr;
  CGamePlayerView* pPlayers = nullptr;
  BOOL bRealConfirm = FALSE;
  int skinsApplied = 0;
  int confirmAsked = 0;
};

void pump_for(int ms)
{
  // The queue is emptied at least once, even for 0. With 20 the loop runs five times, at 0, 5, 10,
  // 15 and 20, sleeping 5 ms after each pass, so the time is a lower bound.
  for (int waited = 0; waited <= ms; waited += 5) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // A quit message left by a closing window is swallowed, so it cannot end the pumping early.
      // A test that wants to see the quit needs its own loop.
      if (msg.message == WM_QUIT)
        continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
}

// The texts of the countdown boxes this thread shows.
std::vector<std::string> box_texts()
{
  // Collected through the LPARAM, because a lambda with captures cannot be passed as the
  // enumeration callback.
  std::vector<std::string> texts;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        char text[512] = {};
        HWND item = ::GetDlgItem(hwnd, IDC_MSG_TEXT);
        // A box is recognised by its text control. A length of 0 is accepted on purpose: the
        // session end box has an empty message and must still be counted.
        if (item && ::IsWindowVisible(hwnd) && ::GetWindowTextA(item, text, sizeof text) >= 0)
          reinterpret_cast<std::vector<std::string>*>(lParam)->push_back(text);
        // TRUE keeps the enumeration going, so the result holds every box; tests check its size to
        // catch a second one.
        return TRUE;
      },
      LPARAM(&texts));
  return texts;
}

HWND first_box() { return testutil::FindCountdownBox(::GetCurrentThreadId()); }

// Closes the boxes; the close each asks of the main window is taken back.
void close_boxes()
{
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM) -> BOOL {
        // DestroyWindow does not press a button, so the box goes without the answer a user would
        // have given.
        if (::GetDlgItem(hwnd, IDC_MSG_TEXT))
          ::DestroyWindow(hwnd);
        return TRUE;
      },
      0);
  MSG msg;
  // The range from WM_CLOSE to WM_CLOSE leaves timers and posted notifications in the queue. What
  // is taken out is not dispatched, so the frame stays open for the next case.
  while (::PeekMessageA(&msg, NULL, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
  }
}

// Copies the record as it lies in memory, padding included, so it suits plain data only. A struct
// of a head followed by an entry becomes one continuous body this way.
template <typename T>
std::vector<BYTE> bytes_of(const T& record)
{
  const BYTE* p = reinterpret_cast<const BYTE*>(&record);
  return std::vector<BYTE>(p, p + sizeof(T));
}

class FrameFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    app();
    // Table and chair numbers count from 0 here, while most chat lines show the table plus one:
    // table 7 appears as 第8桌.
    app().SetSeat(7, 1);
    app().SetLookOn(FALSE);
    app().SetRoomFlags2(0);
    app().playing = FALSE;
    app().bConnection = TRUE;
    app().sounds.clear();
    app().handler.codes.clear();
    // Seats and lookers-on live in the shared application, so records from an earlier test would
    // otherwise show up as extra rows or as known users.
    std::memset(app().m_seats, 0, sizeof app().m_seats);
    std::memset(app().m_lookOns, 0, sizeof app().m_lookOns);
    app().m_seats[1] = testutil::MakeUser(1001, 1);
    app().m_seats[1].nTableNo = 7;
    // The hall window is this test's own, so the hall watch stays quiet.
    ASSERT_TRUE(m_hall.CreateEx(0, AfxRegisterWndClass(0), "hall", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    // Set before the frame is made, so the frame does not meet the handle of an earlier test's
    // window, which is already destroyed.
    app().SetHallWnd(m_hall.m_hWnd);
    ASSERT_TRUE(NewFrame());
  }
  // Separate from SetUp because one test needs a second frame after the first has closed.
  // Assigning the new panes then deletes the old ones, whose windows went with their frame.
  bool NewFrame()
  {
    // An MFC frame window deletes itself when its window is destroyed, so nothing here deletes it
    // and the pointer is stale after a close.
    frame = new TestFrame;
    // Given before Create, so the frame can already answer its table pane while its window is
    // being made. The pane has no window of its own until a test creates one.
    frame->pTable = &table;
    if (!frame->Create(NULL, "新手房", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)))
      return false;
    m_frameWnd = frame->m_hWnd;
    app().m_pMainWnd = frame;
    // Real chat and player panes on the right, as the game's frame has them.
    chat = std::make_unique<RecordingChat>();
    players = std::make_unique<RecordingPlayers>();
    if (!players->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(480, 0, 780, 260), frame, 102) ||
        !chat->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(480, 260, 780, 560), frame, 101))
      return false;
    // The panes are created directly and not through a document template, so the initial update
    // that MFC would trigger is called by hand.
    players->OnInitialUpdate();
    // The size is sent by hand to lay out the controls before the columns are set up; 300 by 260
    // is what the rectangle from 480 to 780 and 0 to 260 gives.
    players->SendMessage(WM_SIZE, 0, MAKELPARAM(300, 260));
    players->SetupColumns();
    chat->OnInitialUpdate();
    chat->SendMessage(WM_SIZE, 0, MAKELPARAM(300, 300));
    // The frame learns of the panes only once they are fully set up, so no notification can reach
    // one that is half made.
    frame->pChat = chat.get();
    frame->pPlayers = players.get();
    return true;
  }
  void TearDown() override
  {
    // Boxes go first, together with the close messages they have queued for the main window.
    close_boxes();
    // Several tests close the frame themselves and the object is then gone, so the saved handle is
    // asked and not the pointer.
    if (::IsWindow(m_frameWnd))
      ::DestroyWindow(m_frameWnd);
    app().m_pMainWnd = nullptr;
    m_hall.DestroyWindow();
    // Handles what the closing windows have left in the queue, so that it does not run in the
    // middle of the next test.
    pump_for(10);
  }
  BOOL Dispatch(int nCode, const std::vector<BYTE>& body)
  {
    // Goes straight to the handler, past the frame's connection check. An empty body is passed as
    // a null pointer with length 0.
    return app().handler.DispatchNotify(nCode, body.empty() ? nullptr : body.data(), int(body.size()));
  }
  // Posts a server message as the communication thread does.
  void PostNotify(int nConnectionId, int nCode, const std::vector<BYTE>& body)
  {
    // Nothing here deletes the route or the message after posting: both pass to the receiver along
    // with the window message, so they must be on the heap.
    auto* route = new OskRoute{};
    route->nConnectionId = nConnectionId;
    auto* message = new OskMessage{};
    // The second header word carries the notification code; the others stay 0.
    message->nHeader[1] = nCode;
    message->nDataLength = int(body.size());
    // The body is a separate block from malloc, so whoever releases it has to use free and not
    // delete.
    message->pData = body.empty() ? nullptr : static_cast<BYTE*>(malloc(body.size()));
    if (message->pData)
      std::memcpy(message->pData, body.data(), body.size());
    // ASSERT returns from this helper only; the calling test carries on and fails later for want
    // of the message.
    ASSERT_TRUE(frame->PostMessage(WM_GAME_SERVER_NOTIFY, WPARAM(route), LPARAM(message)));
  }

  CWnd m_hall;
  TestFrame* frame = nullptr;
  // A copy of the handle that can still be tested with IsWindow after the frame object has deleted
  // itself.
  HWND m_frameWnd = NULL;
  RecordingTable table;
  std::unique_ptr<RecordingChat> chat;
  std::unique_ptr<RecordingPlayers> players;
};

PlayerInfo player(int id, int chair)
{
  PlayerInfo p{};
  p.nUserID = id;
  p.nChair = chair;
  p.nTableNo = 7;
  p.nPortrait = 3;
  // Names from notifications start with 玩家, those from MakeUser with user. A row that turns from
  // user1001 into 玩家1001 therefore shows that the record was replaced.
  snprintf(p.szName, sizeof p.szName, "玩家%d", id);
  return p;
}

// ---- The handler's routing ------------------------------------------------------------------

// A notification body built at offsets.
std::vector<BYTE> body_of(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words,
                          std::initializer_list<std::pair<size_t, const char*>> texts = {})
{
  // The vector starts out all zero and texts are copied without their terminator, so a text has to
  // end before the body does. At offset 48 of a 64-byte body that leaves room for 15 bytes and the
  // closing zero.
  std::vector<BYTE> b(size);
  for (auto [at, v] : words)
    std::memcpy(&b[at], &v, 4);
  for (auto [at, t] : texts)
    std::memcpy(&b[at], t, std::strlen(t));
  return b;
}

// Each case states what one notification must cause: the pane calls in order, the chat lines, the
// list's rows and, where given, the records. Refused notifications expect empty calls and
// unchanged rows.
TEST_F(FrameFixture, EachCodeReachesItsHandlerAndThePanesInOrderWithTheLinesAndRowsTheyMake)
{
  PlayerLeftNotify left{};
  left.nUserID = 1001;
  left.nChair = 1;
  left.nTableNo = 7;
  PlayerLeftNotify leftOtherTable = left;
  // Differs from the valid leave in the table alone, so an ignored message can have no other
  // cause.
  leftOtherTable.nTableNo = 8;
  SilverChangedNotify silver{1001, 1, SILVER_CHANGE_TAKE, 300, 4321, 0, 0, 0};
  SilverChangedNotify silverEmpty = silver;
  // Chair 3 has no player in the test's records, although the user number is that of a seated one.
  silverEmpty.nChair = 3;
  SilverChangedNotify silverNoMarker = silver;
  silverNoMarker.nKind = 0;
  // One entry follows the head directly, as its count of 1 says. The entry sets score 77 and
  // silver 5000, the two numbers the expected row shows.
  struct {
    ScoresNotifyHead head{1, {}};
    ScoreEntry entry{1001, 0, 77, 5000, 3, "高手"};
  } scores;
  UserChangeNotify clothes{1001, 1, 9, 0};
  UserChangeNotify member{1001, 1, 1, 0};
  // Eight entries, one per seat position. Only the second is filled in, so seat 1 is renamed, and
  // the body keeps its full length, which the case with 100 bytes does not.
  std::vector<BYTE> names(8 * sizeof(NameEntry));
  NameEntry renamed{1001, "新名字"};
  std::memcpy(names.data() + sizeof renamed, &renamed, sizeof renamed);  // seat 1
  std::vector<BYTE> shortPlayer = bytes_of(player(2002, 2));
  // Shorter than a PlayerInfo: the handler has to refuse it before it reads a name or a chair from
  // it.
  shortPlayer.resize(100);
  struct {
    RandomSeatNotifyHead head{};
    PlayerInfo seat = player(1001, 1);
  } randomSeat;
  // The head and the player's record agree on table, chair and user. The record brings the name
  // 玩家1001, which then replaces user1001 in the list.
  randomSeat.head.nTableNo = 7;
  randomSeat.head.nCount = 1;
  randomSeat.head.nUserIDs[0] = 1001;
  struct {
    TableChangedNotifyHead head{};
    PlayerInfo seat = player(1001, 1);
  } tableChanged;
  tableChanged.head.nUserID = 1001;
  tableChanged.head.nTableNo = 7;
  tableChanged.head.nChair = 1;
  tableChanged.head.nCount = 1;
  AssetNotify gain{};
  gain.nUserID = 1001;
  gain.nKind = 2;  // into the game
  // Taken from the application, since the case is about an asset that belongs to the running game.
  gain.nGameID = app().GetGameId();
  // The new total and the gain are separate: the chat line reports 100 gained and 600 held, and
  // the row shows the total.
  gain.nValue = 600;
  gain.nGained = 100;
  gain.nGainChair = 1;
  gain.nSetChair = 1;
  AssetNotify set = gain;
  // With nWhich left at 0 the value lands in the silver column; with 1 it lands in the score
  // column, giving the row "user1001 88 0".
  set.nWhich = 1;
  set.nValue = 88;
  // User, table, chair and score. Unlike the seat lines, this result line prints the table number
  // as sent, so table 7 stays 7.
  GameResultNotify result{1001, 7, 1, 12};
  // The game result line quotes the room's name, so the expected text needs a fixed one.
  snprintf(app().m_szRoomName, sizeof app().m_szRoomName, "新手房");

  // The playing flag is part of the case because seat changes are ignored during a game. A null
  // records function means that the case checks no seat record.
  struct Case {
    const char* name;
    int code;
    std::vector<BYTE> body;
    BOOL playing;
    const char* calls;  // the panes' operations, in order
    const char* lines;  // the chat pane's lines, each followed by a bar
    const char* rows;   // the player list: name, score and silver of each row
    std::function<bool()> records;
  } cases[] = {
      {"a player sits down", GN_PLAYER_ENTERED, bytes_of(player(2002, 2)), FALSE,
       "chat OnPlayerEnterTable, players AddUser, table enter 2002", " <c=255>玩家2002进入第8桌 \r\n|",
       "user1001 0 0|玩家2002 0 0|user3001 0 0|",
       [] { return app().m_seats[2].nUserID == 2002 && std::string(app().m_seats[2].szName) == "玩家2002"; }},
      {"no seat changes during a game", GN_PLAYER_ENTERED, bytes_of(player(2002, 2)), TRUE, "", "",
       "user1001 0 0|user3001 0 0|", [] { return app().m_seats[2].nUserID == 0; }},
      {"a chair outside the table", GN_PLAYER_ENTERED, bytes_of(player(2002, 4)), FALSE, "", "",
       "user1001 0 0|user3001 0 0|", [] { return app().m_seats[4].nUserID == 0; }},
      {"a record cut short", GN_PLAYER_ENTERED, shortPlayer, FALSE, "", "", "user1001 0 0|user3001 0 0|",
       [] { return app().m_seats[2].nUserID == 0; }},
      {"a player leaves", GN_PLAYER_LEFT, bytes_of(left), FALSE,
       "chat OnPlayerLeaveTable, players RemovePlayerRow, table leave 1001", " <c=255>您离开第8桌 \r\n|",
       "user3001 0 0|", [] { return app().m_seats[1].nUserID == 0; }},
      {"a leave of another table", GN_PLAYER_LEFT, bytes_of(leftOtherTable), FALSE, "", "",
       "user1001 0 0|user3001 0 0|", [] { return app().m_seats[1].nUserID == 1001; }},
      {"a leave during a game", GN_PLAYER_LEFT, bytes_of(left), TRUE, "", "", "user1001 0 0|user3001 0 0|",
       [] { return app().m_seats[1].nUserID == 1001; }},
      {"a looker-on leaves", GN_LOOKON_LEFT, bytes_of(LookOnLeftNotify{3001, 1, 7, 0}), FALSE,
       "chat OnLookerOnLeave, players RemoveUser", " <c=2906200>user3001退出旁观 \r\n|", "user1001 0 0|",
       [] { return app().m_lookOns[0].nUserID == 0; }},
      {"a looker-on who is not here", GN_LOOKON_LEFT, bytes_of(LookOnLeftNotify{3999, 1, 7, 0}), FALSE, "", "",
       "user1001 0 0|user3001 0 0|", nullptr},
      {"a seated player said to leave as a looker-on", GN_LOOKON_LEFT, bytes_of(LookOnLeftNotify{1001, 1, 7, 0}), FALSE,
       "", "", "user1001 0 0|user3001 0 0|", [] { return app().m_seats[1].nUserID == 1001; }},
      {"a chat line", GN_CHAT, body_of(64, {{0, 1001}}, {{48, "大家好"}}), FALSE, "chat OnChatText",
       " user1001说：<c=8421440>大家好\r\n|", "user1001 0 0|user3001 0 0|", nullptr},
      {"a chat line of a stranger", GN_CHAT, body_of(64, {{0, 9999}}, {{48, "大家好"}}), FALSE, "chat OnChatText", "",
       "user1001 0 0|user3001 0 0|", nullptr},
      {"the own room line", GN_ROOM_TEXT, body_of(64, {{0, 1001}, {8, 8}}, {{36, "你好"}}), FALSE, "chat OnRoomText",
       " 我说：你好|", "user1001 0 0|user3001 0 0|", nullptr},
      {"a call", GN_CALL_PLAYER, body_of(40, {{0, 1001}, {16, 3001}}), FALSE, "chat OnCallPlayer",
       " user1001呼叫 <c=32768>user3001\r\n|", "user1001 0 0|user3001 0 0|", nullptr},
      {"silver of a seated player", GN_SILVER_CHANGED, bytes_of(silver), FALSE,
       "players OnSilverChange, chat OnSilverChange, table silver",
       "【保险箱】<c=255>user1001<>从保险箱中取出<c=255>300<>两银子, 现有<c=255>4321<>两银子 \r\n|",
       "user1001 0 4321|user3001 0 0|", [] { return app().m_seats[1].nSilver == 4321; }},
      {"silver of an empty seat", GN_SILVER_CHANGED, bytes_of(silverEmpty), FALSE, "", "", "user1001 0 0|user3001 0 0|",
       nullptr},
      {"silver without its marker", GN_SILVER_CHANGED, bytes_of(silverNoMarker), FALSE, "", "",
       "user1001 0 0|user3001 0 0|", nullptr},
      {"scores", GN_SCORES, bytes_of(scores), FALSE, "players OnScores", "", "user1001 77 5000|user3001 0 0|",
       [] { return app().m_seats[1].nScore == 77 && app().m_seats[1].nSilver == 5000; }},
      {"a random seat", GN_RANDOM_SEAT, bytes_of(randomSeat), FALSE,
       "chat OnRandomSeat, players OnRandomSeat, table random seat", " <c=255>您已经被随机分配到第8桌\r\n|",
       "玩家1001 0 0|", nullptr},
      {"a table change", GN_TABLE_CHANGED, bytes_of(tableChanged), FALSE,
       "chat OnTableChanged, table table changed, players OnTableChanged", " <c=255>您已经被换到第8桌\r\n|",
       "玩家1001 0 0|", nullptr},
      {"a table change during a game", GN_TABLE_CHANGED, bytes_of(tableChanged), TRUE, "", "",
       "user1001 0 0|user3001 0 0|", nullptr},
      {"silver gained in this game", GN_ASSET_GAIN, bytes_of(gain), FALSE, "players OnAssetGain, chat OnRechargeResult",
       " <z=ov系统通知> 您得到了<c=255>100<>两银子, 现有<c=255>600<>两银子 \r\n|", "user1001 0 600|user3001 0 0|",
       nullptr},
      {"a score set", GN_ASSET_SET, bytes_of(set), FALSE, "players OnAssetSet", "", "user1001 88 0|user3001 0 0|",
       nullptr},
      {"a game result", GN_GAME_RESULT, bytes_of(result), FALSE, "players OnGameResult, chat OnGameResult",
       "<c=255>【系统】<>您刚刚进行的[新手房]游戏桌号[7]，椅子号[1],结果为：积分<c=255>12<>。 \r\n|",
       "user1001 12 0|user3001 0 0|", nullptr},
      {"new clothes", GN_CLOTHING_CHANGED, bytes_of(clothes), FALSE,
       "table clothes, players OnNewClothes, chat OnNewClothes", " <c=255>我穿上了一件新服装! \r\n|",
       "user1001 0 0|user3001 0 0|", [] { return app().m_seats[1].nClothing == 9; }},
      {"a new member", GN_MEMBER_CHANGED, bytes_of(member), FALSE,
       "table member, players OnMemberChange, chat OnMemberChange", " <c=255>我成为了会员 \r\n|",
       "user1001 0 0|user3001 0 0|", nullptr},
      {"new names", GN_NAMES_CHANGED, names, FALSE, "chat OnNamesChanged, table names", "",
       "user1001 0 0|user3001 0 0|", [] { return std::string(app().m_seats[1].szName) == "新名字"; }},
      {"names cut short", GN_NAMES_CHANGED, std::vector<BYTE>(names.begin(), names.begin() + 100), FALSE, "", "",
       "user1001 0 0|user3001 0 0|", [] { return std::string(app().m_seats[1].szName) == "user1001"; }},
      {"the game aborted", GN_GAME_ABORTED, {}, FALSE, "table clear", "", "user1001 0 0|user3001 0 0|", nullptr},
      {"a member's skill", GN_MEMBER_SKILL, std::vector<BYTE>(16), FALSE, "chat OnMemberSkill, table skill", "",
       "user1001 0 0|user3001 0 0|", nullptr},
      {"a table event", GN_TABLE_EVENT, std::vector<BYTE>(40), FALSE, "table event", "", "user1001 0 0|user3001 0 0|",
       nullptr},
      {"lottery state", GN_LOTTERY_STATE, body_of(64, {{0, 1001}, {4, 3}, {8, 5}, {12, 10}, {16, 6}, {20, 2}}), FALSE,
       "table lottery, players OnLotteryState, chat OnLotteryState",
       "myID=1001, ntfID=1001, \r\n剩余：3, 已玩：5, 10局一抽, 最大：6, 已用：2\r\n|", "user1001 0 0|user3001 0 0|",
       nullptr},
      {"lottery state 2", GN_LOTTERY_STATE2, std::vector<BYTE>(8), FALSE,
       "table lottery2, players OnLotteryState2, chat OnLotteryState2", "", "user1001 0 0|user3001 0 0|", nullptr},
      {"a lottery win", GN_LOTTERY_RESULT, std::vector<BYTE>(8), FALSE,
       "table lottery win, players OnLotteryWin, chat OnLotteryWin", "", "user1001 0 0|user3001 0 0|", nullptr},
      {"a lottery broadcast", GN_LOTTERY_BROADCAST, std::vector<BYTE>(8), FALSE,
       "table lottery broadcast, players OnLotteryBroadcast, chat OnLotteryBroadcast", "", "user1001 0 0|user3001 0 0|",
       nullptr},
      {"a server text", GN_SERVER_TEXT, body_of(40, {}, {{16, "维护通知"}}), FALSE,
       "table server text, players OnServerText, chat OnServerText", "<c=255>【系统】<>维护通知\r\n|",
       "user1001 0 0|user3001 0 0|", nullptr},
  };
  // Makes 1001 the own user, which changes the wording: the leave line then says 您 instead of a
  // name.
  app().SetUserId(1001);
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases change seats and lookers-on, so both tables are rebuilt each time and the order of the
    // cases does not matter.
    std::memset(app().m_seats, 0, sizeof app().m_seats);
    std::memset(app().m_lookOns, 0, sizeof app().m_lookOns);
    app().m_seats[1] = testutil::MakeUser(1001, 1);
    app().m_seats[1].nTableNo = 7;
    app().m_lookOns[0] = testutil::MakeUser(3001, 1, 1);
    app().m_lookOns[0].nTableNo = 7;
    app().SetSeat(7, 1);
    app().playing = c.playing;
    // Refills the player list from the records just written. It is sent before the logs are
    // cleared, so this refill does not appear among the expected calls.
    players->SendMessage(WM_GAME_ENTERED);
    pane_log().clear();
    chat->lines.clear();
    table.calls.clear();
    // TRUE for the refused cases as well: the result says that the code belongs to the framework,
    // not that the notification was acted upon.
    EXPECT_TRUE(Dispatch(c.code, c.body));
    EXPECT_EQ(pane_log(), c.calls);
    EXPECT_EQ(chat->lines, c.lines);
    EXPECT_EQ(players->rows(), c.rows);
    if (c.records) {
      EXPECT_TRUE(c.records());
    }
  }
  // This is left over from the abort case in the table above, and no later case sets it back.
  EXPECT_FALSE(frame->IsMayClose()) << "an aborted game keeps the hall's quit block from closing the window";
}

TEST_F(FrameFixture, APaneTheFrameDoesNotAnswerIsSkippedAndALeavingLookerOnIsStillForgotten)
{
  frame->pChat = nullptr;
  frame->pPlayers = nullptr;
  app().m_lookOns[0] = testutil::MakeUser(3001, 1, 1);
  pane_log().clear();
  // Seats user 2002 first, so the chat notification after it comes from a known user and its
  // missing line is due to the missing pane alone.
  EXPECT_TRUE(Dispatch(GN_PLAYER_ENTERED, bytes_of(player(2002, 2))));
  EXPECT_TRUE(Dispatch(GN_CHAT, body_of(64, {{0, 2002}}, {{48, "x"}})));
  EXPECT_TRUE(Dispatch(GN_LOOKON_LEFT, bytes_of(LookOnLeftNotify{3001, 1, 7, 0})));
  // Without a chat pane nobody takes the line, and the caller gets 0.
  EXPECT_EQ(AppendChatText("<>x"), 0);
  EXPECT_EQ(pane_log(), "table enter 2002");
  EXPECT_EQ(app().m_lookOns[0].nUserID, 0) << "the slot is free for the next looker-on";
  // The panes' windows still exist but are detached from the frame, so any line or row here would
  // mean that the frame had been bypassed.
  EXPECT_EQ(chat->lines, "");
  EXPECT_EQ(players->GetList().GetItemCount(), 0);
}

TEST_F(FrameFixture, ALookerOnTheHallReportsGetsARowAndALineAndTheNoticeTextIsShownInTheChat)
{
  app().SetSeat(7, 1);
  players->SendMessage(WM_GAME_ENTERED);
  pane_log().clear();
  // The watcher sits on chair 1, where user1001 plays. That is where the name in the list's 旁观对象
  // column comes from.
  UserRecord watcher = testutil::MakeUser(3002, 1, 1);
  watcher.nTableNo = 7;
  frame->OnLookOnEnter(&watcher, sizeof watcher);
  EXPECT_EQ(pane_log(), "players AddLookerOn, chat OnLookerOnEnter");
  EXPECT_EQ(chat->lines, " <c=2906200>user3002进入旁观 \r\n|");
  int last = players->GetList().GetItemCount() - 1;
  ASSERT_GE(last, 0);
  EXPECT_STREQ(players->GetCell(last, "用户名"), "user3002");
  EXPECT_STREQ(players->GetCell(last, "旁观对象"), "user1001");

  // A block too short for a record: nobody is told.
  pane_log().clear();
  // One byte short is enough for a refusal; the record itself is unchanged, so the length alone
  // decides.
  frame->OnLookOnEnter(&watcher, sizeof watcher - 1);
  EXPECT_EQ(pane_log(), "");
}

TEST_F(FrameFixture, UnknownCodesAreLeftToTheGameAndEveryFrameworkCodeHasAHandler)
{
  table.calls.clear();
  EXPECT_FALSE(Dispatch(221080, std::vector<BYTE>(64)));
  // A closed connection is refused by the handler because the frame deals with that code itself
  // before any routing.
  EXPECT_FALSE(Dispatch(GN_CONNECTION_CLOSED, {}));
  EXPECT_EQ(table.calls, "");
  // The lookup runs without data, so this proves that each code has an entry and not what the
  // entry does.
  for (int code : {GN_SERVER_TEXT,
                   GN_CALL_PLAYER,
                   GN_CHAT,
                   GN_GAME_ABORTED,
                   GN_PLAYER_LEFT,
                   GN_PLAYER_ENTERED,
                   GN_LOOKON_LEFT,
                   GN_HALL_FORWARD,
                   GN_RANDOM_SEAT,
                   GN_SCORES,
                   GN_END_NO_SILVER,
                   GN_END_NO_SCORE,
                   GN_END_SCORE_LIMIT,
                   GN_END_USER_BOUT_LIMIT,
                   GN_END_TABLE_BOUT_LIMIT,
                   GN_END_TIME_LIMIT,
                   GN_END_TEXT,
                   GN_ROOM_TEXT,
                   GN_SESSION_END,
                   GN_SILVER_CHANGED,
                   GN_CLOTHING_CHANGED,
                   GN_MEMBER_CHANGED,
                   GN_TABLE_CHANGED,
                   GN_MEMBER_SKILL,
                   GN_NAMES_CHANGED,
                   GN_TABLE_EVENT,
                   GN_LOTTERY_STATE,
                   GN_LOTTERY_STATE2,
                   GN_LOTTERY_RESULT,
                   GN_LOTTERY_BROADCAST,
                   GN_ASSET_GAIN,
                   GN_ASSET_SET,
                   GN_GAME_RESULT})
    EXPECT_TRUE(CGameNotifyHandler::FindHandler(code, nullptr, nullptr)) << code;
}

// Both calls are routed, but just the one whose target is the own user rings: two dispatches, one
// sound.
TEST_F(FrameFixture, BeingCalledRingsOnlyForTheOwnUser)
{
  CallPlayerRequest call{};
  call.nTargetUserID = 1001;
  app().SetUserId(1001);
  Dispatch(GN_CALL_PLAYER, bytes_of(call));
  call.nTargetUserID = 1002;
  Dispatch(GN_CALL_PLAYER, bytes_of(call));
  EXPECT_EQ(app().sounds, std::vector<int>{SOUND_CALL_PLAYER});
}

TEST_F(FrameFixture, TheTableEndBoxesNameTheUserAndTheTimeLimitListsItsPeriods)
{
  struct Case {
    int code;
    // The body as 32-bit words. The limit sits at a different place in each kind: 30 is the fourth
    // word of the user's bout limit, 40 the third of the table's.
    std::vector<int32_t> words;
    const char* text;
  } cases[] = {
      {GN_END_NO_SILVER, {1001}, "user1001的银子不够了，这一桌游戏结束。"},
      {GN_END_USER_BOUT_LIMIT, {1001, 7, 0, 30}, "user1001的总局数超出限制(30局)，这一桌游戏结束。"},
      {GN_END_TABLE_BOUT_LIMIT, {0, 7, 40}, "这一桌的局数超出限制(40局)，游戏结束。"},
      {GN_END_TIME_LIMIT, {0, 7, 0, 0, 0, 0, 0}, "已超出限定时间，不能继续游戏。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<BYTE> body(c.words.size() * 4);
    std::memcpy(body.data(), c.words.data(), body.size());
    Dispatch(c.code, body);
    // The text is read after the queue has run, so the box has had time to appear.
    pump_for(20);
    auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], c.text);
    // Closed before the next case, or the count of exactly one box would fail there.
    close_boxes();
  }
  // A session end without its bar: no message, the whole text is the link.
  SessionEndNotify end{};
  snprintf(end.szText, sizeof end.szText, "http://example.test/score");
  Dispatch(GN_SESSION_END, bytes_of(end));
  pump_for(20);
  auto texts = box_texts();
  ASSERT_EQ(texts.size(), 1u);
  // The box is there but its message is empty, which is why box_texts accepts a text of length 0.
  EXPECT_EQ(texts[0], "");
}

TEST_F(FrameFixture, AWatchedPlayerLeavingEndsTheWatchWithABoxAndClearsTheRecord)
{
  app().SetLookOn(TRUE);
  // The notification gives just the user, chair and table, and the remaining field is zero. The
  // name in the box is the one in the seat record, so it has to be read before that record is
  // cleared.
  PlayerLeftNotify left{1001, 1, {}, 7};
  Dispatch(GN_PLAYER_LEFT, bytes_of(left));
  pump_for(20);
  auto texts = box_texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "user1001 已经离开，旁观结束。");
  EXPECT_EQ(app().m_seats[1].nUserID, 0);
}

// ---- The relay ----------------------------------------------------------------------------

TEST_F(FrameFixture, OnlyTheCurrentConnectionsMessagesReachTheHandler)
{
  int current = int(app().GetConnection()->GetId());
  // Sent first and with a valid body, so only the wrong connection number can keep it from seating
  // user 2002.
  PostNotify(current + 1, GN_PLAYER_ENTERED, bytes_of(player(2002, 2)));
  PostNotify(current, GN_TABLE_EVENT, std::vector<BYTE>(40));
  pump_for(30);
  EXPECT_EQ(app().handler.codes, std::vector<int>{GN_TABLE_EVENT});
  EXPECT_EQ(app().m_seats[2].nUserID, 0) << "the old connection's notification was dropped";
  EXPECT_EQ(table.calls, "event");
}

TEST_F(FrameFixture, RelayedNotificationsShowTheirChatLineAndAddThePlayersRowInThePanes)
{
  app().SetUserId(1001);
  // Fills the list from the records, which gives the own player's row; the relayed entry then
  // makes it two.
  players->SendMessage(WM_GAME_ENTERED);
  int current = int(app().GetConnection()->GetId());
  PostNotify(current, GN_CHAT, body_of(64, {{0, 1001}}, {{48, "大家好，开始吧"}}));
  PostNotify(current, GN_PLAYER_ENTERED, bytes_of(player(2002, 2)));
  pump_for(50);
  // Read from the box's control itself, so this covers the path down to the shown text and not
  // just the append message.
  CString text;
  chat->GetChatBox().GetWindowText(text);
  std::string shown = (LPCTSTR)text;
  EXPECT_NE(shown.find("user1001说：大家好，开始吧"), std::string::npos) << shown;
  EXPECT_NE(shown.find("玩家2002进入第8桌"), std::string::npos) << shown;
  ASSERT_EQ(players->GetList().GetItemCount(), 2);
  EXPECT_STREQ(players->GetCell(1, "用户名"), "玩家2002");
  save_png(frame->m_hWnd, (std::filesystem::temp_directory_path() / "vrak-frame-panes.png").string());
}

TEST_F(FrameFixture, ALostConnectionClearsTheTableAndShowsTheBoxForAPlayerOrNot)
{
  struct Case {
    BOOL playing;
    const char* text;
  } cases[] = {
      {FALSE, "与服务器连接断开。"},
      {TRUE, "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【东区_一号厅】。"},
  };
  // The box joins the two names with an underscore, 东区_一号厅, and shows them in the playing case
  // alone.
  snprintf(app().m_enterInfo.szAreaName, sizeof app().m_enterInfo.szAreaName, "东区");
  snprintf(app().m_enterInfo.szPlaceName, sizeof app().m_enterInfo.szPlaceName, "一号厅");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    table.calls.clear();
    app().playing = c.playing;
    PostNotify(int(app().GetConnection()->GetId()), GN_CONNECTION_CLOSED, {});
    pump_for(30);
    EXPECT_EQ(table.calls, "clear");
    // The frame stores whether a game was running when the line broke, so the flag must follow the
    // playing state in both cases.
    EXPECT_EQ(app().IsLostWhilePlaying(), c.playing);
    auto texts = box_texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], c.text);
    EXPECT_TRUE(app().handler.codes.empty()) << "the library's own codes stay with the frame";
    pump_for(30);
    // Every line of the text shows: the box's text holds what it measures.
    HWND item = ::GetDlgItem(first_box(), IDC_MSG_TEXT);
    ASSERT_TRUE(item);
    RECT room{}, needed{};
    ::GetClientRect(item, &room);
    // The width is preset to the control's own. DT_CALCRECT draws nothing and sets the bottom edge
    // to the height the lines need; the playing text has three, the middle one empty.
    needed.right = room.right;
    HDC dc = ::GetDC(item);
    // A new device context has the system font, so the control's own font is selected, or the
    // measured height would be that of another font.
    HGDIOBJ old = ::SelectObject(dc, (HGDIOBJ)::SendMessageA(item, WM_GETFONT, 0, 0));
    ::DrawText(dc, c.text, -1, &needed, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
    ::SelectObject(dc, old);
    ::ReleaseDC(item, dc);
    EXPECT_GE(room.bottom, needed.bottom);
    save_png(first_box(), (std::filesystem::temp_directory_path() /
                           (std::string("vrak-lost-box-") + (c.playing ? "playing" : "idle") + ".png"))
                              .string());
    close_boxes();
  }
  // SetUp does not reset this flag, and the application is shared with the tests that follow.
  app().SetLostWhilePlaying(FALSE);
}

// ---- Timers ---------------------------------------------------------------------------------

TEST_F(FrameFixture, TheIdleTimerAsksThePlayerToLeaveAndForgetsItsId)
{
  // Both flags are needed: with either one alone the idle timer does not start.
  app().SetRoomFlags2(ROOM_FLAG2_RANDOM_SEAT | ROOM_FLAG2_IDLE_KICK);
  table.InitIdleSeconds();
  EXPECT_EQ(table.GetIdleSeconds(), IDLE_KICK_SECONDS);
  EXPECT_EQ(table.StartIdleTimer(), UINT_PTR(TIMER_IDLE_KICK));
  // The timer message is sent directly instead of waiting out the seconds. It goes to the frame,
  // as the table pane has no window in this test.
  frame->SendMessage(WM_TIMER, TIMER_IDLE_KICK, 0);
  pump_for(20);
  // The id must be back at 0, so that a later start is not taken for one that is still running.
  EXPECT_EQ(table.GetIdleTimerId(), 0u);
  auto texts = box_texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "由于您长时间没有开始，系统请您离开游戏！");
}

TEST_F(FrameFixture, TheHallWatchClosesTheWindowAndQuitsOnceTheHallsWindowHasGone)
{
  m_hall.DestroyWindow();
  MSG msg;
  bool quit = false;
  // A loop of its own, since pump_for throws the quit message away. It ends with the quit, or
  // after about 15 seconds.
  for (int waited = 0; waited < 15000 && !quit; waited += 10) {
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT)
        quit = true;
      else
        ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  }
  EXPECT_TRUE(quit);
  // The window went first, so its panes and controls freed what they hold.
  EXPECT_FALSE(::IsWindow(m_frameWnd));
  EXPECT_EQ(app().m_pMainWnd, nullptr);
}

TEST_F(FrameFixture, TheHallsQuitBlockClearsTheTableAndClosesTheWindowUnlessTheGameWasAborted)
{
  app().bConnection = FALSE;
  // The hall's handle, a user, the table and the chair. The frame acts on it when the hall's
  // handle and the table both match its own.
  PlayerQuitData block{int(intptr_t(m_hall.m_hWnd)), 1002, 7, 1};
  PlayerQuitData otherTable = block;
  otherTable.nTableNo = 8;
  PlayerQuitData otherHall = block;
  otherHall.nHallWnd = 12345;
  for (const PlayerQuitData* ignored : {&otherTable, &otherHall}) {
    table.calls.clear();
    frame->OnPlayerQuitData(ignored, sizeof *ignored);
    EXPECT_EQ(table.calls, "");
  }
  frame->OnPlayerQuitData(&block, sizeof block);
  // The table is cleared at once while the window stays open; the close follows later from a
  // timer.
  EXPECT_EQ(table.calls, "clear");
  EXPECT_TRUE(::IsWindow(m_frameWnd));
  // Allows 4 seconds for a timer of 3 and stops as soon as the window has gone.
  for (int waited = 0; waited < 4000 && ::IsWindow(m_frameWnd); waited += 50)
    pump_for(50);
  EXPECT_FALSE(::IsWindow(m_frameWnd)) << "closed by the 3-second timer";

  // After an aborted game the block changes nothing.
  ASSERT_TRUE(NewFrame());
  // Puts the frame into the state that an aborted game leaves behind.
  frame->ClearMayClose();
  table.calls.clear();
  frame->OnPlayerQuitData(&block, sizeof block);
  EXPECT_EQ(table.calls, "");
  // Longer than the 3-second timer, so a close that had been started by mistake would have
  // happened by now.
  pump_for(3300);
  EXPECT_TRUE(::IsWindow(m_frameWnd));
}

// ---- The dialog bar -------------------------------------------------------------------------

TEST_F(FrameFixture, TheDialogBarIsAsHighAsTheScreenTheRoomAndThePlayerRowsAsk)
{
  // The heights fit a base plus a step per row, for at most four rows: 56 and 16 on a small
  // screen, 72 and 32 otherwise. Two rows on the small screen give 56 + 32 = 88, and eight on the
  // large one count as four, 72 + 128 = 200. A hidden table counts as one row whatever the number,
  // giving 72 and 104.
  struct Case {
    BOOL small;
    BOOL hidden;
    BOOL lookOn;
    int rows;
    int height;
  } cases[] = {
      {TRUE, TRUE, FALSE, 3, 72},    {FALSE, TRUE, FALSE, 3, 104},  {TRUE, TRUE, TRUE, 1, 72},
      {FALSE, TRUE, TRUE, 1, 104},   {TRUE, FALSE, FALSE, 0, 56},   {FALSE, FALSE, FALSE, 0, 72},
      {TRUE, FALSE, FALSE, 2, 88},   {FALSE, FALSE, FALSE, 2, 136}, {TRUE, FALSE, FALSE, 8, 120},
      {FALSE, FALSE, FALSE, 8, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.small << c.hidden << c.lookOn << c.rows);
    app().SetSmallScreen(c.small);
    app().SetRoomFlags2(c.hidden ? ROOM_FLAG2_HIDDEN_TABLE : 0);
    app().SetLookOn(c.lookOn);
    app().nRows = c.rows;
    EXPECT_EQ(frame->GetDialogBarHeight(), c.height);
  }
  // SetUp restores the room flags and the look-on state but not the screen size, so it is put back
  // here.
  app().SetSmallScreen(FALSE);
}

// ---- Closing ------------------------------------------------------------------------------

TEST_F(FrameFixture, ClosingWithoutAServerAsksNothingStopsAndTellsTheHall)
{
  app().bConnection = FALSE;
  // Saved beforehand, because the frame object deletes itself on closing and its m_hWnd may not be
  // read afterwards.
  HWND hwnd = frame->m_hWnd;
  frame->SendMessage(WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(hwnd));
}

// In the third case OK is pressed and the answer is still no: in a room that keeps games going the
// box informs and does not ask.
TEST_F(FrameFixture, LeavingARunningGameIsConfirmedOrInAKeepPlayingRoomRefused)
{
  struct Case {
    int options;
    int button;
    BOOL answer;
    const char* text;
  } cases[] = {
      {0, IDOK, TRUE, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"},
      {0, IDCANCEL, FALSE, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？"},
      {ROOM_OPT_KEEP_PLAYING, IDOK, FALSE,
       "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    app().SetRoomOptions(c.options);
    frame->bRealConfirm = TRUE;
    BOOL answer = FALSE;
    // ConfirmExit blocks until its box is answered, so it runs inside the helper, which presses
    // the button and returns the box's text. The answer comes back through the captured variable.
    EXPECT_EQ(testutil::PressCountdownBox([&] { answer = frame->ConfirmExit(); }, c.button), c.text);
    EXPECT_EQ(answer, c.answer);
    pump_for(10);
  }
  app().SetRoomOptions(0);
}

// ---- Skins --------------------------------------------------------------------------------

TEST(FrameSkins, OfTwoQuickChoicesTheLaterWinsAndTheFrameIsReskinnedOnce)
{
  testutil::TestFolders folders;
  for (const char* name : {"a", "b", "c"}) {
    // Each skin is a folder with a skin.ini that names it. These three are the whole supply, so
    // the map must hold exactly three entries, numbered from 0.
    std::string dir = folders.host(std::string("home/skins/") + name);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/skin.ini") << "[SKIN]\r\nName=" << name << "\r\n";
  }
  app().skin.ScanSkins();
  ASSERT_EQ(app().skin.GetSkinMap().GetCount(), 3);
  CString first, second, current;
  // The names are taken from the map by number and not assumed to be in the order a, b, c, since a
  // scan need not find folders in that order.
  app().skin.GetSkinMap().Lookup(0, current);
  app().skin.GetSkinMap().Lookup(1, first);
  app().skin.GetSkinMap().Lookup(2, second);
  app().skin.SetSkinPath(current);

  // This test does without the fixture, so it needs its own hall window; otherwise the hall watch
  // would find none and close the frame.
  CWnd hall;
  ASSERT_TRUE(hall.CreateEx(0, AfxRegisterWndClass(0), "hall", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
  app().SetHallWnd(hall.m_hWnd);
  auto* frame = new TestFrame;
  ASSERT_TRUE(frame->Create(NULL, "新手房", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
  app().m_pMainWnd = frame;
  EXPECT_TRUE(plat::skin_window_is_skinned(frame->m_hWnd));

  frame->PostMessage(WM_GAME_SKIN, ID_SKIN_FIRST + 0, 0);  // the current skin: nothing
  frame->PostMessage(WM_GAME_SKIN, ID_SKIN_FIRST + 1, 0);
  frame->PostMessage(WM_GAME_SKIN, ID_SKIN_FIRST + 2, 0);
  frame->PostMessage(WM_GAME_SKIN, ID_SKIN_FIRST + 40, 0);  // no such skin
  pump_for(100);
  EXPECT_STREQ(app().skin.GetSkinPath(), second);
  // Four choices were posted, two of them for a real change, yet the skin is applied once: the
  // messages are all waiting before the first is handled.
  EXPECT_EQ(frame->skinsApplied, 1);
  EXPECT_FALSE(frame->IsIconic()) << "restored after the switch";
  save_png(frame->m_hWnd, (std::filesystem::temp_directory_path() / "vrak-frame-skinned.png").string());

  frame->DestroyWindow();
  app().m_pMainWnd = nullptr;
  hall.DestroyWindow();
}

// ---- The notice download ------------------------------------------------------------------

// The game's notice on a local site that the application's enter data names.
void ServeNotice(testutil::LocalHttpServer& server, const char* text)
{
  // The server answers with the given text under the path of this game's notice, and the port it
  // got goes into the enter data as the site's address.
  server.set("//notify/game/0.txt", testutil::HttpAnswer{200, "text/plain", text, {}});
  snprintf(app().m_enterInfo.szSiteRoot, sizeof app().m_enterInfo.szSiteRoot, "127.0.0.1:%d", server.port());
}

TEST_F(FrameFixture, TheNoticeIsDownloadedOnceAtATimeAndOnlyWhenItIsANotice)
{
  testutil::TestFolders folders;
  testutil::LocalHttpServer server;
  ServeNotice(server, "<NOTIFY>今日公告</notify>");
  frame->StartNotifyDownload();
  frame->StartNotifyDownload();  // while the first runs: waits its turn
  // The count covers started downloads. The second call falls into the running one and adds none.
  EXPECT_EQ(frame->GetNoticeTaskCount(), 1);
  // The download runs on its own thread and reports through the queue, so the wait has to keep
  // pumping.
  for (int waited = 0; waited < 5000 && frame->GetNoticeText().IsEmpty(); waited += 20)
    pump_for(20);
  // Upper and lower case tags are mixed on purpose: both spellings must pass for the text to count
  // as a notice.
  EXPECT_STREQ(frame->GetNoticeText(), "<NOTIFY>今日公告</notify>");
  EXPECT_EQ(chat->lines, "<NOTIFY>今日公告</notify>|") << "shown in the chat pane";
  // The download goes through a temporary file, which must be gone once the text has been taken
  // over.
  EXPECT_FALSE(std::filesystem::exists(folders.host("home/temp/0_0.txt")));

  // Not a notice: nothing shown.
  server.set("//notify/game/0.txt", testutil::HttpAnswer{200, "text/plain", "<html>oops</html>", {}});
  frame->StartNotifyDownload();
  EXPECT_EQ(frame->GetNoticeTaskCount(), 2);
  // Waits for the second request to reach the server. The further 200 ms leave time for its answer
  // to be read and turned down.
  for (int waited = 0; waited < 3000 && server.requests().size() < 2; waited += 20)
    pump_for(20);
  pump_for(200);
  // A page that is no notice leaves the earlier text in place instead of emptying it.
  EXPECT_STREQ(frame->GetNoticeText(), "<NOTIFY>今日公告</notify>");
  // The frame goes while a download may still run; its thread keeps the task alive.
  frame->StartNotifyDownload();
  frame->DestroyWindow();
  ::Sleep(300);
}

TEST_F(FrameFixture, WithoutASiteAddressNoNoticeIsFetched)
{
  testutil::TestFolders folders;
  testutil::LocalHttpServer server;
  ServeNotice(server, "<notify>x</notify>");
  // ServeNotice has just filled in the address, so it is emptied afterwards. The notice itself
  // could be fetched, and only the address is missing.
  app().m_enterInfo.szSiteRoot[0] = 0;
  frame->StartNotifyDownload();
  EXPECT_EQ(frame->GetNoticeTaskCount(), 0) << "no download started";
  pump_for(200);
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(chat->lines.empty());
}

TEST_F(FrameFixture, ANoticeReadyForAFrameThatIsGoneLeavesNothingBehind)
{
  // The leak checker at the end of the run is the judge here.
  testutil::TestFolders folders;
  testutil::LocalHttpServer server;
  ServeNotice(server, "<notify>x</notify>");
  frame->StartNotifyDownload();
  // Not pumped: the ready message waits in the queue when the frame goes.
  for (int waited = 0; waited < 3000 && server.requests().empty(); waited += 20)
    ::Sleep(20);
  ::Sleep(300);
  frame->DestroyWindow();
  pump_for(50);
  // The chat pane's object outlives its window, so its record can still show that no line was
  // appended.
  EXPECT_TRUE(chat->lines.empty());
}

TEST_F(FrameFixture, APeriodOfNothingStartsNoDownloadTimer)
{
  for (int period : {0, -5}) {
    app().m_enterInfo.nNotifyPeriod = period;
    app().bConnection = FALSE;
    frame->SendMessage(WM_GAME_HALL_ENTER, 0, 0);
    // KillTimer doubles as the question whether the timer exists: it returns FALSE when there is
    // none.
    EXPECT_FALSE(frame->KillTimer(TIMER_NOTIFY_DOWNLOAD)) << period;
  }
  // A real period is the counter-check, without which the two cases above would also pass if the
  // timer were not used at all.
  app().m_enterInfo.nNotifyPeriod = 30;
  frame->SendMessage(WM_GAME_HALL_ENTER, 0, 0);
  EXPECT_TRUE(frame->KillTimer(TIMER_NOTIFY_DOWNLOAD));
}

// ---- The table pane -------------------------------------------------------------------------

TEST_F(FrameFixture, TheTablePaneKeepsOneClockDecidesPlayingAndSetsItsCursor)
{
  // The pane gets a window here for the first time in a test, because clock, cursor and size need
  // one.
  ASSERT_TRUE(table.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, AFX_IDW_PANE_FIRST));
  table.OnInitialUpdate();
  EXPECT_EQ(table.GetStyle() & (WS_HSCROLL | WS_VSCROLL), 0u) << "a template larger than the pane brings no bars";
  // The qualified name calls the framework's own decision and skips the test application's
  // override, which would just answer its playing flag.
  EXPECT_FALSE(app().CGameApp::IsPlaying());
  UINT_PTR id = table.StartClockTimer();
  EXPECT_EQ(id, UINT_PTR(TIMER_CLOCK));
  // A second start returns the same id instead of adding a timer, so one stop is enough, as the
  // failing KillTimer below shows.
  EXPECT_EQ(table.StartClockTimer(), id);
  EXPECT_TRUE(app().CGameApp::IsPlaying()) << "the clock runs";
  table.StopClockTimer();
  EXPECT_FALSE(table.KillTimer(TIMER_CLOCK)) << "one clock, and it is gone";
  EXPECT_FALSE(app().CGameApp::IsPlaying());

  for (int mode : {0, 1, 2, 3}) {
    table.SetCursorMode(mode);
    // A nonzero result means that the pane has set the cursor itself, so the default handling does
    // not put the arrow back.
    EXPECT_TRUE(table.SendMessage(WM_SETCURSOR, WPARAM(table.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE))) << mode;
  }
  table.SetCursorMode(1);
  table.SendMessage(WM_SETCURSOR, WPARAM(table.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursor(NULL, IDC_HAND));

  int w = table.GetViewWidth(), h = table.GetViewHeight();
  // The result says whether the layout has to be redone: not for the same size, nor for a width of
  // 0 as in a minimised window, but for a real change such as 10 pixels more.
  EXPECT_FALSE(table.OnSize(SIZE_RESTORED, w, h));
  EXPECT_FALSE(table.OnSize(SIZE_RESTORED, 0, h));
  EXPECT_TRUE(table.OnSize(SIZE_RESTORED, w + 10, h));
  table.DestroyWindow();
}

TEST_F(FrameFixture, TheIdleTimerRunsOnlyInRandomSeatRoomsThatKickTheIdle)
{
  struct Case {
    int flags;
    bool runs;
  } cases[] = {
      {ROOM_FLAG2_RANDOM_SEAT, false},
      {ROOM_FLAG2_IDLE_KICK, false},
      {ROOM_FLAG2_RANDOM_SEAT | ROOM_FLAG2_IDLE_KICK, true},
  };
  for (const Case& c : cases) {
    // A new pane for each case, so no seconds or timer id are carried over from the one before.
    RecordingTable pane;
    app().SetRoomFlags2(c.flags);
    pane.InitIdleSeconds();
    EXPECT_EQ(pane.StartIdleTimer() != 0, c.runs) << c.flags;
    pane.StopIdleTimer();
    EXPECT_EQ(pane.GetIdleTimerId(), 0u);
    // Stopping again with the id already 0 must do nothing, since callers do not ask first whether
    // the timer runs.
    pane.StopIdleTimer();
  }
}

// The tiled background starts each tile on the bitmap's own grid.
class PaintedTable : public RecordingTable {
protected:
  afx_msg void OnPaint()
  {
    // CPaintDC marks the window as painted. Without it the paint message would come back again and
    // again.
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    DrawBackground(&dc, rect);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PaintedTable, RecordingTable)
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(FrameFixture, TheBackgroundIsTiledOrFilledWithItsColour)
{
  PaintedTable pane;
  ASSERT_TRUE(pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), frame, AFX_IDW_PANE_FIRST + 1));
  // No bitmap has been set yet, so this colour fills the whole pane.
  pane.SetBackgroundColor(RGB(0, 128, 0));
  pane.RedrawWindow();
  pump_for(20);
  EXPECT_EQ(pixel(pane.m_hWnd, 50, 50), RGB(0, 128, 0));
  // A 64 x 64 bitmap of four colours by quadrant.
  HDC screen = ::GetDC(NULL);
  // Made compatible with the screen, because a bitmap made from a fresh memory context would be
  // black and white.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 64, 64);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  // Left of x = 32 the bitmap is red in its upper half and blue below. From 32 on it is yellow at
  // both heights.
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++)
      ::SetPixel(mem, x, y, x < 32 ? (y < 32 ? RGB(255, 0, 0) : RGB(0, 0, 255)) : RGB(255, 255, 0));
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(NULL, screen);
  pane.SetBackgroundBitmap(bitmap);
  pane.RedrawWindow();
  pump_for(20);
  EXPECT_EQ(pixel(pane.m_hWnd, 10, 10), RGB(255, 0, 0));
  // 74 is 64 + 10, the same spot in the next tile, so it must be red like the pixel at 10.
  EXPECT_EQ(pixel(pane.m_hWnd, 74, 10), RGB(255, 0, 0)) << "the second tile";
  EXPECT_EQ(pixel(pane.m_hWnd, 10, 40), RGB(0, 0, 255));
  EXPECT_EQ(pixel(pane.m_hWnd, 40, 10), RGB(255, 255, 0));
  save_png(pane.m_hWnd, (std::filesystem::temp_directory_path() / "vrak-table-background.png").string());
  // The pane is a local, so its window goes before the object does, and the fixture's frame does
  // not keep a child without an object.
  pane.DestroyWindow();
}

}  // namespace
