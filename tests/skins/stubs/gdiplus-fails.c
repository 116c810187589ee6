/* A "gdiplus.dll" that the system maps but that exports nothing: GDI+ can then
   be found at start-up but never starts. The skin tests run once more beside it. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
