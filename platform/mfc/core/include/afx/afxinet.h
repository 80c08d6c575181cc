// The class library's internet session, for downloads over http and https (libcurl).
//
// OpenURL fetches the whole answer before it returns, bounded by a time-out and a size limit,
// and hands back a file to read it from memory. Nothing throws: where the class library would
// raise an internet exception, OpenURL answers NULL and GetLastError gives the reason:
//   ERROR_INTERNET_UNRECOGNIZED_SCHEME  not an http or https URL (no ftp, gopher or file)
//   ERROR_INTERNET_INVALID_URL          the URL does not parse
//   ERROR_INTERNET_NAME_NOT_RESOLVED    the host name did not resolve
//   ERROR_INTERNET_CANNOT_CONNECT       nothing listens (a closed port) or the host is unreachable
//   ERROR_INTERNET_TIMEOUT              the connect or the whole transfer took too long
//   ERROR_INTERNET_CONNECTION_ABORTED   the transfer broke, or the answer passed the size limit
//   ERROR_INTERNET_SEC_CERT_ERRORS      TLS failed
//   ERROR_FILE_NOT_FOUND                the server answered 404 or 410
//   ERROR_HTTP_INVALID_SERVER_RESPONSE  any other HTTP status of 400 or above
// So a caller never reads a server's error page as content. Redirects are followed (at most 5,
// http and https only).
#pragma once

#include <string>

#include "afx/CStdioFile.h"
#include "afx/CString.h"
#include "win/kernel.h"

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG

#define INTERNET_FLAG_TRANSFER_ASCII 0x00000001
#define INTERNET_FLAG_TRANSFER_BINARY 0x00000002
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000
#define INTERNET_FLAG_DONT_CACHE INTERNET_FLAG_NO_CACHE_WRITE
#define INTERNET_FLAG_EXISTING_CONNECT 0x20000000
#define INTERNET_FLAG_RELOAD 0x80000000

#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_SEND_TIMEOUT 5
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6

#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_SEC_CERT_ERRORS 12055L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L

#define HTTP_STATUS_OK 200

// A downloaded answer, read from memory. Write, SetLength and Seek past the end fail.
class CInternetFile : public CStdioFile {
  DECLARE_DYNAMIC(CInternetFile)
public:
  UINT Read(void* lpBuf, UINT nCount) override;
  BOOL ReadString(CString& rString) override;
  LPTSTR ReadString(LPTSTR lpsz, UINT nMax) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetLength() const override;
  ULONGLONG GetPosition() const override;
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }
  CString GetFileURL() const { return m_strURL; }

protected:
  friend class CInternetSession;
  CInternetFile() = default;
  CString m_strURL;
  std::string m_data;  // the whole answer
  ULONGLONG m_nPos = 0;
};

class CHttpFile : public CInternetFile {
  DECLARE_DYNAMIC(CHttpFile)
public:
  BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;

protected:
  friend class CInternetSession;
  CHttpFile() = default;
  DWORD m_dwStatus = 0;
};

class CInternetSession : public CObject {
  DECLARE_DYNAMIC(CInternetSession)
public:
  // The largest answer OpenURL accepts.
  enum : DWORD { kMaxDownload = 4 * 1024 * 1024 };

  CInternetSession(LPCTSTR pstrAgent = NULL, DWORD_PTR dwContext = 1, DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS,
                   LPCTSTR pstrProxyName = NULL, LPCTSTR pstrProxyBypass = NULL, DWORD dwFlags = 0);
  ~CInternetSession() override;

  // A CHttpFile (as the class library's CStdioFile*) that the caller deletes, or NULL (see
  // the header comment). pstrHeaders: extra request lines, "Name: value\r\n…".
  CStdioFile* OpenURL(LPCTSTR pstrURL, DWORD_PTR dwContext = 1, DWORD dwFlags = INTERNET_FLAG_TRANSFER_ASCII,
                      LPCTSTR pstrHeaders = NULL, DWORD dwHeadersLength = (DWORD)-1);
  // The time-outs in milliseconds: connect (default 10000) and receive (the whole transfer,
  // default 30000). Other options answer FALSE.
  BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
  virtual void Close();

private:
  CString m_strAgent;
  DWORD m_dwConnectTimeout = 10000;
  DWORD m_dwReceiveTimeout = 30000;
};
