/*
 * Turns an editor's properties, style, mouse position and shift state into a view info: border,
 * colours, button rectangles and states, client area. Calculate settles the container state first,
 * since that picks the style, then the border and colours, then the buttons, and last the client
 * rectangle, which depends on where the buttons ended up. The size queries run the same
 * calculation on an unbounded rectangle and read the frame and button widths back from it. View
 * infos are also compared with their predecessors to invalidate just what changed. Host handlers
 * run in the middle of the calculation and may abandon it, so the code tests FAbandoned after the
 * steps that can call them.
 */
#include "editors/core/cxEditViewData.h"

#include "editors/core/cxEdit.h"
#include "editors/core/cxEditPaintUtils.h"
#include "foundation/dxCore.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"

#include "foundation/cxGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace {

// E holds four margins, not a rectangle: (0, 0, 100, 20) with margins (1, 1, 4, 4) gives (1, 1,
// 96, 16). Margins wider than R give an inverted result; nothing is clamped here.
TRect EditViewDataDeflate(const TRect& R, const TRect& E) {
  return TRect(R.Left + E.Left, R.Top + E.Top, R.Right - E.Right, R.Bottom - E.Bottom);
}

// The right and bottom edges are outside, so a point on the edge shared by two neighbouring
// buttons belongs to one of them: with buttons at 60 to 80 and 80 to 100, X = 80 hits the second.
bool EditViewDataContains(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

int EditViewDataBorderWidth(TcxEditBorderStyle AStyle) { return cxGetContainerBorderWidth(AStyle); }

}  // namespace

// Used for btsDefault when the border decides the look. The thick and 3D borders, and any other
// value, fall to bts3D.
TcxEditButtonStyle cxDefaultButtonStyleByBorder(TcxEditBorderStyle ABorderStyle) {
  switch (ABorderStyle) {
    case ebsNone: return btsSimple;
    case ebsSingle: return btsHotFlat;
    case ebsFlat: return btsFlat;
    case ebsUltraFlat: return btsUltraFlat;
    case ebsOffice11: return btsOffice11;
    default: return bts3D;
  }
}

// Not an exact inverse of cxDefaultButtonStyleByKind: the simple, flat and hot flat styles all
// fold into lfFlat. Calculate uses it to choose a popup border that suits the first button.
TcxLookAndFeelKind cxLookAndFeelKindByButtonsStyle(TcxEditButtonStyle AStyle) {
  switch (AStyle) {
    case btsFlat: case btsSimple: case btsHotFlat: return lfFlat;
    case btsUltraFlat: return lfUltraFlat;
    case btsOffice11: return lfOffice11;
    default: return lfStandard;
  }
}

// Any kind not listed, lfUltraFlat included, gives btsUltraFlat.
TcxEditButtonStyle cxDefaultButtonStyleByKind(TcxLookAndFeelKind AKind) {
  switch (AKind) {
    case lfFlat: return btsFlat;
    case lfStandard: return bts3D;
    case lfOffice11: return btsOffice11;
    default: return btsUltraFlat;
  }
}

// ---------------------------------------------------------------------------
// TcxCustomEditViewInfo
// ---------------------------------------------------------------------------

TcxCustomEditViewInfo::TcxCustomEditViewInfo() = default;

// The view info owns its button view infos. A count of 0 frees them all and creates none.
TcxCustomEditViewInfo::~TcxCustomEditViewInfo() { SetButtonCount(0); }

// Adds and removes at the end of the row and leaves the other objects in place with their old
// contents. A reused object may therefore describe a different button than before, which is why
// CalculateButtonViewInfo has to write its fields afresh.
void TcxCustomEditViewInfo::SetButtonCount(int ACount) {
  while (ButtonCount() > ACount) {
    TObject::Free(ButtonsInfo.back());
    ButtonsInfo.pop_back();
  }
  while (ButtonCount() < ACount) ButtonsInfo.push_back(GetButtonViewInfoClass().Create());
}

// Copies the buttons by value into this view info's own objects; sharing the pointers would free
// them twice. The inherited part is called for a source of another type too.
void TcxCustomEditViewInfo::Assign(TObject* Source) {
  auto* source = dynamic_cast<TcxCustomEditViewInfo*>(Source);
  if (source) {
    SetBackgroundColor(source->BackgroundColor());
    BorderColor = source->BorderColor;
    BorderStyle = source->BorderStyle;
    ContainerState = source->ContainerState;
    NativeState = source->NativeState;
    // The counts must match before the loop below pairs the buttons by position.
    SetButtonCount(source->ButtonCount());
    for (int i = 0; i < ButtonCount(); ++i) ButtonsInfo[i]->Assign(source->ButtonsInfo[i]);
    PressedButton = source->PressedButton;
    SelectedButton = source->SelectedButton;
  }
  inherited::Assign(Source);
}

// A button's two rectangles have to move together: HitTestButton tests Bounds, while the hover
// test in CalculateButtonsViewInfo uses VisibleBounds.
void TcxCustomEditViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  auto move = [&](TRect& R) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
  };
  move(InnerEditRect);
  move(ShadowRect);
  for (TcxEditButtonViewInfo* button : ButtonsInfo) {
    move(button->Bounds);
    move(button->VisibleBounds);
  }
}

// Returns the button's position in the visible row, -1 for a point inside the border but on no
// button, and -2 for a point outside. P is in the view info's own coordinates, without Left and
// Top. GetPartBounds takes the same codes.
int TcxCustomEditViewInfo::HitTestButton(const TPoint& P) const {
  for (int i = 0; i < ButtonCount(); ++i)
    if (EditViewDataContains(ButtonsInfo[i]->Bounds, P)) return i;
  return EditViewDataContains(BorderRect, P) ? -1 : -2;
}

// For -1 this is the border rectangle less the button groups, cut at the innermost button of each
// side. With a border rectangle from 2 to 98 and one right-hand button from 81 to 98, the part
// runs from 2 to 81. An index that is neither -1 nor a button gives an empty rectangle.
TRect TcxCustomEditViewInfo::GetPartBounds(int AIndex) const {
  if (AIndex >= 0 && AIndex < ButtonCount()) return ButtonsInfo[AIndex]->Bounds;
  if (AIndex != -1) return TRect();
  TRect r = BorderRect;
  for (const TcxEditButtonViewInfo* button : ButtonsInfo) {
    if (button->Data.LeftAlignment && button->Data.Rightmost) r.Left = std::max(r.Left, button->Bounds.Right);
    if (!button->Data.LeftAlignment && button->Data.Leftmost) r.Right = std::min(r.Right, button->Bounds.Left);
  }
  return r;
}

// Call this before a recalculation and ButtonStatesChanged after it. The indexes into the editor's
// button collection have to be saved now, because they are looked up in a row that the
// recalculation rebuilds.
void TcxCustomEditViewInfo::RememberButtonStates() {
  LastPressedButton = PressedButton;
  LastSelectedButton = SelectedButton;
  LastPressedButtonIndex = ButtonIndexAt(PressedButton);
  LastSelectedButtonIndex = ButtonIndexAt(SelectedButton);
}

// Compares collection indexes, not row positions. If position 1 is hot and the first button gets
// hidden, position 1 now shows another button, and that counts as a change although SelectedButton
// is still 1.
bool TcxCustomEditViewInfo::ButtonStatesChanged() const {
  return LastPressedButtonIndex != ButtonIndexAt(PressedButton) ||
         LastSelectedButtonIndex != ButtonIndexAt(SelectedButton);
}

// Maps a position in the visible row to the index in the editor's button collection. Positions out
// of range, such as the -1 of PressedButton when nothing is pressed, give -1.
int TcxCustomEditViewInfo::ButtonIndexAt(int AVisibleIndex) const {
  return AVisibleIndex >= 0 && AVisibleIndex < ButtonCount() ? ButtonsInfo[AVisibleIndex]->ButtonIndex : -1;
}

// The reverse of ButtonIndexAt; a hidden button gives -1. The early return keeps "no button" from
// matching a row entry whose index is negative.
int TcxCustomEditViewInfo::VisibleIndexOf(int AButtonIndex) const {
  if (AButtonIndex < 0) return -1;
  for (int i = 0; i < ButtonCount(); ++i)
    if (ButtonsInfo[i]->ButtonIndex == AButtonIndex) return i;
  return -1;
}

bool TcxCustomEditViewInfo::IsHotTrack() const {
  return std::any_of(ButtonsInfo.begin(), ButtonsInfo.end(),
                     [](const TcxEditButtonViewInfo* b) { return b->Data.State == ebsSelected; });
}

// Adds the buttons' own update regions when the frame is unchanged, and the whole bounds
// otherwise. A previous view info of another type leaves just the inherited region.
TcxRegion* TcxCustomEditViewInfo::GetUpdateRegion(TcxContainerViewInfo* AViewInfo) {
  TcxRegion* result = inherited::GetUpdateRegion(AViewInfo);
  auto* old = dynamic_cast<TcxCustomEditViewInfo*>(AViewInfo);
  if (!old) return result;
  // A changed border colour does not matter while no border is drawn. Equal button counts are
  // required because the buttons are compared pairwise by position.
  const bool sameFrame = (BorderColor == old->BorderColor || BorderStyle == ebsNone) &&
                         BorderStyle == old->BorderStyle && ButtonCount() == old->ButtonCount() &&
                         NativeState == old->NativeState;
  if (sameFrame) {
    for (int i = 0; i < ButtonCount(); ++i)
      result->Combine(ButtonsInfo[i]->GetUpdateRegion(old->ButtonsInfo[i]), roAdd);
  } else if (!Bounds.IsEmpty()) {
    result->Combine(Make<TcxRegion>(Bounds), roAdd);
  }
  return result;
}

// Invalidates as little as the difference to AOld allows: everything but the inner editor, or the
// frame alone, and then single buttons. The result says whether a difference was invalidated, so
// the first painting, with no AOld, returns false although it invalidates the bounds.
bool TcxCustomEditViewInfo::Repaint(HWND AWindow, const TRect& AInnerEditRect, const TcxCustomEditViewInfo* AOld) {
  if (!AWindow || !IsWindow(AWindow)) return false;
  // The view info's rectangles are laid out from its own origin; the window
  // has it at (Left, Top) (a cell of a grid, an item of a bar).
  auto toWindow = [this](const TRect& R) { return TRect(R.Left + Left, R.Top + Top, R.Right + Left, R.Bottom + Top); };
  const TRect bounds = toWindow(Bounds);
  // The inner rectangle is left out of the invalidation, so it is first clipped to the client
  // area. Otherwise an inner editor reaching over the frame or the buttons would keep those from
  // being redrawn.
  TRect inner = AInnerEditRect;
  inner.Left = std::max(inner.Left, ClientRect.Left);
  inner.Top = std::max(inner.Top, ClientRect.Top);
  inner.Right = std::min(inner.Right, ClientRect.Right);
  inner.Bottom = std::min(inner.Bottom, ClientRect.Bottom);
  if (!inner.IsEmpty()) inner = toWindow(inner);
  if (!AOld) {
    cxInvalidateRectExcluding(AWindow, bounds, inner, HasBackground);
    return false;
  }
  bool invalidated = false;
  // These changes affect the whole surface. A new container state alone counts only if there is
  // content whose look can depend on it.
  if (NativeState != AOld->NativeState || BackgroundColor() != AOld->BackgroundColor() ||
      ButtonCount() != AOld->ButtonCount() || (ContainerState != AOld->ContainerState && HasPaintableContent())) {
    cxInvalidateRectExcluding(AWindow, bounds, inner, AOld->HasBackground);
    invalidated = true;
  } else if ((BorderStyle != cbsNone && BorderColor != AOld->BorderColor) || BorderStyle != AOld->BorderStyle) {
    // Excluding BorderRect leaves the ring between it and the bounds, so a changed border does not
    // redraw the content.
    cxInvalidateRectExcluding(AWindow, bounds, toWindow(BorderRect), AOld->HasBackground);
    invalidated = true;
  }
  // With different counts the whole surface was invalidated above. The button's Repaint stands
  // left of the || so that it runs for each button even when invalidated is already true.
  if (ButtonCount() == AOld->ButtonCount())
    for (int i = 0; i < ButtonCount(); ++i)
      invalidated = ButtonsInfo[i]->Repaint(AWindow, AOld->ButtonsInfo[i], TPoint(Left, Top)) || invalidated;
  return invalidated;
}

IMPLEMENT_CLASS(TcxCustomEditViewInfo, TcxContainerViewInfo, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomEditViewData
// ---------------------------------------------------------------------------

TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                             bool AIsInplace)
    : Properties(AProperties), Style(AStyle), IsInplace(AIsInplace) {
  ResetViewState();
}

// The properties are read here and not in the constructor, where a virtual call would not yet
// reach a derived class.
void TcxCustomEditViewData::AfterConstruction() {
  inherited::AfterConstruction();
  InitializeFromProperties();
}

// Without a look and feel the editor counts as not themed.
bool TcxCustomEditViewData::IsNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  return ALookAndFeel && cxShouldPaintThemed(ALookAndFeel->NativeStyle(), totEdit);
}

void TcxCustomEditViewData::ResetViewState() {
  // In place, ContentOffset serves as both the border extent and the button extent, so zero
  // margins let the content and buttons use the whole cell.
  ContentOffset = TRect();
  Enabled = true;
}

// Takes copies of the property values. After a button is shown or hidden this has to run again,
// because the button layout trusts ButtonVisibleCount and sizes the row by it.
void TcxCustomEditViewData::InitializeFromProperties() {
  ButtonVisibleCount = Properties->Buttons()->VisibleCount();
  IsValueSource = Properties->GetEditValueSource(false) == evsValue;
  HorzAlignment = Properties->Alignment()->Horz();
  VertAlignment = Properties->Alignment()->Vert();
  // Must be set before FillEditContentParams, which reads it for the height correction.
  NativeStyle = IsNativeStyle(Style->LookAndFeel());
  FillEditContentParams(EditContentParams);
}

void TcxCustomEditViewData::FillEditContentParams(TcxEditContentParams& AParams) {
  AParams.ExternalBorderBounds = TRect();
  AParams.Offsets = GetDefaultContentOffsets();
  AParams.Options = TcxEditContentOptions{ecoOffsetButtonContent};
  // Chosen so that the offsets cancel out in GetEditContentSizeCorrection: with left and right
  // offsets of 1 the correction is 1, and 1 + 1 + 1 adds 3 to the width. Other horizontal offsets
  // set before this line would still add 3.
  AParams.SizeCorrection.cx = 3 - AParams.Offsets.Left - AParams.Offsets.Right;
  AParams.SizeCorrection.cy = (NativeStyle && IsInplace && Properties->Buttons()->Count() > 0) ? 1 : 0;
}

// The handler starts from the text GetValueText made and may replace it.
void TcxCustomEditViewData::MakeDisplayTextFromValue(const Variant& AEditValue, String& AText,
                                                     TcxCustomEditViewInfo* AViewInfo) {
  GetValueText(AEditValue, AText);
  if (!OnGetDisplayText) return;
  // The host's code may free the editor or the view info AText may belong
  // to: the text is taken only when the calculation can go on.
  String text = AText;
  if (CallLayoutHook(AViewInfo, [&] { OnGetDisplayText(this, text); })) AText = text;
}

TObject* TcxCustomEditViewData::EditObject() const { return Edit; }

// Without an editor there is no mouse capture to speak of, so the stored index is ignored.
int TcxCustomEditViewData::CapturedButtonIndex() const { return Edit ? CaptureButtonIndex : -1; }

// Works on a copy: the flags derived from the content parameters must not pile up in PaintOptions,
// or they would remain after the parameters change.
TcxEditPaintOptions TcxCustomEditViewData::EffectivePaintOptions() const {
  TcxEditPaintOptions result = PaintOptions;
  if (!EditContentParams.ExternalBorderBounds.IsEmpty()) result.Include(epoHasExternalBorder);
  if (EditContentParams.Options.Contains(ecoShowFocusRectWhenInplace)) result.Include(epoShowFocusRectWhenInplace);
  return result;
}

// An editor answers for itself; without one, the Focused value set on this view data counts.
bool TcxCustomEditViewData::InternalFocused() const { return Edit ? Edit->InternalFocused() : Focused; }

// The order of the tests is the priority: disabled wins over read-only, read-only over focused,
// and focused over hot.
int TcxCustomEditViewData::GetNativeEditState(TcxCustomEditViewInfo* AViewInfo) {
  if (!Enabled) return 4;
  if (Edit && Edit->ActiveProperties()->ReadOnly()) return 6;
  if (Focused) return dxIsWindowsVistaOrLater ? 3 : 5;
  if (AViewInfo->ContainerState.Contains(csHotTrack)) return 2;
  return 1;
}

// Needs the final Data.State, so it runs as the last step for each button. A NativePart of 0 means
// the button has no theme part, either because it is not themed or because no theme handle was
// available.
void TcxCustomEditViewData::CalculateButtonThemeInfo(TcxEditButtonViewInfo* AButtonViewInfo) {
  TcxEditButtonViewInfoData& d = AButtonViewInfo->Data;
  d.NativePart = 0;
  HTHEME theme = d.NativeStyle ? dxAcquireThemeHandle(d.ComboBoxStyle ? totComboBox : totButton) : nullptr;
  // The side-dependent parts are for the single drop-down button of a standalone editor from Vista
  // on. In place, and on older systems, part 1 is used.
  if (theme)
    d.NativePart = (d.ComboBoxStyle && !IsInplace && dxIsWindowsVistaOrLater) ? (d.LeftAlignment ? 7 : 6) : 1;
  if (d.NativePart == 0) {
    d.BackgroundPartiallyTransparent = false;
    d.NativeState = 0;
    return;
  }
  d.BackgroundPartiallyTransparent = dxUxIsThemeBackgroundPartiallyTransparent(theme, d.NativePart, d.NativeState);
  switch (d.State) {
    case ebsDisabled: d.NativeState = 4; break;
    case ebsPressed: d.NativeState = 3; break;
    case ebsSelected: d.NativeState = 2; break;
    default: d.NativeState = 1; break;
  }
}

// Lays the view info out from (0, 0) and keeps the real position in Left and Top, which Repaint
// adds back. For bounds (50, 100, 150, 120) and a mouse at (60, 105), the calculation sees (0, 0,
// 100, 20) and (10, 5). The point has to be shifted with the bounds or the hover tests would miss.
void TcxCustomEditViewData::CalculateEx(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                        TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  const TRect origin(0, 0, ABounds.Width(), ABounds.Height());
  Calculate(origin, TPoint(P.X - ABounds.Left, P.Y - ABounds.Top), AButton, AShift, AViewInfo, AIsMouseEvent);
  AViewInfo->Left = ABounds.Left;
  AViewInfo->Top = ABounds.Top;
}

// Disabled and design-time states stand alone, whereas csHotTrack is added to csActive or
// csNormal, so a focused editor can be hot as well.
TcxContainerState TcxCustomEditViewData::GetContainerStateAt(TcxCustomEditViewInfo*, const TPoint& P,
                                                             TShiftState AShift) {
  if (!Enabled) return TcxContainerState{csDisabled};
  if (IsDesigning) return TcxContainerState{csNormal};
  TcxContainerState state{Focused ? csActive : csNormal};
  // VisibleBounds, when set, limits the hot area to what is really shown; otherwise the bounds
  // less the content offset are used.
  const TRect visible = VisibleBounds.IsEmpty() ? EditViewDataDeflate(Bounds, ContentOffset) : VisibleBounds;
  const bool buttonHeld = AShift.Contains(ssLeft) || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
  // While a mouse button is held, the editor turns hot only if it has the capture, so a drag begun
  // elsewhere does not light up the editors it passes over.
  if (EditViewDataContains(visible, P) && (!buttonHeld || HasCapture)) state.Include(csHotTrack);
  return state;
}

// The ultra flat and Office 11 borders have the geometry of a single border; they differ in
// colour, which GetBorderColor takes from the unmapped style.
TcxEditBorderStyle TcxCustomEditViewData::GetBorderStyle() {
  if (IsInplace) return ebsNone;
  const TcxEditBorderStyle style = Style->BorderStyle();
  return (style == ebsUltraFlat || style == ebsOffice11) ? ebsSingle : style;
}

bool TcxCustomEditViewData::HasShadow() { return Style->Shadow() && !NativeStyle; }

// The result is four margins: a missing edge takes no room, so content and buttons reach the
// bounds on that side.
TRect TcxCustomEditViewData::GetBorderExtentByEdges(int ABorderWidth) {
  const TcxBorders edges = Style->Edges();
  return TRect(edges.Contains(bLeft) ? ABorderWidth : 0, edges.Contains(bTop) ? ABorderWidth : 0,
               edges.Contains(bRight) ? ABorderWidth : 0, edges.Contains(bBottom) ? ABorderWidth : 0);
}

// A transparent border keeps the room of a thick one even with border style ebsNone, so that the
// content stays where a visible border would put it. A style without a border gives no margins at
// all.
TRect TcxCustomEditViewData::GetBorderExtentByPainter() {
  TcxCustomLookAndFeelPainterClass painter = Style->LookAndFeel()->SkinPainter();
  if (!Style->HasBorder() || (Style->BorderStyle() == ebsNone && !Style->TransparentBorder())) return TRect();
  const TcxEditBorderStyle style = Style->TransparentBorder() ? ebsThick : GetBorderStyle();
  return GetBorderExtentByEdges(cxEditBorderWidth(style, painter));
}

// The cases are in order of priority: in place, skin, transparent border, no border, themed, and
// then the painted border by edges. The themed test asks the base style, since Style may be that
// of the current state and the border must not vanish with it.
TRect TcxCustomEditViewData::GetBorderExtent() {
  if (IsInplace) return ContentOffset;
  TRect result;
  if (Style->LookAndFeel()->SkinPainter()) {
    result = GetBorderExtentByPainter();
  } else if (Style->TransparentBorder()) {
    result = TRect(2, 2, 2, 2);
  } else if (!Style->HasBorder() || (NativeStyle && Style->EditBaseStyle()->BorderStyle() == ebsNone)) {
    result = TRect();
  } else if (NativeStyle) {
    result = TRect(2, 2, 2, 2);
  } else {
    result = GetBorderExtentByEdges(EditViewDataBorderWidth(GetBorderStyle()));
  }
  // The shadow lies outside the border on the right and bottom, so it takes room from the editor's
  // own bounds.
  if (HasShadow()) {
    result.Right += 3;
    result.Bottom += 3;
  }
  return result;
}

// The margins the buttons keep from the bounds. They can differ from the border extent in a themed
// editor, where the theme says how much its frame takes.
TRect TcxCustomEditViewData::GetButtonsExtent() {
  if (IsInplace) return ContentOffset;
  if (!NativeStyle) return GetBorderExtent();
  if (!Style->TransparentBorder() && Style->EditBaseStyle()->BorderStyle() == ebsNone) return TRect();
  if (Style->EditBaseStyle()->BorderStyle() != ebsNone)
    if (HTHEME theme = dxAcquireThemeHandle(totEdit)) {
      // A sample of 100 by 100 turns the content rectangle into margins: content (2, 3, 98, 97)
      // gives (2, 3, 2, 3). If the theme gives no answer, 2 on each side is used.
      TRect content;
      if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, nullptr, 1, 1, TRect(0, 0, 100, 100), content)))
        return TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
    }
  return TRect(2, 2, 2, 2);
}

// Needs the buttons' final bounds, so it is called after CalculateButtonsViewInfo.
TRect TcxCustomEditViewData::GetClientExtent(TcxCustomEditViewInfo* AViewInfo) {
  TRect result = GetBorderExtent();
  // With a buttons view, the sides follow the button margins in place of the border; top and
  // bottom stay with the border.
  if (Properties->ButtonsViewStyle() != bvsNormal && AViewInfo->ButtonCount() > 0) {
    const TRect buttons = GetButtonsExtent();
    result.Left = buttons.Left;
    result.Right = buttons.Right;
  }
  // Scroll bars are added to the border, but buttons are taken by maximum below, because a
  // button's distance is measured from the outer edge and already contains the border.
  if (HScrollBar) result.Bottom += HScrollBar->Height();
  if (VScrollBar) result.Right += VScrollBar->Width();
  // A button as wide as a stored width goes reaches further than the int
  // range from the other edge: the extent stops at the range's end.
  auto reach = [](int AFrom, int ATo) {
    return static_cast<int>(std::min<std::int64_t>(static_cast<std::int64_t>(ATo) - AFrom, INT_MAX));
  };
  for (const TcxEditButtonViewInfo* button : AViewInfo->ButtonsInfo) {
    // A button that found no room has an empty rectangle at 0. Measured like the others, a
    // right-hand one in bounds from 0 to 100 would claim all 100.
    if (button->Bounds.IsEmpty()) continue;
    if (button->Data.LeftAlignment)
      result.Left = std::max(result.Left, reach(Bounds.Left, button->Bounds.Right));
    else
      result.Right = std::max(result.Right, reach(button->Bounds.Left, Bounds.Right));
  }
  return result;
}

// Hot counts as highlighted only if the style tracks it, while focus always does. Outside a skin,
// the highlight matters just for the ultra flat and Office 11 borders; the others keep the style's
// border colour.
TColor TcxCustomEditViewData::GetBorderColor() {
  const bool highlighted =
      ContainerState.Contains(csActive) || (ContainerState.Contains(csHotTrack) && Style->HotTrack());
  // A skin colours its frame itself, focused or hot alike.
  if (TcxCustomLookAndFeelPainterClass painter = Style->LookAndFeel()->SkinPainter())
    return painter->GetContainerBorderColor(highlighted);
  const TcxEditBorderStyle style = Style->BorderStyle();
  if (style != ebsUltraFlat && style != ebsOffice11) return Style->BorderColor();
  if (highlighted || (IsDesigning && Enabled)) return cxHighlightBorderColor(style == ebsOffice11);
  return clBtnShadow;
}

// A style set explicitly wins. In place, or without a border and hot tracking, the look and feel
// decides, and otherwise the border. The unmapped border style is asked here, since GetBorderStyle
// would turn Office 11 into single and lose its button style.
TcxEditButtonStyle TcxCustomEditViewData::ResolveButtonsStyle() {
  const TcxEditButtonStyle style = Style->ButtonStyle();
  if (style != btsDefault) return style;
  if (IsInplace || (Style->BorderStyle() == ebsNone && !Style->HotTrack()))
    return cxDefaultButtonStyleByKind(Style->LookAndFeel()->Kind());
  return cxDefaultButtonStyleByBorder(Style->BorderStyle());
}

void TcxCustomEditViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton, TShiftState AShift,
                                      TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  // An abandoned calculation must not touch AViewInfo again: the host's code may have freed it.
  if (FAbandoned) return;
  // Only the mouse buttons matter to the hot and pressed tests. AShift is a copy, so the caller's
  // set is unchanged.
  for (TShiftStateItem key : {ssShift, ssAlt, ssCtrl, ssTouch, ssPen}) AShift.Exclude(key);
  Bounds = ABounds;
  // Read before statePart overwrites the border style, for the comparison that may run it a second
  // time.
  const int previousBorderWidth = EditViewDataBorderWidth(AViewInfo->BorderStyle);
  // State, style and border depend on one another in this order: the state picks the editor's
  // style, and that style gives the border. The hot state is set before the switch and so follows
  // the style in force until then.
  auto statePart = [&] {
    ContainerState = GetContainerStateAt(AViewInfo, P, AShift);
    Selected = ContainerState.Contains(csActive) || ContainerState.Contains(csHotTrack);
    AViewInfo->HotState = (IsDesigning || !Style->HotTrack() || IsInplace) ? chsNoHotTrack
                          : Selected                                    ? chsSelected
                                                                        : chsNormal;
    // The editor draws in the style of the state just found (hot, focused, disabled).
    if (Edit)
      if (auto* stateStyle = dynamic_cast<TcxCustomEditStyle*>(Edit->PickStyleForState(ContainerState)))
        Style = stateStyle;
    AViewInfo->BorderStyle = (IsInplace || !NativeStyle) ? GetBorderStyle() : Style->EditBaseStyle()->BorderStyle();
  };
  statePart();
  // A thinner border moves the visible bounds the hot test used.
  if (!IsInplace && !NativeStyle && EditViewDataBorderWidth(AViewInfo->BorderStyle) < previousBorderWidth) statePart();
  // Has to be stored before GetNativeEditState below, which reads it from the view info.
  AViewInfo->ContainerState = ContainerState;
  AViewInfo->EditProperties = Properties;
  // In place, an unbounded right edge, as GetEditConstantPartSize passes it, switches the
  // stretching off: the buttons would otherwise be spread over the whole int range and their own
  // width could not be measured.
  ButtonsOnlyStyle = IsInplace ? (ABounds.Right != 2147483647 && Properties->ButtonsViewStyle() != bvsNormal)
                               : Properties->ButtonsViewStyle() == bvsButtonsOnly;
  AViewInfo->Bounds = ABounds;
  AViewInfo->Painter = Style->LookAndFeel()->SkinPainter();
  if (Edit) AViewInfo->Edit = Edit;
  AViewInfo->Enabled = Enabled;
  AViewInfo->Focused = Focused;
  AViewInfo->HasBackground = Edit && Edit->WantsDefaultEraseBkgnd();
  AViewInfo->HasInnerEdit = Edit && Edit->InnerControl() && Edit->InnerControl()->Visible();
  AViewInfo->IsDBEditPaintCopyDrawing = Edit && Edit->NeedsCopyPainting();
  AViewInfo->IsContainerInnerControl = dynamic_cast<IcxContainerInnerControl*>(Edit) != nullptr;
  AViewInfo->IsDesigning = IsDesigning;
  AViewInfo->IsInplace = IsInplace;
  AViewInfo->IsSelected = Selected;
  AViewInfo->PaintOptions = EffectivePaintOptions();
  // Only an editor's own content parameters can keep a pressed button's face still.
  AViewInfo->OffsetButtonContent = !Edit || EditContentParams.Options.Contains(ecoOffsetButtonContent);
  AViewInfo->Edges = Style->Edges();
  AViewInfo->Font = Style->DirectAccessMode() && Style->Font() ? Style->Font() : Style->GetVisibleFont();
  AViewInfo->Shadow = !IsInplace && HasShadow();
  AViewInfo->WindowHandle = WindowHandle;
  if (Edit) AViewInfo->Transparent = Edit->Transparent();

  AViewInfo->NativeStyle = NativeStyle;
  AViewInfo->NativeState = NativeStyle ? GetNativeEditState(AViewInfo) : 0;
  AViewInfo->BorderExtent = GetBorderExtent();
  AViewInfo->BorderWidth = EditViewDataBorderWidth(AViewInfo->BorderStyle);
  // BorderExtent includes the shadow, so this rectangle ends inside both. With bounds (0, 0, 100,
  // 20), a border of 1 and a shadow, the margins are (1, 1, 4, 4) and the result is (1, 1, 96,
  // 16).
  AViewInfo->BorderRect = EditViewDataDeflate(ABounds, AViewInfo->BorderExtent);
  AViewInfo->ShadowRect = AViewInfo->BorderRect;
  AViewInfo->HasContentOffsets = ContentOffset != TRect();
  if (!IsInplace) AViewInfo->BorderColor = GetBorderColor();

  TColor background, text;
  // A colour that comes back as clDefault is not customised and is filled from the style.
  AViewInfo->GetCustomButtonColors(background, text);
  if (text == clDefault) text = Style->TextColor();
  // An editor that prefers the parent's colour ignores a custom background but keeps a custom text
  // colour.
  if (Edit && Edit->PrefersParentColor()) {
    background = Style->Color();
  } else if (background == clDefault) {
    background = Style->Color();
    // A disabled themed editor takes the theme's fill colour unless the style has a colour of its
    // own assigned. When the theme has none to give, the style's colour remains.
    if (NativeStyle && !Enabled && !Style->IsValueAssigned(csvColor))
      if (HTHEME theme = dxAcquireThemeHandle(totEdit)) {
        COLORREF fill;
        if (SUCCEEDED(dxUxGetThemeColor(theme, dxIsWindowsVistaOrLater ? 3 : 1, AViewInfo->NativeState, 3802, fill)))
          background = static_cast<TColor>(fill);
      }
  }
  AViewInfo->SetBackgroundColor(background);
  AViewInfo->TextColor = text;

  // Comes after the colours, because the buttons copy the background, and before the client
  // rectangle, which is what the buttons leave over.
  CalculateButtonsViewInfo(ABounds, P, AShift, AViewInfo, AIsMouseEvent);
  if (FAbandoned) return;
  AViewInfo->ClientRect = EditViewDataDeflate(ABounds, GetClientExtent(AViewInfo));
  AViewInfo->InnerEditRect = AViewInfo->ClientRect;
  // An existing inner control gives its actual bounds, which need not fill the client area.
  if (Edit && Edit->InnerControl()) AViewInfo->InnerEditRect = Edit->InnerControl()->BoundsRect();

  // A value set in the style is used as it is. The default is resolved only for an editor; without
  // one, epbsDefault is passed on.
  TcxEditPopupBorderStyle popup = Style->PopupBorderStyle();
  if (popup == epbsDefault && Edit) {
    auto byKind = [](TcxLookAndFeelKind AKind) {
      switch (AKind) {
        case lfFlat: return epbsFlat;
        case lfStandard: return epbsFrame3D;
        default: return epbsSingle;
      }
    };
    // In place the look and feel decides. Standalone, a border or the absence of buttons decides
    // by the border, and a borderless editor with buttons follows its first button. The count test
    // comes earlier, so ButtonsInfo[0] exists there.
    const TcxEditBorderStyle border = Style->BorderStyle();
    if (IsInplace)
      popup = byKind(Style->LookAndFeel()->Kind());
    else if (border != ebsNone || AViewInfo->ButtonCount() == 0)
      popup = (border == ebsNone || border == ebsFlat) ? epbsFlat : epbsSingle;
    else
      popup = byKind(cxLookAndFeelKindByButtonsStyle(AViewInfo->ButtonsInfo[0]->Data.Style));
  }
  AViewInfo->PopupBorderStyle = popup;
  // Set last, so a calculation abandoned on the way does not mark the view info as complete.
  AViewInfo->Calculated = true;
}

// Works in two passes. The first places the buttons and shares out spare width; the second finds
// the states, which need the final rectangles for the hover test. The markers for the outer and
// inner buttons are turned into flags at the end.
void TcxCustomEditViewData::CalculateButtonsViewInfo(const TRect& ABounds, const TPoint& P, TShiftState AShift,
                                                     TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  const TcxEditButtonTransparency transparency = Style->ButtonTransparency();
  const bool active = ContainerState.Contains(csActive);
  const bool hot = ContainerState.Contains(csHotTrack);
  // ebtHideInactive shows the buttons only with focus, ebtHideUnselected with focus or under the
  // mouse.
  if (ButtonVisibleCount == 0 || (!active && transparency == ebtHideInactive) ||
      (!active && !hot && transparency == ebtHideUnselected)) {
    AViewInfo->SetButtonCount(0);
    // No index may outlive the buttons it pointed at.
    AViewInfo->IsButtonReallyPressed = false;
    AViewInfo->PressedButton = AViewInfo->SelectedButton = -1;
    return;
  }
  // The old states are the ones of the previous calculation, kept by the
  // editor's button they were of: code may have hidden or shown another
  // button since, moving the rest along the row.
  std::vector<std::pair<int, TcxEditButtonState>> oldStates;
  for (const TcxEditButtonViewInfo* b : AViewInfo->ButtonsInfo) oldStates.emplace_back(b->ButtonIndex, b->Data.State);
  // Turned into a collection index now, before the row is rebuilt and PressedButton reset. It lets
  // a button stay pressed through a mouse event even if its position moved.
  const int previousPressed = AIsMouseEvent ? AViewInfo->ButtonIndexAt(AViewInfo->PressedButton) : -1;
  AViewInfo->SetButtonCount(ButtonVisibleCount);
  AViewInfo->IsButtonReallyPressed = false;
  AViewInfo->PressedButton = AViewInfo->SelectedButton = -1;
  FLeftSideLeftmostButtonIndex = FLeftSideRightmostButtonIndex = -1;
  FRightSideLeftmostButtonIndex = FRightSideRightmostButtonIndex = -1;

  TcxEditButtons* buttons = Properties->Buttons();
  // A standalone themed combo box's button covers the frame on Vista and later.
  bool comboFace = false;
  for (int i = 0; i < buttons->Count(); ++i)
    if (buttons->Items(i)->Visible()) {
      comboFace = !IsInplace && NativeStyle && dxIsWindowsVistaOrLater && ButtonVisibleCount == 1 &&
                  buttons->Items(i)->Kind() == bkDown;
      break;
    }
  // r is the room still free: each placed button cuts its visible width off one side, so what
  // remains at the end is the spare width.
  TRect r = comboFace ? ABounds : EditViewDataDeflate(ABounds, GetButtonsExtent());
  AViewInfo->HasTextButtons = false;
  const TcxEditButtonStyle buttonsStyle = ResolveButtonsStyle();
  const int widthBefore = r.Width();
  int visibleIndex = ButtonVisibleCount - 1;
  // Goes from the last button to the first, placing from the outside inwards. Right-hand buttons
  // thus read in collection order from left to right, and of the left-hand ones the last in the
  // collection stands outermost. The test of visibleIndex stops the loop if more buttons are
  // visible than were counted.
  for (int i = buttons->Count() - 1; i >= 0 && visibleIndex >= 0; --i) {
    TcxEditButton* item = buttons->Items(i);
    if (!item->Visible()) continue;
    TcxEditButtonViewInfo* button = AViewInfo->ButtonsInfo[visibleIndex];
    if (item->Kind() == bkText && !AViewInfo->HasTextButtons) {
      AViewInfo->HasTextButtons = true;
      const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
      if (TcxScreenCanvas* canvas = cxGetSharedScreenCanvas()) {   // none once the graphics module has shut down
        canvas->Font()->Assign(Style->GetVisibleFont());
        AViewInfo->PrepareCanvasFont(canvas);
      }
    }
    // CalculateButtonViewInfo looks the button up by this index, so it must be set first.
    button->ButtonIndex = i;
    button->Data.Style = buttonsStyle;
    CalculateButtonViewInfo(AViewInfo, visibleIndex, r);
    if (FAbandoned) return;
    --visibleIndex;
  }
  // Has to wait until all buttons are placed, as it needs the width they used and the width left.
  CheckButtonsOnly(AViewInfo, widthBefore, r.Width());

  const bool leftHeld = AShift.Contains(ssLeft);
  const bool leftOnly = leftHeld && !AShift.Contains(ssRight) && !AShift.Contains(ssMiddle);
  for (int i = 0; i < ButtonVisibleCount; ++i) {
    TcxEditButtonViewInfo* button = AViewInfo->ButtonsInfo[i];
    TcxEditButtonState oldState = ebsNormal;
    for (const auto& [index, oldOne] : oldStates)
      if (index == button->ButtonIndex) oldState = oldOne;
    const TcxEditButton* item = buttons->Items(button->ButtonIndex);
    TcxEditButtonState state = ebsNormal;
    if (!Enabled || !item->Enabled()) {
      state = ebsDisabled;
    } else {
      // ShowsButtonPressed can hold a button down wherever the mouse is, even at design time;
      // otherwise the mouse must be over its visible part.
      const bool showsPressed = ShowsButtonPressed(AViewInfo, i);
      if (showsPressed || (!IsDesigning && EditViewDataContains(button->VisibleBounds, P))) {
        // Presses the captured button again when the mouse comes back to it with the left button
        // still down: leaving had made its state normal. This applies to recalculations that are
        // not mouse events.
        const bool rePress = !AIsMouseEvent && leftHeld && oldState == ebsNormal && i == CaptureButtonIndex;
        const bool leftClick = AIsMouseEvent && leftOnly;
        const bool keepPressed = oldState == ebsPressed && leftHeld;
        // Records the press itself, even if IsButtonPressable then refuses the pressed look and
        // the state remains normal.
        if (showsPressed || leftClick || keepPressed || rePress) AViewInfo->IsButtonReallyPressed = true;
        const bool anyButton = leftHeld || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
        // Hover is shown only while no mouse button is held. With one held, a button is either
        // pressed by the rules below or stays normal.
        if (!showsPressed && !anyButton && !rePress) {
          state = ebsSelected;
          AViewInfo->SelectedButton = i;
        } else if (showsPressed || (rePress && IsButtonPressable(AViewInfo, i)) ||
                   (leftOnly && ((AIsMouseEvent && IsButtonPressable(AViewInfo, i)) || button->ButtonIndex == previousPressed)) ||
                   keepPressed) {
          state = ebsPressed;
          AViewInfo->PressedButton = i;
        }
      }
    }
    // The handler can replace the state found above; PressedButton and SelectedButton keep the
    // values from before it. If it ended the calculation, neither the button nor the view info is
    // touched again.
    if (AViewInfo->OnGetButtonState &&
        !CallLayoutHook(AViewInfo, [&] { AViewInfo->OnGetButtonState(AViewInfo, i, state); }))
      return;
    button->Data.State = state;
    CalculateButtonThemeInfo(button);
  }
  auto mark = [&](int AIndex, bool ALeftmost) {
    if (AIndex < 0) return;
    if (ALeftmost)
      AViewInfo->ButtonsInfo[AIndex]->Data.Leftmost = true;
    else
      AViewInfo->ButtonsInfo[AIndex]->Data.Rightmost = true;
  };
  mark(FLeftSideLeftmostButtonIndex, true);
  // In the buttons-only style both sides form one row, so inner edges are not marked when the
  // other side has buttons too: with one button on each side, the left one gets just Leftmost and
  // the right one just Rightmost.
  if (!(ButtonsOnlyStyle && FRightSideRightmostButtonIndex >= 0)) mark(FLeftSideRightmostButtonIndex, false);
  if (!(ButtonsOnlyStyle && FLeftSideLeftmostButtonIndex >= 0)) mark(FRightSideLeftmostButtonIndex, true);
  mark(FRightSideRightmostButtonIndex, false);
  // Done last, since the stretching and the markers above still need to know the sides.
  if (ButtonsOnlyStyle)
    for (TcxEditButtonViewInfo* button : AViewInfo->ButtonsInfo) button->Data.LeftAlignment = false;
}

// Copies the button's properties into the view info, then cuts its place out of ButtonsRect.
// Fields that do not apply must be cleared too, because the object is reused.
void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex,
                                                    TRect& ButtonsRect) {
  TcxEditButtonViewInfo* button = AViewInfo->ButtonsInfo[AButtonVisibleIndex];
  const TcxEditButton* item = Properties->Buttons()->Items(button->ButtonIndex);
  const TcxEditButtonTransparency transparency = Style->ButtonTransparency();
  // A drop-down button is drawn as a combo box only when it is the sole visible button.
  button->Data.ComboBoxStyle = ButtonVisibleCount == 1 && item->Kind() == bkDown;
  button->Data.Kind = item->Kind();
  if (item->Kind() == bkText) {
    button->Data.Caption = item->Caption();
    TcxCustomLookAndFeelPainterClass painter = AViewInfo->Painter;
    button->Data.TextColor = painter ? painter->ButtonSymbolColor(cxbsNormal, item->TextColor()) : item->TextColor();
    button->Data.VisibleCaption = item->VisibleCaption();
  } else {
    // The view info in this place may have served a text button before (one
    // hidden since, or of another kind now): its caption and accelerator
    // must not stay with the button that took the place.
    button->Data.Caption.clear();
    button->Data.VisibleCaption.clear();
    button->Data.TextColor = item->TextColor();
  }
  button->Data.ContentAlignment = item->ContentAlignment();
  button->Data.Default = item->Default();
  button->Glyph = item->GlyphIfAny();
  button->HasBackground = AViewInfo->HasBackground;
  button->Data.Gradient = Style->GradientButtons();
  button->Data.Hint = item->Hint();
  button->Data.IsInplace = IsInplace;
  button->Data.LeftAlignment = item->LeftAlignment();
  // Cleared here and set again by CalculateButtonsViewInfo once the whole row is known.
  button->Data.Leftmost = button->Data.Rightmost = false;
  button->Data.NativeStyle = AViewInfo->NativeStyle;
  button->Stretchable = item->Stretchable();
  button->Width = item->Width();
  // A width of 0 means none was set. If the handler leaves it at 0, cxCalcEditButtonWidth works
  // one out from the kind and content.
  if (button->Width == 0 && OnGetDefaultButtonWidth) {
    int width = 0;
    if (!CallLayoutHook(AViewInfo, [&] { OnGetDefaultButtonWidth(this, AButtonVisibleIndex, width); })) return;
    button->Width = width;
  }
  // With ebtInactive the button is transparent until the editor is focused or hot.
  button->Data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
  button->Data.BackgroundColor = AViewInfo->BackgroundColor();
  // Stays last: measuring reads the kind, caption, glyph, width and theme fields filled above.
  CalculateButtonBounds(AViewInfo, AButtonVisibleIndex, ButtonsRect);
}

// Bounds has the full width, VisibleBounds the part that fits. A right-hand button 17 wide in a
// room from 0 to 10 gets bounds from -7 to 10 and visible bounds from 0 to 10, and uses up the
// room.
void TcxCustomEditViewData::CalculateButtonBounds(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex,
                                                  TRect& ButtonsRect) {
  TcxEditButtonViewInfo* button = AViewInfo->ButtonsInfo[AButtonVisibleIndex];
  // No room is left: the button gets empty rectangles and does not become an outer or inner button
  // of its side.
  if (ButtonsRect.IsEmpty()) {
    button->Bounds = button->VisibleBounds = TRect();
    return;
  }
  // Captions are measured in the font the first text button prepared (the
  // view info may have changed it in PrepareCanvasFont).
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxScreenCanvas* measure = cxGetSharedScreenCanvas();
  const int w = measure ? cxCalcEditButtonWidth(measure, button) : 0;   // none once the graphics module has shut down
  const int v = std::min(w, ButtonsRect.Width());
  // A stored width may be as large as the integers go: the bounds stop at
  // their ends instead of wrapping round to the other side.
  auto offset = [](int AEdge, int ADelta) {
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(AEdge) + ADelta, INT_MIN, INT_MAX));
  };
  if (button->Data.LeftAlignment) {
    button->Bounds = TRect(ButtonsRect.Left, ButtonsRect.Top, offset(ButtonsRect.Left, w), ButtonsRect.Bottom);
    button->VisibleBounds = TRect(ButtonsRect.Left, ButtonsRect.Top, ButtonsRect.Left + v, ButtonsRect.Bottom);
    ButtonsRect.Left += v;
    // The first button placed on a side is the outermost and stays so; each later one lies further
    // in and takes over as the innermost.
    if (FLeftSideLeftmostButtonIndex < 0) FLeftSideLeftmostButtonIndex = AButtonVisibleIndex;
    FLeftSideRightmostButtonIndex = AButtonVisibleIndex;
  } else {
    button->Bounds = TRect(offset(ButtonsRect.Right, -w), ButtonsRect.Top, ButtonsRect.Right, ButtonsRect.Bottom);
    button->VisibleBounds = TRect(ButtonsRect.Right - v, ButtonsRect.Top, ButtonsRect.Right, ButtonsRect.Bottom);
    ButtonsRect.Right -= v;
    // The mirror of the left side: the first one placed is the rightmost.
    if (FRightSideRightmostButtonIndex < 0) FRightSideRightmostButtonIndex = AButtonVisibleIndex;
    FRightSideLeftmostButtonIndex = AButtonVisibleIndex;
  }
}

// Spreads the spare width over the stretchable buttons in proportion to their widths, or over all
// buttons when none can stretch. AButtonsWidth is the spare width, and APrevButtonsWidth less that
// is the width the buttons used.
void TcxCustomEditViewData::CheckButtonsOnly(TcxCustomEditViewInfo* AViewInfo, int APrevButtonsWidth,
                                             int AButtonsWidth) {
  if (!ButtonsOnlyStyle || AButtonsWidth <= 0) return;
  std::vector<int> stretching;
  std::int64_t total = 0;   // stored widths near the int limit add up past it
  for (int i = 0; i < AViewInfo->ButtonCount(); ++i)
    if (AViewInfo->ButtonsInfo[i]->Stretchable && !IgnoreButtonWhileStretching(i)) {
      stretching.push_back(i);
      total += AViewInfo->ButtonsInfo[i]->Bounds.Width();
    }
  if (stretching.empty()) {
    for (int i = 0; i < AViewInfo->ButtonCount(); ++i) stretching.push_back(i);
    total = static_cast<std::int64_t>(APrevButtonsWidth) - AButtonsWidth;
  }
  // Without any width there is no proportion to share by, and the division below would be by zero.
  if (total <= 0) return;
  // Shares are rounded down and the first button takes what is left, so the sum is exact. For 50
  // spare pixels and widths of 20, 20 and 20, the last two get 16 each and the first 18.
  int rest = AButtonsWidth;
  for (std::size_t n = stretching.size(); n-- > 0;) {
    TcxEditButtonViewInfo* button = AViewInfo->ButtonsInfo[stretching[n]];
    // In 64 bits: the width to spread can be as wide as the largest bounds.
    const int grow = n == 0 ? rest
                            : static_cast<int>(static_cast<std::int64_t>(AButtonsWidth) * button->Bounds.Width() / total);
    rest -= grow;
    if (button->Data.LeftAlignment) {
      // The old edge is kept because it decides which buttons lie further in and must move along.
      // When a button from 0 to 20 grows by 10, its neighbour from 20 to 40 moves to 30 to 50.
      const int oldRight = button->Bounds.Right;
      button->Bounds.Right += grow;
      button->VisibleBounds.Right += grow;
      for (TcxEditButtonViewInfo* other : AViewInfo->ButtonsInfo)
        if (other != button && other->Data.LeftAlignment && other->Bounds.Left >= oldRight) {
          other->Bounds.Left += grow;
          other->Bounds.Right += grow;
          other->VisibleBounds.Left += grow;
          other->VisibleBounds.Right += grow;
        }
    } else {
      // The same towards the left: right-hand buttons keep their outer edge, and those further in
      // move left.
      const int oldLeft = button->Bounds.Left;
      button->Bounds.Left -= grow;
      button->VisibleBounds.Left -= grow;
      for (TcxEditButtonViewInfo* other : AViewInfo->ButtonsInfo)
        if (other != button && !other->Data.LeftAlignment && other->Bounds.Right <= oldLeft) {
          other->Bounds.Left -= grow;
          other->Bounds.Right -= grow;
          other->VisibleBounds.Left -= grow;
          other->VisibleBounds.Right -= grow;
        }
    }
  }
}

IMPLEMENT_CLASS(TcxCustomEditViewData, TObject, nullptr)

// ---------------------------------------------------------------------------
// Sizes
// ---------------------------------------------------------------------------

TRect TcxCustomEditViewData::GetDefaultContentOffsets() { return IsInplace ? TRect(1, 1, 1, 1) : TRect(1, 1, 1, 3); }

// What the content needs beyond its text. With the default parameters a standalone editor gets 3
// in width and 4 in height (1 + 3 + 0).
TSize TcxCustomEditViewData::GetEditContentSizeCorrection() {
  const TcxEditContentParams& p = EditContentParams;
  return TSize(p.Offsets.Left + p.Offsets.Right + p.SizeCorrection.cx,
               p.Offsets.Top + p.Offsets.Bottom + p.SizeCorrection.cy);
}

// The constant part is what lies between the bounds and the client area: borders, shadow, scroll
// bars and buttons. AMinContentSize gets the height the buttons need from the content.
void TcxCustomEditViewData::MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                TcxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize,
                                                const TcxEditSizeProperties&) {
  const TRect& b = AViewInfo->Bounds;
  const TRect& c = AViewInfo->ClientRect;
  // Each side is subtracted on its own, which keeps the numbers small even for unbounded bounds: a
  // client area starting at 2 and ending 19 before the right edge gives 21.
  ASize = TSize((c.Left - b.Left) + (b.Right - c.Right), (c.Top - b.Top) + (b.Bottom - c.Bottom));
  AMinContentSize = TSize();
  if (AIsInplace && AViewInfo->HasTextButtons) {
    ACanvas->Font()->Assign(Style->GetVisibleFont());
    AViewInfo->PrepareCanvasFont(ACanvas);
  }
  int height = 0;
  for (const TcxEditButtonViewInfo* button : AViewInfo->ButtonsInfo) {
    if (button->Data.Kind == bkGlyph && cxBitmapHasImage(button->Glyph))
      height = std::max(height, button->Glyph->Height());
    if (AIsInplace && button->Data.Kind == bkText && !button->Data.Caption.empty())
      height = std::max(height, ACanvas->TextHeight(button->Data.Caption));
  }
  // With a skin painter the button margins are not added. For a glyph of 16, margins of 2 and 2
  // and a vertical offset of 2, the buttons need 22; if the constant part already has 4, the
  // content must supply 18.
  if (height > 0) {
    if (!AViewInfo->Painter) {
      const TRect extent = GetButtonsExtent();
      height += extent.Top + extent.Bottom;
    }
    height += cxEditButtonsContentVerticalOffset(ResolveButtonsStyle(), NativeStyle);
    AMinContentSize.cy = std::max(0, height - ASize.cy);
  }
}

// A view info passed in must have been calculated already, as it is only measured. Without one, a
// temporary is calculated on an unbounded rectangle, with the mouse at (-1, -1) so that nothing is
// hot.
TSize TcxCustomEditViewData::GetEditConstantPartSize(TcxCanvas* ACanvas,
                                                     const TcxEditSizeProperties& AEditSizeProperties,
                                                     TSize& AMinContentSize, TcxCustomEditViewInfo* AViewInfo) {
  TObjectPtr<TcxCustomEditViewInfo> temporary;
  if (!AViewInfo) {
    // The kind's own view info: its buttons and extents are what it measures.
    temporary.reset(Properties->GetViewInfoClass().Create());
    AViewInfo = temporary.get();
    Calculate(TRect(0, 0, 2147483647, 2147483647), TPoint(-1, -1), cxmbNone, TShiftState(), AViewInfo, false);
  }
  TSize size;
  // A handler ended the calculation: the size is zero and AMinContentSize is left as the caller
  // set it.
  if (FAbandoned) return size;
  MeasureConstantPart(ACanvas, IsInplace, size, AViewInfo, AMinContentSize, AEditSizeProperties);
  return size;
}

TSize TcxCustomEditViewData::GetEditConstantPartSize(TcxCanvas* ACanvas, TSize& AMinContentSize,
                                                     TcxCustomEditViewInfo* AViewInfo) {
  return GetEditConstantPartSize(ACanvas, TcxEditSizeProperties(), AMinContentSize, AViewInfo);
}

TSize TcxCustomEditViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                                const TcxEditSizeProperties& AEditSizeProperties) {
  // With a buttons view no value is shown: the content asks for no width and the height of one
  // text line.
  if (Properties->ButtonsViewStyle() != bvsNormal) {
    ACanvas->Font()->Assign(Style->GetVisibleFont());
    return TSize(0, ACanvas->TextHeight(L"Zg") + GetEditContentSizeCorrection().cy);
  }
  return MeasureContent(ACanvas, AEditValue, AEditSizeProperties);
}

// Adds the constant part to the content size. A negative Width means none is given; otherwise the
// content is measured in what the constant part leaves, such as 79 for a width of 100 and a
// constant part of 21.
TSize TcxCustomEditViewData::GetEditSize(TcxCanvas* ACanvas, const Variant& AEditValue,
                                         const TcxEditSizeProperties& AEditSizeProperties,
                                         TcxCustomEditViewInfo* AViewInfo) {
  TSize minContent;
  const TSize constant = GetEditConstantPartSize(ACanvas, AEditSizeProperties, minContent, AViewInfo);
  if (FAbandoned) return TSize();
  TcxEditSizeProperties content = AEditSizeProperties;
  bool widthGiven = false;
  if (AEditSizeProperties.Width >= 0) {
    content.Width = AEditSizeProperties.Width - constant.cx;
    if (content.Width < 0) {
      // The frame and buttons alone are wider than asked. The content is measured at 0 and the
      // result is the given width, not the wider sum: 10 stays 10 with a constant part of 21.
      content.Width = 0;
      widthGiven = true;
    }
  }
  TSize size = GetEditContentSize(ACanvas, AEditValue, content);
  // Raises the content to the height the buttons need, so a tall glyph is not cut off.
  cxEnlargeSizeTo(size, minContent);
  // Worked in 64 bits: a width given near the int limit comes back as wide,
  // not wrapped round.
  auto saturated = [](std::int64_t AValue) {
    return static_cast<int>(std::clamp<std::int64_t>(AValue, INT_MIN, INT_MAX));
  };
  TSize result(widthGiven ? AEditSizeProperties.Width : saturated(std::int64_t{constant.cx} + size.cx),
               saturated(std::int64_t{constant.cy} + size.cy));
  // A standalone editor never asks for a size its constraints forbid.
  if (Edit && !IsInplace) {
    const TSizeConstraints* c = Edit->Constraints();
    // Limits of 0 mean no limit. The minimum is applied after the maximum and so wins a conflict:
    // with a maximum of 20 and a minimum of 25 the height is 25.
    if (c->MaxHeight() > 0) result.cy = std::min(result.cy, c->MaxHeight());
    if (c->MinHeight() > 0) result.cy = std::max(result.cy, c->MinHeight());
    if (c->MaxWidth() > 0) result.cx = std::min(result.cx, c->MaxWidth());
    if (c->MinWidth() > 0) result.cx = std::max(result.cx, c->MinWidth());
  }
  return result;
}

// ---------------------------------------------------------------------------
// Shared drawing routines
// ---------------------------------------------------------------------------

int cxCalcEditButtonWidth(TcxCanvas* ACanvas, const TcxEditButtonViewInfo* AButtonViewInfo) {
  const TcxEditButtonViewInfoData& d = AButtonViewInfo->Data;
  // Themed buttons take their own margins as the border.
  int border = 4;
  if (d.NativeStyle)
    if (HTHEME theme = dxAcquireThemeHandle(d.ComboBoxStyle ? totComboBox : totButton)) {
      // The theme's margins are read off a sample 100 wide: content from 3 to 97 gives a border of
      // 6. If the theme gives no answer, 4 stays.
      const TRect r(0, 0, 100, 100);
      TRect content;
      if (SUCCEEDED(dxUxGetThemeBackgroundContentRect(theme, nullptr, 1, 1, r, content)))
        border = content.Left + (r.Right - content.Right);
    }
  // An explicit width wins over the content but never goes below the border. After that come the
  // glyph's width, the caption's width and, for the other kinds, the height of a horizontal scroll
  // bar.
  if (AButtonViewInfo->Width > 0) return std::max(AButtonViewInfo->Width, border);
  const int scrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  if (d.Kind == bkGlyph && cxBitmapHasImage(AButtonViewInfo->Glyph)) return AButtonViewInfo->Glyph->Width() + border;
  // A short caption still gets a full-size button: a text 30 wide with a border of 4 asks for 37,
  // but never less than the scroll bar height.
  if (d.Kind == bkText) return std::max(ACanvas->TextWidth(d.VisibleCaption) + 3 + border, scrollHeight);
  return std::max(0, scrollHeight);
}

bool cxEditShadowVisible(TcxCustomEditViewData* AViewData) { return AViewData->HasShadow(); }

int cxEditRowsExtent(int ARowCount, int ARowHeight) {
  // Negative counts and heights count as 0. The product is formed in 64 bits because, for example,
  // 70000 rows of 40000 exceed the int range, and is then capped.
  const std::int64_t extent = static_cast<std::int64_t>(std::max(ARowCount, 0)) * std::max(ARowHeight, 0);
  return static_cast<int>(std::min<std::int64_t>(extent, cxMaxEditContentExtent));
}

bool cxEditHasVisibleButtons(TcxCustomEditProperties* AProperties, bool AShowButtons) {
  return AShowButtons && AProperties->Buttons()->Count() > 0;
}

// The properties' view data and size queries.
TcxCustomEditViewDataClass TcxCustomEditProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomEditViewData>();
}

TcxCustomEditViewInfoClass TcxCustomEditProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxCustomEditViewInfo>();
}

TcxContainerStyleClass TcxCustomEditProperties::GetStyleClass() const {
  return TcxContainerStyleClass::Of<TcxEditStyle>();
}

// The caller owns the result; the size queries below hold it in a TObjectPtr that frees it on
// return. No editor is attached here.
TcxCustomEditViewData* TcxCustomEditProperties::CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace,
                                                               bool APreviewMode) {
  TcxCustomEditViewData* data = GetViewDataClass().Create(this, AStyle, AIsInplace);
  data->PreviewMode = APreviewMode;
  return data;
}

// Measures without an existing editor, through view data that lives for this call. With no view
// info passed on, a temporary one is calculated.
TSize TcxCustomEditProperties::GetEditConstantPartSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AEditStyle,
                                                       bool AIsInplace, TSize& AMinContentSize) {
  TObjectPtr<TcxCustomEditViewData> data(CreateViewData(AEditStyle, AIsInplace, false));
  return data->GetEditConstantPartSize(ACanvas, AMinContentSize);
}

// Measures the content alone: no layout is calculated, so the width in AEditSizeProperties is
// taken as the content's width.
TSize TcxCustomEditProperties::GetEditContentSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AEditStyle, bool AIsInplace,
                                                  const Variant& AEditValue,
                                                  const TcxEditSizeProperties& AEditSizeProperties) {
  TObjectPtr<TcxCustomEditViewData> data(CreateViewData(AEditStyle, AIsInplace, false));
  return data->GetEditContentSize(ACanvas, AEditValue, AEditSizeProperties);
}

// As the view data has no editor attached, size constraints do not limit this result.
TSize TcxCustomEditProperties::GetEditSize(TcxCanvas* ACanvas, TcxCustomEditStyle* AEditStyle, bool AIsInplace,
                                           const Variant& AEditValue,
                                           const TcxEditSizeProperties& AEditSizeProperties) {
  TObjectPtr<TcxCustomEditViewData> data(CreateViewData(AEditStyle, AIsInplace, false));
  return data->GetEditSize(ACanvas, AEditValue, AEditSizeProperties);
}
