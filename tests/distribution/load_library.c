/* load_library.exe DLL...: loads each DLL in turn by its full path, as a JVM
   loads the class's libraries, and prints which client library the process
   then holds and where from ("client: none" when it holds none). Exits 1 when
   a DLL does not load, with Windows' error code. */
#include <stdio.h>
#include <windows.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (LoadLibraryA(argv[i]) == NULL) {
      printf("cannot load %s: error %lu\n", argv[i], (unsigned long)GetLastError());
      return 1;
    }
    printf("loaded %s\n", argv[i]);
  }
  HMODULE client = GetModuleHandleA(sizeof(void*) == 8 ? "vx64.dll" : "vx.dll");
  char path[MAX_PATH];
  DWORD length = client != NULL ? GetModuleFileNameA(client, path, MAX_PATH) : 0;
  if (length == 0 || length == MAX_PATH) {
    printf("client: none\n");
  } else {
    printf("client: %s\n", path);
  }
  return 0;
}
