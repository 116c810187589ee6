// What the tests of accessible objects pass and take like a client: child
// ids in variants and texts that come back as system strings.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>

// A child id as a client passes it (0 for the object itself).
inline VARIANT AccChildId(LONG AId) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = AId;
  return v;
}

// The text of a string answer; the string is freed.
inline std::wstring AccTakeText(BSTR AText) {
  std::wstring r = AText ? std::wstring(AText, SysStringLen(AText)) : std::wstring();
  SysFreeString(AText);
  return r;
}
