#include "tools/server/UserStore.h"

#include <cstdio>
#include <cstring>

#include "logic/GameHelpers.h"
#include "win/kernel.h"

namespace srv {

void CopyField(char* pOut, int nOutSize, const char* pText) { CopyTextBounded(pOut, nOutSize, pText ? pText : ""); }

ServerUser* UserStore::Find(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it == m_users.end() ? nullptr : it->second.get();
}

ServerUser* UserStore::Get(int nUserID)
{
  if (nUserID <= 0 || nUserID >= kRobotUserIdBase)
    return nullptr;
  if (ServerUser* u = Find(nUserID))
    return u;
  auto u = std::make_unique<ServerUser>();
  PlayerInfo& p = u->info;
  p.nUserID = nUserID;
  char section[32];
  snprintf(section, sizeof(section), "User%d", nUserID);
  char name[64];
  snprintf(name, sizeof(name), "玩家%d", nUserID);
  std::string ini = m_options.iniFile;
  char text[128];
  auto iniText = [&](const char* key, const char* def, char* out, int outSize) {
    if (ini.empty()) {
      CopyField(out, outSize, def);
      return;
    }
    GetPrivateProfileStringA(section, key, def, text, sizeof(text), ini.c_str());
    CopyField(out, outSize, text);
  };
  auto iniInt = [&](const char* key, int def) {
    return ini.empty() ? def : (int)GetPrivateProfileIntA(section, key, def, ini.c_str());
  };
  iniText("Name", name, p.szName, sizeof(p.szName));
  iniText("Name2", "", p.szName2, sizeof(p.szName2));
  p.nGender = iniInt("Gender", nUserID % 2);
  p.nPortrait = iniInt("Portrait", nUserID % 100);
  p.nClothing = iniInt("Clothing", 0);
  p.nSilver = iniInt("Silver", m_options.defaultSilver);
  p.nScore = iniInt("Score", m_options.defaultScore);
  p.nLevel = LevelFromScore(p.nScore, 1);
  u->nSafeBox = iniInt("SafeBox", m_options.defaultSafeBox);
  char pwd[32];
  iniText("ProtectPassword", "", pwd, sizeof(pwd));
  u->protectPassword = pwd;
  u->nGiftKeep = iniInt("GiftKeep", 0);
  p.nTableNo = -1;
  p.nChair = -1;
  ServerUser* raw = u.get();
  m_users[nUserID] = std::move(u);
  return raw;
}

ServerUser* UserStore::MakeRobot(int nTable, int nChair)
{
  int nUserID = kRobotUserIdBase + nTable * 4 + nChair;
  auto u = std::make_unique<ServerUser>();
  u->bRobot = true;
  PlayerInfo& p = u->info;
  p.nUserID = nUserID;
  static const char* const kNames[4] = {"机器人甲", "机器人乙", "机器人丙", "机器人丁"};
  CopyField(p.szName, sizeof(p.szName), kNames[nChair & 3]);
  p.nGender = nChair % 2;
  p.nPortrait = 10 + nChair;
  p.nSilver = m_options.defaultSilver;
  p.nScore = m_options.defaultScore;
  p.nLevel = LevelFromScore(p.nScore, 1);
  ServerUser* raw = u.get();
  m_users[nUserID] = std::move(u);
  return raw;
}

void UserStore::Forget(int nUserID) { m_users.erase(nUserID); }

}  // namespace srv
