// An independent referee for the game's classification (big jokers wild): it tries every
// substitution of the big jokers (each stays itself or stands for a rank, small joker included,
// and for runs also for the ranks below the 3 that a long run reaches) and applies the game's
// order of shapes and its keys as the rules state them. Slow and simple on purpose.
#pragma once

#include <string>

namespace testutil {

// counts[1..13] real ranks, counts[15] small jokers, counts[16] big jokers.
struct RefereeAnswer {
  int nType = 0;
  int nKey = 0;
};

RefereeAnswer ReferenceClassify(const int* counts);
std::string CountsText(const int* counts);

}  // namespace testutil
