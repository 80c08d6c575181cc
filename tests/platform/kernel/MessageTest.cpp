// FormatMessage: system texts for error codes, inserts from arguments, allocated buffers and
// the failures a caller has to see.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "win/kernel.h"

namespace {

// Formats through a va_list as a caller with variable arguments would. A return of 0 becomes
// "<failed>", so an expected text can't be confused with a failure.
std::string from_string(const char* text, ...)
{
  va_list args;
  va_start(args, text);
  char buffer[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING, text, 0, 0, buffer, sizeof buffer, &args);
  va_end(args);
  return n ? std::string(buffer, n) : std::string("<failed>");
}

TEST(FormatMessage, GivesTheSystemsTextOfCommonErrorCodes)
{
  struct Case {
    DWORD code;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, "系统找不到指定的文件。\r\n"},
      {ERROR_ACCESS_DENIED, "拒绝访问。\r\n"},
      {ERROR_INVALID_PARAMETER, "参数错误。\r\n"},
      {10061, "由于目标计算机积极拒绝，无法连接。\r\n"},  // a refused connection
      {10054, "远程主机强迫关闭了一个现有的连接。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    char buffer[512];
    // No arguments are passed, so inserts are ignored rather than looked up.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, c.code,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, sizeof buffer, nullptr);
    // Building the string from the returned count checks length and text together; a failed call
    // gives an empty string and a mismatch.
    EXPECT_EQ(std::string(buffer, n), c.text);
  }
}

TEST(FormatMessage, AllocatesTheBufferForTheCallerToFree)
{
  LPSTR text = nullptr;
  // With the allocate flag the buffer parameter is really the address of a pointer, hence the
  // cast, and the size of 0 is only a minimum.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, ERROR_PATH_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "系统找不到指定的路径。\r\n");
  EXPECT_EQ(n, std::string(text).size());
  EXPECT_EQ(LocalFree(text), nullptr);
}

TEST(FormatMessage, FailsForUnknownCodesAndShortBuffers)
{
  // Eight bytes are too few for the file-not-found text, which gives the second failure below.
  char buffer[8] = "keep";
  SetLastError(0);
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), 317u);  // no text for this code
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buffer, sizeof buffer, nullptr), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE, nullptr, 1, 0, buffer, sizeof buffer, nullptr), 0u);
}

TEST(FormatMessage, FillsInsertsAndEscapes)
{
  EXPECT_EQ(from_string("%1 在 %2!d! 号桌%n", "张三", 12), "张三 在 12 号桌\r\n");
  EXPECT_EQ(from_string("%2-%1 100%%", "a", "b"), "b-a 100%");
  // 255 in four hexadecimal digits is 00ff, and %0 ends the message there, dropping " never".
  EXPECT_EQ(from_string("%1!04x!%0 never", 255), "00ff");
  EXPECT_EQ(from_string("bad %1!*d!", 3), "<failed>");

  char buffer[64];
  // Each insert takes one pointer-sized slot: a string goes in as its address, a number as itself.
  DWORD_PTR array[] = {reinterpret_cast<DWORD_PTR>("一"), 2};
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%1/%2!u!", 0, 0, buffer,
                           sizeof buffer, reinterpret_cast<va_list*>(array));
  EXPECT_EQ(std::string(buffer, n), "一/2");
  // With inserts ignored, "%1" comes through unchanged and no arguments are needed.
  n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "%1 stays", 0, 0, buffer,
                     sizeof buffer, nullptr);
  EXPECT_EQ(std::string(buffer, n), "%1 stays");
}

}  // namespace
