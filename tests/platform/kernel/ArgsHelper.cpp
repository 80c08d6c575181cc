/*
 * Writes its arguments, one a line, to the file the environment names and returns their count.
 */
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  const char* out = getenv("KERNEL_ARGS_OUT");
  if (!out)
    return 100;
  FILE* f = fopen(out, "wb");
  if (!f)
    return 101;
  for (int i = 1; i < argc; ++i)
    fprintf(f, "%s\n", argv[i]);
  fclose(f);
  return argc - 1;
}
