/*
 * Implements a radio group as an editor: its properties translate between an edit value and an
 * item index, its view data and view info lay out and draw the picture, and the control drives a
 * row of child radio buttons. A user's choice runs from the button's SetChecked to the group's
 * ButtonChecked and on to StoreEditValue. A value set by the program enters at StoreEditValue and
 * reaches the buttons through CheckButton, which marks the change as internal so that it does not
 * come back as a choice. Handlers run along both paths may free the group, so the code asks a
 * liveness scope before it touches members again. Start-up and shutdown calls are counted and must
 * be paired.
 */
#include "editors/family/cxRadioGroup.h"

#include "editors/core/cxEditConsts.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxClasses.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsBitmaps.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeelPaintersStartup.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/Lists.h"
#include "platform/gui/Forms.h"

#include <algorithm>

namespace {

constexpr int RadioGroupThemePart = 2;  // BP_RADIOBUTTON

// Sets a flag of AOwner for the scope and puts back the value it had, unless
// the handlers run meanwhile freed the owner.
template <typename T>
struct RadioGroupFlagScope {
  // Saved is copied from the flag in the initialiser list, before the body overwrites it. Nested
  // scopes on one flag therefore unwind in order: a flag at -1 that is scoped to 2 and then to 5
  // goes back to 2 and then to -1.
  RadioGroupFlagScope(TObject* AOwner, T& AFlag, T AValue) : Alive{AOwner}, Flag(AFlag), Saved(AFlag) {
    Flag = AValue;
  }
  ~RadioGroupFlagScope() {
    // Flag is a reference into the owner, so writing it after the owner is freed would hit
    // released memory.
    if (Alive) Flag = Saved;
  }
  // A copy would restore the flag a second time, possibly after a later scope has changed it.
  RadioGroupFlagScope(const RadioGroupFlagScope&) = delete;
  RadioGroupFlagScope& operator=(const RadioGroupFlagScope&) = delete;
  TAliveScope Alive;
  T& Flag;
  T Saved;
};

// Translates the editor's button state into the painter's; a state not listed is drawn as normal.
TcxButtonState RadioGroupButtonState(TcxEditButtonState AState) {
  switch (AState) {
    case ebsDisabled: return cxbsDisabled;
    case ebsPressed: return cxbsPressed;
    case ebsSelected: return cxbsHot;
    default: return cxbsNormal;
  }
}

}  // namespace

// The theme numbers the unchecked states 1 to 4 (normal, hot, pressed, disabled) and the checked
// ones 5 to 8 in the same order, hence the offset of 4. A pressed, checked button gives 3 + 4 = 7.
// The result is valid only for the radio button part.
int cxRadioGroupThemeState(bool AChecked, TcxEditButtonState AState) {
  int state;
  switch (AState) {
    case ebsDisabled: state = 4; break;
    case ebsPressed: state = 3; break;
    case ebsSelected: state = 2; break;
    default: state = 1; break;
  }
  return AChecked ? state + 4 : state;
}

// Both the drawn glyphs and the button windows get their look through this mapping, which keeps
// the two alike. A style not listed falls back to the standard look.
TcxLookAndFeelKind cxRadioGroupKindOfButtonStyle(TcxEditButtonStyle AStyle) {
  switch (AStyle) {
    case btsFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

// ---------------------------------------------------------------------------
// Items
// ---------------------------------------------------------------------------

void TcxRadioGroupItem::Assign(TPersistent* Source) {
  // A source of another class leaves the value as it is, and the inherited call decides what to do
  // with it.
  if (auto* source = dynamic_cast<TcxRadioGroupItem*>(Source)) SetValue(source->Value());
  inherited::Assign(Source);
}

void TcxRadioGroupItem::SetValue(const Variant& Value) {
  // Setting the value already held ends here, so the collection is not told of a change that did
  // not happen.
  if (cxVariantsSameTypeAndValue(FValue, Value)) return;
  FValue = Value;
  // An item outside a button group collection changes silently, because there is nobody to tell;
  // the cast gives null for a missing collection as well.
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection())) items->InternalNotify(this, Index(), copChanged);
}

BEGIN_CLASS(TcxRadioGroupItem, TcxButtonGroupItem, (ConstructWith<TcxRadioGroupItem, TCollection>))
  b.Prop(L"Value", &TcxRadioGroupItem::Value, &TcxRadioGroupItem::SetValue).Stored = [](TObject* o) {
    return static_cast<TcxRadioGroupItem*>(o)->IsValueStored();
  };
END_CLASS

BEGIN_CLASS(TcxRadioGroupItems, TcxButtonGroupItems, nullptr)
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomRadioGroupProperties
// ---------------------------------------------------------------------------

TcxCustomRadioGroupProperties::TcxCustomRadioGroupProperties(TPersistent* AOwner)
    : TcxCustomButtonGroupProperties(AOwner), FDefaultCaption(cxLookUpResourceString(&cxSRadioGroupDefaultCaption)) {}

void TcxCustomRadioGroupProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomRadioGroupProperties*>(Source);
  // Any other kind of source is left entirely to the base class; the three settings below exist
  // only on a radio group's properties.
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Each setter below may call Changed, so they run inside one update bracket. The TFinally closes
  // the bracket even when a setter throws; an unclosed one would leave the properties updating for
  // good.
  BeginUpdate();
  TFinally end{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetDefaultCaption(source->DefaultCaption());
  SetDefaultValue(source->DefaultValue());
  SetWordWrap(source->WordWrap());
}

// The item class passed here is what lets the rest of the code treat the entries as
// TcxRadioGroupItem and ask them for a Value.
TcxButtonGroupItems* TcxCustomRadioGroupProperties::CreateItems() {
  return Make<TcxRadioGroupItems>(this, TcxRadioGroupItem::StaticClass());
}

// Limits the columns to what the items can fill, but gives at least one so that a layout can
// divide by it. With Columns at 3, two items give 2 and no items give max(min(3, 0), 1) = 1.
// Missing items count as none.
int TcxCustomRadioGroupProperties::GetColumnCount() {
  const int n = Items() ? Items()->Count() : 0;
  return std::max(std::min(Columns(), n), 1);
}

TcxCustomEditClass TcxCustomRadioGroupProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxRadioGroup>();
}

TcxCustomEditViewDataClass TcxCustomRadioGroupProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomRadioGroupViewData>();
}

TcxCustomEditViewInfoClass TcxCustomRadioGroupProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxCustomRadioGroupViewInfo>();
}

TcxEditSupportedOperations TcxCustomRadioGroupProperties::GetSupportedOperations() {
  TcxEditSupportedOperations operations = inherited::GetSupportedOperations();
  operations.Include(esoHorzAlignment);
  operations.Include(esoSortingByDisplayText);
  return operations;
}

// An item with a value of its own is matched by that value alone, and its caption plays no part.
// An item whose Value is null stands for its caption: one captioned Red is selected by the text
// Red, while one captioned Red with the value 5 is selected by 5. AIndex must be in range.
bool TcxCustomRadioGroupProperties::ItemSelectedBy(int AIndex, const Variant& AEditValue) {
  TcxRadioGroupItem* item = Items()->Items(AIndex);
  if (!VarIsNull(item->Value())) return cxVariantsMatchStrict(AEditValue, item->Value());
  String text;
  try {
    text = VarToStr(AEditValue);
  } catch (EVariantError&) {
    return false;  // a value without a text form matches no caption
  }
  return cxStringsEqual(item->Caption(), text, true);
}

// Finds the item an edit value selects, or -1. The preferred index is tried first because items
// may share a value: if items 0 and 2 both hold 7, the value 7 gives 2 when 2 is preferred, and 0
// when the preference is -1.
int TcxCustomRadioGroupProperties::GetRadioGroupItemIndex(const Variant& AEditValue, int APreferredIndex) {
  TcxRadioGroupItems* items = Items();
  // Callers pass -1 for no preference, and may pass an index beyond the current items, so the
  // range is tested before the item is read.
  if (APreferredIndex >= 0 && APreferredIndex < items->Count() && ItemSelectedBy(APreferredIndex, AEditValue))
    return APreferredIndex;
  for (int i = 0; i < items->Count(); ++i)
    if (ItemSelectedBy(i, AEditValue)) return i;
  return -1;
}

// The way back from GetRadioGroupItemIndex. An index outside the items, -1 included, yields the
// default value, and an item without a value yields its caption, the same text ItemSelectedBy
// compares. With shared values the round trip can end on another item, which is why callers carry
// a preferred index along.
Variant TcxCustomRadioGroupProperties::ItemIndexToEditValue(int AIndex) {
  if (AIndex < 0 || AIndex >= Items()->Count()) return FDefaultValue;
  TcxRadioGroupItem* item = Items()->Items(AIndex);
  if (VarIsNull(item->Value())) return Variant(item->Caption());
  return item->Value();
}

// The display value of a radio group is the item's index, not its text, and is -1 when no item
// matches. The filter helper relies on this and reads it as an integer.
void TcxCustomRadioGroupProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) {
  DisplayValue = Variant(GetRadioGroupItemIndex(AEditValue));
}

// A value that selects no item shows the default caption instead of its own text.
String TcxCustomRadioGroupProperties::GetDisplayText(const Variant& AEditValue, bool, bool) {
  const int index = GetRadioGroupItemIndex(AEditValue);
  return index == -1 ? FDefaultCaption : Items()->Items(index)->Caption();
}

// Values count as equal on display when they select the same item. Two different values that match
// no item both give -1 and so compare equal as well, just as both show the default caption.
bool TcxCustomRadioGroupProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) {
  return GetRadioGroupItemIndex(AEditValue1) == GetRadioGroupItemIndex(AEditValue2);
}

void TcxCustomRadioGroupProperties::SetDefaultCaption(const String& Value) {
  // Without this test, assigning the same caption again would still send a change notice to
  // whoever listens.
  if (FDefaultCaption == Value) return;
  FDefaultCaption = Value;
  Changed();
}

// The constructor fills the caption from the resource string, so a caption equal to it need not be
// written: loading gives it back, in the language of the program that loads.
bool TcxCustomRadioGroupProperties::IsDefaultCaptionStored() const {
  return FDefaultCaption != cxLookUpResourceString(&cxSRadioGroupDefaultCaption);
}

void TcxCustomRadioGroupProperties::SetDefaultValue(const Variant& Value) {
  if (cxVariantsSameTypeAndValue(FDefaultValue, Value)) return;
  FDefaultValue = Value;
  Changed();
}

BEGIN_CLASS(TcxCustomRadioGroupProperties, TcxCustomButtonGroupProperties,
            (ConstructWith<TcxCustomRadioGroupProperties, TPersistent>))
  b.DeclareProp(L"DefaultCaption", &TcxCustomRadioGroupProperties::DefaultCaption,
                &TcxCustomRadioGroupProperties::SetDefaultCaption).Stored = [](TObject* o) {
    return static_cast<TcxCustomRadioGroupProperties*>(o)->IsDefaultCaptionStored();
  };
  b.DeclareProp(L"DefaultValue", &TcxCustomRadioGroupProperties::DefaultValue,
                &TcxCustomRadioGroupProperties::SetDefaultValue).Stored = [](TObject* o) {
    return static_cast<TcxCustomRadioGroupProperties*>(o)->IsDefaultValueStored();
  };
END_CLASS

BEGIN_CLASS(TcxRadioGroupProperties, TcxCustomRadioGroupProperties,
            (ConstructWith<TcxRadioGroupProperties, TPersistent>))
  b.Publish({L"AssignedValues", L"ClearKey", L"Columns", L"DefaultCaption", L"DefaultValue", L"ImmediatePost",
             L"Items", L"ReadOnly", L"WordWrap", L"OnChange", L"OnEditValueChanged"});
END_CLASS

// ---------------------------------------------------------------------------
// View info
// ---------------------------------------------------------------------------

TRect TcxRadioGroupButtonViewInfo::GetGlyphRect(TcxCanvas* ACanvas, const TSize& AGlyphSize, bool AIsPaintCopy,
                                                TAlignment AAlignment) {
  // Both edges move by one pixel, so the glyph shifts without changing width: 10 to 23 becomes 11
  // to 24. Themed glyphs and ordinary drawing keep the inherited place.
  TRect r = inherited::GetGlyphRect(ACanvas, AGlyphSize, AIsPaintCopy, AAlignment);
  if (AIsPaintCopy && !Data.NativeStyle) {
    r.Left += 1;
    r.Right += 1;
  }
  return r;
}

IMPLEMENT_CLASS(TcxRadioGroupButtonViewInfo, TcxGroupBoxButtonViewInfo, ConstructPlain<TcxRadioGroupButtonViewInfo>)

TcxCustomRadioGroupViewInfo::TcxCustomRadioGroupViewInfo() { cxGetRadioButtonImageList(); }

TcxEditButtonViewInfoClass TcxCustomRadioGroupViewInfo::GetButtonViewInfoClass() {
  return TcxEditButtonViewInfoClass::Of<TcxRadioGroupButtonViewInfo>();
}

// The background has to show through in two cases: the whole group is transparent, or the theme's
// glyph image is partly transparent. The second flag is filled in by CalcButtonNativeState, which
// must have run for the button's current state.
bool TcxCustomRadioGroupViewInfo::IsGlyphBackgroundTransparent(TcxGroupBoxButtonViewInfo* AButtonViewInfo) {
  return IsBackgroundTransparent() ||
         (AButtonViewInfo->Data.NativeStyle && AButtonViewInfo->Data.BackgroundPartiallyTransparent);
}

void TcxCustomRadioGroupViewInfo::DrawButtonGlyph(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButtonViewInfo,
                                                  const TRect& AGlyphRect) {
  // The clip region keeps a glyph larger than its button from painting over the neighbouring one.
  // The TFinally puts the old region back on the early return of the themed branch too.
  ACanvas->SaveClipRegion();
  TFinally restore{[&] { ACanvas->RestoreClipRegion(); }};
  ACanvas->IntersectClipRect(AButtonViewInfo->Bounds);
  // ItemIndex is the one set by EditValueToDrawValue, so the picture follows the edit value it was
  // given, also where no button windows exist.
  const bool checked = AButtonViewInfo->ButtonIndex == ItemIndex;
  if (AButtonViewInfo->Data.NativeStyle) {
    if (HTHEME theme = dxAcquireThemeHandle(totButton))
      dxUxDrawThemeBackground(theme, ACanvas->Handle(), RadioGroupThemePart,
                              cxRadioGroupThemeState(checked, AButtonViewInfo->Data.State), AGlyphRect);
    return;
  }
  // A painter set on the view info wins; otherwise one is chosen from the button's style.
  TcxCustomLookAndFeelPainterClass painter =
      Painter ? Painter
              : cxLookAndFeelStylePainter(
                    cxLookAndFeelStyleFromKind(cxRadioGroupKindOfButtonStyle(AButtonViewInfo->Data.Style)));
  // The focus argument is false because DrawButtonCaption shows the focus as a rectangle round the
  // caption. A transparent group passes clDefault in place of a background colour of its own.
  painter->DrawRadioButton(ACanvas, AGlyphRect.Left, AGlyphRect.Top, RadioGroupButtonState(AButtonViewInfo->Data.State),
                           checked, false, IsBackgroundTransparent() ? clDefault : BackgroundColor(), IsDesigning);
}

void TcxCustomRadioGroupViewInfo::DrawButtonCaption(TcxCanvas* ACanvas, TcxGroupBoxButtonViewInfo* AButtonViewInfo,
                                                    const TRect& AGlyphRect) {
  // The colour is set after the font, since assigning a font brings its own colour along. Without
  // a font of its own the view info uses the one already on the canvas.
  if (Font) ACanvas->SetFont(Font);
  ACanvas->Font()->SetColor(TextColor);
  const TRect& b = AButtonViewInfo->Bounds;
  // The caption takes what the glyph leaves free: the part to its right for taRightJustify, the
  // part to its left otherwise.
  TRect r = Alignment == taRightJustify ? TRect(AGlyphRect.Right, b.Top, b.Right, b.Bottom)
                                        : TRect(b.Left, b.Top, AGlyphRect.Left, b.Bottom);
  // The rectangle is used as four margins, and a negative one widens the area. With a glyph ending
  // at 19 in a button 100 wide and 20 high, the themed caption area is 22, -1, 100, 21 and the
  // other one is 24, 0, 99, 20.
  const TRect insets = AButtonViewInfo->Data.NativeStyle ? TRect(3, -1, 0, -1) : TRect(5, 0, 1, 0);
  r = TRect(r.Left + insets.Left, r.Top + insets.Top, r.Right - insets.Right, r.Bottom - insets.Bottom);
  // Top and bottom move together, so the text goes up one pixel and its height stays the same.
  if (IsDBEditPaintCopyDrawing) {
    r.Top -= 1;
    r.Bottom -= 1;
  }
  // A clear brush keeps the text from filling its background. The drawing gets a copy of the
  // rectangle, because r is needed unchanged for the focus rectangle, and the brush is made solid
  // again for whatever is drawn next on this canvas.
  ACanvas->Brush()->SetStyle(bsClear);
  TRect text = r;
  ACanvas->DrawTexT(AButtonViewInfo->Caption, text, static_cast<int>(DrawTextFlags), true);
  ACanvas->Brush()->SetStyle(bsSolid);
  // Only the chosen button can hold the focus: one focus rectangle, not one per caption.
  if (!IsInplace && Focused && AButtonViewInfo->ButtonIndex == ItemIndex) {
    // The rectangle is measured from the same area and with the same flags as the text, so it fits
    // the caption where it was drawn. It is then widened by one pixel on three sides and two at
    // the bottom: a text at 24, 3, 60, 16 gets a frame at 23, 2, 61, 18.
    TRect focus = r;
    ACanvas->TextExtent(AButtonViewInfo->Caption, focus, static_cast<int>(DrawTextFlags));
    focus = TRect(focus.Left - 1, focus.Top - 1, focus.Right + 1, focus.Bottom + 2);
    ACanvas->Brush()->SetColor(BackgroundColor());
    ACanvas->DrawFocusRect(focus);
  }
}

IMPLEMENT_CLASS(TcxCustomRadioGroupViewInfo, TcxButtonGroupViewInfo, ConstructPlain<TcxCustomRadioGroupViewInfo>)

// ---------------------------------------------------------------------------
// View data
// ---------------------------------------------------------------------------

void TcxCustomRadioGroupViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                            TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  if (Abandoned()) return;
  auto* viewInfo = static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo);
  // Set ahead of the inherited calculation, so that the layout done there and the caption drawing
  // later see the same side.
  viewInfo->Alignment = taRightJustify;
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // The inherited calculation is where this view data can become abandoned, so the question is
  // asked again before Style and the view info are used.
  if (Abandoned()) return;
  viewInfo->GlyphSize = Style->LookAndFeel()->GetAvailablePainter(totButton)->RadioButtonSize();
  viewInfo->SetBackgroundColor(Style->Color());
}

void TcxCustomRadioGroupViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                       TcxCustomEditViewInfo* AViewInfo) {
  auto* viewInfo = static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo);
  // A group's own picture shows the item its buttons hold, also among items
  // that share its value.
  auto* group = dynamic_cast<TcxCustomRadioGroup*>(Edit);
  const int held = group ? group->ItemIndex() : -1;
  // A preview shows its first item as chosen whatever the value is. Where the edit is not a radio
  // group, held is -1 and the first matching item is taken.
  viewInfo->ItemIndex = PreviewMode ? 0 : Properties()->GetRadioGroupItemIndex(AEditValue, held);
  if (PaintOptions.Contains(epoAutoHeight)) viewInfo->PaintOptions.Include(epoAutoHeight);
  // The themed states depend on which button is chosen.
  for (int i = 0; i < AViewInfo->ButtonCount(); ++i)
    CalcButtonNativeState(AViewInfo,
                          static_cast<TcxGroupBoxButtonViewInfo*>(AViewInfo->ButtonsInfo[static_cast<size_t>(i)]));
}

// Gives the layout its distances in pixels. The themed look takes 2 pixels less beside the text
// than the others (1 against 3, and 5 against 7), and an in-place editor uses smaller margins than
// a control standing on a form.
void TcxCustomRadioGroupViewData::GetButtonMetrics(bool, TcxCanvas*, TcxButtonGroupMetrics& AMetrics) {
  const bool native = IsButtonNativeStyle(Style->LookAndFeel());
  AMetrics.TextGap = native ? 1 : 3;
  AMetrics.WidthAdjust = IsInplace ? -5 : -6;
  AMetrics.AutoTextGap = native ? 5 : 7;
  AMetrics.LeftMargin = IsInplace ? 1 : 6;
  AMetrics.ButtonOffset = IsInplace ? 1 : 6;
  AMetrics.LayoutWidthAdjust = IsInplace ? -2 : -6;
  AMetrics.ColumnSpacing = 0;
  // The size comes from the same painter that Calculate asks for the view info's GlyphSize, so the
  // space reserved for a glyph matches the glyph that is drawn.
  const TSize glyph = Style->LookAndFeel()->GetAvailablePainter(totButton)->RadioButtonSize();
  AMetrics.GlyphWidth = glyph.cx;
  AMetrics.GlyphHeight = glyph.cy;
}

// Works out the theme state of one button and whether the theme lets the background through. It
// compares against the view info's ItemIndex, so EditValueToDrawValue runs it again for the
// buttons once that index is known. Buttons without the native style keep their fields untouched.
void TcxCustomRadioGroupViewData::CalcButtonNativeState(TcxCustomEditViewInfo* AViewInfo,
                                                        TcxGroupBoxButtonViewInfo* AButtonViewInfo) {
  if (!AButtonViewInfo->Data.NativeStyle) return;
  const bool checked = AButtonViewInfo->ButtonIndex == static_cast<TcxCustomRadioGroupViewInfo*>(AViewInfo)->ItemIndex;
  AButtonViewInfo->Data.NativePart = RadioGroupThemePart;
  AButtonViewInfo->Data.NativeState = cxRadioGroupThemeState(checked, AButtonViewInfo->Data.State);
  HTHEME theme = dxAcquireThemeHandle(totButton);
  // Without a theme handle the test stops at once and the glyph counts as opaque.
  AButtonViewInfo->Data.BackgroundPartiallyTransparent =
      theme && dxUxIsThemeBackgroundPartiallyTransparent(theme, RadioGroupThemePart, AButtonViewInfo->Data.NativeState);
}

BEGIN_CLASS(TcxCustomRadioGroupViewData, TcxButtonGroupViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomRadioGroupButton
// ---------------------------------------------------------------------------

TcxCustomRadioGroupButton::TcxCustomRadioGroupButton(TComponent* AOwner)
    : TcxRadioButton(AOwner), FRadioGroup(dynamic_cast<TcxCustomRadioGroup*>(AOwner)) {
  // FRadioGroup is null when the owner is something other than a radio group, and the methods
  // below test for that. With a group, the button follows the look and feel of the group's style.
  if (FRadioGroup) LookAndFeel()->SetMasterLookAndFeel(FRadioGroup->Style()->LookAndFeel());
}

TcxCustomRadioGroupButton::~TcxCustomRadioGroupButton() = default;

TcxContainer* TcxCustomRadioGroupButton::GetControlContainer() { return FRadioGroup; }

// Checking a button may make its group's handlers free the group and so the
// button: nothing of it runs after.
void TcxCustomRadioGroupButton::SetChecked(bool Value) {
  if (Checked() == Value) return;
  // Clicks are held back while the inherited code changes the state, since the group raises its
  // own click in StoreEditValue. The inner block ends before the group is told, so the former
  // setting is back by the time its handlers run.
  const bool clicksDisabled = ClicksDisabled();
  SetClicksDisabled(true);
  {
    // The siblings' actions are unchecked meanwhile, and their clients may free the group.
    TAliveScope alive{this};
    TFinally restore{[&] {
      if (alive) SetClicksDisabled(clicksDisabled);
    }};
    inherited::SetChecked(Value);
    if (!alive) return;
  }
  // Only checking is reported; the sibling that loses its check stays quiet, so one choice gives
  // one report. A change made by the group itself is not reported either, because ButtonChecked
  // would store the value again and lead back here.
  if (Value && !FInternalSettingChecked && FRadioGroup) FRadioGroup->ButtonChecked(this);
}

// The group's way of checking or unchecking a button without hearing of it through ButtonChecked.
// The flag scope nests and survives the button being freed by a handler.
void TcxCustomRadioGroupButton::SetCheckedByGroup(bool Value) {
  RadioGroupFlagScope internal(this, FInternalSettingChecked, true);
  SetChecked(Value);
}

// This and the next four questions are answered by the group, so that all its buttons behave and
// paint alike; a button without a group answers for itself.
bool TcxCustomRadioGroupButton::CanFocus() { return FRadioGroup ? FRadioGroup->CanFocus() : inherited::CanFocus(); }

bool TcxCustomRadioGroupButton::IsInplaceButton() { return FRadioGroup && FRadioGroup->IsInplace(); }

bool TcxCustomRadioGroupButton::UsesParentBackground() {
  return FRadioGroup ? FRadioGroup->UsesParentBackground() : inherited::UsesParentBackground();
}

bool TcxCustomRadioGroupButton::IsNativeStyle() {
  return FRadioGroup ? FRadioGroup->IsButtonNativeStyle() : inherited::IsNativeStyle();
}

bool TcxCustomRadioGroupButton::DrawsTransparent() {
  return FRadioGroup ? FRadioGroup->DrawsTransparent() : inherited::DrawsTransparent();
}

void TcxCustomRadioGroupButton::FillBackground() {
  // The button's own position is passed along so that the background lines up with the group
  // behind it. If DrawBackground returns false, the button fills itself in the usual way.
  TcxCustomEditViewInfo* viewInfo = FRadioGroup ? FRadioGroup->EditViewInfo() : nullptr;
  // The group's own background (an in-place group's host draws it), as if
  // drawn under this button.
  if (viewInfo && viewInfo->IsCustomBackground() && viewInfo->DrawBackground(PaintCanvas(), TPoint(Left(), Top())))
    return;
  inherited::FillBackground();
}

void TcxCustomRadioGroupButton::Paint(bool AFocusOnly) {
  // The group's drawing hooks run while this button is drawn (its background,
  // a skin's picture of the group): a free they ask for waits until it is.
  if (TcxCustomEditViewInfo* viewInfo = FRadioGroup ? FRadioGroup->EditViewInfo() : nullptr)
    viewInfo->KeepWhileDrawing([&] { PaintOverGroup(AFocusOnly); }, this);
  else
    PaintOverGroup(AFocusOnly);
}

void TcxCustomRadioGroupButton::PaintOverGroup(bool AFocusOnly) {
  TcxCustomLookAndFeelPainterClass skin = LookAndFeel()->SkinPainter();
  // Without a skin, a group or a window handle there is no group picture to build on, and the
  // button paints as an ordinary radio button.
  if (!skin || !FRadioGroup || !HandleAllocated()) {
    inherited::Paint(AFocusOnly);
    return;
  }
  // A skin draws the whole button at once over the group's background.
  auto* bitmap = Make<TcxBitmap32>(std::max(Width(), 1), std::max(Height(), 1), true);
  // The bitmap belongs to this call and is freed on every way out, the early return for a freed
  // group included.
  TFinally free{[&] { TObject::Free(bitmap); }};
  HDC memory = bitmap->Canvas()->Handle();
  // The group's drawing handlers may free it, and this button with it.
  TAliveScope alive{this};
  {
    // While this flag is set, NeedsCopyPainting answers false for the group.
    RadioGroupFlagScope copy(FRadioGroup, FRadioGroup->FSkinsPaintCopy, true);
    // The group's own picture (background, frame, caption) without its
    // button windows, which would bring this button back here.
    POINT origin;
    // Moving the window origin makes the group's point at this button's corner land on pixel 0, 0
    // of the bitmap. For a button at 8, 30 the group's point 10, 35 is drawn at 2, 5. The old
    // origin is put back afterwards, because the glyph and the caption are drawn in the button's
    // own coordinates.
    SetWindowOrgEx(memory, Left(), Top(), &origin);
    FRadioGroup->EditViewInfo()->Paint(bitmap->cxCanvas());
    SetWindowOrgEx(memory, origin.x, origin.y, nullptr);
  }
  // From here on members of the button are read, so a button freed by the drawing handlers must
  // stop; the bitmap is still released.
  if (!alive) return;
  TcxCanvas* canvas = bitmap->cxCanvas();
  const TSize size = skin->RadioButtonSize();
  // The glyph is centred by height: 21 high with a glyph of 13 gives (21 - 13) / 2 = 4. It stands
  // one pixel from the left edge when the caption is to its right, else against the right edge, at
  // 87 for a width of 100.
  const int top = (Height() - size.cy) / 2;
  const int left = Alignment() == taRightJustify ? 1 : Width() - size.cx;
  // The background colour is clNone because the group's picture already lies in the bitmap.
  skin->DrawRadioButton(canvas, left, top, cxRadioButtonStateToButtonState(State()), Checked(), Focused(), clNone,
                        ComponentState().Contains(csDesigning));
  DrawCaption(canvas, false);
  // The finished picture goes to the screen in one copy, so no half-drawn button is seen.
  BitBlt(PaintCanvas()->Handle(), 0, 0, Width(), Height(), memory, 0, 0, SRCCOPY);
}

// Gives the caption the group's font and text colour; false tells the caller that there is no
// group to ask. GetPainterColors hands out both colours, and the background one is dropped here.
bool TcxCustomRadioGroupButton::GetGroupCaptionLook(TFont*& AFont, TColor& ATextColor) {
  if (!FRadioGroup) return false;
  AFont = FRadioGroup->CaptionFont();
  TColor background = clDefault;
  ATextColor = clDefault;
  FRadioGroup->GetPainterColors(background, ATextColor);
  return true;
}

void TcxCustomRadioGroupButton::Click() {
  inherited::Click();
  // A button clicked while the group is loading, reading or updating raises no click for the
  // group.
  if (FRadioGroup && !FRadioGroup->LoadingReadingOrUpdating()) FRadioGroup->Click();
}

// The group is asked only when the button itself did not handle the action. UpdateAction follows
// the same order, so the one that enables an action is also the one that runs it.
bool TcxCustomRadioGroupButton::ExecuteAction(TBasicAction* Action) {
  return inherited::ExecuteAction(Action) || (FRadioGroup && FRadioGroup->ExecuteAction(Action));
}

bool TcxCustomRadioGroupButton::UpdateAction(TBasicAction* Action) {
  return inherited::UpdateAction(Action) || (FRadioGroup && FRadioGroup->UpdateAction(Action));
}

void TcxCustomRadioGroupButton::WndProc(TMessage& Message) {
  const bool press = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK;
  if (FRadioGroup) {
    // The group sees each message first and can use it up before the button does anything.
    if (FRadioGroup->InnerControlMenuHandler(Message)) return;
    // With automatic dragging the press starts a drag on the group and is kept from the button's
    // own handling. Passing false lets the drag wait until the mouse has moved. At design time the
    // press takes its normal way.
    if (press && FRadioGroup->DragMode() == dmAutomatic && !FRadioGroup->IsDesigning()) {
      FRadioGroup->BeginDrag(false);
      return;
    }
  }
  if (!press) {
    inherited::WndProc(Message);
    return;
  }
  // The platform focuses the button before the press reaches its handler:
  // the focus a press gives does not choose, the click on release does (a
  // release outside the button chooses nothing). The handlers that run
  // meanwhile may free the button.
  const bool byMouse = FFocusingByMouse;
  FFocusingByMouse = true;
  TAliveScope alive{this};
  // DoEnter reads the flag while the press is handled, so it must go back to its old value on both
  // ways out. A freed button has no flag to restore, but the exception is still passed on.
  try {
    inherited::WndProc(Message);
  } catch (...) {
    if (alive) FFocusingByMouse = byMouse;
    throw;
  }
  if (alive) FFocusingByMouse = byMouse;
}

void TcxCustomRadioGroupButton::DefaultHandler(void* Message) {
  if (FRadioGroup && FRadioGroup->InnerControlDefaultHandler(*static_cast<TMessage*>(Message))) return;
  inherited::DefaultHandler(Message);
}

void TcxCustomRadioGroupButton::KeyPress(Char& Key) {
  // Space would check the button, so it is swallowed while the value may not be modified. The
  // inherited handler still runs, with a key of 0.
  if ((Key == L'\b' || Key == L' ') && FRadioGroup && !FRadioGroup->CanModifyValue()) Key = 0;
  inherited::KeyPress(Key);
}

void TcxCustomRadioGroupButton::CNCommand(TWMCommand& Message) {
  // A click that arrives while an earlier one is still being handled, for example from within the
  // editing handler, is dropped.
  if (FIsClickLocked) return;
  TcxObjectLinkScope link(this);
  FIsClickLocked = true;
  TFinally unlock{[&] {
    if (link.Alive()) FIsClickLocked = false;
  }};
  try {
    // The editing handler may free the group, or the repository item whose
    // items the buttons are, this button with them: the click ends then.
    const bool allowed = !FRadioGroup || Checked() || (FRadioGroup->CanModifyValue() && FRadioGroup->DoEditing());
    // A button already checked passes without asking, since its click changes no value. Otherwise
    // the value must be modifiable and the editing handler must agree, in that order, and the link
    // is tested afterwards because that handler may have freed the button.
    if (allowed && link.Alive()) DispatchInherited(TcxCustomRadioGroupButton::StaticClass(), &Message);
  } catch (...) {
    // Nothing may escape the window procedure.
    if (Application) Application->HandleException(link.Alive() ? this : nullptr);
  }
}

void TcxCustomRadioGroupButton::DoEnter() {
  // The group decides whether entering checks (the plain look-and-feel button
  // always does). The enter and editing handlers may free the group with its buttons.
  if (!CallUserCode({this}, [&] { TRadioButton::DoEnter(); })) return;
  if (!FRadioGroup) return;
  FRadioGroup->ShortRefreshContainer(false);
  // Entering by keyboard chooses the button, as arrow keys do in a radio group. It does not when
  // the button is already checked, when the group is edited in place, or when a mouse press gave
  // the focus, where the click on release chooses.
  if (Checked() || FRadioGroup->IsInplace() || FFocusingByMouse) return;
  bool editing = false;
  // The result is looked at only if the button survived the handler. SetChecked then takes the
  // same path as a click and stores the value.
  if (CallUserCode({this}, [&] { editing = FRadioGroup->DoEditing(); }) && editing) SetChecked(true);
}

void TcxCustomRadioGroupButton::WMSetFocus(TWMSetFocus& Message) {
  TcxObjectLinkScope link(this);
  DispatchInherited(TcxCustomRadioGroupButton::StaticClass(), &Message);
  if (!link.Alive()) return;
  // Focus that comes from the group's own window stays inside the editor and is no focus change
  // for the group. If the group has no window yet, there is nothing to compare with and it is
  // told.
  if (FRadioGroup && (!FRadioGroup->HandleAllocated() || Message.FocusedWnd != FRadioGroup->Handle()))
    FRadioGroup->FocusChanged();
}

// Mirrors WMSetFocus: focus that passes to the group's own window is not reported. The inherited
// handler runs exit handlers, so the button must have survived it before the group is touched.
void TcxCustomRadioGroupButton::WMKillFocus(TWMKillFocus& Message) {
  if (!CallUserCode({this}, [&] { DispatchInherited(TcxCustomRadioGroupButton::StaticClass(), &Message); })) return;
  if (!FRadioGroup) return;
  FRadioGroup->ShortRefreshContainer(false);
  if (!FRadioGroup->HandleAllocated() || Message.FocusedWnd != FRadioGroup->Handle()) FRadioGroup->FocusChanged();
}

void TcxCustomRadioGroupButton::WMGetDlgCode(TMessage& Message) {
  DispatchInherited(TcxCustomRadioGroupButton::StaticClass(), &Message);
  if (!FRadioGroup) return;
  // GetKeyState is negative while a key is down, so Tab is claimed only without Ctrl. The bits are
  // added to the inherited answer, which must therefore be fetched first.
  if (FRadioGroup->WantsTabKey() && GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
  if (FRadioGroup->IsInplace()) Message.Result |= DLGC_WANTARROWS;
}

BEGIN_CLASS(TcxCustomRadioGroupButton, TcxRadioButton, (ConstructWith<TcxCustomRadioGroupButton, TComponent>))
  b.Message<&TcxCustomRadioGroupButton::CNCommand>(CN_COMMAND);
  b.Message<&TcxCustomRadioGroupButton::WMGetDlgCode>(WM_GETDLGCODE);
  b.Message<&TcxCustomRadioGroupButton::WMSetFocus>(WM_SETFOCUS);
  b.Message<&TcxCustomRadioGroupButton::WMKillFocus>(WM_KILLFOCUS);
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomRadioGroup
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomRadioGroup::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomRadioGroupProperties>();
}

TcxContainerViewInfoClass TcxCustomRadioGroup::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxCustomRadioGroupViewInfo>();
}

void TcxCustomRadioGroup::InitializeEdit() {
  inherited::InitializeEdit();
  // A radio group takes no child controls of its own.
  TControlStyle style;
  // The style is built anew and not adjusted, so whatever the base class had set is dropped unless
  // it is listed here. The parent background flag is the one carried over.
  if (ControlStyle().Contains(csParentBackground)) style.Include(csParentBackground);
  for (TControlStyleItem flag : {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable})
    style.Include(flag);
  SetControlStyle(style);
  // -1 means no item, which is also the default of the ItemIndex property, so a form that stores
  // no index loads with nothing chosen.
  FLoadedItemIndex = -1;
  SetWidth(185);
  SetHeight(105);
}

bool TcxCustomRadioGroup::LoadingOrDesigning() {
  return ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning);
}

bool TcxCustomRadioGroup::LoadingReadingOrUpdating() {
  const TComponentStateSet state = ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csUpdating);
}

// The buttons themselves hold the choice at run time; the group keeps no second copy that could
// disagree with them.
int TcxCustomRadioGroup::CheckedIndex() {
  for (int i = 0; i < ButtonCount(); ++i)
    if (RadioButtons(i)->Checked()) return i;
  return -1;
}

int TcxCustomRadioGroup::ItemIndex() {
  // While the group loads or is designed, the remembered index is returned, because the buttons
  // may not exist yet or may not show it.
  if (LoadingReadingOrUpdating() || ComponentState().Contains(csDesigning)) return FLoadedItemIndex;
  return CheckedIndex();
}

// Choosing an item means storing its edit value; StoreEditValue then checks the button. While
// loading, the index is only remembered, without a range check as the items may still be missing,
// and ApplyLoadedItemIndex calls this again later.
void TcxCustomRadioGroup::SetItemIndex(int Value) {
  if (!LoadingReadingOrUpdating()) {
    // With three buttons 7 becomes 2 and -5 becomes -1. Without buttons both limits are -1, which
    // is still a valid range.
    Value = std::clamp(Value, -1, ButtonCount() - 1);
    Variant value;
    PrepareEditValue(Variant(Value), value, InternalFocused());
    // The value's handlers may free the group.
    TAliveScope alive{this};
    {
      // The value alone cannot tell apart items that share it. The hint lets StoreEditValue settle
      // on the index asked for; at -1 it has no effect.
      RadioGroupFlagScope<int> hint(this, FStoreHintIndex, Value);
      StoreEditValue(value, false);
    }
    if (!alive) return;
  }
  if (LoadingOrDesigning()) FLoadedItemIndex = Value;
}

// The display value is an index here. A null one is taken as -1 and so gives the default value.
void TcxCustomRadioGroup::PrepareEditValue(const Variant& ADisplayValue, Variant& EditValue, bool) {
  EditValue = ActiveProperties()->ItemIndexToEditValue(VarIsNull(ADisplayValue) ? -1 : ADisplayValue.AsInteger());
}

// Makes the button at AIndex the checked one, or none for -1. False means that the group was freed
// meanwhile and the caller must stop; an unchanged choice returns true.
bool TcxCustomRadioGroup::CheckButton(int AIndex, bool AFocus) {
  if (AIndex >= ButtonCount()) AIndex = -1;
  const int checked = CheckedIndex();
  if (AIndex == checked) return true;
  TAliveScope alive{this};
  if (AIndex == -1) {
    // AIndex is -1 and differs from checked here, so checked is a valid index.
    RadioButtons(checked)->SetCheckedByGroup(false);
  } else {
    RadioButtons(AIndex)->SetCheckedByGroup(true);
    // Moving the focus runs handlers as well, which is why liveness is asked both before it and
    // after it.
    if (alive && AFocus) FocusButtonIfAllowed(Buttons(AIndex));
  }
  if (!alive) return false;
  if (LoadingOrDesigning()) FLoadedItemIndex = AIndex;
  return true;
}

// Moves the focus only within a group that already has it, so a value set by the program does not
// pull the focus from another control. A group whose own window holds the focus keeps it there.
void TcxCustomRadioGroup::FocusButtonIfAllowed(TWinControl* AButton) {
  if (!Focused() || (HandleAllocated() && GetFocus() == Handle())) return;
  if (AButton->CanFocus() && !AButton->Focused()) AButton->SetFocus();
}

// The value-changed and change handlers may free the group (an owner that drops
// it once a choice is posted): nothing of it runs after one that did.
void TcxCustomRadioGroup::StoreEditValue(const Variant& AValue, bool AFlag) {
  TcxObjectLinkScope link(this);
  // Change events stay locked until the value, the buttons and the modified mark agree. The
  // TFinally unlocks on every way out, but leaves a freed group alone.
  LockChangeEvents(true);
  TFinally unlock{[&] {
    if (link.Alive()) LockChangeEvents(false);
  }};
  inherited::StoreEditValue(AValue, AFlag);
  if (!link.Alive()) return;
  TcxCustomRadioGroupProperties* properties = ActiveProperties();
  bool changed = false;
  // The value comes from a button that is already checked, so no item has to be looked up and only
  // the focus may need to follow.
  if (FStoringFromButton) {
    FocusButtonIfAllowed(FStoringFromButton);
    if (!link.Alive()) return;
    changed = true;
  } else {
    // Items may share an edit value (two value-less items with one caption):
    // the button asked for, or the one already checked, stays chosen when the
    // value selects it, rather than jumping to the first such item.
    const int checked = CheckedIndex();
    // The hint of SetItemIndex goes before the checked button. If items 1 and 3 share a value and
    // 3 was asked for, 3 is chosen; without the hint the search would stop at 1.
    int index = properties->GetRadioGroupItemIndex(EditValue(), FStoreHintIndex >= 0 ? FStoreHintIndex : checked);
    // There can be fewer buttons than items while the buttons are being brought up to date; an
    // item without a button counts as no choice.
    if (index >= ButtonCount()) index = -1;
    if (!CheckButton(index, true)) return;
    changed = index != checked;
  }
  if (changed) {
    // The click and the change notice each run handlers, so the group's life is checked after
    // each.
    MarkModifiedAndClick();
    if (!link.Alive()) return;
    NotifyChange();
    if (!link.Alive()) return;
  }
  // A value that did not come from the user's keyboard or mouse work in the focused group is not
  // an unsaved edit, so the mark is cleared.
  if (!KeyboardAction()) SetEditModified(false);
  ShortRefreshContainer(false);
}

// Turns a button the user checked into an edit value and stores it, then posts it at once if
// ImmediatePost asks for that. Members changed for the duration are restored by the TFinally
// blocks, each of which first asks whether the group still lives.
void TcxCustomRadioGroup::ButtonChecked(TcxCustomRadioGroupButton* AButton) {
  TcxObjectLinkScope link(this);
  LockChangeEvents(true);
  TFinally unlock{[&] {
    if (link.Alive()) LockChangeEvents(false);
  }};
  const bool focused = Focused();
  const bool keyboardAction = KeyboardAction();
  // StoreEditValue reads this to decide whether the edit stays modified. It holds until the end of
  // the method, so the immediate post below still runs under it.
  SetKeyboardAction(focused);
  TFinally restore{[&] {
    if (link.Alive()) SetKeyboardAction(keyboardAction);
  }};
  if (!ComponentState().Contains(csLoading)) {
    int index = -1;
    // A button that is not among the group's own leaves the index at -1, and the default value is
    // stored.
    for (int i = 0; i < ButtonCount(); ++i)
      if (Buttons(i) == AButton) index = i;
    Variant value;
    PrepareEditValue(Variant(index), value, InternalFocused());
    TcxCustomRadioGroupButton* const storing = FStoringFromButton;
    // Tells StoreEditValue that the choice is already made, so it does not search the items and
    // jump to another one sharing the value.
    FStoringFromButton = AButton;
    TFinally from{[&] {
      if (link.Alive()) FStoringFromButton = storing;
    }};
    StoreEditValue(value, false);
  }
  if (!link.Alive()) return;
  // The tests run in this order because validation may call handlers: the group's life is asked
  // last, right before the commit.
  if (focused && ActiveProperties()->ImmediatePost() && CanPostEditValue() && ValidateEdit(true) && link.Alive())
    CommitEditValue(false);
}

void TcxCustomRadioGroup::Loaded() {
  TcxObjectLinkScope link(this);
  inherited::Loaded();
  if (link.Alive()) ApplyLoadedItemIndex();
}

void TcxCustomRadioGroup::Updated() {
  inherited::Updated();
  ApplyLoadedItemIndex();
}

// Brings the index remembered during loading into effect. The default value is stored first,
// unless a data storage provides the values, and the index after it, so a loaded index wins over
// the default.
void TcxCustomRadioGroup::ApplyLoadedItemIndex() {
  TcxObjectLinkScope link(this);
  {
    // The item stored while loading is no change a handler hears of.
    TcxEditSilentApplyScope silent(this);
    if (!DataBinding()->IDefaultValuesProvider() || !DataBinding()->IDefaultValuesProvider()->IsDataStorage())
      StoreEditValue(ActiveProperties()->DefaultValue(), false);
    if (link.Alive()) SetItemIndex(FLoadedItemIndex);
  }
  // The buttons are brought up to date after the silent scope has closed, now that the value is in
  // place.
  if (link.Alive()) UpdateButtons();
}

void TcxCustomRadioGroup::Activate(TcxCustomEditData*& AEditData) {
  // The focus handlers may free the group.
  TcxObjectLinkScope link(this);
  TcxCustomEdit::Activate(AEditData);
  if (!link.Alive()) return;
  // With nothing chosen the focus goes to the first button, as index -1 is raised to 0.
  const int index = std::max(ItemIndex(), 0);
  if (index < ButtonCount() && Buttons(index)->CanFocus()) Buttons(index)->SetFocus();
}

// The checked button takes the focus in place of the group; without one that can, the group
// handles it itself.
void TcxCustomRadioGroup::SetFocus() {
  const int index = CheckedIndex();
  if (index >= 0 && Buttons(index)->CanFocus()) {
    Buttons(index)->SetFocus();
    return;
  }
  inherited::SetFocus();
}

void TcxCustomRadioGroup::GetTabOrderList(TList* AList) {
  inherited::GetTabOrderList(AList);
  // The group and its buttons are taken out before the enabled buttons are added, so a button the
  // inherited list already held is not entered twice.
  AList->Remove(this);
  for (int i = 0; i < ButtonCount(); ++i) AList->Remove(Buttons(i));
  if ((TabStop() || Focused()) && ItemIndex() != -1)
    for (int i = 0; i < ButtonCount(); ++i)
      if (Buttons(i)->Enabled()) AList->Add(Buttons(i));
}

// True only when the focus is on the group's own window; a focused button makes it false.
bool TcxCustomRadioGroup::IsContainerFocused() {
  for (int i = 0; i < ButtonCount(); ++i)
    if (Buttons(i)->Focused()) return false;
  return Focused();
}

bool TcxCustomRadioGroup::IsInternalControl(TControl* AControl) {
  for (int i = 0; i < ButtonCount(); ++i)
    if (Buttons(i) == AControl) return true;
  return inherited::IsInternalControl(AControl);
}

TWinControl* TcxCustomRadioGroup::CreateButton() { return Make<TcxCustomRadioGroupButton>(this); }

// The button group keeps each button with its item wherever the items move,
// and the edit value stays what it was: an item added, deleted or moved
// changes no data. The checked button is then the one of the item the value
// selects (the one checked before, when it still shares the value).
void TcxCustomRadioGroup::UpdateButtons() {
  TAliveScope alive{this};
  inherited::UpdateButtons();
  if (!alive) return;
  // While loading, the value is not in place yet and the check is left out; ApplyLoadedItemIndex
  // calls this method again afterwards. Passing false keeps the focus where it is, and a result of
  // false means that the group is gone.
  if (!LoadingReadingOrUpdating() &&
      !CheckButton(ActiveProperties()->GetRadioGroupItemIndex(EditValue(), CheckedIndex()), false))
    return;
  TcxRadioGroupItems* items = ActiveProperties()->Items();
  // The loop stops at the shorter of the two lists, as buttons and items can differ in number for
  // a while.
  for (int i = 0; i < ButtonCount() && i < items->Count(); ++i) {
    TcxCustomRadioGroupButton* button = RadioButtons(i);
    button->SetCaption(items->Items(i)->Caption());
    button->SetWordWrap(ActiveProperties()->WordWrap());
    cxInvalidateControlWithParent(button);
  }
}

void TcxCustomRadioGroup::UpdateButtonColors() {
  inherited::UpdateButtonColors();
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  // The first entry is read below, so an empty list must stop here. Its style stands for all the
  // buttons.
  if (viewInfo->ButtonCount() == 0) return;
  const TcxLookAndFeelKind kind = cxRadioGroupKindOfButtonStyle(viewInfo->ButtonsInfo[0]->Data.Style);
  for (int i = 0; i < ButtonCount(); ++i) {
    RadioButtons(i)->LookAndFeel()->SetKind(kind);
    RadioButtons(i)->SetTransparent(Transparent());
  }
}

void TcxCustomRadioGroup::ArrangeButtons() {
  inherited::ArrangeButtons();
  TcxCustomEditViewInfo* viewInfo = EditViewInfo();
  for (int i = 0; i < ButtonCount() && i < viewInfo->ButtonCount(); ++i) {
    auto* button = static_cast<TcxGroupBoxButtonViewInfo*>(viewInfo->ButtonsInfo[static_cast<size_t>(i)]);
    // The positions come from the view info, so they are copied after the inherited call has
    // arranged the buttons.
    RadioButtons(i)->SetColumnRow(button->Column, button->Row);
  }
}

void TcxCustomRadioGroup::SetDragMode(TDragMode AValue) {
  inherited::SetDragMode(AValue);
  for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->SetDragMode(AValue);
}

void TcxCustomRadioGroup::SetDragKind(TDragKind AValue) {
  TcxContainer::SetDragKind(AValue);
  for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->SetDragKind(AValue);
}

void TcxCustomRadioGroup::ParentBackgroundChanged() {
  inherited::ParentBackgroundChanged();
  for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->SetParentBackground(ParentBackground());
}

// While a button takes the group's picture for its skin, the copy is refused, as it would bring in
// the button windows and paint that same button again.
bool TcxCustomRadioGroup::NeedsCopyPainting() { return FSkinsPaintCopy ? false : inherited::NeedsCopyPainting(); }

void TcxCustomRadioGroup::Resize() {
  // OnResize may free the group.
  if (!CallUserCode({this}, [&] { inherited::Resize(); })) return;
  if (ComponentState().Contains(csDesigning) && ParentBackground()) Invalidate();
}

void TcxCustomRadioGroup::CMCtl3DChanged(TMessage& Message) {
  DispatchInherited(TcxCustomRadioGroup::StaticClass(), &Message);
  ShortRefreshContainer(false);
}

// An item's accelerator goes to the item's button, which it focuses and so
// chooses; the editors' own handling would take it for a click of a button
// drawn in place and swallow it.
void TcxCustomRadioGroup::CMDialogChar(TWMKey& Message) {
  // The group's own caption goes first: if the key is its accelerator, the buttons are not asked.
  if (!IsAccel(Message.CharCode, Caption())) {
    for (int i = 0; i < ButtonCount(); ++i) {
      TWinControl* button = Buttons(i);
      if (!button->Enabled()) continue;
      LRESULT answer = 0;
      // The focus and the choice run the group's handlers, which may free it.
      const bool alive =
          CallUserCode({this}, [&] { answer = button->Perform(CM_DIALOGCHAR, Message.CharCode, Message.KeyData); });
      // A handler that freed the group has dealt with the key, so it counts as answered. Message
      // belongs to the caller and can still be written.
      if (!alive || answer != 0) {
        Message.Result = 1;
        return;
      }
    }
  }
  DispatchInherited(TcxCustomRadioGroup::StaticClass(), &Message);
}

BEGIN_CLASS(TcxCustomRadioGroup, TcxCustomButtonGroup, (ConstructWith<TcxCustomRadioGroup, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.Message<&TcxCustomRadioGroup::CMCtl3DChanged>(CM_CTL3DCHANGED);
  b.Message<&TcxCustomRadioGroup::CMDialogChar>(CM_DIALOGCHAR);
  DefaultValue(b.DeclareProp(L"ItemIndex", &TcxCustomRadioGroup::ItemIndex, &TcxCustomRadioGroup::SetItemIndex), -1);
  DefaultValue(b.DeclareProp(L"Transparent", &TcxCustomRadioGroup::Transparent, &TcxCustomRadioGroup::SetTransparent),
               false);
  // The group passes the drag settings on to its buttons.
  DefaultValue(b.DeclareProp(L"DragKind", &TControl::DragKind, &TcxCustomRadioGroup::SetDragKind), dkDrag);
  DefaultValue(b.DeclareProp(L"DragMode", &TControl::DragMode, &TcxCustomRadioGroup::SetDragMode), dmManual);
END_CLASS

TcxCustomEditPropertiesClass TcxRadioGroup::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxRadioGroupProperties>();
}

BEGIN_CLASS(TcxRadioGroup, TcxCustomRadioGroup, (ConstructWith<TcxRadioGroup, TComponent>))
  b.template Constructor<TComponent*, bool>();
  PublishControl(b, {L"Align", L"Alignment", L"Anchors", L"BiDiMode", L"Caption", L"Constraints", L"Ctl3D",
                     L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ParentBackground", L"ParentBiDiMode"});
  // A radio group takes its parent's colour unless told otherwise.
  DefaultValue(b.Publish(L"ParentColor"), true);
  PublishControl(b, {L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"Properties",
                     L"ItemIndex", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot",
                     L"TabOrder", L"TabStop", L"Transparent", L"Visible", L"OnClick", L"OnContextPopup",
                     L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// TcxFilterRadioGroupHelper
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterRadioGroupHelper::Instance() {
  // One helper is created on first use and shared. Registering and unregistering must pass the
  // same pointer, which this ensures.
  static const TcxFilterRadioGroupHelper helper;
  return &helper;
}

TcxFilterControlOperators TcxFilterRadioGroupHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                                 TcxValueTypeClass,
                                                                                 bool AExtendedSet) const {
  // A choice among items has no order worth filtering by, so only equality and blank tests are
  // offered, plus the list tests in the extended set.
  TcxFilterControlOperators operators{fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks};
  if (AExtendedSet) {
    operators.Include(fcoInList);
    operators.Include(fcoNotInList);
  }
  return operators;
}

// Sets up the combo box that stands in for the group in a filter. Its entries are added in item
// order, so an index in the combo is an index in the group; GetFilterValue and SetFilterValue
// depend on that.
void TcxFilterRadioGroupHelper::InitializeProperties(TcxCustomEditProperties* AProperties,
                                                     TcxCustomEditProperties* AEditProperties, bool AHasButtons) const {
  TcxFilterComboBoxHelper::InitializeProperties(AProperties, AEditProperties, AHasButtons);
  auto* combo = dynamic_cast<TcxCustomComboBoxProperties*>(AProperties);
  auto* group = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
  if (!combo || !group) return;
  combo->Items()->Clear();
  for (int i = 0; i < group->Items()->Count(); ++i) combo->Items()->Add(group->Items()->Items(i)->Caption());
  combo->SetDropDownListStyle(lsFixedList);
  // The provider and the event handlers are cleared after the inherited call, so nothing it set up
  // for the original editor acts on the filter's combo box.
  combo->SetIDefaultValuesProvider(nullptr);
  ClearPropertiesEvents(combo);
  combo->OnDrawItem = TcxEditDrawItemEvent();
  combo->OnMeasureItem = TMeasureItemEvent();
}

void TcxFilterRadioGroupHelper::GetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                               Variant& V, String& S) const {
  auto* combo = dynamic_cast<TcxCustomComboBox*>(AEdit);
  auto* group = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
  if (!combo || !group) {
    TcxFilterComboBoxHelper::GetFilterValue(AEdit, AEditProperties, V, S);
    return;
  }
  const int index = combo->ItemIndex();
  // With nothing picked, the filter gets the group's default value and the caption shown for it.
  if (index < 0 || index >= group->Items()->Count()) {
    V = group->DefaultValue();
    S = group->DefaultCaption();
    return;
  }
  V = group->Items()->Items(index)->Value();
  S = group->Items()->Items(index)->Caption();
}

void TcxFilterRadioGroupHelper::SetFilterValue(TcxCustomEdit* AEdit, TcxCustomEditProperties* AEditProperties,
                                               const Variant& AValue) const {
  auto* combo = dynamic_cast<TcxCustomComboBox*>(AEdit);
  auto* group = dynamic_cast<TcxCustomRadioGroupProperties*>(AEditProperties);
  if (!combo || !group) {
    TcxFilterComboBoxHelper::SetFilterValue(AEdit, AEditProperties, AValue);
    return;
  }
  Variant display;
  // The display value is the item's index, or -1 when the value matches none, which leaves the
  // combo box without a choice.
  group->PrepareDisplayValue(AValue, display, AEdit->Focused());
  combo->SetItemIndex(display.AsInteger());
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

namespace {

int& RadioGroupUnitCounter() {
  // The count lives inside the function, so it is ready even for a call made while other static
  // objects are still being set up.
  static int count = 0;
  return count;
}

}  // namespace

void cxRadioGroupInitialize() {
  // Only the first call registers. After two calls the count is 2, and the first finalize lowers
  // it to 1 and returns; the second reaches 0 and unregisters.
  if (RadioGroupUnitCounter()++ != 0) return;
  cxEditPropertiesRegistry()->Register(TcxRadioGroupProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryRadioGroupItem));
  cxFilterEditsControllerInstance()->Register(TcxRadioGroupProperties::StaticClass(),
                                              TcxFilterRadioGroupHelper::Instance());
  RegisterClass(TcxRadioGroup::StaticClass());
  // The look-and-feel radio button is a control of its own as well: a stored
  // form that holds one must find its class.
  RegisterClass(TcxRadioButton::StaticClass());
}

void cxRadioGroupFinalize() {
  if (--RadioGroupUnitCounter() != 0) return;
  UnRegisterClass(TcxRadioButton::StaticClass());
  UnRegisterClass(TcxRadioGroup::StaticClass());
  // At shutdown the controller and the registry may already be gone, so each is asked for before
  // it is used.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxRadioGroupProperties::StaticClass(),
                                                  TcxFilterRadioGroupHelper::Instance());
  if (cxEditPropertiesRegistryExists())
    cxEditPropertiesRegistry()->Unregister(TcxRadioGroupProperties::StaticClass());
}
