#include "editors/core/cxDropDownEditComboBox.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxFilterEditsController.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "foundation/cxControlsRoutines.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/RealMouse.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestDib.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records the keys the combo box passes on and the reasons of its closings.
struct TComboLog : TObject {
  std::vector<Word> Keys;
  std::vector<TcxEditCloseUpReason> Reasons;
  void AfterKeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
  void ClosePopup(TObject*, TcxEditCloseUpReason AReason) { Reasons.push_back(AReason); }
};

// One colour per item, green for a selected one: the pixels tell which
// item the owner drew where and in which state.
constexpr COLORREF kComboItemColours[] = {RGB(200, 0, 0),   RGB(0, 0, 200),   RGB(200, 200, 0),
                                          RGB(200, 0, 200), RGB(0, 200, 200), RGB(100, 50, 0)};
constexpr COLORREF kComboSelectedColour = RGB(0, 160, 0);

// The owner's drawing and measuring of the items.
struct TComboOwner : TObject {
  struct TCall {
    TcxCustomComboBox* Control;
    int Index;
    TOwnerDrawState State;
  };
  std::vector<TCall> Drawn;
  int Clicks = 0;
  void DrawItem(TcxCustomComboBox* AControl, TcxCanvas* ACanvas, int AIndex, const TRect& ARect,
                TOwnerDrawState AState) {
    Drawn.push_back({AControl, AIndex, AState});
    const bool selected = AState.Contains(odSelected) && !AState.Contains(odComboBoxEdit);
    ACanvas->FillRect(ARect, static_cast<TColor>(selected ? kComboSelectedColour : kComboItemColours[AIndex]));
  }
  void MeasureItem(TWinControl*, int AIndex, int& AHeight) { AHeight = 14 + 4 * AIndex; }
  void Click(TObject*) { ++Clicks; }
  int Validations = 0;
  void Validate(TObject*, Variant&, String&, bool&) { ++Validations; }
};

class TComboDib : public TTestDib {
 public:
  using TTestDib::TTestDib;
  COLORREF At(int x, int y) const {
    const DWORD raw = RawAt(x, y);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
};

// A combo box with wood names on an active form, its inner edit focused;
// input comes from the real keyboard and mouse.
struct TComboOnForm {
  TComboLog Log;  // outlives the form and its editor
  cxtest::TActiveForm Active;
  TcxComboBox* Combo;
  TComboOnForm() {
    Combo = Make<TcxComboBox>(Active.Form.get());
    Combo->SetParent(Active.Form.get());
    Combo->SetBounds(20, 20, 160, 24);
    for (const wchar_t* item : {L"ash", L"beech", L"cherry", L"maple", L"oak", L"walnut"})
      Combo->Properties()->Items()->Add(item);
    Combo->OnAfterKeyDown = TKeyEvent::Bind<&TComboLog::AfterKeyDown>(&Log);
    Combo->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TComboLog::ClosePopup>(&Log);
    Combo->Handle();
    PumpQueuedMessages();
    Inner()->SetFocus();
    EXPECT_TRUE(PumpUntil([this] { return GetFocus() == Inner()->Handle(); }));
  }
  TWinControl* Inner() const { return Combo->InnerEdit()->GetControl(); }
  // The keys, then the marker F13: once the combo box passed it on, all before it went through.
  void Press(WORD AKey, std::vector<WORD> AModifiers = {}) {
    std::vector<INPUT> inputs;
    for (WORD m : AModifiers) inputs.push_back(cxtest::KeyInput(m, false));
    inputs.push_back(cxtest::KeyInput(AKey, false));
    inputs.push_back(cxtest::KeyInput(AKey, true));
    for (auto it = AModifiers.rbegin(); it != AModifiers.rend(); ++it) inputs.push_back(cxtest::KeyInput(*it, true));
    const auto markers = std::count(Log.Keys.begin(), Log.Keys.end(), VK_F13);
    inputs.push_back(cxtest::KeyInput(VK_F13, false));
    inputs.push_back(cxtest::KeyInput(VK_F13, true));
    cxtest::SendInputs(inputs);
    ASSERT_TRUE(PumpUntil([&] { return std::count(Log.Keys.begin(), Log.Keys.end(), VK_F13) > markers; }));
    PumpQueuedMessages();
  }
  bool WaitOpen() { return PumpUntil([this] { return Combo->DroppedDown(); }); }
  // The centre of a list item on the screen.
  TPoint ItemCentre(int AIndex) const {
    TRect item;
    SendMessageW(List()->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(AIndex), reinterpret_cast<LPARAM>(&item));
    return List()->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
  }
  void SendMouse(DWORD AFlags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = AFlags;
    cxtest::SendInputs({in});
    PumpQueuedMessages();
  }
  TcxCustomEditListBox* List() const { return Combo->LookupData()->List(); }
};

}  // namespace

TEST(cxComboBox, KeysOpenStepAndTakeOrCancelTheListSelection) {
  TComboOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  ASSERT_NE(t.List(), nullptr);
  EXPECT_TRUE(IsWindowVisible(t.List()->Handle()));
  // Arrows move the list's highlight only; Enter takes it over.
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  EXPECT_EQ(t.List()->ItemIndex(), 1);
  EXPECT_EQ(t.Inner()->Text(), L"");
  t.Press(VK_RETURN);
  EXPECT_FALSE(t.Combo->DroppedDown());
  EXPECT_EQ(t.Inner()->Text(), L"beech");
  // Alt+Down opens, Esc closes without taking the highlight.
  t.Press(VK_DOWN, {VK_MENU});
  ASSERT_TRUE(t.WaitOpen());
  t.Press(VK_DOWN);
  t.Press(VK_ESCAPE);
  EXPECT_FALSE(t.Combo->DroppedDown());
  EXPECT_EQ(t.Inner()->Text(), L"beech");
  // F4 twice opens and closes.
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  t.Press(VK_F4);
  EXPECT_FALSE(t.Combo->DroppedDown());
  EXPECT_EQ(t.Log.Reasons, (std::vector<TcxEditCloseUpReason>{crEnter, crCancel, crClose}));
}

TEST(cxComboBox, ClickOnAnItemTakesItAndClosesWithEnter) {
  TComboOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  TcxCustomEditListBox* list = t.List();
  TRect item;
  SendMessageW(list->Handle(), LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
  const TPoint p = list->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2));
  cxtest::ClickAt(p);
  ASSERT_TRUE(PumpUntil([&] { return !t.Combo->DroppedDown(); }));
  EXPECT_EQ(t.Inner()->Text(), L"maple");
  EXPECT_EQ(t.Log.Reasons, (std::vector<TcxEditCloseUpReason>{crEnter}));
}

// An item chosen from the list is one click of the combo box, by the keys or
// by the mouse; taking the item already current is none.
TEST(cxComboBox, ChoosingAnItemFromTheListClicksOnce) {
  TComboOnForm t;
  TComboOwner owner;
  t.Combo->OnClick = TNotifyEvent::Bind<&TComboOwner::Click>(&owner);
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  t.Press(VK_RETURN);
  EXPECT_EQ(t.Inner()->Text(), L"beech");
  EXPECT_EQ(owner.Clicks, 1);
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  cxtest::ClickAt(t.ItemCentre(3));
  ASSERT_TRUE(PumpUntil([&] { return !t.Combo->DroppedDown(); }));
  EXPECT_EQ(t.Inner()->Text(), L"maple");
  EXPECT_EQ(owner.Clicks, 2);
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  t.Press(VK_RETURN);
  EXPECT_EQ(t.Inner()->Text(), L"maple");
  EXPECT_EQ(owner.Clicks, 2);
}

TEST(cxComboBox, OutsideClickAndOwnerFormDeactivationClose) {
  TComboOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  // A click on another editor of the form.
  TcxTextEdit* other = Make<TcxTextEdit>(t.Active.Form.get());
  other->SetParent(t.Active.Form.get());
  other->SetBounds(200, 160, 80, 24);
  other->Handle();
  PumpQueuedMessages();
  cxtest::ClickAt(other->ClientToScreen(TPoint(40, 12)));
  ASSERT_TRUE(PumpUntil([&] { return !t.Combo->DroppedDown(); }));
  EXPECT_EQ(t.Inner()->Text(), L"");

  t.Inner()->SetFocus();
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  cxtest::TActiveForm otherForm(TRect(400, 60, 600, 200));
  ASSERT_TRUE(PumpUntil([&] { return !t.Combo->DroppedDown(); }));
}

// The user clicks another form of the program, one the list does not cover:
// the click activates it and the list closes.
TEST(cxComboBox, AClickOnAnotherFormOfTheProgramClosesTheList) {
  TComboOnForm t;
  Owned<TForm> beside{Make<TForm>(nullptr, 0)};
  // Placed where it is asked to be (a form's own default lets the window system choose).
  beside->SetPosition(poDesigned);
  const TRect own = t.Active.Form->BoundsRect();
  beside->SetBounds(own.Right + 20, own.Top, 200, 150);
  beside->Show();
  ASSERT_TRUE(cxtest::Activate(t.Active.Form->Handle()));
  t.Inner()->SetFocus();
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  const TPoint at = beside->ClientToScreen(TPoint(100, 75));
  ASSERT_EQ(GetAncestor(WindowFromPoint(POINT{at.X, at.Y}), GA_ROOT), beside->Handle());
  ASSERT_TRUE(RealClickAt(at));
  EXPECT_TRUE(PumpUntil([&] { return !t.Combo->DroppedDown(); }));
  EXPECT_EQ(GetActiveWindow(), beside->Handle());
}

TEST(cxComboBox, FreeingTheEditorWhileOpenFreesItsPopup) {
  TComboOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  const HWND popup = t.Combo->PopupWindow()->Handle();
  ASSERT_TRUE(IsWindowVisible(popup));
  TObject::Free(t.Combo);
  t.Combo = nullptr;
  PumpQueuedMessages();
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(cxVisiblePopupCount(), 0);
  // A queued show request of a freed editor is dropped with it.
  TcxComboBox* second = Make<TcxComboBox>(t.Active.Form.get());
  second->SetParent(t.Active.Form.get());
  second->Properties()->Items()->Add(L"teak");
  second->Handle();
  second->SetDroppedDown(true);
  TObject::Free(second);
  PumpQueuedMessages();
  EXPECT_EQ(cxVisiblePopupCount(), 0);
}

TEST(cxComboBox, PopupIsAsTallAsTheRowsAndAsWideAsTheWidestItem) {
  TComboOnForm t;
  t.Combo->Properties()->Items()->Clear();
  for (int i = 0; i < 20; ++i) t.Combo->Properties()->Items()->Add(i == 7 ? String(L"a much longer wood name") : String(L"elm"));
  t.Combo->SetWidth(40);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(t.WaitOpen());
  TcxCustomEditListBox* list = t.List();
  const int row = list->GetItemHeight(-1);
  EXPECT_EQ(list->Height(), 8 * row);
  EXPECT_EQ(list->Width(), list->GetItemWidth(7) + 4 + GetSystemMetrics(SM_CXVSCROLL));
  // Auto width never makes the popup narrower than what shows of its editor;
  // the popup lies right under that (a transparent border is no part of it).
  t.Combo->SetDroppedDown(false);
  t.Combo->SetWidth(400);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(t.WaitOpen());
  const TRect visible = t.Combo->GetVisibleBounds();
  ASSERT_LT(visible.Width(), 400) << "the style's transparent border shows nothing";
  const TPoint corner = t.Combo->ClientToScreen(TPoint(visible.Left, visible.Bottom));
  EXPECT_EQ(t.Combo->PopupWindow()->Width(), visible.Width());
  EXPECT_EQ(t.Combo->PopupWindow()->Left(), corner.X);
  EXPECT_EQ(t.Combo->PopupWindow()->Top(), corner.Y);
}

// The list needs a scroll bar only when its rows pass the room the popup has
// beside the editor in its direction: beside it, the whole height of the work
// area; below or above it, the larger free part.
TEST(cxComboBox, TheListsRoomFollowsThePopupsDirection) {
  TComboOnForm t;
  TRect work;
  cxWorkAreaFromPoint(t.Combo->ClientToScreen(TPoint(0, 0)), work);
  t.Combo->Properties()->Items()->Clear();
  for (int i = 0; i < 10; ++i) t.Combo->Properties()->Items()->Add(L"oak");
  t.Combo->Properties()->SetDropDownRows(10);
  // Ten rows that fill the work area's height but for a small margin.
  t.Combo->Properties()->SetItemHeight((work.Height() - 40) / 10);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(t.WaitOpen());
  t.Combo->SetDroppedDown(false);
  const int item = t.List()->GetItemWidth(0) + 4;
  const struct {
    TcxPopupDirection Direction;
    int Width;
  } cases[] = {{pdHorizontal, item}, {pdVertical, item + GetSystemMetrics(SM_CXVSCROLL)}};
  for (const auto& c : cases) {
    t.Combo->Properties()->SetPopupDirection(c.Direction);
    TSize content;
    t.Combo->GetPopupContentSize(content);
    EXPECT_EQ(content.cx, c.Width) << static_cast<int>(c.Direction);
  }
}

// Row heights as large as a stored value can be: the list still opens, as
// tall as the work area lets it.
TEST(cxComboBox, HugeRowHeightsOpenAListAsTallAsTheWorkArea) {
  TComboOnForm t;
  for (const wchar_t* item : {L"pine", L"teak"}) t.Combo->Properties()->Items()->Add(item);
  t.Combo->Properties()->SetItemHeight(1000000000);
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const TRect popup = t.Combo->PopupWindow()->BoundsRect();
  EXPECT_GT(popup.Height(), (work.bottom - work.top) / 2);
  EXPECT_LE(popup.Height(), work.bottom - work.top);
}

// Rows as tall as a stored height can make them, the list sized by its grip:
// the popup stays on the work area and keeps a size that fits it, rather than
// a height that wrapped round (a window as tall as the window system allows,
// stored as the popup's height).
TEST(cxComboBox, HugeRowHeightsSizedByTheGripStayOnTheWorkArea) {
  for (int height : {INT_MAX, 1000000000}) {
    SCOPED_TRACE(height);
    TComboOnForm t;
    t.Combo->Properties()->SetDropDownSizeable(true);
    t.Combo->Properties()->SetItemHeight(height);
    t.Press(VK_F4);
    ASSERT_TRUE(t.WaitOpen());
    TcxCustomEditPopupWindow* popup = t.Combo->PopupWindow();
    const TRect grip = popup->ViewInfo()->SizeGripSizingRect;
    const TPoint at = popup->ClientToScreen(TPoint((grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2));
    ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(at), RealMouseButtonInput(MOUSEEVENTF_LEFTDOWN)}));
    ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(TPoint(at.X + 15, at.Y - 20))}));
    ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(TPoint(at.X + 30, at.Y - 40))}));
    ASSERT_TRUE(SendRealMouse({RealMouseButtonInput(MOUSEEVENTF_LEFTUP)}));
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const TRect bounds = popup->BoundsRect();
    EXPECT_GE(bounds.Top, work.top);
    EXPECT_LE(bounds.Bottom, work.bottom);
    EXPECT_LE(t.Combo->Properties()->PopupHeight(), work.bottom - work.top);
  }
}

// Sizes as large as the settings allow (a sizeable popup with its own width,
// minimum and height) open a popup fitted to the work area, not one whose far
// edge wrapped round to a sliver at the screen's edge.
TEST(cxComboBox, HugePopupSizesOpenAPopupFittedToTheWorkArea) {
  for (int size : {INT_MAX, INT_MAX - 1}) {
    SCOPED_TRACE(size);
    TComboOnForm t;
    auto* properties = t.Combo->Properties();
    for (int i = 0; i < 50; ++i) properties->Items()->Add(L"row " + IntToStr(i));
    properties->SetPopupAutoSize(false);
    properties->SetPopupSizeable(true);
    properties->SetPopupMinWidth(size);
    properties->SetPopupWidth(size);
    properties->SetPopupMinHeight(size);
    properties->SetPopupHeight(size);
    t.Press(VK_F4);
    ASSERT_TRUE(t.WaitOpen());
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT popup{};
    GetWindowRect(t.Combo->PopupWindow()->Handle(), &popup);
    EXPECT_EQ(popup.left, work.left);
    EXPECT_EQ(popup.right, work.right);
    EXPECT_GT(popup.bottom - popup.top, (work.bottom - work.top) / 2);
    EXPECT_LE(popup.bottom, work.bottom);
    t.Press(VK_ESCAPE);
  }
}

// A page as large as a stored row count can make still ends at the first or
// the last item, with the list closed and open.
TEST(cxComboBox, AHugeRowCountPagesToTheEnds) {
  TComboOnForm t;
  t.Combo->Properties()->SetDropDownRows(2147483647);
  for (bool open : {false, true}) {
    SCOPED_TRACE(open);
    if (open) {
      t.Press(VK_F4);
      ASSERT_TRUE(t.WaitOpen());
    }
    auto current = [&] { return open ? t.List()->ItemIndex() : t.Combo->ItemIndex(); };
    t.Combo->SetItemIndex(3);
    if (open) t.List()->SetItemIndex(3);
    t.Press(VK_NEXT);
    EXPECT_EQ(current(), 5);
    t.Press(VK_PRIOR);
    EXPECT_EQ(current(), 0);
  }
}

TEST(cxComboBox, ResizeKeepsWholeRowsAndStopsAtTheLastRow) {
  TcxComboBoxListMetrics list;
  list.RowHeights = {10, 10, 10, 10};
  list.ListSize = TSize(100, 20);
  list.ScrollWidth = 50;
  list.VScrollWidth = 16;
  list.HScrollHeight = 16;
  struct Case {
    TSize Asked;
    int MaxHeight;
    int Height;
  };
  const Case cases[] = {
      {TSize(100, 35), 0, 30},   // growing: the partial row is dropped
      {TSize(100, 15), 0, 20},   // shrinking: the partial row is kept
      {TSize(100, 30), 0, 30},   // exactly three rows
      {TSize(100, 500), 0, 40},  // beyond all rows: all rows, and the loop ends
      {TSize(100, 35), 25, 20},  // the limit wins over the request
  };
  // Rows as tall as an integer holds: their sum neither wraps nor passes the limit.
  TcxComboBoxListMetrics huge = list;
  huge.RowHeights = {INT_MAX, INT_MAX, INT_MAX};
  huge.ListSize = TSize(100, 700);
  for (int limit : {740, 0}) {
    TSize size(100, 660);
    cxComboBoxFitResize(huge, size, limit, 0);
    EXPECT_EQ(size.cy, limit > 0 ? limit : INT_MAX) << "huge rows within " << limit;
  }
  for (const Case& c : cases) {
    TSize size = c.Asked;
    cxComboBoxFitResize(list, size, c.MaxHeight, 0);
    EXPECT_EQ(size.cy, c.Height) << c.Asked.cy << " within " << c.MaxHeight;
  }
}

TEST(cxComboBox, SettingsKeepTheirLimits) {
  Owned<TcxComboBoxProperties> p = MakeOwned<TcxComboBoxProperties>(nullptr);
  p->SetDropDownRows(0);
  EXPECT_EQ(p->DropDownRows(), 8);
  p->SetPopupMinWidth(100);
  p->SetPopupWidth(50);
  EXPECT_EQ(p->PopupWidth(), 100);
  p->SetPopupWidth(0);
  EXPECT_EQ(p->PopupWidth(), 0);
  p->SetPopupWidth(-5);
  EXPECT_EQ(p->PopupWidth(), 0);
  // An empty glyph turns the glyph button back into an arrow.
  TcxEditButton* button = p->Buttons()->Items(0);
  Owned<TBitmap> glyph = MakeOwned<TBitmap>();
  glyph->SetWidth(8);
  glyph->SetHeight(8);
  p->SetButtonGlyph(glyph.get());
  EXPECT_EQ(button->Kind(), bkGlyph);
  Owned<TBitmap> empty = MakeOwned<TBitmap>();
  p->SetButtonGlyph(empty.get());
  EXPECT_EQ(button->Kind(), bkDown);
  struct Style {
    TcxEditDropDownListStyle List;
    TcxEditEditingStyle Editing;
  };
  for (Style s : {Style{lsEditFixedList, esEditList}, Style{lsEditList, esEdit}, Style{lsFixedList, esFixedList}}) {
    p->SetDropDownListStyle(s.List);
    EXPECT_EQ(p->GetEditingStyle(), s.Editing);
  }
}

// In place, the popup opens on activation when asked to and closes on
// deactivation; a size the user gave the popup stays with the record's data.
TEST(cxComboBox, InPlaceActivationOpensAndDeactivationClosesThePopup) {
  TComboLog log;
  cxtest::TActiveForm active;
  auto* combo = static_cast<TcxComboBox*>(TcxCustomEditClass::Of<TcxComboBox>().Create(active.Form.get(), true));
  combo->SetParent(active.Form.get());
  combo->SetBounds(20, 20, 160, 24);
  for (const wchar_t* item : {L"ash", L"beech"}) combo->Properties()->Items()->Add(item);
  combo->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TComboLog::ClosePopup>(&log);
  combo->Properties()->SetImmediatePopup(true);
  combo->Properties()->SetPopupSizeable(true);
  combo->Handle();
  PumpQueuedMessages();

  TcxCustomEditData* data = nullptr;
  combo->Activate(data);
  ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
  auto* dropData = dynamic_cast<TcxCustomDropDownEditData*>(data);
  ASSERT_NE(dropData, nullptr);
  EXPECT_FALSE(combo->PopupSizeChanged());
  combo->NotePopupSizeChanged();
  EXPECT_TRUE(combo->Deactivate());
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(log.Reasons, (std::vector<TcxEditCloseUpReason>{crUnknown}));
  EXPECT_TRUE(dropData->Initialized);

  // Back on the same record: the size is still the user's; without the
  // immediate popup nothing opens.
  combo->Properties()->SetImmediatePopup(false);
  combo->Activate(data);
  PumpQueuedMessages();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_TRUE(combo->PopupSizeChanged());
  EXPECT_TRUE(combo->Deactivate());
  TObject::Free(data);
}


// Controls in the popup look like the editor's buttons: the kind follows the
// first button's style, the editor's own kind in place, standard without buttons.
TEST(cxComboBox, PopupControlsLookLikeTheEditorButtons) {
  cxtest::TActiveForm active;
  struct TCase {
    TcxEditButtonStyle Style;
    TcxLookAndFeelKind Kind;
  } cases[] = {{bts3D, lfStandard}, {btsHotFlat, lfFlat}, {btsUltraFlat, lfUltraFlat}};
  auto* combo = Make<TcxComboBox>(active.Form.get());
  combo->SetParent(active.Form.get());
  combo->SetBounds(20, 20, 160, 24);
  combo->Handle();
  for (const TCase& c : cases) {
    combo->Style()->SetButtonStyle(c.Style);
    PumpQueuedMessages();
    combo->PopupControlsLookAndFeel()->RefreshFromEdit();
    EXPECT_EQ(combo->PopupControlsLookAndFeel()->Kind(), c.Kind) << static_cast<int>(c.Style);
  }
  combo->Properties()->Buttons()->Clear();
  PumpQueuedMessages();
  combo->PopupControlsLookAndFeel()->RefreshFromEdit();
  EXPECT_EQ(combo->PopupControlsLookAndFeel()->Kind(), lfStandard);

  auto* inplace = static_cast<TcxComboBox*>(TcxCustomEditClass::Of<TcxComboBox>().Create(active.Form.get(), true));
  inplace->SetParent(active.Form.get());
  inplace->Style()->LookAndFeel()->SetKind(lfUltraFlat);
  inplace->Style()->SetButtonStyle(btsFlat);
  inplace->Handle();
  inplace->PopupControlsLookAndFeel()->RefreshFromEdit();
  EXPECT_EQ(inplace->PopupControlsLookAndFeel()->Kind(), lfUltraFlat);
}


TEST(cxComboBox, TypingMovesTheCurrentItemAndTheOpenListHighlightWithoutFiltering) {
  TComboOnForm t;
  t.Press('M');
  EXPECT_EQ(t.Inner()->Text(), L"maple");
  EXPECT_EQ(t.Combo->ItemIndex(), 3);
  ASSERT_TRUE(t.WaitOpen());  // a typed character opens the list
  EXPECT_EQ(t.List()->ItemIndex(), 3);
  t.Press(VK_BACK);  // the completed tail goes
  t.Press(VK_BACK);  // and the typed letter
  EXPECT_EQ(t.Inner()->Text(), L"");
  EXPECT_EQ(t.List()->ItemIndex(), -1);
  t.Press('O');
  EXPECT_EQ(t.Inner()->Text(), L"oak");
  EXPECT_EQ(t.List()->ItemIndex(), 4);
  EXPECT_EQ(t.List()->Items()->Count(), 6);  // the list still shows every item
  t.Press(VK_RETURN);
  EXPECT_FALSE(t.Combo->DroppedDown());
  EXPECT_EQ(t.Combo->ItemIndex(), 4);
}

// The completion writes no more than the length limit allows: the matched
// item is cut there, and a character typed at the limit changes nothing.
TEST(cxComboBox, CompletionStopsAtTheLengthLimit) {
  TComboOnForm t;
  t.Combo->Properties()->Items()->Clear();
  t.Combo->Properties()->Items()->Add(L"abcdef");
  t.Combo->Properties()->SetMaxLength(3);
  t.Press('A');
  EXPECT_EQ(t.Inner()->Text(), L"abc");
  EXPECT_EQ(t.Combo->SelStart(), 1);
  EXPECT_EQ(t.Combo->SelLength(), 2);
  for (WORD key : {'B', 'C', 'D'}) t.Press(key);
  EXPECT_EQ(t.Inner()->Text(), L"abc");
  EXPECT_LE(t.Combo->SelStart() + t.Combo->SelLength(), 3);
}

// A change handler run by the search may take the items away: the combo box
// then names no item, and Enter keeps the text the search wrote.
TEST(cxComboBox, ItemsTakenAwayByAChangeHandlerDuringTheSearchLeaveNoCurrentItem) {
  struct TItemsTaker : TObject {
    TcxComboBox* Combo = nullptr;
    bool Keep = false;
    void Changed(TObject*) {
      if (std::exchange(Combo, nullptr) == nullptr) return;
      TStrings* items = Properties->Items();
      items->Clear();
      if (Keep) items->Add(L"teak");
    }
    TcxComboBoxProperties* Properties = nullptr;
  };
  for (bool keep : {false, true}) {
    TComboOnForm t;
    TItemsTaker taker;
    taker.Properties = t.Combo->Properties();
    taker.Keep = keep;
    t.Press(VK_F4);
    ASSERT_TRUE(t.WaitOpen());
    taker.Combo = t.Combo;
    t.Combo->Properties()->OnChange = TNotifyEvent::Bind<&TItemsTaker::Changed>(&taker);
    t.Press('M');
    EXPECT_EQ(t.Inner()->Text(), L"maple") << keep;
    EXPECT_EQ(t.Combo->ItemIndex(), -1) << keep;
    t.Press(VK_RETURN);
    EXPECT_EQ(t.Inner()->Text(), L"maple") << keep;
    EXPECT_EQ(t.Combo->ItemIndex(), -1) << keep;
  }
}

// The list's room is worked out from the rows' heights, then from the items'
// widths: a measure handler that takes the items away in between leaves no
// item to measure.
TEST(cxComboBox, AMeasureHandlerTakingTheItemsAwayLeavesAnEmptyList) {
  struct TItemsTaker : TObject {
    TStrings* Items = nullptr;
    void Measure(TWinControl*, int, int& AHeight) {
      AHeight = 16;
      if (TStrings* items = std::exchange(Items, nullptr)) items->Clear();
    }
  };
  TComboOnForm t;
  TItemsTaker taker;
  t.Combo->Properties()->OnMeasureItem = TMeasureItemEvent::Bind<&TItemsTaker::Measure>(&taker);
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  t.Press(VK_ESCAPE);
  auto* lookup = dynamic_cast<TcxComboBoxLookupData*>(t.Combo->LookupData());
  ASSERT_NE(lookup, nullptr);
  taker.Items = t.Combo->Properties()->Items();
  TSize size;
  EXPECT_NO_THROW(size = lookup->GetVisualAreaPreferredSize(0, 0));
  EXPECT_EQ(t.Combo->Properties()->Items()->Count(), 0);
  EXPECT_EQ(size.cx, 4);
}

TEST(cxComboBox, TextSetInCodeMovesTheCurrentItemOnlyWhileFocused) {
  TComboOnForm t;
  t.Combo->SetItemIndex(1);
  t.Combo->SetText(L"oak");
  EXPECT_EQ(t.Combo->ItemIndex(), 4);
  TcxTextEdit* other = Make<TcxTextEdit>(t.Active.Form.get());
  other->SetParent(t.Active.Form.get());
  other->SetBounds(20, 160, 80, 24);
  other->Handle();
  other->InnerEdit()->GetControl()->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return !t.Combo->Focused(); }));
  t.Combo->SetText(L"cherry");
  EXPECT_EQ(t.Combo->ItemIndex(), 4);
}

// Pressing on the drop-down button, dragging into the list and releasing
// over an item takes that item.
TEST(cxComboBox, DraggingFromTheButtonIntoTheListTakesTheItemUnderTheMouse) {
  TComboOnForm t;
  KeepsResourcesOnPurpose("the shared brush cache keeps the pressed button's colour");
  // A first click settles the form's activation, far from the button.
  cxtest::ClickAt(t.Inner()->ClientToScreen(TPoint(10, t.Inner()->Height() / 2)));
  const TRect b = t.Combo->EditViewInfo()->ButtonsInfo[0]->Bounds;
  const TPoint button = t.Combo->ClientToScreen(TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  SetCursorPos(button.X, button.Y);
  PumpQueuedMessages();
  t.SendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(t.WaitOpen());
  const TPoint item = t.ItemCentre(3);
  SetCursorPos(item.X, item.Y);
  t.SendMouse(MOUSEEVENTF_MOVE);
  ASSERT_TRUE(PumpUntil([&] { return t.List()->ItemIndex() == 3; }));
  EXPECT_TRUE(t.Combo->DroppedDown());
  t.SendMouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return !t.Combo->DroppedDown(); }));
  EXPECT_EQ(t.Inner()->Text(), L"maple");
  EXPECT_EQ(t.Log.Reasons, (std::vector<TcxEditCloseUpReason>{crEnter}));
}

TEST(cxComboBox, RevertableDoubleClickStepsToTheNextItemAndWraps) {
  TComboOnForm t;
  TComboOwner owner;
  const TPoint p = t.Inner()->ClientToScreen(TPoint(10, t.Inner()->Height() / 2));
  auto doubleClick = [&] {
    SetCursorPos(p.X, p.Y);
    PumpQueuedMessages();
    INPUT down{}, up{};
    down.type = up.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    cxtest::SendInputs({down, up, down, up});
    PumpQueuedMessages();
  };
  t.Combo->SetItemIndex(4);
  t.Combo->OnClick = TNotifyEvent::Bind<&TComboOwner::Click>(&owner);
  t.Combo->Properties()->OnValidate = TcxEditValidateEvent::Bind<&TComboOwner::Validate>(&owner);
  doubleClick();
  EXPECT_EQ(t.Combo->ItemIndex(), 4);  // not revertable
  // Releasing the button in the edit is no click of the editor.
  EXPECT_EQ(owner.Clicks, 0);
  t.Combo->Properties()->SetRevertable(true);
  doubleClick();
  EXPECT_EQ(t.Combo->ItemIndex(), 5);
  EXPECT_EQ(t.Inner()->Text(), L"walnut");
  doubleClick();
  EXPECT_EQ(t.Combo->ItemIndex(), 0);
  EXPECT_EQ(t.Inner()->Text(), L"ash");
  EXPECT_EQ(owner.Validations, 0);
  // With immediate posting the stepped value is validated and posted at once.
  t.Combo->Properties()->SetImmediatePost(true);
  doubleClick();
  EXPECT_EQ(t.Combo->ItemIndex(), 1);
  EXPECT_EQ(owner.Validations, 1);
  // A read-only editor keeps its item along with the text it shows.
  t.Combo->Properties()->SetReadOnly(true);
  doubleClick();
  EXPECT_EQ(t.Combo->ItemIndex(), 1);
  EXPECT_EQ(t.Inner()->Text(), L"beech");
}

// Measured rows keep their own heights, the popup is as tall as their sum,
// and the owner draws each row; without a measure handler the rows share
// one height.
TEST(cxComboBox, OwnerMeasuredAndDrawnListRows) {
  TComboOnForm t;
  TComboOwner owner;
  t.Combo->Properties()->OnDrawItem = TcxEditDrawItemEvent::Bind<&TComboOwner::DrawItem>(&owner);
  t.Combo->Properties()->OnMeasureItem = TMeasureItemEvent::Bind<&TComboOwner::MeasureItem>(&owner);
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  TcxCustomEditListBox* list = t.List();
  EXPECT_EQ(list->LookAndFeel()->MasterLookAndFeel(), t.Combo->PopupControlsLookAndFeel());
  EXPECT_TRUE(GetWindowLongPtrW(list->Handle(), GWL_STYLE) & LBS_OWNERDRAWVARIABLE);
  // The owner draws rows whose look may depend on their height.
  EXPECT_TRUE(GetClassLongPtrW(list->Handle(), GCL_STYLE) & CS_VREDRAW);
  int sum = 0;
  for (int i = 0; i < 6; ++i) {
    TRect r;
    SendMessageW(list->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.Height(), 14 + 4 * i) << i;
    sum += r.Height();
  }
  EXPECT_EQ(list->Height(), sum);
  t.Press(VK_DOWN);
  t.Press(VK_DOWN);
  TTestWindowPixels pixels(list->Handle());
  for (int i = 0; i < 6; ++i) {
    const TPoint c = list->ScreenToClient(t.ItemCentre(i));
    EXPECT_EQ(pixels.At(c.X, c.Y), i == 1 ? kComboSelectedColour : kComboItemColours[i]) << i;
  }
  for (const TComboOwner::TCall& call : owner.Drawn) EXPECT_EQ(call.Control, t.Combo);
  t.Press(VK_ESCAPE);

  struct TCase {
    int ItemHeight;
    int Expected;
  } cases[] = {{0, list->GetItemHeight(-1)}, {30, 30}};
  t.Combo->Properties()->OnMeasureItem = nullptr;
  for (const TCase& c : cases) {
    t.Combo->Properties()->SetItemHeight(c.ItemHeight);
    t.Press(VK_F4);
    ASSERT_TRUE(t.WaitOpen());
    list = t.List();
    const LONG_PTR style = GetWindowLongPtrW(list->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & LBS_OWNERDRAWFIXED) << c.ItemHeight;
    EXPECT_FALSE(style & LBS_OWNERDRAWVARIABLE) << c.ItemHeight;
    EXPECT_EQ(SendMessageW(list->Handle(), LB_GETITEMHEIGHT, 0, 0), c.Expected);
    EXPECT_EQ(list->Height(), 6 * c.Expected);
    t.Press(VK_ESCAPE);
  }
}

// A fixed list with a draw handler shows its current item drawn by the owner,
// in the editor's state.
TEST(cxComboBox, FixedListDrawsTheCurrentItemByItsOwner) {
  TComboOnForm t;
  TComboOwner owner;
  t.Combo->Properties()->SetDropDownListStyle(lsFixedList);
  t.Combo->Properties()->OnDrawItem = TcxEditDrawItemEvent::Bind<&TComboOwner::DrawItem>(&owner);
  t.Combo->SetItemIndex(2);
  t.Combo->Properties()->Changed();
  PumpQueuedMessages();
  auto* info = static_cast<TcxCustomComboBoxViewInfo*>(t.Combo->EditViewInfo());
  EXPECT_EQ(info->ItemIndex, 2);
  const TPoint inside(30, t.Combo->Height() / 2);
  {
    owner.Drawn.clear();
    TTestWindowPixels pixels(t.Combo->Handle());
    EXPECT_EQ(pixels.At(inside.X, inside.Y), kComboItemColours[2]);
    ASSERT_FALSE(owner.Drawn.empty());
    const TComboOwner::TCall& call = owner.Drawn.back();
    EXPECT_EQ(call.Control, t.Combo);
    EXPECT_EQ(call.Index, 2);
    EXPECT_TRUE(call.State.Contains(odComboBoxEdit));
    EXPECT_EQ(call.State.Contains(odFocused), t.Combo->Focused());
    EXPECT_EQ(call.State.Contains(odSelected), t.Combo->Focused());
  }
  // Nothing chosen: nothing for the owner to draw.
  t.Combo->SetItemIndex(-1);
  t.Combo->Properties()->Changed();
  PumpQueuedMessages();
  owner.Drawn.clear();
  TTestWindowPixels cleared(t.Combo->Handle());
  EXPECT_TRUE(owner.Drawn.empty());
  EXPECT_NE(cleared.At(inside.X, inside.Y), kComboItemColours[2]);
  // Without the handler the editor draws the text itself.
  t.Combo->SetItemIndex(2);
  t.Combo->Properties()->OnDrawItem = nullptr;
  t.Combo->Properties()->Changed();
  PumpQueuedMessages();
  TTestWindowPixels plain(t.Combo->Handle());
  EXPECT_TRUE(owner.Drawn.empty());
  EXPECT_EQ(static_cast<TcxCustomComboBoxViewInfo*>(t.Combo->EditViewInfo())->ItemIndex, -1);
  EXPECT_NE(plain.At(inside.X, inside.Y), kComboItemColours[2]);
}

// A cell painted without an editor finds the item by the value's text and
// asks the properties' handler, with no control.
TEST(cxComboBox, PaintingWithoutAnEditorAsksThePropertiesHandler) {
  TComboOwner owner;
  Owned<TcxComboBox> styleSource = MakeOwned<TcxComboBox>(nullptr);
  Owned<TcxComboBoxProperties> p = MakeOwned<TcxComboBoxProperties>(nullptr);
  for (const wchar_t* item : {L"ash", L"beech", L"cherry", L"maple", L"oak"}) p->Items()->Add(item);
  p->SetDropDownListStyle(lsFixedList);
  p->OnDrawItem = TcxEditDrawItemEvent::Bind<&TComboOwner::DrawItem>(&owner);
  TObjectPtr<TcxCustomEditViewData> data(p->CreateViewData(styleSource->Style(), true));
  TObjectPtr<TcxCustomEditViewInfo> info(p->GetViewInfoClass().Create());
  auto* comboInfo = dynamic_cast<TcxCustomComboBoxViewInfo*>(info.get());
  ASSERT_NE(comboInfo, nullptr);
  data->Calculate(TRect(0, 0, 120, 20), TPoint(-1, -1), cxmbNone, TShiftState(), info.get(), false);
  data->EditValueToDrawValue(nullptr, Variant(String(L"oak")), info.get());
  EXPECT_EQ(comboInfo->ItemIndex, 4);
  EXPECT_TRUE(comboInfo->IsOwnerDrawing);
  TComboDib dib(120, 20);
  Owned<TCanvas> platformCanvas = MakeOwned<TCanvas>();
  platformCanvas->SetHandle(dib.DC());
  {
    TcxCanvas canvas(platformCanvas.get());
    info->Paint(&canvas);
  }
  platformCanvas->SetHandle(nullptr);
  ASSERT_EQ(owner.Drawn.size(), 1u);
  EXPECT_EQ(owner.Drawn[0].Control, nullptr);
  EXPECT_EQ(owner.Drawn[0].Index, 4);
  EXPECT_EQ(dib.At(40, 10), kComboItemColours[4]);
  // A value that is no item, or a list the user may type into, is drawn as text.
  data->EditValueToDrawValue(nullptr, Variant(String(L"teak")), info.get());
  EXPECT_FALSE(comboInfo->IsOwnerDrawing);
  p->SetDropDownListStyle(lsEditFixedList);
  data->EditValueToDrawValue(nullptr, Variant(String(L"oak")), info.get());
  EXPECT_EQ(comboInfo->ItemIndex, -1);
}

// In place, the text of the record the editor comes to finds its item.
TEST(cxComboBox, InPlaceActivationFindsTheItemOfTheText) {
  cxtest::TActiveForm active;
  auto* combo = static_cast<TcxComboBox*>(TcxCustomEditClass::Of<TcxComboBox>().Create(active.Form.get(), true));
  combo->SetParent(active.Form.get());
  combo->SetBounds(20, 20, 160, 24);
  for (const wchar_t* item : {L"ash", L"beech", L"oak"}) combo->Properties()->Items()->Add(item);
  combo->Handle();
  PumpQueuedMessages();
  combo->SetEditValue(Variant(String(L"oak")));
  TcxCustomEditData* data = nullptr;
  combo->Activate(data);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_TRUE(combo->Deactivate());
  TObject::Free(data);
}

namespace {

// Records the regions the list is asked to repaint its frame in.
struct TComboFrameSpy : TObject {
  TWndMethod Next;
  std::vector<TRect> Regions;
  void Handle(TMessage& Message) {
    if (Message.Msg == WM_NCPAINT && Message.WParam > 1) {
      RECT box{};
      GetRgnBox(reinterpret_cast<HRGN>(Message.WParam), &box);
      Regions.push_back(TRect(box.left, box.top, box.right, box.bottom));
    }
    Next(Message);
  }
};

}  // namespace

// A resize of the open list with both scroll bars repaints the corner
// between them, which the bars leave to the frame.
TEST(cxComboBox, ResizingTheOpenListRepaintsTheCornerBetweenItsBars) {
  TComboOnForm t;
  t.Combo->Properties()->Items()->Clear();
  for (int i = 0; i < 20; ++i)
    t.Combo->Properties()->Items()->Add(i == 3 ? String(L"a much longer wood name than fits") : String(L"elm"));
  t.Combo->Properties()->SetDropDownAutoWidth(false);
  t.Combo->Properties()->SetDropDownWidth(70);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(t.WaitOpen());
  TcxCustomEditListBox* list = t.List();
  const LONG_PTR bars = WS_HSCROLL | WS_VSCROLL;
  ASSERT_EQ(GetWindowLongPtrW(list->Handle(), GWL_STYLE) & bars, bars);
  TComboFrameSpy spy;
  spy.Next = list->WindowProc;
  TScopedHook<TWndMethod> hook(list->WindowProc, TWndMethod::Bind<&TComboFrameSpy::Handle>(&spy));
  list->SetBounds(list->Left(), list->Top(), list->Width() - 6, list->Height() - 4);
  RECT client{};
  GetClientRect(list->Handle(), &client);
  POINT corner{client.right, client.bottom};
  ClientToScreen(list->Handle(), &corner);
  const TRect expected(corner.x, corner.y, corner.x + GetSystemMetrics(SM_CXVSCROLL),
                       corner.y + GetSystemMetrics(SM_CYHSCROLL));
  EXPECT_NE(std::find(spy.Regions.begin(), spy.Regions.end(), expected), spy.Regions.end());
  t.Combo->SetDroppedDown(false);
}

// A filter row's combo box takes the column's items but none of its list
// behaviour.
TEST(cxComboBox, FilterRowsTakeTheItemsWithThePlainListBehaviour) {
  Owned<TcxComboBoxProperties> column = MakeOwned<TcxComboBoxProperties>(nullptr);
  for (const wchar_t* item : {L"ash", L"oak"}) column->Items()->Add(item);
  column->SetDropDownRows(3);
  column->SetDropDownListStyle(lsFixedList);
  column->SetImmediateDropDown(true);
  column->SetPopupAlignment(taRightJustify);
  column->SetRevertable(true);
  Owned<TBitmap> glyph = MakeOwned<TBitmap>();
  glyph->SetWidth(8);
  glyph->SetHeight(8);
  column->SetButtonGlyph(glyph.get());
  Owned<TcxComboBoxProperties> filter = MakeOwned<TcxComboBoxProperties>(nullptr);
  TcxCustomFilterEditHelperClass helper = cxFilterEditsControllerInstance()->FindHelper(TcxComboBoxProperties::StaticClass());
  ASSERT_EQ(helper, TcxFilterComboBoxHelper::Instance());
  helper->InitializeProperties(filter.get(), column.get(), true);
  EXPECT_EQ(filter->Items()->Count(), 2);
  EXPECT_EQ(filter->DropDownRows(), 8);
  EXPECT_EQ(filter->DropDownListStyle(), lsEditList);
  EXPECT_FALSE(filter->ImmediateDropDown());
  EXPECT_EQ(filter->PopupAlignment(), taLeftJustify);
  EXPECT_FALSE(filter->Revertable());
  ASSERT_GT(filter->Buttons()->Count(), 0);
  EXPECT_EQ(filter->Buttons()->Items(0)->Kind(), bkDown);
}

// The list opening under a resting mouse keeps its highlight until the
// mouse moves on.
TEST(cxComboBox, ListOpeningUnderTheMouseIgnoresTheFirstMove) {
  TComboOnForm t;
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  const TPoint second = t.ItemCentre(2);
  const TPoint fourth = t.ItemCentre(4);
  t.Press(VK_F4);
  ASSERT_FALSE(t.Combo->DroppedDown());
  SetCursorPos(second.X, second.Y);
  PumpQueuedMessages();
  t.Press(VK_F4);
  ASSERT_TRUE(t.WaitOpen());
  t.SendMouse(MOUSEEVENTF_MOVE);
  EXPECT_EQ(t.List()->ItemIndex(), -1);
  SetCursorPos(fourth.X, fourth.Y);
  t.SendMouse(MOUSEEVENTF_MOVE);
  EXPECT_TRUE(PumpUntil([&] { return t.List()->ItemIndex() == 4; }));
  t.Press(VK_ESCAPE);
}

// The chosen item is stored with the editor and comes back after its items.
TEST(cxComboBox, StoredItemIndexComesBackAfterTheItems) {
  TComboOnForm t;
  t.Combo->SetName(L"Wood");
  t.Combo->SetItemIndex(2);
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), t.Active.Form.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string written(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  EXPECT_NE(written.find("ItemIndex = 2"), std::string::npos) << written;

  binary->SetPosition(0);
  Owned<TForm> other(Make<TForm>(nullptr, 0));
  ReadComponentFromStream(binary.get(), other.get());
  auto* read = dynamic_cast<TcxComboBox*>(other->FindComponent(L"Wood"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Properties()->Items()->Count(), 6);
  EXPECT_EQ(read->ItemIndex(), 2);
  EXPECT_EQ(read->Text(), L"cherry");
}

TEST(cxComboBox, AComboBoxWithoutItemsDoesNotOpen) {
  TComboOnForm t;
  t.Combo->Properties()->Items()->Clear();
  t.Press(VK_F4);
  EXPECT_FALSE(t.Combo->DroppedDown());
  t.Combo->Properties()->Items()->Add(L"teak");
  t.Press(VK_F4);
  EXPECT_TRUE(t.WaitOpen());
  t.Press(VK_ESCAPE);
}

// Only a list the user types freely into is spell checked.
TEST(cxComboBox, OnlyTheFreelyTypedListIsSpellChecked) {
  Owned<TcxComboBox> combo = MakeOwned<TcxComboBox>(nullptr);
  for (TcxEditDropDownListStyle style : {lsEditFixedList, lsEditList, lsFixedList}) {
    combo->Properties()->SetDropDownListStyle(style);
    EXPECT_EQ(combo->SupportsSpelling(), style == lsEditList) << static_cast<int>(style);
  }
}

namespace {
BOOL CALLBACK CountShownSizeFrames(HWND AWnd, LPARAM ACount) {
  wchar_t name[64] = {};
  GetClassNameW(AWnd, name, 64);
  if (IsWindowVisible(AWnd) && std::wstring(name) == L"TcxSizeFrame") ++*reinterpret_cast<int*>(ACount);
  return TRUE;
}
int ShownSizeFrames() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountShownSizeFrames, reinterpret_cast<LPARAM>(&count));
  return count;
}
}  // namespace

// A press on the list's size grip or close button, then a modal form shown or
// another window taking the mouse before the release: the sizing ends with no
// size frame left on the screen and the popup's size kept, the close button
// comes up, and the popup answers the mouse as before.
TEST(cxComboBox, APressOnTheGripOrCloseButtonEndsWhenTheMouseIsTakenAway) {
  enum TPart { Grip, CloseButton };
  enum TTaking { CancelMode, OtherWindow };
  for (TPart part : {Grip, CloseButton})
    for (TTaking taking : {CancelMode, OtherWindow}) {
      SCOPED_TRACE(std::string(part == Grip ? "grip" : "close button") +
                   (taking == CancelMode ? ", cancelled mode" : ", another window takes the mouse"));
      TComboOnForm t;
      for (int i = 0; i < 14; ++i) t.Combo->Properties()->Items()->Add(L"more " + std::to_wstring(i));
      t.Combo->Properties()->SetDropDownSizeable(true);
      t.Combo->Style()->SetPopupCloseButton(true);
      t.Press(VK_F4);
      ASSERT_TRUE(t.WaitOpen());
      TcxCustomEditPopupWindow* popup = t.Combo->PopupWindow();
      const TRect bounds = popup->BoundsRect();
      const TRect r = part == Grip ? popup->ViewInfo()->SizeGripSizingRect : popup->ViewInfo()->CloseButtonRect;
      ASSERT_FALSE(r.IsEmpty());
      const TPoint at = popup->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
      ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(at), RealMouseButtonInput(MOUSEEVENTF_LEFTDOWN)}));
      ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(TPoint(at.X + 6, at.Y + 9))}));
      ASSERT_EQ(ShownSizeFrames(), part == Grip ? 1 : 0);
      ASSERT_EQ(GetCapture(), popup->Handle());
      Owned<TForm> taker;
      if (taking == CancelMode) {
        SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0);
      } else {
        taker.reset(Make<TForm>(nullptr, 0));
        SetCapture(taker->Handle());
      }
      PumpQueuedMessages();
      EXPECT_EQ(ShownSizeFrames(), 0);
      EXPECT_NE(popup->ViewInfo()->CloseButtonState, cxbsPressed);
      ReleaseCapture();
      ASSERT_TRUE(SendRealMouse({RealMouseButtonInput(MOUSEEVENTF_LEFTUP)}));
      ASSERT_TRUE(t.Combo->DroppedDown());
      EXPECT_EQ(popup->BoundsRect(), bounds);
      // The mouse over the popup again, no button held: nothing is sized.
      const TPoint inside = popup->ClientToScreen(TPoint(popup->Width() / 2, popup->Height() - 2));
      ASSERT_TRUE(SendRealMouse({RealMouseMoveInput(inside), RealMouseMoveInput(TPoint(inside.X + 20, inside.Y + 30))}));
      EXPECT_EQ(popup->BoundsRect(), bounds);
      t.Combo->SetDroppedDown(false);
    }
}
