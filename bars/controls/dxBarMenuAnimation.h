// The unfold and slide animations of a menu window: the window is painted
// once, at its final size, into an off-screen bitmap; a worker thread then
// grows the window frame by frame from the corner or edge it opens from and
// copies only the newly uncovered strips from the bitmap. The final
// placement runs on the UI thread.
#pragma once

#include "bars/model/dxBarBase.h"
#include "platform/core/Threads.h"

#include <functional>

class TdxBarSubMenuControl;

// What the menu hands the thread: the window, how it grows and its final
// placement.
struct TdxBarAnimationInfo {
  TdxBarSubMenuControl* AnimationMenu = nullptr;
  TdxBarMenuAnimations AnimationType = maUnfold;  // maUnfold or maSlide
  bool LeftDirection = false;                     // grows to the left: the right edge stays
  bool TopDirection = false;                      // grows upwards: the bottom edge stays
  int RealLeft = 0;
  int RealTop = 0;
  int RealClientWidth = 0;
  int RealClientHeight = 0;
  int BorderWidth = 0;   // window width less client width
  int BorderHeight = 0;  // window height less client height
  int FirstValue = 0;    // the head start of the longer side (unfold); 0 for a slide
  int Delta = 0;         // the distance the frames cover
  int Step = 0;          // the growth per frame
  TRect OldClientRect;   // the client rectangle of the previous frame
};

// Fills the growth of an unfold (step 8) or a slide (step 17) for a client size.
void dxBarInitAnimationGrowth(TdxBarAnimationInfo& AInfo, int AClientWidth, int AClientHeight);
// How many frames the animation draws before its final placement.
int dxBarAnimationFrameCount(const TdxBarAnimationInfo& AInfo);

// One frame, as values: where the window goes and which pixels move.
struct TdxBarAnimationFrame {
  int ClientWidth = 0;
  int ClientHeight = 0;
  TRect WindowBounds;  // screen: left, top and the window's outer size
  // The part of the off-screen image the frame shows (image coordinates).
  TRect Source;
  // The previous frame's content: where the system left it after the move,
  // and where it belongs now (client coordinates).
  TRect OldFrom;
  TRect OldTo;
  // The strips the old content does not cover, copied from the image:
  // client rectangles and the image point of each one's top-left corner.
  TRect Strips[2];
  TPoint StripSources[2];
};

// Frame AIndex (1-based) of a window that stands at ACurrentLeft,
// ACurrentTop with client size ACurrentClient (the window as it is before the frame).
TdxBarAnimationFrame dxBarCalcAnimationFrame(const TdxBarAnimationInfo& AInfo, int AIndex, int ACurrentLeft,
                                             int ACurrentTop, const TSize& ACurrentClient);

// The worker that grows the menu window. Made suspended by the menu, which
// then sets OnTerminate and starts it; frees itself when done, unless the
// menu stops it with TerminateAnimation.
class TdxBarAnimationThread : public TThread {
  DECLARE_CLASS(TdxBarAnimationThread, TThread)
  explicit TdxBarAnimationThread(const TdxBarAnimationInfo& AAnimationInfo);
  ~TdxBarAnimationThread() override;

  // The UI thread's way to stop it: waits for the thread and frees it. The
  // final placement still runs unless the menu is being destroyed. A stop
  // asked again from a message served during the wait waits as well; the
  // first stop alone frees the thread.
  void TerminateAnimation();
  // Draws one frame (also called by tests on the UI thread to drive frames).
  void DrawFrame(int AIndex);
  // Puts the menu at its final place and size and repaints it (UI thread).
  void FinalPlacement();
  const TdxBarAnimationInfo& AnimationInfo() const { return FAnimationInfo; }
  HDC CompatibleDC() const { return FCompatibleDC; }

 protected:
  void Execute() override;
  void DoTerminate() override;

 private:
  // Deletes the menu's picture the frames are drawn from (once).
  void ReleaseFramePicture();
  TdxBarAnimationInfo FAnimationInfo;
  HGDIOBJ FPrevGDIObject = nullptr;
  HDC FCompatibleDC = nullptr;
  HWND FWindow = nullptr;
  HPALETTE FPalette = nullptr;
  // A stop is waiting for the thread (UI thread only).
  bool FStopping = false;
};

// The pause between two frames, run on the worker: by default at least one
// tick of the system clock (Sleep(1), then a spin until the tick count
// changes or the thread is told to stop). Tests pace the frames themselves.
using TdxBarAnimationFramePacer = std::function<void(TdxBarAnimationThread* AThread)>;
TdxBarAnimationFramePacer& dxBarAnimationFramePacer();
