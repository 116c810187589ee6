// Where a menu window opens, how tall its column is and which of its links
// are in view: the values first, then the window's use of them.
#include "bars/controls/dxBarSubMenuControl.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Layout values
// ---------------------------------------------------------------------------

TdxBarSubMenuPlacement dxBarCalcSubMenuPlacement(const TdxBarSubMenuPlacementInput& AInput) {
  const TRect& WA = AInput.WorkArea;
  int L = AInput.Bounds.Left;
  int T = AInput.Bounds.Top;
  int W = AInput.Bounds.Width();
  int H = AInput.Bounds.Height();
  const int ownerW = AInput.OwnerWidth;
  const int ownerH = AInput.OwnerHeight;
  TdxBarSubMenuPlacement result;

  // Horizontally: past the right edge the menu goes to the other side of its
  // owner (or of the point) when that side has more room.
  if (L + W > WA.Right) {
    if (ownerW == 0) {
      if (ownerH != 0 || L - W < WA.Left) {
        L = WA.Right - W;
      } else {
        L -= W;
        result.FlippedX = true;
      }
    } else if (L - ownerW - WA.Left > WA.Right - L) {
      L = L - ownerW - W;
      result.FlippedX = true;
    }
  }
  if (L < WA.Left) {
    if (ownerW == 0) {
      L = WA.Left;
    } else if (AInput.XDirection == xdLeft && WA.Right - (L + W + ownerW) > L + W - WA.Left) {
      L = L + W + ownerW;
      result.FlippedX = !result.FlippedX;
    }
  }
  L = std::min(L, WA.Right - W);
  L = std::max(L, WA.Left);
  if (AInput.ClipsWidthToArea) W = std::min(W, WA.Right - L);

  // Vertically: below an owner the menu opens above it when there is more
  // room there, else it is cut to the work area and scrolls.
  if (T + H > WA.Bottom) {
    if (ownerH != 0) {
      if (T - ownerH - WA.Top > WA.Bottom - T) {
        T = T - ownerH - H;
        result.FlippedY = true;
      } else {
        H = WA.Bottom - T;
      }
    } else if (ownerW != 0) {
      T = WA.Bottom - H;
    } else if (T - H < WA.Top) {
      T = WA.Bottom - H;
    } else {
      T -= H;
      result.FlippedY = true;
    }
  }
  if (T < WA.Top) {
    if (AInput.YDirection == ydBottom) {
      if (result.FlippedY && ownerH != 0) {
        H -= WA.Top - T;
        T = WA.Top;
      } else {
        T = WA.Top;
        H = std::min(H, WA.Bottom - T);
      }
    } else if (ownerH != 0 && WA.Bottom - (T + H + ownerH) > T + H - WA.Top) {
      T = T + H + ownerH;
      H = std::min(H, WA.Bottom - T);
      result.FlippedY = !result.FlippedY;
    }
  }
  result.Bounds = TRect(L, T, L + W, T + H);
  return result;
}

TdxBarMenuAnimations dxBarResolveMenuAnimation(TdxBarMenuAnimations AAnimation, int ARandom100) {
  if (AAnimation != maRandom) return AAnimation;
  if (ARandom100 < 33) return maUnfold;
  if (ARandom100 < 66) return maSlide;
  return maFade;
}

TdxBarSubMenuScrollState dxBarCalcSubMenuScrollState(int ATopIndex, int ALaidOutCount, int AVisibleCount) {
  TdxBarSubMenuScrollState state;
  ATopIndex = std::max(0, ATopIndex);
  state.UpperButtonVisible = ATopIndex > 0;
  // The upper button covers the first row shown.
  state.FirstVisible = ATopIndex + (state.UpperButtonVisible ? 1 : 0);
  const int laidOut = std::max(1, ALaidOutCount);
  state.LowerButtonVisible = ATopIndex + ALaidOutCount < AVisibleCount;
  // The lower button covers the last row laid out.
  state.LastVisible = ATopIndex + laidOut - 2 + (state.LowerButtonVisible ? 0 : 1);
  return state;
}

// ---------------------------------------------------------------------------
// The window's geometry (client coordinates unless named otherwise)
// ---------------------------------------------------------------------------

// A stored band is kept as read, but it takes at most half of the widest
// window a menu can have: the entries keep the other half, and the sum stays
// far from wrapping round.
int TdxBarSubMenuControl::BandSize() {
  IdxBarSubMenuOwner* owner = SubMenuOwner();
  return owner ? std::clamp(owner->GetBarSize(), 0, dxBarMaxWindowExtent / 2) : 0;
}

int TdxBarSubMenuControl::PainterBandSize() { return Painter()->SubMenuControlGetBandSize(MenuFrame()); }

TRect TdxBarSubMenuControl::BandRect() {
  const int size = BandSize();
  if (size == 0) return TRect();
  return TRect(FItemsRect.Left - size, FItemsRect.Top, FItemsRect.Left, FItemsRect.Bottom);
}

bool TdxBarSubMenuControl::IsDetachable() {
  if (!BehaviorOptions().Contains(bboAllowDetach)) return false;
  IdxBarSubMenuOwner* owner = SubMenuOwner();
  return FSubItem && owner && owner->IsMenuDetachable();
}

int TdxBarSubMenuControl::DetachCaptionHeight() {
  return dxBarSubMenuDetachCaptionHeight(cxCanvas()->TextHeight(L"Qq"));
}

// In window coordinates: the strip the non-client area keeps above the client area.
TRect TdxBarSubMenuControl::DetachCaptionRect() {
  if (!HandleAllocated()) return TRect();
  const TRect window = dxBarGetWindowRect(WindowHandle());
  TRect r = GetPainter()->SubMenuControlOffsetDetachCaptionRect(TRect(0, 0, window.Width(), window.Height()));
  r.Bottom = r.Top + DetachCaptionHeight();
  return r;
}

TRect TdxBarSubMenuControl::GetNonClientExtents(bool AWithCaption) {
  const int size = GetPainter()->SubMenuControlNCBorderSize();
  TRect r(size, size, size, size);
  if (AWithCaption && IsDetachable()) {
    TdxBarSubMenuFrame frame;
    frame.Control = this;
    frame.Detachable = true;
    frame.DetachCaptionHeight = DetachCaptionHeight();
    r.Top += GetPainter()->SubMenuControlDetachCaptionAreaSize(frame);
  }
  return r;
}

TRect TdxBarSubMenuControl::GetContentOffsets() {
  TdxBarSubMenuFrame frame;
  frame.Control = this;
  frame.Detachable = IsDetachable();
  TRect r = GetPainter()->SubMenuControlContentRectOffset(frame);
  r.Left += BandSize();
  return r;
}

void TdxBarSubMenuControl::CalcItemsRect() {
  const TRect client = ClientRect();
  const TRect offsets = GetContentOffsets();
  FItemsRect = TRect(client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
                     client.Bottom - offsets.Bottom - MarkAreaSize());
}

bool TdxBarSubMenuControl::HasMark() {
  TdxBarManager* manager = BarManager();
  return manager && manager->ShowsRecentItemsFirst() && FItemLinks &&
         FItemLinks->VisibleItemCount() < FItemLinks->CanVisibleItemCount();
}

TRect TdxBarSubMenuControl::GetMarkRect() {
  const int border = GetPainter()->SubMenuControlClientBorderSize();
  const TRect client = ClientRect();
  TRect r(client.Left + border + BandSize(), client.Top + border, client.Right - border, client.Bottom - border);
  r.Top = r.Bottom - FMarkSize;
  return r;
}

void TdxBarSubMenuControl::CalcMetrics() {
  TCustomdxBarControl::CalcMetrics();
  GetPainter()->SubMenuControlCalcDrawingConsts(cxCanvas(), FTextSize, FMenuArrowWidth, FMarkSize);
}

void TdxBarSubMenuControl::CalcLayout() {
  TCustomdxBarControl::CalcLayout();
  CalcItemRects(ptMenu, FTopIndex);
  CalculateViewInfo();
}

void TdxBarSubMenuControl::CalcMenuItemRects(int ATopIndex, int& ABottom) {
  ABottom = FVisibleItemsRect.Top;
  if (!FItemLinks) return;
  FItemLinks->ClearItemRects();
  // An item may show in part while its top lies above the lower scroll button's top.
  const int lowerTop = FVisibleItemsRect.Bottom - FTextSize;
  int bottom = FVisibleItemsRect.Top;
  for (int i = std::max(0, ATopIndex); i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    const int top = bottom + LinkBeginGroupSize(link);
    const TRect r(FVisibleItemsRect.Left, top, FVisibleItemsRect.Right, top + (control ? control->Height() : 0));
    if (r.Bottom > FVisibleItemsRect.Bottom) {
      if (r.Top < lowerTop) {
        link->SetItemRect(r);
        bottom = FVisibleItemsRect.Bottom;
      }
      break;
    }
    link->SetItemRect(r);
    bottom = r.Bottom;
  }
  ABottom = bottom;
}

int TdxBarSubMenuControl::LaidOutCount() {
  int count = 0;
  if (!FItemLinks) return 0;
  for (int i = FTopIndex; i < FItemLinks->VisibleItemCount(); ++i) {
    if (FItemLinks->VisibleItems(i)->ItemRect().IsEmpty()) break;
    ++count;
  }
  return count;
}

TdxBarSubMenuScrollState TdxBarSubMenuControl::ScrollState() {
  return dxBarCalcSubMenuScrollState(FTopIndex, LaidOutCount(), FItemLinks ? FItemLinks->VisibleItemCount() : 0);
}

bool TdxBarSubMenuControl::IsScrollButtonVisible(bool AAtBottom) {
  const TdxBarSubMenuScrollState state = ScrollState();
  return AAtBottom ? state.LowerButtonVisible : state.UpperButtonVisible;
}

TRect TdxBarSubMenuControl::GetScrollButtonRect(bool AAtBottom) {
  return GetPainter()->ScrollButtonRect(MenuFrame(), AAtBottom);
}

void TdxBarSubMenuControl::ReserveTopScrollArea() {
  if (GetPainter()->SubMenuExtraOffset() != 0 && FTopIndex > 0) FVisibleItemsRect.Top += FTextSize;
}

void TdxBarSubMenuControl::ReserveBottomScrollArea() {
  if (GetPainter()->SubMenuExtraOffset() != 0 && IsScrollButtonVisible(true)) FVisibleItemsRect.Bottom -= FTextSize;
}

void TdxBarSubMenuControl::SetTopIndex(int AValue) {
  AValue = std::max(0, AValue);
  if (AValue == FTopIndex) return;
  FTopIndex = AValue;
  if (HandleAllocated()) {
    RECT r{FItemsRect.Left, FItemsRect.Top, FItemsRect.Right, FItemsRect.Bottom};
    InvalidateRect(WindowHandle(), &r, FALSE);
  }
}

UINT TdxBarSubMenuControl::ScrollInterval() {
  return GetPainter()->SubMenuExtraOffset() != 0 ? dxBarSubMenuSlowScrollInterval : dxBarSubMenuScrollInterval;
}

void TdxBarSubMenuControl::CalcContentSize(TSize& ASize) {
  ASize = TSize();
  if (!FItemLinks) return;
  for (int i = FTopIndex; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!control) continue;
    ASize.cx = std::max<LONG>(ASize.cx, control->Width());
    ASize.cy += control->Height() + LinkBeginGroupSize(link);
  }
}

// The first entry shown: the top one, or the one after it while the upper
// button covers the top row.
bool TdxBarSubMenuControl::IsFirstShownIndex(int AIndex) const {
  return AIndex <= FTopIndex || (FTopIndex > 0 && AIndex == FTopIndex + 1);
}

int TdxBarSubMenuControl::LinkBeginGroupSize(TdxBarItemLink* ALink) {
  if (!ALink || !FItemLinks) return 0;
  const int index = FItemLinks->VisibleIndexOf(ALink);
  const bool firstShown = IsFirstShownIndex(index);
  int size = ALink->BeginGroup() && !firstShown ? BeginGroupSize() : 0;
  auto* control = dynamic_cast<TdxBarItemControl*>(ALink->Control());
  if (control && control->ChangeRecentGroup && GetPainter()->SubMenuControlIsOffsetRecentGroupNeeded()) ++size;
  return size;
}

TRect TdxBarSubMenuControl::GetItemAreaRect(TdxBarItemControl* AControl, bool AWithSeparator) {
  TRect r = TCustomdxBarControl::GetItemAreaRect(AControl, AWithSeparator);
  if (!AControl) return r;
  if (AControl->ChangeRecentGroup && GetPainter()->SubMenuControlIsOffsetRecentGroupNeeded()) --r.Top;
  TdxBarItemLink* link = AControl->ItemLink();
  const int index = link && FItemLinks ? FItemLinks->VisibleIndexOf(link) : -1;
  // The first entry in view has no separator: neither the top one nor, when
  // the upper button covers that, the one after it, whose area would else
  // reach under the button.
  if (AWithSeparator && link && link->BeginGroup() && !IsFirstShownIndex(index)) r.Top -= BeginGroupSize();
  return r;
}

bool TdxBarSubMenuControl::HitTestDropLink(TPoint APoint, TdxBarItemLink*& ALink, bool& AVertical, bool& ABefore,
                                           bool& AOnSeparator) {
  const bool overButton = (IsScrollButtonVisible(false) && GetScrollButtonRect(false).Contains(APoint)) ||
                          (IsScrollButtonVisible(true) && GetScrollButtonRect(true).Contains(APoint)) ||
                          (HasMark() && GetMarkRect().Contains(APoint));
  if (overButton) {
    ALink = nullptr;
    AVertical = true;
    ABefore = false;
    AOnSeparator = false;
    return false;
  }
  return TCustomdxBarControl::HitTestDropLink(APoint, ALink, AVertical, ABefore, AOnSeparator);
}

void TdxBarSubMenuControl::SkipScrollStepsTowards(int AIndex) {
  const TdxBarSubMenuScrollState state = ScrollState();
  int start = FTopIndex;
  if (state.UpperButtonVisible && AIndex < state.FirstVisible) {
    // Every top from the link's own index down to it keeps the link under the
    // upper button: the walk goes on past them all.
    start = std::min(FTopIndex, std::max(AIndex, 1));
  } else if (state.LowerButtonVisible && AIndex > state.LastVisible) {
    // No top that shows the link lies more links above it than the items
    // rectangle holds rows of the lowest entry, plus the one cut at its foot.
    int lowest = 0;
    for (int i = 0; i < FItemLinks->VisibleItemCount(); ++i) {
      auto* control = dynamic_cast<TdxBarItemControl*>(FItemLinks->VisibleItems(i)->Control());
      const int height = control ? control->Height() : 0;
      if (height <= 0) return;
      lowest = lowest == 0 ? height : std::min(lowest, height);
    }
    if (lowest == 0) return;
    const int rows = FItemsRect.Height() / lowest + 1;
    if (rows < 2) return;
    start = std::max(FTopIndex, std::min(FItemLinks->VisibleItemCount() - 1, AIndex - rows + 1));
  }
  if (start == FTopIndex) return;
  FTopIndex = start;
  CalcLayout();
}

void TdxBarSubMenuControl::MakeItemVisible(TdxBarItemControl* AControl) {
  if (!AControl || !FItemLinks || !HandleAllocated()) return;
  TdxBarItemLink* link = AControl->ItemLink();
  const int index = FItemLinks->VisibleIndexOf(link);
  if (index < 0) return;
  const int count = FItemLinks->VisibleItemCount();
  // Each step below lays the whole column out again: in a menu of thousands
  // of entries, End or an accelerator far down would walk thousands of
  // steps. The walk starts at the nearest top it would pass through anyway.
  SkipScrollStepsTowards(index);
  for (int guard = 0; guard <= count; ++guard) {
    const TdxBarSubMenuScrollState state = ScrollState();
    if (state.UpperButtonVisible && index < state.FirstVisible) {
      FTopIndex = std::max(0, FTopIndex - 1);
    } else if (state.LowerButtonVisible && index > state.LastVisible) {
      FTopIndex = std::min(count - 1, FTopIndex + 1);
    } else {
      break;
    }
    CalcLayout();
  }
  RECT r{FItemsRect.Left, FItemsRect.Top, FItemsRect.Right, FItemsRect.Bottom};
  InvalidateRect(WindowHandle(), &r, FALSE);
}

void TdxBarSubMenuControl::MarkRecentItems() {
  if (!FItemLinks) return;
  TdxBarManager* manager = BarManager();
  // Rarely used links are told apart only while the menu shows all of them
  // after an expansion with recent items first.
  const bool marks = manager && manager->ShowsRecentItemsFirst() && MenusExpanded();
  const int recentCount = FItemLinks->CalcRecentItemCount();
  // Under a detach caption the first row follows a recent one; at the top
  // border it follows a rarely used one.
  bool previousNonRecent = !IsDetachable();
  for (int i = FTopIndex; i < FItemLinks->VisibleItemCount(); ++i) {
    TdxBarItemLink* link = FItemLinks->VisibleItems(i);
    auto* control = dynamic_cast<TdxBarItemControl*>(link->Control());
    if (!control) continue;
    control->NonRecent = marks && link->IndexInRecentList() >= recentCount;
    control->ChangeRecentGroup = marks && control->NonRecent != previousNonRecent;
    previousNonRecent = control->NonRecent;
  }
}

void TdxBarSubMenuControl::PlaceMenu(TSize ASize, bool& AFlippedX, bool& AFlippedY) {
  AFlippedX = AFlippedY = false;
  TRect child;
  if (FParentBar && FParentBar->GetChildPlacementRect(child)) {
    SetBounds(child.Left, child.Top, child.Width(), child.Height());
    return;
  }
  TSize size = ASize;
  if (size.cx == 0 && size.cy == 0) {
    MarkRecentItems();
    CalcMenuSize(size);
    if (size.cx == 0) size.cx = 100;
    if (size.cy <= 2) size.cy += FTextSize;
    if (HasMark()) size.cy += FMarkSize;
    const TRect nc = GetNonClientExtents(true);
    const TRect offsets = GetContentOffsets();
    size.cx += nc.Left + nc.Right + offsets.Left + offsets.Right;
    size.cy += nc.Top + nc.Bottom + offsets.Top + offsets.Bottom;
  }
  TdxBarSubMenuPlacementInput input;
  input.Bounds = TRect(Left(), Top(), Left() + size.cx, Top() + size.cy);
  cxWorkAreaFromPoint(TPoint(Left(), Top()), input.WorkArea);
  input.OwnerWidth = FOwnerWidth;
  input.OwnerHeight = FOwnerHeight;
  input.XDirection = FXDirection;
  input.YDirection = FYDirection;
  input.ClipsWidthToArea = ClipsWidthToArea();
  const TdxBarSubMenuPlacement placement = dxBarCalcSubMenuPlacement(input);
  SetBounds(placement.Bounds.Left, placement.Bounds.Top, placement.Bounds.Width(), placement.Bounds.Height());
  AFlippedX = placement.FlippedX;
  AFlippedY = placement.FlippedY;
  // A fixed size places the menu once more (never more than once).
  TSize fixed;
  if (!FLockChangeSizeByChildItemControl && GetFixedSize(fixed)) {
    FLockChangeSizeByChildItemControl = true;
    bool x = false, y = false;
    try {
      PlaceMenu(fixed, x, y);
    } catch (...) {
      FLockChangeSizeByChildItemControl = false;
      throw;
    }
    FLockChangeSizeByChildItemControl = false;
    AFlippedX = AFlippedX != x;
    AFlippedY = AFlippedY != y;
  }
}

bool TdxBarSubMenuControl::GetFixedSize(TSize&) { return false; }

void TdxBarSubMenuControl::RecalcLayout(bool ARebuildControls) {
  TCustomdxBarControl::RecalcLayout(ARebuildControls);
  if (!HandleAllocated()) return;
  TdxBarManager* manager = BarManager();
  if (manager && FItemLinks) {
    const bool all = !manager->ShowsRecentItemsFirst() || MenusExpanded();
    FItemLinks->ChangeRecentItemCount(all ? -1 : FItemLinks->CalcRecentItemCount());
  }
  const bool visible = ::IsWindowVisible(WindowHandle()) != FALSE;
  const bool moved = Left() != FOnShowLeft || Top() != FOnShowTop;
  if (moved) {
    if (visible) ShowWindow(WindowHandle(), SW_HIDE);
    SetBounds(FOnShowLeft, FOnShowTop, Width(), Height());
  }
  const int oldTop = FTopIndex;
  // The window is measured for its whole column: measured from a scrolled top,
  // a column that lost links while open would keep the height of the few rows
  // below that top, and the step back below would find no room to show more.
  FTopIndex = 0;
  bool x = false, y = false;
  try {
    PlaceMenu(TSize(), x, y);
  } catch (...) {
    FTopIndex = oldTop;
    throw;
  }
  const int visibleCount = FItemLinks ? FItemLinks->VisibleItemCount() : 0;
  FTopIndex = std::clamp(oldTop, 0, std::max(0, visibleCount - 1));
  CalcLayout();
  // The last links stay in view: the column steps back while the lower button would not show.
  if (IsScrollButtonVisible(false) && !IsScrollButtonVisible(true)) {
    while (FTopIndex > 0) {
      --FTopIndex;
      CalcLayout();
      if (IsScrollButtonVisible(true)) {
        ++FTopIndex;
        CalcLayout();
        break;
      }
    }
  }
  if (moved && visible) ShowWindow(WindowHandle(), SW_SHOWNOACTIVATE);
  if (!moved || FTopIndex != oldTop) {
    CalcLayout();
    Invalidate();
  }
}
