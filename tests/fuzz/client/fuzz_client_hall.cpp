// Fuzz target: the game hall's WM_COPYDATA blocks as the client takes them. A head byte picks
// the own chair, looker-on or player and the room's random-seat and matching flags; up to 8
// blocks follow, each a type byte, a 16-bit length and the plain block. The plain block is
// padded to the cipher's 16 bytes and enciphered under the hall key (or, with the type byte's
// top bit, sent as it stands, so that lengths the cipher refuses come too) and sent to the main
// frame, or for the signature answer handed to the application as the wait dialog does. The
// neighbouring rooms are then looked up and a change of room is tried with what came.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/protocol/HallBlocks.h"
#include "framework/protocol/HallCipher.h"
#include "tests/fuzz/client/FuzzClient.h"

namespace {

const DWORD kTypes[] = {COPYDATA_ENTER_INFO, COPYDATA_LOOKON_ENTER, COPYDATA_PLAYER_QUIT, COPYDATA_PLAYER_INFO,
                        COPYDATA_HOOK13,     COPYDATA_HALL_SIGN,    COPYDATA_GAME_STATE};
constexpr int kTypeCount = int(sizeof kTypes / sizeof kTypes[0]);
// A pick past the types takes a 32-bit type from the input.
constexpr int kMaxBlocks = 8;

void Send(DWORD type, std::vector<BYTE>& block, bool encipher)
{
  std::vector<BYTE> sent = block;
  if (encipher) {
    sent.resize((block.size() + 15) / 16 * 16, 0);
    if (sent.empty() || !EncodeHallData(int(sent.size()), sent.data(), sent.data()))
      return;
  }
  if (type == COPYDATA_HALL_SIGN) {
    // The wait dialog of the communication thread takes this one; it deciphers and hands on.
    std::vector<BYTE> plain(sent.size());
    if (!sent.empty() && DecodeHallData(int(sent.size()), plain.data(), sent.data()))
      fuzzclient::App().OnHallSignAnswer(plain.data(), int(plain.size()));
    return;
  }
  COPYDATASTRUCT data{};
  data.dwData = type;
  data.cbData = DWORD(sent.size());
  data.lpData = sent.empty() ? nullptr : sent.data();
  fuzzclient::Frame().SendMessage(WM_COPYDATA, 0, LPARAM(&data));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzzclient::App();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 17))
    return 0;
  fuzzclient::Input in(data, size);
  uint8_t head = in.u8();
  int nFlags2 = ((head & 8) ? ROOM_FLAG2_RANDOM_SEAT : 0) | ((head & 0x10) ? ROOM_FLAG2_AUTO_MATCH : 0) |
                ((head & 0x20) ? ROOM_FLAG2_HIDDEN_TABLE : 0);
  fuzzclient::ResetSeats(head & 3, (head & 4) != 0, nFlags2);

  std::vector<BYTE> block;
  for (int i = 0; i < kMaxBlocks && !in.empty(); i++) {
    uint8_t selector = in.u8();
    int pick = (selector & 0x7F) % (kTypeCount + 1);
    DWORD type = pick < kTypeCount ? kTypes[pick] : DWORD(in.i32());
    size_t length = in.u16();
    const uint8_t* at = in.take(length);
    block.assign(at, at + length);
    Send(type, block, (selector & 0x80) == 0);
    fuzzclient::Drain();
  }
  fuzzclient::FuzzCardApp& app = fuzzclient::App();
  app.ChangeRoom(app.FindNeighbourRoom(head & 0x40 ? TRUE : FALSE));
  if (head & 0x80)
    fuzzclient::Paint();
  fuzzclient::CloseNewWindows();
  fuzzclient::Drain();
  return 0;
}
