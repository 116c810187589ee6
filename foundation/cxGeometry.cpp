/*
 * Provides two persistent value holders, a rectangle and a size, together with free functions for
 * rectangle, point and size arithmetic. Writes to either holder funnel into one setter, SetRect or
 * SetSize, which normalises the value, stops if nothing changed, stores it and then raises
 * OnChange. The free functions keep no state and mostly return new values. A user count pairs the
 * module's start-up and shutdown calls around the registration of the rectangle class.
 */
#include "platform/WinApi.h"
#include "foundation/cxGeometry.h"

#include "platform/core/Components.h"

#include <algorithm>
#include <climits>

namespace {

int gCxGeometryUsers = 0;

// The cast is unchecked, so this may only serve properties of TcxSize. Index 1 is the width and 0
// the height, as in GetDimension.
bool DimensionStored(TObject* AObject, int AIndex) {
  return static_cast<TcxSize*>(AObject)->IsDimensionStored(AIndex);
}

}  // namespace

BEGIN_CLASS(TcxRect, TPersistent, (ConstructWith<TcxRect, TPersistent>))
  DefaultValue(b.Prop(L"Left", &TcxRect::Left, &TcxRect::SetLeft), 0);
  DefaultValue(b.Prop(L"Top", &TcxRect::Top, &TcxRect::SetTop), 0);
  DefaultValue(b.Prop(L"Right", &TcxRect::Right, &TcxRect::SetRight), 0);
  DefaultValue(b.Prop(L"Bottom", &TcxRect::Bottom, &TcxRect::SetBottom), 0);
END_CLASS

BEGIN_CLASS(TcxSize, TPersistent, (ConstructWith<TcxSize, TPersistent>))
  b.Prop(L"Width", &TcxSize::Width, &TcxSize::SetWidth).Stored = [](TObject* o) { return DimensionStored(o, 1); };
  b.Prop(L"Height", &TcxSize::Height, &TcxSize::SetHeight).Stored = [](TObject* o) { return DimensionStored(o, 0); };
END_CLASS

// ---------------------------------------------------------------------------
// TcxRect
// ---------------------------------------------------------------------------

TcxRect::TcxRect(TPersistent* AOwner) : FOwner(AOwner) {}

// Going through SetRect means a copy is adjusted and raises OnChange like any other write. A null
// source fails the cast and changes nothing.
void TcxRect::Assign(TPersistent* Source) {
  // Anything but a rectangle is ignored.
  if (auto* source = dynamic_cast<TcxRect*>(Source)) SetRect(source->FRect);
}

// Empty means all four edges are zero, not a lack of area: {5, 5, 5, 5} is not empty here, though
// cxRectHasNoArea returns true for it.
bool TcxRect::IsEmpty() const {
  return FRect.Left == 0 && FRect.Top == 0 && FRect.Right == 0 && FRect.Bottom == 0;
}

int TcxRect::GetValue(int AIndex) const {
  switch (AIndex) {
    case 0: return FRect.Left;
    case 1: return FRect.Top;
    case 2: return FRect.Right;
    case 3: return FRect.Bottom;
    default: return 0;
  }
}

// Edits a copy so that SetRect can still compare with the old value. An unknown index leaves the
// copy as it was.
void TcxRect::SetValue(int AIndex, int AValue) {
  TRect r = FRect;
  switch (AIndex) {
    case 0: r.Left = AValue; break;
    case 1: r.Top = AValue; break;
    case 2: r.Right = AValue; break;
    case 3: r.Bottom = AValue; break;
    default: break;
  }
  SetRect(r);
}

void TcxRect::SetRect(const TRect& AValue) {
  TRect r = AValue;
  // Adjusting comes before the comparison, so a value that is adjusted back to the current one
  // raises no event.
  AdjustNewRect(r);
  if (r == FRect) return;
  // Stored before the event, so a handler reads the new rectangle.
  FRect = r;
  if (OnChange) OnChange(this);
}

void TcxRect::AdjustNewRect(TRect&) {}

// The left edge stays and the right one moves: Left 10 with a width of 30 gives Right 40. A
// negative width is not clamped here, unlike in TcxSize.
void TcxRect::SetWidth(int AValue) {
  SetRect({FRect.Left, FRect.Top, FRect.Left + AValue, FRect.Bottom});
}

void TcxRect::SetHeight(int AValue) {
  SetRect({FRect.Left, FRect.Top, FRect.Right, FRect.Top + AValue});
}

// The opposite corner stays put, so this resizes rather than moves. Both coordinates change in one
// SetRect call and raise at most one event.
void TcxRect::SetTopLeft(const TPoint& P) {
  SetRect({P.X, P.Y, FRect.Right, FRect.Bottom});
}

void TcxRect::SetTopRight(const TPoint& P) {
  SetRect({FRect.Left, P.Y, P.X, FRect.Bottom});
}

void TcxRect::SetBottomLeft(const TPoint& P) {
  SetRect({P.X, FRect.Top, FRect.Right, P.Y});
}

void TcxRect::SetBottomRight(const TPoint& P) {
  SetRect({FRect.Left, FRect.Top, P.X, P.Y});
}

// ---------------------------------------------------------------------------
// TcxSize
// ---------------------------------------------------------------------------

TcxSize::TcxSize(TPersistent* AOwner) : FOwner(AOwner) {}

void TcxSize::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxSize*>(Source))
    SetSize(source->FSize);
  else
    TPersistent::Assign(Source);
}

void TcxSize::SetSize(const TSize& AValue) {
  // Clamping precedes the comparison: a width of -5 set on a size already 0 wide changes nothing
  // and raises no event.
  const TSize size(AValue.cx < 0 ? 0 : AValue.cx, AValue.cy < 0 ? 0 : AValue.cy);
  if (size == FSize) return;
  FSize = size;
  FireChange();
}

void TcxSize::SetWidth(int AValue) {
  SetSize({AValue, FSize.cy});
}

void TcxSize::SetHeight(int AValue) {
  SetSize({FSize.cx, AValue});
}

int TcxSize::GetDimension(int AIndex) const {
  return AIndex == 0 ? FSize.cy : FSize.cx;
}

void TcxSize::FireChange() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------
// Value routines
// ---------------------------------------------------------------------------

TRect cxGrowRect(const TRect& R, int DX1, int DY1, int DX2, int DY2) {
  // Positive amounts push every edge outwards and negative ones pull it in; edges may cross.
  return {R.Left - DX1, R.Top - DY1, R.Right + DX2, R.Bottom + DY2};
}

TRect cxShiftRect(const TRect& R, int DX, int DY, bool APositive) {
  if (!APositive) {
    DX = -DX;
    DY = -DY;
  }
  return {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

TPoint cxShiftPoint(const TPoint& P, int X, int Y, bool APositive) {
  return APositive ? TPoint(P.X + X, P.Y + Y) : TPoint(P.X - X, P.Y - Y);
}

// The right and bottom edges are outside: {0, 0, 10, 10} contains (9, 9) but not (10, 10).
bool cxIsPointInRect(const TRect& R, int X, int Y) {
  return R.Left <= X && X < R.Right && R.Top <= Y && Y < R.Bottom;
}

TRect cxRectFromPoints(const TPoint& ATopLeft, const TPoint& ABottomRight) {
  return {ATopLeft.X, ATopLeft.Y, ABottomRight.X, ABottomRight.Y};
}

TRect cxRectSetHorzSpan(const TRect& R, int ALeft, int AWidth) {
  return {ALeft, R.Top, ALeft + AWidth, R.Bottom};
}

TRect cxCenterSizeInRect(const TRect& R, int AWidth, int AHeight) {
  // C++ division truncates toward zero, as the offsets require.
  const int left = static_cast<int>((Int64(R.Left) + R.Right - AWidth) / 2);
  // The sum is taken in 64 bits so that large coordinates cannot overflow before halving. A height
  // of 15 between 0 and 10 gives -5 / 2, so top is -2.
  const int top = static_cast<int>((Int64(R.Top) + R.Bottom - AHeight) / 2);
  return {left, top, left + AWidth, top + AHeight};
}

// Returns false when the centred span, widened by the overhang, leaves the int range on either
// axis. The origin counts only on true, since X may already be written when the vertical check
// fails.
bool cxCenterSizeInRect(const TRect& R, const TSize& ASize, TPoint& AOrigin, int AOverhang) {
  const Int64 overhang = std::max(AOverhang, 0);
  const auto axis = [overhang](int A, int B, int ASize, int& AStart) {
    const Int64 start = (Int64(A) + B - ASize) / 2;
    // Taking the minimum and maximum of both ends keeps the check right for a negative size too.
    const Int64 low = std::min(start, start + ASize) - overhang;
    const Int64 high = std::max(start, start + ASize) + overhang;
    if (low < INT_MIN || high > INT_MAX) return false;
    AStart = static_cast<int>(start);
    return true;
  };
  return axis(R.Left, R.Right, ASize.cx, AOrigin.X) && axis(R.Top, R.Bottom, ASize.cy, AOrigin.Y);
}

TPoint cxNegatePoint(const TPoint& P) {
  return {-P.X, -P.Y};
}

TPoint cxMakePoint(int X, int Y) {
  return {X, Y};
}

bool cxRectHasNoArea(const TRect& R) {
  return R.Left >= R.Right || R.Top >= R.Bottom;
}

bool cxRectsMatch(const TRect& A, const TRect& B) {
  return A == B;
}

bool cxPointsMatch(const TPoint& A, const TPoint& B) {
  return A == B;
}

bool cxPointsMatch(const TSize& A, const TSize& B) {
  return A == B;
}

int cxRangeCenter(int A, int B) {
  const Int64 sum = Int64(A) + B;
  // Rounds down for negative sums as well: -3 becomes -4 / 2 = -2, where plain division would give
  // -1.
  return static_cast<int>(sum > 0 ? sum / 2 : (sum - 1) / 2);
}

void cxEnlargeSizeTo(TSize& ASize, const TSize& AMinSize) {
  if (ASize.cx < AMinSize.cx) ASize.cx = AMinSize.cx;
  if (ASize.cy < AMinSize.cy) ASize.cy = AMinSize.cy;
}

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void cxGeometryInitialize() {
  if (gCxGeometryUsers++ > 0) return;
  RegisterClass(TcxRect::StaticClass());
}

void cxGeometryFinalize() {
  // The zero test keeps an unmatched call from driving the count negative; only the last user
  // unregisters the class.
  if (gCxGeometryUsers == 0 || --gCxGeometryUsers > 0) return;
  UnRegisterClass(TcxRect::StaticClass());
}
