/*
 * Checks the plain rectangle, point and size routines, then the persistent TcxRect and TcxSize
 * objects. The free routines are compared with literal results, including negative coordinates and
 * the ends of the int range. For the objects, a counting handler bound to OnChange shows which
 * setter calls amount to a change, so the expected totals depend on the order of the calls before
 * them. The last part hangs both objects on a small component, writes it to a binary stream,
 * converts that to text to see which values were stored, and loads the binary form into a second
 * component.
 */
#include "platform/WinApi.h"
#include "foundation/cxGeometry.h"

#include "platform/core/Components.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"

#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

namespace {

// Tests declare it before the object it listens to, so it is destroyed after that object and the
// bound handler stays valid throughout.
struct ChangeCounter : TObject {
  int Count = 0;
  TObject* Sender = nullptr;
  void Changed(TObject* s) {
    ++Count;
    Sender = s;
  }
};

}  // namespace

TEST(cxGeometryRoutines, RectanglePointAndSizeValues) {
  const TRect r(1, 2, 11, 22);
  // Each amount moves its own edge outward: 1-1, 2-2, 11+3, 22+4 gives (0, 0, 14, 26). Negative
  // amounts therefore shrink the rectangle.
  EXPECT_EQ(cxGrowRect(r, 1, 2, 3, 4), TRect(0, 0, 14, 26));
  EXPECT_EQ(cxGrowRect(r, -1, -1, -1, -1), TRect(2, 3, 10, 21));
  EXPECT_EQ(cxShiftRect(r, 5, -2), TRect(6, 0, 16, 20));
  // Passing false subtracts the offsets instead of adding them: 1-5 = -4 and 2-(-2) = 4, with the
  // size unchanged.
  EXPECT_EQ(cxShiftRect(r, 5, -2, false), TRect(-4, 4, 6, 24));
  EXPECT_EQ(cxShiftPoint(TPoint(1, 1), 2, 3), TPoint(3, 4));
  EXPECT_EQ(cxShiftPoint(TPoint(1, 1), 2, 3, false), TPoint(-1, -2));
  EXPECT_EQ(cxRectFromPoints(TPoint(1, 2), TPoint(3, 4)), TRect(1, 2, 3, 4));
  // The arguments are a new left edge and a width, not two edges: the right edge becomes 5+3 = 8,
  // while top and bottom stay.
  EXPECT_EQ(cxRectSetHorzSpan(r, 5, 3), TRect(5, 2, 8, 22));
  EXPECT_EQ(cxNegatePoint(TPoint(3, -4)), TPoint(-3, 4));
  EXPECT_EQ(cxMakePoint(7, 8), TPoint(7, 8));
  EXPECT_TRUE(cxRectsMatch(r, TRect(1, 2, 11, 22)));
  EXPECT_FALSE(cxRectsMatch(r, TRect(1, 2, 11, 23)));
  EXPECT_TRUE(cxPointsMatch(TPoint(1, 2), TPoint(1, 2)));
  EXPECT_FALSE(cxPointsMatch(TSize(1, 2), TSize(2, 1)));

  TSize s(5, 1);
  // The two dimensions are handled separately: width keeps the larger 5, height rises from 1 to 4.
  cxEnlargeSizeTo(s, TSize(3, 4));
  EXPECT_EQ(s, TSize(5, 4));
}

TEST(cxGeometryRoutines, HalfOpenContainmentAndEmptiness) {
  const TRect r(0, 0, 10, 5);
  struct Case {
    int x, y;
    bool inside;
  } points[] = {{0, 0, true}, {9, 4, true}, {10, 0, false}, {0, 5, false}, {-1, 2, false}};
  // Left and top edges belong to the rectangle, right and bottom do not, so (9, 4) is the last
  // point inside a 10 by 5 rectangle at the origin.
  for (const Case& c : points) EXPECT_EQ(cxIsPointInRect(r, c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_FALSE(cxRectHasNoArea(r));
  EXPECT_TRUE(cxRectHasNoArea(TRect(5, 0, 5, 5)));
  // An inverted rectangle counts as having no area too: its height is 5-6 = -1.
  EXPECT_TRUE(cxRectHasNoArea(TRect(0, 6, 10, 5)));
}

TEST(cxGeometryRoutines, CentringTruncatesTowardZeroAndRangeCentreFloors) {
  // The origin is (low + high - size) div 2 on each axis, here (0+9-4) div 2 = 2. Summing before
  // dividing is what makes the sign matter for negative coordinates.
  EXPECT_EQ(cxCenterSizeInRect(TRect(0, 0, 9, 9), 4, 4), TRect(2, 2, 6, 6));
  const TRect negative = cxCenterSizeInRect(TRect(-9, 0, 0, 9), 4, 4);
  EXPECT_EQ(negative.Left, -6);  // -13 div 2
  EXPECT_EQ(negative.Right, -2);
  // A size larger than the bounds is not clipped. It sticks out evenly: (0+4-10) div 2 = -3 on
  // both axes.
  EXPECT_EQ(cxCenterSizeInRect(TRect(0, 0, 4, 4), 10, 10), TRect(-3, -3, 7, 7));

  // Unlike the centring above, halves go down: -3 and 0 give -1.5, hence -2 rather than -1. The
  // last row would overflow if the two ends were simply added as ints.
  const int cases[][3] = {{-3, 0, -2}, {3, 0, 1}, {0, 0, 0}, {-1, 0, -1}, {-4, 0, -2}, {5, 6, 5},
                          {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : cases) EXPECT_EQ(cxRangeCenter(c[0], c[1]), c[2]) << c[0] << "," << c[1];
}

// The checked centring: the same offsets as above within the int range, the
// true ones at its ends, and no origin once the box (grown by the overhang)
// would leave the range.
TEST(cxGeometryRoutines, CheckedCentringKeepsTheOffsetsAndRefusesBoxesBeyondTheIntRange) {
  struct TCase {
    TRect bounds;
    TSize size;
    int overhang;
    bool fits;
    TPoint origin;
  };
  // Near INT_MAX the deciding value is the far edge. Bounds from INT_MAX-4 give origin INT_MAX-4,
  // and adding 4 lands exactly on INT_MAX, which fits; an overhang of 1 pushes it over. At the
  // other end, INT_MIN to INT_MIN+2 gives an origin of INT_MIN-1 for size 4. For size -4 the
  // origin INT_MIN+3 is in range, but the opposite edge is INT_MIN-1.
  const TCase cases[] = {
      {TRect(0, 0, 9, 9), TSize(4, 4), 0, true, TPoint(2, 2)},
      {TRect(-9, 0, 0, 9), TSize(4, -4), 0, true, TPoint(-6, 6)},   // truncated toward zero
      {TRect(INT_MIN, INT_MIN, INT_MIN + 16, INT_MIN + 16), TSize(4, 4), 0, true,
       TPoint(INT_MIN + 6, INT_MIN + 6)},
      {TRect(INT_MAX - 16, 0, INT_MAX, 8), TSize(4, 4), 0, true, TPoint(INT_MAX - 10, 2)},
      {TRect(INT_MAX - 4, 0, INT_MAX, 8), TSize(4, 4), 0, true, TPoint(INT_MAX - 4, 2)},
      {TRect(INT_MAX - 4, 0, INT_MAX, 8), TSize(4, 4), 1, false, TPoint()},
      {TRect(INT_MAX - 2, 0, INT_MAX, 8), TSize(4, 4), 0, false, TPoint()},
      {TRect(0, INT_MIN, 8, INT_MIN + 2), TSize(4, 4), 0, false, TPoint()},
      {TRect(0, INT_MIN, 8, INT_MIN + 2), TSize(4, -4), 0, false, TPoint()},
  };
  for (const TCase& c : cases) {
    TPoint origin;
    EXPECT_EQ(cxCenterSizeInRect(c.bounds, c.size, origin, c.overhang), c.fits) << c.bounds.Left << "," << c.bounds.Top;
    // A refused box makes no promise about the origin, so it is compared only on success.
    if (c.fits) {
      EXPECT_EQ(origin, c.origin) << c.bounds.Left << "," << c.bounds.Top;
    }
  }
}

namespace {

// Keeps Right at least Left, as a descendant may correct new values.
class TOrderedRect : public TcxRect {
  DECLARE_CLASS(TOrderedRect, TcxRect)
  using TcxRect::TcxRect;

 protected:
  // Corrects the proposed value in place before it is compared with the current one, so a
  // correction back to the current rectangle raises no event.
  void AdjustNewRect(TRect& ARect) override {
    if (ARect.Right < ARect.Left) ARect.Right = ARect.Left;
  }
};
IMPLEMENT_CLASS(TOrderedRect, TcxRect, (ConstructWith<TOrderedRect, TPersistent>))

}  // namespace

TEST(cxRect, SettersReportOnlyRealChanges) {
  ChangeCounter counter;
  Owned<TcxRect> r(Make<TcxRect>(nullptr));
  r->OnChange = TNotifyEvent::Bind<&ChangeCounter::Changed>(&counter);
  EXPECT_TRUE(r->IsEmpty());

  r->SetRect(TRect(1, 2, 3, 4));
  EXPECT_EQ(counter.Count, 1);
  EXPECT_EQ(counter.Sender, r.get());
  r->SetRect(TRect(1, 2, 3, 4));
  r->SetLeft(1);
  // An index without a coordinate is ignored on writing and reads as 0; neither raises an error.
  r->SetValue(9, 100);  // no such coordinate
  EXPECT_EQ(counter.Count, 1);
  EXPECT_EQ(r->GetValue(9), 0);

  // Width and height move the right and bottom edges and leave the top left corner in place: 1+10
  // = 11, then 2+5 = 7.
  r->SetWidth(10);
  EXPECT_EQ(r->Rect(), TRect(1, 2, 11, 4));
  r->SetHeight(5);
  EXPECT_EQ(r->Rect(), TRect(1, 2, 11, 7));
  // Setting a corner moves the two edges that meet there and keeps the opposite two, so the size
  // changes rather than the position.
  r->SetTopRight(TPoint(20, 0));
  EXPECT_EQ(r->Rect(), TRect(1, 0, 20, 7));
  r->SetBottomLeft(TPoint(-1, 9));
  EXPECT_EQ(r->Rect(), TRect(-1, 0, 20, 9));
  r->SetTopLeft(TPoint(2, 3));
  r->SetBottomRight(TPoint(4, 5));
  EXPECT_EQ(r->Rect(), TRect(2, 3, 4, 5));
  EXPECT_EQ(r->BottomLeft(), TPoint(2, 5));
  EXPECT_EQ(r->TopRight(), TPoint(4, 3));
  EXPECT_EQ(r->Width(), 2);
  // One event for the first SetRect plus one for each of the six effective setters since. A corner
  // setter that changes two coordinates still reports once.
  EXPECT_EQ(counter.Count, 7);
  const int values[] = {2, 3, 4, 5};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r->GetValue(i), values[i]);

  // Data is written in place without an event.
  r->Data()->Left = 0;
  EXPECT_EQ(r->Left(), 0);
  EXPECT_EQ(counter.Count, 7);

  Owned<TcxRect> copy(Make<TcxRect>(nullptr));
  copy->Assign(r.get());
  EXPECT_TRUE(copy->IsEqual(r.get()));
  EXPECT_TRUE(copy->IsEqual(TRect(0, 3, 4, 5)));
  Owned<TcxSize> size(Make<TcxSize>(nullptr));
  // TcxRect accepts a foreign source silently and keeps its value, whereas TcxSize raises
  // EConvertError in the opposite case.
  copy->Assign(size.get());  // ignored without an error
  EXPECT_EQ(copy->Rect(), TRect(0, 3, 4, 5));

  Owned<TOrderedRect> ordered(Make<TOrderedRect>(nullptr));
  ordered->OnChange = TNotifyEvent::Bind<&ChangeCounter::Changed>(&counter);
  ordered->SetRect(TRect(5, 0, 8, 1));
  // Cleared after the initial SetRect so that the two corrected assignments are counted alone.
  counter.Count = 0;
  ordered->SetRight(2);  // adjusted back to 5: a change
  EXPECT_EQ(ordered->Rect(), TRect(5, 0, 5, 1));
  ordered->SetRight(3);  // adjusted to the same value: no change
  EXPECT_EQ(counter.Count, 1);
}

TEST(cxSize, NegativePartsBecomeZeroAndOnlyChangesAreReported) {
  ChangeCounter counter;
  Owned<TcxSize> s(Make<TcxSize>(nullptr));
  s->OnChange = TNotifyEvent::Bind<&ChangeCounter::Changed>(&counter);
  // The negative width is raised to 0 before the comparison. That is why (-1, 7) further down
  // equals the stored (0, 7) and is not reported.
  s->SetSize(TSize(-5, 7));
  EXPECT_EQ(s->Size(), TSize(0, 7));
  EXPECT_EQ(counter.Count, 1);
  s->SetSize(TSize(0, 7));
  s->SetSize(TSize(-1, 7));
  EXPECT_EQ(counter.Count, 1);
  s->SetWidth(3);
  EXPECT_EQ(s->Width(), 3);
  // Index 1 is the width and index 0 the height, the reverse of the order used in TSize.
  EXPECT_EQ(s->GetDimension(1), 3);
  EXPECT_EQ(s->GetDimension(0), 7);
  s->SetHeight(-2);
  EXPECT_EQ(s->Height(), 0);
  EXPECT_EQ(counter.Count, 3);
  // One non-zero dimension is enough for the size not to be empty: it is (3, 0) here.
  EXPECT_FALSE(s->IsEmpty());
  EXPECT_TRUE(s->IsEqual(TSize(3, 0)));

  Owned<TcxSize> copy(Make<TcxSize>(nullptr));
  copy->Assign(s.get());
  EXPECT_TRUE(copy->IsEqual(s.get()));
  Owned<TcxRect> rect(Make<TcxRect>(nullptr));
  EXPECT_THROW(copy->Assign(rect.get()), EConvertError);
}

namespace {

class TGeometryHolder : public TComponent {
  DECLARE_CLASS(TGeometryHolder, TComponent)
  explicit TGeometryHolder(TComponent* AOwner)
      : TComponent(AOwner), FBounds(Make<TcxRect>(this)), FExtent(Make<TcxSize>(this)) {}
  // The destructor frees both parts itself, although they were created with this component as
  // their argument.
  ~TGeometryHolder() override {
    TObject::Free(FBounds);
    TObject::Free(FExtent);
  }
  TcxRect* Bounds() const { return FBounds; }
  // Copies the values instead of taking the pointer, so the holder keeps its own object and the
  // caller keeps the argument.
  void SetBounds(TcxRect* AValue) { FBounds->Assign(AValue); }
  TcxSize* Extent() const { return FExtent; }
  void SetExtent(TcxSize* AValue) { FExtent->Assign(AValue); }

 private:
  TcxRect* FBounds;
  TcxSize* FExtent;
};

BEGIN_CLASS(TGeometryHolder, TComponent, (ConstructWith<TGeometryHolder, TComponent>))
  b.Prop(L"Bounds", &TGeometryHolder::Bounds, &TGeometryHolder::SetBounds);
  b.Prop(L"Extent", &TGeometryHolder::Extent, &TGeometryHolder::SetExtent);
END_CLASS

std::string WrittenText(TComponent* c) {
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), c);
  // Writing leaves the position at the end, so the stream must be rewound before the converter can
  // read it.
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  // The length comes from the stream, so the text needs no terminating zero.
  return std::string(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
}

}  // namespace

TEST(cxGeometryStreaming, OnlyNonZeroValuesAreStoredAndTheyReadBack) {
  Owned<TGeometryHolder> holder(Make<TGeometryHolder>(nullptr));
  holder->SetName(L"Holder");
  const std::string empty = WrittenText(holder.get());
  EXPECT_EQ(empty.find("Bounds."), std::string::npos) << empty;
  EXPECT_EQ(empty.find("Extent."), std::string::npos) << empty;

  // Mixes zero and non-zero edges, one of them negative, to show that the test for storing is "not
  // zero" rather than "positive".
  holder->Bounds()->SetRect(TRect(3, 0, 0, -4));
  holder->Extent()->SetSize(TSize(0, 9));
  const std::string text = WrittenText(holder.get());
  EXPECT_NE(text.find("Bounds.Left = 3"), std::string::npos) << text;
  EXPECT_NE(text.find("Bounds.Bottom = -4"), std::string::npos) << text;
  EXPECT_EQ(text.find("Bounds.Top"), std::string::npos) << text;
  EXPECT_EQ(text.find("Bounds.Right"), std::string::npos) << text;
  EXPECT_NE(text.find("Extent.Height = 9"), std::string::npos) << text;
  EXPECT_EQ(text.find("Extent.Width"), std::string::npos) << text;

  Owned<TMemoryStream> binary(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), holder.get());
  binary->SetPosition(0);
  // A new holder starts with zeros, which is what lets the omitted Top, Right and Width come back
  // correctly.
  Owned<TGeometryHolder> copy(Make<TGeometryHolder>(nullptr));
  ReadComponentFromStream(binary.get(), copy.get());
  EXPECT_EQ(copy->Bounds()->Rect(), TRect(3, 0, 0, -4));
  EXPECT_EQ(copy->Extent()->Size(), TSize(0, 9));
}

TEST(cxGeometryModule, TheRectangleClassIsRegisteredForStreamingWhileTheModuleRuns) {
  cxGeometryInitialize();  // counted: harmless when the module list started it already
  EXPECT_EQ(GetClass(L"TcxRect"), TcxRect::StaticClass());
  // Balances the call above, so the count is left as this test found it.
  cxGeometryFinalize();
}
