// The base control driven as a user drives it, the mouse, the wheel and the
// keys given through the system's input queue: its canvas without a window,
// the keys it asks the dialog manager for, context menus and shortcuts of
// either kind of popup menu, its own drag and drop, the scroll-bar decision,
// the wheel and middle-button panning (the panning timer driven by posted
// ticks).
#include "platform/WinApi.h"
#include "foundation/cxControls.h"

#include "foundation/cxContainer.h"
#include "foundation/cxContainerListBox.h"
#include "foundation/cxControlsDragDrop.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/foundation/cxControlsTestSupport.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ScrollCall {
  TScrollBarKind Kind;
  TScrollCode Code;
};

std::vector<bool> gDragAndDropEnds;
// Run when a drag and drop has ended (a handler that frees the control, say).
std::function<void()> gAfterDragAndDropEnds;
// Run after the test control handled a scroll.
std::function<void()> gAfterScroll;
// Run after the test control painted itself.
std::function<void()> gAfterPaint;

class TRecordingDragAndDrop : public TcxDragAndDropObject {
 public:
  using TcxDragAndDropObject::TcxDragAndDropObject;

 protected:
  void AfterDragAndDropEnds(bool Accepted) override {
    gDragAndDropEnds.push_back(Accepted);
    if (gAfterDragAndDropEnds) gAfterDragAndDropEnds();
  }
};

class TTestControl : public TcxControl {
 public:
  explicit TTestControl(TComponent* AOwner) : TcxControl(AOwner) {
    SetFocusOnClick(false);
    SetDragAndDropObjectClass(TcxDragAndDropObjectClass::Of<TRecordingDragAndDrop>());
  }
  using TcxControl::RecalcScrollBars;
  std::function<void(TTestControl&)> Params;
  bool DragAndDropAllowed = false;
  std::vector<ScrollCall> Scrolls;
  int KeyDowns = 0;

  void KeyDown(Word& Key, TShiftState Shift) override {
    ++KeyDowns;
    TcxControl::KeyDown(Key, Shift);
  }

 protected:
  void CalcScrollBarParams() override {
    if (Params) Params(*this);
  }
  void HandleScroll(TScrollBarKind AKind, TScrollCode ACode, int&) override {
    Scrolls.push_back({AKind, ACode});
    if (gAfterScroll) gAfterScroll();
  }
  bool CanStartDragAndDropAt(int, int) override { return DragAndDropAllowed; }
  void Paint() override {
    TcxControl::Paint();
    if (gAfterPaint) gAfterPaint();
  }
};

// A stand-in for a bar popup menu.
class TFakeMenu : public TComponent, public IcxMenuPopupSource {
 public:
  explicit TFakeMenu(TComponent* AOwner) : TComponent(AOwner) {}
  Word ShortCutKey = 0;
  int ShortCutsAsked = 0;
  std::vector<TPoint> Popups;
  bool IsMenuShortCut(TWMKey& AMessage) override {
    ++ShortCutsAsked;
    return AMessage.CharCode == ShortCutKey;
  }
  void PopupAt(int X, int Y) override { Popups.push_back(TPoint(X, Y)); }
};

// A shown form with a 200 x 150 test control at client (10, 10).
struct ControlFixture {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TTestControl* control = nullptr;

  ControlFixture() {
    gDragAndDropEnds.clear();
    form->SetBounds(100, 100, 400, 300);
    control = Make<TTestControl>(form.get());
    control->SetParent(form.get());
    control->SetBounds(10, 10, 200, 150);
    form->Show();
    EXPECT_TRUE(cxtest::Activate(form->Handle()));
    PumpQueuedMessages();
  }
  ~ControlFixture() { ReleaseCapture(); }
  HWND Wnd() { return control->Handle(); }
  // A click (press and release) with a button at a client point of a control.
  static void Click(TControl* AControl, const TPoint& P, DWORD ADown = MOUSEEVENTF_LEFTDOWN,
                    DWORD AUp = MOUSEEVENTF_LEFTUP) {
    cxmouse::Give({cxmouse::At(cxmouse::OnScreen(AControl, P), ADown), cxmouse::Button(AUp)});
  }
  // A key pressed and released on the keyboard while a control has the focus,
  // through the application's loop, which offers it to the control first.
  static void Key(TWinControl* AFocused, Word AKey) {
    AFocused->SetFocus();
    cxtest::PressKey(AKey);
  }
  // One bar with a range of 1000 and a page of 40, the other none.
  void ShowOnlyBar(TScrollBarKind AKind) {
    control->Params = [AKind](TTestControl& c) {
      c.SetScrollBarInfo(AKind, 0, 999, 1, 40, 0, true, true);
      c.SetScrollBarInfo(AKind == sbVertical ? sbHorizontal : sbVertical, 0, 0, 1, 10, 0, true, true);
    };
    control->RecalcScrollBars();
  }
  // A real press at one client point and a move to another, each handled.
  void DragTo(const TPoint& AFrom, const TPoint& ATo) {
    PlaceCursor(control, AFrom);
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
    cxmouse::Give({cxmouse::At(cxmouse::OnScreen(control, ATo))});
  }
  // Puts the cursor over a client point of a control and drops the mouse
  // messages that the move queued.
  static void PlaceCursor(TControl* AControl, const TPoint& P) {
    const TPoint s = AControl->ClientToScreen(P);
    SetCursorPos(s.X, s.Y);
    PumpQueuedMessages();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
  }
  // Both bars' pending state from a content size, as a descendant gives it.
  static void Content(TTestControl& c, int AWidth, int AHeight) {
    const TRect r = c.ClientBounds();
    c.SetScrollBarInfo(sbHorizontal, 0, AWidth - 1, 1, r.Width(), 0, true, true);
    c.SetScrollBarInfo(sbVertical, 0, AHeight - 1, 1, r.Height(), 0, true, true);
  }
};


// Holds a key down through real input while it lives.
class KeyHeld {
 public:
  explicit KeyHeld(WORD AKey) : key_(AKey) { Send(0); }
  ~KeyHeld() { Send(KEYEVENTF_KEYUP); }

 private:
  // Waits until the thread's key state shows the key as sent: the system may
  // hand the input over a little later.
  void Send(DWORD AFlags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key_;
    input.ki.dwFlags = AFlags;
    SendInput(1, &input, sizeof(input));
    const bool down = !(AFlags & KEYEVENTF_KEYUP);
    EXPECT_TRUE(PumpMessagesUntil([this, down] { return (GetKeyState(key_) < 0) == down; }))
        << "the key did not reach the thread";
  }
  WORD key_;
};

}  // namespace

TEST(cxControls, ActiveCanvasIsAScreenCanvasUntilTheWindowExists) {
  ControlFixture f;
  Owned<TTestControl> loose = MakeOwned<TTestControl>(nullptr);
  TcxCanvas* screen = loose->ActiveCanvas();
  EXPECT_NE(dynamic_cast<TcxScreenCanvas*>(screen), nullptr);
  EXPECT_EQ(loose->ActiveCanvas(), screen);
  loose->SetParent(f.form.get());
  loose->HandleNeeded();
  EXPECT_EQ(loose->ActiveCanvas(), loose->Canvas());
  loose->SetParent(nullptr);
}

namespace {

// A descendant whose constructor keeps it out of the tab order.
class TUntabbedControl : public TcxControl {
 public:
  explicit TUntabbedControl(TComponent* AOwner) : TcxControl(AOwner) { SetTabStop(false); }
};

// A descendant that never takes the focus, and says nothing of the tab order.
class TUnfocusableControl : public TcxControl {
 public:
  using TcxControl::TcxControl;

 protected:
  bool IsFocusAllowed() override { return false; }
};

// One that never takes the focus from a click but is a tab stop all the same: its
// constructor says so, with the value TabStop has there already.
class TTabbedUnfocusableControl : public TUnfocusableControl {
 public:
  explicit TTabbedUnfocusableControl(TComponent* AOwner) : TUnfocusableControl(AOwner) { SetTabStop(true); }
};

}  // namespace

// A control is a tab stop when it may take the focus, unless a descendant's
// constructor decided otherwise.
TEST(cxControls, TabStopFollowsTheFocusUnlessTheConstructorChose) {
  EXPECT_TRUE(MakeOwned<TcxControl>(nullptr)->TabStop());
  EXPECT_FALSE(MakeOwned<TUntabbedControl>(nullptr)->TabStop());
  EXPECT_FALSE(MakeOwned<TUnfocusableControl>(nullptr)->TabStop());
  EXPECT_TRUE(MakeOwned<TTabbedUnfocusableControl>(nullptr)->TabStop());
}

TEST(cxControls, DialogCodeFromWantedKeys) {
  ControlFixture f;
  struct Case {
    TcxKeys keys;
    bool ctrl;
    LRESULT code;
  } cases[] = {
      {TcxKeys{kArrows, kTab}, false, DLGC_WANTARROWS | DLGC_WANTTAB},
      {TcxKeys{kArrows, kTab}, true, DLGC_WANTARROWS},
      {TcxKeys{kAll}, false, DLGC_WANTALLKEYS},
      {TcxKeys{kChars}, false, DLGC_WANTCHARS},
      {TcxKeys(), false, 0},
  };
  for (const Case& c : cases) {
    f.control->SetKeys(c.keys);
    std::optional<KeyHeld> ctrl;
    if (c.ctrl) ctrl.emplace(VK_CONTROL);
    EXPECT_EQ(SendMessageW(f.Wnd(), WM_GETDLGCODE, 0, 0), c.code);
  }
}

TEST(cxControls, ContextMenuOfALibraryPopupSource) {
  ControlFixture f;
  Owned<TFakeMenu> menu = MakeOwned<TFakeMenu>(nullptr);
  f.control->SetPopupMenuComponent(menu.get());
  ASSERT_EQ(f.control->PopupMenuComponent(), menu.get());
  EXPECT_EQ(f.control->PopupMenu(), nullptr);   // the platform's query sees only its own menus
  const TPoint at = f.control->ClientToScreen(TPoint(30, 40));
  ControlFixture::Click(f.control, TPoint(30, 40), MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  // From the keyboard: at the client origin.
  ControlFixture::Key(f.control, VK_APPS);
  ASSERT_EQ(menu->Popups.size(), 2u);
  EXPECT_EQ(menu->Popups[0], at);
  EXPECT_EQ(menu->Popups[1], f.control->ClientToScreen(TPoint(0, 0)));
  // Any other component is refused; a freed menu is forgotten.
  Owned<TComponent> other = MakeOwned<TComponent>(nullptr);
  f.control->SetPopupMenuComponent(other.get());
  EXPECT_EQ(f.control->PopupMenuComponent(), nullptr);
  f.control->SetPopupMenuComponent(menu.get());
  menu.reset();
  EXPECT_EQ(f.control->PopupMenuComponent(), nullptr);
  // The platform's setter fills the control's own slot, the one a right click shows.
  Owned<TPopupMenu> platformMenu = MakeOwned<TPopupMenu>(nullptr);
  f.control->SetPopupMenu(platformMenu.get());
  EXPECT_EQ(f.control->PopupMenuComponent(), platformMenu.get());
  EXPECT_EQ(f.control->PopupMenu(), platformMenu.get());
  platformMenu.reset();
  EXPECT_EQ(f.control->PopupMenuComponent(), nullptr);
}

// A platform menu shown for a control follows it through the one link by
// which the control follows its context menu: shown for another control, or
// let go of by this one, neither may lose the other's freeing.
TEST(cxControls, AContextMenuSharedOrLetGoOfStillHearsOfTheControlsAndTellsThem) {
  THeapGuard heap;
  ControlFixture f;
  auto show = [](TcxControl* c) {
    TPostedAction close([] { EndMenu(); });
    THangGuard guard([] { EndMenu(); });
    const TPoint p = c->ClientToScreen(TPoint(5, 5));
    SendMessageW(c->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c->Handle()), MAKELPARAM(p.X, p.Y));
    EXPECT_TRUE(close.Ran());
    EXPECT_FALSE(guard.Fired());
  };
  TTestControl* other = Make<TTestControl>(f.form.get());
  other->SetParent(f.form.get());
  other->SetBounds(250, 10, 100, 100);
  auto* shared = Make<TPopupMenu>(nullptr);
  shared->Items()->Add(Make<TMenuItem>(shared));
  f.control->SetPopupMenu(shared);
  other->SetPopupMenu(shared);
  show(f.control);
  show(other);
  ASSERT_EQ(shared->PopupComponent(), other);
  TObject::Free(shared);
  EXPECT_EQ(f.control->PopupMenuComponent(), nullptr);
  EXPECT_EQ(other->PopupMenuComponent(), nullptr);

  auto* menu = Make<TPopupMenu>(nullptr);
  menu->Items()->Add(Make<TMenuItem>(menu));
  other->SetPopupMenu(menu);
  show(other);
  other->SetPopupMenu(nullptr);
  TObject::Free(other);
  EXPECT_EQ(menu->PopupComponent(), nullptr);
  TObject::Free(menu);
}

TEST(cxControls, AParentControlsMenuTakesItsShortcut) {
  ControlFixture f;
  TTestControl* child = Make<TTestControl>(f.form.get());
  child->SetParent(f.control);
  child->SetBounds(5, 5, 50, 30);
  Owned<TFakeMenu> parentMenu = MakeOwned<TFakeMenu>(nullptr);
  Owned<TFakeMenu> childMenu = MakeOwned<TFakeMenu>(nullptr);
  parentMenu->ShortCutKey = 'K';
  childMenu->ShortCutKey = 'J';
  f.control->SetPopupMenuComponent(parentMenu.get());
  child->SetPopupMenuComponent(childMenu.get());
  ControlFixture::Key(child, 'K');
  EXPECT_EQ(childMenu->ShortCutsAsked, 1);
  EXPECT_EQ(parentMenu->ShortCutsAsked, 1);
  EXPECT_EQ(child->KeyDowns, 0);
  ControlFixture::Key(child, 'Q');
  EXPECT_EQ(child->KeyDowns, 1);
}

// A platform popup menu asks its item's action for the item's state before
// it takes a shortcut. An update that frees the control holding the menu (or
// its form) and disables the item leaves the key to the next holder up: the
// walk up the parents ends there instead, and nothing of the control is
// touched again. The same walk runs for a container's menu from its inner
// control.
TEST(cxControls, AShortcutWhoseActionUpdateFreesTheControlEndsThere) {
  struct TFreeOnUpdate : TObject {
    std::function<void()> Free;
    TAction* Action = nullptr;
    void Update(TObject*) {
      if (!Free) return;
      Action->SetEnabled(false);
      std::exchange(Free, nullptr)();
    }
  };
  struct Case {
    const char* name;
    bool inner;
    bool freeForm;
  } cases[] = {
      {"the control's own menu, the control freed", false, false},
      {"the control's own menu, the form freed", false, true},
      {"the container's menu, from its inner list box, the container freed", true, false},
      {"the container's menu, from its inner list box, the form freed", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f;
    TcxControl* holder = f.control;
    TWinControl* focused = f.control;
    if (c.inner) {
      auto* container = Make<TcxContainer>(f.form.get());
      container->SetParent(f.form.get());
      container->SetBounds(220, 10, 150, 120);
      auto* list = Make<TcxCustomInnerListBox>(container);
      list->SetContainer(container);
      list->SetParent(container);
      container->SetInnerControl(list);
      list->Items()->Add(L"line");
      holder = container;
      focused = list;
    }
    auto* menu = Make<TPopupMenu>(f.form.get());
    auto* item = Make<TMenuItem>(menu);
    menu->Items()->Add(item);
    auto* action = Make<TAction>(f.form.get());
    action->SetActionList(Make<TActionList>(f.form.get()));
    action->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
    TFreeOnUpdate freer;
    freer.Action = action;
    freer.Free = [&] {
      if (c.freeForm)
        TObject::Free(f.form.release());
      else
        TObject::Free(holder);
    };
    action->OnUpdate = TNotifyEvent::Bind<&TFreeOnUpdate::Update>(&freer);
    item->SetAction(action);
    holder->SetPopupMenuComponent(menu);
    focused->SetFocus();
    PumpQueuedMessages();
    TObjectWatch holderAlive(holder);
    {
      THeapGuard guard;
      cxtest::PressKey('K', {VK_CONTROL});
      PumpQueuedMessages();
    }
    EXPECT_FALSE(holderAlive.Alive());
  }
}

// A control of the library remembers the drag that moves over it, to hide its
// image while it paints or scrolls, until the drag leaves it. A control freed
// by its OnDragOver never hears the drag leave: once the drag has ended, the
// other controls must not reach for its object.
TEST(cxControls, AnEndedDragIsNotTouchedWhenTheControlItHoveredWasFreed) {
  struct TFreeOnDragOver : TObject {
    TObject* Victim = nullptr;
    void Over(TObject*, TObject*, int, int, TDragState, bool& Accept) {
      Accept = true;
      TObject::Free(std::exchange(Victim, nullptr));
    }
  } freer;
  ControlFixture f;
  auto* source = Make<TEdit>(f.form.get());
  source->SetParent(f.form.get());
  source->SetBounds(220, 10, 100, 24);
  auto* hovered = Make<TTestControl>(f.form.get());
  hovered->SetParent(f.form.get());
  hovered->SetBounds(220, 60, 120, 100);
  freer.Victim = hovered;
  hovered->OnDragOver = TDragOverEvent::Bind<&TFreeOnDragOver::Over>(&freer);
  const TPoint over = hovered->ClientToScreen(TPoint(40, 40));
  cxmouse::Give({cxmouse::At(source->ClientToScreen(TPoint(20, 10)))});
  THeapGuard guard;
  source->BeginDrag(true);
  cxmouse::Give({cxmouse::At(over)});
  cxmouse::Give({cxmouse::At(TPoint(over.X + 4, over.Y + 4))});
  ASSERT_EQ(freer.Victim, nullptr);
  cxmouse::Give({cxmouse::At(f.form->ClientToScreen(TPoint(300, 250))), cxmouse::Button(MOUSEEVENTF_LEFTUP)});
  ASSERT_FALSE(source->Dragging());
  EXPECT_EQ(cxCurrentDragObject(), nullptr);
  f.control->ScrollWindow(0, 5, TRect(0, 0, 100, 100));
}

// The drop target's OnDragDrop frees the dragged control (its drag object
// with the drag it ends) or the form of both: the drop's end touches neither.
TEST(cxControls, ADropThatFreesTheDraggedControlOrItsFormEndsTheDrag) {
  struct TFreeOnDrop : TObject {
    std::function<void()> Free;
    int Drops = 0;
    void Over(TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; }
    void Drop(TObject*, TObject*, int, int) {
      ++Drops;
      if (Free) std::exchange(Free, nullptr)();
    }
  };
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the dragged control freed");
    THeapGuard guard;
    const long faults = FaultsRaised();
    ControlFixture f;
    auto* target = Make<TPanel>(f.form.get());
    target->SetParent(f.form.get());
    target->SetBounds(220, 60, 120, 100);
    TFreeOnDrop freer;
    freer.Free = [&] {
      if (freeForm)
        TObject::Free(f.form.release());
      else
        TObject::Free(f.control);
    };
    target->OnDragOver = TDragOverEvent::Bind<&TFreeOnDrop::Over>(&freer);
    target->OnDragDrop = TDragDropEvent::Bind<&TFreeOnDrop::Drop>(&freer);
    const TPoint over = target->ClientToScreen(TPoint(40, 40));
    cxmouse::Give({cxmouse::At(f.control->ClientToScreen(TPoint(20, 20)))});
    f.control->BeginDrag(true);
    cxmouse::Give({cxmouse::At(over)});
    cxmouse::Give({cxmouse::At(TPoint(over.X + 4, over.Y + 4)), cxmouse::Button(MOUSEEVENTF_LEFTUP)});
    PumpQueuedMessages();
    EXPECT_EQ(freer.Drops, 1);
    EXPECT_EQ(cxCurrentDragObject(), nullptr);
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  }
}

TEST(cxControls, OwnDragAndDropStartsMovesAndEnds) {
  struct Case {
    const char* name;
    std::function<void(ControlFixture&)> end;
    bool accepted;
    int keyDowns;
  } cases[] = {
      {"release", [](ControlFixture&) { cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)}); }, true, 0},
      {"a key", [](ControlFixture& f) { ControlFixture::Key(f.control, 'A'); }, false, 0},
      // The system sends it when something else takes the mouse.
      {"cancel mode", [](ControlFixture& f) { SendMessageW(f.Wnd(), WM_CANCELMODE, 0, 0); }, false, 0},
      // Another window takes the mouse; nothing else tells the control.
      {"capture taken",
       [](ControlFixture& f) {
         SetCapture(f.form->Handle());
         ReleaseCapture();
       },
       false, 0},
      // Other code lets the mouse go (or the system, as another program takes
      // the input): the release names no window.
      {"capture let go", [](ControlFixture&) { ReleaseCapture(); }, false, 0},
  };
  for (const Case& c : cases) {
    ControlFixture f;
    f.control->DragAndDropAllowed = true;
    ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
    EXPECT_EQ(f.control->DragAndDropState(), ddsStarting) << c.name;
    cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.control, {21, 21}))});   // within the drag threshold
    EXPECT_EQ(f.control->DragAndDropState(), ddsStarting) << c.name;
    cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.control, {60, 60}))});
    EXPECT_EQ(f.control->DragAndDropState(), ddsInProcess) << c.name;
    EXPECT_EQ(f.control->DragAndDropObject()->CurMousePos, TPoint(60, 60)) << c.name;
    c.end(f);
    EXPECT_EQ(f.control->DragAndDropState(), ddsNone) << c.name;
    ASSERT_EQ(gDragAndDropEnds.size(), 1u) << c.name;
    EXPECT_EQ(gDragAndDropEnds[0], c.accepted) << c.name;
    EXPECT_EQ(f.control->KeyDowns, c.keyDowns) << c.name;
    EXPECT_NE(GetCapture(), f.Wnd()) << c.name;
    EXPECT_EQ(Screen->Cursor(), crDefault) << c.name;
    Screen->SetCursor(crDefault);
  }
}

// A handler at the end of a drag and drop may free the control: the release
// or the cancelled mode that ended it touches nothing of it afterwards (freed
// memory is kept filled, so a read faults and a write is reported).
TEST(cxControls, ControlFreedWhenItsDragAndDropEndsIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(HWND)> end;
    bool accepted;
  } cases[] = {
      {"release", [](HWND) { cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)}); }, true},
      // The system sends it when something else takes the mouse.
      {"cancel mode", [](HWND w) { SendMessageW(w, WM_CANCELMODE, 0, 0); }, false},
      // Any key ends it, not accepted, and is taken.
      {"a key", [](HWND) { cxtest::PressKey('A'); }, false},
      {"capture taken",
       [](HWND w) {
         SetCapture(GetAncestor(w, GA_ROOT));
         ReleaseCapture();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeapGuard guard;
    ControlFixture f;
    int mouseUps = 0;
    struct TUps : TObject {
      int* Count;
      void Up(TObject*, TMouseButton, TShiftState, int, int) { ++*Count; }
    } ups;
    ups.Count = &mouseUps;
    f.control->OnMouseUp = TMouseEvent::Bind<&TUps::Up>(&ups);
    f.control->DragAndDropAllowed = true;
    f.control->SetFocus();
    f.DragTo(TPoint(20, 20), TPoint(60, 60));
    ASSERT_EQ(f.control->DragAndDropState(), ddsInProcess);
    ASSERT_EQ(GetFocus(), f.Wnd());
    const HWND wnd = f.Wnd();
    TTestControl* control = f.control;
    gAfterDragAndDropEnds = [control] { TObject::Free(control); };
    {
      TFreedMemoryKept kept;
      c.end(wnd);
    }
    gAfterDragAndDropEnds = nullptr;
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(f.form->ControlCount(), 0);
    ASSERT_EQ(gDragAndDropEnds.size(), 1u);
    EXPECT_EQ(gDragAndDropEnds[0], c.accepted);
    EXPECT_EQ(mouseUps, 0);
    Screen->SetCursor(crDefault);
  }
}

// Along the mouse's road through the control, a handler may free it: a move
// handler while the automatic drag waits for the threshold, the start and end
// handlers of the automatic drag, a move handler while the own
// drag and drop starts, the capture holder told to let go as the drag and drop
// ends. The road stops there: nothing of the control is touched again.
TEST(cxControls, AHandlerThatFreesTheControlOnTheMouseRoadEndsThere) {
  struct TFreer : TObject {
    int Frees = 0;
    int FarFrom = INT_MAX;
    std::function<void()> OnPress;
    void Down(TObject*, TMouseButton, TShiftState, int, int) {
      if (OnPress) OnPress();
    }
    void Move(TObject* Sender, TShiftState, int X, int) {
      if (X < FarFrom || Frees++ > 0) return;
      TObject::Free(Sender);
    }
    void Start(TObject* Sender, TDragObject*&) { TObject::Free(Sender); }
    void End(TObject* Sender, TObject*, int, int) { TObject::Free(Sender); }
  };
  struct THolder : TObject, IcxCaptureHolder {
    TObject* Victim = nullptr;
    void CancelCapture() override {
      if (TObject* victim = std::exchange(Victim, nullptr)) TObject::Free(victim);
    }
  };
  // An automatic drag: the press, and the move past the threshold (and the
  // release) once the press waits for it.
  static constexpr auto PressAndMoveAwayAsTheDragWaits = [](ControlFixture& f, TFreer& freer) {
    f.control->SetDragMode(dmAutomatic);
    ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
    std::optional<TPostedAction> later;
    const TPoint away = cxmouse::OnScreen(f.control, {60, 20});
    freer.OnPress = [&later, away] {
      later.emplace([away] { cxmouse::Send({cxmouse::At(away), cxmouse::Button(MOUSEEVENTF_LEFTUP)}); });
    };
    THangGuard guard([] { ReleaseCapture(); });
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
    EXPECT_FALSE(guard.Fired());
  };
  struct Case {
    const char* name;
    std::function<void(ControlFixture&, TFreer&, THolder&)> run;
  } cases[] = {
      {"automatic drag, a move while it waits for the threshold",
       [](ControlFixture& f, TFreer& freer, THolder&) {
         freer.FarFrom = 30;
         PressAndMoveAwayAsTheDragWaits(f, freer);
       }},
      {"automatic drag, the start handler once the move leaves the threshold",
       [](ControlFixture& f, TFreer& freer, THolder&) {
         f.control->OnStartDrag = TStartDragEvent::Bind<&TFreer::Start>(&freer);
         PressAndMoveAwayAsTheDragWaits(f, freer);
       }},
      {"automatic drag, the end handler as the release ends it",
       [](ControlFixture& f, TFreer& freer, THolder&) {
         f.control->OnEndDrag = TEndDragEvent::Bind<&TFreer::End>(&freer);
         PressAndMoveAwayAsTheDragWaits(f, freer);
       }},
      {"own drag and drop, a move that starts it",
       [](ControlFixture& f, TFreer& freer, THolder&) {
         f.control->DragAndDropAllowed = true;
         freer.FarFrom = 30;
         f.DragTo(TPoint(20, 20), TPoint(60, 20));
         cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
       }},
      {"own drag and drop, the capture holder as it ends",
       [](ControlFixture& f, TFreer&, THolder& holder) {
         f.control->DragAndDropAllowed = true;
         f.DragTo(TPoint(20, 20), TPoint(60, 20));
         ASSERT_EQ(f.control->DragAndDropState(), ddsInProcess);
         f.control->SetMouseCaptureObject(&holder);
         holder.Victim = f.control;
         cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlFixture f;
    TFreer freer;
    THolder holder;
    f.control->OnMouseMove = TMouseMoveEvent::Bind<&TFreer::Move>(&freer);
    f.control->OnMouseDown = TMouseEvent::Bind<&TFreer::Down>(&freer);
    const HWND wnd = f.Wnd();
    {
      TFreedMemoryKept kept;
      c.run(f, freer, holder);
      PumpQueuedMessages();
    }
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(f.form->ControlCount(), 0);
    EXPECT_EQ(DragObject(), nullptr);
    EXPECT_TRUE(gDragAndDropEnds.empty());
    EXPECT_NE(GetCapture(), wnd);
    Screen->SetCursor(crDefault);
  }
}

TEST(cxControls, DroppingTheCaptureObjectWhileStartingCancelsTheMode) {
  ControlFixture f;
  f.control->DragAndDropAllowed = true;
  ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
  ASSERT_EQ(f.control->DragAndDropState(), ddsStarting);
  struct THolder : TObject, IcxCaptureHolder {
    int Cancelled = 0;
    void CancelCapture() override { ++Cancelled; }
  };
  Owned<THolder> holder = MakeOwned<THolder>();
  f.control->SetMouseCaptureObject(holder.get());
  EXPECT_EQ(GetCapture(), f.Wnd());
  EXPECT_EQ(holder->Cancelled, 0);
  f.control->SetMouseCaptureObject(nullptr);
  EXPECT_EQ(holder->Cancelled, 1);
  EXPECT_EQ(f.control->DragAndDropState(), ddsNone);
  EXPECT_NE(GetCapture(), f.Wnd());
  EXPECT_TRUE(gDragAndDropEnds.empty());
}

TEST(cxControls, DoubleClickNeitherFocusesNorPreparesDragAndDrop) {
  ControlFixture f;
  f.control->DragAndDropAllowed = true;
  f.control->SetFocusOnClick(true);
  ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
  // The presses carry their times: the second comes within the system's
  // double-click time of the first, however slow the machine, and a third
  // long after.
  const DWORD t = GetTickCount();
  const auto at = [](DWORD AFlags, DWORD ATime) {
    INPUT in = cxmouse::Button(AFlags);
    in.mi.time = ATime;
    return in;
  };
  cxmouse::Give({at(MOUSEEVENTF_LEFTDOWN, t), at(MOUSEEVENTF_LEFTUP, t)});
  ASSERT_EQ(GetFocus(), f.Wnd());
  SetFocus(f.form->Handle());
  cxmouse::Give({at(MOUSEEVENTF_LEFTDOWN, t + 1)});
  EXPECT_EQ(f.control->DragAndDropState(), ddsNone);
  EXPECT_NE(GetFocus(), f.Wnd());
  // A single press does both.
  cxmouse::Give({at(MOUSEEVENTF_LEFTUP, t + 1), at(MOUSEEVENTF_LEFTDOWN, t + 5000)});
  EXPECT_EQ(f.control->DragAndDropState(), ddsStarting);
  EXPECT_EQ(GetFocus(), f.Wnd());
  cxmouse::Give({at(MOUSEEVENTF_LEFTUP, t + 5000)});
}

// The form still names the control its active one while the focus sits in a
// window the form does not know; a click then gives the window the focus
// directly, and a focus handler that frees the control must end the click.
TEST(cxControls, ControlFreedWhileAClickFocusesItsWindowIsLeftAlone) {
  ControlFixture f;
  f.control->SetFocusOnClick(true);
  f.control->SetFocus();
  ASSERT_EQ(f.form->ActiveControl(), f.control);
  const HWND foreign = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 250, 10, 40, 40, f.form->Handle(),
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(foreign, nullptr);
  SetFocus(foreign);
  ASSERT_EQ(GetFocus(), foreign);
  ASSERT_EQ(f.form->ActiveControl(), f.control);
  struct TFreer : TObject {
    int Calls = 0;
    void Free(TObject* Sender) {
      ++Calls;
      TObject::Free(Sender);
    }
  } freer;
  f.control->OnFocusChanged = TNotifyEvent::Bind<&TFreer::Free>(&freer);
  int mouseDowns = 0;
  struct TDowns : TObject {
    int* Count;
    void Down(TObject*, TMouseButton, TShiftState, int, int) { ++*Count; }
  } downs;
  downs.Count = &mouseDowns;
  f.control->OnMouseDown = TMouseEvent::Bind<&TDowns::Down>(&downs);
  const HWND wnd = f.Wnd();
  ControlFixture::Click(f.control, TPoint(20, 20));
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_FALSE(IsWindow(wnd));
  EXPECT_EQ(f.form->ControlCount(), 0);
  EXPECT_EQ(mouseDowns, 0);
  DestroyWindow(foreign);
}

TEST(cxControls, ScrollBarInfoDecidesVisibility) {
  struct Case {
    const char* name;
    TScrollStyle bars;
    TScrollBarKind kind;
    int min, max, page, pos;
    bool allowHide;
    bool visible, enabled;
  } cases[] = {
      {"range needs a bar", ssBoth, sbVertical, 0, 99, 10, 0, true, true, true},
      {"max below min, hideable", ssBoth, sbVertical, 10, 5, 1, 10, true, false, false},
      {"page covers the range, hideable", ssBoth, sbVertical, 0, 99, 100, 0, true, false, false},
      {"page covers the range, kept", ssBoth, sbVertical, 0, 99, 100, 0, false, true, false},
      {"position below min", ssBoth, sbHorizontal, 5, 99, 10, 2, true, false, false},
      {"horizontal bar not allowed", ssVertical, sbHorizontal, 0, 99, 10, 0, true, false, false},
      {"vertical bar allowed", ssVertical, sbVertical, 0, 99, 10, 0, true, true, true},
      // The length of a range counts past 32 bits.
      {"the whole integer range", ssBoth, sbVertical, INT_MIN, INT_MAX, 10, INT_MIN, true, true, true},
      {"up to zero from the least integer", ssBoth, sbVertical, INT_MIN, 0, 10, INT_MIN, true, true, true},
      {"from below zero near the largest", ssBoth, sbVertical, -10, INT_MAX - 5, 10, 0, true, true, true},
      {"a page of the largest integer in the whole range", ssBoth, sbHorizontal, INT_MIN, INT_MAX, INT_MAX, 0, true,
       true, true},
  };
  for (const Case& c : cases) {
    Owned<TTestControl> control = MakeOwned<TTestControl>(nullptr);
    control->SetScrollBars(c.bars);
    control->SetScrollBarInfo(c.kind, c.min, c.max, 1, c.page, c.pos, true, c.allowHide);
    const TcxScrollBarData& d = (c.kind == sbHorizontal ? control->HScrollBar() : control->VScrollBar())->Data;
    EXPECT_EQ(d.Visible, c.visible) << c.name;
    if (c.visible) {
      EXPECT_EQ(d.Enabled, c.enabled) << c.name;
    }
  }
}

TEST(cxControls, BarDecisionSettlesOnTheFinalPair) {
  // Tall content: the vertical bar narrows the client so that the content,
  // which fitted the full width, needs the horizontal bar too.
  ControlFixture f;
  const int vw = f.control->VScrollBar()->Width();
  f.control->Params = [vw](TTestControl& c) { ControlFixture::Content(c, 200 - vw / 2, 400); };
  f.control->LockScrollBars();
  f.control->RecalcScrollBars();
  EXPECT_FALSE(f.control->HScrollBar()->Visible());   // waits for the unlock
  f.control->UnlockScrollBars();
  EXPECT_TRUE(f.control->VScrollBar()->Visible());
  EXPECT_TRUE(f.control->HScrollBar()->Visible());
  EXPECT_TRUE(f.control->SizeGrip()->Visible());
  const int hh = f.control->HScrollBar()->Height();
  EXPECT_EQ(f.control->ClientBounds(), TRect(0, 0, 200 - vw, 150 - hh));
  EXPECT_EQ(f.control->HScrollBar()->BoundsRect(), TRect(0, 150 - hh, 200 - vw, 150));
  EXPECT_EQ(f.control->VScrollBar()->BoundsRect(), TRect(200 - vw, 0, 200, 150 - hh));
  EXPECT_EQ(f.control->SizeGrip()->BoundsRect(), TRect(200 - vw, 150 - hh, 200, 150));
  // Small content: both go.
  f.control->Params = [](TTestControl& c) { ControlFixture::Content(c, 50, 50); };
  f.control->RecalcScrollBars();
  EXPECT_FALSE(f.control->VScrollBar()->Visible());
  EXPECT_FALSE(f.control->HScrollBar()->Visible());
  EXPECT_FALSE(f.control->SizeGrip()->Visible());
}

TEST(cxControls, WheelScrollsLinesAndOneScreenAtATimeStaysBounded) {
  UINT saved = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0);
  struct Restore {
    UINT lines;
    ~Restore() { SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0); }
  } restore{saved};
  ControlFixture f;
  f.ShowOnlyBar(sbVertical);
  ASSERT_TRUE(f.control->VScrollBar()->Visible());
  // The wheel turns for the window with the focus, over the control.
  f.control->SetFocus();
  ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
  const auto wheel = [&](int ADelta) {
    f.control->Scrolls.clear();
    cxmouse::Give({cxmouse::Wheel(ADelta)});
  };
  SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
  wheel(-WHEEL_DELTA);
  ASSERT_EQ(f.control->Scrolls.size(), 3u);
  EXPECT_EQ(f.control->Scrolls[0].Kind, sbVertical);
  EXPECT_EQ(f.control->Scrolls[0].Code, scLineDown);
  wheel(WHEEL_DELTA);
  ASSERT_EQ(f.control->Scrolls.size(), 3u);
  EXPECT_EQ(f.control->Scrolls[0].Code, scLineUp);
  // "One screen at a time": one page of lines, not four billion.
  SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  UINT lines = 0;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == WHEEL_PAGESCROLL) {
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(f.control->Scrolls.size(), 40u);
  }
  // Only a horizontal bar: the control leaves the wheel alone.
  f.ShowOnlyBar(sbHorizontal);
  ASSERT_FALSE(f.control->VScrollBar()->Visible());
  wheel(-WHEEL_DELTA);
  EXPECT_TRUE(f.control->Scrolls.empty());
}

TEST(cxControls, PanningTable) {
  // A 1024 x 768 primary monitor and a second one right of it.
  struct Case {
    const char* name;
    TPoint p;
    bool h, v;
    TcxDirection direction;
    int speed;
    TPoint origin = TPoint(500, 400);
  } cases[] = {
      {"inside the marker", {505, 410}, true, true, dirNone, 0},
      {"20 below", {500, 420}, true, true, dirDown, 2},
      {"far above", {500, 0}, true, true, dirUp, 12},
      {"left, more across than along", {470, 410}, true, true, dirLeft, 4},
      {"only vertical bar: any x is neutral", {900, 405}, false, true, dirNone, 0},
      {"only horizontal bar: vertical moves are neutral", {500, 700}, true, false, dirNone, 0},
      {"only horizontal bar", {530, 700}, true, false, dirRight, 4},
      {"second monitor, only vertical bar: any x on it is neutral", {2200, 405}, false, true, dirNone, 0,
       {1500, 400}},
      {"second monitor, only horizontal bar: any y on it is neutral", {1500, 900}, true, false, dirNone, 0,
       {1500, 400}},
      {"only vertical bar: sideways onto the next monitor is neutral", {1500, 400}, false, true, dirNone, 0},
      {"only horizontal bar: down onto a monitor below is neutral", {500, 1500}, true, false, dirNone, 0},
      {"only vertical bar: onto the next monitor and down", {1500, 440}, false, true, dirDown, 6},
  };
  for (const Case& c : cases) {
    const TcxPanningStep step = cxPanningStepAt(c.origin, c.p, 29, c.h, c.v);
    EXPECT_EQ(step.Direction, c.direction) << c.name;
    EXPECT_EQ(step.Speed, c.speed) << c.name;
    EXPECT_EQ(step.Moved, c.direction != dirNone) << c.name;
  }
  EXPECT_EQ(cxPanningCursor(dirNone, true, true), 2101);
  EXPECT_EQ(cxPanningCursor(dirNone, true, false), 2102);
  EXPECT_EQ(cxPanningCursor(dirNone, false, true), 2103);
  EXPECT_EQ(cxPanningCursor(dirUp, true, true), 2104);
  EXPECT_EQ(cxPanningCursor(dirRight, true, true), 2105);
  EXPECT_EQ(cxPanningCursor(dirDown, true, true), 2106);
  EXPECT_EQ(cxPanningCursor(dirLeft, true, true), 2107);
}

namespace {

// Middle-button panning as a user does it: the press starts the panning loop;
// once the loop runs, the button is released without moving (panning stays
// on), the pointer moves to a client point, the panning timer ticks (the ticks
// queued as the system queues them) and Escape ends it.
struct TPanning : TObject {
  TTestControl* Control = nullptr;
  TPoint MoveTo;
  int Ticks = 0;
  std::optional<TPostedAction> Release;
  bool Moved = false;
  void Down(TObject*, TMouseButton AButton, TShiftState, int, int) {
    if (AButton != mbMiddle) return;
    const TPoint to = cxmouse::OnScreen(Control, MoveTo);
    Release.emplace([to] { cxmouse::Send({cxmouse::Button(MOUSEEVENTF_MIDDLEUP), cxmouse::At(to)}); });
  }
  void Move(TObject*, TShiftState, int, int) {
    if (Moved || !Release || !Release->Ran()) return;
    Moved = true;
    for (int i = 0; i < Ticks; ++i) PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, TTimerStandIn::kThreadTimerID, 0);
    cxmouse::Send({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
  }
  void Run(TTestControl* AControl, const TPoint& AStart, const TPoint& AMoveTo, int ATicks) {
    Control = AControl;
    MoveTo = AMoveTo;
    Ticks = ATicks;
    AControl->OnMouseDown = TMouseEvent::Bind<&TPanning::Down>(this);
    AControl->OnMouseMove = TMouseMoveEvent::Bind<&TPanning::Move>(this);
    ControlFixture::PlaceCursor(AControl, AStart);
    THangGuard guard([] { ReleaseCapture(); });
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_MIDDLEDOWN)});
    EXPECT_FALSE(guard.Fired());
  }
};

}  // namespace

TEST(cxControls, MiddleButtonPanningScrollsOnTimerTicksUntilEscape) {
  TTimerStandIn timers;
  ControlFixture f;
  f.ShowOnlyBar(sbVertical);
  ASSERT_TRUE(f.control->VScrollBar()->Visible());
  // A release without moving (panning stays on), a move 20 pixels down
  // (speed 2: a step every 11 ticks), 22 ticks, Escape.
  f.control->Scrolls.clear();
  TPanning panning;
  panning.Run(f.control, TPoint(60, 60), TPoint(60, 80), 22);
  EXPECT_TRUE(panning.Moved);
  EXPECT_EQ(TTimerStandIn::Intervals().back(), 20u);
  ASSERT_EQ(f.control->Scrolls.size(), 2u);
  EXPECT_EQ(f.control->Scrolls[0].Kind, sbVertical);
  EXPECT_EQ(f.control->Scrolls[0].Code, scLineDown);
  EXPECT_FALSE(f.control->IsScrollingContent());
  EXPECT_NE(GetCapture(), f.Wnd());
}

namespace {

// Two monitors side by side where the machine has one: a small primary one
// left of x = 640 and a large one from there on, larger than any test screen,
// so that a point on it may lie beyond the primary screen.
class TSideBySideMonitors {
 public:
  TSideBySideMonitors() : previous_(cxSetMonitorProcs({&FromPoint, &GetInfo})) {}
  ~TSideBySideMonitors() { cxSetMonitorProcs(previous_); }
  TSideBySideMonitors(const TSideBySideMonitors&) = delete;
  TSideBySideMonitors& operator=(const TSideBySideMonitors&) = delete;

  static constexpr RECT kPrimary{0, 0, 640, 480};
  static constexpr RECT kSecond{640, 0, 4000, 3000};

 private:
  static HMONITOR WINAPI FromPoint(POINT P, DWORD) { return reinterpret_cast<HMONITOR>(P.x >= 640 ? 2 : 1); }
  static BOOL WINAPI GetInfo(HMONITOR AMonitor, MONITORINFO* AInfo) {
    const auto id = reinterpret_cast<UINT_PTR>(AMonitor);
    if (id != 1 && id != 2) return FALSE;
    AInfo->rcMonitor = AInfo->rcWork = id == 1 ? kPrimary : kSecond;
    AInfo->dwFlags = id == 1 ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
  }
  TcxMonitorProcs previous_;
};

}  // namespace

// Along an axis without a bar the neutral zone spans the whole screen, every
// monitor of it: a move far along that axis, beyond the primary screen or
// onto the next monitor, scrolls nothing.
TEST(cxControls, PanningIsNeutralAlongAnAxisWithoutABarOnEveryMonitor) {
  struct Case {
    const char* name;
    TScrollBarKind bar;
    TPoint origin, to;  // screen
  } cases[] = {
      {"only vertical bar, far right on the second monitor", sbVertical, {900, 300}, {3900, 300}},
      {"only horizontal bar, far down on the second monitor", sbHorizontal, {900, 300}, {900, 2900}},
      {"only vertical bar, sideways from the first monitor onto the second", sbVertical, {300, 300}, {1500, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTimerStandIn timers;
    TSideBySideMonitors monitors;
    ControlFixture f;
    f.ShowOnlyBar(c.bar);
    const TPoint origin = c.origin;
    SetCursorPos(origin.X, origin.Y);
    PumpQueuedMessages();
    MSG drop;
    while (PeekMessageW(&drop, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    ASSERT_EQ(TPoint(cursor.x, cursor.y), origin) << "the screen is too small for the test";
    const TPoint to = f.control->ScreenToClient(c.to);
    f.control->Scrolls.clear();
    // The move goes to a point of a monitor the machine does not have, which
    // no real pointer reaches: it is queued for the window that holds the
    // capture, as the system would queue it, with the ticks and Escape, and
    // the press that starts the loop is handed to the control at once (a real
    // one would wait behind what is queued).
    PostMessageW(f.Wnd(), WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<Word>(to.X), static_cast<Word>(to.Y)));
    for (int i = 0; i < 26; ++i)
      PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, TTimerStandIn::kThreadTimerID, 0);
    PostMessageW(f.Wnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    THangGuard guard([] { ReleaseCapture(); });
    SendMessageW(f.Wnd(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(20, 20));
    EXPECT_FALSE(guard.Fired());
    EXPECT_FALSE(f.control->IsScrollingContent());
    EXPECT_TRUE(f.control->Scrolls.empty()) << f.control->Scrolls.size() << " scrolls";
  }
}

TEST(cxControls, PanningNeedsAVisibleBar) {
  ControlFixture f;
  ControlFixture::Click(f.control, TPoint(20, 20), MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP);
  EXPECT_FALSE(f.control->IsScrollingContent());
  EXPECT_NE(GetCapture(), f.Wnd());
}

// A scroll that a descendant handles may run a handler that frees the control
// (a view whose scroll handler closes its form). Whatever brought the scroll,
// the wheel, a press on a bar's arrow or a panning tick, then touches neither
// the control nor its bars again (freed memory is kept filled, so a read
// faults), and the scroll stops at that one step.
TEST(cxControls, AScrollThatFreesTheControlEndsThere) {
  TTimerStandIn timers;
  struct Case {
    const char* Name;
    std::function<void(ControlFixture&)> Scroll;
  };
  const Case cases[] = {
      {"the wheel",
       [](ControlFixture& f) {
         f.control->SetFocus();
         ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
         cxmouse::Give({cxmouse::Wheel(-WHEEL_DELTA)});
       }},
      {"a press on the bar's down arrow",
       [](ControlFixture& f) {
         TcxControlScrollBar* bar = f.control->VScrollBar();
         ControlFixture::Click(bar, TPoint(bar->Width() / 2, bar->Height() - 3));
       }},
      {"a panning tick",
       [](ControlFixture& f) {
         TPanning panning;
         panning.Run(f.control, TPoint(60, 60), TPoint(60, 80), 22);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ControlFixture f;
    f.ShowOnlyBar(sbVertical);
    ASSERT_TRUE(f.control->VScrollBar()->Visible());
    const HWND wnd = f.Wnd();
    int scrolls = 0;
    gAfterScroll = [&] {
      if (++scrolls == 1) TObject::Free(f.control);
    };
    struct TUnhook {
      ~TUnhook() { gAfterScroll = nullptr; }
    } unhook;
    {
      TFreedMemoryKept kept;
      c.Scroll(f);
      PumpQueuedMessages();
    }
    EXPECT_EQ(scrolls, 1);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_NE(GetCapture(), wnd);
  }
}

namespace {

// Counts the calls of this program to DestroyWindow for a handle that is no
// longer a window's, by taking the place of the function in the program's
// import table while it lives.
class TStaleDestroyCounter {
 public:
  TStaleDestroyCounter() : slot_(FindSlot()) {
    if (!slot_) return;
    real_ = reinterpret_cast<Real>(*slot_);
    Write(reinterpret_cast<ULONG_PTR>(&Counting));
  }
  ~TStaleDestroyCounter() {
    if (slot_) Write(reinterpret_cast<ULONG_PTR>(real_));
  }
  TStaleDestroyCounter(const TStaleDestroyCounter&) = delete;
  TStaleDestroyCounter& operator=(const TStaleDestroyCounter&) = delete;
  bool Installed() const { return slot_ != nullptr; }
  static int Count() { return count_; }

 private:
  using Real = BOOL(WINAPI*)(HWND);
  static BOOL WINAPI Counting(HWND AWnd) {
    if (!IsWindow(AWnd)) ++count_;
    return real_(AWnd);
  }
  static ULONG_PTR* FindSlot() {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
      if (lstrcmpiA(reinterpret_cast<char*>(base + d->Name), "user32.dll") != 0) continue;
      auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
      for (; names->u1.AddressOfData; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (lstrcmpA(reinterpret_cast<char*>(byName->Name), "DestroyWindow") == 0)
          return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
      }
    }
    return nullptr;
  }
  void Write(ULONG_PTR AValue) {
    DWORD old;
    VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &old);
    *slot_ = AValue;
    VirtualProtect(slot_, sizeof(*slot_), old, &old);
  }
  ULONG_PTR* slot_;
  static inline Real real_ = nullptr;
  static inline int count_ = 0;
};

}  // namespace

// The panning marker is owned by the control's form and goes with it when a
// scroll handler frees the form while panning runs; the panning's end then
// destroys no handle a second time (the number may already be another
// window's).
TEST(cxControls, APanningThatFreesTheFormDestroysItsMarkerOnce) {
  TTimerStandIn timers;
  ControlFixture f;
  f.ShowOnlyBar(sbVertical);
  TTestControl* control = f.control;
  gAfterScroll = [&] { f.form.reset(); };
  struct TUnhook {
    ~TUnhook() { gAfterScroll = nullptr; }
  } unhook;
  TStaleDestroyCounter counter;
  ASSERT_TRUE(counter.Installed());
  const int before = TStaleDestroyCounter::Count();
  TPanning panning;
  panning.Run(control, TPoint(60, 60), TPoint(60, 80), 22);
  PumpQueuedMessages();
  EXPECT_EQ(f.form.get(), nullptr);
  EXPECT_EQ(TStaleDestroyCounter::Count() - before, 0);
}

namespace {

// Counts the windows made with the control's window as their owner: the
// panning markers.
HWND sMarkerOwner;
int sMarkers;
LRESULT CALLBACK CountMarkerWindows(int ACode, WPARAM AWnd, LPARAM AInfo) {
  if (ACode == HCBT_CREATEWND && reinterpret_cast<CBT_CREATEWNDW*>(AInfo)->lpcs->hwndParent == sMarkerOwner)
    ++sMarkers;
  return CallNextHookEx(nullptr, ACode, AWnd, AInfo);
}

}  // namespace

// A middle press that a scroll handler's own message loop serves while
// panning runs ends the panning, as a press the panning loop serves does: no
// second panning (marker window, timer, capture loop) starts inside it.
TEST(cxControls, AMiddlePressServedByAScrollHandlersLoopEndsThePanning) {
  TTimerStandIn timers;
  ControlFixture f;
  f.ShowOnlyBar(sbVertical);
  ASSERT_TRUE(f.control->VScrollBar()->Visible());
  const HWND wnd = f.Wnd();
  sMarkerOwner = wnd;
  sMarkers = 0;
  const HHOOK hook = SetWindowsHookExW(WH_CBT, &CountMarkerWindows, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ControlFixture::PlaceCursor(f.control, TPoint(60, 60));
  PumpQueuedMessages();
  MSG drop;
  while (PeekMessageW(&drop, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {}
  // A move 20 pixels down (a step every 11 ticks) and 11 ticks: one scroll,
  // whose handler serves a middle press, then an Escape that ends a second
  // panning should one start.
  int scrolls = 0;
  gAfterScroll = [&] {
    if (++scrolls != 1) return;
    PostMessageW(wnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(60, 60));
    PostMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 1);
    PumpQueuedMessages();
  };
  struct TUnhook {
    HHOOK Hook;
    ~TUnhook() {
      gAfterScroll = nullptr;
      UnhookWindowsHookEx(Hook);
    }
  } unhook{hook};
  PostMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(60, 80));
  for (int i = 0; i < 11; ++i) PostThreadMessageW(GetCurrentThreadId(), WM_TIMER, TTimerStandIn::kThreadTimerID, 0);
  THangGuard guard([] { ReleaseCapture(); });
  SendMessageW(wnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(60, 60));
  EXPECT_FALSE(guard.Fired());
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(sMarkers, 1);
  EXPECT_EQ(TTimerStandIn::Intervals().size(), 1u);
  EXPECT_FALSE(f.control->IsScrollingContent());
  EXPECT_NE(GetCapture(), wnd);
}

// A press on a bar first focuses the control: its OnEnter (or the form's
// OnExit of what had the focus) may free the control, bars and all; the press
// then goes no further.
TEST(cxControls, APressOnABarWhoseFocusFreesTheControlEndsThere) {
  struct TFreer : TObject {
    std::function<void()> Free;
    void Enter(TObject*) {
      if (Free) std::exchange(Free, nullptr)();
    }
  };
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the control freed");
    THeapGuard guard;
    const long faults = FaultsRaised();
    ControlFixture f;
    auto* other = Make<TEdit>(f.form.get());
    other->SetParent(f.form.get());
    other->SetBounds(220, 10, 100, 24);
    other->SetFocus();
    f.control->SetFocusOnClick(true);
    f.ShowOnlyBar(sbVertical);
    TcxControlScrollBar* bar = f.control->VScrollBar();
    ASSERT_TRUE(bar->Visible());
    const HWND wnd = f.Wnd();
    TFreer freer;
    freer.Free = [&] {
      if (freeForm)
        TObject::Free(f.form.release());
      else
        TObject::Free(f.control);
    };
    f.control->OnEnter = TNotifyEvent::Bind<&TFreer::Enter>(&freer);
    ControlFixture::Click(bar, TPoint(bar->Width() / 2, bar->Height() - 3));
    PumpQueuedMessages();
    EXPECT_EQ(freer.Free, nullptr);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_NE(GetCapture(), wnd);
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  }
}

// ---------------------------------------------------------------------------
// Drag-and-drop objects and feedback windows
// ---------------------------------------------------------------------------

TEST(cxControlsDragDrop, ObjectKeepsTheLastTwoPositionsAndShowsAcceptance) {
  ControlFixture f;
  TcxDragAndDropObject* object = f.control->DragAndDropObject();
  EXPECT_EQ(object->CurMousePos, TPoint(-1, -1));
  EXPECT_EQ(object->PrevMousePos, TPoint(-1, -1));
  bool accepted = true;
  object->DoDragAndDrop(TPoint(5, 6), accepted);
  EXPECT_EQ(Screen->Cursor(), crDrag);
  accepted = false;
  object->DoDragAndDrop(TPoint(7, 8), accepted);
  EXPECT_EQ(Screen->Cursor(), crNoDrop);
  EXPECT_EQ(object->PrevMousePos, TPoint(5, 6));
  EXPECT_EQ(object->CurMousePos, TPoint(7, 8));
  Screen->SetCursor(crDefault);
}

namespace {

bool WindowRegionEquals(HWND AWnd, HRGN AExpected) {
  HRGN actual = CreateRectRgn(0, 0, 0, 0);
  const bool has = GetWindowRgn(AWnd, actual) != ERROR;
  const bool equal = has && EqualRgn(actual, AExpected);
  DeleteObject(actual);
  return equal;
}

// A rectangle of the size less its inside AFrame pixels in.
HRGN RingRegion(int AWidth, int AHeight, int AFrame) {
  HRGN ring = CreateRectRgn(0, 0, AWidth, AHeight);
  HRGN inner = CreateRectRgn(AFrame, AFrame, AWidth - AFrame, AHeight - AFrame);
  CombineRgn(ring, ring, inner, RGN_DIFF);
  DeleteObject(inner);
  return ring;
}

}  // namespace

TEST(cxControlsDragDrop, SizeFrameShowsARingOrTheFilledSelection) {
  Owned<TcxSizeFrame> frame = MakeOwned<TcxSizeFrame>(2);
  frame->HandleNeeded();
  frame->DrawSizeFrame(TRect(100, 100, 200, 150));
  HRGN ring = RingRegion(100, 50, 2);
  EXPECT_TRUE(WindowRegionEquals(frame->Handle(), ring));
  frame->SetFillSelection(true);
  frame->DrawSizeFrame(TRect(100, 100, 200, 150));
  HRGN full = CreateRectRgn(0, 0, 100, 50);
  EXPECT_TRUE(WindowRegionEquals(frame->Handle(), full));
  DeleteObject(ring);
  DeleteObject(full);
}

TEST(cxControlsDragDrop, SizeFrameTooThinForItsWidthKeepsItsRegion) {
  Owned<TcxSizeFrame> frame = MakeOwned<TcxSizeFrame>(30);
  frame->HandleNeeded();
  frame->DrawSizeFrame(TRect(0, 0, 100, 100));
  HRGN ring = RingRegion(100, 100, 30);
  ASSERT_TRUE(WindowRegionEquals(frame->Handle(), ring));
  frame->DrawSizeFrame(TRect(0, 0, 100, 50));
  EXPECT_TRUE(WindowRegionEquals(frame->Handle(), ring));
  DeleteObject(ring);
}

// A size frame takes its new bounds before its region: the frame's OnResize
// may free it (the drag it showed ended), and the region is then not touched.
TEST(cxControlsDragDrop, ASizeFrameFreedByItsResizeKeepsNoRegionWork) {
  struct TFreer : TObject {
    TObject* Frame = nullptr;
    void Resize(TObject*) { TObject::Free(std::exchange(Frame, nullptr)); }
  };
  THeapGuard guard;
  auto* frame = Make<TcxSizeFrame>(2);
  frame->HandleNeeded();
  TFreer freer;
  freer.Frame = frame;
  frame->OnResize = TNotifyEvent::Bind<&TFreer::Resize>(&freer);
  frame->DrawSizeFrame(TRect(100, 100, 200, 150));
  EXPECT_EQ(freer.Frame, nullptr);
}

// An image set up again for the next drag has a window: its new width runs
// OnResize, which may free it, and its height is then not set.
TEST(cxControlsDragDrop, ADragImageFreedByItsResizeAsItIsSetUpAgainIsLeftAlone) {
  struct TFreer : TObject {
    TObject* Image = nullptr;
    void Resize(TObject*) { TObject::Free(std::exchange(Image, nullptr)); }
  };
  THeapGuard guard;
  const long faults = FaultsRaised();
  auto* image = Make<TcxCustomDragImage>();
  image->Init(TRect(10, 10, 60, 40), TPoint(20, 15));
  image->MoveTo(TPoint(100, 100));
  TFreer freer;
  freer.Image = image;
  image->OnResize = TNotifyEvent::Bind<&TFreer::Resize>(&freer);
  image->Init(TRect(0, 0, 80, 70), TPoint(5, 5));
  EXPECT_EQ(freer.Image, nullptr);
  EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
}

TEST(cxControlsDragDrop, DragImageFollowsTheGrabPoint) {
  Owned<TcxCustomDragImage> image = MakeOwned<TcxCustomDragImage>();
  image->Init(TRect(10, 10, 60, 40), TPoint(20, 15));
  EXPECT_EQ(image->Width(), 50);
  EXPECT_EQ(image->Height(), 30);
  EXPECT_EQ(image->PositionOffset(), TPoint(10, 5));
  image->MoveTo(TPoint(100, 100));
  EXPECT_EQ(image->Left(), 90);
  EXPECT_EQ(image->Top(), 95);
  EXPECT_FALSE(image->Visible());
  EXPECT_EQ(SendMessageW(image->Handle(), WM_NCHITTEST, 0, MAKELPARAM(95, 100)), HTTRANSPARENT);
  image->Hide();
}

// ---------------------------------------------------------------------------
// Mouse, focus and settings notices
// ---------------------------------------------------------------------------

namespace {

struct NoticeLog : TObject {
  std::vector<std::pair<char, TObject*>> Events;
  void Enter(TObject* Sender) { Events.push_back({'E', Sender}); }
  void Leave(TObject* Sender) { Events.push_back({'L', Sender}); }
  void Focus(TObject* Sender) { Events.push_back({'F', Sender}); }
};

}  // namespace

TEST(cxControls, MouseEnterAndLeaveFireOnceEach) {
  ControlFixture f;
  NoticeLog log;
  f.control->OnMouseEnter = TNotifyEvent::Bind<&NoticeLog::Enter>(&log);
  f.control->OnMouseLeave = TNotifyEvent::Bind<&NoticeLog::Leave>(&log);
  // From the form beside the control, in, a little further, and out again.
  ControlFixture::PlaceCursor(f.form.get(), TPoint(300, 200));
  cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.form.get(), {300, 200}))});
  log.Events.clear();
  cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.control, {30, 30}))});
  cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.control, {31, 30}))});
  cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.form.get(), {300, 200}))});
  ASSERT_EQ(log.Events.size(), 2u);
  EXPECT_EQ(log.Events[0], std::make_pair('E', static_cast<TObject*>(f.control)));
  EXPECT_EQ(log.Events[1], std::make_pair('L', static_cast<TObject*>(f.control)));
}

// The parent control is told of the mouse entering and leaving its child while
// the child's own handler is held back; a handler the parent's code gives the
// child then is the one it keeps.
TEST(cxControls, AMouseHandlerAssignedByTheParentsNoticeIsKept) {
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "OnMouseLeave" : "OnMouseEnter");
    ControlFixture f;
    TTestControl* child = Make<TTestControl>(f.form.get());
    child->SetParent(f.control);
    child->SetBounds(20, 20, 60, 60);
    struct TParentCode : NoticeLog {
      TTestControl* Child = nullptr;
      NoticeLog* ChildLog = nullptr;
      bool Leave = false;
      void Notice(TObject* Sender) {
        if (Sender != Child) return;
        if (Leave) Child->OnMouseLeave = TNotifyEvent::Bind<&NoticeLog::Leave>(ChildLog);
        else Child->OnMouseEnter = TNotifyEvent::Bind<&NoticeLog::Enter>(ChildLog);
      }
    };
    NoticeLog childLog;
    TParentCode parent;
    parent.Child = child;
    parent.ChildLog = &childLog;
    parent.Leave = leave;
    (leave ? f.control->OnMouseLeave : f.control->OnMouseEnter) = TNotifyEvent::Bind<&TParentCode::Notice>(&parent);
    ControlFixture::PlaceCursor(f.form.get(), TPoint(300, 200));
    cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.form.get(), {300, 200}))});
    // In and out of the child twice: the first pass gives it its handler.
    for (int pass = 0; pass < 2; ++pass) {
      cxmouse::Give({cxmouse::At(cxmouse::OnScreen(child, {30, 30}))});
      cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.control, {150, 120}))});
    }
    EXPECT_TRUE(leave ? static_cast<bool>(child->OnMouseLeave) : static_cast<bool>(child->OnMouseEnter));
    EXPECT_FALSE(childLog.Events.empty());
  }
}

TEST(cxControls, FocusMovesAreReportedAndABarClickFocusesItsControl) {
  ControlFixture f;
  TTestControl* other = Make<TTestControl>(f.form.get());
  other->SetParent(f.form.get());
  other->SetBounds(220, 10, 100, 100);
  f.control->SetFocusOnClick(true);
  f.ShowOnlyBar(sbVertical);
  NoticeLog log;
  f.control->OnFocusChanged = TNotifyEvent::Bind<&NoticeLog::Focus>(&log);
  other->SetFocus();
  ASSERT_EQ(GetFocus(), other->Handle());
  log.Events.clear();
  TcxControlScrollBar* bar = f.control->VScrollBar();
  ControlFixture::Click(bar, TPoint(2, bar->Height() / 2));
  EXPECT_EQ(GetFocus(), f.Wnd());
  EXPECT_EQ(log.Events.size(), 1u);
  other->SetFocus();
  EXPECT_EQ(log.Events.size(), 2u);
}

TEST(cxControls, SettingsNoticeGivesTheBarsTheSystemSizes) {
  ControlFixture f;
  f.control->Params = [](TTestControl& c) { ControlFixture::Content(c, 1000, 1000); };
  f.control->RecalcScrollBars();
  f.control->HScrollBar()->SetHeight(5);
  f.control->VScrollBar()->SetWidth(5);
  SendMessageW(f.Wnd(), DXM_SETTINGSCHANGED, 0, 0);
  EXPECT_EQ(f.control->HScrollBar()->Height(), GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_EQ(f.control->VScrollBar()->Width(), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(f.control->VScrollBar()->Left(), 200 - GetSystemMetrics(SM_CXVSCROLL));
}

// The notice of new system bar sizes resizes and recalculates the bars: a bar's resize
// handler, a descendant's range calculation, or a bar's change handler as its position
// follows the new range, may free the form. The notice ends there, touching nothing of
// the control.
TEST(cxControls, ASettingsNoticeWhoseCodeFreesTheFormEndsThere) {
  struct TFreer : TObject {
    std::function<void()> Free;
    void Changed(TObject*) {
      if (Free) std::exchange(Free, nullptr)();
    }
  };
  enum TFreeBy { fbBarResize, fbRangeCalculation, fbBarChange };
  for (TFreeBy by : {fbBarResize, fbRangeCalculation, fbBarChange}) {
    SCOPED_TRACE(by == fbBarResize ? "the bar's resize handler"
                                   : by == fbBarChange ? "the bar's change handler" : "the range calculation");
    THeapGuard guard;
    const long faults = FaultsRaised();
    ControlFixture f;
    f.ShowOnlyBar(sbVertical);
    ASSERT_TRUE(f.control->VScrollBar()->Visible());
    f.control->VScrollBar()->SetWidth(5);
    TFreer freer;
    freer.Free = [&] { TObject::Free(f.form.release()); };
    if (by == fbBarResize) f.control->VScrollBar()->OnResize = TNotifyEvent::Bind<&TFreer::Changed>(&freer);
    if (by == fbBarChange) f.control->VScrollBar()->OnChange = TNotifyEvent::Bind<&TFreer::Changed>(&freer);
    f.control->Params = [&](TTestControl& c) {
      c.SetScrollBarInfo(sbVertical, 0, 999, 1, 40, 100, true, true);
      if (by == fbRangeCalculation) freer.Changed(nullptr);
    };
    const HWND wnd = f.Wnd();
    {
      TFreedMemoryKept kept;
      SendMessageW(wnd, DXM_SETTINGSCHANGED, 0, 0);
    }
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  }
}

// A new size of the control places the bars anew: the OnResize of each may
// free the form. The placing ends there, touching nothing of the control.
TEST(cxControls, ABarWhoseResizeFreesTheFormEndsThePlacing) {
  struct TFreer : TObject {
    std::function<void()> Free;
    void Resized(TObject*) {
      if (Free) std::exchange(Free, nullptr)();
    }
  };
  const std::pair<const char*, TControl* (*)(TTestControl&)> parts[] = {
      {"horizontal bar", [](TTestControl& c) -> TControl* { return c.HScrollBar(); }},
      {"vertical bar", [](TTestControl& c) -> TControl* { return c.VScrollBar(); }},
  };
  for (const auto& [name, part] : parts) {
    SCOPED_TRACE(name);
    THeapGuard guard;
    const long faults = FaultsRaised();
    ControlFixture f;
    f.control->Params = [](TTestControl& c) { ControlFixture::Content(c, 1000, 1000); };
    f.control->RecalcScrollBars();
    ASSERT_TRUE(part(*f.control)->Visible());
    TFreer freer;
    freer.Free = [&] { TObject::Free(f.form.release()); };
    part(*f.control)->OnResize = TNotifyEvent::Bind<&TFreer::Resized>(&freer);
    const HWND wnd = f.Wnd();
    {
      TFreedMemoryKept kept;
      f.control->SetBounds(0, 0, 150, 120);
    }
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
  }
}

TEST(cxControls, ANestedRecalculationThatWouldUndoTheOuterOneKeepsTheBarDisabled) {
  // Each fresh decision flips: the first shows the vertical bar, the one its
  // resize runs hides it again, and so on.
  ControlFixture f;
  int decisions = 0, calls = 0;
  f.control->Params = [&](TTestControl& c) {
    ++calls;
    if (!c.IsVScrollBarVisible()) ++decisions;
    c.SetScrollBarInfo(sbVertical, 0, 999, 1, decisions % 2 ? 40 : 2000, 0, true, true);
  };
  f.control->RecalcScrollBars();
  EXPECT_EQ(decisions, 2);
  EXPECT_LT(calls, 10);
  EXPECT_TRUE(f.control->VScrollBar()->Visible());
  EXPECT_FALSE(f.control->VScrollBar()->Enabled());
}

TEST(cxControls, ChildComponentsFollowTheirControl) {
  ControlFixture f;
  Owned<TcxControlChildComponent> child = MakeOwned<TcxControlChildComponent>(f.control, false);
  EXPECT_EQ(child->Control(), f.control);
  EXPECT_EQ(child->Owner(), nullptr);
  EXPECT_EQ(child->GetParentComponent(), f.control);
  Owned<TcxControlChildComponent> owned = MakeOwned<TcxControlChildComponent>(f.control, true);
  EXPECT_EQ(owned->Owner(), f.control->Owner());
  Owned<TcxControlChildComponent> streamed = MakeOwned<TcxControlChildComponent>(nullptr);
  EXPECT_FALSE(streamed->HasParent());
  streamed->SetParentComponent(f.control);
  EXPECT_EQ(streamed->Control(), f.control);
  // A descendant's initialisation runs at construction, before its control
  // is set, and its own setter is the one that sets it.
  struct TTracedChild : TcxControlChildComponent {
    TTracedChild(TcxControl* AControl, bool AAssignOwner) : TcxControlChildComponent(AControl, AAssignOwner) {}
    std::vector<std::string> Steps;
    void SetControl(TcxControl* AValue) override {
      Steps.push_back(AValue ? "control" : "no control");
      TcxControlChildComponent::SetControl(AValue);
    }

   protected:
    void Initialize() override { Steps.push_back("initialize"); }
  };
  Owned<TTracedChild> traced = MakeOwned<TTracedChild>(f.control, false);
  EXPECT_EQ(traced->Steps, (std::vector<std::string>{"initialize", "control"}));
  EXPECT_EQ(traced->Control(), f.control);
}

TEST(cxControls, BorderIsDrawnByThePainterAndNarrowsTheClient) {
  ControlFixture f;
  f.control->LookAndFeel()->SetKind(lfFlat);
  f.control->SetBorderStyle(cxcbsDefault);
  const int border = f.control->LookAndFeel()->Painter()->BorderSize();
  ASSERT_GT(border, 0);
  EXPECT_EQ(f.control->ClientBounds(), TRect(border, border, 200 - border, 150 - border));
  struct Dib : TTestDib {
    using TTestDib::TTestDib;
    DWORD At(int x, int y) const { return RawAt(x, y) & 0xFFFFFF; }
  } painted(200, 150), expected(200, 150);
  f.control->PaintTo(painted.DC(), 0, 0);
  {
    Owned<TCanvas> canvas = MakeOwned<TCanvas>();
    canvas->SetHandle(expected.DC());
    Owned<TcxCanvas> cx = MakeOwned<TcxCanvas>(canvas.get());
    f.control->LookAndFeel()->Painter()->DrawBorder(cx.get(), TRect(0, 0, 200, 150));
    canvas->SetHandle(nullptr);
  }
  int differing = 0;
  for (int x = 0; x < 200; ++x)
    for (int d = 0; d < border; ++d)
      differing += painted.At(x, d) != expected.At(x, d) || painted.At(x, 149 - d) != expected.At(x, 149 - d);
  EXPECT_EQ(differing, 0);
}

// ---------------------------------------------------------------------------
// Scroll-bar decisions of descendants, automatic dragging and drag images
// ---------------------------------------------------------------------------

namespace {

class TRedundantControl : public TTestControl {
 public:
  using TTestControl::TTestControl;
  bool CanDrop = false;

 protected:
  bool CanDropRedundantScrollBar(TScrollBarKind) override { return CanDrop; }
};

class TBarlessControl : public TTestControl {
 public:
  using TTestControl::TTestControl;
  bool CanScroll = false;

 protected:
  bool HasOwnScrollBars() override { return false; }
  bool CanScrollContent(TcxDirection) override { return CanScroll; }
};

// The drag object a descendant names for automatic dragging.
class TNamedDragObject : public TcxDragControlObject {
  DECLARE_CLASS(TNamedDragObject, TcxDragControlObject)
  explicit TNamedDragObject(TControl* AControl) : TcxDragControlObject(AControl) {}
};
BEGIN_CLASS(TNamedDragObject, TcxDragControlObject, (ConstructWith<TNamedDragObject, TControl>))
END_CLASS

class TImageControl : public TTestControl {
 public:
  using TTestControl::TTestControl;
  int Drawn = 0;
  int Starts = 0;

 protected:
  TClass DragObjectClass() override { return TNamedDragObject::StaticClass(); }
  bool HasDragImages() override { return true; }
  TPoint GetDragImageSize() override { return TPoint(16, 12); }
  void DrawDragImage(TcxCanvas* ACanvas, const TRect& R) override {
    ++Drawn;
    ACanvas->FillRect(R, clRed);
  }
  bool StartDrag(TDragObject*) override {
    ++Starts;
    return true;
  }
};

}  // namespace

TEST(cxControls, RedundantPairOfBarsIsDroppedWhenTheDescendantAllows) {
  for (bool canDrop : {false, true}) {
    ControlFixture f;
    TRedundantControl* control = Make<TRedundantControl>(f.form.get());
    control->SetParent(f.form.get());
    control->SetBounds(10, 10, 200, 150);
    control->CanDrop = canDrop;
    const int vw = control->VScrollBar()->Width();
    const int hh = control->HScrollBar()->Height();
    // Each page is short of its range by less than the other bar's thickness.
    control->Params = [vw, hh](TTestControl& c) {
      c.SetScrollBarInfo(sbHorizontal, 0, 199, 1, 200 - vw + 1, 0, true, true);
      c.SetScrollBarInfo(sbVertical, 0, 149, 1, 150 - hh + 1, 0, true, true);
    };
    control->RecalcScrollBars();
    EXPECT_EQ(control->HScrollBar()->Visible(), !canDrop) << canDrop;
    EXPECT_EQ(control->VScrollBar()->Visible(), !canDrop) << canDrop;
    // A horizontal range as long as the integers is far from redundant: neither goes.
    control->Params = [hh](TTestControl& c) {
      c.SetScrollBarInfo(sbHorizontal, INT_MIN, INT_MAX, 1, 10, 0, true, true);
      c.SetScrollBarInfo(sbVertical, 0, 149, 1, 150 - hh + 1, 0, true, true);
    };
    control->RecalcScrollBars();
    EXPECT_TRUE(control->HScrollBar()->Visible()) << canDrop;
    EXPECT_TRUE(control->VScrollBar()->Visible()) << canDrop;
    // A range of 2^31 whose page falls short of it by less than the other bar:
    // the enlarged page is past the largest integer, and the pair drops all the same.
    control->Params = [vw, hh](TTestControl& c) {
      c.SetScrollBarInfo(sbHorizontal, 0, INT_MAX, 1, INT_MAX - vw + 2, 0, true, true);
      c.SetScrollBarInfo(sbVertical, 0, 149, 1, 150 - hh + 1, 0, true, true);
    };
    control->RecalcScrollBars();
    EXPECT_EQ(control->HScrollBar()->Visible(), !canDrop) << canDrop;
    EXPECT_EQ(control->VScrollBar()->Visible(), !canDrop) << canDrop;
  }
}

TEST(cxControls, WithoutOwnBarsContentScrollsOnlyWhereTheControlSaysSo) {
  Owned<TBarlessControl> control = MakeOwned<TBarlessControl>(nullptr);
  EXPECT_EQ(control->HScrollBar(), nullptr);
  EXPECT_FALSE(control->IsVScrollBarVisible());
  control->ScrollContent(dirDown);
  EXPECT_TRUE(control->Scrolls.empty());
  control->CanScroll = true;
  control->ScrollContent(dirNone);
  control->ScrollContent(dirLeft);
  ASSERT_EQ(control->Scrolls.size(), 1u);
  EXPECT_EQ(control->Scrolls[0].Kind, sbHorizontal);
  EXPECT_EQ(control->Scrolls[0].Code, scLineUp);
}

TEST(cxControls, AutomaticDragStartsOnceTheMouseLeavesTheThreshold) {
  ControlFixture f;
  TImageControl* control = Make<TImageControl>(f.form.get());
  control->SetParent(f.form.get());
  control->SetBounds(220, 10, 100, 100);
  control->SetDragMode(dmAutomatic);
  PumpQueuedMessages();
  const TPoint press(20, 20);
  ControlFixture::PlaceCursor(control, press);
  // The press waits for the threshold; the pointer then moves 20 pixels.
  struct TMoveOnPress : TObject {
    TPoint To;
    std::optional<TPostedAction> Move;
    void Down(TObject*, TMouseButton, TShiftState, int, int) {
      const TPoint to = To;
      Move.emplace([to] { cxmouse::Send({cxmouse::At(to)}); });
    }
  } mover;
  mover.To = cxmouse::OnScreen(control, TPoint(press.X + 20, press.Y));
  control->OnMouseDown = TMouseEvent::Bind<&TMoveOnPress::Down>(&mover);
  {
    THangGuard guard([] { ReleaseCapture(); });
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
    EXPECT_FALSE(guard.Fired());
  }
  EXPECT_EQ(control->Starts, 1);
  ASSERT_TRUE(control->Dragging());
  EXPECT_NE(dynamic_cast<TNamedDragObject*>(DragObject()), nullptr);
  // The drag image comes from the control's drawing.
  TDragImageList* images = control->GetDragImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->Count(), 1);
  EXPECT_EQ(images->Width(), 16);
  EXPECT_EQ(control->Drawn, 1);
  // With Ctrl held the drag shows the copy cursor.
  auto* drag = static_cast<TcxDragControlObject*>(DragObject());
  EXPECT_EQ(drag->GetDragCursor(true, 0, 0), control->DragCursor());
  {
    KeyHeld ctrl(VK_CONTROL);
    EXPECT_EQ(drag->GetDragCursor(true, 0, 0), crcxDragCopy);
    EXPECT_EQ(drag->GetDragCursor(false, 0, 0), crNoDrop);
  }
  control->EndDrag(false);
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
  EXPECT_FALSE(control->Dragging());
  EXPECT_EQ(DragObject(), nullptr);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

namespace {

class TPaintingControl : public TTestControl {
 public:
  using TTestControl::TTestControl;
  std::vector<TPoint> Origins;
  std::vector<bool> OnWindow;

 protected:
  void Paint() override {
    HDC dc = Canvas()->Canvas()->Handle();
    POINT origin{};
    GetWindowOrgEx(dc, &origin);
    Origins.push_back(TPoint(origin.x, origin.y));
    OnWindow.push_back(WindowFromDC(dc) != nullptr);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()), clRed);
  }
};

}  // namespace

TEST(cxControls, OnWindows7PaintingGoesThroughAnOffScreenBitmap) {
  struct Restore {
    bool value = dxIsWindows7;
    ~Restore() { dxIsWindows7 = value; }
  } restore;
  for (bool windows7 : {false, true}) {
    dxIsWindows7 = windows7;
    ControlFixture f;
    TPaintingControl* control = Make<TPaintingControl>(f.form.get());
    control->SetParent(f.form.get());
    control->SetBounds(220, 10, 100, 80);
    PumpQueuedMessages();
    control->Origins.clear();
    control->OnWindow.clear();
    const RECT part{10, 20, 60, 50};
    InvalidateRect(control->Handle(), &part, FALSE);
    UpdateWindow(control->Handle());
    ASSERT_EQ(control->Origins.size(), 1u) << windows7;
    EXPECT_EQ(control->OnWindow[0], !windows7);
    if (windows7) {
      EXPECT_EQ(control->Origins[0], TPoint(10, 20));
    }
    HDC dc = GetDC(control->Handle());
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 0, 0)) << windows7;
    ReleaseDC(control->Handle(), dc);
  }
}

TEST(cxControlsDragDrop, DragImageShowsTranslucentWithoutTakingTheActivation) {
  ControlFixture f;
  Owned<TcxCustomDragImage> image = MakeOwned<TcxCustomDragImage>();
  image->Init(TRect(0, 0, 40, 30), TPoint(5, 5));
  image->MoveTo(TPoint(300, 300));
  const HWND active = GetActiveWindow();
  image->SetVisible(true);
  EXPECT_TRUE(image->Visible());
  EXPECT_TRUE(IsWindowVisible(image->Handle()));
  EXPECT_EQ(GetActiveWindow(), active);
  EXPECT_TRUE(image->AlphaBlended());
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(image->Handle(), nullptr, &alpha, &flags));
  EXPECT_TRUE(flags & LWA_ALPHA);
  EXPECT_EQ(alpha, 180);
  image->SetVisible(false);
  EXPECT_FALSE(image->Visible());
}

namespace {

// Draws its feedback at once whenever it is to be redrawn, as a descendant's
// drag and drop object that shows where a drop would go.
class TPaintingDragAndDrop : public TRecordingDragAndDrop {
 public:
  using TRecordingDragAndDrop::TRecordingDragAndDrop;

 protected:
  void HandleDirtyChange() override {
    Control()->Invalidate();
    Control()->Update();
  }
};

}  // namespace

// The feedback a drag and drop object draws runs the control's painting, whose
// handler may end the drag and drop or free the control: as the drag starts,
// as it moves, as it ends. Each step stops there, the drag ended for good.
TEST(cxControls, APaintThatEndsTheDragAndDropOrFreesTheControlEndsTheStep) {
  enum TWhen { Starting, Moving, Ending };
  struct Case {
    const char* name;
    TWhen when;
    bool freeControl;
  } cases[] = {
      {"starting, the drag ended", Starting, false},
      {"starting, the control freed", Starting, true},
      {"moving, the drag ended", Moving, false},
      {"moving, the control freed", Moving, true},
      {"ending, the control freed", Ending, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    THeapGuard guard;
    ControlFixture f;
    TTestControl* control = f.control;
    control->SetDragAndDropObjectClass(TcxDragAndDropObjectClass::Of<TPaintingDragAndDrop>());
    control->DragAndDropAllowed = true;
    const HWND wnd = f.Wnd();
    bool ran = false;
    const auto arm = [&] {
      gAfterPaint = [&ran, control, &c] {
        // Only a paint of the drag and drop's own (its state is none as it ends).
        if (ran || (c.when != Ending && control->DragAndDropState() == ddsNone)) return;
        ran = true;
        if (c.freeControl)
          TObject::Free(control);
        else
          control->FinishDragAndDrop(false);
      };
    };
    if (c.when == Starting) arm();
    f.DragTo(TPoint(20, 20), TPoint(60, 60));
    if (c.when != Starting) {
      ASSERT_EQ(control->DragAndDropState(), ddsInProcess);
      // Marked for a redraw: the next move draws it (the end marks it itself).
      if (c.when == Moving) control->DragAndDropObject()->SetDirty(true);
      arm();
      if (c.when == Moving)
        cxmouse::Give({cxmouse::At(cxmouse::OnScreen(control, TPoint(80, 80)))});
      else
        cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
    }
    gAfterPaint = nullptr;
    EXPECT_TRUE(ran);
    if (c.freeControl) {
      EXPECT_FALSE(IsWindow(wnd));
      EXPECT_EQ(f.form->ControlCount(), 0);
    } else {
      EXPECT_EQ(control->DragAndDropState(), ddsNone);
      // The next move starts nothing.
      cxmouse::Give({cxmouse::At(cxmouse::OnScreen(control, TPoint(90, 90)))});
      EXPECT_EQ(control->DragAndDropState(), ddsNone);
    }
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
    Screen->SetCursor(crDefault);
  }
}

// An automatic drag paints the control before it starts (what the move that
// left the threshold invalidated, a hot look say): that paint's handler may
// free the control or its form, and the drag then does not start.
TEST(cxControls, APaintAsTheAutomaticDragStartsThatFreesTheControlOrItsFormEndsTheStart) {
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the control freed");
    THeapGuard guard;
    ControlFixture f;
    TTestControl* control = f.control;
    control->SetDragMode(dmAutomatic);
    ControlFixture::PlaceCursor(control, TPoint(20, 20));
    struct TMover : TObject {
      TTestControl* Control = nullptr;
      bool Armed = false;
      void Move(TObject*, TShiftState, int X, int) {
        if (X < 30 || Armed) return;
        Armed = true;
        Control->Invalidate();
      }
    } mover;
    mover.Control = control;
    control->OnMouseMove = TMouseMoveEvent::Bind<&TMover::Move>(&mover);
    const HWND wnd = f.Wnd();
    bool freed = false;
    gAfterPaint = [&] {
      if (freed || !mover.Armed) return;
      freed = true;
      if (freeForm)
        TObject::Free(f.form.release());
      else
        TObject::Free(control);
    };
    const TPoint away = cxmouse::OnScreen(control, {60, 20});
    std::optional<TPostedAction> later;
    struct TPresser : TObject {
      std::function<void()> Press;
      void Down(TObject*, TMouseButton, TShiftState, int, int) { Press(); }
    } presser;
    presser.Press = [&later, away] { later.emplace([away] { cxmouse::Send({cxmouse::At(away)}); }); };
    control->OnMouseDown = TMouseEvent::Bind<&TPresser::Down>(&presser);
    {
      THangGuard hang([] { ReleaseCapture(); });
      cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
      EXPECT_FALSE(hang.Fired());
    }
    gAfterPaint = nullptr;
    cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
    EXPECT_TRUE(freed);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(DragObject(), nullptr);
  }
}

// A paint of the control a drag moves over hides the drag's image around it;
// the paint's handler may end that drag (freeing the control it drags, whose
// drag object goes with the drag): the image is not shown again.
TEST(cxControls, APaintUnderADragThatFreesTheDraggedControlLeavesTheEndedDragAlone) {
  THeapGuard guard;
  ControlFixture f;
  // Painted straight into the window: the road that hides the drag's image.
  f.control->SetDoubleBuffered(true);
  auto* source = Make<TTestControl>(f.form.get());
  source->SetParent(f.form.get());
  source->SetBounds(220, 10, 100, 60);
  const TPoint over = f.control->ClientToScreen(TPoint(40, 40));
  cxmouse::Give({cxmouse::At(source->ClientToScreen(TPoint(20, 10)))});
  source->BeginDrag(true);
  cxmouse::Give({cxmouse::At(over)});
  cxmouse::Give({cxmouse::At(TPoint(over.X + 4, over.Y + 4))});
  ASSERT_NE(cxCurrentDragObject(), nullptr);
  bool freed = false;
  gAfterPaint = [&] {
    if (freed) return;
    freed = true;
    TObject::Free(source);
  };
  f.control->Invalidate();
  PumpQueuedMessages();
  gAfterPaint = nullptr;
  EXPECT_TRUE(freed);
  EXPECT_EQ(DragObject(), nullptr);
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
}

// A child component outlives a control freed before it (by the program, or a
// handler): it is left without a control, and its own end, or a stream asking
// for its parent, touches nothing freed.
TEST(cxControls, AChildComponentWhoseControlIsFreedFirstIsLeftWithoutOne) {
  THeapGuard guard;
  ControlFixture f;
  auto* child = Make<TcxControlChildComponent>(f.control, false);
  auto* owned = Make<TcxControlChildComponent>(f.control, true);
  TObject::Free(f.control);
  for (TcxControlChildComponent* c : {child, owned}) {
    EXPECT_EQ(c->Control(), nullptr);
    EXPECT_EQ(c->GetParentComponent(), nullptr);
    EXPECT_FALSE(c->HasParent());
  }
  TObject::Free(child);
  TObject::Free(owned);
}

// The program's capture holder may be freed while it holds the mouse: the
// release that follows lets the capture go and tells the freed holder nothing.
TEST(cxControls, ACaptureHolderFreedWhileItHoldsTheMouseIsNotToldOfTheRelease) {
  THeapGuard guard;
  ControlFixture f;
  static int told;
  told = 0;
  struct THolder : TObject, IcxCaptureHolder {
    void CancelCapture() override { ++told; }
  };
  ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
  auto* holder = Make<THolder>();
  f.control->SetMouseCaptureObject(holder);
  ASSERT_EQ(GetCapture(), f.Wnd());
  TObject::Free(holder);
  EXPECT_EQ(f.control->MouseCaptureObject(), nullptr);
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
  EXPECT_NE(GetCapture(), f.Wnd());
  EXPECT_EQ(told, 0);
  // A new holder (at any address) takes the capture again.
  auto* next = Make<THolder>();
  f.control->SetMouseCaptureObject(next);
  EXPECT_EQ(GetCapture(), f.Wnd());
  EXPECT_EQ(f.control->MouseCaptureObject(), next);
  f.control->SetMouseCaptureObject(nullptr);
  EXPECT_EQ(told, 1);
  TObject::Free(next);
}

// The capture holder hears once that the capture is gone, however it goes:
// another window takes the mouse (which keeps it), or the control is freed.
// Its code may free the control as it hears, which then is not touched again.
TEST(cxControls, TheCaptureHolderHearsOnceThatTheCaptureIsLost) {
  struct Case {
    const char* Name;
    bool FreeAsItHears;
    bool FreeTheControl;  // else another window takes the mouse
  } cases[] = {
      {"another window takes the mouse", false, false},
      {"another window takes the mouse, the holder frees the control", true, false},
      {"the control is freed", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ControlFixture f;
    struct THolder : TObject, IcxCaptureHolder {
      std::function<void()> OnCancel;
      int Told = 0;
      void CancelCapture() override {
        ++Told;
        if (OnCancel) OnCancel();
      }
    } holder;
    if (c.FreeAsItHears) holder.OnCancel = [&] { TObject::Free(f.control); };
    const HWND wnd = f.Wnd();
    const HWND other = f.form->Handle();
    f.control->SetMouseCaptureObject(&holder);
    ASSERT_EQ(GetCapture(), wnd);
    {
      TFreedMemoryKept kept;
      if (c.FreeTheControl)
        TObject::Free(f.control);
      else
        SetCapture(other);
      PumpQueuedMessages();
    }
    EXPECT_EQ(holder.Told, 1);
    if (IsWindow(wnd)) {
      EXPECT_EQ(f.control->MouseCaptureObject(), nullptr);
      EXPECT_EQ(GetCapture(), other);
      f.control->SetMouseCaptureObject(nullptr);
      EXPECT_EQ(holder.Told, 1);
    }
    ReleaseCapture();
  }
}

// Another window taking the mouse while a drag and drop only waits for the
// threshold ends it too: a later move does not start it without a press.
TEST(cxControls, ADragAndDropStartingEndsWhenAnotherWindowTakesTheMouse) {
  ControlFixture f;
  f.control->DragAndDropAllowed = true;
  ControlFixture::PlaceCursor(f.control, TPoint(20, 20));
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTDOWN)});
  ASSERT_EQ(f.control->DragAndDropState(), ddsStarting);
  SetCapture(f.form->Handle());
  EXPECT_EQ(f.control->DragAndDropState(), ddsNone);
  ReleaseCapture();
  cxmouse::Give({cxmouse::At(cxmouse::OnScreen(f.control, {60, 60}))});
  EXPECT_EQ(f.control->DragAndDropState(), ddsNone);
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
  EXPECT_TRUE(gDragAndDropEnds.empty());
}

// A control freed by the program while its drag and drop runs gives the
// application its cursor back.
TEST(cxControls, AControlFreedWhileItsDragAndDropRunsGivesTheCursorBack) {
  ControlFixture f;
  f.control->DragAndDropAllowed = true;
  Screen->SetCursor(crHandPoint);
  f.DragTo(TPoint(20, 20), TPoint(60, 60));
  ASSERT_EQ(f.control->DragAndDropState(), ddsInProcess);
  ASSERT_EQ(Screen->Cursor(), crNoDrop);
  TObject::Free(f.control);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  cxmouse::Give({cxmouse::Button(MOUSEEVENTF_LEFTUP)});
  Screen->SetCursor(crDefault);
}

// A drag image without a popup parent is owned by the form active when its
// window is made. That form may be freed while the drag runs (the system then
// takes the image's window with it, and may have made the image the active
// form meanwhile): the next move makes the window again, without an owner
// of its own making, and the image, or the frame with its ring, shows on.
TEST(cxControlsDragDrop, AnImageWhoseOwnerFormIsFreedMidDragShowsAgainOnTheNextMove) {
  for (const bool sizeFrame : {false, true})
    for (const bool popupParent : {false, true}) {
      SCOPED_TRACE(sizeFrame ? "size frame" : "drag image");
      SCOPED_TRACE(popupParent ? "owned by its popup parent" : "owned by the active form");
      THeapGuard guard;
      const long faults = FaultsRaised();
      TForm* owner = Make<TForm>(nullptr, 0);
      owner->SetBounds(50, 50, 300, 200);
      owner->Show();
      SetForegroundWindow(owner->Handle());
      PumpQueuedMessages();
      TcxSizeFrame* frame = sizeFrame ? Make<TcxSizeFrame>(2) : nullptr;
      Owned<TcxCustomDragImage> image(frame ? frame : Make<TcxCustomDragImage>());
      const auto moveTo = [&](int X, int Y) {
        if (frame)
          frame->DrawSizeFrame(TRect(X, Y, X + 60, Y + 40));
        else
          image->MoveTo(TPoint(X, Y));
      };
      if (popupParent) image->SetPopupParent(owner);
      image->Init(TRect(0, 0, 60, 40), TPoint(0, 0));
      moveTo(300, 300);
      image->SetVisible(true);
      ASSERT_EQ(GetWindow(image->Handle(), GW_OWNER), owner->Handle());
      {
        TFreedMemoryKept kept;
        TObject::Free(owner);
        PumpQueuedMessages();
        moveTo(320, 320);
        image->SetVisible(true);
      }
      EXPECT_TRUE(image->Visible());
      EXPECT_EQ(image->Left(), 320);
      if (frame) {
        HRGN ring = RingRegion(60, 40, 2);
        EXPECT_TRUE(WindowRegionEquals(image->Handle(), ring));
        DeleteObject(ring);
      }
      image->Hide();
      image.reset();
      EXPECT_EQ(FaultsRaised(), faults) << FaultDescriptionSince(faults);
    }
}
