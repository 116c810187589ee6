// Places a test stores layouts in: a new empty file in the temporary folder
// and a key of the current user's registry no other run uses. The test
// removes both when it ends.
#pragma once

#include "platform/core/System.h"

#include <objbase.h>
#include <windows.h>

inline String ScratchFileName() {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"lay", 0, path);
  return path;
}

inline String ScratchRegistryPath() {
  GUID guid;
  CoCreateGuid(&guid);
  wchar_t text[64];
  StringFromGUID2(guid, text, 64);
  return String(L"Software\\LanzeTest-") + text;
}
