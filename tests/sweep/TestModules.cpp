#include "app/ProgramModules.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxImage.h"
#include "foundation/cxLookAndFeelPaintersStartup.h"
#include "tests/support/BarWarmUp.h"
#include "tests/support/GuiWarmUp.h"
#include "tests/support/LibraryTimerWarmUp.h"
#include "tests/support/PainterWarmUp.h"
#include "tests/support/TestModules.h"
#include "tests/sweep/SweepRegistration.h"

namespace {
void RegisterSweeps() {
  RegisterEditorSweep();
  RegisterBarSweep();
  RegisterComponentSweep();
  RegisterPlatformSweep();
}
}  // namespace

// The program's modules, and last the step that registers the sweeps' tests.
std::vector<TModuleStep> TestModules() {
  std::vector<TModuleStep> steps = ProgramModules();
  steps.push_back({L"SweepTests", &RegisterSweeps, nullptr});
  return steps;
}

void WarmUpTestCaches() {
  WarmUpGuiCaches();
  WarmUpPainterResources();
  // The picture editor's menu glyphs, loaded with its first context menu.
  cxImageMenuImages();
  // The BLOB editor's icons, loaded when first asked for.
  cxBlobImages();
  // The picture editor's double-click timer uses the library's timer window.
  WarmUpLibraryTimerWindow();
  WarmUpBarControlsCaches();
  // The radio buttons' glyph images, made with the first radio button or check box.
  cxGetRadioButtonImageList();
}
