/*
 * Builds the game's framework requests, sends them over an encrypted socket and turns the answers
 * into results and Chinese error texts. A request method fills a fixed-size body from the app
 * object, passes it to Exchange and then judges the Reply by its result code. Exchange wraps
 * SendRequest, which checks the connection, picks the time-out, waits and hands over the reply
 * data. Success of those two only means that the exchange worked, so a refusal by the server still
 * has to be read from nResult. Connect uses the proxy fields and the notify thread id as they
 * stand at that moment, so both are set beforehand. The round-trip counters gathered by
 * SendRequest are reported and cleared by ReportNetStats.
 */
#include "framework/CGameConnection.h"

#include <cstring>

#include "afx/CCmdTarget.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "net/COskCipher.h"
#include "net/OskLog.h"
#include "net/OskUtil.h"
#include "plat/reader.h"
#include "win/kernel.h"

namespace {

struct CodeText {
  int nCode;
  const char* pszText;
};

// The first match wins, and a miss gives null, which lets each caller choose between keeping its
// present text and falling back to another one.
const char* find_text(const CodeText* table, size_t count, int code)
{
  for (size_t i = 0; i < count; i++) {
    if (table[i].nCode == code)
      return table[i].pszText;
  }
  return nullptr;
}

// Takes the entry count from the array type, so a table can grow without a separate count to
// maintain.
template <size_t N>
const char* find_text(const CodeText (&table)[N], int code)
{
  return find_text(table, N, code);
}

const CodeText kErrorTexts[] = {
    {GR_RESULT_OBJECT_NOT_EXIST, "对象不存在。"},
    {GR_RESULT_OBJECT_EXIST, "对象已存在。"},
    {GR_RESULT_FAILED, "请求处理失败。"},
    {GR_RESULT_UNSUPPORTED, "不支持的请求。"},
    {GR_RESULT_AUTH_FAILED, "用户认证失败。"},
    {GR_RESULT_LOOKON_NOT_READY, "游戏还没有准备好,请稍候再旁观。"},
    {GR_RESULT_NO_LOOKON_SEAT, "没有空余的旁观位置。"},
    {GR_RESULT_ENTER_FAILED, "进入游戏失败，请重新开始。"},
    {GR_RESULT_ENTER_FAILED2, "进入游戏失败，请重新开始。"},
    {GR_RESULT_ENTER_FAILED3, "进入游戏失败，请重新开始。"},
};

// The texts that the safe box and the other account requests share.
const CodeText kAccountTexts[] = {
    {60017, "该功能暂不支持。"},
    {60019, "非常抱歉，系统正在维护中，请稍候再操作。"},
    {60023, "与服务器连接已经断开。"},
    {60027, "请求失败，请您重新登录大厅进行身份验证。"},
    {60038, "密码位数不正确。"},
    {60039, "请先登录游戏大厅。"},
    {60040, "对不起，此房间已关闭，请到别的房间。"},
    {60050, "该房间暂时关闭，请换一个房间。"},
    {60078, "房间未开放。"},
    {60087, "服务器繁忙！"},
    {60101, "帐户已被禁用，请与管理员联系。"},
};

// GetExtErrorText searches these after kAccountTexts, so a code present in both would take the
// account text.
const CodeText kExtTexts[] = {
    {60021, "密码太简单，容易被盗号，请换一个密码。"},
    {60035, "没有许可！"},
    {60043, "用户名位数不正确。"},
    {60060, "身份证号码无效，请准确输入您本人的身份证号码。"},
    {60061, "真实姓名无效，请准确输入您本人的真实姓名。"},
    {GR_RESULT_OBJECT_NOT_EXIST, "对象不存在。"},
    {GR_RESULT_OBJECT_EXIST, "对象已存在。"},
    {GR_RESULT_FAILED, "请求处理失败。"},
    {GR_RESULT_BAD_PARAMETER, "无效的参数。"},
    {GR_RESULT_BAD_PASSWORD, "密码错误。"},
    {GR_RESULT_UNSUPPORTED, "不支持的请求。"},
};

// Time-outs by request code; every other code waits 10 seconds.
const struct {
  int nCode;
  int nSeconds;
} kTimeouts[] = {
    {GR_ENTER_GAME, 30},    {GR_CLAIM_ALLOWANCE, 30}, {GR_CLAIM_ALLOWANCE2, 30}, {GR_ALLOWANCE_CONFIG, 30},
    {GR_CHECK_VERSION, 15}, {GR_LEAVE_GAME, 5},       {GR_QUERY_IN_GAME, 5},
};
const int kDefaultTimeoutSeconds = 10;

// The requests whose body is the common head and zeros, and whether they wait for a reply.
const struct {
  int nCode;
  BOOL bWantReply;
} kHeadRequests[] = {
    {GR_QUERY_IN_GAME, TRUE}, {GR_GET_TABLE_INFO, TRUE}, {GR_PLAYER_STARTED, FALSE},
    {GR_START_GAME, TRUE},    {GR_CHANGE_TABLE, TRUE},   {GR_AUTO_MATCH, TRUE},
};

// In milliseconds; the upper bound for both figures in ReportNetStats.
const int kRoundTripCap = 60000;
// Bounds both the indices taken and the size of the fields array in QueryActivityConfig, so the
// two stay in step.
const int kActivityMaxEntries = 10;

const char kTextDisconnected[] = "与服务器连接断开。";
const char kTextTimeout[] = "请求处理超时。";
const char kTextSendFailed[] = "请求发送失败。";
const char kTextServerBusy[] = "服务器繁忙，请稍候再试。";
const char kTextTooOld[] = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
const char kTextServerUpdating[] = "服务正在更新中，请稍候再试。";
const char kTextNeedsUpdate[] = "您的游戏程序需要更新。";
// The texts with placeholders go through CString::Format, which cannot check its arguments: %d
// needs an int and %s a plain character pointer.
const char kTextAboveRoomMax[] = "高于房间最高银子限制【%d两】。";
const char kTextDepositForbidden[] = "系统禁止在【%s】里存放银子。";
const char kTextResultPendingLeave[] = "离开游戏失败，请等待本局结果提交。";
const char kTextMoveWhenStarted[] = "已经准备的游戏不能划帐。";
const char kTextMoveWhenPlaying[] = "正在玩的游戏不能划帐。";

// A decimal number at the start of the text, 0 when there is none.
int leading_int(const char* text, size_t length)
{
  // The number is not terminated where it ends, so exactly its characters are copied first. For
  // "640x480" with length 3 the copy is "640" and the result 640.
  CString part(text, int(length));
  return atoi(part);
}

}  // namespace

// The built-in key goes in first and the environment may then replace it. FALSE means only that
// the variable held text which HexToBytes did not accept.
BOOL LoadServerKey(BYTE key[VRAK_SERVER_KEY_BYTES])
{
  std::memcpy(key, kDefaultServerKey, VRAK_SERVER_KEY_BYTES);
  const char* text = std::getenv(VRAK_SERVER_KEY_ENV);
  // An unset variable and an empty one both count as no override.
  if (!text || !*text)
    return TRUE;
  return HexToBytes(text, key, VRAK_SERVER_KEY_BYTES);
}

// Leaves *value alone when the reply is too short for an integer, so a default set by the caller
// survives.
BOOL CGameConnection::Reply::FirstInt(int* value) const
{
  plat::Reader reader(pData, nLength);
  int v = reader.i32();
  if (!reader.ok())
    return FALSE;
  *value = v;
  return TRUE;
}

// The key passed in goes to the base class only; m_serverKey stays zero until InitCodec loads it.
CGameConnection::CGameConnection(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags)
    : COskSocket(key, keyBits, cipherFlags, compressionFlags, TRUE, GAME_MAX_CHUNK)
{
  m_nConnectedPort = 0;
  std::memset(m_szName, 0, sizeof(m_szName));
  std::memset(m_szHost, 0, sizeof(m_szHost));
  m_nReserved1 = 0;
  // Connect goes directly unless LoadProxySettings turns this on.
  m_bProxyNeed = FALSE;
  m_nProxyPort = 0;
  m_nProxyType = 0;
  std::memset(m_szProxyHost, 0, sizeof(m_szProxyHost));
  std::memset(m_szProxyUser, 0, sizeof(m_szProxyUser));
  std::memset(m_szProxyPassword, 0, sizeof(m_szProxyPassword));
  m_nReserved2 = 0;
  std::memset(m_serverKey, 0, sizeof(m_serverKey));
}

CGameConnection::~CGameConnection()
{
  Disconnect();
  std::memset(m_szProxyPassword, 0, sizeof(m_szProxyPassword));
  std::memset(m_serverKey, 0, sizeof(m_serverKey));
}

// ---- The connection ----------------------------------------------------------------------------

BOOL CGameConnection::InitCodec()
{
  // A rejected setting is logged but does not stop the codec from being set up.
  if (!LoadServerKey(m_serverKey))
    OskLogWrite("The setting %s is not 32 hexadecimal digits; the built-in key is used.", VRAK_SERVER_KEY_ENV);
  // The 32 hexadecimal digits make 16 bytes, which are the 128 bits given here.
  return SetCodec(m_serverKey, 128, OSK_CIPHER_AES, 0);
}

// Closes the tunnel as well as the socket, but the result is that of the socket's Close alone.
BOOL CGameConnection::Disconnect()
{
  m_tunnel.Close();
  return Close();
}

// The old connection is gone even when the new one fails, while the stored name, host and port
// keep the values of the last success. *reason is written only when the tunnel fails, so the
// caller should preset it to recognise a failed direct connect.
BOOL CGameConnection::Connect(const char* name, const char* host, int port, int* reason)
{
  // 1. The previous connection goes first.
  CWaitCursor wait;
  Close();
  // The greeting with its terminating zero.
  const BYTE* greeting = reinterpret_cast<const BYTE*>(OSK_GREETING_TEXT);
  const int greetingLength = OSK_GREETING_LENGTH;

  BOOL ok;
  if (m_bProxyNeed) {
    // 2. Through the tunnel, which hands its connected socket over.
    if (!m_tunnel.ConnectAndWait(host, port, m_nProxyType, m_szProxyHost, m_nProxyPort, m_szProxyUser,
                                 m_szProxyPassword, GAME_CONNECT_TIMEOUT_SECONDS, 0)) {
      m_tunnel.Close();
      if (reason)
        *reason = CONNECT_REASON_PROXY;
      return FALSE;
    }
    // Detach takes the socket out of the tunnel object before Attach puts it under this one. From
    // there the same greeting and greeting wait apply as on the direct path.
    SOCKET tunnelled = m_tunnel.Detach();
    ok = Attach(tunnelled, NULL, m_dwNotifyThread, OSK_START_GREET, greeting, greetingLength, GAME_GREETING_WAIT_MS,
                NULL, 0, 5);
  } else {
    // 3. Directly.
    ok = COskSocket::Connect(host, port, GAME_CONNECT_TIMEOUT_SECONDS, NULL, m_dwNotifyThread, OSK_START_GREET,
                             greeting, greetingLength, GAME_GREETING_WAIT_MS, 0);
  }

  // 4. What the last good connect went to.
  if (ok) {
    m_nConnectedPort = port;
    // A null name or host is stored as an empty text.
    plat::Reader::copy_text(name ? name : "", sizeof(m_szName), m_szName, sizeof(m_szName));
    plat::Reader::copy_text(host ? host : "", sizeof(m_szHost), m_szHost, sizeof(m_szHost));
  }
  return ok;
}

CString CGameConnection::GetProxyHost() { return CString(m_szProxyHost); }

// Connect hands this id to the socket layer, so it has to be set before the connection it is meant
// for.
void CGameConnection::SetNotifyThreadId(DWORD threadId) { m_dwNotifyThread = threadId; }

// Connect reads these fields when it runs, so settings loaded during a connection first matter at
// the next Connect. A missing key takes the default given in its call, for example port 1080.
void CGameConnection::LoadProxySettings(const char* iniPath)
{
  // Any number other than zero turns the proxy on.
  m_bProxyNeed = GetPrivateProfileIntA("PROXY", "Need", 0, iniPath) != 0;
  m_nProxyPort = int(GetPrivateProfileIntA("PROXY", "Port", 1080, iniPath));
  m_nProxyType = int(GetPrivateProfileIntA("PROXY", "Sock", 3, iniPath));
  GetPrivateProfileStringA("PROXY", "Host", "", m_szProxyHost, sizeof(m_szProxyHost), iniPath);
  GetPrivateProfileStringA("PROXY", "User", "", m_szProxyUser, sizeof(m_szProxyUser), iniPath);
  GetPrivateProfileStringA("PROXY", "pwd", "", m_szProxyPassword, sizeof(m_szProxyPassword), iniPath);
}

// ---- The request layer -------------------------------------------------------------------------

BOOL CGameConnection::SendRequest(CString& error, int code, int* length, void* body, int* result, char** replyData,
                                  BOOL wantReply)
{
  // 1.-2. Nothing goes out without a connection.
  CWaitCursor wait;
  // Cleared before the first possible return, so a failing call never leaves an old pointer
  // behind.
  if (replyData)
    *replyData = nullptr;
  if (!IsConnected()) {
    if (result)
      *result = GR_RESULT_DISCONNECTED;
    error = kTextDisconnected;
    return FALSE;
  }

  // 3. The route and the request.
  OskRoute route = {};
  route.nSocket = int32_t(GetSocket());
  route.nReplyExpected = wantReply ? 1 : 0;
  OskMessage request = {};
  // The same header slot carries the request code out and the result code back.
  request.nHeader[1] = code;
  // A null body or a null length sends a message without data.
  request.nDataLength = length && body ? *length : 0;
  request.pData = static_cast<BYTE*>(body);
  OskMessage reply = {};

  // 4.-5. The wait by code (the game's table applies), a CRC on every frame.
  DWORD waitMs = DWORD(GetRequestTimeout(code)) * 1000;
  // Taken just before the request, so the measured time covers sending, waiting and receiving.
  DWORD started = GetTickCount();
  int timedOut = 0;
  if (!Request(&route, &request, &reply, &timedOut, waitMs, 0, 0, TRUE, NULL, 0)) {
    // 6. Not sent, or no reply in time.
    FreeMessageData(&reply);
    // Only a time-out writes a result code here. After a failed send *result keeps its earlier
    // value, which is 0 when the call came through Exchange.
    if (timedOut) {
      if (result)
        *result = GR_RESULT_TIMEOUT;
      error = kTextTimeout;
    } else {
      error = kTextSendFailed;
    }
    return FALSE;
  }

  // 7. The statistics count the requests that waited.
  if (wantReply) {
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
    // gives 32 ms.
    DWORD elapsed = GetTickCount() - started;
    m_nRoundTripTotal += int(elapsed);
    m_nRoundTripCount++;
    if (elapsed > m_nRoundTripMax)
      m_nRoundTripMax = elapsed;
  }

  // 8. The reply goes to the caller (none without a wanted reply).
  int replyLength = reply.pData ? reply.nDataLength : 0;
  int replyResult = reply.nHeader[1];
  if (result)
    *result = replyResult;

  // 9. A server text is the error, read within its length.
  if (replyResult == GR_RESULT_SERVER_TEXT) {
    CString text;
    if (replyLength > 0) {
      // The text need not end in a zero, so one more character is reserved for it: 12 received
      // bytes ask for a buffer of 13.
      char* buffer = text.GetBuffer(replyLength + 1);
      plat::Reader::copy_text(reply.pData, size_t(replyLength), buffer, size_t(replyLength) + 1);
      text.ReleaseBuffer();
    }
    error = text;
    FreeMessageData(&reply);
    if (length)
      *length = 0;
    // This is the one case where a reply arrived and the call still fails. *result already holds
    // GR_RESULT_SERVER_TEXT, by which CheckVersion tells it from a lost connection or a time-out.
    return FALSE;
  }

  if (length)
    *length = replyLength;
  if (replyData)
    *replyData = reinterpret_cast<char*>(reply.pData);
  else
    FreeMessageData(&reply);

  // 10. The texts of known result codes.
  GetErrorText(error, replyResult);
  // A refusing result code also ends here, so callers must look at *result before they treat the
  // request as granted.
  return TRUE;
}

int CGameConnection::GetRequestTimeout(int code)
{
  for (const auto& entry : kTimeouts) {
    if (entry.nCode == code)
      return entry.nSeconds;
  }
  return kDefaultTimeoutSeconds;
}

// An unknown code leaves the text as it was, so whatever the caller had put there remains.
void CGameConnection::GetErrorText(CString& text, int code)
{
  if (const char* found = find_text(kErrorTexts, code))
    text = found;
}

CGameApp* CGameConnection::GetApp() { return GetGameApp(); }

// Puts the Reply into a known state before each use, which allows the same object to serve several
// requests. After a failure it holds no data and a length of 0, though nResult may still tell the
// cause.
BOOL CGameConnection::Exchange(CString& error, int code, const void* body, int size, BOOL wantReply, Reply& reply)
{
  int length = size;
  reply.nResult = 0;
  reply.nLength = 0;
  // Releases what an earlier exchange left. The pointer must therefore come from malloc or be
  // null.
  free(reply.pData);
  reply.pData = nullptr;
  BOOL ok = SendRequest(error, code, &length, const_cast<void*>(body), &reply.nResult, &reply.pData, wantReply);
  // The length is not taken over after a failure, because it may still be the size of the request
  // body rather than that of any reply.
  reply.nLength = ok && reply.pData ? length : 0;
  return ok;
}

// ---- Framework requests ------------------------------------------------------------------------

void CGameConnection::FillHead(RequestHead& head)
{
  // Without an app all four fields become 0.
  CGameApp* app = GetApp();
  head.nUserID = app ? app->GetUserId() : 0;
  head.nRoomID = app ? app->GetRoomId() : 0;
  head.nTableNo = app ? app->GetTableNo() : 0;
  head.nChair = app ? app->GetChairNo() : 0;
}

BOOL CGameConnection::SendHeadRequest(CString& error, int code, Reply& reply)
{
  // A code that is missing from kHeadRequests waits for a reply, so a new one-way request needs
  // its own entry there.
  BOOL wantReply = TRUE;
  for (const auto& entry : kHeadRequests) {
    if (entry.nCode == code)
      wantReply = entry.bWantReply;
  }
  HeadRequest body = {};
  FillHead(body.head);
  return Exchange(error, code, &body, sizeof(body), wantReply, reply);
}

// FALSE covers both a user who is not in a game and a query that failed; the error text is
// dropped.
BOOL CGameConnection::IsInGame()
{
  CString error;
  Reply reply;
  if (!SendHeadRequest(error, GR_QUERY_IN_GAME, reply))
    return FALSE;
  int options = 0;
  // The options are taken from any reply that carries an integer, whatever its result code, so
  // this query also refreshes the app's room options.
  if (reply.FirstInt(&options) && GetApp())
    GetApp()->SetRoomOptions(options);
  return reply.nResult == GR_RESULT_IN_GAME;
}

BOOL CGameConnection::GetTableInfo()
{
  CString error;
  Reply reply;
  if (!SendHeadRequest(error, GR_GET_TABLE_INFO, reply))
    return FALSE;
  // The size is checked here because CopyToGameBuffer returns nothing, and a state it refused
  // would otherwise look like success.
  if (reply.nResult != GR_RESULT_OK || reply.nLength <= 0 || reply.nLength > GAME_STATE_BUFFER_SIZE)
    return FALSE;
  CopyToGameBuffer(reinterpret_cast<const BYTE*>(reply.pData), reply.nLength);
  return TRUE;
}

// TRUE requires both version parts to be equal. The out values stay 0 except for the one part in
// which the client is older, which tells the caller how large the gap is.
BOOL CGameConnection::CheckVersion(CString& error, int* serverMajor, int* serverMinor)
{
  if (serverMajor)
    *serverMajor = 0;
  if (serverMinor)
    *serverMinor = 0;
  error.Empty();

  // 1.-2. A reply that failed, or is shorter than its record, is a busy server.
  Reply reply;
  BOOL sent = Exchange(error, GR_CHECK_VERSION, nullptr, 0, TRUE, reply);
  VersionReply version = {};
  plat::Reader reader(reply.pData, reply.nLength);
  if (!sent) {
    // The server's own text stands; the request layer's failures read as a busy server.
    if (reply.nResult != GR_RESULT_SERVER_TEXT || error.IsEmpty())
      error = kTextServerBusy;
    return FALSE;
  }
  if (reply.nResult != GR_RESULT_OK || !reader.record(version)) {
    // A failing code keeps its text where it has one (SendRequest put it there).
    if (reply.nResult == GR_RESULT_OK || error.IsEmpty())
      error = kTextServerBusy;
    return FALSE;
  }

  // 3. The client's version against the server's.
  CGameApp* app = GetApp();
  int major = app ? app->GetClientVersionMajor() : 0;
  int minor = app ? app->GetClientVersionMinor() : 0;
  // Client 3.5 against server 4.0 sets *serverMajor to 4, and against server 3.7 sets *serverMinor
  // to 7. Client 3.8 against server 3.7 is ahead, so it gets the text about a server update and
  // both values stay 0.
  if (major == version.nMajor && minor == version.nMinor)
    return TRUE;
  if (major < version.nMajor) {
    error = kTextTooOld;
    if (serverMajor)
      *serverMajor = version.nMajor;
  } else if (major > version.nMajor) {
    error = kTextServerUpdating;
  } else if (minor < version.nMinor) {
    error = kTextNeedsUpdate;
    if (serverMinor)
      *serverMinor = version.nMinor;
  } else {
    error = kTextServerUpdating;
  }
  return FALSE;
}

BOOL CGameConnection::QueryActivityConfig()
{
  // 1. Nothing to show without data.
  CString error;
  Reply reply;
  if (!Exchange(error, GR_ACTIVITY_CONFIG, nullptr, 0, TRUE, reply) || reply.nLength <= 0)
    return FALSE;

  // 2. The block as far as it came: the rest reads as zero, entries past the received indices
  // and past ten are not taken.
  ActivityConfigReply block;
  plat::Reader reader(reply.pData, reply.nLength);
  size_t received = reader.record_prefix(block);
  int count = block.nCount;
  // Eight bytes precede the indices, which take four bytes each. With 20 bytes received, (20 - 8)
  // / 4 = 3 indices are present, so an announced count of 10 shrinks to 3.
  int indicesReceived = received > 8 ? int((received - 8) / 4) : 0;
  if (count > kActivityMaxEntries)
    count = kActivityMaxEntries;
  if (count > indicesReceived)
    count = indicesReceived;
  // One byte larger than the field, so a text that fills it completely still gets its terminating
  // zero.
  char items[sizeof(block.szItems) + 1];
  plat::Reader::copy_text(block.szItems, sizeof(block.szItems), items, sizeof(items));

  // 3. The flag, the items.
  CGameApp* app = GetApp();
  if (!app)
    return FALSE;
  app->SetActivityEnabled(block.bEnabled != 0);
  char* fields[kActivityMaxEntries] = {};
  int fieldCount = SplitByBar(items, fields, kActivityMaxEntries, nullptr);
  // Logs the count as the server sent it, before the limits above were applied.
  OskLogWrite("ACTIVECONFIG count=[%d]", block.nCount);

  // 4. Each entry whose index names a known activity.
  for (int i = 0; i < count; i++) {
    int index = block.nIndex[i];
    // A skipped index still uses up its position, which keeps item i paired with index i for the
    // entries that follow.
    if (index < 0 || index >= app->GetActivityKeyCount())
      continue;
    ActivityLink link;
    // There may be fewer items than indices; a missing one is treated as empty and yields a link
    // with its default values.
    const char* item = i < fieldCount && fields[i] ? fields[i] : "";
    // An item has the form "640x480!target": width 640, height 480, and everything after the first
    // '!' as the link. Without a '!' nothing is taken from the item.
    const char* bang = std::strchr(item, '!');
    if (bang) {
      link.strUrl = bang + 1;
      if (bang > item) {
        size_t headLength = size_t(bang - item);
        // The search stops at the '!', so an 'x' inside the link itself is not mistaken for the
        // separator. With no 'x', or with one at the very start, the size keeps its defaults.
        const char* x = static_cast<const char*>(std::memchr(item, 'x', headLength));
        if (x && x > item) {
          link.nWidth = leading_int(item, size_t(x - item));
          link.nHeight = leading_int(x + 1, size_t(bang - x - 1));
        }
      }
    }
    app->SetActivityLink(index, link);
  }
  // 5. The data go with the reply.
  return TRUE;
}

// Writes nothing at all when the app, the target or the user's own record is missing. EnterGame
// relies on this to notice the failure.
BOOL CGameConnection::FillPlayerInfoEx(PlayerInfoEx* info)
{
  CGameApp* app = GetApp();
  UserRecord* own = app && info ? app->FindUserRecord(app->GetUserId()) : nullptr;
  if (!own)
    return FALSE;
  info->nUserID = own->nUserID;
  info->nFlags = own->nFlags;
  info->nGameID = app->GetGameId();
  info->nRoomID = app->GetRoomId();
  info->nTableNo = app->GetTableNo();
  info->nChair = app->GetChairNo();
  GetMachineId(info->szMachineId);
  info->nLookOn = app->IsLookOn() ? 1 : 0;
  info->nPlayerExtra = app->GetPlayerExtra();
  info->nEnterWord = app->GetEnterInfo().nEnterWord;
  return TRUE;
}

BOOL CGameConnection::FillPlayerInfo(PlayerInfo* info)
{
  CGameApp* app = GetApp();
  UserRecord* own = app && info ? app->FindUserRecord(app->GetUserId()) : nullptr;
  if (!own)
    return FALSE;
  CopyUserRecordToPlayerInfo(info, own);
  return TRUE;
}

// Only the first length bytes of the buffer change; anything behind them keeps its earlier
// content.
void CGameConnection::CopyToGameBuffer(const BYTE* data, int length)
{
  CGameApp* app = GetApp();
  BYTE* buffer = app ? app->GetGameStateBuffer() : nullptr;
  if (!buffer || !data || length <= 0)
    return;
  // A record that does not fit the buffer is refused whole.
  if (length > GAME_STATE_BUFFER_SIZE) {
    OskLogWrite("A table state of %d bytes does not fit the game's %d bytes; it is ignored.", length,
                GAME_STATE_BUFFER_SIZE);
    return;
  }
  std::memcpy(buffer, data, size_t(length));
}

BOOL CGameConnection::EnterGame(CString& error)
{
  // 1. The own record.
  CGameApp* app = GetApp();
  // Zeroed first, because a user id that is still 0 after the fill calls is the sign that there
  // was no own record.
  EnterGameRequest body = {};
  FillPlayerInfoEx(&body.ex);
  FillPlayerInfo(&body.info);
  if (!app || body.ex.nUserID == 0) {
    error = "对象不存在。";
    return FALSE;
  }

  // 2. The whole own record only in random-seat rooms.
  int size = app->IsRandomSeatRoom() ? int(sizeof(body)) : ENTER_GAME_SHORT_SIZE;
  Reply reply;
  if (!Exchange(error, GR_ENTER_GAME, &body, size, TRUE, reply))
    return FALSE;

  switch (reply.nResult) {
  case GR_RESULT_ENTER_OK:
    // 3. A running game's state comes with the reply.
    if (reply.nLength > 0) {
      // An onlooker receives the running state too but is not marked as being in the game.
      app->SetGameInProgress(!app->IsLookOn());
      CopyToGameBuffer(reinterpret_cast<const BYTE*>(reply.pData), reply.nLength);
    } else {
      app->SetGameInProgress(FALSE);
    }
    return TRUE;
  case GR_RESULT_ENTER_OK_DATA:
    // 4. The table's players (and a running game) come with the reply.
    app->OnEnterGameData(reply.pData, reply.nLength);
    return TRUE;
  case GR_RESULT_RESULT_PENDING:
    error = "进入游戏失败，请等待本局结果提交。";
    return FALSE;
  // The error is whatever SendRequest found for the code, which may be nothing for an unknown one.
  default:
    return FALSE;
  }
}

BOOL CGameConnection::ClaimSilverReward(CString& error, int rewardIndex)
{
  // Refused before anything is sent, and error is left as it was.
  if (rewardIndex < 0)
    return FALSE;
  CGameApp* app = GetApp();
  ClaimSilverRewardRequest body = {};
  // FillHead works on a RequestHead, so a temporary one carries the ids over into this body's own
  // fields.
  RequestHead head = {};
  FillHead(head);
  body.nUserID = head.nUserID;
  body.nGameID = app ? app->GetGameId() : 0;
  body.nRoomID = head.nRoomID;
  body.nTableNo = head.nTableNo;
  body.nChair = head.nChair;
  body.nRewardIndex = rewardIndex;
  GetMachineId(body.szMachineId);
  Reply reply;
  if (!Exchange(error, GR_CLAIM_SILVER_REWARD, &body, sizeof(body), TRUE, reply))
    return FALSE;
  int value = 0;
  switch (reply.nResult) {
  case GR_RESULT_OK:
    return TRUE;
  case GR_RESULT_REWARD_FAILED:
    error = "请求处理失败。";
    return FALSE;
  case GR_RESULT_ABOVE_ROOM_MAX:
    // If the reply lacks the limit, there is nothing to put into the text, and the general lookup
    // below takes over.
    if (reply.FirstInt(&value)) {
      error.Format(kTextAboveRoomMax, value);
      return FALSE;
    }
    break;
  case GR_RESULT_DEPOSIT_FORBIDDEN:
    // Format takes variable arguments, so the CString has to be turned into a plain pointer first.
    error.Format(kTextDepositForbidden, app ? (LPCTSTR)app->GetRoomName() : "");
    return FALSE;
  }
  GetExtErrorText(error, reply.nResult);
  return FALSE;
}

// Sent without waiting for a reply, so TRUE does not mean that the server accepted it.
BOOL CGameConnection::SendStarted()
{
  CString error;
  Reply reply;
  return SendHeadRequest(error, GR_PLAYER_STARTED, reply);
}

// The room and table are the user's own even when someone else is named to leave, so this
// describes a player at the same table.
void CGameConnection::FillLeaveBody(LeaveRequest& body, int userId, int chair)
{
  CGameApp* app = GetApp();
  RequestHead own = {};
  FillHead(own);
  body.nUserID = userId;
  body.nRoomID = own.nRoomID;
  body.nTableNo = own.nTableNo;
  body.nChair = chair;
  // With own id 5 and userId 7 the flag is 1, and the nOwn fields then tell the server who is
  // asking. With userId 5 it is 0.
  body.bOtherUser = userId != own.nUserID ? 1 : 0;
  body.nOwnTableNo = own.nTableNo;
  body.nOwnChair = own.nChair;
  body.nOwnUserID = own.nUserID;
  (void)app;
  GetMachineId(body.szMachineId);
}

BOOL CGameConnection::LeaveTable(int userId, int chair)
{
  LeaveRequest body = {};
  FillLeaveBody(body, userId, chair);
  CString error;
  Reply reply;
  return Exchange(error, GR_LEAVE_TABLE, &body, sizeof(body), FALSE, reply);
}

// TRUE means that the server holds the user back and error says why. FALSE covers everything else,
// both an accepted leave and a failed exchange, so it must not be read as an error by itself.
BOOL CGameConnection::LeaveGame(CString& error, int userId, int chair)
{
  error.Empty();
  LeaveRequest body = {};
  FillLeaveBody(body, userId, chair);
  Reply reply;
  if (!Exchange(error, GR_LEAVE_GAME, &body, sizeof(body), TRUE, reply))
    return FALSE;
  int seconds = 0;
  switch (reply.nResult) {
  case GR_RESULT_KEEP_PLAYING:
    error = "生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)";
    return TRUE;
  case GR_RESULT_LEAVE_WAIT:
    // Without its seconds the answer is no refusal the user could act on.
    if (!reply.FirstInt(&seconds))
      return FALSE;
    error.Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。", seconds);
    return TRUE;
  case GR_RESULT_RESULT_PENDING:
    error = kTextResultPendingLeave;
    return TRUE;
  default:
    return FALSE;
  }
}

BOOL CGameConnection::SendChatCode(int code, const char* text)
{
  ChatRequest body = {};
  FillHead(body.head);
  GetMachineId(body.szMachineId);
  // A null text is sent as an empty one, since strlen below needs a valid pointer.
  const char* source = text ? text : "";
  plat::Reader::copy_text(source, std::strlen(source), body.szText, sizeof(body.szText));
  CString error;
  Reply reply;
  return Exchange(error, code, &body, sizeof(body), FALSE, reply);
}

BOOL CGameConnection::SendChat(const char* text) { return SendChatCode(GR_CHAT, text); }

BOOL CGameConnection::SendRoomChat(const char* text) { return SendChatCode(GR_ROOM_CHAT, text); }

BOOL CGameConnection::CallPlayer(int targetUserId)
{
  CGameApp* app = GetApp();
  CallPlayerRequest body = {};
  FillHead(body.head);
  body.nTargetUserID = targetUserId;
  // Without an app the chair is -1, as 0 could be taken for a real chair number.
  body.nTargetChair = app ? app->GetUserChair(targetUserId) : -1;
  CString error;
  Reply reply;
  return Exchange(error, GR_CALL_PLAYER, &body, sizeof(body), FALSE, reply);
}

BOOL CGameConnection::SendValue201180(int value)
{
  Value201180Request body = {};
  FillHead(body.head);
  body.nValue = value;
  CString error;
  Reply reply;
  return Exchange(error, GR_REQUEST_201180, &body, sizeof(body), FALSE, reply);
}

BOOL CGameConnection::ReportNetStats()
{
  NetStatsRequest body = {};
  RequestHead head = {};
  FillHead(head);
  body.nUserID = head.nUserID;
  // A total of 900 ms over 3 replies gives 300. With no replies the average is 0, which also
  // avoids a division by zero.
  long long average = m_nRoundTripCount ? (long long)m_nRoundTripTotal / m_nRoundTripCount : 0;
  // Limits the average to 0 through 60000 ms; 75000 would be reported as 60000.
  body.nAverageMs = int(average > kRoundTripCap ? kRoundTripCap : average < 0 ? 0 : average);
  body.nLongestMs = int(m_nRoundTripMax > unsigned(kRoundTripCap) ? kRoundTripCap : m_nRoundTripMax);
  // Cleared before the send, so each report covers only the time since the previous one, and the
  // figures of a report that could not be sent are not repeated.
  m_nRoundTripTotal = 0;
  m_nRoundTripCount = 0;
  m_nRoundTripMax = 0;
  CString error;
  Reply reply;
  return Exchange(error, GR_NET_STATS, &body, sizeof(body), FALSE, reply);
}

BOOL CGameConnection::SendLottery(int code)
{
  CGameApp* app = GetApp();
  LotteryRequest body = {};
  FillHead(body.head);
  if (UserRecord* own = app ? app->FindUserRecord(app->GetUserId()) : nullptr)
    plat::Reader::copy_text(own->szName, sizeof(own->szName), body.szName, sizeof(body.szName));
  GetMachineId(body.szMachineId);
  CString error;
  Reply reply;
  Exchange(error, code, &body, sizeof(body), FALSE, reply);
  return TRUE;
}

BOOL CGameConnection::SendLotteryDraw() { return SendLottery(GR_LOTTERY_DRAW); }

BOOL CGameConnection::SendLottery214104() { return SendLottery(GR_REQUEST_214104); }

// Shared by StartGame and AutoMatch, which get the same answers. The two silver cases hand the raw
// reply to the app for its prompt and still return FALSE, because the game has not started.
BOOL CGameConnection::OnStartResult(const Reply& reply)
{
  CGameApp* app = GetApp();
  switch (reply.nResult) {
  case GR_RESULT_TOO_LITTLE_SILVER:
    if (app)
      app->PromptTooLittleSilver(reply.pData, reply.nLength);
    return FALSE;
  case GR_RESULT_TOO_MUCH_SILVER:
    if (app)
      app->PromptTooMuchSilver(reply.pData, reply.nLength);
    return FALSE;
  case GR_RESULT_OK:
    // The table pane's idle timer stops here once the table pane exists.
    return TRUE;
  default:
    return FALSE;
  }
}

BOOL CGameConnection::StartGame(CString& error)
{
  error.Empty();
  Reply reply;
  if (!SendHeadRequest(error, GR_START_GAME, reply))
    return FALSE;
  return OnStartResult(reply);
}

BOOL CGameConnection::ChangeTable(CString& error)
{
  CGameApp* app = GetApp();
  // Returns without a text, so an empty or old error is possible when this fails.
  if (!app || app->IsLookOn())
    return FALSE;
  Reply reply;
  if (!SendHeadRequest(error, GR_CHANGE_TABLE, reply))
    return FALSE;
  if (reply.nResult == GR_RESULT_OK)
    return TRUE;
  if (reply.nResult == GR_RESULT_CHANGE_TOO_OFTEN) {
    error = " <z=ov系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n";
    // The notice goes into the chat as well as into error, so a caller that displays error shows
    // it a second time.
    AppendChatText(error);
  }
  return FALSE;
}

BOOL CGameConnection::AutoMatch(CString& error)
{
  CGameApp* app = GetApp();
  // All these conditions are checked locally, and no request goes out unless the user is a player
  // in a room with both properties.
  if (!app || app->IsLookOn() || !app->IsAutoMatchRoom() || !app->IsIdleKickRoom())
    return FALSE;
  Reply reply;
  if (!SendHeadRequest(error, GR_AUTO_MATCH, reply))
    return FALSE;
  return OnStartResult(reply);
}

// Common path for reading a fixed block of outSize bytes. out is written only on success, while
// *result is set even when the exchange failed, so it can report a time-out or a lost connection.
BOOL CGameConnection::SafeBoxQuery(CString& error, int code, void* out, size_t outSize, int* result)
{
  CGameApp* app = GetApp();
  SafeBoxOpenRequest body = {};
  body.nUserID = app ? app->GetUserId() : 0;
  body.nGameID = app ? app->GetGameId() : 0;
  GetMachineId(body.szMachineId);
  Reply reply;
  BOOL sent = Exchange(error, code, &body, sizeof(body), TRUE, reply);
  if (result)
    *result = reply.nResult;
  if (!sent)
    return FALSE;
  // The block is taken only whole.
  plat::Reader reader(reply.pData, reply.nLength);
  const uint8_t* block = reader.take(outSize);
  // An OK code with a block that is too short counts as a failure, so a caller never sees a partly
  // filled structure.
  if (reply.nResult == GR_RESULT_OK && block) {
    if (out)
      std::memcpy(out, block, outSize);
    return TRUE;
  }
  GetSafeBoxErrorText(error, reply.nResult);
  return FALSE;
}

BOOL CGameConnection::OpenSafeBox(CString& error, SafeBoxInfo* info)
{
  CGameApp* app = GetApp();
  if (!app || app->IsLookOn())
    return FALSE;
  error = "保险箱打开失败。";
  return SafeBoxQuery(error, GR_SAFEBOX_OPEN, info, sizeof(SafeBoxInfo), nullptr);
}

void CGameConnection::FillSafeBoxBody(SafeBoxMoveRequest& body, int amount, int answer, int kind)
{
  CGameApp* app = GetApp();
  RequestHead head = {};
  FillHead(head);
  body.nUserID = head.nUserID;
  body.nGameID = app ? app->GetGameId() : 0;
  body.nRoomID = head.nRoomID;
  body.nTableNo = head.nTableNo;
  body.nChair = head.nChair;
  body.nAmount = amount;
  body.nAnswer = answer;
  GetMachineId(body.szMachineId);
  // The silver is read from the record at the user's own chair and is sent as 0 when that seat has
  // none.
  UserRecord* seat = app ? app->GetSeatRecord(head.nChair) : nullptr;
  body.nSeatSilver = seat ? seat->nSilver : 0;
  body.nKind = kind;
}

// amount is read as the sum to move and may be overwritten with the largest sum the server
// permits, so the caller should look at it again after GR_RESULT_NEW_USER_KEEP.
BOOL CGameConnection::SaveToSafeBox(CString& error, int* amount, int* result)
{
  CGameApp* app = GetApp();
  if (result)
    *result = 0;
  if (!app || !app->IsSafeBoxAllowed())
    return FALSE;
  SafeBoxMoveRequest body = {};
  FillSafeBoxBody(body, amount ? *amount : 0, 0, SAFEBOX_KIND_SAVE);
  Reply reply;
  BOOL sent = Exchange(error, GR_SAFEBOX_SAVE, &body, sizeof(body), TRUE, reply);
  if (result)
    *result = reply.nResult;
  if (!sent)
    return FALSE;
  if (reply.nResult == GR_RESULT_OK)
    return TRUE;

  plat::Reader reader(reply.pData, reply.nLength);
  int a = reader.i32_at(0);
  int b = reader.i32_at(4);
  // The values a and b are meaningful only if their bytes arrived. The cases below test these
  // flags first and otherwise break out to the general text.
  BOOL hasFirst = reply.nLength >= 4;
  BOOL hasTwo = reply.nLength >= 8;
  switch (reply.nResult) {
  case GR_RESULT_NOT_ENOUGH:
    error = "您的划帐数额超过现在拥有的金额。";
    return FALSE;
  case GR_RESULT_DEPOSIT_FORBIDDEN:
    error.Format(kTextDepositForbidden, (LPCTSTR)app->GetRoomName());
    return FALSE;
  case GR_RESULT_NEW_USER_BOUTS:
    if (hasFirst) {
      error.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。", a);
      return FALSE;
    }
    break;
  case GR_RESULT_NEW_USER_MINUTES:
    if (hasFirst) {
      error.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。", a);
      return FALSE;
    }
    break;
  case GR_RESULT_NEW_USER_KEEP:
    if (hasTwo) {
      // With a = 1000 and b = 300 the text allows 700 to be moved and requires 300 to stay, and
      // *amount becomes 700.
      error.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)", a - b, b);
      if (amount)
        *amount = a - b;
      return FALSE;
    }
    break;
  case GR_RESULT_MOVE_WHEN_STARTED:
    error = kTextMoveWhenStarted;
    return FALSE;
  case GR_RESULT_MOVE_WHEN_PLAYING:
    error = kTextMoveWhenPlaying;
    return FALSE;
  case GR_RESULT_BELOW_ROOM_MIN:
    if (hasFirst) {
      error.Format("低于房间最低银子限制【%d两】。", a);
      return FALSE;
    }
    break;
  }
  GetSafeBoxErrorText(error, reply.nResult);
  return FALSE;
}

// error is also filled on success, here with a confirmation, so the return value and not the text
// tells the outcome.
BOOL CGameConnection::TakeFromSafeBox(CString& error, int amount, int answer)
{
  CGameApp* app = GetApp();
  if (!app || !app->IsSafeBoxAllowed())
    return FALSE;
  SafeBoxMoveRequest body = {};
  FillSafeBoxBody(body, amount, answer, SAFEBOX_KIND_TAKE);
  Reply reply;
  if (!Exchange(error, GR_SAFEBOX_TAKE, &body, sizeof(body), TRUE, reply))
    return FALSE;
  if (reply.nResult == GR_RESULT_OK) {
    error = "银子已经成功划入您指定的游戏。";
    return TRUE;
  }

  plat::Reader reader(reply.pData, reply.nLength);
  // Kept in a local so that the pointers passed to Format stay valid during the call.
  CString room = app->GetRoomName();
  switch (reply.nResult) {
  case GR_RESULT_BAD_PARAMETER:
    error = "保护密码计算结果错误。";
    return FALSE;
  case GR_RESULT_NOT_ENOUGH:
    error = "您的保险箱里的银子不够。";
    return FALSE;
  case GR_RESULT_TOO_MANY_WRONG:
    error = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。";
    return FALSE;
  case GR_RESULT_DEPOSIT_FORBIDDEN:
    error.Format(kTextDepositForbidden, (LPCTSTR)room);
    return FALSE;
  case GR_RESULT_DAILY_LIMIT: {
    DailyLimitReply limit = {};
    if (!reader.record(limit))
      break;
    // Widened before subtracting so that the int values cannot overflow. A limit of 5000 with 4200
    // moved leaves 800; with 5000 moved it leaves 0 and the text for a used-up limit is chosen.
    long long left = (long long)limit.nDailyLimit - limit.nMovedToday;
    if (left < 1)
      error.Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。", (LPCTSTR)room,
                   limit.nDailyLimit);
    else
      error.Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。", (LPCTSTR)room,
                   limit.nDailyLimit, int(left));
    return FALSE;
  }
  case GR_RESULT_MONTHLY_LIMIT: {
    MonthlyLimitReply limit = {};
    if (!reader.record(limit))
      break;
    // The subtraction is done unsigned, where wrapping is defined, and then read as signed. A
    // limit of 100 with 150 moved gives -50, which counts as used up.
    long long left = (long long)((unsigned long long)limit.nMonthlyLimit - (unsigned long long)limit.nMovedThisMonth);
    if (left <= 0)
      error.Format("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。",
                   (long long)limit.nMonthlyLimit);
    else
      error.Format("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。",
                   (long long)limit.nMonthlyLimit, left);
    return FALSE;
  }
  case GR_RESULT_MOVE_WHEN_STARTED:
    error = kTextMoveWhenStarted;
    return FALSE;
  case GR_RESULT_MOVE_WHEN_PLAYING:
    error = kTextMoveWhenPlaying;
    return FALSE;
  case GR_RESULT_ABOVE_ROOM_MAX: {
    int value = reader.i32_at(0);
    // Tested after the read, because the value is only usable if the reply was long enough.
    if (!reader.ok())
      break;
    error.Format(kTextAboveRoomMax, value);
    return FALSE;
  }
  }
  GetSafeBoxErrorText(error, reply.nResult);
  return FALSE;
}

BOOL CGameConnection::QuerySafeBoxChallenge(CString& error, SafeBoxChallenge* challenge, int* result)
{
  if (result)
    *result = 0;
  return SafeBoxQuery(error, GR_SAFEBOX_CHALLENGE, challenge, sizeof(SafeBoxChallenge), result);
}

// Always replaces the text, with a general failure message for an unknown code. Anything
// SendRequest had put into error is lost, so specific texts must be set on paths that return
// before this call.
void CGameConnection::GetSafeBoxErrorText(CString& text, int code)
{
  const char* found = find_text(kAccountTexts, code);
  text = found ? found : "操作失败！";
}

// Unlike GetSafeBoxErrorText, this keeps the present text when neither table knows the code.
void CGameConnection::GetExtErrorText(CString& text, int code)
{
  const char* found = find_text(kAccountTexts, code);
  if (!found)
    found = find_text(kExtTexts, code);
  if (found)
    text = found;
}

BOOL CGameConnection::QueryAllowanceConfig(CString& error, int value, AllowanceConfig* config)
{
  AllowanceConfigRequest body = {};
  FillHead(body.head);
  body.nValue = value;
  Reply reply;
  if (!Exchange(error, GR_ALLOWANCE_CONFIG, &body, sizeof(body), TRUE, reply))
    return FALSE;
  AllowanceConfig got = {};
  plat::Reader reader(reply.pData, reply.nLength);
  // A refusal and a reply shorter than the record are treated alike, and *config is left untouched
  // in both cases.
  if (reply.nResult != GR_RESULT_OK || !reader.record(got))
    return FALSE;
  if (config)
    *config = got;
  return TRUE;
}

// Serves both forms of the claim. size decides how much of the body is sent, and *out becomes the
// first integer of a successful reply.
BOOL CGameConnection::Claim(CString& error, int code, int size, int value, int kind, int* out)
{
  CGameApp* app = GetApp();
  // A call refused here leaves *out and error untouched; *out is set to 0 only further down.
  if (!app || app->IsLookOn() || (kind != 0 && kind != 1))
    return FALSE;
  ClaimAllowanceRequest body = {};
  FillHead(body.head);
  if (UserRecord* own = app->FindUserRecord(app->GetUserId()))
    plat::Reader::copy_text(own->szName, sizeof(own->szName), body.szName, sizeof(body.szName));
  body.nValue = value;
  body.nKind = kind;
  // The short form ends before the machine id, so the id is fetched only when the longer one is
  // sent.
  if (size > CLAIM_ALLOWANCE_SHORT_SIZE)
    GetMachineId(body.szMachineId);
  if (out)
    *out = 0;
  Reply reply;
  if (!Exchange(error, code, &body, size, TRUE, reply))
    return FALSE;
  int first = 0;
  // An OK code without its integer is still a failure, since there would be no value to hand back.
  if (reply.nResult != GR_RESULT_OK || !reply.FirstInt(&first))
    return FALSE;
  if (out)
    *out = first;
  return TRUE;
}

BOOL CGameConnection::ClaimAllowance(CString& error, int value, int kind, int* out)
{
  return Claim(error, GR_CLAIM_ALLOWANCE, CLAIM_ALLOWANCE_SHORT_SIZE, value, kind, out);
}

// Sends the whole body, which makes Claim add the machine id that ClaimAllowance leaves out.
BOOL CGameConnection::ClaimAllowance2(CString& error, int value, int kind, int* out)
{
  return Claim(error, GR_CLAIM_ALLOWANCE2, int(sizeof(ClaimAllowanceRequest)), value, kind, out);
}
