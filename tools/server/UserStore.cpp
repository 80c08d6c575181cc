/*
 * Creates, keeps and forgets users, which a map owns by user id. Make only builds a user, and Add
 * stores it, first forgetting absent users when the human limit is reached. MakeRobot builds and
 * stores in one step and does not count towards that limit. Raw pointers handed out are good only
 * while the user's entry stays in the map.
 */
#include "tools/server/UserStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "logic/GameHelpers.h"
#include "win/kernel.h"

namespace srv {

void CopyField(char* pOut, int nOutSize, const char* pText) { CopyTextBounded(pOut, nOutSize, pText ? pText : ""); }

ServerUser* UserStore::Find(int nUserID)
{
  auto it = m_users.find(nUserID);
  return it == m_users.end() ? nullptr : it->second.get();
}

std::unique_ptr<ServerUser> UserStore::Make(int nUserID) const
{
  if (nUserID <= 0 || nUserID >= kRobotUserIdBase)
    return nullptr;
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
    // The setting lands in text first, so that CopyField makes the cut to the field's size.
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
  return u;
}

ServerUser* UserStore::Add(std::unique_ptr<ServerUser> u)
{
  if (!u || Find(u->id()))
    return nullptr;
  // The floor of 1 also keeps a negative maxUsers from turning into a huge size_t.
  if (m_nHumans >= (size_t)std::max(1, m_options.maxUsers))
    make_room();
  // Checked again because make_room frees nothing when every human is connected or at a table.
  if (m_nHumans >= (size_t)std::max(1, m_options.maxUsers))
    return nullptr;
  ServerUser* raw = u.get();
  Touch(raw);
  m_users[raw->id()] = std::move(u);
  m_nHumans++;
  return raw;
}

void UserStore::make_room()
{
  std::vector<std::pair<uint64_t, int>> gone;
  for (const auto& entry : m_users) {
    const ServerUser& u = *entry.second;
    if (!u.bRobot && !u.pConnection && u.nTable < 0)
      gone.push_back({u.nLastSeen, u.id()});
  }
  // A limit of 10000 forgets up to 1250 users at once; a limit of 5 divides to 0 and is raised to
  // 1.
  size_t n = std::min(gone.size(), std::max<size_t>(1, (size_t)m_options.maxUsers / 8));
  // Pairs compare by nLastSeen first, so the n longest gone move to the front, in no particular
  // order.
  if (n < gone.size())
    std::nth_element(gone.begin(), gone.begin() + (ptrdiff_t)n, gone.end());
  // Forget erases from m_users, so it has to wait until the loop over the map is done.
  for (size_t i = 0; i < n; i++)
    Forget(gone[i].second);
}

ServerUser* UserStore::MakeRobot(int nTable, int nChair)
{
  // Four ids per table keep robots apart: table 3, chair 2 gets 2000000014.
  int nUserID = kRobotUserIdBase + nTable * 4 + nChair;
  auto u = std::make_unique<ServerUser>();
  u->bRobot = true;
  PlayerInfo& p = u->info;
  p.nUserID = nUserID;
  static const char* const kNames[4] = {"机器人甲", "机器人乙", "机器人丙", "机器人丁"};
  CopyField(p.szName, sizeof(p.szName), kNames[nChair & 3]);
  p.nGender = nChair % 2;
  p.nPortrait = 10 + nChair;
  p.nSilver = std::min(m_options.defaultSilver, kMaxTableSilver);
  p.nScore = m_options.defaultScore;
  p.nLevel = LevelFromScore(p.nScore, 1);
  ServerUser* raw = u.get();
  m_users[nUserID] = std::move(u);
  return raw;
}

void UserStore::Forget(int nUserID)
{
  auto it = m_users.find(nUserID);
  if (it == m_users.end())
    return;
  // Subtracts 1 for a human and 0 for a robot, and must read the flag before the erase destroys
  // the user.
  m_nHumans -= !it->second->bRobot;
  m_users.erase(it);
}

}  // namespace srv
