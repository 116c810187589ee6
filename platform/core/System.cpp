#include "platform/core/System.h"
#include "platform/core/Persistent.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variants.h"
#include "platform/WinApi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <utility>

// TObject has no published parts and no parent.
TClass TObject::StaticClass() {
  static const TClassInfo info{L"TObject", nullptr, nullptr, nullptr};
  return &info;
}

// The last chance for watches on an object that was not ended through Free (a member, a
// stack object, a plain delete); for the others Free cleared them already.
TObject::~TObject() { TObjectWatch::ObjectFreeing(this); }

namespace {
// The frees running on this thread, innermost first: each lives on the stack of its Free.
struct TFreeFrame {
  const TObject* Object;
  TFreeFrame* Outer;
};
struct TFreeState {
  TFreeFrame* UnderWay = nullptr;
  // What the destruction steps that called user code go on using once it returns, and how
  // many such calls run.
  std::vector<const TObject*> Kept;
  int Calls = 0;
  // Frees of kept objects that user code asked for, first asked first.
  std::vector<std::unique_ptr<TObjectWatch>> Deferred;
};
thread_local TFreeState tFreeState;

// The state of the calling thread. The thread that frees first (the UI thread, which frees
// nearly everything) keeps its state in a plain object: a thread-local one is reached through
// a call in this build (its thread storage is emulated), paid for every object a form or a
// menu frees by the thousand. That object is never destroyed, so frees made by static
// destructors at the program's end still find it. A thread that ends leaves its state empty,
// so one that later gets the same id starts as afresh.
TFreeState& FreeState() {
  static const DWORD firstThread = GetCurrentThreadId();
  alignas(TFreeState) static unsigned char storage[sizeof(TFreeState)];
  static TFreeState* const firstState = new (storage) TFreeState;
  return GetCurrentThreadId() == firstThread ? *firstState : tFreeState;
}

// Runs once no free and no such call is under way any more: the object going and what held
// it have finished with each other. An object freed meanwhile (by its owner, say) is skipped.
void FreeDeferred(TFreeState& AState) {
  while (!AState.UnderWay && AState.Calls == 0 && !AState.Deferred.empty()) {
    std::unique_ptr<TObjectWatch> watch = std::move(AState.Deferred.front());
    AState.Deferred.erase(AState.Deferred.begin());
    if (TObject* obj = watch->Get()) TObject::Free(obj);
  }
}
}  // namespace

bool TObject::FreeUnderWay(const TObject* obj) {
  for (const TFreeFrame* frame = FreeState().UnderWay; frame; frame = frame->Outer)
    if (frame->Object == obj) return true;
  return false;
}

bool TObject::FreeWaits(const TObject* obj) {
  if (!obj) return false;
  const TFreeState& state = FreeState();
  for (const TFreeFrame* frame = state.UnderWay; frame; frame = frame->Outer)
    if (frame->Object == obj) return true;
  return std::find(state.Kept.begin(), state.Kept.end(), obj) != state.Kept.end();
}

void TObject::Free(TObject* obj) {
  if (!obj) return;
  // The thread's state is reached once: every reach of a thread-local object is a call of its
  // own in this build, and a form or a menu frees thousands of objects at a time.
  TFreeState& state = FreeState();
  for (const TFreeFrame* frame = state.UnderWay; frame; frame = frame->Outer)
    if (frame->Object == obj) return;
  if (std::find(state.Kept.begin(), state.Kept.end(), obj) != state.Kept.end()) {
    for (const auto& watch : state.Deferred)
      if (watch->Get() == obj) return;
    state.Deferred.push_back(std::make_unique<TObjectWatch>(obj));
    return;
  }
  {
    struct TPushed : TFreeFrame {
      TPushed(TFreeState& AState, const TObject* AObject) : TFreeFrame{AObject, AState.UnderWay}, State(AState) {
        State.UnderWay = this;
      }
      ~TPushed() { State.UnderWay = Outer; }
      TFreeState& State;
    } frame(state, obj);
    // Watchers learn of the end before any destruction step runs: a check made by code the
    // destructors call already reads the object as gone.
    TObjectWatch::ObjectFreeing(obj);
    obj->BeforeDestruction();
    delete obj;
  }
  FreeDeferred(state);
}

namespace sysdetail {

std::size_t BeginKeeping(TObject* const* AObjects, std::size_t ACount) {
  TFreeState& state = FreeState();
  const std::size_t mark = state.Kept.size();
  for (std::size_t i = 0; i < ACount; ++i)
    if (AObjects[i]) state.Kept.push_back(AObjects[i]);
  ++state.Calls;
  return mark;
}

void EndKeeping(std::size_t AMark) {
  TFreeState& state = FreeState();
  state.Kept.resize(AMark);
  --state.Calls;
  FreeDeferred(state);
}

}  // namespace sysdetail

// ---------------------------------------------------------------------------
// TObjectWatch
// ---------------------------------------------------------------------------

namespace {
// The live watches that follow an object, newest first; UI-thread state, like the objects.
TObjectWatch* gWatchHead = nullptr;
TObjectWatch::TFreeingHook gFreeingHook = nullptr;
}  // namespace

void TObjectWatch::Reset(TObject* obj) {
  Unlink();
  if (!obj) return;
  target_ = obj;
  next_ = gWatchHead;
  if (gWatchHead) gWatchHead->prev_ = this;
  gWatchHead = this;
}

void TObjectWatch::Unlink() {
  if (!target_) return;
  if (prev_) prev_->next_ = next_;
  else gWatchHead = next_;
  if (next_) next_->prev_ = prev_;
  target_ = nullptr;
  prev_ = next_ = nullptr;
}

void TObjectWatch::ObjectFreeing(TObject* obj) {
  for (TObjectWatch* w = gWatchHead; w;) {
    TObjectWatch* next = w->next_;
    if (w->target_ == obj) w->Unlink();
    w = next;
  }
  if (gFreeingHook) gFreeingHook(obj);
}

TObjectWatch::TFreeingHook TObjectWatch::SetFreeingHook(TFreeingHook hook) {
  TFreeingHook old = gFreeingHook;
  gFreeingHook = hook;
  return old;
}

namespace {

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

struct ClassTables {
  TClassBuilderBase own;
  std::vector<const TPropInfo*> all;
};

// Class tables are built on first use and live for the process. The UI runs
// on one thread, but streaming may happen on a worker (tools, tests), so the
// first build is serialised.
std::recursive_mutex& TablesMutex() {
  static std::recursive_mutex m;
  return m;
}

using TablesMap = std::map<TClass, std::unique_ptr<ClassTables>>;

// While TClassInfo::CheckDeclaration runs (holding TablesMutex), tables of
// classes not built yet go here and are dropped when the check ends: a
// registered class's property records cost memory only once something uses
// them. Other threads wait on the mutex, so only the checking thread sees it.
TablesMap* g_checkTables = nullptr;

const ClassTables& TablesOf(TClass cls) {
  static TablesMap* tables = new TablesMap;
  std::lock_guard<std::recursive_mutex> lock(TablesMutex());
  auto it = tables->find(cls);
  if (it != tables->end()) return *it->second;
  TablesMap* into = tables;
  if (g_checkTables) {
    into = g_checkTables;
    auto checking = into->find(cls);
    if (checking != into->end()) return *checking->second;
  }
  auto t = std::make_unique<ClassTables>();
  if (cls->Declare) cls->Declare(t->own);
  for (const TMessageEntry& m : t->own.Messages)
    if (m.Msg >= 0xC000 && m.Msg <= 0xFFFF)
      throw EInvalidOperation(String(cls->Name) + L": message $" + IntToHex(static_cast<int>(m.Msg), 4) +
                              L" is a registered window message; handle it in WndProc, not in the message table");
  ClassTables* raw = t.get();
  into->emplace(cls, std::move(t));
  return *raw;
}


}  // namespace

const std::vector<const TPropInfo*>& TClassInfo::Properties() const {
  // Ancestors first; a descendant that republishes a name replaces the
  // ancestor's entry in place, keeping the stream order stable.
  static std::map<TClass, std::vector<const TPropInfo*>>* all = new std::map<TClass, std::vector<const TPropInfo*>>;
  std::lock_guard<std::recursive_mutex> lock(TablesMutex());
  auto it = all->find(this);
  if (it != all->end()) return it->second;
  // The list is kept, so the records it points at must be too, even when a
  // publishing function asks for it in the middle of a registration check.
  struct Keep {
    TablesMap* checking = std::exchange(g_checkTables, nullptr);
    ~Keep() { g_checkTables = checking; }
  } keep;
  std::vector<const TPropInfo*> list;
  if (Parent) list = Parent->Properties();
  for (const TPropInfo& p : TablesOf(this).own.Props) {
    auto same = std::find_if(list.begin(), list.end(), [&](const TPropInfo* q) { return SameName(q->Name, p.Name); });
    if (same != list.end())
      *same = &p;
    else
      list.push_back(&p);
  }
  return all->emplace(this, std::move(list)).first->second;
}

void TClassInfo::CheckDeclaration() const {
  // A class checked once needs no second look, nor do its ancestors, which
  // were checked with it.
  static std::set<TClass>* checked = new std::set<TClass>;
  std::lock_guard<std::recursive_mutex> lock(TablesMutex());
  if (g_checkTables) {  // a publishing function registering a class: check it as part of this one
    for (TClass c = this; c; c = c->Parent) (void)TablesOf(c);
    return;
  }
  std::vector<TClass> chain;
  for (TClass c = this; c && !checked->count(c); c = c->Parent) chain.push_back(c);
  if (chain.empty()) return;
  TablesMap scratch;
  g_checkTables = &scratch;
  struct Restore {
    ~Restore() { g_checkTables = nullptr; }
  } restore;
  // Ancestors first, as Properties() builds them: the same error surfaces
  // when more than one class of the chain is wrong.
  for (auto c = chain.rbegin(); c != chain.rend(); ++c) (void)TablesOf(*c);
  checked->insert(chain.begin(), chain.end());
}

const TPropInfo* TClassInfo::FindProperty(std::wstring_view name) const {
  for (const TPropInfo* p : Properties())
    if (SameName(p->Name, name)) return p;
  return nullptr;
}

const TPropInfo* TClassInfo::FindDeclaredProperty(std::wstring_view name) const {
  // The nearest declaration wins: a class that republished a property with a
  // default of its own passes that on.
  for (TClass c = this; c; c = c->Parent) {
    const TClassBuilderBase& own = TablesOf(c).own;
    for (const std::vector<TPropInfo>* list : {&own.Props, &own.Declared})
      for (const TPropInfo& p : *list)
        if (SameName(p.Name, name)) return &p;
  }
  return nullptr;
}

TClass TClassInfo::DeclaringClass(std::wstring_view name) const {
  for (TClass c = this; c; c = c->Parent) {
    const TClassBuilderBase& own = TablesOf(c).own;
    for (const std::vector<TPropInfo>* list : {&own.Props, &own.Declared})
      for (const TPropInfo& p : *list)
        if (SameName(p.Name, name)) return c;
  }
  return nullptr;
}

TCodePointer TClassInfo::FindConstructor(const void* signature) const {
  for (const TClassBuilderBase::TConstructorEntry& e : TablesOf(this).own.Constructors)
    if (e.Signature == signature) return e.Code;
  return nullptr;
}

namespace sysdetail {

bool SamePropName(std::wstring_view a, std::wstring_view b) { return SameName(a, b); }

void RaisePublishedTwice(TClass cls, const Char* name) {
  throw EInvalidOperation(String(cls->Name) + L" publishes " + name + L" twice");
}

void RaiseHiddenAccessor(TClass cls, const Char* name, TClass owner, TClass declaring) {
  throw EInvalidOperation(String(cls->Name) + L" publishes " + name + L" as " + declaring->Name +
                          L" declares it, but " + owner->Name +
                          L" redefines its accessors: that class must declare the property with its own");
}

void RaiseCannotCreate(TClass cls) {
  if (!cls) throw EInvalidOperation(L"Cannot create an instance through a nil class reference");
  if (!cls->Create) throw EInvalidOperation(String(L"Cannot create an instance of abstract class ") + cls->Name);
  throw EInvalidOperation(String(L"Class ") + cls->Name + L" has no constructor for these arguments");
}

void RaiseNotDescendant(TClass cls, TClass base) {
  throw EInvalidCast(String(L"Class ") + cls->Name + L" is no descendant of " + base->Name);
}

void RaiseWrongAccessor(const String& name, TPropValueKind has, TPropValueKind asked, bool write) {
  static const Char* const kinds[] = {L"no",        L"an ordinal", L"a float", L"a string",
                                       L"a variant", L"an object",  L"an event"};
  auto kind = [](TPropValueKind k) { return kinds[k <= pvMethod ? k : pvNone]; };
  throw EInvalidOperation(L"Property " + name + L" holds " + kind(has) + L" value" +
                          (has == asked ? String(L" and is read-only") : String()) + L": it cannot be " +
                          (write ? L"written" : L"read") + L" as " + kind(asked) + L" value");
}

void RaiseUndeclaredProperty(TClass cls, const Char* name) {
  throw EInvalidOperation(String(L"Property ") + name + L" cannot be published: no ancestor of " + cls->Name +
                          L" declares it");
}

}  // namespace sysdetail

const TPublishedMethod* TClassInfo::FindMethod(std::wstring_view name) const {
  for (TClass c = this; c; c = c->Parent)
    for (const TPublishedMethod& m : TablesOf(c).own.Methods)
      if (SameName(m.Name, name)) return &m;
  return nullptr;
}

const TPublishedMethod* TClassInfo::FindMethodByCode(TCodePointer code) const {
  for (TClass c = this; c; c = c->Parent)
    for (const TPublishedMethod& m : TablesOf(c).own.Methods)
      if (m.Code == code) return &m;
  return nullptr;
}

TMessageHandler TClassInfo::FindMessageHandler(unsigned msg) const {
  // Every message of every control comes through here: the handlers of the
  // class chain are merged once (the most derived handler of a number wins)
  // and looked up by binary search afterwards.
  auto* table = static_cast<const std::vector<TMessageEntry>*>(MessageCache.load(std::memory_order_acquire));
  if (!table) {
    std::lock_guard<std::recursive_mutex> lock(TablesMutex());
    table = static_cast<const std::vector<TMessageEntry>*>(MessageCache.load(std::memory_order_acquire));
    if (!table) {
      auto* merged = new std::vector<TMessageEntry>;  // lives as long as the class
      for (TClass c = this; c; c = c->Parent)
        for (const TMessageEntry& m : TablesOf(c).own.Messages)
          if (std::none_of(merged->begin(), merged->end(), [&](const TMessageEntry& e) { return e.Msg == m.Msg; }))
            merged->push_back(m);
      std::sort(merged->begin(), merged->end(),
                [](const TMessageEntry& a, const TMessageEntry& b) { return a.Msg < b.Msg; });
      MessageCache.store(merged, std::memory_order_release);
      table = merged;
    }
  }
  auto it = std::lower_bound(table->begin(), table->end(), msg,
                             [](const TMessageEntry& e, unsigned m) { return e.Msg < m; });
  return it != table->end() && it->Msg == msg ? it->Handler : nullptr;
}

void TObject::Dispatch(void* message) {
  const unsigned msg = *static_cast<const unsigned*>(message);
  if (TMessageHandler h = ClassType()->FindMessageHandler(msg))
    h(this, message);
  else
    DefaultHandler(message);
}

void TObject::DispatchInherited(TClass handlerClass, void* message) {
  const unsigned msg = *static_cast<const unsigned*>(message);
  TMessageHandler h = handlerClass->Parent ? handlerClass->Parent->FindMessageHandler(msg) : nullptr;
  if (h)
    h(this, message);
  else
    DefaultHandler(message);
}

void TObject::DefaultHandler(void*) {}

TObject* TClassInfo::NewInstance(TObject* arg) const {
  if (!Create) throw EInvalidOperation(String(L"Cannot create an instance of abstract class ") + Name);
  TObject* obj = Create(arg);
  CompleteConstruction(obj);
  return obj;
}

void CompleteConstruction(TObject* obj) {
  try {
    obj->AfterConstruction();
  } catch (...) {
    // As with a constructor that raises, the half-made object goes away
    // through its destructor and the exception goes on.
    delete obj;
    throw;
  }
}

void TPropInfo::Bind(TPropValueKind kind, const void* get, std::size_t getSize, const void* set, std::size_t setSize,
                     TCodePointer getter, TCodePointer setter) {
  // The accessors are trivially copyable (TClassBuilder::Prop checks), so
  // their bytes are the accessors, here and in every copy of the record.
  std::memcpy(bound_, get, getSize);
  if (setSize) std::memcpy(bound_ + kBoundHalf, set, setSize);
  valueKind_ = kind;
  getter_ = getter;
  setter_ = setter;
}

TPropInfo& TClassBuilderBase::AddProp(const Char* name, const TTypeInfo* type, TPropValueKind kind, const void* get,
                                      std::size_t getSize, const void* set, std::size_t setSize, TCodePointer getter,
                                      TCodePointer setter) {
  TPropInfo& p = Props.emplace_back();
  p.Name = name;
  p.PropType = type;
  p.Bind(kind, get, getSize, set, setSize, getter, setter);
  return p;
}

Variant TPropInfo::GetVariant(TObject* o) const { return Get<Variant>(pvVariant, o); }
void TPropInfo::SetVariant(TObject* o, const Variant& v) const { Set<const Variant&>(pvVariant, o, v); }

// ---------------------------------------------------------------------------
// Type information
// ---------------------------------------------------------------------------

String TTypeInfo::NameOf(int value) const {
  if (value < MinValue || value - MinValue >= static_cast<int>(Names.size())) return String();
  return Names[value - MinValue];
}

int TTypeInfo::ValueOf(std::wstring_view name) const {
  for (size_t i = 0; i < Names.size(); ++i)
    if (SameName(Names[i], name)) return MinValue + static_cast<int>(i);
  return -1;
}

TTypeInfo MakeEnumTypeInfo(const Char* typeName, const Char* valueList) {
  TTypeInfo info;
  info.Kind = tkEnumeration;
  info.Name = typeName;
  std::wstring_view rest(valueList);
  bool first = true;
  int next = 0;
  auto trim = [](std::wstring_view s) {
    while (!s.empty() && iswspace(s.front())) s.remove_prefix(1);
    while (!s.empty() && iswspace(s.back())) s.remove_suffix(1);
    return s;
  };
  while (!rest.empty()) {
    size_t comma = rest.find(L',');
    std::wstring_view item = trim(rest.substr(0, comma));
    rest = comma == std::wstring_view::npos ? std::wstring_view() : rest.substr(comma + 1);
    if (item.empty()) continue;
    size_t eq = item.find(L'=');
    std::wstring_view name = trim(item.substr(0, eq));
    if (eq != std::wstring_view::npos) {
      int v = std::stoi(String(trim(item.substr(eq + 1))), nullptr, 0);
      if (first) {
        info.MinValue = v;
        next = v;
      }
      // Gaps would make the name table lie about ordinals.
      if (v != next) std::abort();
    }
    info.Names.emplace_back(name);
    first = false;
    ++next;
  }
  info.MaxValue = info.MinValue + static_cast<int>(info.Names.size()) - 1;
  return info;
}

const TTypeInfo& SetTypeInfo(const TTypeInfo& elementType) {
  static std::map<const TTypeInfo*, std::unique_ptr<TTypeInfo>>* sets =
      new std::map<const TTypeInfo*, std::unique_ptr<TTypeInfo>>;
  std::lock_guard<std::recursive_mutex> lock(TablesMutex());
  auto& slot = (*sets)[&elementType];
  if (!slot) {
    slot = std::make_unique<TTypeInfo>();
    slot->Kind = tkSet;
    slot->Name = L"set of " + elementType.Name;
    slot->CompType = &elementType;
  }
  return *slot;
}

namespace {
TTypeInfo MakeSimple(TTypeKind kind, const Char* name) {
  TTypeInfo t;
  t.Kind = kind;
  t.Name = name;
  return t;
}
}  // namespace

const TTypeInfo* IntegerTypeInfo() {
  static const TTypeInfo t = [] {
    TTypeInfo i = MakeSimple(tkInteger, L"Integer");
    i.MinValue = INT32_MIN;
    i.MaxValue = INT32_MAX;
    return i;
  }();
  return &t;
}

const TTypeInfo* Int64TypeInfo() {
  static const TTypeInfo t = MakeSimple(tkInt64, L"Int64");
  return &t;
}

const TTypeInfo* StringTypeInfo() {
  static const TTypeInfo t = MakeSimple(tkUString, L"string");
  return &t;
}

const TTypeInfo* WideCharTypeInfo() {
  static const TTypeInfo t = [] {
    TTypeInfo c = MakeSimple(tkWChar, L"Char");
    c.MinValue = 0;
    c.MaxValue = 0xFFFF;
    return c;
  }();
  return &t;
}

const TTypeInfo* VariantTypeInfo() {
  static const TTypeInfo t = MakeSimple(tkVariant, L"Variant");
  return &t;
}

const TTypeInfo* FloatTypeInfo(TFloatType ft) {
  static const TTypeInfo types[] = {
      [] { TTypeInfo t = MakeSimple(tkFloat, L"Single"); t.FloatType = ftSingle; return t; }(),
      [] { TTypeInfo t = MakeSimple(tkFloat, L"Double"); t.FloatType = ftDouble; return t; }(),
      [] { TTypeInfo t = MakeSimple(tkFloat, L"Extended"); t.FloatType = ftExtended; return t; }(),
      [] { TTypeInfo t = MakeSimple(tkFloat, L"Comp"); t.FloatType = ftComp; return t; }(),
      [] { TTypeInfo t = MakeSimple(tkFloat, L"Currency"); t.FloatType = ftCurr; return t; }(),
  };
  return &types[ft];
}

const TTypeInfo* ClassTypeInfo(TClass cls) {
  static std::map<TClass, std::unique_ptr<TTypeInfo>>* types = new std::map<TClass, std::unique_ptr<TTypeInfo>>;
  std::lock_guard<std::recursive_mutex> lock(TablesMutex());
  auto& slot = (*types)[cls];
  if (!slot) {
    slot = std::make_unique<TTypeInfo>(MakeSimple(tkClass, cls->Name));
    slot->ClassType = cls;
  }
  return slot.get();
}

const TTypeInfo* MethodTypeInfo(const void* signature) {
  static std::map<const void*, std::unique_ptr<TTypeInfo>>* types = new std::map<const void*, std::unique_ptr<TTypeInfo>>;
  std::lock_guard<std::recursive_mutex> lock(TablesMutex());
  auto& slot = (*types)[signature];
  if (!slot) {
    slot = std::make_unique<TTypeInfo>(MakeSimple(tkMethod, L"TMethod"));
    slot->Signature = signature;
  }
  return slot.get();
}

bool IsLibrary() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&IsLibrary), &self);
  return self != nullptr && self != GetModuleHandleW(nullptr);
}
