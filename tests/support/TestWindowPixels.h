// The pixels a window shows, copied into a DIB section: repainted whole
// first, or (without ARepaint) only what the window itself found invalid.
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"
#include "tests/support/TestDib.h"

#include <algorithm>

class TTestWindowPixels : public TTestDib {
 public:
  explicit TTestWindowPixels(HWND AWnd, bool ARepaint = true) : TTestDib(ClientSize(AWnd).cx, ClientSize(AWnd).cy) {
    if (ARepaint)
      RedrawWindow(AWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    else
      UpdateWindow(AWnd);
    HDC dc = GetDC(AWnd);
    BitBlt(DC(), 0, 0, Width(), Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(AWnd, dc);
  }
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
  // Pixels of R (clipped to the window) that are of AColor, or that are not.
  int Count(const TRect& R, COLORREF AColor, bool AEqual = true) const {
    int n = 0;
    for (int y = std::max(R.Top, 0); y < std::min(R.Bottom, Height()); ++y)
      for (int x = std::max(R.Left, 0); x < std::min(R.Right, Width()); ++x) n += (At(x, y) == AColor) == AEqual;
    return n;
  }
  int NotWhite(const TRect& R) const { return Count(R, RGB(255, 255, 255), false); }

 private:
  static SIZE ClientSize(HWND AWnd) {
    RECT r;
    GetClientRect(AWnd, &r);
    return SIZE{r.right, r.bottom};
  }
};
