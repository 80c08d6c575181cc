// Exports a C-linkage function, with an unmangled name, that adds two ints.
extern "C" int kernel_test_add(int a, int b) { return a + b; }
