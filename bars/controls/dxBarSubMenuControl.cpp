// The menu window: its making, showing, closing and painting, and its
// answers to the bar window base.
#include "bars/controls/dxBarSubMenuControl.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarMenuAnimation.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/model/dxBarDrawing.h"
#include "bars/model/dxBarHooks.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxCore.h"
#include "foundation/dxOffice11.h"
#include "platform/core/Exceptions.h"
#include "platform/gui/GdiAccounting.h"

#include <algorithm>
#include <random>
#include <utility>

IMPLEMENT_CLASS(TdxBarSubMenuControlViewInfo, TCustomdxBarControlViewInfo,
                (ConstructWith<TdxBarSubMenuControlViewInfo, TCustomdxBarControl>))
IMPLEMENT_CLASS(TdxBarSubMenuControl, TCustomdxBarControl, (ConstructWith<TdxBarSubMenuControl, TComponent>))
IMPLEMENT_CLASS(TdxBarInternalSubMenuControl, TdxBarSubMenuControl,
                (ConstructWith<TdxBarInternalSubMenuControl, TComponent>))
IMPLEMENT_CLASS(TdxBarCustomizingPopup, TdxBarInternalSubMenuControl,
                (ConstructWith<TdxBarCustomizingPopup, TComponent>))

namespace {

// The draw of 0..99 that resolves maRandom.
int dxBarSubMenuRandom100() {
  static std::minstd_rand engine(GetTickCount());
  return static_cast<int>(engine() % 100);
}

}  // namespace

int dxBarSubMenuDetachCaptionHeight(int ATextHeight) {
  const int h = ATextHeight / 2;
  return h % 2 == 0 ? h + 1 : h;
}

int dxBarSubMenuLargeItemTextSize(int ATextSize, bool AShowDescriptions) {
  return AShowDescriptions ? ATextSize * 5 / 2 : ATextSize * 2;
}

TColor dxBarSubMenuLightColor(TColor AButtonFace) {
  const COLORREF c = static_cast<COLORREF>(ColorToRGB(AButtonFace));
  auto light = [](int AValue) { return std::min(255, AValue + 20); };
  return static_cast<TColor>(RGB(light(GetRValue(c)), light(GetGValue(c)), light(GetBValue(c))));
}

// ---------------------------------------------------------------------------
// View info
// ---------------------------------------------------------------------------

void TdxBarSubMenuControlViewInfo::Calculate() {
  ClearLayout();
  TdxBarSubMenuControl* menu = BarControl();
  TdxBarItemLinks* links = menu->ItemLinks();
  if (!links) return;
  for (int i = menu->TopIndex(); i < links->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = links->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!control || link->ItemRect().IsEmpty()) continue;
    control->ViewInfo()->SetBounds(link->ItemRect());
    AddItemControlViewInfo(control->ViewInfo());
  }
}

TdxBarSubMenuControl* TdxBarSubMenuControlViewInfo::BarControl() const {
  return static_cast<TdxBarSubMenuControl*>(TCustomdxBarControlViewInfo::BarControl());
}

// ---------------------------------------------------------------------------
// Making and freeing
// ---------------------------------------------------------------------------

TdxBarSubMenuControl::TdxBarSubMenuControl(TComponent* AOwner) : TCustomdxBarControl(AOwner) {
  SetWidth(0);
  FXDirection = xdRight;
  FYDirection = ydBottom;
}

void TdxBarSubMenuControl::BeforeDestruction() {
  // Asked while the descendants' answers still count (an internal popup is
  // never customized).
  FCustomizingAtDestruction = IsCustomizing();
  // The window goes with the object: the animation stops first.
  TerminateAnimation();
  if (TdxBarManager* manager = BarManager();
      manager && manager->ChangedSubMenuControl() == static_cast<IdxBarControl*>(this))
    manager->SetChangedSubMenuControl(nullptr);
  SetIsActive(false);
  TCustomdxBarControl::BeforeDestruction();
}

TdxBarSubMenuControl::~TdxBarSubMenuControl() {
  KillScrollTimer();
  KillExpandTimer();
  if (HandleAllocated()) DestroyHandle();
  FreeLightBrush();
  if (FCustomizingAtDestruction) ReturnSelectionToSubItem();
}

void TdxBarSubMenuControl::ReturnSelectionToSubItem() {
  // The item selected in the menu goes with it; the sub item that opened it
  // is the customized selection again, shown closed.
  FSelectedLink = nullptr;
  auto* subItem = dynamic_cast<TdxBarSubItemControl*>(static_cast<TdxBarItemControl*>(FOpenedBy.Get()));
  TCustomdxBarControl* parent = subItem ? subItem->Parent() : nullptr;
  TdxBarManager* manager = BarManager();
  if (!manager || !parent || !dxBarIsLiveControl(parent) || !parent->OwnsItemControl(subItem)) return;
  manager->StoreSelectedItem(subItem);
  subItem->LeaveActiveState();
  parent->RepaintItemControl(subItem);
}

TdxBarItemControl* TdxBarSubMenuControl::ParentItemControl() const {
  return FDropDownButton ? static_cast<TdxBarItemControl*>(FDropDownButton) : FSubItem;
}

TdxBarItemControlBase* TdxBarSubMenuControl::OpenedFromItemControl() { return ParentItemControl(); }

IdxBarSubMenuOwner* TdxBarSubMenuControl::SubMenuOwner() const {
  return FItemLinks ? dynamic_cast<IdxBarSubMenuOwner*>(FItemLinks->Owner()) : nullptr;
}

void TdxBarSubMenuControl::SetMenuOrigin(const TPoint& AScreenPoint) {
  SetLeft(AScreenPoint.X);
  SetTop(AScreenPoint.Y);
}

void TdxBarSubMenuControl::SetMenuParentItemControl(TdxBarItemControlBase* AControl) {
  auto* control = dynamic_cast<TdxBarItemControl*>(AControl);
  if (TCustomdxBarControl* bar = control ? control->Parent() : nullptr) {
    SetParentBar(bar);
  }
}

bool TdxBarSubMenuControl::MenusExpanded() { return dxBarMenusExpanded(); }
void TdxBarSubMenuControl::SetMenusExpanded(bool AValue) { dxBarMenusExpanded() = AValue; }

// ---------------------------------------------------------------------------
// Showing
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::Show() {
  FClosedByEscape = false;
  TcxObjectLinkScope self(this);
  if (FOnPopup) FOnPopup(this);
  if (!self.Alive()) return;
  // The containers among the links put theirs in place here, not while the
  // window is being made: their OnGetData may free this menu, or the form. As
  // when the controls are made, nothing rebuilds them meanwhile.
  if (!IsCustomizing() && !FState.Contains(bsCreatingControls)) {
    FState.Include(bsCreatingControls);
    try {
      ExpandContainerItems();
    } catch (...) {
      if (self.Alive()) FState.Exclude(bsCreatingControls);
      throw;
    }
    if (!self.Alive()) return;
    FState.Exclude(bsCreatingControls);
  }
  TCustomdxBarControl* root = dxBarRootNonSubMenuControl(this);
  TdxBarManager* manager = root ? root->BarManager() : nullptr;
  if (!manager) manager = BarManager();
  FMenuAnimations = dxBarResolveMenuAnimation(manager ? manager->MenuAnimations() : maNone, dxBarSubMenuRandom100());
  FShowAnimation = FShowAnimation && FMenuAnimations != maNone && FMenuAnimations != maFade && FItemLinks &&
                   FItemLinks->CanVisibleItemCount() > 0 && !(manager && manager->IsCustomizing());
  ShowMenuWindow();
}

// An open menu stays open in a new look of its manager: measured, framed and
// laid out in it as if opened in it, and the menu open from it likewise.
// Laying out may run user code.
void TdxBarSubMenuControl::ManagerStyleChanged() {
  TcxObjectLinkScope self(this);
  CalcMetrics();
  if (HandleAllocated()) dxBarApplyFrameChange(WindowHandle());
  if (!self.Alive()) return;
  // The item controls stay (made anew, they would close the menu open from
  // one): they measure themselves in the new look.
  if (FItemLinks)
    for (int i = 0; i < FItemLinks->Count(); ++i)
      if (auto* control = dynamic_cast<TdxBarItemControl*>(FItemLinks->Items(i)->Control()))
        control->RecalcDrawingConsts();
  InvalidateItemSizes();
  // A menu open from a menu's item opens beside it again: the new look moved
  // the item and changed its menu's width.
  if (auto* opener = FDropDownButton ? nullptr : dynamic_cast<TdxBarSubItemControl*>(FSubItem)) {
    TPoint origin;
    int ownerWidth = 0, ownerHeight = 0;
    opener->CalcSubMenuOrigin(origin, ownerWidth, ownerHeight);
    SetOwnerSize(ownerWidth, ownerHeight);
    SetMenuOrigin(origin);
    if (!self.Alive()) return;
    FOnShowLeft = origin.X;   // where the layout places it from
    FOnShowTop = origin.Y;
  }
  RecalcBar(false);
  if (!self.Alive()) return;
  if (TCustomdxBarControl* child = ChildBar(); child && dxBarIsLiveControl(child)) child->ManagerStyleChanged();
}

void TdxBarSubMenuControl::ShowMenuWindow() {
  // Making the window draws the menu once for its animation, outside a paint
  // message: a drawing handler that frees the menu, its form or what it shows
  // waits, as in the window's own paint, until the window is made and shown.
  TObject* const kept[] = {this};
  CallUserCodeWhileFreeing(kept, [&] {
    const TdxBarLayeredWindowApi& api = dxBarLayeredWindowApi();
    if (FMenuAnimations == maFade && api.AnimateWindow && !dxIsWin9xPlatform) {
      HandleNeeded();
      dxBarFlushPaintMessages();
      if (HandleAllocated()) api.AnimateWindow(WindowHandle(), 150, AW_BLEND);
      return;
    }
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    HandleNeeded();
    if (!HandleAllocated()) return;
    if (!FAnimationThread) flags |= SWP_SHOWWINDOW;
    SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0, flags);
    dxBarFlushPaintMessages();
  });
}

void TdxBarSubMenuControl::CreateParams(TCreateParams& Params) {
  TCustomdxBarControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_TOPMOST;
  Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
  if (FParentWnd) {
    Params.WndParent = FParentWnd;
  } else if (TdxBarManager* manager = BarManager()) {
    TWinControl* owner = manager->OwnerControl();
    if (owner && owner->HandleAllocated()) Params.WndParent = owner->WindowHandle();
  }
}

void TdxBarSubMenuControl::CreateLightBrush() {
  FreeLightBrush();
  const TColor color = dxBarSubMenuLightColor(clBtnFace);
  TdxBarManager* manager = BarManager();
  HDC screen = GetDC(nullptr);
  const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  if (manager && manager->ShowsRecentItemsFirst() && bits <= 8) {
    struct {
      LOGPALETTE Header;
    } palette{};
    palette.Header.palVersion = 0x300;
    palette.Header.palNumEntries = 1;
    const COLORREF rgb = static_cast<COLORREF>(color);
    palette.Header.palPalEntry[0] = PALETTEENTRY{GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), 0};
    FLightPalette = GdiCreatePalette(&palette.Header);
    FLightBrush = GdiCreateBrush(LOGBRUSH{BS_SOLID, PALETTEINDEX(0), 0});
  } else {
    FLightBrush = GdiCreateBrush(LOGBRUSH{BS_SOLID, static_cast<COLORREF>(color), 0});
  }
}

void TdxBarSubMenuControl::FreeLightBrush() {
  if (FLightBrush) GdiDeleteObject(FLightBrush);
  FLightBrush = nullptr;
  if (FLightPalette) GdiDeleteObject(FLightPalette);
  FLightPalette = nullptr;
}

void TdxBarSubMenuControl::CreateWnd() {
  CreateLightBrush();
  TCustomdxBarControl::CreateWnd();
  FOnShowLeft = Left();
  FOnShowTop = Top();
  TcxObjectLinkScope self(this);
  SetIsActive(true);
  if (!self.Alive()) return;
  if (TdxBarManager* manager = BarManager(); manager && FItemLinks) {
    const bool all = !manager->ShowsRecentItemsFirst() || MenusExpanded();
    FItemLinks->ChangeRecentItemCount(all ? -1 : FItemLinks->CalcRecentItemCount());
  }
  FTopIndex = 0;
  bool flippedX = false, flippedY = false;
  PlaceMenu(TSize(), flippedX, flippedY);
  if (FShowAnimation) StartAnimation(flippedX, flippedY);
  dxBarPlayMenuSound(0);
}

void TdxBarSubMenuControl::StartAnimation(bool AFlippedX, bool AFlippedY) {
  if (!HandleAllocated() || FAnimationThread) return;
  TdxBarAnimationInfo info;
  info.AnimationMenu = this;
  info.AnimationType = FMenuAnimations;
  info.LeftDirection = (FXDirection == xdLeft) != AFlippedX;
  info.TopDirection = (FYDirection == ydTop) != AFlippedY;
  RECT window{}, client{};
  GetWindowRect(WindowHandle(), &window);
  GetClientRect(WindowHandle(), &client);
  info.RealLeft = window.left;
  info.RealTop = window.top;
  info.RealClientWidth = client.right - client.left;
  info.RealClientHeight = client.bottom - client.top;
  info.BorderWidth = (window.right - window.left) - info.RealClientWidth;
  info.BorderHeight = (window.bottom - window.top) - info.RealClientHeight;
  dxBarInitAnimationGrowth(info, info.RealClientWidth, info.RealClientHeight);
  if (info.RealClientWidth <= 0 || info.RealClientHeight <= 0) return;
  FAnimationThread = Make<TdxBarAnimationThread>(info);
  FAnimationThread->OnTerminate = TNotifyEvent::Bind<&TdxBarSubMenuControl::AnimationThreadTerminated>(this);
  FAnimationThread->Start();
}

void TdxBarSubMenuControl::AnimationThreadTerminated(TObject*) { FAnimationThread = nullptr; }

bool TdxBarSubMenuControl::TerminateAnimation() {
  TdxBarAnimationThread* thread = FAnimationThread;
  if (!thread) return true;
  TcxObjectLinkScope self(this);
  thread->TerminateAnimation();
  if (!self.Alive()) return false;
  // A message served during the wait may have closed and opened the menu
  // again with an animation of its own: that one is still to be stopped.
  if (FAnimationThread == thread) FAnimationThread = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::Hide() {
  if (IsDestroying() || FHiding) return;
  FHiding = true;
  const bool hidingAll = FState.Contains(bsHideAll);
  FState.Include(bsHideAll);
  TcxObjectLinkScope self(this);
  auto release = [this, &self] {
    // The links forget the window before it goes.
    if (FItemLinks && FItemLinks->BarControl() == static_cast<IdxBarControl*>(this)) FItemLinks->SetBarControl(nullptr);
    TObject::Free(this);
    // Closed while it paints (a drawing handler closed the menus): the window
    // goes once its paint ends, when the links it forgot may be gone.
    if (self.Alive()) FItemLinks = nullptr;
  };
  try {
    if (HandleAllocated()) DestroyHandle();
  } catch (...) {
    // A close-up handler that raised once the window had gone: the menu is
    // closed all the same. Kept by its links, it would bar every later
    // opening of what it belongs to.
    if (self.Alive() && !HandleAllocated()) release();
    // One that raised before the window went (an item's OnExit as the menu
    // went inactive, a sub-menu's close-up) leaves the menu open: it must
    // still close when asked again.
    else if (self.Alive()) {
      FHiding = false;
      if (!hidingAll) FState.Exclude(bsHideAll);
    }
    throw;
  }
  if (self.Alive()) release();
}

void TdxBarSubMenuControl::DestroyWnd() {
  if (FDestroyingWnd) return;
  FDestroyingWnd = true;
  TcxObjectLinkScope self(this);
  try {
    if (!TerminateAnimation()) return;
    KillScrollTimer();
    KillExpandTimer();
    // The open sub-menu closes first; its OnCloseUp may free this menu (its
    // popup menu, the manager, the form).
    if (FChildBar && FChildBar->HandleAllocated()) FChildBar->DestroyHandle();
    if (!self.Alive()) return;
    if (!FExpandingMenu) SetIsActive(false);
    if (!self.Alive()) return;
    // Putting the container items back runs the manager's link handlers, which
    // may free this menu with the form.
    TCustomdxBarControl::DestroyWnd();
    if (!self.Alive()) return;
  } catch (...) {
    // A handler that raised on the way: the next closing must run again.
    if (self.Alive()) FDestroyingWnd = false;
    throw;
  }
  FDestroyingWnd = false;
  // A menu that closed by itself (Esc, a click outside, a command) lets go of
  // its drop-down button, which otherwise stays drawn down; a button that
  // closes the menu itself has cleared the reference before.
  if (!FExpandingMenu)
    if (TdxBarButtonControl* button = std::exchange(FDropDownButton, nullptr)) button->CloseUp(false);
  if (!self.Alive()) return;
  if (!FExpandingMenu && FOnCloseUp) FOnCloseUp(this);
  if (!self.Alive()) return;
  FreeLightBrush();
}

bool TdxBarSubMenuControl::IsItemLinkDragged() {
  TdxBarManager* manager = BarManager();
  TdxBarItemLink* link = manager ? manager->DraggedItemLink() : nullptr;
  return link && FItemLinks && FItemLinks->IndexOf(link) >= 0;
}

void TdxBarSubMenuControl::DestroyWindowHandle() {
  // The drag of one of the menu's links runs on this window (it holds the
  // capture): when the drag takes the window over, it only hides here and the
  // drag destroys it when it ends.
  if (HandleAllocated() && IsItemLinkDragged())
    if (TdxBarSubMenuDragWindowKeeper keeper = dxBarSubMenuDragWindowKeeper(); keeper && keeper(this, WindowHandle())) {
      NotifyItemsWindowDestroying();
      const HWND wnd = DetachWindowHandle();
      SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
      ShowWindow(wnd, SW_HIDE);
    }
  TCustomdxBarControl::DestroyWindowHandle();
}

TdxBarSubMenuDragWindowKeeper& dxBarSubMenuDragWindowKeeper() {
  static TdxBarSubMenuDragWindowKeeper keeper = nullptr;
  return keeper;
}

void TdxBarSubMenuControl::HideChain() {
  if (FParentBar) {
    IgnoreClickOnOpener();
    TCustomdxBarControl::HideChain();
    return;
  }
  TcxObjectLinkScope self(this);
  if (FChildBar) FChildBar->Hide();
  if (!self.Alive()) return;
  Hide();
  dxBarFlushPaintMessages();
}

// A press on what opened this menu on a toolbar (a sub item, a split
// button's arrow) closes it; the same press must not open it again there.
// The toolbar forgets the press with its release. A press on a split
// button's face is the button's own click, which goes on.
void TdxBarSubMenuControl::IgnoreClickOnOpener() {
  POINT press{};
  if (!FParentBar || FParentBar->Kind() != bkBarControl || !dxBarMouseHookLeftPress(press)) return;
  TdxBarItemControl* opener = ParentItemControl();
  if (!opener || !FParentBar->OwnsItemControl(opener) || !FParentBar->HandleAllocated()) return;
  const std::vector<TRect>& parts = opener->Parts();
  const TRect area = FDropDownButton && parts.size() > 1 ? parts[1] : FParentBar->GetItemRect(opener);
  if (area.Contains(FParentBar->ScreenToClient(TPoint(press.x, press.y)))) FParentBar->SetIgnoreMouseClick(true);
}

// ---------------------------------------------------------------------------
// Answers to the bar window base
// ---------------------------------------------------------------------------

TdxBarBehaviorOptions TdxBarSubMenuControl::BehaviorOptions() {
  TdxBarBehaviorOptions options = TCustomdxBarControl::BehaviorOptions();
  options.Include(bboAllowSelectWindowItemsWithoutFocusing);
  options.Include(bboExtendItemWhenAlignedToClient);
  options.Exclude(bboMouseCantUnselectNavigationItem);
  options.Exclude(bboSubMenuCaptureMouse);
  return options;
}

bool TdxBarSubMenuControl::CanShowItemHints() { return BehaviorOptions().Contains(bboAllowShowHints); }

TPersistent* TdxBarSubMenuControl::GetOwnerObject() {
  if (FParentBar && FParentBar->SelectedLink()) return FParentBar->SelectedLink();
  return FItemLinks ? FItemLinks->Owner() : nullptr;
}

int TdxBarSubMenuControl::CalcTextSize() { return GetPainter()->SubMenuControlTextSize(cxCanvas()); }

int TdxBarSubMenuControl::FrameBorderSize() { return GetPainter()->SubMenuControlBorderSize(); }

TRect TdxBarSubMenuControl::GetOuterBounds() {
  TRect r = TCustomdxBarControl::GetOuterBounds();
  const TRect nc = GetNonClientExtents(false);
  return TRect(r.Left - nc.Left, r.Top - nc.Top, r.Right + nc.Right, r.Bottom + nc.Bottom);
}

bool TdxBarSubMenuControl::IsOwnerWindow(HWND AWnd) {
  TWinControl* owner = OwnerControl();
  return AWnd && owner && owner->HandleAllocated() && owner->WindowHandle() == AWnd;
}

bool TdxBarSubMenuControl::IsInternalPopup() { return FParentBar && FParentBar->IsInternalPopup(); }

void TdxBarSubMenuControl::AssignDefaultFont() {
  if (FParentBar) {
    Font()->Assign(FParentBar->Font());
  } else if (IdxBarSubMenuOwner* owner = SubMenuOwner(); owner && owner->GetMenuFont()) {
    Font()->Assign(owner->GetMenuFont());
  } else if (TdxBarManager* manager = BarManager()) {
    Font()->Assign(manager->Font());
  }
  UpdateCanvasFont();
}

TFont* TdxBarSubMenuControl::GetItemEditFont() {
  if (FParentBar) return FParentBar->GetItemEditFont();
  if (IdxBarSubMenuOwner* owner = SubMenuOwner(); owner && owner->GetMenuEditFont()) return owner->GetMenuEditFont();
  return TCustomdxBarControl::GetItemEditFont();
}

TBitmap* TdxBarSubMenuControl::GetBackgroundBitmap() {
  if (IdxBarSubMenuOwner* owner = SubMenuOwner())
    if (TBitmap* own = owner->GetMenuBackgroundBitmap(); own && !own->Empty()) return own;
  TdxBarManager* manager = BarManager();
  return manager && manager->Backgrounds() ? manager->Backgrounds()->SubMenu() : nullptr;
}

bool TdxBarSubMenuControl::HasCustomBackground() {
  TBitmap* bitmap = GetBackgroundBitmap();
  return (bitmap && !bitmap->Empty()) || GetPainter()->NeedsDoubleBuffering();
}

bool TdxBarSubMenuControl::IsCustomizing() {
  if (IsInternalPopup()) return false;
  if (IdxBarSubMenuOwner* owner = SubMenuOwner(); owner && owner->IsInternalMenuOwner()) return false;
  return TCustomdxBarControl::IsCustomizing();
}

bool TdxBarSubMenuControl::AllowsCustomizing() {
  if (TCustomdxBarControl::AllowsCustomizing()) return true;
  IdxBarSubMenuOwner* owner = SubMenuOwner();
  return owner && owner->AllowsMenuCustomizing();
}

bool TdxBarSubMenuControl::IsShadowVisible() {
  return TCustomdxBarControl::IsShadowVisible() && !FShowAnimation;
}

bool TdxBarSubMenuControl::IsUpdateLocked() {
  const bool locked = TCustomdxBarControl::IsUpdateLocked();
  if (!locked) return false;
  if (TdxBarManager* manager = BarManager()) {
    IdxBarControl* changed = manager->ChangedSubMenuControl();
    auto* changedMenu = changed ? dynamic_cast<TCustomdxBarControl*>(changed->BarControlObject()) : nullptr;
    if (!changedMenu || IsAncestorOf(changedMenu)) manager->SetChangedSubMenuControl(this);
  }
  return true;
}

int TdxBarSubMenuControl::BeginGroupSize() { return GetPainter()->SubMenuControlBeginGroupSize(); }

int TdxBarSubMenuControl::ItemTextSize(TdxBarItemControl* AControl) const {
  const int size = TCustomdxBarControl::ItemTextSize(AControl);
  if (!FItemLinks || FItemLinks->EffectiveMenuItemSize() != misLarge) return size;
  const Variant descriptions = FItemLinks->ItemOptionValue(ioShowDescriptions);
  return dxBarSubMenuLargeItemTextSize(size, descriptions.AsBoolean());
}

bool TdxBarSubMenuControl::RightButtonActsAsLeft() {
  if (FOwnerWidth == 0 && FOwnerHeight == 0) return true;
  auto* parent = dynamic_cast<TdxBarSubMenuControl*>(FParentBar);
  return parent && parent->RightButtonActsAsLeft();
}

void TdxBarSubMenuControl::ReturnFocus() {
  if (FParentWnd) {
    ::SetFocus(FParentWnd);
    return;
  }
  TCustomdxBarControl::ReturnFocus();
}

// In a menu the links of list and container items stand in place of the
// item itself; while customizing, the container link shows as it is stored.
void TdxBarSubMenuControl::CreateLinkControls() {
  TObjectWatch self(this);
  if (!IsCustomizing()) ExpandContainerItems();
  if (!self) return;
  TCustomdxBarControl::CreateLinkControls();
}

// What was expanded is taken out again even when customizing began meanwhile:
// the stored links must come back as they were.
void TdxBarSubMenuControl::DestroyLinkControls() {
  TCustomdxBarControl::DestroyLinkControls();
  CollapseContainerItems();
}

void TdxBarSubMenuControl::InitCustomizePopup() {
  if (FParentBar) FParentBar->InitCustomizePopup();
}

void TdxBarSubMenuControl::ShowCustomizePopup(TdxBarItemControl* AControl) {
  IdxBarDesignController* designer = dxBarDesignControllerSlot();
  if (!IsCustomizing() && AControl) {
    if (designer) designer->ShowCustomizePopup(this, AControl->ItemLink());
    return;
  }
  if (FItemLinks && FItemLinks->VisibleItemCount() == 0 && FParentBar) {
    if (designer) designer->ShowCustomizePopup(FParentBar, nullptr);
    return;
  }
  TCustomdxBarControl::ShowCustomizePopup(AControl);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

TdxBarSubMenuFrame TdxBarSubMenuControl::MenuFrame() {
  TdxBarSubMenuFrame frame;
  frame.Control = this;
  frame.Detachable = IsDetachable();
  frame.DetachCaptionSelected = FDetachCaptionSelected;
  frame.DetachCaptionHeight = frame.Detachable ? DetachCaptionHeight() : 0;
  frame.DetachCaptionRect = frame.Detachable ? DetachCaptionRect() : TRect();
  frame.OwnerLinkRect = CalcOwnerLinkRect(false);
  frame.ToolbarBrush = GetToolbarBrush();
  frame.BkBrush = FBkBrush ? FBkBrush : GetToolbarBrush();
  frame.LightBrush = FLightBrush;
  frame.LightPalette = FLightPalette;
  frame.BandWidth = BandSize();
  frame.TextSize = FTextSize;
  frame.IconAreaSize = FIconAreaSize;
  frame.MarkSize = FMarkSize;
  frame.ArrowSize = FMenuArrowWidth;
  frame.ScrollButtonHeight = FTextSize;
  frame.ScrollAreaRect = FVisibleItemsRect.IsEmpty() ? FItemsRect : FItemsRect;
  frame.BackgroundBitmap = GetBackgroundBitmap();
  return frame;
}

void TdxBarSubMenuControl::DrawBorder(HDC DC, const TRect& ARect) {
  GetPainter()->SubMenuControlDrawBorder(MenuFrame(), DC, ARect);
}

void TdxBarSubMenuControl::PaintNonClientArea(HDC DC) {
  if (!HandleAllocated()) return;
  const TRect window = dxBarGetWindowRect(WindowHandle());
  DrawBorder(DC, TRect(0, 0, window.Width(), window.Height()));
}

void TdxBarSubMenuControl::DrawBackground(TcxCanvas* ACanvas, const TRect& ARect, HBRUSH ABrush, TColor AColor) {
  GetPainter()->SubMenuControlDrawBackground(MenuFrame(), ACanvas, ARect, ABrush, AColor);
}

void TdxBarSubMenuControl::DrawBackgroundRect(HDC DC, const TRect& ARect, bool AInClientCoords, TColor AColor,
                                              HBRUSH ABrush) {
  TcxPaintCanvas* canvas = cxGetSharedPaintCanvas();
  if (!canvas) return;   // the graphics module has shut down
  canvas->BeginPaint(DC);
  try {
    canvas->SaveClipRegion();
    canvas->IntersectClipRect(ARect);
    DrawBackground(canvas, ARect, ABrush, AColor);
    canvas->RestoreClipRegion();
  } catch (...) {
    canvas->EndPaint();
    throw;
  }
  canvas->EndPaint();
  (void)AInClientCoords;
}

void TdxBarSubMenuControl::Paint() {
  if (FAnimationThread || IsDestroying()) return;
  TcxCanvas* canvas = FCanvas;
  const HDC DC = canvas->Handle();
  SelectClipRgn(DC, nullptr);
  GetPainter()->SubMenuControlDrawClientBorder(MenuFrame(), DC, ClientRect(), GetToolbarBrush());
  PaintContent();
  const TRect band = BandRect();
  if (band.IsEmpty()) return;
  TdxBarManager* manager = BarManager();
  if (manager && manager->Designing()) {
    dxFillSolidRect(DC, band, static_cast<TColor>(0x00FF0000));
  } else if (IdxBarSubMenuOwner* owner = SubMenuOwner()) {
    owner->DrawBar(canvas, band);
  }
}

void TdxBarSubMenuControl::PaintClientTo(HDC DC) {
  // Printed outside a paint message (WM_PRINT, the animation's picture): a
  // row's drawing handler that frees the menu or the form has those frees
  // wait, as in the window's own paint, until the picture is whole.
  TObject* const kept[] = {this};
  CallUserCodeWhileFreeing(kept, [&] { PaintWindow(DC); });
}

void TdxBarSubMenuControl::PaintContent() {
  CalcLayout();
  TcxCanvas* canvas = FCanvas;
  const HDC DC = canvas->Handle();
  if (!FItemLinks || FItemLinks->VisibleItemCount() == 0 || !FViewInfo || FViewInfo->ItemControlCount() == 0) {
    DrawBackgroundRect(DC, FItemsRect, false, clNone, GetToolbarBrush());
    return;
  }
  const TdxBarSubMenuFrame frame = MenuFrame();
  canvas->SaveClipRegion();
  for (int i = 0; i < 2; ++i) {
    const bool bottom = i == 1;
    if (!IsScrollButtonVisible(bottom)) continue;
    TdxBarSubMenuItemFrame item;
    const int index = bottom ? FViewInfo->ItemControlCount() - 1 : 0;
    TdxBarItemControl* control = FViewInfo->ItemControlViewInfoAt(index)->Control();
    item.Control = control;
    item.AreaRect = GetItemAreaRect(control);
    item.NonRecent = control->NonRecent;
    item.ChangeRecentGroup = control->ChangeRecentGroup;
    GetPainter()->PaintSubMenuScroller(frame, canvas, bottom, item);
    canvas->ExcludeClipRect(GetScrollButtonRect(bottom));
  }
  if (HasMark()) GetPainter()->PaintSubMenuToBitmap(frame, canvas, GetMarkRect(), GetMarkState() == msSelected);
  // The background below the last control.
  TdxBarItemControl* last = FViewInfo->ItemControlViewInfoAt(FViewInfo->ItemControlCount() - 1)->Control();
  const TRect lastRect = GetItemAreaRect(last);
  const TRect below(FItemsRect.Left, lastRect.Bottom, FItemsRect.Right, FItemsRect.Bottom);
  if (!below.IsEmpty()) DrawBackgroundRect(DC, below, false, clNone, GetToolbarBrush());
  PaintItemControls();
  canvas->RestoreClipRegion();
}

void TdxBarSubMenuControl::PaintItemControls() {
  if (FItemLinks) {
    for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i)
      if (auto* control = dynamic_cast<TdxBarItemControl*>(FItemLinks->VisibleItems(i)->Control())) {
        control->VisibilityNotified(FViewInfo && FViewInfo->IsItemControlVisible(control));
        control->LastInRow = false;
      }
  }
  if (!FViewInfo) return;
  TcxCanvas* canvas = FCanvas;
  for (int i = 0; i < FViewInfo->ItemControlCount(); ++i) {
    TdxBarItemControl* control = FViewInfo->ItemControlViewInfoAt(i)->Control();
    if (CanDrawItemControl(control)) {
      FBkBrush = GetToolbarBrush();
      DrawItemControlContent(control, canvas, control->ViewInfo()->Bounds());
    }
  }
  if (FViewInfo->ItemControlCount() > 0)
    FViewInfo->ItemControlViewInfoAt(FViewInfo->ItemControlCount() - 1)->Control()->LastInRow = true;
}

void TdxBarSubMenuControl::DrawItemControlContent(TdxBarItemControl* AControl, TcxCanvas* ACanvas,
                                                  const TRect& ARect) {
  const TdxBarPainter* painter = GetPainter();
  HBRUSH brush = GetToolbarBrush();
  if (AControl->NonRecent && !painter->NonRecentItemsPlain() && FLightBrush) {
    brush = FLightBrush;
  } else {
    painter->SubMenuControlPrepareBkBrush(MenuFrame(), brush);
  }
  FBkBrush = brush;
  HPALETTE oldPalette = nullptr;
  const HDC DC = ACanvas->Handle();
  if (brush == FLightBrush && FLightPalette) {
    oldPalette = SelectPalette(DC, FLightPalette, FALSE);
    RealizePalette(DC);
  }
  TdxBarSubMenuItemFrame item;
  item.Control = AControl;
  item.AreaRect = GetItemAreaRect(AControl);
  item.NonRecent = AControl->NonRecent;
  item.ChangeRecentGroup = AControl->ChangeRecentGroup;
  const TdxBarSubMenuFrame frame = MenuFrame();
  TdxBarItemLink* link = AControl->ItemLink();
  if (link && LinkBeginGroupSize(link) > 0 && link->BeginGroup())
    painter->SubMenuControlDrawBeginGroup(frame, item, ACanvas,
                                          painter->SubMenuControlBeginGroupRect(frame, item, ARect));
  painter->SubMenuControlDrawItemFrame(frame, item, DC, ARect);
  TCustomdxBarControl::DrawItemControlContent(AControl, ACanvas, ARect);
  if (oldPalette) SelectPalette(DC, oldPalette, FALSE);
}

// A row repaints at once (hot tracking runs row by row while the mouse moves):
// straight onto the window, or, when the look paints through a buffer, into
// an off-screen image of the client area that is then copied over the row, so
// that the row's background never shows on its own. A row drawn through a
// handler of the program waits for the paint message instead: the handler may
// free the row, the menu or the form, and only the paint holds those frees
// until the picture is whole (the callers of a repaint go on with the menu).
void TdxBarSubMenuControl::RepaintItemControl(TdxBarItemControl* AControl) {
  if (!AControl || !HandleAllocated() || FAnimationThread || IsDestroying()) return;
  if (!FViewInfo || !FViewInfo->IsItemControlVisible(AControl)) return;
  const TRect area = GetItemAreaRect(AControl, true);
  if (area.IsEmpty()) return;
  const HWND wnd = WindowHandle();
  if (!::IsWindowVisible(wnd) || AControl->DrawsThroughHandler()) {
    RECT rect{area.Left, area.Top, area.Right, area.Bottom};
    InvalidateRect(wnd, &rect, FALSE);
    return;
  }
  // A row that cannot make a GDI object here waits for the paint message
  // instead: the failure never reaches the mouse move that asked for the
  // row, and the clip regions the drawing saved on the menu's canvas are put
  // back, or every later picture of the menu would be clipped by them.
  TcxCanvas* canvas = FCanvas;
  const int savedRegions = canvas->SavedClipRegionCount();
  try {
    DrawItemControlNow(AControl, area);
  } catch (const EOutOfResources&) {
    while (canvas->SavedClipRegionCount() > savedRegions) canvas->RestoreClipRegion();
    RECT rect{area.Left, area.Top, area.Right, area.Bottom};
    InvalidateRect(wnd, &rect, FALSE);
  }
}

void TdxBarSubMenuControl::DrawItemControlNow(TdxBarItemControl* AControl, const TRect& AArea) {
  const HWND wnd = WindowHandle();
  TcxCanvas* canvas = FCanvas;
  if (!GetPainter()->NeedsDoubleBuffering()) {
    canvas->SaveClipRegion();
    canvas->IntersectClipRect(AArea);
    FBkBrush = GetToolbarBrush();
    DrawItemControlContent(AControl, canvas, AControl->ViewInfo()->Bounds());
    canvas->RestoreClipRegion();
    return;
  }
  const TRect client = ClientRect();
  TcxBitmap* buffer = Make<TcxBitmap>(client.Width(), client.Height());
  TFinally freeBuffer{[buffer] { TObject::Free(buffer); }};
  TcxCanvas* bufferCanvas = buffer->cxCanvas();
  DrawBackgroundRect(bufferCanvas->Handle(), AArea, false, clNone, GetToolbarBrush());
  FBkBrush = GetToolbarBrush();
  DrawItemControlContent(AControl, bufferCanvas, AControl->ViewInfo()->Bounds());
  // The windows of edit-like controls paint themselves.
  const HDC DC = canvas->Handle();
  const int saved = SaveDC(DC);
  for (HWND child = GetWindow(wnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(child)) continue;
    const TRect r = dxBarGetWindowRect(child);
    const TPoint topLeft = ScreenToClient(TPoint(r.Left, r.Top));
    ExcludeClipRect(DC, topLeft.X, topLeft.Y, topLeft.X + r.Width(), topLeft.Y + r.Height());
  }
  BitBlt(DC, AArea.Left, AArea.Top, AArea.Width(), AArea.Height(), bufferCanvas->Handle(), AArea.Left, AArea.Top, SRCCOPY);
  RestoreDC(DC, saved);
}

// ---------------------------------------------------------------------------
// Window messages
// ---------------------------------------------------------------------------

void TdxBarSubMenuControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      // While the animation grows the window its frames are the picture: a
      // paint (a buffered one above all, which would copy an empty buffer)
      // only takes the invalid area off; the final placement repaints.
      if (FAnimationThread && !Message.WParam) {
        const HWND wnd = WindowHandle();
        PAINTSTRUCT ps{};
        if (BeginPaint(wnd, &ps)) EndPaint(wnd, &ps);
        Message.Result = 0;
        return;
      }
      break;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_NCCALCSIZE:
      WMNCCalcSize(Message);
      return;
    case WM_NCHITTEST:
      WMNCHitTest(Message);
      return;
    case WM_TIMER:
      WMTimer(Message);
      return;
    case WM_KEYDOWN:
      WMKeyDown(Message);
      return;
    case WM_LBUTTONDOWN:
      WMLButtonDown(Message);
      return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (RightButtonActsAsLeft()) {
        TMessage left = Message;
        left.Msg = Message.Msg == WM_RBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        left.WParam = (Message.WParam & ~static_cast<WPARAM>(MK_RBUTTON)) |
                      (Message.Msg == WM_RBUTTONDOWN ? static_cast<WPARAM>(MK_LBUTTON) : 0);
        Message.Result = SendMessageW(WindowHandle(), left.Msg, left.WParam, left.LParam);
        return;
      }
      break;
    case WM_PRINT:
      DrawPaintMessage([&] { WMPrint(Message); });
      return;
    case WM_PRINTCLIENT:
      DrawPaintMessage([&] { WMPrintClient(Message); });
      return;
    case CM_FONTCHANGED:
      FontChanged(Message);
      return;
    default:
      break;
  }
  TCustomdxBarControl::WndProc(Message);
}

void TdxBarSubMenuControl::WMNCCalcSize(TMessage& Message) {
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam);
  if (!params) return;
  const TRect nc = GetNonClientExtents(true);
  RECT& r = params->rgrc[0];
  r.left += nc.Left;
  r.top += nc.Top;
  r.right -= nc.Right;
  r.bottom -= nc.Bottom;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  Message.Result = 0;
}

void TdxBarSubMenuControl::WMNCHitTest(TMessage& Message) {
  TCustomdxBarControl::WndProc(Message);
  if (!IsDetachable() || !HandleAllocated()) return;
  const TRect window = dxBarGetWindowRect(WindowHandle());
  const TPoint p(static_cast<short>(LOWORD(Message.LParam)) - window.Left,
                 static_cast<short>(HIWORD(Message.LParam)) - window.Top);
  if (DetachCaptionRect().Contains(p)) Message.Result = HTCLIENT;
}

void TdxBarSubMenuControl::WMPrint(TMessage& Message) {
  const HDC DC = reinterpret_cast<HDC>(Message.WParam);
  if (!DC) return;
  if (Message.LParam & PRF_NONCLIENT) PaintNonClientArea(DC);
  if (Message.LParam & PRF_CLIENT) {
    const TRect nc = GetNonClientExtents(true);
    POINT old{};
    OffsetViewportOrgEx(DC, nc.Left, nc.Top, &old);
    try {
      PaintClientTo(DC);
    } catch (...) {
      SetViewportOrgEx(DC, old.x, old.y, nullptr);
      throw;
    }
    SetViewportOrgEx(DC, old.x, old.y, nullptr);
  }
}

void TdxBarSubMenuControl::WMPrintClient(TMessage& Message) {
  if (HDC DC = reinterpret_cast<HDC>(Message.WParam)) PaintClientTo(DC);
}

void TdxBarSubMenuControl::FontChanged(TMessage& Message) {
  TCustomdxBarControl::WndProc(Message);
  UpdateCanvasFont();
  CalcMetrics();
}

// ---------------------------------------------------------------------------
// Internal and customizing menus
// ---------------------------------------------------------------------------

TdxBarInternalSubMenuControl::TdxBarInternalSubMenuControl(TComponent* AOwner) : TdxBarSubMenuControl(AOwner) {
  FOwnLinks = Make<TdxBarSubMenuControlItemLinks>(BarManager(), nullptr);
  FOwnLinks->SetInternal(true);
  FOwnLinks->SetBarControl(this);
  SetItemLinks(FOwnLinks);
}

TdxBarInternalSubMenuControl::~TdxBarInternalSubMenuControl() {
  if (HandleAllocated()) DestroyHandle();
  if (FOwnLinks && FOwnLinks->BarControl() == static_cast<IdxBarControl*>(this)) FOwnLinks->SetBarControl(nullptr);
  TdxBarItemLinks* links = FOwnLinks;
  FOwnLinks = nullptr;
  FItemLinks = nullptr;
  TObject::Free(links);
}

void TdxBarInternalSubMenuControl::Hide() {
  if (IsDestroying() || FHiding) return;
  FHiding = true;
  TcxObjectLinkScope self(this);
  try {
    if (HandleAllocated()) DestroyHandle();
  } catch (...) {
    // A closing handler that raised: a window already gone is done with and
    // goes as it would have; one left open must still close when asked again.
    if (self.Alive()) {
      if (!HandleAllocated()) TObject::Free(this);
      else FHiding = false;
    }
    throw;
  }
  if (self.Alive()) TObject::Free(this);
}

TdxBarCustomizingPopup::TdxBarCustomizingPopup(TComponent* AOwner) : TdxBarInternalSubMenuControl(AOwner) {
  FShowAnimation = false;
}

void TdxBarCustomizingPopup::DoShowCustomizingPopup() {
  if (TdxBarManager* manager = BarManager()) manager->DoShowCustomizingPopup(ItemLinks());
}

IdxBarSubMenuControl* dxBarCreateSubMenuControl(TComponent* AOwner, TClass AClass) {
  if (!AClass) return Make<TdxBarSubMenuControl>(AOwner);
  if (!AClass->InheritsFrom(TdxBarSubMenuControl::StaticClass()))
    throw EInvalidOperation(L"Not a menu window class: " + String(AClass->Name));
  return static_cast<TdxBarSubMenuControl*>(AClass->NewInstance(AOwner));
}
