/*
 * Implements a bar item that keeps an edit value together with editor settings, taken from its own
 * properties object or from a repository item. A switch of either source goes through
 * UpdatePropertiesSource, which resolves the effective properties, drops cached editor data,
 * clears the value if its blob kind changed and repaints the bars. New values go through
 * SetEditValue, which stores them, fires the change event and then repaints. The fallback text
 * item, the in-place editor list and the edit style are shared by the items, made on first use and
 * freed in cxBarEditItemFinalize. Event handlers may free the item, so steps after a callback
 * depend on what CallUserCode returns.
 */
#include "editors/family/cxBarEditItem.h"

#include "bars/controls/dxBarPainter.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarCustomizationFormPainter.h"
#include "bars/customization/dxBarDesignController.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarStrs.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxEditViewData.h"
#include "editors/core/cxVariants.h"
#include "editors/family/cxBarEditItemControl.h"
#include "editors/family/cxEditRepositoryItemKinds.h"
#include "foundation/cxClasses.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/cxStyles.h"
#include "foundation/dxCore.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"

#include <utility>

namespace {

// This accessor and the two below return a reference to the static pointer itself, so the same
// call serves to fill the slot and, in cxBarEditItemFinalize, to free and clear it. Null means not
// made yet.
TcxEditRepositoryTextItem*& BarEditDefaultRepositoryItem() {
  static TcxEditRepositoryTextItem* item = nullptr;
  return item;
}

TcxInplaceEditList*& BarEditInplaceEditors() {
  static TcxInplaceEditList* list = nullptr;
  return list;
}

TcxEditStyle*& BarEditSharedStyle() {
  static TcxEditStyle* style = nullptr;
  return style;
}

constexpr TdxBarKinds kBarEditAllBarKinds{bkBarControl, bkBarQuickControl, bkSubMenu};

}  // namespace

// ---------------------------------------------------------------------------
// Shared objects
// ---------------------------------------------------------------------------

TcxEditRepositoryItem* cxBarEditItemDefaultRepositoryItem() {
  // Made with a null owner, so cxBarEditItemFinalize has to free it.
  if (!BarEditDefaultRepositoryItem()) BarEditDefaultRepositoryItem() = Make<TcxEditRepositoryTextItem>(nullptr);
  return BarEditDefaultRepositoryItem();
}

TcxInplaceEditList* cxBarEditItemInplaceEditors() {
  if (!BarEditInplaceEditors()) BarEditInplaceEditors() = Make<TcxInplaceEditList>(nullptr);
  return BarEditInplaceEditors();
}

TcxEditStyle* cxBarEditItemGetEditStyle(TcxCustomEditProperties* AProperties, TdxBarManager* ABarManager,
                                        const TdxBarPainter* APainter, bool ADrawSelected, TColor ATextColor,
                                        TColor AColor, TFont* AFont) {
  if (!BarEditSharedStyle()) BarEditSharedStyle() = Make<TcxEditStyle>(nullptr, csNormal, nullptr, false);
  // One style object serves every call, so the result of an earlier call changes with this one.
  // Finish painting with it before asking for another.
  TcxEditStyle* style = BarEditSharedStyle();
  style->SetFont(AFont);
  style->SetColor(AColor);
  style->SetTextColor(ATextColor);
  // The painter takes precedence over the manager. A caller has to pass at least one of them for
  // the look and feel to be set here.
  if (APainter)
    APainter->EditGetRealLookAndFeel(ABarManager, style->LookAndFeel());
  else if (ABarManager)
    ABarManager->ApplyStyleToLookAndFeel(style->LookAndFeel());
  // Tests the look that was just applied, so it has to come after it. With a flat look and one
  // visible button, an unselected editor turns ultra-flat, while a selected one, or a call with
  // null AProperties, stays flat.
  if (style->LookAndFeel()->ActiveStyle() == lfsFlat && AProperties && AProperties->Buttons()->VisibleCount() > 0 &&
      !ADrawSelected)
    style->LookAndFeel()->SetKind(lfUltraFlat);
  style->SetGradientButtons(true);
  // Set again on every call because callers alter the shared style afterwards:
  // DrawCommandListBackground may switch it to ebtHideInactive.
  style->SetButtonTransparency(ebtNone);
  return style;
}

// ---------------------------------------------------------------------------
// TcxCustomBarEditItem
// ---------------------------------------------------------------------------

TcxCustomBarEditItem::TcxCustomBarEditItem(TComponent* AOwner) : TdxCustomBarEdit(AOwner) {
  // Null rather than Empty, because EditValueStored tests with VarIsNull: an item that was never
  // given a value then writes none when it has no ancestor.
  FEditValue = Null();
  // Has to run before IsBlobEditValue, which reads the effective properties. A new item has
  // neither source, so this makes it a listener of the shared text item.
  ResolveProperties();
  FPrevIsBlobEditValue = IsBlobEditValue();
  FBarStyleDropDownButton = true;
}

void TcxCustomBarEditItem::BeforeDestruction() {
  // Marked as going first: dropping the properties below must neither reset
  // the value (and fire OnChange) nor repaint bars that may be going too.
  if (!ComponentState().Contains(csDestroying)) Destroying();
  // Under csDestroying both setters still resolve the properties and drop the editor data, but
  // UpdatePropertiesSource returns before it touches the value or the bars.
  SetRepositoryItem(nullptr);
  SetPropertiesClass(nullptr);
  // With both sources cleared, ResolveProperties has fallen back to the shared text item and
  // listens to it. Without this removal that item would keep a pointer to a freed listener.
  if (FRepositoryItemValue) {
    FRepositoryItemValue->RemoveListener(this);
    FRepositoryItemValue = nullptr;
  }
  FPropertiesValue = nullptr;
  StopRoutingEditValueChanges();
  inherited::BeforeDestruction();
}

TcxCustomBarEditItem::~TcxCustomBarEditItem() {
  cxReleaseObjectLink(FEditValueChangesSource);
  // EditData() gives out the slot itself, so it can be filled from outside at different times; the
  // item owns whatever is left in it.
  TObject::Free(FEditData);
}

void TcxCustomBarEditItem::Assign(TPersistent* ASource) {
  // The values copied may rebuild the bars, whose focused edit's OnExit may
  // free this item or the source.
  if (!CallUserCode({this, ASource}, [&] { inherited::Assign(ASource); })) return;
  // Copies the source's own properties, not its effective ones: a source that lives on a
  // repository item alone passes null, and SetProperties then does nothing.
  if (auto* source = dynamic_cast<TcxCustomBarEditItem*>(ASource)) SetProperties(source->Properties());
}

// More than a plain getter: each call detaches the default-values provider. Queries such as
// IsEditable and IsBlobEditValue come through here, so a provider set on these properties does not
// outlast them.
TcxCustomEditProperties* TcxCustomBarEditItem::GetProperties() {
  if (FPropertiesValue) {
    // A shared properties object may still answer for the last editor that
    // used it; the item's controls give their own defaults.
    FPropertiesValue->LockUpdate(true);
    FPropertiesValue->SetIDefaultValuesProvider(nullptr);
    FPropertiesValue->LockUpdate(false);
  }
  return FPropertiesValue;
}

void TcxCustomBarEditItem::SetEditValue(const Variant& AValue) {
  TcxCustomEditProperties* properties = GetProperties();
  // The type codes are compared as well as the content, so putting the text "1" over the integer 1
  // counts as a change. If the properties cannot compare values, every assignment is stored and
  // announced, even of an equal value.
  if (properties && properties->CanCompareEditValue() && AValue.VType() == FEditValue.VType() &&
      cxVariantsMatchStrict(AValue, FEditValue))
    return;
  // Stored before the event, so that a handler reading EditValue sees the new value, and one that
  // sets the same value again ends at the test above when the properties can compare.
  FEditValue = AValue;
  // The change handler may free the item (a form that drops the item once
  // its value is set): nothing of it is repainted then.
  if (!CallUserCode({this}, [&] { FireChange(); })) return;
  RepaintUnfocusedControls();
}

Variant TcxCustomBarEditItem::CurEditValue() {
  TdxBarItemLink* link = CurItemLink();
  // No current link, a link without a control, or a control of another class all fall through to
  // the stored value.
  if (auto* control = link ? dynamic_cast<TcxBarEditItemControl*>(link->Control()) : nullptr)
    return control->CurEditValue();
  return FEditValue;
}

TClass TcxCustomBarEditItem::GetItemControlClass(bool AIsVertical) {
  return AIsVertical ? TcxBarEditItemVerticalButtonControl::StaticClass() : TcxBarEditItemControl::StaticClass();
}

TcxCustomEditPropertiesClass TcxCustomBarEditItem::PropertiesClass() const {
  return FProperties ? TcxCustomEditPropertiesClass(FProperties->ClassType()) : TcxCustomEditPropertiesClass();
}

void TcxCustomBarEditItem::SetPropertiesClass(TcxCustomEditPropertiesClass AValue) {
  // Setting the present class again keeps the existing object with its settings.
  if (AValue == PropertiesClass().ClassInfo()) return;
  if (FProperties) {
    FProperties->LockUpdate(true);
    TcxCustomEditProperties* old = FProperties;
    // The field is cleared before the object is freed, so that code reached from its destruction
    // cannot find it through FProperties.
    FProperties = nullptr;
    TObject::Free(old);
  }
  if (AValue) {
    FProperties = AValue.Create(this);
    FProperties->LockUpdate(false);
  }
  // Nothing may ask for the effective properties before this call: if the old own object was the
  // effective one, FPropertiesValue keeps its address until ResolveProperties sets it again.
  UpdatePropertiesSource();
}

String TcxCustomBarEditItem::PropertiesClassName() const {
  return FProperties ? String(FProperties->ClassType()->Name) : String();
}

void TcxCustomBarEditItem::SetPropertiesClassName(const String& AValue) {
  TClass cls = cxEditPropertiesRegistry()->FindByClassName(AValue);
  // For an unknown name the own properties object is freed, and the item falls back to its
  // repository item or to the shared text item.
  SetPropertiesClass(cls ? TcxCustomEditPropertiesClass(cls) : TcxCustomEditPropertiesClass());
}

void TcxCustomBarEditItem::SetProperties(TcxCustomEditProperties* AValue) {
  // Does nothing if either side is null, so PropertiesClass has to be set before settings can be
  // copied in.
  if (AValue && FProperties) FProperties->Assign(AValue);
}

void TcxCustomBarEditItem::SetRepositoryItem(TcxEditRepositoryItem* AValue) {
  if (AValue == FRepositoryItem) return;
  // A plain reference that is not owned. ResolveProperties attaches the item as a listener, and
  // ItemRemoved clears the reference.
  FRepositoryItem = AValue;
  UpdatePropertiesSource();
}

void TcxCustomBarEditItem::SetHeight(int AValue) {
  if (AValue == FHeight) return;
  FHeight = AValue;
  if (!IsLoading()) RepaintBarsOfKinds(kBarEditAllBarKinds);
}

void TcxCustomBarEditItem::SetBarStyleDropDownButton(bool AValue) {
  if (AValue == FBarStyleDropDownButton) return;
  FBarStyleDropDownButton = AValue;
  RepaintBarsOfKinds(kBarEditAllBarKinds);
}

void TcxCustomBarEditItem::ResolveProperties() {
  // The order of choice is repository item, own properties, shared text item. An item that has
  // both of the first two uses the repository item, and its own properties take effect again once
  // RepositoryItem is set to null.
  TcxEditRepositoryItem* listened = FRepositoryItem;
  if (!listened && !FProperties) listened = cxBarEditItemDefaultRepositoryItem();
  // The listener moves only when the source really changes, so resolving twice does not register
  // the item twice. The old source is left before the new one is joined.
  if (listened != FRepositoryItemValue) {
    if (FRepositoryItemValue) FRepositoryItemValue->RemoveListener(this);
    FRepositoryItemValue = listened;
    if (FRepositoryItemValue) FRepositoryItemValue->AddListener(this);
  }
  if (FRepositoryItemValue) {
    FPropertiesValue = FRepositoryItemValue->Properties();
    // While a repository item rules, own properties have no effect, so their changes must not drop
    // editor data or repaint bars.
    if (FProperties) FProperties->OnPropertiesChanged = nullptr;
  } else {
    FPropertiesValue = FProperties;
    if (FProperties)
      FProperties->OnPropertiesChanged = TNotifyEvent::Bind<&TcxCustomBarEditItem::OwnPropertiesChanged>(this);
  }
}

void TcxCustomBarEditItem::UpdatePropertiesSource() {
  ResolveProperties();
  // What an editor kept of this item between activations is that editor
  // kind's: another kind's shared editor would be lent it and go on holding
  // it after the item frees it.
  if (FEditData) FreeAndNil(FEditData);
  // A dying item needs only the resolved pointers and the freed editor data.
  if (ComponentState().Contains(csDestroying)) return;
  // The value is checked before the bars are repainted, so they are not laid out with a value of
  // the former kind.
  if (!CallUserCode({this}, [&] { CheckEditValueKind(); })) return;
  // The bars laid out anew may make their controls again, and a focused
  // edit's OnExit may free this item.
  if (!CallUserCode({this}, [&] { RepaintBarsOfKinds(kBarEditAllBarKinds); })) return;
  NotifyListsOfChange(false);
  dxBarManagerSignalModified(BarManager());
}

void TcxCustomBarEditItem::CheckEditValueKind() {
  const bool blob = IsBlobEditValue();
  // Only a switch between blob and non-blob kinds drops the value. Changing between two kinds that
  // both lack esfBlobEditValue keeps it.
  if (blob == FPrevIsBlobEditValue) return;
  // Recorded before SetEditValue runs the change handler: if that handler leads back here, the
  // second pass finds no difference and stops. It is recorded while loading too, so the kept value
  // is not dropped by the next check.
  FPrevIsBlobEditValue = blob;
  // A stored form names its repository item before the value, but the
  // reference is found only after the value was read: that value was written
  // for the kind the item takes now and is kept.
  if (IsLoading()) return;
  SetEditValue(Null());
}

void TcxCustomBarEditItem::OwnPropertiesChanged(TObject*) { PropertiesChanged(); }

void TcxCustomBarEditItem::PropertiesChanged() {
  // Here the source is the same and only its settings changed, so nothing is resolved again. The
  // cached editor data was made for the old settings and goes first.
  if (FEditData) FreeAndNil(FEditData);
  // A kind change drops the value, which the item's change handler hears.
  if (!CallUserCode({this}, [&] { CheckEditValueKind(); })) return;
  RepaintBarsOfKinds(kBarEditAllBarKinds);
}

void TcxCustomBarEditItem::EditValueChangedHandler(TObject* Sender) {
  auto* edit = dynamic_cast<TcxCustomEdit*>(Sender);
  // A false result means that the item or the editor is gone, so neither may be touched
  // afterwards.
  if (!cxBarEditItemRunReplacedHandler(this, edit, FPrevOnEditValueChanged, Sender)) return;
  // A sender that is not an editor has still reached the earlier handler, but gives no value to
  // store.
  if (edit) SetEditValue(edit->EditValue());
}

void TcxCustomBarEditItem::RouteEditValueChangesFrom(TcxCustomEdit* AEdit) {
  TcxCustomEditProperties* properties = AEdit->Properties();
  // Saved before it is overwritten, because EditValueChangedHandler runs it ahead of storing the
  // value.
  FPrevOnEditValueChanged = properties->OnEditValueChanged;
  properties->OnEditValueChanged = TNotifyEvent::Bind<&TcxCustomBarEditItem::EditValueChangedHandler>(this);
  // Any link to a previous editor is given up first. StopRoutingEditValueChanges gets the editor
  // back through the new link and leaves it alone if Ref is null, which a bare pointer could not
  // tell.
  cxReleaseObjectLink(FEditValueChangesSource);
  FEditValueChangesSource = cxCreateObjectLink(AEdit);
}

void TcxCustomBarEditItem::StopRoutingEditValueChanges() {
  TcxObjectLink* link = std::exchange(FEditValueChangesSource, nullptr);
  // A later activation may have bound the editor to another item: only this
  // item's own binding is taken off.
  if (auto* edit = link ? static_cast<TcxCustomEdit*>(link->Ref) : nullptr) {
    TcxCustomEditProperties* properties = edit->Properties();
    if (properties &&
        properties->OnEditValueChanged == TNotifyEvent::Bind<&TcxCustomBarEditItem::EditValueChangedHandler>(this))
      properties->OnEditValueChanged = nullptr;
  }
  cxReleaseObjectLink(link);
  FPrevOnEditValueChanged = nullptr;
}

bool TcxCustomBarEditItem::IsEditable() {
  TcxCustomEditProperties* properties = GetProperties();
  return properties && properties->GetSupportedOperations().Contains(esoEditing);
}

bool TcxCustomBarEditItem::IsCaptionStyle() {
  TcxCustomEditProperties* properties = GetProperties();
  // Editing wins: a kind that supports both editing and showing a caption is treated as an edit
  // field.
  return !IsEditable() && properties && properties->GetSupportedOperations().Contains(esoShowingCaption);
}

bool TcxCustomBarEditItem::HasSingleDropDownButton(TcxCustomEditProperties* AProperties) {
  TcxCustomEditProperties* properties = AProperties ? AProperties : GetProperties();
  if (!properties) return false;
  TcxEditButtons* buttons = properties->Buttons();
  if (buttons->VisibleCount() != 1) return false;
  // Exactly one button is visible, so the first visible one decides. A hidden button at index 0
  // followed by a visible right-hand bkDown gives true; the same bkDown aligned left gives false.
  for (int i = 0; i < buttons->Count(); ++i) {
    TcxEditButton* button = buttons->Items(i);
    if (!button->Visible()) continue;
    return button->Kind() == bkDown && !button->LeftAlignment();
  }
  return false;
}

bool TcxCustomBarEditItem::IsDropDownButtonStyle() { return FBarStyleDropDownButton && HasSingleDropDownButton(); }

bool TcxCustomBarEditItem::IsBlobEditValue() {
  TcxCustomEditProperties* properties = GetProperties();
  return properties && properties->GetSpecialFeatures().Contains(esfBlobEditValue);
}

bool TcxCustomBarEditItem::CanAccelerateLink(TdxBarItemLink* ALink) {
  return inherited::CanAccelerateLink(ALink) && IsEditable();
}

void TcxCustomBarEditItem::DoClick() {
  // The click handler or the linked action may free the item.
  if (!CallUserCode({this}, [&] { inherited::DoClick(); })) return;
  // An assigned OnClick takes the place of the value dialog. This and ReadOnly are tested after
  // the inherited click, so changes made by a handler count.
  if (OnClick) return;
  TcxCustomEditProperties* properties = GetProperties();
  if (properties && properties->ReadOnly()) return;
  TdxBarItemLink* link = ClickItemLink();
  if (link) cxBarEditItemShowValueDialog(dynamic_cast<TcxCustomBarEditItem*>(link->Item()), link);
}

// Clearing the reference makes ResolveProperties leave the removed item and fall back to the own
// properties or the shared text item.
void TcxCustomBarEditItem::ItemRemoved(TcxEditRepositoryItem*) { SetRepositoryItem(nullptr); }

void TcxCustomBarEditItem::PropertiesChanged(TcxEditRepositoryItem*) { PropertiesChanged(); }

// ---- command list

void TcxCustomBarEditItem::DrawInCommandList(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TdxBarCustomizationFormPainterClass painter =
      form ? form->PainterClass() : TdxBarCustomizationFormPainter::Instance();
  // Kinds that show their own caption are listed like buttons, with the accelerator marks taken
  // out of the text.
  if (IsCaptionStyle())
    painter->DrawButtonOrSubItem(ACanvas, ARect, this, dxBarRemoveAccelChars(Caption()), ASelected);
  else
    painter->DrawEdit(ACanvas, ARect, this, ASelected, IsDropDownButtonStyle());
}

namespace {

// The preview's answers to its view data and view info.
class TBarEditItemPreviewHandlers : public TObject {
 public:
  TBarEditItemPreviewHandlers(TcxCustomBarEditItem* AItem, TdxBarCustomizationFormPainterClass APainter,
                              TcxCustomEditProperties* AProperties, TcxCustomEditViewInfo* AViewInfo)
      : FItem(AItem), FPainter(APainter), FProperties(AProperties), FViewInfo(AViewInfo) {}

  void GetDefaultButtonWidth(TObject*, int, int& ADefaultWidth) {
    // For other button layouts the width passed in stays unchanged.
    if (FItem->HasSingleDropDownButton(FProperties)) ADefaultWidth = FPainter->GetComboBoxButtonWidth();
  }
  void DrawButtonBackground(TObject*, TcxCanvas* ACanvas, const TRect& ARect, int, bool& AHandled) {
    // Native-style buttons are left to the view info. The answer is given even without a canvas,
    // in which case nothing is filled.
    AHandled = !FViewInfo->NativeStyle;
    if (AHandled && ACanvas) ACanvas->FillRect(ARect, FPainter->GetButtonColor(FItem, false));
  }

 private:
  // These are borrowed pointers, meant to last for one DrawCommandListBackground call, where this
  // object is a local.
  TcxCustomBarEditItem* FItem;
  TdxBarCustomizationFormPainterClass FPainter;
  TcxCustomEditProperties* FProperties;
  TcxCustomEditViewInfo* FViewInfo;
};

}  // namespace

void TcxCustomBarEditItem::DrawCommandListBackground(TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
  TcxCustomEditProperties* properties = GetProperties();
  if (!properties) return;
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  TdxBarCustomizationFormPainterClass painter =
      form ? form->PainterClass() : TdxBarCustomizationFormPainter::Instance();
  // The preview is a separate object owned by this call, so drawing leaves the item's settings
  // alone. It is declared before the view data and view info and is therefore destroyed after
  // them.
  TObjectPtr<TcxCustomEditProperties> preview(properties->CreatePreviewProperties());
  TcxEditStyle* style = cxBarEditItemGetEditStyle(preview.get(), BarManager(), nullptr, ASelected,
                                                  ACanvas->Font()->Color(), clWindow, ACanvas->Font());
  // Replaces the ebtNone that the style was just given; the next cxBarEditItemGetEditStyle call
  // sets it back.
  if (IsDropDownButtonStyle()) style->SetButtonTransparency(ebtHideInactive);
  TObjectPtr<TcxCustomEditViewData> viewData(preview->CreateViewData(style, true, true));
  TObjectPtr<TcxCustomEditViewInfo> viewInfo(preview->GetViewInfoClass().Create());
  TBarEditItemPreviewHandlers handlers(this, painter, viewData->Properties, viewInfo.get());
  viewData->OnGetDefaultButtonWidth =
      TcxEditGetDefaultButtonWidthEvent::Bind<&TBarEditItemPreviewHandlers::GetDefaultButtonWidth>(&handlers);
  viewData->EditContentParams.ExternalBorderBounds = ARect;
  viewInfo->Data = ASelected ? 1 : 0;
  viewInfo->OnDrawButtonBackground =
      TcxEditDrawButtonBackgroundEvent::Bind<&TBarEditItemPreviewHandlers::DrawButtonBackground>(&handlers);
  TcxCanvas canvas(ACanvas);
  // The three calls build on each other: value, layout within ARect, painting. Null is drawn
  // instead of the item's value, so the entry shows just the kind of editor, and the point (-1,
  // -1) with cxmbNone stands for no mouse activity.
  viewData->EditValueToDrawValue(&canvas, Null(), viewInfo.get());
  viewData->Calculate(ARect, TPoint(-1, -1), cxmbNone, TShiftState(), viewInfo.get(), false);
  viewInfo->Paint(&canvas);
}

// ---- stored value

bool TcxCustomBarEditItem::EditValueStored(TFiler* AFiler) {
  TPersistent* ancestor = AFiler->Ancestor();
  // Without an ancestor any value but Null is stored. With one, a difference in type or content
  // decides, so Null is written when the ancestor holds 5, since the inherited 5 would otherwise
  // come back.
  if (!ancestor) return !VarIsNull(FEditValue);
  auto* other = dynamic_cast<TcxCustomBarEditItem*>(ancestor);
  return !(other && other->FEditValue.VType() == FEditValue.VType() &&
           cxVariantsMatchStrict(other->FEditValue, FEditValue));
}

void TcxCustomBarEditItem::DefineProperties(TFiler* AFiler) {
  inherited::DefineProperties(AFiler);
  const bool stored = EditValueStored(AFiler);
  // Read in the form the stream holds: the kind that chose it may be a
  // repository item's, which a stored form finds only after reading it.
  auto* reader = dynamic_cast<TReader*>(AFiler);
  // Both forms use the same property name, so a stored item holds one or the other. A writer goes
  // by the kind that the item has now.
  if (reader ? reader->NextValue() == vaBinary : IsBlobEditValue())
    AFiler->DefineBinaryProperty(
        L"InternalEditValue", [this](TStream* s) { ReadBinaryEditValue(s); },
        [this](TStream* s) { WriteBinaryEditValue(s); }, stored);
  else
    AFiler->DefineProperty(
        L"InternalEditValue", [this](TReader* r) { ReadEditValue(r); }, [this](TWriter* w) { WriteEditValue(w); },
        stored);
}

// Loading takes the same path as an assignment in code, including the comparison and the change
// event.
void TcxCustomBarEditItem::ReadEditValue(TReader* AReader) { SetEditValue(AReader->ReadVariant()); }

void TcxCustomBarEditItem::WriteEditValue(TWriter* AWriter) { AWriter->WriteVariant(FEditValue); }

void TcxCustomBarEditItem::ReadBinaryEditValue(TStream* AStream) {
  // The layout is a signed 4-byte count followed by that many bytes, so 3 bytes of data take 7 in
  // the stream. A count of 0 yields an empty byte string, not Null.
  int32_t size = 0;
  AStream->ReadBuffer(&size, sizeof size);
  // A damaged count fails as a short read would, before anything is allocated for it.
  if (size < 0 || size > AStream->Size() - AStream->Position()) throw EReadError(L"Stream read error");
  AnsiString bytes(static_cast<std::size_t>(size), '\0');
  if (size > 0) AStream->ReadBuffer(bytes.data(), size);
  SetEditValue(Variant(RawByteString(bytes)));
}

void TcxCustomBarEditItem::WriteBinaryEditValue(TStream* AStream) {
  // The value is reduced to bytes whatever its type and comes back from ReadBinaryEditValue as a
  // byte string. Count width and order must match that method.
  const AnsiString bytes = dxConvertVariantToAnsi(FEditValue);
  const int32_t size = static_cast<int32_t>(bytes.size());
  AStream->WriteBuffer(&size, sizeof size);
  if (size > 0) AStream->WriteBuffer(bytes.data(), size);
}

BEGIN_CLASS(TcxCustomBarEditItem, TdxCustomBarEdit, (ConstructWith<TcxCustomBarEditItem, TComponent>))
  using T = TcxCustomBarEditItem;
  // The class name before the settings of the descendant: reading it makes
  // the properties object that the stored Properties are then read into.
  b.Prop(L"PropertiesClassName", &T::PropertiesClassName, &T::SetPropertiesClassName);
  b.Prop(L"PropertiesEvents", &T::PropertiesEvents, &T::SetPropertiesEvents);
  // The default has to equal what a new item starts with, because a property at its default is
  // left out of the stored form. That is true here, as in the constructor, and 0 for Height below.
  DefaultValue(b.Prop(L"BarStyleDropDownButton", &T::BarStyleDropDownButton, &T::SetBarStyleDropDownButton), true);
END_CLASS

BEGIN_CLASS(TcxBarEditItem, TcxCustomBarEditItem, (ConstructWith<TcxBarEditItem, TComponent>))
  using T = TcxBarEditItem;
  DefaultValue(b.Prop(L"CanSelect", &T::CanSelect, &T::SetCanSelect), true);
  // The value travels as "InternalEditValue", in the form its kind needs.
  b.Prop(L"EditValue", [](T* o) { return o->EditValue(); }, [](T* o, const Variant& v) { o->SetEditValue(v); })
      .Stored = [](TObject*) { return false; };
  DefaultValue(b.Prop(L"Height", &T::Height, &T::SetHeight), 0);
  b.Prop(L"Properties", &T::Properties, &T::SetProperties);
  b.Prop(L"RepositoryItem", &T::RepositoryItem, &T::SetRepositoryItem);
  b.Prop(L"StyleEdit", &T::StyleEdit, &T::SetStyleEdit);
END_CLASS

// ---------------------------------------------------------------------------
// TcxItemsEditorEx
// ---------------------------------------------------------------------------

TClass TcxItemsEditorEx::ItemClassForEntry(const String&) { return TcxBarEditItem::StaticClass(); }

// Read from the string table itself, as the other add commands are.
void TcxItemsEditorEx::GetEntryCaption(String& ACaption) { ACaption = LoadResString(&dxSBAR_CP_ADDCXITEM); }

void TcxItemsEditorEx::AddItemClassEntries(TdxBarItemLinks* AItemLinks) {
  auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarSharedDesignController());
  TcxRegisteredClasses* registry = cxEditPropertiesRegistry();
  TdxBarControlEditor* editor = dxBarControlEditorInstance(ClassType());
  if (!controller || !editor) return;
  // Each entry runs the manager's link handlers, which may free the form with these links.
  TObjectWatch alive(AItemLinks);
  // The caption of each entry is the registry's description, which AdjustAddedLink looks up again
  // to find the kind, so both must use the same text. The watch is tested before every further
  // entry is added.
  for (int i = 0; alive && i < registry->Count(); ++i)
    controller->AddInternalItem(AItemLinks, TdxBarButton::StaticClass(), registry->Descriptions(i),
                                TNotifyEvent::Bind<&TdxBarControlEditor::AddItemClick>(editor), 0, false);
}

void TcxItemsEditorEx::AdjustAddedLink(TdxBarItemLink* ALink, const String& ACaption) {
  auto* item = ALink ? dynamic_cast<TcxCustomBarEditItem*>(ALink->Item()) : nullptr;
  if (!item) return;
  TClass cls = cxEditPropertiesRegistry()->FindByDescription(ACaption);
  // A caption that matches no registered kind leaves the new item without own properties, and so
  // with the shared text settings.
  item->SetPropertiesClass(cls ? TcxCustomEditPropertiesClass(cls) : TcxCustomEditPropertiesClass());
}

BEGIN_CLASS(TcxItemsEditorEx, TdxItemsEditorEx, (ConstructPlain<TcxItemsEditorEx>))
END_CLASS

// ---------------------------------------------------------------------------
// Module
// ---------------------------------------------------------------------------

void cxBarEditItemInitialize() {
  RegisterClass(TcxCustomBarEditItem::StaticClass());
  // The item class is listed among the items that can be added; the registry
  // also registers it with the component stream.
  dxBarAddItemClassToRegistry(TcxBarEditItem::StaticClass(), TcxBarEditItemControl::StaticClass(), true);
  if (auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarSharedDesignController()))
    controller->RegisterBarControlEditor(TcxItemsEditorEx::StaticClass());
}

void cxBarEditItemFinalize() {
  cxBarEditItemFreeFakeWinControl();
  // Registrations are undone in the reverse order of cxBarEditItemInitialize: the control editor,
  // the item class, then its base class.
  if (auto* controller = dynamic_cast<TdxBarDesignController*>(dxBarDesignControllerSlot()))
    controller->UnregisterBarControlEditor(TcxItemsEditorEx::StaticClass());
  dxBarRemoveItemClassFromRegistry(TcxBarEditItem::StaticClass());
  UnRegisterClass(TcxCustomBarEditItem::StaticClass());
  // Items on the fallback settings point at this text item and its properties, so they have to be
  // gone by now. The cleared slots let a later start make the shared objects anew.
  FreeAndNil(BarEditDefaultRepositoryItem());
  FreeAndNil(BarEditInplaceEditors());
  cxBarEditItemFreeEditorParentForm();
  FreeAndNil(BarEditSharedStyle());
}
