/*
 * Implements a text editor that opens a popup window from a button, with its settings, drawing
 * data and class registration. Opening has two steps: SetDroppedDown leads to ShowPopupWindow,
 * which runs the init handlers, sizes the popup and posts DXM_SHOWPOPUPWINDOW to it, and
 * HandlePopupShowed continues once the popup reports that it is visible. Closing runs through
 * ClosePopupWithReason, which may take over the choice in the lookup list, and ends in
 * HandlePopupClosed with the finalize and close-up handlers. Settings are read through
 * ActiveProperties(), while the size a user gave an in-place popup lives in the edit data. User
 * handlers can destroy the editor along the way, so methods hold a TcxObjectLinkScope and test
 * Alive() before they touch a member again.
 */
#include "editors/core/cxDropDownEdit.h"

#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopupEdit.h"

#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditConsts.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditViewData.h"
#include "editors/core/cxVariants.h"
#include "foundation/cxControlsRoutines.h"
#include "foundation/dxCore.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Forms.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TcxCustomDropDownEditProperties
// ---------------------------------------------------------------------------

void TcxCustomDropDownEditProperties::AfterConstruction() {
  // The button is added here and not in a C++ constructor, where a virtual call would not yet
  // reach a descendant's override.
  inherited::AfterConstruction();
  Buttons()->Add()->SetKind(bkDown);
}

// CreatePopupWindow instantiates the class returned here and passes the editor to it, so this
// decides which popup an editor gets. The class must derive from TcxCustomEditPopupWindow, as the
// editor binds that type's events.
TClassOf<TcxCustomEditPopupWindow, TWinControl*> TcxCustomDropDownEditProperties::GetPopupWindowClass() const {
  return TClassOf<TcxCustomEditPopupWindow, TWinControl*>::Of<TcxCustomEditPopupWindow>();
}

TcxCustomEditClass TcxCustomDropDownEditProperties::GetContainerClass() const { return nullptr; }

// CreateEditViewData casts its result to this class to hand over the popup flags. Properties that
// return an unrelated class make that cast fail, and the arrow then no longer follows the popup.
TcxCustomEditViewDataClass TcxCustomDropDownEditProperties::GetViewDataClass() const {
  return TcxCustomEditViewDataClass::Of<TcxCustomDropDownEditViewData>();
}

TBitmap* TcxCustomDropDownEditProperties::ButtonGlyph() const {
  // The index can lie past the end when buttons were removed: with one button and an index of 1
  // the result is null instead of an access out of range.
  return FGlyphButtonIndex < Buttons()->Count() ? Buttons()->Items(FGlyphButtonIndex)->Glyph() : nullptr;
}

void TcxCustomDropDownEditProperties::SetButtonGlyph(TBitmap* Value) {
  if (FGlyphButtonIndex >= Buttons()->Count()) return;
  TcxEditButton* button = Buttons()->Items(FGlyphButtonIndex);
  // The picture goes in before the kind changes. A change notice raised by SetKind can reach
  // CallOnPropertiesChanged, which turns a drop-down button of kind bkGlyph without a picture back
  // into bkDown.
  button->SetGlyph(Value);
  // An empty picture counts as none. Removing the picture resets the kind only where it was
  // bkGlyph, so a button of some other kind keeps it.
  if (Value && !Value->Empty())
    button->SetKind(bkGlyph);
  else if (button->Kind() == bkGlyph)
    button->SetKind(bkDown);
}

void TcxCustomDropDownEditProperties::MoveGlyphToButton(int AIndex) {
  if (AIndex == FGlyphButtonIndex || AIndex < 0 || AIndex >= Buttons()->Count()) return;
  // Read before FGlyphButtonIndex changes, because ButtonGlyph looks the button up by that index
  // and would otherwise return the target's own picture.
  TBitmap* glyph = ButtonGlyph();
  const int old = FGlyphButtonIndex;
  FGlyphButtonIndex = AIndex;
  TcxEditButton* target = Buttons()->Items(AIndex);
  target->SetGlyph(glyph);
  target->SetKind(bkGlyph);
  // The old button gives up its picture last, since the pointer passed to the target was read from
  // it. The old index is checked again because it may have been out of range from the start.
  if (old < Buttons()->Count()) Buttons()->Items(old)->SetGlyph(nullptr);
}

// Brings the kind of the drop-down button in line with its picture before anyone is told of the
// change. This covers pictures set directly on the button, which do not pass through
// SetButtonGlyph.
void TcxCustomDropDownEditProperties::CallOnPropertiesChanged() {
  {
    // The kind's own change is part of this one: it is not told again.
    BeginUpdate();
    TFinally end{[&] { EndUpdate(false); }};
    const int index = GetDropDownButtonIndex();
    // The index is compared with both counts, so nothing is corrected while the drop-down button's
    // index lies beyond the visible buttons or beyond the collection.
    if (index < Buttons()->VisibleCount() && index < Buttons()->Count()) {
      TcxEditButton* button = Buttons()->Items(index);
      const bool hasGlyph = button->GlyphIfAny() && !button->GlyphIfAny()->Empty();
      if (hasGlyph && button->Kind() != bkGlyph)
        button->SetKind(bkGlyph);
      else if (!hasGlyph && button->Kind() == bkGlyph)
        button->SetKind(bkDown);
    }
  }
  // Called after the block above has closed its update, so that listeners find the corrected kind
  // and the update lock is already released.
  inherited::CallOnPropertiesChanged();
}

// A second view of FPopupHorzAlignment in the general alignment type; there is no field of its own
// behind it. Anything but right and center reads as left.
TAlignment TcxCustomDropDownEditProperties::PopupAlignment() const {
  switch (FPopupHorzAlignment) {
    case pahRight: return taRightJustify;
    case pahCenter: return taCenter;
    default: return taLeftJustify;
  }
}

// Overwrites the same field that PopupHorzAlignment reads, so the last of the two to be set wins.
// No change notice is needed for a closed popup, as SetupPopupWindow reads the value at each
// opening.
void TcxCustomDropDownEditProperties::SetPopupAlignment(TAlignment Value) {
  FPopupHorzAlignment = Value == taRightJustify ? pahRight : Value == taCenter ? pahCenter : pahLeft;
}

void TcxCustomDropDownEditProperties::SetKeepArrowButtonPressedWhenDroppedDown(bool Value) {
  // Setting the same value again raises no change notice, which spares the editors that use these
  // properties a recalculation. The three setters below follow the same pattern.
  if (FKeepArrowButtonPressedWhenDroppedDown == Value) return;
  FKeepArrowButtonPressedWhenDroppedDown = Value;
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupClientEdge(bool Value) {
  if (FPopupClientEdge == Value) return;
  FPopupClientEdge = Value;
  // The notice reaches HandlePropertiesChanged in the editor, which prepares an open popup anew,
  // so the edge changes while the popup is on screen.
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSizeable(bool Value) {
  if (FPopupSizeable == Value) return;
  FPopupSizeable = Value;
  // Besides refreshing an open popup, this notice makes the editor forget a size the user gave the
  // popup once sizing is switched off.
  Changed();
}

void TcxCustomDropDownEditProperties::SetPopupSysPanelStyle(bool Value) {
  if (FPopupSysPanelStyle == Value) return;
  FPopupSysPanelStyle = Value;
  Changed();
}

namespace {
// While a stored form is read a size may come before its minimum, and the
// minimum still in place is the new editor's own: the stored size is kept
// as it was written (the minimum read after it checks it again).
bool SizesAreRead(TPersistent* AProperties) {
  // Properties without an owning component count as not being loaded, so their sizes are checked
  // against the minimum at once.
  TComponent* owning = cxFindOwningComponent(AProperties);
  return owning && owning->ComponentState().Contains(csLoading);
}
}  // namespace

// Zero is a value of its own and passes below the minimum. With a minimum of 100, a width of 60
// becomes 100, 0 stays 0 and -5 becomes 0.
void TcxCustomDropDownEditProperties::SetPopupWidth(int Value) {
  if (Value < 0) Value = 0;
  if (Value > 0 && Value < FPopupMinWidth && !SizesAreRead(this)) Value = FPopupMinWidth;
  FPopupWidth = Value;
}

// Unlike the width, a height of zero gets no exception: with a minimum of 50, both 0 and 30 become
// 50. While a form is loading the lower bound is 0, so 30 stays 30 and -5 becomes 0.
void TcxCustomDropDownEditProperties::SetPopupHeight(int Value) {
  FPopupHeight = std::max(Value, SizesAreRead(this) ? 0 : FPopupMinHeight);
}

void TcxCustomDropDownEditProperties::SetPopupMinWidth(int Value) {
  FPopupMinWidth = std::max(Value, 0);
  // Passes the present width through its own check again. Outside loading, raising the minimum
  // from 100 to 150 lifts a width of 120 to 150, and lowering it later does not bring 120 back. A
  // width of 0 stays 0.
  SetPopupWidth(FPopupWidth);
}

void TcxCustomDropDownEditProperties::SetPopupMinHeight(int Value) {
  FPopupMinHeight = std::max(Value, 0);
  // The stored height is checked against the new minimum in the same way, but here a height of 0
  // is lifted as well.
  SetPopupHeight(FPopupHeight);
}

void TcxCustomDropDownEditProperties::Assign(TPersistent* Source) {
  if (Source == this) return;  // what it would copy is what its clearing loses
  // A source of some other class carries none of the fields below, so the base decides what can be
  // taken from it.
  auto* source = dynamic_cast<TcxCustomDropDownEditProperties*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Several setters below raise a change notice. The update bracket gathers them with those of the
  // base, and it is closed on an exception too.
  BeginUpdate();
  TFinally endUpdate{[&] { EndUpdate(); }};
  inherited::Assign(Source);
  // Copied as a plain number: going through MoveGlyphToButton would shift a picture between the
  // buttons.
  FGlyphButtonIndex = source->FGlyphButtonIndex;
  FImmediateDropDown = source->FImmediateDropDown;
  FImmediatePopup = source->FImmediatePopup;
  SetKeepArrowButtonPressedWhenDroppedDown(source->FKeepArrowButtonPressedWhenDroppedDown);
  FPopupAutoSize = source->FPopupAutoSize;
  SetPopupClientEdge(source->FPopupClientEdge);
  FPopupDirection = source->FPopupDirection;
  FPopupHorzAlignment = source->FPopupHorzAlignment;
  FPopupVertAlignment = source->FPopupVertAlignment;
  // Minimums and sizes are copied directly so that they arrive exactly as the source holds them. A
  // loaded width of 40 under a minimum of 100 stays 40 in the copy, whereas SetPopupWidth would
  // make it 100.
  FPopupMinWidth = source->FPopupMinWidth;
  FPopupMinHeight = source->FPopupMinHeight;
  FPopupWidth = source->FPopupWidth;
  FPopupHeight = source->FPopupHeight;
  SetPopupSizeable(source->FPopupSizeable);
  SetPopupSysPanelStyle(source->FPopupSysPanelStyle);
  FPostPopupValueOnTab = source->FPostPopupValueOnTab;
  // The handlers are copied as well, so from here on both sets of properties call the same user
  // code.
  OnClosePopup = source->OnClosePopup;
  OnCloseQuery = source->OnCloseQuery;
  OnCloseUp = source->OnCloseUp;
  OnFinalizePopup = source->OnFinalizePopup;
  OnInitPopup = source->OnInitPopup;
  OnPopup = source->OnPopup;
}

// ---------------------------------------------------------------------------
// TcxCustomDropDownEdit: life
// ---------------------------------------------------------------------------

TcxCustomEditPropertiesClass TcxCustomDropDownEdit::GetPropertiesClass() const {
  return TcxCustomEditPropertiesClass::Of<TcxCustomDropDownEditProperties>();
}

// This inner edit answers hint requests itself; the mouse is mostly over its window, and the
// editor's own WndProc does not see messages sent there.
TcxInnerEditClass TcxCustomDropDownEdit::GetInnerEditClass() const {
  return TcxInnerEditClass::Of<TcxCustomDropDownInnerEdit>();
}

// ---------------------------------------------------------------------------
// TcxCustomDropDownInnerEdit
// ---------------------------------------------------------------------------

TcxCustomDropDownEdit* TcxCustomDropDownInnerEdit::Container() const {
  // Null when the inner edit sits in a container of another kind, which is why CMHintShow tests
  // the result.
  return dynamic_cast<TcxCustomDropDownEdit*>(TcxCustomInnerTextEdit::Container());
}

void TcxCustomDropDownInnerEdit::CMHintShow(TCMHintShow& Message) {
  TcxCustomDropDownEdit* edit = Container();
  // A result other than zero tells the VCL not to show the hint, so no hint window covers the open
  // popup.
  Message.Result = edit && edit->DroppedDown() ? 1 : 0;
}

void TcxCustomDropDownEdit::InitializeEdit() {
  inherited::InitializeEdit();
  // A form designer gets no popup window. FPopupWindow is therefore null at design time, and
  // methods that can run there have to test it.
  if (!ComponentState().Contains(csDesigning)) CreatePopupWindow();
  FSendChildrenStyle = true;
  // The test keeps a repeated initialization from creating a second object and losing the first,
  // which the destructor could then no longer free.
  if (!FPopupControlsLookAndFeel) {
    FPopupControlsLookAndFeel = Make<TcxEditPopupControlLookAndFeel>(this);
    FPopupControlsLookAndFeel->OnChanged =
        TcxLookAndFeelChangedEvent::Bind<&TcxCustomDropDownEdit::HandlePopupControlsLookAndFeelChanged>(this);
  }
}

// Creates the window object once and ties it to the editor; later calls return at once. The
// settings that can change between openings are written again by PreparePopupWindow.
void TcxCustomDropDownEdit::CreatePopupWindow() {
  if (FPopupWindow) return;
  FPopupWindow = ActiveProperties()->GetPopupWindowClass().Create(this);
  // Whether the popup takes the keyboard decides much of the input code: where typed characters go
  // and whether a loss of focus closes the popup.
  FPopupWindow->SetCaptureFocus(ActiveProperties()->PopupTakesFocus());
  FPopupWindow->SetIsTopMost(!IsInplace());
  // The editor keeps running the application's message loop while the popup is open.
  FPopupWindow->SetModalMode(false);
  // These events point straight at the editor. BeforeDestruction has to clear them before the
  // popup is freed, or the popup's own destruction could call into a half-destroyed editor.
  FPopupWindow->OnCloseQuery = TcxCloseQueryEvent::Bind<&TcxCustomDropDownEdit::HandlePopupCloseQuery>(this);
  FPopupWindow->OnClosed = TNotifyEvent::Bind<&TcxCustomDropDownEdit::HandlePopupClosed>(this);
  FPopupWindow->OnClosing = TNotifyEvent::Bind<&TcxCustomDropDownEdit::HandlePopupClosing>(this);
  FPopupWindow->OnShowed = TNotifyEvent::Bind<&TcxCustomDropDownEdit::HandlePopupShowed>(this);
  FPopupWindow->OnShowing = TNotifyEvent::Bind<&TcxCustomDropDownEdit::HandlePopupShowing>(this);
  // With the editor's look and feel as master, the popup follows later changes of it without
  // further code here.
  FPopupWindow->Style()->LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
  // The reading direction is copied, not linked, so WndProc passes on each later change.
  FPopupWindow->SetBiDiMode(BiDiMode());
}

void TcxCustomDropDownEdit::CreateHandle() {
  inherited::CreateHandle();
  // Needs the editor's window to exist. It is repeated in PreparePopupWindow, because the lookup
  // data or the settings may have changed by the time the popup opens.
  AttachLookupListToPopup();
}

void TcxCustomDropDownEdit::HandlePropertiesChanged(TObject* Sender) {
  // The text brought in line with the new settings may free the editor.
  TcxObjectLinkScope link(this);
  inherited::HandlePropertiesChanged(Sender);
  if (!link.Alive()) return;
  // A popup that may no longer be sized forgets the size the user gave it.
  if (!ActiveProperties()->PopupSizeable()) {
    FPopupSizeChanged = false;
    // Clearing the flag in the edit data as well keeps the next Activate from restoring the
    // forgotten size.
    if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(FEditData)) data->Initialized = false;
  }
  // An open popup is laid out again at once. A closed one needs nothing, since ShowPopupWindow
  // prepares it at the next opening.
  if (HasPopupWindow()) PreparePopupWindow();
}

void TcxCustomDropDownEdit::BeforeDestruction() {
  // The popup never outlives its editor: close it and drop a queued show
  // request while the editor can still answer the popup's events.
  if (FPopupWindow) {
    // Passing false ends a pending opening with the finalize step alone; the close-up handlers and
    // a posting of the value are left out for an editor that is going away.
    DropShowRequest(false);
    if (FPopupWindow->IsVisible()) ClosePopupWithReason(crUnknown);
    // From here on the popup has nobody to report to, so hiding or freeing it further down runs no
    // code of the editor.
    FPopupWindow->OnClosed = TNotifyEvent();
    FPopupWindow->OnClosing = TNotifyEvent();
    FPopupWindow->OnShowed = TNotifyEvent();
    FPopupWindow->OnShowing = TNotifyEvent();
    FPopupWindow->OnCloseQuery = TcxCloseQueryEvent();
  }
  // Done while the popup still exists, because the list that belongs to the lookup data may be
  // parented to it.
  if (FLookupData) FLookupData->Deinitialize();
  inherited::BeforeDestruction();
  // The member is cleared before the object is freed. Code that runs during the popup's
  // destruction and asks HasPopupWindow then gets false instead of using a dying window.
  TcxCustomEditPopupWindow* popup = FPopupWindow;
  FPopupWindow = nullptr;
  TObject::Free(popup);
}

// Releases the popup again for an editor that gets here without BeforeDestruction having done so.
// Normally the member is null by now and just the look and feel is left to free.
TcxCustomDropDownEdit::~TcxCustomDropDownEdit() {
  TcxCustomEditPopupWindow* popup = FPopupWindow;
  FPopupWindow = nullptr;
  TObject::Free(popup);
  TcxEditPopupControlLookAndFeel* lookAndFeel = FPopupControlsLookAndFeel;
  FPopupControlsLookAndFeel = nullptr;
  TObject::Free(lookAndFeel);
}

void TcxCustomDropDownEdit::DestroyWnd() {
  if (FPopupWindow) {
    TcxObjectLinkScope link(this);
    // Returns at once when the popup is not visible, for example when it has been prepared and its
    // show request still waits in the queue.
    ClosePopupWithReason(crUnknown);
    // Covers that waiting case: OnInitPopup has run, so OnFinalizePopup has to follow. After a
    // regular close FPopupInitialized is already false and the call does nothing.
    if (link.Alive()) FinalizePopup();
    if (!link.Alive()) return;
    // The popup's window goes before the editor's own. A show request still queued for it
    // disappears with it, and the next opening creates the window again through HandleNeeded.
    if (FPopupWindow->HandleAllocated()) FPopupWindow->DestroyHandle();
  }
  inherited::DestroyWnd();
}

TClassOf<TcxCustomEditData, TcxCustomEdit*> TcxCustomDropDownEdit::GetEditDataClass() const {
  return TClassOf<TcxCustomEditData, TcxCustomEdit*>::Of<TcxCustomDropDownEditData>();
}

// Starts the edit data with the sizes from the properties. Initialized stays false until the user
// sizes the popup, which lets Activate tell a default size from a chosen one.
void TcxCustomDropDownEdit::InitializeEditData() {
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(FEditData)) {
    data->Initialized = false;
    data->Width = ActiveProperties()->PopupWidth();
    data->Height = ActiveProperties()->PopupHeight();
  }
}

// ---------------------------------------------------------------------------
// In place
// ---------------------------------------------------------------------------

void TcxCustomDropDownEdit::Activate(TcxCustomEditData*& AEditData) {
  TcxObjectLinkScope link(this);
  inherited::Activate(AEditData);
  if (!link.Alive()) return;
  // A size the user gave the popup on this record survives re-activation.
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(FEditData);
  // False without matching edit data, and false when the popup may no longer be sized, even if an
  // earlier size is on record.
  FPopupSizeChanged = data && data->Initialized && ActiveProperties()->PopupSizeable();
  if (ActiveProperties()->ImmediatePopup()) SetDroppedDown(true);
}

void TcxCustomDropDownEdit::ActivateByKey(Char AKey, TcxCustomEditData*& AEditData) {
  TcxObjectLinkScope link(this);
  inherited::ActivateByKey(AKey, AEditData);
  if (!link.Alive()) return;
  // Depends on the settings as they are after the base has activated the editor, so it is worked
  // out here and not at the top.
  const bool forwarded = ForwardsActivationKey(AKey);
  // Control characters, with codes below 32, open nothing. For 'a' with ImmediateDropDown and
  // PopupTakesFocus both set, ForwardsActivationKey returns false: the popup is opened here and
  // the character is posted to it below. The show request was posted first, so the popup is shown
  // before the character arrives.
  if (AKey >= 32 && ActiveProperties()->ImmediateDropDown() && !ActiveProperties()->ImmediatePopup() && !forwarded)
    SetDroppedDown(true);
  if (!link.Alive()) return;
  // The key the editor did not take goes to the control that has the focus in the popup.
  if (!forwarded && CanOpenPopup() && GetPopupFocusedControl() && FPopupWindow && FPopupWindow->HandleAllocated())
    PostMessageW(FPopupWindow->WindowHandle(), DXM_POPUPFORWARDCHAR, static_cast<WPARAM>(AKey), 0);
}

// False exactly when the key belongs to the popup: it opens on typing, takes the focus, and the
// key is not Enter. In every other case ActivateByKey neither opens the popup nor posts the
// character to it.
bool TcxCustomDropDownEdit::ForwardsActivationKey(Char AKey) {
  return !(ActiveProperties()->ImmediateDropDown() && ActiveProperties()->PopupTakesFocus() && AKey != VK_RETURN);
}

void TcxCustomDropDownEdit::ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) {
  // The press handed on may open the popup, whose handlers may free the editor.
  TcxObjectLinkScope link(this);
  // While this is set, MouseDown stops after its base handling, so the click that activates the
  // editor does not also open the popup as a click on the text. A press on the drop-down button
  // goes through HandleButtonDown, which does not look at this flag.
  FIsActivatingByMouse = true;
  TFinally restore{[&] {
    if (link.Alive()) FIsActivatingByMouse = false;
  }};
  inherited::ActivateByMouse(Shift, X, Y, AEditData);
}

bool TcxCustomDropDownEdit::Deactivate() {
  TcxObjectLinkScope link(this);
  // The reason crUnknown takes over no choice from the list; leaving the editor with the popup
  // open keeps the value as it is.
  if (HasPopupWindow()) ClosePopupWithReason(crUnknown);
  if (!link.Alive()) return false;
  // Records whether the size in the edit data came from the user, for the next Activate on the
  // same data.
  if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(FEditData)) data->Initialized = FPopupSizeChanged;
  const bool result = inherited::Deactivate();
  // A show request may still be waiting in the queue. Left there, it would open the popup of an
  // editor that is no longer active, so it is removed and the opening is ended with its closing
  // handlers.
  if (link.Alive()) DropShowRequest(true);
  // An editor freed by a handler reports false, as there is no completed deactivation to speak of.
  return result && link.Alive();
}

// Speaks of visibility alone: between the posting of the show request and the popup's appearance
// this is false. IsShowRequestQueued covers that gap.
bool TcxCustomDropDownEdit::HasPopupWindow() { return FPopupWindow && FPopupWindow->IsVisible(); }

// The focus may sit in the popup's own window, and the editor must not look abandoned meanwhile.
// AfterFocusChange has to work around this for popups that do not take the focus.
bool TcxCustomDropDownEdit::Focused() { return inherited::Focused() || HasPopupWindow(); }

void TcxCustomDropDownEdit::SetDroppedDown(bool Value) {
  // A second request to open while the first is still queued passes this test, since nothing is
  // visible yet; the queue check below stops it from being prepared and posted twice.
  if (Value == DroppedDown()) return;
  if (!Value)
    ClosePopupWithReason(crUnknown);
  else if (!IsShowRequestQueued())
    ShowPopupWindow();
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

bool TcxCustomDropDownEdit::IsShowRequestQueued() {
  MSG msg;
  // PM_NOREMOVE leaves the request in place. The handle is tested first because PeekMessage with a
  // null window searches the messages of every window of the thread, and because asking for
  // WindowHandle() is pointless before the popup has one.
  return FPopupWindow && FPopupWindow->HandleAllocated() &&
         PeekMessageW(&msg, FPopupWindow->WindowHandle(), DXM_SHOWPOPUPWINDOW, DXM_SHOWPOPUPWINDOW, PM_NOREMOVE);
}

// Takes a pending opening back and ends what ShowPopupWindow had begun, so that init and finalize
// handlers stay paired.
void TcxCustomDropDownEdit::DropShowRequest(bool ARunClosedHandling) {
  if (!FPopupWindow || !FPopupWindow->HandleAllocated()) return;
  MSG msg;
  bool dropped = false;
  // Loops until the queue holds no such request, so more than one is dealt with as well.
  while (PeekMessageW(&msg, FPopupWindow->WindowHandle(), DXM_SHOWPOPUPWINDOW, DXM_SHOWPOPUPWINDOW, PM_REMOVE))
    dropped = true;
  // Without a request there was no pending opening, and the closing handlers must not run for
  // nothing.
  if (!dropped) return;
  // The opening ends as a closed popup would; a dying editor only cleans up.
  if (ARunClosedHandling)
    HandlePopupClosed(FPopupWindow);
  else
    FinalizePopup();
}

// Each handler of the popup's events may free the editor: nothing of it is
// touched after a handler that did.
void TcxCustomDropDownEdit::InitializePopup() {
  TcxObjectLinkScope link(this);
  // The flag spans one opening: it is set here and reset by FinalizePopup, so the init handlers
  // run once even if the opening is started again in between.
  if (!FPopupInitialized) {
    // Set before the handlers are called, so that a handler which opens the popup itself does not
    // start them a second time.
    FPopupInitialized = true;
    try {
      // The editor's own handler comes first. With a repository item ActiveProperties() supplies
      // the shared settings, and their handler is called second.
      cxInvokeNotifyEvent(this, Properties()->OnInitPopup);
      if (link.Alive() && RepositoryItem()) cxInvokeNotifyEvent(this, ActiveProperties()->OnInitPopup);
    } catch (...) {
      // A failed initialization counts as not done, so the next attempt runs the handlers again
      // and no finalize handler answers for this one.
      if (link.Alive()) FPopupInitialized = false;
      throw;
    }
  }
  if (!link.Alive()) return;
  if (FLookupData && ActiveProperties()->UsesLookup() && ActiveProperties()->PopupShowsLookupList())
    FLookupData->Initialize(FPopupWindow);
}

void TcxCustomDropDownEdit::FinalizePopup() {
  if (!FPopupInitialized) return;
  // Reset before the handlers run, so a nested close ends at the test above instead of calling
  // them twice.
  FPopupInitialized = false;
  // The list ends its open state before the user's finalize handlers get control.
  if (FLookupData) FLookupData->CloseUp();
  TcxObjectLinkScope link(this);
  cxInvokeNotifyEvent(this, Properties()->OnFinalizePopup);
  if (link.Alive() && RepositoryItem()) cxInvokeNotifyEvent(this, ActiveProperties()->OnFinalizePopup);
}

// Null stands for a popup without a list to focus. The callers then post no characters to the
// popup and show it with no control to focus.
TWinControl* TcxCustomDropDownEdit::GetPopupFocusedControl() {
  if (!FLookupData || !ActiveProperties()->PopupShowsLookupList()) return nullptr;
  return FLookupData->GetActiveControl();
}

void TcxCustomDropDownEdit::AttachLookupListToPopup() {
  if (!FPopupWindow || !FLookupData || !ActiveProperties()->UsesLookup() ||
      !ActiveProperties()->PopupShowsLookupList() || ComponentState().Contains(csDesigning))
    return;
  // Moves the list into the popup. The lookup data may have no control yet, in which case a later
  // call attaches it.
  if (TWinControl* list = FLookupData->GetActiveControl()) list->SetParent(FPopupWindow);
}

void TcxCustomDropDownEdit::DoStartDrag(TDragObject*& DragObject) {
  TcxObjectLinkScope link(this);
  // Docking drags the editor to another place or parent, and the popup was positioned for the old
  // one. An ordinary drag leaves it open.
  if (DragKind() == dkDock && HasPopupWindow()) ClosePopupWithReason(crUnknown);
  if (link.Alive()) inherited::DoStartDrag(DragObject);
}

TRect TcxCustomDropDownEdit::PopupOwnerBounds() {
  // What the user sees of the editor: a transparent border and the shadow
  // are no part of it; in place, the content a host gives the editor.
  TRect r = GetVisibleBounds();
  if (IsInplace() && EditViewInfo() && !EditViewInfo()->BorderRect.IsEmpty()) r = EditViewInfo()->BorderRect;
  // The popup takes the shadow's width at the right.
  if (EditViewInfo() && EditViewInfo()->Shadow) r.Right += 3;
  // Shifts the rectangle from the editor's own coordinates to those of its parent, which
  // SetupPopupWindow hands to the popup. Bounds of (0, 0, 100, 21) in an editor at (10, 40) give
  // (10, 40, 110, 61), or a right edge of 113 with a shadow.
  return TRect(r.Left + Left(), r.Top + Top(), r.Right + Left(), r.Bottom + Top());
}

// Passes on settings and measures nothing itself. It has to run before CalculateSize, which works
// from these values.
void TcxCustomDropDownEdit::SetupPopupWindow() {
  TcxCustomDropDownEditProperties* p = ActiveProperties();
  TcxCustomEditPopupWindow* w = FPopupWindow;
  w->SetOwnerParent(Parent());
  w->SetDirection(p->PopupDirection());
  w->SetAlignHorz(p->PopupHorzAlignment());
  w->SetAlignVert(p->PopupVertAlignment());
  w->SetClientEdge(p->PopupClientEdge());
  w->SetMinHeight(p->PopupMinHeight());
  w->SetMinWidth(p->PopupMinWidth());
  w->SetPopupAutoSize(p->PopupAutoSize());
  w->SetSizeable(p->PopupSizeable());
  w->SetSysPanelStyle(p->PopupSysPanelStyle());
  auto* data = dynamic_cast<TcxCustomDropDownEditData*>(FEditData);
  // In place, one set of properties can serve many records, so the size the user chose is taken
  // from the edit data. A standalone editor keeps it in the properties, where StorePopupSize wrote
  // it.
  if (IsInplace() && p->PopupSizeable() && data) {
    w->SetPopupWidth(data->Width);
    w->SetPopupHeight(data->Height);
  } else {
    w->SetPopupWidth(p->PopupWidth());
    w->SetPopupHeight(p->PopupHeight());
  }
  w->SetCloseButton(Style()->PopupCloseButton());
  // Before the editor's view has been calculated there is nothing to copy, and the popup keeps the
  // border, native style and shadow it had.
  if (TcxCustomEditViewInfo* info = EditViewInfo()) {
    w->SetBorderStyle(info->PopupBorderStyle);
    w->SetNativeStyle(info->NativeStyle);
    w->SetShadow(info->Shadow);
  }
}

void TcxCustomDropDownEdit::PlacePopupContent(const TRect& ARect) {
  if (FLookupData && ActiveProperties()->PopupShowsLookupList()) FLookupData->PositionVisualArea(ARect);
}

// Sizing and placing the popup measure and resize it and its content: a
// list's measure handler or an OnResize may free the editor, and the popup it
// owns with it. Callers check that the editor is still there.
void TcxCustomDropDownEdit::PreparePopupWindow() {
  TcxObjectLinkScope link(this);
  // Set again although CreatePopupWindow did so, because the properties may have changed since the
  // window was created.
  FPopupWindow->SetCaptureFocus(ActiveProperties()->PopupTakesFocus());
  if (!link.Alive()) return;
  AttachLookupListToPopup();
  if (!link.Alive()) return;
  SetupPopupWindow();
  {
    TcxCustomEditPopupWindow* popup = FPopupWindow;
    // The lock covers the popup's own resizing below and is released on every way out. If the
    // editor was freed, the popup went with it and the local pointer must not be used.
    popup->LockCheckSize(true);
    TFinally unlock{[&] {
      if (link.Alive()) popup->LockCheckSize(false);
    }};
    // The order matters: the position depends on the size, for instance when the popup is
    // right-aligned or opens upward, and the correction for the desktop work area needs both.
    popup->CalculateSize();
    if (!link.Alive()) return;
    TPoint position;
    popup->CalculatePosition(position);
    popup->CorrectBoundsWithDesktopWorkArea(position);
    if (!link.Alive()) return;
    popup->SetBounds(position.X, position.Y, popup->Width(), popup->Height());
    if (!link.Alive()) return;
    // Calculated after the bounds are set, because the content is placed in the client rectangle
    // of the final size.
    popup->CalculateViewInfo();
    PlacePopupContent(popup->ViewInfo()->ClientRect);
    if (!link.Alive()) return;
    popup->Invalidate();
  }
  // Setting the bounds set the shadow's window region. A translucent form
  // gets a popup that looks like it.
  if (TCustomForm* form = GetParentForm(this)) {
    FPopupWindow->SetAlphaBlend(form->AlphaBlend());
    FPopupWindow->SetAlphaBlendValue(form->AlphaBlendValue());
    FPopupWindow->SetTransparentColor(form->TransparentColor());
    FPopupWindow->SetTransparentColorValue(form->TransparentColorValue());
  }
}

void TcxCustomDropDownEdit::ShowPopupWindow() {
  // IsWindowVisible is also false when a parent window is hidden, so an editor on a hidden page or
  // form opens nothing.
  if (!FPopupWindow || !HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
  TcxObjectLinkScope link(this);
  // Readying the content, sizing the popup and making its windows run
  // OnResize and the list's measure handler: one that frees the editor ends
  // the opening there, as quietly on the first opening (the windows made then
  // give their silent exception) as on later ones.
  try {
    InitializePopup();
    if (!link.Alive()) return;
    // The handler may have taken the editor off the screen (freed the toolbar,
    // the item or the form an editor in place was lent to): it opens nothing then.
    if (!HandleAllocated() || !IsWindowVisible(WindowHandle()) || !CanOpenPopup()) {
      // InitializePopup has already run its handlers, so the abandoned opening still needs the
      // matching finalize step.
      FinalizePopup();
      return;
    }
    PreparePopupWindow();
    if (!link.Alive()) return;
    // The request below is posted to the popup's window, so the window has to exist now although
    // it is not shown yet.
    FPopupWindow->HandleNeeded();
  } catch (const EAbort&) {
    // A silent exception raised for another reason belongs to the caller and is passed on while
    // the editor lives; for a freed editor it merely marks the end of the opening.
    if (link.Alive()) throw;
    return;
  }
  if (!link.Alive()) return;
  // The show request opens the popup with the control to focus.
  FPopupWindow->SetShowFocusedControl(GetPopupFocusedControl());
  // Posted, not sent: the key or mouse message being handled finishes first. Until it is fetched,
  // the request is what IsShowRequestQueued finds and DropShowRequest can take back.
  PostMessageW(FPopupWindow->WindowHandle(), DXM_SHOWPOPUPWINDOW, 0, 0);
}

void TcxCustomDropDownEdit::CallOnPopup() {
  // The reason is reset before the handlers run. A handler that closes the popup records its own
  // reason, and a reset afterwards would wipe it out.
  FCloseUpReason = crUnknown;
  FCloseUpReasonRecorded = false;
  TcxObjectLinkScope link(this);
  cxInvokeNotifyEvent(this, Properties()->OnPopup);
  if (link.Alive() && RepositoryItem()) cxInvokeNotifyEvent(this, ActiveProperties()->OnPopup);
}

void TcxCustomDropDownEdit::HandlePopupShowed(TObject*) {
  TcxObjectLinkScope link(this);
  // Recalculated, so that an arrow kept pressed while open shows at once.
  ShortRefreshContainer(false);
  // Closing and freeing are both possible during the refresh, so the popup is tested along with
  // the editor.
  if (!link.Alive() || !FPopupWindow) return;
  FPopupWindow->CalculateViewInfo();
  // The content's OnResize may free the editor.
  PlacePopupContent(FPopupWindow->ViewInfo()->ClientRect);
  if (!link.Alive()) return;
  CallOnPopup();
  if (!link.Alive()) return;
  RecalculateDisplayText();
  if (!link.Alive()) return;
  // Hands the typed part of the text to the list, that is, everything before the selection: for
  // "Apple" with SelStart at 2 this is "Ap". A negative start is raised to 0, since the cast to
  // size_t would turn it into a huge length.
  if (FLookupData && FFindSelection && ActiveProperties()->ImmediateDropDown() &&
      ActiveProperties()->PopupTakesFocus())
    FLookupData->DroppedDown(Text().substr(0, static_cast<size_t>(std::max(0, SelStart()))));
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

// The list's item becomes the current item with clicks held back; the one
// click the choice makes comes after, once they are let go. The editing and
// change handlers the choice runs, and the click handler, may free the editor.
void TcxCustomDropDownEdit::TakeLookupSelection() {
  if (!FLookupData) return;
  // The key is kept for the comparison below, which tells a real change of the choice from picking
  // the same item again.
  const Variant before = FLookupData->GetCurrentKey();
  TcxObjectLinkScope link(this);
  {
    LockClick(true);
    TFinally unlockClick{[&] {
      if (link.Alive()) LockClick(false);
    }};
    FLookupData->SelectItem();
  }
  // If the key was 2 before and is 2 afterwards, there is no click. A changed key counts only when
  // the editor was also modified since it was entered.
  if (link.Alive() && ModifiedAfterEnter() && !cxVariantsMatchStrict(before, FLookupData->GetCurrentKey()))
    MarkModifiedAndClick();
}

// The common way to close an open popup. The reason decides whether the list's choice is taken
// over; the popup's CloseUp then leads back to HandlePopupClosed for the rest.
void TcxCustomDropDownEdit::ClosePopupWithReason(TcxEditCloseUpReason AReason) {
  if (!HasPopupWindow()) return;
  // The first reason of a close is the one reported. Taking over the choice can run handlers that
  // ask for a close again, and their reason does not replace it.
  if (!FCloseUpReasonRecorded) {
    FCloseUpReason = AReason;
    FCloseUpReasonRecorded = true;
  }
  TcxObjectLinkScope link(this);
  // Change events are held back while the choice and the posting take place, so listeners do not
  // see the steps in between.
  LockChangeEvents(true);
  try {
    // These three reasons accept the choice; with the others, such as crCancel and crUnknown, the
    // value stays untouched.
    if (AReason == crTab || AReason == crClose || AReason == crEnter) {
      TakeLookupSelection();
      // A popup that applies its value itself is not posted here, since its value may still be
      // pending; HandlePopupClosed posts it after the close.
      if (link.Alive() && !ActiveProperties()->PopupAppliesValueItself() && ActiveProperties()->ImmediatePost() &&
          CanPostEditValue())
        CommitEditValue(true);
    }
  } catch (...) {
    if (link.Alive()) LockChangeEvents(false);
    throw;
  }
  if (!link.Alive()) return;
  LockChangeEvents(false);
  // Tested again because releasing the lock can let held change events out to user code. The popup
  // may still refuse to close through its close query.
  if (link.Alive() && FPopupWindow) FPopupWindow->CloseUp();
}

// Every handler of the close hears of it once, also when an earlier one ended
// the editing and so detached the repository item: that item is the one the
// close began with, called while it exists.
void TcxCustomDropDownEdit::CallOnCloseUp() {
  TcxEditRepositoryItem* repositoryItem = RepositoryItem();
  TObjectWatch repositoryAlive(repositoryItem);
  // The handler that receives the close reason comes first, followed by OnCloseUp, which gets no
  // reason. If one of them frees the editor, the remaining calls are skipped.
  if (!CallUserCode({this}, [&] { FireClosePopup(FCloseUpReason, repositoryItem); })) return;
  if (!CallUserCode({this}, [&] { cxInvokeNotifyEvent(this, Properties()->OnCloseUp); })) return;
  if (!repositoryAlive.Alive()) return;
  if (auto* properties = dynamic_cast<TcxCustomDropDownEditProperties*>(repositoryItem->Properties()))
    cxInvokeNotifyEvent(this, properties->OnCloseUp);
}

void TcxCustomDropDownEdit::HandlePopupClosed(TObject*) {
  TcxObjectLinkScope link(this);
  // When a click on the editor closed the popup, the hot flag stays set, and MouseDown does not
  // open the popup again for that same press.
  FIsHotAndPopup = FPopupClosedByEditorClick;
  FPopupClosedByEditorClick = false;
  FinalizePopup();
  if (!link.Alive()) return;
  // The focus bar of a fixed list is not drawn while the popup is open, so the editor has to be
  // repainted now.
  if (ActiveProperties()->GetEditingStyle() == esFixedList) Invalidate();
  CallOnCloseUp();
  if (!link.Alive()) return;
  // Cleared after the close-up handlers, so a close requested from inside them could not replace
  // the reason they were given.
  FCloseUpReasonRecorded = false;
  if (ActiveProperties()->PopupAppliesValueItself() && ActiveProperties()->ImmediatePost() && CanPostEditValue()) {
    LockChangeEvents(true);
    TFinally unlock{[&] {
      if (link.Alive()) LockChangeEvents(false);
    }};
    // Posts nothing when validation fails. This is the counterpart of the posting in
    // ClosePopupWithReason, for popups that apply their value themselves.
    if (ValidateEdit(false)) CommitEditValue(false);
  }
  if (!link.Alive()) return;
  // An arrow that only showed pressed while the popup was open comes up
  // here: that is no click of the button.
  FRefreshingAfterClose = true;
  ShortRefreshContainer(false);
  if (link.Alive()) FRefreshingAfterClose = false;
}

void TcxCustomDropDownEdit::FireButtonClick(int AButtonIndex) {
  // Other buttons are not affected: a click on one of them during the refresh still counts.
  if (FRefreshingAfterClose && AButtonIndex == ActiveProperties()->GetDropDownButtonIndex()) return;
  inherited::FireButtonClick(AButtonIndex);
}

void TcxCustomDropDownEdit::HandlePopupCloseQuery(TObject*, bool& CanClose) {
  // Both handlers work on the same CanClose, so the one from the repository item sees the answer
  // of the first and can overrule it.
  if (Properties()->OnCloseQuery && !CallUserCode({this}, [&] { Properties()->OnCloseQuery(this, CanClose); }))
    return;
  if (RepositoryItem() && ActiveProperties()->OnCloseQuery) ActiveProperties()->OnCloseQuery(this, CanClose);
}

// Remembers the popup's present size where SetupPopupWindow will look for it next time.
void TcxCustomDropDownEdit::StorePopupSize() {
  if (!FPopupWindow) return;
  if (IsInplace()) {
    if (auto* data = dynamic_cast<TcxCustomDropDownEditData*>(FEditData)) {
      data->Initialized = true;
      data->Width = FPopupWindow->Width();
      data->Height = FPopupWindow->Height();
    }
  } else {
    // Goes through the setters, so the size is checked against the minimums before it is kept.
    ActiveProperties()->SetPopupWidth(FPopupWindow->Width());
    ActiveProperties()->SetPopupHeight(FPopupWindow->Height());
  }
}

// ---------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------

void TcxCustomDropDownEdit::HandleButtonDown(int AButtonIndex) {
  inherited::HandleButtonDown(AButtonIndex);
  // Opens only: a press that closes the popup is an outside click for the
  // popup, and an arrow kept pressed while the popup is open comes here too.
  if (AButtonIndex == ActiveProperties()->GetDropDownButtonIndex()) SetDroppedDown(true);
}

void TcxCustomDropDownEdit::ProcessKeyDown(Word& Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  // F4 with Alt is left alone, as Windows uses it to close the window. The arrows need Alt,
  // because without it they have other uses in an editor.
  if (((Key == VK_UP || Key == VK_DOWN) && alt) || (Key == VK_F4 && !alt)) {
    // The same keys close an open popup, with a reason that accepts the list's current choice.
    if (HasPopupWindow())
      ClosePopupWithReason(crClose);
    else
      SetDroppedDown(true);
    Key = 0;
    return;
  }
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && !alt && HasPopupWindow()) {
    // The editing handler, the choice taken over and the close handlers may
    // free the editor: the key then goes nowhere.
    TcxObjectLinkScope link(this);
    SetIsPopupWindowJustClosed(true);
    // The old state is saved and restored, not just cleared, because this code may run inside
    // another keyboard action.
    const bool keyboardAction = KeyboardAction();
    SetKeyboardAction(true);
    {
      TFinally restore{[&] {
        if (link.Alive()) SetKeyboardAction(keyboardAction);
      }};
      // Enter accepts the choice only if DoEditing allows the edit. If it refuses, the popup is
      // closed as if cancelled and the value stays.
      const bool enter = Key == VK_RETURN && KeyboardAction() && DoEditing();
      if (link.Alive()) ClosePopupWithReason(enter ? crEnter : crCancel);
    }
    if (!link.Alive()) {
      Key = 0;
      return;
    }
    // A close query can keep the popup open. The key is then not used up and goes on to the base.
    if (!HasPopupWindow()) {
      if (Key == VK_ESCAPE) ReleaseCapture();
      Key = 0;
      return;
    }
  }
  inherited::ProcessKeyDown(Key, Shift);
}

void TcxCustomDropDownEdit::ProcessKeyPress(Char& Key) {
  if (Key >= 32 && ActiveProperties()->ImmediateDropDown() && !HasPopupWindow()) {
    // The opening handlers may free the editor: the character then goes nowhere.
    TcxObjectLinkScope link(this);
    // In contrast to ActivateByKey, this serves an editor that is already active. If the popup
    // does not take the focus, the character goes on to the base and is typed as usual.
    SetDroppedDown(true);
    if (!link.Alive()) {
      Key = 0;
      return;
    }
    if (ActiveProperties()->PopupTakesFocus() && Key != VK_RETURN && CanOpenPopup() && GetPopupFocusedControl() &&
        FPopupWindow && FPopupWindow->HandleAllocated()) {
      // Posted after the show request, so the popup is open when the character reaches it.
      PostMessageW(FPopupWindow->WindowHandle(), DXM_POPUPFORWARDCHAR, static_cast<WPARAM>(Key), 0);
      // Clearing the key keeps the character from being typed into the editor as well.
      Key = 0;
      return;
    }
  }
  inherited::ProcessKeyPress(Key);
}

void TcxCustomDropDownEdit::PrepareTabNavigation(TShiftState Shift) {
  TcxObjectLinkScope link(this);
  // The choice is taken over before the focus moves on. Without PostPopupValueOnTab the popup is
  // closed later, by the loss of focus, and its choice is dropped.
  if (HasPopupWindow() && ActiveProperties()->PostPopupValueOnTab()) ClosePopupWithReason(crTab);
  if (link.Alive()) inherited::PrepareTabNavigation(Shift);
}

// Claims Tab while an open popup has to post its value, so that the key reaches the editor and is
// not spent on moving the focus first.
bool TcxCustomDropDownEdit::WantsTabKey() {
  return inherited::WantsTabKey() || (HasPopupWindow() && ActiveProperties()->PostPopupValueOnTab());
}

void TcxCustomDropDownEdit::DoExit() {
  TcxObjectLinkScope link(this);
  // The popup closes before the base handles the exit, since Focused() would still report true
  // while it is open.
  ProcessFocusExit();
  if (link.Alive()) inherited::DoExit();
}

void TcxCustomDropDownEdit::ProcessFocusExit() { ClosePopupWithReason(crUnknown); }

void TcxCustomDropDownEdit::HandleFocusChanged() { inherited::HandleFocusChanged(); }

void TcxCustomDropDownEdit::AfterFocusChange() {
  // An open popup counts as focus (Focused), so a popup that does not take
  // the focus closes here first when the inner edit lost it; otherwise the
  // editor would never see its focus go.
  if (HasPopupWindow() && !ActiveProperties()->PopupTakesFocus() && !ComponentState().Contains(csDestroying)) {
    // GetFocus returns null when the focus is in a window of another thread or program, which
    // counts as lost here.
    const HWND focus = GetFocus();
    // The focus is kept if it is in the editor's own window or in that of its inner edit; handles
    // are tested first so that none is created by asking.
    const bool kept = focus && ((HandleAllocated() && focus == WindowHandle()) ||
                                (InnerEdit() && InnerEdit()->GetControl()->HandleAllocated() &&
                                 focus == InnerEdit()->GetControl()->WindowHandle()));
    TcxObjectLinkScope link(this);
    // The popup also closes when the application is no longer active, even if the focus still
    // appears to be in the editor.
    if (!kept || !(Application && Application->Active())) ClosePopupWithReason(crUnknown);
    if (!link.Alive()) return;
  }
  inherited::AfterFocusChange();
}

bool TcxCustomDropDownEdit::IsButtonClickShortCut(Word Key, TShiftState Shift) {
  // Beyond the base's shortcuts, an in-place editor with an open popup claims keys pressed with
  // Alt or Ctrl and keys that type nothing, so they are not lost to its host.
  if (inherited::IsButtonClickShortCut(Key, Shift)) return true;
  return IsInplace() && HasPopupWindow() &&
         (Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || cxIsNonTypingKey(Key));
}

bool TcxCustomDropDownEdit::CanStepLookupItems(bool AByMouseWheel) {
  // Without an inner edit there is no stepping. Otherwise a closed in-place editor of a multi-row
  // parent gives false for the arrow keys but true for the wheel, and a standalone editor gives
  // true for both.
  if (IsInnerEditMissing()) return false;
  // In-place editors of a multi-row parent leave the keys to the rows while closed.
  return !(IsInplace() && InplaceParams.MultiRowParent) || HasPopupWindow() || AByMouseWheel;
}

void TcxCustomDropDownEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxObjectLinkScope link(this);
  inherited::MouseDown(Button, Shift, X, Y);
  if (!link.Alive() || FIsActivatingByMouse || Button != mbLeft) return;
  // FIsHotAndPopup marks a press that has just closed the popup from over the editor; without this
  // test the same click would open it again.
  if (ViewInfo()->ClientRect.Contains(TPoint(X, Y)) && Focused() && ActiveProperties()->DropsDownOnTextClick() &&
      !HasPopupWindow() && !FIsHotAndPopup) {
    bool onButton = false;
    // A pressed button has its own handling in HandleButtonDown. An index of -1 means that the
    // press hit the text and not a button.
    if (TcxCustomEditViewInfo* info = EditViewInfo()) onButton = info->PressedButton != -1;
    if (!onButton) SetDroppedDown(true);
  }
}

bool TcxCustomDropDownEdit::UpdateStateAt(const TPoint& AMousePos, TcxMouseButton AButton, TShiftState AShift) {
  TcxObjectLinkScope link(this);
  const bool changed = inherited::UpdateStateAt(AMousePos, AButton, AShift);
  // A button's click handler may have freed the editor.
  if (!link.Alive()) return changed;
  if (HasPopupWindow())
    if (TcxCustomEditViewInfo* info = EditViewInfo())
      if (info->IsButtonReallyPressed && info->PressedButton == -1) {
        // Closes without taking over the list's choice.
        ClosePopupWithReason(crUnknown);
        if (!link.Alive()) return changed;
      }
  // A right button still held leaves the hot state as it was. Once the popup
  // is closed only the mouse clears it: the press that closed the popup from
  // over the editor must not open it again.
  if (!(AButton == cxmbRight && (GetKeyState(VK_RBUTTON) & 0x8000))) {
    if (HasPopupWindow())
      FIsHotAndPopup = ViewInfo()->ContainerState.Contains(csHotTrack);
    else if (FMouseRefresh)
      FIsHotAndPopup = false;
  }
  // The view information was just recalculated, and the effective kind and native style are
  // derived from it.
  if (FPopupControlsLookAndFeel) FPopupControlsLookAndFeel->RefreshFromEdit();
  return changed;
}

void TcxCustomDropDownEdit::TakeColorAndFontFromStyle(TObject* ASender) {
  // Without a window the comparison is put off; UpdateStateAt makes it later.
  if (HandleAllocated() && FPopupControlsLookAndFeel) FPopupControlsLookAndFeel->RefreshFromEdit();
  inherited::TakeColorAndFontFromStyle(ASender);
}

// ---------------------------------------------------------------------------
// TcxEditPopupControlLookAndFeel
// ---------------------------------------------------------------------------

TcxEditPopupControlLookAndFeel::TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit)
    : TcxLookAndFeel(AEdit), FEdit(AEdit) {}

// In place, the editor's style gives the kind. A standalone editor derives it from how its first
// button is drawn, so the popup matches what is on screen; with no view information or no buttons
// the result is lfStandard.
TcxLookAndFeelKind TcxEditPopupControlLookAndFeel::GetEffectiveKind() const {
  if (FEdit->IsInplace()) return FEdit->Style()->LookAndFeel()->Kind();
  TcxCustomEditViewInfo* info = FEdit->EditViewInfo();
  if (!info || info->ButtonsInfo.empty()) return lfStandard;
  return cxLookAndFeelKindByButtonsStyle(info->ButtonsInfo[0]->Data.Style);
}

bool TcxEditPopupControlLookAndFeel::GetEffectiveNativeStyle() const {
  TcxCustomEditViewInfo* info = FEdit->EditViewInfo();
  return info && info->NativeStyle;
}

TdxSkinName TcxEditPopupControlLookAndFeel::GetEffectiveSkinName() const {
  return FEdit->Style()->LookAndFeel()->SkinName();
}

// Compares the values the editor would give now with those held here and reports just the
// differences. It is called on state updates, where usually nothing differs, so listeners are not
// troubled in vain.
void TcxEditPopupControlLookAndFeel::RefreshFromEdit() {
  TcxLookAndFeelValues changed;
  if (GetEffectiveKind() != Kind()) changed += lfvKind;
  if (GetEffectiveNativeStyle() != NativeStyle()) changed += lfvNativeStyle;
  if (GetEffectiveSkinName() != SkinName()) changed += lfvSkinName;
  // The change takes the new values over before the listeners hear of it.
  if (!changed.Empty()) RaiseChange(changed);
}

bool TcxCustomDropDownEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // The wheel's step runs the editing handler, which may free the editor.
  TObjectWatch alive(this);
  // The base gets the wheel first; the open list scrolls only if the base did not use it.
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // The editor is gone, so the message is reported as handled and no caller goes on with it.
  if (!alive) return true;
  if (HasPopupWindow() && FLookupData && ActiveProperties()->PopupShowsLookupList())
    if (auto* list = dynamic_cast<TcxCustomEditListBox*>(FLookupData->GetActiveControl()))
      return list->DoMouseWheel(Shift, WheelDelta, MousePos);
  return false;
}

// The pasted text and the opening run handlers that may free the editor.
void TcxCustomDropDownEdit::PasteFromClipboard() {
  // Without the focus the text is pasted and nothing opens.
  if (!Focused()) {
    inherited::PasteFromClipboard();
    return;
  }
  TcxObjectLinkScope link(this);
  const bool keyboardAction = KeyboardAction();
  SetKeyboardAction(true);
  // Kept for comparison: pasting text that leaves the content as it was does not open the popup.
  const String before = Text();
  {
    TFinally restore{[&] {
      if (link.Alive()) SetKeyboardAction(keyboardAction);
    }};
    inherited::PasteFromClipboard();
  }
  if (!link.Alive()) return;
  if (Text() != before && ActiveProperties()->ImmediateDropDown() && !HasPopupWindow()) {
    SetDroppedDown(true);
    // The message goes through the same thread queue as the show request posted just before, so
    // the popup opens first and the choice is taken over afterwards, in WndProc.
    if (link.Alive() && FLookupData && HandleAllocated())
      PostMessageW(WindowHandle(), DXM_DROPDOWNTAKESELECTION, 0, 0);
  }
}

void TcxCustomDropDownEdit::WndProc(TMessage& Message) {
  TcxObjectLinkScope link(this);
  // A private message that ends here and is not passed to the base.
  if (Message.Msg == DXM_DROPDOWNTAKESELECTION) {
    if (FLookupData) {
      TakeLookupSelection();
      if (!link.Alive()) return;
      const TcxEditEditingStyle style = ActiveProperties()->GetEditingStyle();
      // For "Apple" the caret has to be at 5, behind the last letter. With the caret inside the
      // text, an esEdit editor does not switch to find selection.
      const bool atEnd = SelStart() == static_cast<int>(Text().size());
      if (style == esFixedList || (style == esEdit && atEnd && FLookupData->Find(Text()))) SetFindSelection(true);
    }
    return;
  }
  inherited::WndProc(Message);
  // Any message may have run a handler that freed the editor.
  if (!link.Alive()) return;
  if (Message.Msg == CM_BIDIMODECHANGED && FPopupWindow) FPopupWindow->SetBiDiMode(BiDiMode());
  // An open popup suppresses the hint on top of the base's answer; a
  // suppression the base gave stays one.
  if (Message.Msg == CM_HINTSHOW && Message.Result == 0 && DroppedDown()) Message.Result = 1;
}

TcxContainerStyleValues TcxCustomDropDownEdit::GetHiddenStyleValues() { return TcxContainerStyleValues{14, 15}; }

TcxCustomEditViewData* TcxCustomDropDownEdit::CreateEditViewData() {
  TcxCustomEditViewData* data = inherited::CreateEditViewData();
  if (auto* dd = dynamic_cast<TcxCustomDropDownEditViewData*>(data)) {
    // The view data gets a snapshot of the popup state, as its drawing code reads these flags and
    // not the editor. A change of the popup therefore shows only after a refresh.
    dd->HasPopupWindow = HasPopupWindow();
    dd->IsHotAndPopup = FIsHotAndPopup;
    dd->KeepArrowButtonPressedWhenDroppedDown = ActiveProperties()->KeepArrowButtonPressedWhenDroppedDown();
  }
  return data;
}

// ---------------------------------------------------------------------------
// TcxCustomDropDownEditViewData
// ---------------------------------------------------------------------------

bool TcxCustomDropDownEditViewData::IsDropDownButton(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) {
  // Translates a position among the visible buttons into the button's index in the collection. If
  // button 0 is hidden, visible position 0 belongs to index 1, and comparing the position directly
  // would pick the wrong button.
  auto* properties = dynamic_cast<TcxCustomDropDownEditProperties*>(Properties);
  if (!properties || AButtonVisibleIndex < 0 || AButtonVisibleIndex >= AViewInfo->ButtonCount()) return false;
  return AViewInfo->ButtonsInfo[AButtonVisibleIndex]->ButtonIndex == properties->GetDropDownButtonIndex();
}

void TcxCustomDropDownEditViewData::Calculate(const TRect& ABounds, const TPoint& P, TcxMouseButton AButton,
                                              TShiftState AShift, TcxCustomEditViewInfo* AViewInfo,
                                              bool AIsMouseEvent) {
  // A host's handler that freed what the calculation uses ended it before it began.
  if (Abandoned()) return;
  auto* properties = dynamic_cast<TcxCustomDropDownEditProperties*>(Properties);
  // Themed drop-down buttons of newer systems stay down while the list is open.
  KeepArrowButtonPressedWhenDroppedDown =
      (properties && properties->KeepArrowButtonPressedWhenDroppedDown()) || (NativeStyle && dxIsWindowsVistaOrLater);
  // The arrow flag has to be set before this call, because ShowsButtonPressed reads it while the
  // buttons are being worked out.
  inherited::Calculate(ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  if (Abandoned()) return;
  auto* info = dynamic_cast<TcxCustomTextEditViewInfo*>(AViewInfo);
  if (!info || !properties) return;
  const bool fixedList = properties->GetEditingStyle() == esFixedList;
  auto* textEdit = dynamic_cast<TcxCustomTextEdit*>(Edit);
  // A fixed list that is showing a found part of its text highlights that part, so it gets no bar
  // over the whole text.
  const bool findingInFixedList =
      textEdit && fixedList && properties->FixedListSelection() && textEdit->FindSelection();
  // The bar marks a focused, standalone fixed list whose popup is closed. Native drawing on newer
  // Windows versions is left without it.
  info->DrawSelectionBar = !IsInplace && !findingInFixedList && fixedList && Focused && !info->Transparent &&
                           !HasPopupWindow && !(NativeStyle && dxIsWindowsVistaOrLater);
}

bool TcxCustomDropDownEditViewData::ShowsButtonPressed(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) {
  if (inherited::ShowsButtonPressed(AViewInfo, AButtonVisibleIndex)) return true;
  // The hot flag keeps the arrow down after the popup has closed by a click on the editor, until
  // the mouse clears the flag.
  return Edit && (HasPopupWindow || IsHotAndPopup) && KeepArrowButtonPressedWhenDroppedDown &&
         IsDropDownButton(AViewInfo, AButtonVisibleIndex);
}

bool TcxCustomDropDownEditViewData::IsButtonPressable(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) {
  // While that flag is set, the arrow cannot be pressed again, so the press that closed the popup
  // does not count as a new one.
  if (IsHotAndPopup && IsDropDownButton(AViewInfo, AButtonVisibleIndex)) return false;
  return inherited::IsButtonPressable(AViewInfo, AButtonVisibleIndex);
}

// Changes the base's answer in one case: a fixed list with its popup closed turns state 3 into 2
// when the mouse is over it and into 1 otherwise.
int TcxCustomDropDownEditViewData::GetNativeEditState(TcxCustomEditViewInfo* AViewInfo) {
  const int state = inherited::GetNativeEditState(AViewInfo);
  auto* properties = dynamic_cast<TcxCustomDropDownEditProperties*>(Properties);
  if (state != 3 || !Edit || !properties || properties->GetEditingStyle() != esFixedList || HasPopupWindow)
    return state;
  return AViewInfo->ContainerState.Contains(csHotTrack) ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Filter helper, classes and module
// ---------------------------------------------------------------------------

TcxCustomFilterEditHelperClass TcxFilterDropDownEditHelper::Instance() {
  // Created at the first call and kept until the program ends. All callers share the one object
  // and must not free it.
  static const TcxFilterDropDownEditHelper instance;
  return &instance;
}

BEGIN_CLASS(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties,
            (ConstructWith<TcxCustomDropDownEditProperties, TPersistent>))
  b.DeclareProp(L"ButtonGlyph", &TcxCustomDropDownEditProperties::ButtonGlyph,
                &TcxCustomDropDownEditProperties::SetButtonGlyph);
  // A property equal to its declared default is left out of a stored form, so each default here
  // has to match what a new object starts with; otherwise the value would change on loading.
  DefaultValue(b.DeclareProp(L"ImmediateDropDown", &TcxCustomDropDownEditProperties::ImmediateDropDown, &TcxCustomDropDownEditProperties::SetImmediateDropDown), true);
  DefaultValue(b.DeclareProp(L"ImmediatePopup", &TcxCustomDropDownEditProperties::ImmediatePopup, &TcxCustomDropDownEditProperties::SetImmediatePopup), false);
  DefaultValue(b.DeclareProp(L"KeepArrowButtonPressedWhenDroppedDown", &TcxCustomDropDownEditProperties::KeepArrowButtonPressedWhenDroppedDown, &TcxCustomDropDownEditProperties::SetKeepArrowButtonPressedWhenDroppedDown), false);
  DefaultValue(b.DeclareProp(L"PopupAlignment", &TcxCustomDropDownEditProperties::PopupAlignment, &TcxCustomDropDownEditProperties::SetPopupAlignment), taLeftJustify);
  DefaultValue(b.DeclareProp(L"PopupAutoSize", &TcxCustomDropDownEditProperties::PopupAutoSize, &TcxCustomDropDownEditProperties::SetPopupAutoSize), true);
  DefaultValue(b.DeclareProp(L"PopupClientEdge", &TcxCustomDropDownEditProperties::PopupClientEdge, &TcxCustomDropDownEditProperties::SetPopupClientEdge), false);
  // The sizes are always written: a descendant that keeps the constructor's
  // zeros would otherwise lose a value equal to a published default.
  b.DeclareProp(L"PopupHeight", &TcxCustomDropDownEditProperties::PopupHeight, &TcxCustomDropDownEditProperties::SetPopupHeight);
  b.DeclareProp(L"PopupMinHeight", &TcxCustomDropDownEditProperties::PopupMinHeight, &TcxCustomDropDownEditProperties::SetPopupMinHeight);
  b.DeclareProp(L"PopupMinWidth", &TcxCustomDropDownEditProperties::PopupMinWidth, &TcxCustomDropDownEditProperties::SetPopupMinWidth);
  DefaultValue(b.DeclareProp(L"PopupSizeable", &TcxCustomDropDownEditProperties::PopupSizeable, &TcxCustomDropDownEditProperties::SetPopupSizeable), false);
  DefaultValue(b.DeclareProp(L"PopupSysPanelStyle", &TcxCustomDropDownEditProperties::PopupSysPanelStyle, &TcxCustomDropDownEditProperties::SetPopupSysPanelStyle), false);
  b.DeclareProp(L"PopupWidth", &TcxCustomDropDownEditProperties::PopupWidth, &TcxCustomDropDownEditProperties::SetPopupWidth);
  DefaultValue(b.DeclareProp(L"PostPopupValueOnTab", &TcxCustomDropDownEditProperties::PostPopupValueOnTab, &TcxCustomDropDownEditProperties::SetPostPopupValueOnTab), false);
  // The events are published as plain fields: setting one raises no change notice, and the next
  // call of the event uses it.
  b.DeclareField(L"OnCloseQuery", &TcxCustomDropDownEditProperties::OnCloseQuery);
  b.DeclareField(L"OnCloseUp", &TcxCustomDropDownEditProperties::OnCloseUp);
  b.DeclareField(L"OnFinalizePopup", &TcxCustomDropDownEditProperties::OnFinalizePopup);
  b.DeclareField(L"OnInitPopup", &TcxCustomDropDownEditProperties::OnInitPopup);
  b.DeclareField(L"OnPopup", &TcxCustomDropDownEditProperties::OnPopup);
END_CLASS

BEGIN_CLASS(TcxCustomDropDownEditData, TcxCustomEditData, (ConstructWith<TcxCustomDropDownEditData, TcxCustomEdit>))
END_CLASS

BEGIN_CLASS(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData, nullptr)
  b.template Constructor<TcxCustomEditProperties*, TcxCustomEditStyle*, bool>();
END_CLASS

BEGIN_CLASS(TcxEditPopupControlLookAndFeel, TcxLookAndFeel, nullptr)
END_CLASS

BEGIN_CLASS(TcxCustomDropDownInnerEdit, TcxCustomInnerTextEdit, (ConstructWith<TcxCustomDropDownInnerEdit, TComponent>))
  b.Message<&TcxCustomDropDownInnerEdit::CMHintShow>(CM_HINTSHOW);
END_CLASS

BEGIN_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit, nullptr)
END_CLASS

namespace {
int& DropDownEditInitCount() {
  // A static inside the function is set up at its first use, so the count is valid even if another
  // module initializes this one during start-up.
  static int count = 0;
  return count;
}
}  // namespace

void cxDropDownEditInitialize() {
  // Counts nested use. The first call finds 0 and registers; a second finds 1, leaves the count at
  // 2 and returns.
  if (DropDownEditInitCount()++ > 0) return;
  RegisterClass(TcxComboBox::StaticClass());
  RegisterClass(TcxPopupEdit::StaticClass());
  cxEditPropertiesRegistry()->Register(TcxComboBoxProperties::StaticClass(), cxLookUpResourceString(&scxSEditRepositoryComboBoxItem));
  cxEditPropertiesRegistry()->Register(TcxPopupEditProperties::StaticClass(),
                                       cxLookUpResourceString(&scxSEditRepositoryPopupItem));
  // Gives the combo box properties their filter helper. The popup edit gets no entry in this
  // table.
  cxFilterEditsControllerInstance()->Register(TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::Instance());
}

void cxDropDownEditFinalize() {
  // After two initializations the first call lowers the count to 1 and returns, and the second
  // reaches 0 and unregisters. A call without a matching initialization leaves the count at 0
  // instead of going negative.
  if (DropDownEditInitCount() == 0 || --DropDownEditInitCount() > 0) return;
  UnRegisterClass(TcxComboBox::StaticClass());
  UnRegisterClass(TcxPopupEdit::StaticClass());
  // The controller and the registry may already be gone at shutdown, so each is asked for only if
  // it still exists.
  if (cxFilterEditsControllerExists())
    cxFilterEditsControllerInstance()->Unregister(TcxComboBoxProperties::StaticClass(), TcxFilterComboBoxHelper::Instance());
  if (cxEditPropertiesRegistryExists()) {
    cxEditPropertiesRegistry()->Unregister(TcxComboBoxProperties::StaticClass());
    cxEditPropertiesRegistry()->Unregister(TcxPopupEditProperties::StaticClass());
  }
}
