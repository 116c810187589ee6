// Every class a stream may name, tried from outside: each published property
// of a new object (and of the persistent objects its published object
// properties lead to) gets a value other than the one it has, the object is
// written to the component stream inside a form and read back into a new
// form, and every published value must come back. What a user's stored form
// would lose shows here, whatever the class.
#include "bars/model/dxBarApplicationMenu.h"
#include "bars/model/dxBarBase.h"
#include "bars/model/dxBarComponents.h"
#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarEditItems.h"
#include "bars/model/dxBarItemActions.h"
#include "bars/model/dxBarManager.h"
#include "bars/model/dxBarSubItems.h"
#include "editors/core/cxButtonEdit.h"
#include "editors/core/cxDropDownEdit.h"
#include "editors/core/cxDropDownEditComboBox.h"
#include "editors/core/cxDropDownEditPopup.h"
#include "editors/core/cxDropDownEditPopupEdit.h"
#include "editors/core/cxEdit.h"
#include "editors/core/cxEditButtons.h"
#include "editors/core/cxEditProperties.h"
#include "editors/core/cxEditStyles.h"
#include "editors/core/cxEditViewData.h"
#include "editors/core/cxMaskEdit.h"
#include "editors/core/cxRegExpr.h"
#include "editors/core/cxTextEdit.h"
#include "editors/core/cxTextEditProperties.h"
#include "editors/core/cxTextEditViewData.h"
#include "editors/family/cxBlobEdit.h"
#include "editors/family/cxButtons.h"
#include "editors/family/cxCalc.h"
#include "editors/family/cxCalcEdit.h"
#include "editors/family/cxCalendar.h"
#include "editors/family/cxCheckBox.h"
#include "editors/family/cxCurrencyEdit.h"
#include "editors/family/cxDateEdit.h"
#include "editors/family/cxGroupBox.h"
#include "editors/family/cxHyperLinkEdit.h"
#include "editors/family/cxImage.h"
#include "editors/family/cxImageComboBox.h"
#include "editors/family/cxLookAndFeelRadioButton.h"
#include "editors/family/cxMRUEdit.h"
#include "editors/family/cxMemo.h"
#include "editors/family/cxRadioGroup.h"
#include "editors/family/cxSpinEdit.h"
#include "editors/family/cxTimeEdit.h"
#include "foundation/cxClasses.h"
#include "foundation/cxClassesComponents.h"
#include "foundation/cxContainer.h"
#include "foundation/cxContainerPopup.h"
#include "foundation/cxContainerStyles.h"
#include "foundation/cxLookAndFeelPainters.h"
#include "foundation/cxLookAndFeels.h"
#include "foundation/dxCore.h"
#include "foundation/dxThemeManager.h"
#include "platform/core/Filer.h"
#include "platform/core/ObjectText.h"
#include "platform/core/System.h"
#include "platform/core/Threads.h"
#include "platform/core/Variants.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messaging.h"
#include "platform/gui/StdCtrls.h"
#include "tests/support/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The event types of the class library, each with a do-nothing handler on the form.
#define LANZE_EVENT_TYPES                                                                                             \
  TdxBarExtraPaneNotifyEvent, TdxBarPaintSubMenuBarEvent, TdxBarCheckKeyForDropDownWindowEvent,                       \
  TdxBarDrawItemEvent, TdxBarGetDropDownWindowEvent, TdxBarMeasureItemEvent, TdxBarItemStylesDataChangeEvent,         \
  TdxBarCanDockingEvent, TdxBarClickItemEvent, TdxBarEvent, TdxBarItemLinkEvent, TdxBarMergeEvent,                    \
  TdxBarMergeItemLinkEvent, TdxBarPopupMenuLinkActionEvent, TdxBarShowPopupEvent, TdxBarVisibleChangeEvent,           \
  TdxBarExtraPaneGetDisplayTextEvent, TcxCloseQueryEvent, TcxEditDrawItemEvent, TcxCustomDrawBorderEvent,             \
  TcxEditEditingEvent, TcxEditButtonClickEvent, TcxEditClosePopupEvent, TcxEditValidateEvent,                         \
  TcxEditDrawBackgroundEvent, TcxEditDrawButtonBackgroundEvent, TcxEditDrawButtonBorderEvent,                         \
  TcxEditDrawButtonEvent, TcxEditGetButtonStateEvent, TcxEditGetDefaultButtonWidthEvent, TcxEditPaintEvent,           \
  TcxEditViewDataGetDisplayTextEvent, TcxSymbolDeleteEvent, TcxSymbolUpdateEvent, TcxNewLookupDisplayTextEvent,       \
  TcxTextEditCustomDrawHandler, TcxButtonDropDownMenuPopupEvent, TcxButtonGetDrawParamsEvent,                         \
  TcxCalcButtonClick, TcxGroupBoxCustomDrawElementEvent, TcxGroupBoxCustomDrawEvent,                                  \
  TcxGroupBoxMeasureCaptionHeightEvent, TcxImageAssignPictureEvent, TcxImageEditGraphicClassEvent,                    \
  TcxImageGraphicClassEvent, TcxMRUEditDeleteLookupItemEvent, TcxSpinEditGetValueEvent, TcxEventHandler,              \
  TcxFreeNotificationEvent, TcxCollectionCompareEvent, TcxCollectionNotifyEvent,                                      \
  TcxComponentCollectionChangeEvent, TcxComponentListChangeEvent, TcxComponentListNotifyEvent,                        \
  TcxStringListCompareEvent, TcxDrawBackgroundEvent, TcxLookAndFeelChangedEvent, TcxSystemPaletteChangedEvent,        \
  TdxLocalizationTranslateResStringEvent, TdxThemeChangedEvent, TAncestorNotFoundEvent, TCreateComponentEvent,        \
  TFindComponentClassEvent, TFindMethodEvent, TReaderError, TReferenceNameEvent, TSetNameEvent, TNotifyEvent,         \
  TThreadMethod, TActionEvent, THintEvent, TTVChangedEvent, TTVChangingEvent, TTVCollapsingEvent,                     \
  TTVCustomDrawItemEvent, TTVExpandedEvent, TTVExpandingEvent, TTabChangingEvent, TCanResizeEvent,                    \
  TConstrainedResizeEvent, TContextPopupEvent, TDragDropEvent, TDragOverEvent, TEndDragEvent, TKeyEvent,              \
  TKeyPressEvent, TMouseEvent, TMouseMoveEvent, TMouseWheelEvent, TMouseWheelUpDownEvent, TScrollEvent,               \
  TStartDragEvent, TCloseEvent, TCloseQueryEvent, TExceptionEvent, THelpEvent, TIdleEvent, TMessageEvent,             \
  TShortCutEvent, TShowHintEvent, TWindowHook, TAdvancedMenuDrawItemEvent, TMenuChangeEvent,                          \
  TMenuDrawItemEvent, TMenuMeasureItemEvent, TWndMethod, TDrawItemEvent, TMeasureItemEvent

// The form the objects are stored in. It publishes one do-nothing handler for
// each event type listed above, so that every event property can be bound to
// a method of the root, as the form designer binds them.
class TPublishedRoundTripForm : public TForm {
  DECLARE_CLASS(TPublishedRoundTripForm, TForm)
  TPublishedRoundTripForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  explicit TPublishedRoundTripForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

namespace published_round_trip {

std::string Narrow(const String& s) {
  std::string out;
  for (Char c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// What one round trip found: where (class and property path) and what.
struct TLoss {
  std::string Where;
  std::string What;
};

bool IsOrdinal(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkSet || k == tkInt64;
}
bool IsString(TTypeKind k) { return k == tkString || k == tkLString || k == tkWString || k == tkUString; }

// A value other than v, of the property's type.
Int64 OtherOrdinal(const TPropInfo* p, Int64 v) {
  const TTypeInfo* t = p->PropType;
  switch (t->Kind) {
    case tkEnumeration:
      return t->MaxValue > t->MinValue ? (v >= t->MaxValue ? t->MinValue : v + 1) : v;
    case tkSet:
      return v ^ (Int64(1) << (t->CompType ? t->CompType->MinValue : 0));
    case tkChar:
    case tkWChar:
      return v == 0 ? 'x' : v + 1;
    default:
      return v + 1;
  }
}

std::string ValueText(TObject* obj, const TPropInfo* p) {
  const TTypeKind k = p->Kind();
  if (IsOrdinal(k)) return std::to_string(p->GetOrd(obj));
  if (IsString(k)) return "'" + Narrow(p->GetStr(obj)) + "'";
  switch (k) {
    case tkFloat: {
      std::ostringstream s;
      s.precision(17);
      s << p->GetFloat(obj);
      return s.str();
    }
    case tkVariant: {
      // The stream keeps a variant's value and kind, not its exact type (an
      // integer comes back in the smallest type that holds it).
      const Variant v = p->GetVariant(obj);
      if (VarType(v) == varEmpty) return "Unassigned";
      if (VarIsNull(v)) return "Null";
      return "variant " + Narrow(VarToStrDef(v, L"?"));
    }
    case tkMethod: {
      const TMethod m = p->GetMethod(obj);
      if (!m.Code) return "nil";
      const TPublishedMethod* pm = m.Data ? m.Data->ClassType()->FindMethodByCode(m.Code) : nullptr;
      return pm ? Narrow(pm->Name) : "a handler without a name";
    }
    case tkClass: {
      TObject* o = p->GetObj(obj);
      if (!o) return "nil";
      if (auto* c = dynamic_cast<TComponent*>(o)) return "component " + Narrow(c->Name());
      return "object";
    }
    default:
      return "";
  }
}

// Where a control sits (and so its place in the tab order) is decided by its
// parent, its alignment, its automatic size and its constraints as much as by
// the value set: these are compared after the round trip only.
bool IsPlacement(const TPropInfo* p) {
  for (const Char* name : {L"Left", L"Top", L"Width", L"Height", L"TabOrder"})
    if (SameText(p->Name, name)) return true;
  return false;
}

// The values other than v a property may take, most likely first.
std::vector<Int64> OtherOrdinals(const TPropInfo* p, Int64 v) {
  const TTypeInfo* t = p->PropType;
  std::vector<Int64> out;
  switch (t->Kind) {
    case tkEnumeration:
      for (Int64 e = t->MinValue; e <= t->MaxValue; ++e)
        if (e != v) out.push_back(e);
      break;
    case tkSet: {
      const int first = t->CompType ? t->CompType->MinValue : 0;
      const int last = t->CompType ? t->CompType->MaxValue : 0;
      for (int e = first; e <= last && e < 64; ++e) out.push_back(v ^ (Int64(1) << e));
      break;
    }
    default:
      out = {OtherOrdinal(p, v), v - 1};
  }
  return out;
}

// An object property that refers to a component rather than holding a
// persistent object of its own.
bool IsReference(const TPropInfo* p) {
  return p->Kind() == tkClass && p->PropType->ClassType &&
         p->PropType->ClassType->InheritsFrom(TComponent::StaticClass());
}

// The persistent objects a published object property leads to (its own
// object, the items of a collection).
void ForEachSubObject(TObject* o, const std::function<void(TPersistent*, const std::string&)>& visit) {
  if (auto* collection = dynamic_cast<TCollection*>(o)) {
    for (int i = 0; i < collection->Count(); ++i) visit(collection->Items(i), "[" + std::to_string(i) + "]");
  } else if (auto* persistent = dynamic_cast<TPersistent*>(o)) {
    visit(persistent, "");
  }
}

// Settings that do not keep the value they were given, by rule, each with
// its reason: the class of the object that publishes it (or of the component
// tried, for a property path) and the property.
struct TExemption {
  TClass (*Class)();
  const Char* Property;
  const char* Reason;
};
const TExemption kExemptions[] = {
    {&TcxHyperLinkStyle::StaticClass, L"TextColor", "a link shows in the properties' link colour"},
    {&TPageControl::StaticClass, L"ActivePage", "only one of the control's own pages can be active"},
    {&TToolButton::StaticClass, L"MenuItem", "refers to an item of a menu, which the form does not hold alone"},
    {&TPersistent::StaticClass, L"ItemIndex", "an index into items a new object does not have"},
    {&TcxCustomBlobEditProperties::StaticClass, L"BlobEditKind",
     "the automatic kind becomes the data's kind when a value is first shown or compared"},
    {&TcxCustomBlobEdit::StaticClass, L"Text", "the editor shows an icon or a fixed text for its value"},
    {&TcxCustomCalendar::StaticClass, L"FirstDate", "the page shown starts on the first day of its month"},
    {&TFont::StaticClass, L"Pitch", "a font taken from the system's keeps the system font's pitch"},
    {&TdxBarManager::StaticClass, L"Font.Size", "the height follows the system menu font while Scaled"},
    {&TdxBarManager::StaticClass, L"RegistryPath", "the path is normalised (a backslash at both ends)"},
    {&TdxBarButton::StaticClass, L"GroupIndex", "only a check button joins a group"},
    {&TdxBarButton::StaticClass, L"Down", "only a check button is down"},
    {&TdxBarItem::StaticClass, L"DetachingBar", "the index of one of the manager's toolbars"},
};

// Settings that take a value only together with another setting, so that
// set alone they keep the one they have; the stream keeps them all the same.
const TExemption kRefusedAlone[] = {
    {&TcxButton::StaticClass, L"Down", "only a button of a group is down"},
    {&TcxSpeedButtonOptions::StaticClass, L"Down", "only a button of a group is down"},
};

bool IsRefusedAlone(TObject* obj, const TPropInfo* p) {
  for (const TExemption& e : kRefusedAlone)
    if (obj->InheritsFrom(e.Class()) && SameText(p->Name, e.Property)) return true;
  return false;
}

bool IsExempt(TClass tried, const std::string& path, TObject* obj, const TPropInfo* p) {
  for (const TExemption& e : kExemptions)
    if ((obj->InheritsFrom(e.Class()) && SameText(p->Name, e.Property)) ||
        (tried->InheritsFrom(e.Class()) && path == Narrow(e.Property)))
      return true;
  return false;
}

// Every published value reachable from an object, by property path, and the
// paths of the values the object does not store (a value derived from
// another, or one its class never writes) or changes by rule.
struct TSnapshot {
  std::map<std::string, std::string> Values;
  std::set<std::string> NotStored;
};

void Snapshot(TClass tried, TObject* obj, const std::string& path, TSnapshot& out, std::set<TObject*>& seen,
              int depth = 0) {
  if (!obj || depth > 4 || !seen.insert(obj).second) return;
  for (const TPropInfo* p : obj->ClassType()->Properties()) {
    const std::string at = path + Narrow(p->Name);
    out.Values[at] = ValueText(obj, p);
    if (!p->IsStored(obj) || IsExempt(tried, at, obj, p)) out.NotStored.insert(at);
    if (p->Kind() == tkClass && !IsReference(p))
      ForEachSubObject(p->GetObj(obj), [&](TPersistent* sub, const std::string& index) {
        Snapshot(tried, sub, at + index + ".", out, seen, depth + 1);
      });
  }
}

// A do-nothing handler of an event type, published by the form.
template <class E>
struct THandlerOf;
template <class R, class... A>
struct THandlerOf<TClosure<R(A...)>> {
  static R Run(TObject*, A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
  static TPublishedMethod Method(const String& name) {
    return {name, reinterpret_cast<TCodePointer>(&Run), SignatureTag<R(A...)>()};
  }
};

}  // namespace published_round_trip

template <class... E>
void PublishHandlersOf(TClassBuilder<TPublishedRoundTripForm>& b) {
  for (TPublishedMethod m : {published_round_trip::THandlerOf<E>::Method(L"")...}) {
    if (std::any_of(b.Methods.begin(), b.Methods.end(),
                    [&](const TPublishedMethod& known) { return known.Signature == m.Signature; }))
      continue;
    m.Name = L"Handler" + IntToStr(static_cast<int>(b.Methods.size()) + 1);
    b.Methods.push_back(m);
  }
}

BEGIN_CLASS(TPublishedRoundTripForm, TForm, (ConstructWith<TPublishedRoundTripForm, TComponent>))
  PublishHandlersOf<LANZE_EVENT_TYPES>(b);
END_CLASS

namespace published_round_trip {

// The form's handler of an event type (its signature), or null.
const TPublishedMethod* HandlerOf(const void* signature) {
  static const std::vector<TPublishedMethod> methods = [] {
    TClassBuilder<TPublishedRoundTripForm> b;
    PublishHandlersOf<LANZE_EVENT_TYPES>(b);
    return b.Methods;
  }();
  for (const TPublishedMethod& m : methods)
    if (m.Signature == signature) return &m;
  return nullptr;
}

}  // namespace published_round_trip

namespace published_round_trip {

// Classes whose objects live inside another object (a menu, a page control,
// a collection of components) and are tried there, not alone on a form.
bool LivesInsideAnother(TClass cls) {
  for (TClass inner : {TMenuItem::StaticClass(), TTabSheet::StaticClass(), TcxComponentCollectionItem::StaticClass()})
    if (cls->InheritsFrom(inner)) return true;
  return false;
}

// A style value the container hides is not stored: the editor does not
// offer it (its styles' published-value rule).
bool IsHiddenStyleValue(TObject* obj, const TPropInfo* p) {
  auto* style = dynamic_cast<TcxContainerStyle*>(obj);
  return style && style->Container() &&
         !style->Container()->IsStylePropertyPublished(p->Name, style->State() != csNormal);
}

// One class tried on forms of its own: a new object's values against the
// stored defaults, each property set alone, then all of them set and the
// object written and read back. Losses are collected, not asserted at once,
// so that one run lists every class's.
class TRoundTrip {
 public:
  TRoundTrip(std::vector<TLoss>& losses, TClass cls) : losses_(losses), cls_(cls) {
    form_.reset(Make<TPublishedRoundTripForm>(nullptr, 0));
  }

  void Try() {
    if (cls_->InheritsFrom(TdxBarComponent::StaticClass()) && !Sibling(TdxBarManager::StaticClass())) return;
    if (TComponent* fresh = Create(L"Fresh")) {
      std::set<TObject*> seen;
      CheckDefaults(fresh, "", seen);
      TObject::Free(fresh);
    }
    if (TComponent* single = Create(L"Single")) {
      std::set<TObject*> seen;
      SetEachAlone(single, "", seen);
      TObject::Free(single);
    }
    TComponent* object = Create(L"Tried");
    if (!object) return;
    std::set<TObject*> seen;
    Fill(object, "", seen);
    for (const auto& set : readOnly_) set();
    TSnapshot before, after;
    seen.clear();
    Snapshot(cls_, object, "", before, seen);

    auto* stream = Make<TMemoryStream>();
    Owned<TMemoryStream> own(stream);
    try {
      WriteComponentToStream(stream, form_.get());
    } catch (const Exception& e) {
      Lose("", "cannot be written: " + Narrow(e.Message));
      return;
    }
    stream->SetPosition(0);
    Owned<TPublishedRoundTripForm> read(Make<TPublishedRoundTripForm>(nullptr, 0));
    try {
      ReadComponentFromStream(stream, read.get());
    } catch (const Exception& e) {
      Lose("", "what it wrote cannot be read: " + Narrow(e.Message));
      return;
    }
    TComponent* back = read->FindComponent(L"Tried");
    if (!back) {
      Lose("", "is not read back");
      return;
    }
    seen.clear();
    Snapshot(cls_, back, "", after, seen);
    for (const auto& [path, value] : before.Values) {
      if (before.NotStored.count(path)) continue;
      auto it = after.Values.find(path);
      const std::string got = it == after.Values.end() ? "nothing" : it->second;
      if (got != value) Lose(path, "written as " + value + ", read back as " + got);
    }
  }

 private:
  void Lose(const std::string& path, const std::string& what) {
    losses_.push_back({Narrow(cls_->Name) + (path.empty() ? "" : "." + path), what});
  }

  TComponent* Create(const String& name) { return Create(cls_, name); }
  TComponent* Create(TClass cls, const String& name) {
    if (!cls->Create) {
      Lose("", "is abstract: a stored one cannot be read");
      return nullptr;
    }
    TComponent* c = nullptr;
    try {
      c = static_cast<TComponent*>(cls->NewInstance(form_.get()));
      c->SetName(name);
      if (auto* control = dynamic_cast<TControl*>(c)) control->SetParent(form_.get());
    } catch (const Exception& e) {
      TObject::Free(c);
      Lose("", "cannot be made on a form: " + Narrow(e.Message));
      return nullptr;
    }
    return c;
  }

  // A component of the class a reference property asks for, on the form.
  TComponent* Sibling(TClass wanted) {
    auto it = siblings_.find(wanted);
    if (it != siblings_.end()) return it->second;
    TClass made = nullptr;
    for (TClass c : RegisteredClasses())
      if (c->Create && c->InheritsFrom(wanted) && !LivesInsideAnother(c) && (!made || c == wanted)) made = c;
    TComponent* s = made ? Create(made, L"Sibling" + IntToStr(static_cast<int>(siblings_.size()) + 1)) : nullptr;
    siblings_[wanted] = s;
    return s;
  }

  void CheckDefaults(TObject* obj, const std::string& path, std::set<TObject*>& seen, int depth = 0) {
    if (!obj || depth > 4 || !seen.insert(obj).second) return;
    auto* control = dynamic_cast<TControl*>(obj);
    for (const TPropInfo* p : obj->ClassType()->Properties()) {
      const std::string at = path + Narrow(p->Name);
      // An aligned control's anchors follow its alignment.
      const bool aligned = control && control->Align() != alNone && SameText(p->Name, L"Anchors");
      if (IsOrdinal(p->Kind()) && p->HasDefault && !IsPlacement(p) && !aligned && !IsExempt(cls_, at, obj, p) &&
          p->GetOrd(obj) != p->Default)
        Lose(at, "has the stored default " + std::to_string(p->Default) + ", but a new one holds " +
                     std::to_string(p->GetOrd(obj)) + ": that value is lost on reading");
      if (p->Kind() != tkClass || IsReference(p)) continue;
      TObject* o = p->GetObj(obj);
      if (auto* collection = dynamic_cast<TCollection*>(o)) {
        // A stored item is read into a new item of the collection.
        TCollectionItem* item = collection->Add();
        CheckDefaults(item, at + "[new].", seen, depth + 1);
        collection->Delete(item->Index());
      } else {
        CheckDefaults(o, at + ".", seen, depth + 1);
      }
    }
  }

  // A value other than the one the property has, for the property's type;
  // false when there is none to give.
  bool OtherValue(TObject* obj, const TPropInfo* p, std::function<void()>& set, std::function<void()>& restore,
                  std::string& wanted) {
    const TTypeKind k = p->Kind();
    // Each value set differs from the others of its kind as far as the type
    // allows, so that two settings that shadow each other do not agree by chance.
    const int n = ++values_;
    if (IsOrdinal(k) && p->CanWrite(pvOrd)) {
      const Int64 old = p->GetOrd(obj);
      const std::vector<Int64> others = OtherOrdinals(p, old);
      const bool enumerated = p->PropType->Kind == tkEnumeration || p->PropType->Kind == tkSet;
      const Int64 v = enumerated && !others.empty() ? others[n % others.size()] : OtherOrdinal(p, old) + n % 3;
      set = [=] { p->SetOrd(obj, v); };
      restore = [=] { p->SetOrd(obj, old); };
      wanted = std::to_string(v);
    } else if (IsString(k) && p->CanWrite(pvStr)) {
      const String old = p->GetStr(obj);
      // A mask that any text satisfies (the mask kind is a regular
      // expression once the kind has been changed too).
      String v = SameText(p->Name, L"EditMask") ? String(L".*") : old + L"Ab" + IntToStr(n);
      if (p->Name.ends_with(L"ClassName")) {
        // A class name must name a registered class: another of the same kind.
        TClass current = GetClass(old), root = current;
        while (root && root->Parent && root->Parent != TPersistent::StaticClass()) root = root->Parent;
        v.clear();
        for (TClass c : RegisteredClasses())
          if (root && c != current && c->Create && c->InheritsFrom(root)) v = c->Name;
        if (v.empty()) return false;
      }
      set = [=] { p->SetStr(obj, v); };
      restore = [=] { p->SetStr(obj, old); };
      wanted = "'" + Narrow(v) + "'";
    } else if (k == tkFloat && p->CanWrite(pvFloat)) {
      const double old = p->GetFloat(obj), v = old + 0.25 * (1 + n % 3);
      set = [=] { p->SetFloat(obj, v); };
      restore = [=] { p->SetFloat(obj, old); };
      wanted = ValueOf(v);
    } else if (k == tkVariant && p->CanWrite(pvVariant)) {
      const Variant old = p->GetVariant(obj);
      Variant v;
      if (VarIsNull(old) || VarType(old) == varEmpty || VarIsType(old, varBoolean)) v = Variant(7 + ++variants_);
      else if (VarIsType(old, {varUString, varString, varOleStr})) v = Variant(VarToStr(old) + L"x");
      else v = Variant(old.AsDouble() + 1);
      set = [=] { p->SetVariant(obj, v); };
      restore = [=] { p->SetVariant(obj, old); };
      wanted = "variant " + Narrow(VarToStrDef(v, L"?"));
    } else if (k == tkMethod && p->CanWrite(pvMethod)) {
      const TPublishedMethod* handler = HandlerOf(p->PropType->Signature);
      if (!handler) {
        Lose(Narrow(p->Name), "has an event type the test's list of event types lacks");
        return false;
      }
      const TMethod old = p->GetMethod(obj), v{handler->Code, form_.get(), handler->Signature};
      set = [=] { p->SetMethod(obj, v); };
      restore = [=] { p->SetMethod(obj, old); };
      wanted = Narrow(handler->Name);
    } else if (IsReference(p) && p->CanWrite(pvObj)) {
      // A popup-menu slot typed for any component takes a popup menu.
      TClass kind = p->PropType->ClassType;
      if (SameText(p->Name, L"PopupMenu") && TPopupMenu::StaticClass()->InheritsFrom(kind))
        kind = TPopupMenu::StaticClass();
      TComponent* s = Sibling(kind);
      if (!s) return false;
      TObject* old = p->GetObj(obj);
      set = [=] { p->SetObj(obj, s); };
      restore = [=] { p->SetObj(obj, old); };
      wanted = "component " + Narrow(s->Name());
    } else {
      return false;
    }
    return true;
  }

  static std::string ValueOf(double v) {
    std::ostringstream s;
    s.precision(17);
    s << v;
    return s.str();
  }

  // Each value set alone and put back: the getter must answer what was set.
  void SetEachAlone(TObject* obj, const std::string& path, std::set<TObject*>& seen, int depth = 0) {
    if (!obj || depth > 4 || !seen.insert(obj).second) return;
    for (const TPropInfo* p : obj->ClassType()->Properties()) {
      if (SameText(p->Name, L"Name") || IsHiddenStyleValue(obj, p)) continue;
      const std::string at = path + Narrow(p->Name);
      try {
        std::function<void()> set, restore;
        std::string wanted;
        if (IsOrdinal(p->Kind()) && p->CanWrite(pvOrd)) {
          // Some values are refused by rule (a bound, a clamp): it is enough
          // that one other value takes.
          const Int64 old = p->GetOrd(obj);
          std::string tried;
          bool taken = false;
          for (Int64 v : OtherOrdinals(p, old)) {
            p->SetOrd(obj, v);
            taken = p->GetOrd(obj) == v;
            p->SetOrd(obj, old);
            if (taken) break;
            tried += (tried.empty() ? "" : ", ") + std::to_string(v);
          }
          if (!taken && !tried.empty() && !IsPlacement(p) && !IsExempt(cls_, at, obj, p) && !IsRefusedAlone(obj, p))
            Lose(at, "set to " + tried + ", the getter answers " + std::to_string(old));
        } else if (OtherValue(obj, p, set, restore, wanted)) {
          set();
          const std::string got = ValueText(obj, p);
          if (got != wanted && !IsPlacement(p) && !IsExempt(cls_, at, obj, p))
            Lose(at, "set to " + wanted + ", the getter answers " + got);
          restore();
        } else if (p->Kind() == tkClass && !IsReference(p)) {
          ForEachSubObject(p->GetObj(obj), [&](TPersistent* sub, const std::string& index) {
            SetEachAlone(sub, at + index + ".", seen, depth + 1);
          });
        }
      } catch (const Exception& e) {
        Lose(at, "cannot be set: " + Narrow(e.Message));
      }
    }
  }

  // Every value set, for the round trip.
  void Fill(TObject* obj, const std::string& path, std::set<TObject*>& seen, int depth = 0, TObject* owner = nullptr) {
    if (!obj || depth > 4 || !seen.insert(obj).second) return;
    // The flags of an assigned-values object are stored for the values the
    // owner publishes; the flag of a value it does not publish is not.
    const bool flags = owner && path.ends_with("AssignedValues.");
    const std::vector<const TPropInfo*>& props = obj->ClassType()->Properties();
    for (const TPropInfo* p : props) {
      // Not the name the object is found by; not an action, whose settings
      // the linked values would then follow; not the alignment, which places
      // the control by its parent's size.
      if (SameText(p->Name, L"Name") || SameText(p->Name, L"Action") || SameText(p->Name, L"Align")) continue;
      // Not a style's set of assigned values: it is not stored but follows the
      // values set, and another set would take back the values set before it.
      if (p->PropType->Kind == tkSet && SameText(p->Name, L"AssignedValues")) continue;
      if (flags && !owner->ClassType()->FindProperty(p->Name)) continue;
      if (IsHiddenStyleValue(obj, p)) continue;
      const std::string at = path + Narrow(p->Name);
      try {
        std::function<void()> set, restore;
        std::string wanted;
        if (OtherValue(obj, p, set, restore, wanted)) {
          // Read-only settings last: they would refuse the values set after them.
          if (SameText(p->Name, L"ReadOnly")) readOnly_.push_back(set);
          else set();
        } else if (p->Kind() == tkClass && !IsReference(p) && p->IsStored(obj)) {
          // (An object shown but not stored is another's view, filled there.)
          TObject* o = p->GetObj(obj);
          if (auto* collection = dynamic_cast<TCollection*>(o)) {
            if (collection->Count() == 0) collection->Add();
          } else if (auto* strings = dynamic_cast<TStrings*>(o)) {
            strings->Add(L"Line");
            continue;
          }
          ForEachSubObject(o, [&](TPersistent* sub, const std::string& index) {
            Fill(sub, at + index + ".", seen, depth + 1, obj);
          });
        }
      } catch (const Exception& e) {
        Lose(at, "cannot be set: " + Narrow(e.Message));
      }
    }
  }

  std::vector<TLoss>& losses_;
  TClass cls_;
  Owned<TPublishedRoundTripForm> form_;
  std::map<TClass, TComponent*> siblings_;
  std::vector<std::function<void()>> readOnly_;
  int variants_ = 0;
  int values_ = 0;
};

// A registered class no other registered class derives from is there to be
// named by a stream; classes above it came in as its ancestors.
bool IsLeaf(TClass cls, const std::vector<TClass>& all) {
  return std::none_of(all.begin(), all.end(), [&](TClass other) { return other != cls && other->Parent == cls; });
}

}  // namespace published_round_trip

TEST(PublishedProperties, EveryRegisteredClassKeepsEveryPublishedValueThroughTheStream) {
  using namespace published_round_trip;
  const std::vector<TClass> all = RegisteredClasses();
  std::vector<TLoss> losses;
  int tried = 0;
  for (TClass cls : all) {
    // A stream names the classes of components only; other persistent
    // objects are reached through the properties of their owners.
    if (!cls->InheritsFrom(TComponent::StaticClass())) continue;
    if (cls->InheritsFrom(TCustomForm::StaticClass())) continue;
    if (!cls->Create) {
      if (IsLeaf(cls, all)) losses.push_back({Narrow(cls->Name), "is abstract: a stored one cannot be read"});
      continue;
    }
    if (LivesInsideAnother(cls)) continue;
    try {
      TRoundTrip trip(losses, cls);
      trip.Try();
    } catch (const Exception& e) {
      losses.push_back({Narrow(cls->Name), "cannot be tried: " + Narrow(e.Message)});
    }
    ++tried;
  }
  EXPECT_GT(tried, 50);
  std::string report;
  for (const TLoss& l : losses) report += l.Where + ": " + l.What + "\n";
  EXPECT_TRUE(losses.empty()) << losses.size() << " losses:\n" << report;
}

namespace published_lists {

// What each editor and container class publishes, with the stored defaults
// where its definition gives one ("Name=default": a number, True/False or an
// enumeration name). A class marked exact publishes nothing more than its
// list, what its listed ancestors publish and what its nearest ancestor of
// the platform class library publishes; the others may publish more.
#define LANZE_EDITOR_CONTROL                                                                                       \
  L"Anchors AutoSize=True BeepOnEnter=True Constraints DragCursor DragKind DragMode Enabled ImeMode ImeName "     \
  L"ParentColor=False ParentFont=True ParentShowHint PopupMenu Properties ShowHint Style StyleDisabled "          \
  L"StyleFocused StyleHot TabOrder TabStop=True Visible OnClick OnContextPopup OnDblClick "                        \
  L"OnDragDrop OnDragOver OnEditing OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown " \
  L"OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag "
#define LANZE_TEXT_SETTINGS                                                                                        \
  L"Alignment AssignedValues AutoSelect=True BeepOnError=False CharCase=ecNormal ClearKey=0 EchoMode=eemNormal "  \
  L"HideSelection=True ImeMode=imDontCare ImeName IncrementalSearch=True MaxLength OEMConvert=False "             \
  L"PasswordChar=0 ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter OnChange "                                  \
  L"OnEditValueChanged OnNewLookupDisplayText OnValidate "
#define LANZE_TEXT_CONTROL LANZE_EDITOR_CONTROL L"Text TextHint "
// The lookup items of the text settings; a combo box's are its Items.
#define LANZE_LOOKUP_ITEMS L"LookupItems LookupItemsSorted=False "
#define LANZE_MASK_SETTINGS L"CaseInsensitive=True EditMask IgnoreMaskBlank=False MaskKind=emkStandard "
#define LANZE_POPUP_SETTINGS                                                                                       \
  L"PopupAlignment=taLeftJustify PostPopupValueOnTab=False ButtonGlyph OnCloseUp OnInitPopup OnPopup "

struct TPublishedList {
  TClass (*Class)();
  const Char* Names;
};

const TPublishedList kPublished[] = {
    // Containers and popups.
    {&TcxContainer::StaticClass, L"OnGlass=False"},
    {&TcxContainerStyle::StaticClass,
     L"AssignedValues BorderColor BorderStyle Color Edges Font HotTrack LookAndFeel Shadow StyleController "
     L"TextColor TextStyle TransparentBorder"},
    {&TcxCustomPopupWindow::StaticClass,
     L"CaptureFocus=True ModalMode=True OnClosed OnClosing OnShowed OnShowing OnCloseQuery"},
    {&TcxEditStyle::StaticClass,
     L"AssignedValues BorderColor BorderStyle ButtonStyle ButtonTransparency Color Edges Font Gradient "
     L"GradientDirection HotTrack LookAndFeel PopupBorderStyle Shadow StyleController TextColor TextStyle "
     L"TransparentBorder"},
    {&TcxEditButton::StaticClass,
     L"Caption ContentAlignment Default Enabled Glyph Hint Kind LeftAlignment Stretchable Tag Visible Width"},
    // The settings every editor kind publishes (its alignment is published by each kind).
    {&TcxCustomEditProperties::StaticClass,
     L"AutoSelect=True BeepOnError=False ClearKey=0 ClickKey=16397 ImmediatePost=False ValidateOnEnter=False "
     L"OnButtonClick OnChange OnClosePopup OnEditValueChanged OnValidate"},
    // The editor core.
    {&TcxTextEdit::StaticClass, LANZE_TEXT_CONTROL},
    {&TcxTextEditProperties::StaticClass, LANZE_TEXT_SETTINGS LANZE_LOOKUP_ITEMS L"ValidateOnEnter=False"},
    {&TcxMaskEdit::StaticClass, LANZE_TEXT_CONTROL},
    {&TcxMaskEditProperties::StaticClass,
     LANZE_TEXT_SETTINGS LANZE_LOOKUP_ITEMS LANZE_MASK_SETTINGS
     L"AlwaysShowBlanksAndLiterals=False ValidateOnEnter=True"},
    {&TcxButtonEdit::StaticClass, LANZE_TEXT_CONTROL},
    {&TcxButtonEditProperties::StaticClass, LANZE_TEXT_SETTINGS LANZE_LOOKUP_ITEMS LANZE_MASK_SETTINGS
     L"Buttons ClickKey=16397 HideCursor ValidateOnEnter=True ViewStyle=vsNormal OnButtonClick"},
    {&TcxComboBox::StaticClass, LANZE_TEXT_CONTROL L"ItemIndex=-1"},
    {&TcxComboBoxProperties::StaticClass,
     LANZE_TEXT_SETTINGS LANZE_MASK_SETTINGS LANZE_POPUP_SETTINGS
     L"DropDownAutoWidth=True DropDownListStyle=lsEditList DropDownRows=8 DropDownSizeable=False DropDownWidth=0 "
     L"ItemHeight=0 Items Revertable=False Sorted=False ImmediateDropDown=True ImmediatePost=False "
     L"ImmediateUpdateText=False ValidateOnEnter=True OnDrawItem OnMeasureItem"},
    {&TcxPopupEdit::StaticClass, LANZE_TEXT_CONTROL},
    // The mask settings of the masked editor, its always-shown blanks included.
    {&TcxPopupEditProperties::StaticClass,
     LANZE_TEXT_SETTINGS LANZE_LOOKUP_ITEMS LANZE_MASK_SETTINGS LANZE_POPUP_SETTINGS
     L"AlwaysShowBlanksAndLiterals=False PopupControl PopupAutoSize=True PopupClientEdge=False PopupHeight=200 "
     L"PopupMinHeight=100 PopupMinWidth=100 PopupSizeable=True PopupSysPanelStyle=False PopupWidth=250 "
     L"ImmediateDropDown=True ImmediatePopup=True ValidateOnEnter=True OnCloseQuery"},
    // The editor family.
    {&TcxCustomCalendar::StaticClass,
     L"ArrowsForYear=True CalendarButtons FirstDate Flat=True Font Kind=ckDate SelectDate TimeFormat=tfHourMinSec "
     L"Use24HourFormat=True WeekNumbers=False YearsInMonthList=True OnDateTimeChanged"},
    {&TcxImage::StaticClass,
     L"Align Anchors AutoSize=False Constraints DragCursor DragKind DragMode Enabled ParentColor ParentShowHint "
     L"Picture PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop=True "
     L"Transparent Visible OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEditing OnEndDock OnEndDrag "
     L"OnEnter OnExit OnGetGraphicClass OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp OnStartDock "
     L"OnStartDrag"},
    {&TcxImageProperties::StaticClass,
     L"AssignedValues Caption Center ClearKey=0 CustomFilter GraphicClassName GraphicTransparency "
     L"ImmediatePost=False PopupMenuLayout Proportional ReadOnly ShowFocusRect Stretch OnAssignPicture OnChange "
     L"OnCustomClick OnEditValueChanged OnGetGraphicClass"},
    {&TcxMemo::StaticClass,
     L"Align Anchors Constraints DragCursor DragKind DragMode Enabled ImeMode ImeName Lines ParentColor ParentFont "
     L"ParentShowHint PopupMenu Properties ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop=True "
     L"Visible OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver OnEditing OnEndDock OnEndDrag OnEnter OnExit "
     L"OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock "
     L"OnStartDrag"},
    {&TcxMemoProperties::StaticClass,
     L"Alignment AssignedValues AutoSelect=False CharCase=ecNormal ClearKey=0 HideSelection=True ImeMode=imDontCare "
     L"ImeName MaxLength OEMConvert=False ReadOnly ScrollBars VisibleLineCount WantReturns WantTabs WordWrap "
     L"OnChange OnEditValueChanged OnValidate"},
    {&TcxBlobEdit::StaticClass,
     L"Anchors AutoSize=True BeepOnEnter=True BiDiMode Constraints DragCursor DragKind DragMode Enabled ImeMode "
     L"ImeName ParentBiDiMode ParentColor ParentFont ParentShowHint PopupMenu Properties ShowHint Style "
     L"StyleDisabled StyleFocused StyleHot TabOrder TabStop Text Visible OnClick OnContextPopup OnDblClick "
     L"OnDragDrop OnDragOver OnEditing OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown "
     L"OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
    {&TcxBlobEditProperties::StaticClass,
     L"AlwaysSaveData AssignedValues BlobEditKind BlobPaintStyle ClearKey ImeMode ImeName ImmediatePopup "
     L"ImmediatePost=False MemoAutoReplace MemoCharCase MemoMaxLength MemoOEMConvert MemoScrollBars "
     L"MemoWantReturns MemoWantTabs MemoWordWrap PictureAutoSize PictureFilter PictureGraphicClassName "
     L"PictureTransparency PopupHeight=200 PopupWidth=250 ReadOnly ShowExPopupItems ShowPicturePopup "
     L"OnAssignPicture OnButtonClick OnChange OnCloseQuery OnCloseUp OnEditValueChanged OnGetGraphicClass "
     L"OnInitPopup OnPopup OnValidate"},
    {&TcxImageComboBox::StaticClass,
     L"Anchors AutoSize BeepOnEnter Constraints DragCursor DragKind DragMode EditValue Enabled ImeMode ImeName "
     L"ItemIndex ParentColor ParentFont ParentShowHint PopupMenu Properties ShowHint Style StyleDisabled "
     L"StyleFocused StyleHot TabOrder TabStop Visible OnClick OnContextPopup OnEditing OnEnter OnExit OnKeyDown "
     L"OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp"},
    {&TcxImageComboBoxProperties::StaticClass,
     L"Alignment AssignedValues ButtonGlyph ClearKey DefaultDescription DefaultImageIndex DropDownRows=8 "
     L"ImageAlign Images ImeMode ImeName ImmediateDropDown=True ImmediatePost=False ImmediateUpdateText=False "
     L"Items LargeImages MultiLineText PopupAlignment=taLeftJustify PostPopupValueOnTab=False ReadOnly "
     L"Revertable=False ShowDescriptions ValidateOnEnter=True OnButtonClick OnChange OnCloseQuery OnCloseUp "
     L"OnEditValueChanged OnInitPopup OnPopup OnValidate"},
    {&TcxSpinEdit::StaticClass, LANZE_EDITOR_CONTROL L"Value"},
    {&TcxSpinEditProperties::StaticClass,
     L"Alignment AssignedValues AutoSelect=True BeepOnError=False CanEdit=True Circular=False ClearKey=0 "
     L"DisplayFormat EchoMode=0 EditFormat ExceptionOnInvalidInput=False HideSelection=True ImeMode=3 ImeName "
     L"ImmediatePost=False Increment LargeIncrement MaxValue MinValue PasswordChar=0 ReadOnly SpinButtons "
     L"UseCtrlIncrement=False UseDisplayFormatWhenEditing=False UseLeftAlignmentOnEditing ValidateOnEnter=True "
     L"ValueType OnChange OnEditValueChanged OnGetValue OnValidate"},
    {&TcxTimeEdit::StaticClass, LANZE_EDITOR_CONTROL L"EditValue Time"},
    {&TcxTimeEditProperties::StaticClass,
     L"Alignment AssignedValues AutoCorrectHours=True AutoSelect=True BeepOnError=False Circular=False ClearKey=0 "
     L"HideSelection=True ImeMode=3 ImeName ImmediatePost=False Increment LargeIncrement ReadOnly ShowDate=False "
     L"SpinButtons TimeFormat=tfHourMinSec UseCtrlIncrement=False UseLeftAlignmentOnEditing Use24HourFormat=True "
     L"UseTimeFormatWhenUnfocused=True ValidateOnEnter=True OnChange OnEditValueChanged OnValidate"},
    {&TcxDateEdit::StaticClass, LANZE_EDITOR_CONTROL L"Date EditValue TextHint"},
    {&TcxDateEditProperties::StaticClass,
     L"ArrowsForYear=True DateButtons DateOnError=deNoChange ImmediateDropDown=False InputKind Kind=ckDate MaxDate MinDate "
     L"SaveTime=True ShowTime=True WeekNumbers=False YearsInMonthList=True Alignment AssignedValues "
     L"AutoSelect=True ButtonGlyph ClearKey=0 ImeMode ImeName ImmediatePost=False PostPopupValueOnTab=False "
     L"ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange OnCloseUp OnEditValueChanged OnInitPopup "
     L"OnPopup OnValidate"},
    {&TcxCalcEdit::StaticClass, LANZE_EDITOR_CONTROL L"EditValue Value TextHint"},
    {&TcxCalcEditProperties::StaticClass,
     L"BeepOnError=True Precision QuickClose=False ScientificFormat=False UseThousandSeparator=False "
     L"ImmediateDropDown=False Alignment AssignedValues AutoSelect=True ButtonGlyph ClearKey=0 DisplayFormat "
     L"ImeMode ImeName ImmediatePost=False ReadOnly UseLeftAlignmentOnEditing ValidateOnEnter=True OnChange "
     L"OnCloseUp OnEditValueChanged OnInitPopup OnPopup OnValidate"},
    {&TcxClock::StaticClass, L"Color=clWindow MinuteDotColor=clWindow Time"},
    {&TcxCheckBox::StaticClass,
     L"Action Align Anchors AutoSize=True Caption Checked Constraints DragCursor DragKind DragMode Enabled "
     L"ParentBackground ParentColor=True ParentFont ParentShowHint PopupMenu Properties ShowHint State Style "
     L"StyleDisabled StyleFocused StyleHot TabOrder TabStop Transparent Visible OnClick OnContextPopup OnDragDrop "
     L"OnDragOver OnEditing OnEndDock OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown "
     L"OnMouseEnter OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
    {&TcxCheckBoxProperties::StaticClass,
     L"Alignment AllowGrayed=False AssignedValues Caption ClearKey=0 DisplayChecked DisplayUnchecked DisplayGrayed "
     L"FullFocusRect=False Glyph GlyphCount=6 ImmediatePost=False MultiLine=False NullStyle=nssGrayedChecked "
     L"ReadOnly UseAlignmentWhenInplace=False ValueChecked ValueGrayed ValueUnchecked OnChange OnEditValueChanged "
     L"OnValidate"},
    {&TcxRadioGroup::StaticClass,
     L"Align Alignment Anchors BiDiMode Caption Constraints Ctl3D DragCursor DragKind DragMode Enabled "
     L"ParentBackground ParentBiDiMode ParentColor=True ParentCtl3D ParentFont ParentShowHint PopupMenu Properties "
     L"ItemIndex=-1 ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop Transparent Visible "
     L"OnClick OnContextPopup OnDragDrop OnDragOver OnEditing OnEndDock OnEndDrag OnEnter OnExit OnStartDock "
     L"OnStartDrag"},
    {&TcxRadioGroupProperties::StaticClass,
     L"AssignedValues ClearKey=0 ImmediatePost=False ReadOnly OnChange OnEditValueChanged Columns=1 DefaultCaption "
     L"DefaultValue Items WordWrap=False"},
    {&TcxRadioGroupItem::StaticClass, L"Caption Value Tag"},
    {&TcxButton::StaticClass,
     L"Action Align=alNone AllowAllUp Anchors Cancel=False CanBeFocused Caption Colors Constraints "
     L"Default=False Down DragCursor=crDrag DragKind=dkDrag DragMode=dmManual DropDownMenu Enabled=True Font Glyph "
     L"GroupIndex Kind=cxbkStandard Layout=blGlyphLeft LookAndFeel Margin=-1 ModalResult=0 NumGlyphs=1 "
     L"PaintStyle=bpsDefault ParentBiDiMode=True ParentFont=True ParentShowHint=True PopupAlignment=paLeft "
     L"PopupMenu ShowHint Spacing=4 SpeedButtonOptions TabOrder=-1 TabStop=True UseSystemPaint=False Visible=True "
     L"WordWrap=False BiDiMode OnClick OnContextPopup OnDragDrop OnDragOver OnDropDownMenuPopup OnEndDock "
     L"OnEndDrag OnEnter OnExit OnGetDrawParams OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter "
     L"OnMouseLeave OnMouseMove OnMouseUp OnStartDock OnStartDrag"},
    {&TcxSpeedButtonOptions::StaticClass,
     L"AllowAllUp=False CanBeFocused=True Down=False Flat=False GroupIndex=0 Transparent=False"},
    {&TcxButtonColors::StaticClass,
     L"Default DefaultText Normal NormalText Hot HotText Pressed PressedText Disabled DisabledText"},
    {&TcxRadioButton::StaticClass, L"LookAndFeel PopupMenu ParentBackground=True Transparent=False"},
    {&TcxPanelStyle::StaticClass,
     L"Active=False BorderWidth=0 CaptionIndent=2 OfficeBackgroundKind=pobkOffice11Color WordWrap=False"},
    {&TcxHyperLinkEdit::StaticClass,
     L"ActiveProperties Anchors AutoSize=True BeepOnEnter=True Constraints Enabled Properties Style StyleDisabled "
     L"StyleFocused StyleHot TabOrder Text TextHint OnClick OnContextPopup OnDblClick OnDragDrop OnDragOver "
     L"OnEditing OnEndDrag OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp OnMouseDown OnMouseEnter OnMouseLeave "
     L"OnMouseMove OnMouseUp OnStartDrag"},
    {&TcxHyperLinkEditProperties::StaticClass,
     L"Alignment AssignedValues AutoSelect=False ClearKey=0 ImeMode=3 ImeName IncrementalSearch=True "
     L"LinkColor=clBlue LookupItems LookupItemsSorted=False Prefix ReadOnly SingleClick=False StartKey=16397 "
     L"UseLeftAlignmentOnEditing UsePrefix=upAlways ValidateOnEnter=False OnChange OnEditValueChanged OnStartClick "
     L"OnValidate"},
    {&TcxMRUEdit::StaticClass, LANZE_TEXT_CONTROL L"ActiveProperties ItemIndex=-1"},
    {&TcxMRUEditProperties::StaticClass,
     L"MaxItemCount=0 ShowEllipsis=True OnButtonClick OnDeleteLookupItem LookupItems DropDownListStyle=lsEditList "
     L"DropDownRows=8 ImmediateDropDown=True ValidateOnEnter=True ButtonGlyph OnNewLookupDisplayText "
     // The rest of the combo box's settings.
     L"Alignment AssignedValues CharCase DropDownAutoWidth DropDownSizeable DropDownWidth HideSelection ImeMode "
     L"ImeName ImmediateUpdateText IncrementalSearch ItemHeight MaxLength OEMConvert PopupAlignment "
     L"PostPopupValueOnTab ReadOnly Revertable UseLeftAlignmentOnEditing OnCloseUp OnDrawItem OnInitPopup "
     L"OnMeasureItem OnPopup"},
    {&TcxCurrencyEdit::StaticClass,
     L"ActiveProperties Properties Value EditValue Anchors AutoSize=True BeepOnEnter=True BiDiMode Constraints "
     L"DragCursor DragKind DragMode Enabled ImeMode ImeName ParentBiDiMode ParentColor=False ParentFont "
     L"ParentShowHint PopupMenu ShowHint Style StyleDisabled StyleFocused StyleHot TabOrder TabStop TextHint "
     L"Visible OnClick OnContextPopup OnDblClick OnEditing OnEndDock OnEnter OnExit OnKeyDown OnKeyPress OnKeyUp "
     L"OnMouseDown OnMouseMove OnMouseUp OnStartDock"},
    {&TcxCurrencyEditProperties::StaticClass,
     L"DecimalPlaces Nullable=True NullString UseThousandSeparator=False ValidateOnEnter=True Alignment "
     L"AssignedValues AutoSelect ClearKey DisplayFormat EchoMode EditFormat HideSelection ImeMode ImeName MaxLength "
     L"MaxValue MinValue PasswordChar ReadOnly UseDisplayFormatWhenEditing UseLeftAlignmentOnEditing OnChange "
     L"OnEditValueChanged OnValidate"},
};

}  // namespace published_lists

// Every editor and container class publishes what its definition lists, with
// the stored default it gives: a stored form of another program that sets a
// listed property must be readable, and a value equal to the listed default is
// the one a new object has.
TEST(PublishedProperties, EditorAndContainerClassesPublishWhatTheirDefinitionLists) {
  using namespace published_lists;
  std::string report;
  auto namesOf = [](const TPublishedList& AList) {
    std::wistringstream names(AList.Names);
    std::map<String, String> wanted;  // name -> default ("" for none given)
    for (String item; names >> item;) {
      const size_t eq = item.find(L'=');
      wanted[item.substr(0, eq)] = eq == String::npos ? String() : item.substr(eq + 1);
    }
    return wanted;
  };
  for (const TPublishedList& list : kPublished) {
    TClass cls = list.Class();
    const std::map<String, String> wanted = namesOf(list);
    for (const auto& [name, def] : wanted) {
      const std::string where = published_round_trip::Narrow(String(cls->Name) + L"." + name);
      const TPropInfo* p = cls->FindProperty(name);
      if (!p) {
        report += where + ": not published\n";
        continue;
      }
      if (def.empty()) continue;
      Int64 value = 0;
      int asInt = 0;
      if (SameText(def, L"True") || SameText(def, L"False")) value = SameText(def, L"True");
      else if (TryStrToInt(def, asInt)) value = asInt;
      else if (p->PropType->Kind == tkEnumeration && p->PropType->ValueOf(def) >= 0) value = p->PropType->ValueOf(def);
      else if (int ident = 0; FindIdentToInt(p->PropType) && FindIdentToInt(p->PropType)(def, ident)) value = ident;
      else {
        report += where + ": the test cannot read the default " + published_round_trip::Narrow(def) + "\n";
        continue;
      }
      if (!p->HasDefault)
        report += where + ": stored without a default (" + published_round_trip::Narrow(def) + " expected)\n";
      else if (p->Default != value)
        report +=
            where + ": stored default " + std::to_string(p->Default) + ", " + std::to_string(value) + " expected\n";
    }
    // What the class may publish besides its list: its listed ancestors'
    // lists, and what its nearest platform ancestor publishes.
    std::map<String, String> allowed = wanted;
    for (const TPublishedList& other : kPublished)
      if (other.Class() != cls && cls->InheritsFrom(other.Class())) allowed.merge(namesOf(other));
    TClass platform = cls->Parent;
    while (platform && (String(platform->Name).rfind(L"Tcx", 0) == 0 || String(platform->Name).rfind(L"Tdx", 0) == 0))
      platform = platform->Parent;
    for (const TPropInfo* p : cls->Properties())
      if (!allowed.count(p->Name) && !(platform && platform->FindProperty(p->Name)))
        report += published_round_trip::Narrow(String(cls->Name) + L"." + p->Name) + ": published, not listed\n";
  }
  EXPECT_TRUE(report.empty()) << report;
}

// Stored forms as a designer writes them, each with a setting of an editor
// class that must be readable: the value read is the one shown.
TEST(PublishedProperties, StoredEditorSettingsAreReadIntoTheEditor) {
  using published_round_trip::Narrow;
  struct TCase {
    const char* Object;  // the object's text inside the form
    const Char* Path;    // the value read, by property path
    const char* Expected;
  } cases[] = {
      {"object E: TcxComboBox\n AutoSize = False\nend", L"AutoSize", "0"},
      {"object E: TcxPopupEdit\n Properties.EditMask = '999'\nend", L"Properties.EditMask", "'999'"},
      {"object E: TcxCurrencyEdit\n EditValue = 0\nend", L"EditValue", "variant 0"},
      {"object E: TcxClock\n Time = 0.5\nend", L"Time", "0.5"},
      {"object E: TcxTextEdit\n ImeMode = imHira\n ImeName = 'Pinyin'\nend", L"ImeMode", "6"},
      {"object E: TcxTextEdit\n ImeMode = imHira\n ImeName = 'Pinyin'\nend", L"ImeName", "'Pinyin'"},
      {"object E: TcxTextEdit\n OnStartDock = %s\nend", L"OnStartDock", "%s"},
  };
  // The form's handler of the dock event's type.
  const std::string dock = Narrow(published_round_trip::HandlerOf(TStartDragEvent::Signature())->Name);
  auto named = [&](std::string s) {
    if (size_t at = s.find("%s"); at != std::string::npos) s.replace(at, 2, dock);
    return s;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Object);
    const std::string text = "object F: TPublishedRoundTripForm\n" + named(c.Object) + "\nend\n";
    Owned<TMemoryStream> source(Make<TMemoryStream>()), binary(Make<TMemoryStream>());
    source->WriteBuffer(text.data(), static_cast<int>(text.size()));
    source->SetPosition(0);
    ObjectTextToBinary(source.get(), binary.get());
    binary->SetPosition(0);
    Owned<TPublishedRoundTripForm> form(Make<TPublishedRoundTripForm>(nullptr, 0));
    ASSERT_NO_THROW(ReadComponentFromStream(binary.get(), form.get()));
    TObject* obj = form->FindComponent(L"E");
    ASSERT_NE(obj, nullptr);
    String path = c.Path;
    for (size_t dot; (dot = path.find(L'.')) != String::npos; path = path.substr(dot + 1))
      obj = obj->ClassType()->FindProperty(path.substr(0, dot))->GetObj(obj);
    const TPropInfo* p = obj->ClassType()->FindProperty(path);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(published_round_trip::ValueText(obj, p), named(c.Expected));
  }
}

// A control may be stored on its own, as the root of a stream (a frame, a
// template kept apart from any form). Whatever it makes for itself inside
// (an editor's inner edit, a group's buttons) comes back when it is made
// again, so the stream must hold none of it: a class the stream cannot name
// would make the whole read fail.
TEST(PublishedProperties, EveryRegisteredControlStoredAsTheRootOfAStreamReadsBack) {
  using namespace published_round_trip;
  const std::vector<TClass> all = RegisteredClasses();
  std::string report;
  int tried = 0;
  for (TClass cls : all) {
    if (!cls->Create || !cls->InheritsFrom(TWinControl::StaticClass())) continue;
    if (cls->InheritsFrom(TCustomForm::StaticClass()) || LivesInsideAnother(cls)) continue;
    const std::string name = Narrow(cls->Name);
    Owned<TForm> host{Make<TForm>(nullptr, 0)};
    try {
      Owned<TComponent> written{static_cast<TComponent*>(cls->NewInstance(static_cast<TComponent*>(nullptr)))};
      written->SetName(L"Root");
      static_cast<TControl*>(written.get())->SetParent(host.get());
      Owned<TMemoryStream> binary(Make<TMemoryStream>()), text(Make<TMemoryStream>());
      WriteComponentToStream(binary.get(), written.get());
      binary->SetPosition(0);
      ObjectBinaryToText(binary.get(), text.get());
      const std::string stored(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
      if (stored.find("\n  object ") != std::string::npos || stored.find("\n  inline ") != std::string::npos)
        report += name + ": stores a child it makes itself:\n" + stored + "\n";
      Owned<TComponent> read{static_cast<TComponent*>(cls->NewInstance(static_cast<TComponent*>(nullptr)))};
      static_cast<TControl*>(read.get())->SetParent(host.get());
      binary->SetPosition(0);
      ReadComponentFromStream(binary.get(), read.get());
      ++tried;
    } catch (const Exception& e) {
      report += name + ": " + Narrow(e.Message) + "\n";
    }
  }
  EXPECT_GT(tried, 20);
  EXPECT_TRUE(report.empty()) << report;
}
