#include "game/GamePanes.h"

#include "res/resource.h"

IMPLEMENT_DYNCREATE(CAdvertBetView, CGameFormView)

CAdvertBetView::CAdvertBetView() : CGameFormView(IDD_ADVERT_BET) {}
