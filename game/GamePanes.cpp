/*
 * Binds four form-view panes to their dialog templates and makes each creatable from its runtime
 * class, adding no other behaviour.
 */
#include "game/GamePanes.h"

#include "res/resource.h"

IMPLEMENT_DYNCREATE(COperateView, CGameFormView)
IMPLEMENT_DYNCREATE(CPlayerView, CGameFormView)
IMPLEMENT_DYNCREATE(CChatView, CGameFormView)
IMPLEMENT_DYNCREATE(CChatView2, CGameFormView)

COperateView::COperateView() : CGameFormView(IDD_OPERATE_VIEW) {}
CPlayerView::CPlayerView() : CGameFormView(IDD_PLAYER_VIEW) {}
CChatView::CChatView() : CGameFormView(IDD_CHAT_VIEW) {}
CChatView2::CChatView2() : CGameFormView(IDD_CHAT_VIEW2) {}
