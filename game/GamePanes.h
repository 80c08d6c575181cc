// The panes of the main frame's right column. They are form views on their templates; what
// they show comes with their own work.
#pragma once

#include "framework/CGameFormView.h"

class COperateView : public CGameFormView {
  DECLARE_DYNCREATE(COperateView)

public:
  COperateView();
};

class CPlayerView : public CGameFormView {
  DECLARE_DYNCREATE(CPlayerView)

public:
  CPlayerView();
};

class CChatView : public CGameFormView {
  DECLARE_DYNCREATE(CChatView)

public:
  CChatView();
};

class CChatView2 : public CGameFormView {
  DECLARE_DYNCREATE(CChatView2)

public:
  CChatView2();
};
