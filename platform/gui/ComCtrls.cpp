/*
 * Wraps the native tab, tree and toolbar windows as components. Property setters store a value in
 * a field first and then either send the window a message or, where the value is a creation style,
 * have the window made anew. CreateParams and CreateWnd rebuild the native side from those fields,
 * so the objects can be filled and changed before a window exists. User actions come back through
 * the CN_NOTIFY and CN_COMMAND handlers, which bring the fields up to date and run the events. An
 * event handler may free the control, a page, a node or a button, so much of the order here comes
 * from watches that are tested after user code has run and before members are touched again.
 */
#include "platform/gui/ComCtrls.h"

#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Menus.h"

#include <algorithm>
#include <cstring>

namespace {

// Points `field` at another image list: `owner` hears of the list's changes
// through `link` and of its destruction. False when it already was that list.
bool ReplaceImageList(TComponent* owner, TCustomImageList*& field, TCustomImageList* value, TChangeLink* link) {
  // The result lets the setters skip sending the list, realigning or rebuilding when nothing
  // changed.
  if (field == value) return false;
  // The old list's notice stays: the owner may still use the same list in
  // another role (its images and its state images), and one link between the
  // two carries the notice for every role.
  if (field) field->UnRegisterChanges(link);
  field = value;
  if (value) {
    value->RegisterChanges(link);
    // With this the list reports its destruction to the owner's Notification, which answers by
    // setting the role to null. Without it the field would go on pointing at a freed list, and the
    // next window creation would ask that list for its handle.
    value->FreeNotification(owner);
  }
  return true;
}

// Asks a "may it happen" event (whose last argument is the answer); without a
// handler the answer is yes.
template <class E, class... A>
bool Allowed(const E& event, A... args) {
  // The answer is a local that the handler can overwrite. After the handler returns, only this
  // local is read and nothing of the control, so a caller can still test whether the control
  // survived before it acts on the answer.
  bool allow = true;
  if (event) event(args..., allow);
  return allow;
}

// Shared by the index checks of pages, tree nodes and toolbar buttons, with the rejected index put
// in by Format.
const Char kListIndexError[] = L"List index out of bounds (%d)";
// The item state bit of the focus rectangle (TVIS_FOCUSED).
constexpr UINT kItemFocused = 0x0001;

// Called from each CreateParams before CreateSubClass, because a native class can only be taken as
// a base once it is registered. The static flag keeps it to one registration for the process.
void InitCommonControlClasses() {
  static bool done = false;
  if (done) return;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TAB_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  done = true;
}

// For properties that CreateParams turns into window styles. A control without a window needs
// nothing done, since the next creation reads the field anyway.
void RecreateIfAllocated(TWinControl* control) {
  if (control->HandleAllocated()) control->RecreateWnd();
}

// Counts a bracket open while it lives.
struct Quiet {
  // Brackets nest by adding up: two live ones make 2, and the count is back at its starting value
  // only when both are gone. TCustomTreeView::CNNotify drops the window's notifications while the
  // count is above 0, so changes made by code inside a bracket raise no events. The count also
  // comes down when an exception leaves the scope.
  explicit Quiet(int& count) : count_(count) { ++count_; }
  ~Quiet() { --count_; }
  // A copy would lower the count a second time for a single raise.
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;
  int& count_;
};

}  // namespace

// ===========================================================================
// TCustomTabControl
// ===========================================================================

BEGIN_CLASS(TCustomTabControl, TWinControl, nullptr)
  b.Message<&TCustomTabControl::CNNotify>(CN_NOTIFY);
  b.Message<&TCustomTabControl::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TCustomTabControl::CMDialogChar>(CM_DIALOGCHAR);
END_CLASS

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  // Assigned, not added to, so flags set by the base constructor do not stay unless they are named
  // here.
  controlStyle_ = TControlStyle{csDoubleClicks, csOpaque};
  SetBounds(left_, top_, 289, 193);
  SetTabStop(true);
  // The link has to exist before SetImages, which hands it to ReplaceImageList. It calls
  // ImageListChange when the contents of the list change, while a swap of lists is sent by
  // SetImages itself.
  imageChangeLink_ = Make<TChangeLink>();
  imageChangeLink_->OnChange = TNotifyEvent::Bind<&TCustomTabControl::ImageListChange>(this);
}

// The control owns only the link. The image list is merely referenced and belongs to someone else.
TCustomTabControl::~TCustomTabControl() { TObject::Free(imageChangeLink_); }

// Turns the stored properties into styles. The base fills the structure first, CreateSubClass then
// names the native tab class, and the bits are added on top. A property that appears here cannot
// take effect on a live window by its field alone, which is why its setter makes the window anew.
void TCustomTabControl::CreateParams(TCreateParams& Params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROLW);
  // Keeps the tab control from painting over its child windows, the pages, while
  // WS_EX_CONTROLPARENT below lets keyboard navigation go into them.
  Params.Style |= WS_CLIPCHILDREN;
  Params.ExStyle |= WS_EX_CONTROLPARENT;
  if (multiLine_) Params.Style |= TCS_MULTILINE;
  if (hotTrack_) Params.Style |= TCS_HOTTRACK;
  if (raggedRight_) Params.Style |= TCS_RAGGEDRIGHT;
  if (scrollOpposite_) Params.Style |= TCS_SCROLLOPPOSITE;
  // A width above 0 means tabs of one fixed width, and 0 leaves each tab to fit its caption.
  // SetTabWidth relies on this when it decides whether a new window is needed.
  if (tabWidth_ > 0) Params.Style |= TCS_FIXEDWIDTH;
  switch (style_) {
    case tsTabs:
      break;
    case tsButtons:
      Params.Style |= TCS_BUTTONS;
      break;
    case tsFlatButtons:
      // The flat look applies only to tabs drawn as buttons, so both bits go together.
      Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
      break;
  }
  switch (tabPosition_) {
    case tpTop:
      break;
    case tpBottom:
      Params.Style |= TCS_BOTTOM;
      break;
    case tpLeft:
      // Vertical tabs are valid only in a multiline control, so the bit is set here whatever
      // multiLine_ says.
      Params.Style |= TCS_VERTICAL | TCS_MULTILINE;
      break;
    case tpRight:
      // TCS_RIGHT has the same value as TCS_BOTTOM, and it is TCS_VERTICAL that makes the bit mean
      // the right side.
      Params.Style |= TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE;
      break;
  }
  // With these class styles each change of size would repaint the whole control, which flickers
  // with pages on it.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Fills the new window in the order it needs: images and tab size first, since they decide how
// large the tabs become, then the tabs, then the selection, and the alignment of the children
// last.
void TCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  HWND wnd = WindowHandle();
  if (images_) SendMessageW(wnd, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
  UpdateTabSize();
  // Read before UpdateTabs, because TPageControl::UpdateTabs overwrites tabIndex_. The saved index
  // is used below only if a tab had been chosen and UpdateTabs left none selected.
  const int index = tabIndex_;
  UpdateTabs();
  if (index >= 0 && TabIndex() < 0) SendMessageW(wnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The display area is known only now.
  Realign();
}

// The area left for pages, in client coordinates. Before a window exists the tabs cannot be
// measured, and the whole client area is returned.
TRect TCustomTabControl::DisplayRect() {
  if (!HandleAllocated()) return ClientRect();
  RECT r{};
  ::GetClientRect(WindowHandle(), &r);
  // With FALSE the message goes from the window's rectangle to the display area. TRUE would
  // compute the opposite direction.
  SendMessageW(WindowHandle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  // A control smaller than its tabs can get a right edge left of the left one. Left 4 and right 1
  // become 4 and 4, an empty area instead of a negative width, and the same goes for the height.
  return {static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(std::max(r.left, r.right)),
          static_cast<int>(std::max(r.top, r.bottom))};
}

// The incoming rectangle is replaced, not narrowed, so aligned children such as the alClient
// sheets land beside the tabs and not under them. The base then makes its own adjustment to that
// area.
void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  Rect = DisplayRect();
  TWinControl::AdjustClientRect(Rect);
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation operation) {
  TWinControl::Notification(AComponent, operation);
  // SetImages(nullptr) also takes the dead list out of the native control and realigns.
  if (operation == opRemove && AComponent == images_) SetImages(nullptr);
}

// With a window the native selection counts, and it is -1 when no tab is selected. The field
// stands in for it while there is no window.
int TCustomTabControl::TabIndex() {
  if (!HandleAllocated()) return tabIndex_;
  return static_cast<int>(SendMessageW(WindowHandle(), TCM_GETCURSEL, 0, 0));
}

// The native control sends no selection notifications for TCM_SETCURSEL, so setting the index
// raises neither OnChanging nor OnChange. Callers that want the events, such as CMDialogChar, run
// them themselves. The field is stored in either case so that CreateWnd can restore the choice.
void TCustomTabControl::SetTabIndex(int value) {
  tabIndex_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), TCM_SETCURSEL, static_cast<WPARAM>(value), 0);
}

// Gives -1 where the point hits no tab, and the same without a window.
int TCustomTabControl::IndexOfTabAt(int X, int Y) {
  if (!HandleAllocated()) return -1;
  TCHITTESTINFO info{{X, Y}, 0};
  return static_cast<int>(SendMessageW(WindowHandle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

// The index counts tabs, not pages. The rectangle stays all zero if there is no window.
TRect TCustomTabControl::TabRect(int Index) {
  RECT r{};
  if (HandleAllocated())
    SendMessageW(WindowHandle(), TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
  return {r.left, r.top, r.right, r.bottom};
}

int TCustomTabControl::RowCount() {
  return HandleAllocated() ? static_cast<int>(SendMessageW(WindowHandle(), TCM_GETROWCOUNT, 0, 0)) : 0;
}

// Does nothing without a window and does not remember the tab: the tabs are a view of data kept
// elsewhere, which UpdateTabs puts in again after each window creation. The caption is only read
// by the message, so casting its const away for the native structure is harmless.
void TCustomTabControl::InsertTab(int Index, const String& Caption, int ImageIndex, LPARAM Data) {
  if (!HandleAllocated()) return;
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
  item.pszText = const_cast<Char*>(Caption.c_str());
  item.iImage = ImageIndex;
  item.lParam = Data;
  SendMessageW(WindowHandle(), TCM_INSERTITEMW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
}

void TCustomTabControl::DeleteAllTabs() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), TCM_DELETEALLITEMS, 0, 0);
}

// Naming only the text in the mask leaves the tab's image and its attached data as they were.
void TCustomTabControl::SetTabText(int Index, const String& Caption) {
  if (!HandleAllocated()) return;
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<Char*>(Caption.c_str());
  SendMessageW(WindowHandle(), TCM_SETITEMW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
}

void TCustomTabControl::SetTabImage(int Index, int ImageIndex) {
  if (!HandleAllocated()) return;
  TCITEMW item{};
  item.mask = TCIF_IMAGE;
  item.iImage = ImageIndex;
  SendMessageW(WindowHandle(), TCM_SETITEMW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
}

// Runs OnChanging, whose handler may free the control. A caller that goes on afterwards has to
// hold a watch.
bool TCustomTabControl::CanChange() {
  return Allowed(OnChanging, this);
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// The two notifications of a user's tab change: the first can still be refused, the second arrives
// when the window's selection has already moved.
void TCustomTabControl::CNNotify(TWMNotify& Message) {
  switch (Message.NMHdr->code) {
    case TCN_SELCHANGING:
      // The native answer is the reverse of ours: TRUE stops the change, FALSE lets it go ahead.
      Message.Result = CanChange() ? FALSE : TRUE;
      break;
    case TCN_SELCHANGE:
      // Stored before Change runs, so that a window made anew later starts from the tab the user
      // picked.
      tabIndex_ = TabIndex();
      Change();
      break;
  }
}

void TCustomTabControl::CMFontChanged(TMessage& Message) {
  // The children that take this font are laid out anew, and their OnResize may free this control.
  if (!CallUserCode({this}, [&] { DispatchInherited(TCustomTabControl::StaticClass(), &Message); })) return;
  // The height of the tabs follows the font, so the display area is measured again and the
  // children are placed in it.
  Realign();
}

// Selects a tab by the accelerator letter in its caption. The captions are read back from the
// native control, so only tabs that are really there can match, and the first match from the left
// wins.
void TCustomTabControl::CMDialogChar(TWMKey& Message) {
  if (HandleAllocated()) {
    const int n = static_cast<int>(SendMessageW(WindowHandle(), TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      // Cleared for each tab, so that a failed read leaves an empty caption and not the one of the
      // tab before.
      Char buffer[260] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      item.cchTextMax = static_cast<int>(std::size(buffer));
      SendMessageW(WindowHandle(), TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      // The text is taken through item.pszText and not from the buffer, because the control may
      // point that member at its own copy of the text instead of filling the buffer. A control
      // that cannot take the focus leaves the key to others.
      if (IsAccel(Message.CharCode, item.pszText) && CanFocus()) {
        Message.Result = 1;
        // OnChanging may free the control.
        TObjectWatch guard(this);
        // Selecting by message sends no notifications, so the question and the change event that a
        // mouse click would bring are run by hand around SetTabIndex.
        const bool allowed = CanChange();
        if (!guard.Alive() || !allowed) return;
        SetTabIndex(i);
        Change();
        return;
      }
    }
  }
  DispatchInherited(TCustomTabControl::StaticClass(), &Message);
}

void TCustomTabControl::ImageListChange(TObject*) {
  if (HandleAllocated())
    SendMessageW(WindowHandle(), TCM_SETIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
}

// ReplaceImageList comes first, so that ImageListChange already sends the new list, or null to
// take the old one out. The size of the images influences the size of the tabs, hence the Realign.
void TCustomTabControl::SetImages(TCustomImageList* value) {
  if (!ReplaceImageList(this, images_, value, imageChangeLink_)) return;
  ImageListChange(nullptr);
  Realign();
}

// While both sizes are 0 nothing is sent and the control keeps its own measure.
void TCustomTabControl::UpdateTabSize() {
  if (HandleAllocated() && (tabWidth_ > 0 || tabHeight_ > 0))
    SendMessageW(WindowHandle(), TCM_SETITEMSIZE, 0, MAKELPARAM(tabWidth_, tabHeight_));
}

// This setter and the style setters after it change bits that are read at window creation. The
// window made anew gets its tabs back through CreateWnd.
void TCustomTabControl::SetHotTrack(bool value) {
  if (hotTrack_ == value) return;
  hotTrack_ = value;
  RecreateIfAllocated(this);
}

void TCustomTabControl::SetMultiLine(bool value) {
  if (multiLine_ == value) return;
  multiLine_ = value;
  RecreateIfAllocated(this);
}

void TCustomTabControl::SetRaggedRight(bool value) {
  if (raggedRight_ == value) return;
  raggedRight_ = value;
  RecreateIfAllocated(this);
}

void TCustomTabControl::SetScrollOpposite(bool value) {
  if (scrollOpposite_ == value) return;
  scrollOpposite_ = value;
  RecreateIfAllocated(this);
}

void TCustomTabControl::SetStyle(TTabStyle value) {
  if (style_ == value) return;
  style_ = value;
  RecreateIfAllocated(this);
}

void TCustomTabControl::SetTabPosition(TTabPosition value) {
  if (tabPosition_ == value) return;
  tabPosition_ = value;
  RecreateIfAllocated(this);
}

void TCustomTabControl::SetTabHeight(int value) {
  // Negative values count as 0, which means the automatic size.
  value = std::max(0, value);
  if (tabHeight_ == value) return;
  tabHeight_ = value;
  // The height has no style bit, so a live window takes it by message and only the display area
  // has to be measured again.
  UpdateTabSize();
  Realign();
}

void TCustomTabControl::SetTabWidth(int value) {
  value = std::max(0, value);
  if (tabWidth_ == value) return;
  // Only crossing zero switches TCS_FIXEDWIDTH on or off. From 0 to 80 the window is made anew,
  // from 80 to 100 a size message is enough, and from 100 back to 0 it is made anew again.
  const bool restyle = (tabWidth_ == 0) != (value == 0);
  tabWidth_ = value;
  if (restyle)
    RecreateIfAllocated(this);
  else
    UpdateTabSize();
}

// ===========================================================================
// TTabSheet
// ===========================================================================

BEGIN_CLASS(TTabSheet, TWinControl, (ConstructWith<TTabSheet, TComponent>))
  using S = TTabSheet;
  b.Message<&S::CMTextChanged>(CM_TEXTCHANGED);
  b.Message<&S::CMShowingChanged>(CM_SHOWINGCHANGED);
  // The page control places its pages.
  auto notStored = [](TObject*) { return false; };
  b.Prop(L"Left", &S::Left, &S::SetLeft).Stored = notStored;
  b.Prop(L"Top", &S::Top, &S::SetTop).Stored = notStored;
  b.Prop(L"Width", &S::Width, &S::SetWidth).Stored = notStored;
  b.Prop(L"Height", &S::Height, &S::SetHeight).Stored = notStored;
  PublishControl(b, {L"BorderWidth", L"Caption", L"Constraints", L"DoubleBuffered", L"DragMode", L"Enabled",
                     L"Font"});
  DefaultValue(b.Prop(L"Highlighted", &S::Highlighted, &S::SetHighlighted), false);
  DefaultValue(b.Prop(L"ImageIndex", &S::ImageIndex, &S::SetImageIndex), 0);
  // Not stored, because the page control already hands out its pages in page order in GetChildren.
  b.Prop(L"PageIndex", &S::PageIndex, &S::SetPageIndex).Stored = notStored;
  PublishControl(b, {L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
  DefaultValue(b.Prop(L"TabVisible", &S::TabVisible, &S::SetTabVisible), true);
  PublishControl(b, {L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
  b.Field(L"OnHide", &S::OnHide);
  PublishControl(b, {L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp",
                     L"OnResize"});
  b.Field(L"OnShow", &S::OnShow);
  PublishControl(b, {L"OnStartDrag"});
END_CLASS

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // Added to the inherited set, unlike the constructors here that replace it, so the sheet keeps
  // what the base control allows.
  controlStyle_ += TControlStyle{csAcceptsControls, csNoDesignVisible};
  // As an alClient child the sheet fills the rectangle that AdjustClientRect of the page control
  // gives, which is the display area.
  SetAlign(alClient);
  // Sheets start hidden. ChangeActivePage shows the active one and hides the one it replaces, and
  // without this a new sheet would lie over the others.
  SetVisible(false);
}

void TTabSheet::BeforeDestruction() {
  // Done before any destructor runs, because removing the active page shows another one and runs
  // its handlers, which need a whole object here. If the page control went first, its destructor
  // has already cleared pageControl_ and this is skipped.
  if (pageControl_) pageControl_->RemovePage(this);
  TWinControl::BeforeDestruction();
}

void TTabSheet::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Moves the sheet in three steps: out of the old page list, over to the new parent, into the new
// page list. The order matters, as InsertPage may activate the sheet, which needs its parent in
// place.
void TTabSheet::SetParent(TWinControl* AParent) {
  // Kept in a local, since RemovePage clears pageControl_ and the last test still needs to know
  // where the sheet came from.
  TPageControl* old = pageControl_;
  // Null for a parent that is no page control. The sheet is then an ordinary child, without a tab.
  auto* next = dynamic_cast<TPageControl*>(AParent);
  // Leaving, the sheet hands the active page on, and that page's OnShow may
  // free the page control with this sheet still on it, or the new parent: the
  // sheet then only leaves the old one.
  TObjectWatch target(AParent);
  if (old && old != next && !CallUserCode({this}, [&] { old->RemovePage(this); })) return;
  if (AParent && !target) AParent = next = nullptr;
  // A shown sheet is shown on its new parent at once, and its controls'
  // paint may free it.
  if (!CallUserCode({this}, [&] { TWinControl::SetParent(AParent); })) return;
  // Handlers that ran during the move may have given the sheet yet another parent, so the actual
  // parent is compared. A sheet set again on its own page control is not inserted twice.
  if (next && next != old && Parent() == next) next->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* value) { SetParent(value); }

// The position among all pages, hidden tabs included, and -1 for a sheet without a page control.
// Compare TabIndex, which counts only pages that have a tab.
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int value) {
  if (pageControl_) pageControl_->MovePage(this, value);
}

// The native tab number of this page. With pages A, B and C where the tab of B is hidden, C has
// page index 2 but tab index 1, and B has -1. Messages to the tab window need this number, not the
// page index.
int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int index = 0;
  for (TTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    if (page->tabVisible_) ++index;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool value) {
  if (tabVisible_ == value) return;
  tabVisible_ = value;
  // True asks for a full rebuild, as the numbers of the later tabs shift when one appears or goes.
  if (pageControl_) pageControl_->PageTabChanged(this, true);
}

void TTabSheet::SetImageIndex(int value) {
  if (imageIndex_ == value) return;
  imageIndex_ = value;
  if (pageControl_) pageControl_->PageTabChanged(this, false);
}

void TTabSheet::SetHighlighted(bool value) {
  if (highlighted_ == value) return;
  highlighted_ = value;
  // A page whose tab is hidden gives -1 and sends nothing. The field keeps the wish, and
  // UpdateTabs applies it when the tab is inserted.
  const int index = TabIndex();
  if (pageControl_ && pageControl_->HandleAllocated() && index >= 0)
    SendMessageW(pageControl_->WindowHandle(), TCM_HIGHLIGHTITEM, static_cast<WPARAM>(index), MAKELONG(value, 0));
}

void TTabSheet::DoShow() {
  if (OnShow) OnShow(this);
}

void TTabSheet::DoHide() {
  if (OnHide) OnHide(this);
}

void TTabSheet::CMTextChanged(TMessage&) {
  // The sheet's caption is the text of its tab, so only that tab is refreshed.
  if (pageControl_) pageControl_->PageTabChanged(this, false);
}

// Source of OnShow and OnHide. They follow the inherited handling, so the window is already shown
// or hidden when a handler runs.
void TTabSheet::CMShowingChanged(TMessage& Message) {
  // The system paints the sheet and its controls as it shows the window, and
  // their paint handlers may free the sheet, its page control or its form.
  if (!CallUserCode({this}, [&] { DispatchInherited(TTabSheet::StaticClass(), &Message); })) return;
  // A sheet that is being destroyed changes its showing state too, but raises no events for it.
  if (ComponentState().Contains(csDestroying)) return;
  if (Showing())
    DoShow();
  else
    DoHide();
}

// ===========================================================================
// TPageControl
// ===========================================================================

BEGIN_CLASS(TPageControl, TCustomTabControl, (ConstructWith<TPageControl, TComponent>))
  using P = TPageControl;
  b.Message<&P::CMDialogKey>(CM_DIALOGKEY);
  b.Prop(L"ActivePage", &P::ActivePage, &P::SetActivePage);
  PublishControl(b, {L"Align", L"Anchors", L"BiDiMode", L"Constraints", L"DoubleBuffered",
                     L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font"});
  DefaultValue(b.Prop(L"HotTrack", &P::HotTrack, &P::SetHotTrack), false);
  b.Prop(L"Images", &P::Images, &P::SetImages);
  DefaultValue(b.Prop(L"MultiLine", &P::MultiLine, &P::SetMultiLine), false);
  PublishControl(b, {L"ParentBiDiMode", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
  DefaultValue(b.Prop(L"RaggedRight", &P::RaggedRight, &P::SetRaggedRight), false);
  DefaultValue(b.Prop(L"ScrollOpposite", &P::ScrollOpposite, &P::SetScrollOpposite), false);
  PublishControl(b, {L"ShowHint"});
  DefaultValue(b.Prop(L"Style", &P::Style, &P::SetStyle), tsTabs);
  DefaultValue(b.Prop(L"TabHeight", &P::TabHeight, &P::SetTabHeight), 0);
  // Not stored, since ActivePage determines the selected tab.
  b.Prop(L"TabIndex", &P::TabIndex, &P::SetTabIndex).Stored = [](TObject*) { return false; };
  PublishControl(b, {L"TabOrder"});
  DefaultValue(b.Prop(L"TabPosition", &P::TabPosition, &P::SetTabPosition), tpTop);
  PublishControl(b, {L"TabStop"});
  DefaultValue(b.Prop(L"TabWidth", &P::TabWidth, &P::SetTabWidth), 0);
  PublishControl(b, {L"Visible"});
  b.Field(L"OnChange", &P::OnChange);
  b.Field(L"OnChanging", &P::OnChanging);
  PublishControl(b, {L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit",
                     L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave", L"OnMouseMove", L"OnMouseUp", L"OnResize",
                     L"OnStartDrag"});
END_CLASS

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

TPageControl::~TPageControl() {
  // The sheets are freed with the other children after this body; they must
  // not reach back into a page control that is gone.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  // With the list empty and the back links cleared above, the sheets freed later skip RemovePage
  // and free themselves without running page changes.
  pages_.clear();
  activePage_ = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const {
  if (Index < 0 || Index >= PageCount()) throw EListError(Format(kListIndexError, {Index}));
  return pages_[Index];
}

// Appends the page. The back link is set before UpdateTabs, because TabIndex gives -1 without it.
// If no page is active yet, UpdateTabs may make this one active and so run its OnShow.
void TPageControl::InsertPage(TTabSheet* Page) {
  pages_.push_back(Page);
  Page->pageControl_ = this;
  UpdateTabs();
}

// Takes the page out of the list and, if it was active, moves on to a neighbour. A page that is
// not in the list is ignored, so a second call does no harm.
void TPageControl::RemovePage(TTabSheet* Page) {
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  TTabSheet* next = nullptr;
  if (Page == activePage_) {
    // Looked up while the page is still in the list, as the search starts from its position. Of A,
    // B and C, removing B leads to C and removing C wraps round to A. In the designer pages with
    // hidden tabs count as well.
    next = FindNextPage(Page, true, !ComponentState().Contains(csDesigning));
    // The search ends at its starting page, so a lone page finds itself, which means there is no
    // successor.
    if (next == Page) next = nullptr;
  }
  pages_.erase(std::find(pages_.begin(), pages_.end(), Page));
  Page->pageControl_ = nullptr;
  if (Page == activePage_) {
    // Cleared before ChangeActivePage, which then sees no old page: it shows the next one and
    // leaves the focus and visibility of the departing sheet alone.
    activePage_ = nullptr;
    // The next page's OnShow may free this control.
    if (!ComponentState().Contains(csDestroying) && !CallUserCode({this}, [&] { ChangeActivePage(next); }))
      return;
  }
  if (!ComponentState().Contains(csDestroying)) UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* Page, int NewIndex) {
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it == pages_.end()) return;
  // With three pages a request for 10 becomes 2 and one for -1 becomes 0. The page is taken out
  // before it is put in, so the largest index is exactly the end of the shortened list and still a
  // valid place.
  NewIndex = std::clamp(NewIndex, 0, PageCount() - 1);
  pages_.erase(it);
  pages_.insert(pages_.begin() + NewIndex, Page);
  // Rebuilds the tabs in the new order and selects the tab of the active page again, whose number
  // may have changed though the page has not.
  UpdateTabs();
}

// Makes a page active from code. Null means no active page, and a page of another control is
// ignored. OnChange is not raised, since neither ChangeActivePage nor the selection message below
// leads to it.
void TPageControl::SetActivePage(TTabSheet* value) {
  if (value && value->pageControl_ != this) return;
  TAliveScope alive{this, value};
  ChangeActivePage(value);
  if (!alive.Alive()) return;
  // Asked after the page change, because handlers may have added, hidden or moved tabs meanwhile.
  // A page with a hidden tab is shown all the same, but gives -1, so no tab is selected.
  const int index = value ? value->TabIndex() : -1;
  tabIndex_ = index;
  if (HandleAllocated()) SendMessageW(WindowHandle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int value) {
  // An index out of range raises nothing: it clears the active page.
  SetActivePage(value >= 0 && value < PageCount() ? pages_[value] : nullptr);
}

// Moves the focus and the visibility from the old page to the new one but does not touch the
// selected tab, which is left to the callers. In Change the window has already moved it;
// SetActivePage and UpdateTabs send it afterwards.
void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (activePage_ == Page) return;
  TTabSheet* old = activePage_;
  // The focus moves and the pages show and hide: the exit, enter, show and
  // hide handlers may free this control or a page.
  TObjectWatch guard(this);
  TAliveScope pages{Page, old};
  // The focus leaves a page that is going away: to the page control itself.
  TCustomForm* form = GetParentForm(this);
  // Only when the focus sits inside the old page. Left there, it would be in a window that is
  // about to be hidden.
  if (form && old && old->ContainsControl(form->FocusedControl()) && CanFocus()) {
    // The form may refuse the new active control with this exception. The page change goes on
    // regardless, with the focus where it was.
    try {
      form->SetActiveControl(this);
    } catch (const EInvalidOperation&) {
    }
    if (!guard.Alive() || !pages.Alive()) return;
  }
  // Set before the page is shown, so that its OnShow already finds it as the active page.
  activePage_ = Page;
  if (Page) {
    // The new page comes to the front and is shown before the old one is hidden, so the bare
    // background does not appear between the two.
    Page->BringToFront();
    Page->SetVisible(true);
  }
  if (!guard.Alive() || !pages.Alive()) return;
  // A handler may have moved the old page to another page control, whose business its visibility
  // then is.
  if (old && old->pageControl_ == this) old->SetVisible(false);
}

// Walks the pages in a circle. The starting page itself is looked at last, so it is returned if no
// other page qualifies, and null means that none does. Callers that need a different page have to
// compare.
TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  const int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), CurPage);
  // For an unknown or null page the start is chosen so that the first step lands on an end. With
  // three pages, forward starts at 2 and steps to 0, backward starts at 0 and steps to 2.
  int start = it == pages_.end() ? (GoForward ? n - 1 : 0) : static_cast<int>(it - pages_.begin());
  int i = start;
  do {
    // Adding n before subtracting keeps the backward step from going negative: with n = 3, from 0
    // it is (0 + 3 - 1) % 3 = 2.
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    if (!CheckTabVisible || pages_[i]->tabVisible_) return pages_[i];
  } while (i != start);
  return nullptr;
}

// Steps to a neighbouring page as a user would: OnChanging may refuse, then the page and its tab
// change, then OnChange runs.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* page = FindNextPage(activePage_, GoForward, CheckTabVisible);
  if (!page || page == activePage_) return;
  // OnChanging and the pages' handlers may free this control.
  TObjectWatch guard(this);
  const bool allowed = CanChange();
  if (!guard.Alive() || !allowed) return;
  SetActivePage(page);
  // The base method is called by name, as it only raises the event. TPageControl::Change would
  // work out the page from the tab once more.
  if (guard.Alive()) TCustomTabControl::Change();
}

// Called once the window's selection has moved. It translates the tab number back to a page, makes
// that page active and only then raises OnChange, so handlers see the new page.
void TPageControl::Change() {
  const int index = TabIndex();
  TTabSheet* page = nullptr;
  // Pages with hidden tabs give -1 and cannot match an index of 0 or more, so at most one page
  // does. With nothing selected the active page becomes null.
  if (index >= 0)
    for (TTabSheet* p : pages_)
      if (p->TabIndex() == index) page = p;
  TObjectWatch guard(this);
  ChangeActivePage(page);
  if (guard.Alive()) TCustomTabControl::Change();
}

// Throws all native tabs away and inserts them again from pages_. The loop is finished before any
// page handler can run, so a handler that changes the list does not disturb it.
void TPageControl::UpdateTabs() {
  if (!HandleAllocated()) return;
  // This drops the native selection as well, which is why it is sent again at the end.
  DeleteAllTabs();
  int index = 0;
  for (TTabSheet* page : pages_) {
    if (!page->tabVisible_) continue;
    InsertTab(index, page->Text(), page->imageIndex_, reinterpret_cast<LPARAM>(page));
    // The highlight belongs to the native tab, so a newly inserted one has to get it again.
    if (page->highlighted_)
      SendMessageW(WindowHandle(), TCM_HIGHLIGHTITEM, static_cast<WPARAM>(index), MAKELONG(TRUE, 0));
    ++index;
  }
  // The selected tab is always the active page's; a control with tabs but
  // no active page (made in code) shows its first page.
  // The page's OnShow, and the OnHide of the one it replaces, may free this control.
  if ((!activePage_ || !activePage_->tabVisible_) && !ComponentState().Contains(csLoading) &&
      !ComponentState().Contains(csDestroying) &&
      !CallUserCode({this}, [&] { ChangeActivePage(FindNextPage(nullptr, true, true)); }))
    return;
  // Taken after the page change above. It is -1 when there is no active page, or when its tab is
  // hidden while the control is still loading.
  const int sel = activePage_ ? activePage_->TabIndex() : -1;
  tabIndex_ = sel;
  SendMessageW(WindowHandle(), TCM_SETCURSEL, static_cast<WPARAM>(sel), 0);
  // More or fewer tabs can change the number of rows and with it the display area.
  Realign();
}

void TPageControl::PageTabChanged(TTabSheet* Page, bool visibilityChanged) {
  if (visibilityChanged) {
    // Hiding the tab of the active page moves on to the next page that has a tab, or to none.
    // During loading this waits, as the remaining pages may not have been read yet.
    if (Page == activePage_ && !Page->tabVisible_ && !ComponentState().Contains(csLoading)) {
      TTabSheet* next = FindNextPage(Page, true, true);
      if (!CallUserCode({this}, [&] { ChangeActivePage(next == Page ? nullptr : next); })) return;
    }
    UpdateTabs();
    return;
  }
  // Text and image are changed in the existing tab, so neither the selection nor the other tabs
  // are touched. For a hidden tab there is nothing to change now, and UpdateTabs uses the new
  // values when it returns.
  const int index = Page->TabIndex();
  if (index < 0) return;
  SetTabText(index, Page->Text());
  SetTabImage(index, Page->imageIndex_);
  // A longer caption may push tabs into another row.
  Realign();
}

void TPageControl::GetChildren(TGetChildProc proc, TComponent*) {
  // Lists only the sheets, in page order, so that reading them back one by one restores the order.
  for (TTabSheet* page : pages_) proc(page);
}

void TPageControl::SetChildOrder(TComponent* child, int order) {
  if (auto* page = dynamic_cast<TTabSheet*>(child)) page->SetPageIndex(order);
}

// A control can only be seen if the page it lies on is active, so the page is switched before the
// base goes on with the request.
void TPageControl::ShowControl(TControl* AControl) {
  auto* page = dynamic_cast<TTabSheet*>(AControl);
  // The page's OnShow may free it or this control.
  if (page && page->pageControl_ == this && !CallUserCode({this, page}, [&] { SetActivePage(page); })) return;
  TCustomTabControl::ShowControl(AControl);
}

void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  // UpdateTabs does not pick a page while csLoading is set. Once loading is over, this call
  // settles the active page and the selected tab.
  UpdateTabs();
}

// Ctrl+Tab goes to the next page and Ctrl+Shift+Tab to the previous one. A negative GetKeyState
// means that the key is down, so a value of 0 or more for Shift means forward.
void TPageControl::CMDialogKey(TWMKey& Message) {
  if (HandleAllocated() && Message.CharCode == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    HWND focus = GetFocus();
    // Only when the focus is in this control or a window inside it. Otherwise the key goes on to
    // the inherited handling.
    if (focus == WindowHandle() || IsChild(WindowHandle(), focus)) {
      SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
      Message.Result = 1;
      return;
    }
  }
  DispatchInherited(TPageControl::StaticClass(), &Message);
}

// ===========================================================================
// TTreeNode
// ===========================================================================

IMPLEMENT_CLASS(TTreeNode, TPersistent, nullptr)

TTreeNode::TTreeNode(TTreeNodes* AOwner) : owner_(AOwner) {}

// Does not free the children. TTreeNodes::FreeNode does that from the bottom up and takes the node
// out of the lists, so a node is not to be deleted directly.
TTreeNode::~TTreeNode() = default;

// Can be null: the tree cuts the list's link to itself before it deletes the list. Callers test
// for that.
TCustomTreeView* TTreeNode::TreeView() const { return owner_ ? owner_->owner_ : nullptr; }

// Copies what the node shows, but not its children, its place or its expanded state.
// TTreeNodes::Assign copies whole subtrees with its help. The data pointer is copied as a pointer,
// so both nodes then refer to the same thing.
void TTreeNode::Assign(TPersistent* Source) {
  auto* node = dynamic_cast<TTreeNode*>(Source);
  if (!node) {
    TPersistent::Assign(Source);
    return;
  }
  SetText(node->text_);
  data_ = node->data_;
  SetImageIndex(node->imageIndex_);
  SetSelectedIndex(node->selectedIndex_);
  SetStateIndex(node->stateIndex_);
  SetOverlayIndex(node->overlayIndex_);
  // Only an explicit setting is copied. Otherwise the copy would stop following its own list of
  // children.
  if (node->hasChildrenSet_) SetHasChildren(node->hasChildren_);
}

// Sends the node's fields named by `mask` to its native item.
void TTreeNode::UpdateItem(UINT mask) {
  TCustomTreeView* tree = TreeView();
  // A node without a native item needs no message, as InsertItem sends its fields when the item is
  // made.
  if (!tree || !tree->HandleAllocated() || !itemId_) return;
  TVITEMW item{};
  item.mask = mask | TVIF_HANDLE;
  item.hItem = itemId_;
  // The fields are filled in regardless of the mask, and the window reads just those that the mask
  // names.
  item.pszText = const_cast<Char*>(text_.c_str());
  item.iImage = imageIndex_;
  item.iSelectedImage = selectedIndex_;
  item.cChildren = HasChildren() ? 1 : 0;
  if (mask & TVIF_STATE) {
    // Below 0 means none in both cases. The state image number is passed on as it is, while
    // overlays count from 1 on the native side, so overlay 0 is sent as 1. State 2 with overlay 0
    // gives 0x2000 | 0x0100 = 0x2100.
    item.state = INDEXTOSTATEIMAGEMASK(stateIndex_ < 0 ? 0 : stateIndex_) |
                 INDEXTOOVERLAYMASK(overlayIndex_ < 0 ? 0 : overlayIndex_ + 1);
    // Limits the change to the two image parts, so expansion, selection and focus of the item stay
    // as they are.
    item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
  }
  SendMessageW(tree->WindowHandle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const String& value) {
  // The field goes first, since UpdateItem sends what the fields hold. The same order is kept in
  // the setters below.
  text_ = value;
  UpdateItem(TVIF_TEXT);
}

void TTreeNode::SetImageIndex(int value) {
  imageIndex_ = value;
  UpdateItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(int value) {
  selectedIndex_ = value;
  UpdateItem(TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetStateIndex(int value) {
  stateIndex_ = value;
  UpdateItem(TVIF_STATE);
}

void TTreeNode::SetOverlayIndex(int value) {
  overlayIndex_ = value;
  UpdateItem(TVIF_STATE);
}

// A direct child by position. An index out of range raises EListError.
TTreeNode* TTreeNode::Item(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(kListIndexError, {Index}));
  return children_[Index];
}

// Looks at direct children only: a grandchild gives -1.
int TTreeNode::IndexOf(TTreeNode* Child) const {
  auto it = std::find(children_.begin(), children_.end(), Child);
  return it == children_.end() ? -1 : static_cast<int>(it - children_.begin());
}

int TTreeNode::Index() const {
  // Nodes without a parent live in the owner's list of roots, so the siblings come from one of two
  // places. The search is linear, which matters when it is called for each node of a long list.
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

// Roots are at level 0.
int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
  return level;
}

// Counts the nodes from this one back to the first, so the first gives 0. It is the inverse of
// TTreeNodes::Item and takes a walk through everything before the node.
int TTreeNode::AbsoluteIndex() const {
  int index = -1;
  for (const TTreeNode* n = this; n; n = n->GetPrev()) ++index;
  return index;
}

// True for an ancestor at any depth, not for the node itself. Loops over a subtree therefore test
// for the node separately.
bool TTreeNode::HasAsParent(TTreeNode* Node) const {
  if (!Node) return false;
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (p == Node) return true;
  return false;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  const int i = Index();
  return i >= 0 && i + 1 < static_cast<int>(siblings.size()) ? siblings[i + 1] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
  const int i = Index();
  return i > 0 ? siblings[i - 1] : nullptr;
}

// Next node in the order parent, children, following siblings. For A with children B and D, where
// B has the child C, the order is A, B, C, D: from C, which has no sibling, the loop climbs to B
// and finds D. Starting GetNext at a node and stopping outside it visits exactly its subtree.
TTreeNode* TTreeNode::GetNext() const {
  if (!children_.empty()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The exact reverse of GetNext: the previous sibling's last descendant, or the parent for a first
// child. In A with children B and D, where B has the child C, this goes from D to C and from B to
// A.
TTreeNode* TTreeNode::GetPrev() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (!prev->children_.empty()) prev = prev->children_.back();
  return prev;
}

// Like GetNext but skips the children of a collapsed node. It looks only at this node's own state,
// so it is meant to start from a node that is itself visible.
TTreeNode* TTreeNode::GetNextVisible() const {
  if (!children_.empty() && Expanded()) return children_.front();
  for (const TTreeNode* n = this; n; n = n->parent_)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

// The reverse of GetNextVisible: goes down into the previous sibling only as far as it is
// expanded.
TTreeNode* TTreeNode::GetPrevVisible() const {
  TTreeNode* prev = GetPrevSibling();
  if (!prev) return parent_;
  while (!prev->children_.empty() && prev->Expanded()) prev = prev->children_.back();
  return prev;
}

// True when all ancestors are expanded. Whether the node is scrolled into view plays no part.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = parent_; p; p = p->parent_)
    if (!p->Expanded()) return false;
  return true;
}

// An explicit setting wins over the real list. A node can thus show its button and be expanded
// before it has any children, and OnExpanding can add them then.
bool TTreeNode::HasChildren() const { return hasChildrenSet_ ? hasChildren_ : !children_.empty(); }

void TTreeNode::SetHasChildren(bool value) {
  // Once set, the explicit value stays in force; adding or removing children does not change it.
  hasChildrenSet_ = true;
  hasChildren_ = value;
  UpdateItem(TVIF_CHILDREN);
}

bool TTreeNode::Expanded() const {
  TCustomTreeView* tree = TreeView();
  // The window's state counts while there is an item, since the user can open and close it there.
  // The field is the memory for the time without one.
  if (tree && tree->HandleAllocated() && itemId_)
    return (SendMessageW(tree->WindowHandle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(itemId_), TVIS_EXPANDED) &
            TVIS_EXPANDED) != 0;
  return expanded_;
}

void TTreeNode::SetExpanded(bool value) {
  if (value)
    Expand(false);
  else
    Collapse(false);
}

// OnExpanding, OnExpanded, OnCollapsing and OnCollapsed may free the tree and
// its nodes: nothing goes on with a node that is gone.
void TTreeNode::Expand(bool Recurse) {
  // Asks OnExpanding, opens the native item, then reports through OnExpanded. The order of the
  // first test matters: the question is put last, so it is not asked for a node that is open
  // already or has no children.
  TCustomTreeView* tree = TreeView();
  TObjectWatch self(this);
  if (!Expanded() && HasChildren() && (!tree || tree->CanExpand(this))) {
    // The answer may be yes from a handler that has freed the node, so this is tested before the
    // first write to a member.
    if (!self) return;
    expanded_ = true;
    if (tree && tree->HandleAllocated() && itemId_) {
      // The native item may announce the expansion itself. CNNotify would turn that into a second
      // set of the events already raised here.
      Quiet quiet(tree->quietCount_);
      SendMessageW(tree->WindowHandle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(itemId_));
    }
    if (tree) tree->Expand(this);
  }
  if (!self) return;
  // Taken after OnExpanding has run, so children it added are included. The loop goes over a copy
  // because handlers may change the list; a stale pointer in the copy is only compared, not
  // followed.
  if (Recurse)
    for (TTreeNode* child : std::vector<TTreeNode*>(children_)) {
      // An earlier child's handler may have deleted this one.
      if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
      child->Expand(true);
      if (!self) return;
    }
}

// The counterpart of Expand with the same order and the same checks. The node closes before its
// descendants do, and without Recurse they keep their own state and show it when the node is
// opened again.
void TTreeNode::Collapse(bool Recurse) {
  TCustomTreeView* tree = TreeView();
  TObjectWatch self(this);
  if (Expanded() && (!tree || tree->CanCollapse(this))) {
    if (!self) return;
    expanded_ = false;
    if (tree && tree->HandleAllocated() && itemId_) {
      Quiet quiet(tree->quietCount_);
      SendMessageW(tree->WindowHandle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(itemId_));
    }
    if (tree) tree->Collapse(this);
  }
  if (!self) return;
  if (Recurse)
    for (TTreeNode* child : std::vector<TTreeNode*>(children_)) {
      // An earlier child's handler may have deleted this one.
      if (std::find(children_.begin(), children_.end(), child) == children_.end()) continue;
      child->Collapse(true);
      if (!self) return;
    }
}

bool TTreeNode::Selected() const {
  TCustomTreeView* tree = TreeView();
  return tree && tree->Selected() == this;
}

// Without a window the selection is kept in the tree's saveSelected_, and CreateWnd applies it.
// With a window the native selection changes, and its notifications lead to OnChanging and
// OnChange unless they are silenced.
void TTreeNode::SetSelected(bool value) {
  TCustomTreeView* tree = TreeView();
  if (!tree) return;
  if (!tree->HandleAllocated()) {
    if (value)
      tree->saveSelected_ = this;
    else if (tree->saveSelected_ == this)
      tree->saveSelected_ = nullptr;
    return;
  }
  // Deselecting acts only if this node is the selected one. Otherwise it would clear the selection
  // of another node.
  if (value)
    SendMessageW(tree->WindowHandle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(itemId_));
  else if (Selected())
    SendMessageW(tree->WindowHandle(), TVM_SELECTITEM, TVGN_CARET, 0);
}

// Known only to the window. Without one it is false, and nothing is kept for later.
bool TTreeNode::Focused() const {
  TCustomTreeView* tree = TreeView();
  if (!tree || !tree->HandleAllocated() || !itemId_) return false;
  return (SendMessageW(tree->WindowHandle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(itemId_), kItemFocused) &
          kItemFocused) != 0;
}

void TTreeNode::SetFocused(bool value) {
  TCustomTreeView* tree = TreeView();
  if (!tree || !tree->HandleAllocated() || !itemId_) return;
  // Sets just the state bit of the focus rectangle. The selection does not follow.
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_STATE;
  item.hItem = itemId_;
  item.state = value ? kItemFocused : 0;
  item.stateMask = kItemFocused;
  SendMessageW(tree->WindowHandle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// The window opens the ancestors and scrolls. Without one, the ancestors are marked as expanded,
// and InsertItem opens them when the window is made.
void TTreeNode::MakeVisible() {
  TCustomTreeView* tree = TreeView();
  if (tree && tree->HandleAllocated() && itemId_) {
    SendMessageW(tree->WindowHandle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(itemId_));
    return;
  }
  for (TTreeNode* p = parent_; p; p = p->parent_) p->expanded_ = true;
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
  TCustomTreeView* tree = TreeView();
  if (!tree || !tree->HandleAllocated() || !itemId_) return TRect();
  // The message takes the item in the rectangle's first bytes.
  RECT r{};
  HTREEITEM item = itemId_;
  std::memcpy(&r, &item, sizeof(item));
  // The message fails for an item under a collapsed parent, and the result is then an empty
  // rectangle.
  if (!SendMessageW(tree->WindowHandle(), TVM_GETITEMRECT, TextOnly, reinterpret_cast<LPARAM>(&r))) return TRect();
  return {r.left, r.top, r.right, r.bottom};
}

void TTreeNode::Delete() { owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
  while (!children_.empty()) owner_->Delete(children_.back());
}

// Moves the node with its whole subtree. The objects stay, so pointers to them remain valid, while
// the native items cannot be moved: they are deleted and made again at the new place. What only
// the window knows is therefore saved first, then the lists are changed, then the items are
// inserted.
void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  if (Destination == this) return;
  // Such a move would make a cycle, and each walk along the parents would run forever.
  if (Destination && Destination->HasAsParent(this))
    throw EInvalidOperation(L"Cannot move a tree node into its own subtree");
  if (Destination && Destination->owner_ != owner_)
    throw EInvalidOperation(L"Cannot move a tree node to another tree view");
  TCustomTreeView* tree = TreeView();
  const bool windowed = tree && tree->HandleAllocated() && itemId_;
  // Asked before the native items go, since afterwards the window can no longer name this node.
  // The selection is restored only if it lies in the moved part.
  TTreeNode* selected = tree ? tree->Selected() : nullptr;
  const bool selectionInside = selected && (selected == this || selected->HasAsParent(this));
  if (windowed) {
    // Keep what the window knows before the native items go.
    for (TTreeNode* n = this; n && (n == this || n->HasAsParent(this)); n = n->GetNext()) {
      n->expanded_ = n->Expanded();
    }
    // Deleting the selected item makes the window choose another one. The events for that are held
    // back, as the move puts the selection back.
    Quiet quiet(tree->quietCount_);
    SendMessageW(tree->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(itemId_));
    // The handles are dead from here on. Cleared, they make Expanded and the setters fall back on
    // the fields until InsertItem gives new ones.
    for (TTreeNode* n = this; n && (n == this || n->HasAsParent(this)); n = n->GetNext()) n->itemId_ = nullptr;
  }
  auto& oldSiblings = owner_->SiblingsOf(parent_);
  // Taken out before the target position is worked out, so the position fits the list without this
  // node. With roots A, B and C, inserting A before C leaves B and C, finds C at 1 and gives B, A,
  // C.
  oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
  TTreeNode* newParent = nullptr;
  int position = 0;
  switch (Mode) {
    case naAdd:
    case naAddFirst:
      // naAdd and naAddFirst place the node among the siblings of the destination, or among the
      // roots if there is none.
      newParent = Destination ? Destination->parent_ : nullptr;
      position = Mode == naAdd ? static_cast<int>(owner_->SiblingsOf(newParent).size()) : 0;
      break;
    case naAddChild:
    case naAddChildFirst:
      // naAddChild and naAddChildFirst place it under the destination. A null destination again
      // means the roots.
      newParent = Destination;
      position = Mode == naAddChild ? static_cast<int>(owner_->SiblingsOf(newParent).size()) : 0;
      break;
    case naInsert:
      // naInsert places it directly before the destination, or behind the last root if there is
      // none.
      newParent = Destination ? Destination->parent_ : nullptr;
      position = Destination ? Destination->Index() : static_cast<int>(owner_->SiblingsOf(nullptr).size());
      break;
  }
  parent_ = newParent;
  auto& newSiblings = owner_->SiblingsOf(newParent);
  newSiblings.insert(newSiblings.begin() + position, this);
  if (windowed) {
    Quiet quiet(tree->quietCount_);
    // Inserts the children too and opens again what was saved as expanded.
    owner_->InsertItem(this);
    if (selectionInside)
      SendMessageW(tree->WindowHandle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(selected->itemId_));
  }
}

// ===========================================================================
// TTreeNodes
// ===========================================================================

IMPLEMENT_CLASS(TTreeNodes, TPersistent, nullptr)

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : owner_(AOwner) {}

TTreeNodes::~TTreeNodes() {
  // The roots are copied, as FreeNode takes each one out of roots_ while the loop runs. No
  // deletion events are raised.
  for (TTreeNode* node : std::vector<TTreeNode*>(roots_)) FreeNode(node, false);
}

// Replaces the content with a copy of another list, inside one update bracket so that the window
// repaints once.
void TTreeNodes::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TTreeNodes*>(Source);
  if (!source) {
    TPersistent::Assign(Source);
    return;
  }
  // The list would otherwise clear itself and then copy nothing.
  if (source == this) return;
  BeginUpdate();
  try {
    Clear();
    // Copies a subtree under `parent` of this list.
    std::function<void(TTreeNode*, TTreeNode*)> copy = [&](TTreeNode* from, TTreeNode* parent) {
      // A node is added before its children, as each child needs the new parent. AddChildObject
      // appends, which keeps the order of the source, and Assign then adds the image indexes.
      TTreeNode* node = AddChildObject(parent, from->text_, from->data_);
      node->Assign(from);
      for (TTreeNode* child : from->children_) copy(child, node);
    };
    for (TTreeNode* root : source->roots_) copy(root, nullptr);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The one way in for new nodes: the Add and Insert methods only work out a parent and a position.
// The position is clamped to the list, and the count grows here as it shrinks in FreeNode.
TTreeNode* TTreeNodes::Attach(TTreeNode* parent, int position, const String& S, void* Ptr) {
  if (parent && parent->owner_ != this) throw EInvalidOperation(L"The tree node belongs to another tree view");
  auto* node = Make<TTreeNode>(this);
  node->text_ = S;
  node->data_ = Ptr;
  node->parent_ = parent;
  auto& siblings = SiblingsOf(parent);
  siblings.insert(siblings.begin() + std::clamp(position, 0, static_cast<int>(siblings.size())), node);
  ++count_;
  // Where the parent has no native item yet, none is made for the child. It comes with the parent
  // when InsertItem handles that one.
  if (owner_ && owner_->HandleAllocated() && (!parent || parent->itemId_)) InsertItem(node);
  return node;
}

// Adds behind the last sibling of the given node. Null stands for the roots, here and in
// AddObjectFirst.
TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  TTreeNode* parent = Sibling ? Sibling->parent_ : nullptr;
  return Attach(parent, static_cast<int>(SiblingsOf(parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const String& S, void* Ptr) {
  return Attach(Sibling ? Sibling->parent_ : nullptr, 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  return Attach(Parent, static_cast<int>(SiblingsOf(Parent).size()), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const String& S, void* Ptr) {
  return Attach(Parent, 0, S, Ptr);
}

// Places the new node before Sibling, or behind the last root when Sibling is null.
TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  if (!Sibling) return Attach(nullptr, static_cast<int>(roots_.size()), S, Ptr);
  return Attach(Sibling->parent_, Sibling->Index(), S, Ptr);
}

// Makes the native item of a node and, recursively, of its subtree. The node must already be in
// its list, because its place comes from the previous sibling, and its parent must have an item.
void TTreeNodes::InsertItem(TTreeNode* node) {
  HWND wnd = owner_->WindowHandle();
  TVINSERTSTRUCTW is{};
  is.hParent = node->parent_ ? node->parent_->itemId_ : TVI_ROOT;
  TTreeNode* prev = node->GetPrevSibling();
  // Siblings are inserted from first to last, so the previous one normally has its handle already.
  // Without a previous sibling the item goes to the front.
  is.hInsertAfter = prev && prev->itemId_ ? prev->itemId_ : TVI_FIRST;
  TVITEMW& item = is.item;
  item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  // Left out unless set explicitly. The window then shows the button according to the items really
  // inserted below.
  if (node->hasChildrenSet_) {
    item.mask |= TVIF_CHILDREN;
    item.cChildren = node->hasChildren_ ? 1 : 0;
  }
  item.pszText = const_cast<Char*>(node->text_.c_str());
  // The way back from the window to the node: GetNode, CNNotify and CustomDraw read the pointer
  // from here.
  item.lParam = reinterpret_cast<LPARAM>(node);
  item.iImage = node->imageIndex_;
  item.iSelectedImage = node->selectedIndex_;
  item.state = INDEXTOSTATEIMAGEMASK(node->stateIndex_ < 0 ? 0 : node->stateIndex_) |
               INDEXTOOVERLAYMASK(node->overlayIndex_ < 0 ? 0 : node->overlayIndex_ + 1);
  item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
  // Filling the window is not a user action, so what it announces meanwhile raises no events.
  Quiet quiet(owner_->quietCount_);
  node->itemId_ = reinterpret_cast<HTREEITEM>(SendMessageW(wnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&is)));
  if (!node->itemId_) throw EOutOfResources(L"Failed to create a tree view item");
  // Only now, as the children need this item's handle as their parent.
  for (TTreeNode* child : node->children_) InsertItem(child);
  // Expanding comes after the children, since an item without any cannot be opened.
  if (node->expanded_ && !node->children_.empty())
    SendMessageW(wnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node->itemId_));
}

// False when a deletion handler freed the tree (and with it these nodes):
// nothing of them is touched then. A handler that deletes an ancestor frees
// this node (with the children not reached yet) in that deletion: this one
// ends there.
bool TTreeNodes::FreeNode(TTreeNode* node, bool notify) {
  TObjectWatch self(this);
  TObjectWatch alive(node);
  // Children go before their parent, so OnDeletion comes for the lowest nodes first. The loop uses
  // a copy, as each call removes an entry from the real list.
  for (TTreeNode* child : std::vector<TTreeNode*>(node->children_)) {
    if (!alive) return true;
    if (std::find(node->children_.begin(), node->children_.end(), child) == node->children_.end()) continue;
    if (!FreeNode(child, notify)) return false;
  }
  if (!alive) return true;
  if (notify && owner_) {
    // Raised while the node is still whole and linked, so a handler can read its text, data and
    // parent.
    owner_->Delete(node);
    if (!self) return false;
    if (!alive) return true;
  }
  // Looked up again instead of remembered, because a handler may have changed the list.
  auto& siblings = SiblingsOf(node->parent_);
  siblings.erase(std::find(siblings.begin(), siblings.end(), node));
  --count_;
  if (owner_) {
    // The remembered selection and top node must not outlive the node, as CreateWnd follows both
    // pointers.
    if (owner_->saveSelected_ == node) owner_->saveSelected_ = nullptr;
    if (owner_->saveTopItem_ == node) owner_->saveTopItem_ = nullptr;
  }
  delete node;
  return true;
}

void TTreeNodes::Delete(TTreeNode* Node) {
  // A node marked as deleting is already on its way out further up the call stack. A handler that
  // deletes it again, or a child of it, ends here.
  if (!Node || Node->owner_ != this || Node->deleting_) return;
  // The whole subtree is marked before the window is touched. Deleting items can make the window
  // send notifications, and CNNotify hides marked nodes from the handlers by passing null.
  for (TTreeNode* n = Node; n && (n == Node || n->HasAsParent(Node)); n = n->GetNext()) n->deleting_ = true;
  if (owner_ && owner_->HandleAllocated() && Node->itemId_)
    SendMessageW(owner_->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Node->itemId_));
  FreeNode(Node, true);
}

void TTreeNodes::Clear() {
  if (roots_.empty()) return;
  for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) n->deleting_ = true;
  if (owner_ && owner_->HandleAllocated()) {
    // Removing the items one after another would move the selection along with an event each time.
    Quiet quiet(owner_->quietCount_);
    SendMessageW(owner_->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  }
  // The roots are copied, since FreeNode shortens the real list. On false the tree is gone, and
  // this object with it, so the loop leaves at once.
  for (TTreeNode* node : std::vector<TTreeNode*>(roots_))
    if (!FreeNode(node, true)) return;
}

// Counts from the first node in GetNext order, so index 0 is the first root. Each call walks from
// the start; to visit all nodes, GetNext is far cheaper than a loop over this.
TTreeNode* TTreeNodes::Item(int Index) const {
  if (Index < 0 || Index >= count_) throw EListError(Format(kListIndexError, {Index}));
  TTreeNode* node = GetFirstNode();
  for (int i = 0; i < Index && node; ++i) node = node->GetNext();
  return node;
}

// Turns a native handle into the node stored with the item. Null for a null handle, without a
// window, or if the window does not know the item.
TTreeNode* TTreeNodes::GetNode(HTREEITEM ItemId) const {
  if (!ItemId || !owner_ || !owner_->HandleAllocated()) return nullptr;
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_PARAM;
  item.hItem = ItemId;
  if (!SendMessageW(owner_->WindowHandle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TTreeNode*>(item.lParam);
}

void TTreeNodes::BeginUpdate() {
  // Brackets nest, and only the outermost one switches the drawing off.
  if (updateCount_++ == 0 && owner_ && owner_->HandleAllocated())
    SendMessageW(owner_->WindowHandle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
  // An EndUpdate without its BeginUpdate is ignored, so the count does not go negative.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && owner_ && owner_->HandleAllocated()) {
    SendMessageW(owner_->WindowHandle(), WM_SETREDRAW, TRUE, 0);
    // What changed meanwhile was not painted, so the whole window is drawn again.
    owner_->Invalidate();
  }
}

// ===========================================================================
// TCustomTreeView
// ===========================================================================

BEGIN_CLASS(TCustomTreeView, TWinControl, nullptr)
  // These controls have a colour of their own: a descendant that publishes
  // ParentColor stores only a True.
  DefaultValue(b.DeclareProp(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor), false);
  b.Message<&TCustomTreeView::CNNotify>(CN_NOTIFY);
  b.Message<&TCustomTreeView::CMColorChanged>(CM_COLORCHANGED);
  b.Message<&TCustomTreeView::CMFontChanged>(CM_FONTCHANGED);
  b.Message<&TCustomTreeView::CMCtl3DChanged>(CM_CTL3DCHANGED);
  b.Message<&TCustomTreeView::WMLButtonDown>(WM_LBUTTONDOWN);
END_CLASS

BEGIN_CLASS(TTreeView, TCustomTreeView, (ConstructWith<TTreeView, TComponent>))
  using T = TTreeView;
  PublishControl(b, {L"Align", L"Anchors"});
  DefaultValue(b.Prop(L"AutoExpand", &T::AutoExpand, &T::SetAutoExpand), false);
  PublishControl(b, {L"BiDiMode"});
  DefaultValue(b.Prop(L"BorderStyle", &T::BorderStyle, &T::SetBorderStyle), bsSingle);
  PublishControl(b, {L"Color", L"Constraints", L"Ctl3D", L"DoubleBuffered", L"DragCursor", L"DragKind",
                     L"DragMode", L"Enabled", L"Font"});
  DefaultValue(b.Prop(L"HideSelection", &T::HideSelection, &T::SetHideSelection), true);
  DefaultValue(b.Prop(L"HotTrack", &T::HotTrack, &T::SetHotTrack), false);
  b.Prop(L"Images", &T::Images, &T::SetImages);
  DefaultValue(b.Prop(L"Indent", &T::Indent, &T::SetIndent), 19);
  PublishControl(b, {L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint",
                     L"PopupMenu"});
  DefaultValue(b.Prop(L"ReadOnly", &T::ReadOnly, &T::SetReadOnly), false);
  DefaultValue(b.Prop(L"RowSelect", &T::RowSelect, &T::SetRowSelect), false);
  DefaultValue(b.Prop(L"ShowButtons", &T::ShowButtons, &T::SetShowButtons), true);
  PublishControl(b, {L"ShowHint"});
  DefaultValue(b.Prop(L"ShowLines", &T::ShowLines, &T::SetShowLines), true);
  DefaultValue(b.Prop(L"ShowRoot", &T::ShowRoot, &T::SetShowRoot), true);
  b.Prop(L"StateImages", &T::StateImages, &T::SetStateImages);
  PublishControl(b, {L"TabOrder", L"TabStop"});
  DefaultValue(b.Prop(L"ToolTips", &T::ToolTips, &T::SetToolTips), true);
  PublishControl(b, {L"Visible"});
  b.Field(L"OnChange", &T::OnChange);
  b.Field(L"OnChanging", &T::OnChanging);
  PublishControl(b, {L"OnClick"});
  b.Field(L"OnCollapsed", &T::OnCollapsed);
  b.Field(L"OnCollapsing", &T::OnCollapsing);
  PublishControl(b, {L"OnContextPopup"});
  b.Field(L"OnCustomDrawItem", &T::OnCustomDrawItem);
  PublishControl(b, {L"OnDblClick"});
  b.Field(L"OnDeletion", &T::OnDeletion);
  PublishControl(b, {L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
  b.Field(L"OnExpanded", &T::OnExpanded);
  b.Field(L"OnExpanding", &T::OnExpanding);
  PublishControl(b, {L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseEnter", L"OnMouseLeave",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = TControlStyle{csClickEvents, csDoubleClicks, csDisplayDragImage, csReflector};
  SetBounds(left_, top_, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  // Keeps the parent's colour from replacing the window colour set just before.
  SetParentColor(false);
  items_ = Make<TTreeNodes>(this);
  auto* canvas = Make<TControlCanvas>();
  canvas->SetControl(this);
  canvas_ = canvas;
  imageChangeLink_ = Make<TChangeLink>();
  imageChangeLink_->OnChange = TNotifyEvent::Bind<&TCustomTreeView::ImageListChange>(this);
  // A link for each role. With one shared link, taking a list out of one role would also end its
  // change notices for the other.
  stateChangeLink_ = Make<TChangeLink>();
  stateChangeLink_->OnChange = TNotifyEvent::Bind<&TCustomTreeView::ImageListChange>(this);
}

void TCustomTreeView::BeforeDestruction() {
  ++quietCount_;   // the window's last notifications are not events
  TWinControl::BeforeDestruction();
}

TCustomTreeView::~TCustomTreeView() {
  // Deletion events reach the owner only while it is not going away itself.
  const bool notify = !Owner() || !Owner()->ComponentState().Contains(csDestroying);
  // A deletion handler that deletes another node finds it going already.
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->deleting_ = true;
  // FreeNode is called directly, because Delete ignores nodes that are already marked.
  for (TTreeNode* node : std::vector<TTreeNode*>(items_->roots_)) items_->FreeNode(node, notify);
  // Cut before the list is deleted, so that its destructor finds no tree to report to.
  items_->owner_ = nullptr;
  delete items_;
  TObject::Free(canvas_);
  TObject::Free(imageChangeLink_);
  TObject::Free(stateChangeLink_);
}

// Translates the properties into styles. ReadOnly, HideSelection and ToolTips are stored the other
// way round from their native bits, so those are set when the property is off.
void TCustomTreeView::CreateParams(TCreateParams& Params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TREEVIEWW);
  if (showLines_) Params.Style |= TVS_HASLINES;
  if (showRoot_) Params.Style |= TVS_LINESATROOT;
  if (showButtons_) Params.Style |= TVS_HASBUTTONS;
  if (!readOnly_) Params.Style |= TVS_EDITLABELS;
  if (!hideSelection_) Params.Style |= TVS_SHOWSELALWAYS;
  // The native control does not combine full-row selection with lines, so RowSelect has its effect
  // with ShowLines off.
  if (rowSelect_) Params.Style |= TVS_FULLROWSELECT;
  if (hotTrack_) Params.Style |= TVS_TRACKSELECT;
  if (!toolTips_) Params.Style |= TVS_NOTOOLTIPS;
  if (autoExpand_) Params.Style |= TVS_SINGLEEXPAND;
  if (borderStyle_ == bsSingle) {
    // One border in two looks: a sunken edge or a plain line. For this reason CMCtl3DChanged needs
    // a new window.
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Rebuilds the window from the nodes without raising events. The images and the indent are in
// place before the items, and the selection waits until the items have handles.
void TCustomTreeView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND wnd = WindowHandle();
  Quiet quiet(quietCount_);
  ApplyColors();
  SendMessageW(wnd, TVM_SETINDENT, static_cast<WPARAM>(indent_), 0);
  ImageListChange(nullptr);
  for (TTreeNode* root : items_->roots_) items_->InsertItem(root);
  if (saveSelected_ && saveSelected_->itemId_)
    SendMessageW(wnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(saveSelected_->itemId_));
  // Comes after the selection, because selecting an item may scroll the window.
  if (saveTopItem_ && saveTopItem_->itemId_)
    SendMessageW(wnd, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(saveTopItem_->itemId_));
  // From here on the window holds both, and a saved pointer would only be a stale second copy.
  saveSelected_ = nullptr;
  saveTopItem_ = nullptr;
}

void TCustomTreeView::DestroyWnd() {
  if (HandleAllocated()) {
    // Saves what only the window knows: open nodes, selection, scroll position and indent. All of
    // it has to be asked before the window goes, and CreateWnd puts it back.
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->expanded_ = n->Expanded();
    saveSelected_ = Selected();
    saveTopItem_ = TopItem();
    indent_ = Indent();
  }
  {
    // The closing window may still send notifications, which are no user actions.
    Quiet quiet(quietCount_);
    TWinControl::DestroyWnd();
  }
  // The handles belonged to the old window. A null handle makes the nodes answer from their fields
  // again.
  for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNext()) n->itemId_ = nullptr;
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation operation) {
  TWinControl::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == images_) SetImages(nullptr);
  // Tested independently of the images, since one list may serve in both roles and then has to
  // leave both.
  if (AComponent == stateImages_) SetStateImages(nullptr);
}

// Copies the content. The list passed in stays with the caller.
void TCustomTreeView::SetItems(TTreeNodes* value) { items_->Assign(value); }

TTreeNode* TCustomTreeView::Selected() const {
  if (!HandleAllocated()) return saveSelected_;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
  return items_->GetNode(item);
}

void TCustomTreeView::SetSelected(TTreeNode* value) {
  if (value) {
    value->SetSelected(true);
  } else if (!HandleAllocated()) {
    saveSelected_ = nullptr;
  } else {
    SendMessageW(WindowHandle(), TVM_SELECTITEM, TVGN_CARET, 0);
  }
}

// The node at the upper edge of the window. Before there is a window it is the one asked for, or
// else the first node.
TTreeNode* TCustomTreeView::TopItem() const {
  if (!HandleAllocated()) return saveTopItem_ ? saveTopItem_ : items_->GetFirstNode();
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0));
  return items_->GetNode(item);
}

// Without a window the wish is kept for CreateWnd. With one, a null value or a node without an
// item changes nothing.
void TCustomTreeView::SetTopItem(TTreeNode* value) {
  if (!HandleAllocated()) {
    saveTopItem_ = value;
    return;
  }
  if (value && value->itemId_)
    SendMessageW(WindowHandle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(value->itemId_));
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
  if (!HandleAllocated()) return nullptr;
  TVHITTESTINFO info{};
  info.pt = {X, Y};
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  // The space beside a node, its indent and its button count as the node. A point below the last
  // node gives null.
  if (!item || !(info.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)))
    return nullptr;
  return items_->GetNode(item);
}

void TCustomTreeView::FullExpand() {
  // The handlers may delete roots not reached yet, or free the tree with all
  // its nodes.
  TObjectWatch alive(this);
  // Suppresses drawing for the whole run. EndUpdate is called only while the tree lives, as the
  // list goes with it.
  items_->BeginUpdate();
  try {
    for (TTreeNode* root : std::vector<TTreeNode*>(items_->roots_)) {
      if (!alive) return;
      const auto& roots = items_->roots_;
      if (std::find(roots.begin(), roots.end(), root) == roots.end()) continue;
      root->Expand(true);
    }
  } catch (...) {
    if (alive) items_->EndUpdate();
    throw;
  }
  if (alive) items_->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  // The handlers may delete roots not reached yet, or free the tree with all
  // its nodes.
  TObjectWatch alive(this);
  // The same bracket as in FullExpand. Each root closes first and its descendants after it.
  items_->BeginUpdate();
  try {
    for (TTreeNode* root : std::vector<TTreeNode*>(items_->roots_)) {
      if (!alive) return;
      const auto& roots = items_->roots_;
      if (std::find(roots.begin(), roots.end(), root) == roots.end()) continue;
      root->Collapse(true);
    }
  } catch (...) {
    if (alive) items_->EndUpdate();
    throw;
  }
  if (alive) items_->EndUpdate();
}

// Serves both links and sends both lists, whichever of them changed. Null takes a list out of the
// window.
void TCustomTreeView::ImageListChange(TObject*) {
  if (!HandleAllocated()) return;
  SendMessageW(WindowHandle(), TVM_SETIMAGELIST, TVSIL_NORMAL,
               reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
  SendMessageW(WindowHandle(), TVM_SETIMAGELIST, TVSIL_STATE,
               reinterpret_cast<LPARAM>(stateImages_ ? stateImages_->Handle() : nullptr));
}

void TCustomTreeView::SetImages(TCustomImageList* value) {
  if (!ReplaceImageList(this, images_, value, imageChangeLink_)) return;
  ImageListChange(nullptr);
}

void TCustomTreeView::SetStateImages(TCustomImageList* value) {
  if (!ReplaceImageList(this, stateImages_, value, stateChangeLink_)) return;
  ImageListChange(nullptr);
}

// The native tree keeps colours of its own, so they are sent at creation and after each change.
// The text colour is part of the font object here, but the font a window receives carries no
// colour.
void TCustomTreeView::ApplyColors() {
  if (!HandleAllocated()) return;
  SendMessageW(WindowHandle(), TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToGDI(color_)));
  SendMessageW(WindowHandle(), TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToGDI(font_->Color())));
}

// For properties that CreateParams turns into styles. Making the window anew keeps the user's
// view, as DestroyWnd saves selection, expansion and scroll position and CreateWnd restores them.
#define TREE_STYLE_SETTER(Name, field)          \
  void TCustomTreeView::Set##Name(bool value) { \
    if (field == value) return;                 \
    field = value;                              \
    RecreateIfAllocated(this);                  \
  }
TREE_STYLE_SETTER(AutoExpand, autoExpand_)
TREE_STYLE_SETTER(HideSelection, hideSelection_)
TREE_STYLE_SETTER(HotTrack, hotTrack_)
TREE_STYLE_SETTER(ReadOnly, readOnly_)
TREE_STYLE_SETTER(RowSelect, rowSelect_)
TREE_STYLE_SETTER(ShowButtons, showButtons_)
TREE_STYLE_SETTER(ShowLines, showLines_)
TREE_STYLE_SETTER(ShowRoot, showRoot_)
TREE_STYLE_SETTER(ToolTips, toolTips_)
#undef TREE_STYLE_SETTER

void TCustomTreeView::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateIfAllocated(this);
}

// The window is asked where there is one, since it may enforce a minimum larger than the value
// set.
int TCustomTreeView::Indent() {
  if (HandleAllocated()) return static_cast<int>(SendMessageW(WindowHandle(), TVM_GETINDENT, 0, 0));
  return indent_;
}

void TCustomTreeView::SetIndent(int value) {
  indent_ = value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), TVM_SETINDENT, static_cast<WPARAM>(value), 0);
}

// Node can be null, for instance when the selection is cleared or moves to a node that is being
// deleted. Handlers have to expect that.
bool TCustomTreeView::CanChange(TTreeNode* Node) {
  return Allowed(OnChanging, this, Node);
}

void TCustomTreeView::Change(TTreeNode* Node) {
  if (OnChange) OnChange(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  return Allowed(OnExpanding, this, Node);
}

// Only reports. The opening was done before, by TTreeNode::Expand or by the user in the window.
void TCustomTreeView::Expand(TTreeNode* Node) {
  if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  return Allowed(OnCollapsing, this, Node);
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
  if (OnDeletion) OnDeletion(this, Node);
}

// Lets OnCustomDrawItem colour or replace the drawing of each node. The window asks in stages: at
// the start of painting the answer requests a call for each item, and the handler runs in that
// call before the item is drawn.
LRESULT TCustomTreeView::CustomDraw(NMTVCUSTOMDRAW& Draw) {
  if (!OnCustomDrawItem) return CDRF_DODEFAULT;
  NMCUSTOMDRAW& cd = Draw.nmcd;
  if (cd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (cd.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  auto* node = reinterpret_cast<TTreeNode*>(cd.lItemlParam);
  // A node being deleted may still be painted by the window, but no longer reaches the handler.
  if (!node || node->deleting_) return CDRF_DODEFAULT;
  static const struct {
    UINT Flag;
    TCustomDrawStateItem Item;
  } states[] = {{CDIS_SELECTED, cdsSelected}, {CDIS_GRAYED, cdsGrayed},   {CDIS_DISABLED, cdsDisabled},
                {CDIS_CHECKED, cdsChecked},   {CDIS_FOCUS, cdsFocused},   {CDIS_DEFAULT, cdsDefault},
                {CDIS_HOT, cdsHot},           {CDIS_MARKED, cdsMarked},   {CDIS_INDETERMINATE, cdsIndeterminate}};
  TCustomDrawState state;
  for (const auto& s : states)
    if (cd.uItemState & s.Flag) state += s.Item;
  auto* canvas = static_cast<TControlCanvas*>(canvas_);
  // The canvas lets go of its own device context and borrows the window's for this one item. It
  // has to be given back on each way out on which the tree still exists.
  canvas->FreeHandle();
  canvas->SetHandle(cd.hdc);
  LRESULT result = CDRF_DODEFAULT;
  // The handler may free the tree, and its canvas with it: the window draws nothing more then.
  TObjectWatch self(this);
  try {
    // The canvas starts with the colours the window meant to use.
    canvas->SetFont(font_);
    // The mask keeps the 24 colour bits and drops whatever else the value carries.
    canvas->Font()->SetColor(static_cast<TColor>(Draw.clrText & 0xFFFFFF));
    canvas->Brush()->SetColor(static_cast<TColor>(Draw.clrTextBk & 0xFFFFFF));
    bool defaultDraw = true;
    OnCustomDrawItem(this, node, state, defaultDraw);
    if (!self) return CDRF_SKIPDEFAULT;
    // A handler that turns default drawing off has painted the node itself, so the window skips
    // it.
    if (!defaultDraw) {
      result = CDRF_SKIPDEFAULT;
    } else {
      // Returns the colours as the handler left them. The window reads them from the structure for
      // its own drawing.
      Draw.clrText = ColorToGDI(canvas->Font()->Color());
      Draw.clrTextBk = ColorToGDI(canvas->Brush()->Color());
      SelectObject(cd.hdc, canvas->Font()->Handle());
      result = CDRF_NEWFONT;
    }
  } catch (...) {
    if (self) canvas->SetHandle(nullptr);
    throw;
  }
  // The font stays selected for the window's drawing: give the DC back
  // without putting the old objects in.
  canvas->SetHandle(nullptr);
  // CDRF_NEWFONT tells the window that the context holds the font to use, so it is selected once
  // more after the canvas has let go.
  if (result == CDRF_NEWFONT) SelectObject(cd.hdc, canvas->Font()->Handle());
  return result;
}

// Turns the window's notifications into events. While a Quiet bracket is open, or during
// destruction, they are answered with 0 and raise nothing.
void TCustomTreeView::CNNotify(TWMNotify& Message) {
  NMHDR* header = Message.NMHdr;
  if (quietCount_ > 0 || ComponentState().Contains(csDestroying)) {
    Message.Result = 0;
    return;
  }
  auto* tv = reinterpret_cast<NMTREEVIEWW*>(header);
  auto nodeOf = [](const TVITEMW& item) -> TTreeNode* {
    auto* node = reinterpret_cast<TTreeNode*>(item.lParam);
    // A node marked as deleting is passed on as null, so that handlers do not get hold of it.
    return node && !node->deleting_ ? node : nullptr;
  };
  switch (header->code) {
    case TVN_SELCHANGINGW:
      // TRUE refuses the selection, so the answer is turned round. The same holds for expanding
      // below.
      Message.Result = CanChange(nodeOf(tv->itemNew)) ? FALSE : TRUE;
      break;
    case TVN_SELCHANGEDW:
      Change(nodeOf(tv->itemNew));
      break;
    case TVN_ITEMEXPANDINGW: {
      TTreeNode* node = nodeOf(tv->itemNew);
      bool allow = true;
      if (node) {
        if (tv->action & TVE_EXPAND)
          allow = CanExpand(node);
        else if (tv->action & TVE_COLLAPSE)
          allow = CanCollapse(node);
      }
      Message.Result = allow ? FALSE : TRUE;
      break;
    }
    case TVN_ITEMEXPANDEDW:
      if (TTreeNode* node = nodeOf(tv->itemNew)) {
        if (tv->action & TVE_EXPAND) {
          // The field follows the window before the event runs, so both agree if the handler
          // looks.
          node->expanded_ = true;
          Expand(node);
        } else if (tv->action & TVE_COLLAPSE) {
          node->expanded_ = false;
          Collapse(node);
        }
      }
      break;
    case TVN_BEGINLABELEDITW:
      // TRUE stops the editing before it starts.
      Message.Result = readOnly_ ? TRUE : FALSE;
      break;
    case TVN_ENDLABELEDITW: {
      auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
      // The text is null if the user gave up the editing, and the node then keeps its old one. The
      // field is written directly, without UpdateItem, because returning TRUE makes the window
      // take the new label itself.
      if (TTreeNode* node = nodeOf(info->item); node && info->item.pszText) node->text_ = info->item.pszText;
      Message.Result = TRUE;
      break;
    }
    case NM_CUSTOMDRAW:
      Message.Result = CustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(header));
      break;
  }
}

void TCustomTreeView::WMLButtonDown(TWMMouse& Message) {
  // The press selects a node: OnChanging, OnChange or OnMouseDown may free the tree.
  TObjectWatch guard(this);
  DispatchInherited(TCustomTreeView::StaticClass(), &Message);
  if (!guard.Alive()) return;
  // The window tracks the mouse itself until the button is released and
  // swallows the release: give the control its button-up (OnClick, OnMouseUp).
  if (controlState_.Contains(csLButtonDown) && HandleAllocated()) {
    POINT p;
    // The pointer may have moved since the press, so the release is reported where it is now, in
    // client coordinates.
    GetCursorPos(&p);
    ::ScreenToClient(WindowHandle(), &p);
    Perform(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
}

void TCustomTreeView::CMColorChanged(TMessage& Message) {
  DispatchInherited(TCustomTreeView::StaticClass(), &Message);
  // After the inherited handling, so that the colour sent is the new one.
  ApplyColors();
}

void TCustomTreeView::CMFontChanged(TMessage& Message) {
  DispatchInherited(TCustomTreeView::StaticClass(), &Message);
  // The font brings the text colour along, which the window does not take from the font itself.
  ApplyColors();
}

// Ctl3D only chooses between the two border looks, so a tree without a border or without a window
// goes straight on to the inherited handling.
void TCustomTreeView::CMCtl3DChanged(TMessage& Message) {
  // The new window's OnResize may free the tree view: the change ends there.
  if (borderStyle_ == bsSingle && HandleAllocated() && !RecreateWndSurvived()) return;
  DispatchInherited(TCustomTreeView::StaticClass(), &Message);
}

// ===========================================================================
// TToolButton
// ===========================================================================

BEGIN_CLASS(TToolButton, TGraphicControl, (ConstructWith<TToolButton, TComponent>))
  using B = TToolButton;
  b.Message<&B::CMHitTest>(CM_HITTEST);
  b.Message<&B::CMTextChanged>(CM_TEXTCHANGED);
  b.Message<&B::CMVisibleChanged>(CM_VISIBLECHANGED);
  b.Message<&B::CMEnabledChanged>(CM_ENABLEDCHANGED);
  PublishControl(b, {L"Action"});
  DefaultValue(b.Prop(L"AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp), false);
  PublishControl(b, {L"Caption"});
  DefaultValue(b.Prop(L"Down", &B::Down, &B::SetDown), false);
  PublishControl(b, {L"DragCursor", L"DragKind", L"DragMode"});
  b.Prop(L"DropdownMenu", &B::DropdownMenu, &B::SetDropdownMenu);
  PublishControl(b, {L"Enabled"});
  DefaultValue(b.Prop(L"Grouped", &B::Grouped, &B::SetGrouped), false);
  DefaultValue(b.Prop(L"ImageIndex", &B::ImageIndex, &B::SetImageIndex), -1);
  DefaultValue(b.Prop(L"Indeterminate", &B::Indeterminate, &B::SetIndeterminate), false);
  DefaultValue(b.Prop(L"Marked", &B::Marked, &B::SetMarked), false);
  b.Prop(L"MenuItem", &B::MenuItem, &B::SetMenuItem);
  PublishControl(b, {L"ParentShowHint", L"PopupMenu", L"ShowHint"});
  DefaultValue(b.Prop(L"Style", &B::Style, &B::SetStyle), tbsButton);
  PublishControl(b, {L"Visible"});
  DefaultValue(b.Prop(L"Wrap", &B::Wrap, &B::SetWrap), false);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnMouseDown",
                     L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
END_CLASS

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  controlStyle_ = TControlStyle{csSetCaption, csClickEvents};
  // 23 is also the width by which SetStyle recognises a button that was given none of its own.
  SetBounds(left_, top_, 23, 22);
}

void TToolButton::BeforeDestruction() {
  // Before destruction begins, so the toolbar places the remaining buttons while this object is
  // still whole.
  if (toolBar_) toolBar_->RemoveButton(this);
  TGraphicControl::BeforeDestruction();
}

// The order is the same as for tab sheets: out of the old toolbar, over to the new parent, into
// the new toolbar.
void TToolButton::SetParent(TWinControl* AParent) {
  TToolBar* old = toolBar_;
  auto* next = dynamic_cast<TToolBar*>(AParent);
  // The buttons left are placed anew, and their OnResize may free this one,
  // or the new parent: the button then only leaves the old one.
  TObjectWatch target(AParent);
  if (old && old != next && !CallUserCode({this}, [&] { old->RemoveButton(this); })) return;
  if (AParent && !target) AParent = next = nullptr;
  TGraphicControl::SetParent(AParent);
  // Inserted only if the button really ended up on this parent and was not there before.
  if (next && next != old && Parent() == next) next->InsertButton(this);
}

void TToolButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // On a toolbar the native control decides where buttons lie. While placing_ is set the toolbar
  // itself is handing out those places, and they are accepted as they come. Any other request is
  // dropped, except for a new separator width.
  if (toolBar_ && !toolBar_->placing_) {
    // Only a separator's width is the button's; the toolbar decides the rest.
    // Its OnResize may free it or the toolbar.
    if ((style_ == tbsSeparator || style_ == tbsDivider) && AWidth != width_ &&
        CallUserCode({this, toolBar_}, [&] { TGraphicControl::SetBounds(left_, top_, AWidth, height_); }))
      Changed(true);
    return;
  }
  TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TToolButton::Click() {
  // With a menu item attached, the click becomes that item's click, and the button's own handling
  // is not run.
  if (menuItem_) {
    menuItem_->Click();
    return;
  }
  TGraphicControl::Click();
}

void TToolButton::Notification(TComponent* AComponent, TOperation operation) {
  TGraphicControl::Notification(AComponent, operation);
  if (operation != opRemove) return;
  if (AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
  if (AComponent == menuItem_) menuItem_ = nullptr;
}

// Also the index of the native button, as both lists are kept in the same order. It is -1 without
// a toolbar.
int TToolButton::Index() const {
  if (!toolBar_) return -1;
  const auto& buttons = toolBar_->buttons_;
  auto it = std::find(buttons.begin(), buttons.end(), this);
  return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

// Pass true for layout if the change can move or resize buttons, so that their bounds are read
// again.
void TToolButton::Changed(bool layout) {
  if (toolBar_) toolBar_->UpdateButton(this, layout);
}

void TToolButton::SetStyle(TToolButtonStyle value) {
  if (style_ == value) return;
  // Only the change from button to separator narrows it, not one between the two separator styles.
  // A button still 23 wide becomes 8 wide, while one set to 40 stays at 40.
  const bool wasSeparator = style_ == tbsSeparator || style_ == tbsDivider;
  const bool separator = value == tbsSeparator || value == tbsDivider;
  style_ = value;
  // A separator is narrow unless given a width of its own.
  if (separator && !wasSeparator && (width_ == 23 || (toolBar_ && width_ == toolBar_->buttonWidth_))) {
    // Its OnResize may free it or the toolbar.
    TToolBar* bar = toolBar_;
    TObjectWatch self(this), barAlive(bar);
    if (bar) bar->placing_ = true;
    TGraphicControl::SetBounds(left_, top_, 8, height_);
    if (barAlive) bar->placing_ = false;
    if (!self || (bar && !barAlive)) return;
  }
  // Separators and buttons are described to the window differently, so the whole row is inserted
  // anew.
  if (toolBar_) toolBar_->RebuildButtons();
}

void TToolButton::SetImageIndex(int value) {
  if (imageIndex_ == value) return;
  imageIndex_ = value;
  Changed(false);
}

// For check buttons the window knows best, as clicking one of a group releases another. The other
// styles answer from the field.
bool TToolButton::Down() const {
  if (toolBar_ && toolBar_->HandleAllocated() && style_ == tbsCheck)
    return SendMessageW(toolBar_->WindowHandle(), TB_ISBUTTONCHECKED, static_cast<WPARAM>(commandId_), 0) != 0;
  return down_;
}

void TToolButton::SetDown(bool value) {
  if (Down() == value) return;
  down_ = value;
  if (toolBar_ && toolBar_->HandleAllocated()) {
    // The native control keeps being checked and being pressed as two separate states. Only check
    // buttons use the first.
    if (style_ == tbsCheck)
      SendMessageW(toolBar_->WindowHandle(), TB_CHECKBUTTON, static_cast<WPARAM>(commandId_), MAKELONG(value, 0));
    else
      SendMessageW(toolBar_->WindowHandle(), TB_PRESSBUTTON, static_cast<WPARAM>(commandId_), MAKELONG(value, 0));
    // Checking one button of a group releases another inside the window, so the fields of all
    // buttons are read back.
    toolBar_->SyncDownStates();
    return;
  }
  // Without a window the group's exclusivity is ours to keep.
  if (value && grouped_ && style_ == tbsCheck && toolBar_) {
    // A group is an unbroken run of grouped check buttons. With G1, G2, a separator and G3,
    // pressing G2 releases G1, and the separator ends the search before G3.
    const int i = Index();
    auto& buttons = toolBar_->buttons_;
    for (int j = i - 1; j >= 0 && buttons[j]->grouped_ && buttons[j]->style_ == tbsCheck; --j) buttons[j]->down_ = false;
    for (size_t j = i + 1; j < buttons.size() && buttons[j]->grouped_ && buttons[j]->style_ == tbsCheck; ++j)
      buttons[j]->down_ = false;
  }
}

void TToolButton::SetGrouped(bool value) {
  if (grouped_ == value) return;
  grouped_ = value;
  // Membership of a group is part of the style a native button is inserted with.
  if (toolBar_) toolBar_->RebuildButtons();
}

void TToolButton::SetIndeterminate(bool value) {
  if (indeterminate_ == value) return;
  indeterminate_ = value;
  Changed(false);
}

void TToolButton::SetMarked(bool value) {
  if (marked_ == value) return;
  marked_ = value;
  Changed(false);
}

void TToolButton::SetWrap(bool value) {
  if (wrap_ == value) return;
  wrap_ = value;
  Changed(true);
}

void TToolButton::SetDropdownMenu(TPopupMenu* value) {
  if (dropdownMenu_ == value) return;
  // The old menu's notice stays: the same menu may still be this button's
  // context menu, which hears of its freeing through that one link.
  dropdownMenu_ = value;
  if (value) value->FreeNotification(this);
}

// Takes over the look of the menu item once, when it is attached. Detaching with null leaves the
// copied values in place.
void TToolButton::SetMenuItem(TMenuItem* value) {
  if (menuItem_ == value) return;
  if (menuItem_) menuItem_->RemoveFreeNotification(this);
  menuItem_ = value;
  if (!value) return;
  value->FreeNotification(this);
  SetCaption(value->Caption());
  SetImageIndex(value->ImageIndex());
  SetEnabled(value->Enabled());
  SetVisible(value->Visible());
  SetHint(value->Hint());
  // After the style test, as only a check button can show the item's check mark.
  if (style_ == tbsCheck) SetDown(value->Checked());
}

void TToolButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  TGraphicControl::ActionChange(Sender, CheckDefaults);
  if (auto* action = dynamic_cast<TCustomAction*>(Sender)) {
    // With CheckDefaults only values still at their default are overwritten, so an image index or
    // a down state set on the button itself is kept.
    if (!CheckDefaults || imageIndex_ == -1) SetImageIndex(action->ImageIndex());
    if (!CheckDefaults || !down_) SetDown(action->Checked());
  }
}

void TToolButton::CMHitTest(TCMHitTest& Message) {
  // The toolbar's window takes the mouse over its buttons (it draws and
  // presses them); only the designer picks the buttons themselves.
  Message.Result = ComponentState().Contains(csDesigning) ? HTCLIENT : 0;
}

// A new caption may change the button's width and move those after it.
void TToolButton::CMTextChanged(TMessage&) { Changed(true); }

void TToolButton::CMVisibleChanged(TMessage& Message) {
  // Handled by the base first, so that NativeButton then sees the new visibility.
  DispatchInherited(TToolButton::StaticClass(), &Message);
  Changed(true);
}

void TToolButton::CMEnabledChanged(TMessage& Message) {
  DispatchInherited(TToolButton::StaticClass(), &Message);
  Changed(false);
}

// ===========================================================================
// TToolBar
// ===========================================================================

BEGIN_CLASS(TToolBar, TWinControl, (ConstructWith<TToolBar, TComponent>))
  using T = TToolBar;
  b.Message<&T::CNCommand>(CN_COMMAND);
  b.Message<&T::CNNotify>(CN_NOTIFY);
  b.Message<&T::WMSize>(WM_SIZE);
  b.Message<&T::WMNCCalcSize>(WM_NCCALCSIZE);
  b.Message<&T::WMNCPaint>(WM_NCPAINT);
  b.Message<&T::CMHintShow>(CM_HINTSHOW);
  b.Message<&T::CMFontChanged>(CM_FONTCHANGED);
  DefaultValue(b.Prop(L"Align", &T::Align, &T::SetAlign), alTop);
  PublishControl(b, {L"Anchors", L"AutoSize", L"BorderWidth"});
  DefaultValue(b.Prop(L"ButtonHeight", &T::ButtonHeight, &T::SetButtonHeight), 22);
  DefaultValue(b.Prop(L"ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth), 23);
  PublishControl(b, {L"Caption", L"Color", L"Constraints", L"Ctl3D"});
  b.Prop(L"DisabledImages", &T::DisabledImages, &T::SetDisabledImages);
  PublishControl(b, {L"DragCursor", L"DragKind", L"DragMode"});
  DefaultValue(b.Prop(L"EdgeBorders", &T::EdgeBorders, &T::SetEdgeBorders), TEdgeBorders{ebTop}.ToBits());
  DefaultValue(b.Prop(L"EdgeInner", &T::EdgeInner, &T::SetEdgeInner), esRaised);
  DefaultValue(b.Prop(L"EdgeOuter", &T::EdgeOuter, &T::SetEdgeOuter), esLowered);
  PublishControl(b, {L"Enabled"});
  DefaultValue(b.Prop(L"Flat", &T::Flat, &T::SetFlat), false);
  PublishControl(b, {L"Font"});
  b.Prop(L"HotImages", &T::HotImages, &T::SetHotImages);
  b.Prop(L"Images", &T::Images, &T::SetImages);
  DefaultValue(b.Prop(L"Indent", &T::Indent, &T::SetIndent), 0);
  DefaultValue(b.Prop(L"List", &T::List, &T::SetList), false);
  PublishControl(b, {L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
  DefaultValue(b.Prop(L"ShowCaptions", &T::ShowCaptions, &T::SetShowCaptions), false);
  PublishControl(b, {L"ShowHint", L"TabOrder", L"TabStop"});
  DefaultValue(b.Prop(L"Transparent", &T::Transparent, &T::SetTransparent), false);
  PublishControl(b, {L"Visible"});
  DefaultValue(b.Prop(L"Wrapable", &T::Wrapable, &T::SetWrapable), true);
  PublishControl(b, {L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag",
                     L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize",
                     L"OnStartDrag"});
END_CLASS

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csMenuEvents,
                                csSetCaption};
  SetBounds(left_, top_, 150, 29);
  SetAlign(alTop);
  // Three links for three roles, so that one list can serve in several and be taken out of one
  // alone. All of them lead to the same rebuild.
  for (TChangeLink** link : {&imageChangeLink_, &disabledImageChangeLink_, &hotImageChangeLink_}) {
    *link = Make<TChangeLink>();
    (*link)->OnChange = TNotifyEvent::Bind<&TToolBar::ImageListChange>(this);
  }
}

TToolBar::~TToolBar() {
  // The buttons are freed later with the other children. Without a toolbar they skip RemoveButton
  // in their own destruction.
  for (TToolButton* button : buttons_) button->toolBar_ = nullptr;
  buttons_.clear();
  TObject::Free(imageChangeLink_);
  TObject::Free(disabledImageChangeLink_);
  TObject::Free(hotImageChangeLink_);
}

void TToolBar::CreateParams(TCreateParams& Params) {
  InitCommonControlClasses();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, TOOLBARCLASSNAMEW);
  // Keeps the native toolbar from placing and sizing itself in its parent and from drawing a line
  // above. Place and size come from the component's own alignment.
  Params.Style |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NORESIZE | CCS_NODIVIDER | CCS_TOP;
  if (flat_) Params.Style |= TBSTYLE_FLAT;
  if (list_) Params.Style |= TBSTYLE_LIST;
  if (wrapable_) Params.Style |= TBSTYLE_WRAPABLE;
  if (transparent_) Params.Style |= TBSTYLE_TRANSPARENT;
}

void TToolBar::CreateWnd() {
  TWinControl::CreateWnd();
  HWND wnd = WindowHandle();
  // Tells the window which version of the button structure it will get, and has to come before the
  // first button.
  SendMessageW(wnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Gives drop-down buttons a separate arrow part. The window reports the arrow through
  // TBN_DROPDOWN, which CNNotify answers with the menu.
  SendMessageW(wnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  SendMessageW(wnd, TB_SETINDENT, static_cast<WPARAM>(indent_), 0);
  RebuildButtons();
}

void TToolBar::Loaded() {
  TWinControl::Loaded();
  // RebuildButtons does nothing while csLoading is set, so the row is built once here instead of
  // after each property read.
  RebuildButtons();
}

// The buttons come first and in toolbar order, so that reading them back restores the row. The
// inherited list supplies the remaining children, with the buttons left out so as not to appear
// twice.
void TToolBar::GetChildren(TGetChildProc proc, TComponent* root) {
  for (TToolButton* button : buttons_)
    if (button->Owner() == root) proc(button);
  TWinControl::GetChildren(
      [&](TComponent* child) {
        if (!dynamic_cast<TToolButton*>(child)) proc(child);
      },
      root);
}

void TToolBar::Notification(TComponent* AComponent, TOperation operation) {
  TWinControl::Notification(AComponent, operation);
  if (operation != opRemove) return;
  // Three separate tests, since the same list may serve in more than one role.
  if (AComponent == images_) SetImages(nullptr);
  if (AComponent == disabledImages_) SetDisabledImages(nullptr);
  if (AComponent == hotImages_) SetHotImages(nullptr);
}

TToolButton* TToolBar::Buttons(int Index) const {
  if (Index < 0 || Index >= ButtonCount()) throw EListError(Format(kListIndexError, {Index}));
  return buttons_[Index];
}

// Appends the button and gives it the id by which the window's messages name it. Without a window
// that is all, and CreateWnd inserts the row later.
void TToolBar::InsertButton(TToolButton* Button) {
  Button->toolBar_ = this;
  Button->commandId_ = nextCommandId_++;
  // After 0x7FFF numbering begins at 1 again, which keeps the ids positive and within the 16 bits
  // a command message has for them.
  if (nextCommandId_ > 0x7FFF) nextCommandId_ = 1;
  buttons_.push_back(Button);
  if (!HandleAllocated()) return;
  // Must live until the message has been sent, as the native structure points into it.
  String text;
  TBBUTTON nb = NativeButton(Button, text);
  SendMessageW(WindowHandle(), TB_INSERTBUTTONW, buttons_.size() - 1, reinterpret_cast<LPARAM>(&nb));
  UpdateButtonBounds();
}

// The index is taken before the entry goes, as the native button sits at the same place. Keeping
// both lists in step is what makes index-based messages hit the right button.
void TToolBar::RemoveButton(TToolButton* Button) {
  auto it = std::find(buttons_.begin(), buttons_.end(), Button);
  if (it == buttons_.end()) return;
  const int index = static_cast<int>(it - buttons_.begin());
  buttons_.erase(it);
  Button->toolBar_ = nullptr;
  // During destruction the window goes as a whole, and placing the remaining buttons would run
  // their handlers for nothing.
  if (HandleAllocated() && !ComponentState().Contains(csDestroying)) {
    SendMessageW(WindowHandle(), TB_DELETEBUTTON, static_cast<WPARAM>(index), 0);
    UpdateButtonBounds();
  }
}

// Null if no button has the id, for example because it was removed after its click had been
// posted.
TToolButton* TToolBar::FindButton(int CommandId) const {
  for (TToolButton* button : buttons_)
    if (button->commandId_ == CommandId) return button;
  return nullptr;
}

// Describes a button for the window, for inserting as well as for changing. The caller supplies
// the string that holds the caption, since the result may contain a pointer into it.
TBBUTTON TToolBar::NativeButton(TToolButton* Button, String& text) {
  TBBUTTON nb{};
  nb.idCommand = Button->commandId_;
  nb.iString = -1;
  const bool separator = Button->style_ == tbsSeparator || Button->style_ == tbsDivider;
  if (separator) {
    nb.fsStyle = BTNS_SEP;
    // For a separator the native structure uses the image field as its width in pixels.
    nb.iBitmap = Button->width_;
  } else {
    nb.iBitmap = Button->imageIndex_ >= 0 ? Button->imageIndex_ : I_IMAGENONE;
    switch (Button->style_) {
      case tbsCheck:
        // A grouped check button excludes its neighbours in the window itself.
        nb.fsStyle = BTNS_CHECK | (Button->grouped_ ? BTNS_GROUP : 0);
        break;
      case tbsDropDown:
        nb.fsStyle = BTNS_DROPDOWN;
        break;
      default:
        nb.fsStyle = BTNS_BUTTON;
        break;
    }
    if (showCaptions_) {
      text = Button->Caption();
      nb.iString = reinterpret_cast<INT_PTR>(text.c_str());
    }
  }
  BYTE state = 0;
  if (Button->Enabled()) state |= TBSTATE_ENABLED;
  if (Button->down_) state |= Button->style_ == tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED;
  // In the designer an invisible button stays in view, so that it can still be picked.
  if (!Button->Visible() && !ComponentState().Contains(csDesigning)) state |= TBSTATE_HIDDEN;
  if (Button->wrap_) state |= TBSTATE_WRAP;
  if (Button->indeterminate_) state |= TBSTATE_INDETERMINATE;
  if (Button->marked_) state |= TBSTATE_MARKED;
  nb.fsState = state;
  return nb;
}

// Empties the native row and fills it from buttons_. Nothing happens without a window or while
// loading, as CreateWnd and Loaded come here afterwards.
void TToolBar::RebuildButtons() {
  if (!HandleAllocated() || ComponentState().Contains(csLoading)) return;
  HWND wnd = WindowHandle();
  SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
  while (SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(wnd, TB_DELETEBUTTON, 0, 0);
  // Between removing and inserting, so that the new buttons are measured with the current images.
  ApplyImageLists();
  SendMessageW(wnd, TB_SETMAXTEXTROWS, showCaptions_ ? 1 : 0, 0);
  SendMessageW(wnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  // Inserted at their index in buttons_, which keeps both lists in step.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    String text;
    TBBUTTON nb = NativeButton(buttons_[i], text);
    SendMessageW(wnd, TB_INSERTBUTTONW, i, reinterpret_cast<LPARAM>(&nb));
  }
  SendMessageW(wnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
  SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
  // False means that a button's OnResize freed the toolbar, and Invalidate would reach into it.
  if (UpdateButtonBounds()) Invalidate();
}

void TToolBar::UpdateButton(TToolButton* Button, bool layout) {
  if (!HandleAllocated() || ComponentState().Contains(csLoading)) return;
  // Changed in place: a click handler may change buttons while the window
  // is still inside its own button handling.
  String text;
  TBBUTTON nb = NativeButton(Button, text);
  TBBUTTONINFOW info{};
  info.cbSize = sizeof(info);
  info.dwMask = TBIF_STATE | TBIF_STYLE | TBIF_IMAGE;
  info.fsState = nb.fsState;
  info.fsStyle = nb.fsStyle;
  info.iImage = nb.iBitmap;
  if (nb.fsStyle & BTNS_SEP) {
    // Separators carry their own width, so it is sent along. Other buttons get theirs from the
    // window.
    info.dwMask |= TBIF_SIZE;
    info.cx = static_cast<WORD>(Button->width_);
  }
  if (showCaptions_ && !(nb.fsStyle & BTNS_SEP)) {
    info.dwMask |= TBIF_TEXT;
    info.pszText = const_cast<Char*>(text.c_str());
  }
  SendMessageW(WindowHandle(), TB_SETBUTTONINFOW, static_cast<WPARAM>(Button->commandId_),
               reinterpret_cast<LPARAM>(&info));
  // The bounds are read again only where the change could move buttons. As in RebuildButtons,
  // nothing is touched if the toolbar did not survive.
  if (layout && UpdateButtonBounds()) Invalidate();
}

// Copies the places the window gave its buttons into the button objects and, with AutoSize, fits
// the toolbar's height to them. The result is false if the toolbar was freed on the way, and
// callers must then stop.
bool TToolBar::UpdateButtonBounds() {
  if (!HandleAllocated()) return true;
  // A button's OnResize may free that button, another one or the toolbar.
  TObjectWatch self(this);
  TWatchedObjects<TToolButton> buttons(buttons_);
  // Lets the buttons accept these bounds. Without it TToolButton::SetBounds would refuse the
  // places as outside requests.
  placing_ = true;
  int bottom = 0;
  try {
    for (size_t i = 0; i < buttons.Count(); ++i) {
      TToolButton* button = buttons[i];
      if (!button) continue;
      // Looked up for each button, as a handler may have removed or added some. One that is no
      // longer in the list gives an index past the end, for which the message fails, and it is
      // skipped.
      const auto index = std::find(buttons_.begin(), buttons_.end(), button) - buttons_.begin();
      RECT r{};
      if (!SendMessageW(WindowHandle(), TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        continue;
      // An empty rectangle is no place, so the button keeps the bounds it had.
      if (r.right > r.left) button->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
      if (!self) return false;
      // Asked of the watched list again, because SetBounds may have freed this very button.
      if (buttons[i] && button->Visible()) bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
  } catch (...) {
    if (self) placing_ = false;
    throw;
  }
  placing_ = false;
  if (AutoSize() && bottom > 0) {
    // The part of the height outside the client area. With height 29 and client height 27 it is 2,
    // so buttons ending at 46 ask for a height of 48. Once the height fits, nothing is set, which
    // ends the round that a resize starts through WMSize.
    const int frame = height_ - ClientHeight();
    if (bottom + frame != height_) SetBounds(left_, top_, width_, bottom + frame);
  }
  return self.Alive();
}

// Brings the down_ fields up to the window's state: checked for check buttons, pressed for the
// others. Separators have neither.
void TToolBar::SyncDownStates() {
  if (!HandleAllocated()) return;
  for (TToolButton* button : buttons_) {
    if (button->style_ == tbsCheck)
      button->down_ =
          SendMessageW(WindowHandle(), TB_ISBUTTONCHECKED, static_cast<WPARAM>(button->commandId_), 0) != 0;
    else if (button->style_ == tbsButton || button->style_ == tbsDropDown)
      button->down_ =
          SendMessageW(WindowHandle(), TB_ISBUTTONPRESSED, static_cast<WPARAM>(button->commandId_), 0) != 0;
  }
}

void TToolBar::ApplyImageLists() {
  if (!HandleAllocated()) return;
  HWND wnd = WindowHandle();
  SendMessageW(wnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_ ? images_->Handle() : nullptr));
  SendMessageW(wnd, TB_SETDISABLEDIMAGELIST, 0,
               reinterpret_cast<LPARAM>(disabledImages_ ? disabledImages_->Handle() : nullptr));
  SendMessageW(wnd, TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(hotImages_ ? hotImages_->Handle() : nullptr));
  // Without images the size is set to 0 by 0, so that no room is kept for them.
  if (images_)
    SendMessageW(wnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(images_->Width(), images_->Height()));
  else
    SendMessageW(wnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
}

// A changed list may have other image sizes, so the buttons are measured and inserted again.
void TToolBar::ImageListChange(TObject*) { RebuildButtons(); }

// One setter for the three roles, with the field passed by reference.
void TToolBar::SetImageList(TCustomImageList*& field, TCustomImageList* value, TChangeLink* link) {
  if (!ReplaceImageList(this, field, value, link)) return;
  RebuildButtons();
}

void TToolBar::SetImages(TCustomImageList* value) { SetImageList(images_, value, imageChangeLink_); }
void TToolBar::SetDisabledImages(TCustomImageList* value) {
  SetImageList(disabledImages_, value, disabledImageChangeLink_);
}
void TToolBar::SetHotImages(TCustomImageList* value) { SetImageList(hotImages_, value, hotImageChangeLink_); }

void TToolBar::SetButtonHeight(int value) {
  // A size below 1 is ignored and the old one stays, unlike the indent, where negative values
  // become 0.
  if (value < 1 || buttonHeight_ == value) return;
  buttonHeight_ = value;
  RebuildButtons();
}

void TToolBar::SetButtonWidth(int value) {
  if (value < 1 || buttonWidth_ == value) return;
  buttonWidth_ = value;
  RebuildButtons();
}

void TToolBar::SetShowCaptions(bool value) {
  if (showCaptions_ == value) return;
  showCaptions_ = value;
  RebuildButtons();
}

void TToolBar::SetFlat(bool value) {
  // This and the next three setters change native styles, so the window is made anew and CreateWnd
  // rebuilds the row.
  if (flat_ == value) return;
  flat_ = value;
  RecreateIfAllocated(this);
}

void TToolBar::SetList(bool value) {
  if (list_ == value) return;
  list_ = value;
  RecreateIfAllocated(this);
}

void TToolBar::SetWrapable(bool value) {
  if (wrapable_ == value) return;
  wrapable_ = value;
  RecreateIfAllocated(this);
}

void TToolBar::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  RecreateIfAllocated(this);
}

void TToolBar::SetIndent(int value) {
  value = std::max(0, value);
  if (indent_ == value) return;
  indent_ = value;
  if (HandleAllocated()) {
    SendMessageW(WindowHandle(), TB_SETINDENT, static_cast<WPARAM>(value), 0);
    // The indent moves all buttons, so their bounds are read again.
    if (UpdateButtonBounds()) Invalidate();
  }
}

namespace {
// The edges lie outside the client area. SWP_FRAMECHANGED makes the window compute that area again
// although it neither moves nor changes size, which leads to WMNCCalcSize and a repaint of the
// frame.
void FrameChanged(TWinControl* control) {
  if (control->HandleAllocated())
    SetWindowPos(control->WindowHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}
}  // namespace

void TToolBar::SetEdgeBorders(TEdgeBorders value) {
  if (edgeBorders_ == value) return;
  edgeBorders_ = value;
  FrameChanged(this);
}

void TToolBar::SetEdgeInner(TEdgeStyle value) {
  if (edgeInner_ == value) return;
  edgeInner_ = value;
  FrameChanged(this);
}

void TToolBar::SetEdgeOuter(TEdgeStyle value) {
  if (edgeOuter_ == value) return;
  edgeOuter_ = value;
  FrameChanged(this);
}

// Pixels taken on each chosen side: one for the inner and one for the outer edge, so 0 to 2.
int TToolBar::EdgeSize() const { return (edgeInner_ != esNone ? 1 : 0) + (edgeOuter_ != esNone ? 1 : 0); }

namespace {

// The click of a tool button, posted to its toolbar with the button's command id.
UINT ToolBarButtonClickMessage() {
  // Registered by name, so the number does not collide with other messages. The static keeps it
  // after the first call.
  static const UINT message = RegisterWindowMessageW(L"LanzeToolBarButtonClick");
  return message;
}

}  // namespace

void TToolBar::CNCommand(TWMCommand& Message) {
  // The native toolbar sends the command from inside its own handling of the
  // button's release and goes on with the button afterwards: a click handler
  // that freed the button or the toolbar would pull them from under it. The
  // click runs once that handling has returned, for the button still there.
  if (FindButton(Message.ItemID))
    PostMessageW(WindowHandle(), ToolBarButtonClickMessage(), static_cast<WPARAM>(Message.ItemID), 0);
}

// Runs the clicks posted by CNCommand. The button is looked up anew, as it may have gone since,
// and the click is then dropped.
void TToolBar::WndProc(TMessage& Message) {
  if (Message.Msg == ToolBarButtonClickMessage()) {
    if (TToolButton* button = FindButton(static_cast<int>(Message.WParam))) {
      // First, so that a click handler asking for Down sees the state the click has produced.
      SyncDownStates();
      button->Click();
    }
    return;
  }
  TWinControl::WndProc(Message);
}

// Opens the menu of a drop-down button when its arrow is pressed. Other notifications are left
// unanswered.
void TToolBar::CNNotify(TWMNotify& Message) {
  if (Message.NMHdr->code != static_cast<UINT>(TBN_DROPDOWN)) return;
  auto* nm = reinterpret_cast<NMTOOLBARW*>(Message.NMHdr);
  TToolButton* button = FindButton(nm->iItem);
  Message.Result = TBDDRET_DEFAULT;
  if (!button || !button->dropdownMenu_) {
    // Tells the window that the arrow was not handled here.
    Message.Result = TBDDRET_NODEFAULT;
    return;
  }
  RECT r{};
  // This message takes the command id, unlike TB_GETITEMRECT, which takes the index.
  SendMessageW(WindowHandle(), TB_GETRECT, static_cast<WPARAM>(button->commandId_), reinterpret_cast<LPARAM>(&r));
  // The lower left corner of the button, so the menu hangs directly below it once converted to
  // screen coordinates.
  POINT p{r.left, r.bottom};
  ::ClientToScreen(WindowHandle(), &p);
  button->dropdownMenu_->Popup(p.x, p.y);
}

void TToolBar::WMSize(TWMSize& Message) {
  // The toolbar's own OnResize may free it.
  if (CallUserCode({this}, [&] { DispatchInherited(TToolBar::StaticClass(), &Message); })) UpdateButtonBounds();
}

// Takes the room for the edges from the client area after the base has taken its own. With both
// edges on and only the top side chosen, the client area starts 2 pixels lower and its other sides
// stay.
void TToolBar::WMNCCalcSize(TWMNCCalcSize& Message) {
  DispatchInherited(TToolBar::StaticClass(), &Message);
  const int size = EdgeSize();
  if (size == 0 || !Message.CalcSize_Params) return;
  // The message comes in two forms: with a parameter block whose first rectangle is the new
  // window, or with just a rectangle.
  RECT& r = Message.CalcValidRects ? Message.CalcSize_Params->rgrc[0]
                                   : *reinterpret_cast<RECT*>(Message.CalcSize_Params);
  if (edgeBorders_.Contains(ebLeft)) r.left += size;
  if (edgeBorders_.Contains(ebTop)) r.top += size;
  if (edgeBorders_.Contains(ebRight)) r.right -= size;
  if (edgeBorders_.Contains(ebBottom)) r.bottom -= size;
  // In a window too small for its edges the client area becomes empty instead of inverted.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
}

void TToolBar::WMNCPaint(TMessage& Message) {
  DispatchInherited(TToolBar::StaticClass(), &Message);
  if (EdgeSize() == 0 || edgeBorders_.Empty() || !HandleAllocated()) return;
  // Both tables are indexed by the edge style, so their order none, raised, sunken has to match
  // that of the enum.
  static const UINT inner[] = {0, BDR_RAISEDINNER, BDR_SUNKENINNER};
  static const UINT outer[] = {0, BDR_RAISEDOUTER, BDR_SUNKENOUTER};
  UINT sides = 0;
  if (edgeBorders_.Contains(ebLeft)) sides |= BF_LEFT;
  if (edgeBorders_.Contains(ebTop)) sides |= BF_TOP;
  if (edgeBorders_.Contains(ebRight)) sides |= BF_RIGHT;
  if (edgeBorders_.Contains(ebBottom)) sides |= BF_BOTTOM;
  // The context of the whole window, since the edges lie outside the client area. Its origin is
  // the window's corner, which is why the rectangle starts at 0, 0.
  HDC dc = GetWindowDC(WindowHandle());
  RECT r{0, 0, width_, height_};
  const int bw = BorderWidth();
  // The border lies outside the edges, so they are drawn further in by its width.
  InflateRect(&r, -bw, -bw);
  DrawEdge(dc, &r, inner[edgeInner_] | outer[edgeOuter_], sides);
  ReleaseDC(WindowHandle(), dc);
}

// The window under the pointer is the toolbar's, so it has to supply the hint of the button there.
// The inherited handling comes first and fills in the toolbar's own hint, which remains if the
// button has none.
void TToolBar::CMHintShow(TCMHintShow& Message) {
  DispatchInherited(TToolBar::StaticClass(), &Message);
  THintInfo* info = Message.HintInfo;
  if (!info) return;
  for (TToolButton* button : buttons_) {
    if (!button->Visible() || !button->BoundsRect().Contains(info->CursorPos)) continue;
    if (!button->Hint().empty()) {
      info->HintStr = GetShortHint(button->Hint());
      // Limits the hint to this button, so that moving on to the next one can bring a different
      // hint.
      info->CursorRect = button->BoundsRect();
    }
    break;
  }
}

void TToolBar::CMFontChanged(TMessage& Message) {
  // The controls that take this font are sized anew, and their OnResize may free the toolbar.
  if (!CallUserCode({this}, [&] { DispatchInherited(TToolBar::StaticClass(), &Message); })) return;
  // Captions have a different width in the new font, so the row is measured again.
  RebuildButtons();
}
