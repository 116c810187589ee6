// The freeing-handler sweep of the bar items: every item class of the bar
// item registry, on a toolbar of a bar manager on a shown form (a button after it), each of its
// published events and its manager's with a handler that frees the sender
// (the item, or the manager for the manager's events), and one that frees the
// form, under every input an item takes: the pointer on it and on its open
// menu, the keyboard's navigation to it, keys into its edit, its accelerator,
// the value set by the program, and the item chosen in a popup menu.
#include "bars/controls/dxBarApplicationMenuControl.h"
#include "bars/controls/dxBarMenuAnimation.h"
#include "bars/controls/dxBarToolbarControl.h"
#include "bars/model/dxBar.h"
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemLinks.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarPopupMenus.h"
#include "bars/model/dxBarRoutines.h"
#include "bars/model/dxBarSubItems.h"
#include "editors/family/cxBarEditItem.h"
#include "platform/core/Variants.h"
#include "tests/support/AnimationHold.h"
#include "tests/support/MessagePump.h"
#include "tests/sweep/KnownFailures.h"
#include "tests/sweep/SweepEngine.h"
#include "tests/sweep/SweepRegistration.h"

#include <gtest/gtest.h>

#include <optional>

namespace barsweep {

using namespace sweep;

// A subject of a bar manager: the manager's events fire under its input too.
struct TManagedSubject : TSubject {
  TdxBarManager* Manager = nullptr;
  std::vector<TEventSlot> Events() override {
    std::vector<TEventSlot> slots = PublishedEvents(Subject);
    for (TEventSlot& slot : PublishedEvents(Manager)) {
      slot.Path = "BarManager." + slot.Path;
      slots.push_back(slot);
    }
    return slots;
  }
};

struct TBarSubject : TManagedSubject {
  TdxBar* Bar = nullptr;
  TdxBarItem* Item = nullptr;
  TdxBarPopupMenu* Menu = nullptr;   // holds a second link of the item
  // A class may refuse toolbars (a separator): then it is swept in the menu only.
  bool OnToolbar = true;
  TObjectWatch ManagerAlive;
  TdxBarItem* Live() const { return Alive() ? Item : nullptr; }
};

TBarSubject& AsBar(TSubject& S) { return static_cast<TBarSubject&>(S); }

// ---- the item on its toolbar, with something to show

TdxBarButton* AddEntry(TdxBarManager* AManager, TdxBarItemLinks* ALinks, const wchar_t* ACaption) {
  TdxBarButton* button = AManager->AddButton();
  button->SetCaption(ACaption);
  ALinks->Add(button);
  return button;
}

void GiveContent(TBarSubject& S) {
  S.Item->SetCaption(L"&Wsweep");
  for (const TPropInfo* p : S.Item->ClassType()->Properties())
    if (p->Kind() == tkClass && p->CanRead(pvObj))
      if (auto* strings = dynamic_cast<TStrings*>(p->GetObj(S.Item)); strings && strings->Count() == 0)
        for (const Char* text : {L"One", L"Two", L"Three"}) strings->Add(text);
  // A side band, so that the menu's drawing runs OnPaintBar.
  if (auto* sub = dynamic_cast<TCustomdxBarSubItem*>(S.Item)) {
    AddEntry(S.Manager, sub->ItemLinks(), L"Entry");
    sub->SetBarSize(16);
  }
  // A button shows its drop-down arrow: the arrow opens a menu of its own.
  if (auto* button = dynamic_cast<TdxBarButton*>(S.Item)) {
    auto* dropDown = Make<TdxBarPopupMenu>(S.Case.Form);
    dropDown->SetBarManager(S.Manager);
    AddEntry(S.Manager, dropDown->ItemLinks(), L"Dropped");
    button->SetButtonStyle(bsDropDown);
    button->SetDropDownMenu(dropDown);
  }
}

std::unique_ptr<TSubject> MakeBarSubject(TClass AClass) {
  auto subject = std::make_unique<TBarSubject>();
  TForm* form = subject->Case.Form;
  subject->Manager = Make<TdxBarManager>(form);
  subject->ManagerAlive.Reset(subject->Manager);
  subject->Item = subject->Manager->AddItem(AClass);
  subject->Subject = subject->Item;
  subject->SubjectAlive.Reset(subject->Item);
  GiveContent(*subject);
  subject->Bar = subject->Manager->AddToolBar();
  subject->Bar->SetDockingStyle(dsTop);
  String refusal;
  subject->OnToolbar = subject->Bar->ItemLinks()->CanContainItem(subject->Item, refusal);
  if (subject->OnToolbar) {
    subject->Bar->ItemLinks()->Add(subject->Item);
    // A neighbour after it: Tab and the arrows leave the item for another
    // control, whose selection follows the item's exit handlers.
    AddEntry(subject->Manager, subject->Bar->ItemLinks(), L"Next");
  }
  subject->Menu = Make<TdxBarPopupMenu>(form);
  subject->Menu->SetBarManager(subject->Manager);
  subject->Menu->ItemLinks()->Add(subject->Item);
  subject->Bar->SetVisible(true);
  subject->Case.Show();
  return subject;
}

// ---- where things are on the screen

TWinControl* WindowOf(IdxBarControl* AControl) {
  return AControl ? dynamic_cast<TWinControl*>(AControl->BarControlObject()) : nullptr;
}

// A point of the first link of ALinks in its shown window, AAt picking it from the rectangle.
std::optional<TPoint> LinkPoint(TdxBarItemLinks* ALinks, const std::function<TPoint(const TRect&)>& AAt) {
  if (!ALinks || ALinks->Count() == 0) return std::nullopt;
  TWinControl* window = WindowOf(ALinks->BarControl());
  if (!window || !window->HandleAllocated() || !IsWindowVisible(window->WindowHandle())) return std::nullopt;
  const TRect r = ALinks->Items(0)->ItemRect();
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  return window->ClientToScreen(AAt(r));
}

std::vector<TPart> ItemParts() {
  auto onBar = [](std::function<TPoint(const TRect&)> AAt) -> TLocate {
    return [AAt](TSubject& s) -> std::optional<TPoint> {
      TBarSubject& bar = AsBar(s);
      if (!bar.Live()) return std::nullopt;
      return LinkPoint(bar.Bar->ItemLinks(), AAt);
    };
  };
  return {
      {"it", onBar([](const TRect& r) { return TPoint(r.Left + std::min(12, r.Width() / 3), (r.Top + r.Bottom) / 2); })},
      {"its right end", onBar([](const TRect& r) { return TPoint(r.Right - 5, (r.Top + r.Bottom) / 2); })},
  };
}

// The first entry of the menu the item opened (a sub item's, a button's drop-down).
std::optional<TPoint> OpenMenuEntry(TSubject& S) {
  TBarSubject& bar = AsBar(S);
  TdxBarItem* item = bar.Live();
  if (!item) return std::nullopt;
  TdxBarItemLinks* links = item->ItemLinks();
  if (auto* button = dynamic_cast<TdxBarButton*>(item); button && button->DropDownMenu())
    links = button->DropDownMenu()->ItemLinks();
  return LinkPoint(links, Centre);
}

// ---- the inputs

bool Nothing(TSubject& S) { return S.Alive(); }

// The popup menu popped up away from the form's controls, while the subject is there.
TInputDriver::TStep PopupAway(TSubject& S, TdxBarCustomPopupMenu* AMenu) {
  return [&S, AMenu] {
    if (S.Alive()) AMenu->Popup(S.Case.AwayPoint().X - 200, S.Case.AwayPoint().Y - 200);
  };
}

// The first entry of the popup menu, while the subject is there.
TLocate MenuEntry(TdxBarCustomPopupMenu* AMenu) {
  return [AMenu](TSubject& s) -> std::optional<TPoint> {
    if (!s.Alive()) return std::nullopt;
    return LinkPoint(AMenu->ItemLinks(), Centre);
  };
}

// Runs the steps of a preparation to the end, as the input driver does.
bool Settle(const TSteps& ASteps) {
  TInputDriver driver;
  bool loopLeftOpen = false;
  return driver.Run(ASteps, loopLeftOpen);
}

// The keyboard's road to the item: Alt selects the bars' default object, the
// item of the only toolbar.
bool SelectByKeyboard(TSubject& S) { return FocusBefore(S) && Settle({Keys({VK_MENU})}) && S.Alive(); }

// The item's own edit, activated by a click on it.
bool ClickIntoEdit(TSubject& S) {
  if (!FocusBefore(S)) return false;
  return Settle({MouseAt(S, ItemParts()[0].Locate, TMouseAction::Click)}) && S.Alive();
}

const std::vector<TKeyCase>& NavigationKeys() {
  static const std::vector<TKeyCase> keys = {
      {"Enter", {VK_RETURN}, {}}, {"Space", {VK_SPACE}, {}}, {"Escape", {VK_ESCAPE}, {}},
      {"Down", {VK_DOWN}, {}},    {"Up", {VK_UP}, {}},       {"Right", {VK_RIGHT}, {}},
      {"Left", {VK_LEFT}, {}},    {"Tab", {VK_TAB}, {}},     {"Home", {VK_HOME}, {}},
      {"End", {VK_END}, {}},      {"F4", {VK_F4}, {}},       {"its accelerator letter", {'W'}, {}},
  };
  return keys;
}

bool HasWindowEdit(TdxBarItem* AItem) {
  return dynamic_cast<TdxBarWindowItem*>(AItem) != nullptr;
}

// A published property of the item set by the program, when it has one of that name and kind.
TInputDriver::TStep SetByCode(TBarSubject& S, const Char* AName, std::function<void(const TPropInfo*, TObject*)> ASet) {
  return [&S, AName, ASet] {
    TdxBarItem* item = S.Live();
    if (!item) return;
    if (const TPropInfo* p = item->ClassType()->FindProperty(AName)) try {
        ASet(p, item);
      } catch (const Exception&) {
      }
  };
}

std::vector<TInput> BarInputs(TSubject& ATemplate) {
  TBarSubject& subject = AsBar(ATemplate);
  std::vector<TInput> inputs;
  if (subject.OnToolbar)
    for (const TPart& part : ItemParts()) {
      AddPointerInputs(inputs, part);
      // What the click opened (a sub item's menu, a button's drop-down), and its entry chosen.
      inputs.push_back({"click, then the entry of its menu, " + part.Name, FocusBefore, [locate = part.Locate](TSubject& s) {
                          return TSteps{MouseAt(s, locate, TMouseAction::Click), MouseAt(s, &OpenMenuEntry, TMouseAction::Click)};
                        }});
    }
  if (subject.OnToolbar) {
    for (const TKeyCase& key : NavigationKeys())
      inputs.push_back({std::string("Alt, then ") + key.Name, SelectByKeyboard,
                        [key](TSubject&) { return TSteps{Keys(key.Keys, key.Modifiers)}; }});
    inputs.push_back({"Alt, Down, then Enter on its menu's entry", SelectByKeyboard,
                      [](TSubject&) { return TSteps{Keys({VK_DOWN}), Keys({VK_RETURN})}; }});
    inputs.push_back({"its accelerator Alt+W", FocusBefore, [](TSubject&) { return TSteps{Keys({'W'}, {VK_MENU})}; }});
  }
  if (subject.OnToolbar && HasWindowEdit(subject.Item))
    for (const TKeyCase& key : EditingKeys(false))
      inputs.push_back({std::string("in its edit, ") + key.Name, ClickIntoEdit,
                        [key](TSubject&) { return TSteps{Keys(key.Keys, key.Modifiers)}; }});
  // The item in a popup menu: the menu's own loop runs while it is chosen.
  inputs.push_back({"in a popup menu, a click on it", FocusBefore, [](TSubject& s) {
                      TdxBarPopupMenu* menu = AsBar(s).Menu;
                      return TSteps{PopupAway(s, menu), MouseAt(s, MenuEntry(menu), TMouseAction::Click)};
                    }});
  inputs.push_back({"in a popup menu, Down and Enter", FocusBefore, [](TSubject& s) {
                      return TSteps{PopupAway(s, AsBar(s).Menu), Keys({VK_DOWN}), Keys({VK_RETURN})};
                    }});
  inputs.push_back({"in a popup menu, Escape", FocusBefore,
                    [](TSubject& s) { return TSteps{PopupAway(s, AsBar(s).Menu), Keys({VK_ESCAPE})}; }});
  // The value set by the program.
  inputs.push_back({"Text from code", Nothing, [](TSubject& s) {
                      return TSteps{SetByCode(AsBar(s), L"Text", [](const TPropInfo* p, TObject* o) {
                        if (p->CanWrite(pvStr)) p->SetStr(o, L"34");
                      })};
                    }});
  inputs.push_back({"ItemIndex from code", Nothing, [](TSubject& s) {
                      return TSteps{SetByCode(AsBar(s), L"ItemIndex", [](const TPropInfo* p, TObject* o) {
                        if (p->CanWrite(pvOrd)) p->SetOrd(o, 1);
                      })};
                    }});
  inputs.push_back({"EditValue from code", Nothing, [](TSubject& s) {
                      return TSteps{SetByCode(AsBar(s), L"EditValue", [](const TPropInfo* p, TObject* o) {
                        if (p->CanWrite(pvVariant)) p->SetVariant(o, Variant(String(L"34")));
                      })};
                    }});
  return inputs;
}

// ---- the popup menus: the menu itself is the subject

struct TMenuSubject : TManagedSubject {
  TdxBarCustomPopupMenu* Menu = nullptr;
  // An unfolding menu is held at its first frame until a key or a click ends
  // the animation: the input always meets it animating.
  bool Unfolding = false;
  ~TMenuSubject() override {
    if (Unfolding) dxBarAnimationFramePacer() = nullptr;
  }
  TdxBarCustomApplicationMenu* ApplicationMenu() const {
    return Alive() ? dynamic_cast<TdxBarCustomApplicationMenu*>(Menu) : nullptr;
  }
};

TMenuSubject& AsMenu(TSubject& S) { return static_cast<TMenuSubject&>(S); }

std::unique_ptr<TSubject> MakeMenuSubject(TClass AClass) {
  auto subject = std::make_unique<TMenuSubject>();
  TForm* form = subject->Case.Form;
  subject->Manager = Make<TdxBarManager>(form);
  TObject* made = AClass->NewInstance(form);
  subject->Menu = dynamic_cast<TdxBarCustomPopupMenu*>(made);
  if (!subject->Menu) {
    TObject::Free(made);
    return nullptr;
  }
  subject->Subject = subject->Menu;
  subject->SubjectAlive.Reset(subject->Menu);
  subject->Menu->SetBarManager(subject->Manager);
  subject->Menu->SetBarSize(16);   // its side band runs OnPaintBar
  AddEntry(subject->Manager, subject->Menu->ItemLinks(), L"&Entry");
  AddEntry(subject->Manager, subject->Menu->ItemLinks(), L"&Second");
  if (TdxBarCustomApplicationMenu* menu = subject->ApplicationMenu()) {
    menu->ExtraPaneItems()->Add()->SetText(L"C:\\图纸\\柜体.dwg");
    TdxBarButton* options = subject->Manager->AddButton();
    options->SetCaption(L"选项(&O)");
    menu->Buttons()->Add()->SetItem(options);
  }
  subject->Case.Show();
  return subject;
}

// The application menu's window while it is open.
TdxBarApplicationMenuControl* ApplicationMenuWindow(TMenuSubject& S) {
  TdxBarCustomApplicationMenu* menu = S.ApplicationMenu();
  IdxBarControl* bar = menu ? menu->SubMenuControl() : nullptr;
  return bar ? dynamic_cast<TdxBarApplicationMenuControl*>(bar->BarControlObject()) : nullptr;
}

// A visible link of an open application menu's window: of its extra pane, or of its buttons.
std::optional<TPoint> ApplicationMenuLink(TMenuSubject& S, bool APane, int AVisibleIndex) {
  TdxBarApplicationMenuControl* window = ApplicationMenuWindow(S);
  if (!window) return std::nullopt;
  TCustomdxBarControl* bar = window;
  TdxBarItemLinks* links = window->ButtonLinks();
  if (APane) {
    TdxBarExtraPaneControl* pane = window->ExtraPaneControl();
    if (!pane) return std::nullopt;
    bar = pane;
    links = pane->ItemLinks();
  }
  if (!links || links->VisibleItemCount() <= AVisibleIndex || !bar->HandleAllocated()) return std::nullopt;
  const TRect r = links->VisibleItems(AVisibleIndex)->ItemRect();
  if (r.Width() <= 0 || r.Height() <= 0) return std::nullopt;
  return bar->ClientToScreen(Centre(r));
}

bool IsApplicationMenu(TSubject& S) { return FocusBefore(S) && AsMenu(S).ApplicationMenu(); }

std::vector<TInput> MenuInputs(TSubject&) {
  auto popup = [](TMenuSubject& s) { return PopupAway(s, s.Menu); };
  auto entry = [](TMenuSubject& s, TMouseAction AAction) { return MouseAt(s, MenuEntry(s.Menu), AAction); };
  std::vector<TInput> inputs;
  auto add = [&](const std::string& AName, std::function<TSteps(TMenuSubject&)> ASteps) {
    inputs.push_back({"popped up, " + AName, FocusBefore, [ASteps](TSubject& s) { return ASteps(AsMenu(s)); }});
  };
  add("then Escape", [popup](TMenuSubject& s) { return TSteps{popup(s), Keys({VK_ESCAPE})}; });
  add("then a click on its entry", [popup, entry](TMenuSubject& s) { return TSteps{popup(s), entry(s, TMouseAction::Click)}; });
  add("then a right click on its entry", [popup, entry](TMenuSubject& s) { return TSteps{popup(s), entry(s, TMouseAction::RightClick)}; });
  add("then Down and Enter", [popup](TMenuSubject& s) { return TSteps{popup(s), Keys({VK_DOWN}), Keys({VK_RETURN})}; });
  add("then its entry's accelerator", [popup](TMenuSubject& s) { return TSteps{popup(s), Keys({'E'})}; });
  add("then a click away", [popup](TMenuSubject& s) {
    TCaseForm* form = &s.Case;
    return TSteps{popup(s), [form] {
                    if (form->FormAlive.Alive()) SendMouse(TMouseAction::Click, form->AwayPoint());
                  }};
  });
  add("then Alt", [popup](TMenuSubject& s) { return TSteps{popup(s), Keys({VK_MENU})}; });
  // Still unfolding when the key comes: the key ends the animation first.
  auto unfolding = [](TMenuSubject& s) {
    return [&s] {
      if (!s.Alive()) return;
      s.Unfolding = true;
      dxBarAnimationFramePacer() = &HoldAnimationUntilItEnds;
      s.Manager->SetMenuAnimations(maUnfold);
      s.Menu->Popup(s.Case.AwayPoint().X - 200, s.Case.AwayPoint().Y - 200);
    };
  };
  for (const auto& [name, keys] : std::vector<std::pair<std::string, std::vector<WORD>>>{
           {"Escape", {VK_ESCAPE}}, {"Down and Enter", {VK_DOWN, VK_RETURN}}})
    inputs.push_back({"popped up unfolding, then " + name, FocusBefore, [unfolding, keys](TSubject& s) {
                        TSteps steps{unfolding(AsMenu(s))};
                        for (WORD key : keys) steps.push_back(Keys({key}));
                        return steps;
                      }});
  // The application menu's extra pane (its header first, then the entry) and its row of buttons.
  auto appLink = [](bool APane, int AIndex) -> TLocate {
    return [APane, AIndex](TSubject& s) { return ApplicationMenuLink(AsMenu(s), APane, AIndex); };
  };
  auto addApp = [&](const std::string& AName, std::function<TSteps(TMenuSubject&)> ASteps) {
    inputs.push_back({"popped up, " + AName, IsApplicationMenu, [ASteps](TSubject& s) { return ASteps(AsMenu(s)); }});
  };
  addApp("then a click on its extra pane's entry", [popup, appLink](TMenuSubject& s) {
    return TSteps{popup(s), MouseAt(s, appLink(true, 1), TMouseAction::Click)};
  });
  addApp("then its extra pane entry's accelerator", [popup](TMenuSubject& s) { return TSteps{popup(s), Keys({'1'})}; });
  addApp("then a click on its button", [popup, appLink](TMenuSubject& s) {
    return TSteps{popup(s), MouseAt(s, appLink(false, 0), TMouseAction::Click)};
  });
  return inputs;
}

// ---- the classes

std::vector<TClass> BarItemClasses() {
  std::vector<TClass> classes;
  TdxBarItemList* registry = dxBarSharedItemClassRegistry();
  for (int i = 0; i < registry->Count(); ++i) {
    TClass c = registry->ItemClassAt(i);
    if (c->Create && std::find(classes.begin(), classes.end(), c) == classes.end()) classes.push_back(c);
  }
  return classes;
}

// The popup menu classes of the component stream.
std::vector<TClass> PopupMenuClasses() {
  std::vector<TClass> classes;
  for (TClass c : RegisteredClasses())
    if (c->Create && c->InheritsFrom(TdxBarCustomPopupMenu::StaticClass())) classes.push_back(c);
  return classes;
}

TFamily MenuFamily() { return {"popup menus", &MakeMenuSubject, &MenuInputs, &KnownBarFailures()}; }

TFamily BarFamily() { return {"bar items", &MakeBarSubject, &BarInputs, &KnownBarFailures()}; }

}  // namespace barsweep

void RegisterBarSweep() {
  sweep::RegisterSweepTests("FreeingHandlerSweepBarItems", barsweep::BarItemClasses(), &barsweep::BarFamily);
  sweep::RegisterSweepTests("FreeingHandlerSweepBarMenus", barsweep::PopupMenuClasses(), &barsweep::MenuFamily);
}
