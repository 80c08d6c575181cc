/*
 * Reads two button layout numbers from the current skin's file on every call, with defaults 0 and
 * 4.
 */
#include "game/CCardSkin.h"

#include "win/kernel.h"

CCardSkin::~CCardSkin() = default;

int CCardSkin::GetButtonTopOffset() { return (int)::GetPrivateProfileIntA("DLGBAR", "BTNTopOffset", 0, GetSkinPath()); }

int CCardSkin::GetButtonInterval() { return (int)::GetPrivateProfileIntA("DLGBAR", "BTNInterval", 4, GetSkinPath()); }
