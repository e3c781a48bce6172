/* A stand-in java.exe: prints each argument it was given on a line of its
   own, as the C runtime split the command line, and exits with 0, or with 7
   when the last argument is "fail.vx", as a console whose script failed. Built with
   -DREJECT_NATIVE_ACCESS it fails on --enable-native-access, as JDK 16 and
   older do. Each start adds a line to starts.log in the working folder, so
   that a launcher that starts it more than once shows. */
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  FILE* starts = fopen("starts.log", "a");
  if (starts != NULL) {
    fputs("started\n", starts);
    fclose(starts);
  }
  for (int i = 1; i < argc; ++i) {
    if (strncmp(argv[i], "--enable-native-access=", 23) == 0) {
#ifdef REJECT_NATIVE_ACCESS
      fprintf(stderr, "Unrecognized option: %s\n", argv[i]);
      return 1;
#endif
    }
  }
  for (int i = 1; i < argc; ++i) {
    printf("%s\n", argv[i]);
  }
  return argc > 1 && strcmp(argv[argc - 1], "fail.vx") == 0 ? 7 : 0;
}
