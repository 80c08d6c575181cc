// CCardSkin: the game's skin settings: the framework's, and where the operations pane's
// buttons sit ([DLGBAR] of the current skin).
#pragma once

#include "framework/CGameSkin.h"

class CCardSkin : public CGameSkin {
public:
  CCardSkin() = default;
  ~CCardSkin() override;

  int GetButtonTopOffset();
  int GetButtonInterval();
};
