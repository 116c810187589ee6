#include "bars/model/dxBar.h"
#include "bars/model/dxBarManager.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEditProperties.h"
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
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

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

// ---- on a toolbar, with real input

namespace {

struct TBarEditToolbar {
  cxtest::TActiveForm Active{TRect(40, 40, 600, 260)};
  TdxBarManager* Manager;
  TdxBar* Bar;
  TcxBarEditItem* First;
  TcxBarEditItem* Second;
  TBarEditChanges Changes;

  TBarEditToolbar() {
    SetCursorPos(0, 0);
    Manager = Make<TdxBarManager>(Active.Form.get());
    Bar = Manager->AddToolBar();
    Bar->SetDockingStyle(dsTop);
    First = static_cast<TcxBarEditItem*>(Manager->AddItem(TcxBarEditItem::StaticClass()));
    Second = static_cast<TcxBarEditItem*>(Manager->AddItem(TcxBarEditItem::StaticClass()));
    for (TcxBarEditItem* item : {First, Second}) {
      item->OnChange = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&Changes);
      Bar->ItemLinks()->Add(item);
    }
    First->SetEditValue(Variant(String(L"alpha")));
    Second->SetEditValue(Variant(String(L"beta")));
    Changes.Count = 0;
    Bar->SetVisible(true);
    PumpQueuedMessages();
  }
  TcxBarEditItemControl* ControlOf(int AIndex) const {
    return dynamic_cast<TcxBarEditItemControl*>(Bar->ItemLinks()->Items(AIndex)->Control());
  }
  HWND BarWindow() const {
    return dynamic_cast<TWinControl*>(Bar->Control()->BarControlObject())->Handle();
  }
  // A click in the middle of a link's edit field.
  void ClickField(int AIndex) {
    TcxBarEditItemControl* control = ControlOf(AIndex);
    const TRect r = control->GetContentRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    POINT screen = p;
    ClientToScreen(BarWindow(), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(BarWindow(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    PostMessageW(BarWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageW(BarWindow(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    PumpQueuedMessages();
  }
};

}  // namespace

TEST(cxBarEditItemOnAToolbar, AClickBorrowsTheSharedEditorAndEnterStoresItsValue) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  TBarEditToolbar t;
  TcxBarEditItemControl* first = t.ControlOf(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Edit(), nullptr);   // unfocused: no window of its own
  EXPECT_EQ(first->MinFieldWidth() >= 9, true);

  t.ClickField(0);
  ASSERT_TRUE(PumpUntil([&] { return t.ControlOf(0)->Edit() != nullptr; }));
  TcxCustomEdit* edit = t.ControlOf(0)->Edit();
  EXPECT_EQ(edit->EditValue().AsString(), String(L"alpha"));
  EXPECT_EQ(edit->Parent(), cxBarEditItemEditorParentForm());

  // Typed text and Enter: the value reaches the item.
  cxtest::TEditAfterKeys after;
  edit->OnAfterKeyDown = TKeyEvent::Bind<&cxtest::TEditAfterKeys::AfterKeyDown>(&after);
  edit->InnerEdit()->GetControl()->SetFocus();
  cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {'X', false}, {'X', true}}, false));
  ASSERT_TRUE(PumpUntil([&] { return after.Saw(VK_F13); }));
  EXPECT_EQ(t.First->CurEditValue().AsString(), String(L"alphax"));
  EXPECT_EQ(t.First->EditValue().AsString(), String(L"alpha"));
  cxtest::SendInputs(KeysThenMarker({{VK_RETURN, false}, {VK_RETURN, true}}, false));
  PumpUntil([&] { return t.ControlOf(0)->Edit() == nullptr; });
  EXPECT_EQ(t.First->EditValue().AsString(), String(L"alphax"));
  EXPECT_EQ(t.Changes.Count, 1);

  // The second item borrows the same editor, with its own value.
  t.ClickField(1);
  ASSERT_TRUE(PumpUntil([&] { return t.ControlOf(1)->Edit() != nullptr; }));
  EXPECT_EQ(t.ControlOf(1)->Edit(), edit);
  EXPECT_EQ(edit->EditValue().AsString(), String(L"beta"));
  // Leaving by a click elsewhere keeps the item's value (the manager does not save on leave).
  edit->SetEditValue(Variant(String(L"gamma")));
  t.ControlOf(1)->BecomeInactive(true);
  PumpQueuedMessages();
  EXPECT_EQ(t.ControlOf(1)->Edit(), nullptr);
  EXPECT_EQ(t.Second->EditValue().AsString(), String(L"beta"));
  EXPECT_EQ(t.Changes.Count, 1);
}

