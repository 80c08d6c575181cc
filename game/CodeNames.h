// The code names that hidden-table rooms show in place of other players' names.
#pragma once

#define CODE_NAME_COUNT 20
#define CODE_NAME_SIZE 32

// The built-in text of code name i (0..19), "" outside.
const char* GetBuiltInCodeName(int nIndex);
