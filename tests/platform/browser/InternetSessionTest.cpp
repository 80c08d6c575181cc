// The internet session against the local HTTP server: the notice download's calls (OpenURL,
// then blocks of up to 1023 bytes) and the failures it reports without exceptions.
#include <gtest/gtest.h>

#include <string>

#include "LocalHttpServer.h"
#include "afx/afxinet.h"

using testutil::HttpAnswer;
using testutil::LocalHttpServer;

namespace {

// Reads from the current position to the end and leaves the file there, so a caller who wants to
// read again must seek back. Bytes are appended by count and not as a C string; a read of 0 ends
// the loop.
std::string read_all(CStdioFile* file)
{
  std::string text;
  char block[1024];
  UINT n;
  while ((n = file->Read(block, 1023)) > 0)
    text.append(block, n);
  return text;
}

TEST(InternetSession, DownloadsANoticeInBlocksAndLineByLine)
{
  LocalHttpServer server;
  // Just over 3000 bytes, so blocks of 1023 need three reads and the last one is short.
  std::string notice = "<notify>" + std::string(3000, 'x') + "\r\n第二行\n";
  server.set("/notify/game/42.txt", HttpAnswer{200, "text/plain", notice, {}});

  CInternetSession session;
  CStdioFile* file = session.OpenURL(server.url("/notify/game/42.txt").c_str(), 1,
                                     INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD);
  ASSERT_NE(file, nullptr);
  // OpenURL hands out the base class; the status code is available only on the HTTP file behind
  // it.
  CHttpFile* http = dynamic_cast<CHttpFile*>(file);
  ASSERT_NE(http, nullptr);
  DWORD status = 0;
  EXPECT_TRUE(http->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  EXPECT_EQ(read_all(file), notice);
  EXPECT_EQ(file->Read(nullptr, 0), 0u);

  // Needed because read_all() has moved the position to the end.
  file->SeekToBegin();
  CString line;
  ASSERT_TRUE(file->ReadString(line));
  // 8 is the length of "<notify>".
  EXPECT_EQ(line.GetLength(), 8 + 3000) << "the CR LF is not part of the line";
  ASSERT_TRUE(file->ReadString(line));
  EXPECT_STREQ(line, "第二行");
  // The newline at the end of the text doesn't start another, empty line.
  EXPECT_FALSE(file->ReadString(line));
  file->Close();
  // Close() doesn't free the object; the caller owns what OpenURL returned.
  delete file;
  session.Close();
}

TEST(InternetSession, FailuresAnswerNullWithTheReasonInGetLastError)
{
  LocalHttpServer server;
  // One byte more than the session accepts.
  server.set("/huge", HttpAnswer{200, "text/plain", std::string(CInternetSession::kMaxDownload + 1, 'x'), {}});
  server.set_redirect("/moved", 302, "/notify/game/1.txt");
  server.set("/notify/game/1.txt", HttpAnswer{200, "text/plain", "<notify>ok", {}});
  struct Case {
    std::string url;
    DWORD error;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/notify/game/1.txt",
       DWORD(ERROR_INTERNET_CANNOT_CONNECT)},
      {server.url("/notify/game/404.txt"), DWORD(ERROR_FILE_NOT_FOUND)},
      {server.url("/huge"), DWORD(ERROR_INTERNET_CONNECTION_ABORTED)},
      {"file:///etc/hostname", DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME)},
      {"ftp://127.0.0.1/x", DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME)},
  };
  CInternetSession session;
  for (const Case& c : cases) {
    // Clears the code left by the case before, so that a call which sets none can't pass by
    // accident.
    SetLastError(0);
    EXPECT_EQ(session.OpenURL(c.url.c_str()), nullptr) << c.url;
    EXPECT_EQ(GetLastError(), c.error) << c.url;
  }
  // A redirect is followed to the notice itself.
  CStdioFile* file = session.OpenURL(server.url("/moved").c_str());
  // The session still works after five failed calls.
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(read_all(file), "<notify>ok");
  delete file;
}

}  // namespace
