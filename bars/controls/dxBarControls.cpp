#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"

#include "bars/controls/cxAccessibility.h"
#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarEditControls.h"
#include "bars/controls/dxBarHintWindow.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarPainters.h"
#include "bars/controls/dxBarPaintRoutines.h"
#include "bars/controls/dxBarShadows.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/controls/dxBarWinControls.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarScreenTip.h"
#include "bars/model/dxBarSelection.h"
#include "bars/model/dxBarSubItems.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxControlsTracking.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxFading.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <array>

namespace {

TCustomdxBarControl*& ActiveBarControl() {
  static TCustomdxBarControl* active = nullptr;
  return active;
}

// Whether customizing was on when the first bar of the present chain became active.
bool& CustomizingAtActivation() {
  static bool customizing = false;
  return customizing;
}

// Sets a flag of the bar's state for a scope.
class TStateScope {
 public:
  TStateScope(TdxBarStates& AStates, TdxBarState AState) : FStates(AStates), FState(AState) {
    FStates.Include(FState);
  }
  ~TStateScope() { FStates.Exclude(FState); }
  TStateScope(const TStateScope&) = delete;
  TStateScope& operator=(const TStateScope&) = delete;

 private:
  TdxBarStates& FStates;
  TdxBarState FState;
};

}  // namespace

TCustomdxBarControl* dxBarActiveBarControl() { return ActiveBarControl(); }

bool& dxBarMenusExpanded() { return CustomizingAtActivation(); }

namespace {

// The active bar and the bars it was opened from, as the hooks see them.
class TdxBarControlsActiveMenus : public IdxBarActiveMenus {
 public:
  HWND ActiveWindow() override {
    TCustomdxBarControl* active = Active();
    return active ? active->BarWindow() : nullptr;
  }
  TdxBarManager* ActiveManager() override {
    TCustomdxBarControl* active = Active();
    return active ? active->BarManager() : nullptr;
  }
  bool ActiveIsCustomized() override {
    TCustomdxBarControl* active = Active();
    return active && active->IsCustomizing();
  }
  bool EditHasFocus() override {
    TCustomdxBarControl* active = Active();
    TdxBarItemControl* selected = active ? active->SelectedControl() : nullptr;
    const HWND focus = GetFocus();
    return selected && selected->HasWindow() && focus && focus != active->BarWindow() && selected->OwnsWindow(focus);
  }
  bool AllowsMouseWheel() override {
    TCustomdxBarControl* active = Active();
    return active && active->AllowsMouseWheel();
  }
  bool IsOverItemControl(const POINT& AScreenPoint) override {
    const TPoint point(AScreenPoint.x, AScreenPoint.y);
    for (TCustomdxBarControl* bar = Active(); bar; bar = bar->ParentBar())
      if (bar->IsPointInside(point) && bar->ItemAtPos(bar->ScreenToClient(point))) return true;
    return false;
  }
  bool ChainOwnsWindow(HWND AWnd) override { return OwnerOf(AWnd) != nullptr; }
  void OwnedWindowMouseDown(HWND AWnd) override {
    if (TCustomdxBarControl* bar = OwnerOf(AWnd)) bar->OwnedWindowMouseDown(AWnd);
  }
  bool IsOnSelectedWindowItem(HWND AWnd, const POINT& AScreenPoint) override {
    TCustomdxBarControl* active = Active();
    TdxBarItemControl* selected = active ? active->SelectedControl() : nullptr;
    if (!selected || !selected->HasWindow() || !AWnd) return false;
    if (AWnd != active->BarWindow()) return selected->OwnsWindow(AWnd);
    return active->ItemAtPos(active->ScreenToClient(TPoint(AScreenPoint.x, AScreenPoint.y))) == selected;
  }
  void HideAll() override {
    if (TCustomdxBarControl* active = Active()) active->HideAll();
  }
  void LeftButtonReleased(HWND AWnd, bool ANonClient) override {
    TCustomdxBarControl* active = Active();
    // The bar's own client release is its own to handle (it may click).
    if (!active || (!ANonClient && AWnd == active->BarWindow()) || (AWnd != active->BarWindow() && OwnerOf(AWnd)))
      return;
    active->EndPressedModeWithoutClick();
  }
  bool ShouldHideOnFocusChange(HWND AFocusedWnd) override {
    TCustomdxBarControl* active = Active();
    if (!active || OwnerOf(AFocusedWnd)) return false;
    return active->ShouldHideOnFocusChange(active->BarManager(), AFocusedWnd);
  }
  bool ActiveHidesOnDeactivate() override {
    TCustomdxBarControl* active = Active();
    return active && active->HidesOnDeactivate();
  }
  std::vector<TdxBarItemControlBase*> HelpItemControls() override {
    std::vector<TdxBarItemControlBase*> result;
    for (TCustomdxBarControl* bar = Active(); bar; bar = bar->ParentBar())
      if (TdxBarItemControl* selected = bar->SelectedControl()) result.push_back(selected);
    return result;
  }

 private:
  static TCustomdxBarControl* Active() {
    TCustomdxBarControl* active = ActiveBarControl();
    return dxBarIsLiveControl(active) ? active : nullptr;
  }
  // The bar of the chain whose window, child window, in-place window or
  // owner window that is; nil when none. The chain is the bars that take the
  // mouse while the active one is open: the toolbar a menu dropped down from
  // is not one of them (it leaves the mouse to its menu), so a press on it is
  // a press outside the menus, which closes them and then reaches the toolbar.
  static TCustomdxBarControl* OwnerOf(HWND AWnd) {
    if (!AWnd) return nullptr;
    auto* ownerBar = dynamic_cast<TCustomdxBarControl*>(FindControl(AWnd));
    const bool barOutsideChain = ownerBar && dxBarIsLiveControl(ownerBar) && !ownerBar->IsInActiveChain();
    for (TCustomdxBarControl* bar = Active(); bar && bar->IsInActiveChain(); bar = bar->ParentBar())
      if (AWnd == bar->BarWindow() || bar->OwnsWindow(AWnd) || (!barOutsideChain && bar->IsOwnerWindow(AWnd))) return bar;
    return nullptr;
  }
};

}  // namespace

IdxBarActiveMenus* dxBarControlsActiveMenus() {
  static TdxBarControlsActiveMenus menus;
  return &menus;
}

// ---------------------------------------------------------------------------
// Layout values
// ---------------------------------------------------------------------------

TdxBarMenuItemPlacement dxBarPlaceMenuItems(const TRect& AArea, const std::vector<TdxBarMenuItemExtent>& AItems,
                                            bool ACanShowPartialItem) {
  TdxBarMenuItemPlacement result;
  result.Rects.resize(AItems.size());
  result.Bottom = AArea.Top;
  for (size_t i = 0; i < AItems.size(); ++i) {
    const int top = result.Bottom + AItems[i].BeginGroupSize;
    const TRect r(AArea.Left, top, AArea.Right, top + AItems[i].Height);
    if (r.Bottom > AArea.Bottom) {
      // The bottom stays where the last whole item ended, unless a partly shown item fills the area.
      if (ACanShowPartialItem) {
        result.Rects[i] = r;
        result.Bottom = AArea.Bottom;
      }
      break;
    }
    result.Rects[i] = r;
    result.Bottom = r.Bottom;
  }
  return result;
}

bool dxBarIsAdjacentToOwner(const TRect& O, const TRect& B) {
  return ((O.Bottom == B.Top || O.Top == B.Bottom) && O.Left < B.Right && B.Left < O.Right) ||
         ((O.Right == B.Left || O.Left == B.Right) && O.Top < B.Bottom && B.Top < O.Bottom);
}

TRect dxBarCalcOwnerLinkRect(const TRect& AOwner, const TRect& ABounds, bool AInParent) {
  if (AOwner.IsEmpty() || !dxBarIsAdjacentToOwner(AOwner, ABounds)) return TRect();
  const bool horizontal = AOwner.Bottom == ABounds.Top || AOwner.Top == ABounds.Bottom;
  auto swap = [](TRect R) { return TRect(R.Top, R.Left, R.Bottom, R.Right); };
  TRect window(0, 0, ABounds.Width(), ABounds.Height());
  TRect owner(AOwner.Left - ABounds.Left, AOwner.Top - ABounds.Top, AOwner.Right - ABounds.Left,
              AOwner.Bottom - ABounds.Top);
  if (!horizontal) {
    window = swap(window);
    owner = swap(owner);
  }
  const bool above = owner.Top < window.Top;
  TRect strip = above ? TRect(window.Left, window.Top, window.Right, window.Top + 1)
                      : TRect(window.Left, window.Bottom - 1, window.Right, window.Bottom);
  if (AInParent) {
    const int d = above ? -1 : 1;
    strip.Top += d;
    strip.Bottom += d;
  }
  strip.Left = std::max(owner.Left, strip.Left) + 1;
  strip.Right = std::min(owner.Right, strip.Right) - 1;
  if (!horizontal) strip = swap(strip);
  if (AInParent) strip = TRect(strip.Left + ABounds.Left, strip.Top + ABounds.Top, strip.Right + ABounds.Left,
                               strip.Bottom + ABounds.Top);
  return strip;
}

// ---------------------------------------------------------------------------
// TCustomdxBarControlViewInfo
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TCustomdxBarControlViewInfo, TObject, (ConstructWith<TCustomdxBarControlViewInfo, TCustomdxBarControl>))

void TCustomdxBarControlViewInfo::ClearLayout() {
  FItemControlViewInfos.clear();
  FSeparatorsData.clear();
  FIndexOfControl.clear();
  FIndexStale = false;
}

void TCustomdxBarControlViewInfo::AddItemControlViewInfo(TdxBarItemControlViewInfo* AViewInfo) {
  FItemControlViewInfos.push_back(AViewInfo);
  if (!FIndexStale && AViewInfo)
    FIndexOfControl.emplace(AViewInfo->Control(), static_cast<int>(FItemControlViewInfos.size()) - 1);
  else
    FIndexStale = true;
}

int TCustomdxBarControlViewInfo::GetItemControlIndex(TdxBarItemControl* AControl) const {
  if (FIndexStale) {
    FIndexOfControl.clear();
    for (size_t i = 0; i < FItemControlViewInfos.size(); ++i)
      if (FItemControlViewInfos[i]) FIndexOfControl.emplace(FItemControlViewInfos[i]->Control(), static_cast<int>(i));
    FIndexStale = false;
  }
  const auto found = FIndexOfControl.find(AControl);
  return found != FIndexOfControl.end() ? found->second : -1;
}

void TCustomdxBarControlViewInfo::RemoveItemControlViewInfo(TdxBarItemControlViewInfo* AViewInfo) {
  // Controls go last first when their items are freed: found at the end, the
  // others keep their places in the index.
  const auto found = std::find(FItemControlViewInfos.rbegin(), FItemControlViewInfos.rend(), AViewInfo);
  if (found != FItemControlViewInfos.rend()) {
    const bool last = found == FItemControlViewInfos.rbegin();
    FItemControlViewInfos.erase(std::next(found).base());
    if (last && !FIndexStale && AViewInfo)
      FIndexOfControl.erase(AViewInfo->Control());
    else
      FIndexStale = true;
  }
  if (AViewInfo)
    for (TdxBarItemSeparatorData& separator : FSeparatorsData)
      if (separator.AssociatedItemControl == AViewInfo->Control()) separator.AssociatedItemControl = nullptr;
}

void TCustomdxBarControlViewInfo::AppendSeparator(const TRect& ABounds, TdxBarItemSeparatorKind AKind,
                                                  TdxBarItemControl* AControl) {
  FSeparatorsData.push_back(TdxBarItemSeparatorData{AControl, ABounds, AKind});
}

bool TCustomdxBarControlViewInfo::IsAssociatedWithSeparator(TdxBarItemControl* AControl, int& ASeparatorIndex) const {
  ASeparatorIndex = -1;
  if (!AControl) return false;
  for (size_t i = 0; i < FSeparatorsData.size(); ++i)
    if (FSeparatorsData[i].AssociatedItemControl == AControl) {
      ASeparatorIndex = static_cast<int>(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------
// TCustomdxBarControl: life
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TCustomdxBarControl, TCustomControl, nullptr)

TCustomdxBarControl::TCustomdxBarControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FCanvas = Make<TcxCanvas>(Canvas());
  TControlStyle style = ControlStyle();
  style.Exclude(csCaptureMouse);
  SetControlStyle(style);
  UpdateControlStyle();
  SetColor(clBtnFace);
  FShadow = Make<TdxBarShadow>(this);  // drop shadow
  SetVisible(false);
  SetBounds(100, 100, 50, 30);
  FBackgroundTempBitmap = Make<TBitmap>();
}

void TCustomdxBarControl::AfterConstruction() {
  TCustomControl::AfterConstruction();
  FViewInfo = static_cast<TCustomdxBarControlViewInfo*>(
      TClassOf<TCustomdxBarControlViewInfo, TCustomdxBarControl*>(GetViewInfoClass()).Create(this));
  dxBarTrackLiveControl(this);
}

void TCustomdxBarControl::BeforeDestruction() {
  FState.Include(bsDestroying);
  if (FChildBar && !FChildBar->FState.Contains(bsDestroying)) {
    TCustomdxBarControl* child = FChildBar;
    FChildBar = nullptr;
    TObjectWatch childAlive(child);
    TObject::Free(child);
    // A child painting right now goes once its paint ends, after this window:
    // it no longer has a parent to ask.
    if (childAlive.Alive()) child->FParentBar = nullptr;
  }
  if (FParentBar && FParentBar->FChildBar == this) FParentBar->FChildBar = nullptr;
  TCustomControl::BeforeDestruction();
}

TCustomdxBarControl::~TCustomdxBarControl() {
  dxBarReleaseAccessibilityHelper(FIAccessibilityHelper);
  StopMouseTracking();
  NotifyDestroy();
  dxBarHintObjectDestroying(this);
  TdxBarManager* manager = BarManager();
  if (manager) {
    auto* selected = dynamic_cast<TdxBarItemControl*>(manager->SelectedItem());
    if (selected && selected->Parent() == this) manager->StoreSelectedItem(nullptr);
    // The manager forgets the bar as its tracked, focused or changed bar.
    manager->BarControlDestroying(this);
  }
  if (ActiveBarControl() == this)
    ActiveBarControl() = static_cast<TCustomdxBarControl*>(FPrevActiveBarControl.Get());
  FState.Include(bsDestroyingWindow);
  TObject::Free(FShadow);  // drop shadow: its windows go before the bar's, which owns them
  FShadow = nullptr;
  if (HandleAllocated())
    DestroyHandle();
  else
    ClearControls();
  // A making or clearing of the controls under way further up the stack (a focused edit's
  // OnExit, run as its control went, freed the form and this window with it) made the
  // clearing above return at once; that loop stops when it finds this window gone. The
  // controls still here go now, while the window they name as parent lives.
  if (FItemLinks && (FState.Contains(bsDestroyingControls) || FState.Contains(bsCreatingControls)))
    DestroyLinkControls();
  if (FItemLinks && FItemLinks->BarControl() == static_cast<IdxBarControl*>(this)) FItemLinks->SetBarControl(nullptr);
  CollapseContainerItems();
  dxBarUntrackLiveControl(this);
  cxClearObjectLinks(this);
  FreeAndNil(FBackgroundTempBitmap);
  TObject::Free(FViewInfo);
  FViewInfo = nullptr;
  FreeAndNil(FActiveCanvas);
  TObject::Free(FCanvas);
  FCanvas = nullptr;
  FState.Include(bsDestroyed);
}

TdxBarControlAccessibilityHelperFactory& dxBarControlAccessibilityHelperFactory() {
  static TdxBarControlAccessibilityHelperFactory factory = nullptr;
  return factory;
}

TObject* TCustomdxBarControl::IAccessibilityHelper() {
  if (!FIAccessibilityHelper && !IsDestroying())
    if (TdxBarControlAccessibilityHelperFactory factory = dxBarControlAccessibilityHelperFactory())
      FIAccessibilityHelper = dxBarKeepAccessibilityHelper(factory(this, GetAccessibilityHelperClass()));
  return FIAccessibilityHelper;
}

IdxBarAccessibilityHelper* TCustomdxBarControl::AccessibilityHelper() {
  return dxBarAccessibilityIntfOf(IAccessibilityHelper());
}

void TCustomdxBarControl::NotifyDestroy() {
  // Told as the window goes: a handler that frees the manager, the form or
  // the owner of the window's links frees it once the window has gone.
  if (FOnDestroy) {
    TdxBarManager* manager = BarManager();
    TObject* const kept[] = {manager, manager ? manager->Owner() : nullptr, FItemLinks ? FItemLinks->Owner() : nullptr};
    CallUserCodeWhileFreeing(kept, [&] { FOnDestroy(this); });
  }
  // Each listener still registered when its turn comes.
  const std::vector<TNotifyEvent> listeners = FDestroyListeners;
  for (const TNotifyEvent& listener : listeners)
    if (std::any_of(FDestroyListeners.begin(), FDestroyListeners.end(),
                    [&](const TNotifyEvent& e) { return cxIsSameMethod(e, listener); }))
      listener(this);
}

void TCustomdxBarControl::AddDestroyListener(const TNotifyEvent& AHandler) {
  RemoveDestroyListener(AHandler);
  if (AHandler) FDestroyListeners.push_back(AHandler);
}

void TCustomdxBarControl::RemoveDestroyListener(const TNotifyEvent& AHandler) {
  std::erase_if(FDestroyListeners, [&](const TNotifyEvent& e) { return cxIsSameMethod(e, AHandler); });
}

bool TCustomdxBarControl::IsDestroying() {
  return FState.Contains(bsDestroying) || ComponentState().Contains(csDestroying);
}

TdxBarManager* TCustomdxBarControl::BarManager() const { return dynamic_cast<TdxBarManager*>(Owner()); }

void TCustomdxBarControl::SetItemLinks(TdxBarItemLinks* AValue) {
  FItemLinks = AValue;
  InvalidateLayout();
}

bool TCustomdxBarControl::IsWindowVisible() { return dxBarControlWindowVisible(this); }

TcxCanvas* TCustomdxBarControl::cxCanvas() {
  if (HandleAllocated()) {
    FreeAndNil(FActiveCanvas);
    return FCanvas;
  }
  // Measuring before the window exists goes through the screen.
  if (!FActiveCanvas) {
    FActiveCanvas = Make<TcxScreenCanvas>();
    UpdateCanvasFont();
  }
  return FActiveCanvas;
}

void TCustomdxBarControl::SetPainter(const TdxBarPainter* AValue) {
  FPainter.Reset(const_cast<TdxBarPainter*>(AValue));
  FPainterGivenUnder = AValue ? dxBarManagerPainter(BarManager()) : nullptr;
}

const TdxBarPainter* TCustomdxBarControl::GetPainter() {
  if (FPainter) {
    if (dxBarManagerPainter(BarManager()) == FPainterGivenUnder) return static_cast<const TdxBarPainter*>(FPainter.Get());
    FPainter.Reset(nullptr);
  }
  if (FParentBar) return FParentBar->GetPainter();
  if (FDockControl) return FDockControl->GetPainter();
  return dxBarManagerPainter(BarManager());
}

TdxBarBehaviorOptions TCustomdxBarControl::BehaviorOptions() {
  if (FParentBar) return FParentBar->BehaviorOptions();
  return {bboAllowDetach, bboAllowSelectWindowItemsWithoutFocusing, bboExtendItemWhenAlignedToClient};
}

void TCustomdxBarControl::SetParentBar(TCustomdxBarControl* AValue) {
  FParentBar = AValue;
  if (AValue && AValue->FChildBar != this) AValue->SetChildBar(this);
}

TCustomdxBarControl* TCustomdxBarControl::SameKindParentBar() const {
  return FParentBar && FParentBar->Kind() == Kind() ? FParentBar : nullptr;
}

bool TCustomdxBarControl::IsCustomizing() {
  TdxBarManager* manager = BarManager();
  return manager && manager->IsCustomizing();
}

// ---------------------------------------------------------------------------
// Metrics and painter access
// ---------------------------------------------------------------------------

int TCustomdxBarControl::CalcTextSize() { return GetPainter()->GetDefaultTextSize(cxCanvas()); }
int TCustomdxBarControl::CalcIconAreaSize() { return GetPainter()->GetIconAreaSize(this); }
int TCustomdxBarControl::NormalItemHeight() { return GetPainter()->SubMenuControlNormalItemHeight(); }
int TCustomdxBarControl::FrameBorderSize() { return GetPainter()->GetBorderSize(); }
HBRUSH TCustomdxBarControl::GetToolbarBrush() { return GetPainter()->BarToolbarBrush(BarManager()); }
HBRUSH TCustomdxBarControl::GetDownedBrush() { return GetPainter()->BarToolbarDownedBrush(BarManager()); }
HBRUSH TCustomdxBarControl::GetDownedSelectedBrush() { return GetPainter()->BarToolbarDownedSelBrush(BarManager()); }
HBRUSH TCustomdxBarControl::GetSelectedBrush() { return GetPainter()->BarToolbarSelBrush(BarManager()); }
bool TCustomdxBarControl::ChildrenHaveShadows() { return GetPainter()->BarChildrenHaveShadows(); }
TdxFader* TCustomdxBarControl::GetFader() { return dxGetFaderInstance(); }

TFont* TCustomdxBarControl::GetItemEditFont() {
  TdxBarManager* manager = BarManager();
  return manager ? manager->EditFont() : Font();
}

HFONT TCustomdxBarControl::EditFontHandle() {
  TFont* font = GetItemEditFont();
  return font ? font->Handle() : nullptr;
}

void TCustomdxBarControl::CalcMetrics() {
  FTextSize = CalcTextSize();
  const int normal = NormalItemHeight();
  const double ratio = normal > 0 ? static_cast<double>(FTextSize) / normal : 1;
  FRatio = ratio >= 1 ? ratio : 1;
  FMenuArrowHeight = std::max(4, FTextSize / 5);
  FMenuArrowWidth = GetPainter()->SubMenuControlArrowWidth(FTextSize);
  FIconAreaSize = CalcIconAreaSize();
  // The edit metrics come from the extent of "0" in the items' edit font.
  TcxCanvas* canvas = cxCanvas();
  SIZE zero{};
  const HDC DC = canvas->Handle();
  const HGDIOBJ old = SelectObject(DC, EditFontHandle());
  GetTextExtentPoint32W(DC, L"0", 1, &zero);
  SelectObject(DC, old);
  FEditTextSize = GetPainter()->EditTextSize(this, zero.cy);
  FComboBoxArrowWidth = GetPainter()->ComboBoxArrowWidth(this, zero.cx);
}

int TCustomdxBarControl::BeginGroupSize() { return GetPainter()->BarBeginGroupSize(); }

int TCustomdxBarControl::ItemTextSize(TdxBarItemControl* AControl) const {
  return AControl && AControl->TextSize() > 0 ? AControl->TextSize() : FTextSize;
}

int TCustomdxBarControl::LinkBeginGroupSize(TdxBarItemLink* ALink) {
  return ALink && ALink->BeginGroup() && ALink->VisibleIndex() > 0 ? BeginGroupSize() : 0;
}

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

bool TCustomdxBarControl::IsUpdateLocked() {
  TdxBarManager* manager = BarManager();
  return manager && manager->IsUpdateLocked();
}

void TCustomdxBarControl::RecalcBar(bool ARebuildControls) {
  // Whatever asks for a new layout may have changed what it is made from.
  InvalidateLayout();
  if (IsDestroying() || !HandleAllocated() || FState.Contains(bsCreatingControls) ||
      FState.Contains(bsDestroyingControls) || FState.Contains(bsRepaintBar) || IsUpdateLocked())
    return;
  // The rebuild may run a focused edit's OnExit (its control goes), which may free this window.
  TcxObjectLinkScope self(this);
  FState.Include(bsRepaintBar);
  TFinally done{[&] {
    if (self.Alive()) FState.Exclude(bsRepaintBar);
  }};
  TdxBarManager* manager = BarManager();
  TObjectWatch managerAlive(manager);
  // While customizing the designer's selection survives the rebuild of the controls.
  TdxBarItemLink* designerLink = nullptr;
  if (IsCustomizing() && manager) {
    if (TdxBarItemControl* selected = DesignerSelectedItemControl()) {
      designerLink = selected->ItemLink();
      manager->StoreSelectedItem(nullptr);
    }
    FSelectedLink = nullptr;
  }
  TObjectWatch designerLinkAlive(designerLink);
  RecalcLayout(ARebuildControls);
  if (!self.Alive() || !managerAlive || !designerLinkAlive) return;
  if (designerLink && manager && OwnsItemControl(dynamic_cast<TdxBarItemControl*>(designerLink->Control())))
    manager->StoreSelectedItem(designerLink->Control());
}

void TCustomdxBarControl::RepaintUnchangedBar() {
  if (IsDestroying() || !HandleAllocated() || !::IsWindowVisible(WindowHandle())) return;
  RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TCustomdxBarControl::RecalcLayout(bool ARebuildControls) {
  if (ARebuildControls) RebuildItemControls();
}

void TCustomdxBarControl::RebuildItemControls() {
  // The controls going may run a focused edit's OnExit, which may free this window.
  TObjectWatch self(this);
  if (FKeepItemControls) {
    KeepItemControls();
  } else {
    ClearControls();
    if (!self) return;
    BuildControls();
  }
  if (!self) return;
  if (TdxBarManager* manager = BarManager()) manager->RefreshHotTrackUnderMouse(this);
}

void TCustomdxBarControl::RebuildForChangedLinks() {
  // A window that shows a container item's links in its place builds them anew.
  if (ExpandsContainerItems()) {
    RebuildItemControls();
    return;
  }
  KeepingItemControls([this] { RebuildItemControls(); });
}

void TCustomdxBarControl::ItemLinksChanged() {
  if (ExpandsContainerItems()) {
    RepaintBar();
    return;
  }
  KeepingItemControls([this] { RecalcBar(true); });
}

// The work may run user code (an edit's OnExit) that frees this window.
void TCustomdxBarControl::KeepingItemControls(const std::function<void()>& AWork) {
  TcxObjectLinkScope self(this);
  FKeepItemControls = true;
  try {
    AWork();
  } catch (...) {
    if (self.Alive()) FKeepItemControls = false;
    throw;
  }
  if (self.Alive()) FKeepItemControls = false;
}

// Adding a link to a bar of thousands costs one item control, not thousands:
// a link that is still shown with a control of the right kind keeps it (and
// its hot or pressed state); the layout places them all again.
void TCustomdxBarControl::KeepItemControls() {
  if (FState.Contains(bsCreatingControls) || FState.Contains(bsDestroyingControls) || !FItemLinks) return;
  // A focused edit's control going runs its item's OnExit, which may free
  // this window with its links, the manager or the form.
  TObjectWatch self(this);
  {
    FState.Include(bsDestroyingControls);
    TFinally done{[&] {
      if (self) FState.Exclude(bsDestroyingControls);
    }};
    if (FViewInfo) FViewInfo->ClearLayout();
    const bool vertical = IsVertical();
    for (int i = 0; self && i < FItemLinks->Count(); ++i) {
      TdxBarItemLink* link = FItemLinks->Items(i);
      TdxBarItemControlBase* control = link->Control();
      if (!control) continue;
      if (link->Item() && link->CanVisibleIndex() >= 0 &&
          control->ClassType() == link->Item()->GetItemControlClass(vertical))
        continue;
      if (FSelectedLink == link) FSelectedLink = nullptr;
      if (FPrevTrackedLink == link) FPrevTrackedLink = nullptr;
      if (FClickedControl == control) FClickedControl = nullptr;
      link->DestroyControl();
    }
  }
  if (self) BuildControls();
}

void TCustomdxBarControl::BuildControls() {
  if (FState.Contains(bsCreatingControls) || FState.Contains(bsDestroyingControls) || !FItemLinks) return;
  // Putting container items in place runs the manager's link handlers, which
  // may free this control with the form.
  FState.Include(bsCreatingControls);
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FState.Exclude(bsCreatingControls);
  }};
  CreateLinkControls();
}

void TCustomdxBarControl::ClearControls() {
  if (FState.Contains(bsCreatingControls) || FState.Contains(bsDestroyingControls) || !FItemLinks) return;
  // Putting container items back runs the manager's link handlers, which may
  // free this control with the form.
  FState.Include(bsDestroyingControls);
  TObjectWatch self(this);
  TFinally done{[&] {
    if (self) FState.Exclude(bsDestroyingControls);
  }};
  DestroyLinkControls();
}

void TCustomdxBarControl::CreateLinkControls() {
  for (int i = 0; i < FItemLinks->CanVisibleItemCount(); ++i) FItemLinks->CanVisibleItems(i)->CreateControl();
}

void TCustomdxBarControl::DestroyLinkControls() {
  if (FViewInfo) FViewInfo->ClearLayout();
  FSelectedLink = nullptr;
  FPrevTrackedLink = nullptr;
  FClickedControl = nullptr;
  // A focused edit's control going runs its item's OnExit, which may free
  // this window with its links, the manager or the form.
  TObjectWatch self(this);
  for (int i = 0; self && i < FItemLinks->Count(); ++i) FItemLinks->Items(i)->DestroyControl();
}

// A container's OnGetData, and the manager's OnItemLinkAdd for each link put
// in its place, may free the container or its link (it is not expanded), or
// these links or this window with the form (the expansion stops).
void TCustomdxBarControl::ExpandContainerItems() {
  if (!FItemLinks || FExpandedItemLinks) return;
  auto* expanded = FExpandedItemLinks = new std::vector<TExpandedLink>();
  TdxBarItemLinks* links = FItemLinks;
  TAliveScope alive{this, links};
  for (int i = links->Count() - 1; i >= 0; --i) {
    if (i >= links->Count()) continue;
    TdxBarItemLink* link = links->Items(i);
    auto* container = dynamic_cast<TCustomdxBarContainerItem*>(link->Item());
    if (!container) continue;
    auto watch = std::make_unique<TObjectWatch>(link);
    container->AddContainedLinks(links, i + 1, link, true);
    // Taken back meanwhile (a rebuild the handlers caused): nothing to record.
    if (!alive || FExpandedItemLinks != expanded) return;
    if (!*watch) {
      DropLinksOfGoneOriginals();
      if (!alive || FExpandedItemLinks != expanded) return;
      continue;
    }
    if (container->GroupsContainedLinks()) {
      link->SendToBottomInRecentList();
      link->SetCollection(nullptr);
    }
    expanded->push_back({i, link, std::move(watch)});
  }
}

void TCustomdxBarControl::CollapseContainerItems() {
  if (!FExpandedItemLinks) return;
  std::unique_ptr<std::vector<TExpandedLink>> expanded(FExpandedItemLinks);
  FExpandedItemLinks = nullptr;
  if (!FItemLinks) return;
  // Taking the links out and putting the containers back run the manager's
  // OnItemLinkDelete and OnItemLinkChange, which may free these links, this
  // control or the whole form.
  TdxBarItemLinks* links = FItemLinks;
  TObjectWatch linksAlive(links), self(this);
  // Lowest index first: the links below a container are its own again by
  // the time it is put back, so every recorded index still holds.
  for (auto it = expanded->rbegin(); it != expanded->rend() && linksAlive && self; ++it) {
    TdxBarItemLink* link = it->Link;
    if (!*it->Alive) {
      DropLinksOfGoneOriginals();
      continue;
    }
    if (auto* container = dynamic_cast<TCustomdxBarContainerItem*>(link->Item()))
      container->RemoveContainedLinks(links, link->Collection() ? it->Index + 1 : it->Index);
    if (!linksAlive || !*it->Alive) continue;
    if (!link->Collection()) {
      link->SetCollection(links);
      if (!linksAlive || !*it->Alive) continue;
      link->SetIndex(std::min(it->Index, links->Count() - 1));
    }
  }
}

void TCustomdxBarControl::DropLinksOfGoneOriginals() {
  TdxBarItemLinks* links = FItemLinks;
  if (!links) return;
  TObjectWatch alive(links);
  for (int i = links->Count() - 1; alive && i >= 0; --i)
    if (i < links->Count() && links->Items(i)->OriginalItemLinkGone()) TObject::Free(links->Items(i));
}

void TCustomdxBarControl::CalcLayout() { CalcItemsRect(); }

void TCustomdxBarControl::CalcItemsRect() { FItemsRect = ClientRect(); }

void TCustomdxBarControl::CalcItemRects(TdxBarPaintType AKind, int ATopIndex) {
  FVisibleItemsRect = FItemsRect;
  ReserveTopScrollArea();
  if (FItemLinks) FItemLinks->RebuildLists();
  if (AKind == ptHorz || AKind == ptVert) {
    CalcToolbarItemRects();
  } else if (AKind == ptMenu) {
    int bottom = 0;
    CalcMenuItemRects(ATopIndex, bottom);
  }
  ReserveBottomScrollArea();
}

void TCustomdxBarControl::CalcMenuItemRects(int ATopIndex, int& ABottom) {
  ABottom = FVisibleItemsRect.Top;
  if (!FItemLinks) return;
  std::vector<TdxBarMenuItemExtent> extents;
  std::vector<TdxBarItemLink*> links;
  for (int i = std::max(0, ATopIndex); i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    extents.push_back({LinkBeginGroupSize(link), control ? control->Height() : 0});
    links.push_back(link);
  }
  const TdxBarMenuItemPlacement placement = dxBarPlaceMenuItems(FVisibleItemsRect, extents, CanShowPartialItem());
  for (size_t i = 0; i < links.size(); ++i) {
    if (placement.Rects[i].IsEmpty()) break;
    links[i]->SetItemRect(placement.Rects[i]);
  }
  ABottom = placement.Bottom;
}

void TCustomdxBarControl::CalculateViewInfo() {
  if (FViewInfo) FViewInfo->Calculate();
}

TdxBarItemControl* TCustomdxBarControl::ItemAtPos(TPoint APos) {
  if (!FViewInfo) return nullptr;
  for (int i = 0; i < FViewInfo->ItemControlCount(); ++i) {
    TdxBarItemControlViewInfo* info = FViewInfo->ItemControlViewInfoAt(i);
    if (!info->Bounds().Contains(APos)) continue;
    TdxBarItemControl* control = info->Control();
    if (IsCustomizing() && (!AllowsCustomizing() || control->HiddenFromCustomizing())) return nullptr;
    return control;
  }
  return nullptr;
}

TRect TCustomdxBarControl::GetItemRect(TdxBarItemControl* AControl) {
  return AControl ? AControl->ItemBounds() : TRect();
}

TRect TCustomdxBarControl::GetItemScreenRect(TdxBarItemControl* AControl) {
  const TRect r = GetItemRect(AControl);
  return TRect(ClientToScreen(r.TopLeft()), ClientToScreen(r.BottomRight()));
}

TRect TCustomdxBarControl::GetItemAreaRect(TdxBarItemControl* AControl, bool) { return GetItemRect(AControl); }

HRGN TCustomdxBarControl::CreateItemRegion(TdxBarItemControl* AControl) {
  const TRect r = GetItemAreaRect(AControl, true);
  return GdiCreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
}

bool TCustomdxBarControl::OwnsItemControl(TdxBarItemControl* AControl) {
  return AControl && FItemLinks && FItemLinks->IsControlExists(AControl);
}

TRect TCustomdxBarControl::ClientBounds() {
  const TPoint offset = GetClientOffset();
  const TRect client = ClientRect();
  return TRect(client.Left + offset.X, client.Top + offset.Y, client.Right + offset.X, client.Bottom + offset.Y);
}

TRect TCustomdxBarControl::GetOuterBounds() { return BoundsRect(); }

void TCustomdxBarControl::LinkDestroying(TdxBarItemLink* ALink) {
  InvalidateLayout();
  if (TdxBarManager* manager = BarManager(); manager && manager->DraggedItemLink() == ALink && ALink) {
    manager->SetDraggingItem(nullptr);
    manager->SetDraggingItemLink(nullptr);
  }
  if (FSelectedLink == ALink) FSelectedLink = nullptr;
  if (FPrevTrackedLink == ALink) FPrevTrackedLink = nullptr;
  if (FClickedControl && FClickedControl->ItemLink() == ALink) FClickedControl = nullptr;
}

void TCustomdxBarControl::DeselectItemControl() {
  TdxBarItemControl* selected = SelectedControl();
  if (!selected) return;
  TcxObjectLinkScope self(this);
  if (selected->IsActive()) selected->BecomeInactive(true);
  if (!self.Alive()) return;
  FSelectedLink = nullptr;
  if (OwnsItemControl(selected)) RepaintItemControl(selected);
}

TdxBarItemControlBase* TCustomdxBarControl::ItemControlAtScreenPoint(const TPoint& APoint) {
  return HandleAllocated() ? ItemAtPos(ScreenToClient(APoint)) : nullptr;
}

void TCustomdxBarControl::RefreshBarBackground() {
  ResetBackgroundCache();
  UpdateDoubleBuffered();
  // The item controls stay: only what they are drawn on changed.
  RecalcBar(false);
  if (HandleAllocated()) Invalidate();
  if (HandleAllocated() && HasNonClientArea())
    RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  // A menu open from this bar draws on the same background and look.
  if (FChildBar) FChildBar->RefreshBarBackground();
}

bool TCustomdxBarControl::HitTestDropLink(TPoint APoint, TdxBarItemLink*& ALink, bool& AVertical, bool& ABefore,
                                          bool& AOnSeparator) {
  ALink = nullptr;
  ABefore = false;
  AOnSeparator = false;
  AVertical = ArrangesItemsVertically();
  if (!FItemLinks) return false;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    auto* control = dynamic_cast<TdxBarItemControl*>(FItemLinks->VisibleItems(i)->Control());
    if (!control || !control->AllowsCustomizing()) continue;
    const HRGN region = CreateItemRegion(control);
    const bool hit = PtInRegion(region, APoint.X, APoint.Y) != FALSE;
    GdiDeleteObject(region);
    if (!hit) continue;
    ALink = control->ItemLink();
    TRect r = GetItemHitRect(control);
    int separator = -1;
    if (!r.Contains(APoint) && FViewInfo && FViewInfo->IsAssociatedWithSeparator(control, separator)) {
      AOnSeparator = true;
      const TRect s = FViewInfo->SeparatorInfoAt(separator).Bounds;
      const bool above = APoint.Y < r.Top;
      r.Top = s.Top;
      r.Right = s.Right;
      r.Bottom = s.Bottom;
      if (above) AVertical = true;
    }
    ABefore = AVertical ? APoint.Y - r.Top < r.Bottom - APoint.Y : APoint.X - r.Left < r.Right - APoint.X;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void TCustomdxBarControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WindowClass.style |= CS_DBLCLKS;
}

void TCustomdxBarControl::CreateWnd() {
  // Making the controls puts container items in place, whose handlers may
  // free this control with the form.
  TObjectWatch self(this);
  TCustomControl::CreateWnd();
  if (!self) return;
  AssignDefaultFont();
  CalcMetrics();
}

void TCustomdxBarControl::CreateWindowHandle(const TCreateParams& Params) {
  TCustomControl::CreateWindowHandle(Params);
  FreeAndNil(FActiveCanvas);
  TObjectWatch self(this);
  BuildControls();
  if (!self) return;
  ApplyAlphaBlend();
}

void TCustomdxBarControl::DestroyWindowHandle() {
  if (FShadow) FShadow->SetVisible(false);  // drop shadow: the system would take its owned windows
  if (HandleAllocated()) NotifyItemsWindowDestroying();
  TObjectWatch self(this);
  ClearControls();
  if (!self) return;
  TCustomControl::DestroyWindowHandle();
}

void TCustomdxBarControl::NotifyItemsWindowDestroying() {
  StopMouseTracking();
  if (!FItemLinks) return;
  // A menu of thousands tells every control at every close: the class is checked along the
  // class chain (a few pointer steps), not by a cast that compares the types' names.
  for (int i = 0; i < FItemLinks->Count(); ++i)
    if (TdxBarItemControlBase* control = FItemLinks->Items(i)->Control(); control && control->Is<TdxBarItemControl>())
      static_cast<TdxBarItemControl*>(control)->ParentWindowDestroying();
}

void TCustomdxBarControl::UpdateCanvasFont() {
  if (FState.Contains(bsUpdatingCanvasFont)) return;
  TStateScope scope(FState, bsUpdatingCanvasFont);
  TcxCanvas* canvas = HandleAllocated() ? FCanvas : FActiveCanvas;
  if (!canvas) return;
  if (!IsVertical()) {
    canvas->Font()->Assign(Font());
    return;
  }
  // Text on a vertical bar runs downwards: the bar's font turned by 90 degrees.
  LOGFONTW lf{};
  if (GetObjectW(Font()->Handle(), sizeof lf, &lf) != sizeof lf) return;
  lf.lfEscapement = -900;
  lf.lfOrientation = -900;
  lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
  HFONT rotated = GdiCreateFont(lf);
  if (!rotated) throw EOutOfResources(L"Out of system resources");
  // The font takes the handle over and counts it as its own.
  GdiDisown(rotated);
  canvas->Font()->SetHandle(rotated);
}

void TCustomdxBarControl::UpdateControlStyle() {
  TdxBarManager* manager = BarManager();
  TControlStyle style = ControlStyle();
  if (manager && (manager->GetPaintStyle() != bmsStandard || manager->IsCustomizing()))
    style.Include(csDoubleClicks);
  else
    style.Exclude(csDoubleClicks);
  SetControlStyle(style);
}

namespace {

// The cursor's place asked during the mouse move a bar window is handling now: valid until
// another mouse message or timer reaches a bar window (a drag or a nested loop started from
// the move reads the cursor afresh).
struct TBarMoveCursor {
  const TCustomdxBarControl* Owner = nullptr;
  bool Known = false;
  TPoint Pos;
  bool ActiveKnown = false;
  HWND Active = nullptr;
  // The item rectangles the move asked to repaint: the hot state leaving one button and
  // entering another and the selection moving with it ask for the same two rectangles
  // again, each a round trip to the window server. Only until a bar window paints (the
  // record would then be stale) and never past the move.
  std::array<TRect, 4> Invalidated{};
  int InvalidatedCount = 0;
};
TBarMoveCursor& BarMoveCursor() {
  static TBarMoveCursor cursor;
  return cursor;
}

// Scope of one mouse move of one bar window.
class TBarMoveCursorScope {
 public:
  explicit TBarMoveCursorScope(const TCustomdxBarControl* AOwner) {
    TBarMoveCursor& cursor = BarMoveCursor();
    cursor = TBarMoveCursor();
    cursor.Owner = AOwner;
  }
  ~TBarMoveCursorScope() { BarMoveCursor() = TBarMoveCursor(); }
  TBarMoveCursorScope(const TBarMoveCursorScope&) = delete;
  TBarMoveCursorScope& operator=(const TBarMoveCursorScope&) = delete;
};

// The point the mouse move a bar window handles now carries, in screen coordinates. Kept
// apart from the cursor record above: nested input does not change where this move went.
struct TBarMovePoint {
  const TCustomdxBarControl* Owner = nullptr;
  TPoint Pos;
};
TBarMovePoint& BarMovePoint() {
  static TBarMovePoint point;
  return point;
}

// The move point of one mouse move; a move of another bar window handled meanwhile (from a
// loop the move runs) has its own and gives this one back when it ends.
class TBarMovePointScope {
 public:
  TBarMovePointScope(const TCustomdxBarControl* AOwner, const TPoint& AScreenPoint) : FPrevious(BarMovePoint()) {
    BarMovePoint() = TBarMovePoint{AOwner, AScreenPoint};
  }
  ~TBarMovePointScope() { BarMovePoint() = FPrevious; }
  TBarMovePointScope(const TBarMovePointScope&) = delete;
  TBarMovePointScope& operator=(const TBarMovePointScope&) = delete;

 private:
  TBarMovePoint FPrevious;
};

}  // namespace

// False when the mouse move this bar handles has asked for the rectangle already and no
// bar window has painted since; else records it.
bool TCustomdxBarControl::NoteMoveInvalidation(const TRect& ARect) {
  TBarMoveCursor& cursor = BarMoveCursor();
  if (cursor.Owner != this) return true;
  const auto end = cursor.Invalidated.begin() + cursor.InvalidatedCount;
  if (std::find(cursor.Invalidated.begin(), end, ARect) != end) return false;
  if (cursor.InvalidatedCount < static_cast<int>(cursor.Invalidated.size()))
    cursor.Invalidated[cursor.InvalidatedCount++] = ARect;
  return true;
}

TPoint TCustomdxBarControl::MoveCursorPos() {
  TBarMoveCursor& cursor = BarMoveCursor();
  if (cursor.Owner != this) return dxBarGetCursorPos();
  if (!cursor.Known) {
    cursor.Pos = dxBarGetCursorPos();
    cursor.Known = true;
  }
  return cursor.Pos;
}

TPoint TCustomdxBarControl::MovePointerPos() {
  const TBarMovePoint& point = BarMovePoint();
  return point.Owner == this ? point.Pos : dxBarGetCursorPos();
}

HWND TCustomdxBarControl::MoveActiveWindow() {
  TBarMoveCursor& cursor = BarMoveCursor();
  if (cursor.Owner != this) return GetActiveWindow();
  if (!cursor.ActiveKnown) {
    cursor.Active = GetActiveWindow();
    cursor.ActiveKnown = true;
  }
  return cursor.Active;
}

void TCustomdxBarControl::WndProc(TMessage& Message) {
  FCurrentMessage = Message;
  // Mouse input or a timer reaching any bar window meanwhile (a drag or another loop run
  // from the move) ends the move's known cursor place; the control notices a move sends
  // on its way (mouse enter and leave) do not.
  if ((Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST) ||
      (Message.Msg >= WM_NCMOUSEMOVE && Message.Msg <= WM_NCXBUTTONDBLCLK) || Message.Msg == WM_TIMER ||
      Message.Msg == WM_CAPTURECHANGED)
    BarMoveCursor() = TBarMoveCursor();
  switch (Message.Msg) {
    case WM_SETFOCUS:
      if (TdxBarItemControl* selected = SelectedControl(); selected && selected->HasWindow()) break;
      ReturnFocus();
      return;
    case WM_KILLFOCUS: {
      TcxObjectLinkScope self(this);
      TCustomControl::WndProc(Message);
      if (self.Alive() && Message.WParam == 0) HideAll();
      return;
    }
    case WM_NCACTIVATE:
      if (Message.WParam == 1 && !IsCustomizing())
        if (HWND parent = ::GetParent(WindowHandle())) SendMessageW(parent, WM_NCACTIVATE, 1, 0);
      // The bar's own frame always draws active.
      Message.WParam = 1;
      break;
    case WM_MOUSEACTIVATE:
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_GETOBJECT:
      // Accessibility clients reach the bar's helper through its window.
      if (cxAccessibleObjectForWindow(AccessibilityHelper(), Message.WParam, Message.LParam, Message.Result)) return;
      break;
    case WM_ERASEBKGND:
      Message.Result = 1;
      return;
    case WM_CAPTURECHANGED:
      TCustomControl::WndProc(Message);
      if (FDragDown) {
        // The armed drag ends without starting.
        FDragDown = false;
        if (TdxBarManager* manager = BarManager()) {
          manager->SetDraggingItem(nullptr);
          manager->SetDraggingItemLink(nullptr);
        }
      }
      FClickedControl = nullptr;
      return;
    case WM_DESTROY:
      if (!IsDestroying()) {
        ChangeMarkState(msNone);
        NotifyItemsWindowDestroying();
      }
      break;
    case WM_WINDOWPOSCHANGED:
      TCustomControl::WndProc(Message);
      if (!IsDestroying())
        BoundsChanged(Message.LParam ? reinterpret_cast<const WINDOWPOS*>(Message.LParam)->flags : 0);
      return;
    case WM_PAINT: {
      BarMoveCursor().InvalidatedCount = 0;
      if (IsDestroying()) {
        // Validated without drawing: nothing of the bar is left to show.
        ValidateRect(WindowHandle(), nullptr);
        return;
      }
      // An item's drawing handler may free the item, its manager or the form:
      // those frees, held by the drawing step, wait until the whole picture is
      // drawn, instead of pulling it from under the painting half way. It may
      // also change the manager's look (a skin taken away), which frees the
      // manager's own painter: the picture is finished with the painter it
      // began with, and the next paint takes the new one.
      // The dock it sits on waits too, so that a toolbar let go of by its
      // links in the meantime still finds it to leave.
      TObject* const kept[] = {this, const_cast<TdxBarPainter*>(GetPainter()), FDockControl};
      DrawPaintMessage([&] { CallUserCodeWhileFreeing(kept, [&] { TCustomControl::WndProc(Message); }); });
      return;
    }
    case WM_PRINTCLIENT: {
      // Printed (WM_PRINT, a picture of the window taken by another part):
      // the same drawing handlers run as in a paint, and their frees wait
      // the same way until the picture is whole.
      TObject* const kept[] = {this, const_cast<TdxBarPainter*>(GetPainter()), FDockControl};
      DrawPaintMessage([&] { CallUserCodeWhileFreeing(kept, [&] { TCustomControl::WndProc(Message); }); });
      return;
    }
    case WM_NCPAINT:
      if (HasNonClientArea()) {
        DrawPaintMessage([&] {
          HDC DC = GetNonClientDC(reinterpret_cast<HRGN>(Message.WParam));
          try {
            TCustomControl::WndProc(Message);
            if (DC) PaintNonClientArea(DC);
          } catch (...) {
            ReleaseNonClientDC(DC);
            throw;
          }
          ReleaseNonClientDC(DC);
        });
        return;
      }
      break;
    case WM_PRINT: {
      // The client part is printed here: with the frame it goes to its place
      // inside the window (the platform's default puts it at the window's
      // origin, under the frame); alone it starts at the origin.
      const LPARAM flags = Message.LParam;
      const HDC DC = reinterpret_cast<HDC>(Message.WParam);
      if (DC) Message.LParam = flags & ~static_cast<LPARAM>(PRF_CLIENT);
      TCustomControl::WndProc(Message);
      Message.LParam = flags;
      if (!DC) return;
      if (flags & PRF_NONCLIENT) DrawPaintMessage([&] { PaintNonClientArea(DC); });
      if (flags & PRF_CLIENT) {
        RECT window{};
        GetWindowRect(Handle(), &window);
        POINT client{0, 0};
        ::ClientToScreen(Handle(), &client);
        POINT old{};
        const bool framed = (flags & PRF_NONCLIENT) != 0;
        OffsetViewportOrgEx(DC, framed ? client.x - window.left : 0, framed ? client.y - window.top : 0, &old);
        try {
          Perform(WM_PRINTCLIENT, Message.WParam, flags & ~static_cast<LPARAM>(PRF_NONCLIENT));
        } catch (...) {
          SetViewportOrgEx(DC, old.x, old.y, nullptr);
          throw;
        }
        SetViewportOrgEx(DC, old.x, old.y, nullptr);
      }
      return;
    }
    case WM_COMMAND:
      TCustomControl::WndProc(Message);
      // An edit window's change notice that nobody took goes back to the window.
      if (Message.Result == 0 && HIWORD(Message.WParam) == EN_CHANGE && Message.LParam)
        Message.Result = SendMessageW(reinterpret_cast<HWND>(Message.LParam), Message.Msg, Message.WParam, Message.LParam);
      return;
    case WM_KEYDOWN:
      KeyDownMessage(Message);
      return;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (EditColorMessage(Message)) return;
      break;
    case DXM_BAR_RECALC:
      RepaintBar();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (FIgnoreMouseClick) return;
      break;
    default:
      break;
  }
  const bool mouse = (Message.Msg >= 0xA0 && Message.Msg <= 0xA9) || (Message.Msg >= 0x200 && Message.Msg <= 0x20E);
  if (mouse && !IsInActiveChain()) return;
  if (Message.Msg != WM_LBUTTONUP) {
    TcxObjectLinkScope self(this);
    std::optional<TBarMoveCursorScope> move;
    std::optional<TBarMovePointScope> movePoint;
    if (Message.Msg == WM_MOUSEMOVE) {
      move.emplace(this);
      POINT at{static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam))};
      ::ClientToScreen(WindowHandle(), &at);
      movePoint.emplace(this, TPoint(at.x, at.y));
    }
    TCustomControl::WndProc(Message);
    if (Message.Msg == WM_MOUSEMOVE && self.Alive())
      BarMouseMove(TShiftState(), static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
    return;
  }
  // WM_LBUTTONUP
  if (FIgnoreMouseClick) {
    FIgnoreMouseClick = false;
    return;
  }
  TcxObjectLinkScope self(this);
  TCustomControl::WndProc(Message);
  if (!self.Alive()) return;
  if (FDragDown) {
    // Releasing the capture ends the armed drag (WM_CAPTURECHANGED): the
    // manager forgets the item that was about to be dragged.
    if (GetCapture() == WindowHandle()) ReleaseCapture();
    if (self.Alive() && FDragDown) {
      FDragDown = false;
      if (TdxBarManager* manager = BarManager()) {
        manager->SetDraggingItem(nullptr);
        manager->SetDraggingItemLink(nullptr);
      }
    }
    return;
  }
  TdxBarItemControl* captured = FClickedControl;
  // A toolbar holds the mouse through a press (see PressItemControl).
  if ((captured || Kind() == bkBarControl) && GetCapture() == WindowHandle()) ReleaseCapture();
  const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
  bool reachedItem = false;
  if (ClientRect().Contains(p) && FIsActive) {
    TdxBarItemControl* control = ItemAtPos(p);
    if (control && !IsCustomizing() && control->AcceptsMouse()) {
      reachedItem = true;
      if (control->Enabled() && control == SelectedControl()) {
        // A control with a window gets its release too: the press went into the window.
        if (auto* window = dynamic_cast<TdxBarWinControl*>(control)) window->PassMouseMessage(WindowHandle(), Message);
        if (!self.Alive() || !OwnsItemControl(control)) return;
        control->ExecuteClick(true);
      } else if (!control->Enabled() && control != SelectedControl() && Kind() == bkBarControl) {
        TdxBarItemControl* selected = SelectedControl();
        if (!(dynamic_cast<TdxBarButtonControl*>(selected) && selected->IsDroppedDown())) HideAll();
      }
    }
  }
  if (captured && self.Alive()) HideAll();
  if (!reachedItem && self.Alive()) EndPressedModeWithoutClick();
}

void TCustomdxBarControl::EndPressedModeWithoutClick() {
  // A pressed mode left behind would keep the toolbar in menu mode after the
  // press went nowhere: the keys typed next would move its selection and
  // click its items, and the other bars would not hear the mouse. An open
  // drop-down keeps the mode: its menu goes on with the press.
  if (!FIsDowned || !FIsActive || Kind() != bkBarControl || IsCustomizing()) return;
  if (TdxBarItemControl* selected = SelectedControl(); selected && selected->IsDroppedDown()) return;
  FIsDowned = false;
  HideAll();
}

void TCustomdxBarControl::Paint() {
  if (IsDestroying()) return;
  PaintBar();
}

void TCustomdxBarControl::Resize() {
  TCustomControl::Resize();
  ResetBackgroundCache();
  // A popup bar takes the outline its look gives it.
  if (IsPopupWindow() && HandleAllocated()) {
    const TRect window = dxBarGetWindowRect(WindowHandle());
    GetPainter()->SetWindowRgn(WindowHandle(), TRect(0, 0, window.Width(), window.Height()), true);
  }
}

void TCustomdxBarControl::DrawPaintMessage(const std::function<void()>& ADraw) {
  TObjectWatch self(this);
  TcxCanvas* const canvas = FCanvas;
  const int saved = canvas ? canvas->SavedClipRegionCount() : 0;
  auto forgetUnrestored = [&] {
    if (!self.Alive() || FCanvas != canvas || !canvas) return;
    while (canvas->SavedClipRegionCount() > saved) canvas->DropClipRegion();
  };
  try {
    ADraw();
  } catch (const EOutOfResources&) {
    forgetUnrestored();
    return;
  } catch (...) {
    forgetUnrestored();
    throw;
  }
}

void TCustomdxBarControl::PaintBar() {
  FCanvas->SaveClipRegion();
  PaintItemControls();
  DrawBackgroundRect(FCanvas->Handle(), ClientRect(), true, clNone, GetToolbarBrush());
  FCanvas->RestoreClipRegion();
}

HDC TCustomdxBarControl::GetNonClientDC(HRGN) { return GetWindowDC(WindowHandle()); }

void TCustomdxBarControl::ReleaseNonClientDC(HDC DC) {
  if (DC) ReleaseDC(WindowHandle(), DC);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

bool TCustomdxBarControl::CanDrawItemControl(TdxBarItemControl* AControl) {
  if (IsDestroying() || !AControl) return false;
  TdxBarItemLink* link = AControl->ItemLink();
  if (!link || link->Control() != AControl) return false;
  if (link->Item() && !link->Item()->ActuallyVisible()) return false;
  return !FState.Contains(bsPaintItem) && !IsUpdateLocked() && FViewInfo && FViewInfo->IsItemControlVisible(AControl);
}

void TCustomdxBarControl::PaintItemControls() {
  if (!FViewInfo) return;
  TcxCanvas* canvas = cxCanvas();
  // Only the controls the update region touches are drawn and cut out of the
  // clip: one of thousands hovered costs one control, and the clip region
  // stays as small as what is painted.
  RECT box{};
  const bool clipped = GetClipBox(canvas->Handle(), &box) != ERROR;
  for (int i = 0; i < FViewInfo->ItemControlCount(); ++i) {
    TdxBarItemControlViewInfo* info = FViewInfo->ItemControlViewInfoAt(i);
    const TRect bounds = info->Bounds();
    if (clipped && (bounds.Right <= box.left || bounds.Left >= box.right || bounds.Bottom <= box.top ||
                    bounds.Top >= box.bottom))
      continue;
    TdxBarItemControl* control = info->Control();
    // A hovered button invalidates its own rectangle: the others stay as they are on screen.
    if (CanDrawItemControl(control) && canvas->RectVisible(bounds)) DrawItemControl(canvas, control);
    canvas->ExcludeClipRect(bounds);
  }
}

void TCustomdxBarControl::DrawItemControl(TcxCanvas* ACanvas, TdxBarItemControl* AControl) {
  TStateScope scope(FState, bsPaintItem);
  FBkBrush = GetToolbarBrush();
  DrawItemControlContent(AControl, ACanvas, AControl->ViewInfo()->Bounds());
}

void TCustomdxBarControl::DrawItemControlContent(TdxBarItemControl* AControl, TcxCanvas* ACanvas, const TRect& ARect) {
  ACanvas->SaveClipRegion();
  // The control's drawing may free it (its item freed by a drawing handler):
  // no design frame is drawn for what went.
  TObjectWatch controlAlive(AControl), canvasAlive(ACanvas);
  try {
    ACanvas->SetClipRegion(Make<TcxRegion>(AControl->ViewInfo()->Bounds()), roSet);
    AControl->Paint(ACanvas, ARect, GetPaintType());
  } catch (...) {
    if (canvasAlive) ACanvas->RestoreClipRegion();
    throw;
  }
  if (!canvasAlive) return;
  ACanvas->RestoreClipRegion();
  if (controlAlive) DrawDesignSelection(ACanvas, AControl, ARect);
}

void TCustomdxBarControl::DrawDesignSelection(TcxCanvas* ACanvas, TdxBarItemControl* AControl, const TRect& ARect) {
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  TdxBarManager* manager = BarManager();
  if (!designer || !manager || !IsCustomizing()) return;
  TdxBarItemLink* link = designer->DesignSelectedLink(manager);
  if (!link || link != AControl->ItemLink()) return;
  const HDC DC = ACanvas->Handle();
  // Asked about the link: the selection holds its command, but the link is
  // what the user selected last and what a customization popup acts on.
  dxBarDrawDesignSelectionFrame(DC, ARect, designer->NeedDefaultSelection(link));
}

void dxBarDrawDesignSelectionFrame(HDC DC, const TRect& R, bool ADefaultSelection) {
  if (ADefaultSelection)
    dxBarFrameRect(DC, R, GetSysColorBrush(COLOR_WINDOWTEXT), 2);
  else
    dxBarDoubleFocusRect(DC, R);
}

void TCustomdxBarControl::DrawBackgroundRect(HDC DC, const TRect& ARect, bool AInClientCoords, TColor AColor,
                                             HBRUSH ABrush) {
  // The painter takes the place on the DC and the same pixels in the window.
  TRect source = ARect;
  if (AInClientCoords) {
    const TPoint offset = GetClientOffset();
    source = TRect(source.Left + offset.X, source.Top + offset.Y, source.Right + offset.X, source.Bottom + offset.Y);
  }
  GetPainter()->BarDrawBackground(this, DC, ARect, source, ABrush, AColor);
}

void TCustomdxBarControl::DrawBackgroundInRegion(HDC DC, HRGN ARegion) {
  HRGN saved = nullptr;
  bool hadClip = false;
  dxBarSaveDCClip(DC, saved, hadClip);
  ExtSelectClipRgn(DC, ARegion, RGN_AND);
  const TRect window = dxBarGetWindowRect(WindowHandle());
  DrawBackgroundRect(DC, TRect(0, 0, window.Width(), window.Height()), false, dxBarEmptyBackgroundColor,
                     GetToolbarBrush());
  dxBarRestoreDCClip(DC, saved, hadClip);
}

void TCustomdxBarControl::RepaintItemControl(TdxBarItemControl* AControl) {
  if (!AControl || !HandleAllocated()) return;
  const TRect r = AControl->ItemBounds();
  // Asked every time but within one mouse move: a record of rectangles
  // invalidated and not yet painted that outlives the move goes stale when the
  // window is validated by another road than its own paint, and a button then
  // never shows its hot look again.
  if (!NoteMoveInvalidation(r)) return;
  RECT rect{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(WindowHandle(), &rect, FALSE);
}

// A docked bar continues its dock's background.
bool TCustomdxBarControl::HasBackgroundBitmap() { return FDockControl && FDockControl->HasBackgroundBitmap(); }

bool TCustomdxBarControl::HasCustomBackground() { return FDockControl && FDockControl->HasCustomBackground(); }

void TCustomdxBarControl::ResetBackgroundCache() {
  if (FBackgroundTempBitmap) FBackgroundTempBitmap->SetSize(0, 0);
}

void TCustomdxBarControl::UpdateDoubleBuffered() {
  TdxBarManager* manager = BarManager();
  SetDoubleBuffered(HasCustomBackground() || (manager && manager->OtherManagerCustomizing()) ||
                    GetPainter()->NeedsDoubleBuffering());
}

// ---------------------------------------------------------------------------
// Owner and shadow
// ---------------------------------------------------------------------------

bool TCustomdxBarControl::IsAdjacentToOwner() { return dxBarIsAdjacentToOwner(FOwnerBounds, BoundsRect()); }

TRect TCustomdxBarControl::CalcOwnerLinkRect(bool AInParent) {
  return dxBarCalcOwnerLinkRect(FOwnerBounds, BoundsRect(), AInParent);
}

// The shadow joins the owner the bar opened from where they touch and the
// look gives that owner a shadow too.
TRect TCustomdxBarControl::GetShadowOwnerBounds() {
  return IsAdjacentToOwner() && GetPainter()->BarLinkedOwnerHasShadow(this) ? FOwnerBounds : TRect();
}

void TCustomdxBarControl::BoundsChanged(UINT ASwpFlags) {
  ShadowFollowWindow(ASwpFlags);
  ResetBackgroundCache();
}

// ---------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------

void TCustomdxBarControl::AdjustHintPosition(TPoint& APos, int AHeight) {
  const int d = dxBarScaleToScreenDPI(20);
  TRect workArea;
  cxWorkAreaFromPoint(APos, workArea);
  if (APos.Y + d + AHeight > workArea.Bottom) {
    POINT top{0, 0};
    if (HandleAllocated()) ::ClientToScreen(WindowHandle(), &top);
    APos.Y = top.y - AHeight;
  } else {
    APos.Y += d;
  }
}

void TCustomdxBarControl::ActivateItemHint(bool AShow, const String& AHint, TObject* AHintObject) {
  if (TdxBarManager* manager = BarManager()) manager->ActivateHint(AShow, AHint, AHintObject);
}

TdxBarCustomHintViewInfo* TCustomdxBarControl::CreateHintViewInfo(const String& AHint, const String& AShortCut,
                                                                  TdxBarScreenTip* AScreenTip) {
  return dxBarCreateHintViewInfo(BarManager(), AHint, AShortCut, GetPainter(), AScreenTip);
}

TPoint TCustomdxBarControl::ShowHintWindow(const TRect& AItemRect, int AWindowHeight, const TPoint& ACursorPos) {
  return GetPainter()->CalcHintWindowRect(this, AItemRect, AWindowHeight, ACursorPos);
}

// ---------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------

bool TCustomdxBarControl::IsInActiveChain() {
  TCustomdxBarControl* active = ActiveBarControl();
  if (!active) return true;
  for (TCustomdxBarControl* bar = active; bar; bar = bar->SameKindParentBar())
    if (bar == this) return true;
  // A quick-customization popup that has the keyboard still lets its toolbar's
  // mark close it by a click, as when the mouse opened it.
  return active->IsQuickCustomizationControl() && active->ParentBar() == this;
}

bool TCustomdxBarControl::IsMouseInputBlocked(bool ACheckPosition) {
  if (IsCustomizing() || !IsWindowVisible()) return true;
  if (ACheckPosition) return FHasLastMousePos && MovePointerPos() == FLastMousePos;
  return !dxBarGetWindowRect(WindowHandle()).Contains(MoveCursorPos());
}

void TCustomdxBarControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope self(this);
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (!self.Alive()) return;
  const TPoint p(X, Y);
  TdxBarItemControl* control = ItemAtPos(p);
  if (!FHasLastMousePos && !IsCustomizing()) HotTrackAt(Shift, p, control);
  if (!self.Alive()) return;
  if (Shift.Contains(ssDouble) && control && control == SelectedControl() && control->AcceptsDoubleClick()) {
    TdxBarManager* manager = BarManager();
    if (manager && manager->Designing()) {
      if (IdxBarDesignController* designer = dxBarDesignControllerSlot()) designer->DesignerAction(control->Item());
    } else if (control->OpensSubItems()) {
      // The bar that shows the item's own links opens its mark.
      TdxBarItemLinks* links = control->Item() ? control->Item()->ItemLinks() : nullptr;
      IdxBarControl* bar = links ? links->BarControl() : nullptr;
      if (auto* barControl = bar ? dynamic_cast<TCustomdxBarControl*>(bar->BarControlObject()) : nullptr)
        if (barControl->HasMark()) barControl->ChangeMarkState(msPressed);
    } else {
      control->DefaultDoubleClickAction();
    }
    return;
  }
  switch (FCurrentMessage.Msg) {
    case WM_LBUTTONDBLCLK: FCurrentMessage.Msg = WM_LBUTTONDOWN; break;
    case WM_RBUTTONDBLCLK: FCurrentMessage.Msg = WM_RBUTTONDOWN; break;
    case WM_MBUTTONDBLCLK: FCurrentMessage.Msg = WM_MBUTTONDOWN; break;
    default: break;
  }
  ItemMouseDown(Button, Shift, p, control);
}

void TCustomdxBarControl::ItemMouseDown(TMouseButton AButton, TShiftState AShift, TPoint APoint,
                                        TdxBarItemControl* AControl) {
  if (IsCustomizing() && AControl && !AControl->AllowsCustomizing()) return;
  TcxObjectLinkScope self(this);
  if (AControl && !IsMouseInputBlocked(false)) AControl->HandleMouseDown(AButton, AShift, APoint.X, APoint.Y);
  if (!self.Alive()) return;
  TdxBarItemControl* designerSelected = DesignerSelectedItemControl();
  if (IsCustomizing()) SelectItemForCustomizing(AControl, AButton, AShift);
  if (!self.Alive()) return;
  if (AButton == mbLeft) {
    if (IsCustomizing())
      BeginItemDrag(APoint, designerSelected == DesignerSelectedItemControl());
    else
      PressItemControl(AControl);
  } else if (AButton == mbRight) {
    if (AControl != SelectedControl()) BarLostFocus();
    if (self.Alive() && OpensCustomizePopupOn(true)) ShowCustomizePopup(AControl);
  }
}

void TCustomdxBarControl::PressItemControl(TdxBarItemControl* AControl) {
  if (!AControl || !AControl->Enabled() || !AControl->AcceptsMouse()) return;
  TAliveScope alive{this, AControl};
  SetSelectedItemControl(AControl);
  if (!alive) return;
  if (TdxBarManager* manager = BarManager()) manager->HideHint();
  TdxBarItemControl* selected = SelectedControl();
  if (auto* button = dynamic_cast<TdxBarButtonLikeControl*>(selected)) button->ShowAnimation = true;
  if (selected && selected->HasWindow()) MakeItemVisible(selected);
  AControl->Press(true);
  if (alive && OwnsItemControl(AControl))
    if (auto* button = dynamic_cast<TdxBarButtonControl*>(SelectedControl())) button->ShowAnimation = false;
}

void TCustomdxBarControl::MouseMove(TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope self(this);
  TCustomControl::MouseMove(Shift, X, Y);
  if (!self.Alive() || IsDestroying()) return;
  const TPoint p(X, Y);
  if (FDragDown) {
    // The system's drag rectangle, centred on the press.
    const int cx = GetSystemMetrics(SM_CXDRAG), cy = GetSystemMetrics(SM_CYDRAG);
    const TPoint topLeft(FDragPoint.X - cx / 2, FDragPoint.Y - cy / 2);
    const TRect drag(topLeft.X, topLeft.Y, topLeft.X + cx, topLeft.Y + cy);
    if (!drag.Contains(p)) {
      FDragDown = false;
      TdxBarManager* manager = BarManager();
      TdxBarItem* item = manager ? manager->DraggedItem() : nullptr;
      TdxBarItemLink* link = manager ? manager->DraggedItemLink() : nullptr;
      if (GetCapture() == WindowHandle()) ReleaseCapture();
      if (auto* dragged = link ? dynamic_cast<TdxBarItemControl*>(link->Control()) : nullptr; dragged && dragged->IsActive())
        dragged->BecomeInactive(true);
      // The drag's loop may free the form: the bar and the manager with it.
      if (manager && CallUserCode({this, manager}, [&] { manager->RunItemDrag(item, link); })) {
        manager->SetDraggingItem(nullptr);
        manager->SetDraggingItemLink(nullptr);
      }
    }
    return;
  }
  // A move read after the cursor left the window (it was queued while the
  // cursor was still here) makes nothing hot: no watch would take the hot
  // state away again. Without a window holding the mouse, moves come only to
  // the window under the cursor, so such a move is an old one.
  // The window holding the mouse is asked last: a round trip, needed only when the pointer
  // is outside.
  if (HandleAllocated() && !dxBarGetWindowRect(WindowHandle()).Contains(MoveCursorPos()) && !GetCapture()) return;
  TdxBarItemControl* control = ItemAtPos(p);
  // Whatever becomes hot is watched, so that leaving takes it away: also when
  // a position is remembered from a move that came without a watch.
  // Becoming hot draws the control (its fade's pictures), and the item's
  // drawing handlers may free it.
  TObjectWatch controlAlive(control);
  if ((!FHasLastMousePos || !IsMouseTracking()) && !IsMouseInputBlocked(false)) HotTrackAt(Shift, p, control);
  if (!controlAlive) control = nullptr;
  if (self.Alive()) ItemMouseMove(Shift, p, control);
}

void TCustomdxBarControl::BarMouseMove(TShiftState, int, int) {
  // The position that later moves compare with: a move to the very same
  // place (a window appearing under the cursor) does not hot-track. It is
  // the place this move went to; the cursor may be elsewhere by now, and
  // recording that would make the move that takes it there look like no
  // move at all.
  if (IsMouseInputBlocked(true)) {
    if (IsMouseInputBlocked(false)) MouseLeaveHandler();
    return;
  }
  FLastMousePos = MovePointerPos();
  FHasLastMousePos = true;
}

void TCustomdxBarControl::StartMouseTracking() {
  // The manager watches the whole window: the frame of a floating bar takes the mouse too.
  if (TdxBarManager* manager = BarManager(); manager && HandleAllocated()) manager->StartMouseTracking(this);
}

// The area the mouse watch checks, in client coordinates, where the window is now.
TRect TCustomdxBarControl::WindowAreaInClient() {
  const TPoint offset = GetClientOffset();
  RECT window{};
  GetWindowRect(WindowHandle(), &window);
  return TRect(-offset.X, -offset.Y, window.right - window.left - offset.X, window.bottom - window.top - offset.Y);
}

bool TCustomdxBarControl::ContainsClientPoint(const TPoint& P) { return WindowAreaInClient().Contains(P); }

void TCustomdxBarControl::StopMouseTracking() {
  if (TdxBarManager* manager = BarManager()) manager->ReleaseMouseTracking(this);
  cxStopMouseTracking(this);
}

bool TCustomdxBarControl::IsMouseTracking() {
  TdxBarManager* manager = BarManager();
  return manager && manager->IsMouseTrackingControl(this);
}

// The watch ended: the mouse left the window, or another bar of the manager
// is watched now.
void TCustomdxBarControl::TrackedMouseLeft() {
  FHasLastMousePos = false;
  if (KeepsHotStateOnLeave()) return;
  StopMouseTracking();
  BarMouseLeave();
}

void TCustomdxBarControl::MouseLeaveHandler() {
  FHasLastMousePos = false;
  if (!IsMouseTracking() || KeepsHotStateOnLeave()) return;
  StopMouseTracking();
  BarMouseLeave();
}

void TCustomdxBarControl::HotTrackAt(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) {
  TcxObjectLinkScope self(this);
  StartMouseTracking();
  TrackLink(dxBarControlLinkOrNil(AControl), AShift, APoint);
  if (self.Alive()) SetViewState(dxbvsHot);
}

// A control tracking the pointer may ask for its hint at once (the hint shows
// already), and the hint's handler may free the links, this bar or the form.
void TCustomdxBarControl::TrackLink(TdxBarItemLink* ALink, TShiftState AShift, TPoint APoint) {
  TcxObjectLinkScope self(this), linkAlive(ALink);
  if (ALink != FPrevTrackedLink) {
    if (FPrevTrackedLink)
      if (auto* old = dynamic_cast<TdxBarItemControl*>(FPrevTrackedLink->Control())) {
        old->HandleMouseLeave();
        if (!self.Alive()) return;
      }
    FPrevTrackedLink = linkAlive.Alive() ? ALink : nullptr;
    if (FPrevTrackedLink)
      if (auto* control = dynamic_cast<TdxBarItemControl*>(FPrevTrackedLink->Control())) {
        control->HandleMouseEnter(AShift, APoint.X, APoint.Y);
        if (!self.Alive()) return;
      }
  }
  if (FPrevTrackedLink)
    if (auto* control = dynamic_cast<TdxBarItemControl*>(FPrevTrackedLink->Control()))
      control->HandleMouseMove(AShift, APoint.X, APoint.Y);
}

void TCustomdxBarControl::SetViewState(TdxBarViewState AValue) {
  if (IsCustomizing() || FViewState == AValue) return;
  const TdxBarViewState old = FViewState;
  FViewState = AValue;
  ViewStateChanged(old);
}

void TCustomdxBarControl::ItemMouseMove(TShiftState AShift, TPoint APoint, TdxBarItemControl* AControl) {
  if (IsMouseInputBlocked(true)) return;
  TcxObjectLinkScope self(this), controlAlive(AControl);
  TrackLink(dxBarControlLinkOrNil(AControl), AShift, APoint);
  if (!self.Alive()) return;
  if (!controlAlive.Alive()) AControl = nullptr;
  TdxBarManager* manager = BarManager();
  // A focused window of an item keeps the selection while the mouse moves.
  if (manager && dxBarIsFocusedWinControl(manager->SelectedItem())) return;
  if (AControl && !AControl->IsMouseSelectable()) AControl = nullptr;
  if ((Kind() != bkBarControl || !FIsActive || AControl) && !FClickedControl && (AControl || !FChildBar))
    SelectItemControlNavigated(AControl);
}

void TCustomdxBarControl::BarMouseLeave() {
  SetViewState(dxbvsNormal);
  TcxObjectLinkScope self(this);
  TrackLink(nullptr, TShiftState(), TPoint());
  if (!self.Alive()) return;
  if (FMarkState == msSelected) ChangeMarkState(msNone);
  TdxBarItemControl* selected = SelectedControl();
  if (!FClickedControl && selected && !selected->IsDroppedDown() && !IsCustomizing()) SelectItemControlNavigated(nullptr);
}

void TCustomdxBarControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope self(this);
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (!self.Alive()) return;
  const TPoint p(X, Y);
  const TRect client = ClientRect();
  const TPoint inside(std::clamp(X, client.Left, std::max(client.Left, client.Right - 1)),
                      std::clamp(Y, client.Top, std::max(client.Top, client.Bottom - 1)));
  ItemMouseUp(Button, Shift, inside, ItemAtPos(p));
}

void TCustomdxBarControl::ItemMouseUp(TMouseButton AButton, TShiftState AShift, TPoint APoint,
                                      TdxBarItemControl* AControl) {
  TcxObjectLinkScope self(this);
  if (AControl && !IsMouseInputBlocked(false)) AControl->HandleMouseUp(AButton, AShift, APoint.X, APoint.Y);
  if (self.Alive() && AButton == mbRight && OpensCustomizePopupOn(false)) ShowCustomizePopup(AControl);
}

// ---------------------------------------------------------------------------
// Customizing
// ---------------------------------------------------------------------------

TdxBarItemControl* TCustomdxBarControl::DesignerSelectedItemControl() {
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  TdxBarManager* manager = BarManager();
  TdxBarItemLink* link = designer && manager ? designer->DesignSelectedLink(manager) : nullptr;
  auto* control = link ? dynamic_cast<TdxBarItemControl*>(link->Control()) : nullptr;
  return OwnsItemControl(control) ? control : nullptr;
}

bool TCustomdxBarControl::OpensCustomizePopupOn(bool APressed) {
  const bool onPress =
      (!BehaviorOptions().Contains(bboItemCustomizePopup) && !IsInternalPopup()) || IsCustomizing();
  return APressed ? onPress : BehaviorOptions().Contains(bboItemCustomizePopup) && !onPress;
}

void TCustomdxBarControl::ShowCustomizePopup(TdxBarItemControl*) {
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  if (!designer) return;
  TdxBarItemControl* selected = DesignerSelectedItemControl();
  TdxBarManager* manager = BarManager();
  if (selected)
    designer->ShowCustomizePopup(this, selected->ItemLink());
  else if (manager && manager->Designing())
    designer->ShowCustomizePopup(this, nullptr);
}

void TCustomdxBarControl::SelectItemForCustomizing(TdxBarItemControl* AControl, TMouseButton AButton,
                                                   TShiftState AShift) {
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  TdxBarManager* manager = BarManager();
  // What the designer selects: the link the control shows, or, for a press
  // on the bar itself, the object the bar stands for.
  TPersistent* item = nullptr;
  if (AControl) {
    TcxObjectLinkScope self(this);
    BarGetFocus(AControl);
    if (!self.Alive()) return;
    item = AControl->ItemLink();
    if (AButton == mbLeft) {
      if (!FViewInfo || FViewInfo->ItemControlCount() == 0) return;
      if (AControl->AllowsCustomizing() && AControl == SelectedControl()) {
        if (AControl->IsActive())
          AControl->BecomeInactive(true);
        else
          AControl->BecomeActive(true, true);
        if (manager) manager->SetSelectedItem(AControl);
      }
      SelectItemControlNavigated(AControl);
    } else if (AButton == mbRight) {
      TdxBarItemControl* selected = SelectedControl();
      if (selected && selected->IsActive()) selected->BecomeInactive(true);
      if (manager && AControl == selected) manager->SetSelectedItem(AControl);
      SetSelectedItemControl(AControl);
    }
    if (!self.Alive()) return;
  } else {
    item = GetOwnerObject();
  }
  if (!designer || !item) return;
  const bool selectable = dxBarIsSelectableOnly(item);
  // A right press keeps a plain selection and adds to it; Shift takes a
  // selectable object out; anything else selects it alone.
  TdxBarSelectionOperation operation = soExclusive;
  if (AButton == mbRight)
    operation = selectable && manager && !designer->IsSelectionComplex(manager) ? soAdd : soExclusive;
  else if (AShift.Contains(ssShift) && !AShift.Contains(ssCtrl))
    operation = selectable ? soExclude : soAdd;
  designer->SelectItem(item, static_cast<int>(operation));
}

void TCustomdxBarControl::BeginItemDrag(TPoint APoint, bool) {
  TdxBarItemControl* selected = DesignerSelectedItemControl();
  TdxBarManager* manager = BarManager();
  if (!selected || !selected->AllowsCustomizing() || !manager) return;
  FDragPoint = APoint;
  manager->SetDraggingItem(selected->Item());
  manager->SetDraggingItemLink(selected->ItemLink());
  FDragDown = true;
  SetCapture(WindowHandle());
}

// ---------------------------------------------------------------------------
// Selection and activity
// ---------------------------------------------------------------------------

TdxBarItemControl* TCustomdxBarControl::SelectedControl() const {
  return FSelectedLink ? dynamic_cast<TdxBarItemControl*>(FSelectedLink->Control()) : nullptr;
}

namespace {

// While the selection moves from one control to another, a window control
// that loses the focus on the way must not hand it back to the window it
// came from: the manager's focus-change lock is held for the move.
class TdxBarFocusChangeLock {
 public:
  TdxBarFocusChangeLock(TdxBarManager* AManager, bool ALock) : FManager(ALock ? AManager : nullptr), FAlive(FManager) {
    if (FManager) FManager->LockChangingFocusedItemControl();
  }
  ~TdxBarFocusChangeLock() {
    if (FManager && FAlive.Alive()) FManager->UnlockChangingFocusedItemControl();
  }
  TdxBarFocusChangeLock(const TdxBarFocusChangeLock&) = delete;
  TdxBarFocusChangeLock& operator=(const TdxBarFocusChangeLock&) = delete;

 private:
  TdxBarManager* FManager;
  TcxObjectLinkScope FAlive;
};

// A customizing drag over a control that drops something down opens it only
// when what drops down could take the dragged item.
bool dxBarDropDownAcceptsDrag(TdxBarManager* AManager, TdxBarItemControl* AControl) {
  if (!AManager || !AManager->IsDragging() || !AControl->HasDropDown()) return true;
  auto* owner = dynamic_cast<IdxBarLinksOwner*>(AControl->Item());
  if (!owner) return true;
  String error;
  return owner->CanContainItem(AManager->DragInfo()->DraggingItem(), error);
}

// The keyboard navigation controller holds its selection on this bar.
bool dxBarNavigationOwnsBar(TCustomdxBarControl* ABar) {
  IdxBarNavigation* navigation = dxBarNavigation();
  if (!navigation || !navigation->IsNavigationMode()) return false;
  IdxBarAccessibilityHelper* selected = navigation->SelectedObject();
  IdxBarAccessibilityHelper* own = ABar->AccessibilityHelper();
  return selected && own && selected->BarLevelObject() == own->GetBarHelper();
}

// The control to select once the old one was left. Leaving it runs its item's
// OnExit, which may free that item: the bar then makes its item controls anew,
// and the control asked for may be gone with them. Its link, when still there,
// shows the item with its new control; with the link gone too nothing is left
// to select.
class TdxBarSelectionTarget {
 public:
  explicit TdxBarSelectionTarget(TdxBarItemControl* AControl)
      : FControl(AControl), FLink(dxBarControlLinkOrNil(AControl)), FControlAlive(AControl), FLinkAlive(FLink) {}
  TdxBarItemControl* Current(TCustomdxBarControl* ABar) {
    if (!FControl || FControlAlive.Alive()) return FControl;
    if (!FLinkAlive.Alive()) return nullptr;
    auto* control = dynamic_cast<TdxBarItemControl*>(FLink->Control());
    return ABar->OwnsItemControl(control) ? control : nullptr;
  }

 private:
  TdxBarItemControl* FControl;
  TdxBarItemLink* FLink;
  TObjectWatch FControlAlive, FLinkAlive;
};

}  // namespace

void TCustomdxBarControl::SetSelectedItemControl(TdxBarItemControl* AControl) {
  if (!HandleAllocated() || IsDestroying()) return;
  TdxBarItemControl* old = SelectedControl();
  if (old == AControl) return;
  TcxObjectLinkScope self(this);
  TdxBarSelectionTarget target(AControl);
  {
    TdxBarFocusChangeLock lock(BarManager(), old && AControl);
    if (old && old->IsActive()) old->BecomeInactive(true);
    if (!self.Alive()) return;
    if (AControl) {
      AControl = target.Current(this);
      if (!AControl || AControl == SelectedControl()) return;
    }
    // A sub-menu opened from the keyboard shows at once.
    if (auto* subItem = dynamic_cast<TdxBarSubItemControl*>(AControl)) subItem->ShowAnimation = false;
    if (AControl) AControl->SetSelectedByMouse(false);
    ChangeSelectedItemControl(AControl);
  }
  if (self.Alive() && AControl) NotifyItemControlFocused(AControl);
}

void TCustomdxBarControl::SelectItemControlNavigated(TdxBarItemControl* AControl) {
  if (!HandleAllocated() || IsDestroying()) return;
  // A bar that asks so keeps what the keyboard selected under a moving mouse.
  if (BehaviorOptions().Contains(bboMouseCantUnselectNavigationItem) && dxBarNavigationOwnsBar(this)) return;
  TdxBarItemControl* old = SelectedControl();
  if (old == AControl) return;
  if (dxBarIsFocusedWinControl(old)) return;
  TcxObjectLinkScope self(this);
  TdxBarSelectionTarget target(AControl);
  {
    TdxBarFocusChangeLock lock(BarManager(), old && AControl);
    if (old && old->IsActive()) old->BecomeInactive(false);
    if (!self.Alive()) return;
    if (AControl) {
      AControl = target.Current(this);
      if (!AControl || AControl == SelectedControl()) return;
    }
    if (AControl) AControl->SetSelectedByMouse(true);
    ChangeSelectedItemControl(AControl);
  }
  if (!self.Alive()) return;
  TdxBarItemControl* selected = SelectedControl();
  if (selected && dxBarDropDownAcceptsDrag(BarManager(), selected)) {
    if (auto* button = dynamic_cast<TdxBarButtonLikeControl*>(selected)) button->ShowAnimation = true;
    selected->BecomeActive(false, true);
  }
}

void TCustomdxBarControl::ChangeSelectedItemControl(TdxBarItemControl* AValue) {
  TdxBarItemControl* old = SelectedControl();
  if (old == AValue) return;
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  if (designer && AValue) {
    TdxBarControl* quick = designer->QuickControl();
    if (quick && !quick->IsActive() && quick != this) designer->StartQuickControlHidingTimer();
  }
  FSelectedLink = dxBarControlLinkOrNil(AValue);
  if (BehaviorOptions().Contains(bboMouseCantUnselectNavigationItem)) FIsDowned = false;
  TcxObjectLinkScope self(this);
  TdxBarManager* manager = BarManager();
  if (manager) {
    if (IsCustomizing()) {
      manager->SetSelectedItem(AValue);
      if (!self.Alive()) return;
    } else {
      manager->StoreSelectedItem(AValue);
    }
  }
  if (old) RepaintItemControl(old);
  if (AValue) RepaintItemControl(AValue);
  if (!AValue) SetCursor(crDefault);
  if (manager && (AValue || Kind() == bkSubMenu || FMarkState == msNone)) {
    manager->ActivateHint(true, String(), AValue);
    if (!self.Alive()) return;
  }
  const bool showHint = AValue && (AValue->Enabled() || (manager && manager->ShowHintForDisabledItems()));
  SetHint(showHint ? AValue->ShortHint() : String());
}

void TCustomdxBarControl::SetIsActive(bool AValue) {
  if (TdxBarManager* manager = BarManager()) manager->HideHint();
  if ((AValue != FIsActive && IsInputContextActive()) || (IsCustomizing() && !AValue)) ApplyIsActive(AValue);
}

bool TCustomdxBarControl::IsEnabledWindow() { return HandleAllocated() && IsWindowEnabled(WindowHandle()); }

bool TCustomdxBarControl::IsInputContextActive() {
  return (Application && Application->Active()) || IsEnabledWindow() || IsCustomizing();
}

void TCustomdxBarControl::ApplyIsActive(bool AValue) {
  TCustomdxBarControl*& active = ActiveBarControl();
  if (AValue) {
    if (!active) CustomizingAtActivation() = IsCustomizing();
    if (active != this) {
      FPrevActiveBarControl.Reset(active);
      active = this;
    }
    FIsActive = true;
    // The actions' update handlers decide what the keyboard may reach.
    if (!IsCustomizing() && FItemLinks) FItemLinks->UpdateActionLinks();
    return;
  }
  FIsActive = false;
  TcxObjectLinkScope self(this);
  if (IsCustomizing())
    FSelectedLink = nullptr;
  else
    SetSelectedItemControl(nullptr);
  if (!self.Alive()) return;
  if (active == this) active = static_cast<TCustomdxBarControl*>(FPrevActiveBarControl.Get());
  if (active && (!dxBarIsLiveControl(active) || !active->FIsActive)) active = nullptr;
  FPrevActiveBarControl.Reset(nullptr);
}

bool TCustomdxBarControl::IsFocused() {
  TdxBarManager* manager = BarManager();
  return manager && manager->FocusedBarControl() == static_cast<IdxBarControl*>(this);
}

void TCustomdxBarControl::EnterBarFocus(TdxBarItemControl* AControl) {
  TcxObjectLinkScope self(this);
  SetSelectedItemControl(AControl);
  if (self.Alive()) SetIsActive(true);
}

void TCustomdxBarControl::LeaveBarFocus() {
  TcxObjectLinkScope self(this);
  SetSelectedItemControl(nullptr);
  if (self.Alive()) SetIsActive(false);
}

void TCustomdxBarControl::BarLostFocus() {
  if (IsFocused()) LeaveBarFocus();
}

void TCustomdxBarControl::ReturnFocus() {
  TdxBarManager* manager = BarManager();
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  TCustomForm* form = designer ? designer->CustomizationForm() : nullptr;
  if (IsCustomizing() && form) {
    // The form takes the focus; the bar stays above it meanwhile.
    SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (form->HandleAllocated()) ::SetFocus(form->WindowHandle());
    SetWindowPos(WindowHandle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return;
  }
  TWinControl* owner = manager ? manager->OwnerControl() : nullptr;
  if (!owner || !owner->HandleAllocated()) return;
  if (::IsWindowVisible(owner->WindowHandle()))
    ::SetFocus(owner->WindowHandle());
  else if (HWND next = GetWindow(owner->WindowHandle(), GW_HWNDNEXT))
    ::SetFocus(next);
}

void TCustomdxBarControl::WinControlEditingDone(TdxBarItemControl* AControl) {
  if (BehaviorOptions().Contains(bboAllowSelectWindowItemsWithoutFocusing)) {
    ChangeSelectedItemControl(nullptr);
    if (dxBarIsLiveControl(this)) ChangeSelectedItemControl(AControl);
  } else {
    CloseByEscape();
  }
}

bool TCustomdxBarControl::ShouldHideOnFocusChange(TdxBarManager* AManager, HWND AWnd) {
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  TCustomForm* form = designer ? designer->CustomizationForm() : nullptr;
  if (IsCustomizing() && form) return !HandleAllocated() || AWnd != WindowHandle();
  TdxBarItemControl* selected = SelectedControl();
  return !selected || selected->CanLeaveFor(AManager);
}

bool TCustomdxBarControl::ChainAllowsHiding() {
  for (TCustomdxBarControl* bar = this; bar; bar = bar->FChildBar)
    if (TdxBarItemControl* selected = bar->SelectedControl(); selected && !selected->CanLeave()) return false;
  return true;
}

bool TCustomdxBarControl::IsAncestorOf(TCustomdxBarControl* AControl) {
  for (TCustomdxBarControl* bar = AControl ? AControl->FParentBar : nullptr; bar; bar = bar->FParentBar)
    if (bar == this) return true;
  return false;
}

bool TCustomdxBarControl::OwnsWindow(HWND AWnd) {
  if (!AWnd || !HandleAllocated()) return false;
  if (IsChild(WindowHandle(), AWnd)) return true;
  TdxBarItemControl* selected = SelectedControl();
  return selected && selected->OwnsWindow(AWnd);
}

void TCustomdxBarControl::ShowWithoutActivation() {
  ShowWindow(WindowHandle(), SW_SHOWNOACTIVATE);
  if (TdxBarItemControl* selected = SelectedControl()) selected->ShowOwnedWindows(true);
}

void TCustomdxBarControl::Hide() { SetVisible(false); }

bool TCustomdxBarControl::IsCursorOverWindow() {
  const TPoint cursor = dxBarGetCursorPos();
  return HandleAllocated() && WindowFromPoint(POINT{cursor.X, cursor.Y}) == WindowHandle();
}

bool TCustomdxBarControl::IsPointInside(const TPoint& AScreenPoint) {
  return HandleAllocated() && dxBarGetWindowRect(WindowHandle()).Contains(AScreenPoint);
}

void TCustomdxBarControl::HideAll() {
  if (FState.Contains(bsHideAll)) return;
  FState.Include(bsHideAll);
  TcxObjectLinkScope self(this);
  HideChain();
  if (self.Alive()) FState.Exclude(bsHideAll);
}

void TCustomdxBarControl::HideChain() {
  TcxObjectLinkScope self(this);
  SetIsActive(false);
  if (self.Alive() && FParentBar && !FClosedByEscape) FParentBar->HideAll();
}

void TCustomdxBarControl::CloseByEscape() {
  FClosedByEscape = true;
  HideAll();
}

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

TdxBarItemLink* TCustomdxBarControl::FindLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter) {
  if (!FItemLinks) return nullptr;
  AShift.Exclude(ssAlt);
  return FItemLinks->FindLinkByAccel(AKey, AShift, AAfter);
}

TdxBarItemLink* TCustomdxBarControl::FindEnabledLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter,
                                                            bool& AShared) {
  AShared = false;
  TdxBarItemLink* link = FindLinkByAccel(AKey, AShift, AAfter);
  if (!link) return nullptr;
  TdxBarItemLink* other = FindLinkByAccel(AKey, AShift, link);
  AShared = other && other != link;
  if (!link->Item() || !link->Item()->Enabled()) return nullptr;
  return link;
}

void TCustomdxBarControl::ActivateItemByAccel(TdxBarItemControl* AControl, bool AShared) {
  TcxObjectLinkScope self(this);
  SetSelectedItemControl(AControl);
  if (self.Alive() && !AShared && HandleAllocated()) SendMessageW(WindowHandle(), WM_KEYDOWN, VK_RETURN, 0);
}

TCustomdxBarControl* TCustomdxBarControl::FindNextToolbar(bool AForward) {
  TCustomdxBarControl* root = this;
  while (root->FParentBar) root = root->FParentBar;
  auto* rootBar = dynamic_cast<TCustomdxBarControl*>(root);
  TdxBarManager* manager = rootBar ? rootBar->BarManager() : nullptr;
  TdxBarManagerList* managers = dxBarManagerList();
  if (!manager || !manager->Bars() || root->Kind() != bkBarControl) return nullptr;
  auto barIndexOf = [](TdxBarManager* AManager, TCustomdxBarControl* AControl) {
    for (int i = 0; i < AManager->Bars()->Count(); ++i) {
      IdxBarControl* control = AManager->Bars()->Items(i)->Control();
      if (control && control->BarControlObject() == AControl) return i;
    }
    return -1;
  };
  int index = barIndexOf(manager, root);
  if (index < 0) return nullptr;
  TdxBarManager* current = manager;
  const int step = AForward ? 1 : -1;
  // Every bar of every active manager once at most.
  int guard = 0;
  for (int m = 0; managers && m < managers->Count(); ++m) guard += managers->ManagerAt(m)->Bars()->Count() + 1;
  if (guard == 0) guard = manager->Bars()->Count() + 1;
  while (guard-- > 0) {
    index += step;
    if (index < 0 || index >= current->Bars()->Count()) {
      TdxBarManager* next = managers ? managers->NextActive(current, AForward) : current;
      // Skip managers without bars.
      for (int tries = 0; next && next->Bars()->Count() == 0 && managers && tries < managers->Count(); ++tries)
        next = managers->NextActive(next, AForward);
      if (!next || next->Bars()->Count() == 0) return nullptr;
      current = next;
      index = AForward ? 0 : current->Bars()->Count() - 1;
    }
    TdxBar* bar = current->Bars()->Items(index);
    IdxBarControl* control = bar->Control();
    auto* barControl = control ? dynamic_cast<TCustomdxBarControl*>(control->BarControlObject()) : nullptr;
    if (barControl == root) return nullptr;
    if (barControl && barControl->HandleAllocated() && barControl->ItemLinks() &&
        barControl->ItemLinks()->FirstSelectableLink())
      return barControl;
  }
  return nullptr;
}

void TCustomdxBarControl::FocusNextToolbar(bool AForward) {
  TCustomdxBarControl* next = FindNextToolbar(AForward);
  if (!next) return;
  TCustomdxBarControl* root = this;
  while (root->FParentBar) root = root->FParentBar;
  TcxObjectLinkScope link(next);
  root->BarLostFocus();
  if (!link.Alive()) return;
  TdxBarItemLink* first = next->ItemLinks()->FirstSelectableLink();
  next->BarGetFocus(first ? dynamic_cast<TdxBarItemControl*>(first->Control()) : nullptr);
}

bool TCustomdxBarControl::EditColorMessage(TMessage& Message) {
  const HWND wnd = reinterpret_cast<HWND>(Message.LParam);
  if (!wnd || !FItemLinks) return false;
  for (int i = 0; i < FItemLinks->Count(); ++i) {
    auto* edit = dynamic_cast<TdxBarEditControl*>(FItemLinks->Items(i)->Control());
    if (!edit || edit->Handle() != wnd) continue;
    Message.Result = reinterpret_cast<LRESULT>(edit->EditColors(reinterpret_cast<HDC>(Message.WParam)));
    // On glass the window's own paint leaves the glass black: it repaints
    // through a buffer once the colours are known.
    if (IsOnGlass() && !edit->InnerControlBufferedPaint()) {
      edit->SetInnerControlBufferedPaint(true);
      PostMessageW(wnd, DXM_BAR_BUFFEREDEDITPAINT, 0, 0);
    }
    return true;
  }
  return false;
}

namespace {

// A key the key tips do not take takes them down and goes on: the
// selection it moves or the item it clicks stays.
void dxBarControlsLeaveKeyTips() {
  IdxBarNavigation* navigation = dxBarNavigation();
  if (!navigation || !(navigation->IsKeyTipsWaiting() || navigation->KeyTipsHandlingMode())) return;
  navigation->EndKeyTipsWaiting(false);
  navigation->SetKeyTipsShowingState(nullptr, String());
}

}  // namespace

void TCustomdxBarControl::KeyDownMessage(TMessage& Message) {
  TcxObjectLinkScope self(this);
  TCustomControl::WndProc(Message);
  if (!self.Alive() || !ActiveBarControl()) return;
  auto& key = reinterpret_cast<TWMKey&>(Message);
  Word code = key.CharCode;
  if (IsRealVertical()) {
    switch (code) {
      case VK_LEFT: code = VK_UP; break;
      case VK_UP: code = VK_LEFT; break;
      case VK_RIGHT: code = VK_DOWN; break;
      case VK_DOWN: code = VK_RIGHT; break;
      default: break;
    }
    key.CharCode = code;
  }
  const TShiftState held = KeyboardStateToShiftState();
  const bool shift = held.Contains(ssShift);
  const bool ctrl = held.Contains(ssCtrl);
  enum { kNone, kPrev, kNext, kCtrlTab } step = kNone;
  if (Kind() == bkSubMenu) {
    if (code == VK_LEFT || code == VK_RIGHT) code = 0;
    if (code == VK_UP) step = kPrev;
    if (code == VK_DOWN) step = kNext;
  } else {
    if (code == VK_LEFT) step = kPrev;
    if (code == VK_RIGHT) step = kNext;
  }
  if (code == VK_TAB) step = ctrl ? kCtrlTab : (shift ? kPrev : kNext);
  if (step == kCtrlTab) {
    FocusNextToolbar(!shift);
    return;
  }
  TdxBarItemLink* target = nullptr;
  if (FItemLinks) {
    if (code == VK_END) target = FItemLinks->LastSelectableLink();
    if (code == VK_HOME) target = FItemLinks->FirstSelectableLink();
    // Nothing selected: Up in a menu starts from the end, as in the system's menus.
    if (step == kPrev)
      target = FSelectedLink         ? FItemLinks->PrevSelectableLink(FSelectedLink)
               : Kind() == bkSubMenu ? FItemLinks->LastSelectableLink()
                                     : FItemLinks->FirstSelectableLink();
    if (step == kNext)
      target = FSelectedLink ? FItemLinks->NextSelectableLink(FSelectedLink) : FItemLinks->FirstSelectableLink();
  }
  if (target) {
    auto* control = dynamic_cast<TdxBarItemControl*>(target->Control());
    dxBarControlsLeaveKeyTips();
    SetSelectedItemControl(control);
    // Tabbing onto an item with a window of its own goes into the window.
    if (self.Alive() && code == VK_TAB && control && control == SelectedControl() && control->HasWindow())
      control->PressAndClick(false);
    return;
  }
  TdxBarManager* manager = BarManager();
  if (code == VK_MENU || (code == VK_F10 && manager && manager->UseF10ForMenu())) {
    key.CharCode = 0;
    // The menu key again ends keyboard handling, the key tips it brought up with it.
    if (IdxBarNavigation* navigation = dxBarNavigation();
        navigation && (navigation->IsKeyTipsWaiting() || navigation->KeyTipsHandlingMode()))
      navigation->StopKeyboardHandling();
    if (!self.Alive()) return;
    HideAll();
    return;
  }
  TShiftState state;
  if (shift) state.Include(ssShift);
  if (ctrl) state.Include(ssCtrl);
  if (code != 0 && dxBarIsKeyTipChar(code)) {
    bool shared = false;
    if (TdxBarItemLink* link = FindEnabledLinkByAccel(code, state, FSelectedLink, shared)) {
      if (auto* control = dynamic_cast<TdxBarItemControl*>(link->Control())) ActivateItemByAccel(control, shared);
      return;
    }
  }
  if (!self.Alive() || !ActiveBarControl()) return;
  // Left and Right move no selection in a menu, but the selected control
  // still takes Right to open its sub-menu or drop-down.
  Word passed = code == 0 && Kind() == bkSubMenu ? key.CharCode : code;
  if (PassKeyToSelectedItem(passed, state)) {
    key.CharCode = passed;
    return;
  }
  HandleBarKey(key);
}

bool TCustomdxBarControl::PassKeyToSelectedItem(Word& AKey, TShiftState AShift) {
  TdxBarItemControl* selected = SelectedControl();
  if (!selected || !selected->Enabled() || !selected->IsAcceleratorChar(AKey)) return false;
  // A key the item takes (Enter opening a sub item's menu) is no key tip:
  // the tips of this level would stay over the open menu and eat its letters.
  dxBarControlsLeaveKeyTips();
  if (!dxBarIsLiveControl(this) || SelectedControl() != selected) return true;
  selected->HandleKeyDown(AKey, AShift);
  return true;
}

void TCustomdxBarControl::HandleBarKey(TWMKey& Message) {
  if (Message.CharCode == VK_RETURN) ClickSelectedByKeyboard();
}

void TCustomdxBarControl::ClickSelectedByKeyboard() {
  // Enter leaves the key tips but clicks the item the menu key selected.
  dxBarControlsLeaveKeyTips();
  if (!dxBarIsLiveControl(this)) return;
  if (TdxBarItemControl* selected = SelectedControl()) selected->PressAndClick(false);
}
