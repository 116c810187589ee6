#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarToolbarControl.h"

#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarToolbarFrame.h"
#include "bars/model/dxBarCaptionButtons.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "foundation/cxClasses.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

TdxDockControl* SideDock(TdxBarManager* AManager, TdxBarDockingStyle AStyle) {
  if (!AManager || !AManager->Bars()) return nullptr;
  IdxBarDockControl* dock = AManager->Bars()->DockControls(AStyle);
  return dock ? dynamic_cast<TdxDockControl*>(dock->DockControlObject()) : nullptr;
}

HWND OwnerWindowOf(TdxBarManager* AManager) {
  TWinControl* owner = AManager ? AManager->OwnerControl() : nullptr;
  return owner ? owner->Handle() : nullptr;
}

// Raises the toolbar's internal lock for a scope.
class TInternalLock {
 public:
  explicit TInternalLock(TdxBarControl* ABar) : FBar(ABar) { FBar->BeginInternalLock(); }
  ~TInternalLock() { FBar->EndInternalLock(); }
  TInternalLock(const TInternalLock&) = delete;
  TInternalLock& operator=(const TInternalLock&) = delete;

 private:
  TdxBarControl* FBar;
};

// Tells the dock, for a scope, that a toolbar window of it is being destroyed
// (it keeps the toolbar's stored row meanwhile).
class TDockBarHandleDestroying {
 public:
  explicit TDockBarHandleDestroying(TdxDockControl* ADock) : FDock(ADock), FDockAlive(ADock) {
    if (!FDock) return;
    FWas = FDock->IsBarHandleDestroying();
    FDock->SetBarHandleDestroying(true);
  }
  // The toolbar hiding as its window goes runs OnBarVisibleChange, which may
  // free the dock (an application menu's pane dock goes with its menu).
  ~TDockBarHandleDestroying() {
    if (FDock && FDockAlive) FDock->SetBarHandleDestroying(FWas);
  }
  TDockBarHandleDestroying(const TDockBarHandleDestroying&) = delete;
  TDockBarHandleDestroying& operator=(const TDockBarHandleDestroying&) = delete;

 private:
  TdxDockControl* FDock;
  TObjectWatch FDockAlive;
  bool FWas = false;
};

}  // namespace

IdxBarControl* dxBarCreateToolbarControl(TdxBarManager* AManager, TdxBar* ABar) {
  // A dock may ask for a toolbar window class of its own (constructed with
  // the manager and the toolbar).
  TClass cls = ABar ? ABar->GetControlClass() : nullptr;
  if (cls && cls != TdxBarControl::StaticClass() && cls->InheritsFrom(TdxBarControl::StaticClass()))
    return TClassOf<TdxBarControl, TComponent*, TdxBar*>(cls).Create(AManager, ABar);
  return TdxBarControl::CreateEx(AManager, ABar);
}

// ---------------------------------------------------------------------------
// TdxBarControlViewInfo
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarControlViewInfo, TCustomdxBarControlViewInfo,
                (ConstructWith<TdxBarControlViewInfo, TCustomdxBarControl>))

// ---------------------------------------------------------------------------
// TdxBarControl: life
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarControl, TCustomdxBarControl, nullptr)

TdxBarControl::TdxBarControl(TComponent* AOwner) : TCustomdxBarControl(AOwner) { Init(); }

TdxBarControl::TdxBarControl(TComponent* AOwner, TdxBar* ABar) : TCustomdxBarControl(AOwner), FBar(ABar) {
  Init();
  TdxBarDockingStyle style = ABar ? ABar->DockingStyle() : dsNone;
  IdxBarDockControl* realDock = ABar ? ABar->RealDockControl() : nullptr;
  TdxDockControl* dock = realDock ? dynamic_cast<TdxDockControl*>(realDock->DockControlObject()) : nullptr;
  if (!dock) style = dsNone;
  FDockingStyle = style;
  FDockControl = dock;
}

namespace {

TdxBarManager* ToolbarPopupOwner(const TdxBarControlPopupOrigin& AOrigin) {
  TdxBarManager* manager = AOrigin.Bar ? AOrigin.Bar->BarManager() : nullptr;
  if (!manager) throw EdxException(L"A popup toolbar needs a toolbar of a manager");
  return manager;
}

}  // namespace

TdxBarControl::TdxBarControl(TdxBarControlPopupOrigin AOrigin)
    : TdxBarControl(ToolbarPopupOwner(AOrigin), AOrigin.Bar) {
  FPopupPending = true;
  FPendingPopupParent = AOrigin.ParentBarControl;
}

void TdxBarControl::AfterConstruction() {
  TCustomdxBarControl::AfterConstruction();
  if (!std::exchange(FPopupPending, false)) return;
  SetUpForPopup(std::exchange(FPendingPopupParent, nullptr), FBar);
}

TdxBarControl* TdxBarControl::CreateEx(TComponent* AOwner, TdxBar* ABar) { return Make<TdxBarControl>(AOwner, ABar); }

TdxBarControl* TdxBarControl::CreateForPopup(TCustomdxBarControl* AParentBarControl, TdxBar* ABar) {
  return Make<TdxBarControl>(TdxBarControlPopupOrigin{AParentBarControl, ABar});
}

void TdxBarControl::SetUpForPopup(TCustomdxBarControl* AParentBarControl, TdxBar* ABar) {
  TdxBarManager* manager = ABar->BarManager();
  TdxBarControl* control = this;
  control->FPopupBar = ABar;
  // A popup toolbar is a floating window of the manager's form, whatever its toolbar is.
  control->FDockingStyle = dsNone;
  control->FDockControl = nullptr;
  control->SetParentWindow(OwnerWindowOf(manager));
  control->SetParentBar(AParentBarControl);
  // The links the popup shows belong to a hidden toolbar of its own.
  TdxBar* internal = nullptr;
  TdxBars* bars = manager->Bars();
  bars->BeginUpdate();
  try {
    internal = bars->Add();
    internal->SetAllowQuickCustomizing(false);
    internal->SetHidden(true);
    if (AParentBarControl) internal->SetFont(AParentBarControl->Font());
    internal->SetUseOwnFont(false);
  } catch (...) {
    bars->EndUpdate();
    TObject::Free(control);
    throw;
  }
  bars->EndUpdate();
  control->FBar = internal;
  TdxBarItemLinks* links = internal->ItemLinks();
  links->SetBarControl(control);
  links->SetInternal(true);
  control->TCustomdxBarControl::SetItemLinks(links);
}

void TdxBarControl::Init() {
  FMarkFadingHelper = dxBarCreateMarkFadingHelper(this);
  for (int i = 0; i < 3; ++i) FMDIButtonFadingHelper[i] = dxBarCreateMDIButtonFadingHelper(this, static_cast<TdxBarMDIButton>(i));
}

TdxBarControl::~TdxBarControl() {
  // Freed while dragged: the window kept aside for the other style belongs to
  // no control, and nothing else would destroy it (a docked one kept aside has
  // no parent, so not even its form's window takes it along).
  const HWND bound = HandleAllocated() ? WindowHandle() : nullptr;
  for (HWND* kept : {&FDockedHandle, &FFloatingHandle}) {
    const HWND wnd = std::exchange(*kept, nullptr);
    if (wnd && wnd != bound && IsWindow(wnd)) DestroyWindow(wnd);
  }
  dxBarReleaseAccessibilityHelper(FMarkIAccessibilityHelper);
  if (FDockControl && !FDockControl->ComponentState().Contains(csDestroying)) {
    // The dock's new size aligns the form again: another control's OnResize
    // may free the toolbar and its links (with the manager or the form) while
    // this window goes. What went is not touched again.
    TObjectWatch linksAlive(FItemLinks);
    TObjectWatch barAlive(FBar);
    FDockControl->RemoveBarControl(this, true);
    if (!linksAlive) FItemLinks = nullptr;
    if (!barAlive) FBar = nullptr;
  }
  BarLostFocus();
  dxBarReleaseObjectLink(FPrevFocusedBarControlLink);
  dxBarFreeFadingHelpers(this);
  if (TdxBarManager* manager = BarManager(); manager && manager->Bars() &&
                                             manager->Bars()->MovingBarControl() == static_cast<IdxBarControl*>(this))
    manager->Bars()->SetMovingBar(nullptr, dsNone, TPoint());
  if (IsPopupWindow()) {
    // The popup's own hidden toolbar goes with it; its links lose this window first.
    if (HandleAllocated()) DestroyHandle();
    TdxBar* internal = FBar;
    TdxBarItemLinks* links = FItemLinks;
    FItemLinks = nullptr;
    FBar = nullptr;
    if (links) links->SetBarControl(nullptr);
    if (internal && !internal->ComponentState().Contains(csDestroying)) TObject::Free(internal);
  }
}

void TdxBarControl::BeforeDestruction() {
  TCustomdxBarControl::BeforeDestruction();
  StopMoreButtonsHintTimer();
  // The hold of an MDI button is shared by every toolbar but belongs to the one
  // that has the mouse: another one going leaves it to that one's release.
  if (!dxBarMDIButtonPressState().Pressed || (HandleAllocated() && GetCapture() == WindowHandle()))
    CancelMDIButtons();
}

void TdxBarControl::SetDockControl(TdxDockControl* AValue) {
  FDockControl = AValue;
  UpdateDoubleBuffered();
}

void TdxBarControl::SetItemLinks(TdxBarItemLinks* AValue) {
  TCustomdxBarControl::SetItemLinks(AValue);
  if (!AValue) {
    // Let go of by its links (a window whose free waits for its paint to
    // end): its bar goes, and so may its dock, which forgets it now; it
    // neither docks nor shows again.
    FBar = nullptr;
    if (TdxDockControl* dock = std::exchange(FDockControl, nullptr);
        dock && !dock->ComponentState().Contains(csDestroying))
      dock->RemoveBarControl(static_cast<IdxBarControl*>(this), true);
    return;
  }
  if (!FBar) return;
  if (FDockControl) {
    SetParent(FDockControl);
    TInternalLock lock(this);
    // A window made for a bar takes the bar's stored row and place.
    FDockControl->InsertBarControl(
        this, FDockControl->ClientToScreenPoint(TPoint(FBar->DockedLeft(), FBar->DockedTop())), false);
  } else {
    SetParentWindow(OwnerWindowOf(BarManager()));
    // The stored client width decides the rows the items wrap into.
    const TRect offsets = ContentOffsets(dsNone);
    // A stored width near the top of its range keeps its meaning (as wide as
    // can be) instead of wrapping round to a narrow one.
    const long long stored = FBar->FloatClientWidth();
    const int width = stored > 0 ? static_cast<int>(std::min<long long>(stored + offsets.Left + offsets.Right, INT_MAX))
                                 : Width();
    SetBounds(FBar->FloatLeft(), FBar->FloatTop(), width, Height());
  }
  SetVisible(true);
  if (HandleAllocated()) RepaintBar();
}

bool TdxBarControl::IsRealVertical() { return IsDockedLeftOrRight(); }
bool TdxBarControl::IsVertical() { return IsRealVertical() && FBar && FBar->RotateWhenVertical(); }
bool TdxBarControl::IsMultiRowLayout() const { return FDockingStyle == dsNone || (FBar && FBar->MultiLine()); }
bool TdxBarControl::CanDock() { return FBar && FBar->HasAllowedDockingStyle(); }

bool TdxBarControl::HasMark() {
  return FBar && FBar->ShowMark() &&
         (FTruncated || (GetPainter()->BarAllowQuickCustomizing() && FBar->AllowQuickCustomizing()));
}

HBRUSH TdxBarControl::GetToolbarBrush() { return GetPainter()->BarToolbarBrushEx(this); }

bool TdxBarControl::IsShowing() { return IsWindowVisible(); }
bool TdxBarControl::ShowsCloseButton() { return FDockingStyle == dsNone && FBar && FBar->IsClosable(); }

TdxBarCaptionButtons* TdxBarControl::CaptionButtons() {
  TdxBar* bar = FPopupBar ? FPopupBar : FBar;
  return bar ? bar->CaptionButtons() : nullptr;
}

bool TdxBarControl::HasCaptionButtons() { return CaptionButtons() && CaptionButtons()->Count() > 0; }
bool TdxBarControl::AllowsQuickCustomizing() { return FBar && FBar->AllowQuickCustomizing(); }
String TdxBarControl::GetCaptionText() { return FBar ? FBar->Caption() : String(); }
TFont* TdxBarControl::GetBarFont() { return FBar ? FBar->Font() : Font(); }
String TdxBarControl::GetMarkHint() { return cxLookUpResourceString(&dxSBAR_MOREBUTTONS); }
bool TdxBarControl::IsMainMenu() { return FBar && FBar->IsMainMenu(); }
bool TdxBarControl::IsStatusBar() { return FBar && FBar->IsStatusBarLike(); }
bool TdxBarControl::CanFade() { return GetPainter()->SupportsFading() && GetFader() != nullptr; }
TPersistent* TdxBarControl::GetOwnerObject() { return FBar; }
int TdxBarControl::BeginGroupSize() { return GetPainter()->BarBeginGroupSize(); }
TBitmap* TdxBarControl::GetBackgroundBitmap() { return FBar ? FBar->BackgroundBitmap() : nullptr; }

bool TdxBarControl::UsesNonFlatLook() {
  TdxBarManager* manager = BarManager();
  return FDockingStyle != dsNone || !manager || !manager->IsFlatStyle();
}

TFont* TdxBarControl::GetItemEditFont() {
  // A toolbar with a font of its own edits in it; the others in the manager's edit font.
  if (FBar && FBar->UseOwnFont()) return FBar->Font();
  return TCustomdxBarControl::GetItemEditFont();
}

bool TdxBarControl::AllowsCustomizing() {
  return TCustomdxBarControl::AllowsCustomizing() || (FBar && FBar->AllowCustomizing());
}

bool TdxBarControl::IsOutsidePopupWindow() {
  // A toolbar lies inside a library popup window when one of its window's
  // ancestors is a popup that is not the manager's form.
  if (!HandleAllocated()) return true;
  TdxBarManager* manager = BarManager();
  HWND form = OwnerWindowOf(manager);
  for (HWND wnd = ::GetParent(WindowHandle()); wnd; wnd = ::GetParent(wnd)) {
    if (wnd == form) return true;
    if ((GetWindowLongPtrW(wnd, GWL_STYLE) & WS_POPUP) && !(GetWindowLongPtrW(wnd, GWL_STYLE) & WS_CAPTION))
      return !dxBarIsLiveControl(FindControl(wnd));
  }
  return true;
}

TCustomForm* TdxBarControl::GetHostForm() {
  TdxBarManager* manager = BarManager();
  if (FDockControl) {
    TCustomForm* form = GetParentForm(FDockControl);
    if (form) return form;
  }
  return manager ? manager->MainForm() : nullptr;
}

TCustomForm* TdxBarControl::MasterForm() {
  TdxBarManager* manager = BarManager();
  return manager ? manager->MasterForm() : nullptr;
}

bool TdxBarControl::IsSizeGripShown() {
  // A status bar shows its grip in the corner of a form that can be sized.
  if (!FBar || !FBar->IsStatusBarLike() || !FBar->SizeGrip()) return false;
  TCustomForm* form = GetHostForm();
  return !form || form->WindowState() != wsMaximized;
}


void TdxBarControl::ScheduleRepaint() {
  TdxBarManager* manager = BarManager();
  if (manager && manager->CanShowRecentItems() && FDockingStyle != dsNone && HandleAllocated())
    PostMessageW(WindowHandle(), DXM_BAR_RECALC, 0, 0);
}

// ---- sizes: the sizes for a docking style, the wrap, item placement, the
// view info, overflow and drop targets are in dxBarToolbarSizing.cpp.

TRect TdxBarControl::ContentOffsets(TdxBarDockingStyle AStyle) {
  return GetPainter()->GetToolbarContentOffsets(FBar, AStyle, false);
}

// ---- layout

bool TdxBarControl::IsUpdateLocked() {
  const bool locked = TCustomdxBarControl::IsUpdateLocked();
  if (locked && FBar) FBar->MarkChanged();
  return locked;
}

void TdxBarControl::RecalcLayout(bool ARebuildControls) {
  if (!FKeepItemControls) InvalidateItemSizes();
  // The rebuild may run a focused edit's OnExit (its control goes), which may free this window.
  TObjectWatch self(this);
  TCustomdxBarControl::RecalcLayout(ARebuildControls);
  if (!self) return;
  if (FDockingStyle != dsNone && FDockControl) {
    // Only this toolbar changed: its row is arranged again, and the rows its
    // new thickness moves.
    FDockControl->InvalidateRowOf(this);
    // The dock's new size aligns the form again: another control's OnResize
    // may free this toolbar with the manager or the form.
    FDockControl->UpdateChangedRows();
    if (!self) return;
  } else if (HandleAllocated()) {
    const TPoint size = CalcSizeForLength(dsNone, ClientWidth());
    SetClientWidth(size.X);
    SetClientHeight(size.Y);
    CalculateViewInfo();
  }
  if (!IsWindowVisible()) return;
  Invalidate();
  // The frame follows: hatched while another manager customizes, and a custom
  // background continues under the frame.
  TdxBarManager* manager = BarManager();
  if (manager && manager->OtherManagerCustomizing())
    SendMessageW(WindowHandle(), WM_NCPAINT, 1, 0);
  else if (HasCustomBackground())
    SendMessageW(WindowHandle(), WM_NCPAINT, 0, 0);
}

void TdxBarControl::Repaint() {
  TdxBarManager* manager = BarManager();
  if (manager && manager->IsUpdateLocked()) {
    if (FBar) FBar->MarkChanged();
    return;
  }
  TCustomdxBarControl::Repaint();
}

// ---- fonts and caption

void TdxBarControl::AssignDefaultFont() {
  Font()->Assign(GetBarFont());
  UpdateCanvasFont();
}

void TdxBarControl::UpdateFont() {
  TFont* barFont = GetBarFont();
  const bool same = Font()->Data() == barFont->Data() && Font()->Color() == barFont->Color();
  // A changed font sends CM_FONTCHANGED by itself; an unchanged one is told anyway.
  Font()->Assign(barFont);
  if (same && HandleAllocated()) Perform(CM_FONTCHANGED, 0, 0);
}

void TdxBarControl::FontChanged(TMessage& Message) {
  UpdateCanvasFont();
  if (HandleAllocated()) {
    CalcMetrics();
    if (!IsInternalLocked()) {
      SetSelectedItemControl(nullptr);
      if (dxBarIsLiveControl(this)) RepaintBar();
    }
  }
  if (dxBarIsLiveControl(this)) TCustomdxBarControl::WndProc(Message);
}

void TdxBarControl::UpdateCaption() {
  if (!HandleAllocated()) return;
  SetWindowTextW(WindowHandle(), GetCaptionText().c_str());
  SendMessageW(WindowHandle(), WM_NCPAINT, 1, 0);
}

// ---- window bounds and position

void TdxBarControl::BoundsChanged(UINT ASwpFlags) {
  TCustomdxBarControl::BoundsChanged(ASwpFlags);
  if (!FBar || IsInternalLocked()) return;
  const UINT flags = ASwpFlags;
  const bool moved = !(flags & SWP_NOMOVE);
  const bool sized = !(flags & SWP_NOSIZE);
  if (!FMoving) {
    FBar->ChangeDockingStyle(FDockingStyle);
    // A floating window writes back only a new place: shown inside the
    // manager's update it has not had its layout yet, and its size then is
    // no size the user gave it. A docked one writes back always: taken into
    // another dock at the same place in it, it neither moves nor sizes, and
    // its toolbar must still learn the side it now stands on.
    if (moved || sized || FDockingStyle != dsNone) StorePosition();
  }
  if (TdxBarControl* quick = QuickPopup(); (moved || sized) && quick && HandleAllocated()) {
    // The quick-customization popup stays against the mark.
    const TRect mark = GetMarkRect();
    POINT a{mark.Left, mark.Top}, b{mark.Right, mark.Bottom};
    ::ClientToScreen(WindowHandle(), &a);
    ::ClientToScreen(WindowHandle(), &b);
    quick->SetOwnerBounds(TRect(a.x, a.y, b.x, b.y));
    quick->UpdateShadowBounds();
    if (quick->HandleAllocated()) SendMessageW(quick->WindowHandle(), WM_NCPAINT, 1, 0);
  }
  if (sized && moved == false && IsSizeGripShown() != FHasSizeGrip) RefreshFrame();
  if ((flags & SWP_HIDEWINDOW) && IsPopupWindow() && !IsDestroying()) CloseUp();
}

void TdxBarControl::StorePosition() {
  TdxBarManager* manager = BarManager();
  if (!FBar || !IsWindowVisible() || FMoving || !manager || manager->IsDestroying() || FPosSaving) return;
  FPosSaving = true;
  manager->SetDesignerNotifyLock(true);
  try {
    if (FDockingStyle != dsNone) {
      // A dock that is going, or destroying the window of one of its bars, keeps the stored place.
      const bool dockBusy = FDockControl && (FDockControl->ComponentState().Contains(csDestroying) ||
                                             FDockControl->TdxDockControl::IsBarHandleDestroying());
      if (!dockBusy && !manager->IsCreatingHandles()) {
        FBar->SetDockedDockingStyle(FDockingStyle);
        // A side dock is found again by the style; another dock is kept by name.
        FBar->SetDockedDockControl(FDockControl && FDockControl->IsSideDock() ? nullptr : FDockControl);
        int row = -1;
        if (TdxDockCol* col = FDockControl ? FDockControl->FindCol(this, &row) : nullptr) {
          FBar->SetOneOnRow(FDockControl->Row(row)->ColCount() == 1);
          // A window its row has not placed yet (an update of the manager holds
          // the arrangement back) stands where a new window starts: no place of
          // its toolbar, whose stored one the row is still to take.
          if (col->Placed()) {
            FBar->SetDockedLeft(Left());
            FBar->SetDockedTop(Top());
          }
        }
      }
    } else {
      FBar->SetFloatLeft(Left());
      FBar->SetFloatTop(Top());
      FBar->SetFloatClientWidth(ClientWidth());
      FBar->SetFloatClientHeight(ClientHeight());
    }
  } catch (...) {
    manager->SetDesignerNotifyLock(false, false);
    FPosSaving = false;
    throw;
  }
  manager->SetDesignerNotifyLock(false, false);
  FPosSaving = false;
}

int TdxBarControl::RowIndex() {
  int row = -1;
  if (FDockControl && FDockControl->FindCol(this, &row)) return row;
  return -1;
}

TdxDockCol* TdxBarControl::FindDockCol() { return FDockControl ? FDockControl->FindCol(this) : nullptr; }

int TdxBarControl::ColIndex() {
  int row = -1;
  if (!FDockControl || !FDockControl->FindCol(this, &row)) return -1;
  return FDockControl->Row(row)->IndexOfBarControl(this);
}

void TdxBarControl::RefreshFrame() {
  UpdateDoubleBuffered();
  ApplyFrameChange();
  RepaintBar();
}

void TdxBarControl::RedrawFrame() {
  if (HandleAllocated()) RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

void TdxBarControl::ApplyFrameChange() {
  if (HandleAllocated()) dxBarApplyFrameChange(WindowHandle());
}

void TdxBarControl::ManagerStyleChanged() {
  UpdateControlStyle();
  CalcMetrics();
  if (IsPopupWindow()) {
    // The mark's popup takes the look where it stands: hiding it would close
    // and free it, and making its entries' controls again would close the
    // check list open on one. The entries are measured again, and the menus
    // open from it lay out in the new look. Laying out may run user code.
    UpdateDoubleBuffered();
    ApplyFrameChange();
    InvalidateItemSizes();
    TObjectWatch self(this);
    ItemLinksChanged();
    for (TCustomdxBarControl* child = self ? ChildBar() : nullptr; child && dxBarIsLiveControl(child);) {
      TObjectWatch childAlive(child);
      child->RepaintBar();
      if (!self || !childAlive) return;
      child = child->ChildBar();
    }
  } else if (FDockingStyle != dsNone) {
    RefreshFrame();
  } else if (IsWindowVisible()) {
    // A floating frame changes its size with the look: shown anew, its client
    // area inset by the new look's frame before the items are laid out in it.
    TObjectWatch self(this);
    ShowWindow(WindowHandle(), SW_HIDE);
    if (!self) return;
    ApplyFrameChange();
    if (!self) return;
    RepaintBar();
    if (self && HandleAllocated()) ShowWindow(WindowHandle(), SW_SHOWNOACTIVATE);
  }
}

void TdxBarControl::ApplyAlphaBlend() {
  if (!FBar) return;
  const bool blended = FMoving || (FDockingStyle == dsNone && !IsInternalPopup());
  const int alpha = blended ? FBar->AlphaBlendValue() : 255;
  HWND wnd = FMoving ? FFloatingHandle : (HandleAllocated() ? WindowHandle() : nullptr);
  dxBarSetWindowAlpha(wnd, static_cast<Byte>(alpha));
}

void TdxBarControl::Resize() {
  TCustomdxBarControl::Resize();
  if (HasCaptionButtons()) NotifyBarResize(0);
}

void TdxBarControl::ShowFloatingWindow(bool AShow) {
  if (!HandleAllocated() || FDockingStyle != dsNone) return;
  if (AShow)
    ShowWithoutActivation();
  else
    Hide();
}

// ---- window

void TdxBarControl::CreateParams(TCreateParams& Params) {
  TCustomdxBarControl::CreateParams(Params);
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  Params.ExStyle = 0;
  if (FDockingStyle != dsNone) {
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  } else {
    Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    Params.WndParent = OwnerWindowOf(BarManager());
  }
}

void TdxBarControl::CreateWnd() {
  const bool adopt = FMoving && IsInternalLocked();
  HWND kept = FDockingStyle != dsNone ? FDockedHandle : FFloatingHandle;
  // Making the controls puts container items in place, whose handlers may
  // free this toolbar with the form.
  TObjectWatch self(this);
  if (adopt && kept && IsWindow(kept)) {
    AdoptWindowHandle(kept);
    AssignDefaultFont();
    CalcMetrics();
    BuildControls();
  } else {
    FAwaitingMetrics = true;
    TFinally metrics{[&] {
      if (self) FAwaitingMetrics = false;
    }};
    TCustomdxBarControl::CreateWnd();
  }
  if (!self) return;
  SetWindowTextW(WindowHandle(), GetCaptionText().c_str());
  SendMessageW(WindowHandle(), WM_NCACTIVATE, 1, 0);
  if (!FMoving && !IsInternalLocked()) RecalcBar(false);
  // Freed while its window is made (the dock's new size aligned the form, and
  // another control's OnResize freed the form): given up as the platform gives
  // up such a window, silently, so that nothing above goes on with it.
  if (!self) Abort();
  // The layout the window's first size asked for, unless the dock made it since.
  if (FViewInfoPending && HandleAllocated()) CalculateViewInfo();
}

void TdxBarControl::WMDestroy(TMessage& Message) {
  TDockBarHandleDestroying destroying(FDockControl);
  StopMoreButtonsHintTimer();
  TCustomdxBarControl::WndProc(Message);
  // A window destroyed from outside (its dock's window went): the toolbar
  // hides and comes back when its dock has a window again.
  TdxBarManager* manager = BarManager();
  if (IsInternalLocked() || IsInternalPopup() || IsDestroying() || !FBar || !manager || manager->IsDestroying()) return;
  if (FBar->Visible()) {
    // A parent making its window anew takes the windows of its children
    // before its own, so this window goes before its dock's: the waiting
    // starts here, as it would have when the dock's window went first.
    if (ControlState().Contains(csRecreating)) manager->BeginBarRestoring();
    manager->QueueBarRestore(FBar);
    // Hiding frees this window object; the window, already on its way out,
    // finishes without it.
    DetachWindowHandle();
    FBar->SetVisible(false);
  }
}

void TdxBarControl::WMSetCursor(TMessage& Message) {
  TdxBarItemControl* designerSelected = IsCustomizing() ? DesignerSelectedItemControl() : nullptr;
  if (FIsResizing ||
      (designerSelected && designerSelected->IsSizingPoint(ScreenToClient(dxBarGetCursorPos())))) {
    if (Screen) ::SetCursor(Screen->Cursors(crdxBarEditSizing));
    Message.Result = 1;
    return;
  }
  if (!FMoving && CanDock() && LOWORD(Message.LParam) == HTCLIENT) UpdateMovingCursor();
  TCustomdxBarControl::WndProc(Message);
}

void TdxBarControl::WMCaptureChanged(TMessage& Message) {
  // A held MDI button lets go when another window takes the mouse: the hold is
  // shared by every toolbar, and one left behind would take the next release
  // on any of them for its own.
  if (dxBarMDIButtonPressState().Pressed && reinterpret_cast<HWND>(Message.LParam) != WindowHandle())
    CancelMDIButtons();
  TCustomdxBarControl::WndProc(Message);
  if (FIsResizing && dxBarIsLiveControl(this)) EndItemSizing(false);
}

void TdxBarControl::EndItemSizing(bool AApply) {
  FIsResizing = false;
  if (TdxBarItemControl* control = DesignerSelectedItemControl()) control->EndSizing(AApply);
}

void TdxBarControl::BeginItemDrag(TPoint APoint, bool AWasSelected) {
  TdxBarItemControl* control = DesignerSelectedItemControl();
  if (AWasSelected && control && control->IsSizingPoint(APoint)) {
    FIsResizing = true;
    control->BeginSizing(APoint);
    SetCapture(WindowHandle());
    return;
  }
  TCustomdxBarControl::BeginItemDrag(APoint, AWasSelected);
}

TRect TdxBarControl::GetMoveZoneExtents() {
  if (FDockingStyle == dsNone || !FBar || FBar->BorderStyle() == bbsNone) return TRect();
  if (IsDockedTopOrBottom()) return TRect(-100, -100, 0, 100);
  return TRect(-100, -100, 100, 0);
}

void TdxBarControl::UpdateMovingCursor() {
  POINT p{};
  GetCursorPos(&p);
  const TPoint client = ScreenToClient(TPoint(p.x, p.y));
  SetCursor(FMoving || GetMoveZoneExtents().Contains(client) ? crSizeAll : crDefault);
}

void TdxBarControl::WndProc(TMessage& Message) {
  FCurrentMessage = Message;
  switch (Message.Msg) {
    case WM_SETFOCUS:
      // A toolbar never takes the focus this way.
      return;
    case WM_CANCELMODE:
      if (dxBarMDIButtonPressState().Pressed || dxBarMDIButtonPressState().Inside) {
        CancelMDIButtons();
        return;
      }
      break;
    case WM_NCCALCSIZE:
      WMNCCalcSize(Message);
      return;
    case WM_NCHITTEST:
      WMNCHitTest(Message);
      return;
    case WM_NCLBUTTONDOWN:
      WMNCLButtonDown(Message);
      return;
    case WM_SIZING:
      WMSizing(Message);
      return;
    case WM_GETMINMAXINFO:
      WMGetMinMaxInfo(Message);
      return;
    case WM_WINDOWPOSCHANGING:
      WMWindowPosChanging(Message);
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_GETOBJECT:
      break;  // the bar's accessible object (TCustomdxBarControl)
    case WM_SIZE:
      if (!IsDestroying()) {
        TCustomdxBarControl::WndProc(Message);
        CalculateViewInfo();
      }
      return;
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      // An inactive floating toolbar comes to the top without taking the activation.
      if (FDockingStyle == dsNone && !FIsActive && HandleAllocated())
        SetWindowPos(WindowHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    case WM_SETCURSOR:
      WMSetCursor(Message);
      return;
    case WM_DESTROY:
      WMDestroy(Message);
      return;
    case WM_TIMER:
      if (Message.WParam == dxBarMoreButtonsHintTimerID) {
        MoreButtonsHintTimerTick();
        return;
      }
      break;
    case CM_FONTCHANGED:
      FontChanged(Message);
      return;
    case WM_CAPTURECHANGED:
      WMCaptureChanged(Message);
      return;
    case WM_LBUTTONUP:
      if (FIgnoreMouseClick) break;
      if (FIsResizing) {
        EndItemSizing(true);
        if (dxBarIsLiveControl(this) && GetCapture() == WindowHandle()) ReleaseCapture();
        return;
      }
      if (dxBarMDIButtonPressState().Pressed) {
        ReleaseMDIButton(TPoint(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))));
        return;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (FIgnoreMouseClick) break;
      if (FHitTest == HTCAPTION && !(BarManager() && BarManager()->Designing())) {
        // The toolbar's window goes away with the switch: nothing of this
        // object is touched afterwards.
        ToggleDocking();
        return;
      }
      {
        const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
        // The second click of a double click toggles the mark here and once
        // more as a press: the popup the first click opened stays open.
        if (HasMark() && AllowsMarkHotTrack() && GetMarkRect().Contains(p) && !IsCustomizing()) {
          TcxObjectLinkScope self(this);
          ClickMark(p);
          if (!self.Alive()) return;
        }
      }
      break;
    default:
      break;
  }
  TCustomdxBarControl::WndProc(Message);
}

void TdxBarControl::ToggleDocking() {
  if (FBar) FBar->ToggleDocking();
}

// ---- docking and moving

void TdxBarControl::ChangeDockingStyle(TdxBarDockingStyle AStyle) {
  InvalidateItemSizes();
  if (AStyle != FDockingStyle) FTruncated = false;
  FDockingStyle = AStyle;
  ResetBackgroundCache();
  if (HandleAllocated()) Perform(CM_FONTCHANGED, 0, 0);
  ApplyAlphaBlend();
}

// Binds the kept window of the current style: the docked one under the dock,
// the floating one owned by the manager's form (CreateWnd takes it over).
void TdxBarControl::TakeKeptWindow(TdxDockControl* ADock) {
  TInternalLock lock(this);
  if (FDockingStyle != dsNone) {
    SetParentWindow(nullptr);
    SetParent(ADock);
  } else {
    SetParent(nullptr);
    SetParentWindow(OwnerWindowOf(BarManager()));
  }
  HandleNeeded();
}

void TdxBarControl::ChangeDockControl(TdxBarDockingStyle AStyle, TdxDockControl* ADock) {
  if (!FBar || IsDestroying()) return;
  if (FMoving) {
    SetDockControl(ADock);
    ChangeDockingStyle(AStyle);
    // Drop the handle in use and take the kept one of the new style.
    DetachWindowHandle();
    TakeKeptWindow(ADock);
    if (AStyle != dsNone) {
      ::SetParent(FDockedHandle, ADock->Handle());
      ShowWindow(FFloatingHandle, SW_HIDE);
    } else {
      ShowWindow(FDockedHandle, SW_HIDE);
      ::SetParent(FDockedHandle, nullptr);
    }
    RepaintBar();
    return;
  }
  {
    TInternalLock lock(this);
    DestroyHandle();
    SetDockControl(ADock);
    ChangeDockingStyle(AStyle);
    HandleNeeded();
  }
  ApplyFrameChange();
}

void TdxBarControl::SwitchMovingMode(bool AMoving) {
  if (FMoving == AMoving) return;
  // The bar taken out of its dock, or put into a side dock for a while, aligns that dock and
  // the form's other controls again: their OnResize may free this toolbar, with its manager
  // or the form, and the switch ends there (the window kept aside goes with the control).
  TObjectWatch self(this);
  FMovingChanging = true;
  FMoving = AMoving;
  // Windows of items unhook from their windows while both of the bar's windows live.
  try {
    if (AMoving) {
      // Both windows exist while the toolbar is dragged; the one of the style
      // in use is bound to the control, the other is kept aside.
      HandleNeeded();
      const TdxBarDockingStyle style = FDockingStyle;
      TdxDockControl* dock = FDockControl;
      HWND current = DetachWindowHandle();
      ClearControls();
      if (style != dsNone) {
        FDockedHandle = current;
        FDockingStyle = dsNone;
        FDockControl = nullptr;
        SetParent(nullptr);
        if (!self) return;
        SetParentWindow(OwnerWindowOf(BarManager()));
        HandleNeeded();
        FFloatingHandle = DetachWindowHandle();
      } else {
        FFloatingHandle = current;
        TdxDockControl* left = SideDock(BarManager(), dsLeft);
        FDockingStyle = dsLeft;
        FDockControl = left;
        SetParentWindow(nullptr);
        SetParent(left);
        if (!self) return;
        HandleNeeded();
        FDockedHandle = DetachWindowHandle();
        ::SetParent(FDockedHandle, nullptr);
      }
      ShowWindow(style != dsNone ? FFloatingHandle : FDockedHandle, SW_HIDE);
      FDockingStyle = style;
      FDockControl = dock;
      TakeKeptWindow(dock);
    } else {
      // The window of the style not in use goes.
      HWND unused = FDockingStyle != dsNone ? FFloatingHandle : FDockedHandle;
      FDockedHandle = FFloatingHandle = nullptr;
      if (unused && unused != WindowHandle() && IsWindow(unused)) DestroyWindow(unused);
      StorePosition();
    }
    // The window made for the other style showed the shadow of a floating bar
    // while it lived bound to the control; hidden and set aside, it no longer
    // tells the shadow so. The shadow follows the window now bound instead.
    if (self) ShadowFollowWindow(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  } catch (...) {
    FMovingChanging = false;
    throw;
  }
  FMovingChanging = false;
  SetCursor(AMoving ? crSizeAll : crDefault);
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_SIZE, 0, 0);
  RepaintBar();
}

// ---- input

void TdxBarControl::ItemMouseDown(TMouseButton AButton, TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) {
  if (AButton == mbRight && GetCapture() == WindowHandle()) ReleaseCapture();
  TdxBarManager* manager = BarManager();
  TcxObjectLinkScope self(this);
  // The form's activation runs its OnActivate, which may free this toolbar.
  if (AButton == mbLeft && manager && !manager->HideFloatingBarsWhenInactive() && FDockingStyle == dsNone &&
      !IsInternalPopup())
    if (TCustomForm* form = manager->TopLevelForm(); form && form->HandleAllocated()) {
      dxBarActivateTopWindow(form->WindowHandle());
      if (!self.Alive()) return;
    }
  // What the press was on, as the system's hit test for it said: the press
  // itself may lay the bar out anew (an action's update renames an item), and
  // a hit test made meanwhile must not turn a press on a button into a drag.
  const int hitTest = FHitTest;
  TCustomdxBarControl::ItemMouseDown(AButton, AShift, APoint, AControl);
  if (AButton != mbLeft || !self.Alive()) return;
  if (!IsCustomizing() && PressMDIButton(APoint)) return;
  if (hitTest == HTCAPTION) {
    POINT cursor;
    GetCursorPos(&cursor);
    const TRect window = dxBarGetWindowRect(WindowHandle());
    RX = TPoint(cursor.x - window.Left, window.Width());
    RY = TPoint(cursor.y - window.Top, window.Height());
    dxBarRunToolbarDragLoop(this);
    return;
  }
  if (HasMark() && GetMarkRect().Contains(APoint) && AllowsMarkHotTrack()) {
    ClickMark(APoint);
    return;
  }
  if (!IsCustomizing() && !ClientRect().Contains(APoint) && hitTest != 0 && hitTest != HTCLIENT) {
    POINT cursor;
    GetCursorPos(&cursor);
    SendMessageW(WindowHandle(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(hitTest), MAKELPARAM(cursor.x, cursor.y));
  }
}

void TdxBarControl::PressItemControl(TdxBarItemControl* AControl) {
  TcxObjectLinkScope self(this);
  if (AControl && AControl->Enabled() && AControl->AcceptsMouse()) {
    bool handled = false;
    // Taking the focus lets the actions update their items, and a change
    // they make may rebuild the item controls: the press goes on with the
    // control the link has then.
    TObjectWatch link(AControl->ItemLink());
    TObjectWatch control(AControl);
    if (!FIsActive || (BehaviorOptions().Contains(bboNeedsFocusWhenActive) && !IsFocused()))
      BarGetFocus(AControl);
    else
      AControl->ReleasePress(AControl == SelectedControl(), handled);
    if (!self.Alive() || handled) return;
    if (!control.Alive()) {
      auto* again = link.Alive() ? dynamic_cast<TdxBarItemControl*>(static_cast<TdxBarItemLink*>(link.Get())->Control())
                                 : nullptr;
      if (!again || !OwnsItemControl(again)) {
        SetIsActive(false);
        return;
      }
      AControl = again;
      if (SelectedControl() != AControl) {
        SetSelectedItemControl(AControl);
        if (!self.Alive()) return;
      }
      // The new control learns where the pointer is, as the old one had.
      HotTrackAt(TShiftState(), ScreenToClient(dxBarGetCursorPos()), AControl);
      if (!self.Alive()) return;
    }
    if (FIsActive && !AControl->HasWindow()) FIsDowned = true;
    TdxBarItemControl* selected = SelectedControl();
    if (selected && selected->CapturesMouse()) {
      FClickedControl = selected;
      SetCapture(WindowHandle());
      selected->Repaint();
    }
  } else {
    SetIsActive(false);
    if (!self.Alive()) return;
  }
  TCustomdxBarControl::PressItemControl(AControl);
  // A button pressed on the toolbar holds the mouse until the release: one
  // over another program's window, which the thread's hook never sees, then
  // still comes here and ends the press. The press still moves along the
  // items (no control is held as the clicked one). A press that opened a
  // menu leaves the mouse to the menu.
  if (!self.Alive() || !FIsDowned || !FIsActive || GetCapture() || !HandleAllocated()) return;
  if (auto* button = dynamic_cast<TdxBarButtonControl*>(SelectedControl()); button && !button->IsDroppedDown())
    SetCapture(WindowHandle());
}

void TdxBarControl::ItemMouseMove(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) {
  TrackMDIButtons(APoint);
  if (dxBarMDIButtonPressState().Pressed) return;
  if (FIsResizing) {
    if (TdxBarItemControl* control = DesignerSelectedItemControl()) control->TrackSizing(APoint);
    return;
  }
  if (!IsMouseInputBlocked(false)) {
    if (TdxBarCaptionButtons* buttons = CaptionButtons()) {
      const TPoint offset = GetClientOffset();
      buttons->UpdateButtonStates(TPoint(APoint.X + offset.X, APoint.Y + offset.Y), false);
      if (!dxBarIsLiveControl(this)) return;
    }
    if (!dxBarActiveBarControl()) {
      if (AllowsMarkHotTrack() && FMarkState != msPressed)
        ChangeMarkState(GetMarkRect().Contains(APoint) ? msSelected : msNone);
      if (GetPainter()->BarAllowHotTrack() && ShowsCloseButton())
        SetCloseButtonState(GetCloseButtonRect().Contains(APoint) ? msSelected : msNone);
    }
  }
  if (dxBarIsLiveControl(this)) TCustomdxBarControl::ItemMouseMove(AShift, APoint, AControl);
}

void TdxBarControl::BarMouseLeave() {
  TCustomdxBarControl::BarMouseLeave();
  if (!dxBarIsLiveControl(this)) return;
  if (TdxBarCaptionButtons* buttons = CaptionButtons()) buttons->UpdateButtonStates(TPoint(-30000, -30000), false);
  // The MDI buttons follow the pointer alone, also while the bar is in its
  // keyboard mode (Alt pressed): the pointer gone, no button stays hot.
  TdxBarMDIButtonPressState& mdi = dxBarMDIButtonPressState();
  if (!mdi.Pressed && mdi.HotIndex >= 0) {
    mdi.HotIndex = -1;
    mdi.Inside = false;
    if (HasMDIArea()) RepaintMDIButtons();
  }
  if (!FIsActive) {
    SetCloseButtonState(msNone);
  } else if (auto* button = dynamic_cast<TdxBarButtonControl*>(SelectedControl())) {
    button->Repaint();
  }
}

bool TdxBarControl::IsMouseInputBlocked(bool ACheckPosition) {
  if (TCustomdxBarControl::IsMouseInputBlocked(ACheckPosition)) return true;
  TdxBarManager* manager = BarManager();
  if (FDockingStyle != dsNone && manager) {
    // A docked bar of a form that is not active waits, unless the active
    // window belongs to the manager's form.
    TCustomForm* host = GetHostForm();
    if (host) {
      HWND active = MoveActiveWindow();
      HWND owner = OwnerWindowOf(manager);
      const bool hostActive = host->HandleAllocated() && cxIsFormActivated(host, active);
      bool ownedByOwner = false;
      for (HWND wnd = active; wnd && !hostActive && !ownedByOwner; wnd = GetWindow(wnd, GW_OWNER))
        if (wnd == owner || (owner && IsChild(wnd, owner))) ownedByOwner = true;
      if (!hostActive && !ownedByOwner) return true;
    }
  }
  if (IdxBarDesignController* designer = dxBarDesignControllerSlot()) {
    TdxBarControl* quick = designer->QuickControl();
    if (quick && quick->BlocksOtherBars() && quick != this && !quick->IsAncestorOf(this)) return true;
  }
  return false;
}

void TdxBarControl::HandleBarKey(TWMKey& Message) {
  if (Message.CharCode == VK_ESCAPE) {
    Message.CharCode = 0;
    CloseByEscape();
    return;
  }
  TCustomdxBarControl::HandleBarKey(Message);
}

void TdxBarControl::ApplyIsActive(bool AValue) {
  TcxObjectLinkScope self(this);
  if (!AValue) {
    if (IsCustomizing() && FSelectedLink) SetSelectedItemControl(nullptr);
    if (!self.Alive()) return;
    // Closing the drop-down runs its menu's OnCloseUp, which may free this
    // bar with its manager or form: nothing is left to deactivate then.
    if (auto* button = dynamic_cast<TdxBarButtonControl*>(SelectedControl()); button && button->IsDroppedDown()) {
      button->BecomeInactive(true);
      if (!self.Alive()) return;
    }
    FIsDowned = false;
    if (self.Alive() && !IsCustomizing()) BarLostFocus();
  }
  if (!self.Alive()) return;
  TCustomdxBarControl::ApplyIsActive(AValue);
  if (self.Alive() && !AValue) BarLostFocus();
}

void TdxBarControl::SetSelectedItemControl(TdxBarItemControl* AControl) {
  TdxBarItemControl* old = SelectedControl();
  TcxObjectLinkScope self(this);
  TCustomdxBarControl::SetSelectedItemControl(AControl);
  if (!self.Alive()) return;
  TdxBarItemControl* selected = SelectedControl();
  if (!selected || selected == old || selected->IsActive() || IsCustomizing()) return;
  // A sub item (the system-menu entry too) opens its menu as it is
  // selected, with the menu's first item selected; the others turn active.
  if (dynamic_cast<TdxBarSubItemControl*>(selected))
    selected->Press(false);
  else
    selected->BecomeActive(true, false);
}

void TdxBarControl::SelectItemForCustomizing(TdxBarItemControl* AControl, TMouseButton AButton, TShiftState AShift) {
  TcxObjectLinkScope self(this);
  if (!AControl) SetIsActive(false);
  if (self.Alive()) TCustomdxBarControl::SelectItemForCustomizing(AControl, AButton, AShift);
}

void TdxBarControl::ShowCustomizePopup(TdxBarItemControl* AControl) {
  if (IsCustomizing()) {
    TCustomdxBarControl::ShowCustomizePopup(AControl);
    return;
  }
  if (IdxBarDesignController* designer = dxBarDesignControllerSlot())
    designer->ShowToolbarsPopup(BarManager(), GetPainter());
}

// ---- focus

void TdxBarControl::EnterBarFocus(TdxBarItemControl* AControl) {
  const TPoint cursor = dxBarGetCursorPos();
  // The bar under the cursor, when another, leaves its hot state.
  if (TWinControl* under = FindControl(WindowFromPoint(POINT{cursor.X, cursor.Y})))
    if (auto* other = dynamic_cast<TCustomdxBarControl*>(under); other && other != this && dxBarIsLiveControl(other))
      other->MouseLeaveHandler();
  TcxObjectLinkScope self(this);
  if (HWND active = GetActiveWindow()) SendMessageW(active, WM_CANCELMODE, 0, 0);
  if (!self.Alive()) return;
  FBeforeBarGetFocusFocusedWnd = GetFocus();
  const bool parentFocused = IsPopupWindow() && FParentBar && FParentBar->IsFocused();
  // Bringing the form forward runs its activation handlers, which may free this bar or
  // rebuild its controls: the control asked for is taken only while it still exists.
  TObjectWatch asked(AControl);
  if (!IsCustomizing() && !parentFocused && IsOutsidePopupWindow())
    if (TCustomForm* form = MasterForm(); form && form->HandleAllocated()) SetForegroundWindow(form->WindowHandle());
  if (!self.Alive()) return;
  if (!asked) AControl = nullptr;
  if (!AControl && FItemLinks) {
    // The first selectable link with a control, the entry of a maximized MDI
    // child's system menu (an item the manager made for itself) left out.
    TdxBarManager* manager = BarManager();
    auto isSystemMenuEntry = [manager](TdxBarItemLink* ALink) {
      TComponentList* internal = manager ? manager->InternalItems() : nullptr;
      return internal && ALink->Item() && internal->IndexOf(ALink->Item()) >= 0;
    };
    TdxBarItemLink* first = FItemLinks->FirstSelectableLink();
    for (TdxBarItemLink* link = first; link;) {
      auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
      if (control && !isSystemMenuEntry(link)) {
        AControl = control;
        break;
      }
      link = FItemLinks->NextSelectableLink(link);
      if (link == first) break;
    }
  }
  TCustomdxBarControl::EnterBarFocus(AControl);
  if (!self.Alive()) return;
  TdxBarManager* manager = BarManager();
  if (!manager || manager->FocusedBarControl() == static_cast<IdxBarControl*>(this)) return;
  // The bar that had the keyboard gets it back when this one lets go.
  IdxBarControl* previous = manager->FocusedBarControl();
  if (FPrevFocusedBarControlLink) cxReleaseObjectLink(FPrevFocusedBarControlLink);
  FPrevFocusedBarControlLink = previous ? cxCreateObjectLink(previous->BarControlObject()) : nullptr;
  manager->SetFocusedBarControl(this);
}

void TdxBarControl::LeaveBarFocus() {
  auto* previous = dynamic_cast<IdxBarControl*>(dxBarObjectOfLink(FPrevFocusedBarControlLink));
  dxBarReleaseObjectLink(FPrevFocusedBarControlLink);
  TdxBarManager* manager = BarManager();
  if (manager && manager->FocusedBarControl() == static_cast<IdxBarControl*>(this))
    manager->SetFocusedBarControl(previous);
  TcxObjectLinkScope self(this);
  TCustomdxBarControl::LeaveBarFocus();
  if (!self.Alive()) return;
  if (manager) manager->RefreshHotTrackUnderMouse();
  TCustomForm* host = GetHostForm();
  HWND focus = FBeforeBarGetFocusFocusedWnd;
  FBeforeBarGetFocusFocusedWnd = nullptr;
  // The focus is going to a window the user chose (an edit of the bar lost it): it stays there.
  if (manager && manager->ChangingFocusedItemControlLockCount() > 0) focus = nullptr;
  if (Application && Application->Active() && host && host->HandleAllocated() && cxIsFormActivated(host) && focus &&
      IsWindow(focus) && ::IsWindowVisible(focus))
    ::SetFocus(focus);
}

void TdxBarControl::HideChain() {
  TcxObjectLinkScope self(this);
  BarLostFocus();
  if (!self.Alive()) return;
  TCustomdxBarControl::HideChain();
  if (!self.Alive() || !IsPopupWindow()) return;
  // The click that closes the popup on its parent's mark does not open it again.
  if (FParentBar && GetKeyState(VK_LBUTTON) < 0) {
    POINT p{};
    GetCursorPos(&p);
    if (GetParentMarkScreenRect().Contains(TPoint(p.x, p.y))) FParentBar->SetIgnoreMouseClick(true);
  }
  CloseUp();
}

// ---- client painting

void TdxBarControl::Paint() {
  TcxCanvas* canvas = cxCanvas();
  canvas->SaveClipRegion();
  TCustomdxBarControl::Paint();
  TdxBarManager* manager = BarManager();
  if (manager && manager->OtherManagerCustomizing()) {
    canvas->RestoreClipRegion();
    dxBarHatchDisabledArea(canvas->Handle(), ClientRect());
    return;
  }
  canvas->RestoreClipRegion();
}

void TdxBarControl::PaintBar() {
  if (IsDestroying()) return;
  TdxBarManager* manager = BarManager();
  if (manager && !manager->Designing() && FItemLinks)
    for (int i = 0; i < FItemLinks->CanVisibleItemCount(); ++i) {
      TdxBarItemLink* link = FItemLinks->CanVisibleItems(i);
      if (link->VisibleIndex() >= 0 || !link->Item() || !link->Item()->WantsHiddenControlNotice()) continue;
      link->Item()->HiddenControlNotice(link->Control());
    }
  TcxCanvas* canvas = cxCanvas();
  const TdxBarPainter* painter = GetPainter();
  canvas->SaveClipRegion();
  if (painter->HasOwnBarBackground()) DrawBarBackground();
  PaintItemControls();
  // A drawing handler freed the bar (its form freed): this window, let go of,
  // goes as its paint ends; nothing of the bar or its dock is read again.
  if (!FItemLinks) {
    canvas->RestoreClipRegion();
    return;
  }
  for (const TdxBarItemSeparatorData& s : FViewInfo->Separators()) DrawSeparator(s.Bounds, s.Kind == skHorizontal);
  if (HasMDIArea()) DrawMDIButtons(canvas->Handle(), true, !ShowsMDIButtons());
  if (FDockingStyle != dsNone && HasMark()) {
    const TRect mark = painter->BarMarkItemRect(this);
    painter->BarDrawMarks(this, canvas, mark, GetToolbarBrush());
    canvas->ExcludeClipRect(mark);
  }
  if (!painter->HasOwnBarBackground()) DrawBarBackground();
  canvas->RestoreClipRegion();
  // The designer marks the toolbar it has selected.
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  if (manager && manager->Designing() && designer && FBar && designer->IsSelected(FBar)) {
    dxBarDrawDesignSelectionFrame(canvas->Handle(), ClientRect(), designer->NeedDefaultSelection(FBar));
  }
}

void TdxBarControl::DrawSeparator(const TRect& ARect, bool AHorizontal) {
  TcxCanvas* canvas = cxCanvas();
  GetPainter()->BarDrawBeginGroup(this, canvas->Handle(), ARect, GetToolbarBrush(), AHorizontal);
  canvas->ExcludeClipRect(ARect);
}

void TdxBarControl::DrawBarBackground() { GetPainter()->PrepareBarBackground(this); }

TPoint TdxBarControl::GetClientOffset() {
  if (!HandleAllocated()) {
    const TRect offsets = ContentOffsets(FDockingStyle);
    return TPoint(offsets.Left, offsets.Top);
  }
  POINT p{0, 0};
  ::ClientToScreen(WindowHandle(), &p);
  const TRect window = dxBarGetWindowRect(WindowHandle());
  return TPoint(p.x - window.Left, p.y - window.Top);
}

TRect TdxBarControl::GetOuterBounds() {
  TRect r = BoundsRect();
  if (FDockingStyle != dsNone && FDockControl && FDockControl->HandleAllocated()) {
    const TRect dock = FDockControl->ClientRect();
    r = TRect(std::max(r.Left, dock.Left), std::max(r.Top, dock.Top), std::min(r.Right, dock.Right),
              std::min(r.Bottom, dock.Bottom));
    POINT a{r.Left, r.Top}, b{r.Right, r.Bottom};
    ::ClientToScreen(FDockControl->WindowHandle(), &a);
    ::ClientToScreen(FDockControl->WindowHandle(), &b);
    r = TRect(a.x, a.y, b.x, b.y);
  }
  return r;
}

bool TdxBarControl::HasBackgroundBitmap() {
  TdxBarManager* manager = BarManager();
  return TCustomdxBarControl::HasBackgroundBitmap() || (GetBackgroundBitmap() && !GetBackgroundBitmap()->Empty()) ||
         (manager && manager->Backgrounds() && manager->Backgrounds()->Bar() && !manager->Backgrounds()->Bar()->Empty());
}

bool TdxBarControl::HasCustomBackground() {
  return (FBar && FBar->Color() != clDefault) || HasBackgroundBitmap() || TCustomdxBarControl::HasCustomBackground() ||
         GetPainter()->HasOwnBarBackground();
}

// ---- popup toolbars

TPoint TdxBarControl::GetPopupSize() { return CalcSizeForDockingStyle(dsNone); }

void TdxBarControl::PopupEx(const TRect& R, TXDirection ADirection) {
  FClosedByEscape = false;
  const TPoint S = GetPopupSize();
  auto* parent = dynamic_cast<TdxBarControl*>(FParentBar);
  const bool verticalParent = parent && parent->IsRealVertical();
  TPoint P = verticalParent ? TPoint(R.Right, R.Top)
                            : (ADirection == xdLeft ? TPoint(R.Right - S.X, R.Bottom) : TPoint(R.Left, R.Bottom));
  TRect W;
  cxWorkAreaFromPoint(P, W);
  if (verticalParent) {
    if (P.X + S.X > W.Right) P.X = R.Left - S.X;
    P.Y = std::max(P.Y, W.Top);
    P.Y = std::min(P.Y, W.Bottom - S.Y);
  } else {
    P.X = std::max(P.X, W.Left);
    P.X = std::min(P.X, W.Right - S.X);
    if (P.Y + S.Y > W.Bottom) P.Y = R.Top - S.Y;
  }
  SetOwnerBounds(R);
  HandleNeeded();
  if (IsWindows6OrLater) {
    SetWindowPos(WindowHandle(), HWND_TOP, P.X, P.Y, S.X, S.Y, SWP_NOACTIVATE);
    ShowWindow(WindowHandle(), SW_SHOWNOACTIVATE);
  } else {
    SetWindowPos(WindowHandle(), HWND_TOP, P.X, P.Y, S.X, S.Y, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  }
  SetBounds(P.X, P.Y, S.X, S.Y);
}

void TdxBarControl::CloseUp() {
  if (auto* parent = dynamic_cast<TdxBarControl*>(FParentBar); parent && dxBarIsLiveControl(parent))
    parent->ChangeMarkState(msNone);
}

void TdxBarControl::Hide() {
  if (HandleAllocated())
    SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  if (TdxBarItemControl* selected = SelectedControl()) selected->ShowOwnedWindows(false);
}
