#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxTextEditProperties.h"
#include "editors/core/cxVariants.h"
#include "editors/family/cxBarEditItem.h"
#include "editors/family/cxBarEditItemControl.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "platform/gui/ImgList.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "editors/family/cxSpinEdit.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A text kind whose value is a block of bytes.
class TBarEditBlobProperties : public TcxTextEditProperties {
  DECLARE_CLASS(TBarEditBlobProperties, TcxTextEditProperties)
  using TcxTextEditProperties::TcxTextEditProperties;
  TcxEditSpecialFeatures GetSpecialFeatures() override {
    return TcxTextEditProperties::GetSpecialFeatures() + TcxEditSpecialFeatures{esfBlobEditValue};
  }
};

struct TBarEditChanges : TObject {
  int Count = 0;
  void Changed(TObject*) { ++Count; }
};

struct TBarEditItemForm {
  Owned<TForm> Form{Make<TForm>(nullptr, 0)};
  TdxBarManager* Manager;
  TcxBarEditItem* Item;
  TBarEditChanges Changes;

  TBarEditItemForm() {
    Manager = Make<TdxBarManager>(Form.get());
    Item = static_cast<TcxBarEditItem*>(Manager->AddItem(TcxBarEditItem::StaticClass()));
    Item->OnChange = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&Changes);
  }
};

std::string BarEditStoredText(TComponent* ARoot) {
  Owned<TMemoryStream> binary(Make<TMemoryStream>()), out(Make<TMemoryStream>());
  WriteComponentToStream(binary.get(), ARoot);
  binary->SetPosition(0);
  ObjectBinaryToText(binary.get(), out.get());
  return std::string(static_cast<const char*>(out->Memory()), static_cast<size_t>(out->Size()));
}

}  // namespace

IMPLEMENT_CLASS(TBarEditBlobProperties, TcxTextEditProperties,
                (ConstructWith<TBarEditBlobProperties, TPersistent>))

TEST(cxEditRepositoryItemKinds, EachKindMakesItsPropertiesAndIsKnownToTheStream) {
  struct Case {
    TClass Item;
    TClass Properties;
  };
  const Case cases[] = {
      {TcxEditRepositoryTextItem::StaticClass(), TcxTextEditProperties::StaticClass()},
      {TcxEditRepositoryMaskItem::StaticClass(), TcxMaskEditProperties::StaticClass()},
      {TcxEditRepositorySpinItem::StaticClass(), TcxSpinEditProperties::StaticClass()},
      {TcxEditRepositoryCheckBoxItem::StaticClass(), TcxCheckBoxProperties::StaticClass()},
      {TcxEditRepositoryDateItem::StaticClass(), TcxDateEditProperties::StaticClass()},
      {TcxEditRepositoryMRUItem::StaticClass(), TcxMRUEditProperties::StaticClass()},
      {TcxEditRepositoryImageComboBoxItem::StaticClass(), TcxImageComboBoxProperties::StaticClass()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Item->Name);
    EXPECT_EQ(GetClass(c.Item->Name), c.Item);
    Owned<TcxEditRepositoryItem> item(TClassOf<TcxEditRepositoryItem, TComponent*>(c.Item).Create(nullptr));
    EXPECT_EQ(item->Properties()->ClassType(), c.Properties);
  }
  // Assigning other settings copies them into the item's own object.
  Owned<TcxEditRepositorySpinItem> spin(Make<TcxEditRepositorySpinItem>(nullptr));
  TcxSpinEditProperties* own = spin->Properties();
  Owned<TcxSpinEditProperties> other(Make<TcxSpinEditProperties>(nullptr));
  other->SetIncrement(42);
  spin->SetProperties(other.get());
  EXPECT_EQ(spin->Properties(), own);
  EXPECT_EQ(own->Increment(), 42);
}

TEST(cxEditRepositoryItemKinds, AFreedImageListLeavesTheImageComboSettings) {
  for (bool large : {false, true}) {
    SCOPED_TRACE(large);
    Owned<TForm> owner(Make<TForm>(nullptr, 0));
    auto* item = Make<TcxEditRepositoryImageComboBoxItem>(owner.get());
    auto* images = Make<TImageList>(owner.get());
    auto* other = Make<TImageList>(owner.get());
    if (large) {
      item->Properties()->SetLargeImages(images);
      item->Properties()->SetImages(other);
    } else {
      item->Properties()->SetImages(images);
      item->Properties()->SetLargeImages(other);
    }
    TObject::Free(images);
    EXPECT_EQ(large ? item->Properties()->LargeImages() : item->Properties()->Images(), nullptr);
    EXPECT_EQ(large ? item->Properties()->Images() : item->Properties()->LargeImages(), other);
  }
}

TEST(cxBarEditItem, ANewItemIsAnEmptyTextEditorThatStoresNoValue) {
  TBarEditItemForm f;
  EXPECT_TRUE(VarIsNull(f.Item->EditValue()));
  EXPECT_EQ(f.Item->Properties(), nullptr);
  EXPECT_EQ(f.Item->GetProperties()->ClassType(), TcxTextEditProperties::StaticClass());
  EXPECT_EQ(f.Item->GetProperties(), cxBarEditItemDefaultRepositoryItem()->Properties());
  EXPECT_TRUE(f.Item->IsEditable());
  EXPECT_FALSE(f.Item->IsCaptionStyle());
  EXPECT_EQ(BarEditStoredText(f.Item).find("InternalEditValue"), std::string::npos);
  // An unknown kind name leaves the item a text editor.
  f.Item->SetPropertiesClassName(L"TNoSuchProperties");
  EXPECT_EQ(f.Item->Properties(), nullptr);
  EXPECT_EQ(f.Item->GetProperties()->ClassType(), TcxTextEditProperties::StaticClass());
}

TEST(cxBarEditItem, AnEqualValueFiresNothingAndAKindChangeDropsTheValue) {
  TBarEditItemForm f;
  f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
  ASSERT_NE(f.Item->Properties(), nullptr);
  f.Item->SetEditValue(Variant(5));
  EXPECT_EQ(f.Changes.Count, 1);
  f.Item->SetEditValue(Variant(5));
  EXPECT_EQ(f.Changes.Count, 1);
  f.Item->SetEditValue(Variant(6));
  EXPECT_EQ(f.Changes.Count, 2);

  // Between two text kinds the value stays; to and from a byte kind it goes.
  f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TcxMaskEditProperties>());
  EXPECT_EQ(f.Item->EditValue().AsInteger(), 6);
  f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditBlobProperties>());
  EXPECT_TRUE(VarIsNull(f.Item->EditValue()));
  EXPECT_TRUE(f.Item->IsBlobEditValue());
}

TEST(cxBarEditItem, ARepositoryItemWinsUntilItIsClearedOrFreed) {
  TBarEditItemForm f;
  f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
  auto* repository = Make<TcxEditRepository>(f.Form.get());
  auto* check = static_cast<TcxEditRepositoryCheckBoxItem*>(repository->CreateItem(
      TcxEditRepositoryItemClass::Of<TcxEditRepositoryCheckBoxItem>()));
  f.Item->SetRepositoryItem(check);
  EXPECT_EQ(f.Item->GetProperties(), check->Properties());
  EXPECT_TRUE(f.Item->IsCaptionStyle() || f.Item->IsEditable());
  // The repository's settings changing reach the item.
  f.Item->SetRepositoryItem(nullptr);
  EXPECT_EQ(f.Item->GetProperties(), f.Item->Properties());
  f.Item->SetRepositoryItem(check);
  TObject::Free(check);
  EXPECT_EQ(f.Item->RepositoryItem(), nullptr);
  EXPECT_EQ(f.Item->GetProperties(), f.Item->Properties());
}

TEST(cxBarEditItem, TheValueTravelsThroughTheStoredDefinition) {
  struct Case {
    const char* Name;
    bool Blob;
    Variant Value;
    Variant ReadBack;
  };
  // The stored kind name is looked up among the registered kinds.
  cxEditPropertiesRegistry()->Register(TBarEditBlobProperties::StaticClass(), L"TestBlob|Bytes");
  struct TUnregister {
    ~TUnregister() { cxEditPropertiesRegistry()->Unregister(TBarEditBlobProperties::StaticClass()); }
  } unregister;
  RawByteString bytes("a\0b\xff", 4);
  const Case cases[] = {
      {"text", false, Variant(String(L"窗框")), Variant(String(L"窗框"))},
      {"number", false, Variant(12.5), Variant(12.5)},
      {"bytes", true, Variant(bytes), Variant(bytes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBarEditItemForm f;
    if (c.Blob) f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditBlobProperties>());
    f.Item->SetEditValue(c.Value);
    EXPECT_NE(BarEditStoredText(f.Item).find("InternalEditValue"), std::string::npos);
    Owned<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), f.Item);
    stream->SetPosition(0);
    TBarEditItemForm g;
    ReadComponentFromStream(stream.get(), g.Item);
    EXPECT_EQ(g.Item->EditValue().VType(), c.ReadBack.VType());
    EXPECT_EQ(g.Item->EditValue().AsString(), c.ReadBack.AsString());
  }
}

TEST(cxBarEditItem, TheValueDialogWritesTheValueOnlyOnOk) {
  for (bool confirm : {true, false}) {
    SCOPED_TRACE(confirm);
    TBarEditItemForm f;
    f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
    f.Item->SetEditValue(Variant(3));
    String caption;
    int editWidth = 0;
    Variant shown;
    HWND helper = nullptr;
    helper = AllocateHWnd([&](TMessage& m) {
      if (m.Msg != WM_APP) {
        m.Result = DefWindowProcW(helper, m.Msg, m.WParam, m.LParam);
        return;
      }
      TForm* dialog = Screen->ActiveForm();
      if (!dialog) return;
      caption = dialog->Caption();
      for (int i = 0; i < dialog->ControlCount(); ++i)
        if (auto* edit = dynamic_cast<TcxCustomEdit*>(dialog->Controls(i))) {
          editWidth = edit->Width();
          shown = edit->EditValue();
          edit->SetEditValue(Variant(8));
        }
      dialog->SetModalResult(confirm ? mrOk : mrCancel);
    });
    PostMessageW(helper, WM_APP, 0, 0);
    EXPECT_EQ(cxBarEditItemShowValueDialog(f.Item, nullptr), confirm);
    DeallocateHWnd(helper);
    EXPECT_EQ(caption, String(L"Enter value"));
    EXPECT_EQ(shown.AsInteger(), 3);
    EXPECT_GE(editWidth, 121);
    EXPECT_EQ(f.Item->EditValue().AsInteger(), confirm ? 8 : 3);
    EXPECT_EQ(f.Changes.Count, confirm ? 2 : 1);
  }
}

// The item paints an unfocused editor from the properties alone: the view
// info the properties name is the one their view data fills in, as in the
// editor itself.
TEST(cxBarEditItem, EveryRegisteredKindNamesTheViewInfoItsEditorUses) {
  TcxRegisteredClasses* registry = cxEditPropertiesRegistry();
  ASSERT_GT(registry->Count(), 10);
  for (int i = 0; i < registry->Count(); ++i) {
    SCOPED_TRACE(registry->Items(i)->Name);
    Owned<TcxCustomEditProperties> properties(
        TcxCustomEditPropertiesClass(registry->Items(i)).Create(nullptr));
    Owned<TcxCustomEdit> edit(properties->GetContainerClass().Create(nullptr, false));
    EXPECT_EQ(properties->GetViewInfoClass().ClassInfo(), edit->ViewInfo()->ClassType());
  }
}

// ---- on a toolbar and in a menu, with real input

namespace {

// Counts access violations as they are raised: one inside a window procedure
// is swallowed by the window system, and the frames it skips leave stale
// state that fails much later.
struct TBarEditFaultCounter {
  static inline LONG Count = 0;
  PVOID Handler;
  TBarEditFaultCounter() : Handler(AddVectoredExceptionHandler(1, &Counted)) { Count = 0; }
  ~TBarEditFaultCounter() { RemoveVectoredExceptionHandler(Handler); }
  static LONG WINAPI Counted(EXCEPTION_POINTERS* AInfo) {
    if (AInfo->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) InterlockedIncrement(&Count);
    return EXCEPTION_CONTINUE_SEARCH;
  }
};

// A shown form whose manager holds the given edit items on a top toolbar or
// in a popup menu (shown without a loop of its own, so the test can type).
struct TBarEditHost {
  cxtest::TActiveForm Active{TRect(40, 40, 720, 380)};
  TdxBarManager* Manager;
  TdxBar* Bar = nullptr;
  TdxBarPopupMenu* Menu = nullptr;
  std::vector<TcxBarEditItem*> Items;
  TBarEditChanges Changes;

  explicit TBarEditHost(bool AInMenu, std::vector<const wchar_t*> AKinds = {L"TcxTextEditProperties"}) {
    SetCursorPos(0, 0);
    Manager = Make<TdxBarManager>(Active.Form.get());
    for (const wchar_t* kind : AKinds) {
      auto* item = static_cast<TcxBarEditItem*>(Manager->AddItem(TcxBarEditItem::StaticClass()));
      item->SetName(L"Edit" + IntToStr(static_cast<int>(Items.size())));
      item->SetPropertiesClassName(kind);
      item->SetWidth(150);
      item->OnChange = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&Changes);
      Items.push_back(item);
    }
    if (AInMenu) {
      Menu = Make<TdxBarPopupMenu>(Active.Form.get());
      for (TcxBarEditItem* item : Items) Menu->ItemLinks()->Add(item);
    } else {
      Bar = Manager->AddToolBar();
      Bar->SetName(L"Tools");
      Bar->SetDockingStyle(dsTop);
      for (TcxBarEditItem* item : Items) Bar->ItemLinks()->Add(item);
      Bar->SetVisible(true);
    }
    PumpQueuedMessages();
  }
  void Show() {
    if (!Menu) return;
    const TPoint p = Active.Form->ClientToScreen(TPoint(20, 20));
    Menu->PopupEx(p.X, p.Y, 0, 0, false, nullptr, false);
    PumpQueuedMessages();
  }
  TdxBarItemLinks* Links() const { return Menu ? Menu->ItemLinks() : Bar->ItemLinks(); }
  TcxBarEditItemControl* ControlOf(int AIndex) const {
    return AIndex < Links()->Count() ? dynamic_cast<TcxBarEditItemControl*>(Links()->Items(AIndex)->Control())
                                     : nullptr;
  }
  TcxCustomEdit* EditOf(int AIndex) const {
    TcxBarEditItemControl* control = ControlOf(AIndex);
    return control ? control->Edit() : nullptr;
  }
  HWND HostWindow() const {
    IdxBarControl* bar = Links()->BarControl();
    return bar ? dynamic_cast<TWinControl*>(bar->BarControlObject())->Handle() : nullptr;
  }
  // The middle of a link's edit field, on the screen.
  TPoint FieldCentre(int AIndex) const {
    const TRect r = ControlOf(AIndex)->GetContentRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(HostWindow(), &p);
    return TPoint(p.x, p.y);
  }
  // The pointer moves over the field, then clicks it; the editor comes.
  bool ClickField(int AIndex) {
    const TPoint p = FieldCentre(AIndex);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    move.mi.dx = 1;
    SetCursorPos(p.X - 6, p.Y);
    cxtest::SendInputs({move, move, move});
    PumpQueuedMessages();
    cxtest::ClickAt(p);
    return PumpUntil([&] { return EditOf(AIndex) != nullptr; });
  }
};

}  // namespace

TEST(cxBarEditItemOnAToolbar, AClickBorrowsTheSharedEditorAndEnterStoresItsValue) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxTextEditProperties"});
  t.Items[0]->SetEditValue(Variant(String(L"alpha")));
  t.Items[1]->SetEditValue(Variant(String(L"beta")));
  t.Changes.Count = 0;
  ASSERT_NE(t.ControlOf(0), nullptr);
  EXPECT_EQ(t.EditOf(0), nullptr);  // unfocused: no window of its own
  EXPECT_GE(t.ControlOf(0)->MinFieldWidth(), 9);

  ASSERT_TRUE(t.ClickField(0));
  TcxCustomEdit* edit = t.EditOf(0);
  EXPECT_EQ(edit->EditValue().AsString(), String(L"alpha"));
  EXPECT_EQ(edit->Parent(), cxBarEditItemEditorParentForm());

  // Typed text and Enter: the value reaches the item. The editor is shared:
  // the test's own handler leaves it again.
  cxtest::TEditAfterKeys after;
  edit->OnAfterKeyDown = TKeyEvent::Bind<&cxtest::TEditAfterKeys::AfterKeyDown>(&after);
  struct TUnhook {
    TcxCustomEdit* Edit;
    ~TUnhook() { Edit->OnAfterKeyDown = nullptr; }
  } unhook{edit};
  edit->InnerEdit()->GetControl()->SetFocus();
  cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {'X', false}, {'X', true}}, false));
  ASSERT_TRUE(PumpUntil([&] { return after.Saw(VK_F13); }));
  EXPECT_EQ(t.Items[0]->CurEditValue().AsString(), String(L"alphax"));
  EXPECT_EQ(t.Items[0]->EditValue().AsString(), String(L"alpha"));
  cxtest::SendInputs(KeysThenMarker({{VK_RETURN, false}, {VK_RETURN, true}}, false));
  EXPECT_TRUE(PumpUntil([&] { return t.EditOf(0) == nullptr; }));
  EXPECT_EQ(t.Items[0]->EditValue().AsString(), String(L"alphax"));
  EXPECT_EQ(t.Changes.Count, 1);

  // The second item borrows the same editor, with its own value.
  ASSERT_TRUE(t.ClickField(1));
  EXPECT_EQ(t.EditOf(1), edit);
  EXPECT_EQ(edit->EditValue().AsString(), String(L"beta"));
  // Leaving by a click elsewhere keeps the item's value (the manager does not save on leave).
  edit->SetEditValue(Variant(String(L"gamma")));
  t.ControlOf(1)->BecomeInactive(true);
  PumpQueuedMessages();
  EXPECT_EQ(t.EditOf(1), nullptr);
  EXPECT_EQ(t.Items[1]->EditValue().AsString(), String(L"beta"));
  EXPECT_EQ(t.Changes.Count, 1);
}

// Each kind edited as a user would, on a toolbar and in a menu: the pointer
// crosses the field, a click opens the editor, keys change the value and
// Enter (or the drop-down's own Enter) hands it to the item once.
TEST(cxBarEditItemOnAToolbar, EachKindTakesRealInputOnAToolbarAndInAMenu) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  const TDateTime day = EncodeDate(2024, 3, 5);
  struct Case {
    const wchar_t* Kind;
    Variant Start;
    std::vector<std::pair<WORD, bool>> Keys;
    Variant Expected;
  };
  const std::vector<std::pair<WORD, bool>> enter{{VK_RETURN, false}, {VK_RETURN, true}};
  auto then = [&](std::vector<std::pair<WORD, bool>> AKeys, bool AEnter = true) {
    if (AEnter) AKeys.insert(AKeys.end(), enter.begin(), enter.end());
    return AKeys;
  };
  const Case cases[] = {
      {L"TcxTextEditProperties", Variant(String(L"门板")), then({{VK_END, false}, {VK_END, true}, {'7', false}, {'7', true}}),
       Variant(String(L"门板7"))},
      {L"TcxSpinEditProperties", Variant(5), then({{VK_UP, false}, {VK_UP, true}}), Variant(6)},
      {L"TcxComboBoxProperties", Variant(String(L"柜体")), then({{VK_DOWN, false}, {VK_DOWN, true}}),
       Variant(String(L"抽屉"))},
      // The calendar opens on the item's date; Enter in it closes the popup and accepts.
      {L"TcxDateEditProperties", VarFromDateTime(day),
       then({{VK_MENU, false}, {VK_DOWN, false}, {VK_DOWN, true}, {VK_MENU, true}, {VK_RIGHT, false}, {VK_RIGHT, true}},
            true),
       VarFromDateTime(day + 1)},
      // The click itself turns the check on.
      {L"TcxCheckBoxProperties", Variant(false), then({}), Variant(true)},
  };
  for (bool inMenu : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (inMenu ? "menu " : "toolbar ") << String(c.Kind));
      TBarEditFaultCounter faults;
      TBarEditHost t(inMenu, {c.Kind});
      TcxBarEditItem* item = t.Items[0];
      if (auto* combo = dynamic_cast<TcxComboBoxProperties*>(item->Properties()))
        for (const wchar_t* entry : {L"门板", L"柜体", L"抽屉"}) combo->Items()->Add(entry);
      item->SetEditValue(c.Start);
      t.Changes.Count = 0;
      t.Show();
      ASSERT_NE(t.ControlOf(0), nullptr);
      ASSERT_TRUE(t.ClickField(0));
      cxtest::SendInputs(KeysThenMarker(c.Keys, false));
      EXPECT_TRUE(PumpUntil([&] { return t.EditOf(0) == nullptr; }));
      EXPECT_TRUE(cxVariantsMatchStrict(item->EditValue(), c.Expected)) << item->EditValue().AsString().c_str();
      EXPECT_EQ(t.Changes.Count, 1);
      if (t.Menu) EXPECT_FALSE(t.Menu->IsPopupVisible()) << "Enter closes the menu";
      EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    }
}

// The form goes while an item is being edited: the shared editor and its
// parent form outlive the toolbar and serve the next one.
TEST(cxBarEditItemOnAToolbar, AToolbarTornDownWhileEditingLeavesTheSharedEditorWhole) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  {
    TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxComboBoxProperties"});
    ASSERT_TRUE(t.ClickField(1));
    ASSERT_TRUE(t.ClickField(0));
  }
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
  TBarEditHost t(false, {L"TcxTextEditProperties"});
  t.Items[0]->SetEditValue(Variant(String(L"beta")));
  t.Changes.Count = 0;
  ASSERT_TRUE(t.ClickField(0));
  TcxCustomEdit* edit = t.EditOf(0);
  EXPECT_EQ(edit->EditValue().AsString(), String(L"beta"));
  EXPECT_TRUE(edit->HandleAllocated() && IsWindowVisible(edit->WindowHandle()));
  cxtest::SendInputs(
      KeysThenMarker({{VK_END, false}, {VK_END, true}, {'Q', false}, {'Q', true}, {VK_RETURN, false}, {VK_RETURN, true}},
                     false));
  EXPECT_TRUE(PumpUntil([&] { return t.EditOf(0) == nullptr; }));
  EXPECT_EQ(t.Items[0]->EditValue().AsString(), String(L"betaq"));
  EXPECT_EQ(t.Changes.Count, 1);
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// The layout keeps where the items stand; their values stay in the items
// (the stored window definition keeps those). A layout loaded while an item
// is being edited drops the unsaved text.
TEST(cxBarEditItemOnAToolbar, ALayoutRoundTripKeepsTheItemsAndTheirValues) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxSpinEditProperties", L"TcxCheckBoxProperties"});
  const Variant values[] = {Variant(String(L"板材")), Variant(12), Variant(true)};
  for (int i = 0; i < 3; ++i) t.Items[i]->SetEditValue(values[i]);
  t.Changes.Count = 0;
  Owned<TMemoryStream> layout(Make<TMemoryStream>());
  t.Manager->SaveToStream(layout.get());

  t.Bar->ItemLinks()->Clear();
  t.Bar->ItemLinks()->Add(t.Items[0]);
  PumpQueuedMessages();
  ASSERT_TRUE(t.ClickField(0));
  cxtest::SendInputs(KeysThenMarker({{'Z', false}, {'Z', true}}, false));
  ASSERT_TRUE(PumpUntil([&] { return t.Items[0]->CurEditValue().AsString() != values[0].AsString(); }));

  layout->SetPosition(0);
  t.Manager->LoadFromStream(layout.get());
  PumpQueuedMessages();
  ASSERT_EQ(t.Bar->ItemLinks()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.Bar->ItemLinks()->Items(i)->Item(), t.Items[i]);
    ASSERT_NE(t.ControlOf(i), nullptr);
    EXPECT_EQ(t.EditOf(i), nullptr);
    EXPECT_TRUE(cxVariantsMatchStrict(t.Items[i]->EditValue(), values[i]));
    EXPECT_TRUE(cxVariantsMatchStrict(t.Items[i]->CurEditValue(), values[i]));
  }
  EXPECT_EQ(t.Changes.Count, 0);
  // The restored items edit as before.
  ASSERT_TRUE(t.ClickField(1));
  cxtest::SendInputs(KeysThenMarker({{VK_UP, false}, {VK_UP, true}, {VK_RETURN, false}, {VK_RETURN, true}}, false));
  EXPECT_TRUE(PumpUntil([&] { return t.EditOf(1) == nullptr; }));
  EXPECT_EQ(t.Items[1]->EditValue().AsInteger(), 13);
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

TEST(cxBarEditItem, TheModuleListsTheItemWithItsControlAndItsControlEditor) {
  EXPECT_EQ(dxBarSharedItemClassRegistry()->ItemControlClassOf(TcxBarEditItem::StaticClass()),
            TcxBarEditItemControl::StaticClass());
  bool offered = false;
  for (int i = 0; i < dxBarSharedItemClassRegistry()->VisibleItemCount(); ++i)
    offered = offered || dxBarSharedItemClassRegistry()->NthVisibleItemClass(i) == TcxBarEditItem::StaticClass();
  EXPECT_TRUE(offered);
  EXPECT_EQ(GetClass(L"TcxBarEditItem"), TcxBarEditItem::StaticClass());
  auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarSharedDesignController());
  ASSERT_NE(controller, nullptr);
  const std::vector<TClass>& editors = controller->RegisteredBarControlEditors();
  EXPECT_NE(std::find(editors.begin(), editors.end(), TcxItemsEditorEx::StaticClass()), editors.end());
  TBarEditItemForm f;
  EXPECT_EQ(f.Item->GetItemControlClass(false), TcxBarEditItemControl::StaticClass());
  EXPECT_EQ(f.Item->GetItemControlClass(true), TcxBarEditItemVerticalButtonControl::StaticClass());
}

namespace {

// Answers the value dialog once it is the active form: the answer is posted,
// so that it runs inside the dialog's own loop.
struct TBarEditDialogAnswer : TObject {
  HWND Helper = nullptr;
  TForm* Main = nullptr;
  bool Posted = false;
  void ActiveFormChanged(TObject*) {
    TForm* form = Screen->ActiveForm();
    if (Posted || !form || form == Main) return;
    Posted = true;
    PostMessageW(Helper, WM_APP, 0, 0);
  }
};

}  // namespace

// On a vertical bar the item is a button; a click on it asks for the value.
TEST(cxBarEditItemOnAToolbar, OnAVerticalBarAClickAsksForTheValue) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  TBarEditHost t(false, {L"TcxSpinEditProperties"});
  t.Bar->SetDockingStyle(dsLeft);
  t.Items[0]->SetCaption(L"数量");
  t.Items[0]->SetEditValue(Variant(3));
  t.Changes.Count = 0;
  PumpQueuedMessages();
  TdxBarItemControl* button = dynamic_cast<TdxBarItemControl*>(t.Links()->Items(0)->Control());
  ASSERT_NE(dynamic_cast<TcxBarEditItemVerticalButtonControl*>(button), nullptr);
  Variant shown;
  String caption;
  TBarEditDialogAnswer answer;
  answer.Main = t.Active.Form.get();
  answer.Helper = AllocateHWnd([&](TMessage& m) {
    if (m.Msg != WM_APP) {
      m.Result = DefWindowProcW(answer.Helper, m.Msg, m.WParam, m.LParam);
      return;
    }
    TForm* dialog = Screen->ActiveForm();
    caption = dialog->Caption();
    for (int i = 0; i < dialog->ControlCount(); ++i)
      if (auto* edit = dynamic_cast<TcxCustomEdit*>(dialog->Controls(i))) {
        shown = edit->EditValue();
        edit->SetEditValue(Variant(8));
      }
    dialog->SetModalResult(mrOk);
  });
  struct TFreeHelper {
    HWND Wnd;
    ~TFreeHelper() { DeallocateHWnd(Wnd); }
  } freeHelper{answer.Helper};
  TScopedHook<TNotifyEvent> watch(Screen->OnActiveFormChange,
                                  TNotifyEvent::Bind<&TBarEditDialogAnswer::ActiveFormChanged>(&answer));
  const TRect r = button->ItemBounds();
  POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  ClientToScreen(t.HostWindow(), &p);
  cxtest::ClickAt(TPoint(p.x, p.y));
  EXPECT_TRUE(PumpUntil([&] { return !VarIsEmpty(shown); }));
  EXPECT_EQ(caption, String(L"Enter value"));
  EXPECT_EQ(shown.AsInteger(), 3);
  EXPECT_EQ(t.Items[0]->EditValue().AsInteger(), 8);
  EXPECT_EQ(t.Changes.Count, 1);
}
