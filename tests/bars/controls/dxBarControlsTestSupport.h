// A form with a bar manager and one toolbar of buttons, shown on the screen,
// and real mouse input for it: the cursor is put where the messages say.
#pragma once

#include "bars/controls/dxBarDockControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarSelection.h"
#include "platform/gui/Forms.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

class TdxBarPopupMenu;
class TdxBarSubMenuControl;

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
  // Opens the popup menu at a screen point, lets it show, and answers its window.
  static TdxBarSubMenuControl* ShowPopup(TdxBarPopupMenu* AMenu, int AX, int AY);

  // Real mouse input at a screen point: the cursor moves there and the
  // window under it gets the message.
  void MouseMoveTo(TPoint AScreen);
  void MouseDown(TPoint AScreen, bool ADouble = false);
  void MouseUp(TPoint AScreen);
  void Click(TPoint AScreen);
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
  void SendMouse(UINT AMessage, TPoint AScreen, WPARAM AKeys);
  void TickMouseTracking();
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
