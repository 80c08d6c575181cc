// The server's hook into a live table. The rules class calls it when it resets, when a turn
// clock starts, when it fills the table record and when a chair's trusteeship changes. The
// observer is not owned by the table and must outlive it.
#pragma once

#include "win/base.h"

class CPartnerTableLogic;

class CTableObserver {
public:
  virtual ~CTableObserver() = default;
  virtual int OnReset(CPartnerTableLogic* pLogic) = 0;
  virtual void OnTimer(CPartnerTableLogic* pLogic, int nFlags, int nSeconds) = 0;
  virtual int TableInfoValue(CPartnerTableLogic* pLogic, int nChair, int bLookOn) = 0;
  virtual void OnTrusteeChanged(CPartnerTableLogic* pLogic, int nChair, int bOn) = 0;
};
