// The small windows that show key tips over the items of a bar.
#include "bars/controls/dxBarKeyTipWindows.h"

#include "bars/controls/dxBarHintWindow.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <algorithm>

// A key tip drawn like a hint: text inside a raised edge, greyed when the
// item is disabled. It never takes the activation from the form.
class TdxBarKeyTipWindow : public TCustomControl {
  DECLARE_CLASS(TdxBarKeyTipWindow, TCustomControl)
  TdxBarKeyTipWindow(const String& AKeyTip, bool AEnabled)
      : TCustomControl(nullptr), FKeyTip(AKeyTip), FKeyTipEnabled(AEnabled),
        FViewInfo(Make<TdxBarHintViewInfo>(nullptr, TPoint(), AKeyTip, String())) {
    // Screen may be null, in which case the control keeps its default font. The colour is set
    // after Assign because Assign would overwrite it.
    if (Screen) Font()->Assign(Screen->HintFont());
    Font()->SetColor(AEnabled ? clInfoText : clGrayText);
    SetColor(clInfoBk);
  }
  ~TdxBarKeyTipWindow() override { TObject::Free(FViewInfo); }

  const String& KeyTip() const { return FKeyTip; }
  bool KeyTipEnabled() const { return FKeyTipEnabled; }

  // Measures the tip, places it by the base point and shows it.
  void ShowAt(const TPoint& ABasePoint, TAlignment AHorzAlign, TcxAlignmentVert AVertAlign) {
    // Without a shared screen canvas the size stays zero, and the window is still placed at the
    // base point with an empty rectangle.
    TSize size{0, 0};
    if (TcxScreenCanvas* screen = cxGetSharedScreenCanvas()) {
      // The measuring canvas needs the same font that Paint selects, otherwise the calculated
      // bounds would not fit the drawn text.
      screen->Canvas()->Font()->Assign(Font());
      FViewInfo->Calculate(screen->Canvas());
      screen->Dormant();
      size = TSize{FViewInfo->BoundsRect().Width(), FViewInfo->BoundsRect().Height()};
    }
    const TRect r = dxBarKeyTipWindowBounds(ABasePoint, size, AHorzAlign, AVertAlign);
    HandleNeeded();
    // The handle must exist by now. SWP_NOACTIVATE here and SW_SHOWNOACTIVATE below keep the focus
    // where it is while the tip appears.
    SetWindowPos(WindowHandle(), HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_NOACTIVATE);
    ShowWindow(WindowHandle(), SW_SHOWNOACTIVATE);
  }

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomControl::CreateParams(Params);
    // Assigned rather than combined, so the child style from the inherited parameters is dropped
    // and the tip can lie outside the form.
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = Application ? Application->Handle() : nullptr;
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
    Canvas()->Font()->Assign(Font());
    // Cleared only after the background fill, so that text output does not paint its own
    // background.
    Canvas()->Brush()->SetStyle(bsClear);
    FViewInfo->Paint(Canvas());
  }
  // Keeps a click on the tip from activating it, without discarding the mouse message.
  void WMMouseActivate(TMessage& Message) { Message.Result = MA_NOACTIVATE; }

 private:
  String FKeyTip;
  bool FKeyTipEnabled;
  TdxBarHintViewInfo* FViewInfo;
};

BEGIN_CLASS(TdxBarKeyTipWindow, TCustomControl, nullptr)
  b.Message<&TdxBarKeyTipWindow::WMMouseActivate>(WM_MOUSEACTIVATE);
END_CLASS

IMPLEMENT_CLASS(TdxBarKeyTipWindowsManager, TObject, nullptr)

namespace {

// Returns a reference so that initialization and finalization can replace the pointer itself.
TdxBarKeyTipWindowsManager*& dxBarKeyTipWindowsManagerSlot() {
  static TdxBarKeyTipWindowsManager* manager = nullptr;
  return manager;
}

}  // namespace

// The base point is the edge or centre of the tip that the alignment names. With base (100, 50),
// size 41 x 20, taCenter and vaBottom, left is 100 - 20 = 80 and top is 50 - 20 = 30, giving (80,
// 30, 121, 50). Other alignments leave the coordinate at the base point.
TRect dxBarKeyTipWindowBounds(const TPoint& ABasePoint, const TSize& ASize, TAlignment AHorzAlign,
                              TcxAlignmentVert AVertAlign) {
  int left = ABasePoint.X, top = ABasePoint.Y;
  if (AHorzAlign == taCenter) left -= ASize.cx / 2;
  if (AHorzAlign == taRightJustify) left -= ASize.cx;
  if (AVertAlign == vaCenter) top -= ASize.cy / 2;
  if (AVertAlign == vaBottom) top -= ASize.cy;
  return TRect(left, top, left + ASize.cx, top + ASize.cy);
}

TdxBarKeyTipWindowsManager::~TdxBarKeyTipWindowsManager() {
  for (TdxBarKeyTipWindow* window : FWindows) TObject::Free(window);
}

void TdxBarKeyTipWindowsManager::CreateKeyTipWindow(const String& AKeyTip, const TPoint& ABasePoint, TObject*& AWindow,
                                                    bool AEnabled, TcxAlignmentVert AVertAlign, TAlignment AHorzAlign) {
  auto* window = Make<TdxBarKeyTipWindow>(AKeyTip, AEnabled);
  // The list owns the window; AWindow only lends the caller a key for DeleteKeyTipWindow.
  FWindows.push_back(window);
  AWindow = window;
  window->ShowAt(ABasePoint, AHorzAlign, AVertAlign);
}

void TdxBarKeyTipWindowsManager::DeleteKeyTipWindow(TObject* AWindow) {
  // Looked up by address, so null or a foreign object is ignored. The caller's own pointer is not
  // reset.
  auto it = std::find(FWindows.begin(), FWindows.end(), AWindow);
  if (it == FWindows.end()) return;
  FWindows.erase(it);
  TObject::Free(AWindow);
}

void TdxBarKeyTipWindowsManager::KeyTipWindowsChanged() {
  // UpdateWindow paints pending areas at once instead of waiting for the message queue.
  for (TdxBarKeyTipWindow* window : FWindows)
    if (window->HandleAllocated()) UpdateWindow(window->WindowHandle());
}

HWND TdxBarKeyTipWindowsManager::WindowHandleAt(int AIndex) const {
  // Indexes follow creation order and shift down when an earlier window is deleted.
  TdxBarKeyTipWindow* window = FWindows.at(AIndex);
  return window->HandleAllocated() ? window->WindowHandle() : nullptr;
}

String TdxBarKeyTipWindowsManager::WindowTextAt(int AIndex) const { return FWindows.at(AIndex)->KeyTip(); }
bool TdxBarKeyTipWindowsManager::WindowEnabledAt(int AIndex) const { return FWindows.at(AIndex)->KeyTipEnabled(); }

// Null before initialization and after finalization.
IdxBarKeyTipWindowsManager* dxBarKeyTipWindowsManager() { return dxBarKeyTipWindowsManagerSlot(); }

void dxBarKeyTipWindowsInitialize() {
  if (!dxBarKeyTipWindowsManagerSlot()) dxBarKeyTipWindowsManagerSlot() = Make<TdxBarKeyTipWindowsManager>();
}

void dxBarKeyTipWindowsFinalize() {
  // The slot is emptied before the manager is freed, so the accessor already returns null while
  // the windows are destroyed, and a repeated call does nothing.
  if (TdxBarKeyTipWindowsManager* manager = std::exchange(dxBarKeyTipWindowsManagerSlot(), nullptr))
    TObject::Free(manager);
}
