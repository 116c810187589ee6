// The freeing-handler sweep of the editors' and the foundation's other
// components: every class of the component stream that is neither an editor
// nor a bar's (a button, a style controller, a repository item, an image
// list), each of its published events with a handler that frees it, and one
// that frees its form, under every input it takes. A control takes the
// pointer on each of its parts, the keys, its accelerator and the focus; a
// component that shows nothing takes what fires its events: a style changed
// from code, an image added, the input of the editor that uses it.
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxTextEdit.h"
#include "editors/family/cxButtons.h"
#include "foundation/cxGraphicsImageList.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "tests/sweep/EditorSweep.h"
#include "tests/sweep/KnownFailures.h"
#include "tests/sweep/SweepRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace componentsweep {

using namespace sweep;
using editorsweep::TEditSubject;

// The component swept; for one that shows nothing, the editor that uses it
// (Edit, null when none does).
struct TComponentSubject : TEditSubject {
  TComponent* Component = nullptr;
  template <class T>
  T* LiveAs() const {
    return Alive() ? dynamic_cast<T*>(Component) : nullptr;
  }
};

TComponentSubject& AsComponent(TSubject& S) { return static_cast<TComponentSubject&>(S); }

// ---- the classes

// The editor class whose properties are the repository item's kind. Found
// once per kind, by making each editor class: the first call is made as the
// classes are listed, so no run pays for making every editor (under the
// guarded heap that is tens of thousands of blocks) each time it makes an
// item's editor.
TClass EditorClassFor(TcxEditRepositoryItem* AItem) {
  static std::map<TClass, TClass> editors;
  const TClass kind = AItem->Properties()->ClassType();
  if (auto known = editors.find(kind); known != editors.end()) return known->second;
  TClass found = nullptr;
  for (TClass c : editorsweep::SweptEditorClasses()) {
    auto* edit = static_cast<TcxCustomEdit*>(c->NewInstance(nullptr));
    const bool fits = edit->Properties()->ClassType() == kind;
    TObject::Free(edit);
    if (fits) {
      found = c;
      break;
    }
  }
  editors.emplace(kind, found);
  return found;
}

bool IsBarsOwn(TClass AClass) {
  for (TClass c = AClass; c; c = c->Parent) {
    const String name = c->Name;
    if (name == L"TdxBarItem" || name == L"TdxBarCustomPopupMenu" || name == L"TdxBarManager" ||
        name == L"TCustomdxBarControl")
      return true;
  }
  return false;
}

// The creatable components of the editors and the foundation (their classes
// are named with the library's prefix) that the editors' sweep and the bars'
// do not walk, each with published events.
std::vector<TClass> OtherComponentClasses() {
  std::vector<TClass> classes;
  for (TClass c : RegisteredClasses()) {
    if (!c->Create || !c->InheritsFrom(TComponent::StaticClass()) || String(c->Name).rfind(L"Tcx", 0) != 0) continue;
    if (c->InheritsFrom(TcxCustomEdit::StaticClass()) || IsBarsOwn(c)) continue;
    auto* component = static_cast<TComponent*>(c->NewInstance(nullptr));
    // A repository item's events fire only in an editor that uses it: the
    // base item, whose properties no editor has, fires none.
    auto* item = dynamic_cast<TcxEditRepositoryItem*>(component);
    if (!PublishedEvents(component).empty() && (!item || EditorClassFor(item))) classes.push_back(c);
    TObject::Free(component);
  }
  return classes;
}

// ---- the subject on its form

void AddMenuEntry(TPopupMenu* AMenu, const Char* ACaption) {
  auto* entry = Make<TMenuItem>(AMenu);
  entry->SetCaption(ACaption);
  AMenu->Items()->Add(entry);
}

std::unique_ptr<TSubject> MakeComponentSubject(TClass AClass) {
  auto subject = std::make_unique<TComponentSubject>();
  TForm* form = subject->Case.Form;
  auto* component = dynamic_cast<TComponent*>(AClass->NewInstance(form));
  if (!component) return nullptr;
  subject->Component = component;
  subject->Subject = component;
  subject->SubjectAlive.Reset(component);
  if (auto* control = dynamic_cast<TWinControl*>(component)) {
    control->SetParent(form);
    control->SetBounds(140, 40, 240, std::max(control->Height(), 24));
    if (const TPropInfo* caption = AClass->FindProperty(L"Caption"); caption && caption->CanWrite(pvStr))
      caption->SetStr(control, L"&Wsweep");
  }
  // A split button: its face clicks, its arrow drops its menu down; its
  // context menu is another.
  if (auto* button = dynamic_cast<TcxButton*>(component)) {
    auto* dropDown = Make<TPopupMenu>(form);
    AddMenuEntry(dropDown, L"Dropped");
    button->SetKind(cxbkDropDownButton);
    button->SetDropDownMenu(dropDown);
    auto* context = Make<TPopupMenu>(form);
    AddMenuEntry(context, L"Context");
    button->SetPopupMenuComponent(context);
  }
  // A style controller styles an editor; a repository item gives an editor of
  // its kind its properties.
  if (auto* controller = dynamic_cast<TcxEditStyleController*>(component)) {
    subject->Edit = Make<TcxTextEdit>(form);
    subject->Edit->SetParent(form);
    subject->Edit->SetBounds(140, 40, 240, 24);
    subject->Edit->Style()->SetStyleController(controller);
  }
  if (auto* item = dynamic_cast<TcxEditRepositoryItem*>(component)) {
    TClass editorClass = EditorClassFor(item);
    if (!editorClass) return nullptr;
    subject->Edit = static_cast<TcxCustomEdit*>(editorClass->NewInstance(form));
    subject->Edit->SetParent(form);
    subject->Edit->SetBounds(140, 40, 240, std::max(subject->Edit->Height(), 24));
    subject->Edit->SetRepositoryItem(item);
    editorsweep::GiveContent(subject->Edit);
  }
  subject->Case.Show();
  return subject;
}

// ---- the inputs

template <class T>
TInput FromCode(const std::string& AName, std::function<void(T*)> ACall,
                std::function<bool(TSubject&)> APrepare = FocusBefore) {
  return FromCodeOn<T, TComponentSubject>(AName, std::move(ACall), std::move(APrepare));
}

bool FocusComponent(TSubject& S) {
  auto* control = AsComponent(S).LiveAs<TWinControl>();
  return control && control->CanFocus() && TCaseForm::FocusInside(control) && S.Alive();
}

void AddControlInputs(std::vector<TInput>& AInputs, TComponentSubject& ASubject) {
  // The pointer on each part.
  std::vector<TPart> parts;
  parts.push_back({"the face", [](TSubject& s) -> std::optional<TPoint> {
                     auto* control = AsComponent(s).LiveAs<TWinControl>();
                     if (!control) return std::nullopt;
                     const TRect r = control->ClientRect();
                     return control->ClientToScreen(TPoint(r.Left + (r.Right - r.Left) / 4, (r.Top + r.Bottom) / 2));
                   }});
  if (dynamic_cast<TcxButton*>(ASubject.Component))
    parts.push_back({"the drop-down arrow", [](TSubject& s) -> std::optional<TPoint> {
                       auto* button = AsComponent(s).LiveAs<TcxButton>();
                       if (!button) return std::nullopt;
                       return button->ClientToScreen(Centre(button->GetDropDownArrowRect()));
                     }});
  for (const TPart& part : parts) AddPointerInputs(AInputs, part);
  // The keys, with the control focused.
  static const TKeyCase keys[] = {
      {"Enter", {VK_RETURN}, {}},  {"Escape", {VK_ESCAPE}, {}},      {"Space", {VK_SPACE}, {}},
      {"Tab", {VK_TAB}, {}},       {"Alt+Down", {VK_DOWN}, {VK_MENU}}, {"Down", {VK_DOWN}, {}},
      {"F4", {VK_F4}, {}},         {"a letter", {'A'}, {}},
  };
  for (const TKeyCase& key : keys)
    AInputs.push_back({std::string("key ") + key.Name, FocusComponent,
                       [key](TSubject&) { return TSteps{Keys(key.Keys, key.Modifiers)}; }});
  // The accelerator of its caption, pressed while another control has the focus.
  AInputs.push_back({"its accelerator Alt+W", FocusBefore, [](TSubject&) { return TSteps{Keys({'W'}, {VK_MENU})}; }});
  AInputs.push_back({"focus in by Tab", FocusBefore, [](TSubject&) { return TSteps{Keys({VK_TAB})}; }});
  AInputs.push_back({"focus out by a click on the next control", FocusComponent, [](TSubject& s) {
                       TCaseForm* form = &s.Case;
                       return TSteps{[form] {
                         if (form->FormAlive.Alive()) SendMouse(TMouseAction::Click, form->After->ClientToScreen(TPoint(10, 10)));
                       }};
                     }});
  if (dynamic_cast<TcxButton*>(ASubject.Component)) {
    // The form's default and cancel buttons answer Enter and Escape given elsewhere.
    AInputs.push_back({"Enter in another control, the button the default one",
                       [](TSubject& s) {
                         if (auto* b = AsComponent(s).LiveAs<TcxButton>()) b->SetDefault(true);
                         return FocusBefore(s);
                       },
                       [](TSubject&) { return TSteps{Keys({VK_RETURN})}; }});
    AInputs.push_back({"Escape in another control, the button the cancel one",
                       [](TSubject& s) {
                         if (auto* b = AsComponent(s).LiveAs<TcxButton>()) b->SetCancel(true);
                         return FocusBefore(s);
                       },
                       [](TSubject&) { return TSteps{Keys({VK_ESCAPE})}; }});
    AInputs.push_back(FromCode<TcxButton>("Click", [](TcxButton* b) { b->Click(); }));
    AInputs.push_back(FromCode<TcxButton>("DropDown", [](TcxButton* b) { b->DropDown(); }));
    AInputs.push_back(FromCode<TcxButton>("Down, in a group,", [](TcxButton* b) {
      b->SetGroupIndex(1);
      b->SetDown(true);
    }));
  }
}

// A picture of 16 by 16 for the image list.
void AddImage(TcxImageList* AList) {
  TObjectPtr<TBitmap> bitmap(Make<TBitmap>());
  bitmap->SetSize(AList->Width(), AList->Height());
  AList->Add(bitmap.get(), nullptr);
}

std::vector<TInput> ComponentInputs(TSubject& ATemplate) {
  TComponentSubject& subject = AsComponent(ATemplate);
  std::vector<TInput> inputs;
  if (dynamic_cast<TWinControl*>(subject.Component)) AddControlInputs(inputs, subject);
  if (dynamic_cast<TcxEditStyleController*>(subject.Component)) {
    using C = TcxEditStyleController;
    inputs.push_back(FromCode<C>("Style.Color", [](C* c) { c->Style()->SetColor(clYellow); }));
    inputs.push_back(FromCode<C>("Style.TextStyle", [](C* c) { c->Style()->SetTextStyle(TFontStyles{fsBold}); }));
    inputs.push_back(FromCode<C>("Style.LookAndFeel.Kind", [](C* c) { c->Style()->LookAndFeel()->SetKind(lfFlat); }));
    inputs.push_back(FromCode<C>("StyleFocused.Color", [](C* c) { c->StyleFocused()->SetColor(clAqua); }));
    inputs.push_back(FromCode<C>("StyleHot.Color", [](C* c) { c->StyleHot()->SetColor(clLime); }));
    // Its editor given the focus, styled by the controller's focused style.
    inputs.push_back({"its editor focused by Tab", FocusBefore, [](TSubject&) { return TSteps{Keys({VK_TAB})}; }});
  }
  if (dynamic_cast<TcxEditRepositoryItem*>(subject.Component)) {
    // The item's events fire under the input of the editor that uses it: one
    // input of each kind the editors' sweep gives (the editors' own events are
    // swept there under all of them).
    static const char* const kept[] = {
        "click the text", "click button 1", "key Enter", "key Escape", "key Down", "key a letter",
        "key the clear key", "focus out by a click on the next control", "drop down from code, Enter",
        "drop down from code, click the popup's first line", "drop down from code, click a calendar day",
        "EditValue from code", "ItemIndex from code"};
    for (TInput& input : editorsweep::EditorInputs(subject))
      if (std::find_if(std::begin(kept), std::end(kept), [&](const char* k) { return input.Name == k; }) !=
          std::end(kept))
        inputs.push_back(std::move(input));
    using I = TcxEditRepositoryItem;
    inputs.push_back(FromCode<I>("Properties.ReadOnly", [](I* i) { i->Properties()->SetReadOnly(true); }));
    inputs.push_back(FromCode<I>("Properties.Alignment.Horz", [](I* i) {
      i->Properties()->Alignment()->SetHorz(taRightJustify);
    }));
  }
  if (dynamic_cast<TcxImageList*>(subject.Component)) {
    using L = TcxImageList;
    inputs.push_back(FromCode<L>("an image added", [](L* l) { AddImage(l); }));
    // An image to take away first, added in a step of its own: its OnChange may free the list.
    auto afterAnImage = [](const std::string& AName, std::function<void(L*)> ACall) {
      return TInput{AName + " from code", FocusBefore, [ACall](TSubject& s) {
                      return TSteps{CodeOn<L>(AsComponent(s), [](L* l) { AddImage(l); }), CodeOn<L>(AsComponent(s), ACall)};
                    }};
    };
    inputs.push_back(afterAnImage("an image deleted", [](L* l) { l->Delete(0); }));
    inputs.push_back(afterAnImage("Clear", [](L* l) { l->Clear(); }));
    inputs.push_back(FromCode<L>("Width", [](L* l) { l->SetWidth(24); }));
  }
  return inputs;
}

TFamily ComponentFamily() {
  return {"other components", &MakeComponentSubject, &ComponentInputs, &KnownEditorFailures()};
}

// Every component of the editors and the foundation with published events is
// swept by one of the sweeps: a new class cannot be left out by forgetting a list.
TEST(ComponentSweepCoverage, TheButtonTheControllerTheRepositoryItemsAndTheImageListAreSwept) {
  std::vector<std::wstring> names;
  for (TClass c : OtherComponentClasses()) names.push_back(c->Name);
  for (const wchar_t* expected : {L"TcxButton", L"TcxEditStyleController", L"TcxEditRepositoryTextItem",
                                  L"TcxEditRepositoryDateItem", L"TcxImageList", L"TcxCustomCalendar"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << Narrow(expected) << " is not swept";
  for (const std::wstring& name : names) std::printf("[  CLASS   ] %s\n", Narrow(name).c_str());
}

}  // namespace componentsweep

void RegisterComponentSweep() {
  sweep::RegisterSweepTests("FreeingHandlerSweepComponents", componentsweep::OtherComponentClasses(),
                            &componentsweep::ComponentFamily);
}
