// Diagnostics of the class library: ASSERT checks an invariant in debug builds, VERIFY always
// evaluates its expression and checks it in debug builds, TRACE writes a printf-style line to
// standard error when VRAK_TRACE is set. None of them throws.
#pragma once

#include <cassert>

#include "win/base.h"

void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define ASSERT(f) assert(f)
#ifdef NDEBUG
#define VERIFY(f) ((void)(f))
#else
#define VERIFY(f) assert(f)
#endif
#define ASSERT_VALID(p) assert((p) != NULL)
#define TRACE(...) AfxTrace(__VA_ARGS__)
#define TRACE0(s) AfxTrace("%s", s)
