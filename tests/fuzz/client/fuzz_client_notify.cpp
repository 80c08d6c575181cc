// Fuzz target: the game server's notifications through the client's dispatcher. One input is a
// short session at one table: a head byte picks the own chair, looker-on or player and the
// room's random-seat flag, then up to 16 notifications follow, each a selector byte, a 16-bit
// length and the body. The selector names one of the framework's or the game's codes (or a
// raw code, the end of the deal, or a repaint), so a session can enter, start, throw and end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/protocol/GameCodes.h"
#include "framework/protocol/HallBlocks.h"
#include "game/protocol/CardCodes.h"
#include "tests/fuzz/client/FuzzClient.h"

namespace {

const int kCodes[] = {
    // The framework's.
    GN_SERVER_TEXT, GN_CALL_PLAYER, GN_CHAT, GN_GAME_ABORTED, GN_PLAYER_LEFT, GN_PLAYER_ENTERED, GN_LOOKON_LEFT,
    GN_HALL_FORWARD, GN_RANDOM_SEAT, GN_SCORES, GN_END_NO_SILVER, GN_END_NO_SCORE, GN_END_SCORE_LIMIT,
    GN_END_USER_BOUT_LIMIT, GN_END_TABLE_BOUT_LIMIT, GN_END_TIME_LIMIT, GN_END_TEXT, GN_ROOM_TEXT, GN_SESSION_END,
    GN_SILVER_CHANGED, GN_CLOTHING_CHANGED, GN_MEMBER_CHANGED, GN_TABLE_CHANGED, GN_MEMBER_SKILL, GN_NAMES_CHANGED,
    GN_TABLE_EVENT, GN_LOTTERY_STATE, GN_LOTTERY_STATE2, GN_LOTTERY_RESULT, GN_LOTTERY_BROADCAST, GN_ASSET_GAIN,
    GN_ASSET_SET, GN_GAME_RESULT,
    // The game's.
    GN_PLAYER_STARTED, GN_GAME_START, GN_GAME_END, GN_SEAT_STATUS, GN_TABLE_RESET, GN_ADVERT_URL, GN_ASK_LOOK_CARDS,
    GN_LOOK_CARDS_ANSWER, GN_CARDS_THROWN, GN_REVEAL_CARDS, GN_SHOW_CARDS, GN_CARDS_PASSED, GN_SEAT_STATES,
    GN_USER_ONLINE, GN_VOUCHER_GAIN, GN_SHOW_TABLE_BUTTON};
constexpr int kCodeCount = int(sizeof kCodes / sizeof kCodes[0]);
// Selectors past the codes.
constexpr int kRawCode = kCodeCount;       // a 32-bit code follows
constexpr int kDealEnds = kCodeCount + 1;  // the deal animation ends: the queue is replayed
constexpr int kRepaint = kCodeCount + 2;   // the frame is painted
constexpr int kSelectors = kCodeCount + 3;
constexpr int kMaxNotifications = 16;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzzclient::App();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 16))
    return 0;
  fuzzclient::Input in(data, size);
  uint8_t head = in.u8();
  int nChair = head & 3;
  BOOL bLookOn = (head & 4) != 0;
  int nFlags2 = (head & 8) ? ROOM_FLAG2_RANDOM_SEAT : 0;
  fuzzclient::Reset(nChair, bLookOn, nFlags2);
  // The deal animation runs while bit 4 is set: throws and passes are queued.
  CTableView& table = fuzzclient::Table();
  CCardNotifyHandler& handler = fuzzclient::App().GetCardNotifyHandler();

  std::vector<uint8_t> body;
  for (int i = 0; i < kMaxNotifications && !in.empty(); i++) {
    int selector = in.u8() % kSelectors;
    int code = selector < kCodeCount ? kCodes[selector] : 0;
    if (selector == kRawCode)
      code = in.i32();
    if (selector == kDealEnds) {
      table.GetCardBoard()->SetDealTimer(0);
      handler.ReplayQueued();
    } else if (selector == kRepaint) {
      fuzzclient::Paint();
    } else {
      if (head & 0x10)
        table.GetCardBoard()->SetDealTimer(0x7F00);
      size_t length = in.u16();
      const uint8_t* at = in.take(length);
      // A body of its own, so that a read past its end is seen.
      body.assign(at, at + length);
      handler.DispatchNotify(code, body.empty() ? nullptr : body.data(), int(body.size()));
    }
    fuzzclient::Drain();
  }
  if (head & 0x20)
    fuzzclient::Paint();
  fuzzclient::CloseNewWindows();
  fuzzclient::Drain();
  return 0;
}
