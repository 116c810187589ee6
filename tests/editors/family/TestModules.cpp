#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarControlsModules.h"
#include "bars/customization/dxBarCustomizationModules.h"
#include "bars/model/dxBar.h"
#include "editors/core/EditorsCoreModules.h"
#include "editors/family/EditorsFamilyModules.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxImage.h"
#include "foundation/FoundationModules.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPaintersStartup.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/GuiModules.h"
#include "tests/support/BarWarmUp.h"
#include "tests/support/GuiWarmUp.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/PainterWarmUp.h"
#include "tests/support/TestModules.h"

std::vector<TModuleStep> TestModules() {
  std::vector<TModuleStep> steps;
  // The bar modules too: the editor family's toolbar item lives on toolbars.
  for (auto list : {PlatformCoreModules(), PlatformGuiModules(), FoundationModules(), AccessibilityModules(),
                    BarTextsModules(), BarsCustomizationModules(), BarModuleModules(), BarControlsModules(),
                    EditorsCoreModules(), EditorsFamilyModules()})
    steps.insert(steps.end(), list.begin(), list.end());
  return steps;
}

void WarmUpTestCaches() {
  WarmUpGuiCaches();
  WarmUpPainterResources();
  WarmUpBarControlsCaches();
  // The picture editor's menu glyphs, loaded with its first context menu.
  cxImageMenuImages();
  // The BLOB editor's icons, loaded when first asked for.
  cxBlobImages();
  WarmUpLibraryTimerWindow();
  TcxScreenCanvas* screen = cxGetSharedScreenCanvas();
  screen->TextWidth(L"x");
  screen->Brush()->Handle();
  cxGetSharedPaintCanvas();
  // The clipboard object keeps its owner window.
  Clipboard();
  // The radio buttons' glyph images, made with the first radio button.
  cxGetRadioButtonImageList();
  // Button glyphs drawn in the disabled mode go through the shared work bitmaps.
  for (TBitmap* bitmap : {static_cast<TBitmap*>(cxGetDrawBitmap(16, 16)), static_cast<TBitmap*>(cxGetImageBitmap(16, 16)),
                          static_cast<TBitmap*>(cxGetMaskBitmap(16, 16))})
    bitmap->Canvas()->Handle();
  // The shared solid brush of the usual white editor background.
  cxGetCachedBrush(clWhite);
}
