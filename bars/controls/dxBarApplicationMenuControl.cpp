/*
 * Runs the window of an application menu: a column of items, an extra pane beside it and a row of
 * buttons below. The pane is a real toolbar on a private dock that is a child of the menu window,
 * while the buttons are links the menu keeps itself and refills at each showing outside
 * customizing. Layout goes from the menu size, which fixes the pane's width, to the items area,
 * which is split into the three parts, and then to the rectangles of the single links. The pane
 * sends keys, accelerators, hiding and customizing back to the menu, so that the parts act as one.
 * Many steps run handlers that may free the menu or its parts, so objects are watched and checked
 * before they are used again.
 */
#include "bars/controls/dxBarApplicationMenuControl.h"

#include "bars/controls/dxBarApplicationMenuLayout.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarNavigation.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Math.h"

#include <algorithm>

// The registrations name the constructor arguments each class is made with. CreateExtraPane makes
// the dock through a class reference, so the single TComponent argument registered for the dock
// has to match the Create call there.
IMPLEMENT_CLASS(TdxBarApplicationMenuControlViewInfo, TdxBarSubMenuControlViewInfo,
                (ConstructWith<TdxBarApplicationMenuControlViewInfo, TCustomdxBarControl>))
IMPLEMENT_CLASS(TdxBarApplicationMenuControl, TdxBarSubMenuControl,
                (ConstructWith<TdxBarApplicationMenuControl, TComponent>))
IMPLEMENT_CLASS(TdxBarExtraPaneControlViewInfo, TdxBarControlViewInfo,
                (ConstructWith<TdxBarExtraPaneControlViewInfo, TCustomdxBarControl>))
BEGIN_CLASS(TdxBarExtraPaneControl, TdxBarControl, nullptr)
  b.template Constructor<TComponent*, TdxBar*>();
END_CLASS
IMPLEMENT_CLASS(TdxBarExtraPaneDockControl, TdxBarDockControl, (ConstructWith<TdxBarExtraPaneDockControl, TComponent>))

namespace {

// An empty rectangle counts as nothing instead of as a point. Without the two tests, joining
// (0,0,0,0) with (10,10,50,50) would stretch the result to the origin; here it stays
// (10,10,50,50).
TRect dxBarAppMenuUnion(const TRect& A, const TRect& B) {
  if (A.IsEmpty()) return B;
  if (B.IsEmpty()) return A;
  return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom));
}

// The owner may be nil: the constructor makes the first collection before the application menu is
// known, and SetItemLinks replaces it with one that has the menu as its owner.
TdxBarItemLinks* dxBarAppMenuNewButtonLinks(TdxBarManager* AManager, IdxBarLinksOwner* AOwner,
                                            IdxBarControl* ABarControl) {
  auto* links = Make<TdxBarApplicationMenuButtonItemLinks>(AManager, AOwner);
  links->SetBarControl(ABarControl);
  return links;
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuControlViewInfo
// ---------------------------------------------------------------------------

void TdxBarApplicationMenuControlViewInfo::Calculate() {
  // The inherited step comes first and enters the menu's own items; the buttons are appended after
  // them, so they come last in the view info's order.
  TdxBarSubMenuControlViewInfo::Calculate();
  auto* menu = static_cast<TdxBarApplicationMenuControl*>(TCustomdxBarControlViewInfo::BarControl());
  TdxBarItemLinks* buttons = menu->ButtonLinks();
  // With no item control entered by the inherited step, the buttons are left out too.
  if (ItemControlCount() == 0 || !buttons) return;
  for (int i = 0; i < buttons->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = buttons->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    // ArrangeButtons empties all button rectangles and fills in those of links with a control, so
    // an empty one means the button has no place in this layout.
    if (!control || link->ItemRect().IsEmpty()) continue;
    control->ViewInfo()->SetBounds(link->ItemRect());
    AddItemControlViewInfo(control->ViewInfo());
  }
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuControl
// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// TdxBarExtraPaneControlViewInfo
// ---------------------------------------------------------------------------

void TdxBarExtraPaneControlViewInfo::AddSeparatorForLink(TdxBarItemLink* ALink) {
  // The separator fills the gap above the item that begins a group, across the whole width of the
  // items area. With an item top of 50 and a group size of 6 it covers the rows from 44 to 50. The
  // link's control may be nil here, as a row can exist without one.
  TdxBarControl* bar = BarControl();
  const int size = bar->LinkBeginGroupSize(ALink);
  const TRect item = ALink->ItemRect();
  if (size <= 0 || item.IsEmpty()) return;
  const TRect items = bar->ItemsRect();
  AddLinkSeparator(TRect(items.Left, item.Top - size, items.Right, item.Top), skHorizontal,
                   dynamic_cast<TdxBarItemControl*>(ALink->Control()));
}

// ---------------------------------------------------------------------------
// TdxBarExtraPaneControl
// ---------------------------------------------------------------------------

TdxBarApplicationMenuControl* TdxBarExtraPaneControl::Menu() const {
  // The menu is found through the dock's parent window instead of a stored pointer, so there is
  // none to go stale. The answer is nil while the toolbar is undocked or the menu is being
  // destroyed, and the callers then fall back on plain toolbar behaviour.
  TdxDockControl* dock = DockControl();
  auto* menu = dock ? dynamic_cast<TdxBarApplicationMenuControl*>(dock->Parent()) : nullptr;
  return menu && dxBarIsLiveControl(menu) && !menu->IsDestroying() ? menu : nullptr;
}

TdxBarBehaviorOptions TdxBarExtraPaneControl::BehaviorOptions() {
  if (TdxBarApplicationMenuControl* menu = Menu()) return menu->BehaviorOptions();
  return TdxBarControl::BehaviorOptions();
}

const TdxBarPainter* TdxBarExtraPaneControl::GetPainter() {
  if (TdxBarApplicationMenuControl* menu = Menu()) return menu->GetPainter();
  return TdxBarControl::GetPainter();
}

bool TdxBarExtraPaneControl::IsInActiveChain() {
  // The pane compares itself with the active bar before asking the menu. The menu's own test looks
  // at the active bar directly and does not call back here, otherwise the two would ask each other
  // without end.
  if (dxBarActiveBarControl() == this) return true;
  if (TdxBarApplicationMenuControl* menu = Menu()) return menu->IsInActiveChain();
  return TdxBarControl::IsInActiveChain();
}

// The pane cannot be hidden alone: hiding it closes the whole menu chain while it belongs to a
// menu.
void TdxBarExtraPaneControl::Hide() {
  if (TdxBarApplicationMenuControl* menu = Menu())
    menu->HideAll();
  else
    TdxBarControl::Hide();
}

void TdxBarExtraPaneControl::HideChain() {
  TcxObjectLinkScope self(this);
  // The menu is looked up before the inherited call, because the pane may be undocked or freed by
  // it and the way through the dock would then be lost.
  TdxBarApplicationMenuControl* menu = Menu();
  TcxObjectLinkScope menuAlive(menu);
  TdxBarControl::HideChain();
  // The menu goes with its pane (and the pane with it: nothing of this
  // object is used after).
  if (self.Alive() && menu && menuAlive.Alive()) menu->HideAll();
}

void TdxBarExtraPaneControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      // No frame: the client area is the whole window.
      if (Message.WParam) {
        Message.Result = 0;
        return;
      }
      break;
    case WM_KEYDOWN:
      // The entries stand one under another: Tab and Down go to the next,
      // Tab with a modifier and Up to the previous one (a toolbar steps
      // with Left and Right).
      if (Message.WParam == VK_TAB) {
        const bool modifier = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
        Message.WParam = modifier ? VK_UP : VK_DOWN;
      }
      if (Message.WParam == VK_DOWN) Message.WParam = VK_RIGHT;
      if (Message.WParam == VK_UP) Message.WParam = VK_LEFT;
      break;
    default:
      break;
  }
  TdxBarControl::WndProc(Message);
}

void TdxBarExtraPaneControl::CalcLayout() {
  TdxBarControl::CalcLayout();
  // The flag is set before the controls are built, so a layout requested while building returns
  // here and does not build a second time.
  if (FIsControlsCreated) return;
  // The first layout builds the pane's controls (its list shows its lines
  // as controls of their own) and places them again.
  FIsControlsCreated = true;
  BuildControls();
  // The first pass placed the rows before the controls existed, with the minimum height for each;
  // this second pass takes the heights of the new controls into account.
  CalcItemRects(GetPaintType());
}

void TdxBarExtraPaneControl::CalcItemsRect() {
  TdxBarControl::CalcItemsRect();
  FItemsRect.Left += 2;
}

void TdxBarExtraPaneControl::CalcToolbarItemRects() {
  if (!FItemLinks) return;
  // Each item is a row of the pane, at least as high as a toolbar row.
  TdxBarManager* manager = BarManager();
  // A glyph size of 16 stands in when the toolbar has no manager.
  const int glyph = manager ? manager->ImageOptions()->GlyphSize() : 16;
  const int rowHeight = GetPainter()->GetButtonHeight(glyph, TextSize());
  std::vector<TdxBarMenuItemExtent> extents;
  std::vector<TdxBarItemLink*> links;
  for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->VisibleItems(i);
    // The old place is cleared before measuring, so no link carries a rectangle from an earlier
    // layout while the new ones are worked out.
    link->SetItemRect(TRect());
    // A link without a control (an item whose kind has no control here)
    // keeps its row: the rows after it stay where they belong, and the
    // keyboard counts the rows in order.
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    // With a row height of 22, a control 30 high gets 30, one 18 high gets 22, and a link without
    // a control gets 22.
    extents.push_back({LinkBeginGroupSize(link), control ? std::max(control->Height(), rowHeight) : rowHeight});
    links.push_back(link);
  }
  // The two vectors are filled together, so rectangle i of the placement belongs to link i. Adding
  // to one without the other would shift all rows after it.
  const TdxBarMenuItemPlacement placement = dxBarPlaceMenuItems(FVisibleItemsRect, extents, false);
  for (size_t i = 0; i < links.size(); ++i) {
    links[i]->SetItemRect(placement.Rects[i]);
    links[i]->SetRowHeight(placement.Rects[i].Height());
  }
}

void TdxBarExtraPaneControl::CreateLinkControls() {
  // The list of the pane shows its lines in place; its OnGetData and the
  // manager's link handlers may free this pane with the form.
  TObjectWatch self(this);
  // The container items are expanded before the inherited call, so that their lines are there when
  // controls are made for the links. While customizing, the container stays as the single item the
  // user edits.
  if (!IsCustomizing()) ExpandContainerItems();
  if (!self) return;
  TdxBarControl::CreateLinkControls();
}

void TdxBarExtraPaneControl::DestroyLinkControls() {
  // This undoes CreateLinkControls in reverse: the controls go first, then the lines they were
  // made for are collapsed.
  TdxBarControl::DestroyLinkControls();
  CollapseContainerItems();
}

void TdxBarExtraPaneControl::DrawBarBackground() {
  GetPainter()->ExtraMenuControlDrawBackground(this, cxCanvas(), ClientRect(), GetToolbarBrush(), clNone);
}

void TdxBarExtraPaneControl::DrawBackgroundRect(HDC DC, const TRect& ARect, bool, TColor AColor, HBRUSH ABrush) {
  // The painter needs a canvas and this call has just a device context, so the shared canvas is
  // bound to it for the drawing. EndPaint must run on every way out, also after an exception, or
  // the shared canvas would stay bound to this context for its next user.
  TcxPaintCanvas* canvas = cxGetSharedPaintCanvas();
  if (!canvas) return;   // the graphics module has shut down
  canvas->BeginPaint(DC);
  try {
    GetPainter()->ExtraMenuControlDrawBackground(this, canvas, ARect, ABrush, AColor);
  } catch (...) {
    canvas->EndPaint();
    throw;
  }
  canvas->EndPaint();
}

void TdxBarExtraPaneControl::DrawSeparator(const TRect& ARect, bool AHorizontal) {
  TcxCanvas* canvas = cxCanvas();
  GetPainter()->ExtraMenuControlDrawBeginGroup(this, canvas, ARect, GetToolbarBrush(), AHorizontal);
  // The separator's area is cut out of the clip region, so that whatever is painted later on this
  // canvas does not cover it.
  canvas->ExcludeClipRect(ARect);
}

void TdxBarExtraPaneControl::HandleBarKey(TWMKey& Message) {
  TdxBarApplicationMenuControl* menu = Menu();
  // Escape closes the menu, not just the pane's selection. The key is cleared before the call
  // because closing may take the pane with it, and nothing of the pane is used afterwards.
  if (Message.CharCode == VK_ESCAPE && menu) {
    Message.CharCode = 0;
    menu->CloseByEscape();
    return;
  }
  TdxBarControl::HandleBarKey(Message);
}

TdxBarItemLink* TdxBarExtraPaneControl::FindEnabledLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter,
                                                               bool& AShared) {
  // The menu searches its items, the pane and the buttons together, so a letter typed while the
  // pane has the keyboard can also reach an item outside the pane.
  if (TdxBarApplicationMenuControl* menu = Menu()) return menu->FindEnabledLinkByAccel(AKey, AShift, AAfter, AShared);
  return TdxBarControl::FindEnabledLinkByAccel(AKey, AShift, AAfter, AShared);
}

void TdxBarExtraPaneControl::ActivateItemByAccel(TdxBarItemControl* AControl, bool AShared) {
  if (TdxBarApplicationMenuControl* menu = Menu())
    menu->ActivateItemByAccel(AControl, AShared);
  else
    TdxBarControl::ActivateItemByAccel(AControl, AShared);
}

// This and the next two methods hand customizing to the menu, so that a popup opened from the pane
// belongs to the menu and follows its rules.
bool TdxBarExtraPaneControl::OpensCustomizePopupOn(bool APressed) {
  if (TdxBarApplicationMenuControl* menu = Menu()) return menu->OpensCustomizePopupOn(APressed);
  return TdxBarControl::OpensCustomizePopupOn(APressed);
}

void TdxBarExtraPaneControl::InitCustomizePopup() {
  if (TdxBarApplicationMenuControl* menu = Menu())
    menu->InitCustomizePopup();
  else
    TdxBarControl::InitCustomizePopup();
}

void TdxBarExtraPaneControl::ShowCustomizePopup(TdxBarItemControl* AControl) {
  if (TdxBarApplicationMenuControl* menu = Menu())
    menu->ShowCustomizePopup(AControl);
  else
    TdxBarControl::ShowCustomizePopup(AControl);
}

// ---------------------------------------------------------------------------
// TdxBarExtraPaneDockControl
// ---------------------------------------------------------------------------

TdxBarExtraPaneDockControl::TdxBarExtraPaneDockControl(TComponent* AOwner) : TdxBarDockControl(AOwner) {
  // Docking is switched off for this dock; the menu puts its one toolbar here itself in
  // ShowMenuWindow.
  SetAllowDocking(false);
}

// The dock holds a single toolbar, so the first one found is the pane. The result is nil until the
// toolbar is docked.
TdxBarControl* TdxBarExtraPaneDockControl::PaneControl() const {
  for (TdxDockRow* row : RowList())
    if (row->ColCount() > 0) return row->Col(0)->BarControl();
  return nullptr;
}

void TdxBarExtraPaneDockControl::ArrangeRows() {
  TdxBarControl* control = PaneControl();
  if (!control) return;
  const TRect client = ClientRect();
  // The toolbar fills the dock's whole client area, and the window is moved just when its bounds
  // differ. A toolbar without a window yet gets the bounds stored for when the window is made.
  if (control->BoundsRect() != client) {
    if (control->HandleAllocated()) {
      SetWindowPos(control->WindowHandle(), nullptr, client.Left, client.Top, client.Width(), client.Height(),
                   SWP_NOACTIVATE | SWP_NOZORDER);
      SendMessageW(control->WindowHandle(), WM_NCPAINT, 0, 0);
    } else {
      control->SetBounds(client.Left, client.Top, client.Width(), client.Height());
    }
  }
  // The view info is worked out again even when the bounds stayed the same, since the entries may
  // have changed within them.
  if (control->HandleAllocated()) control->CalculateViewInfo();
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuControl
// ---------------------------------------------------------------------------

TdxBarApplicationMenuControl::TdxBarApplicationMenuControl(TComponent* AOwner) : TdxBarSubMenuControl(AOwner) {
  FButtonLinks = dxBarAppMenuNewButtonLinks(BarManager(), nullptr, this);
}

void TdxBarApplicationMenuControl::AfterConstruction() {
  TdxBarSubMenuControl::AfterConstruction();
  // The pane is made here and not in the constructor, because a virtual call made during C++
  // construction does not reach the overrides of derived classes. A menu made for customizing gets
  // no pane, so the pane's dock and toolbar stay nil.
  if (!IsCustomizing()) CreateExtraPane();
}

void TdxBarApplicationMenuControl::CreateExtraPane() {
  TdxBarManager* manager = BarManager();
  if (!manager) return;
  FExtraPaneDockControl = static_cast<TdxBarExtraPaneDockControl*>(
      TClassOf<TdxBarExtraPaneDockControl, TComponent*>(GetExtraPaneDockControlClass()).Create(Owner()));
  // Both the dock and the toolbar report their end to the menu, which clears its pointers in
  // Notification. Code that uses them after a handler has run must therefore test them again.
  FExtraPaneDockControl->FreeNotification(this);
  FExtraPaneDockControl->SetAlign(dalNone);
  FExtraPaneDockControl->SetBarManager(manager);
  FExtraPaneDockControl->SetParent(this);
  TdxBars* bars = manager->Bars();
  bars->BeginUpdate();
  try {
    TObjectWatch barsAlive(bars);
    FBar = bars->Add();
    if (!FBar) {
      // OnBarAdd took it away again (or the toolbars with the manager): the
      // menu goes without a pane.
      if (barsAlive) bars->EndUpdate();
      return;
    }
    FBar->FreeNotification(this);
    FBar->SetAllowQuickCustomizing(false);
    FBar->SetAllowCustomizing(false);
    FBar->SetNotDocking(TdxBarDockingStyles{dsNone});
    // The toolbar starts hidden and without a dock; ShowMenuWindow docks it and makes it visible
    // once the place of the pane is known.
    FBar->SetHidden(true);
    FBar->SetFont(Font());
    FBar->SetUseOwnFont(false);
  } catch (...) {
    bars->EndUpdate();
    throw;
  }
  bars->EndUpdate();
}

TdxBarApplicationMenuControl::~TdxBarApplicationMenuControl() {
  // The copies made for the accelerator search go first, as they refer to the original links. The
  // toolbar is freed before the dock it stands on. For both, the field is cleared and the
  // notification withdrawn before freeing, so nothing called on the way finds a half-destroyed
  // object through this menu.
  FreeAndNil(FTotalItemLinks);
  if (FButtonLinks) FButtonLinks->SetBarControl(nullptr);
  FreeAndNil(FButtonLinks);
  if (TdxBar* bar = FBar) {
    FBar = nullptr;
    bar->RemoveFreeNotification(this);
    TObject::Free(bar);
  }
  if (TdxBarExtraPaneDockControl* dock = FExtraPaneDockControl) {
    FExtraPaneDockControl = nullptr;
    dock->RemoveFreeNotification(this);
    TObject::Free(dock);
  }
}

void TdxBarApplicationMenuControl::Notification(TComponent* AComponent, TOperation AOperation) {
  TdxBarSubMenuControl::Notification(AComponent, AOperation);
  if (AOperation != opRemove) return;
  if (AComponent == FBar) FBar = nullptr;
  if (AComponent == FExtraPaneDockControl) FExtraPaneDockControl = nullptr;
}

// Nil has two causes: the toolbar is gone or was not made, or it exists but has no bar control at
// present.
TdxBarExtraPaneControl* TdxBarApplicationMenuControl::ExtraPaneControl() const {
  IdxBarControl* control = FBar ? FBar->Control() : nullptr;
  return control ? dynamic_cast<TdxBarExtraPaneControl*>(control->BarControlObject()) : nullptr;
}

bool TdxBarApplicationMenuControl::IsInActiveChain() {
  if (TdxBarSubMenuControl::IsInActiveChain()) return true;
  TdxBarExtraPaneControl* pane = ExtraPaneControl();
  // The active bar is compared directly; calling the pane's IsInActiveChain would lead back to
  // this method.
  return pane && dxBarActiveBarControl() == pane;
}

void TdxBarApplicationMenuControl::DestroyWnd() {
  // The pane's window is a grandchild of this one: its toolbar hides first,
  // so that the toolbar does not take the window's end for its dock's. Hiding
  // runs the manager's OnBarVisibleChange, which may free this menu with its
  // popup menu, the manager or the form.
  TcxObjectLinkScope self(this);
  if (FBar && FBar->Visible()) FBar->SetVisible(false);
  if (!self.Alive()) return;
  TdxBarSubMenuControl::DestroyWnd();
}

// The menu component is known through the owner of the item links, so the answer is nil before
// SetItemLinks and for links owned by something else.
TdxBarCustomApplicationMenu* TdxBarApplicationMenuControl::ApplicationMenu() const {
  return FItemLinks ? dynamic_cast<TdxBarCustomApplicationMenu*>(FItemLinks->Owner()) : nullptr;
}

void TdxBarApplicationMenuControl::SetItemLinks(TdxBarItemLinks* AValue) {
  TdxBarSubMenuControl::SetItemLinks(AValue);
  // The button links answer to the application menu from now on: they are
  // made anew for it (they hold no link between two showings).
  TdxBarCustomApplicationMenu* menu = ApplicationMenu();
  // Nothing is rebuilt when the button links already have this menu as their owner, as when the
  // same links are set again.
  if (!menu || (FButtonLinks && FButtonLinks->LinksOwner() == menu)) return;
  FButtonLinks->SetBarControl(nullptr);
  FreeAndNil(FButtonLinks);
  FButtonLinks = dxBarAppMenuNewButtonLinks(BarManager(), menu, this);
}

TdxBarBehaviorOptions TdxBarApplicationMenuControl::BehaviorOptions() {
  return {bboAllowSelectWindowItemsWithoutFocusing, bboAllowShowHints, bboClickItemsBySpaceKey,
          bboExtendItemWhenAlignedToClient, bboUnmoved};
}

TRect TdxBarApplicationMenuControl::ContentRect() {
  // The inherited offsets are called on purpose, not the override below, which adds the painter's
  // frame. With inherited offsets of 3 and a frame of 10, the content begins at 3 and the items at
  // 13, which leaves the frame inside the content for painting.
  const TRect offsets = TdxBarSubMenuControl::GetContentOffsets();
  const TRect client = ClientRect();
  return TRect(client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
               client.Bottom - offsets.Bottom);
}

// The width of the pane is settled here and used later by CalcItemsRect, so the size has to be
// calculated before the areas. An inherited width of 180 and a pane of 150 give a menu 330 wide.
// While customizing, the method returns before the pane is added.
void TdxBarApplicationMenuControl::CalcMenuSize(TSize& ASize) {
  TdxBarSubMenuControl::CalcMenuSize(ASize);
  if (ASize.cx == 0) ASize.cx = 100;
  if (IsCustomizing()) return;
  // Reset first, so that a menu without an application menu component does not keep the pane width
  // of an earlier showing.
  FExtraPaneSize = 0;
  if (TdxBarCustomApplicationMenu* menu = ApplicationMenu()) {
    const TRect nc = GetNonClientExtents(true), offsets = GetContentOffsets();
    // The horizontal parts of the non-client frame and of the content offsets are added up, for
    // both sides, because the width passed along includes them.
    const int frame = nc.Left + nc.Right + offsets.Left + offsets.Right;
    FExtraPaneSize = dxBarApplicationMenuExtraPaneWidth(ASize.cx, frame, menu->ExtraPaneSize(),
                                                        menu->ExtraPaneWidthRatio(), TextSize(),
                                                        Painter()->SubMenuControlNormalItemHeight());
  }
  ASize.cx += FExtraPaneSize;
}

TRect TdxBarApplicationMenuControl::GetContentOffsets() {
  TRect offsets = TdxBarSubMenuControl::GetContentOffsets();
  // The painter gives the frame unscaled, so each side is scaled and rounded on its own: a side of
  // 4 at a ratio of 1.5 adds 6.
  const TRect frame = Painter()->ApplicationMenuGetFrameSizes();
  const double scale = Ratio();
  offsets.Left += static_cast<int>(Round(frame.Left * scale));
  offsets.Top += static_cast<int>(Round(frame.Top * scale));
  offsets.Right += static_cast<int>(Round(frame.Right * scale));
  offsets.Bottom += static_cast<int>(Round(frame.Bottom * scale));
  return offsets;
}

void TdxBarApplicationMenuControl::CalcItemsRect() {
  TdxBarSubMenuControl::CalcItemsRect();
  // The inherited items area is divided into items, pane and buttons. While customizing, the
  // buttons area is still taken over, but the items keep the full inherited area and the pane's
  // rectangle is left alone.
  const TdxBarApplicationMenuAreas areas =
      dxBarApplicationMenuCalcAreas(FItemsRect, ContentRect(), FExtraPaneSize, IsCustomizing());
  FButtonsRect = areas.Buttons;
  if (IsCustomizing()) return;
  FExtraPaneRect = areas.ExtraPane;
  FItemsRect = areas.Items;
}

void TdxBarApplicationMenuControl::CalcMenuItemRects(int ATopIndex, int& ABottom) {
  TdxBarSubMenuControl::CalcMenuItemRects(ATopIndex, ABottom);
  ArrangeButtons();
}

void TdxBarApplicationMenuControl::ArrangeButtons() {
  if (!FButtonLinks) return;
  // All places are cleared first, so a link skipped below for want of a control keeps an empty
  // rectangle and is left out of the view info.
  FButtonLinks->ClearItemRects();
  std::vector<int> widths;
  std::vector<TdxBarItemLink*> links;
  for (int i = 0; i < FButtonLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FButtonLinks->VisibleItems(i);
    if (!link->Control()) link->CreateControl();
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!control) continue;
    // Links and widths grow together, which lets rectangle i of the arrangement go to link i.
    links.push_back(link);
    widths.push_back(control->Width());
  }
  const std::vector<TRect> rects = dxBarApplicationMenuArrangeButtons(FButtonsRect, widths);
  for (size_t i = 0; i < links.size(); ++i) links[i]->SetItemRect(rects[i]);
}

bool TdxBarApplicationMenuControl::GetChildPlacementRect(TRect& ARect) {
  // False tells the caller that there is no pane area to place a child over: while customizing,
  // before the window exists, or when the pane has no room.
  if (IsCustomizing() || !HandleAllocated() || FExtraPaneRect.IsEmpty()) return false;
  ARect = FExtraPaneRect;
  // The rectangle is passed as its two corner points, hence the count of 2, and comes back in
  // screen coordinates.
  MapWindowPoints(WindowHandle(), nullptr, reinterpret_cast<POINT*>(&ARect), 2);
  return true;
}

void TdxBarApplicationMenuControl::DrawBorder(HDC DC, const TRect& ARect) {
  Painter()->ApplicationMenuDrawBorder(MenuFrame(), DC, ARect);
}

void TdxBarApplicationMenuControl::PaintContent() {
  TdxBarSubMenuControl::PaintContent();
  if (FCanvas) PaintContentArea(FCanvas);
}

void TdxBarApplicationMenuControl::DrawBackground(TcxCanvas* ACanvas, const TRect& ARect, HBRUSH ABrush,
                                                  TColor AColor) {
  TdxBarSubMenuControl::DrawBackground(ACanvas, ARect, ABrush, AColor);
  PaintContentArea(ACanvas);
}

void TdxBarApplicationMenuControl::PaintContentArea(TcxCanvas* ACanvas) {
  const TRect content = ContentRect();
  // The items area handed to the painter joins the item column, the pane and the band. The pane
  // may be empty, which the union leaves out.
  const TRect itemsArea = dxBarAppMenuUnion(dxBarAppMenuUnion(FItemsRect, FExtraPaneRect), BandRect());
  // The clip keeps the painter inside the content area and is restored on both ways out, since the
  // caller goes on drawing with the same canvas.
  ACanvas->SaveClipRegion();
  try {
    ACanvas->IntersectClipRect(content);
    Painter()->ApplicationMenuDrawContentArea(MenuFrame(), ACanvas, content, itemsArea);
  } catch (...) {
    ACanvas->RestoreClipRegion();
    throw;
  }
  ACanvas->RestoreClipRegion();
}

bool TdxBarApplicationMenuControl::OwnsItemControl(TdxBarItemControl* AControl) {
  // The buttons are not among the menu's item links, so the inherited test does not know their
  // controls.
  return TdxBarSubMenuControl::OwnsItemControl(AControl) ||
         (AControl && FButtonLinks && FButtonLinks->IsControlExists(AControl));
}

void TdxBarApplicationMenuControl::RebuildButtonLinks() {
  TdxBarCustomApplicationMenu* menu = ApplicationMenu();
  TdxBarItemLinks* links = FButtonLinks;
  // Each link added or cleared runs the manager's link handlers, which may
  // free the manager (this window and its links with it), the menu or the
  // form: the rebuilding stops with what went.
  TAliveScope alive{this, links, menu};
  // The links have a watch of their own beside the common one: if just the menu component goes,
  // the loop must stop, but EndUpdate is still owed to the links that live on.
  TObjectWatch linksAlive(links);
  links->BeginUpdate();
  TFinally done{[&] {
    if (linksAlive) links->EndUpdate();
  }};
  // The old buttons go even when there is no application menu, which then leaves the row empty.
  links->Clear();
  if (!menu) return;
  // The condition tests alive before it reads the menu, because the Clear above or the link added
  // in the previous round may have freed it.
  for (int i = 0; alive && i < menu->Buttons()->Count(); ++i) links->Add(menu->Buttons()->Items(i)->InternalItem());
}

void TdxBarApplicationMenuControl::ShowMenuWindow() {
  // Whether there is a pane is decided once, at the start. If its toolbar or dock goes later,
  // gone() reports it and the showing is given up instead of going on without a pane.
  const bool pane = !IsCustomizing() && FBar && FExtraPaneDockControl;
  // The pane's links and its toolbar's steps run the manager's handlers, which
  // may free this menu, the pane's toolbar (the menu forgets it then) or the
  // whole form.
  TObjectWatch self(this);
  auto gone = [&] { return !self || (pane && (!FBar || !FExtraPaneDockControl)); };
  if (!IsCustomizing()) {
    RebuildButtonLinks();
    if (gone()) return;
    TdxBarItemLinks* paneLinks = pane ? FBar->ItemLinks() : nullptr;
    // The link to the list is taken out before the list's strings are rebuilt and put back
    // afterwards, so the pane's toolbar does not hold the list while it changes.
    if (paneLinks) paneLinks->Clear();
    if (gone()) return;
    if (TdxBarCustomApplicationMenu* menu = ApplicationMenu()) {
      menu->ExtraPane()->RebuildListItemStrings();
      if (gone()) return;
      if (paneLinks) paneLinks->Add(menu->ExtraPane()->ListItem());
      if (gone()) return;
    }
  }
  // Making the window draws the menu once for its animation: a drawing
  // handler that frees the menu or its form waits, as in the sub-menu's own
  // showing, until the window is made.
  TObject* const kept[] = {this};
  CallUserCodeWhileFreeing(kept, [this] { HandleNeeded(); });
  if (gone()) return;
  // The layout needs the window made above and yields the pane's rectangle, which the dock
  // receives below; moving it later would place the dock by old bounds.
  CalcLayout();
  if (pane) {
    FBar->SetBorderStyle(bbsNone);
    if (gone()) return;
    // The toolbar is docked while still hidden, and the dock gets its bounds and window before
    // SetVisible, so the toolbar appears straight in its place.
    FBar->SetDockControl(FExtraPaneDockControl);
    if (gone()) return;
    FExtraPaneDockControl->SetBounds(FExtraPaneRect.Left, FExtraPaneRect.Top, FExtraPaneRect.Width(),
                                     FExtraPaneRect.Height());
    FExtraPaneDockControl->HandleNeeded();
    if (gone()) return;
    FBar->SetVisible(true);
    if (gone()) return;
    // The menu window shows itself through the system, not as a control: its
    // children make their windows here.
    if (TdxBarExtraPaneControl* paneControl = ExtraPaneControl()) {
      TObjectWatch paneAlive(paneControl);
      paneControl->HandleNeeded();
      if (gone() || !paneAlive) return;
      // SW_SHOWNA shows the window without activating it, so opening the menu does not move the
      // activation to the pane.
      if (!::IsWindowVisible(paneControl->WindowHandle())) ShowWindow(paneControl->WindowHandle(), SW_SHOWNA);
      FExtraPaneDockControl->UpdateDock();
    }
    SetWindowPos(FExtraPaneDockControl->WindowHandle(), nullptr, FExtraPaneRect.Left, FExtraPaneRect.Top,
                 FExtraPaneRect.Width(), FExtraPaneRect.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
  }
  // The menu window is shown last, when buttons and pane are already in place.
  TdxBarSubMenuControl::ShowMenuWindow();
}

void TdxBarApplicationMenuControl::MakeItemVisible(TdxBarItemControl* AControl) {
  // Only the column's menu items scroll into view: not the bottom buttons
  // (drawn as buttons) nor the pane's entries (on the pane's toolbar).
  if (!AControl || AControl->Parent() != this) return;
  // The buttons pass the parent test above, as they stand in the menu window too; what tells them
  // from the items is the collection their link belongs to.
  if (AControl->ItemLink() && AControl->ItemLink()->Collection() == FButtonLinks) return;
  TdxBarSubMenuControl::MakeItemVisible(AControl);
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuControl: accelerators
// ---------------------------------------------------------------------------

std::vector<TdxBarItemLinks*> TdxBarApplicationMenuControl::AcceleratorLinkSources() {
  // The order items, pane, buttons is also the order of the copies, and so decides which link
  // comes first when several share a letter. The pane takes part just while its toolbar has a
  // control.
  std::vector<TdxBarItemLinks*> sources;
  if (FItemLinks) sources.push_back(FItemLinks);
  if (FBar && FBar->Control()) sources.push_back(FBar->ItemLinks());
  if (FButtonLinks) sources.push_back(FButtonLinks);
  return sources;
}

bool TdxBarApplicationMenuControl::RebuildTotalItemLinks() {
  // The collection of copies is made on the first search, without an owner, and is kept for later
  // searches until the destructor frees it.
  if (!FTotalItemLinks) FTotalItemLinks = Make<TdxBarSubMenuControlItemLinks>(BarManager(), nullptr);
  // Each copy added or taken out runs the manager's link handlers, which may
  // free this menu (the copies with it), a part of it whose links are copied,
  // a link or the form: the rebuilding stops with what went, and the search
  // is not made.
  TdxBarItemLinks* total = FTotalItemLinks;
  TObjectWatch self(this);
  TObjectWatch totalAlive(total);
  // The sources are watched one by one: a collection freed by a handler reads as nil in the loop,
  // and the copying goes on with the next while the menu itself lives.
  const TWatchedObjects<TdxBarItemLinks> sources(AcceleratorLinkSources());
  total->BeginUpdate();
  TFinally done{[&] {
    if (totalAlive) total->EndUpdate();
  }};
  auto alive = [&] { return self && totalAlive; };
  total->Clear();
  for (std::size_t s = 0; alive() && s < sources.Count(); ++s)
    for (int i = 0; alive() && sources[s] && i < sources[s]->Count(); ++i) {
      TdxBarItemLink* original = sources[s]->Items(i);
      if (!original->Item()) continue;
      TAliveScope originalAlive{original};
      TdxBarItemLink* copy = total->Add();
      // A missing copy or a vanished original costs just this link. If the menu or the collection
      // went, the loop conditions end both loops.
      if (!copy || !alive() || !originalAlive) continue;
      TAliveScope copyAlive{copy};
      copy->Assign(original);
      if (!alive() || !copyAlive || !originalAlive) continue;
      // The copy remembers its original, which is how a search result is turned back into a link
      // that has a control on screen.
      copy->SetOriginalItemLink(original);
    }
  // False means that this object may be gone, so the caller must return without touching its
  // members.
  return alive();
}

TdxBarItemLink* TdxBarApplicationMenuControl::FindLinkByAccel(Word AKey, TShiftState AShift, TdxBarItemLink* AAfter) {
  if (!FTotalItemLinks) return nullptr;
  // Alt is dropped from the shift state, so Alt with a letter finds the same link as the letter
  // alone. The result is one of the copies, and nil before the copies were first built.
  AShift.Exclude(ssAlt);
  return FTotalItemLinks->FindLinkByAccel(AKey, AShift, AAfter);
}

TdxBarItemLink* TdxBarApplicationMenuControl::FindEnabledLinkByAccel(Word AKey, TShiftState AShift,
                                                                     TdxBarItemLink* AAfter, bool& AShared) {
  AShared = false;
  if (!RebuildTotalItemLinks()) return nullptr;
  // AAfter is an original link, but the search runs over copies made anew for this call, so its
  // copy is looked up first. If there is none, the search starts without a starting link.
  TdxBarItemLink* after = nullptr;
  for (int i = 0; AAfter && i < FTotalItemLinks->Count(); ++i)
    if (FTotalItemLinks->Items(i)->OriginalItemLink() == AAfter) {
      after = FTotalItemLinks->Items(i);
      break;
    }
  TdxBarItemLink* copy = TdxBarSubMenuControl::FindEnabledLinkByAccel(AKey, AShift, after, AShared);
  // Callers receive the original link, not the copy, whose life ends with the next rebuild.
  return copy ? copy->OriginalItemLink() : nullptr;
}

void TdxBarApplicationMenuControl::ActivateItemByAccel(TdxBarItemControl* AControl, bool AShared) {
  // The bar is the part that holds the control, either this menu or the pane's toolbar, and the
  // key below goes to that part's window.
  TCustomdxBarControl* bar = AControl ? AControl->Parent() : nullptr;
  if (!bar) return;
  // Whichever part of the menu holds the keyboard (the items, the pane or
  // the buttons) lets its selection go; the control's own part takes the
  // keyboard with the control selected, and a key of its own clicks it.
  TcxObjectLinkScope barAlive(bar);
  if (TInterfacePtr<IdxBarAccessibilityHelper> helper = dxBarAccessibilityIntfOf(AControl->IAccessibilityHelper())) {
    if (TdxBarNavigationController* navigation = dxBarNavigationController())
      navigation->ChangeSelectedObject(false, helper.get());
    else
      helper->MarkSelected(false);
  }
  // A shared letter just selects the control, so that pressing it again can move on to the next
  // one; a letter of its own also clicks, by sending Enter to the bar. Selecting may free the bar,
  // so it is checked before its window is used.
  if (barAlive.Alive() && !AShared && bar->HandleAllocated())
    SendMessageW(bar->WindowHandle(), WM_KEYDOWN, VK_RETURN, 0);
}
