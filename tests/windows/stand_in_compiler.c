/* A stand-in for gcc and g++ on PATH, for the tests of compiling and running
   students' programs under wine, where no compiler runs: it "compiles" a
   source by copying the program already built from the fixture of the same
   name (programs\NAME.exe beside it) to where -o says. The name is the one
   the source's first line, a #line directive, gives. A source with no such
   program gets an error in gcc's form, FILE:LINE:COLUMN: error: ... */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int endsWith(const char* text, const char* end) {
  size_t t = strlen(text), e = strlen(end);
  return t >= e && _stricmp(text + t - e, end) == 0;
}

int main(int argc, char** argv) {
  const char* output = NULL;
  const char* source = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-o") == 0 && i + 1 < argc)
      output = argv[++i];
    else if (endsWith(argv[i], ".c") || endsWith(argv[i], ".cpp"))
      source = argv[i];
  }
  if (output == NULL || source == NULL) {
    fprintf(stderr, "gcc: error: no -o or no source\n");
    return 1;
  }
  /* #line 1 "...\name.c": the name between the last separator and the dot. */
  char line[1024] = "";
  FILE* in = fopen(source, "rb");
  if (in == NULL || fgets(line, sizeof line, in) == NULL) {
    fprintf(stderr, "gcc: error: %s: cannot read\n", source);
    return 1;
  }
  fclose(in);
  char* name = strchr(line, '"');
  char* end = name != NULL ? strrchr(name + 1, '"') : NULL;
  if (name == NULL || end == NULL) {
    fprintf(stderr, "%s:1:1: error: no #line directive\n", source);
    return 1;
  }
  *end = '\0';
  char original[1024];
  strcpy(original, name + 1);
  char* stem = name + 1;
  for (char* c = stem; *c != '\0'; ++c)
    if (*c == '/' || *c == '\\') stem = c + 1;
  char* dot = strrchr(stem, '.');
  if (dot != NULL) *dot = '\0';

  char prebuilt[MAX_PATH];
  DWORD length = GetModuleFileNameA(NULL, prebuilt, MAX_PATH);
  while (length > 0 && prebuilt[length - 1] != '\\' && prebuilt[length - 1] != '/') --length;
  prebuilt[length] = '\0';
  if (strlen(prebuilt) + strlen(stem) + 16 > MAX_PATH) return 1;
  strcat(prebuilt, "programs\\");
  strcat(prebuilt, stem);
  strcat(prebuilt, ".exe");
  if (GetFileAttributesA(prebuilt) == INVALID_FILE_ATTRIBUTES) {
    fprintf(stderr, "%s: In function 'main':\n%s:6:3: error: expected ',' or ';' before 'printf'\n",
            original, original);
    return 1;
  }
  if (!CopyFileA(prebuilt, output, FALSE)) {
    fprintf(stderr, "gcc: error: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
