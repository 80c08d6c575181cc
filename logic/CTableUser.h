// One user at a table as the table logic sees it: the server's object, seated on a chair or
// watching one. The table that holds a record owns it and deletes it when the user is removed
// with deletion asked, or at a full reset.
#pragma once

#include "win/base.h"

class CTableUser {
public:
  CTableUser() = default;
  virtual ~CTableUser() = default;
  // Whether the user's client still answers (the server's connection knows).
  virtual BOOL IsResponding() { return TRUE; }

  int m_nUserID = 0;
  int m_nLookOn = 0;
  int m_nScore = 0;
  int m_nSilver = 0;
  int m_nNameKey = 0;  // key of the user's name in the names map
  int m_nBouts = 0;    // games played, raised by StartGame
  int m_nValue = 0;
  int m_nHostFlag = 0;
  int m_nHostID = 0;  // the user hosting this one, 0 for none
  int m_nLevel = 0;
  int m_nFlags = 0;  // USER_FLAG_ bits
  int m_nTotalMinutes = 0;
};

enum {
  USER_FLAG_RELIEF = 0x1,    // may receive loss relief
  USER_FLAG_MOBILE = 0x800,  // plays from the mobile client
};
