// The freeing-handler sweep of the platform class library's own classes: every
// registered control and component of it (an edit, a memo, a list, a combo, a
// check box, a radio button, the buttons, the panels, a page control and its
// sheets, a tree, a toolbar and its buttons, an action list and its actions,
// the menus and their items, the form), each of its published events with a
// handler that frees it, and one that frees its form, under every input it
// takes as a user gives it: the pointer on each part, the keys, its
// accelerator, the focus in and out, a shortcut, a menu opened for real, and
// what the program sets from code.
#include "platform/gui/ActnList.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "tests/sweep/KnownFailures.h"
#include "tests/sweep/SweepEngine.h"
#include "tests/sweep/SweepRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace platformsweep {

using namespace sweep;

// The component swept and what gives it input: the control a pointer and the
// keys reach (the subject itself, or the control that uses it), the menus.
struct TPlatformSubject : TSubject {
  TComponent* Component = nullptr;
  TControl* Control = nullptr;         // the control the pointer is given on
  // A handler may free the control while a case runs, so the raw pointer above is read through
  // LiveControl, which asks this watch first.
  TObjectWatch ControlAlive;
  TWinControl* Focusable = nullptr;    // the control the keys go to
  TObjectWatch FocusableAlive;
  TPanel* Panel = nullptr;             // a plain panel whose popup menu is the one swept
  // Set for a popup menu subject and for a menu item subject. For the item it starts out empty,
  // and the prepare step in AddMenuInputs moves the item into it.
  TPopupMenu* Popup = nullptr;
  TObjectWatch PopupAlive;
  // It has no watch: after the setup it is only tested for null when the inputs are listed, and no
  // step follows the pointer.
  TMainMenu* MainMenu = nullptr;
  // Set both when an action list is swept and when an action is, with the action as its entry 0.
  // Not being null is what selects the action inputs.
  TActionList* Actions = nullptr;
  TObjectWatch ActionsAlive;
  // Gives the subject's own slots first, then those of the action list around it. A list that is
  // itself the subject is skipped in the second part, or its events would be listed twice.
  std::vector<TEventSlot> Events() override {
    std::vector<TEventSlot> slots = PublishedEvents(Subject);
    // An action's list hears of its execution and update first.
    if (Actions && Subject != Actions)
      for (TEventSlot& slot : PublishedEvents(Actions)) {
        // The prefix keeps the list's slots apart from the action's own where both publish an
        // event of the same name: a path OnUpdate becomes ActionList.OnUpdate. It is written to
        // the returned copy, so the list is not touched.
        slot.Path = "ActionList." + slot.Path;
        slots.push_back(slot);
      }
    return slots;
  }
  template <class T>
  T* LiveAs() const {
    // The watch is asked before the cast, because dynamic_cast reads the object itself and must
    // not run on a freed one. The result is also null when the subject is not a T, so callers use
    // one test for both.
    return Alive() ? dynamic_cast<T*>(Component) : nullptr;
  }
  // Null once the form or the control is gone. Steps call this again each time they need the
  // control instead of keeping the pointer from an earlier step.
  TControl* LiveControl() const { return Case.FormAlive.Alive() && ControlAlive.Alive() ? Control : nullptr; }
  TWinControl* LiveFocusable() const {
    return Case.FormAlive.Alive() && FocusableAlive.Alive() ? Focusable : nullptr;
  }
};

// The cast is unchecked, so it holds only for subjects that came from MakePlatformSubject.
TPlatformSubject& AsPlatform(TSubject& S) { return static_cast<TPlatformSubject&>(S); }

// ---- the classes

// The bases of the controls are swept in every control made of them; the
// application's hint window is made and shown by the application's hint
// timer, never placed on a form; the size constraints are no component.
bool Excluded(TClass AClass) {
  // Compares for identity, not descent: the classes derived from these bases are still swept.
  for (TClass c : {TControl::StaticClass(), TWinControl::StaticClass(), TCustomControl::StaticClass(),
                   TGraphicControl::StaticClass(), THintWindow::StaticClass()})
    if (AClass == c) return true;
  return false;
}

// The editors', the bars' and the foundation's classes ("TcxEdit",
// "TCustomdxBarCombo") are swept by their own families.
bool IsLibrarysOwn(TClass AClass) {
  // Drops the leading T, then a leading Custom, and looks at the next two letters.
  // TCustomdxBarCombo becomes CustomdxBarCombo, then dxBarCombo, and is left out; TCustomEdit
  // becomes Edit and stays in.
  String name = String(AClass->Name).substr(1);
  if (name.rfind(L"Custom", 0) == 0) name = name.substr(6);
  return name.rfind(L"cx", 0) == 0 || name.rfind(L"dx", 0) == 0;
}

// The registered creatable components of the platform class library with
// published events, less the exclusions.
std::vector<TClass> PlatformClasses() {
  // Reads the class registry at the time of the call, so a class registered later is not in the
  // result. Both the coverage test and the registration of the sweep use it.
  std::vector<TClass> classes;
  for (TClass c : RegisteredClasses()) {
    if (!c->Create || !c->InheritsFrom(TComponent::StaticClass()) || IsLibrarysOwn(c) || Excluded(c)) continue;
    // The form is read as the case's own; any other is made to read its events.
    bool hasEvents = false;
    // This test has to come before the one for TCustomForm, from which TForm descends too; the
    // other way round the plain form would be skipped with the program's forms.
    if (c == TForm::StaticClass()) {
      hasEvents = true;
    } else if (c->InheritsFrom(TCustomForm::StaticClass())) {
      // The program's own forms are read from their resources: they belong to the program's tests.
      continue;
    } else {
      // Made without an owner, so nothing else frees it: it has to be freed here, after its events
      // are read. It never gets a parent or a window of the case's form, so a class must bear
      // being made and freed on its own.
      auto* component = static_cast<TComponent*>(c->NewInstance(nullptr));
      hasEvents = !PublishedEvents(component).empty();
      TObject::Free(component);
    }
    if (hasEvents) classes.push_back(c);
  }
  return classes;
}

// ---- the subject on its form

TMenuItem* AddMenuEntry(TMenuItem* AParent, const Char* ACaption, TComponent* AOwner) {
  // The owner and the parent are separate: AOwner is given to the constructor, while AParent is
  // the item or menu root under which the entry shows. The entry is returned so that callers can
  // add a shortcut or entries below it.
  auto* entry = Make<TMenuItem>(AOwner);
  entry->SetCaption(ACaption);
  AParent->Add(entry);
  return entry;
}

// Goes through the published property, so it works for a control of any class. One without a
// Caption, or whose Caption cannot be written as a string, is left as it is.
void SetCaptionOf(TComponent* AComponent, const Char* ACaption) {
  if (const TPropInfo* caption = AComponent->ClassType()->FindProperty(L"Caption"); caption && caption->CanWrite(pvStr))
    caption->SetStr(AComponent, ACaption);
}

// Fills only an empty list. The inputs that choose index 1 rely on there being at least two lines.
void GiveStrings(TStrings* AStrings) {
  if (AStrings->Count() == 0)
    for (const Char* text : {L"One", L"Two", L"Three"}) AStrings->Add(text);
}

// The bitmap takes the list's own size, so that it counts as one image: a list of 16 by 16 gets a
// bitmap of 16 by 16. No mask is given.
void AddImage(TCustomImageList* AList) {
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetSize(AList->Width(), AList->Height());
  AList->Add(bitmap.get(), nullptr);
}

// A plain panel on the form whose popup menu is the one given, right of the subject's place.
TPanel* MakeMenuPanel(TPlatformSubject& S, TPopupMenu* AMenu) {
  // Reaches from 200 to 260 down the form, below the subject's place at 40. The menu inputs right
  // click it at 20, 20, which lies inside its 160 by 60.
  auto* panel = Make<TPanel>(S.Case.Form);
  panel->SetParent(S.Case.Form);
  panel->SetBounds(140, 200, 160, 60);
  panel->SetPopupMenu(AMenu);
  return panel;
}

// Builds the surroundings a class needs to take input, one branch for each kind of class, and ends
// in a common part that sets the watches and shows the form. The order of the branches matters:
// sheets and tool buttons are controls too, and must be caught before the general control branch,
// which would put them straight on the form. A class that fits no branch gives null.
std::unique_ptr<TSubject> MakePlatformSubject(TClass AClass) {
  auto subject = std::make_unique<TPlatformSubject>();
  TPlatformSubject& s = *subject;
  TForm* form = s.Case.Form;
  // The height is only raised, never cut: a control made 17 high becomes 24, one made 89 high
  // stays 89. Branches that need more room set the height after this call.
  auto place = [&](TControl* AControl, TWinControl* AParent) {
    AControl->SetParent(AParent);
    AControl->SetBounds(140, 40, 240, std::max(AControl->Height(), 24));
  };
  // Takes a windowed control as the one for the keys as well. A branch that wants the keys
  // elsewhere must set Focusable after this call, or it is overwritten.
  auto pointAt = [&](TControl* AControl) {
    s.Control = AControl;
    s.ControlAlive.Reset(AControl);
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
      s.Focusable = w;
      s.FocusableAlive.Reset(w);
    }
  };
  // The case's own form is the subject here, so no instance is made. The keys go to the control
  // Before on it, which replaces the form that pointAt has just set.
  if (AClass == TForm::StaticClass()) {
    s.Component = form;
    pointAt(form);
    s.Focusable = s.Case.Before;
    s.FocusableAlive.Reset(s.Case.Before);
  } else if (AClass->InheritsFrom(TTabSheet::StaticClass())) {
    // A sheet shows on a page control, the second of two, the one shown.
    auto* pages = Make<TPageControl>(form);
    place(pages, form);
    pages->SetHeight(120);
    // Made before the swept sheet, so it gets index 0 and the swept one index 1. The input that
    // makes the other sheet active counts on this order.
    auto* first = Make<TTabSheet>(form);
    first->SetPageControl(pages);
    first->SetCaption(L"First");
    auto* sheet = static_cast<TTabSheet*>(AClass->NewInstance(form));
    sheet->SetPageControl(pages);
    sheet->SetCaption(L"&Wsweep");
    // The sheet shown, so that its face takes the pointer.
    pages->SetActivePage(sheet);
    s.Component = sheet;
    pointAt(sheet);
    // The page control holds the focus for its sheet. As Focusable now differs from Control,
    // AddControlInputs lists no key or focus inputs for a sheet.
    s.Focusable = pages;
    s.FocusableAlive.Reset(pages);
  } else if (AClass->InheritsFrom(TToolButton::StaticClass())) {
    auto* bar = Make<TToolBar>(form);
    bar->SetParent(form);
    bar->SetBounds(140, 40, 240, 30);
    auto* button = static_cast<TToolButton*>(AClass->NewInstance(form));
    button->SetParent(bar);
    button->SetCaption(L"&Wsweep");
    s.Component = button;
    pointAt(button);
    // A tool button is given the pointer and the accelerator but no keys: with no Focusable,
    // AddControlInputs leaves the key and focus inputs out.
    s.Focusable = nullptr;
  } else if (AClass->InheritsFrom(TControl::StaticClass())) {
    auto* control = static_cast<TControl*>(AClass->NewInstance(form));
    s.Component = control;
    place(control, form);
    // The ampersand makes W the accelerator, and the Alt+W input in AddControlInputs presses that
    // letter. The two have to be changed together.
    SetCaptionOf(control, L"&Wsweep");
    pointAt(control);
    // From here on the control is given contents by kind. The casts go to base classes, so that
    // derived controls are filled as well, and a control that matches none of them stays as it was
    // made.
    if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
      GiveStrings(list->Items());
      control->SetHeight(80);
    }
    if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) GiveStrings(combo->Items());
    if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
      GiveStrings(memo->Lines());
      control->SetHeight(80);
    }
    // Some text has to be there: the cut and clear inputs select everything first and would change
    // nothing in an empty edit.
    if (auto* edit = dynamic_cast<TEdit*>(control)) edit->SetText(L"12");
    // The first node gets a child so that expanding it, as one of the inputs does, has something
    // to open.
    if (auto* tree = dynamic_cast<TCustomTreeView*>(control)) {
      TTreeNode* root = tree->Items()->Add(nullptr, L"One");
      tree->Items()->AddChild(root, L"Child");
      tree->Items()->Add(nullptr, L"Two");
      control->SetHeight(100);
    }
    if (auto* pages = dynamic_cast<TPageControl*>(control)) {
      control->SetHeight(120);
      // Two sheets are the least that works: the pointer input on the second tab and the one that
      // sets ActivePageIndex both use index 1.
      for (const Char* caption : {L"First", L"Second"}) {
        auto* sheet = Make<TTabSheet>(form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(caption);
      }
    }
    // One button is added so that the part named its button, which ControlParts finds as the bar's
    // first control, exists.
    if (auto* bar = dynamic_cast<TToolBar*>(control)) {
      control->SetHeight(30);
      auto* button = Make<TToolButton>(form);
      button->SetParent(bar);
      button->SetCaption(L"Tool");
    }
    if (dynamic_cast<TGraphicControl*>(control)) s.Focusable = nullptr;
  } else if (AClass->InheritsFrom(TBasicAction::StaticClass()) || AClass->InheritsFrom(TCustomActionList::StaticClass())) {
    // The action is in a list and a button uses it; Ctrl+Q is its shortcut.
    TCustomAction* action = nullptr;
    // Whichever of the two is swept, the other is made plain: a swept list gets a TAction, a swept
    // action gets a TActionList. Everything below is then the same for both.
    if (AClass->InheritsFrom(TCustomActionList::StaticClass())) {
      s.Actions = static_cast<TActionList*>(AClass->NewInstance(form));
      s.Component = s.Actions;
      action = Make<TAction>(form);
    } else {
      s.Actions = Make<TActionList>(form);
      action = dynamic_cast<TCustomAction*>(AClass->NewInstance(form));
      s.Component = action;
    }
    // A basic action that is not a TCustomAction makes the cast above give null. It has none of
    // the members set below, so no subject is made and the form is not shown.
    if (!action) return nullptr;
    s.ActionsAlive.Reset(s.Actions);
    // The list holds nothing else, so the action becomes entry 0, the one AddActionInputs looks
    // up.
    action->SetActionList(s.Actions);
    action->SetCaption(L"&Wsweep");
    action->SetShortCut(ShortCut('Q', TShiftState{ssCtrl}));
    auto* button = Make<TButton>(form);
    place(button, form);
    // The button is given no caption of its own: the Alt+W input reaches it through the caption it
    // takes from the action.
    button->SetAction(action);
    pointAt(button);
  } else if (AClass->InheritsFrom(TCustomImageList::StaticClass())) {
    // An image list has no face and no focus. Control and Focusable stay null, and its inputs come
    // from AddImageListInputs alone.
    s.Component = static_cast<TComponent*>(AClass->NewInstance(form));
  } else if (AClass->InheritsFrom(TPopupMenu::StaticClass())) {
    s.Popup = static_cast<TPopupMenu*>(AClass->NewInstance(form));
    s.Component = s.Popup;
    AddMenuEntry(s.Popup->Items(), L"&Entry", form);
    AddMenuEntry(s.Popup->Items(), L"&Other", form);
    s.Panel = MakeMenuPanel(s, s.Popup);
    pointAt(s.Panel);
    // Two controls use the menu: the panel for the pointer, and Before for the keys, since
    // Shift+F10 opens the menu of the control that has the focus.
    s.Focusable = s.Case.Before;
    s.FocusableAlive.Reset(s.Case.Before);
    s.Case.Before->SetPopupMenu(s.Popup);
  } else if (AClass->InheritsFrom(TMainMenu::StaticClass())) {
    s.MainMenu = static_cast<TMainMenu*>(AClass->NewInstance(form));
    s.Component = s.MainMenu;
    TMenuItem* file = AddMenuEntry(s.MainMenu->Items(), L"&File", form);
    // The caption and the shortcut serve two different inputs: O pressed while File is open, and
    // Ctrl+O with no menu open.
    AddMenuEntry(file, L"&Open", form)->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    form->SetMenu(s.MainMenu);
    s.Focusable = s.Case.Before;
    s.FocusableAlive.Reset(s.Case.Before);
  } else if (AClass->InheritsFrom(TMenuItem::StaticClass())) {
    // The item sits in the form's main menu, under File; an input that gives
    // it through a popup menu moves it there first.
    s.MainMenu = Make<TMainMenu>(form);
    TMenuItem* file = AddMenuEntry(s.MainMenu->Items(), L"&File", form);
    // Takes the same place, caption and shortcut as the Open entry of the main menu branch, so one
    // set of main menu inputs serves both subjects.
    auto* item = static_cast<TMenuItem*>(AClass->NewInstance(form));
    item->SetCaption(L"&Open");
    item->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    file->Add(item);
    s.Component = item;
    form->SetMenu(s.MainMenu);
    s.Popup = Make<TPopupMenu>(form);
    s.Panel = MakeMenuPanel(s, s.Popup);
    pointAt(s.Panel);
    s.Focusable = s.Case.Before;
    s.FocusableAlive.Reset(s.Case.Before);
  } else {
    return nullptr;
  }
  // Done once for all branches, when Component is known. The form is shown last, with parents,
  // contents and menus already in place.
  s.Subject = s.Component;
  s.SubjectAlive.Reset(s.Component);
  if (s.Popup) s.PopupAlive.Reset(s.Popup);
  s.Case.Show();
  return subject;
}

// ---- the inputs

template <class T>
TInput FromCode(const std::string& AName, std::function<void(T*)> ACall,
                std::function<bool(TSubject&)> APrepare = FocusBefore) {
  return FromCodeOn<T, TPlatformSubject>(AName, std::move(ACall), std::move(APrepare));
}

// Moving the focus can run code that frees the subject, so its life is read last, after the move.
// False means that the input could not be prepared: the control is gone, cannot take the focus or
// did not get it.
bool FocusSubject(TSubject& S) {
  TWinControl* control = AsPlatform(S).LiveFocusable();
  return control && control->CanFocus() && TCaseForm::FocusInside(control) && S.Alive();
}

// Turns a point in client coordinates into a locator that gives screen coordinates. The control is
// looked up when the locator is called, not when it is made, so the point follows the subject the
// step is run on. No value comes back when the control is gone or AWhere finds no such part.
TLocate ControlPoint(std::function<std::optional<TPoint>(TControl*)> AWhere) {
  return [AWhere](TSubject& s) -> std::optional<TPoint> {
    TControl* control = AsPlatform(s).LiveControl();
    if (!control) return std::nullopt;
    std::optional<TPoint> at = AWhere(control);
    if (!at) return std::nullopt;
    return control->ClientToScreen(*at);
  };
}

// S decides only which parts are listed; each locator finds its control again from the subject it
// is given. The static casts in the locators rest on this, as a part is listed only for a control
// of the matching class.
std::vector<TPart> ControlParts(TPlatformSubject& S) {
  std::vector<TPart> parts;
  if (!S.Control) return parts;
  // Left of the middle: a check box's box, a list's first line, a tree's first node.
  parts.push_back({"the face", ControlPoint([](TControl* c) -> std::optional<TPoint> {
                     const TRect r = c->ClientRect();
                     // A button control that is no push button is a check box or a radio button.
                     // In a client area 24 high the point is 7, 12, on the box and not on the
                     // caption.
                     if (dynamic_cast<TButtonControl*>(c) && !dynamic_cast<TCustomButton*>(c))
                       return TPoint(r.Left + 7, (r.Top + r.Bottom) / 2);
                     if (dynamic_cast<TCustomListBox*>(c) || dynamic_cast<TCustomTreeView*>(c))
                       return TPoint(r.Left + 24, r.Top + 8);
                     // For a client area of 240 by 24 this gives 60, 12. In a combo box that keeps
                     // clear of the arrow, which has a part of its own 8 from the right edge.
                     return TPoint(r.Left + (r.Right - r.Left) / 4, (r.Top + r.Bottom) / 2);
                   })});
  if (dynamic_cast<TCustomComboBox*>(S.Control))
    parts.push_back({"the drop-down arrow", ControlPoint([](TControl* c) -> std::optional<TPoint> {
                       const TRect r = c->ClientRect();
                       return TPoint(r.Right - 8, (r.Top + r.Bottom) / 2);
                     })});
  if (dynamic_cast<TPageControl*>(S.Control))
    parts.push_back({"the second tab", ControlPoint([](TControl* c) -> std::optional<TPoint> {
                       return Centre(static_cast<TPageControl*>(c)->TabRect(1));
                     })});
  if (dynamic_cast<TTabSheet*>(S.Control))
    parts.push_back({"its tab", [](TSubject& s) -> std::optional<TPoint> {
                       auto* sheet = dynamic_cast<TTabSheet*>(AsPlatform(s).LiveControl());
                       TPageControl* pages = sheet ? sheet->PageControl() : nullptr;
                       if (!pages) return std::nullopt;
                       return pages->ClientToScreen(Centre(pages->TabRect(sheet->PageIndex())));
                     }});
  if (dynamic_cast<TToolBar*>(S.Control))
    parts.push_back({"its button", ControlPoint([](TControl* c) -> std::optional<TPoint> {
                       auto* bar = static_cast<TToolBar*>(c);
                       if (bar->ControlCount() == 0) return std::nullopt;
                       TControl* button = bar->Controls(0);
                       // Left and Top are relative to the bar, so the middle of the button is
                       // already in the bar's client coordinates, as ControlPoint expects.
                       return TPoint(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
                     })});
  return parts;
}

// The keys a focused control is given; Ctrl+Tab and Shift+F10 besides.
std::vector<TKeyCase> ControlKeys() {
  std::vector<TKeyCase> keys = EditingKeys(false);
  keys.push_back({"Ctrl+Tab", {VK_TAB}, {VK_CONTROL}});
  keys.push_back({"Shift+F10", {VK_F10}, {VK_SHIFT}});
  return keys;
}

// The control's own message, sent as the program sends it, with the focus in it.
TInput SentMessage(const std::string& AName, UINT AMessage) {
  return {AName, FocusSubject, [AMessage](TSubject& s) {
            TPlatformSubject* p = &AsPlatform(s);
            return TSteps{[p, AMessage] {
              // Selecting can run a handler that frees the control, so the next line looks it up
              // again instead of reusing this pointer. A combo box is no TCustomEdit and gets the
              // message without a selection made here.
              if (auto* edit = dynamic_cast<TCustomEdit*>(p->LiveFocusable())) edit->SelectAll();
              if (TWinControl* control = p->LiveFocusable()) SendMessageW(control->Handle(), AMessage, 0, 0);
            }};
          }};
}

void AddControlInputs(std::vector<TInput>& AInputs, TPlatformSubject& S) {
  for (const TPart& part : ControlParts(S)) {
    AddPointerInputs(AInputs, part);
    // Copied, because part refers into a vector that is gone after this loop, while the steps run
    // later.
    const TLocate locate = part.Locate;
    // The pointer comes over the part and goes away (enter and leave).
    AInputs.push_back({"pointer over and away from " + part.Name, FocusBefore, [locate](TSubject& s) {
                         // The pointer kept is to the case, not to the form. The case holds the
                         // watch, so a step can still ask whether the form lives after a handler
                         // has freed it.
                         TCaseForm* form = &s.Case;
                         return TSteps{MouseAt(s, locate, TMouseAction::Move), [form] {
                                         if (form->FormAlive.Alive()) SendMouse(TMouseAction::Move, form->AwayPoint());
                                       }};
                       }});
    AInputs.push_back({"wheel over " + part.Name, FocusBefore,
                       [locate](TSubject& s) { return TSteps{MouseAt(s, locate, TMouseAction::WheelDown)}; }});
  }
  // True only when the control under the pointer is also the one that takes the keys. Sheets and
  // tool buttons fail this and get the pointer and accelerator inputs only.
  const bool focusable = S.Focusable && S.Focusable == S.Control;
  if (focusable) {
    for (const TKeyCase& key : ControlKeys())
      AInputs.push_back({std::string("key ") + key.Name, FocusSubject,
                         [key](TSubject&) { return TSteps{Keys(key.Keys, key.Modifiers)}; }});
    AInputs.push_back({"focus in by Tab", FocusBefore, [](TSubject&) { return TSteps{Keys({VK_TAB})}; }});
    AInputs.push_back({"focus out by a click on the next control", FocusSubject, [](TSubject& s) {
                         TCaseForm* form = &s.Case;
                         return TSteps{[form] {
                           if (form->FormAlive.Alive())
                             SendMouse(TMouseAction::Click, form->After->ClientToScreen(TPoint(10, 10)));
                         }};
                       }});
  }
  // The accelerator of its caption, pressed while another control has the focus.
  AInputs.push_back({"its accelerator Alt+W", FocusBefore, [](TSubject&) { return TSteps{Keys({'W'}, {VK_MENU})}; }});
}

// Chooses by Component, not by Control: the button that stands in for an action is not the
// subject, so an action gets none of the button inputs here. The tests are independent, and a
// control gets the inputs of every base class it matches.
void AddEditInputs(std::vector<TInput>& AInputs, TPlatformSubject& S) {
  if (dynamic_cast<TCustomEdit*>(S.Component) || dynamic_cast<TCustomComboBox*>(S.Component)) {
    AInputs.push_back(SentMessage("WM_CUT", WM_CUT));
    AInputs.push_back(SentMessage("WM_PASTE", WM_PASTE));
    AInputs.push_back(SentMessage("WM_CLEAR", WM_CLEAR));
    // Differs from the 12 the edit was set up with, so that the text really changes.
    AInputs.push_back(FromCode<TControl>("Text", [](TControl* c) { c->SetText(L"34"); }));
  }
  if (dynamic_cast<TCustomEdit*>(S.Component))
    AInputs.push_back(FromCode<TCustomEdit>("SelText", [](TCustomEdit* e) {
      e->SelectAll();
      e->SetSelText(L"56");
    }));
  if (dynamic_cast<TCustomListBox*>(S.Component))
    AInputs.push_back(FromCode<TCustomListBox>("ItemIndex", [](TCustomListBox* l) { l->SetItemIndex(1); }));
  if (dynamic_cast<TCustomComboBox*>(S.Component)) {
    AInputs.push_back(FromCode<TCustomComboBox>("ItemIndex", [](TCustomComboBox* c) { c->SetItemIndex(1); }));
    // The list dropped down by the keyboard, a line chosen with the pointer's wheel and Enter.
    AInputs.push_back({"F4, Down, Enter", FocusSubject, [](TSubject&) {
                         return TSteps{Keys({VK_F4}), Keys({VK_DOWN}), Keys({VK_RETURN})};
                       }});
  }
  if (dynamic_cast<TButtonControl*>(S.Component) && !dynamic_cast<TCustomButton*>(S.Component))
    AInputs.push_back(FromCode<TButtonControl>("Checked", [](TButtonControl* b) { b->SetChecked(true); }));
  if (dynamic_cast<TCustomButton*>(S.Component)) {
    // The form's default and cancel buttons answer Enter and Escape given elsewhere.
    AInputs.push_back({"Enter in another control, the button the default one",
                       [](TSubject& s) {
                         // The button is made the default one in the preparation, before the key
                         // is sent, because Enter in another control reaches only the form's
                         // default button. Escape and the cancel button below work in the same
                         // way.
                         if (auto* b = AsPlatform(s).LiveAs<TCustomButton>()) b->SetDefault(true);
                         return FocusBefore(s);
                       },
                       [](TSubject&) { return TSteps{Keys({VK_RETURN})}; }});
    AInputs.push_back({"Escape in another control, the button the cancel one",
                       [](TSubject& s) {
                         if (auto* b = AsPlatform(s).LiveAs<TCustomButton>()) b->SetCancel(true);
                         return FocusBefore(s);
                       },
                       [](TSubject&) { return TSteps{Keys({VK_ESCAPE})}; }});
    AInputs.push_back(FromCode<TCustomButton>("Click", [](TCustomButton* b) { b->Click(); }));
  }
  if (dynamic_cast<TPageControl*>(S.Component))
    AInputs.push_back(FromCode<TPageControl>("ActivePageIndex", [](TPageControl* p) { p->SetActivePageIndex(1); }));
  if (dynamic_cast<TTabSheet*>(S.Component))
    AInputs.push_back(FromCode<TTabSheet>("the other sheet made the active page", [](TTabSheet* t) {
      // The swept sheet is page 1 and was made the active one, so choosing page 0 hides it.
      if (TPageControl* pages = t->PageControl()) pages->SetActivePageIndex(0);
    }));
  if (dynamic_cast<TCustomTreeView*>(S.Component))
    AInputs.push_back(FromCode<TCustomTreeView>("a node selected and expanded", [](TCustomTreeView* t) {
      TTreeNode* first = t->Items()->GetFirstNode();
      // Selecting the node can run a handler that frees the tree, and the nodes go with it. The
      // node is therefore touched again only while this watch says the tree lives.
      TObjectWatch tree(t);
      t->SetSelected(first);
      if (tree.Alive()) first->Expand(false);
    }));
}

void AddFormInputs(std::vector<TInput>& AInputs) {
  using F = TForm;
  // The point that takes the pointer away from a part serves here as the form's own face.
  AInputs.push_back({"click the form", FocusBefore, [](TSubject& s) {
                       TCaseForm* form = &s.Case;
                       return TSteps{[form] {
                         if (form->FormAlive.Alive()) SendMouse(TMouseAction::Click, form->AwayPoint());
                       }};
                     }});
  AInputs.push_back({"double click the form", FocusBefore, [](TSubject& s) {
                       TCaseForm* form = &s.Case;
                       return TSteps{[form] {
                         if (form->FormAlive.Alive()) SendMouse(TMouseAction::DoubleClick, form->AwayPoint());
                       }};
                     }});
  AInputs.push_back({"right click the form", FocusBefore, [](TSubject& s) {
                       TCaseForm* form = &s.Case;
                       return TSteps{[form] {
                         if (form->FormAlive.Alive()) SendMouse(TMouseAction::RightClick, form->AwayPoint());
                       }};
                     }});
  // The form previews the keys its controls are given.
  for (const TKeyCase& key : std::vector<TKeyCase>{{"Enter", {VK_RETURN}, {}},
                                                   {"Escape", {VK_ESCAPE}, {}},
                                                   {"a letter", {'A'}, {}},
                                                   {"Tab", {VK_TAB}, {}},
                                                   {"Alt+F4", {VK_F4}, {VK_MENU}}})
    AInputs.push_back({std::string("key ") + key.Name + ", the form previewing keys",
                       [](TSubject& s) {
                         // Set in the preparation, since a form sees the keys of its controls
                         // first only while KeyPreview is on. The focus stays in Before, so each
                         // key is really typed into a control.
                         if (auto* f = AsPlatform(s).LiveAs<F>()) f->SetKeyPreview(true);
                         return FocusBefore(s);
                       },
                       [key](TSubject&) { return TSteps{Keys(key.Keys, key.Modifiers)}; }});
  AInputs.push_back(FromCode<F>("Close", [](F* f) { f->Close(); }));
  AInputs.push_back(FromCode<F>("Hide", [](F* f) { f->Hide(); }));
  // Left and Top are passed back unchanged, so that only the size differs.
  AInputs.push_back(FromCode<F>("a new size", [](F* f) { f->SetBounds(f->Left(), f->Top(), 480, 360); }));
}

// Chooses the first entry of a menu the step before opened, from the menu's loop.
TSteps DownEnter() { return TSteps{Keys({VK_DOWN}), Keys({VK_RETURN})}; }

// The two halves are not alternatives. A menu item has both a popup menu and a main menu set and
// gets both sets of inputs; a popup menu gets only the first and a main menu only the second.
void AddMenuInputs(std::vector<TInput>& AInputs, TPlatformSubject& S) {
  if (S.Popup) {
    // A menu item given through the popup menu is moved there first.
    auto prepare = [](TSubject& s) {
      TPlatformSubject& p = AsPlatform(s);
      // For a popup menu subject LiveAs gives null, and the preparation is no more than setting
      // the focus.
      if (auto* item = p.LiveAs<TMenuItem>(); item && p.PopupAlive.Alive()) {
        // An item can sit in only one menu, so it leaves File before it is added to the popup
        // menu. It is then the sole entry there, the one at position 0 that the inputs choose.
        if (item->Parent()) item->Parent()->Remove(item);
        p.Popup->Items()->Add(item);
      }
      return FocusBefore(s);
    };
    const TLocate panel = [](TSubject& s) -> std::optional<TPoint> {
      TControl* c = AsPlatform(s).LiveControl();
      if (!c) return std::nullopt;
      return c->ClientToScreen(TPoint(20, 20));
    };
    AInputs.push_back({"right click the panel, the first entry chosen by Down, Enter", prepare, [panel](TSubject& s) {
                         TSteps steps{MouseAt(s, panel, TMouseAction::RightClick)};
                         for (auto& step : DownEnter()) steps.push_back(step);
                         return steps;
                       }});
    AInputs.push_back({"right click the panel, Escape", prepare, [panel](TSubject& s) {
                         return TSteps{MouseAt(s, panel, TMouseAction::RightClick), Keys({VK_ESCAPE})};
                       }});
    AInputs.push_back({"right click the panel, a click on the first entry", prepare, [panel](TSubject& s) {
                         TPlatformSubject* p = &AsPlatform(s);
                         return TSteps{MouseAt(s, panel, TMouseAction::RightClick), [p] {
                                         TRect r;
                                         // The watches come first in the chain, as Handle is read
                                         // from the menu itself. Windows gives the rectangle of
                                         // entry 0 in screen coordinates, the kind SendMouse is
                                         // given elsewhere; when the call fails, no click is sent.
                                         if (p->Case.FormAlive.Alive() && p->PopupAlive.Alive() &&
                                             GetMenuItemRect(nullptr, p->Popup->Handle(), 0, reinterpret_cast<RECT*>(&r)))
                                           SendMouse(TMouseAction::Click, Centre(r));
                                       }};
                       }});
    // Only this setup gives the menu to Before as well, so Shift+F10 there is no use for a menu
    // item subject.
    if (dynamic_cast<TPopupMenu*>(S.Component)) {
      AInputs.push_back({"Shift+F10 in the edit that uses it, Down, Enter", FocusBefore, [](TSubject&) {
                           TSteps steps{Keys({VK_F10}, {VK_SHIFT})};
                           for (auto& step : DownEnter()) steps.push_back(step);
                           return steps;
                         }});
      AInputs.push_back({"Popup from code, Down, Enter", FocusBefore, [](TSubject& s) {
                           TSteps steps{CodeOn<TPopupMenu>(AsPlatform(s), [](TPopupMenu* m) { m->Popup(200, 200); })};
                           for (auto& step : DownEnter()) steps.push_back(step);
                           return steps;
                         }});
      // The new entry gets the menu's owner, here the form, like the entries made at the start.
      AInputs.push_back(FromCode<TPopupMenu>("an entry added", [](TPopupMenu* m) {
        AddMenuEntry(m->Items(), L"Added", m->Owner());
      }));
    }
  }
  if (S.MainMenu) {
    // Alt+F opens File by its accelerator and O then chooses Open by the letter marked in its
    // caption.
    AInputs.push_back({"Alt+F, O", FocusBefore, [](TSubject&) { return TSteps{Keys({'F'}, {VK_MENU}), Keys({'O'})}; }});
    AInputs.push_back({"F10, Enter, Enter", FocusBefore,
                       [](TSubject&) { return TSteps{Keys({VK_F10}), Keys({VK_RETURN}), Keys({VK_RETURN})}; }});
    // It takes two Escapes to get out: the first closes File, the second leaves the menu bar.
    AInputs.push_back({"Alt+F, Escape, Escape", FocusBefore,
                       [](TSubject&) { return TSteps{Keys({'F'}, {VK_MENU}), Keys({VK_ESCAPE}), Keys({VK_ESCAPE})}; }});
    AInputs.push_back({"its shortcut Ctrl+O", FocusBefore, [](TSubject&) { return TSteps{Keys({'O'}, {VK_CONTROL})}; }});
    AInputs.push_back({"click File on the menu bar, Down, Enter", FocusBefore, [](TSubject& s) {
                         TCaseForm* form = &s.Case;
                         TSteps steps{[form] {
                           if (!form->FormAlive.Alive()) return;
                           HWND window = form->Form->Handle();
                           TRect r;
                           // The menu is asked of the window and not taken from MainMenu, so a
                           // freed menu component is never read; the live form is all this needs.
                           // Position 0 on the bar is File.
                           if (GetMenuItemRect(window, GetMenu(window), 0, reinterpret_cast<RECT*>(&r)))
                             SendMouse(TMouseAction::Click, Centre(r));
                         }};
                         for (auto& step : DownEnter()) steps.push_back(step);
                         return steps;
                       }});
    if (dynamic_cast<TMainMenu*>(S.Component))
      AInputs.push_back(FromCode<TMainMenu>("an entry added", [](TMainMenu* m) {
        AddMenuEntry(m->Items(), L"&Added", m->Owner());
      }));
  }
  if (dynamic_cast<TMenuItem*>(S.Component)) {
    AInputs.push_back(FromCode<TMenuItem>("Click", [](TMenuItem* i) { i->Click(); }));
    AInputs.push_back(FromCode<TMenuItem>("Caption", [](TMenuItem* i) { i->SetCaption(L"&Changed"); }));
  }
}

void AddActionInputs(std::vector<TInput>& AInputs, TPlatformSubject& S) {
  if (!S.Actions) return;
  AInputs.push_back({"its shortcut Ctrl+Q", FocusBefore, [](TSubject&) { return TSteps{Keys({'Q'}, {VK_CONTROL})}; }});
  // Finds the action anew in each step, through the form and the list that hold it. Null when
  // either is gone or the list has become empty, and the step then does nothing.
  auto action = [](TPlatformSubject& p) -> TCustomAction* {
    if (!p.Case.FormAlive.Alive() || !p.ActionsAlive.Alive() || p.Actions->ActionCount() == 0) return nullptr;
    return dynamic_cast<TCustomAction*>(p.Actions->Actions(0));
  };
  // FromCode would hand over the subject, which is the list when a list is swept. These calls need
  // the action in both cases, so they go through the lookup above.
  auto onAction = [action](const std::string& AName, std::function<void(TCustomAction*)> ACall) {
    return TInput{AName + " from code", FocusBefore, [action, ACall](TSubject& s) {
                    TPlatformSubject* p = &AsPlatform(s);
                    return TSteps{[p, action, ACall] {
                      // A library Exception raised by the call ends this step quietly, and the
                      // steps after it still run. Exceptions of other types are not caught.
                      if (TCustomAction* a = action(*p)) try {
                          ACall(a);
                        } catch (const Exception&) {
                        }
                    }};
                  }};
  };
  AInputs.push_back(onAction("Execute", [](TCustomAction* a) { a->Execute(); }));
  AInputs.push_back(onAction("Update", [](TCustomAction* a) { a->Update(); }));
  AInputs.push_back(onAction("Caption", [](TCustomAction* a) { a->SetCaption(L"&Changed"); }));
  AInputs.push_back(onAction("Enabled", [](TCustomAction* a) { a->SetEnabled(false); }));
  AInputs.push_back(onAction("Checked", [](TCustomAction* a) { a->SetChecked(true); }));
}

void AddImageListInputs(std::vector<TInput>& AInputs, TPlatformSubject& S) {
  if (!dynamic_cast<TCustomImageList*>(S.Component)) return;
  using L = TCustomImageList;
  AInputs.push_back(FromCode<L>("an image added", [](L* l) { AddImage(l); }));
  // An image to take away first, added in a step of its own: its OnChange may free the list.
  auto afterAnImage = [](const std::string& AName, std::function<void(L*)> ACall) {
    // Both steps go through CodeOn, so the call gets the list afresh and not a pointer kept from
    // the step that added the image.
    return TInput{AName + " from code", FocusBefore, [ACall](TSubject& s) {
                    return TSteps{CodeOn<L>(AsPlatform(s), [](L* l) { AddImage(l); }), CodeOn<L>(AsPlatform(s), ACall)};
                  }};
  };
  // Index 0 is there because the step before has added an image; the list starts out empty.
  AInputs.push_back(afterAnImage("an image deleted", [](L* l) { l->Delete(0); }));
  AInputs.push_back(afterAnImage("Clear", [](L* l) { l->Clear(); }));
  AInputs.push_back(FromCode<L>("Width", [](L* l) { l->SetWidth(24); }));
}

// The template is read only for its classes and for which members are set. The steps are given a
// subject when they run and must use that one, never the template.
std::vector<TInput> PlatformInputs(TSubject& ATemplate) {
  TPlatformSubject& subject = AsPlatform(ATemplate);
  std::vector<TInput> inputs;
  if (dynamic_cast<TForm*>(subject.Component)) {
    AddFormInputs(inputs);
    return inputs;
  }
  // An action is no control itself, but the button that uses it is, and takes the pointer and the
  // keys for it. Menus have a panel as their Control too, yet get only the menu inputs.
  if (dynamic_cast<TControl*>(subject.Component) || subject.Actions) AddControlInputs(inputs, subject);
  AddEditInputs(inputs, subject);
  AddMenuInputs(inputs, subject);
  AddActionInputs(inputs, subject);
  AddImageListInputs(inputs, subject);
  return inputs;
}

TFamily PlatformFamily() { return {"platform classes", &MakePlatformSubject, &PlatformInputs, &KnownPlatformFailures()}; }

// Every registered class of the platform class library with published events
// is swept: a new one cannot be left out by forgetting a list.
TEST(PlatformSweepCoverage, TheControlsTheMenusTheActionsAndTheFormAreSwept) {
  // The names below are a minimum, not the list of what is swept: a further registered class is
  // swept and printed without being named here. The test fails when a named class drops out of
  // PlatformClasses, and reports each missing one, as EXPECT_NE does not stop at the first.
  std::vector<std::wstring> names;
  for (TClass c : PlatformClasses()) names.push_back(c->Name);
  for (const wchar_t* expected :
       {L"TEdit", L"TMemo", L"TListBox", L"TComboBox", L"TCheckBox", L"TRadioButton", L"TButton", L"TBitBtn", L"TPanel",
        L"TPageControl", L"TTabSheet", L"TTreeView", L"TToolBar", L"TToolButton", L"TAction", L"TActionList",
        L"TMenuItem", L"TPopupMenu", L"TMainMenu", L"TForm", L"TImageList"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << Narrow(expected) << " is not swept";
  for (const std::wstring& name : names) std::printf("[  CLASS   ] %s\n", Narrow(name).c_str());
}

}  // namespace platformsweep

void RegisterPlatformSweep() {
  // PlatformClasses runs during this call and reads the registry, so the library's classes must be
  // registered by then.
  sweep::RegisterSweepTests("FreeingHandlerSweepPlatform", platformsweep::PlatformClasses(),
                            &platformsweep::PlatformFamily);
}
