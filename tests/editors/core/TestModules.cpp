#include "editors/core/EditorsCoreModules.h"
#include "editors/core/cxEditPaintUtils.h"
#include "foundation/FoundationModules.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/GuiModules.h"
#include "platform/gui/ImgList.h"
#include "tests/support/GuiWarmUp.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/PainterWarmUp.h"
#include "tests/support/TestModules.h"

std::vector<TModuleStep> TestModules() {
  std::vector<TModuleStep> steps;
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModules(), EditorsCoreModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  return steps;
}

void WarmUpTestCaches() {
  WarmUpGuiCaches();
  WarmUpPainterResources();
  // The one window of every library timer (mouse tracking, the editors' double clicks).
  WarmUpLibraryTimerWindow();
  // The screen canvas measures button captions and text lines: its DC, font
  // and brush stay with it.
  TcxScreenCanvas* screen = cxGetSharedScreenCanvas();
  screen->TextWidth(L"x");
  screen->Brush()->Handle();
  cxGetSharedPaintCanvas();
  // The faces of hot and pressed flat edit buttons are brushes of the shared cache.
  for (bool pressed : {false, true}) cxGetCachedBrush(cxHotButtonColor(pressed, false));
  // The checker pattern of the popup's size frame is made once and kept.
  AllocPatternBitmap(clBlack, clWhite)->Handle();
}
