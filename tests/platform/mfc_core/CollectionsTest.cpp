// Arrays (grow-by rules, insert and remove), lists with positions, maps with their bucket
// order, and run-time classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afxcoll.h"
#include "afx/afxtempl.h"

namespace {
// Flattens an array through GetSize and operator[], so one vector comparison checks length, order
// and contents together. The cast to int lets the DWORD and UINT arrays share it.
template <class A>
std::vector<int> items(const A& a)
{
  std::vector<int> v;
  for (INT_PTR i = 0; i < a.GetSize(); ++i)
    v.push_back(int(a[i]));
  return v;
}
}  // namespace

TEST(CArray, GrowthFollowsTheStepRules)
{
  // With a step of 0 the array grows by size / 8, at least 4 and at most 1024 elements; a first
  // allocation takes exactly what is asked.
  struct {
    // Worked rows for step 0: from 16, 16 / 8 = 2 is raised to 4, giving 20; from 40, 40 / 8 = 5
    // gives 45; from 16384, 2048 is cut to 1024, giving 17408. A step of 10 from 11 gives 21.
    INT_PTR grow_by;
    INT_PTR size;
    INT_PTR max_after_add;
  } rows[] = {{0, 0, 1},         {0, 1, 5},  {0, 16, 20}, {0, 40, 45},  {0, 800, 900},
              {0, 16384, 17408}, {10, 0, 1}, {10, 1, 11}, {10, 11, 21}, {1, 2, 3}};
  for (const auto& r : rows) {
    CArray<int, int> a;
    // This allocates exactly r.size elements, so the Add that follows has no spare room and must
    // grow the block. With size 0 nothing is allocated yet and Add makes the first allocation,
    // hence a maximum of 1 even with step 10.
    a.SetSize(r.size, r.grow_by);
    a.Add(42);
    EXPECT_EQ(a.GetMaxSize(), r.max_after_add) << "grow by " << r.grow_by << " from " << r.size;
    EXPECT_EQ(a.GetSize(), r.size + 1);
    EXPECT_EQ(a[r.size], 42);
    // From size 0 the added 42 is itself element 0; otherwise element 0 is one that SetSize
    // zeroed.
    EXPECT_EQ(a[0], r.size ? 0 : 42);
  }
}

TEST(CArray, SetSizeValueInitialisesNewElements)
{
  CDWordArray a;
  a.SetSize(3, 5);
  EXPECT_EQ(items(a), (std::vector<int>{0, 0, 0}));
  a[1] = 9;
  // Shrinking drops the 9, and growing back over the same place must give zeros, not the old
  // value.
  a.SetSize(1);
  a.SetSize(3);
  EXPECT_EQ(items(a), (std::vector<int>{0, 0, 0}));
  // The later SetSize calls pass no step, and that must leave the 5 in force.
  EXPECT_EQ(a.GetGrowBy(), 5);
}

TEST(CArray, InsertAndRemoveShiftTheRest)
{
  CUIntArray a;
  for (UINT i = 0; i < 5; ++i)
    a.Add(i);
  // The arguments are index, value and count, while RemoveAt below takes index and count.
  a.InsertAt(2, 99, 2);
  EXPECT_EQ(items(a), (std::vector<int>{0, 1, 99, 99, 2, 3, 4}));
  a.RemoveAt(1, 3);
  EXPECT_EQ(items(a), (std::vector<int>{0, 2, 3, 4}));
  a.InsertAt(6, 7);  // beyond the end: the gap is zero-filled
  EXPECT_EQ(items(a), (std::vector<int>{0, 2, 3, 4, 0, 0, 7}));
  a.RemoveAt(6);
  a.RemoveAt(0);
  EXPECT_EQ(items(a), (std::vector<int>{2, 3, 4, 0, 0}));
  CUIntArray b;
  b.Add(5);
  b.Add(6);
  // The array overload inserts all of b at index 1 and keeps its order, so 5 comes before 6.
  a.InsertAt(1, &b);
  EXPECT_EQ(items(a), (std::vector<int>{2, 5, 6, 3, 4, 0, 0}));
  // Index 8 lies past the seven elements, so the array grows to nine.
  a.SetAtGrow(8, 1);
  EXPECT_EQ(a.GetSize(), 9);
  EXPECT_EQ(a.GetUpperBound(), 8);
}

TEST(CArray, AddOfItsOwnElementSurvivesTheMove)
{
  CStringArray a;
  a.Add("first");
  // The argument is an element of the array being grown. Some of these adds move the storage, so
  // the value has to be taken before the old block is released.
  for (int i = 0; i < 40; ++i)
    a.Add(a[0]);
  EXPECT_EQ(a.GetSize(), 41);
  EXPECT_STREQ(a[40], "first");
  CStringArray b;
  b.Copy(a);
  // Copy replaced the contents of b with 41 strings; Append adds the same 41 behind them, which
  // makes 82.
  b.Append(a);
  EXPECT_EQ(b.GetSize(), 82);
}

TEST(CList, PositionsWalkBothWays)
{
  // The 4 is the number of nodes allocated at a time, so this list needs more than one block.
  CList<int, int> list(4);
  for (int i = 1; i <= 5; ++i)
    list.AddTail(i);
  list.AddHead(0);
  POSITION pos = list.Find(3);
  ASSERT_NE(pos, nullptr);
  // Inserting on either side leaves pos on the element 3, so it can be used again for the second
  // insertion.
  list.InsertBefore(pos, 30);
  list.InsertAfter(pos, 31);
  // FindIndex counts from zero: the list starts 0, 1, 2, so this removes the value 1.
  list.RemoveAt(list.FindIndex(1));
  std::vector<int> forward, backward;
  // GetNext returns the element at pos and then moves pos on, to null after the last one, so the
  // loop needs no step of its own.
  for (pos = list.GetHeadPosition(); pos;)
    forward.push_back(list.GetNext(pos));
  for (pos = list.GetTailPosition(); pos;)
    backward.push_back(list.GetPrev(pos));
  EXPECT_EQ(forward, (std::vector<int>{0, 2, 30, 3, 31, 4, 5}));
  EXPECT_EQ(backward, (std::vector<int>{5, 4, 31, 3, 30, 2, 0}));
  EXPECT_EQ(list.RemoveHead(), 0);
  EXPECT_EQ(list.RemoveTail(), 5);
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(list.Find(99), nullptr);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  // RemoveAll must leave a list that can be filled again.
  list.AddTail(8);
  EXPECT_EQ(list.GetHead(), 8);
}

TEST(CList, StringListFindsByValue)
{
  CStringList list;
  list.AddTail("b");
  list.AddHead(CString("a"));
  list.AddTail("c");
  POSITION pos = list.Find("c");
  ASSERT_NE(pos, nullptr);
  EXPECT_STREQ(list.GetAt(pos), "c");
  CPtrList ptrs;
  int x;
  ptrs.AddTail(&x);
  EXPECT_EQ(ptrs.GetHead(), &x);
}

TEST(CMap, StringKeysLookupReplaceAndRemove)
{
  CMapStringToPtr map(10);
  // The table size has to be set while the map is empty, since entries are placed by their hash
  // modulo this size.
  map.InitHashTable(17);
  int a, b;
  map.SetAt("host:80", &a);
  map.SetAt("host:81", &b);
  map["host:80"] = &b;  // replaces
  void* p = nullptr;
  EXPECT_TRUE(map.Lookup("host:80", p));
  EXPECT_EQ(p, &b);
  EXPECT_FALSE(map.Lookup("host:82", p));
  EXPECT_EQ(map.GetCount(), 2);
  EXPECT_TRUE(map.RemoveKey("host:81"));
  EXPECT_FALSE(map.RemoveKey("host:81"));
  EXPECT_EQ(map.GetCount(), 1);

  CMapStringToString names;
  // In GBK the second byte of this character is 5C, the same as a backslash, and the key must
  // still hash and compare as a whole.
  names.SetAt("乗", "trail 5C");
  CString value;
  EXPECT_TRUE(names.Lookup("乗", value));
  EXPECT_STREQ(value, "trail 5C");
}

TEST(CMap, IterationVisitsEveryEntryInBucketOrder)
{
  CMap<DWORD, DWORD, int, int> map;
  map.InitHashTable(17);
  // Keys 16 * k hash to bucket k (the integer hash drops four bits).
  for (DWORD k : {5u, 1u, 3u})
    map[k * 16] = int(k);
  // The key is 288; dropping four bits gives 18, and 18 % 17 = 1. The newer entry heads its
  // bucket, so 18 is visited before 1.
  map[1 * 16 + 17 * 16] = 18;  // same bucket as key 16, added in front
  std::vector<int> order;
  DWORD key;
  int value;
  for (POSITION pos = map.GetStartPosition(); pos;) {
    map.GetNextAssoc(pos, key, value);
    order.push_back(value);
  }
  EXPECT_EQ(order, (std::vector<int>{18, 1, 3, 5}));
  map.RemoveAll();
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  CMapWordToPtr words;
  words[7] = &value;
  EXPECT_EQ(words[7], &value);
  CMapPtrToPtr ptrs;
  ptrs[&key] = &value;
  void* got;
  EXPECT_TRUE(ptrs.Lookup(&key, got));
}

// With DECLARE_DYNAMIC the class knows its name and base but has no factory, so CreateObject on it
// returns null. CCircle uses DYNCREATE and can be created by its run-time class.
class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
public:
  int radius = 3;
};
IMPLEMENT_DYNAMIC(CShape, CObject)
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(CObject, RuntimeClassesKnowTheirBasesAndCreateObjects)
{
  CObject* obj = RUNTIME_CLASS(CCircle)->CreateObject();
  ASSERT_NE(obj, nullptr);
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(obj->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_STREQ(obj->GetRuntimeClass()->m_lpszClassName, "CCircle");
  // The initialiser's 3 shows that the constructor of CCircle itself ran, not just that of a base.
  EXPECT_EQ(static_cast<CCircle*>(obj)->radius, 3);
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
  CByteArray bytes;
  EXPECT_FALSE(bytes.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(bytes.IsKindOf(RUNTIME_CLASS(CByteArray)));
  // The lookup by name must give the very same run-time class object, so the pointers are
  // compared.
  EXPECT_EQ(CRuntimeClass::FromName("CCircle"), RUNTIME_CLASS(CCircle));
  EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, obj), static_cast<CShape*>(static_cast<CCircle*>(obj)));
  delete obj;
}
