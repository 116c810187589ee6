#include "bars/controls/dxBarEditControls.h"

#include "bars/controls/dxBarControlRoutines.h"
#include "bars/controls/dxBarControls.h"
#include "bars/controls/dxBarDropDownListBox.h"
#include "bars/controls/dxBarPainter.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxStyles.h"
#include "foundation/dxUxTheme.h"
#include "platform/core/StringLists.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ShiftState.h"

#include <algorithm>

namespace {

constexpr int kEditSizingZone = 7;

bool EditControlStyleAssignsFont(TcxStyle* AStyle) { return AStyle && AStyle->AssignedValues().Contains(svFont); }

// Hides the caret while the buffer is copied back, and shows it again whatever happens.
class TEditCaretHidden {
 public:
  explicit TEditCaretHidden(HWND AWnd) : FWnd(AWnd) { HideCaret(FWnd); }
  ~TEditCaretHidden() { ShowCaret(FWnd); }
  TEditCaretHidden(const TEditCaretHidden&) = delete;
  TEditCaretHidden& operator=(const TEditCaretHidden&) = delete;

 private:
  HWND FWnd;
};

}  // namespace

// ---------------------------------------------------------------------------
// The custom edit control: layout and drawing of caption, icon and field
// ---------------------------------------------------------------------------

IMPLEMENT_CLASS(TdxBarCustomEditControl, TdxBarWinControl, nullptr)

TdxBarCustomEditControl::~TdxBarCustomEditControl() { FreeAndNil(FEditBkBrush); }

bool TdxBarCustomEditControl::ShowsCaption() {
  if (FParent && FParent->Kind() == bkSubMenu) return true;
  TdxCustomBarEdit* item = EditItem();
  return item && item->ShowCaption();
}

HFONT TdxBarCustomEditControl::ResolveEditFont() {
  TdxCustomBarEdit* item = EditItem();
  TcxStyle* style = item ? item->StyleEdit() : nullptr;
  if (EditControlStyleAssignsFont(style)) return style->Font()->Handle();
  return FParent ? FParent->EditFontHandle() : nullptr;
}

void TdxBarCustomEditControl::ApplyEditStyleFont(TdxBarSavedFont& ASaved) {
  TdxCustomBarEdit* item = EditItem();
  ApplyStyleFont(FParent ? FParent->EditFontHandle() : nullptr, item ? item->StyleEdit() : nullptr, ASaved);
}

void TdxBarCustomEditControl::CalcDrawingConsts() {
  TdxBarWinControl::CalcDrawingConsts();
  TdxBarSavedFont saved;
  ApplyEditStyleFont(saved);
  try {
    FEditTextSize = FParent ? FParent->CalcTextSize() : 0;
  } catch (...) {
    RestoreStyleFont(saved);
    throw;
  }
  RestoreStyleFont(saved);
}

void TdxBarCustomEditControl::FillDrawParams(bool AFull) {
  TdxBarWinControl::FillDrawParams(AFull);
  if (!AFull) return;
  TdxBarEditLikeControlDrawParams* p = EditParams();
  p->IsTransparent = SupportsTransparency();
  p->Focused = Focused();
  TdxCustomBarEdit* item = EditItem();
  TcxStyle* style = item ? item->StyleEdit() : nullptr;
  const TcxStyleValues values = style ? style->AssignedValues() : TcxStyleValues();
  p->StyleBkColor = values.Contains(svColor) ? style->Color() : clDefault;
  p->StyleTextColor = values.Contains(svTextColor) ? style->TextColor() : clDefault;
}

void TdxBarCustomEditControl::GetFieldRect(TRect& ARect) {
  ARect = ItemBounds();
  if (ARect.IsEmpty()) return;
  if (EffectiveAlign() == iaClient && FParent && !FParent->BehaviorOptions().Contains(bboExtendItemWhenAlignedToClient))
    ARect.Left = ARect.Right - ControlAreaWidth();
  else
    ARect.Left += CaptionAreaWidth() + IconAreaWidth();
}

int TdxBarCustomEditControl::FieldOffset() {
  TRect field;
  GetFieldRect(field);
  return field.Left - ItemBounds().Left;
}

void TdxBarCustomEditControl::CalcParts() {
  TdxBarWinControl::CalcParts();
  TRect field;
  GetFieldRect(field);
  Painter()->CalculateEditParts(EditParams(), FParts, ItemBounds(), field, IconAreaWidth(), CaptionAreaWidth());
}

bool TdxBarCustomEditControl::DrawsSelected() {
  return TdxBarWinControl::DrawsSelected() && !(FParent && FParent->IsCustomizing());
}

void TdxBarCustomEditControl::DrawInterior(const TRect& ARect, TdxBarPaintType) {
  TdxBarEditLikeControlDrawParams* p = EditParams();
  p->Steps = this;
  try {
    Painter()->DrawEditLikeControl(p, ARect);
  } catch (...) {
    p->Steps = nullptr;
    throw;
  }
  p->Steps = nullptr;
}

void TdxBarCustomEditControl::DrawBorderAndClip() {
  TRect R;
  if (SupportsTransparency() && EditParams()->PaintType != ptMenu)
    R = ItemBounds();
  else
    GetFieldRect(R);
  AdjustFieldRect(R);
  const TRect outer = R;
  Painter()->EditControlDrawBorder(EditParams(), R);
  TcxCanvas* canvas = GetPaintCanvas();
  if (!canvas) return;
  // The field drawn afterwards cannot paint over the border.
  canvas->ExcludeClipRect(TRect(outer.Left, outer.Top, outer.Right, R.Top));
  canvas->ExcludeClipRect(TRect(outer.Left, R.Bottom, outer.Right, outer.Bottom));
  canvas->ExcludeClipRect(TRect(outer.Left, R.Top, R.Left, R.Bottom));
  canvas->ExcludeClipRect(TRect(R.Right, R.Top, outer.Right, R.Bottom));
}

TdxBarItemControlViewStructure TdxBarCustomEditControl::DefaultViewStructure() {
  TdxBarItemControlViewStructure s;
  if (ShowsCaption()) s.Include(cpText);
  if (HasImage(FDrawParams->ViewSize()) && Painter()->EditControlShowIconDefault()) s.Include(cpIcon);
  return s;
}

TdxBarItemViewLevels TdxBarCustomEditControl::GetPossibleViewLevels() {
  TdxBarItemViewLevels levels = TdxBarWinControl::GetPossibleViewLevels();
  levels.Include(ivlControlOnly);
  return levels;
}

TRect TdxBarCustomEditControl::QueryIndents(int AArea) { return Painter()->EditControlIndents(EditParams(), AArea); }

int TdxBarCustomEditControl::CaptionAreaWidth() {
  if (!FDrawParams->ViewStructure.Contains(cpText)) return 0;
  const TRect indents = QueryIndents(1);
  const int caption = MeasureCaption();
  return indents.Left + (caption != 0 ? caption + indents.Right : 0);
}

// A field is no wider than a window can be, whatever width is stored.
int TdxBarCustomEditControl::ControlAreaWidth() {
  return ItemLink() ? std::clamp(ItemLink()->Width(), 0, dxBarMaxWindowExtent) : 0;
}

int TdxBarCustomEditControl::IconAreaWidth() {
  if (!FDrawParams->ViewStructure.Contains(cpIcon)) return 0;
  const TRect indents = QueryIndents(0);
  return GetImageSize(FDrawParams->ViewSize()).cx + indents.Left + indents.Right;
}

int TdxBarCustomEditControl::CalcHeight() {
  TdxCustomBarEdit* item = EditItem();
  int height = EditControlStyleAssignsFont(item ? item->StyleEdit() : nullptr) || !FParent ? FEditTextSize
                                                                                          : FParent->EditTextSize();
  if (ShowsCaption() && FParent) height = std::max(height, FParent->ItemTextSize(this));
  return height;
}

bool TdxBarCustomEditControl::AcceptsMouse() {
  if (!TdxBarWinControl::AcceptsMouse()) return false;
  if ((FParent && FParent->IsCustomizing()) || FDrawParams->PaintType == ptMenu) return true;
  // On a toolbar the caption and the icon do not start editing.
  return FHotPartIndex != 1 && FHotPartIndex != 2;
}

void TdxBarCustomEditControl::RefreshWindowLook() {
  TdxBarWinControl::RefreshWindowLook();
  InitEditing();
}

HBRUSH TdxBarCustomEditControl::EditBackgroundBrush() {
  if (!FEditBkBrush) FEditBkBrush = Make<TBrush>();
  FEditBkBrush->SetColor(Painter()->EditGetBkColor(EditParams()));
  return FEditBkBrush->Handle();
}

HBRUSH TdxBarCustomEditControl::EditColors(HDC DC) {
  FillDrawParams(true);
  TColor text, background;
  Painter()->EditGetColors(EditParams(), text, background);
  SetTextColor(DC, ColorToRGB(text));
  SetBkColor(DC, ColorToRGB(background));
  return EditBackgroundBrush();
}

HBRUSH TdxBarCustomEditControl::CaptionRightIndentBrush() {
  if (!FParent) return nullptr;
  if (DrawsSelected() && FDrawParams->PaintType == ptMenu) return FParent->GetSelectedBrush();
  return FParent->BkBrush();
}

// ---- resizing the field while customizing

bool TdxBarCustomEditControl::IsSizingPoint(TPoint APoint) {
  TdxBarManager* manager = BarManager();
  if (!manager || !manager->IsCustomizing()) return false;
  const TRect bounds = ItemBounds();
  if (APoint.Y < bounds.Top || APoint.Y >= bounds.Bottom) return false;
  return (APoint.X >= bounds.Left && APoint.X < bounds.Left + kEditSizingZone) ||
         (APoint.X >= bounds.Right - kEditSizingZone && APoint.X < bounds.Right);
}

void TdxBarCustomEditControl::DrawSizingFrame(int AWidth) {
  if (!FParent || !FParent->HandleAllocated()) return;
  TRect R = ItemBounds();
  if (FRightBorderSizing)
    R.Right = R.Left + AWidth;
  else
    R.Left = R.Right - AWidth;
  POINT corners[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  MapWindowPoints(FParent->WindowHandle(), nullptr, corners, 2);
  R = TRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  HDC DC = GetDC(nullptr);
  PatBlt(DC, R.Left, R.Top, R.Width(), 2, DSTINVERT);
  PatBlt(DC, R.Left, R.Bottom - 2, R.Width(), 2, DSTINVERT);
  PatBlt(DC, R.Left, R.Top + 2, 2, R.Height() - 4, DSTINVERT);
  PatBlt(DC, R.Right - 2, R.Top + 2, 2, R.Height() - 4, DSTINVERT);
  ReleaseDC(nullptr, DC);
}

void TdxBarCustomEditControl::BeginSizing(TPoint APoint) {
  const TRect bounds = ItemBounds();
  FRightBorderSizing = APoint.X >= bounds.Right - kEditSizingZone;
  FSizingEditWidth = bounds.Width();
  FSizing = true;
  // The frame stands for the control as a horizontal toolbar shows it.
  FDrawParams->PaintType = ptHorz;
  DrawSizingFrame(FSizingEditWidth);
}

void TdxBarCustomEditControl::TrackSizing(TPoint APoint) {
  const TRect bounds = ItemBounds();
  // An icon before the field is no part of it: the smallest width keeps the
  // smallest field after the icon too, or the stored field width would fall
  // below it, even below zero.
  const int smallest = std::max(MinimalWidth(), FieldOffset() + MinFieldWidth());
  const int width = std::max(FRightBorderSizing ? APoint.X - bounds.Left : bounds.Right - APoint.X, smallest);
  if (width == FSizingEditWidth) return;
  DrawSizingFrame(FSizingEditWidth);
  FSizingEditWidth = width;
  DrawSizingFrame(FSizingEditWidth);
}

void TdxBarCustomEditControl::EndSizing(bool AAccept) {
  DrawSizingFrame(FSizingEditWidth);
  FSizing = false;
  const int field = FSizingEditWidth - FieldOffset();
  if (AAccept && field != ControlAreaWidth() && ItemLink())
    ItemLink()->SetUserWidth(field);
  else
    Repaint();
}

// ---------------------------------------------------------------------------
// The edit control: the "EDIT" window over the field
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarEditControl, TdxBarCustomEditControl, (ConstructWith<TdxBarEditControl, TdxBarItemLink>))
END_CLASS

namespace {

// A toolbar being dragged to another place rebuilds its controls: no window is made for them meanwhile.
bool EditControlParentMoving(TCustomdxBarControl* AParent) {
  auto* toolbar = dynamic_cast<TdxBarControl*>(AParent);
  return toolbar && toolbar->Moving();
}

}  // namespace

void TdxBarEditControl::AfterConstruction() {
  TdxBarCustomEditControl::AfterConstruction();
  if (!EditControlParentMoving(FParent)) HookWindowProc();
}

void TdxBarEditControl::BeforeDestruction() {
  // The window goes with the control, also one made after a toolbar move:
  // no message may reach a procedure bound to a freed control.
  LeaveFocusAsItGoes([this] { UnhookWindowProc(true); });
  TdxBarCustomEditControl::BeforeDestruction();
}

TdxBarEditControl::~TdxBarEditControl() { UnhookWindowProc(true); }

void TdxBarEditControl::CreateEditWindow() {
  if (FHandle || !FParent || !FParent->HandleAllocated()) return;
  FHandle = CreateWindowExW(0, L"EDIT", L"", EditWindowStyle(), 0, 0, 100, 100, FParent->WindowHandle(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) return;
  LoadTextFromItem();
  // A window made again while the control takes the focus (after its bar window
  // went) is as limited as the one it replaces.
  ApplyItemLimits();
}

void TdxBarEditControl::ApplyItemLimits() {
  TdxBarEdit* edit = Edit();
  SendMessageW(FHandle, EM_LIMITTEXT, edit ? static_cast<WPARAM>(edit->MaxLength()) : 0, 0);
  const bool readOnly = (edit && edit->ReadOnly()) || (edit && edit->EmptyWindow());
  SendMessageW(FHandle, EM_SETREADONLY, readOnly, 0);
}

void TdxBarEditControl::DestroyEditWindow(bool ADestroy) {
  // The control lets go of the window before it goes: what the window's
  // destruction sends back finds no window to write to.
  HWND wnd = std::exchange(FHandle, nullptr);
  dxBarForgetWindowHandle(wnd, ADestroy && IsWindow(wnd));
}

void TdxBarEditControl::HookWindowProc() {
  CreateEditWindow();
  TdxBarCustomEditControl::HookWindowProc();
}

void TdxBarEditControl::UnhookWindowProc(bool ADestroy) {
  TdxBarCustomEditControl::UnhookWindowProc(ADestroy);
  DestroyEditWindow(ADestroy);
}

void TdxBarEditControl::Press(bool AByMouse) {
  TcxObjectLinkScope self(this);
  TdxBarCustomEditControl::Press(AByMouse);
  if (self.Alive() && Focused() && FHandle) SendMessageW(FHandle, EM_SETSEL, 0, -1);
}

TRect TdxBarEditControl::GetWindowArea() {
  if (!PaintsTextItself() && !FParts.empty()) return FParts[0];
  return TdxBarCustomEditControl::GetWindowArea();
}

bool TdxBarEditControl::PaintsTextItself() { return !(Focused() && Enabled()); }

void TdxBarEditControl::DeactivateWindow(bool ASave) {
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
  if (ASave) StoreTextToItem();
}

void TdxBarEditControl::AdjustTextRect() {
  if (!FHandle) return;
  const TRect window = WindowRect();
  TRect R(0, 0, window.Width(), window.Height());
  Painter()->ApplyEditTextMargins(R);
  RECT r{R.Left, R.Top, R.Right, R.Bottom};
  SendMessageW(FHandle, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TdxBarEditControl::SetFocused(bool AValue) {
  if (AValue == Focused()) return;
  // The item's limits may have changed since the window was made.
  if (AValue && FHandle) ApplyItemLimits();
  TcxObjectLinkScope self(this);
  TdxBarCustomEditControl::SetFocused(AValue);
  if (self.Alive()) Repaint();
}

void TdxBarEditControl::SetText(const String& AValue) {
  const bool differs = Text() != AValue;
  TdxBarCustomEditControl::SetText(AValue);
  Painter()->EditControlUpdateWndText(FHandle, differs);
}

void TdxBarEditControl::RefreshWindowLook() {
  // The window went with an earlier bar window (a toolbar move): a new one is made.
  if (!HasInnerWindow()) {
    dxBarForgetWindowHandle(FHandle, false);
    HookWindowProc();
  }
  TdxBarCustomEditControl::RefreshWindowLook();
  if (!FHandle) return;
  if (Enabled() && !FParts.empty()) SetWindowRect(FParts[0]);
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(ResolveEditFont()), 0);
  const TRect R = WindowRect();
  SetWindowPos(FHandle, HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW);
  AdjustTextRect();
  FFocusing = true;
  try {
    LoadTextFromItem();
  } catch (...) {
    FFocusing = false;
    throw;
  }
  FFocusing = false;
  ::SetFocus(FHandle);
}

void TdxBarEditControl::DrawEditField() {
  if (FParts.empty()) return;
  const TRect field = FParts[0];
  if (Enabled()) SetWindowRect(field);
  if (!PaintsTextItself()) return;
  TcxCanvas* canvas = GetPaintCanvas();
  if (!canvas) return;
  TdxBarSavedFont saved;
  ApplyEditStyleFont(saved);
  try {
    if (TdxBarEdit* edit = Edit()) {
      // The item draws its inner area in the edit colours: an edit its text
      // through the painter, a list combo its line (or its own drawing of it).
      TColor text, background;
      Painter()->EditGetColors(EditParams(), text, background);
      canvas->Font()->SetColor(text);
      canvas->Brush()->SetColor(background);
      canvas->SaveClipRegion();
      canvas->IntersectClipRect(field);
      // The item's own drawing may run its OnDrawItem, which may free the
      // item, its link, the toolbar or menu it is on, its manager or the form:
      // those frees are held until the paint under way has ended (or, drawn
      // outside a paint, until the drawing returned, when what went is no
      // longer touched).
      // In a menu, the toolbar the menu was opened from holds its window: freed
      // at once, it would take the window being drawn on with it.
      TdxBarItemLink* link = ItemLink();
      TdxBarManager* manager = link ? link->BarManager() : nullptr;
      TCustomdxBarControl* toolbar = dxBarItemControlRootToolbar(this);
      TObject* const kept[] = {edit, link, link && link->Owner() ? link->Owner()->Owner() : nullptr, manager,
                               manager ? manager->Owner() : nullptr, this,
                               toolbar ? toolbar->GetOwnerObject() : nullptr};
      TAliveScope alive{this, canvas};
      try {
        CallUserCodeWhileFreeing(kept, [&] { edit->DrawEditInterior(this, canvas->Canvas(), link, field); });
      } catch (...) {
        if (alive) canvas->RestoreClipRegion();
        throw;
      }
      if (!alive) return;
      canvas->RestoreClipRegion();
    } else {
      Painter()->EditControlDrawTextField(EditParams(), canvas, field, Focused() ? Text() : String());
    }
  } catch (...) {
    RestoreStyleFont(saved);
    throw;
  }
  RestoreStyleFont(saved);
}

void TdxBarEditControl::ApplyEditLook(TCustomListBox* AList) {
  if (!AList) return;
  LOGFONTW font{};
  if (HFONT handle = ResolveEditFont(); handle && GetObjectW(handle, sizeof font, &font)) AssignLogFont(AList->Font(), font);
  FillDrawParams(true);
  TColor text, background;
  Painter()->EditGetColors(EditParams(), text, background);
  AList->SetColor(background);
  AList->Font()->SetColor(text);
}

void TdxBarEditControl::BufferedPaint(HDC DC, const TRect& ARect) {
  // The edit's own paint is user code's to hook and may free this control:
  // from here on only the window's handle is used, never the control.
  const HWND wnd = FHandle;
  HDC paintDC = nullptr;
  HPAINTBUFFER buffer = dxUxBeginBufferedPaint(DC, ARect, BPBF_TOPDOWNDIB, nullptr, paintDC);
  if (!buffer) {
    // Without buffered painting the window paints straight onto the target.
    SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(DC), PRF_CLIENT);
    return;
  }
  auto finish = [&] {
    TEditCaretHidden caret(wnd);
    dxUxEndBufferedPaint(buffer, TRUE);
  };
  try {
    SendMessageW(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paintDC), 0);
    SendMessageW(wnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(paintDC), PRF_CLIENT);
    dxUxBufferedPaintSetAlpha(buffer, &ARect, 255);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TdxBarEditControl::FilterWindowMessage(TMessage& AMessage) {
  switch (AMessage.Msg) {
    case WM_DESTROY: {
      // The bar window goes and takes the edit with it: the handle is forgotten, not destroyed again.
      TcxObjectLinkScope self(this);
      SetFocused(false);
      if (!self.Alive()) return;
      DefaultHandler(&AMessage);
      if (self.Alive()) UnhookWindowProc(false);
      return;
    }
    case WM_PAINT:
      if (OnGlass()) {
        PAINTSTRUCT ps{};
        const HWND wnd = FHandle;
        // The frame's paint inside BeginPaint may free the control.
        TcxObjectLinkScope self(this);
        HDC DC = BeginPaint(wnd, &ps);
        if (!DC) return;
        if (!self.Alive()) {
          EndPaint(wnd, &ps);
          return;
        }
        try {
          BufferedPaint(DC, TRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom));
        } catch (...) {
          EndPaint(wnd, &ps);
          throw;
        }
        EndPaint(wnd, &ps);
        AMessage.Result = 1;
        return;
      }
      break;
    case DXM_BAR_BUFFEREDEDITPAINT:
      if (OnGlass() && InnerControlBufferedPaint()) {
        // The edit's paint may free this control: the DC goes back to the
        // window it came from, and the flag is cleared only on a live control.
        const HWND wnd = FHandle;
        TcxObjectLinkScope self(this);
        RECT client{};
        GetClientRect(wnd, &client);
        HDC DC = GetDC(wnd);
        try {
          BufferedPaint(DC, TRect(client.left, client.top, client.right, client.bottom));
        } catch (...) {
          ReleaseDC(wnd, DC);
          throw;
        }
        ReleaseDC(wnd, DC);
        if (self.Alive()) SetInnerControlBufferedPaint(false);
      }
      return;
    default:
      break;
  }
  TdxBarCustomEditControl::FilterWindowMessage(AMessage);
}

// ---------------------------------------------------------------------------
// Combos
// ---------------------------------------------------------------------------

BEGIN_CLASS(TCustomdxBarComboControl, TdxBarEditControl, (ConstructWith<TCustomdxBarComboControl, TdxBarItemLink>))
END_CLASS

void TCustomdxBarComboControl::BeforeDestruction() {
  // The list closes as the control goes, and the rest of the teardown uses
  // the link, its item, their owner and the manager: an OnCloseUp that frees
  // one of them, or the form, frees it once the control has gone.
  TdxBarItemLink* link = ItemLink();
  TdxBarManager* manager = BarManager();
  TObject* const kept[] = {link, link ? link->Item() : nullptr, link && link->Owner() ? link->Owner()->Owner() : nullptr,
                           manager, manager ? manager->Owner() : nullptr};
  CallUserCodeWhileFreeing(kept, [&] { SetDroppedDown(false); });
  TdxBarEditControl::BeforeDestruction();
}

void TCustomdxBarComboControl::FillDrawParams(bool AFull) {
  TdxBarEditControl::FillDrawParams(AFull);
  if (AFull) FDrawParams->DroppedDown = FDroppedDown;
}

void TCustomdxBarComboControl::CalcParts() {
  TdxBarEditControl::CalcParts();
  TRect field;
  GetFieldRect(field);
  Painter()->CalculateComboParts(FDrawParams, FParts, field, FParent ? FParent->ComboBoxArrowWidth() : 0);
}

bool TCustomdxBarComboControl::PaintsTextItself() {
  TCustomdxBarCombo* combo = Combo();
  return !(Enabled() && Focused() && !(combo && combo->EmptyWindow()));
}

bool TCustomdxBarComboControl::DrawsThroughHandler() {
  auto* combo = dynamic_cast<TdxBarCustomCombo*>(Item());
  return combo && combo->OnDrawItem;
}

void TCustomdxBarComboControl::BecomeInactive(bool AImmediately) {
  TcxObjectLinkScope self(this);
  SetDroppedDown(false);
  if (self.Alive()) TdxBarEditControl::BecomeInactive(AImmediately);
}

void TCustomdxBarComboControl::EnabledStateChanged() {
  TcxObjectLinkScope self(this);
  SetDroppedDown(false);
  if (self.Alive()) TdxBarEditControl::EnabledStateChanged();
}

void TCustomdxBarComboControl::AdjustFieldRect(TRect& ARect) {
  // The border takes the button in.
  if (FParts.size() > 3) ARect.Right = FParts[3].Right + Painter()->ComboControlButtonOffsets(FDrawParams->PaintType).Right;
}

void TCustomdxBarComboControl::DrawEditField() {
  if (FParts.size() > 3) Painter()->ComboControlDrawArrowButton(EditParams(), FParts[3], true);
  TdxBarEditControl::DrawEditField();
}

bool TCustomdxBarComboControl::OwnsWindow(HWND AWnd) {
  if (TdxBarEditControl::OwnsWindow(AWnd)) return true;
  // Asked by the menus' mouse and focus checks, from inside the hooks: the
  // answer comes from the window the drop-down showed, never from the item's
  // OnGetDropDownWindow, which may free what the check goes on to use.
  TCustomdxBarCombo* combo = Combo();
  HWND dropDown = FDroppedDown && combo ? combo->ShownDropDownWindow() : nullptr;
  return dropDown && IsWindowVisible(dropDown) && AWnd && (AWnd == dropDown || IsChild(dropDown, AWnd));
}

bool TCustomdxBarComboControl::IsMenuKeyDown(Word AKey, TShiftState AShift) {
  return TdxBarEditControl::IsMenuKeyDown(AKey, AShift) || (AShift.Contains(ssAlt) && (AKey == VK_UP || AKey == VK_DOWN));
}

bool TCustomdxBarComboControl::IsMenuKeyUp(Word AKey, TShiftState AShift) {
  return TdxBarEditControl::IsMenuKeyUp(AKey, AShift) || (AShift.Contains(ssAlt) && (AKey == VK_UP || AKey == VK_DOWN));
}

void TCustomdxBarComboControl::HandleMenuKeyDown(Word& AKey, TShiftState AShift) {
  if (AKey == VK_UP || AKey == VK_DOWN) {
    AKey = 0;
    // The item's drop-down handlers may free it, and this control with it.
    if (!CallUserCode({this}, [&] { SetDroppedDown(!FDroppedDown); })) return;
  }
  TdxBarEditControl::HandleMenuKeyDown(AKey, AShift);
}

void TCustomdxBarComboControl::HandleMenuKeyUp(Word& AKey, TShiftState AShift) {
  if (AKey == VK_UP || AKey == VK_DOWN) AKey = 0;
  TdxBarEditControl::HandleMenuKeyUp(AKey, AShift);
}

void TCustomdxBarComboControl::DropDownOrigin(TPoint& APoint) {
  TRect R = FParent ? FParent->GetItemRect(this) : ItemBounds();
  if (FDrawParams->PaintType == ptMenu || (FParent && FParent->IsRealVertical()))
    APoint = TPoint(R.Right, R.Top);
  else
    APoint = TPoint(R.Left + FieldOffset(), R.Bottom);
  if (FParent && FParent->HandleAllocated()) APoint = FParent->ClientToScreen(APoint);
}

void TCustomdxBarComboControl::SetDroppedDown(bool AValue) {
  TCustomdxBarCombo* combo = Combo();
  // Read-only keeps the list from opening; a list already open closes as any.
  if (AValue == FDroppedDown || (AValue && combo && combo->ReadOnly())) return;
  FDroppedDown = AValue;
  // The repaint draws the field, through the item's OnDrawItem when it has one.
  TObjectWatch comboAlive(combo);
  TcxObjectLinkScope self(this);
  Repaint();
  if (!combo || !comboAlive || !self.Alive()) return;
  if (AValue) {
    TPoint origin;
    DropDownOrigin(origin);
    combo->DropDownAt(origin.X, origin.Y);
  } else {
    combo->CloseUp();
  }
}

void TCustomdxBarComboControl::FilterWindowMessage(TMessage& AMessage) {
  TcxObjectLinkScope self(this);
  TCustomdxBarCombo* combo = Combo();
  if (AMessage.Msg == WM_KEYDOWN || AMessage.Msg == WM_KEYUP || AMessage.Msg == WM_CHAR) {
    if (AMessage.Msg == WM_KEYDOWN && AMessage.WParam == VK_F4) {
      SetDroppedDown(!FDroppedDown);
      return;
    }
    // The item's OnGetDropDownWindow may free it, and this control with it.
    HWND dropDown = nullptr;
    if (FDroppedDown && combo && !CallUserCode({this, combo}, [&] { dropDown = combo->DropDownWindow(); })) return;
    // A character goes where its key went: "(" or "&" typed without Shift
    // shares its code with a paging key, and belongs to the text.
    const bool keyWentThere = AMessage.Msg != WM_CHAR || FKeyDownToDropDown;
    // The item's OnCheckKeyForDropDownWindow may free it, and this control with it.
    bool toDropDown = false;
    if (dropDown && keyWentThere &&
        !CallUserCode({this, combo}, [&] {
          toDropDown =
              combo->IsDropDownWindowKey(static_cast<Word>(AMessage.WParam), KeyDataToShiftState(AMessage.LParam));
        }))
      return;
    if (AMessage.Msg == WM_KEYDOWN) FKeyDownToDropDown = toDropDown;
    if (toDropDown) {
      AMessage.Result = SendMessageW(dropDown, AMessage.Msg, AMessage.WParam, AMessage.LParam);
      return;
    }
  }
  TdxBarEditControl::FilterWindowMessage(AMessage);
  if (!self.Alive() || !FHandle || !IsWindowVisible(FHandle)) return;
  if (AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_LBUTTONDBLCLK) FOnPressDroppedDown = FDroppedDown;
  const bool overButton = FHotPartIndex == 3 || (combo && !combo->ShowEditor() && FHotPartIndex == 0);
  if (!overButton) return;
  // Closed at the press: it opens on the press; open at the press: it closes on the release.
  const bool press = AMessage.Msg == WM_LBUTTONDOWN || AMessage.Msg == WM_LBUTTONDBLCLK;
  if (press && !FOnPressDroppedDown) {
    SetDroppedDown(!FDroppedDown);
  } else if (press) {
    // The press came through the bar: the window takes the mouse so that the release reaches it.
    SetCapture(FHandle);
  } else if (AMessage.Msg == WM_LBUTTONUP && FOnPressDroppedDown) {
    if (GetCapture() == FHandle) ReleaseCapture();
    SetDroppedDown(!FDroppedDown);
  }
}

// ---------------------------------------------------------------------------
// List combos
// ---------------------------------------------------------------------------

BEGIN_CLASS(TdxBarComboControl, TCustomdxBarComboControl, (ConstructWith<TdxBarComboControl, TdxBarItemLink>))
END_CLASS

void TdxBarComboControl::SetLocalItemIndex(int AValue) {
  FLocalItemIndex = AValue;
  // The new text runs the item's OnCurChange, which may free the item and this control with it.
  if (!CallUserCode({this}, [&] { LoadTextFromItem(); })) return;
  if (TdxBarCustomCombo* combo = ListCombo(); combo && combo->EmptyWindow()) Repaint();
}

void TdxBarComboControl::LoadTextFromItem() {
  TdxBarCustomCombo* combo = ListCombo();
  if (combo && FLocalItemIndex >= 0 && FLocalItemIndex <= combo->Items()->Count() - 1)
    SetText(combo->Items()->Get(FLocalItemIndex));
  else
    TCustomdxBarComboControl::LoadTextFromItem();
}

void TdxBarComboControl::SetFocused(bool AValue) {
  const bool saved = FFocusing;
  FFocusing = true;
  // Leaving saves the text: the item's OnChange may free the item and this
  // control with it, and then there is nothing to restore.
  TObjectWatch self(this);
  try {
    if (AValue && AValue != Focused())
      if (TdxBarCustomCombo* combo = ListCombo()) SetLocalItemIndex(combo->ItemIndex());
    if (self) TCustomdxBarComboControl::SetFocused(AValue);
  } catch (...) {
    if (self) FFocusing = saved;
    throw;
  }
  if (self) FFocusing = saved;
}

void TdxBarComboControl::FilterWindowMessage(TMessage& AMessage) {
  TdxBarCustomCombo* combo = ListCombo();
  if (!combo || combo->ReadOnly()) return TCustomdxBarComboControl::FilterWindowMessage(AMessage);
  TcxObjectLinkScope self(this);
  const int lastLine = combo->Items()->Count() - 1;
  if (AMessage.Msg == WM_KEYDOWN) {
    const Word key = static_cast<Word>(AMessage.WParam);
    const TShiftState shift = KeyDataToShiftState(AMessage.LParam);
    if ((key == VK_RETURN || key == VK_TAB) && FLocalItemIndex != -1 && FLocalItemIndex <= lastLine &&
        Text() == combo->Items()->Get(FLocalItemIndex)) {
      combo->SetItemIndex(FLocalItemIndex);
      if (!self.Alive() || !FHandle || !IsWindowVisible(FHandle)) return;
    }
    const bool plain = !shift.Contains(ssShift) && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    if ((key == VK_UP || key == VK_DOWN) && plain && !FDroppedDown) {
      if (key == VK_UP && FLocalItemIndex > 0) SetLocalItemIndex(FLocalItemIndex - 1);
      if (key == VK_DOWN && FLocalItemIndex < lastLine) SetLocalItemIndex(FLocalItemIndex + 1);
      return;
    }
  } else if (AMessage.Msg == WM_MOUSEWHEEL) {
    const short delta = static_cast<short>(HIWORD(AMessage.WParam));
    HWND dropDown = nullptr;
    if (FDroppedDown && !CallUserCode({this, combo}, [&] { dropDown = combo->DropDownWindow(); })) return;
    if (delta > 0) {
      if (dropDown)
        SendMessageW(dropDown, WM_VSCROLL, SB_LINEUP, 0);
      else if (FLocalItemIndex > 0)
        SetLocalItemIndex(FLocalItemIndex - 1);
    } else {
      if (dropDown)
        SendMessageW(dropDown, WM_VSCROLL, SB_LINEDOWN, 0);
      else if (FLocalItemIndex < lastLine)
        SetLocalItemIndex(FLocalItemIndex + 1);
    }
    if (!self.Alive()) return;
  }
  TCustomdxBarComboControl::FilterWindowMessage(AMessage);
}

// ---------------------------------------------------------------------------
// What the list combos of the bar model ask of this layer
// ---------------------------------------------------------------------------

namespace {

TCustomListBox* EditControlsMakeComboList(TdxBarItem* ACombo) { return Make<TdxBarDropDownListBox>(ACombo); }

void EditControlsSetWaitForCapture(TCustomListBox* AList, bool AValue) {
  if (auto* list = dynamic_cast<TdxBarDropDownListBox*>(AList)) list->WaitForCapture = AValue;
}

TdxBarPainterClass EditControlsComboListPainter(TCustomListBox* AList) {
  auto* list = dynamic_cast<TdxBarDropDownListBox*>(AList);
  return list ? list->Painter() : TdxBarPainter::Instance();
}

void EditControlsDrawComboLine(TdxBarPainterClass APainter, TCanvas* ACanvas, const String& AText, TStrings* AItems,
                               int AIndex, const TRect& ARect, bool AInteriorIsDrawing) {
  TcxCanvas canvas(ACanvas);
  (APainter ? APainter : TdxBarPainter::Instance())
      ->CustomComboDrawItem(&canvas, AText, AItems, AIndex, ARect, AInteriorIsDrawing);
}

}  // namespace

void dxBarEditControlsInitialize() {
  TdxBarComboListSeam& seam = dxBarComboListSeam();
  seam.Make = &EditControlsMakeComboList;
  seam.SetWaitForCapture = &EditControlsSetWaitForCapture;
  seam.Painter = &EditControlsComboListPainter;
  seam.DrawLine = &EditControlsDrawComboLine;
}

void dxBarEditControlsFinalize() { dxBarComboListSeam() = TdxBarComboListSeam(); }
