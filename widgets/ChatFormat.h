// ChatFormat: the format of one chat markup segment as the chat text control applies it, and
// what its link map keeps for a link's displayed text.
#pragma once

#include "win/richedit.h"

// Keys of a chat markup tag ("<s=200,c=255,e=bu>").
#define CHAT_KEY_SIZE "s="
#define CHAT_KEY_COLOR "c="
#define CHAT_KEY_FACE "f="
#define CHAT_KEY_LINK "l="
#define CHAT_KEY_EFFECTS "e="
#define CHAT_KEY_EMOTICON "z="

struct ChatFormat {
  CHARFORMAT cf;
  char szLink[256];  // zero-terminated link target
  int nPlayerLink;   // 1 when the effect letter 'p' was given
};
