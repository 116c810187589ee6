/*
 * Resolves the look settings that editors add to the container style and keeps the process-wide
 * default controller that supplies them. A getter first looks for an assigned value on the style
 * itself, then along the chain of active controllers, and after that asks the base style, which
 * ends in a fixed default. Setters record the value together with its assigned flag inside an
 * update bracket, and most of them write to the base style whichever state's style they are called
 * on. The flags also decide what is streamed. cxEditStylesInitialize must run before styles can
 * find a default controller, and cxEditStylesFinalize withdraws it before freeing it.
 */
#include "editors/core/cxEditStyles.h"

#include "editors/core/cxEdit.h"
#include "foundation/cxContainer.h"
#include "foundation/cxContainerRoutines.h"

namespace {

// The container's values and the editor's own, from svButtonStyle on.
const TcxStyleValueNames& EditStyleValueNames() {
  // Built on the first call and kept for the life of the process, so the returned reference never
  // dangles, even during static destruction.
  static const TcxStyleValueNames* names =
      new TcxStyleValueNames(cxContainerStyleValueNames(), L"TcxEditStyleValue",
                             {L"ButtonStyle", L"ButtonTransparency", L"PopupBorderStyle", L"GradientButtons",
                              L"Gradient", L"GradientDirection"});
  return *names;
}

// A controller's style can have a controller of its own; a chain that comes
// back on itself ends here.
constexpr int kMaxControllerChain = 32;

// Returns a reference to the pointer itself, so that initialization and finalization can replace
// it. It is null before the first and after the second.
TcxEditStyleController*& DefaultController() {
  static TcxEditStyleController* controller = nullptr;
  return controller;
}

}  // namespace

TcxCustomEditStyle::TcxCustomEditStyle(TPersistent* AOwner, TcxContainerStateItem AState,
                                       TcxContainerStyle* AParentStyle, bool ADirectAccessMode)
    : TcxContainerStyle(AOwner, AState, AParentStyle, ADirectAccessMode) {}

// Copies the source's own fields, not the values its getters would resolve through controllers. A
// source that is no editor style is left entirely to the inherited method. The update bracket
// joins the changes, and the rethrow path closes it so that a failing inherited copy cannot leave
// the style locked.
void TcxCustomEditStyle::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxCustomEditStyle*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    FButtonStyle = source->FButtonStyle;
    FButtonTransparency = source->FButtonTransparency;
    FGradient = source->FGradient;
    FGradientButtons = source->FGradientButtons;
    FGradientDirection = source->FGradientDirection;
    FPopupBorderStyle = source->FPopupBorderStyle;
    FPopupCloseButton = source->FPopupCloseButton;
    inherited::Assign(Source);
    MarkModified();
  } catch (...) {
    EndUpdate();
    throw;
  }
  // Stands outside the try block, so an exception thrown from here does not reach the handler and
  // end the update twice.
  EndUpdate();
}

void TcxCustomEditStyle::Init(const TcxViewParams& AParams) {
  BeginUpdate();
  // Ends the update on every way out, also when a setter throws.
  TFinally end{[&] { EndUpdate(); }};
  SetColor(AParams.Color);
  // Without a font in the parameters the style keeps the one it has; both colours are set
  // regardless.
  if (AParams.Font) SetFont(AParams.Font);
  SetTextColor(AParams.TextColor);
}

bool TcxCustomEditStyle::GetStyleValueName(TcxContainerStyleValue AStyleValue, String& AName) {
  return EditStyleValueNames().Name(AStyleValue, AName);
}

// Null when the style has no container or its container is not an editor.
TcxCustomEdit* TcxCustomEditStyle::Edit() { return dynamic_cast<TcxCustomEdit*>(Container()); }

// Finds the style that really supplies AValue, or null when the caller has to fall back on the
// inherited value. For example, if this style lacks svGradient but its active controller's style
// for the same state has it, the controller's style is returned. Longer chains go on in the same
// way, through the controller of that style.
TcxCustomEditStyle* TcxCustomEditStyle::ResolveAssigned(TcxContainerStyleValue AValue) {
  TcxCustomEditStyle* style = this;
  // At most 32 styles are examined. Two controllers that lead to each other without assigning the
  // value therefore give null instead of an endless loop.
  for (int depth = 0; style && depth < kMaxControllerChain; ++depth) {
    if (style->FAssignedValues.Contains(AValue)) return style;
    // Checked after the style's own flag: direct access mode still honours what the style itself
    // assigns, but consults no controller.
    if (style->DirectAccessMode()) return nullptr;
    TcxStyleController* controller = style->ActiveStyleController();
    if (!controller) return nullptr;
    // A null result or a style of another kind makes the cast null, which ends the loop.
    auto* next = dynamic_cast<TcxCustomEditStyle*>(controller->StyleOf(style->State()));
    if (next == style) return nullptr;
    style = next;
  }
  return nullptr;
}

// For the editor's values, one supplied by a controller counts as assigned too, not just one set
// on this style. Values outside that range follow the container's rule.
bool TcxCustomEditStyle::IsValueAssigned(TcxContainerStyleValue AValue) {
  if (AValue >= svButtonStyle && AValue < cxEditStyleValueCount) return ResolveAssigned(AValue) != nullptr;
  return inherited::IsValueAssigned(AValue);
}

// Reads the field of the supplying style directly, since that style is already known to have it
// assigned. The fallback goes through the base style's full getter, so the base style's own
// controllers get their turn before the default. The getters below work alike.
TcxEditButtonStyle TcxCustomEditStyle::ButtonStyle() {
  TcxCustomEditStyle* style = ResolveAssigned(svButtonStyle);
  return style ? style->FButtonStyle : GetInheritedButtonStyle();
}

TcxEditButtonTransparency TcxCustomEditStyle::ButtonTransparency() {
  TcxCustomEditStyle* style = ResolveAssigned(svButtonTransparency);
  return style ? style->FButtonTransparency : GetInheritedButtonTransparency();
}

bool TcxCustomEditStyle::Gradient() {
  TcxCustomEditStyle* style = ResolveAssigned(svGradient);
  return style ? style->FGradient : GetInheritedGradient();
}

bool TcxCustomEditStyle::GradientButtons() {
  TcxCustomEditStyle* style = ResolveAssigned(svGradientButtons);
  return style ? style->FGradientButtons : GetInheritedGradientButtons();
}

TcxEditGradientDirection TcxCustomEditStyle::GradientDirection() {
  TcxCustomEditStyle* style = ResolveAssigned(svGradientDirection);
  return style ? style->FGradientDirection : GetInheritedGradientDirection();
}

TcxEditPopupBorderStyle TcxCustomEditStyle::PopupBorderStyle() {
  TcxCustomEditStyle* style = ResolveAssigned(svPopupBorderStyle);
  return style ? style->FPopupBorderStyle : GetInheritedPopupBorderStyle();
}

// Has no assigned flag, so controllers are not consulted: the base style's field is the value for
// all states.
bool TcxCustomEditStyle::PopupCloseButton() {
  return IsBaseStyle() ? FPopupCloseButton : EditBaseStyle()->FPopupCloseButton;
}

// The base style answers with a constant, which ends the recursion; other states ask the base
// style.
TcxEditButtonStyle TcxCustomEditStyle::GetInheritedButtonStyle() {
  return IsBaseStyle() ? btsDefault : EditBaseStyle()->ButtonStyle();
}
TcxEditButtonTransparency TcxCustomEditStyle::GetInheritedButtonTransparency() {
  return IsBaseStyle() ? ebtNone : EditBaseStyle()->ButtonTransparency();
}
bool TcxCustomEditStyle::GetInheritedGradient() { return IsBaseStyle() ? false : EditBaseStyle()->Gradient(); }
bool TcxCustomEditStyle::GetInheritedGradientButtons() {
  return IsBaseStyle() ? false : EditBaseStyle()->GradientButtons();
}
TcxEditGradientDirection TcxCustomEditStyle::GetInheritedGradientDirection() {
  return IsBaseStyle() ? egdDown : EditBaseStyle()->GradientDirection();
}
TcxEditPopupBorderStyle TcxCustomEditStyle::GetInheritedPopupBorderStyle() {
  return IsBaseStyle() ? epbsDefault : EditBaseStyle()->PopupBorderStyle();
}

// Unlike the setters below, this writes to the style it is called on, so each state can have its
// own button style.
void TcxCustomEditStyle::SetButtonStyle(TcxEditButtonStyle AValue) {
  // An equal value is skipped only if already assigned. Setting btsDefault on a fresh style must
  // still record the flag, because an assigned default overrides a controller's value.
  if (FAssignedValues.Contains(svButtonStyle) && FButtonStyle == AValue) return;
  BeginUpdate();
  FButtonStyle = AValue;
  FAssignedValues.Include(svButtonStyle);
  MarkModified();
  EndUpdate();
}

// Stores a value on the base style, whichever state's style was called. After SetGradient(true) on
// a focused style, the flag and field are set on the base; the focused style then reads true
// through its inherited value, unless its own flag or a controller's style for that state answers
// first.
template <class T>
void TcxCustomEditStyle::SetOnBase(TcxContainerStyleValue AValue, T TcxCustomEditStyle::*AField, T ANewValue) {
  TcxCustomEditStyle* base = EditBaseStyle();
  if (base->FAssignedValues.Contains(AValue) && base->*AField == ANewValue) return;
  base->BeginUpdate();
  base->*AField = ANewValue;
  base->FAssignedValues.Include(AValue);
  base->MarkModified();
  base->EndUpdate();
}

void TcxCustomEditStyle::SetButtonTransparency(TcxEditButtonTransparency AValue) {
  SetOnBase(svButtonTransparency, &TcxCustomEditStyle::FButtonTransparency, AValue);
}
void TcxCustomEditStyle::SetGradient(bool AValue) { SetOnBase(svGradient, &TcxCustomEditStyle::FGradient, AValue); }
void TcxCustomEditStyle::SetGradientButtons(bool AValue) {
  SetOnBase(svGradientButtons, &TcxCustomEditStyle::FGradientButtons, AValue);
}
void TcxCustomEditStyle::SetGradientDirection(TcxEditGradientDirection AValue) {
  SetOnBase(svGradientDirection, &TcxCustomEditStyle::FGradientDirection, AValue);
}
void TcxCustomEditStyle::SetPopupBorderStyle(TcxEditPopupBorderStyle AValue) {
  SetOnBase(svPopupBorderStyle, &TcxCustomEditStyle::FPopupBorderStyle, AValue);
}

void TcxCustomEditStyle::SetPopupCloseButton(bool AValue) {
  TcxCustomEditStyle* base = EditBaseStyle();
  // With no assigned flag to record, comparing the value is enough.
  if (base->FPopupCloseButton == AValue) return;
  base->BeginUpdate();
  base->FPopupCloseButton = AValue;
  base->MarkModified();
  base->EndUpdate();
}

// Looks at this style's own flags rather than ResolveAssigned, so a value that merely comes from a
// controller is not written out with the style. Without a container the flag alone decides;
// otherwise the container must also publish the property.
bool TcxCustomEditStyle::IsEditValueStored(TcxContainerStyleValue AValue, const Char* APropertyName) {
  if (!FAssignedValues.Contains(AValue)) return false;
  TcxContainer* container = Container();
  return !container || container->IsStylePropertyPublished(APropertyName, !IsBaseStyle());
}

// Styles in direct access mode and those of in-place editors get no default controller, so it
// cannot change their look. Others get null as well while the default does not exist.
TcxStyleController* TcxCustomEditStyle::GetDefaultController() {
  if (DirectAccessMode()) return nullptr;
  TcxCustomEdit* edit = Edit();
  if (edit && edit->IsInplace()) return nullptr;
  return cxDefaultEditStyleController();
}

TcxContainerStyleValues TcxCustomEditStyle::HiddenExtendedStyleValues() {
  return TcxContainerStyleValues{3, 4, 5, 6, 9, 11, 12, 13, 14, 15};
}

BEGIN_CLASS(TcxCustomEditStyle, TcxContainerStyle, nullptr)
  b.template Constructor<TPersistent*, TcxContainerStateItem, TcxContainerStyle*, bool>();
  cxPublishStyleAssignedValues(b, EditStyleValueNames());
END_CLASS

BEGIN_CLASS(TcxEditStyle, TcxCustomEditStyle, nullptr)
  b.template Constructor<TPersistent*, TcxContainerStateItem, TcxContainerStyle*, bool>();
  // The Stored callback is asked about the particular object. The name passed on is the one the
  // container is asked about, so it has to match the published name.
  b.Prop(L"ButtonStyle", &TcxEditStyle::ButtonStyle, &TcxEditStyle::SetButtonStyle).Stored = [](TObject* o) {
    return static_cast<TcxCustomEditStyle*>(o)->IsEditValueStored(svButtonStyle, L"ButtonStyle");
  };
  b.Prop(L"ButtonTransparency", &TcxEditStyle::ButtonTransparency, &TcxEditStyle::SetButtonTransparency).Stored =
      [](TObject* o) {
        return static_cast<TcxCustomEditStyle*>(o)->IsEditValueStored(svButtonTransparency, L"ButtonTransparency");
      };
  b.Prop(L"Gradient", &TcxEditStyle::Gradient, &TcxEditStyle::SetGradient).Stored = [](TObject* o) {
    return static_cast<TcxCustomEditStyle*>(o)->IsEditValueStored(svGradient, L"Gradient");
  };
  b.Prop(L"GradientDirection", &TcxEditStyle::GradientDirection, &TcxEditStyle::SetGradientDirection).Stored =
      [](TObject* o) {
        return static_cast<TcxCustomEditStyle*>(o)->IsEditValueStored(svGradientDirection, L"GradientDirection");
      };
  b.Prop(L"PopupBorderStyle", &TcxEditStyle::PopupBorderStyle, &TcxEditStyle::SetPopupBorderStyle).Stored =
      [](TObject* o) {
        return static_cast<TcxCustomEditStyle*>(o)->IsEditValueStored(svPopupBorderStyle, L"PopupBorderStyle");
      };
END_CLASS

// ---------------------------------------------------------------------------
// TcxEditStyleController
// ---------------------------------------------------------------------------

TcxEditStyleController::TcxEditStyleController(TComponent* AOwner) : TcxStyleController(AOwner) {}

// Styles of this class pass the cast in ResolveAssigned, which is what lets editor values be found
// through a controller.
TcxContainerStyleClass TcxEditStyleController::StyleObjectClass() { return TcxContainerStyleClass::Of<TcxEditStyle>(); }

BEGIN_CLASS(TcxEditStyleController, TcxStyleController, (ConstructWith<TcxEditStyleController, TComponent>))
  using C = TcxEditStyleController;
  b.Prop(L"Style", &C::Style, &C::SetStyle);
  b.Prop(L"StyleDisabled", &C::StyleDisabled, &C::SetStyleDisabled);
  b.Prop(L"StyleFocused", &C::StyleFocused, &C::SetStyleFocused);
  b.Prop(L"StyleHot", &C::StyleHot, &C::SetStyleHot);
  b.Field(L"OnStyleChanged", &TcxStyleController::OnStyleChanged);
END_CLASS

TcxEditStyleController* cxDefaultEditStyleController() { return DefaultController(); }

// Can be called again: an existing controller is kept and merely registered anew. It is made
// without an owner, so cxEditStylesFinalize has to free it.
void cxEditStylesInitialize() {
  if (!DefaultController()) DefaultController() = Make<TcxEditStyleController>(nullptr);
  cxSetDefaultContainerStyleController(DefaultController());
}

void cxEditStylesFinalize() {
  // No style may find a controller that is going away.
  cxSetDefaultContainerStyleController(nullptr);
  // Leaves the pointer null, so a later initialization makes a new controller.
  FreeAndNil(DefaultController());
}
