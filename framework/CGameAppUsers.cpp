// CGameApp: the seat and looker-on records, their lookups, the portraits and
// level names, and the handlers that apply the server's data to the records.
// Every handler reads its data with plat::Reader within the received length:
// data shorter than the fields it needs change nothing.
#include <cstdio>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "logic/GameRecords.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "win/user.h"

namespace {
// Copies a text into a fixed field, cut on a character boundary.
template <size_t N>
void CopyField(char (&field)[N], const char* text, size_t textSize)
{
  // N is taken from the array's own type, so the bound can't drift from the field's size; a plain
  // pointer would not compile here.
  plat::Reader::copy_text(text, textSize, field, N);
}

// Chair numbers arrive from the server and are used to index m_seats, so they pass through this
// test first; MAX_SEAT_COUNT itself is already out of range.
bool ValidSeat(int n) { return n >= 0 && n < MAX_SEAT_COUNT; }
}  // namespace

// The pointer leads into the app's own array, so the caller must not free it. An empty seat still
// yields a record, with nUserID 0; null means the number is out of range.
UserRecord* CGameApp::GetSeatRecord(int nSeat) { return ValidSeat(nSeat) ? &m_seats[nSeat] : nullptr; }

UserRecord* CGameApp::GetLookOnRecord(int nIndex)
{
  return nIndex >= 0 && nIndex < MAX_LOOKON_COUNT ? &m_lookOns[nIndex] : nullptr;
}

// Seats are searched before lookers-on, so an id present in both lists resolves to its seat. The
// result points into the live arrays, and a later table change rewrites what it shows.
UserRecord* CGameApp::FindUserRecord(int nUserID)
{
  // Cleared records hold id 0, so without this test a search for 0 would return the first empty
  // seat as if it were a user.
  if (nUserID == 0)
    return nullptr;
  for (UserRecord& r : m_seats)
    if (r.nUserID == nUserID)
      return &r;
  for (UserRecord& r : m_lookOns)
    if (r.nUserID == nUserID)
      return &r;
  return nullptr;
}

// An empty seat and an invalid seat number both give 0, so callers can't tell them apart by this
// value.
int CGameApp::GetSeatUserId(int nSeat) { return ValidSeat(nSeat) ? m_seats[nSeat].nUserID : 0; }

namespace {
// A record's text, never read beyond its field (the intake ends every text inside it, but a
// record can be changed by any of the application's handlers).
template <size_t N>
CString FieldText(const char (&field)[N])
{
  // strnlen stops at N, so a field filled to its last byte without a terminator gives N characters
  // instead of running into the next field.
  return CString(field, int(strnlen(field, N)));
}

// A record with names "A" and "B" gives "A[B]"; when the second name is empty the brackets are
// left out as well.
CString DisplayName(const UserRecord& r)
{
  CString name = FieldText(r.szName);
  if (r.szName2[0])
    name += "[" + FieldText(r.szName2) + "]";
  return name;
}
}  // namespace

CString CGameApp::GetSeatName(int nSeat) { return ValidSeat(nSeat) ? FieldText(m_seats[nSeat].szName) : CString(); }

CString CGameApp::GetSeatDisplayName(int nSeat) { return ValidSeat(nSeat) ? DisplayName(m_seats[nSeat]) : CString(); }

CString CGameApp::GetUserName(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? FieldText(r->szName) : CString();
}

CString CGameApp::GetUserDisplayName(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? DisplayName(*r) : CString();
}

// An unknown user gives -1 rather than 0, because 0 is a real chair.
int CGameApp::GetUserChair(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? r->nChair : -1;
}

// The answer 0 covers both "not marked" and "no such user here"; the same holds for the two
// lookups that follow.
BOOL CGameApp::IsFriend(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? r->nFriend : 0;
}

BOOL CGameApp::IsUnwelcome(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? r->nUnwelcome : 0;
}

BOOL CGameApp::IsKnown(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? r->nKnown : 0;
}

BOOL CGameApp::IsMember(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  // Membership is bit 0 of nFlags, the bit that OnMemberChanged sets and clears; the comparison
  // reduces it to TRUE or FALSE.
  return r ? (r->nFlags & 1) != 0 : FALSE;
}

// The seats are checked first and win: a user who has a seat is not counted as a looker-on, even
// if a looker-on record carries the same id.
BOOL CGameApp::IsLookOnUser(int nUserID)
{
  if (nUserID == 0)
    return FALSE;
  for (const UserRecord& r : m_seats)
    if (r.nUserID == nUserID)
      return FALSE;
  for (const UserRecord& r : m_lookOns)
    if (r.nUserID == nUserID)
      return TRUE;
  return FALSE;
}

int CGameApp::GetUserPortraitNo(int nUserID)
{
  UserRecord* r = FindUserRecord(nUserID);
  return r ? r->nPortrait : 0;
}

CString CGameApp::GetLevelName(int nLevel)
{
  CString name;
  // A failed lookup leaves name as it was, so a level without a registered name comes back as an
  // empty string.
  m_levelNames.Lookup(nLevel, name);
  return name;
}

void CGameApp::SetLevelName(int nLevel, LPCTSTR pszName) { m_levelNames.SetAt(nLevel, pszName ? pszName : ""); }

int CGameApp::GetPortraitIndex(int nPortrait)
{
  int index = -1;
  // The value is the position in the image lists, not the portrait's number; -1 means LoadPortrait
  // has not stored that portrait.
  return m_portraitIndex.Lookup(nPortrait, index) ? index : -1;
}

CString CGameApp::GetPortraitDir()
{
  CString dir;
  // Nothing is put between the hall folder and "Share", so GetHallDir must end in a backslash. The
  // result ends in one too, and LoadPortrait appends the file name directly.
  dir.Format("%sShare\\Image\\portrait\\", (LPCTSTR)GetHallDir());
  return dir;
}

// Tries the portrait's bitmap file, then a stock icon, adds the picture to the 32 and 16 pixel
// lists, and records its index under the portrait's number.
void CGameApp::LoadPortrait(int nPortrait)
{
  int existing = -1;
  // A portrait already in the map is not added again; a second copy would only make the lists
  // grow.
  if (m_portraitIndex.Lookup(nPortrait, existing))
    return;
  CString path;
  // Portrait 7 is looked for as "7_0.bmp" in the portrait folder.
  path.Format("%s%d_0.bmp", (LPCTSTR)GetPortraitDir(), nPortrait);
  int index = -1;
  // Zero width and height without LR_DEFAULTSIZE load the bitmap at the size stored in the file.
  HBITMAP hBitmap = (HBITMAP)LoadImage(NULL, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (hBitmap) {
    // CBitmap takes ownership through Attach and deletes the bitmap when the block ends; the image
    // list has its own copy by then.
    CBitmap bitmap;
    bitmap.Attach(hBitmap);
    // RGB(0, 128, 128) is the mask colour: pixels of exactly this teal become transparent in the
    // list.
    index = m_portraits32.Add(&bitmap, RGB(0x00, 0x80, 0x80));
  }
  // Reached when the file is missing or unreadable, and also when the list refused the bitmap.
  if (index < 0) {
    HICON icon = LoadIcon(151);
    if (icon)
      index = m_portraits32.Add(icon);
  }
  // With neither picture available nothing is stored in the map, so the next call for this
  // portrait tries again.
  if (index < 0)
    return;
  // The small picture is made from the large one, so a file and the fallback icon take the same
  // path. ExtractIcon creates a new icon that has to be destroyed here.
  HICON copy = m_portraits32.ExtractIcon(index);
  int small = copy ? m_portraits16.Add(copy) : -1;
  if (copy)
    DestroyIcon(copy);
  // Both lists hold each portrait at the same index; fill a gap so they stay in
  // step.
  while (small >= 0 && small < index)
    small = m_portraits16.Add(m_portraits32.ExtractIcon(index));
  m_portraitIndex.SetAt(nPortrait, index);
}

void CGameApp::LoadPortraits()
{
  // Walks the seats and leaves out the lookers-on; empty seats are skipped, as their portrait
  // number 0 belongs to nobody.
  for (const UserRecord& r : m_seats)
    if (r.nUserID != 0)
      LoadPortrait(r.nPortrait);
}

// Fills a record from the server's form of a player. Fields with no counterpart there, such as
// nFriend, nUnwelcome and nKnown, keep what the record held, so a caller reusing a seat for
// someone else clears it first. The result is no success flag: it is TRUE when nSeconds is
// negative and FALSE otherwise, also for null arguments.
BOOL CGameApp::CopyPlayerInfoToUserRecord(UserRecord* pRecord, const PlayerInfo* pInfo)
{
  if (!pRecord || !pInfo)
    return FALSE;
  UserRecord& r = *pRecord;
  const PlayerInfo& p = *pInfo;
  r.nUserID = p.nUserID;
  r.nFlags = p.nFlags;
  r.nState = p.nState;
  r.nTableNo = p.nTableNo;
  r.nChair = p.nChair;
  r.nGender = p.nGender;
  r.nPortrait = p.nPortrait;
  r.nNetSpeed = p.nNetSpeed;
  r.nClothing = p.nClothing;
  CopyField(r.szName, p.szName, sizeof p.szName);
  CopyField(r.szName2, p.szName2, sizeof p.szName2);
  r.nSilver = p.nSilver;
  r.nLevel = p.nLevel;
  // The level's name is not part of PlayerInfo but comes from the table filled by SetLevelName, so
  // names registered later do not reach records already copied.
  CString level = GetLevelName(p.nLevel);
  CopyField(r.szLevelName, level, size_t(level.GetLength()));
  r.nScore = p.nScore;
  r.nDisconnects = p.nDisconnects;
  r.nWins = p.nWins;
  r.nLosses = p.nLosses;
  r.nDraws = p.nDraws;
  r.nOpaque132 = p.nOpaque112;
  r.nSeconds = p.nSeconds;
  // Whole minutes, rounded toward zero: 3599 seconds give 59.
  r.nMinutes = p.nSeconds / 60;
  return p.nSeconds < 0;
}

// The reverse of CopyPlayerInfoToUserRecord; a field added to one must be added to the other. The
// level name and the minutes are not written, since the forward copy derives them from nLevel and
// nSeconds.
void CopyUserRecordToPlayerInfo(PlayerInfo* pInfo, const UserRecord* pRecord)
{
  if (!pInfo || !pRecord)
    return;
  PlayerInfo& p = *pInfo;
  const UserRecord& r = *pRecord;
  p.nUserID = r.nUserID;
  p.nFlags = r.nFlags;
  p.nState = r.nState;
  p.nTableNo = r.nTableNo;
  p.nChair = r.nChair;
  p.nGender = r.nGender;
  p.nPortrait = r.nPortrait;
  p.nNetSpeed = r.nNetSpeed;
  p.nClothing = r.nClothing;
  CopyField(p.szName, r.szName, sizeof r.szName);
  CopyField(p.szName2, r.szName2, sizeof r.szName2);
  p.nSilver = r.nSilver;
  p.nLevel = r.nLevel;
  p.nScore = r.nScore;
  p.nDisconnects = r.nDisconnects;
  p.nWins = r.nWins;
  p.nLosses = r.nLosses;
  p.nDraws = r.nDraws;
  // The same value has a different number in its name on each side; it is carried through
  // unchanged so that a round trip keeps it.
  p.nOpaque112 = r.nOpaque132;
  p.nSeconds = r.nSeconds;
}

// ---- Handlers
// --------------------------------------------------------------------------------

void CGameApp::OnRandomSeatData(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  RandomSeatNotifyHead head{};
  if (!in.record(head)) {
    OskLogWrite("random seats: %d bytes, too short", nLength);
    return;
  }
  int n = head.nCount;
  // The whole block is checked before the first member changes, so a bad message can't leave the
  // table half updated. The test for a negative count must stand first, because the cast to size_t
  // would turn it into a huge number.
  if (n < 0 || n > MAX_SEAT_COUNT || !in.has(size_t(n) * sizeof(PlayerInfo))) {
    OskLogWrite("random seats: count %d does not fit %d bytes", n, nLength);
    return;
  }
  // 1.
  for (int i = 0; i < n; i++)
    if (head.nUserIDs[i] == m_nUserID) {
      // The own chair is the position of the own id in the head's list; if the id is not listed,
      // the previous chair number stays.
      m_nChairNo = i;
      break;
    }
  // 2.
  m_nTableNo = head.nTableNo;
  m_tableInfo.nTableNo = head.nTableNo;
  m_tableInfo.nSeatCount = n;
  // 3.
  std::memset(m_seats, 0, sizeof m_seats);
  // The record's position is taken as its seat here, unlike OnTableChangedData, which goes by the
  // chair inside the record. The has() test above covers these reads, so their results need no
  // check.
  for (int i = 0; i < n; i++) {
    PlayerInfo info{};
    in.record(info);
    CopyPlayerInfoToUserRecord(&m_seats[i], &info);
  }
}

void CGameApp::OnTableChangedData(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  TableChangedNotifyHead head{};
  if (!in.record(head)) {
    OskLogWrite("table change: %d bytes, too short", nLength);
    return;
  }
  int n = head.nCount;
  if (n < 0 || n > MAX_SEAT_COUNT || !in.has(size_t(n) * sizeof(PlayerInfo))) {
    OskLogWrite("table change: count %d does not fit %d bytes", n, nLength);
    return;
  }
  // From here on the message is accepted: table, own chair and seat count are replaced together
  // with the seats.
  m_nTableNo = head.nTableNo;
  m_tableInfo.nTableNo = head.nTableNo;
  m_nChairNo = head.nChair;
  m_tableInfo.nSeatCount = n;
  std::memset(m_seats, 0, sizeof m_seats);
  for (int i = 0; i < n; i++) {
    PlayerInfo info{};
    in.record(info);
    // The chair is an array index supplied by the message. A bad one costs just that player: the
    // record has already been read, so the next one still starts at the right byte.
    if (!ValidSeat(info.nChair)) {
      OskLogWrite("table change: chair %d ignored", info.nChair);
      continue;
    }
    CopyPlayerInfoToUserRecord(&m_seats[info.nChair], &info);
  }
}

// Applies the reply in three parts: head, player records, and whatever follows as the running
// game's state. The seats are not cleared beforehand, so those beyond nCount keep their contents.
void CGameApp::OnEnterGameData(const void* pData, int nLength)
{
  if (!pData || nLength <= 0)
    return;
  plat::Reader in(pData, nLength);
  EnterGameReplyHead head{};
  if (!in.record(head)) {
    OskLogWrite("enter reply: %d bytes, too short", nLength);
    return;
  }
  int n = head.nCount;
  if (n < 0 || n > MAX_SEAT_COUNT || !in.has(size_t(n) * sizeof(PlayerInfo))) {
    OskLogWrite("enter reply: count %d does not fit %d bytes", n, nLength);
    return;
  }
  for (int i = 0; i < n; i++) {
    PlayerInfo info{};
    in.record(info);
    // The entry is read before it is skipped, which keeps the following ones aligned. The test for
    // 0 stops an own id that is not yet set from matching empty entries.
    if (info.nUserID == m_nUserID && m_nUserID != 0)
      continue;  // the own seat keeps the hall's record
    CopyPlayerInfoToUserRecord(&m_seats[i], &info);
  }
  // Must follow the loop, since it takes the portrait numbers from the seats just filled.
  LoadPortraits();
  // The rest is the running game's table state; one that does not fit the buffer is refused.
  size_t trailing = in.remaining();
  if (trailing == 0)
    return;
  if (trailing > GAME_STATE_BUFFER_SIZE) {
    OskLogWrite("enter reply: %zu state bytes do not fit %d, ignored", trailing, GAME_STATE_BUFFER_SIZE);
    return;
  }
  // State bytes are present, so a game is running; a looker-on sees it without taking part, and
  // the flag stays off for him.
  m_bGameInProgress = !IsLookOn();
  if (BYTE* state = GetGameStateBuffer())
    in.bytes(state, trailing);
}

void CGameApp::OnNamesChanged(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  // Entry i belongs to seat i. If the data ends early the loop stops, and names from the entries
  // before that point remain applied.
  for (int i = 0; i < MAX_SEAT_COUNT; i++) {
    NameEntry entry{};
    if (!in.record(entry)) {
      if (i < MAX_SEAT_COUNT)
        OskLogWrite("names: %d bytes hold %d of 8 entries", nLength, i);
      return;
    }
    UserRecord& seat = m_seats[i];
    // Position and id must both agree, so a name meant for someone who has since left is not given
    // to the seat's new user.
    if (seat.nUserID > 0 && seat.nUserID == entry.nUserID)
      CopyField(seat.szName, entry.szName, sizeof entry.szName);
  }
}

namespace {
// Shared by OnAssetGain and OnAssetSet, which differ in the chair field they pass and the length
// they demand.
void ApplyAsset(CGameApp& app, const AssetNotify& data, int chair)
{
  if (!ValidSeat(chair))
    return;
  UserRecord* seat = app.GetSeatRecord(chair);
  // The value counts only if the named user still sits in that chair and the asset belongs to this
  // very game.
  if (seat->nUserID != data.nUserID || data.nKind != ASSET_KIND_GAME || data.nGameID != app.GetGameId())
    return;
  // nValue is the new total and replaces the old one; other values of nWhich change nothing.
  if (data.nWhich == 0)
    seat->nSilver = data.nValue;
  else if (data.nWhich == 1)
    seat->nScore = data.nValue;
}
}  // namespace

void CGameApp::OnAssetGain(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  AssetNotify data{};
  // A body may end right after nGainChair, the last field used here; four bytes are that field's
  // own size. Whatever is missing behind it stays zero.
  if (in.record_prefix(data) < offsetof(AssetNotify, nGainChair) + 4) {
    OskLogWrite("asset gain: %d bytes, too short", nLength);
    return;
  }
  ApplyAsset(*this, data, data.nGainChair);
}

void CGameApp::OnAssetSet(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  AssetNotify data{};
  // The whole record is required here, because the chair is read from nSetChair and not from
  // nGainChair.
  if (!in.record(data)) {
    OskLogWrite("asset set: %d bytes, too short", nLength);
    return;
  }
  ApplyAsset(*this, data, data.nSetChair);
}

void CGameApp::OnGameResultData(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  GameResultNotify data{};
  if (!in.record(data)) {
    OskLogWrite("game result: %d bytes, too short", nLength);
    return;
  }
  // The change is added to the score, so 120 with a change of -20 becomes 100, and applying the
  // same message twice would count it twice.
  if (ValidSeat(data.nChair) && m_seats[data.nChair].nUserID == data.nUserID)
    m_seats[data.nChair].nScore += data.nScoreChange;
}

BOOL CGameApp::OnClothingChanged(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  UserChangeNotify data{};
  // Twelve bytes hold the user, the chair and the value; a longer or shorter tail is of no
  // interest.
  if (in.record_prefix(data) < 12) {
    OskLogWrite("clothing: %d bytes, too short", nLength);
    return FALSE;
  }
  if (!ValidSeat(data.nChair) || data.nValue < 0)
    return FALSE;
  UserRecord* r = FindUserRecord(data.nUserID);
  // The chair must match the user's record, and a value already in place returns FALSE, so TRUE
  // tells the caller that something really changed.
  if (!r || r->nChair != data.nChair || r->nClothing == data.nValue)
    return FALSE;
  r->nClothing = data.nValue;
  return TRUE;
}

BOOL CGameApp::OnMemberChanged(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  UserChangeNotify data{};
  if (in.record_prefix(data) < 12) {
    OskLogWrite("member: %d bytes, too short", nLength);
    return FALSE;
  }
  if (!ValidSeat(data.nChair))
    return FALSE;
  UserRecord* r = FindUserRecord(data.nUserID);
  if (!r || r->nChair != data.nChair)
    return FALSE;
  // TRUE is returned only when the bit flips; a repeated message about the same status reports no
  // change.
  if (data.nValue != 0 && !(r->nFlags & 1)) {
    r->nFlags |= 1;
    return TRUE;
  }
  if (data.nValue == 0 && (r->nFlags & 1)) {
    r->nFlags &= ~1;
    return TRUE;
  }
  return FALSE;
}

// Takes as many whole entries as the data holds instead of refusing the message, and returns how
// many found their user.
int CGameApp::ApplyScores(const void* pData, int nLength)
{
  plat::Reader in(pData, nLength);
  ScoresNotifyHead head{};
  if (!in.record(head)) {
    OskLogWrite("scores: %d bytes, too short", nLength);
    return 0;
  }
  size_t fit = in.remaining() / sizeof(ScoreEntry);
  if (head.nCount < 0 || size_t(head.nCount) > fit)
    OskLogWrite("scores: count %d, %zu entries in %d bytes", head.nCount, fit, nLength);
  // A count of 5 with room for 3 entries applies 3; a negative count applies none.
  int n = head.nCount < 0 ? 0 : int(std::min<size_t>(size_t(head.nCount), fit));
  int applied = 0;
  for (int i = 0; i < n; i++) {
    ScoreEntry entry{};
    in.record(entry);
    // Entries are matched by id, so their order is free and lookers-on are updated too; unknown
    // ids are passed over and not counted.
    UserRecord* r = FindUserRecord(entry.nUserID);
    if (!r)
      continue;
    r->nScore = entry.nScore;
    r->nSilver = entry.nSilver;
    r->nLevel = entry.nLevel;
    CopyField(r->szLevelName, entry.szLevelName, sizeof entry.szLevelName);
    applied++;
  }
  return applied;
}

// A negative nOnlyChair applies all chairs; otherwise just that one is updated and the result is
// at most 1.
int CGameApp::ApplyGameEnd(const void* pData, int nLength, int nOnlyChair)
{
  plat::Reader in(pData, nLength);
  GameEndInfo end{};
  if (!in.record(end)) {
    OskLogWrite("game end: %d bytes, too short", nLength);
    return 0;
  }
  int n = end.nChairCount;
  if (n < 0 || n > MAX_SEAT_COUNT) {
    OskLogWrite("game end: chair count %d, at most %d applied", n, MAX_SEAT_COUNT);
    n = n < 0 ? 0 : MAX_SEAT_COUNT;
  }
  int applied = 0;
  for (int i = 0; i < n; i++) {
    if (nOnlyChair >= 0 && i != nOnlyChair)
      continue;
    UserRecord& seat = m_seats[i];
    // The data has no user ids here, so index i is the chair and the seats must still be those of
    // the finished game.
    seat.nLevel = end.nLevels[i];
    CopyField(seat.szLevelName, end.szLevelNames[i], sizeof end.szLevelNames[i]);
    // Built from the message's own starting value, not from the seat's: 100 before and -30 won
    // gives 70, however often it is applied.
    seat.nScore = end.nScoreBefore[i] + end.nScoreResults[i];
    seat.nSilver = end.nSilverBefore[i] + end.nSilverResults[i];
    applied++;
  }
  return applied;
}

CString CGameApp::FormatEndTimeLimitText(const void* pData, int nLength, int* pnPeriods)
{
  plat::Reader in(pData, nLength);
  int n = in.i32_at(8);
  // Data too short to hold the count is treated as naming no periods, which leaves just the first
  // sentence.
  if (!in.ok())
    n = 0;
  if (n < 0 || n > MAX_SEAT_COUNT) {
    OskLogWrite("time limit: %d periods, at most %d shown", n, MAX_SEAT_COUNT);
    n = n < 0 ? 0 : MAX_SEAT_COUNT;
  }
  CString text = "已超出限定时间，不能继续游戏。";
  int shown = 0;
  CString lines;
  for (int i = 0; i < n; i++) {
    // Two arrays of eight four-byte numbers lie one after the other: begins from 28, ends from 60.
    // Period 1 is read at 32 and 64.
    int begin = in.i32_at(28 + 4 * size_t(i)), end = in.i32_at(60 + 4 * size_t(i));
    if (!in.ok())
      break;
    // Times are packed as hour * 100 + minute, so 830 splits into 8 and 30.
    lines.AppendFormat("%d点%02d分 ~ %d点%02d分\r\n", begin / 100, begin % 100, end / 100, end % 100);
    shown++;
  }
  if (shown > 0)
    text += "下列时间段开放：\r\n\r\n" + lines;
  if (pnPeriods)
    *pnPeriods = shown;
  return text;
}

// ---- Prompts
// ---------------------------------------------------------------------------------

void CGameApp::PromptTooLittleSilver(const void* pReply, int nLength)
{
  plat::Reader in(pReply, nLength);
  SilverLimitReply reply{};
  // A short reply leaves the missing amounts at zero, as the structure was cleared.
  in.record_prefix(reply);
  // Without access to the safe box there is nothing to offer, so a plain notice without amounts is
  // shown and the call does not wait for it.
  if (!IsSafeBoxAllowed()) {
    ShowCountdownBoxModeless("客官您的银子不够啦，取点银子再来吧！", "确定", "取消", 10, 65, 0, 0, FALSE, TRUE);
    return;
  }
  CString text;
  // With a limit of 1000 and 300 carried, the last number shown is the missing 700.
  text.Format("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,"
              "是否从保险箱划银？",
              reply.nLimit, reply.nCarried, reply.nLimit - reply.nCarried);
  int seconds = 10;
  ShowCountdownBox(text, "确定", "取消", &seconds, 33, 0, 0, FALSE, FALSE);
}

void CGameApp::PromptTooMuchSilver(const void* pReply, int nLength)
{
  plat::Reader in(pReply, nLength);
  SilverLimitReply reply{};
  in.record_prefix(reply);
  if (!IsSafeBoxAllowed()) {
    ShowCountdownBoxModeless("客官，您的银子也太多了，快去存起来吧！", "确定", "取消", 10, 65, 0, 0, FALSE, TRUE);
    return;
  }
  CString text;
  // The subtraction runs the other way round here: 5000 carried against a limit of 3000 shows 2000
  // too much.
  text.Format("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,"
              "是否将银子存入保险箱？",
              reply.nLimit, reply.nCarried, reply.nCarried - reply.nLimit);
  int seconds = 10;
  ShowCountdownBox(text, "确定", "取消", &seconds, 33, 0, 0, FALSE, FALSE);
}

namespace {
void ChatNotice(LPCTSTR pszText, LPCTSTR pszFallback)
{
  char line[256];
  // A null or empty server text is replaced by the fallback; snprintf keeps the line within the
  // buffer and terminates it.
  snprintf(line, sizeof line, " <z=ov系统通知> <c=255>%s\r\n", pszText && *pszText ? pszText : pszFallback);
  AppendChatText(line);
}
}  // namespace

void CGameApp::OnAllowanceConfigResult(BOOL bOk, LPCTSTR pszText, int, const void*)
{
  // Success is silent; the chat line appears on failure alone.
  if (!bOk)
    ChatNotice(pszText, "获取低保活动配置失败!");
}

void CGameApp::OnSilverRewardResult(BOOL bOk, LPCTSTR pszText, int, int, int nAmount)
{
  if (bOk) {
    CString text;
    text.Format("已赠送银子%d两到%s中!", nAmount, "游戏");
    int seconds = 10;
    ShowCountdownBox(text, "确定", "取消", &seconds, 65, 0, 0, TRUE, FALSE);
    return;
  }
  ChatNotice(pszText, "领取银子失败!");
}
