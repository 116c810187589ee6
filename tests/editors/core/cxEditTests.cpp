#include "platform/WinApi.h"
#include "editors/core/cxEdit.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxFilterEditsController.h"
#include "editors/core/cxTextEdit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/MessagePump.h"
#include "tests/support/MouseInput.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// An editor kind that keeps its text itself, as an inner edit would: typed
// characters go to the text as a user action, the value is the text.
class TTextProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TTextProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  bool UsesDisplayValue() override { return true; }
  bool CanCompareEditValue() override { return true; }
  bool IsResetEditClass() override { return true; }
  TcxCustomEditClass GetContainerClass() const override;
};

class TTextEdit : public TcxCustomEdit {
  DECLARE_CLASS(TTextEdit, TcxCustomEdit)
  using TcxCustomEdit::TcxCustomEdit;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TTextProperties>();
  }
  String Text;

 protected:
  bool IsEditingChar(Char C) override { return C >= 32; }
  void ProcessKeyPress(Char& Key) override {
    if (!CheckKeyPress(Key) || Key < 32) return;
    Text += Key;
    SetModifiedAfterEnter(true);
    HandleContentChange();
  }
  String GetInnerEditText() override { return Text; }
  void SetInnerEditValue(const Variant& V) override { Text = VarToStr(V); }
  void UpdateTextFromEditValue() override { Text = VarToStr(EditValue()); }
  void ApplyDisplayValue(const Variant& V) override { SetInternalEditValue(V); }
  Variant GetValueFromEditingText() override { return Variant(Text); }
};

TcxCustomEditClass TTextProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TTextEdit>(); }

struct TEvents : TObject {
  int Changes = 0;
  int ValueChanges = 0;
  int Clicks = 0;
  int Posts = 0;
  bool RejectNext = false;
  String ErrorText = L"bad value";
  void Change(TObject*) { ++Changes; }
  void ValueChange(TObject*) { ++ValueChanges; }
  void ButtonClick(TObject*, int) { ++Clicks; }
  void Post(TObject*) { ++Posts; }
  // Rejects texts that begin with "x".
  void Validate(TObject*, Variant& DisplayValue, String& ErrorText, bool& Error) {
    if (VarToStr(DisplayValue).rfind(L"x", 0) == 0) {
      Error = true;
      ErrorText = this->ErrorText;
    }
  }
};

// A form with the editor under test and a button to take the focus away.
struct TEditForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TTextEdit* Edit;
  TButton* Other;
  TEvents Events;

  // In place (the editor a host such as a toolbar's edit item shows), the
  // editor wants arrows and Tab itself; standalone, the form takes them as
  // dialog keys before it.
  explicit TEditForm(bool AInplace = false) {
    Form->SetBounds(40, 40, 300, 200);
    Edit = static_cast<TTextEdit*>(TcxCustomEditClass::Of<TTextEdit>().Create(Form.get(), AInplace));
    Edit->SetParent(Form.get());
    Edit->SetBounds(10, 10, 120, 24);
    Other = Make<TButton>(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 50, 80, 24);
    TcxCustomEditProperties* p = Edit->Properties();
    p->OnChange = TNotifyEvent::Bind<&TEvents::Change>(&Events);
    p->OnEditValueChanged = TNotifyEvent::Bind<&TEvents::ValueChange>(&Events);
    p->OnValidate = TcxEditValidateEvent::Bind<&TEvents::Validate>(&Events);
    p->OnButtonClick = TcxEditButtonClickEvent::Bind<&TEvents::ButtonClick>(&Events);
    Form->Show();
    SetForegroundWindow(Form->Handle());
    SetActiveWindow(Form->Handle());
    PumpMessagesUntil([this] { return GetActiveWindow() == Form->WindowHandle(); });
    // Showing the form focuses its first control: every case starts elsewhere.
    FocusOther();
  }

  // Keys and characters from the keyboard, to the focused window through
  // the application's loop, which offers each key to the form first.
  void Key(WORD AKey, bool ACtrl = false) {
    std::vector<std::pair<WORD, bool>> keys{{AKey, false}, {AKey, true}};
    if (ACtrl) {
      keys.insert(keys.begin(), {WORD(VK_CONTROL), false});
      keys.push_back({WORD(VK_CONTROL), true});
    }
    ASSERT_TRUE(PressKeys(keys, false, &EditFormLoopStep));
  }
  void Type(const wchar_t* AText) {
    TKeyInputMarker marker;
    std::vector<INPUT> inputs = UnicodeTextInputs(AText);
    const std::vector<INPUT> end = KeyInputs({{WORD(VK_F13), false}, {WORD(VK_F13), true}});
    inputs.insert(inputs.end(), end.begin(), end.end());
    ASSERT_EQ(SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    ASSERT_TRUE(WaitUntil([&] { return marker.Seen() >= 2; }, &EditFormLoopStep));
  }
  static void EditFormLoopStep() {
    Application->ProcessMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  void FocusEdit() {
    Edit->SetFocus();
    PumpMessagesUntil([this] { return GetFocus() == Edit->Handle(); });
  }
  void FocusOther() {
    Other->SetFocus();
    PumpMessagesUntil([this] { return GetFocus() == Other->Handle(); });
  }
};

// A kind that draws natively in the Office 2003 look too (as a group box
// does): its view data says so.
class TOffice11NativeViewData : public TcxCustomEditViewData {
  DECLARE_CLASS(TOffice11NativeViewData, TcxCustomEditViewData)
  using TcxCustomEditViewData::TcxCustomEditViewData;
  void InitializeFromProperties() override {
    inherited::InitializeFromProperties();
    NativeStyle = NativeStyle || Style->LookAndFeel()->Kind() == lfOffice11;
  }
};

class TOffice11NativeProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TOffice11NativeProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  TcxCustomEditViewDataClass GetViewDataClass() const override {
    return TcxCustomEditViewDataClass::Of<TOffice11NativeViewData>();
  }
};

class TOffice11NativeEdit : public TcxCustomEdit {
  DECLARE_CLASS(TOffice11NativeEdit, TcxCustomEdit)
  using TcxCustomEdit::TcxCustomEdit;
  using TcxCustomEdit::IsNativeStyleActive;
  TcxCustomEditPropertiesClass GetPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TOffice11NativeProperties>();
  }
};

// A form whose stored definition names its handler of a style controller's change.
class TStyleControllerRoot : public TForm {
  DECLARE_CLASS(TStyleControllerRoot, TForm)
  explicit TStyleControllerRoot(TComponent* AOwner) : TForm(AOwner, 0) {}
  int Changes = 0;
  void StylesChanged(TObject*) { ++Changes; }
};

// A handler (an OnResize, an OnExit) that frees what it was given.
struct TFreer : TObject {
  TObject* Victim = nullptr;
  int Calls = 0;
  void Notify(TObject*) {
    ++Calls;
    TObject::Free(std::exchange(Victim, nullptr));
  }
};

}  // namespace

IMPLEMENT_CLASS(TOffice11NativeViewData, TcxCustomEditViewData, nullptr)
IMPLEMENT_CLASS(TOffice11NativeProperties, TcxCustomEditProperties,
                (ConstructWith<TOffice11NativeProperties, TPersistent>))
IMPLEMENT_CLASS(TOffice11NativeEdit, TcxCustomEdit, (ConstructWith<TOffice11NativeEdit, TComponent>))
BEGIN_CLASS(TStyleControllerRoot, TForm, (ConstructWith<TStyleControllerRoot, TComponent>))
  b.Method<&TStyleControllerRoot::StylesChanged>(L"StylesChanged");
END_CLASS

BEGIN_CLASS(TTextProperties, TcxCustomEditProperties, (ConstructWith<TTextProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues", L"ReadOnly", L"MaxValue"});
END_CLASS
BEGIN_CLASS(TTextEdit, TcxCustomEdit, (ConstructWith<TTextEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.Publish({L"EditValue", L"Properties", L"Style", L"StyleHot"});
END_CLASS

// Sequences of real focus moves and keyboard input; after each, the events
// that fired, the value and the state flags.
TEST(cxCustomEdit, StateMachineSequences) {
  struct TCase {
    const char* Name;
    void (*Setup)(TEditForm&);
    void (*Steps)(TEditForm&);
    int Changes, ValueChanges;
    const wchar_t* Value;
    bool Modified, ModifiedAfterEnter;
  } cases[] = {
      {"typing marks modified; leaving validates, takes the text and keeps the editor modified", nullptr,
       [](TEditForm& f) {
         f.FocusEdit();
         f.Type(L"ab");
         f.FocusOther();
       },
       3, 1, L"ab", true, false},
      {"Esc reverts to the value at focus enter (no value change) and swallows the Esc character",
       [](TEditForm& f) { f.Edit->SetEditValue(Variant(String(L"old"))); },
       [](TEditForm& f) {
         f.FocusEdit();
         f.Type(L"zz");
         f.Key(VK_ESCAPE);
         f.FocusOther();
       },
       2, 0, L"old", true, false},
      {"Enter validates and posts when asked to; the held-back events fire once",
       [](TEditForm& f) { f.Edit->Properties()->SetValidateOnEnter(true); },
       [](TEditForm& f) {
         f.FocusEdit();
         f.Type(L"q");
         f.Key(VK_RETURN);
       },
       2, 1, L"q", true, true},
      {"the clear key clears, fires once and marks validated",
       [](TEditForm& f) {
         f.Edit->SetEditValue(Variant(String(L"v")));
         f.Edit->Properties()->SetClearKey(VK_DELETE);
       },
       [](TEditForm& f) {
         f.FocusEdit();
         f.Key(VK_DELETE);
       },
       1, 1, L"", true, true},
      {"a value set from code clears the modified flags", nullptr,
       [](TEditForm& f) {
         f.FocusEdit();
         f.Type(L"a");
         f.Edit->SetEditValue(Variant(String(L"code")));
       },
       2, 1, L"code", false, false},
      {"the same value twice fires once", nullptr,
       [](TEditForm& f) {
         f.Edit->SetEditValue(Variant(String(L"same")));
         f.Edit->SetEditValue(Variant(String(L"same")));
       },
       1, 1, L"same", false, false},
      {"a Boolean and a number are different values, whatever their text", nullptr,
       [](TEditForm& f) {
         f.Edit->SetEditValue(Variant(true));
         f.Edit->SetEditValue(Variant(5));
         f.Edit->SetEditValue(Variant(5));
       },
       2, 2, L"5", false, false},
      {"a read-only editor refuses typed characters",
       [](TEditForm& f) { f.Edit->Properties()->SetReadOnly(true); },
       [](TEditForm& f) {
         f.FocusEdit();
         f.Type(L"no");
         f.FocusOther();
       },
       0, 0, L"", false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    if (c.Setup) c.Setup(f);
    f.Events.Changes = f.Events.ValueChanges = 0;
    c.Steps(f);
    EXPECT_EQ(f.Events.Changes, c.Changes);
    EXPECT_EQ(f.Events.ValueChanges, c.ValueChanges);
    EXPECT_EQ(VarToStr(f.Edit->EditValue()), c.Value);
    EXPECT_EQ(f.Edit->EditModified(), c.Modified);
    EXPECT_EQ(f.Edit->ModifiedAfterEnter(), c.ModifiedAfterEnter);
  }
}

TEST(cxCustomEdit, HeldBackEventsFireOnceOnTheLastUnlock) {
  TEditForm f;
  f.Edit->LockChangeEvents(true);
  f.Edit->LockChangeEvents(true);
  for (int i = 0; i < 5; ++i) f.Edit->SetEditValue(Variant(i));
  EXPECT_EQ(f.Events.ValueChanges, 0);
  f.Edit->LockChangeEvents(false);
  EXPECT_EQ(f.Events.ValueChanges, 0);
  f.Edit->LockChangeEvents(false);
  EXPECT_EQ(f.Events.Changes, 1);
  EXPECT_EQ(f.Events.ValueChanges, 1);
  // Unlocking without invoking drops them; an exception in the locked
  // section still lets them fire at the unlock.
  f.Edit->LockChangeEvents(true);
  f.Edit->SetEditValue(Variant(42));
  f.Edit->LockChangeEvents(false, false);
  EXPECT_EQ(f.Events.ValueChanges, 1);
  try {
    f.Edit->LockChangeEvents(true);
    struct TUnlock {
      TcxCustomEdit* Edit;
      ~TUnlock() { Edit->LockChangeEvents(false); }
    } unlock{f.Edit};
    f.Edit->SetEditValue(Variant(43));
    throw Exception(L"stop");
  } catch (Exception&) {
  }
  EXPECT_EQ(f.Events.ValueChanges, 2);
  // Assignments are ignored while value changing is locked.
  f.Edit->LockEditValueChanging(true);
  f.Edit->SetEditValue(Variant(44));
  f.Edit->LockEditValueChanging(false);
  EXPECT_EQ(f.Edit->EditValue().AsInteger(), 43);
}

TEST(cxCustomEdit, AFailedValidationKeepsTheFocusAndTheText) {
  TEditForm f;
  f.FocusEdit();
  f.Type(L"x1");
  EXPECT_FALSE(f.Edit->ValidateEdit(false));
  EXPECT_EQ(f.Edit->Text, L"x1");
  EXPECT_THROW(f.Edit->ValidateEdit(true), EcxEditValidationError);
  EXPECT_TRUE(f.Edit->ModifiedAfterEnter());
  // An empty message aborts silently.
  f.Events.ErrorText = String();
  EXPECT_THROW(f.Edit->ValidateEdit(true), EAbort);
  // Not modified after enter: valid without asking the handler.
  f.Edit->SetModifiedAfterEnter(false);
  EXPECT_TRUE(f.Edit->ValidateEdit(true));
}

TEST(cxCustomEdit, ClickKeyClicksTheDefaultButtonOnly) {
  TEditForm f;
  f.FocusEdit();
  f.Key(VK_RETURN, true);
  EXPECT_EQ(f.Events.Clicks, 0);
  TcxEditButton* button = f.Edit->Properties()->Buttons()->Add();
  button->SetDefault(true);
  f.Key(VK_RETURN, true);
  EXPECT_EQ(f.Events.Clicks, 1);
  // A disabled button runs nothing, whichever key asks for it.
  button->SetEnabled(false);
  f.Key(VK_RETURN, true);
  EXPECT_EQ(f.Events.Clicks, 1);
}

TEST(cxCustomEdit, TabMovesTheFocusUnlessTheAfterKeyDownHandlerKeepsIt) {
  struct TKeep : TObject {
    bool Keep = false;
    void AfterKeyDown(TObject*, Word& Key, TShiftState) {
      if (Keep) Key = 0;
    }
  } keep;
  TEditForm f(true);
  f.Edit->OnAfterKeyDown = TKeyEvent::Bind<&TKeep::AfterKeyDown>(&keep);
  f.FocusEdit();
  keep.Keep = true;
  f.Key(VK_TAB);
  EXPECT_EQ(GetFocus(), f.Edit->Handle());
  keep.Keep = false;
  f.Key(VK_TAB);
  PumpMessagesUntil([&] { return GetFocus() == f.Other->Handle(); });
  EXPECT_EQ(GetFocus(), f.Other->Handle());
}

TEST(cxCustomEdit, AFailedPostInPlaceIsReported) {
  struct TFailingPost : TObject {
    void Post(TObject*) { throw Exception(L"the host refused"); }
  } failing;
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxCustomEdit* edit = TcxCustomEditClass::Of<TTextEdit>().Create(form.get(), true);
  edit->OnPostEditValue = TNotifyEvent::Bind<&TFailingPost::Post>(&failing);
  EXPECT_THROW(edit->CommitEditValue(false), Exception);
  EXPECT_FALSE(edit->IsPosting());
}

TEST(cxCustomEdit, RepositoryItemsReplaceAndReturnTheOwnProperties) {
  struct TOtherProperties : TcxCustomEditProperties {
    using TcxCustomEditProperties::TcxCustomEditProperties;
  };
  TEditForm f;
  TcxEditRepository* repository = Make<TcxEditRepository>(f.Form.get());
  struct TTextItem : TcxEditRepositoryItem {
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    TcxCustomEditPropertiesClass GetEditPropertiesClass() const override {
      return TcxCustomEditPropertiesClass::Of<TTextProperties>();
    }
  };
  auto* item = static_cast<TcxEditRepositoryItem*>(Make<TTextItem>(f.Form.get()));
  item->SetRepository(repository);
  f.Edit->SetRepositoryItem(item);
  EXPECT_EQ(f.Edit->ActiveProperties(), item->Properties());
  EXPECT_EQ(f.Edit->Properties()->IDefaultValuesProvider(), nullptr);
  EXPECT_EQ(item->Properties()->IDefaultValuesProvider(), f.Edit->DataBinding()->IDefaultValuesProvider());
  f.Edit->SetRepositoryItem(nullptr);
  EXPECT_EQ(f.Edit->ActiveProperties(), f.Edit->Properties());
  EXPECT_EQ(f.Edit->Properties()->IDefaultValuesProvider(), f.Edit->DataBinding()->IDefaultValuesProvider());
  // An item of an unrelated kind is refused and changes nothing.
  struct TBaseItem : TcxEditRepositoryItem {
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
  };
  auto* other = static_cast<TcxEditRepositoryItem*>(Make<TBaseItem>(f.Form.get()));
  EXPECT_THROW(f.Edit->SetRepositoryItem(other), EcxEditError);
  EXPECT_EQ(f.Edit->RepositoryItem(), nullptr);
  // Freeing the item clears the editor's reference.
  f.Edit->SetRepositoryItem(item);
  TObject::Free(item);
  EXPECT_EQ(f.Edit->RepositoryItem(), nullptr);
  EXPECT_EQ(f.Edit->ActiveProperties(), f.Edit->Properties());
  // So does taking an item away from the owner the editor shares with it.
  auto* moved = static_cast<TcxEditRepositoryItem*>(Make<TTextItem>(f.Form.get()));
  f.Edit->SetRepositoryItem(moved);
  f.Form->RemoveComponent(moved);
  EXPECT_EQ(f.Edit->RepositoryItem(), nullptr);
  EXPECT_EQ(f.Edit->ActiveProperties(), f.Edit->Properties());
  EXPECT_EQ(f.Edit->Properties()->IDefaultValuesProvider(), f.Edit->DataBinding()->IDefaultValuesProvider());
  TObject::Free(moved);
}

// The text is drawn in the font of the style the editor's state picks, so a
// focused editor shows the focused style's text colour and weight.
TEST(cxCustomEdit, TheViewUsesTheFontOfTheCurrentStatesStyle) {
  TEditForm f;
  f.Edit->StyleFocused()->SetTextStyle(TFontStyles{fsBold});
  f.Edit->StyleFocused()->SetTextColor(clRed);
  f.Edit->Style()->SetTextColor(clBlue);
  struct Case {
    const char* State;
    bool Focused;
    TColor Color;
    bool Bold;
  } const cases[] = {{"normal", false, clBlue, false}, {"focused", true, clRed, true}, {"normal again", false, clBlue, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.State);
    if (c.Focused)
      f.FocusEdit();
    else
      f.FocusOther();
    f.Edit->ShortRefreshContainer(false);
    TFont* font = f.Edit->EditViewInfo()->Font;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Color(), c.Color);
    EXPECT_EQ(font->Style().Contains(fsBold), c.Bold);
  }
}

TEST(cxInplaceEditList, OneEditorPerPropertiesUntilDisconnected) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxInplaceEditList* list = Make<TcxInplaceEditList>(form.get());
  TcxCustomEditProperties* a = Make<TTextProperties>(nullptr);
  TcxCustomEditProperties* b = Make<TTextProperties>(nullptr);
  TcxCustomEdit* editA = list->GetEdit(a);
  EXPECT_TRUE(editA->IsInplace());
  EXPECT_FALSE(editA->Visible());
  a->SetBeepOnError(true);
  EXPECT_EQ(list->GetEdit(a), editA);
  EXPECT_TRUE(editA->Properties()->BeepOnError());
  TcxCustomEdit* editB = list->GetEdit(b);
  EXPECT_NE(editB, editA);
  // A freed properties object leaves its editor free for the next one.
  TObject::Free(a);
  TcxCustomEditProperties* c = Make<TTextProperties>(nullptr);
  EXPECT_EQ(list->GetEdit(c), editA);
  EXPECT_EQ(list->Count(), 2);
  TObject::Free(list);
  TObject::Free(b);
  TObject::Free(c);
}

// No properties object names no entry: the editors handed out by class (kept for a filter
// row) have none either, and must neither be found, claimed nor freed for it.
TEST(cxInplaceEditList, NoPropertiesObjectNamesNoEditor) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  Owned<TcxInplaceEditList> list{Make<TcxInplaceEditList>(form.get())};
  TcxCustomEdit* byClass = list->GetEdit(TcxCustomEditPropertiesClass::Of<TTextProperties>());
  TObjectWatch alive(byClass);
  EXPECT_EQ(list->FindEdit(static_cast<TcxCustomEditProperties*>(nullptr)), nullptr);
  EXPECT_THROW(list->GetEdit(static_cast<TcxCustomEditProperties*>(nullptr)), EInvalidOperation);
  list->RemoveItem(static_cast<TcxCustomEditProperties*>(nullptr));
  EXPECT_TRUE(alive.Alive());
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetEdit(TcxCustomEditPropertiesClass::Of<TTextProperties>()), byClass);
}

// A host's cell look (view parameters) gives the style its colour, font and
// text colour at once, with one change.
TEST(cxEditStyles, InitTakesTheLookOfViewParameters) {
  struct TCounter : TObject {
    int Changes = 0;
    void Changed(TObject*) { ++Changes; }
  } counter;
  Owned<TcxEditStyle> style{Make<TcxEditStyle>(nullptr, csNormal, nullptr, false)};
  style->OnChanged = TNotifyEvent::Bind<&TCounter::Changed>(&counter);
  Owned<TFont> font{Make<TFont>()};
  font->SetName(L"Tahoma");
  font->SetSize(15);
  TcxViewParams params;
  params.Color = clAqua;
  params.Font = font.get();
  params.TextColor = clMaroon;
  style->Init(params);
  EXPECT_EQ(style->Color(), clAqua);
  EXPECT_EQ(style->TextColor(), clMaroon);
  EXPECT_EQ(style->Font()->Size(), 15);
  EXPECT_EQ(style->Font()->Name(), L"Tahoma");
  EXPECT_EQ(counter.Changes, 1);
}

TEST(cxEditStyles, ValuesResolveThroughTheControllerAndTheBaseStyle) {
  TEditForm f;
  TcxCustomEditStyle* normal = f.Edit->Style();
  auto* hot = static_cast<TcxCustomEditStyle*>(f.Edit->StyleHot());
  EXPECT_EQ(normal->GradientDirection(), egdDown);
  EXPECT_EQ(normal->ButtonStyle(), btsDefault);
  // ButtonTransparency set on the hot style goes to the base style.
  hot->SetButtonTransparency(ebtHideInactive);
  EXPECT_EQ(normal->ButtonTransparency(), ebtHideInactive);
  EXPECT_EQ(hot->ButtonTransparency(), ebtHideInactive);
  // ButtonStyle set on the hot style stays there.
  hot->SetButtonStyle(btsFlat);
  EXPECT_EQ(hot->ButtonStyle(), btsFlat);
  EXPECT_EQ(normal->ButtonStyle(), btsDefault);
  // The default controller's assigned value reaches every standalone editor.
  cxDefaultEditStyleController()->Style()->SetButtonStyle(bts3D);
  EXPECT_EQ(normal->ButtonStyle(), bts3D);
  EXPECT_TRUE(normal->IsValueAssigned(svButtonStyle));
  // An in-place editor's style never falls back to it.
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxCustomEdit* inplace = TcxCustomEditClass::Of<TTextEdit>().Create(form.get(), true);
  EXPECT_EQ(inplace->Style()->ButtonStyle(), btsDefault);
  cxDefaultEditStyleController()->Style()->RestoreDefaults();
}

// Real presses and releases on the editor's window: a click on a button
// fires it; a press dragged off the button before the release does not.
TEST(cxCustomEdit, ButtonClicksComeFromPressAndReleaseOverTheButton) {
  TEditForm f;
  TcxEditButton* button = f.Edit->Properties()->Buttons()->Add();
  button->SetKind(bkEllipsis);
  button->SetWidth(20);
  // The bare kind measures no content: automatic sizing would leave it a frame.
  f.Edit->SetAutoSize(false);
  f.Edit->SetBounds(10, 10, 120, 24);
  PumpQueuedMessages();
  TcxCustomEditViewInfo* viewInfo = f.Edit->EditViewInfo();
  ASSERT_EQ(viewInfo->ButtonCount(), 1);
  const TRect r = viewInfo->ButtonsInfo[0]->Bounds;
  const TPoint over = f.Edit->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  const TPoint away = f.Edit->ClientToScreen(TPoint(5, 5));
  struct TSequence {
    const char* Name;
    TPoint Release;
    bool HideWhileHeld;
    int Clicks;
  } sequences[] = {{"press and release over the button", over, false, 1},
                   {"released elsewhere", away, false, 0},
                   // A host that ends the editing hides its editor: the
                   // button under the pointer is gone, and so is its click.
                   {"hidden while held", over, true, 0}};
  // From the mouse: the press captures it, and the capture decides where the
  // release goes.
  for (const TSequence& s : sequences) {
    SCOPED_TRACE(s.Name);
    f.Events.Clicks = 0;
    f.Edit->SetVisible(true);
    PumpQueuedMessages();
    ASSERT_TRUE(SendMouseInput({{over.X, over.Y, 0}, {over.X, over.Y, MOUSEEVENTF_LEFTDOWN}}));
    EXPECT_EQ(viewInfo->PressedButton, 0);
    if (s.HideWhileHeld) f.Edit->SetVisible(false);
    ASSERT_TRUE(SendMouseInput({{s.Release.X, s.Release.Y, 0}, {s.Release.X, s.Release.Y, MOUSEEVENTF_LEFTUP}}));
    EXPECT_EQ(f.Events.Clicks, s.Clicks);
    EXPECT_EQ(viewInfo->PressedButton, -1);
  }
  // Shown again, the editor does not click what was pressed before it went.
  f.Events.Clicks = 0;
  f.Edit->SetVisible(true);
  PumpQueuedMessages();
  ASSERT_TRUE(SendMouseInput({{over.X, over.Y + 1, 0}}));
  EXPECT_EQ(f.Events.Clicks, 0);
}

// Rapid clicks on a button all count: the second press of a double click
// presses the button again and clicks it; away from the buttons the double
// click is the editor's.
TEST(cxCustomEdit, ADoubleClickOnAButtonClicksItTwice) {
  struct TDbl : TObject {
    int DblClicks = 0;
    void DblClick(TObject*) { ++DblClicks; }
  } dbl;
  TEditForm f;
  f.Edit->OnDblClick = TNotifyEvent::Bind<&TDbl::DblClick>(&dbl);
  TcxEditButton* button = f.Edit->Properties()->Buttons()->Add();
  button->SetKind(bkEllipsis);
  button->SetWidth(20);
  f.Edit->SetAutoSize(false);
  f.Edit->SetBounds(10, 10, 120, 24);
  PumpQueuedMessages();
  const TRect r = f.Edit->EditViewInfo()->ButtonsInfo[0]->Bounds;
  const TPoint over = f.Edit->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  const TPoint away = f.Edit->ClientToScreen(TPoint(5, 5));
  auto twice = [](TPoint P) { return SendMouseClick(POINT{P.X, P.Y}, false, true); };
  ASSERT_TRUE(twice(away));
  EXPECT_EQ(f.Events.Clicks, 0);
  EXPECT_EQ(dbl.DblClicks, 1);
  ASSERT_TRUE(twice(over));
  EXPECT_EQ(f.Events.Clicks, 2);
  EXPECT_EQ(dbl.DblClicks, 1);
  EXPECT_EQ(f.Edit->EditViewInfo()->PressedButton, -1);
}

// A press on another editor's button while this editor refuses to let its
// text go: the focus stays, and the button the user could not reach does not
// run either.
TEST(cxCustomEdit, AnotherEditorsButtonDoesNotRunWhileTheFocusCannotLeave) {
  TEditForm f;
  f.Events.ErrorText = String();   // refused silently
  auto* other = static_cast<TTextEdit*>(TcxCustomEditClass::Of<TTextEdit>().Create(f.Form.get(), false));
  other->SetParent(f.Form.get());
  other->SetAutoSize(false);
  other->SetBounds(10, 90, 120, 24);
  TEvents otherEvents;
  other->Properties()->OnButtonClick = TcxEditButtonClickEvent::Bind<&TEvents::ButtonClick>(&otherEvents);
  TcxEditButton* button = other->Properties()->Buttons()->Add();
  button->SetKind(bkEllipsis);
  button->SetWidth(20);
  PumpQueuedMessages();
  f.FocusEdit();
  f.Type(L"x1");
  const TRect r = other->EditViewInfo()->ButtonsInfo[0]->Bounds;
  const TPoint over = other->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ASSERT_TRUE(SendMouseInput({{over.X, over.Y, 0}, {over.X, over.Y, MOUSEEVENTF_LEFTDOWN}, {over.X, over.Y, MOUSEEVENTF_LEFTUP}}));
  EXPECT_EQ(GetFocus(), f.Edit->Handle());
  EXPECT_EQ(otherEvents.Clicks, 0);
  EXPECT_EQ(other->EditViewInfo()->PressedButton, -1);
  // Once the text is taken, the same click moves the focus and runs the button.
  f.Edit->Properties()->OnValidate = TcxEditValidateEvent();
  ASSERT_TRUE(SendMouseInput({{over.X, over.Y, 0}, {over.X, over.Y, MOUSEEVENTF_LEFTDOWN}, {over.X, over.Y, MOUSEEVENTF_LEFTUP}}));
  EXPECT_EQ(GetFocus(), other->Handle());
  EXPECT_EQ(otherEvents.Clicks, 1);
}

TEST(cxFilterEditHelper, MakesAnEditorForTheColumnsSettings) {
  class TTextFilterHelper : public TcxCustomFilterEditHelper {
   public:
    TcxCustomEditPropertiesClass GetFilterEditPropertiesClass() const override {
      return TcxCustomEditPropertiesClass::Of<TTextProperties>();
    }
  };
  static const TTextFilterHelper helper;
  Owned<TcxCustomEditProperties> column{Make<TTextProperties>(nullptr)};
  column->SetReadOnly(true);
  TcxCustomEdit* first = helper.GetFilterEdit(column.get());
  TcxCustomEdit* second = helper.GetFilterEdit(column.get());
  EXPECT_NE(first, second);
  EXPECT_FALSE(first->ActiveProperties()->ReadOnly());
  EXPECT_TRUE(first->ActiveProperties()->ValidateOnEnter());
  TObject::Free(first);
  TObject::Free(second);
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxInplaceEditList* list = Make<TcxInplaceEditList>(form.get());
  TcxCustomEdit* inplace = helper.GetFilterEdit(column.get(), list);
  EXPECT_EQ(helper.GetFilterEdit(column.get(), list), inplace);
  EXPECT_TRUE(inplace->IsInplace());
  TObject::Free(list);
}

// A program may put its own helper in front of an editor kind's for a while
// (several for one kind stack, the last registered answers): unregistering
// it lets the helper before it answer again, and unregistering one that is
// no longer the last leaves the last in place.
TEST(cxFilterEditsController, UnregisteringAHelperLeavesTheOthersOfTheSameKind) {
  struct TOtherHelper : TcxCustomFilterEditHelper {};
  static const TOtherHelper first, second;
  TcxFilterEditsController* controller = cxFilterEditsControllerInstance();
  const TClass text = TcxTextEditProperties::StaticClass();
  const TcxCustomFilterEditHelperClass own = controller->FindHelper(text);
  ASSERT_NE(own, nullptr);
  const int count = controller->Count();
  controller->Register(text, &first);
  controller->Register(text, &second);
  EXPECT_EQ(controller->FindHelper(text), &second);
  controller->Unregister(text, &second);
  EXPECT_EQ(controller->FindHelper(text), &first);
  controller->Register(text, &second);
  controller->Unregister(text, &first);
  EXPECT_EQ(controller->FindHelper(text), &second);
  controller->Unregister(text, &second);
  EXPECT_EQ(controller->FindHelper(text), own);
  EXPECT_EQ(controller->Count(), count);
}

// The button in a place of the row may be another one than before (a text
// button hidden, its kind changed): its accelerator and caption go with it.
TEST(cxCustomEdit, ButtonAcceleratorFollowsTheButtonNotItsPlace) {
  TEditForm f;
  f.Edit->SetAutoSize(false);
  f.Edit->SetBounds(10, 10, 160, 24);
  TcxEditButton* apply = f.Edit->Properties()->Buttons()->Add();
  apply->SetKind(bkText);
  apply->SetCaption(L"&Apply");
  apply->SetWidth(40);
  TcxEditButton* more = f.Edit->Properties()->Buttons()->Add();
  more->SetKind(bkEllipsis);
  PumpQueuedMessages();
  TcxCustomEditViewInfo* viewInfo = f.Edit->EditViewInfo();
  ASSERT_EQ(viewInfo->ButtonCount(), 2);
  EXPECT_EQ(f.Edit->Perform(CM_DIALOGCHAR, L'a', 0), 1);
  EXPECT_EQ(f.Events.Clicks, 1);

  apply->SetVisible(false);
  PumpQueuedMessages();
  f.Edit->ShortRefreshContainer(false);
  ASSERT_EQ(viewInfo->ButtonCount(), 1);
  EXPECT_EQ(viewInfo->ButtonsInfo[0]->Data.Caption, L"");
  EXPECT_EQ(f.Edit->Perform(CM_DIALOGCHAR, L'a', 0), 0);
  EXPECT_EQ(f.Events.Clicks, 1);

  apply->SetVisible(true);
  apply->SetKind(bkGlyph);
  PumpQueuedMessages();
  f.Edit->ShortRefreshContainer(false);
  ASSERT_EQ(viewInfo->ButtonCount(), 2);
  EXPECT_EQ(f.Edit->Perform(CM_DIALOGCHAR, L'a', 0), 0);
  EXPECT_EQ(f.Events.Clicks, 1);
}

TEST(cxCustomEdit, ButtonAcceleratorsAndHints) {
  TEditForm f;
  // The bare kind measures no content: automatic sizing would leave it a frame.
  f.Edit->SetAutoSize(false);
  f.Edit->SetBounds(10, 10, 120, 24);
  TcxEditButton* open = f.Edit->Properties()->Buttons()->Add();
  open->SetKind(bkText);
  open->SetCaption(L"&Open");
  open->SetWidth(30);
  open->SetHint(L"Open|Opens the file");
  PumpQueuedMessages();
  TcxCustomEditViewInfo* viewInfo = f.Edit->EditViewInfo();
  ASSERT_EQ(viewInfo->ButtonCount(), 1);
  // The accelerator clicks an enabled button and answers 1; others pass.
  EXPECT_EQ(f.Edit->Perform(CM_DIALOGCHAR, L'o', 0), 1);
  EXPECT_EQ(f.Events.Clicks, 1);
  EXPECT_EQ(f.Edit->Perform(CM_DIALOGCHAR, L'x', 0), 0);
  // Alt and the letter on the keyboard while another control has the focus:
  // the form hands the character to its controls.
  ASSERT_TRUE(PressKeys({{WORD(VK_MENU), false}, {WORD('O'), false}, {WORD('O'), true}, {WORD(VK_MENU), true}}, false,
                        &TEditForm::EditFormLoopStep));
  EXPECT_EQ(f.Events.Clicks, 2);
  // Every control hears the character, the hidden ones too (a page not
  // shown): a hidden editor's button is out of reach and runs nothing.
  f.Edit->SetVisible(false);
  ASSERT_TRUE(PressKeys({{WORD(VK_MENU), false}, {WORD('O'), false}, {WORD('O'), true}, {WORD(VK_MENU), true}}, false,
                        &TEditForm::EditFormLoopStep));
  EXPECT_EQ(f.Events.Clicks, 2);
  f.Edit->SetVisible(true);
  PumpQueuedMessages();
  open->SetEnabled(false);
  PumpQueuedMessages();
  f.Edit->ShortRefreshContainer(false);
  EXPECT_EQ(f.Edit->Perform(CM_DIALOGCHAR, L'o', 0), 0);
  EXPECT_EQ(f.Events.Clicks, 2);

  struct THintCase {
    const char* Name;
    TPoint At;
    bool ShowHint;
    LRESULT Result;
    const wchar_t* Text;
  } cases[] = {
      {"over the button: the short part of its hint", {}, false, 0, L"Open"},
      {"over the text, the editor's own hint", TPoint(5, 5), true, 0, L"Editor"},
      {"over the text without ShowHint", TPoint(5, 5), false, 0, L""},
      {"outside the editor", TPoint(-5, -5), true, -1, L""},
  };
  f.Edit->SetHint(L"Editor|The editor under test");
  const TRect button = viewInfo->ButtonsInfo[0]->Bounds;
  cases[0].At = TPoint(button.Left + 2, button.Top + 2);
  for (const THintCase& c : cases) {
    SCOPED_TRACE(c.Name);
    f.Edit->SetShowHint(c.ShowHint);
    THintInfo info;
    info.CursorPos = c.At;
    EXPECT_EQ(f.Edit->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)), c.Result);
    if (c.Result == 0) {
      EXPECT_EQ(info.HintStr, c.Text);
    }
  }
}

TEST(cxCustomEdit, ClipboardMessagesGoToTheEditorsOperations) {
  class TClipEdit : public TTextEdit {
   public:
    using TTextEdit::TTextEdit;
    String Log;
    void CopyToClipboard() override { Log += L"copy;"; }
    void CutToClipboard() override { Log += KeyboardAction() ? L"cut by user;" : L"cut;"; }
    void PasteFromClipboard() override { Log += KeyboardAction() ? L"paste by user;" : L"paste;"; }
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = static_cast<TClipEdit*>(TcxCustomEditClass::Of<TClipEdit>().Create(form.get(), false));
  edit->SetParent(form.get());
  const HWND wnd = edit->Handle();
  SendMessageW(wnd, WM_COPY, 0, 0);
  SendMessageW(wnd, WM_CUT, 0, 0);
  SendMessageW(wnd, WM_PASTE, 0, 0);
  EXPECT_EQ(edit->Log, L"copy;cut by user;paste by user;");
  // A read-only editor copies on cut and ignores paste.
  edit->Properties()->SetReadOnly(true);
  edit->Log.clear();
  SendMessageW(wnd, WM_CUT, 0, 0);
  SendMessageW(wnd, WM_PASTE, 0, 0);
  EXPECT_EQ(edit->Log, L"copy;");
}

// The messages an in-place activation by mouse sends to the editor's window.
TEST(cxCustomEdit, ActivationByMouseSendsAPressOrOnlyARelease) {
  class TLoggingEdit : public TTextEdit {
   public:
    using TTextEdit::TTextEdit;
    std::vector<UINT> Log;
    void WndProc(TMessage& Message) override {
      if (Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONUP)
        Log.push_back(Message.Msg);
      TTextEdit::WndProc(Message);
    }
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  form->SetBounds(30, 30, 200, 100);
  form->Show();
  auto* edit = static_cast<TLoggingEdit*>(TcxCustomEditClass::Of<TLoggingEdit>().Create(form.get(), true));
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 100, 20);
  TcxCustomEditData* data = nullptr;
  edit->ActivateByMouse(TShiftState(), 15, 15, data);
  EXPECT_EQ(edit->Log, (std::vector<UINT>{WM_LBUTTONUP}));
  EXPECT_TRUE(edit->Deactivate());
  edit->Log.clear();
  edit->ActivateByMouse(TShiftState{ssLeft}, 15, 15, data);
  ASSERT_GE(edit->Log.size(), 2u);
  EXPECT_EQ(edit->Log[0], static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(edit->Log[1], static_cast<UINT>(WM_LBUTTONDOWN));
  EXPECT_TRUE(edit->Deactivate());
  ReleaseCapture();
}

// A host may keep the data of many records for one shared editor: each
// forgets the editor when it is freed, not only the current one.
TEST(cxCustomEdit, EveryEditDataForgetsAFreedEditor) {
  struct TDataEdit : TcxCustomEdit {
    using TcxCustomEdit::TcxCustomEdit;
    int Initialized = 0;
    TClassOf<TcxCustomEditData, TcxCustomEdit*> GetEditDataClass() const override {
      return TClassOf<TcxCustomEditData, TcxCustomEdit*>::Of<TcxCustomEditData>();
    }
    void InitializeEditData() override { ++Initialized; }
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = static_cast<TDataEdit*>(TcxCustomEditClass::Of<TDataEdit>().Create(form.get(), true));
  edit->SetParent(form.get());
  TcxCustomEditData* first = nullptr;
  TcxCustomEditData* second = nullptr;
  edit->Activate(first);
  edit->Activate(second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Edit(), edit);
  // The current data is cleared and initialized again by its live editor.
  second->Clear();
  EXPECT_EQ(edit->Initialized, 1);
  EXPECT_FALSE(second->Cleared());
  TObject::Free(edit);
  EXPECT_EQ(first->Edit(), nullptr);
  EXPECT_EQ(second->Edit(), nullptr);
  first->Clear();
  EXPECT_TRUE(first->Cleared());
  TObject::Free(first);
  TObject::Free(second);
}

// New defaults of the data an editor is bound to reach that editor; the
// properties of a repository item it shares tell no other editor.
TEST(cxCustomEdit, NewDataDefaultsReachOnlyTheEditorBoundToThem) {
  struct TCountingEdit : TTextEdit {
    using TTextEdit::TTextEdit;
    int Handled = 0;
    void HandlePropertiesChanged(TObject* Sender) override {
      ++Handled;
      TTextEdit::HandlePropertiesChanged(Sender);
    }
  };
  struct TTextItem : TcxEditRepositoryItem {
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    TcxCustomEditPropertiesClass GetEditPropertiesClass() const override {
      return TcxCustomEditPropertiesClass::Of<TTextProperties>();
    }
  };
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* one = static_cast<TCountingEdit*>(Make<TCountingEdit>(form.get()));
  auto* two = static_cast<TCountingEdit*>(Make<TCountingEdit>(form.get()));
  one->HandlePropertiesChanged(nullptr);
  // Without an item the own properties report the change.
  one->Handled = 0;
  one->DataBinding()->HandleDefaultValuesChanged();
  EXPECT_EQ(one->Handled, 1);
  auto* item = static_cast<TcxEditRepositoryItem*>(Make<TTextItem>(form.get()));
  one->SetRepositoryItem(item);
  two->SetRepositoryItem(item);
  one->Handled = two->Handled = 0;
  one->DataBinding()->HandleDefaultValuesChanged();
  EXPECT_EQ(one->Handled, 1);
  EXPECT_EQ(two->Handled, 0);
  EXPECT_FALSE(one->DataBinding()->ReservedFalseQuery());
}

// A change reported by an in-place editor marks it modified through the
// modified-state setters: the validated mark goes, and the modified flags
// come back after the handlers.
TEST(cxCustomEdit, AChangeInPlaceUnvalidatesTheEditor) {
  struct TChangeLog : TObject {
    TcxCustomEdit* Edit = nullptr;
    bool ModifiedInHandler = false;
    void Change(TObject*) { ModifiedInHandler = Edit->EditModified() && Edit->ModifiedAfterEnter(); }
  } log;
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* edit = static_cast<TTextEdit*>(TcxCustomEditClass::Of<TTextEdit>().Create(form.get(), true));
  log.Edit = edit;
  edit->Properties()->OnChange = TNotifyEvent::Bind<&TChangeLog::Change>(&log);
  TcxCustomEditData* data = nullptr;
  edit->Activate(data);
  ASSERT_TRUE(edit->Deactivate());
  ASSERT_TRUE(edit->IsEditValidated());
  edit->Text = L"typed";
  struct TAccess : TTextEdit {
    static void Change(TTextEdit* AEdit) { (AEdit->*(&TAccess::NotifyChange))(); }
  };
  TAccess::Change(edit);
  EXPECT_TRUE(log.ModifiedInHandler);
  EXPECT_FALSE(edit->IsEditValidated());
  EXPECT_FALSE(edit->EditModified());
  EXPECT_FALSE(edit->ModifiedAfterEnter());
}

TEST(cxCustomEdit, NavigationKeysReachAfterKeyDownAndAreDropped) {
  struct TAfter : TObject {
    std::vector<Word> Keys;
    void AfterKeyDown(TObject*, Word& Key, TShiftState) { Keys.push_back(Key); }
  } after;
  TEditForm f(true);
  f.Edit->OnAfterKeyDown = TKeyEvent::Bind<&TAfter::AfterKeyDown>(&after);
  f.FocusEdit();
  for (WORD key : {VK_LEFT, VK_DOWN, VK_HOME, VK_NEXT}) f.Key(key);
  EXPECT_EQ(after.Keys, (std::vector<Word>{VK_LEFT, VK_DOWN, VK_HOME, VK_NEXT}));
  // A key the editor does not know goes on untouched and is not reported.
  f.Key('A');
  EXPECT_EQ(after.Keys.size(), 4u);
}

TEST(cxCustomEdit, ResetWithoutARevertableKindChangesNothing) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxCustomEdit* edit = Make<TcxCustomEdit>(form.get());
  edit->SetEditValue(Variant(7));
  edit->SetModifiedAfterEnter(true);
  edit->Reset();
  EXPECT_EQ(edit->EditValue().AsInteger(), 7);
  EXPECT_TRUE(edit->ModifiedAfterEnter());
}

// With buttons that size the editor, a standalone editor takes the width its
// border and buttons need; in place, or with automatic sizing off, it keeps its size.
TEST(cxCustomEdit, AutomaticWidthFollowsTheButtons) {
  TEditForm f;
  f.Edit->Style()->SetBorderStyle(ebsSingle);
  f.Edit->Style()->SetTransparentBorder(false);
  TcxEditButton* a = f.Edit->Properties()->Buttons()->Add();
  a->SetWidth(20);
  TcxEditButton* b = f.Edit->Properties()->Buttons()->Add();
  b->SetWidth(25);
  f.Edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
  PumpQueuedMessages();
  EXPECT_TRUE(f.Edit->AutoSize());
  EXPECT_EQ(f.Edit->Width(), 2 + 20 + 25);
  b->SetWidth(35);
  PumpQueuedMessages();
  EXPECT_EQ(f.Edit->Width(), 2 + 20 + 35);
  f.Edit->SetAutoSize(false);
  f.Edit->SetBounds(10, 10, 150, 24);
  PumpQueuedMessages();
  EXPECT_EQ(f.Edit->Width(), 150);
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  TcxCustomEdit* inplace = TcxCustomEditClass::Of<TTextEdit>().Create(form.get(), true);
  EXPECT_FALSE(inplace->AutoSize());
  inplace->SetAutoSize(true);
  EXPECT_FALSE(inplace->AutoSize());
}

// A style controller in a stored definition keeps exactly the editor values
// that were set, on the style they were set on.
TEST(cxEditStyles, AControllerStoresAndReadsItsEditorValues) {
  auto controller = MakeOwned<TcxEditStyleController>(nullptr);
  controller->SetName(L"EditStyles");
  controller->Style()->SetButtonStyle(btsFlat);
  controller->StyleHot()->SetButtonStyle(bts3D);
  controller->StyleHot()->SetGradient(true);   // goes to the normal style
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), controller.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string written(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  for (const char* line : {"Style.ButtonStyle = btsFlat", "StyleHot.ButtonStyle = bts3D", "Style.Gradient = True"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  for (const char* absent : {"Style.ButtonTransparency", "StyleHot.Gradient", "StyleFocused.ButtonStyle"})
    EXPECT_EQ(written.find(absent), std::string::npos) << absent << "\n" << written;
  binary->SetPosition(0);
  auto read = MakeOwned<TcxEditStyleController>(nullptr);
  ReadComponentFromStream(binary.get(), read.get());
  EXPECT_EQ(read->Style()->ButtonStyle(), btsFlat);
  EXPECT_EQ(read->StyleHot()->ButtonStyle(), bts3D);
  EXPECT_TRUE(read->Style()->Gradient());
  EXPECT_FALSE(read->Style()->IsValueAssigned(svButtonTransparency));
}

// A definition may name every value of an edit style in its set of assigned values,
// the editor's own as well as the container's.
TEST(cxEditStyles, AStoredSetOfAssignedValuesNamesTheEditorsValues) {
  const std::string text =
      "object EditStyles: TcxEditStyleController\n"
      "  Style.AssignedValues = [Color, ButtonStyle, GradientDirection]\n"
      "  StyleHot.AssignedValues = [PopupBorderStyle]\n"
      "end\n";
  Owned<TMemoryStream> in(Make<TMemoryStream>()), binary(Make<TMemoryStream>());
  in->WriteBuffer(text.data(), static_cast<int>(text.size()));
  in->SetPosition(0);
  ObjectTextToBinary(in.get(), binary.get());
  binary->SetPosition(0);
  auto read = MakeOwned<TcxEditStyleController>(nullptr);
  ReadComponentFromStream(binary.get(), read.get());
  EXPECT_EQ(read->Style()->AssignedValues(), (TcxContainerStyleValues{csvColor, svButtonStyle, svGradientDirection}));
  EXPECT_EQ(read->StyleHot()->AssignedValues(), TcxContainerStyleValues{svPopupBorderStyle});
  String name;
  EXPECT_TRUE(read->Style()->GetStyleValueName(svGradientDirection, name));
  EXPECT_EQ(name, L"GradientDirection");
  EXPECT_FALSE(read->Style()->GetStyleValueName(cxEditStyleValueCount, name));
}

// A stored form with a style controller that names its change handler reads
// back: the controller is a class the stream knows, and its change reaches
// the handler of the form read.
TEST(cxEditStyles, AStoredControllerKeepsItsChangeHandler) {
  auto root = MakeOwned<TStyleControllerRoot>(nullptr);
  root->SetName(L"Styles");
  auto* controller = Make<TcxEditStyleController>(root.get());
  controller->SetName(L"Controller");
  controller->OnStyleChanged = TNotifyEvent::Bind<&TStyleControllerRoot::StylesChanged>(root.get());
  controller->Style()->SetColor(clYellow);
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), root.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string written(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  EXPECT_NE(written.find("OnStyleChanged = StylesChanged"), std::string::npos) << written;
  binary->SetPosition(0);
  auto read = MakeOwned<TStyleControllerRoot>(nullptr);
  ReadComponentFromStream(binary.get(), read.get());
  auto* readController = dynamic_cast<TcxEditStyleController*>(read->FindComponent(L"Controller"));
  ASSERT_NE(readController, nullptr);
  EXPECT_EQ(readController->Style()->Color(), clYellow);
  const int before = read->Changes;
  readController->Style()->SetColor(clAqua);
  EXPECT_GT(read->Changes, before);
}

// Whether an editor draws natively is its kind's answer: a kind that is
// native in the Office 2003 look answers so, the base kind does not.
TEST(cxCustomEdit, NativeStyleIsTheKindsAnswer) {
  Owned<TForm> form{Make<TForm>(nullptr, 0)};
  auto* native = Make<TOffice11NativeEdit>(form.get());
  auto* plain = Make<TTextEdit>(form.get());
  for (TcxCustomEdit* edit : {static_cast<TcxCustomEdit*>(native), static_cast<TcxCustomEdit*>(plain)}) {
    edit->Style()->LookAndFeel()->SetKind(lfOffice11);
    edit->Style()->LookAndFeel()->SetNativeStyle(false);
  }
  EXPECT_TRUE(native->IsNativeStyleActive());
  struct TAccess : TcxCustomEdit {
    static bool Native(TcxCustomEdit* AEdit) { return (AEdit->*(&TAccess::IsNativeStyleActive))(); }
  };
  EXPECT_FALSE(TAccess::Native(plain));
  native->Style()->LookAndFeel()->SetKind(lfFlat);
  EXPECT_FALSE(native->IsNativeStyleActive());
}

// An editor in a stored definition: its value, its properties (alignment,
// read-only, the bounds and their flags) and its style come back as set.
TEST(cxCustomEdit, StoredEditorsKeepTheirValuePropertiesAndStyle) {
  auto edit = Own(static_cast<TTextEdit*>(Make<TTextEdit>(nullptr)));
  edit->SetName(L"Edit1");
  edit->SetEditValue(Variant(String(L"kept")));
  edit->Properties()->Alignment()->SetHorz(taRightJustify);
  edit->Properties()->SetReadOnly(true);
  edit->Properties()->SetMaxValue(0);
  edit->Style()->SetColor(clYellow);
  edit->Style()->SetBorderStyle(ebsThick);
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), edit.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string written(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  for (const char* line : {"EditValue = 'kept'", "Properties.Alignment.Horz = taRightJustify", "Properties.ReadOnly = True",
                           "Properties.AssignedValues.MaxValue = True", "Style.Color = clYellow",
                           "Style.BorderStyle = cbsThick"})
    EXPECT_NE(written.find(line), std::string::npos) << line << "\n" << written;
  // Hidden from this editor: the editor-only style values.
  edit->Style()->SetButtonStyle(btsFlat);
  binary->Clear();
  text->Clear();
  WriteComponentToStream(binary.get(), edit.get());
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), text.get());
  const std::string again(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
  EXPECT_EQ(again.find("ButtonStyle"), std::string::npos) << again;

  binary->SetPosition(0);
  auto read = Own(static_cast<TTextEdit*>(Make<TTextEdit>(nullptr)));
  ReadComponentFromStream(binary.get(), read.get());
  EXPECT_EQ(VarToStr(read->EditValue()), L"kept");
  EXPECT_EQ(read->Properties()->Alignment()->Horz(), taRightJustify);
  EXPECT_TRUE(read->Properties()->ReadOnly());
  EXPECT_TRUE(read->Properties()->AssignedValues()->MaxValue());
  EXPECT_EQ(read->Style()->Color(), clYellow);
  EXPECT_EQ(read->Style()->BorderStyle(), ebsThick);
}

// A change of a repository item's settings reaches every editor that uses it,
// one after the other; an editor that sizes itself to its buttons takes its
// new width at once, and its OnResize handler may free the item (or the form
// that holds the item and the editors). The notification ends there.
TEST(cxCustomEdit, AResizeThatFreesTheRepositoryItemEndsItsChangeNotification) {
  struct TTextItem : TcxEditRepositoryItem {
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    TcxCustomEditPropertiesClass GetEditPropertiesClass() const override {
      return TcxCustomEditPropertiesClass::Of<TTextProperties>();
    }
  };
  for (bool freeForm : {false, true}) {
    SCOPED_TRACE(freeForm ? "the form freed" : "the item freed");
    THeapGuard guard;
    auto* form = Make<TForm>(nullptr, 0);
    form->SetBounds(40, 40, 300, 200);
    auto* item = static_cast<TcxEditRepositoryItem*>(Make<TTextItem>(form));
    item->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
    TcxCustomEdit* edits[2];
    for (int i = 0; i < 2; ++i) {
      edits[i] = TcxCustomEditClass::Of<TTextEdit>().Create(form, false);
      edits[i]->SetParent(form);
      edits[i]->SetBounds(10, 10 + 30 * i, 120, 24);
      edits[i]->SetRepositoryItem(item);
    }
    TcxEditButton* button = item->Properties()->Buttons()->Add();
    form->Show();
    PumpQueuedMessages();
    TFreer freer;
    freer.Victim = freeForm ? static_cast<TObject*>(form) : item;
    // The editor told first.
    edits[1]->OnResize = TNotifyEvent::Bind<&TFreer::Notify>(&freer);
    button->SetWidth(40);
    PumpQueuedMessages();
    EXPECT_GE(freer.Calls, 1);
    if (!freeForm) {
      EXPECT_EQ(edits[0]->RepositoryItem(), nullptr);
      EXPECT_EQ(edits[1]->RepositoryItem(), nullptr);
      TObject::Free(form);
    }
  }
}

// An editor that sizes itself takes its new size as soon as its style or its
// font changes; its OnResize handler may free it (or its form). The change
// ends there.
TEST(cxCustomEdit, AResizeThatFreesTheEditorEndsTheStyleChange) {
  enum TChange { Border, FontSize, ParentFontSize };
  for (TChange change : {Border, FontSize, ParentFontSize})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::to_string(int(change)) + (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      auto* form = Make<TForm>(nullptr, 0);
      form->SetBounds(40, 40, 300, 200);
      auto* edit = static_cast<TTextEdit*>(TcxCustomEditClass::Of<TTextEdit>().Create(form, false));
      edit->SetParent(form);
      edit->SetBounds(10, 10, 120, 24);
      edit->Style()->SetBorderStyle(ebsSingle);
      edit->Style()->SetTransparentBorder(false);
      edit->Properties()->Buttons()->Add()->SetWidth(20);
      edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
      form->Show();
      PumpQueuedMessages();
      const HWND wnd = edit->Handle();
      TFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : edit;
      edit->OnResize = TNotifyEvent::Bind<&TFreer::Notify>(&freer);
      if (change == Border) edit->Style()->SetBorderStyle(ebsNone);
      if (change == FontSize) edit->Style()->Font()->SetSize(30);
      if (change == ParentFontSize) form->Font()->SetSize(30);
      PumpQueuedMessages();
      EXPECT_GE(freer.Calls, 1);
      EXPECT_FALSE(IsWindow(wnd));
      if (!freeForm) TObject::Free(form);
    }
}

// An editor that sizes itself makes its window when it is switched to
// automatic sizing, or when its height is asked before it has one; the
// window's first size is an OnResize, whose handler may free the editor (or
// its form). The step ends there.
TEST(cxCustomEdit, AResizeAsTheWindowIsMadeThatFreesTheEditorEndsTheStep) {
  for (bool byHeight : {false, true})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(byHeight ? "the height asked" : "automatic sizing switched on") +
                   (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      auto* form = Make<TForm>(nullptr, 0);
      form->SetBounds(40, 40, 300, 200);
      auto* edit = static_cast<TTextEdit*>(TcxCustomEditClass::Of<TTextEdit>().Create(form, false));
      if (!byHeight) edit->SetAutoSize(false);
      edit->SetParent(form);
      edit->SetBounds(10, 10, 120, 24);
      edit->Properties()->Buttons()->Add()->SetWidth(20);
      edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
      ASSERT_FALSE(edit->HandleAllocated());
      TFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : edit;
      edit->OnResize = TNotifyEvent::Bind<&TFreer::Notify>(&freer);
      if (byHeight)
        (void)edit->Height();
      else
        edit->SetAutoSize(true);
      PumpQueuedMessages();
      EXPECT_GE(freer.Calls, 1);
      if (!freeForm) TObject::Free(form);
    }
}

// A validation error takes the focus back to the editor before it is
// reported; the exit handler of the control the focus leaves may free the
// editor. The error is still reported, and nothing of the editor is touched
// afterwards.
TEST(cxCustomEdit, AValidationErrorWhoseFocusFreesTheEditorIsStillReported) {
  THeapGuard guard;
  TEditForm f;
  TFreer freer;
  freer.Victim = f.Edit;
  f.Edit->Text = L"x1";
  f.Edit->SetModifiedAfterEnter(true);
  f.Other->OnExit = TNotifyEvent::Bind<&TFreer::Notify>(&freer);
  EXPECT_THROW(f.Edit->ValidateEdit(true), EcxEditValidationError);
  EXPECT_EQ(freer.Victim, nullptr);
  f.Other->OnExit = nullptr;
  PumpQueuedMessages();
}

// Taking a repository item's settings, or going back to its own, brings an
// editor that sizes itself to a new size; its OnResize handler may free it
// (or its form). The switch ends there.
TEST(cxCustomEdit, AResizeThatFreesTheEditorEndsTheRepositoryItemSwitch) {
  struct TTextItem : TcxEditRepositoryItem {
    using TcxEditRepositoryItem::TcxEditRepositoryItem;
    TcxCustomEditPropertiesClass GetEditPropertiesClass() const override {
      return TcxCustomEditPropertiesClass::Of<TTextProperties>();
    }
  };
  for (bool toItem : {true, false})
    for (bool freeForm : {false, true}) {
      SCOPED_TRACE(std::string(toItem ? "to the item" : "back to its own settings") +
                   (freeForm ? ", the form freed" : ", the editor freed"));
      THeapGuard guard;
      auto* form = Make<TForm>(nullptr, 0);
      form->SetBounds(40, 40, 300, 200);
      auto* item = static_cast<TcxEditRepositoryItem*>(Make<TTextItem>(form));
      item->Properties()->Buttons()->Add()->SetWidth(40);
      item->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
      auto* edit = static_cast<TTextEdit*>(TcxCustomEditClass::Of<TTextEdit>().Create(form, false));
      edit->SetParent(form);
      edit->SetBounds(10, 10, 120, 24);
      edit->Properties()->Buttons()->Add()->SetWidth(20);
      edit->Properties()->SetButtonsViewStyle(bvsButtonsAutoWidth);
      if (!toItem) edit->SetRepositoryItem(item);
      form->Show();
      PumpQueuedMessages();
      const HWND wnd = edit->Handle();
      TFreer freer;
      freer.Victim = freeForm ? static_cast<TObject*>(form) : edit;
      edit->OnResize = TNotifyEvent::Bind<&TFreer::Notify>(&freer);
      edit->SetRepositoryItem(toItem ? item : nullptr);
      PumpQueuedMessages();
      EXPECT_GE(freer.Calls, 1);
      EXPECT_FALSE(IsWindow(wnd));
      if (!freeForm) TObject::Free(form);
    }
}

// An OnValidate handler that moves the focus elsewhere (to report the value
// next to another control) takes the focus out of the editor while its own
// validation runs: the exit does not validate the editor a second time, so
// the handler hears of one validation once. A value it lets pass is the
// editor's; one it refuses is reported once, and the focus comes back to the
// editor to correct the text.
TEST(cxCustomEdit, AValidateHandlerThatMovesTheFocusIsAskedOnce) {
  struct TMover : TObject {
    TWinControl* Target = nullptr;
    int Calls = 0;
    int Exits = 0;
    void Exit(TObject*) { ++Exits; }
    void Validate(TObject*, Variant& V, String& Text, bool& Error) {
      ++Calls;
      Target->SetFocus();
      if (VarToStr(V).rfind(L"x", 0) == 0) {
        Error = true;
        Text = L"bad value";
      }
    }
  };
  struct TCase {
    const char* Name;
    const wchar_t* Typed;
    bool ByEnter;
  };
  for (const TCase& c : {TCase{"Enter validates", L"ok", true}, TCase{"validated from code", L"ok", false},
                         TCase{"a refused value", L"x1", false}}) {
    SCOPED_TRACE(c.Name);
    TEditForm f;
    TMover mover;
    mover.Target = f.Other;
    f.Edit->Properties()->SetValidateOnEnter(true);
    f.FocusEdit();
    f.Type(c.Typed);
    f.Edit->Properties()->OnValidate = TcxEditValidateEvent::Bind<&TMover::Validate>(&mover);
    f.Edit->OnExit = TNotifyEvent::Bind<&TMover::Exit>(&mover);
    const bool refused = c.Typed[0] == L'x';
    if (c.ByEnter)
      f.Key(VK_RETURN);
    else if (refused)
      EXPECT_THROW(f.Edit->ValidateEdit(true), EcxEditValidationError);
    else
      EXPECT_TRUE(f.Edit->ValidateEdit(true));
    PumpQueuedMessages();
    EXPECT_EQ(mover.Calls, 1);
    EXPECT_EQ(f.Edit->Text, c.Typed);
    if (refused) {
      EXPECT_EQ(GetFocus(), f.Edit->Handle());
      EXPECT_TRUE(f.Edit->ModifiedAfterEnter());
    } else {
      EXPECT_EQ(GetFocus(), f.Other->Handle());
      EXPECT_EQ(mover.Exits, 1);
      EXPECT_EQ(VarToStr(f.Edit->EditValue()), String(c.Typed));
    }
  }
}
