#include "editors/core/cxDropDownEditComboBox.h"

#include "editors/core/cxEditButtons.h"
#include "platform/gui/Forms.h"
#include "tests/foundation/cxContainerTestSupport.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Records the keys the combo box passes on and the reasons of its closings.
struct TComboLog : TObject {
  std::vector<Word> Keys;
  std::vector<TcxEditCloseUpReason> Reasons;
  void AfterKeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
  void ClosePopup(TObject*, TcxEditCloseUpReason AReason) { Reasons.push_back(AReason); }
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
  // Auto width never makes the popup narrower than its editor.
  t.Combo->SetDroppedDown(false);
  t.Combo->SetWidth(400);
  t.Combo->SetDroppedDown(true);
  ASSERT_TRUE(t.WaitOpen());
  EXPECT_EQ(t.Combo->PopupWindow()->Width(), 400);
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

