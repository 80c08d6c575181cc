// The record by which the rules class and the card board ask CRobotPlayer for a play. Builders
// zero the whole record first; card lists are padded with -1.
#pragma once

#include "win/base.h"

struct RobotInput {
  int nPass;          // pass unless asked to answer by force
  int nToBeat[27];    // the group on the table
  int nHand[27];      // the own hand
  int nLeading;       // 1 when no group lies on the table
  int nRuleValue;     // ignored by the robot
  int nThrowerCards;  // cards left to the chair that threw the group (0 when leading)
  int nReserved[2];
  int nPartnerNext;     // 1 when the next chair that still holds cards is the own partner
  int nNextChairCards;  // that chair's cards, when 1 or 2 (builders here pass 0)
  int nChairsWithCards;
};
static_assert(sizeof(RobotInput) == 63 * 4);
