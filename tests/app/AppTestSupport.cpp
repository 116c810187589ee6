/*
 * Lets tests read embedded resources, move the real pointer and turn build paths into Windows
 * ones.
 */
#include "tests/app/AppTestSupport.h"

std::vector<Byte> ResourceBytes(const wchar_t* name) {
  HRSRC info = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));   // RT_RCDATA
  if (!info) return {};
  HGLOBAL data = LoadResource(nullptr, info);
  const auto* p = static_cast<const Byte*>(LockResource(data));
  if (!p) return {};
  return std::vector<Byte>(p, p + SizeofResource(nullptr, info));
}

void SendPointer(int x, int y, DWORD flags) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  // Aims at the pixel's centre on the 0-65535 scale: x = 100 on a 1920-wide screen gives 3430,
  // which maps back to 100.49, pixel 100.
  input.mi.dx = static_cast<LONG>((static_cast<LONGLONG>(x) * 65536 + 32768) / w);
  input.mi.dy = static_cast<LONG>((static_cast<LONGLONG>(y) * 65536 + 32768) / h);
  input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  SendInput(1, &input, sizeof input);
}

std::wstring WindowsPathOf(const char* path) {
  const std::string text = path;
  // UTF-8 never needs more UTF-16 units than it has bytes, so this size suffices and the resize
  // trims it.
  std::wstring wide(text.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                  static_cast<int>(wide.size())));
  if (!wide.empty() && wide[0] == L'/') {
    for (wchar_t& c : wide)
      if (c == L'/') c = L'\\';
    // "/a/b" becomes "Z:\a\b"; a path without a leading slash is left as it is.
    wide = L"Z:" + wide;
  }
  return wide;
}
