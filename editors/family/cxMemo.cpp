#include "editors/family/cxMemo.h"

#include "platform/core/Filer.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "foundation/cxContainerRoutines.h"
#include "foundation/cxGraphicsCanvas.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Graphics.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr size_t kMemoDisplayTextLimit = 250;

// The system's horizontal scroll bar height and vertical scroll bar width.
TSize cxGetSystemScrollBarSize() { return TSize(GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL)); }

bool MemoHasHorzBar(TScrollStyle AStyle) { return AStyle == ssHorizontal || AStyle == ssBoth; }

// The memo's lines as a string list over the inner memo's text: lines end
// with CR LF; a break at the very end opens no further line. Every change
// goes through the window text, so the editor hears of it. A change made of
// several steps (Assign, AddStrings, Exchange, a stream read, anything
// between BeginUpdate and EndUpdate) is gathered and written once as the
// update ends, its last step: the editor's change handlers, which may free
// the editor and these lines with it, run after the list is done with itself.
class TcxInnerMemoLines : public TStrings {
 public:
  explicit TcxInnerMemoLines(TcxCustomInnerMemo* AMemo) : FMemo(AMemo) {}

  String Get(int AIndex) override {
    const std::vector<String>& lines = Lines();
    if (AIndex < 0 || AIndex >= static_cast<int>(lines.size())) Error(L"List index out of bounds (%d)", AIndex);
    return lines[AIndex];
  }
  int Count() override { return static_cast<int>(Lines().size()); }
  void Put(int AIndex, const String& S) override {
    std::vector<String> lines = Lines();
    if (AIndex < 0 || AIndex >= static_cast<int>(lines.size())) Error(L"List index out of bounds (%d)", AIndex);
    lines[AIndex] = S;
    WriteLines(std::move(lines));
  }
  void Insert(int AIndex, const String& S) override {
    if (FGathering) {
      // Gathered steps change the kept lines in place: a stored memo read line by line
      // costs the lines once, not the whole text again for every line.
      if (AIndex < 0 || AIndex > static_cast<int>(FLines.size())) Error(L"List index out of bounds (%d)", AIndex);
      FLines.insert(FLines.begin() + AIndex, S);
      FTrailingBreak = false;
      return;
    }
    std::vector<String> lines = Lines();
    if (AIndex < 0 || AIndex > static_cast<int>(lines.size())) Error(L"List index out of bounds (%d)", AIndex);
    lines.insert(lines.begin() + AIndex, S);
    WriteLines(std::move(lines));
  }
  void Delete(int AIndex) override {
    std::vector<String> lines = Lines();
    if (AIndex < 0 || AIndex >= static_cast<int>(lines.size())) Error(L"List index out of bounds (%d)", AIndex);
    lines.erase(lines.begin() + AIndex);
    WriteLines(std::move(lines));
  }
  void Clear() override { WriteText(String()); }

 protected:
  String GetTextStr() override { return FGathering ? Join(FLines, FTrailingBreak) : FMemo->Text(); }
  void SetTextStr(const String& AText) override { WriteText(cxMemoNormalizeLineBreaks(AText)); }
  void SetUpdateState(bool AUpdating) override {
    if (AUpdating) {
      Gather(FMemo->Text());
      FGathering = true;
      return;
    }
    FGathering = false;
    std::vector<String> lines;
    lines.swap(FLines);
    const String text = Join(lines, FTrailingBreak);
    if (text != FMemo->Text()) FMemo->SetText(text);
  }

 private:
  // The lines as they stand: the gathered ones during an update, else the window text's,
  // split again only when that text is not the one split last (a stream writing the lines
  // one by one asks for them as often as there are lines).
  const std::vector<String>& Lines() {
    if (FGathering) return FLines;
    String text = FMemo->Text();
    if (!FSplitValid || text != FSplitText) {
      FSplit = Split(text);
      FSplitText.swap(text);
      FSplitValid = true;
    }
    return FSplit;
  }
  void WriteText(const String& AText) {
    if (FGathering)
      Gather(AText);
    else
      FMemo->SetText(AText);
  }
  void WriteLines(std::vector<String> ALines) {
    if (FGathering) {
      FLines = std::move(ALines);
      FTrailingBreak = false;
    } else {
      FMemo->SetText(Join(ALines, false));
    }
  }
  static std::vector<String> Split(const String& AText) {
    std::vector<String> lines;
    size_t start = 0;
    while (start < AText.size()) {
      const size_t p = AText.find(L"\r\n", start);
      if (p == String::npos) {
        lines.push_back(AText.substr(start));
        break;
      }
      lines.push_back(AText.substr(start, p - start));
      start = p + 2;
    }
    return lines;
  }
  // A text kept whole through an update: its lines and whether it ends with a break, which
  // opens no line of its own but stays, as it does outside an update, until a line changes.
  void Gather(const String& AText) {
    FLines = Split(AText);
    FTrailingBreak = AText.size() >= 2 && AText.compare(AText.size() - 2, 2, L"\r\n") == 0;
  }
  static String Join(const std::vector<String>& ALines, bool ATrailingBreak) {
    size_t size = 0;
    for (const String& line : ALines) size += line.size() + 2;
    String text;
    text.reserve(size);
    for (size_t i = 0; i < ALines.size(); ++i) {
      if (i > 0) text += L"\r\n";
      text += ALines[i];
    }
    if (ATrailingBreak) text += L"\r\n";
    return text;
  }

  TcxCustomInnerMemo* FMemo;
  bool FGathering = false;
  std::vector<String> FLines;  // during an update
  bool FTrailingBreak = false;
  bool FSplitValid = false;
  String FSplitText;
  std::vector<String> FSplit;
};

}  // namespace

String cxMemoNormalizeLineBreaks(const String& AText) {
  String result;
  result.reserve(AText.size() + 8);
  for (size_t i = 0; i < AText.size(); ++i) {
    const Char c = AText[i];
    if (c == L'\r') {
      result += L"\r\n";
      if (i + 1 < AText.size() && AText[i + 1] == L'\n') ++i;
    } else if (c == L'\n') {
      result += L"\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

String cxTruncateToFirstLine(const String& AText) {
  size_t end = std::min(AText.find_first_of(L"\r\n"), kMemoDisplayTextLimit);
  if (end >= AText.size()) return AText;
  // A character of two code units across the limit goes whole: half of it shows as no character.
  if (end == kMemoDisplayTextLimit && IsHighSurrogate(AText[end - 1])) --end;
  return AText.substr(0, end);
}

// ---------------------------------------------------------------------------
// TcxCustomMemoProperties
// ---------------------------------------------------------------------------

TcxCustomMemoProperties::TcxCustomMemoProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {}

void TcxCustomMemoProperties::AfterConstruction() {
  inherited::AfterConstruction();
  BeginUpdate();
  TFinally done{[&] { EndUpdate(false); }};
  Alignment()->SetVert(taTopJustify);
  SetAutoSelect(false);
}

void TcxCustomMemoProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomMemoProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  TFinally done{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  SetScrollBars(source->ScrollBars());
  SetVisibleLineCount(source->VisibleLineCount());
  SetWantReturns(source->WantReturns());
  SetWantTabs(source->WantTabs());
  SetWordWrap(source->WordWrap());
}

void TcxCustomMemoProperties::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  Changed();
}

void TcxCustomMemoProperties::SetVisibleLineCount(int Value) {
  Value = std::max(Value, 0);
  if (FVisibleLineCount == Value) return;
  FVisibleLineCount = Value;
  Changed();
}

void TcxCustomMemoProperties::SetWantReturns(bool Value) {
  if (FWantReturns == Value) return;
  FWantReturns = Value;
  Changed();
}

void TcxCustomMemoProperties::SetWantTabs(bool Value) {
  if (FWantTabs == Value) return;
  FWantTabs = Value;
  Changed();
}

void TcxCustomMemoProperties::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Changed();
}

TcxCustomEditViewDataClass TcxCustomMemoProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomMemoViewData>();
}

TcxCustomEditClass TcxCustomMemoProperties::GetContainerClass() const { return TcxCustomEditClass::Of<TcxMemo>(); }

TcxCustomEditViewInfoClass TcxCustomMemoProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxCustomMemoViewInfo>();
}

String TcxCustomMemoProperties::GetDisplayText(const Variant& AEditValue, bool AFullText, bool) {
  const String text = inherited::GetDisplayText(AEditValue, false, true);
  return AFullText ? text : cxTruncateToFirstLine(text);
}

TcxDataEditValueSource TcxCustomMemoProperties::GetEditValueSource(bool) {
  IcxEditDefaultValuesProvider* provider = IDefaultValuesProvider();
  return provider && provider->IsBlob() ? evsValue : evsText;
}

BEGIN_CLASS(TcxCustomMemoProperties, TcxCustomTextEditProperties,
            (ConstructWith<TcxCustomMemoProperties, TPersistent>))
  using P = TcxCustomMemoProperties;
  DefaultValue(b.DeclareProp(L"ScrollBars", &P::ScrollBars, &P::SetScrollBars), ssNone);
  DefaultValue(b.DeclareProp(L"VisibleLineCount", &P::VisibleLineCount, &P::SetVisibleLineCount), 0);
  DefaultValue(b.DeclareProp(L"WantReturns", &P::WantReturns, &P::SetWantReturns), true);
  DefaultValue(b.DeclareProp(L"WantTabs", &P::WantTabs, &P::SetWantTabs), false);
  DefaultValue(b.DeclareProp(L"WordWrap", &P::WordWrap, &P::SetWordWrap), true);
END_CLASS

BEGIN_CLASS(TcxMemoProperties, TcxCustomMemoProperties, (ConstructWith<TcxMemoProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues"});
  DefaultValue(b.Prop(L"AutoSelect", &TcxCustomEditProperties::AutoSelect, &TcxCustomEditProperties::SetAutoSelect),
               false);
  b.Publish({L"CharCase", L"ClearKey", L"HideSelection", L"ImeMode", L"ImeName", L"MaxLength", L"OEMConvert",
             L"ReadOnly", L"ScrollBars", L"VisibleLineCount", L"WantReturns", L"WantTabs", L"WordWrap", L"OnChange",
             L"OnEditValueChanged", L"OnValidate"});
END_CLASS

// ---------------------------------------------------------------------------
// View data and view info
// ---------------------------------------------------------------------------

void TcxCustomMemoViewData::MeasureConstantPart(TcxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                TcxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize,
                                                const TcxEditSizeProperties& AEditSizeProperties) {
  inherited::MeasureConstantPart(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize, AEditSizeProperties);
  TcxCustomMemoProperties* properties = MemoProperties();
  if (Edit && MemoHasHorzBar(properties->ScrollBars())) ASize.cy += cxGetSystemScrollBarSize().cy;
  if (properties->VisibleLineCount() > 0) {
    if (TFont* font = Style->GetVisibleFont()) ACanvas->Font()->Assign(font);
    AMinContentSize.cy =
        std::max(AMinContentSize.cy, GetEditContentSizeCorrection().cy +
                                         cxEditRowsExtent(properties->VisibleLineCount(), ACanvas->TextHeight(L"Zg")));
  }
}

TSize TcxCustomMemoViewData::MeasureContent(TcxCanvas* ACanvas, const Variant& AEditValue,
                                            const TcxEditSizeProperties& AEditSizeProperties) {
  TcxEditSizeProperties sizeProperties = AEditSizeProperties;
  sizeProperties.MaxLineCount = MemoProperties()->VisibleLineCount();
  return cxMeasureEditText(this, ACanvas, AEditValue, sizeProperties);
}

int TcxCustomMemoViewData::GetLineCountLimit() {
  const int count = MemoProperties()->VisibleLineCount();
  return count > 0 ? count : inherited::GetLineCountLimit();
}

unsigned TcxCustomMemoViewData::GetDrawTextFlags() {
  TcxCustomMemoProperties* properties = MemoProperties();
  static const unsigned horz[] = {0, 2, 1};  // left, right, centre as text-output alignments
  using namespace cxTextFormat;
  unsigned flags = horz[properties->Alignment()->Horz()] | EditControl | ExpandTabs | PreventLeftExceed;
  if (!MemoHasHorzBar(properties->ScrollBars()) && properties->WordWrap()) flags |= WordBreak | CharBreak;
  return flags;
}

void TcxCustomMemoViewData::GetDrawTextOffset(TRect& AOffsets) { AOffsets = GetDefaultContentOffsets(); }

TSize TcxCustomMemoViewData::GetEditContentSizeCorrection() {
  const TRect offsets = GetDefaultContentOffsets();
  return TSize(offsets.Left + offsets.Right, offsets.Top + offsets.Bottom);
}

void TcxCustomMemoViewInfo::DrawText(TcxCanvas* ACanvas) {
  if (Text.empty()) return;
  cxDrawTextRowsWithSelection(ACanvas, this);
}

IMPLEMENT_CLASS(TcxCustomMemoViewData, TcxCustomTextEditViewData, nullptr)
IMPLEMENT_CLASS(TcxCustomMemoViewInfo, TcxCustomTextEditViewInfo, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomInnerMemoHelper
// ---------------------------------------------------------------------------

TcxCustomInnerMemoHelper::TcxCustomInnerMemoHelper(TcxCustomInnerMemo* AEdit) : TcxCustomInnerTextEditHelper(AEdit) {}

TcxCustomInnerMemo* TcxCustomInnerMemoHelper::MemoEdit() const { return static_cast<TcxCustomInnerMemo*>(Edit()); }

Variant TcxCustomInnerMemoHelper::GetEditValue() { return Variant(MemoEdit()->Lines()->Text()); }

void TcxCustomInnerMemoHelper::SetEditValue(const Variant& Value) {
  TcxCustomInnerMemo* memo = MemoEdit();
  TcxCustomMemo* edit = memo->Memo();
  if (!memo->HandleAllocated() || !edit) {
    memo->SetText(cxMemoNormalizeLineBreaks(VarToStr(Value)));
    return;
  }
  edit->LockChangeEvents(true);
  ++memo->FInternalTextSettingCount;
  {
    TFinally done{[&] { --memo->FInternalTextSettingCount; }};
    if (edit->IsInplace() && edit->ActiveProperties()->WordWrap()) memo->Lines()->Clear();
    memo->Lines()->SetText(VarToStr(Value));
  }
  // The value came from the editor: only the change notification is news.
  edit->ChangeEventsCatcher()->OnEditValueChangedEvent = false;
  edit->LockChangeEvents(false, true);
}

// The character at the client's top-left corner, so that a sideways scroll
// counts as a scroll too. The edit reports it in 16 bits: beyond 65535
// characters it is taken as the offset from the first visible line's start.
int TcxCustomInnerMemoHelper::GetFirstVisibleCharIndex() {
  TcxCustomInnerMemo* memo = MemoEdit();
  if (!memo->HandleAllocated()) return 0;
  HWND wnd = memo->Handle();
  const LRESULT at = SendMessageW(wnd, EM_CHARFROMPOS, 0, MAKELPARAM(0, 0));
  const LRESULT line = SendMessageW(wnd, EM_GETFIRSTVISIBLELINE, 0, 0);
  const LRESULT lineStart = SendMessageW(wnd, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  if (at == -1 || lineStart < 0) return lineStart < 0 ? 0 : static_cast<int>(lineStart);
  const unsigned offset = (static_cast<unsigned>(LOWORD(at)) - static_cast<unsigned>(lineStart)) & 0xFFFFu;
  return static_cast<int>(lineStart) + static_cast<int>(offset);
}

TPoint TcxCustomInnerMemoHelper::GetCaretPos() { return MemoEdit()->CaretPos(); }
TStrings* TcxCustomInnerMemoHelper::GetLines() { return MemoEdit()->Lines(); }
TScrollStyle TcxCustomInnerMemoHelper::GetScrollBars() { return MemoEdit()->ScrollBars(); }
bool TcxCustomInnerMemoHelper::GetWantReturns() { return MemoEdit()->WantReturns(); }
bool TcxCustomInnerMemoHelper::GetWantTabs() { return MemoEdit()->WantTabs(); }
bool TcxCustomInnerMemoHelper::GetWordWrap() { return MemoEdit()->WordWrap(); }
void TcxCustomInnerMemoHelper::SetCaretPos(const TPoint& Value) { MemoEdit()->SetCaretPos(Value); }
void TcxCustomInnerMemoHelper::SetScrollBars(TScrollStyle Value) { MemoEdit()->SetScrollBars(Value); }
void TcxCustomInnerMemoHelper::SetWantReturns(bool Value) { MemoEdit()->SetWantReturns(Value); }
void TcxCustomInnerMemoHelper::SetWantTabs(bool Value) { MemoEdit()->SetWantTabs(Value); }
void TcxCustomInnerMemoHelper::SetWordWrap(bool Value) { MemoEdit()->SetWordWrap(Value); }

IMPLEMENT_CLASS(TcxCustomInnerMemoHelper, TcxCustomInnerTextEditHelper, nullptr)

// ---------------------------------------------------------------------------
// TcxCustomInnerMemo
// ---------------------------------------------------------------------------

TcxCustomInnerMemo::TcxCustomInnerMemo(TComponent* AOwner) : TcxCustomInnerTextEdit(AOwner) {
  FHelper = Make<TcxCustomInnerMemoHelper>(this);
  FLines = Make<TcxInnerMemoLines>(this);
  // A memo aligns its text as set, focused or not.
  FHelper->TcxCustomInnerTextEditHelper::SetUseLeftAlignmentOnEditing(false);
  if (!(AOwner && AOwner->ComponentState().Contains(csDesigning))) SetCursor(crIBeam);
}

TcxCustomInnerMemo::~TcxCustomInnerMemo() {
  delete FLines;
  TObject::Free(FHelper);
}

IcxCustomInnerEdit* TcxCustomInnerMemo::GetHelper() { return FHelper; }

TcxCustomMemo* TcxCustomInnerMemo::Memo() const { return dynamic_cast<TcxCustomMemo*>(Owner()); }

void TcxCustomInnerMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TcxCustomInnerMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TcxCustomInnerMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  if (HandleAllocated()) RecreateWnd();
}

TPoint TcxCustomInnerMemo::CaretPos() {
  if (!HandleAllocated()) return {};
  DWORD start = 0, end = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const LRESULT line = SendMessageW(Handle(), EM_LINEFROMCHAR, end, 0);
  const LRESULT lineStart = SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  return TPoint(static_cast<int>(end - lineStart), static_cast<int>(line));
}

void TcxCustomInnerMemo::SetCaretPos(const TPoint& Value) {
  if (!HandleAllocated()) return;
  const LRESULT index = SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(Value.Y), 0);
  if (index < 0) return;
  const WPARAM position = static_cast<WPARAM>(index + Value.X);
  SendMessageW(Handle(), EM_SETSEL, position, static_cast<LPARAM>(position));
}

bool TcxCustomInnerMemo::ExecuteAction(TBasicAction* Action) {
  if (TcxCustomInnerTextEdit::ExecuteAction(Action)) return true;
  TcxCustomMemo* edit = Memo();
  return edit && edit->ExecuteAction(Action);
}

bool TcxCustomInnerMemo::UpdateAction(TBasicAction* Action) {
  if (TcxCustomInnerTextEdit::UpdateAction(Action)) return true;
  TcxCustomMemo* edit = Memo();
  return edit && edit->UpdateAction(Action);
}

void TcxCustomInnerMemo::AdjustMargins() {
  if (HandleAllocated()) SendMessageW(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TcxCustomInnerMemo::CreateParams(TCreateParams& Params) {
  static const DWORD scrollBars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  TcxCustomInnerTextEdit::CreateParams(Params);
  Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL | ES_PASSWORD);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL | scrollBars[FScrollBars];
  // Without word wrap (or with a horizontal bar) long lines scroll sideways.
  if (!FWordWrap || MemoHasHorzBar(FScrollBars)) Params.Style |= ES_AUTOHSCROLL;
  Params.WindowClass.style &= ~static_cast<UINT>(CS_VREDRAW);
  if (!FWordWrap || MemoHasHorzBar(FScrollBars)) Params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW);
}

void TcxCustomInnerMemo::CreateWnd() {
  TcxCustomInnerTextEdit::CreateWnd();
  // The caption went in unnormalised: set it again as lines.
  ++FInternalTextSettingCount;
  FRestoringText = true;
  {
    TFinally done{[&] {
      --FInternalTextSettingCount;
      FRestoringText = false;
    }};
    const String text = Text();
    if (!text.empty()) FLines->SetText(text);
  }
  if (TcxCustomMemo* edit = Memo()) edit->UpdateScrollBarsParameters();
}

// Tab and Enter reach the system memo when the editor wants them; the
// editor hears every key first.
void TcxCustomInnerMemo::KeyPress(Char& Key) {
  const bool ownTab = Key == VK_TAB && FWantTabs;
  const bool ownReturn = (Key == VK_RETURN && FWantReturns) || Key == L'\n';
  if (!ownTab && !ownReturn) {
    if (Key == VK_RETURN) {
      // Not wanted: the editor may act on it, the text never gets it.
      TObjectWatch guard(this);
      if (TcxCustomMemo* edit = Memo()) static_cast<TWinControl*>(edit)->KeyPress(Key);
      if (guard.Alive()) FHelper->SetInternalUpdating(true);
      Key = 0;
      return;
    }
    TcxCustomInnerTextEdit::KeyPress(Key);
    return;
  }
  FHelper->SetInternalUpdating(false);
  TObjectWatch guard(this);
  if (TcxCustomMemo* edit = Memo()) {
    static_cast<TWinControl*>(edit)->KeyPress(Key);
    if (!guard.Alive()) return;
    if (Key == 0) FHelper->SetInternalUpdating(true);
  }
  if (Key != 0) TCustomEdit::KeyPress(Key);
}

void TcxCustomInnerMemo::KeyUp(Word& Key, TShiftState Shift) {
  if (Key != VK_TAB || !FWantTabs) {
    TcxCustomInnerTextEdit::KeyUp(Key, Shift);
    return;
  }
  FHelper->SetInternalUpdating(false);
  TObjectWatch guard(this);
  if (TcxCustomMemo* edit = Memo()) {
    static_cast<TWinControl*>(edit)->KeyUp(Key, Shift);
    if (!guard.Alive()) return;
    if (Key == 0) FHelper->SetInternalUpdating(true);
  }
  if (Key != 0) TCustomEdit::KeyUp(Key, Shift);
}

void TcxCustomInnerMemo::PaintNonClientArea(TMessage& Message) {
  TcxCustomMemo* edit = Memo();
  if (!edit || FScrollBars == ssNone) {
    Message.Result = 0;
    return;
  }
  if (!edit->HasOwnScrollBars()) {
    TCustomEdit::WndProc(Message);
    return;
  }
  // The library's bars stand for the native ones: the platform paints the
  // frame without them.
  const LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  SetWindowLongPtrW(Handle(), GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_HSCROLL | WS_VSCROLL));
  TCustomEdit::WndProc(Message);
  LONG_PTR restored = GetWindowLongPtrW(Handle(), GWL_STYLE);
  if (MemoHasHorzBar(FScrollBars)) restored |= WS_HSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) restored |= WS_VSCROLL;
  SetWindowLongPtrW(Handle(), GWL_STYLE, restored);
  if (FScrollBars != ssBoth) return;
  SCROLLBARINFO horz{}, vert{};
  horz.cbSize = vert.cbSize = sizeof(SCROLLBARINFO);
  if (!GetScrollBarInfo(Handle(), OBJID_HSCROLL, &horz) || !GetScrollBarInfo(Handle(), OBJID_VSCROLL, &vert)) return;
  if ((horz.rgstate[0] & STATE_SYSTEM_INVISIBLE) || (vert.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return;
  POINT topLeft{vert.rcScrollBar.left, horz.rcScrollBar.top};
  POINT bottomRight{vert.rcScrollBar.right, horz.rcScrollBar.bottom};
  ::ScreenToClient(Handle(), &topLeft);
  ::ScreenToClient(Handle(), &bottomRight);
  const TRect corner(topLeft.x + 2, topLeft.y + 2, bottomRight.x + 2, bottomRight.y + 2);
  cxFillSizeGripCorner(edit, corner);
}

void TcxCustomInnerMemo::WndProc(TMessage& Message) {
  TcxCustomMemo* edit = Memo();
  TObjectWatch guard(this);
  switch (Message.Msg) {
    case WM_KEYDOWN: {
      if (edit && edit->InnerControlMenuHandler(Message)) return;
      // The memo's keys take this road, not the text edit's: Delete is
      // guarded here (Backspace, a character, goes through the text edit).
      GuardDeletionStrayMarks(Message);
      TcxCustomInnerTextEditPrevState state;
      cxSaveInnerEditState(FHelper, true, state);
      FHelper->SetInternalUpdating(false);
      TCustomEdit::WndProc(Message);
      if (!guard.Alive() || !edit) return;
      edit->SetScrollBarsParameters();
      Word key = static_cast<Word>(Message.WParam);
      // Up and Down at the first or last line stay the memo's own.
      if (key != 0 && key != VK_UP && key != VK_DOWN && !FHelper->GetInternalUpdating() &&
          !cxInnerEditStateChanged(FHelper, state)) {
        edit->FireAfterKeyDown(key, KeyDataToShiftState(static_cast<int>(Message.LParam)));
        Message.WParam = key;
      }
      return;
    }
    case CN_KEYDOWN:
      if (Message.WParam == VK_ESCAPE) {
        FEscapePressed = true;
        TFinally reset{[&] {
          if (guard.Alive()) FEscapePressed = false;
        }};
        TcxCustomInnerTextEdit::WndProc(Message);
        return;
      }
      break;
    case WM_GETDLGCODE:
      TcxCustomInnerTextEdit::WndProc(Message);
      if (guard.Alive() && FEscapePressed) Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
      return;
    case WM_SETTEXT:
      TcxCustomInnerTextEdit::WndProc(Message);
      if (guard.Alive() && edit && FInternalTextSettingCount == 0) {
        ++FInternalTextSettingCount;
        TFinally done{[&] {
          if (guard.Alive()) --FInternalTextSettingCount;
        }};
        edit->SetInternalEditValue(Variant(Text()));
      }
      return;
    case EM_REPLACESEL: {
      if (edit && edit->Focused() && !ReadOnly() && !edit->DoEditing()) return;
      if (!guard.Alive()) return;
      const Char* text = reinterpret_cast<const Char*>(Message.LParam);
      String normalized = cxMemoNormalizeLineBreaks(text ? String(text) : String());
      // The system edit cuts what has no room under the length limit anywhere,
      // even between the two characters of a break the normalising made: what
      // is cut here stops before a break or a character it would split.
      if (const int64_t room = RoomUnderLengthLimit(); static_cast<int64_t>(normalized.size()) > room) {
        size_t cut = static_cast<size_t>(room);
        if (cut > 0 && normalized[cut - 1] == L'\r' && normalized[cut] == L'\n') --cut;
        if (cut > 0 && IsHighSurrogate(normalized[cut - 1])) --cut;
        normalized.resize(cut);
      }
      Message.LParam = reinterpret_cast<LPARAM>(normalized.c_str());
      TCustomEdit::WndProc(Message);
      if (guard.Alive() && edit) edit->UpdateEditValueFromText();
      return;
    }
    case WM_CHAR:
      // A typed break is two characters, which the system edit would cut to a
      // lone carriage return where the length limit leaves room for one: it
      // is refused whole, as a character without room is.
      if ((Message.WParam == L'\r' || Message.WParam == L'\n') && !ReadOnly() && RoomUnderLengthLimit() < 2) {
        MessageBeep(MB_OK);
        return;
      }
      break;
    case WM_PASTE:
      // Through the replacement road, so the pasted breaks are normalised.
      if (ReadOnly()) return;
      if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        // Another program holding the clipboard open makes the paste do
        // nothing, as it does in the platform's edit, not an error message.
        String text;
        try {
          text = Clipboard()->AsText();
        } catch (const Exception&) {
          return;
        }
        SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
      }
      return;
    case WM_CLEAR:
      if (edit && edit->FInternalAction) {
        TCustomEdit::WndProc(Message);
        return;
      }
      if (!edit) break;
      // The memo's own clearing: it may make a change handler free the memo,
      // which then is not written to again.
      if (edit->InnerControlMenuHandler(Message) || !guard.Alive()) return;
      GuardDeletionStrayMarks(Message);
      if (ReadOnly()) return;
      {
        TAliveScope alive{edit};
        const bool keyboardAction = edit->KeyboardAction();
        edit->SetKeyboardAction(true);
        TFinally restore{[&] {
          if (alive.Alive()) edit->SetKeyboardAction(keyboardAction);
        }};
        edit->ClearSelection();
      }
      return;
    case WM_NCPAINT:
      if (edit && edit->InnerControlMenuHandler(Message)) return;
      PaintNonClientArea(Message);
      return;
    case WM_WINDOWPOSCHANGED:
      TcxCustomInnerTextEdit::WndProc(Message);
      if (guard.Alive() && edit) edit->SetScrollBarsParameters();
      return;
    case CM_TEXTCHANGED:
      // A multi-line edit tells of no change when its whole text is set:
      // the change is told here, as for typed text.
      TcxCustomInnerTextEdit::WndProc(Message);
      if (guard.Alive() && HandleAllocated() && !FRestoringText) Change();
      return;
  }
  TcxCustomInnerTextEdit::WndProc(Message);
}

// What the length limit leaves for text that replaces the selection (the
// integer range without a limit).
int64_t TcxCustomInnerMemo::RoomUnderLengthLimit() {
  if (MaxLength() <= 0 || !HandleAllocated()) return std::numeric_limits<int>::max();
  DWORD selStart = 0, selEnd = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  const int64_t kept = static_cast<int64_t>(GetWindowTextLengthW(Handle())) - (selEnd - selStart);
  return std::max<int64_t>(0, MaxLength() - kept);
}

BEGIN_CLASS(TcxCustomInnerMemo, TcxCustomInnerTextEdit, (ConstructWith<TcxCustomInnerMemo, TComponent>))
END_CLASS

// ---------------------------------------------------------------------------
// TcxCustomMemo
// ---------------------------------------------------------------------------

TcxCustomInnerMemo* TcxCustomMemo::InnerMemoControl() const {
  return InnerEdit() ? dynamic_cast<TcxCustomInnerMemo*>(InnerEdit()->GetControl()) : nullptr;
}

TPoint TcxCustomMemo::CaretPos() { return InnerMemo() ? InnerMemo()->GetCaretPos() : TPoint(); }

void TcxCustomMemo::SetCaretPos(const TPoint& Value) {
  if (IcxInnerMemo* memo = InnerMemo()) memo->SetCaretPos(Value);
}

TStrings* TcxCustomMemo::Lines() { return InnerMemo() ? InnerMemo()->GetLines() : nullptr; }

void TcxCustomMemo::SetLines(TStrings* Value) {
  if (TStrings* lines = Lines()) lines->Assign(Value);
}

TcxInnerEditClass TcxCustomMemo::GetInnerEditClass() const { return TcxInnerEditClass::Of<TcxCustomInnerMemo>(); }

TcxCustomEditPropertiesClass TcxCustomMemo::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomMemoProperties>();
}

void TcxCustomMemo::InitializeEdit() {
  inherited::InitializeEdit();
  SetBounds(Left(), Top(), 185, 89);
  FOldScrollPos = 0;
}

void TcxCustomMemo::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  Params.WindowClass.style &= ~static_cast<UINT>(CS_VREDRAW);
  TcxCustomMemoProperties* properties = ActiveProperties();
  if (MemoHasHorzBar(properties->ScrollBars()) || !properties->WordWrap())
    Params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW);
}

bool TcxCustomMemo::AutoSizeEnabled() { return !IsInplace() && ActiveProperties()->VisibleLineCount() >= 1; }

bool TcxCustomMemo::HasOwnScrollBars() { return FCanCreateScrollBars && ActiveProperties()->ScrollBars() != ssNone; }

bool TcxCustomMemo::CanScrollContent(TcxDirection ADirection) { return ADirection == dirUp || ADirection == dirDown; }

void TcxCustomMemo::HandleScroll(TScrollBarKind AKind, TScrollCode AScrollCode, int& APos) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  TcxCustomInnerMemo* memo = InnerMemoControl();
  if (!inner || !memo || !memo->HandleAllocated()) return;
  HWND wnd = memo->Handle();
  if (AKind == sbHorizontal) {
    HWND bar = HScrollBar() && HScrollBar()->HandleAllocated() ? HScrollBar()->Handle() : nullptr;
    inner->CallDefWndProc(WM_HSCROLL, MAKEWPARAM(AScrollCode, std::clamp(APos, 0, 0xFFFF)),
                          reinterpret_cast<LPARAM>(bar));
    APos = GetScrollPos(wnd, SB_HORZ);
  } else {
    if (AScrollCode == scLineUp || AScrollCode == scLineDown) {
      inner->CallDefWndProc(EM_LINESCROLL, 0, AScrollCode == scLineUp ? -1 : 1);
    } else if (AScrollCode == scTrack || AScrollCode == scPosition) {
      // A line count over 65535 does not fit the scroll message: move by
      // lines from the first visible one instead.
      const LRESULT first = SendMessageW(wnd, EM_GETFIRSTVISIBLELINE, 0, 0);
      inner->CallDefWndProc(EM_LINESCROLL, 0, static_cast<LPARAM>(APos - first));
    } else {
      HWND bar = VScrollBar() && VScrollBar()->HandleAllocated() ? VScrollBar()->Handle() : nullptr;
      inner->CallDefWndProc(WM_VSCROLL, MAKEWPARAM(AScrollCode, 0), reinterpret_cast<LPARAM>(bar));
    }
    APos = GetScrollPos(wnd, SB_VERT);
  }
  if (AScrollCode == scTrack && APos != FOldScrollPos) {
    NotifyTextScrolled();
    memo->Invalidate();
  }
  FOldScrollPos = APos;
  SetScrollBarsParameters(false);
}

void TcxCustomMemo::PositionInnerEdit() {
  TcxCustomInnerMemo* memo = InnerMemoControl();
  if (!memo || FInnerEditPositionAdjusting) return;
  FInnerEditPositionAdjusting = true;
  TFinally done{[&] { FInnerEditPositionAdjusting = false; }};
  // The inner memo has no frame of its own and no margins: it takes the rectangle
  // the text is painted in when it is hidden, so the text keeps its inset from the
  // border (as a text editor's does) and never moves when the memo starts editing.
  const TRect& c = ViewInfo()->ClientRect;
  TRect o;
  {
    TObjectPtr<TcxCustomEditViewData> viewData(CreateEditViewData());
    static_cast<TcxCustomTextEditViewData*>(viewData.get())->GetDrawTextOffset(o);
  }
  const TRect bounds(c.Left + o.Left, c.Top + o.Top, std::max(c.Left + o.Left, c.Right - o.Right),
                     std::max(c.Top + o.Top, c.Bottom - o.Bottom));
  if (memo->BoundsRect() != bounds)
    memo->SetBounds(bounds.Left, bounds.Top, bounds.Right - bounds.Left, bounds.Bottom - bounds.Top);
  TRect client = ViewInfo()->ClientRect;
  AlignControls(nullptr, client);
}

void TcxCustomMemo::UpdateInnerEditAppearance() { inherited::UpdateInnerEditAppearance(); }

void TcxCustomMemo::HandleContentChange() {
  TcxObjectLinkScope link(this);
  inherited::HandleContentChange();
  // A change handler may have freed the memo.
  if (link.Alive()) UpdateScrollBarsParameters();
}

bool TcxCustomMemo::IsMemoEditingKey(Word Key, TShiftState Shift, bool AForceTab) {
  TcxCustomMemoProperties* properties = ActiveProperties();
  if (Key == VK_RETURN) return properties->WantReturns() || Shift.Contains(ssCtrl);
  if (Key == VK_TAB) return AForceTab || properties->WantTabs();
  return false;
}

bool TcxCustomMemo::IsEditingKeyDown(Word Key, TShiftState Shift) {
  return inherited::IsEditingKeyDown(Key, Shift) || IsMemoEditingKey(Key, Shift, false);
}

bool TcxCustomMemo::WantsTabKey() { return inherited::WantsTabKey() || ActiveProperties()->WantTabs(); }

void TcxCustomMemo::KeyDown(Word& Key, TShiftState Shift) {
  if (IsInplace() && Key == VK_RETURN) {
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool wantReturns = ActiveProperties()->WantReturns();
    if (ctrl != wantReturns) {
      ProcessKeyDown(Key, Shift);
      return;
    }
  }
  inherited::KeyDown(Key, Shift);
}

// Ctrl+A selects everything; only the letter key counts (97 would be
// numeric-keypad 1).
void TcxCustomMemo::ProcessKeyDown(Word& Key, TShiftState Shift) {
  inherited::ProcessKeyDown(Key, Shift);
  if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
    TStrings* lines = Lines();
    if (lines && lines->Count() > 0) {
      SelectAll();
      FireAfterKeyDown(Key, Shift);
      Key = 0;
    }
  }
}

void TcxCustomMemo::PrepareViewData(TcxCustomEditViewData* AViewData) {
  inherited::PrepareViewData(AViewData);
  AViewData->HScrollBar = nullptr;
  AViewData->VScrollBar = nullptr;
}

void TcxCustomMemo::HandlePropertiesChanged(TObject* Sender) {
  if (!IsInnerEditMissing()) {
    if (IcxInnerMemo* memo = InnerMemo()) {
      TcxCustomMemoProperties* properties = ActiveProperties();
      if (memo->GetScrollBars() != properties->ScrollBars()) {
        FCanCreateScrollBars = true;
        SyncScrollBarObjects();
        memo->SetScrollBars(properties->ScrollBars());
        // The new window's first size is an OnResize, whose handler may free
        // the memo (or its form): the change ends there, quietly, so that the
        // code that changed the setting sees no exception.
        if (HandleAllocated() && !RecreateWndSurvived()) return;
      }
      memo->SetWantReturns(properties->WantReturns());
      memo->SetWantTabs(properties->WantTabs());
      memo->SetWordWrap(properties->WordWrap());
    }
  }
  inherited::HandlePropertiesChanged(Sender);
}

// The lines hold whole breaks only: a value with lone line feeds or carriage returns is
// kept as the lines show it, or the value read back would differ from the text shown
// (and from the value the same text gives a memo that has no window yet).
void TcxCustomMemo::StoreEditValue(const Variant& AValue, bool AFlag) {
  if (VarIsStr(AValue)) {
    inherited::StoreEditValue(Variant(cxMemoNormalizeLineBreaks(AValue.AsString())), AFlag);
    return;
  }
  inherited::StoreEditValue(AValue, AFlag);
}

void TcxCustomMemo::ReadState(TReader* Reader) {
  inherited::ReadState(Reader);
  TStrings* lines = Lines();
  if (!lines || lines->Count() == 0) return;
  Variant value;
  PrepareEditValue(Variant(lines->Text()), value, false);
  SetInternalEditValue(value);
}

void TcxCustomMemo::ApplyProgrammaticTextChange() {
  if (FKeyboardAction) return;
  ResetFindSelection();
  if (!CallUserCode({this}, [&] { UpdateEditValueFromText(); })) return;
  SetEditModified(false);
}

// The editing check and the text's change run the application's handlers,
// which may free the memo: nothing of it is touched after one did, the flags
// put back included.
void TcxCustomMemo::ClearSelection() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || inner->GetSelLength() == 0) return;
  TAliveScope alive{this};
  if (Focused() && !DoEditing()) return;
  if (!alive.Alive()) return;
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = Focused();
  TFinally restore{[&] {
    if (alive.Alive()) FKeyboardAction = keyboardAction;
  }};
  {
    FInternalAction = true;
    TFinally done{[&] {
      if (alive.Alive()) FInternalAction = false;
    }};
    inner->ClearSelection();
  }
  if (alive.Alive()) ApplyProgrammaticTextChange();
}

void TcxCustomMemo::CutToClipboard() {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner || inner->GetSelLength() == 0) return;
  inner->CopyToClipboard();
  ClearSelection();
}

// The length limit counts the whole resulting text: what stays after the
// selection takes room too.
void TcxCustomMemo::SetSelText(const String& Value) {
  IcxInnerTextEdit* inner = InnerTextEdit();
  if (!inner) return;
  String text = Value;
  const int maxLength = ActiveProperties()->MaxLength();
  if (Focused() && maxLength > 0) {
    const int whole = static_cast<int>(VarToStr(inner->GetEditValue()).size());
    const int kept = whole - inner->GetSelLength();
    if (kept + static_cast<int>(text.size()) > maxLength) {
      const int room = maxLength - kept;
      if (room < 1) return;
      text.resize(room);
      if (IsHighSurrogate(text.back())) text.pop_back();
      if (text.empty()) return;
    }
  }
  TAliveScope alive{this};
  if (Focused() && !FIsChangeBySpellChecker && !DoEditing()) return;
  if (!alive.Alive()) return;
  const bool keyboardAction = FKeyboardAction;
  FKeyboardAction = Focused() || FIsChangeBySpellChecker;
  TFinally restore{[&] {
    if (alive.Alive()) FKeyboardAction = keyboardAction;
  }};
  inner->SetSelText(text);
  if (alive.Alive()) ApplyProgrammaticTextChange();
}

void TcxCustomMemo::RefreshScrollBars() { SetScrollBarsParameters(false); }

void TcxCustomMemo::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_COMMAND:
      if (HIWORD(Message.WParam) == EN_HSCROLL || HIWORD(Message.WParam) == EN_VSCROLL) {
        inherited::WndProc(Message);
        RefreshScrollBars();
        return;
      }
      break;
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
    case CM_WININICHANGE:
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED: {
      TObjectWatch guard(this);
      inherited::WndProc(Message);
      if (guard.Alive() && !FScrollBarsCalculating) {
        FScrollBarsCalculating = true;
        TFinally done{[&] { FScrollBarsCalculating = false; }};
        UpdateScrollBarsParameters();
      }
      return;
    }
  }
  inherited::WndProc(Message);
}

BEGIN_CLASS(TcxCustomMemo, TcxCustomTextEdit, (ConstructWith<TcxCustomMemo, TComponent>))
  b.DeclareProp(L"Lines", &TcxCustomMemo::Lines, &TcxCustomMemo::SetLines);
END_CLASS

TcxCustomEditPropertiesClass TcxMemo::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxMemoProperties>();
}

BEGIN_CLASS(TcxMemo, TcxCustomMemo, (ConstructWith<TcxMemo, TComponent>))
  b.template Constructor<TComponent*, bool>();
  PublishControl(b, {L"Align", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled",
                     L"ImeMode", L"ImeName", L"Lines", L"ParentColor", L"ParentFont", L"ParentShowHint",
                     L"PopupMenu", L"Properties", L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused",
                     L"StyleHot", L"TabOrder", L"TabStop", L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick",
                     L"OnDragDrop", L"OnDragOver", L"OnEditing", L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// Filter helper and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterMemoHelper::Instance() {
  static const TcxFilterMemoHelper instance;
  return &instance;
}

TcxFilterControlOperators TcxFilterMemoHelper::GetSupportedFilterOperators(TcxCustomEditProperties*,
                                                                           TcxValueTypeClass, bool) const {
  return TcxFilterControlOperators{fcoLike, fcoNotLike, fcoBlanks, fcoNonBlanks};
}

namespace {
int& MemoModuleInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxMemoInitialize() {
  if (MemoModuleInitCount()++ > 0) return;
  RegisterClass(TcxMemo::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxMemoProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryMemoItem));
  cxFilterEditsControllerInstance()->Register(TcxMemoProperties::StaticClass(), TcxFilterMemoHelper::Instance());
}

void cxMemoFinalize() {
  if (MemoModuleInitCount() == 0 || --MemoModuleInitCount() > 0) return;
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxMemoProperties::StaticClass(), TcxFilterMemoHelper::Instance());
  UnRegisterClass(TcxMemo::StaticClass());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxMemoProperties::StaticClass());
}
