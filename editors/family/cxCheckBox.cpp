/*
 * Shows and edits a value as one of three states: checked, unchecked or grayed. The properties
 * hold a value and a text for each state and translate between values and states; the editor keeps
 * no state of its own but reads it from its edit value. Key, mouse and accelerator input ends in
 * Toggle, which goes through SetState and PrepareEditValue to a new edit value, and StoreEditValue
 * raises click and change when the state differs afterwards. Handlers may free the editor on the
 * way, so code after such a call first checks that it is still alive. An action link, a filter
 * helper and counted start-up routines complete the unit.
 */
#include "editors/family/cxCheckBox.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "foundation/cxContainerRoutines.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"

// ---------------------------------------------------------------------------
// TcxCaptionItem, TcxCaptionItems
// ---------------------------------------------------------------------------

void TcxCaptionItem::Assign(TPersistent* Source) {
  // Another caption item is copied through the setters, so each difference is announced as if it
  // had been set by hand. Any other source is left to the base class.
  if (auto* source = dynamic_cast<TcxCaptionItem*>(Source)) {
    SetCaption(source->Caption());
    SetTag(source->Tag());
    return;
  }
  inherited::Assign(Source);
}

// In a sorted collection a new caption can move the item, as when "Alpha" becomes "Zeta", so the
// whole collection is put in order again. Otherwise only this item is reported as changed.
void TcxCaptionItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  auto* items = dynamic_cast<TcxCaptionItems*>(Collection());
  if (items && items->Sorted())
    items->ReorderBySort();
  else
    Changed(false);
}

BEGIN_CLASS(TcxCaptionItem, TCollectionItem, (ConstructWith<TcxCaptionItem, TCollection>))
  b.Prop(L"Caption", &TcxCaptionItem::Caption, &TcxCaptionItem::SetCaption);
  b.Prop(L"Tag", &TcxCaptionItem::Tag, &TcxCaptionItem::SetTag).Stored = [](TObject* o) {
    return static_cast<TcxCaptionItem*>(o)->IsTagStored();
  };
END_CLASS

int TcxCaptionItems::CompareItemPair(TCollectionItem* AItem1, TCollectionItem* AItem2) {
  // The comparison ignores case, so "alpha" and "Alpha" rank as equal. The casts are unchecked:
  // the collection must hold nothing but caption items.
  return AnsiCompareText(static_cast<TcxCaptionItem*>(AItem1)->Caption(),
                         static_cast<TcxCaptionItem*>(AItem2)->Caption());
}

BEGIN_CLASS(TcxCaptionItems, TcxOwnedInterfacedCollection, nullptr)
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomCheckBoxProperties
// ---------------------------------------------------------------------------

namespace {

// Boolean is left out on purpose of the comparison below: True and the number 1 are different
// state values, while 1 as a byte and 1 as an integer are the same one.
bool IsWholeNumberType(TVarType AType) {
  switch (AType) {
    case varShortInt: case varByte: case varSmallint: case varWord:
    case varInteger: case varLongWord: case varInt64: case varUInt64:
      return true;
    default:
      return false;
  }
}

// The stream keeps a whole number in the narrowest width that holds it, so a
// value written as an int may come back as a byte or a short: of any two
// whole-number widths, the same number is the same state value. Other kinds
// still need the same type.
bool SameStateValue(const Variant& V1, const Variant& V2) {
  // Widths are ignored only when both sides are whole numbers. A ValueChecked of 1 set as
  // varInteger and read back as varByte still matches here; the text "1" does not take this path.
  if (IsWholeNumberType(VarType(V1)) && IsWholeNumberType(VarType(V2))) return cxVariantsMatchStrict(V1, V2);
  return cxVariantsSameTypeAndValue(V1, V2);
}

}  // namespace

// The starting values True, Null and False differ from one another, which is the rule AcceptsValue
// and Assign keep up later. The display texts are copied from the resources now, and the
// IsDisplay...Stored methods compare them with the resources again when storing.
TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties(TPersistent* AOwner)
    : TcxCustomEditProperties(AOwner),
      FDisplayChecked(cxLookUpResourceString(&cxSEditCheckBoxChecked)),
      FDisplayGrayed(cxLookUpResourceString(&cxSEditCheckBoxGrayed)),
      FDisplayUnchecked(cxLookUpResourceString(&cxSEditCheckBoxUnchecked)),
      FValueChecked(true),
      FValueGrayed(Null()),
      FValueUnchecked(false) {}

// The bitmap is owned here: EnsureGlyph makes it and SetGlyph copies into it, so no caller's
// bitmap is ever freed.
TcxCustomCheckBoxProperties::~TcxCustomCheckBoxProperties() { TObject::Free(FGlyph); }

// Properties that belong to no component count as not loading, so AcceptsValue applies its full
// test to them.
bool TcxCustomCheckBoxProperties::OwnerLoading() {
  TComponent* owner = cxFindOwningComponent(this);
  return owner && owner->ComponentState().Contains(csLoading);
}

void TcxCustomCheckBoxProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomCheckBoxProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Groups the changes the setters below report; the guard ends the update on every way out, also
  // when one of them throws.
  BeginUpdate();
  TFinally end{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  // These are written without a Changed of their own. SetGlyph further down calls Changed whatever
  // it is given, so the copy is still announced.
  FAllowGrayed = source->AllowGrayed();
  FDisplayChecked = source->DisplayChecked();
  FDisplayGrayed = source->DisplayGrayed();
  FDisplayUnchecked = source->DisplayUnchecked();
  SetFullFocusRect(source->FullFocusRect());
  // HasGlyphBitmap is asked first, and a source without a bitmap clears the one held here. With a
  // bitmap the pixels are copied, so the two objects share nothing.
  SetGlyph(source->HasGlyphBitmap() ? source->FGlyph : nullptr);
  SetGlyphCount(source->GlyphCount());
  SetMultiLine(source->MultiLine());
  SetNullStyle(source->NullStyle());
  SetUseAlignmentWhenInplace(source->UseAlignmentWhenInplace());
  // The three values are taken together and written to the fields directly. One by one through the
  // setters a swap would fail: with True and False here and False and True in the source,
  // SetValueChecked(False) would be refused because unchecked still holds False.
  const Variant& checked = source->ValueChecked();
  const Variant& grayed = source->ValueGrayed();
  const Variant& unchecked = source->ValueUnchecked();
  // Three values that two states would share are not taken.
  if (!VarIsNull(checked) && !VarIsNull(unchecked) && !SameStateValue(checked, grayed) &&
      !SameStateValue(checked, unchecked) && !SameStateValue(grayed, unchecked)) {
    FValueChecked = checked;
    FValueGrayed = grayed;
    FValueUnchecked = unchecked;
    Changed();
  }
}

TcxCustomEditViewDataClass TcxCustomCheckBoxProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomCheckBoxViewData>();
}

TcxCustomEditViewInfoClass TcxCustomCheckBoxProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxCustomCheckBoxViewInfo>();
}

TcxCustomEditClass TcxCustomCheckBoxProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxCheckBox>();
}

// Whatever matches neither the checked nor the unchecked value reads as grayed, not just the
// grayed value itself. With the default values, Null and the number 7 both give cbsGrayed.
TcxCheckBoxState TcxCustomCheckBoxProperties::GetState(const Variant& AEditValue) {
  if (cxVariantsMatchStrict(AEditValue, FValueChecked)) return cbsChecked;
  if (cxVariantsMatchStrict(AEditValue, FValueUnchecked)) return cbsUnchecked;
  return cbsGrayed;
}

// The numbering is that of TcxCheckBoxState cast to int, because InternalSetState passes such a
// number through PrepareEditValue; the two must stay in step. Any other number gives an empty
// Variant.
Variant TcxCustomCheckBoxProperties::StateValue(int AState) {
  switch (AState) {
    case 0: return FValueUnchecked;
    case 1: return FValueChecked;
    case 2: return FValueGrayed;
    default: return Variant();
  }
}

// Values are compared by the state they show. Under the defaults 7 and Null count as equal here,
// since both are displayed as grayed.
bool TcxCustomCheckBoxProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
  return GetState(AEditValue1) == GetState(AEditValue2);
}

String TcxCustomCheckBoxProperties::GetDisplayText(const Variant& AEditValue, bool, bool) {
  switch (GetState(AEditValue)) {
    case cbsChecked: return FDisplayChecked;
    case cbsUnchecked: return FDisplayUnchecked;
    default: return FDisplayGrayed;
  }
}

TcxEditSpecialFeatures TcxCustomCheckBoxProperties::GetSpecialFeatures() {
  TcxEditSpecialFeatures features = inherited::GetSpecialFeatures();
  features.Include(esfNoContentPart);
  return features;
}

// The set is built from nothing rather than added to the inherited one, so an operation the base
// class supports has to be named here to be supported.
TcxEditSupportedOperations TcxCustomCheckBoxProperties::GetSupportedOperations() {
  return TcxEditSupportedOperations{esoAlwaysHotTrack, esoEditing,       esoFiltering,  esoHotTrack,
                                    esoShowingCaption, esoSorting, esoTransparency};
}

// Stricter than GetState: the value must be one of the three state values. Under the defaults 7 is
// shown as grayed and yet is not valid.
bool TcxCustomCheckBoxProperties::IsEditValueValid(Variant& EditValue, bool AEditFocused) {
  return inherited::IsEditValueValid(EditValue, AEditFocused) &&
         (SameStateValue(EditValue, FValueChecked) || SameStateValue(EditValue, FValueGrayed) ||
          SameStateValue(EditValue, FValueUnchecked));
}

// The display value is the state's number, and PrepareEditValue of the check box is the way back.
// With the defaults True becomes 1, and 1 becomes ValueChecked again. A value that was none of the
// three does not survive the round trip: 7 becomes 2, and 2 becomes Null.
void TcxCustomCheckBoxProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) {
  DisplayValue = Variant(static_cast<int>(GetState(AEditValue)));
}

// The bitmap is made on first demand, so most check boxes can do without one. Its OnChange is
// bound so that drawing into the bitmap in place reaches these properties as well.
TBitmap* TcxCustomCheckBoxProperties::EnsureGlyph() {
  if (!FGlyph) {
    FGlyph = Make<TBitmap>();
    FGlyph->OnChange = TNotifyEvent::Bind<&TcxCustomCheckBoxProperties::GlyphChanged>(this);
  }
  return FGlyph;
}

// The mark is set before the comparison, so assigning the caption already held still counts as an
// assignment. It stays until HandlePropertiesChanged has taken the caption over to the editor.
void TcxCustomCheckBoxProperties::SetCaption(const String& Value) {
  FIsCaptionAssigned = true;
  if (FCaption == Value) return;
  FCaption = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetFullFocusRect(bool Value) {
  if (FFullFocusRect == Value) return;
  FFullFocusRect = Value;
  Changed();
}

// The given bitmap is copied and stays the caller's. With nullptr the held one is freed and the
// field cleared, which makes HasGlyphBitmap and the destructor see none.
void TcxCustomCheckBoxProperties::SetGlyph(TBitmap* Value) {
  if (Value) {
    EnsureGlyph()->Assign(Value);
  } else {
    TObject::Free(FGlyph);
    FGlyph = nullptr;
  }
  Changed();
}

void TcxCustomCheckBoxProperties::SetGlyphCount(int Value) {
  if (FGlyphCount == Value) return;
  FGlyphCount = Value;
  // The count only matters for dividing a glyph, so without one there is nothing to lay out or
  // paint again.
  if (FGlyph) Changed();
}

void TcxCustomCheckBoxProperties::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetNullStyle(TcxCheckBoxNullValueShowingStyle Value) {
  if (FNullStyle == Value) return;
  FNullStyle = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetUseAlignmentWhenInplace(bool Value) {
  if (FUseAlignmentWhenInplace == Value) return;
  FUseAlignmentWhenInplace = Value;
  Changed();
}

// Decides for the three value setters, which drop a refused value without a word. A value that any
// state already has is refused, so swapping two of them by hand needs a third value in between.
// Null is allowed for grayed only.
bool TcxCustomCheckBoxProperties::AcceptsValue(const Variant& Value, bool AllowNull) {
  // While the owner is read from a stream the values arrive one at a time and may clash for a
  // moment, for example a stored ValueChecked of False while unchecked still holds its default
  // False.
  if (OwnerLoading()) return true;
  if (!AllowNull && VarIsNull(Value)) return false;
  return !SameStateValue(Value, FValueChecked) && !SameStateValue(Value, FValueGrayed) &&
         !SameStateValue(Value, FValueUnchecked);
}

void TcxCustomCheckBoxProperties::SetValueChecked(const Variant& Value) {
  if (!AcceptsValue(Value, false)) return;
  FValueChecked = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueGrayed(const Variant& Value) {
  if (!AcceptsValue(Value, true)) return;
  FValueGrayed = Value;
  Changed();
}

void TcxCustomCheckBoxProperties::SetValueUnchecked(const Variant& Value) {
  if (!AcceptsValue(Value, false)) return;
  FValueUnchecked = Value;
  Changed();
}

// Only a Boolean True counts as the default. The type is tested first, so a ValueChecked of 1 is
// stored instead of being mistaken for True.
bool TcxCustomCheckBoxProperties::IsValueCheckedStored() const {
  return !(VarType(FValueChecked) == varBoolean && FValueChecked.AsBoolean());
}

bool TcxCustomCheckBoxProperties::IsValueUncheckedStored() const {
  return !(VarType(FValueUnchecked) == varBoolean && !FValueUnchecked.AsBoolean());
}

// Compared with the resource text of the moment, so a default text in the user's language is not
// written out as if it had been chosen.
bool TcxCustomCheckBoxProperties::IsDisplayCheckedStored() const {
  return FDisplayChecked != cxLookUpResourceString(&cxSEditCheckBoxChecked);
}

bool TcxCustomCheckBoxProperties::IsDisplayGrayedStored() const {
  return FDisplayGrayed != cxLookUpResourceString(&cxSEditCheckBoxGrayed);
}

bool TcxCustomCheckBoxProperties::IsDisplayUncheckedStored() const {
  return FDisplayUnchecked != cxLookUpResourceString(&cxSEditCheckBoxUnchecked);
}

void TcxCustomCheckBoxProperties::ReadCaption(TReader* Reader) { SetCaption(Reader->ReadString()); }

void TcxCustomCheckBoxProperties::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older definitions kept the caption here; it is read, never written.
  Filer->DefineProperty(L"Caption", [this](TReader* reader) { ReadCaption(reader); }, nullptr, false);
}

BEGIN_CLASS(TcxCustomCheckBoxProperties, TcxCustomEditProperties,
            (ConstructWith<TcxCustomCheckBoxProperties, TPersistent>))
  // The check's side is the horizontal alignment alone, stored once assigned.
  b.DeclareProp(L"Alignment", &TcxCustomCheckBoxProperties::Alignment, &TcxCustomCheckBoxProperties::SetAlignment)
      .Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->InnerAlignment()->IsHorzAssigned();
  };
  // Taken over as the editor's text; the editor's own caption is what is stored.
  b.DeclareProp(L"Caption", &TcxCustomCheckBoxProperties::Caption, &TcxCustomCheckBoxProperties::SetCaption).Stored =
      [](TObject*) { return false; };
  // The default given here, as in the calls below, only tells the stream what to leave out. The
  // field has to start with that same value, or a property left out would read back as something
  // else.
  DefaultValue(b.DeclareProp(L"AllowGrayed", &TcxCustomCheckBoxProperties::AllowGrayed,
                             &TcxCustomCheckBoxProperties::SetAllowGrayed),
               false);
  b.DeclareProp(L"DisplayChecked", &TcxCustomCheckBoxProperties::DisplayChecked,
                &TcxCustomCheckBoxProperties::SetDisplayChecked).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->IsDisplayCheckedStored();
  };
  b.DeclareProp(L"DisplayUnchecked", &TcxCustomCheckBoxProperties::DisplayUnchecked,
                &TcxCustomCheckBoxProperties::SetDisplayUnchecked).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->IsDisplayUncheckedStored();
  };
  b.DeclareProp(L"DisplayGrayed", &TcxCustomCheckBoxProperties::DisplayGrayed,
                &TcxCustomCheckBoxProperties::SetDisplayGrayed).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->IsDisplayGrayedStored();
  };
  DefaultValue(b.DeclareProp(L"FullFocusRect", &TcxCustomCheckBoxProperties::FullFocusRect,
                             &TcxCustomCheckBoxProperties::SetFullFocusRect),
               false);
  DefaultValue(b.DeclareProp(L"GlyphCount", &TcxCustomCheckBoxProperties::GlyphCount,
                             &TcxCustomCheckBoxProperties::SetGlyphCount),
               6);
  DefaultValue(b.DeclareProp(L"MultiLine", &TcxCustomCheckBoxProperties::MultiLine,
                             &TcxCustomCheckBoxProperties::SetMultiLine),
               false);
  DefaultValue(b.DeclareProp(L"NullStyle", &TcxCustomCheckBoxProperties::NullStyle,
                             &TcxCustomCheckBoxProperties::SetNullStyle),
               nssGrayedChecked);
  DefaultValue(b.DeclareProp(L"UseAlignmentWhenInplace", &TcxCustomCheckBoxProperties::UseAlignmentWhenInplace,
                             &TcxCustomCheckBoxProperties::SetUseAlignmentWhenInplace),
               false);
  b.DeclareProp(L"Glyph", &TcxCustomCheckBoxProperties::Glyph, &TcxCustomCheckBoxProperties::SetGlyph).Stored =
      [](TObject* o) {
        // The bitmap is asked for only once there is one, and an empty bitmap is not worth
        // storing.
        auto* p = static_cast<TcxCustomCheckBoxProperties*>(o);
        return p->HasGlyphBitmap() && !p->Glyph()->Empty();
      };
  b.DeclareProp(L"ValueChecked", &TcxCustomCheckBoxProperties::ValueChecked,
                &TcxCustomCheckBoxProperties::SetValueChecked).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->IsValueCheckedStored();
  };
  b.DeclareProp(L"ValueGrayed", &TcxCustomCheckBoxProperties::ValueGrayed,
                &TcxCustomCheckBoxProperties::SetValueGrayed).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->IsValueGrayedStored();
  };
  b.DeclareProp(L"ValueUnchecked", &TcxCustomCheckBoxProperties::ValueUnchecked,
                &TcxCustomCheckBoxProperties::SetValueUnchecked).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBoxProperties*>(o)->IsValueUncheckedStored();
  };
END_CLASS

BEGIN_CLASS(TcxCheckBoxProperties, TcxCustomCheckBoxProperties, (ConstructWith<TcxCheckBoxProperties, TPersistent>))
  b.Publish({L"Alignment", L"AllowGrayed", L"AssignedValues", L"Caption", L"ClearKey", L"DisplayChecked", L"DisplayUnchecked", L"DisplayGrayed",
             L"FullFocusRect", L"Glyph", L"GlyphCount", L"ImmediatePost", L"MultiLine", L"NullStyle", L"ReadOnly",
             L"UseAlignmentWhenInplace", L"ValueChecked", L"ValueGrayed", L"ValueUnchecked", L"OnChange",
             L"OnEditValueChanged", L"OnValidate"});
END_CLASS

BEGIN_CLASS(TcxCheckBoxStyle, TcxEditStyle, nullptr)
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomCheckBox
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomCheckBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomCheckBoxProperties>();
}

TcxContainerStyleClass TcxCustomCheckBox::ContainerStyleClass() {
  return TcxContainerStyleClass::Of<TcxCheckBoxStyle>();
}

TcxContainerViewInfoClass TcxCustomCheckBox::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxCustomCheckBoxViewInfo>();
}

TcxContainerStyleValues TcxCustomCheckBox::GetHiddenStyleValues() {
  TcxContainerStyleValues values = inherited::GetHiddenStyleValues();
  values.Include(csvEdges);
  return values;
}

// Worked out anew from the edit value at each call. The state can therefore change when a state
// value in the properties changes, with the edit value untouched; HandlePropertiesChanged looks
// out for that.
TcxCheckBoxState TcxCustomCheckBox::State() { return ActiveProperties()->GetState(EditValue()); }

// A state that agrees with the linked action can be taken from the action again and need not be
// stored. Grayed agrees with neither setting of an action, so it counts as the check box's own.
bool TcxCustomCheckBox::IsStateStored() {
  auto* action = dynamic_cast<TCustomAction*>(Action());
  return !action || State() != (action->Checked() ? cbsChecked : cbsUnchecked);
}

// Turns a state number into that state's value. Anything that is not an ordinal from 0 to 2 leaves
// EditValue empty.
void TcxCustomCheckBox::PrepareEditValue(const Variant& ADisplayValue, Variant& EditValue, bool) {
  EditValue = Variant();
  if (!VarIsOrdinal(ADisplayValue)) return;
  // The range is tested on the 64-bit number, before it is narrowed. 4294967297 would become 1 as
  // a 32-bit int and pass for checked.
  const Int64 state = ADisplayValue.AsInt64();
  if (state >= 0 && state <= 2) EditValue = ActiveProperties()->StateValue(static_cast<int>(state));
}

// Writes the state's value even when the state is already the one shown, which SetState does not.
// ApplyLoadedState depends on this difference.
void TcxCustomCheckBox::InternalSetState(TcxCheckBoxState AState) {
  Variant value;
  PrepareEditValue(Variant(static_cast<int>(AState)), value, InternalFocused());
  SetInternalEditValue(value);
}

// During loading the state is only remembered, as the values it stands for may not have been read
// yet; Loaded applies it. Of several assignments the last one counts.
void TcxCustomCheckBox::SetState(TcxCheckBoxState Value) {
  if (ComponentState().Contains(csLoading)) {
    FLoadingState = Value;
    FIsLoadingStateAssigned = true;
    return;
  }
  if (State() == Value) return;
  InternalSetState(Value);
}

void TcxCustomCheckBox::SetStateSilently(TcxCheckBoxState AState) {
  // The change events held back fire at the unlock, and may free the check box.
  TAliveScope alive{this};
  // Used when the state follows an action instead of the user. The click is suppressed, while
  // change events are merely put off until the unlock. Clicks are unlocked first, so a change
  // handler that alters the state again gets a normal click.
  LockClick(true);
  LockChangeEvents(true);
  TFinally unlock{[&] {
    if (!alive) return;
    LockClick(false);
    LockChangeEvents(false);
  }};
  SetState(AState);
}

// A change or validation handler may free the check box (an owner that drops
// it once the check is posted): nothing of it runs after one that did.
void TcxCustomCheckBox::Toggle() {
  TcxObjectLinkScope link(this);
  LockChangeEvents(true);
  // The earlier flag is kept and put back, not simply cleared, so a Toggle started from within
  // another keyboard action leaves that one's flag as it was.
  const bool keyboardAction = KeyboardAction();
  SetKeyboardAction(true);
  TFinally unlock{[&] {
    if (!link.Alive()) return;
    SetKeyboardAction(keyboardAction);
    LockChangeEvents(false);
  }};
  // With AllowGrayed the round is unchecked, grayed, checked, unchecked. Without it, unchecked and
  // checked alternate, and a check box that is grayed through its value still leaves that state to
  // checked.
  switch (State()) {
    case cbsUnchecked: SetState(ActiveProperties()->AllowGrayed() ? cbsGrayed : cbsChecked); break;
    case cbsChecked: SetState(cbsUnchecked); break;
    case cbsGrayed: SetState(cbsChecked); break;
  }
  if (!link.Alive()) return;
  // Posting at once needs a value that passes validation, and the validation handler may free the
  // check box, hence the second test of the link. The change events are still held back during the
  // commit; the guard releases them on leaving.
  if (ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true) && link.Alive())
    CommitEditValue(false);
}

// Clearing means unchecked, not an empty or null value.
void TcxCustomCheckBox::Clear() { SetState(cbsUnchecked); }

// The value, click and change handlers may free the check box (an owner that
// drops it once it is checked): nothing of it runs after one that did.
void TcxCustomCheckBox::StoreEditValue(const Variant& AValue, bool AFlag) {
  // States are compared, not values: going from 7 to 9 under the defaults stays grayed and raises
  // neither click nor change.
  const TcxCheckBoxState before = State();
  if (!CallUserCode({this}, [&] { inherited::StoreEditValue(AValue, AFlag); })) return;
  const TcxCheckBoxState after = State();
  if (after != before) {
    // The view is brought up to date before any handler runs, so a repaint started from one shows
    // the new state. Click comes before the change notice.
    CheckViewInfo()->State = after;
    if (!CallUserCode({this}, [&] { Click(); })) return;
    if (!CallUserCode({this}, [&] { NotifyChange(); })) return;
  }
  ShortRefreshContainer(false);
}

void TcxCustomCheckBox::InitializeEdit() {
  inherited::InitializeEdit();
  TControlStyle style = ControlStyle();
  // Without double clicks the second of two quick presses arrives as an ordinary press, so each of
  // them can toggle the check.
  style.Exclude(csDoubleClicks);
  SetControlStyle(style);
  SetWidth(121);
  // The field and the view state are written directly and together, so a new check box starts as
  // unchecked without raising events.
  FEditValue = ActiveProperties()->StateValue(0);
  CheckViewInfo()->State = cbsUnchecked;
}

void TcxCustomCheckBox::Loaded() {
  // Keeps ActionChange treating the check box as loading until this method is done, so that a
  // state read from the stream is not overruled by the action.
  FIsLoaded = true;
  LockChangeEvents(true);
  LockClick(true);
  // The change events held back fire at the unlock, and may free the check
  // box; the editor's own end of loading asks the measure hook, which may too.
  TcxObjectLinkScope link(this);
  TFinally unlock{[&] {
    if (!link.Alive()) return;
    FIsLoaded = false;
    LockClick(false);
    LockChangeEvents(false);
  }};
  inherited::Loaded();
  if (!link.Alive()) return;
  if (FIsLoadingStateAssigned) {
    // Cleared before the state is applied, so the remembered state is used once.
    FIsLoadingStateAssigned = false;
    ApplyLoadedState(FLoadingState);
  } else if (!DataBinding()->IDefaultValuesProvider()->IsDataStorage()) {
    // An unchecked state is not written to the stream, so a missing one means unchecked. A check
    // box whose provider is a data storage skips this, and its value is left to the data.
    ApplyLoadedState(cbsUnchecked);
  }
}

// The edit value is still the one the check box was created with, taken
// before the stored values were read: under values of other types it may read
// as the stored state without being its value (a Boolean False reads as grayed
// once the checked and unchecked values are texts). Such a value, none of the
// three, gives way to the state's own value.
void TcxCustomCheckBox::ApplyLoadedState(TcxCheckBoxState AState) {
  TcxCustomCheckBoxProperties* properties = ActiveProperties();
  const Variant value = EditValue();
  const bool ownValue = SameStateValue(value, properties->ValueChecked()) ||
                        SameStateValue(value, properties->ValueGrayed()) ||
                        SameStateValue(value, properties->ValueUnchecked());
  // SetState would return at once here because the states agree, leaving the foreign value in
  // place; InternalSetState writes regardless. With "Y" and "N" as values and grayed as the stored
  // state, the initial False is replaced by ValueGrayed.
  if (State() == AState && !ownValue)
    InternalSetState(AState);
  else
    SetState(AState);
}

bool TcxCustomCheckBox::CanClickWhileLoading() { return DataBinding()->IDefaultValuesProvider()->IsDataStorage(); }

bool TcxCustomCheckBox::UsesParentBackground() {
  return !IsInplace() && IsNativeStyleActive() && ParentBackground() && !Transparent();
}

void TcxCustomCheckBox::CalcBorderFrameRect(TRect& ARect) {
  if (!IsInplace() && IsNativeStyleActive() && Style()->TransparentBorder()) {
    // The frame lies two pixels inside the control on every side: at 121 by 21 it runs from (2, 2)
    // to (119, 19).
    ARect = TRect(2, 2, Width() - 2, Height() - 2);
    return;
  }
  inherited::CalcBorderFrameRect(ARect);
}

void TcxCustomCheckBox::FillSizeProperties(TcxEditSizeProperties& AEditSizeProperties) {
  inherited::FillSizeProperties(AEditSizeProperties);
  if (!ActiveProperties()->MultiLine()) AEditSizeProperties.MaxLineCount = 1;
  // The text width comes from the view's current layout, so it is only as fresh as the last
  // calculation.
  AEditSizeProperties.Width = CheckViewInfo()->TextRect.Width();
}

void TcxCustomCheckBox::RecalcViewInfo(const TPoint& AMousePos, bool AHotTrack) {
  TcxCustomCheckBoxViewInfo* viewInfo = CheckViewInfo();
  // Taken before the inherited call, which works out the check's new state and would leave nothing
  // to compare with.
  const TcxEditCheckState before = viewInfo->CheckBoxState;
  // The layout asks the application's measure hook, which may free the editor.
  TcxObjectLinkScope link(this);
  inherited::RecalcViewInfo(AMousePos, AHotTrack);
  if (!link.Alive()) return;
  viewInfo->CheckBoxLastState = before;
  // A left press released over the check: toggled once the mouse event is done.
  if (FMouseRefresh && before == ecsPressed && viewInfo->CheckBoxState == ecsHot) FToggleQueued = true;
}

// The mark is cleared before toggling, so a handler that lets queued events run again does not
// toggle a second time.
void TcxCustomCheckBox::HandleQueuedEvents() {
  if (!FToggleQueued) return;
  FToggleQueued = false;
  Toggle();
}

void TcxCustomCheckBox::InvalidateCheck() {
  // Asking for Handle would create the window, which a mere repaint request must not do.
  if (!HandleAllocated()) return;
  const TRect r = CheckViewInfo()->CheckBoxRect;
  ::InvalidateRect(Handle(), reinterpret_cast<const RECT*>(&r), FALSE);
}

// The space bar only presses the check here; ProcessKeyUp toggles it. Repeats from a key held down
// find it already pressed and change nothing. The key is consumed even when the check is disabled.
void TcxCustomCheckBox::ProcessKeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE) {
    const TcxEditCheckState state = CheckViewInfo()->CheckBoxState;
    if (state != ecsPressed && state != ecsDisabled) {
      FIsCheckPressed = true;
      CheckViewInfo()->CheckBoxState = ecsPressed;
      ShortRefreshContainer(false);
    }
    Key = 0;
    return;
  }
  inherited::ProcessKeyDown(Key, Shift);
}

void TcxCustomCheckBox::ProcessKeyUp(Word& Key, TShiftState Shift) {
  if (Key == VK_SPACE && CheckViewInfo()->CheckBoxState == ecsPressed) {
    FIsCheckPressed = false;
    // The press is ended before Toggle runs, so handlers see a released check and another key-up
    // does not toggle again.
    CheckViewInfo()->CheckBoxState = ecsNormal;
    InvalidateCheck();
    TcxObjectLinkScope link(this);
    Toggle();
    if (!link.Alive()) {
      // The check box is gone, so the key is marked as handled and the inherited method is not
      // entered.
      Key = 0;
      return;
    }
  }
  inherited::ProcessKeyUp(Key, Shift);
}

void TcxCustomCheckBox::ProcessKeyPress(Char& Key) {
  if (Key == L' ') {
    const TcxEditCheckState state = CheckViewInfo()->CheckBoxState;
    // An in-place editor can get the character without having seen the key go down, for example
    // when typing opened it. If the key-down did arrive, the check is pressed and the toggle is
    // left to ProcessKeyUp; otherwise one stroke would toggle twice.
    if (IsInplace() && state != ecsPressed && state != ecsDisabled) Toggle();
    Key = 0;
    return;
  }
  inherited::ProcessKeyPress(Key);
}

void TcxCustomCheckBox::DoExit() {
  FIsCheckPressed = false;
  inherited::DoExit();
}

void TcxCustomCheckBox::AfterTextChange() {
  CheckViewInfo()->Text = Caption();
  Invalidate();
}

// A caption assigned to the properties is handed to the editor once and the mark cleared, so later
// property changes do not overwrite a caption set on the editor itself.
void TcxCustomCheckBox::HandlePropertiesChanged(TObject* Sender) {
  TcxCustomCheckBoxProperties* properties = ActiveProperties();
  if (properties->IsCaptionAssigned()) {
    SetCaption(properties->Caption());
    properties->ClearCaptionAssigned();
  }
  // New state values can give the same edit value another meaning: "Y" reads as grayed under the
  // defaults and as checked once ValueChecked is "Y". The view follows in any case, but click and
  // change are raised here only while change events are not locked.
  const TcxCheckBoxState state = State();
  if (CheckViewInfo()->State != state) {
    CheckViewInfo()->State = state;
    InvalidateCheck();
    if (!AreChangeEventsLocked()) {
      if (!CallUserCode({this}, [&] { Click(); })) return;
      if (!CallUserCode({this}, [&] { NotifyChange(); })) return;
    }
  }
  inherited::HandlePropertiesChanged(Sender);
}

void TcxCustomCheckBox::ActionChange(TObject* Sender, bool CheckDefaults) {
  inherited::ActionChange(Sender, CheckDefaults);
  const bool loading = ComponentState().Contains(csLoading) || FIsLoaded;
  auto* action = dynamic_cast<TCustomAction*>(Sender);
  // A state read from the stream wins over the action during loading. With CheckDefaults a check
  // box that is already checked keeps its state; otherwise it takes the action's, and grayed gives
  // way to checked or unchecked.
  if ((!loading || !FIsLoadingStateAssigned) && action && (!CheckDefaults || State() != cbsChecked))
    SetStateSilently(action->Checked() ? cbsChecked : cbsUnchecked);
}

TClass TcxCustomCheckBox::GetActionLinkClass() { return TcxCheckBoxActionLink::StaticClass(); }

void TcxCustomCheckBox::WMLButtonUp(TMessage& Message) {
  // The click comes from the state change, never from the platform's mouse-up.
  TControlState state = ControlState();
  state.Exclude(csClicked);
  SetControlState(state);
  DispatchInherited(TcxCustomCheckBox::StaticClass(), &Message);
}

void TcxCustomCheckBox::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // The enter handlers may free the check box.
    Message.Result = 1;
    if (!CallUserCode({this}, [&] { SetFocus(); })) return;
    // Focus may have been refused or moved on by a handler, so the check toggles only if it really
    // has the focus.
    if (Focused()) Toggle();
    return;
  }
  DispatchInherited(TcxCustomCheckBox::StaticClass(), &Message);
}

void TcxCustomCheckBox::CMParentColorChanged(TMessage& Message) {
  DispatchInherited(TcxCustomCheckBox::StaticClass(), &Message);
  // With native styles the parent's background shows through, so its new colour calls for a
  // repaint.
  if (IsNativeStyleActive() && ParentBackground()) Invalidate();
}

BEGIN_CLASS(TcxCustomCheckBox, TcxCustomEdit, (ConstructWith<TcxCustomCheckBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.Message<&TcxCustomCheckBox::WMLButtonUp>(WM_LBUTTONUP);
  b.Message<&TcxCustomCheckBox::CMDialogChar>(CM_DIALOGCHAR);
  b.Message<&TcxCustomCheckBox::CMParentColorChanged>(CM_PARENTCOLORCHANGED);
  // Both conditions leave the state out of the stream when it can be found again: from the linked
  // action, or as the unchecked state Loaded assumes when none was read.
  b.DeclareProp(L"State", &TcxCustomCheckBox::State, &TcxCustomCheckBox::SetState).Stored = [](TObject* o) {
    return static_cast<TcxCustomCheckBox*>(o)->IsStateStored() &&
           static_cast<TcxCustomCheckBox*>(o)->State() != cbsUnchecked;
  };
  DefaultValue(b.DeclareProp(L"Transparent", &TcxCustomCheckBox::Transparent, &TcxCustomCheckBox::SetTransparent),
               false);
END_CLASS

TcxCustomEditPropertiesClass TcxCheckBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCheckBoxProperties>();
}

BEGIN_CLASS(TcxCheckBox, TcxCustomCheckBox, (ConstructWith<TcxCheckBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  PublishControl(b, {L"Action", L"Align", L"ParentBackground", L"Anchors"});
  b.Publish(L"AutoSize");
  PublishControl(b, {L"Caption"});
  // A view of the state, which is what is stored.
  b.Prop(L"Checked", &TcxCheckBox::Checked, &TcxCheckBox::SetChecked).Stored = [](TObject*) { return false; };
  PublishControl(b, {L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
  // A check box takes its parent's colour unless told otherwise.
  DefaultValue(b.Publish(L"ParentColor"), true);
  PublishControl(b, {L"ParentFont", L"ParentShowHint", L"PopupMenu",
                     L"Properties", L"ShowHint", L"State", L"Style", L"StyleDisabled", L"StyleFocused",
                     L"StyleHot", L"TabOrder", L"Transparent", L"TabStop", L"Visible", L"OnClick",
                     L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag",
                     L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter",
                     L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// TcxCheckBoxActionLink
// ---------------------------------------------------------------------------

TcxCheckBoxActionLink::TcxCheckBoxActionLink(TObject* AClient) : TWinControlActionLink(AClient) {
  // Set here as well as in AssignClient, because a virtual call made by the base constructor would
  // not reach the override. A client of another class leaves it null.
  FClient = dynamic_cast<TcxCustomCheckBox*>(AClient);
}

void TcxCheckBoxActionLink::AssignClient(TObject* AClient) {
  TWinControlActionLink::AssignClient(AClient);
  FClient = dynamic_cast<TcxCustomCheckBox*>(AClient);
}

// The link holds only while both sides agree. A check box toggled away from its action, or grayed,
// counts as unlinked and stops following it.
bool TcxCheckBoxActionLink::IsCheckedLinked() {
  auto* action = dynamic_cast<TCustomAction*>(Action());
  return TWinControlActionLink::IsCheckedLinked() && FClient && action && FClient->State() != cbsGrayed &&
         (FClient->State() == cbsChecked) == action->Checked();
}

void TcxCheckBoxActionLink::SetChecked(bool Value) {
  // The test compares with the value the action reports at this moment, so the action must still
  // hold its old one. If it already reported the new one, a check box showing the old state would
  // look unlinked and not follow. The test also rules out a null client.
  if (IsCheckedLinked()) FClient->SetStateSilently(Value ? cbsChecked : cbsUnchecked);
}

IMPLEMENT_CLASS(TcxCheckBoxActionLink, TWinControlActionLink, (ConstructWith<TcxCheckBoxActionLink, TObject>))

// ---------------------------------------------------------------------------
// TcxFilterCheckBoxHelper
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterCheckBoxHelper::Instance() {
  // One shared instance serves all callers, so start-up and shutdown register and unregister the
  // same pointer.
  static const TcxFilterCheckBoxHelper helper;
  return &helper;
}

TcxFilterControlOperators TcxFilterCheckBoxHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                               TcxValueTypeClass, bool) const {
  return TcxFilterControlOperators{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks};
}

// Checked is item 0 and unchecked item 1, the reverse of the numbers in StateValue.
// FilterValueOfItem and ItemOfFilterValue rely on this order, so the three must change together.
// Grayed is not offered.
std::vector<String> TcxFilterCheckBoxHelper::FilterItems(TcxCustomCheckBoxProperties* AProperties) {
  return {AProperties->GetDisplayText(AProperties->ValueChecked(), false, true),
          AProperties->GetDisplayText(AProperties->ValueUnchecked(), false, true)};
}

void TcxFilterCheckBoxHelper::FilterValueOfItem(TcxCustomCheckBoxProperties* AProperties, int AItemIndex, Variant& V,
                                                String& S) {
  switch (AItemIndex) {
    case 0: V = AProperties->ValueChecked(); break;
    case 1: V = AProperties->ValueUnchecked(); break;
    default:
      // No selection, index -1, gives Null and an empty text.
      V = Null();
      S.clear();
      return;
  }
  S = AProperties->GetDisplayText(V, false, true);
}

void TcxFilterCheckBoxHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                   TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  TcxFilterComboBoxHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
  if (!combo || !check) return;
  // The base class has prepared the list as for a combo box; its items give way to the two state
  // texts, in a list the user can only pick from.
  combo->Items()->Clear();
  for (const String& text : FilterItems(check)) combo->Items()->Add(text);
  combo->SetDropDownListStyle(lsFixedList);
  combo->SetIDefaultValuesProvider(nullptr);
  ClearPropertiesEvents(combo);
  combo->OnDrawItem = TcxEditDrawItemEvent();
  combo->OnMeasureItem = TMeasureItemEvent();
}

void TcxFilterCheckBoxHelper::GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                             Variant& V, String& S) const {
  auto* combo = dynamic_cast<TcxCustomComboBox*>(AEdit);
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
  if (!combo || !check) {
    TcxFilterComboBoxHelper::GetFilterValue(AEdit, AEditProperties, V, S);
    return;
  }
  FilterValueOfItem(check, combo->ItemIndex(), V, S);
}

void TcxFilterCheckBoxHelper::SetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                             const Variant& AValue) const {
  auto* combo = dynamic_cast<TcxCustomComboBox*>(AEdit);
  auto* check = dynamic_cast<TcxCustomCheckBoxProperties*>(AEditProperties);
  if (!combo || !check) {
    TcxFilterComboBoxHelper::SetFilterValue(AEdit, AEditProperties, AValue);
    return;
  }
  combo->SetItemIndex(ItemOfFilterValue(check, AValue));
}

// The value is judged by its state, so anything that reads as grayed selects nothing. Checked
// gives 0 and unchecked 1, as in FilterItems.
int TcxFilterCheckBoxHelper::ItemOfFilterValue(TcxCustomCheckBoxProperties* AProperties, const Variant& AValue) {
  switch (AProperties->GetState(AValue)) {
    case cbsUnchecked: return 1;
    case cbsChecked: return 0;
    default: return -1;
  }
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

namespace {

// A counter local to the function is ready at its first use, whatever the order in which units
// start up.
int& CheckBoxUnitCounter() {
  static int count = 0;
  return count;
}

}  // namespace

// May be called by several users, each with a matching cxCheckBoxFinalize. Only the call that
// finds the counter at 0 registers anything; the others just count.
void cxCheckBoxInitialize() {
  if (CheckBoxUnitCounter()++ != 0) return;
  cxEditPropertiesRegistry()->Register(TcxCheckBoxProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryCheckBoxItem));
  cxFilterEditsControllerInstance()->Register(TcxCheckBoxProperties::StaticClass(), TcxFilterCheckBoxHelper::Instance());
  cxCheckBoxMaskInitialize();
  RegisterClass(TcxCheckBox::StaticClass());
}

void cxCheckBoxFinalize() {
  // Only the last of the matching calls goes on: after two initializations the first takes the
  // counter from 2 to 1 and returns, the second reaches 0 and unregisters.
  if (--CheckBoxUnitCounter() != 0) return;
  UnRegisterClass(TcxCheckBox::StaticClass());
  // The controller, like the registry below, may already be gone at shutdown, so its existence is
  // checked before it is asked for.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxCheckBoxProperties::StaticClass(),
                                                  TcxFilterCheckBoxHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxCheckBoxProperties::StaticClass());
  cxCheckBoxMaskFinalize();
}
