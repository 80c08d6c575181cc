// The per-room rule settings of vraksvr.ini (one section per setting, keyed by the room id in
// decimal). Every rules object reads four of them when it is built, and the client builds one
// for every decision, so the settings come from a source that keeps what it has read: the file
// source reads each (section, room) once and answers from memory afterwards; tests and the
// stand-in server can fill a memory source instead. A source is shared by all threads.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "win/base.h"

class CRulesSettings {
public:
  virtual ~CRulesSettings() = default;
  // The value of [section] key = room id, or the default when the file has none.
  virtual int GetRoomInt(const char* pszSection, int nRoomID, int nDefault) = 0;

  // The source used by rules objects that are given none: the cached vraksvr.ini beside the
  // program unless another was set (null restores it). Set once, before any table is built.
  static CRulesSettings* GetDefault();
  static void SetDefault(CRulesSettings* pSettings);
};

// vraksvr.ini beside the program (or at the given path), read once per (section, room).
class CIniRulesSettings : public CRulesSettings {
public:
  CIniRulesSettings();  // the program folder's vraksvr.ini
  explicit CIniRulesSettings(const char* pszPath);
  int GetRoomInt(const char* pszSection, int nRoomID, int nDefault) override;
  // Forgets what was read, so that an edited file is read again.
  void Reload();
  const char* GetPath() const { return m_path.c_str(); }

private:
  std::string m_path;
  std::mutex m_lock;
  std::map<std::pair<std::string, int>, std::pair<bool, int>> m_cache;  // (present, value)
};

// Values set by the caller; anything not set answers its default.
class CMemoryRulesSettings : public CRulesSettings {
public:
  int GetRoomInt(const char* pszSection, int nRoomID, int nDefault) override;
  void Set(const char* pszSection, int nRoomID, int nValue);
  int ReadCount() const { return m_nReads; }

private:
  std::mutex m_lock;
  std::map<std::pair<std::string, int>, int> m_values;
  int m_nReads = 0;
};
