// The windowed class library in one include: message maps, CCmdTarget, CWnd, the drawing
// objects, CWinThread and CWinApp.
#pragma once

#include "afx/afx.h"
#include "afx/afxmsg.h"
#include "afx/CCmdTarget.h"
#include "afx/CGdiObject.h"
#include "afx/CDC.h"
#include "afx/CWnd.h"
#include "afx/CWinThread.h"
#include "afx/CWinApp.h"
