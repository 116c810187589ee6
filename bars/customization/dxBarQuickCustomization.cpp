#include "bars/customization/dxBarQuickCustomization.h"

#include "bars/controls/dxBarControlsModules.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarSubItemControls.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "bars/model/dxBarToolbars.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControlsTimer.h"
#include "foundation/cxGraphicsCanvas.h"

namespace {

constexpr Cardinal dxBarQuickControlHidingInterval = 200;

TdxBarDesignController* QuickCustomizationController() {
  return dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot());
}

TdxBarControl* QuickCustomizationLinkedToolbar(TcxObjectLink* ALink) {
  return static_cast<TdxBarControl*>(dxBarObjectOfLink(ALink));
}

void QuickCustomizationRelink(TcxObjectLink*& ALink, TObject* AObject) {
  cxReleaseObjectLink(ALink);
  ALink = cxCreateObjectLink(AObject);
}

}  // namespace

// ---------------------------------------------------------------------------
// TdxBarQuickControl
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarQuickControl, TdxBarControl, nullptr)

TdxBarQuickControl::TdxBarQuickControl(TComponent* AOwner, TdxBar* ABar) : TdxBarControl(AOwner, ABar) {}

TdxBarQuickControl::TdxBarQuickControl(TdxBarControlPopupOrigin AOrigin) : TdxBarControl(AOrigin) {
  FForPopup = true;
}

TdxBarQuickControl::~TdxBarQuickControl() {
  TObject::Free(FHidingTimer);
  FHidingTimer = nullptr;
}

void TdxBarQuickControl::AfterConstruction() {
  // The entries of the previous popup are no longer shown anywhere.
  if (FForPopup)
    if (TdxBarDesignController* controller = QuickCustomizationController()) controller->ClearInternalItems();
  TdxBarControl::AfterConstruction();
  if (!std::exchange(FForPopup, false)) return;
  SetOwnerBounds(GetMarkScreenRect());
  FHidingTimer = Make<TcxTimer>(nullptr);
  FHidingTimer->SetEnabled(false);
  FHidingTimer->SetInterval(dxBarQuickControlHidingInterval);
  FHidingTimer->SetOnTimer(TNotifyEvent::Bind<&TdxBarQuickControl::HidingTimerTick>(this));
}

TdxBarQuickControl* TdxBarQuickControl::CreateForPopup(TdxBarControl* AParentBarControl, TdxBar* ABar) {
  return Make<TdxBarQuickControl>(TdxBarControlPopupOrigin{AParentBarControl, ABar});
}

TdxBarControl* TdxBarQuickControl::ParentToolbar() {
  auto* parent = dynamic_cast<TdxBarControl*>(ParentBar());
  return parent && dxBarIsLiveControl(parent) ? parent : nullptr;
}

TWinControl* TdxBarQuickControl::GetOwnerControl() { return ParentToolbar(); }

HBRUSH TdxBarQuickControl::GetToolbarBrush() { return GetPainter()->BarToolbarBrushEx2(this); }

TCustomForm* TdxBarQuickControl::GetHostForm() {
  if (TdxBarControl* parent = ParentToolbar()) return parent->GetHostForm();
  return TdxBarControl::GetHostForm();
}

TPoint TdxBarQuickControl::GetPopupSize() {
  // The entries are measured on the window's device context: without a
  // window every entry would count as empty and the popup would shrink to
  // its frame.
  HandleNeeded();
  InvalidateItemSizes();
  // The narrowest wrap of the entries, inside the painter's content offsets.
  const TRect offsets = GetPainter()->GetToolbarContentOffsets(Bar(), DockingStyle(), false);
  const int extraX = offsets.Left + offsets.Right, extraY = offsets.Top + offsets.Bottom;
  TPoint size = CalcSizeForLength(DockingStyle(), 0);
  // A column of many entries would run past the screen, leaving them (and the
  // check list at the end) where no pointer reaches: then the rows are made
  // just wide enough for the popup to fit the room below or above the mark,
  // where it opens. A wider wrap is never taller, so the narrowest such width
  // is found by halving.
  const TRect mark = OwnerBounds();
  TRect area;
  cxWorkAreaFromPoint(mark.TopLeft(), area);
  const int maxHeight = std::max(area.Bottom - mark.Bottom, mark.Top - area.Top) - extraY;
  if (size.Y > maxHeight && maxHeight > 0) {
    int low = size.X, high = std::max(size.X, area.Width() - extraX);
    if (CalcSizeForLength(DockingStyle(), high).Y <= maxHeight) {
      while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (CalcSizeForLength(DockingStyle(), middle).Y <= maxHeight ? high : low) = middle;
      }
    }
    // The last wrap measured is the one laid out.
    size = CalcSizeForLength(DockingStyle(), high);
  }
  return TPoint(size.X + extraX, size.Y + extraY);
}

void TdxBarQuickControl::Popup(const TRect& AOwnerRect) {
  TdxBarControl* parent = ParentToolbar();
  const bool right = parent && parent->DockingStyle() == dsNone && GetPainter()->IsQuickControlPopupOnRight();
  PopupEx(AOwnerRect, right ? xdRight : xdLeft);
}

void TdxBarQuickControl::StartHidingTimer() {
  if (FHidingTimer) FHidingTimer->SetEnabled(true);
}

void TdxBarQuickControl::HidingTimerTick(TObject*) {
  if (FHidingTimer) FHidingTimer->SetEnabled(false);
  TdxBarManager* manager = BarManager();
  auto* selected = manager ? dynamic_cast<TdxBarItemControl*>(manager->SelectedItem()) : nullptr;
  if (!selected) return;
  // The selection is inside while it lies on this popup or on a menu opened from it.
  for (TCustomdxBarControl* bar = selected->Parent(); bar; bar = bar->ParentBar())
    if (bar == this) return;
  try {
    CloseUp();
  } catch (...) {
    // Closing is tidying up after the user moved on: nothing to report.
  }
}

void TdxBarQuickControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCHITTEST:
      TdxBarControl::WndProc(Message);
      // The popup is neither moved nor sized: its frame is only a border.
      if (Message.Result != HTCLIENT) Message.Result = HTBORDER;
      SetHitTest(HTCLIENT);
      return;
    case WM_NCPAINT:
      TdxBarControl::WndProc(Message);
      if (HandleAllocated()) {
        HDC DC = GetWindowDC(WindowHandle());
        GetPainter()->BarDrawOwnerLink(this, DC, CalcOwnerLinkRect(false));
        ReleaseDC(WindowHandle(), DC);
      }
      return;
    case WM_RBUTTONDOWN:
      // No customization popup inside the quick popup.
      Message.Result = DefWindowProcW(WindowHandle(), Message.Msg, Message.WParam, Message.LParam);
      return;
    default:
      TdxBarControl::WndProc(Message);
  }
}

// ---------------------------------------------------------------------------
// The items
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarQuickAccessItem, TdxBarSubItem, (ConstructWith<TdxBarQuickAccessItem, TComponent>))
END_CLASS

TdxBarQuickAccessItem::TdxBarQuickAccessItem(TComponent* AOwner) : TdxBarSubItem(AOwner) {
  ItemLinks()->SetInternal(true);
}

TdxBarQuickAccessItem::~TdxBarQuickAccessItem() { cxReleaseObjectLink(FToolbarControlLink); }

void TdxBarQuickAccessItem::SetToolbarControl(TdxBarControl* AControl) {
  QuickCustomizationRelink(FToolbarControlLink, AControl);
}

TdxBarControl* TdxBarQuickAccessItem::ToolbarControl() const {
  return QuickCustomizationLinkedToolbar(FToolbarControlLink);
}

IdxBarControl* TdxBarQuickAccessItem::CreateSubMenuControl() {
  TdxBarSubMenuControlFactory factory = dxBarSubMenuControlFactory();
  if (!factory) return nullptr;
  TdxBarItemLink* link = CurItemLink();
  TdxBarManager* manager = link && link->BarManager() ? link->BarManager() : BarManager();
  IdxBarSubMenuControl* menu = factory(manager, TdxBarQuickAccessSubControl::StaticClass());
  if (!menu) return nullptr;
  if (IdxBarControl* parentBar = link ? link->BarControl() : nullptr) menu->SetMenuParentWindow(parentBar->BarWindow());
  return menu->SubMenuBarControl();
}

void TdxBarQuickAccessItem::FirePopup() {
  // The entries' link handlers may free the form, and this item with it.
  TObjectWatch self(this);
  TdxBarDesignController::FreeItemsOfLinks(ItemLinks());
  if (!self) return;
  if (TdxBarControl* toolbar = ToolbarControl()) toolbar->FillQuickCustomizeLinks(ItemLinks());
  if (!self) return;
  TdxBarSubItem::FirePopup();
}

IMPLEMENT_CLASS(TdxBarQuickAccessSubControl, TdxBarSubMenuControl,
                (ConstructWith<TdxBarQuickAccessSubControl, TComponent>))

BEGIN_CLASS(TdxBarQuickCustItem, TdxBarButton, (ConstructWith<TdxBarQuickCustItem, TComponent>))
END_CLASS

void TdxBarQuickCustItem::DoClick() {
  TdxBarItemLink* clicked = ClickItemLink();
  // The item's OnClick may free it, the clicked link or the whole form.
  if (!CallUserCode({this, clicked}, [&] { TdxBarButton::DoClick(); })) return;
  // A click names the real link behind the entry when it has one: that is the toolbar link.
  TdxBarItemLink* source = clicked && clicked->Item() == this ? clicked->OriginalItemLink() : clicked;
  if (source) source->SetVisible(!source->Visible());
}

BEGIN_CLASS(TdxBarQuickCustExtButton, TdxBarButton, (ConstructWith<TdxBarQuickCustExtButton, TComponent>))
END_CLASS

TdxBarQuickCustExtButton::~TdxBarQuickCustExtButton() { cxReleaseObjectLink(FToolbarControlLink); }

void TdxBarQuickCustExtButton::SetToolbarControl(TdxBarControl* AControl) {
  QuickCustomizationRelink(FToolbarControlLink, AControl);
}

void TdxBarQuickCustExtButton::DoClick() {
  // The item's OnClick may free it, or the whole form.
  if (!CallUserCode({this}, [&] { TdxBarButton::DoClick(); })) return;
  // The customize entry's click is its OnClick (the design controller's).
  if (ButtonKind == qebReset)
    if (TdxBarControl* toolbar = QuickCustomizationLinkedToolbar(FToolbarControlLink)) toolbar->ResetToolbar();
}

// ---------------------------------------------------------------------------
// The item controls
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxCustomQuickCustItemControl, TdxBarButtonControl, nullptr)

void TdxCustomQuickCustItemControl::DrawInterior(const TRect& ARect, TdxBarPaintType APaintType) {
  const TdxBarPainter* painter = Painter();
  HDC DC = GetPaintCanvas()->Handle();
  const bool selected = IsSelected();
  TRect frame = ARect;
  TRect glyphRect;
  painter->DrawQuickCustItemFrame(this, DC, frame, glyphRect, selected);
  TdxBarButtonControl::DrawInterior(ARect, APaintType);
  painter->DrawGlyph(this, DC, glyphRect, APaintType, true, false, IsChecked());
  painter->DrawQuickCustItemFrameSelected(this, DC, ARect, glyphRect, selected);
}

int TdxCustomQuickCustItemControl::CalcWidth() { return TdxBarButtonControl::CalcWidth() + Height(); }

BEGIN_CLASS(TdxBarQuickCustItemControl, TdxCustomQuickCustItemControl,
            (ConstructWith<TdxBarQuickCustItemControl, TdxBarItemLink>))
END_CLASS

TdxBarItemLink* TdxBarQuickCustItemControl::SourceLink() { return ItemLink() ? ItemLink()->OriginalItemLink() : nullptr; }

void TdxBarQuickCustItemControl::ExecuteClick(bool AByMouse) {
  TcxObjectLinkScope self(this);
  TdxCustomQuickCustItemControl::ExecuteClick(AByMouse);
  // The menu stays open: the check mark shows the new state at once.
  if (self.Alive()) Repaint();
}

bool TdxBarQuickCustItemControl::IsChecked() {
  TdxBarItemLink* source = SourceLink();
  return source && source->Visible();
}

String TdxBarQuickCustItemControl::FetchCaption() {
  TdxBarItemLink* source = SourceLink();
  return source ? source->Caption() : TdxCustomQuickCustItemControl::FetchCaption();
}

TBitmap* TdxBarQuickCustItemControl::FetchGlyph() {
  TdxBarItemLink* source = SourceLink();
  return source ? source->GlyphIfAny() : nullptr;
}

int TdxBarQuickCustItemControl::FetchImageIndex() {
  TdxBarItemLink* source = SourceLink();
  return source && source->Item() ? source->Item()->ImageIndex() : -1;
}

TCustomImageList* TdxBarQuickCustItemControl::ImageListForSize(TdxBarItemControlViewSize) {
  TdxBarItemLink* source = SourceLink();
  return source && source->Item() ? source->Item()->GetCurImages() : nullptr;
}

String TdxBarQuickCustItemControl::FetchHint() {
  TdxBarItemLink* source = SourceLink();
  return source && source->Item() ? source->Item()->Hint() : String();
}

TBitmap* TdxBarQuickCustItemControl::FetchLargeGlyph() {
  TdxBarItemLink* source = SourceLink();
  return source && source->Item() ? source->Item()->LargeGlyphIfAny() : nullptr;
}

int TdxBarQuickCustItemControl::FetchLargeImageIndex() {
  TdxBarItemLink* source = SourceLink();
  return source && source->Item() ? source->Item()->LargeImageIndex() : -1;
}

TShortCut TdxBarQuickCustItemControl::FetchShortCut() {
  TdxBarItemLink* source = SourceLink();
  return source && source->Item() ? source->Item()->ShortCut() : TShortCut(0);
}

BEGIN_CLASS(TdxBarQuickCustExtButtonControl, TdxCustomQuickCustItemControl,
            (ConstructWith<TdxBarQuickCustExtButtonControl, TdxBarItemLink>))
END_CLASS

int TdxBarQuickCustExtButtonControl::CalcTextAreaOffset() {
  return TdxCustomQuickCustItemControl::CalcTextAreaOffset() + Height();
}

// ---------------------------------------------------------------------------
// The design controller's quick customization
// ---------------------------------------------------------------------------

bool TdxBarDesignController::HasQuickControl() { return FQuickControl != nullptr; }

TdxBarControl* TdxBarDesignController::QuickControl() { return FQuickControl; }

TdxBarControl* TdxBarDesignController::ShowQuickControl(TdxBarControl* ABarControl, const TRect& AOwnerRect) {
  if (!ABarControl || !ABarControl->Bar()) return nullptr;
  const TdxBarControlPopupClass quickClass = ABarControl->GetQuickControlClass();
  if (!quickClass) return nullptr;
  CloseQuickControl();
  TdxBarManager* manager = ABarControl->BarManager();
  FCustomizingBarManager = manager;
  // Making the popup adds its hidden toolbar, whose OnBarAdd may free the
  // manager, the toolbar or the form, and the popup (the manager's) with them:
  // those frees wait until the popup is whole, and then there is no popup to show.
  TdxBarControl* quick = nullptr;
  TObjectWatch made;
  TAliveScope barAlive{ABarControl};
  TObject* const kept[] = {manager, manager ? manager->Owner() : nullptr, ABarControl};
  CallUserCodeWhileFreeing(kept, [&] {
    quick = quickClass.Create(TdxBarControlPopupOrigin{ABarControl, ABarControl->Bar()});
    made.Reset(quick);
  });
  if (!made || !barAlive) {
    if (made) TObject::Free(quick);
    return nullptr;
  }
  FQuickControl = quick;
  quick->SetOnDestroy(TNotifyEvent::Bind<&TdxBarDesignController::QuickControlDestroy>(this));
  quick->SetPainter(ABarControl->GetPainter());
  TcxObjectLinkScope alive(quick);
  ABarControl->FillOverflowLinks(quick->Bar()->ItemLinks());
  if (alive.Alive()) {
    // The entries need their controls before the popup can be measured.
    quick->RebuildItemControls();
    quick->Popup(AOwnerRect);
    if (alive.Alive()) dxBarPlayMenuSound(0);
  }
  return alive.Alive() ? quick : nullptr;
}

void TdxBarDesignController::QuickControlDestroy(TObject* Sender) {
  if (FQuickControl == Sender) FQuickControl = nullptr;
}

void TdxBarDesignController::StartQuickControlHidingTimer() {
  if (auto* quick = dynamic_cast<TdxBarQuickControl*>(FQuickControl)) quick->StartHidingTimer();
}

void TdxBarDesignController::AddQuickAccessItem(TdxBarControl* ABarControl, TdxBarItemLinks* ALinks) {
  TdxBarManager* manager = ABarControl ? ABarControl->BarManager() : nullptr;
  if (!manager || !ALinks) return;
  auto* item = Make<TdxBarQuickAccessItem>(manager->Owner());
  AddInternalItem(item);
  item->SetToolbarControl(ABarControl);
  item->SetCaption(cxLookUpResourceString(&dxSBAR_ADDREMOVEBUTTONS));
  if (TdxBarItemLink* link = ALinks->Add(item)) link->SetBeginGroup(true);
}

TdxBarItem* TdxBarDesignController::CreateQuickCustItem(TdxBarControl* ABarControl) {
  TdxBarManager* manager = ABarControl ? ABarControl->BarManager() : nullptr;
  if (!manager) return nullptr;
  auto* item = Make<TdxBarQuickCustItem>(manager->Owner());
  AddInternalItem(item);
  return item;
}

TdxBarItem* TdxBarDesignController::CreateResetToolbarItem(TdxBarControl* ABarControl) {
  TdxBarManager* manager = ABarControl ? ABarControl->BarManager() : nullptr;
  if (!manager) return nullptr;
  auto* item = Make<TdxBarQuickCustExtButton>(manager->Owner());
  AddInternalItem(item);
  item->ButtonKind = qebReset;
  item->SetToolbarControl(ABarControl);
  return item;
}

HWND TdxBarDesignController::QuickControlWindow() {
  return FQuickControl && FQuickControl->HandleAllocated() ? FQuickControl->WindowHandle() : nullptr;
}

bool TdxBarDesignController::IsQuickControlActive() { return FQuickControl && FQuickControl->IsActive(); }

bool TdxBarDesignController::IsOnQuickControlMark(const POINT& AScreenPoint) {
  if (!FQuickControl) return false;
  const TRect mark = FQuickControl->OwnerBounds();
  return AScreenPoint.x >= mark.Left && AScreenPoint.x < mark.Right && AScreenPoint.y >= mark.Top &&
         AScreenPoint.y < mark.Bottom;
}

void TdxBarDesignController::CloseQuickControl() {
  TdxBarControl* quick = FQuickControl;
  if (!quick) return;
  if (quick->ParentBar() && dxBarIsLiveControl(quick->ParentBar()))
    quick->CloseUp();  // the toolbar's mark lets go and frees the popup
  if (FQuickControl == quick) {
    FQuickControl = nullptr;
    TObject::Free(quick);
  }
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

namespace {

// Registered by the bar windows' start-up in their place among the others.
std::span<const TdxBarItemClassPair> QuickCustomizationClasses() {
  static const TdxBarItemClassPair rows[] = {
      {TdxBarQuickCustExtButton::StaticClass(), TdxBarQuickCustExtButtonControl::StaticClass()},
      {TdxBarQuickCustItem::StaticClass(), TdxBarQuickCustItemControl::StaticClass()},
      {TdxBarQuickAccessItem::StaticClass(), TdxBarSubItemControl::StaticClass()},
  };
  return rows;
}

}  // namespace

void dxBarQuickCustomizationInitialize() {
  dxBarQuickCustomizationItemClasses() = QuickCustomizationClasses();
  dxBarQuickControlClassSlot() = TdxBarControlPopupClass::Of<TdxBarQuickControl>();
}

void dxBarQuickCustomizationFinalize() {
  dxBarQuickControlClassSlot() = nullptr;
  dxBarQuickCustomizationItemClasses() = {};
}
