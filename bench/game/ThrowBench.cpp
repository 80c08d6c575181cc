// A throw at the own seat in the real table pane: from the injected click on a card (which,
// leading with nothing selected, takes the card's pair) through the throw request to a local
// scripted server and its reply, to the own hand and row redrawn; beside the same throw request
// alone on the same connection. Prints medians and their ratio. Run with VRAK_DISPLAY=headless.
#include <algorithm>
#include <cstdio>
#include <time.h>
#include <vector>

#include "FakeGameServer.h"
#include "game/table/TableFrame.h"
#include "net/COskSocket.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

namespace {

testutil::PrivateRuntimeDir g_runtime;

double NowUs()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Figures {
  double median = 0, p90 = 0;
};

Figures figures(std::vector<double> us)
{
  Figures f;
  if (us.empty())
    return f;
  std::sort(us.begin(), us.end());
  f.median = us[us.size() / 2];
  f.p90 = us[us.size() * 9 / 10];
  return f;
}

}  // namespace

int main()
{
  using namespace tabletest;
  const int kWarmUp = 20, kCount = 300;
  std::string root;
  CMainFrame* frame = OpenTableFrame(root);
  CTableView* table = frame ? dynamic_cast<CTableView*>(frame->GetTableView()) : nullptr;
  if (!table) {
    printf("no table pane\n");
    return 1;
  }
  RegisterSocketWindowClass();
  testutil::FakeGameServer server(kDefaultServerKey);
  server.set_handler([](testutil::FakeGameServer& s, const testutil::ReceivedRequest& r) {
    if (r.replyExpected) {
      int32_t reply[2] = {0, 0};  // chair 0 plays next, no new lead
      std::vector<BYTE> data(sizeof reply);
      memcpy(data.data(), reply, sizeof reply);
      s.reply(r.messageId, GR_RESULT_OK, data);
    }
  });
  CCardConnection& connection = app().GetCardConnection();
  connection.InitCodec();
  connection.SetNotifyThreadId(GetCurrentThreadId());
  int reason = 0;
  if (!connection.Connect("", "127.0.0.1", server.port(), &reason) || !server.wait_greeting()) {
    printf("could not connect to the scripted server\n");
    return 1;
  }
  CCardBoard* cards = table->GetCardBoard();
  CSeatBoard* seats = table->GetSeatBoard();
  std::vector<int> hand;
  for (int i = 0; i < 27; i++)
    hand.push_back(i * 4);
  app().GetInfoBox().SetThrowing();
  table->ShowPlayButtons(TRUE);

  std::vector<double> clickToRedraw;
  for (int i = 0; i < kWarmUp + kCount; i++) {
    cards->SetHand(3, 27, hand.data());
    cards->SetFaceDown(3, FALSE);
    seats->SetClock(3, 20, TRUE);
    cards->ClearGroupToBeat();
    // Cards 0 and 4 in turn (pairs 0, 52 and 4, 56): two clicks in one place would be a double click.
    int slot = i % 2 ? 1 : 0;
    CRect r = cards->GetHandRect(3);
    CPoint at(r.left + cards->GetSlot(3, slot)->x + 6, r.top + cards->GetSlot(3, slot)->y + 70);
    table->ClientToScreen(&at);
    int selected[27];
    double start = NowUs();
    plat::display_test::click(at);
    MSG msg;
    for (int spins = 0; cards->GetSelected(3, selected) == 0 && spins < 1000000; spins++)
      while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    table->ThrowSelected();
    double took = NowUs() - start;
    if (cards->CountCards(3) == 27) {
      printf("throw %d did not leave the hand\n", i);
      return 1;
    }
    if (i >= kWarmUp)
      clickToRedraw.push_back(took);
    drain();
  }

  // The same request and reply without the pane: the connection's throw alone.
  std::vector<double> request;
  for (int i = 0; i < kWarmUp + kCount; i++) {
    int ids[27], out[27], next = 0, leads = 0;
    std::fill(ids, ids + 27, -1);
    ids[0] = 52;
    ids[1] = 0;
    double start = NowUs();
    BOOL ok = connection.SendThrow(ids, out, &next, &leads);
    double took = NowUs() - start;
    if (!ok)
      break;
    if (i >= kWarmUp)
      request.push_back(took);
  }
  connection.Disconnect();
  CloseTableFrame(frame, root);

  Figures c = figures(clickToRedraw), q = figures(request);
  printf("Click on a card to the own hand and row redrawn after the reply, %zu throws: median %.1f us, p90 %.1f us\n",
         clickToRedraw.size(), c.median, c.p90);
  printf("The throw request alone on the same connection, %zu requests: median %.1f us, p90 %.1f us\n", request.size(),
         q.median, q.p90);
  if (q.median > 0)
    printf("Ratio of medians: click to redrawn hand / request alone %.2f\n", c.median / q.median);
  return 0;
}
