#include <windows.h>

#include "local_code_page.h"

static_assert(sizeof(utf16_unit) == sizeof(WCHAR), "utf16_unit is the Win32 wide character");

int local_code_page_to_utf16(const char* text, int length, utf16_unit* out, int capacity) {
  return MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, length, out, capacity);
}

int utf16_to_local_code_page(const utf16_unit* text, int length, char* out, int capacity) {
  return WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, text, length, out, capacity, nullptr,
                             nullptr);
}

int local_text_length(const char* text) { return lstrlenA(text); }

long local_code_page_last_error() { return static_cast<long>(GetLastError()); }
