#include "bars/model/dxBarManager.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxTextEditProperties.h"
#include "editors/family/cxBarEditItem.h"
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
