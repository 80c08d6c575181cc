// One table as the hall sees it: the seat records of the users it seated and the records of
// those who watch, and the enter data it hands each of its clients (GameEnterInfo, TableInfo,
// the records, the level names), padded to the cipher's 16-byte blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/protocol/GameRecords.h"
#include "framework/protocol/HallBlocks.h"
#include "tools/hall/HallOptions.h"

namespace hall {

// The hall's record of a user: made-up name, portrait, silver and level, the place given.
UserRecord MakeUserRecord(int nUserID, int nTableNo, int nChair, bool bLookOn);

// The level names the enter data carry, level 0 first.
extern const char* const kLevelNames[];
extern const int kLevelNameCount;

class HallTable {
public:
  explicit HallTable(int nTableNo) : m_nTableNo(nTableNo) {}

  int number() const { return m_nTableNo; }
  // A user sits at (or watches) a chair; the chair's earlier player or the same looker-on is
  // replaced. False for a chair outside 0..3 or a full looker-on list.
  bool Sit(const UserRecord& record);
  // The user leaves the table; false when the hall did not know the user there.
  bool Leave(int nUserID);
  const UserRecord* Find(int nUserID) const;

  const std::vector<UserRecord>& seats() const { return m_seats; }
  const std::vector<UserRecord>& lookers() const { return m_lookers; }

  // The plain enter data, its length a multiple of 16.
  std::vector<uint8_t> BuildEnterData(const HallOptions& options) const;

private:
  int m_nTableNo;
  std::vector<UserRecord> m_seats;  // by arrival; each with its own chair
  std::vector<UserRecord> m_lookers;
};

}  // namespace hall
