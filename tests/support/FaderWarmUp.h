// The fader's timer window, which its first fade makes and keeps (the leak
// check of a test would count it). Without GDI+ nothing fades and no window is made.
#pragma once

#include "foundation/dxFading.h"
#include "platform/gui/Graphics.h"

// An object that fades between two one-pixel images.
class TWarmUpFade : public TdxFadingObjectHelper {
 protected:
  bool CanFadeNow() override { return true; }
  void CaptureFadeFrames(TBitmap*& AFadeOutImage, TBitmap*& AFadeInImage, int&, int&, int&, int&) override {
    AFadeOutImage = Pixel();
    AFadeInImage = Pixel();
  }

 private:
  static TBitmap* Pixel() {
    auto* bitmap = Make<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(1, 1);
    return bitmap;
  }
};

inline void WarmUpFader() {
  static TdxFader* warmed = nullptr;
  TdxFader* fader = dxGetFaderInstance();
  if (!fader || fader == warmed) return;
  const TdxFaderAnimationState state = fader->State();
  fader->SetState(fasEnabled);
  if (fader->IsReady()) {
    TWarmUpFade object;
    fader->FadeIn(&object);
    fader->Remove(&object, true);
    warmed = fader;
  }
  fader->SetState(state);
}
