/*
 * Lays out on disk what the clients read. The constructor settles the folder's absolute path, and
 * Prepare builds what belongs below it: directories first, then the copied art, the enciphered
 * host list, the ini files and one file per user of the options. The first step seen to fail ends
 * the run with its reason in *error, and what was written before it stays.
 */
#include "tools/hall/HallFolder.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "framework/protocol/HallBlocks.h"
#include "net/COskCipher.h"
#include "plat/path.h"
#include "win/kernel.h"

namespace fs = std::filesystem;

namespace hall {

namespace {

std::string WithSlash(std::string path)
{
  if (path.empty() || path.back() != '/')
    path += '/';
  return path;
}

bool WriteIni(const std::string& hostPath, const char* section, const char* key, const std::string& value,
              std::string* error)
{
  if (WritePrivateProfileStringA(section, key, value.c_str(), plat::windows_path(hostPath).c_str()))
    return true;
  *error = "cannot write " + hostPath;
  return false;
}

std::string IniText(const std::string& hostPath, const char* section, const char* key)
{
  // A missing key and a key without text both come back empty, which the callers take as not set
  // yet. A value over 255 characters is cut.
  char buf[256];
  GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), plat::windows_path(hostPath).c_str());
  return buf;
}

}  // namespace

HallFolder::HallFolder(std::string folder, std::string program) : m_program(std::move(program))
{
  std::error_code ec;
  // Made absolute once, so a later change of the working directory does not move the folder. An
  // empty argument means the working directory itself: started in /srv/hall, it becomes
  // "/srv/hall/".
  fs::path p = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  m_folder = WithSlash(p.lexically_normal().string());
}

std::string HallFolder::hall_ini_path() const { return plat::system_folder() + "/" HALL_SYSTEM_INI; }

bool HallFolder::Prepare(const HallOptions& options, std::string* error)
{
  std::error_code ec;
  fs::create_directories(m_folder + "users", ec);
  fs::create_directories(m_folder + "Share/advert", ec);
  if (ec) {
    *error = "cannot create the hall folder " + m_folder + ": " + ec.message();
    return false;
  }
  // The art must be copied before domain.dat is written: the copy skips files that exist, while
  // the list replaces whatever stands there, so a list among the art does not win.
  if (!options.shareSource.empty() && !CopyShare(options.shareSource, error))
    return false;
  // Built in memory before the file is opened, so a refused name leaves the earlier domain.dat as
  // it was.
  std::vector<uint8_t> hosts;
  if (!BuildHostList(options.hosts, options.hostListKey, &hosts)) {
    *error = "a host name does not fit the host list";
    return false;
  }
  std::ofstream out(m_folder + "Share/advert/domain.dat", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(hosts.data()), std::streamsize(hosts.size()));
  if (!out) {
    *error = "cannot write " + m_folder + "Share/advert/domain.dat";
    return false;
  }
  out.close();
  if (!WriteSystemIni(error) || !WriteProxyIni(options, error))
    return false;
  for (const ClientSeat& seat : options.clients) {
    if (!WriteUserFile(seat.nUserID, error))
      return false;
  }
  return true;
}

bool HallFolder::CopyShare(const std::string& source, std::string* error)
{
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    *error = "no art folder " + source;
    return false;
  }
  // Files already in the hall folder stay as they are: a hall may carry its own pictures.
  fs::copy(source, m_folder + "Share", fs::copy_options::recursive | fs::copy_options::skip_existing, ec);
  if (ec) {
    *error = "cannot copy " + source + " into the hall folder: " + ec.message();
    return false;
  }
  return true;
}

bool HallFolder::WriteSystemIni(std::string* error)
{
  // ExePath names a program in the hall folder, since the client takes the hall folder from it;
  // a link to this program stands there.
  std::string name = fs::path(m_program).filename().string();
  std::string link = m_folder + name;
  std::error_code ec;
  // symlink_status looks at the entry itself and not at its target, so anything already under that
  // name is kept, even a link whose target is gone.
  if (!fs::exists(fs::symlink_status(link, ec)))
    fs::create_symlink(fs::absolute(m_program, ec), link, ec);
  std::string ini = hall_ini_path();
  if (!WriteIni(ini, "SYSTEM", "ExePath", plat::windows_path(link), error))
    return false;
  if (IniText(ini, "SYSTEM", "UniqueID").empty()) {
    std::random_device random;
    // Four 32-bit numbers of eight digits each make 32 characters, plus the final zero. Each
    // snprintf ends its part with a zero that the next one overwrites.
    char id[33];
    for (int i = 0; i < 4; i++)
      snprintf(id + 8 * i, 9, "%08x", random());
    if (!WriteIni(ini, "SYSTEM", "UniqueID", id, error))
      return false;
  }
  return true;
}

bool HallFolder::WriteProxyIni(const HallOptions& o, std::string* error)
{
  std::string ini = m_folder + HALL_PROXY_INI_NAME ".ini";
  // The keys are written even when a setting is empty or 0, so a run without --proxy puts Need
  // back to 0 after a run that had one. The chain stops at the first failed write.
  return WriteIni(ini, "PROXY", "Need", std::to_string(o.proxyNeed), error) &&
         WriteIni(ini, "PROXY", "Port", std::to_string(o.proxyPort), error) &&
         WriteIni(ini, "PROXY", "Sock", std::to_string(o.proxySock), error) &&
         WriteIni(ini, "PROXY", "Host", o.proxyHost, error) && WriteIni(ini, "PROXY", "User", o.proxyUser, error) &&
         WriteIni(ini, "PROXY", "pwd", o.proxyPassword, error);
}

bool HallFolder::WriteUserFile(int nUserID, std::string* error)
{
  std::string file = m_folder + "users/" + std::to_string(nUserID) + ".dat";
  static const struct {
    const char* key;
    const char* colour;
  } colours[] = {{"FriendColor", "0 128 0"}, {"KnowColor", "0 0 255"}, {"UnwelcomeColor", "128 128 128"}};
  for (const auto& c : colours) {
    if (IniText(file, "PLAYER", c.key).empty() && !WriteIni(file, "PLAYER", c.key, c.colour, error))
      return false;
  }
  return true;
}

bool HallFolder::BuildHostList(const std::vector<std::string>& hosts, const uint8_t key[16], std::vector<uint8_t>* out)
{
  out->clear();
  for (const std::string& host : hosts) {
    // A name may have 63 bytes at most, so at least one zero ends it inside the record.
    if (host.empty() || host.size() >= kHostRecordBytes)
      return false;
    BYTE record[kHostRecordBytes] = {};
    for (size_t i = 0; i < host.size(); i++)
      record[i] = (BYTE)tolower((unsigned char)host[i]);
    // The cipher adds a filler block after whole blocks; the record keeps its four blocks only.
    BYTE enciphered[kHostRecordBytes + 16];
    int n = sizeof(enciphered);
    if (!COskCipher::Process(key, 128, record, sizeof(record), enciphered, &n, OSK_CIPHER_AES | OSK_CODEC_ENCODE) ||
        n < kHostRecordBytes)
      return false;
    // Each name is enciphered by its own call, so record i starts at byte 64 * i; the two default
    // hosts give 128 bytes.
    out->insert(out->end(), enciphered, enciphered + kHostRecordBytes);
  }
  return true;
}

}  // namespace hall
