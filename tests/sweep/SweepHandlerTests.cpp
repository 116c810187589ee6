// The sweeps' one handler stands for a handler of every event shape: it is
// called with the event's own arguments (a value answered, references, a
// record by value, a floating-point number among them) and answers zero, and
// the handler of the event a case names frees the sender at its first call.
#include "platform/WinApi.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "tests/sweep/SweepSupport.h"

#include <gtest/gtest.h>

namespace sweephandler {

using namespace sweep;

using TValueEvent = TClosure<int(TStringList* AList, int AIndex1, int AIndex2)>;
using TRecordEvent = TClosure<void(TObject* Sender, TRect ABounds, double AScale, bool& AHandled)>;

class TEventShapes : public TComponent {
  DECLARE_CLASS(TEventShapes, TComponent)
  explicit TEventShapes(TComponent* AOwner) : TComponent(AOwner) {}
  TNotifyEvent OnNotify;
  TKeyEvent OnKey;
  THelpEvent OnHelp;
  TValueEvent OnValue;
  TRecordEvent OnRecord;
};

BEGIN_CLASS(TEventShapes, TComponent, (ConstructWith<TEventShapes, TComponent>))
  b.Field(L"OnNotify", &TEventShapes::OnNotify);
  b.Field(L"OnKey", &TEventShapes::OnKey);
  b.Field(L"OnHelp", &TEventShapes::OnHelp);
  b.Field(L"OnValue", &TEventShapes::OnValue);
  b.Field(L"OnRecord", &TEventShapes::OnRecord);
END_CLASS

// Calls each event with arguments that are not zero, and checks what a
// handler may have left in them and what it answered.
void CallEach(TEventShapes* AShapes) {
  TObjectWatch alive(AShapes);
  AShapes->OnNotify(AShapes);
  if (!alive.Alive()) return;
  Word key = VK_RETURN;
  AShapes->OnKey(AShapes, key, TShiftState{ssCtrl});
  EXPECT_EQ(key, VK_RETURN);
  if (!alive.Alive()) return;
  bool callHelp = true;
  EXPECT_FALSE(AShapes->OnHelp(7, 1234567, callHelp));
  EXPECT_TRUE(callHelp);
  if (!alive.Alive()) return;
  EXPECT_EQ(AShapes->OnValue(nullptr, 3, 4), 0);
  if (!alive.Alive()) return;
  bool handled = false;
  AShapes->OnRecord(AShapes, TRect(1, 2, 3, 4), 2.5, handled);
  EXPECT_FALSE(handled);
}

TEST(SweepHandler, FitsEveryEventShapeAndRecordsEachEventOnce) {
  auto* shapes = Make<TEventShapes>(nullptr);
  TRunRecord record;
  {
    TEventBindings bindings(PublishedEvents(shapes), nullptr, "", TFreeWhat::Nothing, record);
    CallEach(shapes);
    CallEach(shapes);
  }
  EXPECT_EQ(record.Fired, (std::vector<std::string>{"OnNotify", "OnKey", "OnHelp", "OnValue", "OnRecord"}));
  EXPECT_FALSE(record.Freed);
  EXPECT_FALSE(shapes->OnNotify.Assigned()) << "the bindings end with the handlers taken away";
  TObject::Free(shapes);
}

TEST(SweepHandler, FreesTheSenderAtTheNamedEventsFirstCallOnly) {
  for (const char* event : {"OnKey", "OnValue", "OnRecord"}) {
    SCOPED_TRACE(event);
    auto* shapes = Make<TEventShapes>(nullptr);
    TObjectWatch alive(shapes);
    TRunRecord record;
    {
      TEventBindings bindings(PublishedEvents(shapes), nullptr, event, TFreeWhat::Sender, record);
      CallEach(shapes);
    }
    EXPECT_FALSE(alive.Alive());
    EXPECT_TRUE(record.Freed);
    EXPECT_EQ(record.Fired.back(), event);
  }
}

// Under the selective guard of a sweep's run, what the handler freed is out
// of reach at once (a touch faults at the touch); what the run freed beside
// it only poisoned.
TEST(SweepHandler, WhatTheHandlerFreesIsOutOfReachUnderTheRunsGuard) {
  auto pageAccess = [](const void* p) {
    MEMORY_BASIC_INFORMATION page{};
    VirtualQuery(p, &page, sizeof page);
    return page.Protect;
  };
  TRunWatch watch("a handler frees its sender", TGuardKind::FreedByTheCase);
  auto* shapes = Make<TEventShapes>(nullptr);
  auto* beside = Make<TEventShapes>(nullptr);
  TRunRecord record;
  {
    TEventBindings bindings(PublishedEvents(shapes), nullptr, "OnNotify", TFreeWhat::Sender, record);
    CallEach(shapes);
  }
  TObject::Free(beside);
  ASSERT_TRUE(record.Freed);
  EXPECT_EQ(pageAccess(shapes), DWORD(PAGE_NOACCESS));
  EXPECT_EQ(pageAccess(beside), DWORD(PAGE_READWRITE));
  EXPECT_FALSE(watch.Finish().Any());
}

}  // namespace sweephandler
