/*
 * Works out how a text editor's value is laid out, measured and painted. The view data turns the
 * edit value into display text, computes the text rectangle and drawing flags, and stores them in
 * a view info, which then paints without going back to the properties. Row breaking is put off
 * until the first paint and cached in TextOutData, so Calculate has to clear that cache and Offset
 * has to move it. Measuring and painting go through the same flags and the same row breaker. The
 * cx... functions hold the shared bodies that the methods forward to.
 */
#include "editors/core/cxTextEditViewData.h"

#include "editors/core/cxTextEdit.h"
#include "editors/core/cxEditPaintUtils.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using namespace cxTextFormat;

unsigned TextEditHorzFlag(TAlignment AAlignment) {
  switch (AAlignment) {
    case taCenter:
      return taCenterX;
    case taRightJustify:
      return taRight;
    default:
      return taLeft;
  }
}

// The vertical code sits above the horizontal one, shifted by AlignYShift, so the two can be
// combined with a bitwise or and taken apart again with AlignYMask, as GetTextBaseLine does. An
// alignment that is neither centred nor bottom counts as top.
unsigned TextEditVertFlag(TcxEditVertAlignment AAlignment) {
  switch (AAlignment) {
    case taVCenter:
      return taCenterY << AlignYShift;
    case taBottomJustify:
      return taBottom << AlignYShift;
    default:
      return taTop << AlignYShift;
  }
}

void TextEditOffsetRect(TRect& R, int DX, int DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
}

// System colours are resolved to real RGB first, because flipping the bits of a symbolic colour
// would give no useful contrast. For example 0x0000FF becomes 0xFFFF00.
TColor TextEditInverse(TColor AColor) { return static_cast<TColor>(ColorToRGB(AColor) ^ 0xFFFFFF); }

bool TextEditUsesThemedEdits() { return cxShouldPaintThemed(true, totEdit); }

// Lays the text out in R with the flags; the row count, and the widest row.
int TextEditBreakRows(HDC ADC, const String& AText, const TRect& R, unsigned AFlags, int AMaxLineCount,
                      int& AMaxWidth) {
  // Layout parameters come from the device context, so callers assign the font to the canvas
  // before they call this.
  TcxTextParams params{};
  cxInitTextParamsFromDC(ADC, static_cast<int>(AFlags), params);
  TcxTextRows rows;
  int count = 0;
  cxBreakTextIntoRows(ADC, AText.c_str(), static_cast<int>(AText.size()), &cxMeasureRowExtent, nullptr, AMaxLineCount,
                      count, rows, params, R);
  AMaxWidth = cxMaxTextRowWidth(rows, count);
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------
// TcxCustomTextEditViewData
// ---------------------------------------------------------------------------

TcxCustomTextEditViewData::TcxCustomTextEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                                     bool AIsInplace)
    : TcxCustomEditViewData(AProperties, AStyle, AIsInplace) {}

// The cast yields null both for no editor and for an editor of another kind, so either case
// answers false.
bool TcxCustomTextEditViewData::IsTextEditView() {
  auto* edit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  return edit && edit->IsEditClass();
}

void TcxCustomTextEditViewData::InitializeFromProperties() {
  inherited::InitializeFromProperties();
  // Cached here for GetValueText, which reads the flag instead of asking the properties on each
  // call; this has to run before any value is turned into text.
  FIsValueEditorWithValueFormatting = Properties->IsValueEditorWithValueFormatting();
}

unsigned TcxCustomTextEditViewData::GetDrawTextFlags() {
  // Starts out as a single line; PrepareTextDrawing swaps that for word wrapping when an
  // auto-height editor needs more than one row.
  return TextEditHorzFlag(HorzAlignment) | TextEditVertFlag(VertAlignment) | SingleLine | PreventLeftExceed |
         PreventTopExceed;
}

void TcxCustomTextEditViewData::GetDrawTextOffset(TRect& AOffsets) { cxTextEditDrawOffsets(this, AOffsets); }

void cxTextEditDrawOffsets(TcxCustomTextEditViewData* AViewData, TRect& AOffsets) {
  AOffsets = AViewData->EditContentParams.Offsets;
  const TcxEditEditingStyle style = AViewData->TextProperties()->GetEditingStyle();
  // A standalone text editor that shows its text without free typing gets the text one pixel
  // further in at the top, the bottom and the side it is aligned to. cxMeasureEditText accounts
  // for the horizontal pixel through alignmentPixel, so the two conditions have to stay in step.
  if (!AViewData->IsInplace && dynamic_cast<TcxCustomTextEdit*>(AViewData->Edit) &&
      (style == esFixedList || style == esNoEdit)) {
    ++AOffsets.Top;
    --AOffsets.Bottom;
    if (AViewData->HorzAlignment == taRightJustify)
      ++AOffsets.Right;
    else
      ++AOffsets.Left;
  }
}

void TcxCustomTextEditViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                          TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  // The inherited calculation can leave this object abandoned; nothing below may then touch the
  // properties or the view info.
  if (Abandoned()) return;
  auto* viewInfo = static_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  viewInfo->DrawSelectionBar = false;
  viewInfo->EditingStyle = TextProperties()->GetEditingStyle();
  viewInfo->IsEditClass = IsTextEditView();
  viewInfo->HasPopupWindow = Edit && Edit->HasPopupWindow();
  TRect offsets;
  GetDrawTextOffset(offsets);
  const TRect& client = viewInfo->ClientRect;
  viewInfo->TextRect = TRect(client.Left + offsets.Left, client.Top + offsets.Top, client.Right - offsets.Right,
                             client.Bottom - offsets.Bottom);
  // Outside a grid-like container the text rectangle is stretched to hold at least one row, but
  // not past the client area. With a client area from 0 to 20, offsets of 4 and a row height of
  // 16, the rectangle 4 to 16 is too low and its bottom moves to 20.
  if (!IsInplace) {
    TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
    TcxCanvas canvas(bitmap->Canvas());
    canvas.Font()->Assign(Style->GetVisibleFont());
    const int rowHeight = canvas.TextHeight(L"Zg");
    if (viewInfo->TextRect.Bottom - viewInfo->TextRect.Top < rowHeight)
      viewInfo->TextRect.Bottom = std::min(viewInfo->TextRect.Top + rowHeight, client.Bottom);
  }
  viewInfo->MaxLineCount = GetLineCountLimit();
  // Drops the rows cached by an earlier paint, which were broken for the old rectangle and text.
  // Without this the next paint would reuse them.
  viewInfo->TextOutData.Initialized = false;
  // No canvas is at hand here, so PrepareTextDrawing measures on a temporary bitmap if it needs to
  // measure at all. It reads TextRect, so it comes after the rectangle is final.
  PrepareTextDrawing(nullptr, viewInfo);
}

// Chooses between one line and wrapped rows. The flags are rebuilt from GetDrawTextFlags on each
// call, so a wrap chosen earlier does not linger. AViewInfo must already have its Text and
// TextRect for the row count to be right.
void TcxCustomTextEditViewData::PrepareTextDrawing(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  const TcxEditPaintOptions paintOptions = EffectivePaintOptions();
  AViewInfo->DrawTextFlags = GetDrawTextFlags();
  if (!TextProperties()->IsMultiLine() && Properties->GetSupportedOperations().Contains(esoAutoHeight) &&
      paintOptions.Contains(epoAutoHeight)) {
    TObjectPtr<TBitmap> bitmap;
    TcxCanvas* canvas = ACanvas;
    TObjectPtr<TcxCanvas> ownCanvas;
    if (!canvas) {
      bitmap.reset(Make<TBitmap>());
      ownCanvas.reset(Make<TcxCanvas>(bitmap->Canvas()));
      canvas = ownCanvas.get();
    }
    if (TFont* font = Style->GetVisibleFont()) canvas->Font()->Assign(font);
    TRect offsets;
    GetDrawTextOffset(offsets);
    const TRect& textRect = AViewInfo->TextRect;
    const TSize correction = GetEditContentSizeCorrection();
    const TRect& content = EditContentParams.Offsets;
    // Adding the offsets back gives the client width, from which only the content offsets and the
    // size correction are taken. The extra alignment pixel therefore does not narrow the wrap
    // width: a client width of 100 with offsets 3 and 2 and content offsets 2 and 2 leaves 96
    // before the correction, though the text rectangle is 95 wide.
    int width = textRect.Width() + offsets.Left + offsets.Right - correction.cx - content.Left - content.Right;
    if (HorzAlignment == taRightJustify) ++width;
    const int rowHeight = std::max(1, canvas->TextHeight(L"Zg"));
    // Rows that fit, rounded up, plus one: a height of 40 with rows of 16 gives 3 + 1 = 4. The
    // spare row is enough to notice that the text is too tall without breaking all of a long text.
    // The sum is done in 64 bits so a huge height cannot overflow.
    const int limit = static_cast<int>((std::max(textRect.Height(), 0) + std::int64_t{rowHeight} - 1) / rowHeight + 1);
    const unsigned flags = (AViewInfo->DrawTextFlags & ~static_cast<unsigned>(SingleLine)) | WordBreak | EditControl |
                           CalcRowCount;
    int widest = 0;
    const int rows = TextEditBreakRows(canvas->Handle(), AViewInfo->Text, TRect(0, 0, std::max(width, 1), 0x3FFFFFFF),
                                       flags, limit, widest);
    if (rows > 1) {
      AViewInfo->DrawTextFlags = (AViewInfo->DrawTextFlags & ~static_cast<unsigned>(SingleLine)) | WordBreak | EditControl;
      // Text taller than its rectangle loses its vertical alignment, since centring it or setting
      // it to the bottom could push the first rows out of view.
      if (cxEditRowsExtent(rows, rowHeight) > textRect.Height()) AViewInfo->DrawTextFlags &= ~static_cast<unsigned>(AlignYMask);
    }
  }
  if (paintOptions.Contains(epoShowEndEllipsis)) AViewInfo->DrawTextFlags |= EndEllipsis;
  AViewInfo->ComboBoxStyle = UsesThemedComboText();
}

// Sets the text alone; the selection is not touched here, unlike in EditValueToDrawValue.
void TcxCustomTextEditViewData::DisplayValueToDrawValue(const Variant& ADisplayValue,
                                                        TcxCustomTextEditViewInfo* AViewInfo) {
  String text = VarToStr(ADisplayValue);
  TextProperties()->DisplayValueToDisplayText(text);
  AViewInfo->Text = text;
}

void TcxCustomTextEditViewData::EditValueToDrawValue(TcxCanvas*, const Variant& AEditValue,
                                                     TcxCustomEditViewInfo* AViewInfo) {
  auto* viewInfo = static_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  if (PreviewMode)
    viewInfo->Text.clear();
  else
    MakeDisplayTextFromValue(AEditValue, viewInfo->Text, viewInfo);
  // Making the display text can also end with this object abandoned, so the selection fields are
  // read only after this check.
  if (Abandoned()) return;
  PrepareSelection(viewInfo);
}

// Copies the selection and settles its colours, where clDefault means not set. With one colour
// given, the other is its inverse; with both given, both are used as they are. An empty selection
// returns early and leaves the view info's colours as they were.
void TcxCustomTextEditViewData::PrepareSelection(TcxCustomTextEditViewInfo* AViewInfo) {
  AViewInfo->SelStart = SelStart;
  AViewInfo->SelLength = SelLength;
  if (SelLength == 0) return;
  if (SelBackgroundColor == clDefault && SelTextColor != clDefault) {
    AViewInfo->SelTextColor = SelTextColor;
    AViewInfo->SelBackgroundColor = TextEditInverse(SelTextColor);
  } else if (SelBackgroundColor == clDefault) {
    // An editor whose own background is the highlight colour would hide a highlight-coloured
    // selection, so white on black is used instead.
    if (Style->Color() == clHighlight) {
      AViewInfo->SelBackgroundColor = static_cast<TColor>(0);
      AViewInfo->SelTextColor = static_cast<TColor>(0xFFFFFF);
    } else {
      AViewInfo->SelBackgroundColor = clHighlight;
      AViewInfo->SelTextColor = clHighlightText;
    }
  } else {
    AViewInfo->SelBackgroundColor = SelBackgroundColor;
    AViewInfo->SelTextColor = SelTextColor != clDefault ? SelTextColor : TextEditInverse(SelBackgroundColor);
  }
}

void TcxCustomTextEditViewData::GetValueText(const Variant& AEditValue, String& AText) {
  // Such editors get the plain conversion of the value, with no display formatting and no
  // DisplayValueToDisplayText step.
  if (FIsValueEditorWithValueFormatting) {
    AText = VarToStr(AEditValue);
    return;
  }
  // The text the editor shows for the value: a value its properties cannot
  // display (a text that is no date for a date editor) is measured and drawn
  // as the editor shows it, not converted (which raises).
  Variant displayValue;
  const bool focused = InternalFocused();
  // The validity check takes its argument by reference and may change it, so it works on a copy
  // and the original value goes on to be displayed. Properties that use no display value skip the
  // check.
  Variant value = AEditValue;
  if (!TextProperties()->UsesDisplayValue() || TextProperties()->IsEditValueValid(value, focused))
    Properties->PrepareDisplayValue(AEditValue, displayValue, focused);
  else
    TextProperties()->GetInvalidValueDisplayValue(AEditValue, displayValue, focused);
  AText = VarToStr(displayValue);
  TextProperties()->DisplayValueToDisplayText(AText);
}

TRect TcxCustomTextEditViewData::GetClientExtent(TcxCustomEditViewInfo* AViewInfo) {
  TRect result = inherited::GetClientExtent(AViewInfo);
  // One more pixel on the right for a standalone themed combo; cxMeasureEditText leaves out its
  // alignment pixel under the same two theme conditions.
  if (!IsInplace && UsesThemedComboText() && TextEditUsesThemedEdits()) ++result.Right;
  return result;
}

void TcxCustomTextEditViewData::CalculateButtonThemeInfo(TcxEditButtonViewInfo* AButtonViewInfo) {
  inherited::CalculateButtonThemeInfo(AButtonViewInfo);
  // Runs after the inherited method so that it overrides the state set there; state 4 is left
  // alone.
  if (!IsInplace && NativeStyle && TextProperties()->GetEditingStyle() == esFixedList &&
      AButtonViewInfo->Data.ComboBoxStyle && AButtonViewInfo->Data.NativeState != 4)
    AButtonViewInfo->Data.NativeState = 1;
}

TSize TcxCustomTextEditViewData::MeasureContent(TcxCanvas* ACanvas, const Variant& AEditValue,
                                                const TcxEditSizeProperties& ASizeProperties) {
  return cxMeasureEditText(this, ACanvas, AEditValue, ASizeProperties);
}

// Returns the size the content needs. A negative width asks for the natural width; otherwise the
// text is wrapped into the given width and the height follows from the rows. The canvas font is
// replaced and not restored.
TSize cxMeasureEditText(TcxCustomTextEditViewData* AViewData, TcxCanvas* ACanvas, const Variant& AEditValue,
                        const TcxEditSizeProperties& ASizeProperties) {
  if (TFont* font = AViewData->Style->GetVisibleFont()) ACanvas->Font()->Assign(font);
  const unsigned flags = AViewData->GetDrawTextFlags();
  const TSize correction = AViewData->GetEditContentSizeCorrection();
  String text;
  AViewData->MakeDisplayTextFromValue(AEditValue, text);
  // An empty size is returned at once, because the view data must not be used further after being
  // abandoned.
  if (AViewData->Abandoned()) return TSize();
  const int rowHeight = ACanvas->TextHeight(L"Zg");
  const bool allowZero = AViewData->EffectivePaintOptions().Contains(epoAllowZeroHeight);
  const TcxEditEditingStyle style = AViewData->TextProperties()->GetEditingStyle();
  const bool alignmentPixel = !AViewData->IsInplace && dynamic_cast<TcxCustomTextEdit*>(AViewData->Edit) &&
                              (style == esFixedList || style == esNoEdit) &&
                              !(AViewData->UsesThemedComboText() && TextEditUsesThemedEdits());
  const bool autoHeight = AViewData->EffectivePaintOptions().Contains(epoAutoHeight) &&
                          AViewData->Properties->GetSupportedOperations().Contains(esoAutoHeight);
  TSize size;
  if (ASizeProperties.Width < 0) {
    if (!(flags & SingleLine) || autoHeight) {
      int widest = 0;
      TextEditBreakRows(ACanvas->Handle(), text, TRect(0, 0, 0x3FFFFFFF, 0x3FFFFFFF), flags & ~SingleLine,
                        ASizeProperties.MaxLineCount, widest);
      size.cx = widest;
      // The height reserves MaxLineCount rows however many the text fills, or one row when there
      // is no limit; the break above serves to find the widest row.
      size.cy = ASizeProperties.MaxLineCount > 0 ? cxEditRowsExtent(ASizeProperties.MaxLineCount, rowHeight) : rowHeight;
    } else {
      size.cy = rowHeight;
      size.cx = text.empty() ? 0 : ACanvas->TextWidth(text);
    }
  } else {
    // The pixels lost to the cell or to the alignment offset narrow the wrapping but not the
    // reported width: an in-place width of 100 wraps at 98 and still returns 100 before the
    // correction.
    int available = ASizeProperties.Width;
    if (AViewData->IsInplace) available -= 2;
    if (alignmentPixel) --available;
    // With no room left nothing can be wrapped, so the height falls back to one row, or to zero
    // for empty text where the paint options allow it.
    if (available <= 0) {
      size.cx = 0;
      size.cy = text.empty() && allowZero ? 0 : rowHeight;
    } else {
      size.cx = ASizeProperties.Width;
      if (text.empty()) {
        size.cy = allowZero ? 0 : rowHeight;
      } else {
        int widest = 0;
        const int rows = TextEditBreakRows(ACanvas->Handle(), text, TRect(0, 0, available, 0x3FFFFFFF),
                                           (flags & ~SingleLine) | WordBreak | EditControl,
                                           ASizeProperties.MaxLineCount, widest);
        // At least one row is counted, so text that breaks into no rows still has a height.
        size.cy = cxEditRowsExtent(std::max(rows, 1), rowHeight);
      }
    }
  }
  // A width given as large as an int holds stays that large: the extra
  // pixels never wrap it round to a negative size.
  auto saturated = [](std::int64_t AValue) {
    // For example INT_MAX plus one alignment pixel is summed in 64 bits and comes back as INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(AValue, INT_MIN, INT_MAX));
  };
  size.cx = saturated(std::int64_t{size.cx} + (alignmentPixel ? 1 : 0) + correction.cx);
  // A zero height stays zero; adding the correction would undo epoAllowZeroHeight.
  if (size.cy > 0) size.cy = saturated(std::int64_t{size.cy} + correction.cy);
  return size;
}

// ---------------------------------------------------------------------------
// TcxCustomTextEditViewInfo
// ---------------------------------------------------------------------------

void TcxCustomTextEditViewInfo::PaintContent(TcxCanvas* ACanvas) { cxPaintTextEditViewInfo(ACanvas, this); }

// Paints from back to front: background and buttons, inner margin, selection bar, text, then the
// focus rectangle. A later step draws over an earlier one, so the order matters.
void cxPaintTextEditViewInfo(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  TcxEditBackgroundPaintingStyle area = bpsSolid;
  if (AViewInfo->ComboBoxStyle)
    area = AViewInfo->EditingStyle == esFixedList || AViewInfo->EditingStyle == esNoEdit ? bpsComboListEdit
                                                                                          : bpsComboEdit;
  cxDrawEditBackgroundAndButtons(ACanvas, AViewInfo, !AViewInfo->Transparent && !AViewInfo->DrawSelectionBar, area);
  TRect r = AViewInfo->ClientRect;
  // A standalone editor keeps a one-pixel margin inside its client area. It is filled with the
  // background colour where needed, and r shrinks by it so that the selection bar, custom drawing
  // and focus rectangle stay inside.
  if (!AViewInfo->IsInplace) {
    if ((!AViewInfo->NativeStyle || AViewInfo->DrawSelectionBar) && !AViewInfo->Transparent &&
        AViewInfo->EditingStyle != esNoEdit) {
      const TColor background = AViewInfo->BackgroundColor();
      ACanvas->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1), background);
      ACanvas->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), background);
      ACanvas->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom), background);
      ACanvas->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom), background);
    }
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  }
  // Owner drawing replaces both the selection bar and the text; with no handler set, the content
  // area stays as the background left it.
  if (AViewInfo->IsOwnerDrawing) {
    if (AViewInfo->CustomDrawHandler) AViewInfo->CustomDrawHandler(ACanvas, r);
  } else {
    if (AViewInfo->DrawSelectionBar) ACanvas->FillRect(r, clHighlight);
    // An inner edit control shows the text itself, so the text is drawn here if there is none, if
    // the editor is not in its editing form, or if a paint copy is being made.
    if (AViewInfo->IsDBEditPaintCopyDrawing || !AViewInfo->HasInnerEdit || !AViewInfo->IsEditClass)
      AViewInfo->DrawText(ACanvas);
  }
  // An editor with an edit control shows focus by its caret, so the rectangle is for the other
  // styles, and not while a popup window is present.
  if (!AViewInfo->IsInplace && AViewInfo->Focused && !AViewInfo->IsEditClass && !AViewInfo->HasPopupWindow) {
    ACanvas->Font()->SetColor(AViewInfo->DrawSelectionBar ? clHighlightText : clBtnText);
    ACanvas->Brush()->SetColor(AViewInfo->DrawSelectionBar ? clHighlight : AViewInfo->BackgroundColor());
    ACanvas->DrawFocusRect(r);
  }
}

void TcxCustomTextEditViewInfo::DrawText(TcxCanvas* ACanvas) { cxDrawTextRowsWithSelection(ACanvas, this); }

void cxDrawTextRowsWithSelection(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo) {
  if (AViewInfo->Text.empty()) return;
  if (AViewInfo->Font) ACanvas->Font()->Assign(AViewInfo->Font);
  ACanvas->Font()->SetColor(AViewInfo->DrawSelectionBar ? clHighlightText : AViewInfo->TextColor);
  // The font must be final before the device context is used below, because the rows are measured
  // with whatever font it holds.
  AViewInfo->PrepareCanvasFont(ACanvas);
  HDC dc = ACanvas->Handle();
  TcxTextOutData& data = AViewInfo->TextOutData;
  // The first paint breaks and arranges the rows; later paints reuse them. Selection range and
  // colours are cached as well, so a change to them in the view info shows only once Initialized
  // has been cleared.
  if (!data.Initialized) {
    data.Initialized = true;
    cxInitTextParamsFromDC(dc, static_cast<int>(AViewInfo->DrawTextFlags), data.TextParams);
    data.TextRect = cxApplyTextIndents(AViewInfo->TextRect, data.TextParams, 0, 0);
    data.RowCount = 0;
    data.TextRows = TcxTextRows();
    data.TextRows.Text = AViewInfo->Text;
    // An empty rectangle leaves RowCount at zero, and the check before the output then draws
    // nothing.
    if (!data.TextRect.IsEmpty()) {
      const bool fitted = cxBreakTextIntoRows(dc, data.TextRows.Text.c_str(), static_cast<int>(data.TextRows.Text.size()),
                                              &cxMeasureRowExtent, nullptr, AViewInfo->MaxLineCount, data.RowCount,
                                              data.TextRows, data.TextParams, data.TextRect);
      // Text that did not fit into the allowed rows is marked to end in an ellipsis.
      data.ForceEndEllipsis = !fitted;
      cxArrangeTextRows(dc, data.TextRect, data.TextParams, data.RowCount, data.TextRows);
    }
    const int length = static_cast<int>(AViewInfo->Text.size());
    data.SelStart = AViewInfo->SelStart;
    data.SelLength = AViewInfo->SelLength;
    // Keeps the selection inside the text. With 10 characters, a start of 7 and a length of 5 give
    // a length of 3; a start of 10 or a negative one selects nothing. Subtracting the start from
    // the length, rather than adding start and selection length, also avoids overflow.
    if (data.SelStart < 0 || data.SelStart >= length)
      data.SelLength = 0;
    else
      data.SelLength = std::clamp(data.SelLength, 0, length - data.SelStart);
    data.SelBackgroundColor = AViewInfo->SelBackgroundColor;
    data.SelTextColor = AViewInfo->SelTextColor;
  }
  if (data.RowCount == 0) return;
  cxOutputTextRowsWithHighlight(dc, data.TextRect, data.TextParams, data.ForceEndEllipsis, data.SelTextColor,
                                data.SelBackgroundColor, data.SelLength, data.SelStart, data.RowCount, data.TextRows);
}

// Measures the font on a temporary bitmap, so it works without a paint canvas, but it relies on
// DrawTextFlags and TextRect from Calculate. Centred example: top 2, height 20, font height 16 and
// ascent 13 give 2 + 2 + 13 + 1 = 18.
int TcxCustomTextEditViewInfo::GetTextBaseLine() {
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  TcxCanvas canvas(bitmap->Canvas());
  if (Font) canvas.Font()->Assign(Font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(canvas.Handle(), &metrics);
  const unsigned vert = DrawTextFlags & cxTextFormat::AlignYMask;
  if (vert == (taBottom << cxTextFormat::AlignYShift)) return TextRect.Bottom - metrics.tmDescent + 1;
  if (vert == (taCenterY << cxTextFormat::AlignYShift))
    return TextRect.Top + (TextRect.Height() - metrics.tmHeight) / 2 + metrics.tmAscent + 1;
  return TextRect.Top + metrics.tmAscent + 1;
}

void TcxCustomTextEditViewInfo::Offset(int DX, int DY) {
  inherited::Offset(DX, DY);
  TextEditOffsetRect(TextRect, DX, DY);
  // Rows that are not built yet will be laid out from the TextRect just moved. Rows already built
  // hold absolute origins, so each has to move too, or the text would be painted at the old place.
  if (!TextOutData.Initialized) return;
  TextEditOffsetRect(TextOutData.TextRect, DX, DY);
  for (int i = 0; i < TextOutData.RowCount; ++i) {
    TcxTextRow* row = cxGetTextRow(TextOutData.TextRows, i);
    row->TextOriginX += DX;
    row->TextOriginY += DY;
  }
}

// Offers the full text as a hint when the mouse is over the visible part of the text and the text
// does not fit there.
bool TcxCustomTextEditViewInfo::NeedShowHint(TcxCanvas* ACanvas, const TPoint& P, TRect& ATextRect,
                                             bool& AIsMultiLine, String& AText, TRect& AVisibleBounds) {
  TRect area = TextRect;
  if (!AVisibleBounds.IsEmpty()) {
    TRect visible = AVisibleBounds;
    // The visible bounds and the mouse point come in the outer coordinates, while TextRect is
    // relative to this view info, so both are shifted by Left and Top before they are compared.
    TextEditOffsetRect(visible, -Left, -Top);
    area = TRect(std::max(area.Left, visible.Left), std::max(area.Top, visible.Top),
                 std::min(area.Right, visible.Right), std::min(area.Bottom, visible.Bottom));
  }
  const TPoint local(P.X - Left, P.Y - Top);
  if (!area.IsEmpty() && area.Contains(local) && !Text.empty()) {
    // Measures without the single-line and vertical alignment flags, so that line breaks in the
    // text add to the height; word wrapping stays if the text is drawn wrapped.
    const unsigned flags = (DrawTextFlags & ~(static_cast<unsigned>(cxTextFormat::SingleLine) | cxTextFormat::AlignYMask)) |
                           cxTextFormat::CalcRect;
    if (Font) ACanvas->Font()->Assign(Font);
    TRect measured = area;
    cxRenderTextBlock(ACanvas->Handle(), Text, measured, static_cast<int>(flags));
    if (measured.Height() > area.Height() || measured.Width() > area.Width()) {
      AIsMultiLine = (DrawTextFlags & cxTextFormat::WordBreak) && !(DrawTextFlags & cxTextFormat::SingleLine);
      AText = Text;
      // Hands back the whole text rectangle, not the clipped part, moved to the outer coordinates
      // again.
      ATextRect = TextRect;
      TextEditOffsetRect(ATextRect, Left, Top);
      return true;
    }
  }
  // Text that fits, is empty or is not under the mouse leaves the decision to the base class; when
  // that shows no hint either, the text is cleared so the caller gets no stale one.
  const bool result = inherited::NeedShowHint(ACanvas, P, ATextRect, AIsMultiLine, AText, AVisibleBounds);
  if (!result) AText.clear();
  return result;
}

IMPLEMENT_CLASS(TcxCustomTextEditViewInfo, TcxCustomEditViewInfo, nullptr)
IMPLEMENT_CLASS(TcxCustomTextEditViewData, TcxCustomEditViewData, nullptr)
