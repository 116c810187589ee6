// The freeing-handler sweep of the editors: every editor class the component
// stream knows, each of its published events (its own and its properties'),
// with a handler that frees the editor, and one that frees its form, under
// every input an editor takes. The case runs with the guarded heap open:
// whatever touches the freed editor faults, and the failure names class,
// event and input.
#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditProperties.h"
#include "editors/core/cxEditRepositoryItems.h"
#include "editors/core/cxEditViewData.h"
#include "editors/core/cxTextEdit.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxCalendar.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxRadioGroup.h"
#include "foundation/cxClasses.h"
#include "platform/core/Variants.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Menus.h"
#include "tests/support/MessagePump.h"
#include "tests/sweep/EditorSweep.h"
#include "tests/sweep/KnownFailures.h"
#include "tests/sweep/SweepRegistration.h"

#include <gtest/gtest.h>

#include <optional>

namespace editorsweep {

using namespace sweep;

// ---- content, so that every input has something to act on

void FillCollection(TCollection* AItems) {
  if (AItems->Count() > 0) return;
  for (int i = 0; i < 3; ++i) {
    TCollectionItem* item = AItems->Add();
    for (const TPropInfo* p : item->ClassType()->Properties()) {
      if ((p->Name == L"Caption" || p->Name == L"Description") && p->CanWrite(pvStr))
        p->SetStr(item, L"Entry " + IntToStr(i + 1));
      else if (p->Name == L"Value" && p->CanWrite(pvVariant))
        p->SetVariant(item, Variant(i));
    }
  }
}

void GiveLists(TObject* AHolder) {
  for (const TPropInfo* p : AHolder->ClassType()->Properties()) {
    if (p->Name == L"Caption" && p->CanWrite(pvStr)) p->SetStr(AHolder, L"&Wsweep");
    if (p->Kind() != tkClass || !p->CanRead(pvObj)) continue;
    TObject* value = p->GetObj(AHolder);
    if (auto* strings = dynamic_cast<TStrings*>(value)) {
      if (strings->Count() == 0)
        for (const Char* text : {L"One", L"Two", L"Three"}) strings->Add(text);
    } else if (auto* items = dynamic_cast<TCollection*>(value)) {
      if (dynamic_cast<TcxEditButtons*>(items) == nullptr) FillCollection(items);
    }
  }
}

// Items wherever the editor's properties keep a list (combo entries, radio
// buttons, image combo entries), a caption with an accelerator where the
// editor shows one, and a clear key.
void GiveContent(TcxCustomEdit* AEdit) {
  // Left to itself a BLOB editor without data has no popup content, and its
  // popup never opens: the memo kind gives it one.
  if (auto* blob = dynamic_cast<TcxCustomBlobEdit*>(AEdit)) blob->ActiveProperties()->SetBlobEditKind(bekMemo);
  GiveLists(AEdit);
  GiveLists(AEdit->ActiveProperties());
  AEdit->ActiveProperties()->SetClearKey(ShortCut(VK_F2, TShiftState()));
  try {
    AEdit->SetEditValue(Variant(String(L"12")));
  } catch (const Exception&) {
    // A kind whose value is no text keeps its empty value.
  }
}

std::unique_ptr<TSubject> MakeEditSubject(TClass AClass) {
  auto subject = std::make_unique<TEditSubject>();
  TObject* made = AClass->NewInstance(subject->Case.Form);
  subject->Edit = dynamic_cast<TcxCustomEdit*>(made);
  if (!subject->Edit) {
    TObject::Free(made);
    return nullptr;
  }
  subject->Subject = subject->Edit;
  subject->SubjectAlive.Reset(subject->Edit);
  subject->Edit->SetParent(subject->Case.Form);
  subject->Edit->SetBounds(140, 40, 240, std::max(subject->Edit->Height(), 24));
  GiveContent(subject->Edit);
  subject->Case.Show();
  return subject;
}

// ---- the parts a pointer reaches

TEditSubject& AsEdit(TSubject& S) { return static_cast<TEditSubject&>(S); }

std::vector<TPart> EditorParts(TEditSubject& ASubject) {
  std::vector<TPart> parts;
  parts.push_back({"the text", [](TSubject& s) -> std::optional<TPoint> {
                     TcxCustomEdit* edit = AsEdit(s).Live();
                     if (!edit) return std::nullopt;
                     TRect r = edit->ClientRect();
                     const TcxCustomEditViewInfo* info = edit->EditViewInfo();
                     for (int i = 0; i < info->ButtonCount(); ++i)
                       r.Right = std::min(r.Right, info->ButtonsInfo[i]->Bounds.Left);
                     // Left of the middle: a check box's box, a radio group's first button, a text's start.
                     return edit->ClientToScreen(TPoint(r.Left + std::max(4, (r.Right - r.Left) / 4), (r.Top + r.Bottom) / 2));
                   }});
  for (int i = 0; i < ASubject.Edit->EditViewInfo()->ButtonCount(); ++i)
    parts.push_back({"button " + std::to_string(i + 1), [i](TSubject& s) -> std::optional<TPoint> {
                       TcxCustomEdit* edit = AsEdit(s).Live();
                       if (!edit || i >= edit->EditViewInfo()->ButtonCount()) return std::nullopt;
                       return edit->ClientToScreen(Centre(edit->EditViewInfo()->ButtonsInfo[i]->Bounds));
                     }});
  if (auto* group = dynamic_cast<TcxCustomRadioGroup*>(ASubject.Edit))
    for (int i = 0; i < group->ActiveProperties()->Items()->Count(); ++i)
      parts.push_back({"radio button " + std::to_string(i + 1), [i](TSubject& s) -> std::optional<TPoint> {
                         auto* g = dynamic_cast<TcxCustomRadioGroup*>(AsEdit(s).Live());
                         if (!g || i >= g->ActiveProperties()->Items()->Count()) return std::nullopt;
                         TWinControl* button = g->RadioButtons(i);
                         return button->ClientToScreen(TPoint(8, button->ClientRect().Bottom / 2));
                       }});
  return parts;
}

// The parts of an open drop-down: the calendar's days, arrows and buttons,
// else the list's first entry and the popup's middle.
TcxCustomDropDownEdit* DropDown(TEditSubject& S) { return dynamic_cast<TcxCustomDropDownEdit*>(S.Live()); }

TLocate BlobButton(bool AOk) {
  return [AOk](TSubject& s) -> std::optional<TPoint> {
    auto* blob = dynamic_cast<TcxCustomBlobEdit*>(AsEdit(s).Live());
    TcxButton* b = !blob || !blob->DroppedDown() ? nullptr : AOk ? blob->OkButton() : blob->CancelButton();
    if (!b || !b->Visible() || !b->HandleAllocated()) return std::nullopt;
    return b->ClientToScreen(Centre(b->ClientRect()));
  };
}

std::vector<TPart> PopupParts(TEditSubject& ASubject) {
  std::vector<TPart> parts;
  TcxCustomDropDownEdit* edit = DropDown(ASubject);
  if (!edit) return parts;
  auto calendarOf = [](TSubject& s) -> TcxCustomCalendar* {
    auto* date = dynamic_cast<TcxCustomDateEdit*>(AsEdit(s).Live());
    if (!date || !date->DroppedDown() || !date->Calendar() || !date->Calendar()->HandleAllocated()) return nullptr;
    return date->Calendar();
  };
  if (dynamic_cast<TcxCustomDateEdit*>(edit)) {
    parts.push_back({"a calendar day", [calendarOf](TSubject& s) -> std::optional<TPoint> {
                       TcxCustomCalendar* c = calendarOf(s);
                       if (!c) return std::nullopt;
                       return c->ClientToScreen(Centre(c->DayCellRect(3, 2)));
                     }});
    for (int arrow = caPrevMonth; arrow <= caNextYear; ++arrow)
      parts.push_back({"calendar arrow " + Narrow(TypeInfoOf<TcxCalendarArrow>().NameOf(arrow)),
                       [calendarOf, arrow](TSubject& s) -> std::optional<TPoint> {
                         TcxCustomCalendar* c = calendarOf(s);
                         if (!c || arrow > c->ViewInfo().LastVisibleArrow) return std::nullopt;
                         return c->ClientToScreen(Centre(c->ViewInfo().ArrowRects[arrow]));
                       }});
    parts.push_back({"the calendar's month", [calendarOf](TSubject& s) -> std::optional<TPoint> {
                       TcxCustomCalendar* c = calendarOf(s);
                       if (!c) return std::nullopt;
                       return c->ClientToScreen(Centre(c->ViewInfo().MonthRegion));
                     }});
    for (int button = btnClear; button <= btnOk; ++button)
      parts.push_back({"calendar button " + Narrow(TypeInfoOf<TCalendarButton>().NameOf(button)),
                       [calendarOf, button](TSubject& s) -> std::optional<TPoint> {
                         TcxCustomCalendar* c = calendarOf(s);
                         TcxButton* b = c ? c->Button(static_cast<TCalendarButton>(button)) : nullptr;
                         if (!b || !b->Visible() || !b->HandleAllocated()) return std::nullopt;
                         return b->ClientToScreen(Centre(b->ClientRect()));
                       }});
    return parts;
  }
  auto popupPoint = [](TSubject& s, bool ATop) -> std::optional<TPoint> {
    TcxCustomDropDownEdit* e = DropDown(AsEdit(s));
    if (!e || !e->DroppedDown() || !e->PopupWindow() || !e->PopupWindow()->HandleAllocated()) return std::nullopt;
    RECT r;
    GetClientRect(e->PopupWindow()->Handle(), &r);
    POINT p{(r.left + r.right) / 2, ATop ? r.top + 6 : (r.top + r.bottom) / 2};
    ClientToScreen(e->PopupWindow()->Handle(), &p);
    return TPoint(p.x, p.y);
  };
  parts.push_back({"the popup's first line", [popupPoint](TSubject& s) { return popupPoint(s, true); }});
  parts.push_back({"the popup's middle", [popupPoint](TSubject& s) { return popupPoint(s, false); }});
  // A BLOB popup's own buttons (OK is enabled once the content changes).
  if (dynamic_cast<TcxCustomBlobEdit*>(edit))
    for (bool ok : {false, true}) parts.push_back({ok ? "the popup's OK button" : "the popup's Cancel button", BlobButton(ok)});
  return parts;
}

// ---- the inputs

bool FocusSubject(TSubject& S) {
  TcxCustomEdit* edit = AsEdit(S).Live();
  return edit && edit->CanFocus() && TCaseForm::FocusInside(edit) && S.Alive();
}

// A call the program makes; what the editor refuses with an error is its answer.
TInputDriver::TStep Code(TEditSubject& S, std::function<void(TcxCustomEdit*)> ACall) {
  return [&S, ACall] {
    if (TcxCustomEdit* edit = S.Live()) try {
        ACall(edit);
      } catch (const Exception&) {
      }
  };
}

std::vector<TInput> EditorInputs(TSubject& ATemplate) {
  TEditSubject& subject = AsEdit(ATemplate);
  std::vector<TInput> inputs;
  // The pointer: each part clicked, pressed and released away from it,
  // double-clicked and right-clicked, with the focus elsewhere before.
  for (const TPart& part : EditorParts(subject)) AddPointerInputs(inputs, part);
  // The wheel turned over the focused editor.
  inputs.push_back({"the wheel turned over the text", FocusSubject, [](TSubject& s) {
                      return TSteps{MouseAt(s, EditorParts(AsEdit(s))[0].Locate, TMouseAction::WheelDown)};
                    }});
  // The keys, with the editor focused.
  for (const TKeyCase& key : EditingKeys(true))
    inputs.push_back({std::string("key ") + key.Name, FocusSubject,
                      [key](TSubject&) { return TSteps{Keys(key.Keys, key.Modifiers)}; }});
  // The accelerator of its caption, pressed while another control has the focus.
  inputs.push_back({"its accelerator Alt+W", FocusBefore, [](TSubject&) { return TSteps{Keys({'W'}, {VK_MENU})}; }});
  // The focus coming and going.
  inputs.push_back({"focus in by Tab", FocusBefore, [](TSubject&) { return TSteps{Keys({VK_TAB})}; }});
  inputs.push_back({"focus out by a click on the next control", FocusSubject, [](TSubject& s) {
                      TCaseForm* form = &s.Case;
                      return TSteps{[form] {
                        if (!form->FormAlive.Alive()) return;
                        SendMouse(TMouseAction::Click, form->After->ClientToScreen(TPoint(10, 10)));
                      }};
                    }});
  // The clipboard messages to the inner edit.
  if (subject.Edit->InnerEdit())
    for (auto [name, message] : {std::pair<const char*, UINT>{"WM_CUT", WM_CUT}, {"WM_PASTE", WM_PASTE}, {"WM_CLEAR", WM_CLEAR}})
      inputs.push_back({std::string(name) + " to the inner edit", FocusSubject, [message = message](TSubject& s) {
                          return TSteps{[&s, message] {
                            TcxCustomEdit* edit = AsEdit(s).Live();
                            if (!edit || !edit->InnerEdit()) return;
                            TWinControl* inner = edit->InnerEdit()->GetControl();
                            if (inner && inner->HandleAllocated()) SendMessageW(inner->WindowHandle(), message, 0, 0);
                          }};
                        }});
  // Its drop-down opened (from code) and closed in each way, and each part of it clicked.
  if (dynamic_cast<TcxCustomDropDownEdit*>(subject.Edit)) {
    auto open = [](TSubject& s) { return Code(AsEdit(s), [](TcxCustomEdit* e) { static_cast<TcxCustomDropDownEdit*>(e)->SetDroppedDown(true); }); };
    inputs.push_back({"drop down from code, Escape", FocusSubject, [open](TSubject& s) { return TSteps{open(s), Keys({VK_ESCAPE})}; }});
    inputs.push_back({"drop down from code, Enter", FocusSubject, [open](TSubject& s) { return TSteps{open(s), Keys({VK_RETURN})}; }});
    inputs.push_back({"drop down from code, Alt+Up", FocusSubject, [open](TSubject& s) { return TSteps{open(s), Keys({VK_UP}, {VK_MENU})}; }});
    // Tab with the list open: the focus leaves, and with PostPopupValueOnTab
    // the popup first closes taking its value.
    for (bool post : {false, true})
      inputs.push_back({post ? "drop down from code, Tab, posting on Tab" : "drop down from code, Tab",
                        [post](TSubject& s) {
                          if (auto* e = DropDown(AsEdit(s))) e->ActiveProperties()->SetPostPopupValueOnTab(post);
                          return FocusSubject(s);
                        },
                        [open](TSubject& s) { return TSteps{open(s), Keys({VK_DOWN}), Keys({VK_TAB})}; }});
    inputs.push_back({"drop down from code, close from code", FocusSubject, [open](TSubject& s) {
                        return TSteps{open(s), Code(AsEdit(s), [](TcxCustomEdit* e) {
                                        static_cast<TcxCustomDropDownEdit*>(e)->SetDroppedDown(false);
                                      })};
                      }});
    inputs.push_back({"drop down from code, click away", FocusSubject, [open](TSubject& s) {
                        TCaseForm* form = &s.Case;
                        return TSteps{open(s), [form] {
                                        if (form->FormAlive.Alive()) SendMouse(TMouseAction::Click, form->AwayPoint());
                                      }};
                      }});
    // A BLOB popup's memo changed, then taken over by its keys and its OK button.
    if (dynamic_cast<TcxCustomBlobEdit*>(subject.Edit)) {
      const auto type = [](TSubject& s) -> TInputDriver::TStep {
        return [&s] {
          if (AsEdit(s).Live()) SendUnicodeChar(L'x');
        };
      };
      inputs.push_back({"drop down from code, type, Ctrl+Enter", FocusSubject, [open, type](TSubject& s) {
                          return TSteps{open(s), type(s), Keys({VK_RETURN}, {VK_CONTROL})};
                        }});
      inputs.push_back({"drop down from code, type, F4", FocusSubject, [open, type](TSubject& s) {
                          return TSteps{open(s), type(s), Keys({VK_F4})};
                        }});
      inputs.push_back({"drop down from code, type, click OK", FocusSubject, [open, type](TSubject& s) {
                          return TSteps{open(s), type(s), MouseAt(s, BlobButton(true), TMouseAction::Click)};
                        }});
    }
    for (const TPart& part : PopupParts(subject)) {
      const TLocate locate = part.Locate;
      inputs.push_back({"drop down from code, click " + part.Name, FocusSubject, [open, locate](TSubject& s) {
                          return TSteps{open(s), MouseAt(s, locate, TMouseAction::Click)};
                        }});
    }
  }
  // The value set by the program.
  inputs.push_back({"EditValue from code", FocusSubject, [](TSubject& s) {
                      return TSteps{Code(AsEdit(s), [](TcxCustomEdit* e) { e->SetEditValue(Variant(String(L"34"))); })};
                    }});
  // The program's own validation, post, revert and clear, after a typed
  // character: no change is held back around these calls.
  const auto typed = [](TSubject& s) -> TInputDriver::TStep {
    return [&s] {
      if (AsEdit(s).Live()) SendUnicodeChar(L'5');
    };
  };
  const std::pair<const char*, std::function<void(TcxCustomEdit*)>> calls[] = {
      {"ValidateEdit", [](TcxCustomEdit* e) { e->ValidateEdit(true); }},
      {"CommitEditValue", [](TcxCustomEdit* e) { e->CommitEditValue(true); }},
      {"Reset", [](TcxCustomEdit* e) { e->Reset(); }},
      {"Clear", [](TcxCustomEdit* e) { e->Clear(); }}};
  for (const auto& [name, call] : calls)
    inputs.push_back({std::string("a character typed, ") + name + " from code", FocusSubject,
                      [typed, call = call](TSubject& s) { return TSteps{typed(s), Code(AsEdit(s), call)}; }});
  if (dynamic_cast<TcxCustomTextEdit*>(subject.Edit)) {
    inputs.push_back({"SelText from code", FocusSubject, [](TSubject& s) {
                        return TSteps{Code(AsEdit(s), [](TcxCustomEdit* e) { static_cast<TcxCustomTextEdit*>(e)->SetSelText(L"x"); })};
                      }});
    inputs.push_back({"ItemIndex from code", FocusSubject, [](TSubject& s) {
                        return TSteps{Code(AsEdit(s), [](TcxCustomEdit* e) { static_cast<TcxCustomTextEdit*>(e)->SetItemIndex(1); })};
                      }});
  }
  if (dynamic_cast<TcxCustomRadioGroup*>(subject.Edit))
    inputs.push_back({"ItemIndex from code", FocusSubject, [](TSubject& s) {
                        return TSteps{Code(AsEdit(s), [](TcxCustomEdit* e) { static_cast<TcxCustomRadioGroup*>(e)->SetItemIndex(1); })};
                      }});
  return inputs;
}

// ---- the classes

// The editor classes of the component stream (those with published events:
// the others' handlers cannot be set).
std::vector<TClass> EditorClasses() {
  std::vector<TClass> classes;
  for (TClass c : RegisteredClasses())
    if (c->Create && c->InheritsFrom(TcxCustomEdit::StaticClass())) classes.push_back(c);
  return classes;
}

std::vector<TClass> SweptEditorClasses() {
  std::vector<TClass> classes;
  for (TClass c : EditorClasses()) {
    auto* edit = static_cast<TcxCustomEdit*>(c->NewInstance(nullptr));
    if (!PublishedEvents(edit).empty()) classes.push_back(c);
    TObject::Free(edit);
  }
  return classes;
}

TFamily EditorFamily() { return {"editors", &MakeEditSubject, &EditorInputs, &KnownEditorFailures()}; }

// Every class the editors' registry names has its editor swept: a new kind
// cannot be left out by forgetting a list.
TEST(EditorSweepCoverage, EveryRegisteredPropertiesClassHasItsEditorSwept) {
  std::vector<TClass> swept;
  for (TClass c : SweptEditorClasses()) {
    auto* edit = static_cast<TcxCustomEdit*>(c->NewInstance(nullptr));
    swept.push_back(edit->Properties()->ClassType());
    TObject::Free(edit);
  }
  TcxRegisteredClasses* registry = cxEditPropertiesRegistry();
  for (int i = 0; i < registry->Count(); ++i)
    EXPECT_NE(std::find(swept.begin(), swept.end(), registry->Items(i)), swept.end())
        << Narrow(registry->Items(i)->Name) << " is registered, but no swept editor has it";
}

}  // namespace editorsweep

void RegisterEditorSweep() {
  sweep::RegisterSweepTests("FreeingHandlerSweepEditors", editorsweep::SweptEditorClasses(), &editorsweep::EditorFamily);
}
