// Fuzz target: chat markup through the framework's chat pane and its chat text control: the
// faces, links, colours, sizes and effects of every tag, lines written as they come, as the
// notifications of chat, room, server and lottery texts build them, and as notices (links and
// large fonts on), then the links looked up by their text and the pane painted. A head byte
// sets links and the largest font; up to 8 lines follow, each a kind byte, a 16-bit length and
// the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "afx/afxwin.h"
#include "framework/CGameChatView.h"
#include "plat/path.h"
#include "res/resource.h"
#include "tests/fuzz/client/FuzzClient.h"

namespace {

class FuzzChatView : public CGameChatView {
public:
  FuzzChatView() : CGameChatView(IDD_CHAT_VIEW)
  {
    m_nChatBoxId = IDC_CHAT_BOX;
    m_bShowFaceButton = TRUE;
  }
  void PostNcDestroy() override {}
};

struct Pane {
  CWnd host;
  FuzzChatView view;
};

// A 16 x 16 one-colour .bmp, the face pictures of the markup's emoticons.
void WriteFace(const std::string& path, uint8_t shade)
{
  const int w = 16, h = 16, stride = w * 3;
  std::vector<uint8_t> file(54 + stride * h, shade);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
      file[at + i] = uint8_t(v >> (8 * i));
  };
  std::fill(file.begin(), file.begin() + 54, 0);
  file[0] = 'B';
  file[1] = 'M';
  put32(2, uint32_t(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  file[26] = 1;
  file[28] = 24;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

Pane& ThePane()
{
  static Pane* s_pane = [] {
    fuzzclient::App();
    auto* p = new Pane;
    std::string faces = std::string(fuzzclient::Home()) + "/faces";
    std::filesystem::create_directory(faces);
    for (int i = 0; i < 3; i++)
      WriteFace(faces + "/" + std::to_string(i) + ".bmp", uint8_t(40 + 80 * i));
    // A window of its own: the frame stays hidden, and a hidden pane is never painted.
    p->host.CreateEx(0, AfxRegisterWndClass(0), "chat", WS_POPUP | WS_VISIBLE, CRect(0, 0, 380, 260), NULL, 0);
    p->view.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(0, 0, 360, 240), &p->host, 101);
    p->view.OnInitialUpdate();
    p->view.SendMessage(WM_SIZE, 0, MAKELPARAM(360, 240));
    p->view.SetFaceDir((plat::windows_path(faces) + "\\").c_str());
    fuzzclient::KeepWindow(p->host.GetSafeHwnd());
    return p;
  }();
  return *s_pane;
}

}  // namespace

enum Kind { kLine, kNotice, kChat, kRoomText, kServerText, kLotteryBroadcast, kLotteryWin, kLookup, kKinds };

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  ThePane();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 16))
    return 0;
  fuzzclient::Input in(data, size);
  uint8_t head = in.u8();
  fuzzclient::ResetSeats(1, FALSE, 0);
  FuzzChatView& view = ThePane().view;
  view.SendMessage(WM_GAME_CHAT_CLEAR, 0, 0);
  view.EnableLinks((head & 1) != 0);
  view.SetMaxFontSize((head & 2) ? 3000 : 300);

  std::string text;
  for (int i = 0; i < 8 && !in.empty(); i++) {
    int kind = in.u8() % kKinds;
    size_t length = in.u16();
    const uint8_t* at = in.take(length);
    // Texts end at their zero; blocks keep every byte, in a buffer of their own size.
    std::vector<uint8_t> block(at, at + length);
    text.assign(reinterpret_cast<const char*>(at), length);
    text = text.c_str();
    switch (kind) {
    case kLine:
      view.AppendLine(text.c_str());
      break;
    case kNotice:
      view.ShowNotifyText(text.c_str());
      break;
    case kChat:
    case kRoomText:
    case kServerText:
    case kLotteryBroadcast:
    case kLotteryWin: {
      // The sender is one of the table's players, so that the line is written.
      if (block.size() >= 4 && kind != kServerText) {
        int32_t id = 2000 + (block[0] & 3);
        std::memcpy(block.data(), &id, 4);
      }
      const void* body = block.empty() ? nullptr : block.data();
      int n = int(block.size());
      if (kind == kChat)
        view.OnChatText(body, n);
      else if (kind == kRoomText)
        view.OnRoomText(body, n);
      else if (kind == kServerText)
        view.OnServerText(body, n);
      else if (kind == kLotteryBroadcast)
        view.OnLotteryBroadcast(body, n);
      else
        view.OnLotteryWin(body, n);
      break;
    }
    case kLookup: {
      int playerLink = 0;
      view.GetChatBox().LookupLink(text.c_str(), playerLink);
      break;
    }
    }
    fuzzclient::Drain();
  }
  ThePane().host.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASE);
  fuzzclient::CloseNewWindows();
  fuzzclient::Drain();
  return 0;
}
