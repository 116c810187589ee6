#include "editors/core/cxDropDownEdit.h"

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/core/cxEditButtons.h"
#include "foundation/cxControlsDragDrop.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/StdCtrls.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The close reasons and the close-query answer of a drop-down editor.
struct TDropDownLog : TObject {
  std::vector<TcxEditCloseUpReason> Reasons;
  bool AllowClose = true;
  void ClosePopup(TObject*, TcxEditCloseUpReason AReason) { Reasons.push_back(AReason); }
  void CloseQuery(TObject*, bool& CanClose) { CanClose = AllowClose; }
};

// A popup edit on an active form, a hidden panel of the form as its content;
// the popup has a system panel with the grip and the close button.
struct TDropDownOnForm {
  TDropDownLog Log;  // outlives the form and its editor
  cxtest::TActiveForm Active;
  TPanel* Panel;
  TcxPopupEdit* Edit;
  TDropDownOnForm() {
    Panel = Make<TPanel>(Active.Form.get());
    Panel->SetParent(Active.Form.get());
    Panel->SetBounds(10, 100, 160, 90);
    Panel->SetVisible(false);
    Edit = Make<TcxPopupEdit>(Active.Form.get());
    Edit->SetParent(Active.Form.get());
    Edit->SetBounds(10, 10, 150, 24);
    Edit->Properties()->SetPopupControl(Panel);
    Edit->Properties()->SetPopupSysPanelStyle(true);
    Edit->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TDropDownLog::ClosePopup>(&Log);
    Edit->Properties()->OnCloseQuery = TcxCloseQueryEvent::Bind<&TDropDownLog::CloseQuery>(&Log);
    Edit->Handle();
    PumpQueuedMessages();
  }
  bool Open() {
    Edit->SetDroppedDown(true);
    return PumpUntil([this] { return Edit->DroppedDown(); });
  }
  TcxCustomEditPopupWindow* Popup() const { return Edit->PopupWindow(); }
  // The mouse moved to a point in the popup's own coordinates, the left
  // button pressed or released there (WM_LBUTTONDOWN, WM_LBUTTONUP) or not
  // (WM_MOUSEMOVE): from the mouse, the capture and hit test deciding who
  // gets it.
  void Mouse(UINT AMsg, const TPoint& P) {
    const TPoint at = Popup()->ClientToScreen(P);
    const DWORD buttons = AMsg == WM_LBUTTONDOWN ? MOUSEEVENTF_LEFTDOWN : AMsg == WM_LBUTTONUP ? MOUSEEVENTF_LEFTUP : 0;
    ASSERT_TRUE(SendMouseInput({{at.X, at.Y, 0}, {at.X, at.Y, buttons}}));
  }
};

TPoint DropDownTestCenter(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

TEST(cxDropDownEdit, OutsideClicksAndFormDeactivationCloseThePopup) {
  TDropDownOnForm t;
  TcxTextEdit* other = Make<TcxTextEdit>(t.Active.Form.get());
  other->SetParent(t.Active.Form.get());
  other->SetBounds(200, 10, 80, 24);
  other->Handle();
  PumpQueuedMessages();
  // Another control of the form.
  ASSERT_TRUE(t.Open());
  cxtest::ClickAt(other->ClientToScreen(TPoint(40, 12)));
  ASSERT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  // The bare client area of the form, away from every control.
  ASSERT_TRUE(t.Open());
  const TRect popup = t.Popup()->BoundsRect();
  const TPoint bare = t.Active.Form->ClientToScreen(TPoint(t.Active.Form->ClientWidth() - 8, t.Active.Form->ClientHeight() - 8));
  ASSERT_FALSE(popup.Contains(bare));
  cxtest::ClickAt(bare);
  EXPECT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  // The form losing activation to another window.
  ASSERT_TRUE(t.Open());
  {
    cxtest::TActiveForm otherForm(TRect(420, 60, 600, 200));
    EXPECT_TRUE(PumpUntil([&] { return !t.Edit->DroppedDown(); }));
  }
  EXPECT_EQ(t.Log.Reasons, (std::vector<TcxEditCloseUpReason>{crUnknown, crUnknown, crUnknown}));
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

TEST(cxDropDownEdit, ClickOnTheBareFormClosesAPopupThatLeavesTheFocusToTheEditor) {
  cxtest::TActiveForm active;
  TcxComboBox* combo = Make<TcxComboBox>(active.Form.get());
  combo->SetParent(active.Form.get());
  combo->SetBounds(10, 10, 120, 24);
  combo->Properties()->Items()->Add(L"oak");
  combo->Handle();
  PumpQueuedMessages();
  combo->InnerEdit()->GetControl()->SetFocus();
  combo->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
  ASSERT_FALSE(combo->ActiveProperties()->PopupTakesFocus());
  const TPoint bare = active.Form->ClientToScreen(TPoint(active.Form->ClientWidth() - 8, active.Form->ClientHeight() - 8));
  ASSERT_FALSE(combo->PopupWindow()->BoundsRect().Contains(bare));
  cxtest::ClickAt(bare);
  EXPECT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }));
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

TEST(cxDropDownEdit, FreeingTheFormWhileOpenFreesThePopupWindow) {
  auto* t = new TDropDownOnForm;
  ASSERT_TRUE(t->Open());
  const HWND popup = t->Popup()->Handle();
  delete t;
  PumpQueuedMessages();
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

TEST(cxDropDownEdit, OpenPopupSuppressesHintsOfTheEditorAndItsInnerEdit) {
  TDropDownOnForm t;
  TWinControl* inner = t.Edit->InnerEdit()->GetControl();
  EXPECT_NE(dynamic_cast<TcxCustomDropDownInnerEdit*>(inner), nullptr);
  auto hintAnswer = [](TControl* AControl) {
    THintInfo info;
    info.HintControl = AControl;
    info.CursorPos = TPoint(4, 4);
    return AControl->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
  };
  EXPECT_EQ(hintAnswer(inner), 0);
  EXPECT_EQ(hintAnswer(t.Edit), 0);
  ASSERT_TRUE(t.Open());
  EXPECT_NE(hintAnswer(inner), 0);
  EXPECT_NE(hintAnswer(t.Edit), 0);
}

TEST(cxDropDownEdit, ArrowButtonStaysDownWhileOpenOnlyWhenAsked) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  for (bool keep : {false, true}) {
    TDropDownOnForm t;
    t.Edit->Properties()->SetKeepArrowButtonPressedWhenDroppedDown(keep);
    PumpQueuedMessages();
    ASSERT_TRUE(t.Open());
    PumpQueuedMessages();
    TcxCustomEditViewInfo* info = t.Edit->EditViewInfo();
    ASSERT_GT(info->ButtonCount(), 0);
    EXPECT_EQ(info->ButtonsInfo[0]->Data.State == ebsPressed, keep) << keep;
    // An open popup whose arrow shows pressed is no reason to close it.
    EXPECT_TRUE(t.Edit->DroppedDown());
    t.Edit->SetDroppedDown(false);
    PumpQueuedMessages();
    EXPECT_NE(t.Edit->EditViewInfo()->ButtonsInfo[0]->Data.State, ebsPressed);
  }
}

TEST(cxDropDownEdit, GripDragShowsASizeFrameAndSizesOnRelease) {
  TDropDownOnForm t;
  ASSERT_TRUE(t.Open());
  TcxCustomEditPopupWindow* popup = t.Popup();
  ASSERT_EQ(popup->ViewInfo()->SizeGripCorner, ecoBottomRight);
  const TRect before = popup->BoundsRect();
  const TPoint grip = DropDownTestCenter(popup->ViewInfo()->SizeGripSizingRect);
  t.Mouse(WM_LBUTTONDOWN, grip);
  ASSERT_NE(popup->SizeFrame(), nullptr);
  EXPECT_TRUE(IsWindowVisible(popup->SizeFrame()->Handle()));
  t.Mouse(WM_MOUSEMOVE, TPoint(grip.X + 40, grip.Y + 30));
  // Only the frame follows the mouse.
  EXPECT_EQ(popup->BoundsRect(), before);
  EXPECT_EQ(popup->SizeFrame()->BoundsRect(), TRect(before.Left, before.Top, before.Right + 40, before.Bottom + 30));
  t.Mouse(WM_LBUTTONUP, TPoint(grip.X + 40, grip.Y + 30));
  EXPECT_EQ(popup->SizeFrame(), nullptr);
  EXPECT_EQ(popup->BoundsRect(), TRect(before.Left, before.Top, before.Right + 40, before.Bottom + 30));
  // A standalone editor keeps the size in its properties.
  EXPECT_TRUE(t.Edit->PopupSizeChanged());
  EXPECT_EQ(t.Edit->Properties()->PopupWidth(), before.Width() + 40);
  EXPECT_EQ(t.Edit->Properties()->PopupHeight(), before.Height() + 30);
  // The content follows the client rectangle.
  EXPECT_EQ(t.Panel->BoundsRect(), popup->ViewInfo()->ClientRect);

  // Far past the smallest size: the limits hold.
  const TPoint grip2 = DropDownTestCenter(popup->ViewInfo()->SizeGripSizingRect);
  t.Mouse(WM_LBUTTONDOWN, grip2);
  t.Mouse(WM_MOUSEMOVE, TPoint(grip2.X - 1000, grip2.Y - 1000));
  t.Mouse(WM_LBUTTONUP, TPoint(grip2.X - 1000, grip2.Y - 1000));
  EXPECT_EQ(popup->Width(), std::max(100, static_cast<int>(popup->MinSize().cx)));
  EXPECT_EQ(popup->Height(), std::max(100, static_cast<int>(popup->MinSize().cy)));
  EXPECT_EQ(popup->Left(), before.Left);
  EXPECT_EQ(popup->Top(), before.Top);
}

TEST(cxDropDownEdit, EdgesOnTheEditorSideDoNotSize) {
  TDropDownOnForm t;
  t.Popup()->SetShowContentWhileResize(true);
  ASSERT_TRUE(t.Open());
  TcxCustomEditPopupWindow* popup = t.Popup();
  const TRect before = popup->BoundsRect();
  // The top edge of a popup below its editor.
  t.Mouse(WM_LBUTTONDOWN, TPoint(popup->Width() / 2, 1));
  t.Mouse(WM_MOUSEMOVE, TPoint(popup->Width() / 2, -30));
  t.Mouse(WM_LBUTTONUP, TPoint(popup->Width() / 2, -30));
  EXPECT_EQ(popup->BoundsRect(), before);
  // The right edge sizes at once with live content, no frame.
  t.Mouse(WM_LBUTTONDOWN, TPoint(popup->Width() - 1, popup->Height() / 3));
  EXPECT_EQ(popup->SizeFrame(), nullptr);
  t.Mouse(WM_MOUSEMOVE, TPoint(popup->Width() + 19, popup->Height() / 3 + 50));
  EXPECT_EQ(popup->BoundsRect(), TRect(before.Left, before.Top, before.Right + 20, before.Bottom));
  t.Mouse(WM_LBUTTONUP, TPoint(popup->Width() - 1, popup->Height() / 3));
  EXPECT_EQ(popup->Width(), before.Width() + 20);
}

TEST(cxDropDownEdit, CloseButtonClosesWhenTheCloseQueryAllows) {
  TDropDownOnForm t;
  ASSERT_TRUE(t.Open());
  TcxCustomEditPopupWindowViewInfo* info = t.Popup()->ViewInfo();
  ASSERT_FALSE(info->CloseButtonRect.IsEmpty());
  const TPoint close = DropDownTestCenter(info->CloseButtonRect);
  t.Mouse(WM_MOUSEMOVE, close);
  EXPECT_EQ(info->CloseButtonState, cxbsHot);
  t.Log.AllowClose = false;
  t.Mouse(WM_LBUTTONDOWN, close);
  EXPECT_EQ(info->CloseButtonState, cxbsPressed);
  t.Mouse(WM_LBUTTONUP, close);
  EXPECT_TRUE(t.Edit->DroppedDown());
  EXPECT_EQ(info->CloseButtonState, cxbsHot);
  // Released away from the button: nothing closes.
  t.Log.AllowClose = true;
  t.Mouse(WM_LBUTTONDOWN, close);
  t.Mouse(WM_LBUTTONUP, TPoint(close.X + 100, close.Y));
  EXPECT_TRUE(t.Edit->DroppedDown());
  EXPECT_EQ(info->CloseButtonState, cxbsNormal);
  t.Mouse(WM_LBUTTONDOWN, close);
  t.Mouse(WM_LBUTTONUP, close);
  EXPECT_FALSE(t.Edit->DroppedDown());
  EXPECT_EQ(t.Log.Reasons, (std::vector<TcxEditCloseUpReason>{crUnknown}));
}

TEST(cxDropDownEdit, TranslucentFormGivesATranslucentPopup) {
  TDropDownOnForm t;
  t.Active.Form->SetAlphaBlend(true);
  t.Active.Form->SetAlphaBlendValue(200);
  ASSERT_TRUE(t.Open());
  EXPECT_TRUE(t.Popup()->AlphaBlend());
  EXPECT_EQ(t.Popup()->AlphaBlendValue(), 200);
}

TEST(cxDropDownEdit, ComboListResizedByTheUserKeepsWholeRows) {
  cxtest::TActiveForm active;
  TcxComboBox* combo = Make<TcxComboBox>(active.Form.get());
  combo->SetParent(active.Form.get());
  combo->SetBounds(10, 10, 150, 24);
  for (int i = 0; i < 30; ++i) combo->Properties()->Items()->Add(L"elm");
  combo->Properties()->SetPopupSizeable(true);
  combo->Properties()->SetPopupSysPanelStyle(true);
  combo->Handle();
  PumpQueuedMessages();
  combo->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
  TcxCustomEditPopupWindow* popup = combo->PopupWindow();
  TcxCustomEditListBox* list = combo->LookupData()->List();
  const int row = list->GetItemHeight(-1);
  ASSERT_GT(row, 2);
  const TPoint grip = DropDownTestCenter(popup->ViewInfo()->SizeGripSizingRect);
  const int before = list->Height();
  // Half a row and a bit more: the list grows by whole rows only.
  const TPoint from = popup->ClientToScreen(grip);
  const TPoint to(from.X, from.Y + row * 2 + row / 2);
  // From the mouse, each step sent from inside whatever loop the press starts.
  TInputScript drag({[&] { return MouseInputs({{from.X, from.Y, 0}, {from.X, from.Y, MOUSEEVENTF_LEFTDOWN}}); },
                     [&] { return MouseInputs({{to.X, to.Y, 0}}); },
                     [&] { return MouseInputs({{to.X, to.Y, MOUSEEVENTF_LEFTUP}}); }});
  ASSERT_TRUE(drag.Run());
  PumpQueuedMessages();
  EXPECT_GT(list->Height(), before);
  EXPECT_EQ(list->Height() % row, 0) << list->Height() << " for rows of " << row;
}

TEST(cxEditPopupWindow, LargestContentIsTheRoomBesideTheOwner) {
  const TRect work(0, 0, 800, 600);
  struct Case {
    TRect Owner;
    TcxPopupDirection Direction;
    bool Shadow;
    TSize Result;
  };
  const Case cases[] = {
      {TRect(100, 100, 200, 120), pdVertical, false, TSize(800 - 4, 480 - 6)},   // below is larger
      {TRect(100, 500, 200, 520), pdVertical, true, TSize(800 - 3 - 4, 500 - 3 - 6)},  // above is larger
      {TRect(100, 100, 200, 120), pdHorizontal, false, TSize(600 - 4, 600 - 6)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cxEditPopupMaxContentSize(c.Owner, work, c.Direction, c.Shadow, TSize(4, 6)), c.Result);
}

TEST(cxDropDownEdit, PopupAboveItsEditorHasTheGripOnTopAndItsShadowOverTheEditorCut) {
  // The work area the popup is placed in.
  TRect work;
  cxWorkAreaFromPoint(TPoint(100, 100), work);
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetPosition(poDesigned);
  form->SetBounds(60, work.Bottom - 160, 300, 160);
  form->Show();
  ASSERT_TRUE(cxtest::Activate(form->Handle()));
  TPanel* panel = Make<TPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 160, 200);
  panel->SetVisible(false);
  TcxPopupEdit* edit = Make<TcxPopupEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, form->ClientHeight() - 40, 150, 24);
  edit->Style()->SetShadow(true);
  edit->Properties()->SetPopupControl(panel);
  edit->Properties()->SetPopupSysPanelStyle(true);
  edit->Handle();
  PumpQueuedMessages();
  edit->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return edit->DroppedDown(); }));
  TcxCustomEditPopupWindow* popup = edit->PopupWindow();
  EXPECT_EQ(popup->ViewInfo()->SizeGripCorner, ecoTopRight);
  const TRect owner = popup->OwnerScreenBounds();
  // The frame ends on the editor's top; the shadow strip below it is cut away.
  EXPECT_EQ(popup->Top() + popup->Height() - 3, owner.Top);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(popup->Handle(), region), ERROR);
  const int w = popup->Width(), h = popup->Height();
  EXPECT_FALSE(PtInRegion(region, w / 2, h - 1));
  EXPECT_TRUE(PtInRegion(region, w / 2, h - 4));
  EXPECT_TRUE(PtInRegion(region, w - 1, h / 2));
  EXPECT_FALSE(PtInRegion(region, w - 1, 1));
  DeleteObject(region);
}

namespace {

// A single monitor whose work area the test chooses, so that the room above
// and below an editor is known whatever the machine's screen.
class TChosenWorkArea {
 public:
  explicit TChosenWorkArea(const TRect& AWork) : previous_(cxSetMonitorProcs({&FromPoint, &GetInfo})) {
    Work() = RECT{AWork.Left, AWork.Top, AWork.Right, AWork.Bottom};
  }
  ~TChosenWorkArea() { cxSetMonitorProcs(previous_); }
  TChosenWorkArea(const TChosenWorkArea&) = delete;
  TChosenWorkArea& operator=(const TChosenWorkArea&) = delete;

 private:
  static RECT& Work() {
    static RECT work{};
    return work;
  }
  static HMONITOR WINAPI FromPoint(POINT, DWORD) { return reinterpret_cast<HMONITOR>(1); }
  static BOOL WINAPI GetInfo(HMONITOR, MONITORINFO* AInfo) {
    AInfo->rcMonitor = AInfo->rcWork = Work();
    AInfo->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
  }
  TcxMonitorProcs previous_;
};

}  // namespace

// A popup opens below its editor, above it when the room below is too small
// and there is more above, and when neither side holds it, it is cut to the
// work area on the side it opened: a minimum height does not push a sizeable
// popup off the screen.
TEST(cxDropDownEdit, PopupStaysInTheWorkAreaWhenItsHeightFitsNeitherSide) {
  constexpr int kHeight = 253;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), middle = GetSystemMetrics(SM_CYSCREEN) / 2;
  // Mid-screen, so that every work area below lies on the machine's screen.
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetPosition(poDesigned);
  form->SetBounds(60, middle - 60, 300, 160);
  form->Show();
  ASSERT_TRUE(cxtest::Activate(form->Handle()));
  TPanel* panel = Make<TPanel>(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(0, 0, 160, 90);
  panel->SetVisible(false);
  TcxPopupEdit* edit = Make<TcxPopupEdit>(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 150, 24);
  edit->Properties()->SetPopupControl(panel);
  edit->Properties()->SetPopupSysPanelStyle(true);
  edit->Properties()->SetPopupAutoSize(false);
  edit->Handle();
  PumpQueuedMessages();
  auto open = [&] {
    edit->SetDroppedDown(true);
    return PumpUntil([&] { return edit->DroppedDown(); });
  };
  auto close = [&] {
    edit->SetDroppedDown(false);
    PumpQueuedMessages();
  };
  ASSERT_TRUE(open());
  const TRect owner = edit->PopupWindow()->OwnerScreenBounds();
  close();

  enum TPlace { Below, Above, CutBelow, CutAbove };
  struct Case {
    const char* name;
    int above, below;  // the room the work area leaves beside the editor
    bool sizeable;
    TPlace place;
  } cases[] = {
      {"room below", 100, 300, true, Below},
      {"room below, fixed size", 100, 300, false, Below},
      {"room only above", 300, 100, true, Above},
      {"room only above, fixed size", 300, 100, false, Above},
      {"neither, more below", 150, 200, true, CutBelow},
      {"neither, more below, fixed size", 150, 200, false, CutBelow},
      {"neither, more above", 200, 150, true, CutAbove},
      {"neither, more above, fixed size", 200, 150, false, CutAbove},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRect work(0, owner.Top - c.above, screenWidth, owner.Bottom + c.below);
    TChosenWorkArea chosen(work);
    edit->Properties()->SetPopupSizeable(c.sizeable);
    edit->Properties()->SetPopupMinHeight(c.sizeable ? kHeight : 0);
    edit->Properties()->SetPopupHeight(kHeight);
    ASSERT_TRUE(open());
    TcxCustomEditPopupWindow* popup = edit->PopupWindow();
    const TRect r = popup->BoundsRect();
    switch (c.place) {
      case Below: EXPECT_EQ(r.Top, owner.Bottom); EXPECT_EQ(r.Height(), kHeight); break;
      case Above: EXPECT_EQ(r.Bottom, owner.Top); EXPECT_EQ(r.Height(), kHeight); break;
      case CutBelow: EXPECT_EQ(r.Top, owner.Bottom); EXPECT_EQ(r.Bottom, work.Bottom); break;
      case CutAbove: EXPECT_EQ(r.Top, work.Top); EXPECT_EQ(r.Bottom, owner.Top); break;
    }
    const bool below = c.place == Below || c.place == CutBelow;
    EXPECT_EQ(popup->ViewInfo()->SizeGripCorner, below ? ecoBottomRight : ecoTopRight);
    // The content follows the popup's client area, cut or not.
    EXPECT_EQ(panel->BoundsRect(), popup->ViewInfo()->ClientRect);
    close();
  }
}

namespace {
struct TPopupBracketLog : TObject {
  int Inits = 0, Finalizes = 0, Popups = 0;
  bool FailInit = false;
  void Init(TObject*) {
    ++Inits;
    if (FailInit) throw Exception(L"no list today");
  }
  void Finalize(TObject*) { ++Finalizes; }
  void Popup(TObject*) { ++Popups; }
};
}  // namespace

TEST(cxDropDownEdit, InitAndFinalizeBracketEveryOpeningEvenOneThatNeverShows) {
  TPopupBracketLog log;  // outlives the editor
  TDropDownOnForm t;
  TcxCustomDropDownEditProperties* p = t.Edit->Properties();
  p->OnInitPopup = TNotifyEvent::Bind<&TPopupBracketLog::Init>(&log);
  p->OnFinalizePopup = TNotifyEvent::Bind<&TPopupBracketLog::Finalize>(&log);
  p->OnPopup = TNotifyEvent::Bind<&TPopupBracketLog::Popup>(&log);
  ASSERT_TRUE(t.Open());
  t.Edit->SetDroppedDown(false);
  EXPECT_EQ((std::vector<int>{log.Inits, log.Popups, log.Finalizes}), (std::vector<int>{1, 1, 1}));
  // The editor hides before the queued show request runs: no popup, but the bracket closes.
  t.Edit->SetDroppedDown(true);
  t.Edit->SetVisible(false);
  PumpQueuedMessages();
  EXPECT_FALSE(t.Edit->DroppedDown());
  EXPECT_EQ((std::vector<int>{log.Inits, log.Popups, log.Finalizes}), (std::vector<int>{2, 1, 2}));
  // A failing set-up leaves nothing half open: the next opening starts afresh.
  t.Edit->SetVisible(true);
  PumpQueuedMessages();
  log.FailInit = true;
  EXPECT_THROW(t.Edit->SetDroppedDown(true), Exception);
  log.FailInit = false;
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(log.Inits, 4);
  t.Edit->SetDroppedDown(false);
  EXPECT_EQ(log.Finalizes, 3);
}

TEST(cxDropDownEdit, DeactivationBeforeTheQueuedShowEndsTheOpeningAsAClose) {
  TDropDownLog log;
  TPopupBracketLog bracket;
  cxtest::TActiveForm active;
  auto* combo = static_cast<TcxComboBox*>(TcxCustomEditClass::Of<TcxComboBox>().Create(active.Form.get(), true));
  combo->SetParent(active.Form.get());
  combo->SetBounds(20, 20, 160, 24);
  combo->Properties()->Items()->Add(L"ash");
  combo->Properties()->SetImmediatePopup(true);
  combo->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TDropDownLog::ClosePopup>(&log);
  combo->Properties()->OnFinalizePopup = TNotifyEvent::Bind<&TPopupBracketLog::Finalize>(&bracket);
  combo->Handle();
  PumpQueuedMessages();
  TcxCustomEditData* data = nullptr;
  combo->Activate(data);
  ASSERT_FALSE(combo->DroppedDown());  // the show request is still queued
  EXPECT_TRUE(combo->Deactivate());
  PumpQueuedMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  EXPECT_EQ(log.Reasons, (std::vector<TcxEditCloseUpReason>{crUnknown}));
  EXPECT_EQ(bracket.Finalizes, 1);
  TObject::Free(data);
}

TEST(cxDropDownEdit, ArrowClicksOpenAndCloseThePopupInTurn) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    TDropDownLog log;
    cxtest::TActiveForm active;
    TcxComboBox* combo = Make<TcxComboBox>(active.Form.get());
    combo->SetParent(active.Form.get());
    combo->SetBounds(10, 10, 140, 24);
    combo->Properties()->Items()->Add(L"oak");
    combo->Properties()->SetKeepArrowButtonPressedWhenDroppedDown(keep);
    combo->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TDropDownLog::ClosePopup>(&log);
    combo->Handle();
    PumpQueuedMessages();
    combo->InnerEdit()->GetControl()->SetFocus();
    PumpQueuedMessages();
    const TPoint at = combo->ClientToScreen(DropDownTestCenter(combo->EditViewInfo()->ButtonsInfo[0]->VisibleBounds));
    // A click from the mouse: the popups' mouse hook sees the press first.
    auto click = [&] {
      ASSERT_TRUE(SendMouseClick(POINT{at.X, at.Y}));
      PumpQueuedMessages();
    };
    click();
    ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    // The press that closes the popup from over the editor does not open it again.
    click();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(log.Reasons.size(), 1u);
    click();
    EXPECT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    combo->SetDroppedDown(false);
  }
}

// Tab closes with the value the list shows; the change it makes is told
// while the popup is still open, and a handler that closes the popup then
// (a close without a reason) does not change the reason: the first reason of
// an opening wins.
TEST(cxDropDownEdit, TabClosesWithTabAndALaterCloseKeepsThatReason) {
  struct TClosingOnChange : TObject {
    TcxComboBox* Combo = nullptr;
    void Change(TObject*) { Combo->SetDroppedDown(false); }
  } closing;
  TDropDownLog log;
  cxtest::TActiveForm active;
  TcxComboBox* combo = Make<TcxComboBox>(active.Form.get());
  closing.Combo = combo;
  combo->SetParent(active.Form.get());
  combo->SetBounds(10, 10, 140, 24);
  combo->Properties()->Items()->Add(L"oak");
  combo->Properties()->Items()->Add(L"ash");
  combo->Properties()->SetPostPopupValueOnTab(true);
  combo->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TDropDownLog::ClosePopup>(&log);
  combo->Properties()->OnChange = TNotifyEvent::Bind<&TClosingOnChange::Change>(&closing);
  TcxTextEdit* next = Make<TcxTextEdit>(active.Form.get());
  next->SetParent(active.Form.get());
  next->SetBounds(10, 150, 140, 24);
  combo->Handle();
  next->Handle();
  PumpQueuedMessages();
  TWinControl* inner = combo->InnerEdit()->GetControl();
  inner->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == inner->Handle(); }));
  combo->SetDroppedDown(true);
  ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
  cxtest::PressKey(VK_DOWN);
  cxtest::PressKey(VK_TAB);
  ASSERT_TRUE(PumpUntil([&] { return !combo->DroppedDown(); }));
  PumpQueuedMessages();
  EXPECT_EQ(combo->Text(), L"oak");
  EXPECT_EQ(log.Reasons, (std::vector<TcxEditCloseUpReason>{crTab}));
  EXPECT_EQ(combo->CloseUpReason(), crTab);
}

// Docking the editor (a drag of the docking kind) closes its popup.
TEST(cxDropDownEdit, DockingTheEditorClosesItsPopup) {
  TDropDownOnForm t;
  ASSERT_TRUE(t.Open());
  t.Edit->SetDragKind(dkDock);
  t.Edit->BeginDrag(true);
  EXPECT_FALSE(t.Edit->DroppedDown());
  EXPECT_EQ(t.Log.Reasons, (std::vector<TcxEditCloseUpReason>{crUnknown}));
  t.Edit->EndDrag(false);
  // A plain drag leaves it open.
  t.Edit->SetDragKind(dkDrag);
  ASSERT_TRUE(t.Open());
  t.Edit->BeginDrag(true);
  EXPECT_TRUE(t.Edit->DroppedDown());
  t.Edit->EndDrag(false);
  t.Edit->SetDroppedDown(false);
}

// A glyph given to the drop-down button turns it into a glyph button and back
// in the same change: the properties report one change each time.
// A handler of the popup's events may free the editor (an owner that drops
// the editor once a choice is made): nothing of it runs afterwards.
struct TDropDownFreer : TObject {
  int LaterEvents = 0;
  void Free(TObject* Sender) { TObject::Free(Sender); }
  void FreeOnClose(TObject* Sender, TcxEditCloseUpReason) { TObject::Free(Sender); }
  void Later(TObject*) { ++LaterEvents; }
};

TEST(cxDropDownEdit, AnEventHandlerMayFreeTheEditor) {
  enum TEvent { kInitPopup, kPopup, kClosePopup, kCloseUp, kFinalizePopup };
  for (TEvent event : {kInitPopup, kPopup, kClosePopup, kCloseUp, kFinalizePopup}) {
    SCOPED_TRACE(static_cast<int>(event));
    TDropDownFreer freer;
    TDropDownOnForm t;
    TcxCustomPopupEditProperties* p = t.Edit->Properties();
    p->OnClosePopup = TcxEditClosePopupEvent();
    const TNotifyEvent free = TNotifyEvent::Bind<&TDropDownFreer::Free>(&freer);
    const TNotifyEvent later = TNotifyEvent::Bind<&TDropDownFreer::Later>(&freer);
    p->OnInitPopup = event == kInitPopup ? free : TNotifyEvent();
    p->OnPopup = event == kPopup ? free : TNotifyEvent();
    if (event == kClosePopup) p->OnClosePopup = TcxEditClosePopupEvent::Bind<&TDropDownFreer::FreeOnClose>(&freer);
    // The events that follow the freeing one in the same step.
    p->OnCloseUp = event == kCloseUp ? free : later;
    p->OnFinalizePopup = event == kFinalizePopup ? free : TNotifyEvent();
    TcxObjectLinkScope alive(t.Edit);
    t.Edit->SetDroppedDown(true);
    PumpUntil([&] { return !alive.Alive() || t.Edit->DroppedDown(); });
    if (alive.Alive()) t.Edit->SetDroppedDown(false);
    PumpQueuedMessages();
    EXPECT_FALSE(alive.Alive());
    // An editor freed while its popup is open closes it as it goes.
    EXPECT_EQ(freer.LaterEvents, event == kPopup ? 1 : 0);
    EXPECT_EQ(cxVisiblePopupCount(), 0);
    EXPECT_EQ(t.Panel->Parent(), t.Active.Form.get());
  }
}

TEST(cxDropDownEditProperties, TheButtonsGlyphIsOneChange) {
  struct TCounter : TObject {
    int Changes = 0;
    void Changed(TObject*) { ++Changes; }
  } counter;
  Owned<TcxPopupEditProperties> properties{Make<TcxPopupEditProperties>(nullptr)};
  properties->OnPropertiesChanged = TNotifyEvent::Bind<&TCounter::Changed>(&counter);
  Owned<TBitmap> glyph{Make<TBitmap>()};
  glyph->SetSize(8, 8);
  properties->SetButtonGlyph(glyph.get());
  EXPECT_EQ(properties->Buttons()->Items(0)->Kind(), bkGlyph);
  EXPECT_EQ(counter.Changes, 1);
  Owned<TBitmap> empty{Make<TBitmap>()};
  properties->SetButtonGlyph(empty.get());
  EXPECT_EQ(properties->Buttons()->Items(0)->Kind(), bkDown);
  EXPECT_EQ(counter.Changes, 2);
}

namespace {
struct TButtonClickLog : TObject {
  std::vector<int> Clicks;
  void Click(TObject*, int AIndex) { Clicks.push_back(AIndex); }
};
// The application's loop, as the program runs it.
void DropDownLoopStep() {
  Application->ProcessMessages();
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
}
}  // namespace

TEST(cxDropDownEdit, ArrowKeptDownWhileOpenIsNoClickWhenThePopupCloses) {
  KeepsResourcesOnPurpose("the shared brush cache keeps the colours painted with");
  TButtonClickLog clicks;
  cxtest::TActiveForm active;
  TcxComboBox* combo = Make<TcxComboBox>(active.Form.get());
  combo->SetParent(active.Form.get());
  combo->SetBounds(10, 10, 140, 24);
  combo->Properties()->Items()->Add(L"oak");
  combo->Properties()->SetKeepArrowButtonPressedWhenDroppedDown(true);
  combo->Properties()->OnButtonClick = TcxEditButtonClickEvent::Bind<&TButtonClickLog::Click>(&clicks);
  combo->Handle();
  PumpQueuedMessages();
  // The mouse rests on the arrow while the popup opens and closes by key.
  const TPoint at = DropDownTestCenter(combo->EditViewInfo()->ButtonsInfo[0]->VisibleBounds);
  const TPoint screen = combo->ClientToScreen(at);
  ASSERT_TRUE(SendMouseInput({{screen.X, screen.Y, 0}}));
  combo->InnerEdit()->GetControl()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == combo->InnerEdit()->GetControl()->Handle(); }));
  ASSERT_TRUE(PressKeys({{WORD(VK_F4), false}, {WORD(VK_F4), true}}, false, &DropDownLoopStep));
  ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
  ASSERT_EQ(combo->EditViewInfo()->ButtonsInfo[0]->Data.State, ebsPressed);
  ASSERT_TRUE(PressKeys({{WORD(VK_F4), false}, {WORD(VK_F4), true}}, false, &DropDownLoopStep));
  PumpQueuedMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_NE(combo->EditViewInfo()->ButtonsInfo[0]->Data.State, ebsPressed);
  EXPECT_TRUE(clicks.Clicks.empty());
}

namespace {
// The OK, Cancel and other buttons of a popup's panel, behind a text field
// that takes the focus as the popup opens.
struct TDialogPanel {
  TEdit* Field;
  TButton* Ok;
  TButton* Cancel;
  TButton* Other;
  explicit TDialogPanel(TPanel* APanel) {
    auto button = [&](int ALeft, int ATop, TModalResult AResult) {
      TButton* b = Make<TButton>(APanel);
      b->SetParent(APanel);
      b->SetBounds(ALeft, ATop, 70, 25);
      b->SetModalResult(AResult);
      return b;
    };
    Field = Make<TEdit>(APanel);
    Field->SetParent(APanel);
    Field->SetBounds(5, 5, 100, 22);
    Ok = button(5, 30, mrOk);
    Ok->SetDefault(true);
    Cancel = button(80, 30, mrCancel);
    Cancel->SetCancel(true);
    Other = button(5, 58, mrYes);
  }
};

POINT DropDownScreenCenter(TControl* AControl) {
  const TPoint p = AControl->ClientToScreen(TPoint(AControl->Width() / 2, AControl->Height() / 2));
  return POINT{p.X, p.Y};
}

// Keys through the application's loop, which offers them to the form's
// dialog keys (a Default or Cancel button).
bool PressThroughApplication(WORD AKey) {
  return PressKeys({{AKey, false}, {AKey, true}}, false, [] {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  });
}
}  // namespace

// A button of the popup's content that sets a modal result closes the popup
// with the reason the result gives, after its click is done; a close query
// that refuses keeps it open and takes the result back.
TEST(cxDropDownEdit, ModalResultOfThePopupsContentClosesIt) {
  enum TInput { kClickOk, kClickCancel, kClickOther, kEnter, kEscape };
  const struct {
    TInput Input;
    TcxEditCloseUpReason Reason;
  } cases[] = {{kClickOk, crEnter}, {kClickCancel, crCancel}, {kClickOther, crUnknown},
               {kEnter, crEnter},   {kEscape, crCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Input));
    TDropDownOnForm t;
    TDialogPanel dialog(t.Panel);
    bool openInClick = false;
    struct TClickWatch : TObject {
      TcxPopupEdit* Edit = nullptr;
      bool* Open = nullptr;
      void Click(TObject*) { *Open = Edit->DroppedDown(); }
    } watch;
    watch.Edit = t.Edit;
    watch.Open = &openInClick;
    for (TButton* b : {dialog.Ok, dialog.Cancel, dialog.Other})
      b->OnClick = TNotifyEvent::Bind<&TClickWatch::Click>(&watch);
    ASSERT_TRUE(t.Open());
    ASSERT_EQ(GetFocus(), dialog.Field->Handle());
    switch (c.Input) {
      case kClickOk: ASSERT_TRUE(SendMouseClick(DropDownScreenCenter(dialog.Ok))); break;
      case kClickCancel: ASSERT_TRUE(SendMouseClick(DropDownScreenCenter(dialog.Cancel))); break;
      case kClickOther: ASSERT_TRUE(SendMouseClick(DropDownScreenCenter(dialog.Other))); break;
      case kEnter: ASSERT_TRUE(PressThroughApplication(VK_RETURN)); break;
      case kEscape: ASSERT_TRUE(PressThroughApplication(VK_ESCAPE)); break;
    }
    PumpQueuedMessages();
    EXPECT_TRUE(openInClick);
    EXPECT_FALSE(t.Edit->DroppedDown());
    EXPECT_EQ(t.Log.Reasons, std::vector<TcxEditCloseUpReason>{c.Reason});
    EXPECT_EQ(t.Panel->Parent(), t.Active.Form.get());
  }
}

TEST(cxDropDownEdit, CloseQueryKeepsThePopupOpenOnAModalResult) {
  TDropDownOnForm t;
  TDialogPanel dialog(t.Panel);
  ASSERT_TRUE(t.Open());
  t.Log.AllowClose = false;
  ASSERT_TRUE(SendMouseClick(DropDownScreenCenter(dialog.Ok)));
  PumpQueuedMessages();
  EXPECT_TRUE(t.Edit->DroppedDown());
  EXPECT_EQ(t.Popup()->ModalResult(), mrNone);
  EXPECT_TRUE(t.Log.Reasons.empty());
  // The result taken back, the next one counts.
  t.Log.AllowClose = true;
  ASSERT_TRUE(SendMouseClick(DropDownScreenCenter(dialog.Cancel)));
  PumpQueuedMessages();
  EXPECT_FALSE(t.Edit->DroppedDown());
  EXPECT_EQ(t.Log.Reasons, std::vector<TcxEditCloseUpReason>{crCancel});
}

// The close query or OnClosePopup of a close on a result may free the editor
// or its form.
TEST(cxDropDownEdit, CloseOnAModalResultMayFreeTheEditorOrItsForm) {
  struct TCloseFreer : TObject {
    TObject* Victim = nullptr;
    Owned<TForm>* Form = nullptr;
    void FreeVictim() {
      if (Form) {
        TObject::Free(Form->release());
      } else {
        TObject::Free(Victim);
      }
    }
    void CloseQuery(TObject*, bool&) { FreeVictim(); }
    void ClosePopup(TObject*, TcxEditCloseUpReason) { FreeVictim(); }
  };
  for (bool inQuery : {true, false})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(testing::Message() << (inQuery ? "close query" : "OnClosePopup") << (freeForm ? ", form" : ", editor"));
      TDropDownOnForm t;
      TDialogPanel dialog(t.Panel);
      TCloseFreer freer;
      freer.Victim = t.Edit;
      if (freeForm) freer.Form = &t.Active.Form;
      if (inQuery)
        t.Edit->Properties()->OnCloseQuery = TcxCloseQueryEvent::Bind<&TCloseFreer::CloseQuery>(&freer);
      else
        t.Edit->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TCloseFreer::ClosePopup>(&freer);
      TcxObjectLinkScope alive(t.Edit);
      ASSERT_TRUE(t.Open());
      ASSERT_TRUE(SendMouseClick(DropDownScreenCenter(dialog.Ok)));
      PumpQueuedMessages();
      EXPECT_FALSE(alive.Alive());
      EXPECT_EQ(cxVisiblePopupCount(), 0);
    }
}
