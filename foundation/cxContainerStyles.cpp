/*
 * Resolves the look of a container (colours, borders, edges, font, text) and paints its border and
 * background. Each container style holds the values assigned to it; one it lacks is looked up in
 * the same-state style of its controller, then in that controller's own controller, and last in a
 * fallback. The normal style carries the font, look and feel and controller for the other three
 * states. A change sets a flag that is reported through OnChanged once no update is open, and a
 * controller passes its own changes on to the styles registered with it. Handlers may free styles
 * or controllers, hence the alive checks after such calls.
 */
#include "foundation/cxContainerStyles.h"

#include "foundation/cxContainer.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/dxUxTheme.h"
#include "foundation/cxDWMApi.h"
#include "platform/core/Filer.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"

namespace {

// Default border style of a state style: [row][base border style].
const TcxContainerBorderStyle kStateBorderStyles[4][7] = {
    {cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11},
    {cbsFlat, cbsThick, cbsThick, cbs3D, cbs3D, cbsUltraFlat, cbsOffice11},
    {cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11},
    {cbsFlat, cbsThick, cbsThick, cbs3D, cbs3D, cbsUltraFlat, cbsOffice11},
};

constexpr int kTmtBorderColor = 3801;

// A chain of controllers can only be as long as there are controllers;
// this bound keeps a lookup finite should one be edited into a ring anyway.
constexpr int kMaxControllerChain = 256;

// The values a style hides when it is a state style of a container.
const TcxContainerStyleValues kHiddenExtendedValues{csvEdges, csvFont, csvHotTrack, csvShadow,
                                                    csvTransparentBorder};

// Matches the signature of the Stored callbacks below, which receive a plain TObject. The cast is
// unchecked, so it may only be used for properties of TcxContainerStyle and its descendants.
bool StyleValueStored(TObject* AStyle, TcxContainerStyleValue AValue) {
  return static_cast<TcxContainerStyle*>(AStyle)->IsValueStoredFor(AValue);
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxContainerViewInfo
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxContainerViewInfo, TObject, (ConstructPlain<TcxContainerViewInfo>))
END_CLASS

TcxContainerViewInfo::TcxContainerViewInfo() = default;

// Takes over ClientRect alone; the bounds, border and colour fields stay as they were. A source of
// another type, or null, changes nothing.
void TcxContainerViewInfo::Assign(TObject* Source) {
  if (auto* source = dynamic_cast<TcxContainerViewInfo*>(Source)) ClientRect = source->ClientRect;
}

TcxRegion* TcxContainerViewInfo::GetUpdateRegion(TcxContainerViewInfo*) { return Make<TcxRegion>(); }

void TcxContainerViewInfo::Offset(int DX, int DY) {
  for (TRect* r : {&BorderRect, &Bounds, &ClientRect}) *r = TRect(r->Left + DX, r->Top + DY, r->Right + DX, r->Bottom + DY);
}

void TcxContainerViewInfo::Paint(TcxCanvas* ACanvas) { PaintContent(ACanvas); }

// Two separate paths. With NativeStyle the theme gives the content rectangle and the ring between
// it and Bounds is filled as the border; otherwise the border is built outward from BorderRect by
// BorderWidth and RenderBorder draws it.
void TcxContainerViewInfo::PaintContent(TcxCanvas* ACanvas) {
  if (NativeStyle) {
    if (BorderStyle == cbsNone) {
      cxFillRectAroundHole(ACanvas, Bounds, TRect(), BackgroundColor());
      return;
    }
    // Stays equal to Bounds when there is no theme handle or the theme call fails. The background
    // then covers the whole of Bounds and the ring filled below has no width.
    TRect content = Bounds;
    if (HTHEME theme = dxAcquireThemeHandle(ThemedObjectType)) {
      TRect r;
      if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, ACanvas->Handle(), 1, NativeState, Bounds, r)))
        content = r;
    }
    cxFillRectAroundHole(ACanvas, content, TRect(), BackgroundColor());
    // The system frame colour is the starting value, so there is a colour to fill with even when
    // no theme handle can be acquired.
    COLORREF border = ColorToGDI(clWindowFrame);
    const bool composition = cxIsDwmCompositionOn();
    if (HTHEME frameTheme = dxAcquireThemeHandle(composition ? totListBox : totComboBox))
      dxUxGetThemeColor(frameTheme, composition ? 3 : 1, 1, kTmtBorderColor, border);
    cxFillRectAroundHole(ACanvas, Bounds, content, static_cast<TColor>(border));
    return;
  }
  // The shadow must hug the edges that are drawn, so a missing right or bottom edge is left out of
  // r until the shadow is painted, and added afterwards for the border. With BorderRect (2, 2, 98,
  // 18), BorderWidth 2 and no right edge, the shadow is painted for (0, 0, 98, 20) and the border
  // for (0, 0, 100, 20).
  TRect r = BorderRect;
  r.Left -= BorderWidth;
  r.Top -= BorderWidth;
  if (Edges.Contains(bRight)) r.Right += BorderWidth;
  if (Edges.Contains(bBottom)) r.Bottom += BorderWidth;
  if (Shadow) cxPaintDropShadow(ACanvas, r);
  if (!Edges.Contains(bRight)) r.Right += BorderWidth;
  if (!Edges.Contains(bBottom)) r.Bottom += BorderWidth;
  RenderBorder(ACanvas, r);
  // The inside is filled last and only within BorderRect, so it leaves the frame just drawn around
  // it alone.
  cxFillRectAroundHole(ACanvas, BorderRect, TRect(), BackgroundColor());
}

// A painter, cbsSingle and cbsThick lead to a plain frame in BorderColor. Of the remaining styles
// cbsFlat and cbs3D draw a two-pixel edge, the outer pixel by DrawEdge and the inner one by
// FrameRect; any other style draws nothing here.
void TcxContainerViewInfo::RenderBorder(TcxCanvas* ACanvas, const TRect& R) {
  const TcxContainerBorderStyle style = EffectiveBorderStyle();
  if (Painter || style == cbsSingle || style == cbsThick) {
    ACanvas->FrameRect(R, BorderColor, BorderWidth);
    return;
  }
  if (style != cbsFlat && style != cbs3D) return;
  ACanvas->DrawEdge(R, true, true, Edges);
  const TRect inner(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  if (style == cbsFlat) {
    ACanvas->FrameRect(inner, clBtnFace);
  } else {
    // The inner pixel is dark at the left and top and light at the right and bottom, which makes
    // the box look sunken. Intersecting with Edges keeps a side that is switched off from getting
    // its inner line.
    ACanvas->FrameRect(inner, cl3DDkShadow, 1, Edges * TcxBorders{bLeft, bTop});
    ACanvas->FrameRect(inner, cl3DLight, 1, Edges * TcxBorders{bRight, bBottom});
  }
}

// ---------------------------------------------------------------------------
// TcxContainerStyle
// ---------------------------------------------------------------------------

TcxStyleValueNames::TcxStyleValueNames(const Char* ATypeName, std::initializer_list<const Char*> ANames) {
  FElementType.Kind = tkEnumeration;
  FElementType.Name = ATypeName;
  for (const Char* name : ANames) FElementType.Names.emplace_back(name);
  FElementType.MaxValue = Count() - 1;
}

// Extends a base list for a descendant's values: the base names come first, so they keep their
// numbers and the added ones follow. With ten base names and two added, the new values are 10 and
// 11. MaxValue has to be set again, because the delegated constructor computed it for an empty
// list.
TcxStyleValueNames::TcxStyleValueNames(const TcxStyleValueNames& ABase, const Char* ATypeName,
                                       std::initializer_list<const Char*> AAdded)
    : TcxStyleValueNames(ATypeName, {}) {
  FElementType.Names = ABase.FElementType.Names;
  for (const Char* name : AAdded) FElementType.Names.emplace_back(name);
  FElementType.MaxValue = Count() - 1;
}

// A value outside the list clears AName as well as returning false, so a caller that ignores the
// result does not go on with a stale name.
bool TcxStyleValueNames::Name(TcxContainerStyleValue AValue, String& AName) const {
  if (AValue < 0 || AValue >= Count()) {
    AName.clear();
    return false;
  }
  AName = FElementType.Names[static_cast<size_t>(AValue)];
  return true;
}

// The position of a name is the number of its value, as Name indexes the list directly. The order
// must therefore follow the csv constants; a name put in the middle would shift all the later
// ones.
const TcxStyleValueNames& cxContainerStyleValueNames() {
  // Kept for the process, as the class tables that point at it.
  static const TcxStyleValueNames* names = new TcxStyleValueNames(
      L"TcxContainerStyleValue", {L"BorderColor", L"BorderStyle", L"Color", L"Edges", L"Font", L"HotTrack", L"Shadow",
                                  L"TextColor", L"TextStyle", L"TransparentBorder"});
  return *names;
}

BEGIN_CLASS(TcxContainerStyle, TcxInterfacedPersistent, nullptr)
  using S = TcxContainerStyle;
  b.template Constructor<TPersistent*, TcxContainerStateItem, TcxContainerStyle*, bool>();
  // The set of the values by their names (value n is bit n).
  cxPublishStyleAssignedValues(b, cxContainerStyleValueNames());
  // This and the similar Stored callbacks below write a value only when this very style assigns
  // it. An inherited value stays out of the stream, so after loading it still follows the
  // controller.
  b.Prop(L"BorderColor", &S::BorderColor, &S::SetBorderColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return StyleValueStored(o, csvBorderColor);
  };
  b.Prop(L"BorderStyle", &S::BorderStyle, &S::SetBorderStyle).Stored = [](TObject* o) {
    return StyleValueStored(o, csvBorderStyle);
  };
  b.Prop(L"Color", &S::Color, &S::SetColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return StyleValueStored(o, csvColor);
  };
  b.Prop(L"Edges", &S::Edges, &S::SetEdges).Stored = [](TObject* o) { return StyleValueStored(o, csvEdges); };
  b.Prop(L"Font", &S::Font, &S::SetFont).Stored = [](TObject* o) { return StyleValueStored(o, csvFont); };
  b.Prop(L"HotTrack", &S::HotTrack, &S::SetHotTrack).Stored = [](TObject* o) {
    return StyleValueStored(o, csvHotTrack);
  };
  // A state style's look and feel is its normal style's: stored with the
  // normal style alone (unless a container publishes it for its state styles),
  // or the copies read after the normal one would undo an edit of it.
  b.Prop(L"LookAndFeel", &S::LookAndFeel, &S::SetLookAndFeel).Stored = [](TObject* o) {
    auto* style = static_cast<TcxContainerStyle*>(o);
    if (style->IsBaseStyle()) return true;
    TcxContainer* container = style->Container();
    return container && container->IsStylePropertyPublished(L"LookAndFeel", true);
  };
  // StyleController returns null while the default controller is in use, so nothing is written for
  // it and a loaded style picks up whichever default is installed then.
  b.Prop(L"StyleController", &S::StyleController, &S::SetStyleController).Stored = [](TObject* o) {
    auto* style = static_cast<TcxContainerStyle*>(o);
    return style->IsBaseStyle() && style->StyleController() != nullptr;
  };
  b.Prop(L"Shadow", &S::Shadow, &S::SetShadow).Stored = [](TObject* o) { return StyleValueStored(o, csvShadow); };
  b.Prop(L"TextColor", &S::TextColor, &S::SetTextColor, ColorTypeInfo()).Stored = [](TObject* o) {
    return StyleValueStored(o, csvTextColor);
  };
  b.Prop(L"TextStyle", &S::TextStyle, &S::SetTextStyle).Stored = [](TObject* o) {
    return StyleValueStored(o, csvTextStyle);
  };
  b.Prop(L"TransparentBorder", &S::TransparentBorder, &S::SetTransparentBorder).Stored = [](TObject* o) {
    return StyleValueStored(o, csvTransparentBorder);
  };
END_CLASS

TcxContainerStyle::TcxContainerStyle(TPersistent* AOwner, TcxContainerStateItem AState,
                                     TcxContainerStyle* AParentStyle, bool ADirectAccessMode)
    : TcxInterfacedPersistent(AOwner), FDirectAccessMode(ADirectAccessMode), FState(AState) {
  // A parent passed for the normal state is dropped, since the normal style is the one the others
  // reach through BaseStyle.
  if (AState != csNormal) FParentStyle = AParentStyle;
  if (FDirectAccessMode) FAssignedValues = TcxContainerStyleValues{csvColor, csvFont, csvTextColor, csvTextStyle};
  // Only a normal style outside direct access owns its font. In direct access mode StyleData.Font
  // is whatever pointer SetFont was given, which is why the destructor tests the same two
  // conditions before freeing it.
  if (IsBaseStyle() && !FDirectAccessMode) {
    StyleData.Font = Make<TFont>();
    StyleData.Font->OnChange = TNotifyEvent::Bind<&TcxContainerStyle::HandleFontChange>(this);
  }
  FVisibleFont = Make<TFont>();
  if (IsBaseStyle()) {
    FLookAndFeel = Make<TcxLookAndFeel>(this);
    FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent::Bind<&TcxContainerStyle::LookAndFeelChanged>(this);
  }
}

void TcxContainerStyle::AfterConstruction() {
  TcxInterfacedPersistent::AfterConstruction();
  // Each normal style starts out as a listener of the default controller. The styles of the
  // default controller itself are turned away in SetStyleController, so it does not come to listen
  // to itself.
  if (IsBaseStyle()) SetStyleController(GetDefaultController());
}

void TcxContainerStyle::BeforeDestruction() {
  FIsDestroying = true;
  TcxInterfacedPersistent::BeforeDestruction();
}

TcxContainerStyle::~TcxContainerStyle() {
  FIsDestroying = true;
  // Unregistering comes first because it detaches the master from this style's look and feel,
  // which must still exist then. OnChanged of the look and feel is cleared before it is freed so
  // that it cannot call back into a style half taken apart.
  if (IsBaseStyle() && FStyleController) FStyleController->UnregisterStyleListener(this);
  FStyleController = nullptr;
  if (FLookAndFeel) FLookAndFeel->OnChanged = nullptr;
  FreeAndNil(FLookAndFeel);
  FreeAndNil(FVisibleFont);
  if (IsBaseStyle() && !FDirectAccessMode) FreeAndNil(StyleData.Font);
}

void TcxContainerStyle::LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) { MarkModified(); }

void TcxContainerStyle::EndUpdate() {
  // Calls nest: CheckChanges reports nothing until the outermost EndUpdate brings the count to 0,
  // so several changes within one update give one OnChanged. The test keeps a surplus call from
  // driving the count below 0, which would silence the style for good.
  if (FUpdateCount > 0) --FUpdateCount;
  CheckChanges();
}

void TcxContainerStyle::MarkModified() {
  FModified = true;
  CheckChanges();
}

void TcxContainerStyle::CheckChanges() {
  if (!FModified || FUpdateCount != 0) return;
  // Cleared before the handler runs, so a change made inside the handler is reported in its turn.
  // The handler may free this style, so nothing may be touched after the call.
  FModified = false;
  if (!FIsDestroying && !FDirectAccessMode && OnChanged) OnChanged(this);
}

TcxContainer* TcxContainerStyle::Container() { return dynamic_cast<TcxContainer*>(Owner()); }

// Finds the style that supplies a value: this one, else the same-state style of the controller,
// then of that controller's controller. A hot-track style without csvColor goes on to the
// controller's hot-track style, not to its own normal style; that one is consulted only in the
// fallbacks, after this returns null.
TcxContainerStyle* TcxContainerStyle::FindAssignedStyle(TcxContainerStyleValue AValue) {
  TcxContainerStyle* style = this;
  for (int depth = 0; style && depth < kMaxControllerChain; ++depth) {
    if (style->FAssignedValues.Contains(AValue)) return style;
    TcxStyleController* controller = style->BaseStyle()->FStyleController;
    if (!controller) return nullptr;
    style = controller->StyleOf(FState);
  }
  return nullptr;
}

void TcxContainerStyle::SetValueAssigned(TcxContainerStyleValue AValue) { FAssignedValues.Include(AValue); }

// ---- getters

TcxContainerStyleValues TcxContainerStyle::AssignedValues() {
  // A direct access style counts as having every value assigned, so Assign from it pins the full
  // set on the target rather than the four values set in the constructor.
  if (!FDirectAccessMode) return FAssignedValues;
  TcxContainerStyleValues all;
  for (int i = 0; i < GetStyleValueCount(); ++i) all.Include(i);
  return all;
}

TColor TcxContainerStyle::BorderColor() {
  if (FDirectAccessMode) return clDefault;
  TcxContainerStyle* s = FindAssignedStyle(csvBorderColor);
  return s ? s->FBorderColor : FallbackBorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::BorderStyle() {
  if (FDirectAccessMode) return FAssignedValues.Contains(csvBorderStyle) ? FBorderStyle : FallbackBorderStyle();
  TcxContainerStyle* s = FindAssignedStyle(csvBorderStyle);
  return s ? s->FBorderStyle : FallbackBorderStyle();
}

TColor TcxContainerStyle::Color() {
  if (FDirectAccessMode) return StyleData.Color;
  // While ParentColor is on, the parent's colour wins here even over a colour assigned to the
  // style; ResolveColor below asks in the opposite order.
  if (IsBaseStyle()) {
    TcxContainer* container = Container();
    if (container && container->ParentColor() && container->Parent()) return container->Parent()->Color();
  }
  TcxContainerStyle* s = FindAssignedStyle(csvColor);
  return s ? s->StyleData.Color : FallbackColor();
}

// Unlike Color, an assigned colour, own or from a controller, goes before the parent's, and an
// in-place container does not take the parent's colour at all.
TColor TcxContainerStyle::ResolveColor() {
  if (TcxContainerStyle* s = FindAssignedStyle(csvColor)) return s->StyleData.Color;
  if (IsBaseStyle()) {
    TcxContainer* container = Container();
    if (container && !container->IsInplace() && container->ParentColor() && container->Parent())
      return container->Parent()->Color();
  }
  return FallbackColor();
}

TcxBorders TcxContainerStyle::Edges() {
  if (FDirectAccessMode) return TcxBorders();
  // Edges, HotTrack, Shadow and TransparentBorder exist once per set of styles: the getters of a
  // state style ask the base style and the setters write there, so they cannot differ between
  // states.
  if (!IsBaseStyle()) return BaseStyle()->Edges();
  TcxContainerStyle* s = FindAssignedStyle(csvEdges);
  return s ? s->FEdges : FallbackEdges();
}

// No lookup through the controllers is needed here, because UpdateFont copies an inherited font
// into the base style's own font object. The state styles share that object.
TFont* TcxContainerStyle::Font() { return BaseStyle()->StyleData.Font; }

bool TcxContainerStyle::HotTrack() {
  if (FDirectAccessMode) return FAssignedValues.Contains(csvHotTrack) ? FHotTrack : FallbackHotTrack();
  if (!IsBaseStyle()) return BaseStyle()->HotTrack();
  TcxContainerStyle* s = FindAssignedStyle(csvHotTrack);
  return s ? s->FHotTrack : FallbackHotTrack();
}

bool TcxContainerStyle::Shadow() {
  if (FDirectAccessMode) return false;
  if (!IsBaseStyle()) return BaseStyle()->Shadow();
  TcxContainerStyle* s = FindAssignedStyle(csvShadow);
  return s ? s->FShadow : FallbackShadow();
}

TColor TcxContainerStyle::TextColor() {
  if (FDirectAccessMode) return StyleData.FontColor;
  TcxContainerStyle* s = FindAssignedStyle(csvTextColor);
  return s ? s->StyleData.FontColor : FallbackTextColor();
}

TFontStyles TcxContainerStyle::TextStyle() {
  if (FDirectAccessMode) return StyleData.Font ? StyleData.Font->Style() : TFontStyles();
  TcxContainerStyle* s = FindAssignedStyle(csvTextStyle);
  return s ? s->FTextStyle : FallbackTextStyle();
}

bool TcxContainerStyle::TransparentBorder() {
  if (FDirectAccessMode) return true;
  if (!IsBaseStyle()) return BaseStyle()->TransparentBorder();
  TcxContainerStyle* s = FindAssignedStyle(csvTransparentBorder);
  return s ? s->FTransparentBorder : FallbackTransparentBorder();
}

TcxLookAndFeel* TcxContainerStyle::LookAndFeel() { return BaseStyle()->FLookAndFeel; }

void TcxContainerStyle::SetLookAndFeel(TcxLookAndFeel* AValue) { BaseStyle()->FLookAndFeel->Assign(AValue); }

// Reports the default controller as null, and SetStyleController turns null back into the default.
// Assign relies on this pair: a source on the default controller leaves the target on it too.
// ActiveStyleController gives the controller really in use.
TcxStyleController* TcxContainerStyle::StyleController() {
  if (!IsBaseStyle()) return BaseStyle()->StyleController();
  return FStyleController == GetDefaultController() ? nullptr : FStyleController;
}

TcxStyleController* TcxContainerStyle::ActiveStyleController() { return BaseStyle()->FStyleController; }

TcxStyleController* TcxContainerStyle::GetDefaultController() { return cxGetDefaultContainerStyleController(); }

// ---- fallbacks

TColor TcxContainerStyle::FallbackBorderColor() {
  if (IsBaseStyle()) return clWindowFrame;
  // The fallback of a state style is the resolved value of the normal style, reached only after
  // the controllers were searched for this state. So a controller's disabled colour beats a colour
  // assigned to the container's own normal style.
  return FState == csDisabled ? clBtnShadow : BaseStyle()->BorderColor();
}

TcxContainerBorderStyle TcxContainerStyle::FallbackBorderStyle() {
  if (IsBaseStyle()) {
    switch (LookAndFeel()->Kind()) {
      case lfFlat: return cbsFlat;
      case lfStandard: return cbs3D;
      case lfUltraFlat: return cbsUltraFlat;
      case lfOffice11: return cbsOffice11;
    }
    return cbsFlat;
  }
  // Active and hot-track styles use their own row only while the base style has HotTrack on; the
  // disabled style uses its own row regardless. With a base style of cbsFlat the hot-track state
  // gives cbs3D, and with HotTrack off it stays cbsFlat.
  const TcxContainerStateItem row = BaseStyle()->HotTrack() || FState == csDisabled ? FState : csNormal;
  return kStateBorderStyles[row][BaseStyle()->BorderStyle()];
}

TColor TcxContainerStyle::FallbackColor() {
  TcxContainer* container = Container();
  // Containers that prefer the parent's colour look like part of the form and get the face colour;
  // others get the window colour. For these the disabled state switches to the face colour, while
  // the other states follow the normal style.
  if (IsBaseStyle()) return !container || container->PrefersParentColor() ? clBtnFace : clWindow;
  if (FState == csDisabled && container && !container->PrefersParentColor()) return clBtnFace;
  return BaseStyle()->Color();
}

TcxBorders TcxContainerStyle::FallbackEdges() { return cxBordersAll; }
bool TcxContainerStyle::FallbackHotTrack() { return true; }
bool TcxContainerStyle::FallbackShadow() { return false; }
bool TcxContainerStyle::FallbackTransparentBorder() { return true; }

TColor TcxContainerStyle::FallbackTextColor() {
  // Font can be null for a direct access style that was not given one, hence the test and the
  // system colour.
  if (IsBaseStyle()) return Font() ? Font()->Color() : clWindowText;
  return FState == csDisabled ? clBtnShadow : BaseStyle()->TextColor();
}

TFontStyles TcxContainerStyle::FallbackTextStyle() {
  if (IsBaseStyle()) return Font() ? Font()->Style() : TFontStyles();
  return BaseStyle()->TextStyle();
}

// ---- setters

template <class T>
void TcxContainerStyle::SetOwnValue(T& AField, const T& AValue, TcxContainerStyleValue AKey) {
  // Equality alone is not enough to return: setting a value the field already holds still marks it
  // as assigned. If FShadow is false but unassigned, SetShadow(false) records csvShadow, and a
  // controller with Shadow on no longer shows through.
  if (FAssignedValues.Contains(AKey) && AField == AValue) return;
  AField = AValue;
  SetValueAssigned(AKey);
  MarkModified();
}

void TcxContainerStyle::SetBorderColor(TColor AValue) { SetOwnValue(FBorderColor, AValue, csvBorderColor); }

void TcxContainerStyle::SetBorderStyle(TcxContainerBorderStyle AValue) {
  SetOwnValue(FBorderStyle, AValue, csvBorderStyle);
}

void TcxContainerStyle::SetColor(TColor AValue) { SetOwnValue(StyleData.Color, AValue, csvColor); }

// A state style keeps these in its base style.
void TcxContainerStyle::SetEdges(TcxBorders AValue) {
  TcxContainerStyle* base = BaseStyle();
  base->SetOwnValue(base->FEdges, AValue, csvEdges);
}

void TcxContainerStyle::SetHotTrack(bool AValue) {
  TcxContainerStyle* base = BaseStyle();
  base->SetOwnValue(base->FHotTrack, AValue, csvHotTrack);
}

void TcxContainerStyle::SetShadow(bool AValue) {
  TcxContainerStyle* base = BaseStyle();
  base->SetOwnValue(base->FShadow, AValue, csvShadow);
}

void TcxContainerStyle::SetTransparentBorder(bool AValue) {
  TcxContainerStyle* base = BaseStyle();
  base->SetOwnValue(base->FTransparentBorder, AValue, csvTransparentBorder);
}

void TcxContainerStyle::SetTextColor(TColor AValue) {
  if (FAssignedValues.Contains(csvTextColor) && TextColor() == AValue) return;
  StyleData.FontColor = AValue;
  SetValueAssigned(csvTextColor);
  MarkModified();
}

void TcxContainerStyle::SetTextStyle(TFontStyles AValue) {
  if (FAssignedValues.Contains(csvTextStyle) && TextStyle() == AValue) return;
  FTextStyle = AValue;
  SetValueAssigned(csvTextStyle);
  MarkModified();
}

void TcxContainerStyle::SetFont(TFont* AValue) {
  // Keeps the caller's pointer without copying or reporting a change, so that font has to outlive
  // its use by this style.
  if (FDirectAccessMode) {
    StyleData.Font = AValue;
    return;
  }
  TcxContainerStyle* base = BaseStyle();
  // The font's change is reported at once, to handlers that may free the style.
  TAliveScope alive{base};
  if (base->StyleData.Font && AValue) base->StyleData.Font->Assign(AValue);
  if (!alive) return;
  // Needed even though HandleFontChange also records csvFont: assigning a font that causes no
  // change notification must still count as an assignment.
  base->SetValueAssigned(csvFont);
  base->MarkModified();
}

void TcxContainerStyle::SetAssignedValues(TcxContainerStyleValues AValue) {
  if (FAssignedValues == AValue) return;
  FAssignedValues = AValue;
  BeginUpdate();
  try {
    // Taking csvFont out of the set must bring the inherited font back. The surrounding update
    // merges the font's change and MarkModified into one report.
    if (IsBaseStyle()) UpdateFont();
    MarkModified();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxContainerStyle::SetStyleController(TcxStyleController* AValue) {
  if (!IsBaseStyle()) return BaseStyle()->SetStyleController(AValue);
  TcxStyleController* defaultController = GetDefaultController();
  // The default controller ends every lookup chain, so its own styles are refused a controller.
  if (defaultController && Owner() == defaultController) return;
  // A controller that is going away tells only the styles it has now: one handed it meanwhile
  // (by a handler it runs) would keep it once freed.
  if (AValue && AValue->IsDestruction()) AValue = nullptr;
  // Null means the default controller, unless that one is being destroyed; then the style is left
  // without a controller.
  if (!AValue && !(defaultController && defaultController->IsDestruction())) AValue = defaultController;
  // A controller whose own style uses this style, however indirectly, would
  // make the lookup run in a ring.
  TcxStyleController* c = AValue;
  // Follows the chain upward from the new controller. If controller A's style already uses
  // controller C, giving A to C's style starts at A, steps to C, finds this style there and leaves
  // everything unchanged. The default controller ends the walk because its style has no
  // controller.
  for (int depth = 0; c && depth < kMaxControllerChain; ++depth) {
    if (c->Style() == this) return;
    if (c == defaultController) break;
    c = c->Style()->FStyleController;
  }
  if (AValue == FStyleController) return;
  // The look and feel takes the new controller's as its master, a change its listeners hear
  // at once: the style reports the whole switch once, at its end, and a listener that frees
  // the style ends it.
  TAliveScope alive{this};
  BeginUpdate();
  TFinally endUpdate{[&] {
    if (alive) EndUpdate();
  }};
  // The old controller goes first, as its unregistering resets the master look and feel that
  // registering then sets; in the other order the new master would be lost. FStyleController is
  // set before registering, so a listener that asks for values during the switch is answered from
  // the new controller.
  if (FStyleController) FStyleController->UnregisterStyleListener(this);
  if (!alive) return;
  FStyleController = AValue;
  if (FStyleController) FStyleController->RegisterStyleListener(this);
  if (!alive) return;
  HandleControllerChange();
}

// One report for the font update and the change itself.
void TcxContainerStyle::HandleControllerChange() {
  BeginUpdate();
  try {
    UpdateFont();
    MarkModified();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxContainerStyle::HandleControllerFreed(TcxStyleController* AController) {
  TAliveScope alive{this};
  // Null selects the default controller, so the style falls back to it instead of losing its
  // inherited values.
  if (ActiveStyleController() == AController) SetStyleController(nullptr);
  if (!alive) return;
  // A controller that is going away and still the default (the editor core
  // clears the default first) must not stay behind.
  if (ActiveStyleController() == AController) {
    AController->UnregisterStyleListener(this);
    FStyleController = nullptr;
    HandleControllerChange();
  }
}

void TcxContainerStyle::HandleFontChange(TObject*) {
  // A change made through the font object, such as setting its size, makes the font the style's
  // own. UpdateFont raises the lock while it copies an inherited font, which must not count as
  // assigned or the style would stop following its controller.
  if (FFontAssignedValueLockCount == 0) SetValueAssigned(csvFont);
  MarkModified();
}

void TcxContainerStyle::UpdateFont() {
  // An assigned font is left alone, as are styles without a font object of their own. Past this
  // line the style lacks csvFont, so the lookup below can only end at a controller's style.
  if (FDirectAccessMode || !IsBaseStyle() || !StyleData.Font || FAssignedValues.Contains(csvFont)) return;
  ++FFontAssignedValueLockCount;
  // The font's change reaches OnChanged, whose handler may free the style.
  TAliveScope alive{this};
  TFinally unlock{[&] {
    if (alive) --FFontAssignedValueLockCount;
  }};
  if (TcxContainerStyle* s = FindAssignedStyle(csvFont)) {
    if (s->Font()) StyleData.Font->Assign(s->Font());
  } else {
    TcxContainer* container = Container();
    // With ParentFont on, the font stays as it is, since it comes from the container's parent.
    // Otherwise the style returns to a default font.
    if (!container || !container->ParentFont()) {
      TObjectPtr<TFont> fresh(Make<TFont>());
      StyleData.Font->Assign(fresh.get());
    }
  }
}

void TcxContainerStyle::ParentFontChanged() { UpdateFont(); }

// ---- the rest of the interface

TFont* TcxContainerStyle::GetVisibleFont() {
  // Combines the shared font with the text colour and style of this state. The result is one
  // object owned by the style and overwritten on each call, so callers must not free it or expect
  // an earlier result to last.
  if (TFont* font = Font()) FVisibleFont->Assign(font);
  FVisibleFont->SetColor(TextColor());
  FVisibleFont->SetStyle(TextStyle());
  return FVisibleFont;
}

bool TcxContainerStyle::HasBorder() { return IsBaseStyle() ? true : FParentStyle->HasBorder(); }

// The name is compared without regard to case. AStyleValue is written only on success, so a caller
// keeps its initial value when the result is false.
bool TcxContainerStyle::GetStyleValue(const String& APropertyName, TcxContainerStyleValue& AStyleValue) {
  String name;
  for (int i = 0; i < GetStyleValueCount(); ++i)
    if (GetStyleValueName(i, name) && SameText(name, APropertyName)) {
      AStyleValue = i;
      return true;
    }
  return false;
}

bool TcxContainerStyle::GetStyleValueName(TcxContainerStyleValue AStyleValue, String& AName) {
  return cxContainerStyleValueNames().Name(AStyleValue, AName);
}

TcxContainerStyleValues TcxContainerStyle::HiddenExtendedStyleValues() { return kHiddenExtendedValues; }

bool TcxContainerStyle::IsExtendedStylePropertyPublished(const String& APropertyName) {
  if (SameText(APropertyName, L"LookAndFeel") || SameText(APropertyName, L"StyleController")) return false;
  TcxContainerStyleValue value = 0;
  // A property name that is no style value cannot be in the hidden set, so it counts as published.
  if (!GetStyleValue(APropertyName, value)) return true;
  return value >= 32 || !HiddenExtendedStyleValues().Contains(value);
}

bool TcxContainerStyle::IsValueAssigned(TcxContainerStyleValue AValue) {
  // Counts values inherited from controllers too, whereas IsValueStoredFor below looks at this
  // style alone.
  return AValue >= csvBorderColor && AValue <= csvTextStyle && FindAssignedStyle(AValue) != nullptr;
}

bool TcxContainerStyle::IsValueStoredFor(TcxContainerStyleValue AValue) {
  if (!FAssignedValues.Contains(AValue)) return false;
  TcxContainer* container = Container();
  String name;
  GetStyleValueName(AValue, name);
  return !container || container->IsStylePropertyPublished(name, !IsBaseStyle());
}

void TcxContainerStyle::DefineProperties(TFiler* Filer) {
  TcxInterfacedPersistent::DefineProperties(Filer);
  Filer->DefineProperty(
      L"IsFontAssigned", [this](TReader* reader) {
        // The value read is discarded, because the entry is written only for an assigned font and
        // its presence says enough. It marks the font as assigned even when reading the font's
        // properties changes nothing.
        reader->ReadBoolean();
        SetValueAssigned(csvFont);
      },
      [](TWriter* writer) { writer->WriteBoolean(true); }, IsValueStoredFor(csvFont));
}

void TcxContainerStyle::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TcxContainerStyle*>(Source);
  if (!source) {
    TcxInterfacedPersistent::Assign(Source);
    return;
  }
  BeginUpdate();
  try {
    if (IsBaseStyle()) {
      // Goes before the values are copied, because the switch may run UpdateFont, which would
      // otherwise overwrite the font copied below.
      SetStyleController(source->StyleController());
      FLookAndFeel->Assign(source->LookAndFeel());
    }
    // The raw fields are copied whether assigned or not; the set copied at the end decides which
    // of them count.
    FBorderColor = source->FBorderColor;
    FBorderStyle = source->FBorderStyle;
    FEdges = source->FEdges;
    FHotTrack = source->FHotTrack;
    FShadow = source->FShadow;
    FTransparentBorder = source->FTransparentBorder;
    StyleData.Color = source->StyleData.Color;
    if (FDirectAccessMode) {
      // The font is shared, not copied, as SetFont does in this mode. The source's font must
      // therefore stay alive as long as this style uses it.
      StyleData.Font = source->Font();
      StyleData.FontColor = source->TextColor();
    } else {
      if (IsBaseStyle() && StyleData.Font && source->Font()) {
        StyleData.Font->Assign(source->Font());
        // A direct access source keeps its text colour apart from the font, so it is merged into
        // the copy here.
        if (source->DirectAccessMode()) StyleData.Font->SetColor(source->TextColor());
      }
      StyleData.FontColor = source->TextColor();
      FTextStyle = source->TextStyle();
    }
    // Must follow the font assignment: that runs HandleFontChange, which would add csvFont even
    // when the source merely inherits its font.
    FAssignedValues = source->AssignedValues();
    MarkModified();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TcxContainerStyle::RestoreDefaults() {
  BeginUpdate();
  try {
    SetAssignedValues(TcxContainerStyleValues());
    if (IsBaseStyle()) {
      FLookAndFeel->Reset();
      TcxContainer* container = Container();
      if (container) {
        container->SetParentColor(false);
        container->SetParentFont(true);
      } else if (!FDirectAccessMode && StyleData.Font) {
        // The lock keeps the fresh font from being recorded as assigned, which would undo the
        // clearing above.
        ++FFontAssignedValueLockCount;
        TObjectPtr<TFont> fresh(Make<TFont>());
        StyleData.Font->Assign(fresh.get());
        --FFontAssignedValueLockCount;
      }
      if (container && container->PrefersParentColor()) {
        TcxStyleController* controller = ActiveStyleController();
        // A container that prefers its parent's colour returns to it only when no controller
        // supplies a colour, since ParentColor would hide the controller's colour in Color.
        container->SetParentColor(!(controller && controller->Style()->IsValueAssigned(csvColor)));
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------
// TcxContainerStyles
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxContainerStyles, TObject, nullptr)
  b.template Constructor<TPersistent*, TcxContainerStyleClass>();
END_CLASS

TcxContainerStyles::TcxContainerStyles(TPersistent* AOwner, TcxContainerStyleClass AStyleClass) {
  // The normal style has to come first, because the other three receive it as their parent.
  for (TcxContainerStateItem state : {csNormal, csActive, csDisabled, csHotTrack})
    FStyles[state] = AStyleClass.Create(AOwner, state, state == csNormal ? nullptr : FStyles[csNormal], false);
}

TcxContainerStyles::~TcxContainerStyles() {
  // Runs in reverse so that the normal style goes last: the state styles reach their font, look
  // and feel and controller through it.
  for (int state = csHotTrack; state >= csNormal; --state) FreeAndNil(FStyles[state]);
}

void TcxContainerStyles::RestoreDefaults() {
  // Each style reports its change, and the handler may free the set's owner and the set.
  TObjectWatch alive(this);
  for (TcxContainerStyle* style : FStyles) {
    style->RestoreDefaults();
    if (!alive) return;
  }
}

void TcxContainerStyles::SetOnChanged(const TNotifyEvent& AValue) {
  for (TcxContainerStyle* style : FStyles) style->OnChanged = AValue;
}

// ---------------------------------------------------------------------------
// TcxStyleController
// ---------------------------------------------------------------------------

BEGIN_CLASS(TcxStyleController, TComponent, (ConstructWith<TcxStyleController, TComponent>))
END_CLASS

TcxStyleController::TcxStyleController(TComponent* AOwner) : TComponent(AOwner) { FListeners = Make<TList>(); }

void TcxStyleController::AfterConstruction() {
  TComponent::AfterConstruction();
  FStyles = StylesObjectClass().Create(this, StyleObjectClass());
  // Attached after the styles are complete, so changes made while they are being set up do not
  // reach StyleChanged.
  FStyles->SetOnChanged(TNotifyEvent::Bind<&TcxStyleController::StyleChanged>(this));
}

void TcxStyleController::BeforeDestruction() {
  // Set before any listener is told, because SetStyleController refuses a controller with this
  // flag and a handler thus cannot attach a style to it again.
  FIsDestruction = true;
  TComponent::BeforeDestruction();
  // Each listener drops this controller (and removes itself from the list).
  for (int i = FListeners->Count() - 1; i >= 0; --i) {
    // One notification may remove several listeners. With three in the list, if the call for index
    // 2 takes out two of them, index 1 is past the end and is skipped, and index 0 is still
    // served.
    if (i >= FListeners->Count()) continue;
    static_cast<TcxContainerStyle*>(FListeners->Get(i))->HandleControllerFreed(this);
  }
}

TcxStyleController::~TcxStyleController() {
  FIsDestruction = true;
  // Cuts the styles off from StyleChanged before they are freed, so nothing they do on the way out
  // is passed to listeners. FStyles is null if AfterConstruction did not get to create it.
  if (FStyles) FStyles->SetOnChanged(nullptr);
  FreeAndNil(FStyles);
  FreeAndNil(FListeners);
}

TcxContainerStyleClass TcxStyleController::StyleObjectClass() {
  return TcxContainerStyleClass::Of<TcxContainerStyle>();
}

TcxContainerStylesClass TcxStyleController::StylesObjectClass() {
  return TcxContainerStylesClass::Of<TcxContainerStyles>();
}

int TcxStyleController::ListenerCount() const { return FListeners->Count(); }

TcxContainerStyle* TcxStyleController::Listener(int AIndex) const {
  return static_cast<TcxContainerStyle*>(FListeners->Get(AIndex));
}

void TcxStyleController::RestoreStyles() { FStyles->RestoreDefaults(); }

void TcxStyleController::Loaded() {
  TComponent::Loaded();
  // Listeners that attached during loading may have read values before the streamed ones arrived,
  // so they are told again once loading is complete.
  StyleChanged(this);
}

void TcxStyleController::RegisterStyleListener(TcxContainerStyle* AStyle) {
  // A style is listed once however often it registers, so a single change is not reported to it
  // twice.
  if (!AStyle || FListeners->IndexOf(AStyle) >= 0) return;
  FListeners->Add(AStyle);
  AStyle->LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
}

void TcxStyleController::UnregisterStyleListener(TcxContainerStyle* AStyle) {
  const int index = FListeners->IndexOf(AStyle);
  if (index < 0) return;
  FListeners->Delete(index);
  if (TcxLookAndFeel* lookAndFeel = AStyle->LookAndFeel()) lookAndFeel->SetMasterLookAndFeel(nullptr);
}

void TcxStyleController::StyleChanged(TObject*) {
  // The handler, and each listener's container after it, may free the
  // controller.
  TAliveScope alive{this};
  if (OnStyleChanged) OnStyleChanged(this);
  if (!alive || FIsDestruction) return;
  // Each listener present when the change started hears of it once: a container whose
  // handler frees its own style (or another) takes it out of the list, which must not make
  // the next one miss the change; one that leaves meanwhile is skipped.
  const int count = FListeners->Count();
  std::vector<void*> listeners;
  listeners.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) listeners.push_back(FListeners->Get(i));
  for (void* listener : listeners) {
    // The stored pointer is only compared until it is found in the list again; a style freed
    // meanwhile has unregistered in its destructor and is never dereferenced.
    if (FListeners->IndexOf(listener) < 0) continue;
    // A listener may be the normal style of another controller. Its OnChanged is that controller's
    // StyleChanged, so the change travels down the whole chain of controllers.
    static_cast<TcxContainerStyle*>(listener)->HandleControllerChange();
    if (!alive) return;
  }
}

void TcxStyleController::ScaleFont(int M, int D) {
  TcxStyleController* controller = this;
  for (int depth = 0; controller && depth < kMaxControllerChain; ++depth) {
    TcxContainerStyle* style = controller->Style();
    if (style->FAssignedValues.Contains(csvFont)) {
      // The font scaled belongs to the nearest controller up the chain that assigns one, and
      // several controllers may lead to the same one. The flag makes the scaling happen once: size
      // 8 with M 120 and D 96 becomes 10, and a second call leaves it at 10.
      if (!controller->FIsFontScaled) {
        controller->FIsFontScaled = true;
        style->Font()->SetSize(MulDiv(style->Font()->Size(), M, D));
      }
      return;
    }
    controller = style->FStyleController;
  }
}
