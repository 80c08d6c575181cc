/*
 * Keeps the records of one table and turns them into the enter data. MakeUserRecord makes up a
 * user, Sit and Leave keep each user in at most one of the two lists, and BuildEnterData copies
 * both lists byte for byte behind the head. The records are therefore laid out for sending from
 * the moment they are made.
 */
#include "tools/hall/HallTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hall {

// The position is the level number, and the names travel joined by '|', so a name must not contain
// a bar.
const char* const kLevelNames[] = {"新手", "入门", "熟手", "高手", "大师", "宗师"};
const int kLevelNameCount = int(sizeof(kLevelNames) / sizeof(kLevelNames[0]));

namespace {

// Texts into fixed fields always end inside their field.
template <size_t N>
void CopyText(char (&field)[N], const char* text)
{
  // N comes from the array's type, so a plain pointer does not compile instead of passing a wrong
  // size.
  snprintf(field, N, "%s", text);
}

}  // namespace

UserRecord MakeUserRecord(int nUserID, int nTableNo, int nChair, bool bLookOn)
{
  // The record is later sent as raw bytes, so fields not set below, and any padding, have to be
  // zero.
  UserRecord r;
  memset(&r, 0, sizeof(r));
  r.nUserID = nUserID;
  char name[32];
  snprintf(name, sizeof(name), "玩家%d", nUserID);
  CopyText(r.szName, name);
  r.nGender = nUserID % 2;
  // The remainder keeps the number in range: user 1001 gets portrait 38.
  r.nPortrait = nUserID % 107;  // the hall's portraits are 0..106
  r.nSilver = 10000;
  r.nLevel = 1;
  CopyText(r.szLevelName, kLevelNames[1]);
  r.nTableNo = nTableNo;
  r.nChair = nChair;
  r.nLookOn = bLookOn ? 1 : 0;
  return r;
}

bool HallTable::Sit(const UserRecord& record)
{
  if (record.nChair < 0 || record.nChair > 3 || record.nUserID <= 0)
    return false;
  // Taking the user out first keeps a single record when someone changes chair or turns from
  // watching to playing, and a looker-on who moves frees a place before the list's size is tested.
  Leave(record.nUserID);
  if (record.nLookOn) {
    if (m_lookers.size() >= MAX_LOOKON_COUNT)
      return false;
    m_lookers.push_back(record);
  } else {
    // Only players displace each other; several lookers-on may watch one chair.
    std::erase_if(m_seats, [&](const UserRecord& r) { return r.nChair == record.nChair; });
    m_seats.push_back(record);
  }
  return true;
}

bool HallTable::Leave(int nUserID)
{
  auto same = [&](const UserRecord& r) { return r.nUserID == nUserID; };
  // The sum makes both lists get searched; a logical or would skip the second after a hit in the
  // first.
  return std::erase_if(m_seats, same) + std::erase_if(m_lookers, same) > 0;
}

// The pointer leads into a vector, so it holds only until the next Sit or Leave; null means the
// user is not at the table.
const UserRecord* HallTable::Find(int nUserID) const
{
  for (const auto* list : {&m_seats, &m_lookers}) {
    for (const UserRecord& r : *list) {
      if (r.nUserID == nUserID)
        return &r;
    }
  }
  return nullptr;
}

std::vector<uint8_t> HallTable::BuildEnterData(const HallOptions& o) const
{
  GameEnterInfo enter;
  memset(&enter, 0, sizeof(enter));
  enter.nNotifyFileId = o.noticeFileId;
  enter.nRoomOptions = o.roomOptions;
  CopyText(enter.szAreaName, "本地");
  CopyText(enter.szAdvertUrl, o.advertUrl.c_str());
  CopyText(enter.szSiteRoot, o.siteRoot.c_str());
  CopyText(enter.szPlaceName, o.roomName.c_str());
  enter.nHallId = o.hallId;
  enter.nNotifyPeriod = o.noticePeriod;
  enter.nRoomFlags2 = o.roomFlags2;
  enter.nField14 = o.field14;
  enter.nHasLevelNames = 1;
  enter.nRoomCount = 0;

  TableInfo table;
  memset(&table, 0, sizeof(table));
  table.nTableNo = m_nTableNo;
  // The copying loops below run on these capped counts, so the numbers in the head match the
  // records that follow.
  table.nSeatCount = int32_t(std::min<size_t>(m_seats.size(), MAX_SEAT_COUNT));
  table.nLookOnCount = int32_t(std::min<size_t>(m_lookers.size(), MAX_LOOKON_COUNT));

  // ENTER_HEAD_SIZE has to cover both structs, as the copying advances by their sizes. The total
  // is rounded up to whole blocks, 1000 bytes becoming 1008, and the zero fill pads the rest.
  size_t n = ENTER_HEAD_SIZE + sizeof(UserRecord) * size_t(table.nSeatCount + table.nLookOnCount) + LEVEL_AREA_SIZE;
  std::vector<uint8_t> out((n + 15) / 16 * 16, 0);
  uint8_t* p = out.data();
  memcpy(p, &enter, sizeof(enter));
  p += sizeof(enter);
  memcpy(p, &table, sizeof(table));
  p += sizeof(table);
  for (int i = 0; i < table.nSeatCount; i++, p += sizeof(UserRecord))
    memcpy(p, &m_seats[size_t(i)], sizeof(UserRecord));
  for (int i = 0; i < table.nLookOnCount; i++, p += sizeof(UserRecord))
    memcpy(p, &m_lookers[size_t(i)], sizeof(UserRecord));
  std::string levels;
  for (int i = 0; i < kLevelNameCount; i++)
    levels += std::string(i ? "|" : "") + kLevelNames[i];
  // Copying one byte less than the area keeps a final zero after the names.
  memcpy(p, levels.data(), std::min<size_t>(levels.size(), LEVEL_AREA_SIZE - 1));
  return out;
}

}  // namespace hall
