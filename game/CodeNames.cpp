#include "game/CodeNames.h"

namespace {
// 0..9 figures of the novel of the journey to the west, 10..19 of the Three Kingdoms and one
// agent's number.
const char* const kCodeNames[CODE_NAME_COUNT] = {
    "代号:孙悟空",   "代号:猪八戒",   "代号:沙和尚", "代号:唐三藏", "代号:白龙马", "代号:牛魔王", "代号:红孩儿",
    "代号:铁扇公主", "代号:太白金星", "代号:哪吒",   "代号:刘备",   "代号:关羽",   "代号:张飞",   "代号:赵云",
    "代号:诸葛亮",   "代号:曹操",     "代号:孙权",   "代号:周瑜",   "代号:吕布",   "代号:零零七",
};
}  // namespace

const char* GetBuiltInCodeName(int nIndex) { return nIndex >= 0 && nIndex < CODE_NAME_COUNT ? kCodeNames[nIndex] : ""; }
