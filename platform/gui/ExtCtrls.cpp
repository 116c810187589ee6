/*
 * Draws raised and sunken edges and builds two controls on them: a panel that holds other controls
 * and a purely painted bevel. Frame3D paints a frame and shrinks the caller's rectangle, so the
 * panel's Paint chains the outer bevel, the inner bevel, the fill and the caption through one
 * rectangle. BevelSize gives the same inset to child layout and must stay in step with that
 * painting. Property setters store the value first, then repaint, lay the children out again or
 * recreate the window, depending on what the value affects. Layout and window changes can run user
 * handlers that free the panel, so code after them first checks that it still exists.
 */
#include "platform/gui/ExtCtrls.h"

#include <algorithm>

// Rect comes in with exclusive right and bottom edges and goes back the same way, reduced by Width
// on each side. For example, {0, 0, 10, 10} with Width 2 draws outlines at 0 and 9, then at 1 and
// 8, and returns {2, 2, 8, 8}. A Width of zero or less draws nothing and leaves Rect as it was.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  // Work on the inclusive rectangle: the frame's lines run through the last
  // column and row.
  --Rect.Right;
  --Rect.Bottom;
  for (; Width > 0; --Width) {
    // Left edge upwards and the top edge up to (not including) the top-right
    // corner, which belongs to the bottom colour like the bottom-left one.
    const TPoint topLeftEdge[] = {{Rect.Left, Rect.Bottom}, {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}};
    Canvas->Pen()->SetColor(TopColor);
    Canvas->Polyline(topLeftEdge);
    // Polyline leaves out its final point, so ending at Left - 1 makes the pixel at Left take the
    // bottom colour, over the top colour drawn there just before.
    const TPoint bottomRightEdge[] = {{Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left - 1, Rect.Bottom}};
    Canvas->Pen()->SetColor(BottomColor);
    Canvas->Polyline(bottomRightEdge);
    ++Rect.Left;
    ++Rect.Top;
    --Rect.Right;
    --Rect.Bottom;
  }
  // Back to exclusive edges, which FillRect and a further Frame3D call expect.
  ++Rect.Right;
  ++Rect.Bottom;
}

// ===========================================================================
// TCustomPanel
// ===========================================================================

BEGIN_CLASS(TCustomPanel, TCustomControl, nullptr)
  // These controls have a colour of their own: a descendant that publishes
  // ParentColor stores only a True.
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), false);
  b.Message<&TCustomPanel::CMTextChanged>(CM_TEXTCHANGED);
  b.Message<&TCustomPanel::CMCtl3DChanged>(CM_CTL3DCHANGED);
  b.Message<&TCustomPanel::WMWindowPosChanged>(WM_WINDOWPOSCHANGED);
END_CLASS

BEGIN_CLASS(TPanel, TCustomPanel, (ConstructWith<TPanel, TComponent>))
  using P = TPanel;
  PublishControl(b, {L"Align"});
  DefaultValue(b.Prop(L"Alignment", &P::Alignment, &P::SetAlignment), taCenter);
  PublishControl(b, {L"Anchors", L"AutoSize"});
  DefaultValue(b.Prop(L"BevelInner", &P::BevelInner, &P::SetBevelInner), bvNone);
  DefaultValue(b.Prop(L"BevelOuter", &P::BevelOuter, &P::SetBevelOuter), bvRaised);
  DefaultValue(b.Prop(L"BevelWidth", &P::BevelWidth, &P::SetBevelWidth), 1);
  PublishControl(b, {L"BiDiMode", L"BorderWidth"});
  DefaultValue(b.Prop(L"BorderStyle", &P::BorderStyle, &P::SetBorderStyle), bsNone);
  PublishControl(b, {L"Caption", L"Color", L"Constraints", L"Ctl3D", L"DoubleBuffered", L"DragCursor",
                     L"DragKind", L"DragMode", L"Enabled"});
  DefaultValue(b.Prop(L"FullRepaint", &P::FullRepaint, &P::SetFullRepaint), true);
  PublishControl(b, {L"Font"});
  DefaultValue(b.Prop(L"Locked", &P::Locked, &P::SetLocked), false);
  PublishControl(b, {L"ParentBackground", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont",
                     L"ParentShowHint", L"PopupMenu"});
  DefaultValue(b.Prop(L"ShowCaption", &P::ShowCaption, &P::SetShowCaption), true);
  PublishControl(b, {L"ShowHint", L"TabOrder", L"TabStop", L"Visible", L"OnCanResize", L"OnClick",
                     L"OnConstrainedResize", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver",
                     L"OnEndDrag", L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnResize", L"OnStartDrag"});
END_CLASS

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque relies on Paint covering the whole client area: the bevels draw the rim and the fill
  // takes everything inside it.
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                                csDoubleClicks, csReplicatable};
  SetBounds(left_, top_, 185, 41);
  SetColor(clBtnFace);
  // Agrees with the false default declared for ParentColor in the class table above.
  SetParentColor(false);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // A single border is a sunken edge with Ctl3D on and a thin line with it off. The choice is made
  // only as the window is created, which is why SetBorderStyle and CMCtl3DChanged recreate an
  // existing window.
  if (borderStyle_ == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  // Resizing repaints what changed; FullRepaint decides about the rest.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// The thickness of the bevels on one side: two bevels of width 2 give 4. bvSpace counts as well,
// since it takes up room although it is drawn in the panel's own colour.
int TCustomPanel::BevelSize() const {
  int size = 0;
  if (bevelOuter_ != bvNone) size += bevelWidth_;
  if (bevelInner_ != bvNone) size += bevelWidth_;
  return size;
}

// Keeps child controls off the bevels by taking their thickness from each side, after the
// inherited adjustment.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  const int size = BevelSize();
  Rect.Left += size;
  Rect.Top += size;
  Rect.Right -= size;
  Rect.Bottom -= size;
}

void TCustomPanel::Paint() {
  TCanvas* canvas = Canvas();
  TRect rect = ClientRect();
  // Captures rect by reference, so each bevel drawn moves the edges inwards for whatever is
  // painted next.
  auto bevel = [&](TPanelBevel cut) {
    if (cut == bvNone) return;
    if (cut == bvSpace) {
      Frame3D(canvas, rect, color_, color_, bevelWidth_);
      return;
    }
    const TColor light = clBtnHighlight, dark = clBtnShadow;
    if (cut == bvLowered)
      Frame3D(canvas, rect, dark, light, bevelWidth_);
    else
      Frame3D(canvas, rect, light, dark, bevelWidth_);
  };
  // The outer bevel must come first, because the inner one is drawn in the rectangle it leaves.
  bevel(bevelOuter_);
  bevel(bevelInner_);
  canvas->Brush()->SetColor(color_);
  canvas->Brush()->SetStyle(bsSolid);
  canvas->FillRect(rect);
  const String caption = text_;
  if (!showCaption_ || caption.empty()) return;
  // Indexed by alignment_, so the order must follow the values of TAlignment.
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  canvas->Brush()->SetStyle(bsClear);
  canvas->SetFont(font_);
  const int fontHeight = canvas->TextHeight(L"W");
  // Centres one line of text by hand, because DT_VCENTER takes effect only together with
  // DT_SINGLELINE. With Top 1, Bottom 40 and a font height of 13, the text runs from 14 to 27.
  rect.Top = (rect.Bottom + rect.Top - fontHeight) / 2;
  rect.Bottom = rect.Top + fontHeight;
  UINT flags = DT_EXPANDTABS | DT_VCENTER | align[alignment_];
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  HDC dc = canvas->Handle();
  // The grey is set on the device context alone, so font_ keeps its own colour for when the panel
  // is enabled again.
  if (!Enabled()) SetTextColor(dc, ColorToGDI(clGrayText));
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r, flags);
}

// The client area changed: the children are laid out again, and their
// OnResize may free the panel.
void TCustomPanel::RealignAndInvalidate() {
  if (CallUserCode({this}, [&] { Realign(); })) Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  Invalidate();
}

// A bevel changes the area left for children, so it needs a new layout, where the alignment needs
// only a repaint. The layout call comes last because the panel may be gone when it returns.
void TCustomPanel::SetBevelInner(TPanelBevel value) {
  if (bevelInner_ == value) return;
  bevelInner_ = value;
  RealignAndInvalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel value) {
  if (bevelOuter_ == value) return;
  bevelOuter_ = value;
  RealignAndInvalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth value) {
  // Clamped before the comparison, so setting 0 on a panel of width 1 changes nothing and causes
  // no layout.
  if (value < 1) value = 1;
  if (bevelWidth_ == value) return;
  bevelWidth_ = value;
  RealignAndInvalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // Without a window there is nothing to redo: CreateParams reads the new style when one is made.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomPanel::SetShowCaption(bool value) {
  if (showCaption_ == value) return;
  showCaption_ = value;
  Invalidate();
}

// The caption is drawn by Paint, so new text shows only after a repaint.
void TCustomPanel::CMTextChanged(TMessage&) { Invalidate(); }

// Ctl3D affects the window's style only through a single border. Without one, or before the window
// exists, the message goes straight to the inherited handler.
void TCustomPanel::CMCtl3DChanged(TMessage& Message) {
  // The new window is shown at once, and its own OnResize as it is made or its
  // controls' paint may free the panel: the change ends there.
  if (borderStyle_ == bsSingle && HandleAllocated() && !RecreateWndSurvived()) return;
  DispatchInherited(TCustomPanel::StaticClass(), &Message);
}

// CreateParams removes the class styles that redraw a window on resizing, so the repaint is
// decided here. With FullRepaint off, no text and no bevels, the panel is not invalidated as a
// whole.
void TCustomPanel::WMWindowPosChanged(TWMWindowPosMsg& Message) {
  // A plain move carries SWP_NOSIZE and needs no repaint; a null WindowPos counts as no resize.
  const bool resized = Message.WindowPos && !(Message.WindowPos->flags & SWP_NOSIZE);
  TObjectWatch self(this);   // the size's OnResize may free the panel
  DispatchInherited(TCustomPanel::StaticClass(), &Message);
  // Bevels and a centred caption move with the size.
  if (resized && self.Alive() && (fullRepaint_ || !text_.empty() || BevelSize() > 0)) Invalidate();
}

// ===========================================================================
// TBevel
// ===========================================================================

BEGIN_CLASS(TBevel, TGraphicControl, (ConstructWith<TBevel, TComponent>))
  PublishControl(b, {L"Align", L"Anchors", L"Constraints", L"ParentShowHint"});
  DefaultValue(b.Prop(L"Shape", &TBevel::Shape, &TBevel::SetShape), bsBox);
  PublishControl(b, {L"ShowHint"});
  DefaultValue(b.Prop(L"Style", &TBevel::Style, &TBevel::SetStyle), bsLowered);
  PublishControl(b, {L"Visible"});
END_CLASS

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Adds to the inherited style set, where the panel's constructor replaces it.
  controlStyle_ += csReplicatable;
  SetBounds(left_, top_, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
  if (shape_ == value) return;
  shape_ = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  if (style_ == value) return;
  style_ = value;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* canvas = Canvas();
  const int w = width_, h = height_;
  if (ComponentState().Contains(csDesigning) && shape_ == bsSpacer) {
    // A spacer is invisible at run time; at design time its outline shows.
    canvas->Pen()->SetStyle(psDot);
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, w, h);
    return;
  }
  canvas->Pen()->SetStyle(psSolid);
  canvas->Pen()->SetWidth(1);
  // The first colour goes to the top or left line, the second to the one below or right of it.
  // Shadow before highlight looks sunken, the reverse raised.
  TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
  // An outline whose left and top edges (with the bottom-left corner) take
  // `a` and whose right and bottom edges (with the top-right corner) take
  // `b`; r is inclusive.
  auto box = [&](TRect r, TColor a, TColor b) {
    const TPoint leftTop[] = {{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}};
    canvas->Pen()->SetColor(a);
    canvas->Polyline(leftTop);
    const TPoint rightBottom[] = {{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
    canvas->Pen()->SetColor(b);
    canvas->Polyline(rightBottom);
  };
  auto line = [&](TColor c, int x1, int y1, int x2, int y2) {
    canvas->Pen()->SetColor(c);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
  };
  switch (shape_) {
    case bsBox:
      box({0, 0, w - 1, h - 1}, first, second);
      break;
    case bsFrame:
      // Two outlines one pixel apart give the etched (or embossed) frame.
      box({1, 1, w - 1, h - 1}, second, second);
      // Drawn second so that the first colour wins where the outlines cross: at (48, 1) and (1,
      // 48) for a 50 by 50 bevel.
      box({0, 0, w - 2, h - 2}, first, first);
      break;
    case bsTopLine:
      // LineTo stops short of its end point, so passing w reaches the last column, w - 1; the
      // vertical lines use h in the same way.
      line(first, 0, 0, w, 0);
      line(second, 0, 1, w, 1);
      break;
    case bsBottomLine:
      // The pair fills the last two rows, 48 and 49 when the height is 50.
      line(first, 0, h - 2, w, h - 2);
      line(second, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(first, 0, 0, 0, h);
      line(second, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(first, w - 2, 0, w - 2, h);
      line(second, w - 1, 0, w - 1, h);
      break;
    // Reached only outside design mode, where a spacer takes up room but paints nothing.
    case bsSpacer:
      break;
  }
}
