// Ids of the compiler's test script. Declarations like these are passed over.
#ifndef TEST_IDS_H
#define TEST_IDS_H

#define IDD_SMALL 40500
#define IDR_TEST_MENU 40600
#define ID_BASE 100
#define ID_OPEN (ID_BASE + 0)
#define ID_SUB ID_OPEN + 1
#define IDS_FIRST 40000

struct NotAResource {
  int x;
}; /* # not a directive */
static const char* text = "#define NOT_DEFINED 1";

#endif
