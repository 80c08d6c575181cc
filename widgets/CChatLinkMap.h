// CChatLinkMap: the chat text control's map from a link's displayed text to the format of the
// segment that showed it. Keys compare byte for byte (case-sensitive, GBK as bytes); storing a
// key that exists replaces its value. Owned by the control and never emptied while it lives.
#pragma once

#include "afx/CMap.h"
#include "widgets/ChatFormat.h"

class CChatLinkMap : public CMap<CString, LPCSTR, ChatFormat, ChatFormat&> {
public:
  CChatLinkMap() = default;
};
