// A form with a bar manager and one toolbar of buttons, shown on the screen,
// and real mouse input for it: the cursor is put where the messages say.
#pragma once

#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSelection.h"
#include "platform/gui/Forms.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

class TdxBarPopupMenu;
class TdxBarSubMenuControl;

// A handler that frees its toolbar once and then tells the live list of a bar window made
// since at the freed one's address (`Control`), as a heap that reuses the address at once
// would: what the library goes on with must not take that bar for the one it came from.
struct TBarFreedAtItsAddress : TObject {
  TdxBar* Target = nullptr;
  TObject* Control = nullptr;
  int Calls = 0;
  void Free(TObject*) {
    if (!Target) return;
    ++Calls;
    TdxBar* target = std::exchange(Target, nullptr);
    TObject::Free(target);
    dxBarTrackLiveControl(Control);
  }
};

class TBarWindowForm : public TForm {
  DECLARE_CLASS(TBarWindowForm, TForm)
  explicit TBarWindowForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  void ButtonClick(TObject* Sender) { Clicks.push_back(static_cast<TdxBarItem*>(Sender)); }
  std::vector<TdxBarItem*> Clicks;
};

class TBarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A toolbar docked at the top with buttons of the given captions.
  TdxBar* AddToolbar(std::initializer_list<const wchar_t*> ACaptions, TdxBarDockingStyle AStyle = dsTop);
  // A toolbar of one button ("工艺设置" and the row) in the given row of the top dock, not
  // shown yet: the caller decides when each of them shows.
  TdxBar* AddRowToolbar(int ARow);
  TdxBarControl* ControlOf(TdxBar* ABar) const;
  TdxDockControl* Dock(TdxBarDockingStyle AStyle) const;
  TdxBarButtonControl* ButtonControl(TdxBar* ABar, int AIndex) const;
  // The centre of a link's rectangle on the screen.
  TPoint ScreenCenter(TdxBar* ABar, int AIndex) const;
  // A new button with the caption at the end of a popup menu.
  TdxBarButton* AddEntry(TdxBarPopupMenu* AMenu, const wchar_t* ACaption);
  // The popup menu's window while it is open; nil when closed.
  static TdxBarSubMenuControl* WindowOf(TdxBarPopupMenu* AMenu);
  // Opens the popup menu at a screen point over the settled form (see
  // SettleActivation), lets it show, and answers its window.
  TdxBarSubMenuControl* ShowPopup(TdxBarPopupMenu* AMenu, int AX, int AY);
  // Shows the form and makes it the active window in front of the keyboard,
  // holding the focus, and waits until it stays so over rounds of the queue:
  // the window system tells of a change of the front some time after it was
  // asked for (a window of an earlier test taking it for a moment), and a menu
  // opened meanwhile closes, as for a user who clicked elsewhere. Fails the
  // test (fatally) when it never settles.
  void SettleActivation();

  // Real mouse input at a screen point (SendInput): the pointer moves there
  // and the left button is pressed or released, so the thread's mouse hooks,
  // the capture and the window under the pointer decide who hears it.
  void MouseMoveTo(TPoint AScreen);
  void MouseDown(TPoint AScreen);
  void MouseUp(TPoint AScreen);
  void Click(TPoint AScreen);
  // Two clicks in one go, so the second press is a double click whatever the
  // machine's speed.
  void DoubleClick(TPoint AScreen);
  // A gesture of the left button as the user makes it: each step moves the
  // pointer to its point and presses or releases the button there (0: only
  // moves), and goes out only once a message loop took the step before (the
  // one a press begins, a drag or a held close box, included), so no move is
  // merged into the next. Taken runs as the step's message is taken, before
  // any window hears it.
  struct TMouseStep {
    TPoint At;
    DWORD Button = 0;
    std::function<void()> Taken = {};
  };
  void Gesture(std::vector<TMouseStep> ASteps);
  // The pointer moved there by the mouse itself (SendInput: through the
  // thread's hooks); then the bars' mouse tracking checks it as its timer's
  // next tick would.
  void RealMouseMoveTo(TPoint AScreen);
  // Keys typed with the form active and focused (SendInput: the bars'
  // keyboard hook hands them to an open menu or an active bar first), each
  // (virtual key, released) in order; waits until they went through.
  void TypeKeys(const std::vector<std::pair<WORD, bool>>& AKeys);
  // A key pressed and released, with Ctrl held or not.
  void TypeKey(WORD AKey, bool ACtrl = false);

  TBarWindowForm* Form = nullptr;
  TdxBarManager* Manager = nullptr;

 private:
  void SendMouse(TPoint AScreen, std::initializer_list<DWORD> AButtons);
  void TickMouseTracking();
};

// Calls AOnMessage with each mouse message of the thread and its screen
// point as a message loop takes it from the queue, before any window or other
// hook hears it (the newest hook of the thread comes first): the state at
// each step of a gesture sent as one, whichever loop runs it.
class TMouseMessageWatch {
 public:
  explicit TMouseMessageWatch(std::function<void(UINT, TPoint)> AOnMessage);
  ~TMouseMessageWatch();
  TMouseMessageWatch(const TMouseMessageWatch&) = delete;
  TMouseMessageWatch& operator=(const TMouseMessageWatch&) = delete;

 private:
  static LRESULT CALLBACK Proc(int ACode, WPARAM AWParam, LPARAM ALParam);
  std::function<void(UINT, TPoint)> FOnMessage;
  HHOOK FHook = nullptr;
  TMouseMessageWatch* FPrevious = nullptr;
};

// Puts a design controller into the bar model's slot for a scope.
class TDesignControllerScope {
 public:
  explicit TDesignControllerScope(IdxBarDesignController* AController) : FSaved(dxBarDesignControllerSlot()) {
    dxBarDesignControllerSlot() = AController;
  }
  ~TDesignControllerScope() { dxBarDesignControllerSlot() = FSaved; }
  TDesignControllerScope(const TDesignControllerScope&) = delete;
  TDesignControllerScope& operator=(const TDesignControllerScope&) = delete;

 private:
  IdxBarDesignController* FSaved;
};
