/*
 * Lays out and paints a container box whose caption sits on one of its sides or in its centre,
 * drawn as a framed group or as a panel. The view data computes margins and caption rectangles
 * into the view info, which later paints background, caption and frame from them, in that order.
 * The control supplies caption, font and alignment, and LayoutChanged recalculates, refreshes the
 * window frame and realigns the children. With a skin, part of the caption band can lie in the
 * window's non-client area, which WndProc reserves and paints. User handlers may free the box in
 * the middle of this, so the steps after them first check that it still exists.
 */
#include "editors/family/cxGroupBox.h"

#include "editors/core/cxEditPaintUtils.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxGraphicsRoutines.h"
#include "foundation/cxLookAndFeelPaintersFlat.h"
#include "foundation/cxLookAndFeelPaintersNative.h"
#include "foundation/cxLookAndFeelPaintersOffice11.h"
#include "foundation/cxLookAndFeelPaintersStandard.h"
#include "foundation/dxOffice11.h"
#include "foundation/dxThemeManager.h"
#include "foundation/dxUxTheme.h"
#include "platform/gui/Forms.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Layout as values
// ---------------------------------------------------------------------------

namespace {

// Holds the id of the registered window message, 0 until cxGroupBoxInitialize has run. WndProc
// tests for 0 separately, because 0 is also the id of WM_NULL.
UINT& GroupBoxNonClientMessageSlot() {
  static UINT message = 0;
  return message;
}

// The non-client caption may be used (a unit-level switch, never turned off).
constexpr bool kGroupBoxNonClientCaptionAllowed = true;

// These six tests split an alignment into edges and centred directions. A corner touches two edges
// (alTopLeft: left and top), the middle of a side touches one edge and is centred the other way
// (alTopCenter: top, centred horizontally), and alCenterCenter touches no edge and is centred both
// ways.
bool GroupBoxTouchesLeft(TcxCaptionAlignment A) {
  return A == alTopLeft || A == alBottomLeft || A == alLeftTop || A == alLeftCenter || A == alLeftBottom;
}
bool GroupBoxTouchesRight(TcxCaptionAlignment A) {
  return A == alTopRight || A == alBottomRight || A == alRightTop || A == alRightCenter || A == alRightBottom;
}
bool GroupBoxTouchesTop(TcxCaptionAlignment A) {
  return A == alTopLeft || A == alTopCenter || A == alTopRight || A == alLeftTop || A == alRightTop;
}
bool GroupBoxTouchesBottom(TcxCaptionAlignment A) {
  return A == alBottomLeft || A == alBottomCenter || A == alBottomRight || A == alLeftBottom || A == alRightBottom;
}
bool GroupBoxCentredHorizontally(TcxCaptionAlignment A) {
  return A == alTopCenter || A == alBottomCenter || A == alCenterCenter;
}
bool GroupBoxCentredVertically(TcxCaptionAlignment A) {
  return A == alLeftCenter || A == alRightCenter || A == alCenterCenter;
}

// The panel text's canvas alignment flags for a caption alignment.
int GroupBoxPanelTextFlags(TcxCaptionAlignment A) {
  // Centre is tested first, then right or bottom; left and top are what remains. For example,
  // alRightCenter gives cxtfRight | cxtfCenterV.
  const int horz = GroupBoxCentredHorizontally(A) ? cxtfCenterH : GroupBoxTouchesRight(A) ? cxtfRight : cxtfLeft;
  const int vert = GroupBoxCentredVertically(A) ? cxtfCenterV : GroupBoxTouchesBottom(A) ? cxtfBottom : cxtfTop;
  return horz | vert;
}

}  // namespace

// A function and not a constant, since the system hands out the id at run time; it can therefore
// not serve as a case label.
UINT WM_DXUPDATENONCLIENTAREA() { return GroupBoxNonClientMessageSlot(); }

// A corner belongs to the side named first: alTopLeft and alLeftTop share a corner, yet the first
// is a top caption and the second a left one, drawn rotated in a framed box. alCenterCenter ends
// in the default branch.
TcxGroupBoxCaptionPosition cxGroupBoxCaptionPosition(TcxCaptionAlignment AAlignment) {
  switch (AAlignment) {
    case alTopLeft:
    case alTopCenter:
    case alTopRight: return cxgpTop;
    case alBottomLeft:
    case alBottomCenter:
    case alBottomRight: return cxgpBottom;
    case alLeftTop:
    case alLeftCenter:
    case alLeftBottom: return cxgpLeft;
    case alRightTop:
    case alRightCenter:
    case alRightBottom: return cxgpRight;
    default: return cxgpCenter;
  }
}

// Gives the caption rectangle of an unskinned framed box, measured from the box's own corner at
// 0,0. On the left and right the text is rotated, so its width runs down the side and its height
// becomes the rectangle's width. With a box 200 wide, no shadow and a text of 40 by 13, alTopRight
// gives (152, 0, 192, 13).
TRect cxGroupBoxClassicCaptionRect(TcxCaptionAlignment AAlignment, const TSize& ATextSize, int AWidth, int AHeight,
                                   int AShadow) {
  const int w = ATextSize.cx, h = ATextSize.cy, s = AShadow;
  // Centres the text in the width without the shadow: (200 - 0 - 40) / 2 = 80, so the text covers
  // 80 to 120. A text wider than the box makes this negative and sticks out on both sides.
  const int c = (AWidth - s - w) / 2;
  switch (AAlignment) {
    case alTopLeft: return TRect(8, 0, 8 + w, h);
    case alTopCenter: return TRect(c, 0, c + w, h);
    case alTopRight: return TRect(AWidth - s - 8 - w, 0, AWidth - s - 8, h);
    case alBottomLeft: return TRect(8, AHeight - h, 8 + w, AHeight);
    case alBottomCenter: return TRect(c, AHeight - h, c + w, AHeight);
    case alBottomRight: return TRect(AWidth - s - 8 - w, AHeight - h, AWidth - s - 8, AHeight);
    // The three left-hand rectangles are one unit longer than the text: a width of 40 gives 8 to
    // 49 here. The right-hand ones are exactly as long as the text.
    case alLeftTop: return TRect(0, 8, h, 9 + w);
    case alLeftCenter: {
      // Worked out from the lower end: with a height of 105, no shadow and a text width of 40, b
      // is 105 - 32 = 73 and the rectangle runs from 32 to 73.
      const int b = AHeight - s - (AHeight - s - w) / 2;
      return TRect(0, b - w - 1, h, b);
    }
    case alLeftBottom: return TRect(0, AHeight - s - 9 - w, h, AHeight - s - 8);
    case alRightTop: return TRect(AWidth - h, 8, AWidth, 8 + w);
    case alRightCenter: {
      const int t = (AHeight - w) / 2;
      return TRect(AWidth - h, t, AWidth, t + w);
    }
    case alRightBottom: return TRect(AWidth - h, AHeight - 8 - w, AWidth, AHeight - 8);
    default: {
      const int m = (AHeight - s - h) / 2;
      return TRect(c, m, c + w, m + h);
    }
  }
}

// Takes the border off all four edges and then the caption indent off those edges the caption
// touches; the other edges stay at the border. Bounds of (0, 0, 200, 50) with border 1, indent 5
// and alTopLeft give (6, 6, 199, 49).
TRect cxGroupBoxPanelInnerRect(TcxCaptionAlignment AAlignment, const TRect& ABounds, int ABorderWidth,
                               int ACaptionIndent) {
  const int horz = GroupBoxCentredHorizontally(AAlignment) ? 2 : ACaptionIndent;
  const int vert = GroupBoxCentredVertically(AAlignment) ? 2 : ACaptionIndent;
  TRect r(ABounds.Left + ABorderWidth, ABounds.Top + ABorderWidth, ABounds.Right - ABorderWidth,
          ABounds.Bottom - ABorderWidth);
  if (GroupBoxTouchesLeft(AAlignment)) r.Left += horz;
  if (GroupBoxTouchesRight(AAlignment)) r.Right -= horz;
  if (GroupBoxTouchesTop(AAlignment)) r.Top += vert;
  if (GroupBoxTouchesBottom(AAlignment)) r.Bottom -= vert;
  return r;
}

// Places the text in the inner rectangle without shrinking it. Text that is too large runs over:
// centred text of width 130 in an inner width of 100 starts 15 units left of it, and right-aligned
// text overflows to the left. CalculateCaption cuts the result for clipping.
TRect cxGroupBoxPanelCaptionRect(TcxCaptionAlignment AAlignment, const TRect& AInner, const TSize& ATextSize) {
  int left = AInner.Left, top = AInner.Top;
  if (GroupBoxCentredHorizontally(AAlignment))
    left = AInner.Left + (AInner.Width() - ATextSize.cx) / 2;
  else if (GroupBoxTouchesRight(AAlignment))
    left = AInner.Right - ATextSize.cx;
  if (GroupBoxCentredVertically(AAlignment))
    top = AInner.Top + (AInner.Height() - ATextSize.cy) / 2;
  else if (GroupBoxTouchesBottom(AAlignment))
    top = AInner.Bottom - ATextSize.cy;
  return TRect(left, top, left + ATextSize.cx, top + ATextSize.cy);
}

// ---------------------------------------------------------------------------
// TcxPanelStyle
// ---------------------------------------------------------------------------

TPersistent* TcxPanelStyle::GetOwner() { return FEdit; }

// Copies through the setters, so the lower limit of the indent and the change notices apply here
// too. Active goes first: if the style ends up active, each later value that differs brings its
// own layout pass.
void TcxPanelStyle::Assign(TPersistent* Source) {
  if (auto* source = dynamic_cast<TcxPanelStyle*>(Source)) {
    SetActive(source->Active());
    SetCaptionIndent(source->CaptionIndent());
    SetWordWrap(source->WordWrap());
    SetOfficeBackgroundKind(source->OfficeBackgroundKind());
    return;
  }
  inherited::Assign(Source);
}

void TcxPanelStyle::Changed() {
  // A style without an edit just stores its values.
  if (FEdit) FEdit->LayoutChanged();
}

void TcxPanelStyle::SetActive(bool Value) {
  // Switching the style changes the box between framed group and panel, so a layout pass follows
  // in both directions, while the other setters ask for one only when the style is active.
  if (FActive == Value) return;
  FActive = Value;
  Changed();
}

// The width counts only for an active panel, in AdjustClientRect. A change made while the style is
// off is kept and takes effect with the layout pass of SetActive.
void TcxPanelStyle::SetBorderWidth(int Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  if (FActive) Changed();
}

void TcxPanelStyle::SetCaptionIndent(int Value) {
  // Limited before the comparison, so that setting 0 while the indent is 2 counts as no change and
  // causes no layout pass.
  Value = std::max(Value, 2);
  if (FCaptionIndent == Value) return;
  FCaptionIndent = Value;
  if (FActive) Changed();
}

void TcxPanelStyle::SetOfficeBackgroundKind(TcxPanelOffice11BackgroundKind Value) {
  if (FOfficeBackgroundKind == Value) return;
  FOfficeBackgroundKind = Value;
  // The kind is read only when an Office 2003 panel paints its background, so under another look a
  // change has nothing to update.
  if (FActive && FEdit && FEdit->Style()->LookAndFeel()->Kind() == lfOffice11) Changed();
}

void TcxPanelStyle::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (FActive) Changed();
}

BEGIN_CLASS(TcxPanelStyle, TPersistent, nullptr)
  DefaultValue(b.Prop(L"Active", &TcxPanelStyle::Active, &TcxPanelStyle::SetActive), false);
  DefaultValue(b.Prop(L"BorderWidth", &TcxPanelStyle::BorderWidth, &TcxPanelStyle::SetBorderWidth), 0);
  // The default is also the smallest value that SetCaptionIndent lets through.
  DefaultValue(b.Prop(L"CaptionIndent", &TcxPanelStyle::CaptionIndent, &TcxPanelStyle::SetCaptionIndent), 2);
  DefaultValue(b.Prop(L"OfficeBackgroundKind", &TcxPanelStyle::OfficeBackgroundKind,
                      &TcxPanelStyle::SetOfficeBackgroundKind),
               pobkOffice11Color);
  DefaultValue(b.Prop(L"WordWrap", &TcxPanelStyle::WordWrap, &TcxPanelStyle::SetWordWrap), false);
END_CLASS

// ---------------------------------------------------------------------------
// Properties, button view info
// ---------------------------------------------------------------------------

TcxCustomEditClass TcxCustomGroupBoxProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxCustomGroupBox>();
}

TcxCustomEditViewDataClass TcxCustomGroupBoxProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxGroupBoxViewData>();
}

TcxCustomEditViewInfoClass TcxCustomGroupBoxProperties::GetViewInfoClass() const {
  // TcxGroupBoxViewData::Calculate casts the view info it gets to TcxGroupBoxViewInfo without a
  // check, so the class named here must be that one or a descendant.
  return TcxCustomEditViewInfoClass::Of<TcxGroupBoxViewInfo>();
}

BEGIN_CLASS(TcxCustomGroupBoxProperties, TcxCustomEditProperties,
            (ConstructWith<TcxCustomGroupBoxProperties, TPersistent>))
END_CLASS

TRect TcxGroupBoxButtonViewInfo::GetGlyphRect(TcxCanvas*, const TSize& AGlyphSize, bool, TAlignment AAlignment) {
  // The glyph is centred vertically and sits at the left edge for taRightJustify, otherwise at the
  // right edge. In a button of 20 by 20, a glyph of 16 by 10 gets top 5 and left 0 or 4.
  const int top = Bounds.Top + (Bounds.Height() - AGlyphSize.cy) / 2;
  const int left = AAlignment == taRightJustify ? Bounds.Left : Bounds.Right - AGlyphSize.cx;
  return TRect(left, top, left + AGlyphSize.cx, top + AGlyphSize.cy);
}

IMPLEMENT_CLASS(TcxGroupBoxButtonViewInfo, TcxEditButtonViewInfo, ConstructPlain<TcxGroupBoxButtonViewInfo>)

// ---------------------------------------------------------------------------
// TcxGroupBoxViewData
// ---------------------------------------------------------------------------

TcxCustomGroupBox* TcxGroupBoxViewData::GroupBox() const { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

TcxContainerState TcxGroupBoxViewData::GetContainerStateAt(TcxCustomEditViewInfo*, const TPoint&, TShiftState) {
  // The mouse position and shift state play no part: the box has no hot or pressed state.
  // PickStyleForState and the hidden hot-track style value fit this.
  return TcxContainerState{Enabled ? csNormal : csDisabled};
}

// The Office 2003 look counts as native too, provided that themes can be painted. A skin overrules
// both, so native painting and skin painting exclude each other.
bool TcxGroupBoxViewData::IsNativeStyleFor() const {
  TcxLookAndFeel* lookAndFeel = Style->LookAndFeel();
  return (lookAndFeel->NativeStyle() || lookAndFeel->Kind() == lfOffice11) && cxShouldPaintThemed(true, totEdit) &&
         !lookAndFeel->SkinPainter();
}

void TcxGroupBoxViewData::InitializeFromProperties() {
  inherited::InitializeFromProperties();
  // Set after the inherited step, so that this rule decides over whatever value that step left.
  NativeStyle = IsNativeStyleFor();
}

// Only the classic look has a shadow, since native and skinned boxes return early. A panel may
// have one with any caption position, a framed box only with the caption at the top or left.
bool TcxGroupBoxViewData::HasShadow() {
  TcxCustomGroupBox* box = GroupBox();
  if (!box || !Style->Shadow() || IsNativeStyleFor() || Style->LookAndFeel()->SkinPainter()) return false;
  const TcxGroupBoxCaptionPosition position = box->CaptionPosition();
  return box->PanelStyle()->Active() || position == cxgpTop || position == cxgpLeft;
}

// The ultra-flat and Office 2003 borders ignore the style's own border colour: they take the
// highlight colour when enabled and clBtnShadow when disabled.
TColor TcxGroupBoxViewData::GetBorderColor() {
  const TcxEditBorderStyle style = Style->BorderStyle();
  if (style == ebsUltraFlat || style == ebsOffice11)
    return Enabled ? cxHighlightBorderColor(style == ebsOffice11) : clBtnShadow;
  return Style->BorderColor();
}

// Moves the border on the caption side in to the middle of the caption's height, so that the frame
// line meets the text halfway. The value replaces the framework's extent on that side and leaves
// the other three alone.
TRect TcxGroupBoxViewData::GetBorderExtent() {
  TRect r = FrameworkBorderExtent();
  TcxCustomGroupBox* box = GroupBox();
  if (IsInplace || !box || box->Alignment() == alCenterCenter || box->PanelStyle()->Active()) return r;
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return r;   // the graphics module has shut down
  canvas->SetFont(box->CaptionFont());
  // Measured on a fixed sample with a tall and a descending letter, so the frame does not shift
  // when the caption text changes. A text height of 13 gives 6, which makes 7 for top or bottom
  // and 6 for left or right.
  const int half = canvas->TextHeight(L"Wg") / 2;
  switch (box->CaptionPosition()) {
    case cxgpTop: r.Top = half + 1; break;
    case cxgpBottom: r.Bottom = half + 1; break;
    case cxgpLeft: r.Left = half; break;
    case cxgpRight: r.Right = half; break;
    default: break;
  }
  return r;
}

// Collects the margins that AdjustClientRect takes off before the children are aligned: the
// framework border, then the skin's margins, then the room for the caption.
TRect TcxGroupBoxViewData::GetClientExtent(TcxCustomEditViewInfo*) {
  TRect r = FrameworkBorderExtent();
  TcxCustomGroupBox* box = GroupBox();
  if (IsInplace || !box) return r;
  TcxCustomLookAndFeelPainterClass skin = Style->LookAndFeel()->SkinPainter();
  const TcxGroupBoxCaptionPosition position = box->CaptionPosition();
  const bool panel = box->PanelStyle()->Active();
  if (skin) {
    const TRect margins = panel ? skin->PanelBorderSize() : skin->GroupBoxBorderSize(false, position);
    r = TRect(r.Left + margins.Left, r.Top + margins.Top, r.Right + margins.Right, r.Bottom + margins.Bottom);
    if (!panel) {
      const TRect band = skin->GroupBoxBorderSize(true, position);
      // With a non-client caption, WM_NCCALCSIZE has already taken the band off the top or left of
      // the client area, while Width and Height still count it. In client coordinates the far side
      // is therefore the one that comes out short, so the band goes to the bottom or right margin.
      const bool nonClient = box->HasNonClientArea();
      if (position == cxgpTop) {
        (nonClient ? r.Bottom : r.Top) += band.Top + band.Bottom;
      } else if (position == cxgpLeft) {
        (nonClient ? r.Right : r.Left) += band.Left + band.Right;
      }
    }
  }
  if (!panel && box->Alignment() != alCenterCenter) {
    const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
    TcxCanvas* canvas = cxGetSharedScreenCanvas();
    if (!canvas) return r;   // the graphics module has shut down
    canvas->SetFont(box->CaptionFont());
    // Replaces the margin on the caption side. It builds on r.Top, so the skin's margins must have
    // been added by now. With a text height of 13, a top margin of 2 and no skin, this gives 13 +
    // 2 + 3 = 18.
    const int extent = canvas->TextHeight(L"Wg") + r.Top + (skin ? 0 : 3);
    switch (position) {
      case cxgpTop: r.Top = extent; break;
      case cxgpBottom: r.Bottom = extent; break;
      case cxgpLeft: r.Left = extent; break;
      case cxgpRight: r.Right = extent; break;
      default: break;
    }
  }
  return r;
}

// Fills in two rectangles: TextRect, where the text is drawn, and CaptionRect, to which
// DrawCaption clips and which PaintContent keeps free of the frame. Panel, unskinned box and
// skinned box each have their own calculation, and the first two return early.
void TcxGroupBoxViewData::CalculateCaption(TcxGroupBoxViewInfo* AViewInfo) {
  TcxCustomGroupBox* box = GroupBox();
  const TcxCaptionAlignment alignment = box->Alignment();
  const bool panel = box->PanelStyle()->Active();
  const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
  TcxCanvas* canvas = cxGetSharedScreenCanvas();
  if (!canvas) return;   // the graphics module has shut down
  canvas->SetFont(box->CaptionFont());
  int flags = cxtfSingleLine;
  // Only a panel caption can wrap or carry alignment flags. The other captions are a single line,
  // and their alignment comes from TextRect alone.
  if (panel) flags = GroupBoxPanelTextFlags(alignment) | (box->PanelStyle()->WordWrap() ? cxtfWordBreak : cxtfSingleLine);
  AViewInfo->DrawTextFlags = static_cast<unsigned>(flags | cxtfShowPrefix);
  // Cleared before the test for an empty text, so a box whose caption was removed keeps no old
  // rectangle; DrawCaption paints nothing then.
  AViewInfo->CaptionRect = TRect();
  AViewInfo->TextRect = TRect();
  const String& text = AViewInfo->Text;
  if (text.empty()) return;
  const TRect bounds = AViewInfo->Bounds;
  TcxCustomLookAndFeelPainterClass skin = Style->LookAndFeel()->SkinPainter();
  if (panel) {
    const int shadow = (AViewInfo->Shadow && !AViewInfo->NativeStyle && !skin) ? 3 : 0;
    const TRect outer(bounds.Left, bounds.Top, bounds.Right - shadow, bounds.Bottom - shadow);
    const TRect inner = cxGroupBoxPanelInnerRect(alignment, outer, cxGetContainerBorderWidth(AViewInfo->BorderStyle),
                                                 box->PanelStyle()->CaptionIndent());
    // The measuring width is at least 1, since a panel narrower than its borders and indent would
    // otherwise pass on a zero or negative width. The alignment flags are masked out because only
    // the size is wanted here.
    TRect measure(0, 0, std::max(inner.Width(), 1), 0);
    canvas->TextExtent(text, measure, flags & ~cxtfVertAlignMask & ~cxtfHorzAlignMask);
    const TRect caption = cxGroupBoxPanelCaptionRect(alignment, inner, TSize(measure.Width(), measure.Height()));
    AViewInfo->TextRect = caption;
    // TextRect keeps the full size of the text and CaptionRect only the part within the panel, so
    // a long text is cut at the panel's edge without changing its position.
    AViewInfo->CaptionRect = TRect(std::max(caption.Left, inner.Left), std::max(caption.Top, inner.Top),
                                   std::min(caption.Right, inner.Right), std::min(caption.Bottom, inner.Bottom));
    return;
  }
  // An accelerator's ampersand is not drawn as a character, so it must not count: "&File" is
  // measured as "File".
  const TSize size = canvas->TextExtent(cxStripAccelAmpersands(text));
  const TcxGroupBoxCaptionPosition position = box->CaptionPosition();
  if (!skin) {
    const int shadow = AViewInfo->Shadow ? 3 : 0;
    AViewInfo->CaptionRect = cxGroupBoxClassicCaptionRect(alignment, size, bounds.Width(), bounds.Height(), shadow);
    AViewInfo->TextRect = AViewInfo->CaptionRect;
    return;
  }
  // A skin draws a caption band along the whole side.
  AViewInfo->BorderRect = bounds;
  const TRect band = skin->GroupBoxBorderSize(true, position);
  // The band is at least as thick as a sample with a descender.
  const int thickness = std::max(size.cy, canvas->TextHeight(L"Qq"));
  const bool nonClient = box->HasNonClientArea();
  TRect caption = bounds;
  switch (position) {
    case cxgpTop:
      caption.Bottom = caption.Top + thickness + band.Top + band.Bottom;
      if (nonClient) {
        // In client coordinates the non-client part lies above zero. With bounds starting at 0, a
        // thickness of 13 and band margins of 3 and 3, the caption runs from -6 to 13 instead of
        // from 0 to 19: the same size, moved up by the band. BorderRect loses the same 6 at the
        // bottom. The left side works alike, across instead of down.
        caption = TRect(caption.Left, caption.Top - band.Top - band.Bottom, caption.Right, caption.Top + thickness);
        AViewInfo->BorderRect.Bottom -= band.Top + band.Bottom;
      }
      break;
    // A band taken off the bottom or right does not move the client origin, so these two sides
    // need no special case for a non-client caption.
    case cxgpBottom: caption.Top = caption.Bottom - thickness - band.Top - band.Bottom; break;
    case cxgpLeft:
      caption.Right = caption.Left + thickness + band.Left + band.Right;
      if (nonClient) {
        caption = TRect(caption.Left - band.Left - band.Right, caption.Top, caption.Left + thickness, caption.Bottom);
        AViewInfo->BorderRect.Right -= band.Left + band.Right;
      }
      break;
    case cxgpRight: caption.Left = caption.Right - thickness - band.Left - band.Right; break;
    default: {
      const int left = bounds.Left + (bounds.Width() - size.cx) / 2, top = bounds.Top + (bounds.Height() - size.cy) / 2;
      caption = TRect(left, top, left + size.cx, top + size.cy);
      break;
    }
  }
  // The text lies inside the band's margins. The switch below then narrows it along the side
  // according to the alignment; alTopLeft and alBottomLeft keep the full length, as the text
  // starts at the left anyway.
  TRect text_r(caption.Left + band.Left, caption.Top + band.Top, caption.Right - band.Right, caption.Bottom - band.Bottom);
  switch (alignment) {
    case alTopRight:
    // In a band from 0 to 200, a text of 40 gets 160 to 200 here and 80 to 120 when centred. The
    // limit keeps a long text from starting before the band; the centred case has no such limit.
    case alBottomRight: text_r.Left = std::max(text_r.Left, text_r.Right - size.cx); break;
    case alTopCenter:
    case alBottomCenter: {
      const int left = text_r.Left + (text_r.Width() - size.cx) / 2;
      text_r = TRect(left, text_r.Top, left + size.cx, text_r.Bottom);
      break;
    }
    // On the left and right the text is rotated, so its width, size.cx, is measured down the side.
    case alLeftTop:
    case alRightTop: text_r.Bottom = std::min(text_r.Bottom, text_r.Top + size.cx); break;
    case alLeftBottom:
    case alRightBottom: text_r.Top = std::max(text_r.Top, text_r.Bottom - size.cx); break;
    case alLeftCenter:
    case alRightCenter: {
      const int top = text_r.Top + (text_r.Height() - size.cx) / 2;
      text_r = TRect(text_r.Left, top, text_r.Right, top + size.cx);
      break;
    }
    default: break;
  }
  AViewInfo->TextRect = text_r;
  if (box->FOnMeasureCaptionHeight) {
    // For a left or right caption, the height given to the handler is the width of the band.
    // TextRect is already stored, so the handler's answer changes the band but not the place of
    // the text.
    const bool vertical = position == cxgpLeft || position == cxgpRight;
    int height = vertical ? caption.Width() : caption.Height();
    // The handler may free the box, and this view info with it: the
    // calculation ends, and the editor's own steps look behind it.
    if (!CallUserCode({box}, [&] { box->FOnMeasureCaptionHeight(box, skin, height); })) return;
    // The edge at the outside of the box stays where it is and the inner edge moves. A centred
    // caption ignores the handler's value.
    switch (position) {
      case cxgpTop: caption.Bottom = caption.Top + height; break;
      case cxgpBottom: caption.Top = caption.Bottom - height; break;
      case cxgpLeft: caption.Right = caption.Left + height; break;
      case cxgpRight: caption.Left = caption.Right - height; break;
      default: break;
    }
  }
  AViewInfo->CaptionRect = caption;
}

void TcxGroupBoxViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton, TShiftState AShift,
                                    TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  if (Abandoned()) return;
  TcxCustomGroupBox* box = GroupBox();
  // Must come before any measuring, because the caption is measured with the box's own copy of the
  // font, which may lag behind the style.
  if (box && !IsInplace) box->RefreshCaptionFont();
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // Tested again, since the calculation may have been abandoned during the inherited step, and
  // then the view info must not be written to.
  if (Abandoned()) return;
  auto* viewInfo = static_cast<TcxGroupBoxViewInfo*>(AViewInfo);
  viewInfo->IsDesigning = IsDesigning;
  if (!box || IsInplace) return;
  // Text has to be in place before CalculateCaption, which reads it from the view info and stops
  // when it is empty. An in-place box gets no caption at all.
  viewInfo->Text = box->Caption();
  viewInfo->Font = box->CaptionFont();
  CalculateCaption(viewInfo);
}

BEGIN_CLASS(TcxGroupBoxViewData, TcxCustomEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS

// ---------------------------------------------------------------------------
// TcxGroupBoxViewInfo
// ---------------------------------------------------------------------------

TcxCustomGroupBox* TcxGroupBoxViewInfo::GroupBox() const { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

TcxEditButtonViewInfoClass TcxGroupBoxViewInfo::GetButtonViewInfoClass() {
  return TcxEditButtonViewInfoClass::Of<TcxGroupBoxButtonViewInfo>();
}

void TcxGroupBoxViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  CaptionRect = TRect(CaptionRect.Left + DX, CaptionRect.Top + DY, CaptionRect.Right + DX, CaptionRect.Bottom + DY);
}

// Called from two places: PaintContent passes the box's canvas, and WM_NCPAINT a shared canvas on
// the window's DC with its origin moved. The handler, the skin and the text all use the
// coordinates of CaptionRect in both cases.
void TcxGroupBoxViewInfo::DrawCaption(TcxCanvas* ACanvas) {
  TcxCustomGroupBox* box = GroupBox();
  if (!box || Text.empty() || CaptionRect.IsEmpty()) return;
  // The caption's draw handler may free the box, and with it the box's own
  // canvas; a shared one (the window frame's) is put back all the same.
  TcxObjectLinkScope alive(box);
  const bool ownCanvas = ACanvas == box->Canvas();
  // The window the canvas draws on, if any: freeing the box destroys it, and
  // the system takes its DC back (another paint may be handed it next).
  const HWND dcWindow = WindowFromDC(ACanvas->Handle());
  ACanvas->SaveClipRegion();
  // Four cases: a living box gets its clip region back; so does a shared canvas whose DC is still
  // valid, or belongs to no window; a shared canvas whose window is gone merely drops the saved
  // region; and the box's own canvas is left alone once the box is freed.
  TFinally restore{[&] {
    if (alive.Alive()) ACanvas->RestoreClipRegion();
    else if (!ownCanvas && (!dcWindow || IsWindow(dcWindow))) ACanvas->RestoreClipRegion();
    else if (!ownCanvas) ACanvas->DropClipRegion();
  }};
  ACanvas->IntersectClipRect(CaptionRect);
  // A handler gets the skin's painter, the Windows XP painter for a native box, or null in the
  // classic look.
  TcxCustomLookAndFeelPainterClass painter =
      Painter ? Painter : (NativeStyle ? TcxWinXPLookAndFeelPainter::Instance() : nullptr);
  // True means that the handler drew the caption or that the box is gone; either way nothing below
  // may run.
  if (box->DoCustomDrawCaption(ACanvas, CaptionRect, painter)) return;
  const bool panel = box->PanelStyle()->Active();
  const TcxGroupBoxCaptionPosition position = box->CaptionPosition();
  ACanvas->SetFont(box->CaptionFont());
  TColor color = box->CaptionFont()->Color();
  if (painter) {
    const TColor themed = panel ? painter->PanelTextColor() : painter->GroupBoxTextColor(Enabled, position);
    // clDefault means that the painter names no colour, and the caption font's own colour stays.
    if (themed != clDefault) color = themed;
  }
  ACanvas->Font()->SetColor(color);
  if (Painter && !panel) {
    const TRect margins = Painter->GroupBoxBorderSize(true, position);
    Painter->DrawGroupBoxCaption(ACanvas,
                                 TRect(CaptionRect.Left - margins.Left, CaptionRect.Top - margins.Top,
                                       CaptionRect.Right + margins.Right, CaptionRect.Bottom + margins.Bottom),
                                 position);
  }
  // A clear brush keeps the text from filling its background over what has been painted below it.
  // It is set back to solid afterwards, because the canvas is used further by the callers.
  ACanvas->Brush()->SetStyle(bsClear);
  // A panel draws its text level even when the caption is at the left or right, so it takes the
  // other branch.
  if (!panel && box->IsVerticalCaption()) {
    cxDrawRotatableText(ACanvas, Text, TextRect, cxTextFlagsToDrawTextFlags(static_cast<int>(DrawTextFlags)), color,
                        position == cxgpLeft ? raPlus90 : raMinus90);
  } else {
    TRect r = TextRect;
    ACanvas->DrawTexT(Text, r, static_cast<int>(DrawTextFlags), Enabled);
  }
  ACanvas->Brush()->SetStyle(bsSolid);
}

// Tries the looks in a fixed order: native or Office 2003 panel, then skin, then classic. The
// first that fits paints the background and returns.
void TcxGroupBoxViewInfo::PaintStandaloneBackground(TcxCanvas* ACanvas, TcxCustomGroupBox* ABox) {
  const bool panel = ABox->PanelStyle()->Active();
  TcxCustomLookAndFeelPainterClass active = ABox->Style()->LookAndFeel()->Painter();
  const bool office11Panel = panel && active == TcxOffice11LookAndFeelPainter::Instance();
  if (NativeStyle || office11Panel) {
    if (panel) {
      TRect r = Bounds;
      if (BorderStyle != ebsNone) {
        // Leaves the border strip out of the fill; PaintFrame draws the border there later.
        const int size = active->BorderSize();
        r = TRect(r.Left + size, r.Top + size, r.Right - size, r.Bottom - size);
      }
      ACanvas->SaveClipRegion();
      TFinally restore{[&] { ACanvas->RestoreClipRegion(); }};
      ACanvas->IntersectClipRect(r);
      // An Office 2003 panel takes its background kind also where the
      // Office 2003 look counts as native (a themed system).
      if (ABox->Transparent()) {
        active->DrawPanelBackground(ACanvas, ABox, r, clDefault, clDefault);
      } else if (office11Panel) {
        const TColor first = dxOffice11Palette.DockFirst, second = dxOffice11Palette.DockSecond;
        switch (ABox->PanelStyle()->OfficeBackgroundKind()) {
          // The gradient runs between the two dock colours and pobkOffice11Color mixes them half
          // and half. Any other kind falls back to the plain background colour.
          case pobkGradient: dxFillGradientRect(ACanvas->Handle(), r, first, second, false); break;
          case pobkOffice11Color: ACanvas->FillRect(r, dxMixColors(first, second, 50)); break;
          default: ACanvas->FillRect(r, BackgroundColor()); break;
        }
      } else if (ABox->UsesParentBackground()) {
        cxDrawParentThemeBackground(ABox, ACanvas, r);
      } else {
        active->DrawPanelBackground(ACanvas, ABox, r, BackgroundColor(), BackgroundColor());
      }
      return;
    }
    if (ABox->Transparent()) {
      cxPaintParentControlsUnder(ABox, ACanvas, Bounds);
      return;
    }
    HTHEME theme = dxAcquireThemeHandle(totButton);
    // The parent's background is needed only where the theme's group box part lets it show
    // through, in state 1 when enabled or 2 when disabled. Without a theme handle the box is
    // filled with its own colour.
    if (ABox->UsesParentBackground() && theme &&
        dxUxIsThemeBackgroundPartiallyTransparent(theme, 4 /* BP_GROUPBOX */, Enabled ? 1 : 2))
      cxDrawParentThemeBackground(ABox, ACanvas, Bounds);
    else
      ACanvas->FillRect(Bounds, BackgroundColor());
    return;
  }
  if (Painter) {
    // The handler comes before the skin paints anything. As with the caption, true also covers a
    // freed box, so the return must come before any further use of ABox.
    if (ABox->DoCustomDrawContentBackground(ACanvas, Bounds, Painter)) return;
    if (panel) {
      Painter->DrawPanelContent(ACanvas, Bounds, BorderStyle != ebsNone);
    } else if (BorderStyle != ebsNone) {
      // Without a text the skin is asked for a box with a centred caption, so no side is drawn as
      // a caption side. Where the skin's content is transparent, the parent has to be painted
      // first, as the skin does not cover it.
      const TcxGroupBoxCaptionPosition position = Text.empty() ? cxgpCenter : ABox->CaptionPosition();
      if (Painter->IsGroupBoxTransparent(false, position)) cxPaintParentControlsUnder(ABox, ACanvas, Bounds);
      Painter->DrawGroupBoxContent(ACanvas, BorderRect, position, Edges);
    } else {
      Painter->DrawGroupBoxBackground(ACanvas, Bounds, Bounds);
    }
    return;
  }
  if (Shadow) cxPaintDropShadow(ACanvas, ClassicFrameRect());
  if (ABox->Transparent())
    cxPaintParentControlsUnder(ABox, ACanvas, Bounds);
  else
    ACanvas->FillRect(Bounds, BackgroundColor());
}

// BorderRect is the area inside the border, and the children fill it up to its
// edges: the frame goes round it, in the band they never cover, as an editor's
// border does.
TRect TcxGroupBoxViewInfo::ClassicFrameRect() const {
  const int w = BorderWidth;
  return TRect(BorderRect.Left - w, BorderRect.Top - w, BorderRect.Right + w, BorderRect.Bottom + w);
}

// Runs after the caption, with the caption's area cut out of the clip region for a framed box, so
// the lines drawn here may cross that area without harming the text.
void TcxGroupBoxViewInfo::PaintFrame(TcxCanvas* ACanvas, TcxCustomGroupBox* ABox) {
  const bool panel = ABox->PanelStyle()->Active();
  const TcxGroupBoxCaptionPosition position = ABox->CaptionPosition();
  if (NativeStyle) {
    if (BorderStyle == ebsNone) return;
    if (panel) {
      ABox->Style()->LookAndFeel()->Painter()->DrawBorder(ACanvas, Bounds);
      return;
    }
    TRect r(0, 0, ABox->Width(), ABox->Height());
    const TcxScreenCanvasUse measuring;   // gives the screen DC back when done
    TcxCanvas* measure = cxGetSharedScreenCanvas();
    if (measure) measure->SetFont(ABox->CaptionFont());
    // The native frame starts half a text height in from the caption side, so a height of 13 moves
    // it by 6. With no text, a centred caption or no screen canvas, it takes the full size of the
    // control.
    const int half = !measure || Text.empty() || ABox->Alignment() == alCenterCenter ? 0 : measure->TextHeight(L"Qq") / 2;
    switch (position) {
      case cxgpTop: r.Top += half; break;
      case cxgpBottom: r.Bottom -= half; break;
      case cxgpLeft: r.Left += half; break;
      case cxgpRight: r.Right -= half; break;
      default: break;
    }
    TcxWinXPLookAndFeelPainter::Instance()->DrawGroupBoxFrame(ACanvas, r, Enabled, position, cxBordersAll);
    return;
  }
  // A skin has already drawn its border together with the background in PaintStandaloneBackground.
  if (Painter) return;
  const TRect r = panel ? Bounds : ClassicFrameRect();
  switch (BorderStyle) {
    case ebsSingle: ACanvas->FrameRect(r, BorderColor, 1, Edges); break;
    case ebsThick: ACanvas->FrameRect(r, BorderColor, 2, Edges); break;
    case ebsFlat: TcxFlatLookAndFeelPainter::Instance()->DrawGroupBoxFrame(ACanvas, r, Enabled, position, Edges); break;
    case ebs3D:
      if (ABox->Ctl3D()) {
        TcxStandardLookAndFeelPainter::Instance()->DrawGroupBoxFrame(ACanvas, r, Enabled, position, Edges);
      } else {
        // Without the 3D effect, the two-unit border consists of two rings: the outer in the
        // window frame colour, the inner in the background colour.
        ACanvas->FrameRect(r, clWindowFrame, 1, Edges);
        ACanvas->FrameRect(TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1), BackgroundColor(), 1, Edges);
      }
      break;
    default: break;
  }
}

void TcxGroupBoxViewInfo::PaintContent(TcxCanvas* ACanvas) {
  TcxCustomGroupBox* box = GroupBox();
  // An in-place box paints only its background, without caption or frame. Without any group box
  // behind the view info, the inherited painting takes over.
  if (IsInplace || !box) {
    if (!box) {
      inherited::PaintContent(ACanvas);
    } else if (!DrawBackground(ACanvas)) {
      ACanvas->FillRect(Bounds, BackgroundColor());
    }
    return;
  }
  // The draw handlers of the background and the caption may free the box, and
  // this view info with it.
  TcxObjectLinkScope alive(box);
  PaintStandaloneBackground(ACanvas, box);
  if (!alive.Alive()) return;
  DrawCaption(ACanvas);
  if (!alive.Alive()) return;
  ACanvas->SaveClipRegion();
  TFinally restore{[&] { ACanvas->RestoreClipRegion(); }};
  // Keeps the frame line from running through the caption, which is already painted. A panel's
  // border goes round the outside, so nothing is cut out there.
  if (!box->PanelStyle()->Active() && !CaptionRect.IsEmpty()) ACanvas->ExcludeClipRect(CaptionRect);
  PaintFrame(ACanvas, box);
  if (IsDBEditPaintCopyDrawing) DrawButtons(ACanvas);
}

IMPLEMENT_CLASS(TcxGroupBoxViewInfo, TcxCustomTextEditViewInfo, ConstructPlain<TcxGroupBoxViewInfo>)

// ---------------------------------------------------------------------------
// TcxCustomGroupBox
// ---------------------------------------------------------------------------

TcxCustomGroupBox::~TcxCustomGroupBox() {
  // Both objects are made in InitializeEdit and belong to the box.
  TObject::Free(FPanelStyle);
  TObject::Free(FCaptionFont);
}

TcxCustomEditPropertiesClass TcxCustomGroupBox::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomGroupBoxProperties>();
}

TcxContainerViewInfoClass TcxCustomGroupBox::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxGroupBoxViewInfo>();
}

TcxPanelStyle* TcxCustomGroupBox::CreatePanelStyle() { return Make<TcxPanelStyle>(this); }

void TcxCustomGroupBox::InitializeEdit() {
  inherited::InitializeEdit();
  TControlStyle style = ControlStyle();
  style.Include(csAcceptsControls);
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  SetControlStyle(style);
  // The panel style does not exist yet at this point, so resizing and aligning can run without it.
  // This is why methods such as AdjustClientRect, HasNonClientArea and CalcBorderFrameRect test
  // FPanelStyle for null.
  SetBounds(Left(), Top(), 185, 105);
  FCaptionFont = Make<TFont>();
  RefreshCaptionFont();
  SetTabStop(false);
  FPanelStyle = CreatePanelStyle();
  FAutoSize = false;
  FRedrawOnResize = true;
}

void TcxCustomGroupBox::RefreshCaptionFont() {
  // The box keeps its own copy of the font, so each change of the style's font has to be followed
  // by this call before the caption is measured or drawn.
  if (FCaptionFont) FCaptionFont->Assign(Style()->GetVisibleFont());
}

TcxCustomLookAndFeelPainterClass TcxCustomGroupBox::SkinPainter() { return Style()->LookAndFeel()->SkinPainter(); }

bool TcxCustomGroupBox::IsVerticalCaption() const {
  const TcxGroupBoxCaptionPosition position = CaptionPosition();
  return (position == cxgpLeft || position == cxgpRight) && !(FPanelStyle && FPanelStyle->Active());
}

bool TcxCustomGroupBox::CanUseNonClientArea() { return kGroupBoxNonClientCaptionAllowed; }

// Both the layout and the window messages rely on this answer. When one of its conditions changes,
// UpdateNonClientArea has to follow, or the window keeps the old frame while the layout already
// uses the new one.
bool TcxCustomGroupBox::HasNonClientArea() {
  return FPanelStyle && !FPanelStyle->Active() && CanUseNonClientArea() && SkinPainter() && !Caption().empty() &&
         FAlignment != alCenterCenter;
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  LayoutChanged();
}

// The order matters: the font is needed for measuring, the window frame follows the new state of
// the caption, and the children are aligned last, when the client area has its final size.
void TcxCustomGroupBox::LayoutChanged() {
  if (IsDestroying()) return;
  RefreshCaptionFont();
  // The calculation asks the caption's measure handler, which may free the box.
  if (!CallUserCode({this}, [&] { ShortRefreshContainer(false); })) return;
  if (!UpdateNonClientArea()) return;
  Realign();
}

// Returns false only when the box was freed on the way, and callers must then stop at once.
// Without a window there is nothing to do, and the result is true.
bool TcxCustomGroupBox::UpdateNonClientArea() {
  if (!HandleAllocated() || !CanUseNonClientArea()) return true;
  const HWND wnd = Handle();
  // The frame change paints the frame at once, and the caption's draw handler
  // there may free the box.
  if (!CallUserCode({this}, [&] {
        // Nothing moves or changes size here: SWP_FRAMECHANGED alone makes the system send
        // WM_NCCALCSIZE again, which takes the band off or gives it back.
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }))
    return false;
  // Posted and not sent, so the full redraw and the second alignment happen in WndProc, after the
  // current call has finished.
  PostMessageW(wnd, WM_DXUPDATENONCLIENTAREA(), 0, 0);
  return true;
}

// A draw handler may free the box: the painting is then done, and its
// callers look behind it before they touch the box again.
bool TcxCustomGroupBox::DoCustomDrawCaption(TcxCanvas* ACanvas, const TRect& ABounds,
                                            TcxCustomLookAndFeelPainterClass APainter) {
  // Without a handler the result is false and the normal painting goes on. It is true when the
  // handler says it is done and also when the box was freed, so that callers stop in both cases.
  bool done = false;
  if (FOnCustomDrawCaption &&
      !CallUserCode({this}, [&] { FOnCustomDrawCaption(this, ACanvas, ABounds, APainter, done); }))
    return true;
  return done;
}

bool TcxCustomGroupBox::DoCustomDrawContentBackground(TcxCanvas* ACanvas, const TRect& ABounds,
                                                      TcxCustomLookAndFeelPainterClass APainter) {
  bool done = false;
  if (FOnCustomDrawContentBackground &&
      !CallUserCode({this}, [&] { FOnCustomDrawContentBackground(this, ACanvas, ABounds, APainter, done); }))
    return true;
  return done;
}

// Stretches the frame area out to the control's edge on the caption side, so that the caption's
// strip belongs to it. A panel starts from the whole control, where this changes nothing.
void TcxCustomGroupBox::CalcBorderFrameRect(TRect& ARect) {
  if (FPanelStyle && FPanelStyle->Active())
    ARect = TRect(0, 0, Width(), Height());
  else
    inherited::CalcBorderFrameRect(ARect);
  if (FAlignment == alCenterCenter) return;
  switch (CaptionPosition()) {
    case cxgpTop: ARect.Top = 0; break;
    case cxgpBottom: ARect.Bottom = Height(); break;
    case cxgpLeft: ARect.Left = 0; break;
    case cxgpRight: ARect.Right = Width(); break;
    default: break;
  }
}

// Gives the strip between the control's edge and the border for a top or left caption, and an
// empty rectangle otherwise. With a width of 185 and a border starting at 7, a top caption gives
// (0, 0, 185, 7).
void TcxCustomGroupBox::CalcRegionCutoutRect(TRect& ARect) {
  ARect = TRect();
  if ((FPanelStyle && FPanelStyle->Active()) || FAlignment == alCenterCenter) return;
  const TRect border = EditViewInfo()->BorderRect;
  switch (CaptionPosition()) {
    case cxgpTop: ARect = TRect(0, 0, Width(), border.Top); break;
    case cxgpLeft: ARect = TRect(0, 0, border.Left, Height()); break;
    default: break;
  }
}

bool TcxCustomGroupBox::IsShadowDrawn() {
  // The view data is made just for this question and freed on return.
  TObjectPtr<TcxCustomEditViewData> data(CreateEditViewData());
  return data->HasShadow();
}

TcxContainerStyle* TcxCustomGroupBox::PickStyleForState(TcxContainerState AState) {
  return AState.Contains(csDisabled) ? StyleDisabled() : Style();
}

TcxContainerStyleValues TcxCustomGroupBox::GetHiddenStyleValues() {
  TcxContainerStyleValues values = inherited::GetHiddenStyleValues();
  values.Include(csvHotTrack);
  return values;
}

void TcxCustomGroupBox::TakeColorAndFontFromStyle(TObject* ASender) {
  // The new font reaches the controls that take the box's, and their OnResize may free it.
  if (!CallUserCode({this}, [&] { inherited::TakeColorAndFontFromStyle(ASender); })) return;
  RefreshCaptionFont();
}

bool TcxCustomGroupBox::NeedsRedrawOnResize() {
  return FRedrawOnResize && (IsNativeStyleActive() || SkinPainter() || dxAreThemesUsable());
}

void TcxCustomGroupBox::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  inherited::LookAndFeelChanged(Sender, AChangedValues);
  // A new look may bring a skin or take it away, and the non-client band with it, so the frame is
  // brought up to date before the repaint.
  if (!UpdateNonClientArea()) return;
  Invalidate();
}

// A transparent box is left out, because its background is painted by a way of its own.
bool TcxCustomGroupBox::UsesParentBackground() {
  return !IsInplace() && IsNativeStyleActive() && ParentBackground() && !Transparent();
}

// Turns the view data's margins into the rectangle for the children. With margins of 2 on each
// side and a panel border width of 3, a box of 185 by 105 leaves (5, 5, 180, 100).
void TcxCustomGroupBox::AdjustClientRect(TRect& Rect) {
  Rect = TRect(0, 0, Width(), Height());
  if (!FPanelStyle) return;
  TObjectPtr<TcxCustomEditViewData> data(CreateEditViewData());
  const TRect extent = data->GetClientExtent(EditViewInfo());
  Rect = TRect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
  if (FPanelStyle->Active()) {
    const int w = FPanelStyle->BorderWidth();
    Rect = TRect(Rect.Left + w, Rect.Top + w, Rect.Right - w, Rect.Bottom - w);
  }
}

void TcxCustomGroupBox::CreateHandle() {
  inherited::CreateHandle();
  // Earlier calls did nothing for lack of a window, so the frame is settled now.
  UpdateNonClientArea();
}

void TcxCustomGroupBox::Paint() {
  bool done = false;
  // The handler may free the box: nothing of it is painted then.
  if (FOnCustomDraw && !CallUserCode({this}, [&] { FOnCustomDraw(this, done); })) return;
  if (done) return;
  inherited::Paint();
}

void TcxCustomGroupBox::Resize() {
  // OnResize may free the box.
  if (!CallUserCode({this}, [&] { inherited::Resize(); })) return;
  // The caption band runs along the whole side, so its part in the window frame must be redrawn at
  // the new length; RDW_FRAME includes that part.
  if (HandleAllocated() && HasNonClientArea())
    RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TcxCustomGroupBox::AfterFontChange() {
  inherited::AfterFontChange();
  Realign();
}

void TcxCustomGroupBox::AfterTextChange() {
  if (!CallUserCode({this}, [&] { inherited::AfterTextChange(); })) return;
  // The calculation asks the caption's measure handler, which may free the box.
  if (!CallUserCode({this}, [&] { ShortRefreshContainer(false); })) return;
  // The second test is for a caption that has just become empty: HasNonClientArea is already false
  // then, but the window still has the old band and must give it back.
  if ((HasNonClientArea() || SkinPainter()) && !UpdateNonClientArea()) return;
  Invalidate();
}

// Counts only the skin's margins across the caption, not the text height, which stays in the
// client area. Margins of 3 and 3 give 6, the same amount by which CalculateCaption moves the
// caption out.
int TcxCustomGroupBox::CaptionBand() {
  TcxCustomLookAndFeelPainterClass skin = SkinPainter();
  if (!skin) return 0;
  const TRect band = skin->GroupBoxBorderSize(true, CaptionPosition());
  const TcxGroupBoxCaptionPosition position = CaptionPosition();
  return (position == cxgpTop || position == cxgpBottom) ? band.Top + band.Bottom : band.Left + band.Right;
}

void TcxCustomGroupBox::WndProc(TMessage& Message) {
  // Handles the message posted by UpdateNonClientArea. The test against 0 keeps WM_NULL from being
  // taken for it while no id is registered.
  if (Message.Msg == WM_DXUPDATENONCLIENTAREA() && Message.Msg != 0) {
    if (CanUseNonClientArea()) {
      RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      Realign();
    }
    return;
  }
  if (Message.Msg == WM_NCCALCSIZE && HasNonClientArea()) {
    // The inherited handling comes first and takes off the normal borders; the band is then cut
    // from what is left. In both forms of this message LParam points to data that begins with the
    // window rectangle, so the cast holds for either.
    inherited::WndProc(Message);
    auto* r = reinterpret_cast<RECT*>(Message.LParam);
    const int band = CaptionBand();
    switch (CaptionPosition()) {
      case cxgpTop: r->top += band; break;
      case cxgpBottom: r->bottom -= band; break;
      case cxgpLeft: r->left += band; break;
      case cxgpRight: r->right -= band; break;
      default: break;
    }
    return;
  }
  // The caption's part in the frame is painted here, and the message then goes on to the inherited
  // handling at the end, unless the box is gone or there is no canvas.
  if (Message.Msg == WM_NCPAINT && HasNonClientArea()) {
    const HWND wnd = Handle();
    HDC dc = GetWindowDC(wnd);
    if (dc) {
      TcxPaintCanvas* canvas = cxGetSharedPaintCanvas();
      if (!canvas) {   // the graphics module has shut down
        ReleaseDC(wnd, dc);
        return;
      }
      // The caption's draw handler may free the box.
      TcxObjectLinkScope alive(this);
      // A paint further up the stack may be drawing through the shared canvas,
      // on its own DC or on a canvas it wraps: it gets them back as they were.
      canvas->BeginPaint(dc);
      bool dcGone = false;
      {
        TFinally end{[&] {
          // A handler that destroyed the window (freed the box) had the
          // system take its DC back, and a paint the handler started may hold
          // that DC by now: nothing more is done on it.
          dcGone = !IsWindow(wnd);
          canvas->EndPaint(dcGone);
        }};
        const int band = CaptionBand();
        const TcxGroupBoxCaptionPosition position = CaptionPosition();
        // A window DC starts at the window's corner, while CaptionRect counts from the client area
        // and begins at minus the band. Moving the origin by the band brings, for example, -6 to
        // 0. Bottom and right captions need no shift.
        const TPoint shift(position == cxgpLeft ? band : 0, position == cxgpTop ? band : 0);
        SetWindowOrgEx(dc, -shift.X, -shift.Y, nullptr);
        canvas->IntersectClipRect(GroupBoxViewInfo()->CaptionRect);
        GroupBoxViewInfo()->DrawCaption(canvas);
      }
      // When the window is destroyed the system has taken its DC back, so there is nothing to
      // release.
      if (!dcGone) ReleaseDC(wnd, dc);
      if (!alive.Alive()) return;
    }
  }
  if (Message.Msg == WM_SIZE && HasNonClientArea()) {
    // OnResize, run from here, may free the box.
    if (!CallUserCode({this}, [&] { inherited::WndProc(Message); })) return;
    // The band changes its length with the window, so the frame is redrawn after the inherited
    // handling has applied the new size.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    return;
  }
  inherited::WndProc(Message);
}

void TcxCustomGroupBox::CMDialogChar(TWMKey& Message) {
  // The box is no tab stop itself, so its accelerator moves the focus to the first control inside
  // it. The flag is set only while that happens and is cleared on every way out, provided that the
  // box still exists.
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // Focusing the first control runs its OnEnter, which may free the group.
    TObjectWatch alive(this);
    FIsAccelCharHandling = true;
    TFinally done{[&] {
      if (alive.Alive()) FIsAccelCharHandling = false;
    }};
    SelectFirst();
    // The message belongs to its sender and not to the box, so the result can be set even after
    // the box was freed.
    Message.Result = 1;
    return;
  }
  // A key that is not this box's accelerator goes on to the inherited handler, so that other
  // controls get their chance.
  DispatchInherited(TcxCustomGroupBox::StaticClass(), &Message);
}

BEGIN_CLASS(TcxCustomGroupBox, TcxCustomEdit, (ConstructWith<TcxCustomGroupBox, TComponent>))
  b.template Constructor<TComponent*, bool>();
  b.Message<&TcxCustomGroupBox::CMDialogChar>(CM_DIALOGCHAR);
  DefaultValue(b.DeclareProp(L"Alignment", &TcxCustomGroupBox::Alignment, &TcxCustomGroupBox::SetAlignment),
               alTopLeft);
  b.DeclareProp(L"PanelStyle", &TcxCustomGroupBox::PanelStyle, &TcxCustomGroupBox::SetPanelStyle);
  DefaultValue(b.DeclareProp(L"RedrawOnResize", &TcxCustomGroupBox::RedrawOnResize,
                             &TcxCustomGroupBox::SetRedrawOnResize),
               true);
  b.DeclareProp(L"OnCustomDraw", &TcxCustomGroupBox::OnCustomDraw, &TcxCustomGroupBox::SetOnCustomDraw);
  b.DeclareProp(L"OnCustomDrawCaption", &TcxCustomGroupBox::OnCustomDrawCaption,
                &TcxCustomGroupBox::SetOnCustomDrawCaption);
  b.DeclareProp(L"OnCustomDrawContentBackground", &TcxCustomGroupBox::OnCustomDrawContentBackground,
                &TcxCustomGroupBox::SetOnCustomDrawContentBackground);
  b.DeclareProp(L"OnMeasureCaptionHeight", &TcxCustomGroupBox::OnMeasureCaptionHeight,
                &TcxCustomGroupBox::SetOnMeasureCaptionHeight);
END_CLASS

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void cxGroupBoxInitialize() { GroupBoxNonClientMessageSlot() = RegisterWindowMessageW(L"WM_DXUPDATENONCLIENTAREA"); }

// Later messages are no longer taken as frame updates. The system keeps the registered id, and
// registering the same name again in the session gives the same number.
void cxGroupBoxFinalize() { GroupBoxNonClientMessageSlot() = 0; }
