/*
 * Edits a text whose content can be opened through the shell, and covers its settings, colours,
 * mouse and keyboard handling and start-up registration. The start key, a double-click and a
 * single click all end in DoStartClick, which hands over to assigned handlers or else prefixes the
 * text and passes it to a replaceable open procedure. The link colour and the click mode are held
 * by the properties object; the style and the view info read them from there, so a setter that
 * affects them announces its change. Application handlers can free the editor in the middle of an
 * event, so code that follows them first checks that it is still there. Initialize and finalize
 * calls are counted and have to be paired.
 */
#include "editors/family/cxHyperLinkEdit.h"

#include "editors/core/cxEdit.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "foundation/cxClasses.h"
#include "foundation/cxControls.h"
#include "foundation/cxGraphicsCanvas.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "platform/core/Filer.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <shellapi.h>

#include <utility>

namespace {

// Looked up afresh at each call. The constructor copies it once into FPrefix and DefineProperties
// compares against it again when saving, so a prefix taken before the resource text changed counts
// as a different one and is stored.
String HyperLinkDefaultPrefix() { return cxLookUpResourceString(&scxSHyperLinkPrefix); }

// The whole text is the file to open, never split into a program and its
// arguments. A target nothing opens is reported: the user asked for it and
// would otherwise see nothing happen. The shell's own message is held back so
// that the user gets this one, in the application's language, not two.
void HyperLinkShellOpenDefault(const String& ATarget) {
  SHELLEXECUTEINFOW info{};
  // The shell identifies the structure by its size, so this must be set before the call. The
  // members not set here stay zero from the initializer: no parameters, no directory and no owner
  // window.
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"OPEN";
  info.lpFile = ATarget.c_str();
  info.nShow = SW_SHOWMAXIMIZED;
  if (!ShellExecuteExW(&info))
    throw EcxEditError(Format(cxLookUpResourceString(&scxSHyperLinkCannotOpen), {ATarget}));
}

// Being a local static, the slot is ready at its first use, whatever the order of static
// initialization. It is returned by reference so that cxSetHyperLinkShellOpen can write to it.
TcxHyperLinkShellOpenProc& HyperLinkShellOpen() {
  static TcxHyperLinkShellOpenProc proc = &HyperLinkShellOpenDefault;
  return proc;
}

}  // namespace

// Null restores the default, so the slot never holds null and DoStartClick calls it without a
// test. The old procedure is read before the slot is overwritten; passing it back later restores
// it.
TcxHyperLinkShellOpenProc cxSetHyperLinkShellOpen(TcxHyperLinkShellOpenProc AProc) {
  TcxHyperLinkShellOpenProc previous = HyperLinkShellOpen();
  HyperLinkShellOpen() = AProc ? AProc : &HyperLinkShellOpenDefault;
  return previous;
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

TcxCustomHyperLinkEditProperties::TcxCustomHyperLinkEditProperties(TPersistent* AOwner)
    : TcxCustomTextEditProperties(AOwner), FPrefix(HyperLinkDefaultPrefix()) {}

// After the base's defaults, which are set once the object is whole: a link
// is not selected as a whole when the editor is entered.
void TcxCustomHyperLinkEditProperties::AfterConstruction() {
  inherited::AfterConstruction();
  BeginUpdate();
  // The guard closes the update even if the setter throws.
  TFinally done{[&] { EndUpdate(false); }};
  SetAutoSelect(false);
}

void TcxCustomHyperLinkEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  auto* source = dynamic_cast<TcxCustomHyperLinkEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // The whole copy runs inside one update, because the setters below each call Changed when their
  // value differs.
  BeginUpdate();
  TFinally done{[&] { EndUpdate(true); }};
  inherited::Assign(Source);
  // These two go through their setters, which announce a change; the fields after them are copied
  // directly, as their own setters announce nothing either. A new setting has to be added here, or
  // it is lost whenever an editor's Properties are assigned, since SetProperties copies through
  // Assign.
  SetLinkColor(source->LinkColor());
  SetSingleClick(source->SingleClick());
  FPrefix = source->FPrefix;
  FStartKey = source->FStartKey;
  FUsePrefix = source->FUsePrefix;
  FOnStartClick = source->FOnStartClick;
}

String TcxCustomHyperLinkEditProperties::PrefixedText(const String& AText) {
  const String text = Trim(AText);
  // The text is trimmed already; the outer Trim removes blanks that the prefix itself brings in
  // front.
  if (!FPrefix.empty() && !text.empty() && !text.starts_with(FPrefix)) return Trim(FPrefix + text);
  return text;
}

TcxCustomEditClass TcxCustomHyperLinkEditProperties::GetContainerClass() const {
  return TcxCustomEditClass::Of<TcxHyperLinkEdit>();
}

TcxContainerStyleClass TcxCustomHyperLinkEditProperties::GetStyleClass() const {
  return TcxContainerStyleClass::Of<TcxHyperLinkStyle>();
}

TcxCustomEditViewInfoClass TcxCustomHyperLinkEditProperties::GetViewInfoClass() const {
  return TcxCustomEditViewInfoClass::Of<TcxHyperLinkEditViewInfo>();
}

// Computed from the click mode at each call, so switching SingleClick changes the answer without
// any stored state to update.
TcxEditSupportedOperations TcxCustomHyperLinkEditProperties::GetSupportedOperations() {
  TcxEditSupportedOperations result = inherited::GetSupportedOperations();
  if (FSingleClick) result.Include(esoAlwaysHotTrack);
  return result;
}

void TcxCustomHyperLinkEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText,
                                                            TObject* AEdit, bool& AError) {
  // The prefix goes in before the base validates, so the base sees the completed text. With
  // upOnlyOnExecute the text stays as typed and gets its prefix in DoStartClick; with upNever it
  // gets none in either place.
  if (FUsePrefix == upAlways) ADisplayValue = Variant(PrefixedText(VarToStr(ADisplayValue)));
  inherited::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

void TcxCustomHyperLinkEditProperties::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Written only when it differs from the repository's text, which may be
  // translated: a stored default would pin one language's prefix.
  Filer->DefineProperty(
      L"Prefix", [this](TReader* Reader) { FPrefix = Reader->ReadString(); },
      [this](TWriter* Writer) { Writer->WriteString(FPrefix); }, FPrefix != HyperLinkDefaultPrefix());
}

// An equal value returns early, so Changed runs only for a real difference.
void TcxCustomHyperLinkEditProperties::SetLinkColor(TColor Value) {
  if (FLinkColor == Value) return;
  FLinkColor = Value;
  Changed();
}

void TcxCustomHyperLinkEditProperties::SetSingleClick(bool Value) {
  if (FSingleClick == Value) return;
  FSingleClick = Value;
  Changed();
}

// The defaults declared here have to match the field initializers in the class. A value equal to
// its declared default is normally left out of the stream, so a mismatch would bring back another
// value on loading.
BEGIN_CLASS(TcxCustomHyperLinkEditProperties, TcxCustomTextEditProperties,
            (ConstructWith<TcxCustomHyperLinkEditProperties, TPersistent>))
  DefaultValue(b.DeclareProp(L"LinkColor", &TcxCustomHyperLinkEditProperties::LinkColor,
                             &TcxCustomHyperLinkEditProperties::SetLinkColor, ColorTypeInfo()),
               clBlue);
  DefaultValue(b.DeclareProp(L"SingleClick", &TcxCustomHyperLinkEditProperties::SingleClick,
                             &TcxCustomHyperLinkEditProperties::SetSingleClick),
               false);
  // 16397 is 16384 for Ctrl plus 13 for Enter, the same value FStartKey starts with.
  DefaultValue(b.DeclareProp(L"StartKey", &TcxCustomHyperLinkEditProperties::StartKey,
                             &TcxCustomHyperLinkEditProperties::SetStartKey),
               TShortCut(16397));
  DefaultValue(b.DeclareProp(L"UsePrefix", &TcxCustomHyperLinkEditProperties::UsePrefix,
                             &TcxCustomHyperLinkEditProperties::SetUsePrefix),
               upAlways);
  b.DeclareProp(L"OnStartClick", &TcxCustomHyperLinkEditProperties::OnStartClick,
                &TcxCustomHyperLinkEditProperties::SetOnStartClick);
  // Shown as a property, stored through the stream property of the same name
  // (DefineProperties), which leaves out the repository's own prefix.
  b.DeclareProp(L"Prefix", &TcxCustomHyperLinkEditProperties::Prefix, &TcxCustomHyperLinkEditProperties::SetPrefix)
      .Stored = [](TObject*) { return false; };
END_CLASS

BEGIN_CLASS(TcxHyperLinkEditProperties, TcxCustomHyperLinkEditProperties,
            (ConstructWith<TcxHyperLinkEditProperties, TPersistent>))
  b.Publish({L"Alignment", L"AssignedValues"});
  // Declared false to agree with AfterConstruction, which turns the setting off.
  DefaultValue(b.Publish(L"AutoSelect"), false);
  b.Publish({L"ClearKey", L"ImeMode", L"ImeName", L"IncrementalSearch", L"LinkColor", L"LookupItems",
             L"LookupItemsSorted", L"Prefix", L"ReadOnly", L"SingleClick", L"StartKey", L"UseLeftAlignmentOnEditing",
             L"UsePrefix", L"ValidateOnEnter", L"OnStartClick"});
END_CLASS

// ---------------------------------------------------------------------------
// Style and view info
// ---------------------------------------------------------------------------

TColor TcxHyperLinkStyle::TextColor() {
  if (DirectAccessMode()) return inherited::TextColor();
  // The active properties are asked, so a repository item's link colour is used when the editor
  // has one. A style with no editor falls back to blue.
  TcxCustomEdit* edit = Edit();
  auto* properties = edit ? dynamic_cast<TcxCustomHyperLinkEditProperties*>(edit->ActiveProperties()) : nullptr;
  return properties ? properties->LinkColor() : clBlue;
}

TFontStyles TcxHyperLinkStyle::TextStyle() {
  TFontStyles result = inherited::TextStyle();
  result.Include(fsUnderline);
  return result;
}

BEGIN_CLASS(TcxHyperLinkStyle, TcxEditStyle, nullptr)
  b.template Constructor<TPersistent*, TcxContainerStateItem, TcxContainerStyle*, bool>();
END_CLASS

TColor TcxHyperLinkEditViewInfo::LinkTextColor() {
  auto* properties = dynamic_cast<TcxCustomHyperLinkEditProperties*>(EditProperties);
  const TColor color = properties ? properties->LinkColor() : clBlue;
  // Blue stands for "no colour chosen": with a painter it gives way to the painter's link colour,
  // even when blue was set explicitly. Red, for example, is returned as it is, and blue without a
  // painter stays blue.
  if (color == clBlue && Painter) return Painter->DefaultHyperlinkTextColor();
  return color;
}

void TcxHyperLinkEditViewInfo::GetCustomButtonColors(TColor& ABrushColor, TColor& ATextColor) {
  // The base fills in both colours, so it has to run first; only the text colour is then replaced.
  inherited::GetCustomButtonColors(ABrushColor, ATextColor);
  ATextColor = LinkTextColor();
}

namespace {
bool HyperLinkViewSingleClick(const TcxCustomEditProperties* AProperties) {
  // The cast yields null both for no properties and for properties of another class, and either
  // counts as no single-click link.
  auto* properties = dynamic_cast<const TcxCustomHyperLinkEditProperties*>(AProperties);
  return properties && properties->SingleClick();
}
}  // namespace

bool TcxHyperLinkEditViewInfo::IsHotTrack() const {
  return inherited::IsHotTrack() || HyperLinkViewSingleClick(EditProperties);
}

bool TcxHyperLinkEditViewInfo::IsHotTrack(const TPoint& P) const {
  return inherited::IsHotTrack(P) || HyperLinkViewSingleClick(EditProperties);
}

void TcxHyperLinkEditViewInfo::PrepareCanvasFont(TcxCanvas* ACanvas) {
  inherited::PrepareCanvasFont(ACanvas);
  // With an editor present, TcxHyperLinkStyle supplies the colour and the underline. The rest is
  // for content painted without an editor.
  if (Edit) return;
  TFontStyles style = ACanvas->Font()->Style();
  style.Include(fsUnderline);
  ACanvas->Font()->SetStyle(style);
  // A selected item keeps the view info's own text colour, since the link colour is not picked
  // with the selection background in mind.
  ACanvas->Font()->SetColor(IsSelected ? TextColor : LinkTextColor());
}

IMPLEMENT_CLASS(TcxHyperLinkEditViewInfo, TcxCustomTextEditViewInfo, ConstructPlain<TcxHyperLinkEditViewInfo>)

// ---------------------------------------------------------------------------
// Editor
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomHyperLinkEdit::GetPropertiesClass() const {
  // ActiveProperties and Properties cast to this class without a check, so an override has to
  // return this class or a descendant of it.
  return TcxCustomEditPropertiesClass::Of<TcxCustomHyperLinkEditProperties>();
}

TcxContainerViewInfoClass TcxCustomHyperLinkEdit::ContainerViewInfoClass() {
  return TcxContainerViewInfoClass::Of<TcxHyperLinkEditViewInfo>();
}

// Any assigned handler replaces the opening altogether. The editor's own handler runs first, then
// the repository item's; the text is opened only when neither is set.
void TcxCustomHyperLinkEdit::DoStartClick() {
  TcxCustomHyperLinkEditProperties* own = Properties();
  TcxCustomHyperLinkEditProperties* active = ActiveProperties();
  if (own->OnStartClick() || active->OnStartClick()) {
    if (own->OnStartClick() && !CallUserCode({this}, [&] { own->OnStartClick()(this); })) return;
    // The editor's own handler may have given it another repository item and
    // freed the one it had: the item's handler is the one it uses now.
    if (!RepositoryItem()) return;
    // Fetched again because the pointer taken before the first handler may refer to a freed item.
    // Without an item the method has already returned, so the editor's own handler does not run
    // twice.
    active = ActiveProperties();
    if (active->OnStartClick()) active->OnStartClick()(this);
    return;
  }
  // The inner edit's text may not have been validated yet, so the prefix is added here for
  // upAlways as well as for upOnlyOnExecute. An empty target opens nothing.
  String target = Trim(GetInnerEditText());
  if (active->UsePrefix() != upNever) target = active->PrefixedText(target);
  if (!target.empty()) HyperLinkShellOpen()(target);
}

void TcxCustomHyperLinkEdit::SelectAll() {
  // A click on a single-click link in a grid must not select the text.
  if (IsInplace() && ActiveProperties()->SingleClick()) return;
  inherited::SelectAll();
}

void TcxCustomHyperLinkEdit::HandlePropertiesChanged(TObject* Sender) {
  // The text brought in line with the new settings may free the editor.
  TcxObjectLinkScope link(this);
  inherited::HandlePropertiesChanged(Sender);
  // The link style derives its colour from the active properties, so colour and font are taken
  // again once the base has processed the change.
  if (link.Alive()) TakeColorAndFontFromStyle(nullptr);
}

void TcxCustomHyperLinkEdit::KeyDown(Word& Key, TShiftState Shift) {
  const TShortCut shortCut = ShortCut(Key, Shift);
  // Zero means no shortcut: a StartKey of 0 turns the key off instead of matching a key that maps
  // to 0.
  if (shortCut != 0 && shortCut == ActiveProperties()->StartKey()) {
    DoStartClick();
    // A zero key tells the caller that it was handled. Nothing of the editor is touched after
    // DoStartClick, whose handlers may free it.
    Key = 0;
    return;
  }
  inherited::KeyDown(Key, Shift);
}

bool TcxCustomHyperLinkEdit::IsInClientRect(int X, int Y) {
  // Without a view info no point is inside, so the click opens nothing.
  return ViewInfo() && ViewInfo()->ClientRect.Contains(TPoint(X, Y));
}

void TcxCustomHyperLinkEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Set before the handlers run, so that a release processed while they are still running already
  // finds the press.
  if (Button == mbLeft) FLinkPressed = true;
  // The mouse handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::MouseDown(Button, Shift, X, Y); })) return;
  // The double-click counts only when single-click mode is off; otherwise its second press would
  // open the link in addition to the releases. The mode is read after the handlers, so a change
  // they make already applies.
  if (Button == mbLeft && IsInClientRect(X, Y) && !ActiveProperties()->SingleClick() && Shift.Contains(ssDouble))
    DoStartClick();
}

void TcxCustomHyperLinkEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The flag is taken and cleared before the handlers run, so one press starts the link at most
  // once. Releasing another button leaves it alone, because the exchange is then not evaluated.
  const bool pressed = Button == mbLeft && std::exchange(FLinkPressed, false);
  // The mouse handlers may free the editor.
  if (!CallUserCode({this}, [&] { inherited::MouseUp(Button, Shift, X, Y); })) return;
  // Releasing outside the client area cancels the click, and a drag that selected some text opens
  // nothing.
  if (pressed && IsInClientRect(X, Y) && ActiveProperties()->SingleClick() && SelLength() == 0) DoStartClick();
}

void TcxCustomHyperLinkEdit::SetLinkCursor(TCursor ACursor) {
  // The inner edit is a control with a cursor of its own, so it is set along with the editor's.
  // The system call after them shows the new cursor at once, without waiting for the next mouse
  // move.
  if (InnerEdit()) InnerEdit()->GetControl()->SetCursor(ACursor);
  SetCursor(ACursor);
  ::SetCursor(Screen->Cursors(ACursor));
}

void TcxCustomHyperLinkEdit::ShowHandCursor() {
  // This also returns when the hand is already up, so a call from ActivateByMouse followed by one
  // from MouseEntered cannot save the hand as the cursor to restore. The saving has to precede
  // SetLinkCursor, which changes Cursor.
  if (Cursor() != crDefault) return;
  FSaveCursor = Cursor();
  SetLinkCursor(crcxHandPoint);
  FHandCursorShown = true;
}

void TcxCustomHyperLinkEdit::MouseEntered(TControl* AControl) {
  // The mouse-enter handler may free the editor.
  if (!CallUserCode({this}, [&] { inherited::MouseEntered(AControl); })) return;
  if (ActiveProperties()->SingleClick()) ShowHandCursor();
}

void TcxCustomHyperLinkEdit::MouseLeft(TControl* AControl) {
  if (!CallUserCode({this}, [&] { inherited::MouseLeft(AControl); })) return;
  if (ActiveProperties()->SingleClick() && FHandCursorShown) {
    FHandCursorShown = false;
    SetLinkCursor(FSaveCursor);
  }
}

void TcxCustomHyperLinkEdit::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
  if (IsInplace() && ActiveProperties()->SingleClick()) ShowHandCursor();
  // A host that activates the editor once the button is up replays only the
  // release of the click that was made on it.
  if (!Shift.Contains(ssLeft)) FLinkPressed = true;
  // The press flag has to be in place before the base activates the editor, because MouseUp judges
  // the replayed release by it.
  inherited::ActivateByMouse(Shift, X, Y, AEditData);
}

BEGIN_CLASS(TcxCustomHyperLinkEdit, TcxCustomTextEdit, (ConstructWith<TcxCustomHyperLinkEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  // Assigning this property copies the settings through Assign; the editor keeps its own
  // properties object and does not take over the one given.
  b.DeclareProp(L"Properties", &TcxCustomHyperLinkEdit::Properties, &TcxCustomHyperLinkEdit::SetProperties);
  // Shown for reading only: the stream holds Properties, never these twice.
  b.DeclareProp(L"ActiveProperties", &TcxCustomHyperLinkEdit::ActiveProperties, nullptr).Stored = [](TObject*) {
    return false;
  };
END_CLASS

TcxCustomEditPropertiesClass TcxHyperLinkEdit::GetPropertiesClass() const {
  // The narrower casts in TcxHyperLinkEdit's Properties and ActiveProperties rely on this class.
  return TcxCustomEditPropertiesClass::Of<TcxHyperLinkEditProperties>();
}

BEGIN_CLASS(TcxHyperLinkEdit, TcxCustomHyperLinkEdit, (ConstructWith<TcxHyperLinkEdit, TComponent>))
  b.template Constructor<TComponent*, bool>();
  DefaultValue(b.Publish(L"BeepOnEnter"), true);
  PublishControl(b, {L"ActiveProperties", L"Anchors", L"AutoSize", L"Constraints", L"Enabled", L"Properties",
                     L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder", L"Text", L"TextHint",
                     L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEditing",
                     L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown",
                     L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

// ---------------------------------------------------------------------------
// Filter helper and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterHyperLinkEditHelper::Instance() {
  // One shared instance, so finalization unregisters the same pointer that initialization
  // registered.
  static const TcxFilterHyperLinkEditHelper instance;
  return &instance;
}

TcxCustomEditPropertiesClass TcxFilterHyperLinkEditHelper::GetFilterEditPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxHyperLinkEditProperties>();
}

namespace {
int& HyperLinkEditInitCount() {
  static int count = 0;
  return count;
}
}  // namespace

void cxHyperLinkEditInitialize() {
  // The first call sees 0 and registers; a second sees 1, leaves the count at 2 and returns.
  if (HyperLinkEditInitCount()++ > 0) return;
  RegisterClass(TcxHyperLinkEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxHyperLinkEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryHyperLinkItem));
  cxFilterEditsControllerInstance()->Register(TcxHyperLinkEditProperties::StaticClass(),
                                              TcxFilterHyperLinkEditHelper::Instance());
}

void cxHyperLinkEditFinalize() {
  // After two initializations the first finalize lowers the count to 1 and returns, and the second
  // reaches 0 and unregisters. A surplus call finds 0 and returns, so the count never goes
  // negative.
  if (HyperLinkEditInitCount() == 0 || --HyperLinkEditInitCount() > 0) return;
  UnRegisterClass(TcxHyperLinkEdit::StaticClass());
  // At shutdown either registry may already be gone, so each is asked for only while it exists.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxHyperLinkEditProperties::StaticClass(),
                                                  TcxFilterHyperLinkEditHelper::Instance());
  if (cxEditPropertiesRegistryExists()) cxEditPropertiesRegistry()->Unregister(TcxHyperLinkEditProperties::StaticClass());
}
