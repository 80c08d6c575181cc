// The class library's collection templates.
#pragma once

#include "afx/CArray.h"
#include "afx/CList.h"
#include "afx/CMap.h"
