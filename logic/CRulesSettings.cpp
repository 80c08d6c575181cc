/*
 * Answers per-room integer settings from an ini file or from a map in memory, behind one default
 * source shared by the process. GetDefault hands out the source stored by SetDefault, or else a
 * file source. File lookups go through a mutex-guarded cache keyed by (section, room), which
 * Reload empties.
 */
#include "logic/CRulesSettings.h"

#include <atomic>
#include <cstdio>

#include "logic/RulesFiles.h"
#include "win/kernel.h"

namespace {
std::atomic<CRulesSettings*> g_pDefaultSettings{nullptr};
}  // namespace

CRulesSettings* CRulesSettings::GetDefault()
{
  CRulesSettings* p = g_pDefaultSettings.load();
  if (p)
    return p;
  // Built on the first call that finds no source set, which is also when the ini path is worked
  // out.
  static CIniRulesSettings fileSettings;
  return &fileSettings;
}

// Stores the bare pointer, so the caller must keep the object alive while it is the default.
void CRulesSettings::SetDefault(CRulesSettings* pSettings) { g_pDefaultSettings.store(pSettings); }

CIniRulesSettings::CIniRulesSettings()
{
  char szPath[MAX_PATH];
  GetRulesFilePath(szPath, sizeof(szPath), "vraksvr.ini");
  m_path = szPath;
}

CIniRulesSettings::CIniRulesSettings(const char* pszPath) : m_path(pszPath ? pszPath : "") {}

int CIniRulesSettings::GetRoomInt(const char* pszSection, int nRoomID, int nDefault)
{
  std::lock_guard<std::mutex> guard(m_lock);
  auto key = std::make_pair(std::string(pszSection), nRoomID);
  auto it = m_cache.find(key);
  if (it != m_cache.end())
    return it->second.first ? it->second.second : nDefault;
  char szKey[16];
  snprintf(szKey, sizeof(szKey), "%ld", (long)nRoomID);
  // Read without a default first, so that "absent" can be told from a stored value.
  char szValue[32];
  DWORD n = GetPrivateProfileStringA(pszSection, szKey, "", szValue, sizeof(szValue), m_path.c_str());
  if (n == 0) {
    // Absence is cached as (false, 0), not as nDefault, so a caller passing 5 and a later one
    // passing 7 each get their own default.
    m_cache[key] = std::make_pair(false, 0);
    return nDefault;
  }
  int nValue = (int)GetPrivateProfileIntA(pszSection, szKey, nDefault, m_path.c_str());
  m_cache[key] = std::make_pair(true, nValue);
  return nValue;
}

void CIniRulesSettings::Reload()
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_cache.clear();
}

int CMemoryRulesSettings::GetRoomInt(const char* pszSection, int nRoomID, int nDefault)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_nReads++;
  auto it = m_values.find(std::make_pair(std::string(pszSection), nRoomID));
  return it == m_values.end() ? nDefault : it->second;
}

void CMemoryRulesSettings::Set(const char* pszSection, int nRoomID, int nValue)
{
  std::lock_guard<std::mutex> guard(m_lock);
  m_values[std::make_pair(std::string(pszSection), nRoomID)] = nValue;
}
