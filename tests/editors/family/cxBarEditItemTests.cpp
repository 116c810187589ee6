#include "bars/controls/dxBarPainter.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarHints.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxDropDownEditPopup.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxTextEdit.h"
#include "editors/core/cxTextEditProperties.h"
#include "editors/core/cxTextEditViewData.h"
#include "editors/core/cxVariants.h"
#include "editors/family/cxBarEditItem.h"
#include "editors/family/cxBarEditItemControl.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxMRUEdit.h"
#include "platform/gui/ImgList.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "editors/family/cxSpinEdit.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/Streams.h"
#include "platform/gui/ActnList.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"
#include "tests/editors/core/cxEditTypingSupport.h"
#include "tests/support/EscapedExceptions.h"
#include "tests/support/FormRoundTrip.h"
#include "tests/support/FreedMemory.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/KeyInput.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/ScopedTranslation.h"
#include "tests/support/TestObjects.h"
#include "tests/support/TestWindowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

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

// Button settings stored by a repository item or a bar's edit item read back
// with exactly their stored buttons: none when all were removed (an empty list
// is not written), not the ellipsis new settings start with.
TEST(cxEditRepositoryItemKinds, StoredButtonSettingsHaveExactlyTheirStoredButtons) {
  auto buttonsOf = [](TcxCustomEditProperties* AProperties) {
    auto* properties = dynamic_cast<TcxCustomButtonEditProperties*>(AProperties);
    return properties ? properties->Buttons() : nullptr;
  };
  auto readBack = [](TComponent* AStored, TComponent* ATarget) {
    Owned<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), AStored);
    stream->SetPosition(0);
    ReadComponentFromStream(stream.get(), ATarget);
  };
  for (int count : {0, 2}) {
    SCOPED_TRACE(count);
    auto fill = [&](TcxEditButtons* AButtons) {
      AButtons->Clear();
      for (int i = 0; i < count; ++i) AButtons->Add()->SetKind(bkGlyph);
    };
    auto expectStored = [&](TcxEditButtons* AButtons) {
      ASSERT_NE(AButtons, nullptr);
      ASSERT_EQ(AButtons->Count(), count);
      for (int i = 0; i < count; ++i) EXPECT_EQ(AButtons->Items(i)->Kind(), bkGlyph);
    };
    Owned<TcxEditRepositoryButtonItem> item(Make<TcxEditRepositoryButtonItem>(nullptr));
    fill(item->Properties()->Buttons());
    Owned<TcxEditRepositoryButtonItem> readItem(Make<TcxEditRepositoryButtonItem>(nullptr));
    readBack(item.get(), readItem.get());
    expectStored(readItem->Properties()->Buttons());

    TBarEditItemForm f, g;
    f.Item->SetPropertiesClassName(L"TcxButtonEditProperties");
    fill(buttonsOf(f.Item->GetProperties()));
    readBack(f.Item, g.Item);
    expectStored(buttonsOf(g.Item->GetProperties()));
  }
}

// A list taken out of the form that owns the item (the form tells its
// components of the removal) or freed outside it (the settings hear of that
// themselves) is dropped from the setting that used it, and only from that.
TEST(cxEditRepositoryItemKinds, AFreedImageListLeavesTheImageComboSettings) {
  for (bool large : {false, true})
    for (bool removedOnly : {false, true}) {
      SCOPED_TRACE(testing::Message() << (large ? "large " : "") << (removedOnly ? "removed" : "freed"));
      Owned<TForm> owner(Make<TForm>(nullptr, 0));
      Owned<TComponent> elsewhere(Make<TComponent>(nullptr));
      auto* item = Make<TcxEditRepositoryImageComboBoxItem>(owner.get());
      auto* images = Make<TImageList>(removedOnly ? owner.get() : elsewhere.get());
      auto* other = Make<TImageList>(owner.get());
      if (large) {
        item->Properties()->SetLargeImages(images);
        item->Properties()->SetImages(other);
      } else {
        item->Properties()->SetImages(images);
        item->Properties()->SetLargeImages(other);
      }
      if (removedOnly)
        owner->RemoveComponent(images);
      else
        TObject::Free(images);
      EXPECT_EQ(large ? item->Properties()->LargeImages() : item->Properties()->Images(), nullptr);
      EXPECT_EQ(large ? item->Properties()->Images() : item->Properties()->LargeImages(), other);
      if (removedOnly) TObject::Free(images);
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

// The value a kind change drops is a change the item's handler hears; that
// handler may free the item, and the change of settings ends there.
TEST(cxBarEditItem, AChangeHandlerMayFreeTheItemWhoseKindChangeDropsItsValue) {
  struct Case {
    const char* Name;
    std::function<void(TBarEditItemForm&)> ChangeKind;
  } cases[] = {
      {"own settings of a byte kind",
       [](TBarEditItemForm& f) {
         f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditBlobProperties>());
       }},
      {"a repository item of a byte kind",
       [](TBarEditItemForm& f) {
         auto* repository = Make<TcxEditRepository>(f.Form.get());
         f.Item->SetRepositoryItem(
             repository->CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositoryImageItem>()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBarEditItemForm f;
    f.Item->SetEditValue(Variant(String(L"橡木")));
    TcxObjectLinkScope alive(f.Item);
    cxtest::TEditFreer freer;
    f.Item->OnChange = TNotifyEvent::Bind<&cxtest::TEditFreer::Free>(&freer);
    c.ChangeKind(f);
    EXPECT_FALSE(alive.Alive());
    EXPECT_EQ(freer.Calls, 1);
  }
}

TEST(cxBarEditItem, ARepositoryItemWinsUntilItIsClearedOrFreed) {
  TBarEditItemForm f;
  f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
  auto* repository = Make<TcxEditRepository>(f.Form.get());
  auto* check = static_cast<TcxEditRepositoryCheckBoxItem*>(repository->CreateItem(
      TcxEditRepositoryItemClass::Of<TcxEditRepositoryCheckBoxItem>()));
  f.Item->SetRepositoryItem(check);
  EXPECT_EQ(f.Item->GetProperties(), check->Properties());
  EXPECT_TRUE(f.Item->IsEditable());
  // The repository's settings changing reach the item: the editor state kept
  // for the old settings goes.
  f.Item->EditData() = Make<TcxCustomEditData>(nullptr);
  check->Properties()->SetMultiLine(true);
  EXPECT_EQ(f.Item->EditData(), nullptr);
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
    const std::string text = BarEditStoredText(f.Item);
    EXPECT_NE(text.find("InternalEditValue"), std::string::npos);
    EXPECT_EQ(text.find(" EditValue ="), std::string::npos) << "the published value itself is not stored";
    Owned<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), f.Item);
    stream->SetPosition(0);
    TBarEditItemForm g;
    ReadComponentFromStream(stream.get(), g.Item);
    EXPECT_EQ(g.Item->EditValue().VType(), c.ReadBack.VType());
    EXPECT_EQ(g.Item->EditValue().AsString(), c.ReadBack.AsString());
  }
}

// The item's repository item is found only once the stored form has been
// read, after the value: a value stored in the binary form of the repository
// item's kind reads back as it was written, and the form with it.
TEST(cxBarEditItem, AValueOfARepositoryItemsBinaryKindTravelsWithItsForm) {
  RawByteString bytes("a\0b\xff", 4);
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  form->SetName(L"StoredForm");
  auto* image = Make<TcxEditRepositoryImageItem>(form.get());
  image->SetName(L"Picture");
  auto* manager = Make<TdxBarManager>(form.get());
  auto* item = static_cast<TcxBarEditItem*>(manager->AddItem(TcxBarEditItem::StaticClass()));
  item->SetName(L"Item");
  item->SetRepositoryItem(image);
  item->SetEditValue(Variant(bytes));
  ASSERT_TRUE(item->IsBlobEditValue());
  Owned<TForm> read;
  ASSERT_NO_THROW(read = ReadBackForm(form.get()));
  auto* readItem = dynamic_cast<TcxBarEditItem*>(read->FindComponent(L"Item"));
  ASSERT_NE(readItem, nullptr);
  EXPECT_EQ(readItem->RepositoryItem(), read->FindComponent(L"Picture"));
  EXPECT_EQ(readItem->EditValue().VType(), Variant(bytes).VType());
  EXPECT_EQ(readItem->EditValue().AsAnsiString(), bytes);
}

TEST(cxBarEditItem, AFormHoldingARepositoryWithItsItemsReadsBack) {
  Owned<TForm> form(Make<TForm>(nullptr, 0));
  form->SetName(L"StoredForm");
  auto* repository = Make<TcxEditRepository>(form.get());
  repository->SetName(L"Repository");
  TcxEditRepositoryItem* spin =
      repository->CreateItemEx(TcxEditRepositoryItemClass::Of<TcxEditRepositorySpinItem>(), form.get());
  spin->SetName(L"Spin");
  auto* manager = Make<TdxBarManager>(form.get());
  auto* item = static_cast<TcxBarEditItem*>(manager->AddItem(TcxBarEditItem::StaticClass()));
  item->SetName(L"Item");
  item->SetRepositoryItem(spin);
  item->SetEditValue(Variant(7));
  Owned<TForm> read;
  ASSERT_NO_THROW(read = ReadBackForm(form.get()));
  auto* readRepository = dynamic_cast<TcxEditRepository*>(read->FindComponent(L"Repository"));
  ASSERT_NE(readRepository, nullptr);
  ASSERT_EQ(readRepository->Count(), 1);
  EXPECT_EQ(readRepository->Items(0), read->FindComponent(L"Spin"));
  auto* readItem = dynamic_cast<TcxBarEditItem*>(read->FindComponent(L"Item"));
  ASSERT_NE(readItem, nullptr);
  EXPECT_EQ(readItem->RepositoryItem(), readRepository->Items(0));
  EXPECT_EQ(readItem->EditValue().AsInteger(), 7);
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
  // The link's control is left while its bar cannot take the focus (its window is disabled).
  void LeaveWhileTheBarCannotTakeTheFocus(int AIndex, bool AAccept) {
    EnableWindow(HostWindow(), FALSE);
    ControlOf(AIndex)->BecomeInactive(AAccept);
    EnableWindow(HostWindow(), TRUE);
    PumpQueuedMessages();
  }
  // The middle of a link's edit field, on the screen.
  TPoint FieldCentre(int AIndex) const {
    const TRect r = ControlOf(AIndex)->GetContentRect();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(HostWindow(), &p);
    return TPoint(p.x, p.y);
  }
  // The pointer moves over the field, then clicks it.
  void Click(int AIndex) {
    const TPoint p = FieldCentre(AIndex);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    move.mi.dx = 1;
    SetCursorPos(p.X - 6, p.Y);
    cxtest::SendInputs({move, move, move});
    PumpQueuedMessages();
    cxtest::ClickAt(p);
  }
  // The click, and the editor comes.
  bool ClickField(int AIndex) {
    Click(AIndex);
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

// The shared editor takes the settings of each item it is lent to, also those
// its inner edit keeps (length limit, echo, case), whichever item had it before.
TEST(cxBarEditItemOnAToolbar, TheSharedEditorTakesTheInnerSettingsOfEachItemInTurn) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxTextEditProperties"});
  auto* limited = static_cast<TcxTextEditProperties*>(t.Items[1]->Properties());
  limited->SetMaxLength(3);
  limited->SetEchoMode(eemPassword);
  limited->SetCharCase(ecUpperCase);
  struct TInner {
    LRESULT Limit;
    bool Password, Upper;
  };
  auto innerOf = [&](int AIndex) {
    HWND inner = t.EditOf(AIndex)->InnerEdit()->GetControl()->Handle();
    return TInner{SendMessageW(inner, EM_GETLIMITTEXT, 0, 0), SendMessageW(inner, EM_GETPASSWORDCHAR, 0, 0) != 0,
                  (GetWindowLongPtrW(inner, GWL_STYLE) & ES_UPPERCASE) != 0};
  };
  for (auto [first, second] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE(testing::Message() << first << " then " << second);
    for (int index : {first, second}) {
      ASSERT_TRUE(t.ClickField(index));
      const TInner inner = innerOf(index);
      const bool isLimited = index == 1;
      if (isLimited)
        EXPECT_EQ(inner.Limit, 3);
      else
        EXPECT_GT(inner.Limit, 3);
      EXPECT_EQ(inner.Password, isLimited);
      EXPECT_EQ(inner.Upper, isLimited);
    }
    cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
    ASSERT_TRUE(PumpUntil([&] { return t.EditOf(second) == nullptr; }));
  }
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
      EXPECT_TRUE(cxVariantsMatchStrict(item->EditValue(), c.Expected)) << "value of type " << item->EditValue().VType();
      EXPECT_EQ(t.Changes.Count, 1);
      if (t.Menu) {
        EXPECT_FALSE(t.Menu->IsPopupVisible()) << "Enter closes the menu";
      }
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

// An item being edited goes with its control when code changes the toolbar
// (another item hidden, the toolbar hidden): leaving the editor runs the
// item's OnExit, which frees the toolbar or the manager. The change ends with
// nothing gone touched.
TEST(cxBarEditItemOnAToolbar, AnExitThatFreesWhatTheChangeHoldsEndsTheChange) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  struct TExit : TObject {
    std::function<void()> Free;
    int Calls = 0;
    void Notify(TObject*) {
      if (Calls++ == 0) Free();
    }
  };
  for (bool toolbarHidden : {false, true})
    for (bool manager : {false, true}) {
      SCOPED_TRACE(toolbarHidden ? "the toolbar hidden" : "another item hidden");
      SCOPED_TRACE(manager ? "frees the manager" : "frees the toolbar");
      THeapGuard guard;
      TBarEditHost t(false, {L"TcxTextEditProperties"});
      TdxBarButton* other = t.Manager->AddButton();
      other->SetCaption(L"订单查询");
      t.Bar->ItemLinks()->Add(other);
      PumpQueuedMessages();
      ASSERT_TRUE(t.ClickField(0));
      TExit exit;
      exit.Free = [&] {
        if (manager) {
          TObject::Free(std::exchange(t.Manager, nullptr));
          t.Bar = nullptr;
        } else {
          TObject::Free(std::exchange(t.Bar, nullptr));
        }
      };
      t.Items[0]->OnExit = TNotifyEvent::Bind<&TExit::Notify>(&exit);
      TBarEditFaultCounter faults;
      if (toolbarHidden)
        t.Bar->SetVisible(false);
      else
        other->SetVisible(ivNever);
      PumpQueuedMessages();
      EXPECT_EQ(exit.Calls, 1);
      EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    }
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

// ---- the item's own rules, without windows

namespace {

// A text kind that edits nothing itself: the value dialog asks its filter helper.
class TBarEditFilterOnlyProperties : public TcxTextEditProperties {
  DECLARE_CLASS(TBarEditFilterOnlyProperties, TcxTextEditProperties)
  using TcxTextEditProperties::TcxTextEditProperties;
  TcxEditSupportedOperations GetSupportedOperations() override {
    return TcxTextEditProperties::GetSupportedOperations() - TcxEditSupportedOperations{esoEditing};
  }
};

// A kind no filter helper serves, and which edits nothing itself.
class TBarEditNoHelperProperties : public TcxCustomEditProperties {
  DECLARE_CLASS(TBarEditNoHelperProperties, TcxCustomEditProperties)
  using TcxCustomEditProperties::TcxCustomEditProperties;
  TcxEditSupportedOperations GetSupportedOperations() override { return TcxEditSupportedOperations(); }
};

}  // namespace

IMPLEMENT_CLASS(TBarEditFilterOnlyProperties, TcxTextEditProperties,
                (ConstructWith<TBarEditFilterOnlyProperties, TPersistent>))
IMPLEMENT_CLASS(TBarEditNoHelperProperties, TcxCustomEditProperties,
                (ConstructWith<TBarEditNoHelperProperties, TPersistent>))

// The item goes with its settings: that neither empties its value through
// OnChange nor repaints the bars that may be going with it.
TEST(cxBarEditItem, FreeingAnItemFiresNoChange) {
  for (bool blob : {false, true}) {
    SCOPED_TRACE(blob);
    TBarEditItemForm f;
    auto* repository = Make<TcxEditRepository>(f.Form.get());
    auto* spin = static_cast<TcxEditRepositorySpinItem*>(
        repository->CreateItem(TcxEditRepositoryItemClass::Of<TcxEditRepositorySpinItem>()));
    if (blob) {
      f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditBlobProperties>());
      f.Item->SetEditValue(Variant(RawByteString("\x01\x02", 2)));
    } else {
      f.Item->SetRepositoryItem(spin);
      f.Item->SetEditValue(Variant(4));
    }
    f.Changes.Count = 0;
    TObject::Free(f.Item);
    EXPECT_EQ(f.Changes.Count, 0);
  }
}

// A damaged byte count in a stored definition fails as a short read does.
TEST(cxBarEditItem, ADamagedByteCountFailsToRead) {
  const RawByteString bytes("a\0b\xff", 4);
  for (int32_t count : {5, 0x7FFFFFF0, -1}) {
    SCOPED_TRACE(count);
    TBarEditItemForm f;
    f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditBlobProperties>());
    f.Item->SetEditValue(Variant(bytes));
    Owned<TMemoryStream> stream(Make<TMemoryStream>());
    WriteComponentToStream(stream.get(), f.Item);
    // The count stands right before the value's bytes.
    auto* data = static_cast<char*>(stream->Memory());
    const std::string image(data, static_cast<size_t>(stream->Size()));
    const size_t at = image.find(std::string("\x04\0\0\0a\0b\xff", 8));
    ASSERT_NE(at, std::string::npos);
    std::memcpy(data + at, &count, sizeof count);
    stream->SetPosition(0);
    TBarEditItemForm g;
    EXPECT_THROW(ReadComponentFromStream(stream.get(), g.Item), EReadError);
    EXPECT_TRUE(VarIsNull(g.Item->EditValue()));
  }
}

namespace {

// Runs AInspect inside the value dialog's own loop once the dialog is the
// active form, then closes it with AResult.
// The dialog made active and its editor focused, as a user's click gives
// it; false when the focus did not come.
bool FocusDialogEditor(TForm* ADialog, TcxCustomEdit* AEdit) {
  cxtest::Activate(ADialog->Handle());
  AEdit->SetFocus();
  return PumpUntil([&] { return AEdit->Focused(); });
}

struct TBarEditDialogDriver : TObject {
  std::function<void(TForm*)> Inspect;
  int Result = mrOk;
  String Caption = L"Enter value";
  HWND Helper = nullptr;
  bool Ran = false;
  // Without APost it waits to be asked (a posted message would keep the
  // loop from taking the input that opens the dialog).
  explicit TBarEditDialogDriver(bool APost = true) {
    Helper = AllocateHWnd([this](TMessage& m) {
      if (m.Msg != WM_APP) {
        m.Result = DefWindowProcW(Helper, m.Msg, m.WParam, m.LParam);
        return;
      }
      TForm* dialog = Screen->ActiveForm();
      if (!dialog || dialog->Caption() != Caption) {
        PostMessageW(Helper, WM_APP, 0, 0);
        return;
      }
      Ran = true;
      if (Inspect) Inspect(dialog);
      // Without a result the dialog is left to the input the inspection
      // sent, or to what freed it.
      if (Result != mrNone) dialog->SetModalResult(Result);
    });
    if (APost) PostMessageW(Helper, WM_APP, 0, 0);
  }
  ~TBarEditDialogDriver() override { DeallocateHWnd(Helper); }
};

template <class T>
T* BarEditDialogChild(TForm* ADialog) {
  for (int i = 0; i < ADialog->ControlCount(); ++i)
    if (auto* child = dynamic_cast<T*>(ADialog->Controls(i))) return child;
  return nullptr;
}

// OK pressed as a user presses it: sent, not waited for, the dialog's own
// loop takes the click once the caller returns to it.
void ClickDialogOk(TForm* ADialog) {
  TcxButton* ok = BarEditDialogChild<TcxButton>(ADialog);
  const TPoint centre = ok->ClientToScreen(TPoint(ok->Width() / 2, ok->Height() / 2));
  SetCursorPos(centre.X, centre.Y);
  INPUT down{}, up{};
  down.type = up.type = INPUT_MOUSE;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  cxtest::SendInputs({down, up});
}

}  // namespace

// The dialog's layout follows its font: a margin of a quarter of the button
// height, buttons twelve digits wide, the editor as wide as the link or, when
// that is narrower, as both buttons with their gap.
TEST(cxBarEditItem, TheValueDialogLaysItselfOutFromItsFont) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  struct Case {
    const char* Name;
    bool Link;
    int LinkWidth;
  };
  const Case cases[] = {{"no link", false, 0}, {"wide link", true, 260}, {"narrow link", true, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBarEditHost t(false, {L"TcxSpinEditProperties"});
    t.Manager->Font()->SetName(L"Tahoma");
    t.Manager->Font()->SetHeight(-17);
    TdxBarItemLink* link = c.Link ? t.Links()->Items(0) : nullptr;
    if (link) link->SetUserWidth(c.LinkWidth);
    PumpQueuedMessages();
    const int W = link ? link->Width() : 121;
    TBarEditDialogDriver driver;
    driver.Result = mrCancel;
    driver.Inspect = [&](TForm* dialog) {
      const TFont* expected = link ? dynamic_cast<TControl*>(link->BarControl()->BarControlObject())->Font()
                                   : t.Manager->Font();
      EXPECT_EQ(dialog->Font()->Height(), expected->Height());
      EXPECT_EQ(dialog->Font()->Name(), expected->Name());
      auto* edit = BarEditDialogChild<TcxCustomEdit>(dialog);
      auto* bevel = BarEditDialogChild<TBevel>(dialog);
      std::vector<TcxButton*> buttons;
      for (int i = 0; i < dialog->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TcxButton*>(dialog->Controls(i))) buttons.push_back(b);
      ASSERT_TRUE(edit && bevel && buttons.size() == 2u);
      TcxButton* ok = buttons[0];
      TcxButton* cancel = buttons[1];
      EXPECT_EQ(ok->Caption(), String(L"OK"));
      EXPECT_EQ(cancel->Caption(), String(L"Cancel"));
      dialog->Canvas()->Font()->Assign(dialog->Font());
      const int w = dialog->Canvas()->TextWidth(L"0");
      const int h = ok->Height(), a = h / 4, H = edit->Height();
      EXPECT_EQ(h, MulDiv(dialog->Canvas()->TextHeight(L"0"), 5, 3));
      EXPECT_EQ(ok->Width(), 12 * w);
      const int d = 2 * a + 2 * ok->Width();
      EXPECT_EQ(edit->BoundsRect(), TRect(a, a, a + std::max(W, d), a + H));
      EXPECT_EQ(dialog->ClientWidth(), std::max(W, d) + 2 * a);
      EXPECT_EQ(dialog->ClientHeight(), H + 4 * a + h + 2);
      EXPECT_EQ(bevel->BoundsRect(), TRect(a, 2 * a + H, a + std::max(W, d), 2 * a + H + 2));
      EXPECT_EQ(ok->Left(), (dialog->ClientWidth() - d) / 2);
      EXPECT_EQ(ok->Top(), 3 * a + H + 2);
      EXPECT_EQ(cancel->Left(), ok->Left() + ok->Width() + 2 * a);
      EXPECT_EQ(cancel->Top(), ok->Top());
    };
    EXPECT_FALSE(cxBarEditItemShowValueDialog(t.Items[0], link));
    EXPECT_TRUE(driver.Ran);
  }
}

// The dialog's caption and buttons are texts a translation replaces.
TEST(cxBarEditItem, TheValueDialogsTextsAreTranslated) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  TBarEditItemForm f;
  f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
  TScopedTranslation translation{
      {&dxSBAR_CXEDITVALUEDIALOGCAPTION, L"输入值"}, {&dxSBAR_DIALOGOK, L"确定"}, {&dxSBAR_DIALOGCANCEL, L"取消"}};
  TBarEditDialogDriver driver;
  driver.Caption = L"输入值";
  driver.Result = mrCancel;
  std::vector<String> buttons;
  driver.Inspect = [&](TForm* dialog) {
    for (int i = 0; i < dialog->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TcxButton*>(dialog->Controls(i))) buttons.push_back(b->Caption());
  };
  EXPECT_FALSE(cxBarEditItemShowValueDialog(f.Item, nullptr));
  EXPECT_TRUE(driver.Ran) << "no dialog with the translated caption";
  EXPECT_EQ(buttons, (std::vector<String>{L"确定", L"取消"}));
}

// The dialog's editor runs none of the item's handlers; a kind that edits
// nothing itself takes its value through its filter helper, and without one
// the dialog fails with an empty message and leaves no form behind.
TEST(cxBarEditItem, TheValueDialogRunsNoItemHandlersAndAsksTheFilterHelper) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  {
    TBarEditItemForm f;
    f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
    TBarEditChanges propertiesChanges;
    f.Item->Properties()->OnChange = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&propertiesChanges);
    f.Item->Properties()->OnEditValueChanged = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&propertiesChanges);
    TBarEditDialogDriver driver;
    driver.Inspect = [&](TForm* dialog) {
      auto* edit = BarEditDialogChild<TcxCustomEdit>(dialog);
      ASSERT_NE(edit, nullptr);
      EXPECT_FALSE(edit->ActiveProperties()->OnChange.Assigned());
      EXPECT_FALSE(edit->ActiveProperties()->OnEditValueChanged.Assigned());
      edit->SetEditValue(Variant(9));
    };
    EXPECT_TRUE(cxBarEditItemShowValueDialog(f.Item, nullptr));
    EXPECT_EQ(f.Item->EditValue().AsInteger(), 9);
    EXPECT_EQ(propertiesChanges.Count, 0);
    EXPECT_EQ(f.Changes.Count, 1);
  }
  {
    TBarEditItemForm f;
    f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditFilterOnlyProperties>());
    f.Item->SetEditValue(Variant(String(L"柜门")));
    Variant shown;
    TBarEditDialogDriver driver;
    driver.Inspect = [&](TForm* dialog) {
      auto* edit = BarEditDialogChild<TcxCustomEdit>(dialog);
      ASSERT_NE(edit, nullptr);
      shown = edit->EditValue();
      edit->SetEditValue(Variant(String(L"抽屉")));
    };
    EXPECT_TRUE(cxBarEditItemShowValueDialog(f.Item, nullptr));
    EXPECT_EQ(shown.AsString(), String(L"柜门"));
    EXPECT_EQ(f.Item->EditValue().AsString(), String(L"抽屉"));
  }
  {
    TBarEditItemForm f;
    f.Item->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditNoHelperProperties>());
    const int forms = Screen->FormCount();
    try {
      cxBarEditItemShowValueDialog(f.Item, nullptr);
      ADD_FAILURE() << "no error";
    } catch (EdxException& e) {
      EXPECT_TRUE(e.Message.empty());
    }
    EXPECT_EQ(Screen->FormCount(), forms);
  }
}

// A focused drop-down kind draws the bar's arrow in the borrowed editor's
// own button, on the editor's window.
TEST(cxBarEditItemOnAToolbar, AFocusedDropDownKindShowsItsArrowInTheEditor) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  for (const wchar_t* kind : {L"TcxComboBoxProperties", L"TcxDateEditProperties"}) {
    SCOPED_TRACE(String(kind));
    TBarEditHost t(false, {kind});
    ASSERT_TRUE(t.ClickField(0));
    TcxCustomEdit* edit = t.EditOf(0);
    PumpQueuedMessages();
    TcxCustomEditViewInfo* viewInfo = edit->EditViewInfo();
    ASSERT_EQ(viewInfo->ButtonCount(), 1);
    const TRect button = viewInfo->ButtonsInfo[0]->Bounds;
    TTestWindowPixels pixels(edit->WindowHandle());
    int dark = 0;
    for (int y = button.Top; y < button.Bottom; ++y)
      for (int x = button.Left; x < button.Right; ++x) {
        const COLORREF c = pixels.At(x, y);
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 150;
      }
    EXPECT_GE(dark, 3) << "the arrow";
    t.ControlOf(0)->BecomeInactive(true);
    PumpQueuedMessages();
  }
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

namespace {

// The hints the manager shows, in order.
class TBarEditHintWindow : public IdxBarHintWindow {
 public:
  bool IsScreenTipMode() override { return false; }
  bool IsVisible() override { return Visible; }
  void HideHint() override { Visible = false; }
  bool ActivateHintEx(TdxBarManager*, const String& AText, const String&) override {
    Shown.push_back(AText);
    Visible = true;
    return true;
  }
  void Release() override {}
  bool Visible = false;
  std::vector<String> Shown;
};
TBarEditHintWindow* gBarEditHintWindow = nullptr;
IdxBarHintWindow* MakeBarEditHintWindow() { return gBarEditHintWindow; }

}  // namespace

// The pointer crossing from one editor button to another shows the other
// button's hint at once; off the buttons the item's own hint comes back.
TEST(cxBarEditItemOnAToolbar, EachEditorButtonShowsItsOwnHint) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  TBarEditHintWindow window;
  gBarEditHintWindow = &window;
  TScopedHook<TdxBarHintWindowFactory> factory{dxBarHintWindowFactory(), &MakeBarEditHintWindow};
  TBarEditHost t(false, {L"TcxButtonEditProperties"});
  TcxBarEditItem* item = t.Items[0];
  item->SetHint(L"型号");
  auto* properties = static_cast<TcxButtonEditProperties*>(item->Properties());
  properties->Buttons()->Items(0)->SetHint(L"选择");
  TcxEditButton* second = properties->Buttons()->Add();
  second->SetKind(bkEllipsis);
  second->SetHint(L"清除");
  PumpQueuedMessages();
  TcxBarEditItemControl* control = t.ControlOf(0);
  ASSERT_NE(control, nullptr);
  const TRect content = control->GetContentRect();
  control->CalculateEditViewInfo(content, TPoint(-1, -1), true);
  ASSERT_EQ(control->EditViewInfo()->ButtonCount(), 2);
  auto moveTo = [&](TPoint APoint) {
    POINT p{APoint.X, APoint.Y};
    ClientToScreen(t.HostWindow(), &p);
    SetCursorPos(p.x - 2, p.y);
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    move.mi.dx = 1;
    cxtest::SendInputs({move, move});
    PumpQueuedMessages();
  };
  auto centre = [](const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); };
  const TRect first = control->EditViewInfo()->ButtonsInfo[0]->Bounds;
  const TRect other = control->EditViewInfo()->ButtonsInfo[1]->Bounds;

  moveTo(TPoint(content.Left + 8, (content.Top + content.Bottom) / 2));
  if (!window.Visible && dxBarHintTimers().HintTimer) dxBarHintTimerFired(dxBarHintTimers().HintTimer);
  ASSERT_TRUE(window.Visible);
  EXPECT_EQ(window.Shown.back(), String(L"型号"));
  moveTo(centre(first));
  EXPECT_EQ(window.Shown.back(), String(L"选择"));
  moveTo(centre(other));
  EXPECT_EQ(window.Shown.back(), String(L"清除"));
  moveTo(TPoint(content.Left + 8, (content.Top + content.Bottom) / 2));
  EXPECT_EQ(window.Shown.back(), String(L"型号"));
  SetCursorPos(0, 0);
}

// The pointer crossing onto an editor button while the hint shows asks for
// the hint again at once, and so the item's action's OnHint: a handler that
// frees the item, its toolbar, the manager or the form ends the tracking.
TEST(cxBarEditItemOnAToolbar, AnOnHintThatFreesWhatThePointerTracksEndsTheTracking) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  enum TFrees { Item, Toolbar, Manager, Form };
  struct THintFreer : TObject {
    TObject* Target = nullptr;
    int Calls = 0;
    void Notify(TObject*) {}
    void Hint(String&, bool&) {
      ++Calls;
      if (Calls >= 2)
        if (TObject* target = std::exchange(Target, nullptr)) TObject::Free(target);
    }
  };
  for (TFrees frees : {Item, Toolbar, Manager, Form}) {
    const char* const names[] = {"the item", "the toolbar", "the manager", "the form"};
    const std::string name = std::string("OnHint frees ") + names[frees];
    SCOPED_TRACE(name);
    THeapGuard guard;
    TNamedCase named(name);
    TBarEditFaultCounter faults;
    TBarEditHintWindow window;
    gBarEditHintWindow = &window;
    TScopedHook<TdxBarHintWindowFactory> factory{dxBarHintWindowFactory(), &MakeBarEditHintWindow};
    TBarEditHost t(false, {L"TcxButtonEditProperties"});
    TcxBarEditItem* item = t.Items[0];
    TForm* form = t.Active.Form.get();
    auto* action = Make<TAction>(form);
    action->SetHint(L"型号");
    THintFreer freer;
    action->OnHint = THintEvent::Bind<&THintFreer::Hint>(&freer);
    action->OnExecute = TNotifyEvent::Bind<&THintFreer::Notify>(&freer);
    item->SetAction(action);
    auto* properties = static_cast<TcxButtonEditProperties*>(item->Properties());
    properties->Buttons()->Items(0)->SetHint(L"选择");
    PumpQueuedMessages();
    TcxBarEditItemControl* control = t.ControlOf(0);
    ASSERT_NE(control, nullptr);
    const TRect content = control->GetContentRect();
    control->CalculateEditViewInfo(content, TPoint(-1, -1), true);
    const TRect button = control->EditViewInfo()->ButtonsInfo[0]->Bounds;
    freer.Target = frees == Item      ? static_cast<TObject*>(item)
                   : frees == Toolbar ? static_cast<TObject*>(t.Bar)
                   : frees == Manager ? static_cast<TObject*>(t.Manager)
                                      : static_cast<TObject*>(form);
    if (frees == Form) t.Active.Form.release();
    TcxObjectLinkScope target(freer.Target);
    auto moveTo = [&](TPoint APoint) {
      POINT p{APoint.X, APoint.Y};
      ClientToScreen(t.HostWindow(), &p);
      SetCursorPos(p.x - 2, p.y);
      INPUT move{};
      move.type = INPUT_MOUSE;
      move.mi.dwFlags = MOUSEEVENTF_MOVE;
      move.mi.dx = 1;
      cxtest::SendInputs({move, move});
      PumpQueuedMessages();
    };
    moveTo(TPoint(content.Left + 8, (content.Top + content.Bottom) / 2));
    if (!window.Visible && dxBarHintTimers().HintTimer) dxBarHintTimerFired(dxBarHintTimers().HintTimer);
    ASSERT_TRUE(window.Visible);
    {
      TFreedMemoryKept kept;
      moveTo(TPoint((button.Left + button.Right) / 2, (button.Top + button.Bottom) / 2));
    }
    SetCursorPos(0, 0);
    EXPECT_GE(freer.Calls, 2);
    EXPECT_FALSE(target.Alive());
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    if (target.Alive()) TObject::Free(freer.Target);
  }
}

// In a menu a drop-down opens beside the item, to its right; on a toolbar below it.
// Esc in it leaves the item's value as it was.
TEST(cxBarEditItemOnAToolbar, InAMenuTheDropDownOpensToTheRight) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  for (bool inMenu : {false, true}) {
    SCOPED_TRACE(inMenu ? "menu" : "toolbar");
    TBarEditHost t(inMenu, {L"TcxDateEditProperties"});
    t.Items[0]->SetEditValue(VarFromDateTime(EncodeDate(2024, 3, 5)));
    t.Changes.Count = 0;
    t.Show();
    ASSERT_TRUE(t.ClickField(0));
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(t.EditOf(0));
    ASSERT_NE(edit, nullptr);
    cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false), cxtest::KeyInput(VK_DOWN, true),
                        cxtest::KeyInput(VK_MENU, true)});
    ASSERT_TRUE(PumpUntil([&] { return edit->HasPopupWindow() && IsWindowVisible(edit->PopupWindow()->Handle()); }));
    RECT popup, field;
    GetWindowRect(edit->PopupWindow()->Handle(), &popup);
    GetWindowRect(edit->WindowHandle(), &field);
    if (inMenu) {
      EXPECT_GE(popup.left, field.right - 1);
      EXPECT_EQ(popup.top, field.top);
    } else {
      EXPECT_GE(popup.top, field.bottom - 1);
      EXPECT_LT(popup.left, field.right);
    }
    // Esc closes the drop-down and gives the editing up; in a menu the menu
    // closes with it, and the control with the menu, in the middle of the
    // editor's own closing.
    cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
    EXPECT_TRUE(PumpUntil([&] { return !edit->HasPopupWindow() && t.EditOf(0) == nullptr; }));
    if (t.Menu) {
      EXPECT_FALSE(t.Menu->IsPopupVisible());
    }
    EXPECT_TRUE(cxVariantsMatchStrict(t.Items[0]->EditValue(), VarFromDateTime(EncodeDate(2024, 3, 5))));
    EXPECT_EQ(t.Changes.Count, 0);
  }
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

namespace {

struct TBarEditValidateRecorder : TObject {
  int Calls = 0;
  String ErrorText;
  void Validate(TObject*, Variant&, String& AErrorText, bool&) {
    ++Calls;
    ErrorText = AErrorText;
  }
};

}  // namespace

// The item's own OnValidate, run after the bar's, finds the error text the
// bar puts in place, in the user's language.
TEST(cxBarEditItemOnAToolbar, TheValidationTextReachesTheItemTranslated) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  TBarEditHost t(false);
  TBarEditValidateRecorder recorder;
  t.Items[0]->Properties()->OnValidate =
      TcxEditValidateEvent::Bind<&TBarEditValidateRecorder::Validate>(&recorder);
  TScopedTranslation translation{{&scxMaskEditInvalidEditValue, L"编辑值无效"}};
  ASSERT_TRUE(t.ClickField(0));
  cxtest::SendInputs(KeysThenMarker({{'K', false}, {'K', true}, {VK_RETURN, false}, {VK_RETURN, true}}, false));
  EXPECT_TRUE(PumpUntil([&] { return t.EditOf(0) == nullptr; }));
  EXPECT_EQ(t.Items[0]->EditValue().AsString(), String(L"k"));
  EXPECT_GE(recorder.Calls, 1);
  EXPECT_EQ(recorder.ErrorText, String(L"编辑值无效"));
}

// With the manager's AlwaysSaveText every way of leaving hands the typed
// text to the item, except Esc.
TEST(cxBarEditItemOnAToolbar, AlwaysSaveTextStoresOnLeavingButNotOnEscape) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "a click on the next item");
    TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxTextEditProperties"});
    t.Manager->SetAlwaysSaveText(true);
    t.Items[0]->SetEditValue(Variant(String(L"门")));
    t.Changes.Count = 0;
    ASSERT_TRUE(t.ClickField(0));
    cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {'K', false}, {'K', true}}, false));
    ASSERT_TRUE(PumpUntil([&] { return t.Items[0]->CurEditValue().AsString() == String(L"门k"); }));
    if (escape) {
      cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
      ASSERT_TRUE(PumpUntil([&] { return t.EditOf(0) == nullptr; }));
    } else {
      ASSERT_TRUE(t.ClickField(1));
    }
    EXPECT_EQ(t.Items[0]->EditValue().AsString(), String(escape ? L"门" : L"门k"));
    EXPECT_EQ(t.Changes.Count, escape ? 0 : 1);
  }
}

// The shared editor's drop-down window belongs to the form it was opened on;
// that form going takes the window along, and the next form's editing makes
// a new one.
TEST(cxBarEditItemOnAToolbar, ADropDownOpensAgainAfterTheFormItFirstOpenedOnWent) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    TBarEditHost t(false, {L"TcxDateEditProperties"});
    ASSERT_TRUE(t.ClickField(0));
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(t.EditOf(0));
    ASSERT_NE(edit, nullptr);
    cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                        cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)});
    EXPECT_TRUE(PumpUntil([&] { return edit->HasPopupWindow() && IsWindowVisible(edit->PopupWindow()->Handle()); }));
    cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
    EXPECT_TRUE(PumpUntil([&] { return !edit->HasPopupWindow(); }));
  }
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

namespace {

// A repository kind derived from the combo box: an item with its own combo
// settings and this repository item edits with its own settings standing in.
class TBarEditSharedComboProperties : public TcxComboBoxProperties {
  DECLARE_CLASS(TBarEditSharedComboProperties, TcxComboBoxProperties)
  using TcxComboBoxProperties::TcxComboBoxProperties;
};

class TBarEditSharedComboItem : public TcxEditRepositoryItem {
  DECLARE_CLASS(TBarEditSharedComboItem, TcxEditRepositoryItem)
  using TcxEditRepositoryItem::TcxEditRepositoryItem;
  TcxCustomEditPropertiesClass GetEditPropertiesClass() const override {
    return TcxCustomEditPropertiesClass::Of<TBarEditSharedComboProperties>();
  }
};

}  // namespace

IMPLEMENT_CLASS(TBarEditSharedComboProperties, TcxComboBoxProperties,
                (ConstructWith<TBarEditSharedComboProperties, TPersistent>))
IMPLEMENT_CLASS(TBarEditSharedComboItem, TcxEditRepositoryItem, (ConstructWith<TBarEditSharedComboItem, TComponent>))

// The repository item's settings are shared with every editor that uses
// them: editing through a bar item whose own settings stand in for them leaves
// their handlers and buttons as their owner set them, and their handlers
// still hear of the editing.
TEST(cxBarEditItemOnAToolbar, ARepositoryItemBehindTheItemsOwnSettingsKeepsItsHandlers) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(false, {L"TcxComboBoxProperties"});
  TcxBarEditItem* item = t.Items[0];
  auto* repository = Make<TcxEditRepository>(t.Active.Form.get());
  auto* shared = static_cast<TBarEditSharedComboItem*>(
      repository->CreateItem(TcxEditRepositoryItemClass::Of<TBarEditSharedComboItem>()));
  auto* sharedProperties = static_cast<TcxComboBoxProperties*>(shared->Properties());
  for (auto* properties : {sharedProperties, static_cast<TcxComboBoxProperties*>(item->Properties())})
    for (const wchar_t* entry : {L"门板", L"柜体", L"抽屉"}) properties->Items()->Add(entry);
  TBarEditChanges sharedChanges, sharedValueChanges;
  sharedProperties->OnChange = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&sharedChanges);
  sharedProperties->OnEditValueChanged = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&sharedValueChanges);
  const TNotifyEvent ownChange = sharedProperties->OnChange, ownValueChange = sharedProperties->OnEditValueChanged;
  item->SetRepositoryItem(shared);
  item->SetEditValue(Variant(String(L"门板")));
  t.Changes.Count = 0;

  ASSERT_TRUE(t.ClickField(0));
  TcxCustomEdit* edit = t.EditOf(0);
  EXPECT_EQ(edit->RepositoryItem(), shared);
  cxtest::SendInputs(KeysThenMarker({{VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}}, false));
  EXPECT_TRUE(PumpUntil([&] { return t.EditOf(0) == nullptr; }));
  EXPECT_EQ(item->EditValue().AsString(), String(L"柜体"));
  EXPECT_EQ(t.Changes.Count, 1);
  EXPECT_GE(sharedChanges.Count, 1) << "the shared settings' own handler heard of the editing";
  EXPECT_TRUE(sharedProperties->OnChange == ownChange);
  EXPECT_TRUE(sharedProperties->OnEditValueChanged == ownValueChange);
  EXPECT_EQ(sharedProperties->Buttons()->Items(0)->Width(), 0) << "the bar's button width is the editor's, not theirs";

  // Leaving while the bar cannot take the focus hands the editor's later
  // changes to the item, through the editor's settings, not the shared ones.
  ASSERT_TRUE(t.ClickField(0));
  t.LeaveWhileTheBarCannotTakeTheFocus(0, true);
  EXPECT_TRUE(sharedProperties->OnEditValueChanged == ownValueChange);
  EXPECT_TRUE(sharedProperties->OnChange == ownChange);
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// In a menu the drop-down opens to the right also when a repository item's
// settings stand behind the item's own; those settings are every other
// editor's too, and keep their own placement once the popup has gone.
TEST(cxBarEditItemOnAToolbar, ADropDownInAMenuLeavesTheSharedSettingsPlacementAsItWas) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(true, {L"TcxComboBoxProperties"});
  TcxBarEditItem* item = t.Items[0];
  auto* repository = Make<TcxEditRepository>(t.Active.Form.get());
  auto* shared = static_cast<TBarEditSharedComboItem*>(
      repository->CreateItem(TcxEditRepositoryItemClass::Of<TBarEditSharedComboItem>()));
  auto* sharedProperties = static_cast<TcxComboBoxProperties*>(shared->Properties());
  for (auto* properties : {sharedProperties, static_cast<TcxComboBoxProperties*>(item->Properties())})
    for (const wchar_t* entry : {L"门板", L"柜体", L"抽屉"}) properties->Items()->Add(entry);
  item->SetRepositoryItem(shared);
  const TcxPopupDirection direction = sharedProperties->PopupDirection();
  const TcxPopupAlignHorz horz = sharedProperties->PopupHorzAlignment();
  const TcxPopupAlignVert vert = sharedProperties->PopupVertAlignment();
  ASSERT_NE(direction, pdHorizontal);
  t.Show();
  for (WORD closing : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
    SCOPED_TRACE(closing == VK_RETURN ? "closed by Enter" : "closed by Esc");
    if (!t.Menu->IsPopupVisible()) t.Show();
    ASSERT_TRUE(t.ClickField(0));
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(t.EditOf(0));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->RepositoryItem(), shared);
    cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                        cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)});
    ASSERT_TRUE(PumpUntil([&] { return edit->HasPopupWindow() && IsWindowVisible(edit->PopupWindow()->Handle()); }));
    RECT popup, field;
    GetWindowRect(edit->PopupWindow()->Handle(), &popup);
    GetWindowRect(edit->WindowHandle(), &field);
    EXPECT_GE(popup.left, field.right - 1);
    EXPECT_EQ(popup.top, field.top);
    cxtest::SendInputs({cxtest::KeyInput(closing, false), cxtest::KeyInput(closing, true)});
    ASSERT_TRUE(PumpUntil([&] { return !edit->HasPopupWindow() && t.EditOf(0) == nullptr; }));
    EXPECT_EQ(sharedProperties->PopupDirection(), direction);
    EXPECT_EQ(sharedProperties->PopupHorzAlignment(), horz);
    EXPECT_EQ(sharedProperties->PopupVertAlignment(), vert);
  }
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// Left while its bar cannot take the focus, the hidden shared editor hands
// every later value change straight into the item (after the handler the
// item's settings gave it), until the item is freed: the editor outlives it.
TEST(cxBarEditItemOnAToolbar, LeftWhileItsBarCannotTakeTheFocusTheEditorFeedsTheItemUntilItIsFreed) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(false);
  TcxBarEditItem* item = t.Items[0];
  TBarEditChanges ownValueChanges;
  item->Properties()->OnEditValueChanged = TNotifyEvent::Bind<&TBarEditChanges::Changed>(&ownValueChanges);
  item->SetEditValue(Variant(String(L"门板")));
  ASSERT_TRUE(t.ClickField(0));
  TcxCustomEdit* edit = t.EditOf(0);
  t.LeaveWhileTheBarCannotTakeTheFocus(0, false);
  ASSERT_EQ(t.EditOf(0), nullptr);
  ASSERT_EQ(item->EditValue().AsString(), String(L"门板"));

  ownValueChanges.Count = 0;
  edit->SetEditValue(Variant(String(L"柜体")));
  EXPECT_EQ(item->EditValue().AsString(), String(L"柜体"));
  EXPECT_EQ(ownValueChanges.Count, 1);

  TObject::Free(item);
  t.Items.clear();
  ownValueChanges.Count = 0;
  edit->SetEditValue(Variant(String(L"抽屉")));
  EXPECT_EQ(ownValueChanges.Count, 0) << "a freed item's handler was called";
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// The borrowed editor draws its combo button as wide as the bar painted it
// without a window, also when the buttons are those of a repository item
// behind the item's own settings (which keeps its own widths).
TEST(cxBarEditItemOnAToolbar, TheEditorsButtonIsAsWideAsThePaintedOneAlsoWithARepositoryItem) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  for (bool withRepository : {false, true}) {
    SCOPED_TRACE(withRepository ? "repository item" : "own settings");
    TBarEditHost t(false, {L"TcxComboBoxProperties"});
    TBarEditSharedComboItem* shared = nullptr;
    if (withRepository) {
      auto* repository = Make<TcxEditRepository>(t.Active.Form.get());
      shared = static_cast<TBarEditSharedComboItem*>(
          repository->CreateItem(TcxEditRepositoryItemClass::Of<TBarEditSharedComboItem>()));
      t.Items[0]->SetRepositoryItem(shared);
      PumpQueuedMessages();
    }
    TcxBarEditItemControl* control = t.ControlOf(0);
    control->CalculateEditViewInfo(control->GetContentRect(), TPoint(-1, -1), true);
    ASSERT_GT(control->EditViewInfo()->ButtonCount(), 0);
    const int painted = control->EditViewInfo()->ButtonsInfo[0]->Bounds.Width();
    ASSERT_TRUE(t.ClickField(0));
    auto* info = dynamic_cast<TcxCustomEditViewInfo*>(t.EditOf(0)->ViewInfo());
    ASSERT_NE(info, nullptr);
    ASSERT_GT(info->ButtonCount(), 0);
    EXPECT_EQ(info->ButtonsInfo[0]->Bounds.Width(), painted);
    t.ControlOf(0)->BecomeInactive(true);
    PumpQueuedMessages();
    if (shared) {
      EXPECT_EQ(shared->Properties()->Buttons()->Items(0)->Width(), 0);
    }
  }
}

namespace {

// The item's OnExit removes the link being left, freeing its control while
// that control is still giving the editor up.
struct TBarEditLinkRemover : TObject {
  TdxBarItemLink* Link = nullptr;
  int Calls = 0;
  void Exit(TObject*) {
    ++Calls;
    if (TdxBarItemLink* link = std::exchange(Link, nullptr)) TObject::Free(link);
  }
};

}  // namespace

// Leaving an editor whose item's OnExit removes the link: the value typed is
// still saved, and the shared editor is handed back whole (unparented, with
// no repository item left on it for the next item that borrows it).
TEST(cxBarEditItemOnAToolbar, AnExitHandlerThatRemovesTheLinkLeavesTheSharedEditorWhole) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(false, {L"TcxComboBoxProperties"});
  t.Manager->SetAlwaysSaveText(true);
  TcxBarEditItem* item = t.Items[0];
  auto* repository = Make<TcxEditRepository>(t.Active.Form.get());
  item->SetRepositoryItem(repository->CreateItem(TcxEditRepositoryItemClass::Of<TBarEditSharedComboItem>()));
  item->SetEditValue(Variant(String(L"门")));
  ASSERT_TRUE(t.ClickField(0));
  TcxCustomEdit* edit = t.EditOf(0);
  ASSERT_EQ(edit->RepositoryItem(), item->RepositoryItem());
  cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {'K', false}, {'K', true}}, false));
  ASSERT_TRUE(PumpUntil([&] { return item->CurEditValue().AsString() == String(L"门k"); }));
  TBarEditLinkRemover remover;
  remover.Link = t.Links()->Items(0);
  item->OnExit = TNotifyEvent::Bind<&TBarEditLinkRemover::Exit>(&remover);
  struct TUnhook {
    TcxBarEditItem* Item;
    ~TUnhook() { Item->OnExit = nullptr; }
  } unhook{item};
  t.ControlOf(0)->BecomeInactive(true);
  PumpQueuedMessages();
  EXPECT_EQ(remover.Calls, 1);
  EXPECT_EQ(t.Links()->Count(), 0);
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
  EXPECT_EQ(item->EditValue().AsString(), String(L"门k"));
  EXPECT_EQ(edit->Parent(), nullptr);
  EXPECT_EQ(edit->RepositoryItem(), nullptr);
}

namespace {

// A handler that frees what is being edited (the link, and so its control, or
// the item itself) while the bar relays the editor's event that called it, or
// while the bar moves the focus of a form control that holds it.
struct TBarEditRelayFreer : TObject {
  TdxBarItemLink* Link = nullptr;
  TcxBarEditItem* Item = nullptr;
  TWinControl* Field = nullptr;  // a form control whose OnExit is hooked
  int Calls = 0;
  void FreeTarget() {
    ++Calls;
    if (TdxBarItemLink* link = std::exchange(Link, nullptr)) TObject::Free(link);
    if (TcxBarEditItem* item = std::exchange(Item, nullptr)) TObject::Free(item);
  }
  void Notify(TObject*) { FreeTarget(); }
  void ClosePopup(TObject*, TcxEditCloseUpReason) { FreeTarget(); }
};

}  // namespace

// The bar relays the editor's events to the item after the handler they
// replaced; that handler may free the control, its link or the item. The relay
// then stops there: nothing freed is read (freed memory is kept filled, so a
// read faults), and the shared editor is handed back whole. So does taking
// the editor, which moves the focus of the form below.
TEST(cxBarEditItemOnAToolbar, AHandlerThatFreesWhatIsEditedEndsTheRelayOfItsEvent) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  using TKeys = std::vector<std::pair<WORD, bool>>;
  struct Case {
    const char* Name;
    const wchar_t* Kind;
    std::function<void(TBarEditHost&, TcxCustomEdit*, TBarEditRelayFreer&)> Hook;
    std::function<void(TBarEditHost&, TcxCustomEdit*, TBarEditRelayFreer&)> Drive;
    // Whether the editor is borrowed before: else the drive's input borrows it.
    bool Open = true;
  };
  const auto type = [](const TKeys& AKeys) {
    return [AKeys](TBarEditHost&, TcxCustomEdit*, TBarEditRelayFreer&) {
      cxtest::SendInputs(KeysThenMarker(AKeys, false));
      PumpQueuedMessages();
    };
  };
  const auto freeTheLink = [](TBarEditHost& t, TBarEditRelayFreer& AFreer) { AFreer.Link = t.Links()->Items(0); };
  const Case cases[] = {
      {"the settings' OnChange as a key is typed", L"TcxTextEditProperties",
       [&](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer& f) {
         freeTheLink(t, f);
         t.Items[0]->Properties()->OnChange = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&f);
       },
       type({{'K', false}, {'K', true}})},
      {"the settings' OnClosePopup as Enter closes the list", L"TcxComboBoxProperties",
       [&](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer& f) {
         freeTheLink(t, f);
         t.Items[0]->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TBarEditRelayFreer::ClosePopup>(&f);
       },
       [](TBarEditHost&, TcxCustomEdit* AEdit, TBarEditRelayFreer&) {
         auto* edit = static_cast<TcxCustomDropDownEdit*>(AEdit);
         cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                             cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)});
         ASSERT_TRUE(PumpUntil([&] { return edit->HasPopupWindow() && IsWindowVisible(edit->PopupWindow()->Handle()); }));
         cxtest::SendInputs(KeysThenMarker({{VK_DOWN, false}, {VK_DOWN, true}, {VK_RETURN, false}, {VK_RETURN, true}},
                                           false));
         PumpQueuedMessages();
       }},
      {"the editor's own OnPostEditValue as a key posts the value", L"TcxComboBoxProperties",
       [&](TBarEditHost& t, TcxCustomEdit* AEdit, TBarEditRelayFreer& f) {
         freeTheLink(t, f);
         t.Items[0]->Properties()->SetImmediatePost(true);
         AEdit->OnPostEditValue = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&f);
       },
       type({{VK_DOWN, false}, {VK_DOWN, true}})},
      {"the item's OnChange as the click that borrows the editor posts a check", L"TcxCheckBoxProperties",
       [&](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer& f) {
         freeTheLink(t, f);
         t.Items[0]->Properties()->SetImmediatePost(true);
         t.Items[0]->OnChange = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&f);
       },
       [](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer&) {
         t.Click(0);
         PumpQueuedMessages();
       },
       false},
      {"the editor's own OnFocusChanged as the click that borrows it focuses it", L"TcxTextEditProperties",
       [&](TBarEditHost& t, TcxCustomEdit* AEdit, TBarEditRelayFreer& f) {
         freeTheLink(t, f);
         AEdit->OnFocusChanged = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&f);
       },
       [](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer&) {
         t.Click(0);
         PumpQueuedMessages();
       },
       false},
      {"a form control's OnExit as the click that borrows the editor takes the form's focus", L"TcxTextEditProperties",
       [&](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer& f) {
         auto* field = Make<TEdit>(t.Active.Form.get());
         field->SetParent(t.Active.Form.get());
         field->SetBounds(10, 200, 100, 24);
         PumpQueuedMessages();
         field->SetFocus();
         PumpQueuedMessages();
         freeTheLink(t, f);
         f.Field = field;
         field->OnExit = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&f);
       },
       [](TBarEditHost& t, TcxCustomEdit*, TBarEditRelayFreer&) {
         t.Click(0);
         PumpQueuedMessages();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBarEditFaultCounter faults;
    TBarEditHost t(false, {c.Kind});
    TcxBarEditItem* item = t.Items[0];
    if (auto* combo = dynamic_cast<TcxComboBoxProperties*>(item->Properties()))
      for (const wchar_t* entry : {L"门板", L"柜体", L"抽屉"}) combo->Items()->Add(entry);
    if (c.Open) item->SetEditValue(Variant(String(L"门板")));
    TcxCustomEdit* edit =
        cxBarEditItemInplaceEditors()->GetEdit(TcxCustomEditPropertiesClass(item->Properties()->ClassType()));
    TBarEditRelayFreer freer;
    c.Hook(t, edit, freer);
    struct TUnhook {
      TcxCustomEdit* Edit;
      TBarEditRelayFreer& Freer;
      ~TUnhook() {
        Edit->OnPostEditValue = nullptr;
        Edit->OnFocusChanged = nullptr;
        if (Freer.Field) Freer.Field->OnExit = nullptr;
      }
    } unhook{edit, freer};
    if (c.Open) {
      ASSERT_TRUE(t.ClickField(0));
      ASSERT_EQ(t.EditOf(0), edit);
    }
    {
      TFreedMemoryKept kept;
      c.Drive(t, edit, freer);
      PumpQueuedMessages();
    }
    EXPECT_GE(freer.Calls, 1);
    EXPECT_EQ(t.Links()->Count(), 0);
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    EXPECT_EQ(edit->Parent(), nullptr) << "the shared editor is handed back";
  }
}

namespace {

// Removes the shared editors of the item's kind, and so frees the very editor
// the bar lent out, from the editor's OnKeyDown or from the item's OnExit.
struct TBarEditEditorRemover : TObject {
  TcxCustomEditPropertiesClass Kind;
  bool OnKey = false;
  int Removals = 0;
  int Exits = 0;
  void Remove() {
    ++Removals;
    cxBarEditItemInplaceEditors()->RemoveItem(Kind);
  }
  void KeyDown(TObject*, Word&, TShiftState) {
    if (OnKey) Remove();
  }
  void Exit(TObject*) {
    ++Exits;
    if (!OnKey) Remove();
  }
};

}  // namespace

// A handler frees the lent editor while it is being edited or left: the
// control lets go of it, and a click elsewhere ends the editing as usual (the
// parent form hidden, the item's OnExit once, the value stored only when the
// manager saves on leaving) with nothing freed read on the way. The next
// click borrows a new editor.
TEST(cxBarEditItemOnAToolbar, AHandlerThatFreesTheLentEditorEndsTheEditingCleanly) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  const struct {
    const char* Name;
    bool OnKey;
    bool AlwaysSaveText;
    const wchar_t* Stored;
  } cases[] = {
      {"the editor's own OnKeyDown as a key is typed", true, false, L"门板"},
      {"the item's OnExit as the typed text is saved on leaving", false, true, L"门板k"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBarEditFaultCounter faults;
    TBarEditHost t(false);
    t.Manager->SetAlwaysSaveText(c.AlwaysSaveText);
    TcxBarEditItem* item = t.Items[0];
    item->SetEditValue(Variant(String(L"门板")));
    TBarEditEditorRemover remover;
    remover.Kind = TcxCustomEditPropertiesClass(item->Properties()->ClassType());
    remover.OnKey = c.OnKey;
    cxBarEditItemInplaceEditors()->GetEdit(remover.Kind)->OnKeyDown =
        TKeyEvent::Bind<&TBarEditEditorRemover::KeyDown>(&remover);
    item->OnExit = TNotifyEvent::Bind<&TBarEditEditorRemover::Exit>(&remover);
    struct TUnhook {
      TcxBarEditItem* Item;
      ~TUnhook() { Item->OnExit = nullptr; }
    } unhook{item};
    ASSERT_TRUE(t.ClickField(0));
    {
      TFreedMemoryKept kept;
      cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {'K', false}, {'K', true}}, false));
      PumpQueuedMessages();
      EXPECT_EQ(remover.Removals, c.OnKey ? 1 : 0);
      // The control may already have been left as the editor's window went.
      if (c.OnKey) {
        EXPECT_EQ(t.EditOf(0), nullptr) << "the control still holds the freed editor";
      }
      EXPECT_EQ(t.ControlOf(0)->Handle(), t.EditOf(0) ? t.EditOf(0)->Handle() : nullptr);
      POINT elsewhere{300, 250};
      ClientToScreen(t.Active.Form->Handle(), &elsewhere);
      cxtest::ClickAt(TPoint(elsewhere.x, elsewhere.y));
      PumpQueuedMessages();
    }
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    EXPECT_EQ(remover.Removals, 1);
    EXPECT_FALSE(t.ControlOf(0)->Focused());
    EXPECT_EQ(t.EditOf(0), nullptr);
    EXPECT_FALSE(IsWindowVisible(cxBarEditItemEditorParentForm()->Handle()));
    EXPECT_EQ(remover.Exits, 1);
    EXPECT_EQ(item->EditValue().AsString(), String(c.Stored));

    item->OnExit = nullptr;
    ASSERT_TRUE(t.ClickField(0));
    EXPECT_EQ(t.EditOf(0)->EditValue().AsString(), String(c.Stored));
    t.ControlOf(0)->BecomeInactive(false);
    PumpQueuedMessages();
    EXPECT_EQ(t.EditOf(0), nullptr);
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
  }
}

// Left while its bar cannot take the focus, the hidden editor hands its value
// changes to the item after the handler of the item's settings; that handler
// may free the item, which then takes nothing more.
TEST(cxBarEditItemOnAToolbar, AValueChangeHandlerThatFreesTheItemEndsTheRelayToIt) {
  KeepsResourcesOnPurpose("the items' shared in-place editor and its parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(false);
  TBarEditRelayFreer freer;
  freer.Item = t.Items[0];
  t.Items[0]->Properties()->OnEditValueChanged = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&freer);
  ASSERT_TRUE(t.ClickField(0));
  TcxCustomEdit* edit = t.EditOf(0);
  t.LeaveWhileTheBarCannotTakeTheFocus(0, false);
  ASSERT_EQ(t.EditOf(0), nullptr);
  t.Items.clear();
  {
    TFreedMemoryKept kept;
    edit->SetEditValue(Variant(String(L"柜体")));
  }
  EXPECT_EQ(freer.Calls, 1);
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
  edit->SetEditValue(Variant(String(L"抽屉")));
  EXPECT_EQ(freer.Calls, 1) << "a freed item's handler was called";
}

// A click on the item's button may free it (its click handler), or the value
// dialog the click opens may outlive it (the application frees it while the
// dialog is up, or its change handler frees it when OK hands it the value):
// the item and the dialog then stop, and nothing freed is read or written.
TEST(cxBarEditItemOnAToolbar, AnItemFreedThroughItsValueDialogIsNotTouchedAgain) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  TBarEditFaultCounter faults;
  enum TFreedBy { ClickHandler, ChangeHandler, WhileShown };
  for (TFreedBy freedBy : {ClickHandler, ChangeHandler, WhileShown}) {
    SCOPED_TRACE(testing::Message() << "freed by " << static_cast<int>(freedBy));
    const bool whileShown = freedBy == WhileShown;
    TBarEditHost t(false, {L"TcxSpinEditProperties"});
    t.Bar->SetDockingStyle(dsLeft);
    t.Items[0]->SetEditValue(Variant(3));
    PumpQueuedMessages();
    TBarEditRelayFreer freer;
    freer.Item = t.Items[0];
    if (freedBy == ChangeHandler) t.Items[0]->OnChange = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&freer);
    if (freedBy == ClickHandler) t.Items[0]->OnClick = TNotifyEvent::Bind<&TBarEditRelayFreer::Notify>(&freer);
    TcxObjectLinkScope alive(t.Items[0]);
    TdxBarItemControl* button = dynamic_cast<TdxBarItemControl*>(t.Links()->Items(0)->Control());
    ASSERT_NE(button, nullptr);
    const TRect r = button->ItemBounds();
    POINT p{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    ClientToScreen(t.HostWindow(), &p);
    t.Items.clear();
    TFreedMemoryKept kept;
    TBarEditDialogDriver driver(false);
    TBarEditDialogAnswer answer;
    answer.Main = t.Active.Form.get();
    answer.Helper = driver.Helper;
    TScopedHook<TNotifyEvent> watch(Screen->OnActiveFormChange,
                                    TNotifyEvent::Bind<&TBarEditDialogAnswer::ActiveFormChanged>(&answer));
    driver.Result = mrNone;
    driver.Inspect = [&](TForm* ADialog) {
      BarEditDialogChild<TcxCustomEdit>(ADialog)->SetEditValue(Variant(8));
      if (whileShown) freer.FreeTarget();
      ClickDialogOk(ADialog);
    };
    cxtest::ClickAt(TPoint(p.x, p.y));
    ASSERT_TRUE(PumpUntil([&] { return (driver.Ran || freedBy == ClickHandler) && !alive.Alive(); }));
    PumpQueuedMessages();
    EXPECT_EQ(driver.Ran, freedBy != ClickHandler);
    EXPECT_EQ(freer.Calls, 1);
  }
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// The repository item behind the item may be freed while the value dialog is
// shown; the item is still there, so the value the user typed and confirmed
// is stored into it, read with the settings the item has now.
TEST(cxBarEditItem, TheValueDialogStoresTheTypedValueAfterTheRepositoryItemWent) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditItemForm f;
  f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
  auto* repository = Make<TcxEditRepository>(f.Form.get());
  TcxEditRepositoryItem* spin =
      repository->CreateItem(TcxEditRepositoryItemClass(TcxEditRepositorySpinItem::StaticClass()));
  f.Item->SetRepositoryItem(spin);
  f.Item->SetEditValue(Variant(3));
  f.Changes.Count = 0;
  TBarEditDialogDriver driver;
  driver.Result = mrNone;
  driver.Inspect = [&](TForm* ADialog) {
    TObject::Free(spin);
    // Typed over the editor's text, then OK pressed as a user presses it.
    TcxCustomEdit* edit = BarEditDialogChild<TcxCustomEdit>(ADialog);
    ASSERT_TRUE(FocusDialogEditor(ADialog, edit));
    if (auto* text = dynamic_cast<TcxCustomTextEdit*>(edit)) text->SelectAll();
    ASSERT_TRUE(PressKeys({{'8', false}, {'8', true}}));
    ClickDialogOk(ADialog);
  };
  TFreedMemoryKept kept;
  EXPECT_TRUE(cxBarEditItemShowValueDialog(f.Item, nullptr));
  EXPECT_TRUE(driver.Ran);
  EXPECT_EQ(f.Item->RepositoryItem(), nullptr);
  EXPECT_EQ(f.Item->EditValue().AsInteger(), 8);
  EXPECT_EQ(f.Changes.Count, 1);
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// Enter in the dialog presses OK: what was typed is the value, as when OK is
// clicked (a click moves the focus, which takes the typed text over first).
TEST(cxBarEditItem, TheValueDialogStoresWhatWasTypedWhenEnterPressesOk) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  struct TCase {
    const wchar_t* Kind;
    Variant Before;
    std::vector<std::pair<WORD, bool>> Typed;
    Variant After;
  };
  const TCase cases[] = {
      {L"TcxSpinEditProperties", Variant(3), {{'8', false}, {'8', true}}, Variant(8)},
      {L"TcxTextEditProperties", Variant(String(L"a")), {{'B', false}, {'B', true}}, Variant(String(L"b"))},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Kind == std::wstring(L"TcxSpinEditProperties") ? "spin" : "text"));
    TBarEditItemForm f;
    f.Item->SetPropertiesClassName(c.Kind);
    f.Item->SetEditValue(c.Before);
    f.Changes.Count = 0;
    TBarEditDialogDriver driver;
    driver.Result = mrNone;
    driver.Inspect = [&](TForm* ADialog) {
      TcxCustomEdit* edit = BarEditDialogChild<TcxCustomEdit>(ADialog);
      ASSERT_TRUE(FocusDialogEditor(ADialog, edit));
      if (auto* text = dynamic_cast<TcxCustomTextEdit*>(edit)) text->SelectAll();
      // Sent, not waited for: the dialog's own loop takes them once this returns.
      std::vector<INPUT> keys;
      for (const auto& [key, up] : c.Typed) keys.push_back(cxtest::KeyInput(key, up));
      keys.push_back(cxtest::KeyInput(VK_RETURN, false));
      keys.push_back(cxtest::KeyInput(VK_RETURN, true));
      cxtest::SendInputs(keys);
    };
    EXPECT_TRUE(cxBarEditItemShowValueDialog(f.Item, nullptr));
    EXPECT_TRUE(driver.Ran);
    EXPECT_EQ(VarToStr(f.Item->EditValue()), VarToStr(c.After));
    EXPECT_EQ(f.Changes.Count, 1);
  }
}

// Code the application runs while the dialog is up may free the dialog (a
// routine that closes every open form): the dialog ends unconfirmed and the
// item keeps its value.
TEST(cxBarEditItem, AValueDialogFreedWhileItIsUpEndsUnconfirmed) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  for (bool released : {false, true}) {
    SCOPED_TRACE(released ? "released" : "freed");
    TBarEditFaultCounter faults;
    TBarEditItemForm f;
    f.Item->SetPropertiesClassName(L"TcxSpinEditProperties");
    f.Item->SetEditValue(Variant(3));
    f.Changes.Count = 0;
    TBarEditDialogDriver driver;
    driver.Result = mrNone;
    driver.Inspect = [&](TForm* ADialog) {
      BarEditDialogChild<TcxCustomEdit>(ADialog)->SetEditValue(Variant(8));
      if (released)
        ADialog->Release();
      else
        TObject::Free(ADialog);
    };
    {
      TFreedMemoryKept kept;
      EXPECT_FALSE(cxBarEditItemShowValueDialog(f.Item, nullptr));
    }
    EXPECT_TRUE(driver.Ran);
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    EXPECT_EQ(f.Item->EditValue().AsInteger(), 3);
    EXPECT_EQ(f.Changes.Count, 0);
  }
}

// A link whose start the item's owner took over from the shell is not handed
// to the shell in the dialog, where the owner's handler does not run.
TEST(cxBarEditItem, TheValueDialogOpensNoLinkWhoseStartTheOwnerHandles) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  std::vector<String> opened;
  static std::vector<String>* sink;
  sink = &opened;
  const TcxHyperLinkShellOpenProc previous = cxSetHyperLinkShellOpen([](const String& T) { sink->push_back(T); });
  struct TRestore {
    TcxHyperLinkShellOpenProc Previous;
    ~TRestore() { cxSetHyperLinkShellOpen(Previous); }
  } restore{previous};
  for (bool handled : {false, true}) {
    SCOPED_TRACE(handled ? "handled by the owner" : "opened by the shell");
    opened.clear();
    TBarEditItemForm f;
    f.Item->SetPropertiesClassName(L"TcxHyperLinkEditProperties");
    auto* properties = static_cast<TcxHyperLinkEditProperties*>(f.Item->Properties());
    TBarEditChanges starts;
    if (handled) properties->SetOnStartClick(TNotifyEvent::Bind<&TBarEditChanges::Changed>(&starts));
    f.Item->SetEditValue(Variant(String(L"abc")));
    TBarEditDialogDriver driver;
    driver.Result = mrNone;
    driver.Inspect = [&](TForm* ADialog) {
      TcxCustomEdit* edit = BarEditDialogChild<TcxCustomEdit>(ADialog);
      ASSERT_TRUE(FocusDialogEditor(ADialog, edit));
      // Ctrl+Enter starts the link, Esc closes the dialog.
      cxtest::SendInputs({cxtest::KeyInput(VK_CONTROL, false), cxtest::KeyInput(VK_RETURN, false),
                          cxtest::KeyInput(VK_RETURN, true), cxtest::KeyInput(VK_CONTROL, true),
                          cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
    };
    EXPECT_FALSE(cxBarEditItemShowValueDialog(f.Item, nullptr));
    EXPECT_TRUE(driver.Ran);
    EXPECT_EQ(opened, handled ? std::vector<String>{} : std::vector<String>{L"http://abc"});
    EXPECT_EQ(starts.Count, 0);  // the item's handlers do not run in the dialog
  }
}

// Text the editor refuses does not close the dialog as confirmed: the error
// is shown, the dialog stays, and what the user types next is the value.
TEST(cxBarEditItem, TheValueDialogKeepsTextTheEditorRefusesForTheUserToMend) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  struct TCase {
    const char* Name;
    double Min, Max;
    const wchar_t* Refused;
  };
  const TCase cases[] = {{"no number", 0, 0, L"-"}, {"out of bounds", 10, 20, L"5"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEscapedExceptions escaped;
    TBarEditItemForm f;
    f.Item->SetPropertiesClassName(L"TcxCurrencyEditProperties");
    static_cast<TcxCustomTextEditProperties*>(f.Item->Properties())->SetMinMaxValues(c.Min, c.Max);
    f.Item->SetEditValue(Variant(15.0));
    f.Changes.Count = 0;
    // The second round starts from the editor once the first Enter has been
    // handled: a dialog closed by it never sees the marker.
    struct TSecondRound : TObject {
      std::function<void()> Run;
      void AfterKeyDown(TObject*, Word& Key, TShiftState) {
        if (Key == VK_F13 && Run) std::exchange(Run, nullptr)();
      }
    } second;
    size_t errorsShown = 0;
    bool stayed = false;
    TBarEditDialogDriver driver;
    driver.Result = mrNone;
    driver.Inspect = [&](TForm* ADialog) {
      TcxCustomEdit* edit = BarEditDialogChild<TcxCustomEdit>(ADialog);
      edit->OnAfterKeyDown = TKeyEvent::Bind<&TSecondRound::AfterKeyDown>(&second);
      ASSERT_TRUE(FocusDialogEditor(ADialog, edit));
      static_cast<TcxCustomTextEdit*>(edit)->SelectAll();
      second.Run = [&, ADialog] {
        stayed = ADialog->Visible() && ADialog->ModalResult() == mrNone;
        errorsShown = escaped.Messages.size();
        std::vector<INPUT> keys = UnicodeTextInputs(L"12");
        keys.push_back(cxtest::KeyInput(VK_RETURN, false));
        keys.push_back(cxtest::KeyInput(VK_RETURN, true));
        cxtest::SendInputs(keys);
      };
      std::vector<INPUT> keys = UnicodeTextInputs(c.Refused);
      for (WORD key : {WORD(VK_RETURN), WORD(VK_F13)}) {
        keys.push_back(cxtest::KeyInput(key, false));
        keys.push_back(cxtest::KeyInput(key, true));
      }
      cxtest::SendInputs(keys);
    };
    EXPECT_TRUE(cxBarEditItemShowValueDialog(f.Item, nullptr));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(errorsShown, 1u);
    EXPECT_EQ(f.Item->EditValue().AsDouble(), 12.0);
    EXPECT_EQ(f.Changes.Count, 1);
  }
}

// The drop-down of a bar's editor wears the bar's list frame.
TEST(cxBarEditItemOnAToolbar, TheDropDownWearsTheBarsListFrame) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditHost t(false, {L"TcxComboBoxProperties"});
  t.Manager->SetStyle(bmsOffice11);
  PumpQueuedMessages();
  auto* properties = static_cast<TcxComboBoxProperties*>(t.Items[0]->Properties());
  for (const wchar_t* entry : {L"门板", L"柜体", L"抽屉"}) properties->Items()->Add(entry);
  ASSERT_TRUE(t.ClickField(0));
  auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(t.EditOf(0));
  ASSERT_NE(edit, nullptr);
  cxtest::SendInputs({cxtest::KeyInput(VK_MENU, false), cxtest::KeyInput(VK_DOWN, false),
                      cxtest::KeyInput(VK_DOWN, true), cxtest::KeyInput(VK_MENU, true)});
  ASSERT_TRUE(PumpUntil([&] { return edit->HasPopupWindow() && IsWindowVisible(edit->PopupWindow()->Handle()); }));
  PumpQueuedMessages();
  const TdxBarPainter* painter = t.ControlOf(0)->Painter();
  TcxCustomEditPopupWindowViewInfo* viewInfo = edit->PopupWindow()->ViewInfo();
  EXPECT_EQ(viewInfo->GetBorderExtent(), painter->GetPopupWindowBorderWidth());

  // The frame's top and left edges, pixel by pixel, as the bar draws a list's.
  const TRect bounds = viewInfo->Bounds;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, bounds.Width(), bounds.Height());
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  painter->DropDownListBoxDrawBorder(dc, viewInfo->BackgroundColor(), TRect(0, 0, bounds.Width(), bounds.Height()));
  TTestWindowPixels pixels(edit->PopupWindow()->Handle());
  int differing = 0;
  for (int i = 0; i < painter->GetPopupWindowBorderWidth(); ++i) {
    for (int x = i; x < bounds.Width() - 8; ++x) differing += pixels.At(x, i) != GetPixel(dc, x, i);
    for (int y = i; y < bounds.Height() - 8; ++y) differing += pixels.At(i, y) != GetPixel(dc, i, y);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_EQ(differing, 0);
  cxtest::SendInputs({cxtest::KeyInput(VK_ESCAPE, false), cxtest::KeyInput(VK_ESCAPE, true)});
  EXPECT_TRUE(PumpUntil([&] { return !edit->HasPopupWindow(); }));
  t.ControlOf(0)->BecomeInactive(true);
  PumpQueuedMessages();
}

namespace {

// A text kind whose view data notes the device context it is measured on.
HDC gBarEditMeasuredDC = nullptr;

class TBarEditMeasuredViewData : public TcxCustomTextEditViewData {
  DECLARE_CLASS(TBarEditMeasuredViewData, TcxCustomTextEditViewData)
  using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
  void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AValue, TcxCustomEditViewInfo* AViewInfo) override {
    gBarEditMeasuredDC = ACanvas->Handle();
    TcxCustomTextEditViewData::EditValueToDrawValue(ACanvas, AValue, AViewInfo);
  }
};

class TBarEditMeasuredProperties : public TcxTextEditProperties {
  DECLARE_CLASS(TBarEditMeasuredProperties, TcxTextEditProperties)
  using TcxTextEditProperties::TcxTextEditProperties;
  TcxCustomEditViewDataClass GetViewDataClass() const override {
    return TcxCustomEditViewDataClass::Of<TBarEditMeasuredViewData>();
  }
};

}  // namespace

BEGIN_CLASS(TBarEditMeasuredViewData, TcxCustomTextEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS
IMPLEMENT_CLASS(TBarEditMeasuredProperties, TcxTextEditProperties,
                (ConstructWith<TBarEditMeasuredProperties, TPersistent>))

// The window-less editor is laid out on the bar's own canvas, not on the screen's.
TEST(cxBarEditItemOnAToolbar, TheWindowlessEditorIsMeasuredOnTheBarsCanvas) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  TBarEditHost t(false, {L"TcxTextEditProperties"});
  t.Items[0]->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditMeasuredProperties>());
  t.Items[0]->SetEditValue(Variant(String(L"门板")));
  PumpQueuedMessages();
  TcxBarEditItemControl* control = t.ControlOf(0);
  ASSERT_NE(control, nullptr);
  gBarEditMeasuredDC = nullptr;
  control->CalculateEditViewInfo(control->GetContentRect(), TPoint(-1, -1), true);
  ASSERT_NE(gBarEditMeasuredDC, nullptr);
  EXPECT_EQ(WindowFromDC(gBarEditMeasuredDC), t.HostWindow());
}

namespace {

struct TBarEditExceptions : TObject {
  std::vector<String> Messages;
  void Handle(TObject*, Exception& E) { Messages.push_back(E.Message); }
};

// A text kind whose editor refuses one value.
class TBarEditRefusingEdit : public TcxTextEdit {
  DECLARE_CLASS(TBarEditRefusingEdit, TcxTextEdit)
  using TcxTextEdit::TcxTextEdit;

 protected:
  void StoreEditValue(const Variant& AValue, bool AFlag) override {
    if (VarIsStr(AValue) && AValue.AsString() == String(L"refused")) throw EcxEditError(L"refused");
    TcxTextEdit::StoreEditValue(AValue, AFlag);
  }
};

class TBarEditRefusingProperties : public TcxTextEditProperties {
  DECLARE_CLASS(TBarEditRefusingProperties, TcxTextEditProperties)
  using TcxTextEditProperties::TcxTextEditProperties;
  TcxCustomEditClass GetContainerClass() const override { return TcxCustomEditClass::Of<TBarEditRefusingEdit>(); }
};

}  // namespace

BEGIN_CLASS(TBarEditRefusingEdit, TcxTextEdit, (ConstructWith<TBarEditRefusingEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
END_CLASS
IMPLEMENT_CLASS(TBarEditRefusingProperties, TcxTextEditProperties,
                (ConstructWith<TBarEditRefusingProperties, TPersistent>))

// A picture item whose bytes do not load opens an empty picture editor; a
// value some editor refuses gives the editing up and reports the refusal,
// with the item's value kept and no editor left shown.
TEST(cxBarEditItemOnAToolbar, AValueTheEditorCannotTakeNeverLeavesItHalfShown) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditExceptions exceptions;
  TScopedHook onException(Application->OnException,
                          TExceptionEvent::Bind<&TBarEditExceptions::Handle>(&exceptions));
  {
    TBarEditHost t(false, {L"TcxImageProperties"});
    t.Items[0]->SetEditValue(Variant(AnsiString("BM damaged picture bytes")));
    ASSERT_TRUE(t.ClickField(0));
    auto* image = dynamic_cast<TcxCustomImage*>(t.EditOf(0));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(IsWindowVisible(image->WindowHandle()));
    EXPECT_TRUE(cxIsPictureBlank(image->Picture()));
    EXPECT_TRUE(exceptions.Messages.empty());
    t.ControlOf(0)->BecomeInactive(true);
    PumpQueuedMessages();
  }
  {
    TBarEditHost t(false, {L"TcxTextEditProperties"});
    t.Items[0]->SetPropertiesClass(TcxCustomEditPropertiesClass::Of<TBarEditRefusingProperties>());
    t.Items[0]->SetEditValue(Variant(String(L"refused")));
    t.Changes.Count = 0;
    const TPoint p = t.FieldCentre(0);
    cxtest::ClickAt(p);
    PumpQueuedMessages();
    ASSERT_EQ(exceptions.Messages.size(), 1u);
    EXPECT_EQ(exceptions.Messages[0], String(L"refused"));
    EXPECT_EQ(t.EditOf(0), nullptr);
    EXPECT_FALSE(IsWindowVisible(cxBarEditItemEditorParentForm()->Handle()));
    EXPECT_EQ(t.Items[0]->EditValue().AsString(), String(L"refused"));
    EXPECT_EQ(t.Changes.Count, 0);
  }
}


namespace {

// Frees what it is given, once, from whichever handler it is bound to.
struct TBarEditLifeFreer : TObject {
  TObject* Target = nullptr;
  bool SenderToo = false;  // frees the sender instead
  int Calls = 0;
  void Free(TObject* Sender) {
    ++Calls;
    if (SenderToo) {
      SenderToo = false;
      TObject::Free(Sender);
    }
    if (TObject* target = std::exchange(Target, nullptr)) TObject::Free(target);
  }
  void Notify(TObject* Sender) { Free(Sender); }
  void Validate(TObject* Sender, Variant&, String&, bool&) { Free(Sender); }
  void ClosePopup(TObject* Sender, TcxEditCloseUpReason) { Free(Sender); }
  void NewText(TObject*, const String&) { Free(nullptr); }
};

}  // namespace

// An item beside the one being edited changes its settings from code: its
// toolbar is laid out anew, the edited item's control goes and that item's
// OnExit frees the changing item or the form. The change ends there.
TEST(cxBarEditItemOnAToolbar, AnExitThatFreesAnItemAsItsSettingsChangeEndsTheChange) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  const char* roads[] = {"kind", "repository item", "height", "copied from another"};
  for (int road = 0; road < 4; ++road)
    for (bool form : {false, true}) {
      const std::string name = std::string(roads[road]) + (form ? ", frees the form" : ", frees the item");
      SCOPED_TRACE(name);
      THeapGuard guard;
      TNamedCase named(name);
      TBarEditFaultCounter faults;
      TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxTextEditProperties"});
      TcxBarEditItem* item = t.Items[0];
      auto* repository = Make<TcxEditRepository>(t.Active.Form.get());
      auto* shared = repository->CreateItem(TcxEditRepositoryItemClass(TcxEditRepositorySpinItem::StaticClass()));
      ASSERT_TRUE(t.ClickField(1));
      TBarEditLifeFreer freer;
      freer.Target = form ? static_cast<TObject*>(t.Active.Form.release()) : item;
      TcxObjectLinkScope target(freer.Target);
      t.Items[1]->OnExit = TNotifyEvent::Bind<&TBarEditLifeFreer::Notify>(&freer);
      {
        TFreedMemoryKept kept;
        switch (road) {
          case 0: item->SetPropertiesClassName(L"TcxSpinEditProperties"); break;
          case 1: item->SetRepositoryItem(shared); break;
          case 2: item->SetHeight(60); break;
          case 3: {
            auto* other = static_cast<TcxBarEditItem*>(t.Manager->AddItem(TcxBarEditItem::StaticClass()));
            other->SetCaption(L"很长很长很长很长很长的标题");
            item->Assign(other);
            break;
          }
        }
        PumpQueuedMessages();
      }
      EXPECT_EQ(freer.Calls, 1);
      EXPECT_FALSE(target.Alive());
      EXPECT_EQ(TBarEditFaultCounter::Count, 0);
      if (target.Alive()) TObject::Free(freer.Target);
    }
}

// A repository item goes while an item beside the edited one uses it: that
// item falls back to text, its toolbar is laid out anew and the edited item's
// OnExit frees the repository, the form or the item. The repository lets go of
// the item already on its way out instead of freeing it again for ever.
TEST(cxBarEditItemOnAToolbar, ARepositoryItemFreedAsAnExitFreesItsRepositoryEndsCleanly) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  const char* targets[] = {"the repository", "the form", "the item"};
  for (int frees = 0; frees < 3; ++frees) {
    SCOPED_TRACE(targets[frees]);
    THeapGuard guard;
    TNamedCase named(targets[frees]);
    TBarEditFaultCounter faults;
    TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxTextEditProperties"});
    TcxBarEditItem* item = t.Items[0];
    auto* repository = Make<TcxEditRepository>(t.Active.Form.get());
    auto* picture = repository->CreateItem(TcxEditRepositoryItemClass(TcxEditRepositoryImageItem::StaticClass()));
    item->SetRepositoryItem(picture);
    PumpQueuedMessages();
    ASSERT_TRUE(t.ClickField(1));
    TBarEditLifeFreer freer;
    freer.Target = frees == 0   ? static_cast<TObject*>(repository)
                   : frees == 1 ? static_cast<TObject*>(t.Active.Form.release())
                                : item;
    TcxObjectLinkScope target(freer.Target), pictureAlive(picture);
    t.Items[1]->OnExit = TNotifyEvent::Bind<&TBarEditLifeFreer::Notify>(&freer);
    {
      TFreedMemoryKept kept;
      TObject::Free(picture);
      PumpQueuedMessages();
    }
    EXPECT_EQ(freer.Calls, 1);
    EXPECT_FALSE(target.Alive());
    EXPECT_FALSE(pictureAlive.Alive());
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    if (frees == 2) t.Items.erase(t.Items.begin());
    if (target.Alive()) TObject::Free(freer.Target);
  }
}

// A handler the bar relays frees the lent editor itself: the shared editors
// forget it, and the next item's click lends a new one that takes typing.
TEST(cxBarEditItemOnAToolbar, ALentEditorFreedByARelayedHandlerIsNotLentAgain) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditFaultCounter faults;
  TBarEditHost t(false, {L"TcxTextEditProperties", L"TcxTextEditProperties"});
  TBarEditLifeFreer freer;
  freer.SenderToo = true;
  t.Items[0]->Properties()->OnChange = TNotifyEvent::Bind<&TBarEditLifeFreer::Notify>(&freer);
  ASSERT_TRUE(t.ClickField(0));
  TcxObjectLinkScope lent(t.EditOf(0));
  {
    TFreedMemoryKept kept;
    cxtest::SendInputs(KeysThenMarker({{'K', false}, {'K', true}}, false));
    PumpQueuedMessages();
    ASSERT_EQ(freer.Calls, 1);
    EXPECT_FALSE(lent.Alive()) << "the handler's sender is the lent editor";
    ASSERT_TRUE(t.ClickField(1));
  }
  TcxCustomEdit* edit = t.EditOf(1);
  edit->InnerEdit()->GetControl()->SetFocus();
  cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {'Q', false}, {'Q', true}}, false));
  PumpQueuedMessages();
  EXPECT_EQ(edit->InnerEdit()->GetControl()->Text(), L"q");
  t.ControlOf(1)->BecomeInactive(false);
  PumpQueuedMessages();
  EXPECT_EQ(TBarEditFaultCounter::Count, 0);
}

// Storing the typed text of a combo item (Enter), or leaving it by a click
// outside as its list closes, runs handlers that may free the item or the
// form its bar sits on: nothing freed is read afterwards.
TEST(cxBarEditItemOnAToolbar, HandlersRunAsTheTypedTextIsStoredOrLeftMayFreeTheItemOrTheForm) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  enum TFrees { Item, Form };
  struct Case {
    const char* Name;
    TFrees Frees;
    std::function<void(TcxBarEditItem*, TBarEditLifeFreer&)> Hook;
    bool ClickOutside;
  };
  const Case cases[] = {
      {"the item's OnChange, Enter", Item,
       [](TcxBarEditItem* AItem, TBarEditLifeFreer& f) {
         AItem->OnChange = TNotifyEvent::Bind<&TBarEditLifeFreer::Notify>(&f);
       },
       false},
      {"the settings' OnChange, Enter", Item,
       [](TcxBarEditItem* AItem, TBarEditLifeFreer& f) {
         AItem->Properties()->OnChange = TNotifyEvent::Bind<&TBarEditLifeFreer::Notify>(&f);
       },
       false},
      {"the settings' OnValidate, Enter", Item,
       [](TcxBarEditItem* AItem, TBarEditLifeFreer& f) {
         AItem->Properties()->OnValidate = TcxEditValidateEvent::Bind<&TBarEditLifeFreer::Validate>(&f);
       },
       false},
      {"the settings' OnEditValueChanged, Enter", Item,
       [](TcxBarEditItem* AItem, TBarEditLifeFreer& f) {
         AItem->Properties()->OnEditValueChanged = TNotifyEvent::Bind<&TBarEditLifeFreer::Notify>(&f);
       },
       false},
      {"the settings' OnNewLookupDisplayText, Enter", Item,
       [](TcxBarEditItem* AItem, TBarEditLifeFreer& f) {
         static_cast<TcxComboBoxProperties*>(AItem->Properties())->OnNewLookupDisplayText =
             TcxNewLookupDisplayTextEvent::Bind<&TBarEditLifeFreer::NewText>(&f);
       },
       false},
      {"the settings' OnClosePopup, a click outside", Form,
       [](TcxBarEditItem* AItem, TBarEditLifeFreer& f) {
         AItem->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TBarEditLifeFreer::ClosePopup>(&f);
       },
       true},
  };
  for (bool inMenu : {false, true})
  for (const Case& c : cases) {
    if (inMenu && c.ClickOutside) continue;
    SCOPED_TRACE(testing::Message() << (inMenu ? "menu, " : "toolbar, ") << c.Name);
    THeapGuard guard;
    TNamedCase named(std::string(inMenu ? "menu, " : "toolbar, ") + c.Name);
    TBarEditFaultCounter faults;
    TBarEditHost t(inMenu, {L"TcxComboBoxProperties"});
    TcxBarEditItem* item = t.Items[0];
    auto* combo = static_cast<TcxComboBoxProperties*>(item->Properties());
    for (const wchar_t* entry : {L"oak", L"ash"}) combo->Items()->Add(entry);
    item->SetEditValue(Variant(String(L"oak")));
    TBarEditLifeFreer freer;
    TForm* form = t.Active.Form.get();
    freer.Target = c.Frees == Item ? static_cast<TObject*>(item) : form;
    if (c.Frees == Form) t.Active.Form.release();
    TcxObjectLinkScope target(freer.Target);
    const TPoint outside = form->ClientToScreen(TPoint(300, 250));
    c.Hook(item, freer);
    t.Show();
    ASSERT_TRUE(t.ClickField(0));
    {
      TFreedMemoryKept kept;
      const WORD letter = c.ClickOutside ? 'A' : 'Z';
      cxtest::SendInputs(KeysThenMarker({{VK_END, false}, {VK_END, true}, {letter, false}, {letter, true}}, false));
      PumpQueuedMessages();
      if (c.ClickOutside) {
        // The letter opened the list, which the click closes.
        auto* edit = static_cast<TcxCustomDropDownEdit*>(t.EditOf(0));
        ASSERT_TRUE(edit && edit->HasPopupWindow() && IsWindowVisible(edit->PopupWindow()->Handle()));
        cxtest::ClickAt(outside);
      } else {
        cxtest::SendInputs(KeysThenMarker({{VK_RETURN, false}, {VK_RETURN, true}}, false));
      }
      PumpQueuedMessages();
    }
    EXPECT_GE(freer.Calls, 1);
    EXPECT_FALSE(target.Alive());
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    if (c.Frees == Item) t.Items.clear();
    if (target.Alive()) TObject::Free(freer.Target);
  }
}

namespace {

// Logs each handler of a drop-down's close by name; one of them may free an
// object as it runs.
struct TBarEditCloseLog : TObject {
  std::vector<std::string> Log;
  std::vector<TcxEditCloseUpReason> Reasons;
  std::string FreeIn;  // the handler that frees
  TObject* Target = nullptr;
  bool FreeSender = false;
  void Hit(TObject* Sender, const std::string& AName) {
    Log.push_back(AName);
    if (AName != FreeIn) return;
    if (FreeSender) TObject::Free(Sender);
    if (TObject* target = std::exchange(Target, nullptr)) TObject::Free(target);
  }
  void ItemClosePopup(TObject* S, TcxEditCloseUpReason R) {
    Reasons.push_back(R);
    Hit(S, "item.OnClosePopup");
  }
  void RepositoryClosePopup(TObject* S, TcxEditCloseUpReason R) {
    Reasons.push_back(R);
    Hit(S, "repository.OnClosePopup");
  }
  void ItemCloseUp(TObject* S) { Hit(S, "item.OnCloseUp"); }
  void RepositoryCloseUp(TObject* S) { Hit(S, "repository.OnCloseUp"); }
};

std::string BarEditJoined(const std::vector<std::string>& ALog) {
  std::string all;
  for (const std::string& s : ALog) all += s + " ";
  return all;
}

}  // namespace

// A combo item with a repository item behind its own settings: closing the
// list with Enter or Esc hands the editor back to the bar (which detaches the
// repository item) from within the close, and still every handler of the
// close hears of it once, in the same order as when F4 closes it; Enter
// stores the chosen entry, Esc leaves the value. Any of those handlers may
// free the repository item, the lent editor, the item or the form: what is
// freed is not called, and nothing freed is read.
TEST(cxBarEditItemOnAToolbar, ClosingAComboListTellsTheRepositoryItemToo) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  enum TFrees { Nothing, Repository, Sender, Item, Form };
  struct Case {
    WORD Key;
    TcxEditCloseUpReason Reason;
    const char* FreeIn;
    TFrees Frees;
    std::vector<std::string> Expected;
  };
  const std::vector<std::string> all = {"item.OnClosePopup", "repository.OnClosePopup", "item.OnCloseUp",
                                        "repository.OnCloseUp"};
  const Case cases[] = {
      {VK_RETURN, crEnter, "", Nothing, all},
      {VK_ESCAPE, crCancel, "", Nothing, all},
      {VK_F4, crClose, "", Nothing, all},
      {VK_RETURN, crEnter, "item.OnClosePopup", Repository, {"item.OnClosePopup", "item.OnCloseUp"}},
      {VK_RETURN, crEnter, "item.OnCloseUp", Sender, {"item.OnClosePopup", "repository.OnClosePopup", "item.OnCloseUp"}},
      {VK_ESCAPE, crCancel, "repository.OnClosePopup", Item, all},
      {VK_RETURN, crEnter, "item.OnClosePopup", Form, {"item.OnClosePopup", "item.OnCloseUp"}},
  };
  for (bool inMenu : {false, true})
  for (const Case& c : cases) {
    const std::string name = std::string(inMenu ? "menu, " : "toolbar, ") + "key " + std::to_string(c.Key) +
                             ", frees " + std::to_string(c.Frees) + " in " + c.FreeIn;
    SCOPED_TRACE(name);
    THeapGuard guard;
    TNamedCase named(name);
    TBarEditFaultCounter faults;
    TBarEditHost t(inMenu, {L"TcxComboBoxProperties"});
    TcxBarEditItem* item = t.Items[0];
    TForm* form = t.Active.Form.get();
    auto* repository = Make<TcxEditRepository>(form);
    auto* shared = static_cast<TcxEditRepositoryComboBoxItem*>(
        repository->CreateItem(TcxEditRepositoryItemClass(TcxEditRepositoryComboBoxItem::StaticClass())));
    auto* own = static_cast<TcxComboBoxProperties*>(item->Properties());
    for (auto* properties : {shared->Properties(), own})
      for (const wchar_t* entry : {L"门板", L"柜体", L"抽屉"}) properties->Items()->Add(entry);
    item->SetRepositoryItem(shared);
    item->SetEditValue(Variant(String(L"门板")));
    TBarEditCloseLog log;
    log.FreeIn = c.FreeIn;
    log.FreeSender = c.Frees == Sender;
    log.Target = c.Frees == Repository ? static_cast<TObject*>(shared)
                 : c.Frees == Item     ? static_cast<TObject*>(item)
                 : c.Frees == Form     ? static_cast<TObject*>(form)
                                       : nullptr;
    TcxObjectLinkScope itemAlive(item), formAlive(form);
    own->OnClosePopup = TcxEditClosePopupEvent::Bind<&TBarEditCloseLog::ItemClosePopup>(&log);
    own->OnCloseUp = TNotifyEvent::Bind<&TBarEditCloseLog::ItemCloseUp>(&log);
    shared->Properties()->OnClosePopup = TcxEditClosePopupEvent::Bind<&TBarEditCloseLog::RepositoryClosePopup>(&log);
    shared->Properties()->OnCloseUp = TNotifyEvent::Bind<&TBarEditCloseLog::RepositoryCloseUp>(&log);
    t.Show();
    if (c.Frees == Form) (void)t.Active.Form.release();
    if (c.Frees == Form) (void)t.Active.Form.release();
    ASSERT_TRUE(t.ClickField(0));
    auto* edit = dynamic_cast<TcxCustomDropDownEdit*>(t.EditOf(0));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->RepositoryItem(), shared);
    {
      TFreedMemoryKept kept;
      cxtest::SendInputs(KeysThenMarker({{VK_F4, false}, {VK_F4, true}}, false));
      PumpQueuedMessages();
      ASSERT_TRUE(edit->HasPopupWindow());
      cxtest::SendInputs(KeysThenMarker({{VK_DOWN, false}, {VK_DOWN, true}, {c.Key, false}, {c.Key, true}}, false));
      PumpQueuedMessages();
    }
    EXPECT_EQ(BarEditJoined(log.Log), BarEditJoined(c.Expected));
    for (TcxEditCloseUpReason reason : log.Reasons) EXPECT_EQ(reason, c.Reason);
    EXPECT_EQ(TBarEditFaultCounter::Count, 0);
    if (c.Frees == Form) {
      EXPECT_FALSE(formAlive.Alive());
      if (formAlive.Alive()) TObject::Free(form);
      continue;
    }
    if (c.Frees == Item) {
      EXPECT_FALSE(itemAlive.Alive());
      t.Items.clear();
      continue;
    }
    // Enter and Esc end the editing; Enter stores the entry chosen.
    if (c.Key != VK_F4) {
      EXPECT_EQ(t.EditOf(0), nullptr);
    }
    EXPECT_EQ(item->EditValue().AsString(), String(c.Key == VK_RETURN ? L"柜体" : L"门板"));
    if (c.Key == VK_F4) t.ControlOf(0)->BecomeInactive(false);
    PumpQueuedMessages();
  }
}

namespace {

// Frees what a case names from the first call of a handler; the errors that
// reach the application are counted.
struct TBarEditPressFreer : TObject {
  std::function<void(TObject* Sender)> Free;
  int Calls = 0;
  int Errors = 0;
  void Notify(TObject* Sender) {
    if (++Calls == 1 && Free) Free(Sender);
  }
  void Error(TObject*, Exception&) { ++Errors; }
};

}  // namespace

// A click on the arrow of an item that is not being edited hands the press to
// the lent editor, which opens its drop-down or steps its value; a handler run
// by that may free the lent editor, the item, the toolbar, the manager or the
// form. So may the focus the click gives the lent editor before the press (a
// radio group's: the group chooses the button under the click only after).
// The press ends there: nothing freed is touched, and an editor whose host
// went opens nothing and asks for no window ("Control '' has no parent
// window" used to reach the application).
TEST(cxBarEditItemOnAToolbar, APressHandedToTheLentEditorEndsWhenItsHandlerFreesTheEditorOrItsHost) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  enum TVictim { LentEditor, Item, Toolbar, Manager, Form };
  enum THandler { InitPopup, Change, FocusChanged };
  const struct {
    const char* Name;
    const wchar_t* Kind;
    THandler Handler;
    TVictim Frees;
  } cases[] = {
      {"a combo's popup initialization frees the lent editor", L"TcxComboBoxProperties", InitPopup, LentEditor},
      {"a combo's popup initialization frees the item", L"TcxComboBoxProperties", InitPopup, Item},
      {"a combo's popup initialization frees the toolbar", L"TcxComboBoxProperties", InitPopup, Toolbar},
      {"a combo's popup initialization frees the manager", L"TcxComboBoxProperties", InitPopup, Manager},
      {"a combo's popup initialization frees the form", L"TcxComboBoxProperties", InitPopup, Form},
      {"a spin item's change frees the item", L"TcxSpinEditProperties", Change, Item},
      {"a spin item's change frees the form", L"TcxSpinEditProperties", Change, Form},
      {"a radio group's focus change frees the lent editor", L"TcxRadioGroupProperties", FocusChanged, LentEditor},
      {"a radio group's focus change frees the item", L"TcxRadioGroupProperties", FocusChanged, Item},
      {"a radio group's focus change frees the form", L"TcxRadioGroupProperties", FocusChanged, Form},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THeapGuard guard;
    TNamedCase named(c.Name);
    TBarEditHost t(false, {c.Kind, L"TcxTextEditProperties"});
    TBarEditPressFreer freer;
    Application->OnException = TExceptionEvent::Bind<&TBarEditPressFreer::Error>(&freer);
    struct TRestore {
      ~TRestore() { Application->OnException = TExceptionEvent(); }
    } restore;
    TObjectWatch victim;
    switch (c.Frees) {
      case LentEditor: freer.Free = [&](TObject* ASender) { victim.Reset(ASender); TObject::Free(ASender); }; break;
      case Item: victim.Reset(t.Items[0]); freer.Free = [&](TObject*) { TObject::Free(t.Items[0]); }; break;
      case Toolbar: victim.Reset(t.Bar); freer.Free = [&](TObject*) { TObject::Free(t.Bar); }; break;
      case Manager: victim.Reset(t.Manager); freer.Free = [&](TObject*) { TObject::Free(t.Manager); }; break;
      case Form: victim.Reset(t.Active.Form.get()); freer.Free = [&](TObject*) { TObject::Free(t.Active.Form.release()); }; break;
    }
    TcxCustomEditProperties* properties = t.Items[0]->GetProperties();
    const TNotifyEvent handler = TNotifyEvent::Bind<&TBarEditPressFreer::Notify>(&freer);
    const TcxCustomEditPropertiesClass kind(properties->ClassType());
    // A new shared editor: one left focused by an earlier case whose form was
    // freed would hear of no focus change.
    if (c.Handler == FocusChanged) cxBarEditItemInplaceEditors()->RemoveItem(kind);
    TcxCustomEdit* lent = cxBarEditItemInplaceEditors()->GetEdit(kind);
    TObjectWatch lentAlive(lent);
    struct TUnhook {
      TcxCustomEdit* Edit;
      TObjectWatch& Alive;
      ~TUnhook() {
        if (Alive.Alive()) Edit->OnFocusChanged = nullptr;
      }
    } unhook{lent, lentAlive};
    switch (c.Handler) {
      case InitPopup: static_cast<TcxCustomDropDownEditProperties*>(properties)->OnInitPopup = handler; break;
      case Change: properties->OnChange = handler; break;
      case FocusChanged: lent->OnFocusChanged = handler; break;
    }
    // The arrow: the right end of the field (a spin item's upper half); a
    // radio group's buttons fill the field.
    const TRect field = t.ControlOf(0)->GetContentRect();
    POINT arrow{field.Right - 7, c.Handler == Change ? field.Top + 4 : (field.Top + field.Bottom) / 2};
    if (c.Handler == FocusChanged) arrow.x = (field.Left + field.Right) / 2;
    ClientToScreen(t.HostWindow(), &arrow);
    SetCursorPos(arrow.x - 4, arrow.y);
    PumpQueuedMessages();
    cxtest::ClickAt(TPoint(arrow.x, arrow.y));
    ASSERT_TRUE(PumpUntil([&] { return freer.Calls > 0; }));
    PumpQueuedMessages();
    // An editor handed back as its item goes loses the focus: its focus handler runs again.
    if (c.Handler != FocusChanged || c.Frees != Item) {
      EXPECT_EQ(freer.Calls, 1);
    }
    EXPECT_FALSE(victim.Alive());
    EXPECT_EQ(freer.Errors, 0) << "an error reached the application";
  }
}

// What a drop-down editor keeps of the item between activations belongs to
// the editor kind that made it: a new kind, from the item's own settings or
// from a repository item, starts afresh, so the other kind's shared editor
// holds nothing of the item once the item is freed.
TEST(cxBarEditItemOnAToolbar, ANewEditorKindStartsWithoutTheKeptStateOfTheOldOne) {
  KeepsResourcesOnPurpose("the items' shared in-place editors and their parent form live until the module's shutdown");
  TBarEditHost t(false, {L"TcxComboBoxProperties", L"TcxDateEditProperties"});
  TcxBarEditItem* item = t.Items[0];
  TObjectPtr<TcxEditRepositoryDateItem> dates(Make<TcxEditRepositoryDateItem>(nullptr));
  const std::function<void()> switches[] = {
      [&] { item->SetPropertiesClassName(L"TcxDateEditProperties"); },
      [&] { item->SetRepositoryItem(dates.get()); },
  };
  for (const auto& switchKind : switches) {
    item->SetPropertiesClassName(L"TcxComboBoxProperties");
    item->SetRepositoryItem(nullptr);
    ASSERT_TRUE(t.ClickField(0));
    t.ControlOf(0)->BecomeInactive(false);
    PumpQueuedMessages();
    ASSERT_NE(item->EditData(), nullptr);
    switchKind();
    EXPECT_EQ(item->EditData(), nullptr);
  }

  // Lent to the item with the date kind, then the item goes: the date editor,
  // lent to the next item, reads nothing of what was freed.
  TFreedMemoryKept kept;
  ASSERT_TRUE(t.ClickField(0));
  t.ControlOf(0)->BecomeInactive(false);
  PumpQueuedMessages();
  TObject::Free(item);
  t.Items.erase(t.Items.begin());
  PumpQueuedMessages();
  ASSERT_TRUE(t.ClickField(0));
  EXPECT_EQ(t.EditOf(0)->ClassType(), TcxDateEdit::StaticClass());
  t.ControlOf(0)->BecomeInactive(false);
  PumpQueuedMessages();
}

// A stored link width may be as large as its type: the dialog still fits the
// screen, with its editor and both buttons in sight.
TEST(cxBarEditItem, TheValueDialogOfAnUnboundedlyWideLinkFitsTheScreen) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  for (int width : {2147483647, 2147483647 - 7, 100000}) {
    SCOPED_TRACE(width);
    TBarEditHost t(false, {L"TcxSpinEditProperties"});
    TdxBarItemLink* link = t.Links()->Items(0);
    link->SetUserWidth(width);
    PumpQueuedMessages();
    TBarEditDialogDriver driver;
    driver.Result = mrCancel;
    driver.Inspect = [&](TForm* dialog) {
      auto* edit = BarEditDialogChild<TcxCustomEdit>(dialog);
      std::vector<TcxButton*> buttons;
      for (int i = 0; i < dialog->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TcxButton*>(dialog->Controls(i))) buttons.push_back(b);
      ASSERT_TRUE(edit && buttons.size() == 2u);
      RECT window{};
      GetWindowRect(dialog->Handle(), &window);
      const TRect area = Screen->WorkAreaRect();
      EXPECT_GE(window.left, area.Left);
      EXPECT_LE(window.right, area.Right);
      const int a = buttons[0]->Height() / 4;
      EXPECT_EQ(edit->BoundsRect(), TRect(a, a, dialog->ClientWidth() - a, a + edit->Height()));
      for (TcxButton* button : buttons) {
        EXPECT_GE(button->Left(), a);
        EXPECT_LE(button->Left() + button->Width(), dialog->ClientWidth() - a);
      }
    };
    EXPECT_FALSE(cxBarEditItemShowValueDialog(t.Items[0], link));
    EXPECT_TRUE(driver.Ran);
  }
}

// A stored minimal height may be as large as its type: the toolbar or menu
// still shows, with the field laid out inside it, and the item keeps the
// height it was given.
TEST(cxBarEditItemOnAToolbar, AnItemStoredAsTallAsItsTypeLeavesItsBarShown) {
  KeepsResourcesOnPurpose("the items' shared edit style keeps its font until the module's shutdown");
  for (bool inMenu : {false, true})
    for (int height : {2147483647, 2147483647 - 3}) {
      SCOPED_TRACE(inMenu ? "menu" : "toolbar");
      SCOPED_TRACE(height);
      TBarEditHost t(inMenu, {L"TcxTextEditProperties", L"TcxComboBoxProperties"});
      t.Items[0]->SetHeight(height);
      t.Show();
      PumpQueuedMessages();
      EXPECT_EQ(t.Items[0]->Height(), height);
      HWND host = t.HostWindow();
      ASSERT_NE(host, nullptr);
      RECT client{};
      GetClientRect(host, &client);
      EXPECT_GT(client.bottom, 0);
      // A menu is no taller than the screen: there the tall field begins
      // inside it; on a toolbar both fields lie wholly inside.
      for (int i = 0; i < (inMenu ? 1 : 2); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(t.ControlOf(i), nullptr);
        const TRect field = t.ControlOf(i)->GetContentRect();
        EXPECT_LT(field.Top, field.Bottom);
        EXPECT_GE(field.Top, 0);
        EXPECT_LT(field.Top, client.bottom);
        if (!inMenu) {
          EXPECT_LE(field.Bottom, client.bottom);
        }
      }
    }
}
