// The loop sweep: each nested message loop of the library, begun as a user
// begins it, and while it runs a timer frees the form, or in a second run the
// control the loop serves. The loop must end by itself, and nothing freed may
// be touched (the guarded heap is open: a touch faults, and the failure names
// the loop and what was freed).
#include "bars/controls/dxBarMenuAnimation.h"
#include "bars/controls/dxBarSubMenuControl.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarSubItems.h"
#include "editors/family/cxBarEditItem.h"
#include "bars/customization/dxBarCustomCustomizationForm.h"
#include "bars/customization/dxBarItemEd.h"
#include "editors/core/cxTextEdit.h"
#include "foundation/cxContainerPopup.h"
#include "editors/family/cxImage.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/AnimationHold.h"
#include "tests/support/GuardedHeap.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestObjects.h"
#include "tests/sweep/KnownFailures.h"
#include "tests/sweep/SweepSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>

namespace loopsweep {

using namespace sweep;
using TSteps = std::vector<TInputDriver::TStep>;

// What a loop case makes: its form and the objects the loop serves.
struct TLoopSubject {
  // Declared first and so destroyed last: the destructor's body still finds the form in place,
  // unless the run has freed it, when it frees the popup and calls Undo.
  TCaseForm Case;
  TdxBarManager* Manager = nullptr;
  TdxBar* Bar = nullptr;
  TdxBarItem* Item = nullptr;
  TdxBarPopupMenu* Menu = nullptr;
  TWinControl* Control = nullptr;
  // The control the loop serves, freed in the second run.
  TObject* Served = nullptr;
  // Set by RunLoopCase once Make has filled Served; a Make that leaves Served empty would give the
  // run nothing to watch or free.
  TObjectWatch ServedAlive;
  // A window of the case that nothing owns: freed after the run.
  TcxCustomPopupWindow* Popup = nullptr;
  // Freeing the form or the editor in the run may take the popup along; the watch tells the
  // destructor whether there is still a popup to free, so that it is not freed twice.
  TObjectWatch PopupAlive;
  // Undoes what the case set for the whole process (the animation's pacing).
  std::function<void()> Undo;
  ~TLoopSubject() {
    if (PopupAlive.Alive()) TObject::Free(Popup);
    if (Undo) Undo();
  }
  // Asks for both the form and the served object, whichever the run frees. The input steps ask it
  // before they reach into the subject, since an earlier step may have destroyed either one.
  bool Alive() const { return Case.FormAlive.Alive() && ServedAlive.Alive(); }
};

// One row of the table. Make builds the objects before the form is shown, Enter gives the steps
// that start the loop, and End the steps after the freeing. Enter and End only build lists: their
// steps run later, from the input driver.
struct TLoopCase {
  const char* Name;
  // Goes into the run's name and into the lookup of known failures, so a changed text here must be
  // changed in the matching table entry too.
  const char* Served;   // what the second run frees
  std::function<void(TLoopSubject&)> Make;
  std::function<TSteps(TLoopSubject&)> Enter;
  // The user's next input once the timer has freed: the loop must end at it
  // at the latest (by default the held button goes up and Escape is pressed;
  // a dialog gets its default button).
  std::function<TSteps(TLoopSubject&)> End = nullptr;
};

// The user lets go of what was held, where the pointer is, and presses Escape.
TSteps LetGo(TLoopSubject&) {
  // Neither step touches the subject, which may be gone by now. The button-up events carry no move
  // flag, so they act where the pointer stands. Escape is a step of its own, after the release.
  return TSteps{[] {
                  POINT p;
                  GetCursorPos(&p);
                  INPUT in[2]{};
                  in[0].type = in[1].type = INPUT_MOUSE;
                  in[0].mi.dwFlags = MOUSEEVENTF_LEFTUP;
                  in[1].mi.dwFlags = MOUSEEVENTF_MIDDLEUP;
                  SendInput(2, in, sizeof(INPUT));
                },
                [] { SendKeys({VK_ESCAPE}); }};
}

// The dialog's default button, as Enter presses it.
TSteps PressEnter(TLoopSubject&) { return TSteps{[] { SendKeys({VK_RETURN}); }}; }

// In whole pixels and in the coordinates of the given rectangle: (10, 4)-(50, 24) gives (30, 14).
// Callers convert to the screen themselves.
TPoint Centre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// Null both for a bar with no control at present and for a control object that is no window;
// callers test the one result for both.
TWinControl* WindowOf(IdxBarControl* AControl) {
  return AControl ? dynamic_cast<TWinControl*>(AControl->BarControlObject()) : nullptr;
}

// The place is worked out when the step runs, not when the list is built, because the menu or form
// aimed at often opens only through an earlier step. With no place found, no input is sent. The
// step keeps a reference to S, which must outlive the driver's run.
TInputDriver::TStep Mouse(TLoopSubject& S, std::function<std::optional<TPoint>(TLoopSubject&)> AAt, TMouseAction AAction) {
  return [&S, AAt, AAction] {
    if (!S.Alive()) return;
    if (std::optional<TPoint> at = AAt(S)) SendMouse(AAction, *at);
  };
}

// Counts from where the pointer is when the step runs, so it continues the press before it:
// pressed at (300, 200), a move by (40, 90) ends at (340, 290). The button stays down, which keeps
// a drag going.
TInputDriver::TStep MoveBy(TLoopSubject& S, int ADX, int ADY) {
  return [&S, ADX, ADY] {
    if (!S.Alive()) return;
    POINT p;
    GetCursorPos(&p);
    SendMouse(TMouseAction::Move, TPoint(p.x + ADX, p.y + ADY));
  };
}

// The pointer is moved first because the button event carries no position and acts where the
// pointer is. The button is left down; LetGo or the end of RunLoopCase lets it up.
TInputDriver::TStep MiddlePress(TLoopSubject& S, std::function<std::optional<TPoint>(TLoopSubject&)> AAt) {
  return [&S, AAt] {
    if (!S.Alive()) return;
    std::optional<TPoint> at = AAt(S);
    if (!at) return;
    SendMouse(TMouseAction::Move, *at);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_MIDDLEDOWN;
    SendInput(1, &in, sizeof in);
  };
}

// ---- the subjects

TdxBarButton* AddButton(TdxBarManager* AManager, TdxBarItemLinks* ALinks, const wchar_t* ACaption) {
  TdxBarButton* button = AManager->AddButton();
  button->SetCaption(ACaption);
  ALinks->Add(button);
  return button;
}

// Fills Manager, Bar and Item. The bar is made visible last, when its docking style, its place and
// its first button are set. Cases that need another item as the first link clear the links
// afterwards.
void MakeManagerAndBar(TLoopSubject& S, TdxBarDockingStyle AStyle) {
  S.Manager = Make<TdxBarManager>(S.Case.Form);
  S.Bar = S.Manager->AddToolBar();
  S.Bar->SetDockingStyle(AStyle);
  if (AStyle == dsNone) {
    // Beside the form, where nothing covers it.
    S.Bar->SetFloatLeft(620);
    S.Bar->SetFloatTop(120);
  }
  S.Item = AddButton(S.Manager, S.Bar->ItemLinks(), L"Loop");
  S.Bar->SetVisible(true);
}

TWinControl* BarWindow(TLoopSubject& S) { return WindowOf(S.Bar->Control()); }

// A point on the bar's left edge, 3 pixels in and half way down, in screen coordinates: a window
// at (100, 50)-(400, 80) gives (103, 65).
std::optional<TPoint> Grip(TLoopSubject& S) {
  TWinControl* window = BarWindow(S);
  if (!window || !window->HandleAllocated()) return std::nullopt;
  RECT r;
  GetWindowRect(window->WindowHandle(), &r);
  return TPoint(r.left + 3, (r.top + r.bottom) / 2);
}

// The button's rectangle counts from the window's own corner, not from its client area, so the
// window's screen position is added: a window at (620, 120) with the button at (180, 4)-(196, 20)
// gives (808, 132).
std::optional<TPoint> CloseButton(TLoopSubject& S) {
  auto* window = dynamic_cast<TdxBarControl*>(BarWindow(S));
  if (!window || !window->HandleAllocated()) return std::nullopt;
  RECT r;
  GetWindowRect(window->WindowHandle(), &r);
  const TRect button = window->GetCloseButtonWindowRect();
  return TPoint(r.left + (button.Left + button.Right) / 2, r.top + (button.Top + button.Bottom) / 2);
}

// Needs the links to be on show: a bar control may exist with its window hidden, and a click at
// its place would land on something else. The item's rectangle is in client coordinates, hence the
// conversion.
std::optional<TPoint> FirstLink(TdxBarItemLinks* ALinks) {
  if (!ALinks || ALinks->Count() == 0) return std::nullopt;
  TWinControl* window = WindowOf(ALinks->BarControl());
  if (!window || !window->HandleAllocated() || !IsWindowVisible(window->WindowHandle())) return std::nullopt;
  return window->ClientToScreen(Centre(ALinks->Items(0)->ItemRect()));
}

std::optional<TPoint> DetachCaption(TLoopSubject& S) {
  // The cast is unchecked: this may be used only in a case whose Make put a sub item into S.Item.
  auto* sub = static_cast<TCustomdxBarSubItem*>(S.Item);
  // The sub-menu has a control only while it is open, so the step that clicks the sub item must
  // come first; otherwise no place is found and the press is not sent.
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(WindowOf(sub->ItemLinks()->BarControl()));
  if (!menu || !menu->HandleAllocated()) return std::nullopt;
  RECT r;
  GetWindowRect(menu->WindowHandle(), &r);
  const TRect caption = menu->DetachCaptionRect();
  return TPoint(r.left + (caption.Left + caption.Right) / 2, r.top + (caption.Top + caption.Bottom) / 2);
}

std::optional<TPoint> ControlCentre(TLoopSubject& S) {
  if (!S.Control || !S.Control->HandleAllocated()) return std::nullopt;
  return S.Control->ClientToScreen(Centre(S.Control->ClientRect()));
}

// Asked anew at each use, since the customization form comes and goes with customizing; null while
// there is none.
TListBox* CommandList() {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  return form ? form->GetCommandsListBox() : nullptr;
}

// The customization form shows the page of its command list, as a click on its tab does.
void ShowCommandsPage() {
  // Climbs from the list through its parents to the nearest tab sheet that belongs to a page
  // control. Without a customization form the loop does not start and nothing happens.
  for (TWinControl* c = CommandList(); c; c = c->Parent())
    if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl()) {
      sheet->PageControl()->SetActivePage(sheet);
      return;
    }
}

// Nothing is returned for an empty or hidden list. The command list is hidden while another page
// is in front, so ShowCommandsPage has to run before a press on a command.
std::optional<TPoint> FirstEntry(TListBox* AList) {
  if (!AList || AList->Items()->Count() == 0) return std::nullopt;
  if (!AList->HandleAllocated() || !IsWindowVisible(AList->WindowHandle())) return std::nullopt;
  RECT item{};
  // The list box answers in its own client coordinates: a first entry at (0, 0)-(120, 16) gives
  // the client point (60, 8), then converted to the screen.
  SendMessageW(AList->WindowHandle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  return AList->ClientToScreen(TPoint((item.left + item.right) / 2, (item.top + item.bottom) / 2));
}

// The first category of the customization form, whose commands its list shows.
std::optional<TPoint> FirstCategory(TLoopSubject&) {
  TdxBarCustomCustomizationForm* form = dxBarGetCustomizationForm();
  return FirstEntry(form ? form->CategoriesList() : nullptr);
}

// The first entry of the customization form's command list.
std::optional<TPoint> FirstCommand(TLoopSubject&) { return FirstEntry(CommandList()); }

// A picture larger than the editor, so that it shows scroll bars.
void GiveLargePicture(TcxCustomImage* AImage) {
  auto bitmap = MakeOwned<TBitmap>();
  bitmap->SetSize(900, 700);
  // With stretching or centring off the picture keeps its 900 by 700 pixels at the corner, far
  // more than the 200 by 160 editor of the panning case can show, so there is something to pan.
  AImage->ImageProperties()->SetStretch(false);
  AImage->ImageProperties()->SetCenter(false);
  AImage->Picture()->Assign(bitmap.get());
}

const std::vector<TLoopCase>& LoopCases() {
  // Built at the first call and then kept unchanged; TLoopRun names a case by its index here, and
  // the tests hold references into the table.
  static const std::vector<TLoopCase> cases = {
      {"the toolbar drag", "the toolbar",
       [](TLoopSubject& s) {
         MakeManagerAndBar(s, dsTop);
         s.Served = s.Bar;
       },
       [](TLoopSubject& s) { return TSteps{Mouse(s, &Grip, TMouseAction::Press), MoveBy(s, 40, 90)}; }},
      {"a floating toolbar's caption button held", "the toolbar",
       [](TLoopSubject& s) {
         // Floating, because the case presses the close button in the caption. The press is not
         // followed by a release, so the button is still held when the timer frees.
         MakeManagerAndBar(s, dsNone);
         s.Served = s.Bar;
       },
       [](TLoopSubject& s) { return TSteps{Mouse(s, &CloseButton, TMouseAction::Press)}; }},
      {"the popup menu's loop", "the popup menu",
       [](TLoopSubject& s) {
         s.Manager = Make<TdxBarManager>(s.Case.Form);
         s.Menu = Make<TdxBarPopupMenu>(s.Case.Form);
         s.Menu->SetBarManager(s.Manager);
         AddButton(s.Manager, s.Menu->ItemLinks(), L"Entry");
         s.Served = s.Menu;
       },
       [](TLoopSubject& s) {
         // The loop runs inside the call to Popup, so the driver's next step, the freeing, comes
         // while this one has not yet returned.
         return TSteps{[&s] {
           if (s.Alive()) s.Menu->Popup(s.Case.Form->Left() + 100, s.Case.Form->Top() + 100);
         }};
       }},
      {"the popup menu's loop, the menu still unfolding", "the popup menu",
       [](TLoopSubject& s) {
         s.Manager = Make<TdxBarManager>(s.Case.Form);
         s.Manager->SetMenuAnimations(maUnfold);
         s.Menu = Make<TdxBarPopupMenu>(s.Case.Form);
         s.Menu->SetBarManager(s.Manager);
         AddButton(s.Manager, s.Menu->ItemLinks(), L"Entry");
         s.Served = s.Menu;
         // Held at its first frame: the timer meets the menu animating.
         dxBarAnimationFramePacer() = &HoldAnimationUntilItEnds;
         // The pacer is shared by the whole process: left set, it would hold the menu animations
         // of later cases too.
         s.Undo = [] { dxBarAnimationFramePacer() = nullptr; };
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
           if (s.Alive()) s.Menu->Popup(s.Case.Form->Left() + 100, s.Case.Form->Top() + 100);
         }};
       }},
      {"the application menu's loop", "the application menu",
       [](TLoopSubject& s) {
         s.Manager = Make<TdxBarManager>(s.Case.Form);
         auto* menu = Make<TdxBarApplicationMenu>(s.Case.Form);
         menu->SetBarManager(s.Manager);
         AddButton(s.Manager, menu->ItemLinks(), L"Entry");
         menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
         menu->Buttons()->Add()->SetItem(s.Manager->AddButton());
         // The menu is kept in Served alone, as the plain object type; the step that opens it
         // casts back to the class made here.
         s.Served = menu;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
           if (s.Alive())
             static_cast<TdxBarApplicationMenu*>(s.Served)->Popup(s.Case.Form->Left() + 100, s.Case.Form->Top() + 100);
         }};
       }},
      {"the sub-menu detach", "the sub item",
       [](TLoopSubject& s) {
         MakeManagerAndBar(s, dsTop);
         TdxBar* floating = s.Manager->AddToolBar();
         floating->SetDockingStyle(dsNone);
         auto* sub = static_cast<TdxBarSubItem*>(s.Manager->AddItem(TdxBarSubItem::StaticClass()));
         sub->SetCaption(L"Sub");
         AddButton(s.Manager, sub->ItemLinks(), L"Entry");
         sub->SetDetachable(true);
         // The detaching bar is named by its index in the manager's list, so the floating bar must
         // be added before this.
         sub->SetDetachingBar(s.Manager->Bars()->IndexOf(floating));
         // Takes away the button that MakeManagerAndBar added, so that the sub item becomes the
         // first link, the one FirstLink finds.
         s.Bar->ItemLinks()->Clear();
         s.Bar->ItemLinks()->Add(sub);
         s.Item = sub;
         s.Served = sub;
       },
       [](TLoopSubject& s) {
         // The click opens the sub-menu, the press takes hold of its detach caption, and the move
         // of 60 pixels down pulls at it with the button still held.
         return TSteps{Mouse(s, [](TLoopSubject& t) { return FirstLink(t.Bar->ItemLinks()); }, TMouseAction::Click),
                       Mouse(s, &DetachCaption, TMouseAction::Press), MoveBy(s, 0, 60)};
       }},
      {"the item drag while customizing", "the item",
       [](TLoopSubject& s) {
         MakeManagerAndBar(s, dsTop);
         AddButton(s.Manager, s.Bar->ItemLinks(), L"Second");
         // The button from MakeManagerAndBar was added before "Second", so it is the first link:
         // the item dragged is the one freed.
         s.Served = s.Item;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
                         // Comes before the press: only while customizing does a press on a link
                         // take hold of the item instead of working it.
                         if (s.Alive()) s.Manager->Customizing(true);
                       },
                       Mouse(s, [](TLoopSubject& t) { return FirstLink(t.Bar->ItemLinks()); }, TMouseAction::Press),
                       MoveBy(s, 30, 40)};
       }},
      {"a popup window's own loop", "the editor it drops from",
       [](TLoopSubject& s) {
         auto* edit = Make<TcxTextEdit>(s.Case.Form);
         edit->SetParent(s.Case.Form);
         edit->SetBounds(140, 40, 200, 24);
         s.Control = edit;
         s.Served = edit;
         // A popup that takes the focus and runs its own loop (the default
         // of the library's popup windows).
         s.Popup = Make<TcxCustomPopupWindow>(edit);
         // Watched from here on, because the popup is made for the editor, which one of the two
         // runs frees.
         s.PopupAlive.Reset(s.Popup);
         auto* content = Make<TEdit>(s.Popup);
         content->SetParent(s.Popup);
         content->SetBounds(0, 0, 120, 24);
         s.Popup->SetBounds(0, 0, 140, 60);
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
           if (s.Alive() && s.PopupAlive.Alive()) s.Popup->Popup(nullptr);
         }};
       }},
      {"the drag-start detection on the customization form's commands", "the item",
       [](TLoopSubject& s) {
         MakeManagerAndBar(s, dsTop);
         s.Served = s.Item;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
                         if (s.Alive()) s.Manager->Customizing(true);
                       },
                       &ShowCommandsPage, Mouse(s, &FirstCategory, TMouseAction::Click),
                       Mouse(s, &FirstCommand, TMouseAction::Click),
                       // Aside from the click, which would make the press a double click.
                       Mouse(s, [](TLoopSubject& t) -> std::optional<TPoint> {
                         std::optional<TPoint> at = FirstCommand(t);
                         // Only the X moves, so the point stays on the same entry: from (60, 8) to
                         // (68, 8).
                         if (at) at->X += 8;
                         return at;
                       }, TMouseAction::Press)};
       }},
      {"the panning", "the picture editor",
       [](TLoopSubject& s) {
         auto* image = Make<TcxImage>(s.Case.Form);
         image->SetParent(s.Case.Form);
         image->SetBounds(140, 40, 200, 160);
         s.Control = image;
         s.Served = image;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
                         // Given once the editor is shown: only then does it measure the picture.
                         if (s.Alive()) GiveLargePicture(static_cast<TcxCustomImage*>(s.Control));
                       },
                       MiddlePress(s, &ControlCentre)};
       }},
      {"the popup menu's loop, a bar edit item edited in it", "the bar edit item",
       [](TLoopSubject& s) {
         s.Manager = Make<TdxBarManager>(s.Case.Form);
         s.Menu = Make<TdxBarPopupMenu>(s.Case.Form);
         s.Menu->SetBarManager(s.Manager);
         s.Item = s.Manager->AddItem(TcxBarEditItem::StaticClass());
         s.Item->SetCaption(L"Value");
         s.Menu->ItemLinks()->Add(s.Item);
         s.Served = s.Item;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
                         if (s.Alive()) s.Menu->Popup(s.Case.Form->Left() + 100, s.Case.Form->Top() + 100);
                       },
                       // In a menu the click edits the item in place.
                       Mouse(s, [](TLoopSubject& t) { return FirstLink(t.Menu->ItemLinks()); }, TMouseAction::Click)};
       }},
      {"the bar edit item's value dialog", "the bar edit item",
       [](TLoopSubject& s) {
         // On a vertical bar the item shows as a button, whose click opens
         // the dialog (in a menu or on a horizontal bar it edits in place).
         MakeManagerAndBar(s, dsLeft);
         // The edit item must be the first link, as the step clicks what FirstLink finds.
         s.Bar->ItemLinks()->Clear();
         s.Item = s.Manager->AddItem(TcxBarEditItem::StaticClass());
         s.Item->SetCaption(L"Value");
         s.Bar->ItemLinks()->Add(s.Item);
         s.Served = s.Item;
       },
       [](TLoopSubject& s) {
         return TSteps{Mouse(s, [](TLoopSubject& t) { return FirstLink(t.Bar->ItemLinks()); }, TMouseAction::Click)};
       },
       &PressEnter},
      {"the toolbar name dialog", "the bar manager",
       [](TLoopSubject& s) {
         MakeManagerAndBar(s, dsTop);
         s.Served = s.Manager;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
           // The manager is freed while its own AddToolBar is still on the stack, waiting for the
           // dialog; what follows the dialog there must cope with the manager being gone.
           if (s.Alive()) s.Manager->AddToolBar(false, true);
         }};
       },
       &PressEnter},
      {"the new item dialog", "the bar manager",
       [](TLoopSubject& s) {
         MakeManagerAndBar(s, dsTop);
         s.Served = s.Manager;
       },
       [](TLoopSubject& s) {
         return TSteps{[&s] {
           // Here the manager is an argument of the function that waits for the dialog, so its
           // caller's pointer is dead once the dialog closes.
           if (s.Alive()) dxBarShowItemAddEditor(s.Manager, 0);
         }};
       },
       &PressEnter},
  };
  return cases;
}

// ---- the runs

struct TLoopRun {
  size_t Case;
  bool FreeForm;
};

// Joins case and freed object, as in "the panning, a timer frees the picture editor". The watch,
// the messages, the set-aside check and the test's name in GoogleTest all build on this text.
std::string RunName(const TLoopRun& ARun) {
  const TLoopCase& c = LoopCases()[ARun.Case];
  return std::string(c.Name) + ", a timer frees " + (ARun.FreeForm ? "the form" : c.Served);
}

// What one run of a loop case saw.
struct TLoopOutcome {
  // All begin false, so a run whose form never got the focus reports its steps as not finished and
  // nothing as freed, instead of passing unnoticed.
  bool RanInLoop = false, Freed = false, LoopLeftOpen = false, Finished = false;
  TRunFindings Findings;
  std::vector<std::string> Exceptions;
};

// The watch opens before the subject is made and finishes after the subject is destroyed and the
// queue is empty, so what it finds left over has outlived the whole case.
TLoopOutcome RunLoopCase(const TLoopCase& ACase, bool AFreeForm, const std::string& AName) {
  TLoopOutcome out;
  TRunWatch watch(AName, TGuardKind::FreedByTheCase);
  {
    TLoopSubject subject;
    ACase.Make(subject);
    // Must follow Make, which sets Served, and come before the steps, which ask Alive.
    subject.ServedAlive.Reset(subject.Served);
    subject.Case.Show();
    // Keyboard input goes to the window with the focus; without it inside the form the steps would
    // act on some other window, so none is run.
    if (TCaseForm::FocusInside(subject.Case.Before)) {
      TSteps steps = ACase.Enter(subject);
      // The freeing step runs from the timer the loop dispatches.
      steps.push_back([&] {
        // Noted before the check below, so that a loop that never began and an object that went
        // too early are told apart.
        out.RanInLoop = TInputDriver::RunningInNestedLoop();
        TObject* target = AFreeForm ? static_cast<TObject*>(subject.Case.Form) : subject.Served;
        if (!subject.Alive()) return;
        // Set before the call, so it means that the freeing was begun, even if it does not come
        // back.
        out.Freed = true;
        TFreeingScope freeing;
        TObject::Free(target);
      });
      // The End function is called now, while the subject is alive, but its steps run after the
      // freeing and must not reach into the subject.
      for (TInputDriver::TStep& step : (ACase.End ? ACase.End : LetGo)(subject)) steps.push_back(std::move(step));
      TInputDriver driver;
      out.Finished = driver.Run(steps, out.LoopLeftOpen);
    }
    // What a press began and the freeing cut short: the buttons go up.
    SendMouse(TMouseAction::Release, TPoint(GetSystemMetrics(SM_CXSCREEN) - 4, GetSystemMetrics(SM_CYSCREEN) - 4));
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_MIDDLEUP;
    SendInput(1, &up, sizeof up);
    // Delivers the releases while what is left of the subject still exists; the second pumping,
    // after the block, takes what its destruction posted.
    PumpQueuedMessages();
  }
  PumpQueuedMessages();
  out.Findings = watch.Finish();
  out.Exceptions = watch.Exceptions();
  return out;
}

class LoopSweep : public ::testing::TestWithParam<TLoopRun> {};

TEST_P(LoopSweep, TheLoopEndsAndNothingFreedIsTouched) {
  const TLoopCase& c = LoopCases()[GetParam().Case];
  const bool freeForm = GetParam().FreeForm;
  const std::string name = RunName(GetParam());
  const std::string freedName = freeForm ? "the form" : c.Served;
  // Looked up by the case's name, the event "a timer" and the name of what is freed; an entry in
  // KnownLoopFailures has to be written with these same texts.
  const TKnownFailure* known =
      FindKnownFailure(KnownLoopFailures(), c.Name, "a timer", freedName, freeForm ? TFreeWhat::Form : TFreeWhat::Sender);
  // When known failures are to be run as well, the test goes on and may reach the MENDED line at
  // its end.
  if (known && !RunKnownFailures()) GTEST_SKIP() << "known failure, being mended in " << known->FaultSite;
  if (CaseSetAside(name)) GTEST_SKIP() << "set aside";
  TLoopOutcome run = RunLoopCase(c, freeForm, name);
  // What only the first run leaves is what the library makes on first use and keeps.
  if (run.Findings.Faults.empty() && !run.Findings.Leftovers.empty() && !RunLoopCase(c, freeForm, name).Findings.Any()) {
    run.Findings.Leftovers.clear();
    KeepsResourcesOnPurpose("what the library makes on first use and keeps");
  }
  // These checks do not stop the test, so one run tells all that went wrong. Read them from the
  // top: steps that did not finish often explain the lines after.
  EXPECT_TRUE(run.Finished) << name << ": the steps did not all run (a hang)";
  EXPECT_TRUE(run.Freed) << name << ": what the timer was to free was gone before it";
  // Without this check a case whose input failed to start the loop would pass, having only freed
  // an object from the ordinary message loop.
  EXPECT_TRUE(run.RanInLoop) << name << ": the loop was not running when the timer fired";
  EXPECT_FALSE(run.LoopLeftOpen) << name << ": the loop did not end at the user's next input after the timer freed";
  for (const std::string& fault : run.Findings.All()) ADD_FAILURE() << name << ": " << fault;
  for (const std::string& e : run.Exceptions) ADD_FAILURE() << name << ": an exception reached the application: " << e;
  // Printed only for an entry of the table that was run and passed every check above.
  if (known && !HasFailure()) std::printf("[  MENDED  ] %s (%s)\n", name.c_str(), known->FaultSite);
  NoteCaseDone(name);
}

std::vector<TLoopRun> LoopRuns() {
  std::vector<TLoopRun> runs;
  // Two runs for each case, the form first: case 0 gives {0, true} and {0, false}. A case added to
  // the table is picked up without a change here.
  for (size_t i = 0; i < LoopCases().size(); ++i)
    for (bool form : {true, false}) runs.push_back({i, form});
  return runs;
}

// GoogleTest wants unique names of letters, digits and underscores, so two cases must not differ
// in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Loops, LoopSweep, ::testing::ValuesIn(LoopRuns()),
                         [](const ::testing::TestParamInfo<TLoopRun>& info) {
                           // "the toolbar drag, a timer frees the form": TheToolbarDragATimerFreesTheForm
                           std::string name;
                           bool wordStart = true;
                           for (char ch : RunName(info.param)) {
                             // What is not a letter or digit is dropped and starts a new word, the
                             // apostrophe too: "the popup menu's loop" becomes ThePopupMenuSLoop.
                             // The cast is needed because a negative char is not a valid argument
                             // to isalnum.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) {
                               wordStart = true;
                               continue;
                             }
                             name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
                             wordStart = false;
                           }
                           return name;
                         });

}  // namespace loopsweep
