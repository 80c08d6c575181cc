// The files a hall keeps and the client reads: hxqe.ini in the system folder (the hall's program
// and the machine's unique id), RuriVeve.ini with the proxy settings, users\<id>.dat with each
// user's list colours, and the Share folder (portraits, chat faces with face.ini, shared sounds,
// and the browser views' host list advert\domain.dat). Settings a user may have changed are
// kept; the rest is written at every start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/hall/HallOptions.h"

namespace hall {

class HallFolder {
public:
  // folder: the hall folder as a host path (made absolute; created when missing). program: the
  // hall's own executable, linked into the folder so that hxqe.ini's ExePath starts a hall that
  // keeps this folder.
  HallFolder(std::string folder, std::string program);

  bool Prepare(const HallOptions& options, std::string* error);
  // users\<id>.dat with the default colours where the user has none.
  bool WriteUserFile(int nUserID, std::string* error);

  const std::string& folder() const { return m_folder; }  // host path ending in '/'
  std::string hall_ini_path() const;                      // the system folder's hxqe.ini (host path)

  // The host list's bytes: one 64-byte enciphered record per host name (lower case). False for a
  // name that does not fit a record.
  static bool BuildHostList(const std::vector<std::string>& hosts, const uint8_t key[16], std::vector<uint8_t>* out);

private:
  bool CopyShare(const std::string& source, std::string* error);
  bool WriteSystemIni(std::string* error);
  bool WriteProxyIni(const HallOptions& options, std::string* error);

  std::string m_folder;
  std::string m_program;
};

}  // namespace hall
