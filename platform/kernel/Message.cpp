// FormatMessage: the texts of common system and socket error codes, inserts, and the local
// memory blocks that FORMAT_MESSAGE_ALLOCATE_BUFFER hands out.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "win/kernel.h"

namespace {

// Builds message texts and provides the Local memory calls. FormatMessageA takes a template from
// the caller's string or from the table of system codes, and expand walks through it, fetching
// values from Arguments and printing them with format_insert. The finished text goes to the
// caller's buffer or to a LocalAlloc block that the caller releases with LocalFree. A failure on
// the way makes the call return 0 with the reason in the last error.
constexpr DWORD kMessageNotFound = 317;  // ERROR_MR_MID_NOT_FOUND

struct SystemText {
  DWORD code;
  const char* text;
};
// The system's own wording of the codes this program meets, as a Chinese system words them.
const SystemText kSystemTexts[] = {
    {0, "操作成功完成。"},
    {1, "函数不正确。"},
    {2, "系统找不到指定的文件。"},
    {3, "系统找不到指定的路径。"},
    {4, "系统无法打开文件。"},
    {5, "拒绝访问。"},
    {6, "句柄无效。"},
    {8, "存储空间不足，无法处理此命令。"},
    {13, "数据无效。"},
    {14, "存储空间不足，无法完成此操作。"},
    {18, "没有更多文件。"},
    {32, "另一个程序正在使用此文件，进程无法访问。"},
    {50, "不支持该请求。"},
    {80, "文件存在。"},
    {87, "参数错误。"},
    {112, "磁盘空间不足。"},
    {120, "这个系统不支持该功能。"},
    {122, "传递给系统调用的数据区域太小。"},
    {123, "文件名、目录名或卷标语法不正确。"},
    {126, "找不到指定的模块。"},
    {127, "找不到指定的程序。"},
    {183, "当文件已存在时，无法创建该文件。"},
    {1400, "无效的窗口句柄。"},
    {1460, "这个操作返回因为超时期限已过。"},
    {10004, "一个封锁操作被对 WSACancelBlockingCall 的调用中断。"},
    {10013, "以一种访问权限不允许的方式做了一个访问套接字的尝试。"},
    {10022, "提供了一个无效的参数。"},
    {10024, "打开的套接字太多。"},
    {10035, "无法立即完成一个非阻止性套接字操作。"},
    {10036, "目前正在执行一个阻止性操作。"},
    {10038, "在一个非套接字上尝试了一个操作。"},
    {10048, "通常每个套接字地址(协议/网络地址/端口)只允许使用一次。"},
    {10049, "在其上下文中，该请求的地址无效。"},
    {10050, "套接字操作遇到了一个已死的网络。"},
    {10051, "向一个无法连接的网络尝试了一个套接字操作。"},
    {10053, "你的主机中的软件中止了一个已建立的连接。"},
    {10054, "远程主机强迫关闭了一个现有的连接。"},
    {10055, "由于系统缓冲区空间不足或队列已满，不能执行套接字上的操作。"},
    {10057,
     "由于套接字没有连接并且(当使用一个 sendto 调用发送数据报套接字时)没有提供地址，发送或接收数据的请求没有被接受。"},
    {10060, "由于连接方在一段时间后没有正确答复或连接的主机没有反应，连接尝试失败。"},
    {10061, "由于目标计算机积极拒绝，无法连接。"},
    {10065, "套接字操作尝试一个无法连接的主机。"},
    {10093, "应用程序没有调用 WSAStartup，或者 WSAStartup 失败。"},
    {11001, "不知道这样的主机。"},
    {11002, "这通常是在主机名解析时出现的暂时错误，它意味着本地服务器没有从权威服务器上收到响应。"},
    {11004, "请求的名称有效，但是找不到请求的类型的数据。"},
};

// Null means that the code is not in the table, which FormatMessageA reports as kMessageNotFound.
const char* system_text(DWORD code)
{
  for (const SystemText& t : kSystemTexts)
    if (t.code == code)
      return t.text;
  return nullptr;
}

// The arguments of the inserts, fetched once in index order as the caller passed them.
class Arguments {
public:
  // The array is preferred when both sources are given; with neither, get fails and so does a text
  // that has inserts.
  Arguments(va_list* list, const DWORD_PTR* array) : m_list(list), m_array(array) {}
  bool get(int index, DWORD_PTR* out)
  {
    // Inserts count from 1, so %1 reads element 0.
    if (m_array) {
      *out = m_array[index - 1];
      return true;
    }
    if (!m_list)
      return false;
    // A va_list can only be read forwards, so everything up to the index is fetched and kept. For
    // "%3 %1" the first call reads three arguments and the second is answered from m_values.
    while (int(m_values.size()) < index)
      m_values.push_back(va_arg(*m_list, DWORD_PTR));
    *out = m_values[size_t(index - 1)];
    return true;
  }

private:
  va_list* m_list;
  const DWORD_PTR* m_array;
  // Values already taken from m_list, in order; stays empty when an array is used.
  std::vector<DWORD_PTR> m_values;
};

// One insert's printf form ("s" when none): flags, width and precision digits, an optional
// h or l, and one of d i u x X c s.
bool valid_spec(const std::string& spec)
{
  // After flags, width and precision exactly one conversion letter may remain, with at most one h
  // or l before it: "08lx" passes, "5" and "lld" fail. Refusing '*' and 'n' matters, because
  // snprintf gets a single value and must neither look for a second nor write through it.
  size_t i = spec.find_first_not_of("-+ #0123456789.");
  if (i == std::string::npos)
    return false;
  if (spec[i] == 'l' || spec[i] == 'h')
    ++i;
  return i + 1 == spec.size() && std::strchr("diuxXcs", spec[i]) != nullptr;
}

// The spec must have passed valid_spec or be the default "s": its last character is taken as the
// conversion, so it may not be empty.
bool format_insert(const std::string& spec, DWORD_PTR value, std::string& out)
{
  std::string form = "%" + spec;
  char buffer[512];
  char kind = spec.back();
  int n;
  if (kind == 's') {
    const char* text = reinterpret_cast<const char*>(value);
    n = std::snprintf(buffer, sizeof buffer, form.c_str(), text ? text : "(null)");
    if (n >= int(sizeof buffer)) {  // a long text: the plain string form, whole
      out += text;
      return true;
    }
  } else {
    // The value is passed as a 32-bit unsigned, so the length letters must go to match it: "08lx"
    // is printed with "%08x".
    std::string narrow = form;
    narrow.erase(std::remove(narrow.begin(), narrow.end(), 'l'), narrow.end());
    narrow.erase(std::remove(narrow.begin(), narrow.end(), 'h'), narrow.end());
    n = std::snprintf(buffer, sizeof buffer, narrow.c_str(), unsigned(value));
  }
  if (n < 0)
    return false;
  // snprintf returns the length it wanted, not what it stored; a number with width 600 therefore
  // contributes the 511 characters that the buffer holds.
  out.append(buffer, size_t(std::min(n, int(sizeof buffer) - 1)));
  return true;
}

// Expands the escapes and inserts of `text` into `out`.
bool expand(const char* text, bool ignore_inserts, Arguments& args, std::string& out)
{
  for (const char* p = text; *p;) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    if (ignore_inserts) {
      // Inserts stay as written; the escapes that are not inserts still apply.
      if (p[1] == '0')
        return true;
      if (p[1] == 'n') {
        out += "\r\n";
        p += 2;
        continue;
      }
      out += *p++;
      continue;
    }
    char next = p[1];
    // A lone '%' at the end is dropped; stepping over two characters here would pass the
    // terminator.
    if (next == '\0') {
      ++p;
      continue;
    }
    // %0 ends the message at once, and whatever follows it is left out.
    if (next == '0')
      return true;
    if (next == 'n') {
      out += "\r\n";
      p += 2;
      continue;
    }
    if (next < '1' || next > '9') {  // %% and any other escaped character stand for themselves
      out += next;
      p += 2;
      continue;
    }
    // One or two digits form the index: "%12" is insert 12, "%123" is insert 12 followed by a '3'.
    // The first digit is not 0, so the index is at least 1, as Arguments::get requires.
    int index = next - '0';
    p += 2;
    if (*p >= '0' && *p <= '9')
      index = index * 10 + (*p++ - '0');
    std::string spec = "s";
    if (*p == '!') {
      // A form stands between two exclamation marks: "%1!04d!" gives the spec "04d". Without the
      // closing mark the whole call fails.
      const char* end = std::strchr(p + 1, '!');
      if (!end)
        return false;
      spec.assign(p + 1, end);
      p = end + 1;
      if (!valid_spec(spec))
        return false;
    }
    DWORD_PTR value;
    if (!args.get(index, &value) || !format_insert(spec, value, out))
      return false;
  }
  return true;
}

}  // namespace

DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD, LPSTR lpBuffer, DWORD nSize,
                            va_list* Arguments)
{
  // Needed in both modes: with FORMAT_MESSAGE_ALLOCATE_BUFFER it is the address of the pointer
  // that receives the block.
  if (!lpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* text = nullptr;
  // The caller's string takes precedence when both source flags are set.
  if (dwFlags & FORMAT_MESSAGE_FROM_STRING) {
    text = static_cast<const char*>(lpSource);
  } else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM) {
    text = system_text(dwMessageId);
    if (!text) {
      SetLastError(kMessageNotFound);
      return 0;
    }
  } else {
    SetLastError(dwFlags & FORMAT_MESSAGE_FROM_HMODULE ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ::Arguments args(dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY ? nullptr : Arguments,
                   dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY ? reinterpret_cast<const DWORD_PTR*>(Arguments) : nullptr);
  std::string out;
  if (!expand(text, (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, args, out)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM)
    out += "\r\n";
  if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // Here nSize is a minimum: a text of 10 characters with nSize 64 gets a block of 64 bytes,
    // with nSize 0 one of 11.
    size_t size = std::max<size_t>(out.size() + 1, nSize);
    auto* block = static_cast<char*>(LocalAlloc(LPTR, size));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(block, out.c_str(), out.size() + 1);
    *reinterpret_cast<LPSTR*>(lpBuffer) = block;
    return DWORD(out.size());
  }
  // The terminator needs room but is not counted in the result: 10 characters need nSize 11 and
  // return 10.
  if (out.size() + 1 > nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpBuffer, out.c_str(), out.size() + 1);
  return DWORD(out.size());
}

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
  // A request for 0 bytes takes 1, so a null result means failure and nothing else.
  void* block = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, uBytes ? uBytes : 1) : std::malloc(uBytes ? uBytes : 1);
  if (!block)
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HLOCAL WINAPI LocalFree(HLOCAL hMem)
{
  std::free(hMem);
  return nullptr;
}
