// CGameApp: the hall's blocks and messages: the enter data and its match test,
// the state block, the page and change-room requests, the neighbouring rooms,
// the login signature and the posted messages. Received blocks come deciphered,
// with their received length; each is checked whole (counts, chairs, length)
// before anything of it is kept, so a refused block leaves the state as it was.
#include <cstring>
#include <string>
#include <vector>

#include "framework/CGameApp.h"
#include "framework/CGameCommThread.h"
#include "framework/protocol/HallCipher.h"
#include "net/OskLog.h"
#include "net/OskUtil.h"
#include "plat/reader.h"
#include "plat/tokens.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {
// Ends a text field of a received record within the field, on a character boundary.
template <size_t N>
void EndText(char (&field)[N])
{
  char copy[N];
  plat::Reader::copy_text(field, N, copy, N);
  std::memcpy(field, copy, N);
}

void EndTexts(UserRecord& r)
{
  EndText(r.szName);
  EndText(r.szName2);
  EndText(r.szLevelName);
  EndText(r.szDetails);
}

void EndTexts(GameEnterInfo& e)
{
  EndText(e.szAreaName);
  EndText(e.szAdvertUrl);
  EndText(e.szSiteRoot);
  EndText(e.szPlaceName);
}

HWND MainWindow()
{
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : NULL;
}
}  // namespace

// Sends one block with WM_COPYDATA and waits until the hall has handled it or the timeout passes,
// so pBlock needs to live only for the call. The answer tells whether the message got through;
// what the hall returned is dropped.
BOOL CGameApp::SendToHall(DWORD dwType, WPARAM wParam, const void* pBlock, DWORD cbBlock)
{
  HWND hall = GetHallWnd();
  if (!IsWindow(hall))
    return FALSE;
  COPYDATASTRUCT data{};
  data.dwData = dwType;
  data.cbData = cbBlock;
  data.lpData = const_cast<void*>(pBlock);
  DWORD_PTR result = 0;
  return SendMessageTimeout(hall, WM_COPYDATA, wParam, (LPARAM)&data, SMTO_NORMAL, HALL_SEND_TIMEOUT_MS, &result) != 0;
}

// ---- Enter data
// ------------------------------------------------------------------------------

BOOL CGameApp::OnHallEnterInfo(const void* pData, int nLength)
{
  // The block is read in this order: GameEnterInfo, TableInfo, seat records, looker-on records,
  // the level-name area and, when the room count is above 0, a room head with its entries. All of
  // it goes into locals first.
  plat::Reader in(pData, nLength);
  GameEnterInfo enter{};
  TableInfo table{};
  in.record(enter);
  in.record(table);
  if (!in.ok()) {
    OskLogWrite("enter data: %d bytes, too short for its heads", nLength);
    return FALSE;
  }
  const int s = table.nSeatCount, k = table.nLookOnCount, r = enter.nRoomCount;
  if (s < 0 || s > MAX_SEAT_COUNT || k < 0 || k > MAX_LOOKON_COUNT) {
    OskLogWrite("enter data refused: %d seat and %d looker-on records", s, k);
    return FALSE;
  }
  // Everything after the heads must be there before anything is kept.
  size_t records = size_t(s + k) * sizeof(UserRecord);
  size_t rooms = r > 0 ? sizeof(RoomListHead) + size_t(r) * sizeof(RoomListEntry) : 0;
  // The product above can wrap where size_t has 32 bits, so the count is also compared with the
  // number of entries the remaining bytes can hold. SIZE_MAX marks too many, and the next test
  // stops on it before adding it to anything.
  if (r > 0 && size_t(r) > in.remaining() / sizeof(RoomListEntry))
    rooms = SIZE_MAX;
  if (rooms == SIZE_MAX || !in.has(records + LEVEL_AREA_SIZE) || !in.has(records + LEVEL_AREA_SIZE + rooms)) {
    OskLogWrite("enter data refused: %d bytes for %d seats, %d lookers-on and %d rooms", nLength, s, k, r);
    return FALSE;
  }
  std::vector<UserRecord> seats(static_cast<size_t>(s)), lookOns(static_cast<size_t>(k));
  for (UserRecord& rec : seats)
    in.record(rec);
  for (UserRecord& rec : lookOns)
    in.record(rec);
  // The extra byte stays zero, so the level text ends even when the received area is full.
  char levels[LEVEL_AREA_SIZE + 1] = {};
  in.bytes(levels, LEVEL_AREA_SIZE);
  RoomListHead roomHead{};
  std::vector<RoomListEntry> roomEntries;
  if (r > 0) {
    in.record(roomHead);
    roomEntries.resize(size_t(r));
    for (RoomListEntry& e : roomEntries)
      in.record(e);
  }
  if (!in.ok())
    return FALSE;
  EndTexts(enter);
  for (UserRecord& rec : seats)
    EndTexts(rec);
  for (UserRecord& rec : lookOns)
    EndTexts(rec);

  // 1.
  m_enterInfo = enter;
  // IsRandomSeatRoom and IsAutoMatchRoom read m_enterInfo, so the new heads have to be stored
  // before the next step asks them.
  m_tableInfo = table;
  // 2. Random-seat rooms without matching leave out the other chairs' waiting
  // records.
  const BOOL skipWaiting = IsRandomSeatRoom() && !IsAutoMatchRoom();
  int taken = 0;
  for (const UserRecord& rec : seats) {
    // Records are placed by their chair, not by their position in the block: a first record with
    // chair 3 goes to m_seats[3].
    if (rec.nChair < 0 || rec.nChair >= MAX_SEAT_COUNT) {
      OskLogWrite("enter data: seat record with chair %d ignored", rec.nChair);
      continue;
    }
    if (skipWaiting && rec.nChair != m_nChairNo && rec.nState == USER_STATE_RANDOM_WAIT)
      continue;
    m_seats[rec.nChair] = rec;
    taken++;
  }
  // 3.
  for (int i = 0; i < k; i++)
    m_lookOns[i] = lookOns[size_t(i)];
  // 4.
  if (m_enterInfo.nHasLevelNames) {
    char* names[MAX_LEVEL_NAMES] = {};
    char* rest = nullptr;
    // Levels are numbered by position and the first empty name ends the list: when the third of
    // four is empty, only levels 0 and 1 are set.
    int count = SplitByBar(levels, names, MAX_LEVEL_NAMES, &rest);
    for (int i = 0; i < count && names[i][0]; i++)
      SetLevelName(i, names[i]);
  }
  // 5.
  m_tableInfo.nSeatCount = taken;
  // 6.
  if (r > 0) {
    // The room count comes twice, in GameEnterInfo and in the room head, and the list is replaced
    // only when both agree. A mismatch does not refuse the rest of the block.
    if (roomHead.nCount == r) {
      m_nRoomListMode = roomHead.nMode;
      m_roomList.RemoveAll();
      for (const RoomListEntry& e : roomEntries)
        m_roomList.Add(e);
    } else {
      OskLogWrite("enter data: room block of %d for %d rooms, list kept", roomHead.nCount, r);
    }
  }
  // 7.
  UserRecord* own = FindUserRecord(m_nUserID);
  // By now everything is stored, so FALSE here means that the hall's record of this user is
  // missing or differs from the command line in chair or looker-on state, not that the block was
  // refused.
  return own && own->nLookOn == m_nLookOn && own->nChair == m_nChairNo;
}

int CGameApp::OnHallLookOnEnter(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  UserRecord record{};
  if (!in.record(record)) {
    OskLogWrite("looker-on block: %d bytes, too short", nLength);
    return -1;
  }
  EndTexts(record);
  // A user id of 0 marks a free slot. When all slots are taken the record is dropped and the
  // answer is -1, the same as for a short block.
  for (int i = 0; i < MAX_LOOKON_COUNT; i++)
    if (m_lookOns[i].nUserID == 0) {
      m_lookOns[i] = record;
      return i;
    }
  return -1;
}

// ---- Blocks to the hall
// ----------------------------------------------------------------------

void CGameApp::NotifyWindowReady(HWND hMainWnd)
{
  if (CGameCommThread* thread = GetCommThread())
    ::PostThreadMessage(thread->m_nThreadID, WM_GAME_COMM_TARGET, (WPARAM)hMainWnd, 0);
  HWND hall = GetHallWnd();
  if (!IsWindow(hall))
    return;
  DWORD_PTR result = 0;
  SendMessageTimeout(hall, WM_HALL_GAME_READY, (WPARAM)hMainWnd, (LPARAM)m_nTableNo, SMTO_NORMAL, HALL_SEND_TIMEOUT_MS,
                     &result);
}

void CGameApp::NotifyHallState(HWND hWnd)
{
  if (m_bRelaunchOnExit || !IsWindow(GetHallWnd()))
    return;
  HallStateBlock block{};
  block.nWindow = int32_t((intptr_t)hWnd);
  block.nUserID = m_nUserID;
  block.nTableNo = m_nTableNo;
  block.nChair = m_nChairNo;
  block.nVersionMajor = m_nServerVersionMajor;
  block.nLookOn = m_nLookOn;
  block.nLostWhilePlaying = m_bLostWhilePlaying;
  block.nGameID = m_nGameID;
  block.nVersionMinor = m_nServerVersionMinor;
  block.nRoomID = m_nRoomID;
  SendToHall(m_bLostWhilePlaying ? COPYDATA_GAME_STATE_PLAYING : COPYDATA_GAME_STATE, (WPARAM)hWnd, &block,
             sizeof block);
}

BOOL CGameApp::OpenPageViaHall(LPCTSTR pszUrl, BOOL bSign)
{
  if (!IsWindow(GetHallWnd()))
    return FALSE;
  HWND main = MainWindow();
  HallPageRequest request{};
  request.nWindow = int32_t((intptr_t)main);
  request.nUserID = m_nUserID;
  request.nGameID = m_nGameID;
  request.nRoomID = m_nRoomID;
  if (pszUrl)
    plat::Reader::copy_text(pszUrl, std::strlen(pszUrl), request.szUrl, sizeof request.szUrl);
  request.nSign = bSign ? 1 : 0;
  BYTE block[sizeof(HallPageRequest)];
  if (EncodeHallData(sizeof block, reinterpret_cast<const BYTE*>(&request), block))
    SendToHall(COPYDATA_OPEN_PAGE, (WPARAM)main, block, sizeof block);
  return TRUE;
}

// ---- Rooms
// -----------------------------------------------------------------------------------

int CGameApp::FindNeighbourRoom(BOOL bPrevious)
{
  // 1.
  if (IsPlaying())
    return -1;
  // 2.
  int count = int(m_roomList.GetSize());
  int i = 0;
  // Neighbours go by position in m_roomList, not by room number: with rooms 12, 7 and 30 and this
  // client in 7, the previous room is 12 and the next 30. Nothing lies beyond the list's two ends.
  while (i < count && m_roomList[i].nRoomID != m_nRoomID)
    i++;
  if (i == count)
    return -1;
  // 3.
  int candidate = bPrevious ? i - 1 : i + 1;
  if (candidate < 0 || candidate >= count)
    return -1;
  // 4.
  const RoomListEntry& e = m_roomList[candidate];
  const UserRecord* own = GetSeatRecord(m_nChairNo);
  int score = own ? own->nScore : 0, silver = own ? own->nSilver : 0;
  // The lower bound is left out and the upper one included: with 100 and 500, a score of 100 is
  // turned away while 101 and 500 get in. Modes other than score and silver admit everyone.
  bool admitted = m_nRoomListMode == ROOM_MODE_SCORE    ? e.nScoreMin < score && score <= e.nScoreMax
                  : m_nRoomListMode == ROOM_MODE_SILVER ? e.nSilverMin < silver && silver <= e.nSilverMax
                                                        : true;
  return admitted ? e.nRoomID : -1;
}

BOOL CGameApp::ChangeRoom(int nTargetRoomID)
{
  // 1.
  if (IsPlaying())
    return FALSE;
  // 2.
  bool listed = false;
  for (int i = 0; i < m_roomList.GetSize(); i++)
    listed = listed || m_roomList[i].nRoomID == m_nRoomID;
  if (!listed)
    return FALSE;
  // 3.
  ChangeRoomRequest request{};
  request.nMode = m_nRoomListMode;
  request.nUserID = m_nUserID;
  request.nGameID = m_nGameID;
  request.nRoomID = m_nRoomID;
  request.nTableNo = m_nTableNo;
  request.nChair = m_nChairNo;
  request.nTargetRoomID = nTargetRoomID;
  BYTE block[sizeof(ChangeRoomRequest)];
  // SendToHall runs only when the enciphering worked, and the window is closed only when both did,
  // so a failed request leaves the game open.
  BOOL sent = EncodeHallData(sizeof block, reinterpret_cast<const BYTE*>(&request), block) &&
              SendToHall(COPYDATA_CHANGE_ROOM, 0, block, sizeof block);
  // 4. The hall takes the player to the room once this client has gone.
  if (sent)
    if (HWND main = MainWindow())
      ::PostMessage(main, WM_CLOSE, 0, 0);
  // 5.
  return TRUE;
}

BOOL CGameApp::ChangeToPrevRoom() { return ChangeRoom(FindNeighbourRoom(TRUE)); }
BOOL CGameApp::ChangeToNextRoom() { return ChangeRoom(FindNeighbourRoom(FALSE)); }

// ---- Login signature
// -------------------------------------------------------------------------

CString CGameApp::GetHallSign()
{
  // 1.
  HWND hall = GetHallWnd();
  if (!IsWindow(hall))
    return CString();
  // 2. The block is listed before the hall can answer, so an answer in time
  // always finds it.
  DoWaitCursor(1);
  // The block lives on the heap because it outlasts this call: OnHallSignAnswer may still look at
  // it after the wait has timed out.
  auto* request = new HallSignRequest{};
  request->nUserID = m_nUserID;
  request->hEvent = CreateEvent(NULL, TRUE, FALSE, NULL);
  request->dwToken = plat::token_for_pointer(request);
  HANDLE event = request->hEvent;
  {
    std::lock_guard lock(m_signLock);
    m_signRequests.Add(request);
  }
  // 3.
  CGameCommThread* thread = GetCommThread();
  // The hall is given the communication thread's wait dialog to answer to, because this thread is
  // blocked in the wait below and handles no posted messages.
  HWND reply = thread ? thread->GetWaitDialogWnd() : NULL;
  // Without a token or an event nothing is posted and the wait is skipped, so the caller gets an
  // empty text at once.
  BOOL posted = request->dwToken && event && ::PostMessage(hall, WM_HALL_GET_SIGN, (WPARAM)reply, request->dwToken);
  // 4.
  BOOL answered = posted && WaitForSingleObject(event, HALL_SIGN_WAIT_MS) == WAIT_OBJECT_0;
  CString sign;
  {
    // 5. The block stays listed until exit; its event is closed under the lock,
    // so a late answer finds the block without an event.
    std::lock_guard lock(m_signLock);
    // An answer for another user id also ends the wait but leaves szSign zeroed, so the text can
    // be empty here too.
    if (answered)
      sign = request->szSign;
    if (request->hEvent)
      CloseHandle(request->hEvent);
    request->hEvent = NULL;
  }
  DoWaitCursor(-1);
  return sign;
}

BOOL CGameApp::OnHallSignAnswer(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  HallSignAnswer answer{};
  if (!in.record(answer)) {
    OskLogWrite("sign answer: %d bytes, too short", nLength);
    return FALSE;
  }
  // The lock is held through SetEvent, so GetHallSign cannot close the event between the test of
  // hEvent and its use.
  std::lock_guard lock(m_signLock);
  for (int i = 0; i < m_signRequests.GetSize(); i++) {
    auto* request = static_cast<HallSignRequest*>(m_signRequests[i]);
    // The received number is only compared with the listed tokens, never turned back into a
    // pointer. Token 0 belongs to a request that was never posted and is passed over.
    if (request->dwToken == 0 || request->dwToken != DWORD(answer.nRequest))
      continue;
    if (answer.nUserID == request->nUserID)
      plat::Reader::copy_text(answer.szSign, sizeof answer.szSign, request->szSign, sizeof request->szSign);
    if (request->hEvent)
      SetEvent(request->hEvent);
    return TRUE;
  }
  OskLogWrite("sign answer for no outstanding request ignored");
  return FALSE;
}

// ---- Posted messages
// -------------------------------------------------------------------------

void CGameApp::PostHallMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  // Looks the hall up by its window class instead of using the handle from the command line, and
  // does nothing when no such window exists. Posting does not wait for the hall.
  if (HWND hall = FindWindow(HALL_FRAME_CLASS, NULL))
    ::PostMessage(hall, message, wParam, lParam);
}
