#include "bars/controls/dxBarApplicationMenuControl.h"

#include "bars/controls/dxBarApplicationMenuLayout.h"
#include "bars/controls/dxBarItemControls.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/Math.h"

#include <algorithm>

IMPLEMENT_CLASS(TdxBarApplicationMenuControlViewInfo, TdxBarSubMenuControlViewInfo,
                (ConstructWith<TdxBarApplicationMenuControlViewInfo, TCustomdxBarControl>))
IMPLEMENT_CLASS(TdxBarApplicationMenuControl, TdxBarSubMenuControl,
                (ConstructWith<TdxBarApplicationMenuControl, TComponent>))

namespace {

TRect dxBarAppMenuUnion(const TRect& A, const TRect& B) {
  if (A.IsEmpty()) return B;
  if (B.IsEmpty()) return A;
  return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom));
}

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
  TdxBarSubMenuControlViewInfo::Calculate();
  auto* menu = static_cast<TdxBarApplicationMenuControl*>(TCustomdxBarControlViewInfo::BarControl());
  TdxBarItemLinks* buttons = menu->ButtonLinks();
  if (ItemControlCount() == 0 || !buttons) return;
  for (int i = 0; i < buttons->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = buttons->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!control || link->ItemRect().IsEmpty()) continue;
    control->ViewInfo()->SetBounds(link->ItemRect());
    AddItemControlViewInfo(control->ViewInfo());
  }
}

// ---------------------------------------------------------------------------
// TdxBarApplicationMenuControl
// ---------------------------------------------------------------------------

TdxBarApplicationMenuControl::TdxBarApplicationMenuControl(TComponent* AOwner) : TdxBarSubMenuControl(AOwner) {
  FButtonLinks = dxBarAppMenuNewButtonLinks(BarManager(), nullptr, this);
}

TdxBarApplicationMenuControl::~TdxBarApplicationMenuControl() {
  if (FButtonLinks) FButtonLinks->SetBarControl(nullptr);
  FreeAndNil(FButtonLinks);
}

TdxBarCustomApplicationMenu* TdxBarApplicationMenuControl::ApplicationMenu() const {
  return FItemLinks ? dynamic_cast<TdxBarCustomApplicationMenu*>(FItemLinks->Owner()) : nullptr;
}

void TdxBarApplicationMenuControl::SetItemLinks(TdxBarItemLinks* AValue) {
  TdxBarSubMenuControl::SetItemLinks(AValue);
  // The button links answer to the application menu from now on: they are
  // made anew for it (they hold no link between two showings).
  TdxBarCustomApplicationMenu* menu = ApplicationMenu();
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
  const TRect offsets = TdxBarSubMenuControl::GetContentOffsets();
  const TRect client = ClientRect();
  return TRect(client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
               client.Bottom - offsets.Bottom);
}

void TdxBarApplicationMenuControl::CalcMenuSize(TSize& ASize) {
  TdxBarSubMenuControl::CalcMenuSize(ASize);
  if (ASize.cx == 0) ASize.cx = 100;
  if (IsCustomizing()) return;
  FExtraPaneSize = 0;
  if (TdxBarCustomApplicationMenu* menu = ApplicationMenu())
    FExtraPaneSize = dxBarApplicationMenuExtraPaneWidth(ASize.cx, menu->ExtraPaneSize(), menu->ExtraPaneWidthRatio(),
                                                        TextSize(), Painter()->SubMenuControlNormalItemHeight());
  ASize.cx += FExtraPaneSize;
}

TRect TdxBarApplicationMenuControl::GetContentOffsets() {
  TRect offsets = TdxBarSubMenuControl::GetContentOffsets();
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
  FButtonLinks->ClearItemRects();
  std::vector<int> widths;
  std::vector<TdxBarItemLink*> links;
  for (int i = 0; i < FButtonLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FButtonLinks->VisibleItems(i);
    if (!link->Control()) link->CreateControl();
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!control) continue;
    links.push_back(link);
    widths.push_back(control->Width());
  }
  const std::vector<TRect> rects = dxBarApplicationMenuArrangeButtons(FButtonsRect, widths);
  for (size_t i = 0; i < links.size(); ++i) links[i]->SetItemRect(rects[i]);
}

bool TdxBarApplicationMenuControl::GetChildPlacementRect(TRect& ARect) {
  if (IsCustomizing() || !HandleAllocated() || FExtraPaneRect.IsEmpty()) return false;
  ARect = FExtraPaneRect;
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
  const TRect itemsArea = dxBarAppMenuUnion(dxBarAppMenuUnion(FItemsRect, FExtraPaneRect), BandRect());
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
  return TdxBarSubMenuControl::OwnsItemControl(AControl) ||
         (AControl && FButtonLinks && FButtonLinks->IsControlExists(AControl));
}

void TdxBarApplicationMenuControl::RebuildButtonLinks() {
  TdxBarCustomApplicationMenu* menu = ApplicationMenu();
  FButtonLinks->BeginUpdate();
  try {
    FButtonLinks->Clear();
    if (menu)
      for (int i = 0; i < menu->Buttons()->Count(); ++i) FButtonLinks->Add(menu->Buttons()->Items(i)->InternalItem());
  } catch (...) {
    FButtonLinks->EndUpdate();
    throw;
  }
  FButtonLinks->EndUpdate();
}

void TdxBarApplicationMenuControl::ShowMenuWindow() {
  if (!IsCustomizing()) {
    RebuildButtonLinks();
    if (TdxBarCustomApplicationMenu* menu = ApplicationMenu()) menu->ExtraPane()->RebuildListItemStrings();
  }
  HandleNeeded();
  CalcLayout();
  TdxBarSubMenuControl::ShowMenuWindow();
}

void TdxBarApplicationMenuControl::MakeItemVisible(TdxBarItemControl* AControl) {
  // The bottom buttons never scroll.
  if (AControl && AControl->ItemLink() && AControl->ItemLink()->Collection() == FButtonLinks) return;
  TdxBarSubMenuControl::MakeItemVisible(AControl);
}
