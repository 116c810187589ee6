/*
 * Keeps one process-wide binding to the window manager library, held in a module handle, a table
 * of entry points and two flags. Start-up only sets the pending flag; the first question turns it
 * into a real binding, and unbinding puts all of this state back to empty.
 */
#include "foundation/cxDWMApi.h"
#include "foundation/dxCore.h"

TcxDwmApiProcs cxDwmApiProcs;

namespace {

HMODULE dwmLibrary = nullptr;
bool dwmIsLoaded = false;
// Started, not bound yet: the library is loaded when first asked about (a
// library load is costly under Wine, and most programs never ask).
bool bindPending = false;
int gCxDWMApiUsers = 0;

// The flag is cleared by the unbind that every binding begins with, so a failed load is not tried
// again on each question.
void BindIfPending() {
  if (bindPending) cxBindDwmApi();
}


}  // namespace

void cxUnbindDwmApi() {
  // Also drops a binding not made yet; otherwise a question after the last finalize would load the
  // library again.
  bindPending = false;
  cxDwmApiProcs = TcxDwmApiProcs{};
  if (dwmLibrary) FreeLibrary(dwmLibrary);
  dwmLibrary = nullptr;
  dwmIsLoaded = false;
}

bool cxBindDwmApiForVersion(DWORD majorVersion) {
  cxUnbindDwmApi();
  if (majorVersion <= 5) return false;
  dwmLibrary = LoadLibraryW(L"dwmapi.dll");
  if (!dwmLibrary) return false;
  TcxDwmApiProcs& p = cxDwmApiProcs;
  dxBindProc(p.DwmDefWindowProc, dwmLibrary, "DwmDefWindowProc");
  dxBindProc(p.DwmEnableBlurBehindWindow, dwmLibrary, "DwmEnableBlurBehindWindow");
  dxBindProc(p.DwmEnableComposition, dwmLibrary, "DwmEnableComposition");
  dxBindProc(p.DwmEnableMMCSS, dwmLibrary, "DwmEnableMMCSS");
  dxBindProc(p.DwmExtendFrameIntoClientArea, dwmLibrary, "DwmExtendFrameIntoClientArea");
  dxBindProc(p.DwmGetColorizationColor, dwmLibrary, "DwmGetColorizationColor");
  dxBindProc(p.DwmGetWindowAttribute, dwmLibrary, "DwmGetWindowAttribute");
  dxBindProc(p.DwmIsCompositionEnabled, dwmLibrary, "DwmIsCompositionEnabled");
  dxBindProc(p.DwmSetWindowAttribute, dwmLibrary, "DwmSetWindowAttribute");
  dwmIsLoaded = true;
  return true;
}

// The operating-system flags computed at start-up tell the version.
bool cxBindDwmApi() { return cxBindDwmApiForVersion(dxIsWindowsVistaOrLater ? 6 : 5); }

bool cxDwmIsLoaded() {
  BindIfPending();
  return dwmIsLoaded;
}

bool cxIsDwmCompositionOn() {
  BindIfPending();
  // The pointer is tested on its own because a library without this name still counts as loaded.
  if (!dwmIsLoaded || !cxDwmApiProcs.DwmIsCompositionEnabled) return false;
  BOOL enabled = FALSE;
  return SUCCEEDED(cxDwmApiProcs.DwmIsCompositionEnabled(&enabled)) && enabled;
}

void cxDWMApiInitialize() {
  // Only the step from 0 to 1 users arms the binding; later calls just count and leave an existing
  // binding alone.
  if (gCxDWMApiUsers++ > 0) return;
  bindPending = true;
}

void cxDWMApiFinalize() {
  // With two users the first call leaves 1 and returns, the second reaches 0 and unbinds; a
  // surplus call at 0 does nothing, so the count never goes negative.
  if (gCxDWMApiUsers == 0 || --gCxDWMApiUsers > 0) return;
  cxUnbindDwmApi();
}
