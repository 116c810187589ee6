#include "bars/controls/dxBarMenuAnimation.h"

#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "platform/gui/GdiAccounting.h"

#include <cstdlib>

IMPLEMENT_CLASS(TdxBarAnimationThread, TThread, nullptr)

// ---------------------------------------------------------------------------
// Frame geometry
// ---------------------------------------------------------------------------

void dxBarInitAnimationGrowth(TdxBarAnimationInfo& AInfo, int AClientWidth, int AClientHeight) {
  if (AInfo.AnimationType == maSlide) {
    AInfo.FirstValue = 0;
    AInfo.OldClientRect = TRect(0, 0, AClientWidth, 0);
    AInfo.Delta = AClientHeight;
    AInfo.Step = 17;
    return;
  }
  // Both sides grow by the step; the longer one starts ahead by the difference.
  const int d = AClientHeight - AClientWidth;
  AInfo.FirstValue = d;
  if (d <= 0) {
    AInfo.OldClientRect = TRect(0, 0, -d, 0);
    AInfo.Delta = AClientHeight;
  } else {
    AInfo.OldClientRect = TRect(0, 0, 0, d);
    AInfo.Delta = AClientWidth;
  }
  AInfo.Step = 8;
}

int dxBarAnimationFrameCount(const TdxBarAnimationInfo& AInfo) {
  return AInfo.Step > 0 ? AInfo.Delta / AInfo.Step : 0;
}

TdxBarAnimationFrame dxBarCalcAnimationFrame(const TdxBarAnimationInfo& AInfo, int AIndex, int ACurrentLeft,
                                             int ACurrentTop, const TSize& ACurrentClient) {
  TdxBarAnimationFrame f;
  int w, h;
  if (AInfo.FirstValue >= 0) {
    h = AInfo.FirstValue + AIndex * AInfo.Step;
    w = AInfo.AnimationType == maSlide ? ACurrentClient.cx : AIndex * AInfo.Step;
  } else {
    h = AIndex * AInfo.Step;
    w = std::abs(AInfo.FirstValue) + AIndex * AInfo.Step;
  }
  f.ClientWidth = w;
  f.ClientHeight = h;
  const int left = AInfo.LeftDirection ? ACurrentLeft + ACurrentClient.cx - w : ACurrentLeft;
  const int top = AInfo.TopDirection ? ACurrentTop + ACurrentClient.cy - h : ACurrentTop;
  f.WindowBounds = TRect(left, top, left + AInfo.BorderWidth + w, top + AInfo.BorderHeight + h);

  const int RW = AInfo.RealClientWidth, RH = AInfo.RealClientHeight;
  const int oldW = AInfo.OldClientRect.Width(), oldH = AInfo.OldClientRect.Height();
  const int dw = w - oldW, dh = h - oldH;
  // The image point shown at client (0, 0).
  TPoint origin;
  if (AInfo.TopDirection) {
    f.Source = TRect(0, 0, w, h);
    origin = TPoint(0, 0);
    // The window grew at its top (and at its left when it grows that way
    // too): the system left the old content that far down and right.
    const int shiftX = AInfo.LeftDirection ? dw : 0;
    f.OldFrom = TRect(shiftX, dh, shiftX + oldW, dh + oldH);
    f.OldTo = TRect(0, 0, oldW, oldH);
    f.Strips[0] = TRect(0, oldH, w, h);
    f.Strips[1] = TRect(oldW, 0, w, oldH);
  } else if (AInfo.LeftDirection) {
    f.Source = TRect(RW - w, RH - h, RW, RH);
    origin = TPoint(RW - w, RH - h);
    f.OldFrom = TRect(dw, 0, dw + oldW, oldH);
    f.OldTo = TRect(w - oldW, h - oldH, w, h);
    f.Strips[0] = TRect(0, 0, w, h - oldH);
    f.Strips[1] = TRect(0, h - oldH, w - oldW, h);
  } else {
    f.Source = TRect(0, RH - h, w, RH);
    origin = TPoint(0, RH - h);
    f.OldFrom = TRect(0, 0, oldW, oldH);
    f.OldTo = TRect(0, h - oldH, oldW, h);
    f.Strips[0] = TRect(0, 0, w, h - oldH);
    f.Strips[1] = TRect(oldW, h - oldH, w, h);
  }
  for (int i = 0; i < 2; ++i)
    f.StripSources[i] = TPoint(origin.X + f.Strips[i].Left, origin.Y + f.Strips[i].Top);
  return f;
}

// ---------------------------------------------------------------------------
// The thread
// ---------------------------------------------------------------------------

TdxBarAnimationFramePacer& dxBarAnimationFramePacer() {
  static TdxBarAnimationFramePacer pacer;
  return pacer;
}

TdxBarAnimationThread::TdxBarAnimationThread(const TdxBarAnimationInfo& AAnimationInfo)
    : TThread(true), FAnimationInfo(AAnimationInfo) {
  FreeOnTerminate = true;
  TdxBarSubMenuControl* menu = FAnimationInfo.AnimationMenu;
  FWindow = menu->WindowHandle();
  FPalette = menu->LightPalette();
  HDC windowDC = GetDC(FWindow);
  HDC dc = GdiCreateCompatibleDC(windowDC);
  HBITMAP bitmap = dc ? GdiCreateCompatibleBitmap(windowDC, FAnimationInfo.RealClientWidth,
                                                  FAnimationInfo.RealClientHeight)
                      : nullptr;
  ReleaseDC(FWindow, windowDC);
  // Out of resources there is no picture: the frames only grow the window
  // (they copy nothing), and the final placement paints it.
  if (!bitmap) {
    if (dc) GdiDeleteDC(dc);
    return;
  }
  FCompatibleDC = dc;
  FPrevGDIObject = SelectObject(FCompatibleDC, bitmap);
  // The menu is painted once; the frames only move pixels.
  menu->PaintClientTo(FCompatibleDC);
}

TdxBarAnimationThread::~TdxBarAnimationThread() { ReleaseFramePicture(); }

void TdxBarAnimationThread::ReleaseFramePicture() {
  if (FCompatibleDC) {
    dxBarSelectBackAndDelete(FCompatibleDC, FPrevGDIObject);
    GdiDeleteDC(FCompatibleDC);
    FCompatibleDC = nullptr;
  }
}

void TdxBarAnimationThread::TerminateAnimation() {
  // The wait serves messages sent to the UI thread; a handler among them (one
  // that frees the menu) stops the animation again. It waits for the end like
  // the first stop, which is still waiting and frees the thread afterwards.
  if (FStopping) {
    if (Started()) WaitFor();
    return;
  }
  FStopping = true;
  FreeOnTerminate = false;
  Terminate();
  try {
    if (Started()) WaitFor();
  } catch (...) {
    TObject::Free(this);
    throw;
  }
  TObject::Free(this);
}

void TdxBarAnimationThread::Execute() {
  const int count = dxBarAnimationFrameCount(FAnimationInfo);
  for (int i = 1; i <= count && !Terminated(); ++i) {
    DrawFrame(i);
    if (TdxBarAnimationFramePacer& pacer = dxBarAnimationFramePacer()) {
      pacer(this);
      continue;
    }
    const DWORD tick = GetTickCount();
    Sleep(1);
    while (GetTickCount() == tick && !Terminated()) {
    }
  }
}

void TdxBarAnimationThread::DrawFrame(int AIndex) {
  if (!IsWindow(FWindow)) return;
  RECT window{}, client{};
  GetWindowRect(FWindow, &window);
  GetClientRect(FWindow, &client);
  const TdxBarAnimationFrame f = dxBarCalcAnimationFrame(FAnimationInfo, AIndex, window.left, window.top,
                                                         TSize(client.right - client.left, client.bottom - client.top));
  SetWindowPos(FWindow, nullptr, f.WindowBounds.Left, f.WindowBounds.Top, f.WindowBounds.Width(),
               f.WindowBounds.Height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (!FCompatibleDC) return;
  // The menu's class keeps one device context per window, which belongs to
  // the menu's canvas and carries its clipping: the frames draw on a context
  // of their own.
  HDC DC = GetDCEx(FWindow, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  if (!DC) return;
  HPALETTE oldPalette = nullptr;
  if (FPalette) {
    oldPalette = SelectPalette(DC, FPalette, FALSE);
    RealizePalette(DC);
  }
  if (!f.OldTo.IsEmpty()) cxCopyDCRect(DC, DC, f.OldTo, TPoint(f.OldFrom.Left, f.OldFrom.Top), SRCCOPY);
  for (int i = 0; i < 2; ++i) {
    const TRect& s = f.Strips[i];
    if (s.IsEmpty()) continue;
    BitBlt(DC, s.Left, s.Top, s.Width(), s.Height(), FCompatibleDC, f.StripSources[i].X, f.StripSources[i].Y, SRCCOPY);
  }
  GetClientRect(FWindow, &client);
  FAnimationInfo.OldClientRect = TRect(client.left, client.top, client.right, client.bottom);
  if (oldPalette) SelectPalette(DC, oldPalette, FALSE);
  UpdateColors(DC);
  ReleaseDC(FWindow, DC);
}

void TdxBarAnimationThread::DoTerminate() {
  // The picture goes before the menu hears that the animation is over: a
  // thread that frees itself would otherwise free it some time after that.
  ReleaseFramePicture();
  // The menu hears that the animation is over and takes its final place in
  // one hand-off to the UI thread: between two, its loop could close the menu
  // and make another at its address, which the placement would then move.
  Synchronize([this] {
    if (OnTerminate.Assigned()) OnTerminate(this);
    FinalPlacement();
  });
}

void TdxBarAnimationThread::FinalPlacement() {
  TdxBarSubMenuControl* menu = FAnimationInfo.AnimationMenu;
  if (!menu || !dxBarIsLiveControl(menu) || menu->IsClosing() || !menu->HandleAllocated()) return;
  menu->SetShowAnimation(false);
  SetWindowPos(menu->WindowHandle(), nullptr, FAnimationInfo.RealLeft, FAnimationInfo.RealTop,
               FAnimationInfo.BorderWidth + FAnimationInfo.RealClientWidth,
               FAnimationInfo.BorderHeight + FAnimationInfo.RealClientHeight,
               SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
  menu->Invalidate();
}
