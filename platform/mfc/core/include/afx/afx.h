// The class library's windowless core in one include.
#pragma once

#include "afx/CFile.h"
#include "afx/CFileFind.h"
#include "afx/CObject.h"
#include "afx/CRect.h"
#include "afx/CString.h"
#include "afx/CTime.h"
#include "afx/afxcoll.h"
#include "afx/afxtempl.h"
#include "afx/debug.h"
