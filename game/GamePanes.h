// The panes of the main frame's right column. They are form views on their templates; what
// they show comes with their own work.
#pragma once

#include "framework/CGameFormView.h"
#include "game/CChatView.h"
#include "game/COperateView.h"
#include "game/CPlayerView.h"

class CAdvertBetView : public CGameFormView {
  DECLARE_DYNCREATE(CAdvertBetView)

public:
  CAdvertBetView();
};
