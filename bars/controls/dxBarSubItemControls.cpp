/*
 * Opens, places and closes the menus that hang from sub items, container items and the system-menu
 * icon of an MDI child. No control stores its menu: SubMenu looks it up through the item's links,
 * so it can be null at any time. DropDown fires the item's events, has PrepareSubMenu make the
 * menu and tie it to the control, then places and shows it. When the menu closes by itself,
 * HandleMenuClosed makes the control inactive; CloseUp unties the menu and fires the item's
 * close-up event. Handlers on these paths may free the control, so its life is checked again
 * before members are used.
 */
#include "bars/controls/dxBarSubItemControls.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"

#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/dxOffice11.h"
#include "platform/gui/GdiAccounting.h"

namespace {

// Null gives false, so FetchCaption treats a control without a parent as not being on a toolbar.
bool OnToolbar(TCustomdxBarControl* ABar) { return dynamic_cast<TdxBarControl*>(ABar) != nullptr; }

TdxBarSubMenuControl* SubMenuOfLinks(TdxBarItemLinks* ALinks) {
  // Null stands for no links, no window made yet, or a bar control that is not a menu.
  IdxBarControl* bar = ALinks ? ALinks->BarControl() : nullptr;
  return bar ? dynamic_cast<TdxBarSubMenuControl*>(bar->BarControlObject()) : nullptr;
}

// The model's DropDown: the link's control opens when it is a sub item
// control on a shown bar.
bool OpenFromControl(TdxBarItemLink* ALink, bool AByMouse) {
  auto* control = ALink ? dynamic_cast<TdxBarSubItemControl*>(ALink->Control()) : nullptr;
  TCustomdxBarControl* bar = control ? control->Parent() : nullptr;
  // False means the link has no sub item control on a shown bar. Every exit after this line
  // returns true, even when nothing opens, so true is no proof of an open menu.
  if (!dxBarControlWindowVisible(bar)) return false;
  // Taking the keyboard runs the bar's actions' update handlers: they may free the form,
  // the toolbar or the sub item, and then nothing opens; a change they make may give the
  // link a new control, which opens instead.
  TObjectWatch linkAlive(ALink);
  // Link and control are watched separately because a rebuilt bar can free the control and keep
  // the link.
  TObjectWatch controlAlive(control);
  if (AByMouse && !CallUserCode({bar}, [&] { bar->SelectItemControlNavigated(control); })) return true;
  // The navigation above may have freed the control while the bar lives on, so the control is
  // checked before the bar receives it.
  if (!controlAlive || !CallUserCode({bar}, [&] { bar->BarGetFocus(control); })) return true;
  if (!controlAlive) {
    // A replacement counts only if its link still lives and it sits on the same bar, the one that
    // has just been given the focus.
    control = linkAlive ? dynamic_cast<TdxBarSubItemControl*>(ALink->Control()) : nullptr;
    if (!control || control->Parent() != bar) return true;
  }
  control->DropDown(AByMouse);
  return true;
}

}  // namespace

BEGIN_CLASS(TdxBarSubItemControl, TdxBarButtonLikeControl, (ConstructWith<TdxBarSubItemControl, TdxBarItemLink>))
END_CLASS
BEGIN_CLASS(TdxBarContainerItemControl, TdxBarSubItemControl,
            (ConstructWith<TdxBarContainerItemControl, TdxBarItemLink>))
END_CLASS
IMPLEMENT_CLASS(TContainerItemSubMenuControl, TdxBarSubMenuControl,
                (ConstructWith<TContainerItemSubMenuControl, TComponent>))
BEGIN_CLASS(TSystemMenuSubItemControl, TdxBarSubItemControl,
            (ConstructWith<TSystemMenuSubItemControl, TdxBarItemLink>))
END_CLASS

void dxBarSubItemControlsInitialize() { dxBarSubItemLinkOpener() = &OpenFromControl; }

void dxBarSubItemControlsFinalize() { dxBarSubItemLinkOpener() = nullptr; }

// ---------------------------------------------------------------------------
// TdxBarSubItemControl
// ---------------------------------------------------------------------------

void TdxBarSubItemControl::BeforeDestruction() {
  // Cleared before the inherited teardown, so that IsDroppedDown already answers false while it
  // runs, even if the menu window still exists.
  FIsActive = false;
  TdxBarButtonLikeControl::BeforeDestruction();
}

TCustomdxBarSubItem* TdxBarSubItemControl::SubItem() const { return dynamic_cast<TCustomdxBarSubItem*>(Item()); }

TdxBarSubMenuControl* TdxBarSubItemControl::SubMenu() {
  TCustomdxBarSubItem* item = SubItem();
  return item ? SubMenuOfLinks(item->ItemLinks()) : nullptr;
}

TCustomdxBarControl* TdxBarSubItemControl::SubMenuControl() { return SubMenu(); }

bool TdxBarSubItemControl::IsDroppedDown() {
  TdxBarSubMenuControl* menu = SubMenu();
  // The menu belongs to the item's links, so a second control of the same item finds the same
  // window. Only the active control that the menu names as its parent is dropped down.
  return menu && FIsActive && menu->ParentItemControl() == this;
}

void TdxBarSubItemControl::FillDrawParams(bool AFull) {
  TdxBarButtonLikeControl::FillDrawParams(AFull);
  TdxBarButtonLikeControlDrawParams* p = ButtonParams();
  // A partial fill leaves the three pressed and dropped-down flags alone; only IsMenuItem is set
  // on each fill.
  if (AFull) {
    const bool droppedDown = IsDroppedDown();
    p->IsPressed = droppedDown && FHotPartIndex != -1 && dxBarPrimaryButtonDownOver(this);
    p->DrawDowned = droppedDown;
    p->DroppedDown = droppedDown;
  }
  p->IsMenuItem = UsesParentSubMenuStyle();
}

bool TdxBarSubItemControl::CanDropDownNow() {
  TCustomdxBarSubItem* item = SubItem();
  // Being disabled blocks an internal sub item here; for any other item the inherited answer
  // stands.
  return TdxBarButtonLikeControl::CanDropDownNow() && !(!Enabled() && item && item->IsInternal());
}

bool TdxBarSubItemControl::UsesParentSubMenuStyle() { return FParent && FParent->IsMainMenu(); }

bool TdxBarSubItemControl::AcceptsDoubleClick() {
  TdxBarManager* manager = BarManager();
  return TdxBarButtonLikeControl::AcceptsDoubleClick() && !(manager && manager->Designing());
}

bool TdxBarSubItemControl::IsAcceleratorChar(Word AKey) {
  return TdxBarButtonLikeControl::IsAcceleratorChar(AKey) || AKey == VK_RETURN;
}

void TdxBarSubItemControl::BecomeActive(bool AImmediately, bool AByMouse) {
  if (MayDropDown()) TdxBarButtonLikeControl::BecomeActive(AImmediately, AByMouse);
}

void TdxBarSubItemControl::BecomeInactive(bool AImmediately) {
  // BecomeActive asks the same question, so an override of MayDropDown must not turn false while
  // the menu is open: this call would then do nothing and the control would stay active.
  if (MayDropDown()) TdxBarButtonLikeControl::BecomeInactive(AImmediately);
}

void TdxBarSubItemControl::Press(bool AByMouse) {
  if (IsDroppedDown()) {
    TdxBarManager* manager = BarManager();
    // A second press closes the menu only while customizing or in the standard paint style. In
    // other styles the press ends here and the menu stays open.
    if ((FParent && FParent->IsCustomizing()) || (manager && manager->GetPaintStyle() == bmsStandard))
      BecomeInactive(true);
    return;
  }
  // The item's popup and click handlers run on the way and may free this
  // control (a handler that rebuilds the bar).
  TcxObjectLinkScope self(this);
  BecomeActive(true, AByMouse);
  // The mouse opens the menu without a selection. The keyboard goes on to select the first
  // selectable link, provided the menu asks for it and that link has an item control.
  if (AByMouse || !self.Alive()) return;
  TdxBarSubMenuControl* menu = SubMenu();
  if (!menu || !menu->SelectsFirstItemOnOpen()) return;
  TdxBarItemLink* first = menu->ItemLinks() ? menu->ItemLinks()->FirstSelectableLink() : nullptr;
  if (auto* control = first ? dynamic_cast<TdxBarItemControl*>(first->Control()) : nullptr)
    menu->SetSelectedItemControl(control);
}

void TdxBarSubItemControl::OpenByPress(bool AByMouse) {
  // The parent is told before the press, because the handlers run by PressAndClick may free this
  // control and FParent with it.
  if (FParent) FParent->SetIsDowned(true);
  PressAndClick(AByMouse);
}

bool TdxBarSubItemControl::ArrowInTextColor() {
  const TdxBarPainter* painter = Painter();
  // Flat item text is required. On a white button face the painter must also let its arrow use the
  // text color; on any other face flat text is enough.
  return painter->IsFlatItemText() && !(dxIsButtonFaceWhite() && !painter->ArrowUsesTextColor());
}

bool TdxBarSubItemControl::HasCustomSelectedTextColor() {
  if (!DrawsSelected()) return false;
  const TdxBarPainter* painter = Painter();
  // The cases are tried in order. Off the flat-on-white case, a painter that keeps the caption
  // unshifted decides for true; on it, a closed sub item does. An open one on flat white falls
  // through to the inherited answer.
  const bool flatOnWhite = painter->IsFlatItemText() && dxIsButtonFaceWhite();
  if (!flatOnWhite && painter->KeepsCaptionUnshifted(this)) return true;
  if (flatOnWhite && !IsDroppedDown()) return true;
  return TdxBarButtonLikeControl::HasCustomSelectedTextColor();
}

int TdxBarSubItemControl::CaptionAreaWidth() {
  int width = TdxBarButtonLikeControl::CaptionAreaWidth();
  // The painter changes width in place to make room for the arrow.
  Painter()->AddArrowWidth(ButtonParams(), width);
  return width;
}

int TdxBarSubItemControl::GetCaptionOffset() { return Painter()->GetControlCaptionOffset(this); }

TdxBarItemViewLevels TdxBarSubItemControl::GetPossibleViewLevels() {
  TdxBarItemViewLevels levels = TdxBarButtonLikeControl::GetPossibleViewLevels();
  levels.Include(ivlLargeIconWithText);
  return levels;
}

TdxBarItemControlViewStructure TdxBarSubItemControl::DefaultViewStructure() {
  TdxBarItemControlViewStructure structure;
  TCustomdxBarSubItem* item = SubItem();
  // A menu row shows its text even when the item's caption is switched off.
  if ((item && item->ShowCaption()) || FDrawParams->PaintType == ptMenu) structure.Include(cpText);
  // The icon part is dropped only when there is text and no image. With neither text nor image it
  // stays, so the structure is never empty.
  if (!(structure.Contains(cpText) && !HasImage(ViewSizeForLevel(CurrentViewLevel())))) structure.Include(cpIcon);
  return structure;
}

void TdxBarSubItemControl::CloseUp(bool AHasSubMenu) {
  TdxBarSubMenuControl* menu = AHasSubMenu ? SubMenu() : nullptr;
  // Untied before the inherited close-up: HandleMenuClosed compares the menu's SubItem with this
  // control, and would otherwise call BecomeInactive again from inside the closing.
  if (menu && dxBarIsLiveControl(menu)) menu->SetSubItem(nullptr);
  if (!CallUserCode({this}, [&] { TdxBarButtonLikeControl::CloseUp(AHasSubMenu); })) return;
  // The item's event comes last, as its handler may free this control and nothing is read after
  // it.
  if (AHasSubMenu)
    if (TCustomdxBarSubItem* item = SubItem()) item->FireCloseUp();
}

void TdxBarSubItemControl::EnsureSubMenuControl() {
  if (TCustomdxBarSubItem* item = SubItem()) item->ItemLinks()->CreateBarControl();
}

void TdxBarSubItemControl::PrepareSubMenu() {
  // A container's OnGetData runs as its menu is made: it may free the
  // container, and this control with the container's link.
  TcxObjectLinkScope self(this);
  EnsureSubMenuControl();
  if (!self.Alive()) return;
  TdxBarSubMenuControl* menu = SubMenu();
  // Having no menu is a normal outcome: a container makes none while its manager is customizing.
  if (!menu) return;
  // This must precede the shadow test below, since IsDroppedDown compares the menu's
  // ParentItemControl with this control, and SetSubItem is what supplies it.
  menu->SetSubItem(this);
  const TNotifyEvent closed = TNotifyEvent::Bind<&TdxBarSubItemControl::HandleMenuClosed>(this);
  // A container's menu uses OnCloseUp itself to take its generated links out. Binding to that
  // event here would displace that step, so the control listens on the second event instead.
  if (auto* container = dynamic_cast<TContainerItemSubMenuControl*>(menu))
    container->SetOnContainerCloseUp(closed);
  else
    menu->SetOnCloseUp(closed);
  // The shadow leaves the owner uncovered.
  if (DrawsShadow() && IsDroppedDown() && FParent) {
    menu->SetMenuOwnerBounds(FParent->GetItemScreenRect(this));
    menu->SetMenuOwnerControl(FParent);
  }
}

void TdxBarSubItemControl::HandleMenuClosed(TObject* ASender) {
  // A menu this control closes itself has forgotten it already.
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(ASender);
  if (menu && menu->SubItem() == this) BecomeInactive(true);
}

void TdxBarSubItemControl::CalcSubMenuOrigin(TPoint& AOrigin, int& AOwnerWidth, int& AOwnerHeight) {
  // Only the size along the opening direction is set. An item at (10, 2)-(60, 24) on a horizontal
  // bar gives the origin (10, 24) and an owner height of 22. In a sub-menu with a border of 3 it
  // gives (60, -1) and an owner width of 50.
  AOwnerWidth = 0;
  AOwnerHeight = 0;
  if (!FParent) {
    AOrigin = TPoint();
    return;
  }
  const TRect r = FParent->GetItemRect(this);
  if (FParent->Kind() == bkSubMenu) {
    // Raised by the menu's frame, so that its first row lines up with the row that opens it.
    AOrigin = TPoint(r.Right, r.Top - FParent->FrameBorderSize());
    AOwnerWidth = r.Width();
  } else if (FParent->IsRealVertical()) {
    AOrigin = TPoint(r.Right, r.Top);
    AOwnerWidth = r.Width();
  } else {
    AOrigin = TPoint(r.Left, r.Bottom);
    AOwnerHeight = r.Height();
  }
  AOrigin = FParent->ClientToScreen(AOrigin);
}

void TdxBarSubItemControl::DropDown(bool) {
  TCustomdxBarSubItem* item = SubItem();
  if (!item) return;
  // The item's events may free this control: it is followed by its link.
  TcxObjectLinkScope self(this);
  // Both events run before the menu is prepared, so links that a handler changes are in place when
  // it opens.
  item->FirePopup();
  if (!self.Alive()) return;
  item->DirectClick();
  if (!self.Alive()) return;
  PrepareSubMenu();
  if (!self.Alive()) return;
  TdxBarSubMenuControl* menu = SubMenu();
  if (!menu) return;
  TPoint origin;
  int ownerWidth = 0, ownerHeight = 0;
  CalcSubMenuOrigin(origin, ownerWidth, ownerHeight);
  menu->SetOwnerSize(ownerWidth, ownerHeight);
  // Show makes the window, and CreateWnd takes Left and Top as the point to lay the menu out from,
  // so the origin has to be set by then.
  menu->SetMenuOrigin(origin);
  // The menu becomes the child bar of this control's bar.
  menu->SetMenuParentItemControl(this);
  if (FParent && FParent->Kind() != bkSubMenu) Repaint();
  // The flag is spent by one opening: it is handed to the menu and cleared, and must be set again
  // for the next animated one.
  menu->SetShowAnimation(ShowAnimation);
  ShowAnimation = false;
  menu->Show();
  // Show fires the menu's OnPopup and expands the containers among its links, and either may free
  // this control.
  if (!self.Alive()) return;
  if (Painter()->IsDropDownRepaintNeeded()) Repaint();
}

// ---------------------------------------------------------------------------
// TdxBarContainerItemControl
// ---------------------------------------------------------------------------

TCustomdxBarContainerItem* TdxBarContainerItemControl::ContainerItem() const {
  return dynamic_cast<TCustomdxBarContainerItem*>(Item());
}

void TdxBarContainerItemControl::EnsureSubMenuControl() {
  TdxBarManager* manager = BarManager();
  TCustomdxBarContainerItem* item = ContainerItem();
  if (!item || (manager && manager->IsCustomizing())) return;
  TdxBarItemLinks* links = item->ItemLinks();
  // An existing menu is kept, so a repeated call does not add the contained links twice.
  if (links->BarControl()) return;
  auto* menu = Make<TContainerItemSubMenuControl>(manager);
  links->SetBarControl(menu);
  menu->SetItemLinks(links);
  menu->SetContainerItem(item);
  // Links and menu already know each other when the filling starts. It comes last because it can
  // run user code that frees the container; PrepareSubMenu checks for that on return.
  item->AddContainedLinks(links, 0, ItemLink(), true);
}

void TdxBarContainerItemControl::DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) {
  if (APaintType == ptMenu)
    Painter()->DrawGlyphAndTextInSubMenu(ButtonParams(), ARect);
  else
    TdxBarSubItemControl::DrawInterior(ARect, APaintType);
}

bool TdxBarContainerItemControl::DrawsSelected() { return IsSelected() && !(FParent && FParent->IsCustomizing()); }

String TdxBarContainerItemControl::FetchCaption() {
  String caption = ItemLink() ? ItemLink()->Caption() : String();
  TCustomdxBarContainerItem* item = ContainerItem();
  // Off a toolbar, a grouping container captioned Files shows as (Files); on a toolbar it stays
  // Files.
  if (!OnToolbar(FParent) && item && item->GroupsContainedLinks()) caption = L"(" + caption + L")";
  return caption;
}

bool TdxBarContainerItemControl::OpensSubItems() {
  TdxBarManager* manager = BarManager();
  // Matches EnsureSubMenuControl, which makes no menu while customizing.
  return !(manager && manager->IsCustomizing());
}

// ---------------------------------------------------------------------------
// TContainerItemSubMenuControl
// ---------------------------------------------------------------------------

TContainerItemSubMenuControl::TContainerItemSubMenuControl(TComponent* AOwner) : TdxBarSubMenuControl(AOwner) {
  // Bound from the start, so the generated links are taken out on closing even if nobody sets
  // OnContainerCloseUp.
  TdxBarSubMenuControl::SetOnCloseUp(TNotifyEvent::Bind<&TContainerItemSubMenuControl::HandleCloseUp>(this));
}

TContainerItemSubMenuControl::~TContainerItemSubMenuControl() {
  if (TCustomdxBarContainerItem* item = ContainerItem()) item->RequestItemListClear();
}

void TContainerItemSubMenuControl::HandleCloseUp(TObject* ASender) {
  // The links going run the manager's OnItemLinkDelete, which may free this
  // menu with the form.
  TCustomdxBarContainerItem* item = ContainerItem();
  if (item && !CallUserCode({this}, [&] { item->RemoveContainedLinks(item->ItemLinks(), 0); }))
    return;
  // Also reached when the item has already gone, so the control that opened the menu still learns
  // that it closed.
  if (FOnContainerCloseUp) FOnContainerCloseUp(ASender);
}

// ---------------------------------------------------------------------------
// TSystemMenuSubItemControl
// ---------------------------------------------------------------------------

TSystemMenuSubItem* TSystemMenuSubItemControl::Item() const {
  // The qualified call reaches the inherited Item, which this typed version hides; unqualified, it
  // would call itself.
  return dynamic_cast<TSystemMenuSubItem*>(TdxBarSubItemControl::Item());
}

bool TSystemMenuSubItemControl::IsSelectable() {
  TdxBarManager* manager = BarManager();
  return !(manager && manager->IsCustomizing()) && TdxBarSubItemControl::IsSelectable();
}

bool TSystemMenuSubItemControl::CanDropDownNow() {
  // No system menu opens under an item being dragged about the bars.
  IdxBarDesignController* controller = dxBarDesignControllerSlot();
  TdxBarManager* manager = BarManager();
  // Either sign of a drag is enough: the manager's dragged item or the design controller, whose
  // slot may be empty.
  const bool dragging = (manager && manager->DraggedItem()) || (controller && controller->IsItemDragging());
  return TdxBarSubItemControl::CanDropDownNow() && !dragging;
}

void TSystemMenuSubItemControl::DrawInterior(const TRect& ARect, TdxBarPaintType) {
  TcxCanvas* canvas = GetPaintCanvas();
  if (!canvas || !FParent) return;
  HDC DC = canvas->Handle();
  // The background goes first and is painted even without an icon, so the icon's transparent parts
  // show the bar.
  FParent->DrawBackgroundRect(DC, ARect, true, clNone, FParent->BkBrush());
  TSystemMenuSubItem* item = Item();
  HICON icon = item ? item->IconHandle() : nullptr;
  if (!icon) return;
  DrawIconEx(DC, ARect.Left, ARect.Top, icon, ARect.Width(), ARect.Height(), 0, nullptr, DI_NORMAL);
  // The icon is destroyed after each drawing, so IconHandle has to hand over a new one that the
  // caller owns.
  GdiDestroyIcon(icon);
}

void TSystemMenuSubItemControl::DefaultDoubleClickAction() {
  TSystemMenuSubItem* item = Item();
  // Read before HideAll, since closing the menus may free this control; after that call only
  // locals are used.
  HWND child = item ? item->MDIChildHandle() : nullptr;
  if (FParent) FParent->HideAll();
  // The child window may have gone while the menus closed.
  if (!child || !IsWindow(child)) return;
  // Passing FALSE asks for the command identifier, not the position, and the flag lets a disabled
  // default entry count. A result of -1 means there is no default, and nothing is sent.
  const UINT command = GetMenuDefaultItem(GetSystemMenu(child, FALSE), FALSE, GMDI_USEDISABLED);
  if (command != static_cast<UINT>(-1)) SendMessageW(child, WM_SYSCOMMAND, command, 0);
}
