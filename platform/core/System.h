// Core of the platform class library: strings, basic records, the object
// model with its class references and published properties, method pointers
// (events), enumeration and set type information.
//
// The C++ mapping of the platform's idioms is described in docs/ARCHITECTURE.md.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include <atomic>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// ---------------------------------------------------------------------------
// Strings and basic scalar types
// ---------------------------------------------------------------------------

using Char = wchar_t;                 // UTF-16 code unit
using String = std::wstring;          // the platform's string: UTF-16
using AnsiString = std::string;       // 8-bit string in the active code page
using RawByteString = std::string;    // bytes without a code page
using UTF8String = std::string;       // UTF-8 bytes
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using TDateTime = double;             // days since 1899-12-30, fraction = time of day
using TBytes = std::vector<Byte>;

static_assert(sizeof(Char) == 2, "String must be UTF-16");

// ---------------------------------------------------------------------------
// Records of 32-bit integers, layout-compatible with POINT, SIZE and RECT
// ---------------------------------------------------------------------------

struct TPoint {
  int X = 0, Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(int x, int y) : X(x), Y(y) {}
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0, cy = 0;
  constexpr TSize() = default;
  constexpr TSize(int w, int h) : cx(w), cy(h) {}
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

struct TSmallPoint {
  std::int16_t x = 0, y = 0;
  friend constexpr bool operator==(const TSmallPoint&, const TSmallPoint&) = default;
};

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  constexpr TRect() = default;
  constexpr TRect(int l, int t, int r, int b) : Left(l), Top(t), Right(r), Bottom(b) {}
  constexpr TRect(TPoint topLeft, TPoint bottomRight)
      : Left(topLeft.X), Top(topLeft.Y), Right(bottomRight.X), Bottom(bottomRight.Y) {}
  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(TPoint p) const {
    return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
  }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int l, int t, int r, int b) { return {l, t, r, b}; }
constexpr TRect Bounds(int l, int t, int w, int h) { return {l, t, l + w, t + h}; }

// ---------------------------------------------------------------------------
// Object model
// ---------------------------------------------------------------------------

class TObject;
class TPersistent;
class TComponent;
class TFiler;
struct TClassInfo;
struct TTypeInfo;
struct TPropInfo;
class Variant;
template <class T>
struct TClassBuilder;
struct TClassBuilderBase;

// A class reference: points at the one class-information record of a class.
using TClass = const TClassInfo*;

// Generic code pointer of a method thunk (see TClosure).
using TCodePointer = void (*)();

// The platform's method pointer: code plus the object it is called on.
struct TMethod {
  TCodePointer Code = nullptr;
  TObject* Data = nullptr;
  // Identifies the parameter list of the event type the thunk was made for,
  // so that binding by name rejects a method of the wrong shape.
  const void* Signature = nullptr;
  bool Assigned() const { return Code != nullptr; }
  friend bool operator==(const TMethod& a, const TMethod& b) {
    return a.Code == b.Code && a.Data == b.Data;
  }
};

template <class Sig>
inline const void* SignatureTag() {
  static const char tag = 0;
  return &tag;
}

// Operations that run when a class is constructed through its class reference.
// A component class is constructed with its owner, a collection item with its
// collection; plain persistent classes take nothing. They only build the C++
// object: NewInstance completes it (CreateForm sets the caller's reference in
// between, as the platform does).
using TVirtualCtor = TObject* (*)(TObject* arg);

// A message handler of a class's message table (see TObject::Dispatch).
// The message record starts with its 32-bit message number.
using TMessageHandler = void (*)(TObject* self, void* message);
struct TMessageEntry {
  unsigned Msg;
  TMessageHandler Handler;
};

struct TPublishedMethod {
  String Name;
  TCodePointer Code;
  const void* Signature;
};

struct TClassInfo {
  const Char* Name;
  TClass Parent;
  TVirtualCtor Create;   // null for abstract classes
  // Published properties and methods of this class only; filled once, on
  // first use, by the class's declaration function.
  void (*Declare)(TClassBuilderBase&);

  bool InheritsFrom(TClass other) const {
    for (TClass c = this; c; c = c->Parent)
      if (c == other) return true;
    return false;
  }
  // All published properties, ancestors' first, in declaration order.
  const std::vector<const TPropInfo*>& Properties() const;
  const TPropInfo* FindProperty(std::wstring_view name) const;  // case-insensitive
  // Runs the publishing functions of this class and its ancestors and raises
  // what they raise (a name published twice or never declared, a hidden
  // accessor, a registered message number in the message table), keeping
  // none of the records they build: those are built again, and kept, at the
  // first real use.
  void CheckDeclaration() const;
  // A property as the nearest class from this one up declares it, published
  // or not (TClassBuilder::DeclareProp); null when none does.
  const TPropInfo* FindDeclaredProperty(std::wstring_view name) const;
  // The class whose declaration FindDeclaredProperty answers; null when none.
  TClass DeclaringClass(std::wstring_view name) const;
  // The constructor this class itself registered for an argument list
  // (TClassBuilder::Constructor, keyed by SignatureTag<TObject*(A...)>), or
  // null: an ancestor's would build an object of the wrong class.
  TCodePointer FindConstructor(const void* signature) const;
  const TPublishedMethod* FindMethod(std::wstring_view name) const;
  const TPublishedMethod* FindMethodByCode(TCodePointer code) const;
  // The message handler of this class or its nearest ancestor that has one.
  TMessageHandler FindMessageHandler(unsigned msg) const;
  // Virtual construction; raises EInvalidOperation for an abstract class.
  TObject* NewInstance(TObject* arg = nullptr) const;

  // The class's message handlers merged with its ancestors', sorted by
  // message number; built on the first dispatch, then read without locking.
  mutable std::atomic<const void*> MessageCache{nullptr};
};

namespace sysdetail {
struct TConstruct;
}

class TObject {
  // Objects are made on the heap only through Make<T> and the class
  // references, so that AfterConstruction always runs: a plain
  // `Make<TXxx>(...)` does not compile.
  static void* operator new(std::size_t size) { return ::operator new(size); }
  friend struct sysdetail::TConstruct;

 public:
  static void operator delete(void* p) { ::operator delete(p); }
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const { return ClassType()->Parent; }
  bool InheritsFrom(TClass c) const { return ClassType()->InheritsFrom(c); }
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }

  // Called by the virtual constructors after the C++ constructor returned,
  // and before delete by Free: the places where virtual calls reach the
  // most derived class.
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Frees the object through its virtual destructor; safe on null. A free of an object
  // whose free is already under way on this thread (a handler its destruction calls frees it
  // again, or frees what owns it) does nothing: the free under way ends the object. A free of
  // an object kept by CallUserCodeWhileFreeing waits until that call and the frees around
  // it have ended.
  static void Free(TObject* obj);
  // True while a Free of the object runs on this thread. An owner that empties its list
  // while an entry's own free is under way (freed from inside that free) lets the entry
  // leave instead of freeing it again.
  static bool FreeUnderWay(const TObject* obj);
  // True while a Free of the object would not end it before returning: its free is under way
  // on this thread, or it is kept by CallUserCodeWhileFreeing (the free waits for the keeping
  // to end). An entry of a list its owner empties that answers true stays in the list, so the
  // owner lets it leave (FreeListEntry) rather than ask for its free again and again.
  static bool FreeWaits(const TObject* obj);

  // Message dispatch by number through the class's message tables: the
  // handler of the most derived class that declares one runs, otherwise
  // DefaultHandler. A handler passes a message on to its ancestors with
  // DispatchInherited(ThisClass::StaticClass(), message).
  void Dispatch(void* message);
  void DispatchInherited(TClass handlerClass, void* message);
  virtual void DefaultHandler(void* message);
};

// Frees *p and sets it to null, null first so that code run by the
// destructor no longer sees the dying object.
template <class T>
void FreeAndNil(T*& p) {
  T* tmp = p;
  p = nullptr;
  TObject::Free(tmp);
}

namespace sysdetail {
std::size_t BeginKeeping(TObject* const* AObjects, std::size_t ACount);
void EndKeeping(std::size_t AMark);
}  // namespace sysdetail

// How a destruction step calls user code (an OnDestroy, a handler told that a part goes)
// when it goes on using some objects afterwards (the manager, the form): a free of one of
// AKept that the code asks for waits until the outermost free under way has ended (without
// one, until the call returns), so the step and the frees around it finish with those
// objects whole. Every other free happens at once, as always; freeing again an object that
// is already going does nothing.
//   CallUserCodeWhileFreeing({manager, form}, [&] { if (OnDestroy) OnDestroy(this); });
template <class F>
void CallUserCodeWhileFreeing(TObject* const* AKept, std::size_t ACount, F&& ACall) {
  const std::size_t mark = sysdetail::BeginKeeping(AKept, ACount);
  try {
    std::forward<F>(ACall)();
  } catch (...) {
    sysdetail::EndKeeping(mark);
    throw;
  }
  sysdetail::EndKeeping(mark);
}
template <std::size_t N, class F>
void CallUserCodeWhileFreeing(TObject* const (&AKept)[N], F&& ACall) {
  CallUserCodeWhileFreeing(AKept, N, std::forward<F>(ACall));
}

// The same for objects gathered at run time (a control and the controls it sits on).
template <class F>
void CallUserCodeWhileFreeing(const std::vector<TObject*>& AKept, F&& ACall) {
  CallUserCodeWhileFreeing(AKept.data(), AKept.size(), std::forward<F>(ACall));
}

// How an owner that empties its list ("free the last entry until none is left") ends one
// entry. An entry freed at once leaves the list by its own destruction. One whose free waits
// (TObject::FreeWaits) would stay listed, and the loop would ask for it forever: ALeave takes
// it out of the list first, the way it leaves for another list, and the free asked for then
// ends it when the keeping ends (or the free under way ends it). Its destruction finds no list.
//   while (!items_.empty()) FreeListEntry(items_.back(), [&] { items_.back()->SetCollection(nullptr); });
template <class F>
void FreeListEntry(TObject* AEntry, F&& ALeave) {
  if (TObject::FreeWaits(AEntry)) std::forward<F>(ALeave)();
  TObject::Free(AEntry);
}

// ---------------------------------------------------------------------------
// Liveness across user code
// ---------------------------------------------------------------------------

// A weak reference to one class-library object: Get() turns null as soon as the object
// begins to be freed (TObject::Free, before BeforeDestruction), and for an object ended
// otherwise at the latest in ~TObject. Every object, whatever its class, clears the watches
// on it, so code that calls out (an event handler, an action's update, a nested message
// loop) can hold one across the call and tell afterwards whether its object still exists.
// UI thread only, like the objects it watches.
class TObjectWatch {
 public:
  explicit TObjectWatch(TObject* obj = nullptr) { Reset(obj); }
  ~TObjectWatch() { Unlink(); }
  TObjectWatch(const TObjectWatch&) = delete;
  TObjectWatch& operator=(const TObjectWatch&) = delete;

  // Follows another object (null: none).
  void Reset(TObject* obj);
  TObject* Get() const { return target_; }
  // True while the followed object exists; false once it was freed (and for none).
  bool Alive() const { return target_ != nullptr; }
  explicit operator bool() const { return Alive(); }

  // Called as every object begins to be freed: clears the watches on it, then tells the
  // freeing hook. Cheap when nothing watches anything.
  static void ObjectFreeing(TObject* obj);
  // One process-wide listener told of every object as it begins to be freed (the
  // library's heap-held object links); null removes it. Returns the one it replaces.
  using TFreeingHook = void (*)(TObject* obj);
  static TFreeingHook SetFreeingHook(TFreeingHook hook);

 private:
  void Unlink();
  TObject* target_ = nullptr;
  TObjectWatch* prev_ = nullptr;
  TObjectWatch* next_ = nullptr;
};

// A list of objects taken before a walk that runs user code for each of them: an entry
// answers null once its object was freed, so the walk passes over what a handler freed
// and never reads it.
//   TWatchedObjects<TdxBar> bars(Snapshot());
//   for (TdxBar* bar : bars)
//     if (bar) bar->ApplyLoadedState();
template <class T>
class TWatchedObjects {
 public:
  TWatchedObjects() = default;
  template <class Range>
  explicit TWatchedObjects(const Range& AObjects) {
    for (T* obj : AObjects) Add(obj);
  }
  TWatchedObjects(const TWatchedObjects&) = delete;
  TWatchedObjects& operator=(const TWatchedObjects&) = delete;

  void Add(T* AObject) { watches_.emplace_back(AObject); }
  void Clear() { watches_.clear(); }
  std::size_t Count() const { return watches_.size(); }
  // The object at AIndex, or null once it was freed.
  T* operator[](std::size_t AIndex) const { return static_cast<T*>(watches_[AIndex].Get()); }

  class Iterator {
   public:
    explicit Iterator(typename std::deque<TObjectWatch>::const_iterator AAt) : at_(AAt) {}
    T* operator*() const { return static_cast<T*>(at_->Get()); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& AOther) const { return at_ != AOther.at_; }

   private:
    typename std::deque<TObjectWatch>::const_iterator at_;
  };
  Iterator begin() const { return Iterator(watches_.begin()); }
  Iterator end() const { return Iterator(watches_.end()); }

 private:
  // A deque: a watch links its own address, so entries never move.
  std::deque<TObjectWatch> watches_;
};

// Watches a set of objects across a call into user code. Alive() is true while every one
// of them exists (null entries are ignored):
//   TAliveScope alive{this, item};
//   DoChange();
//   if (!alive) return;
// The number of objects is checked where the scope is written: more than kMax does not
// compile, so no object is ever left unwatched.
class TAliveScope {
 public:
  static constexpr int kMax = 8;

  template <class... T>
    requires(sizeof...(T) <= kMax && (std::is_convertible_v<T, TObject*> && ...))
  TAliveScope(T... objs) {
    (Watch(objs), ...);
  }
  template <std::size_t N>
    requires(N <= kMax)
  explicit TAliveScope(TObject* const (&objs)[N]) {
    for (TObject* obj : objs) Watch(obj);
  }
  TAliveScope(const TAliveScope&) = delete;
  TAliveScope& operator=(const TAliveScope&) = delete;
  bool Alive() const {
    for (int i = 0; i < count_; ++i)
      if (!watches_[i].Alive()) return false;
    return true;
  }
  explicit operator bool() const { return Alive(); }

 private:
  void Watch(TObject* obj) {
    if (obj) watches_[count_++].Reset(obj);
  }
  TObjectWatch watches_[kMax];
  int count_ = 0;
};

// The one way the library calls user code: runs ACall (a handler, an action's update, a
// nested message loop) and answers whether every object of AWatched survived it. What
// follows the call runs only when it did:
//   if (!CallUserCode({this, link}, [&] { FOnChange(this); })) return;
// At most TAliveScope::kMax objects, checked at compile time. An exception of the call goes
// on to the caller unchanged.
template <std::size_t N, class F>
  requires(N <= TAliveScope::kMax)
[[nodiscard]] bool CallUserCode(TObject* const (&AWatched)[N], F&& ACall) {
  TAliveScope alive(AWatched);
  std::forward<F>(ACall)();
  return alive.Alive();
}

namespace sysdetail {
// The one place a class-library object is allocated.
struct TConstruct {
  template <class T, class... A>
  static T* Raw(A&&... args) { return new T(std::forward<A>(args)...); }
};
}  // namespace sysdetail

// Construction that always completes: the C++ constructor, then
// AfterConstruction, where virtual calls reach the most derived class. When
// AfterConstruction raises, the object is destroyed and the exception goes on.
//   auto* list = Make<TStringList>();   auto* btn = Make<TButton>(form);
void CompleteConstruction(TObject* obj);
template <class T, class... A>
T* Make(A&&... args) {
  static_assert(std::is_base_of_v<TObject, T>, "Make<T> builds class-library objects");
  T* obj = sysdetail::TConstruct::Raw<T>(std::forward<A>(args)...);
  CompleteConstruction(obj);
  return obj;
}

// True when this code runs inside a DLL rather than in the program's own module.
bool IsLibrary();

// Smart-pointer ownership of a class-library object: freed through TObject::Free, so
// BeforeDestruction runs as for any other owner. `TObjectPtr<TStream> s(new ...)`.
struct TObjectDeleter {
  void operator()(TObject* p) const { TObject::Free(p); }
};
template <class T>
using TObjectPtr = std::unique_ptr<T, TObjectDeleter>;

// Runs a step at the end of a scope, also when the scope is left by an exception:
// `TFinally done{[&] { EndUpdate(); }};` in place of a try/finally block. As there, an
// error of the step itself reaches the caller. Only while another error leaves the scope
// is the step's own error dropped: that first error is the one the caller hears of, and a
// second one leaving a destructor during the unwinding would end the program.
template <class F>
struct TFinally {
  F Step;
  int Unwinding = std::uncaught_exceptions();
  ~TFinally() noexcept(false) {
    if (std::uncaught_exceptions() <= Unwinding) {
      Step();
      return;
    }
    try {
      Step();
    } catch (...) {
    }
  }
};
template <class F>
TFinally(F) -> TFinally<F>;

namespace sysdetail {
[[noreturn]] void RaiseCannotCreate(TClass cls);
[[noreturn]] void RaiseNotDescendant(TClass cls, TClass base);
[[noreturn]] void RaiseUndeclaredProperty(TClass cls, const Char* name);
[[noreturn]] void RaisePublishedTwice(TClass cls, const Char* name);
[[noreturn]] void RaiseHiddenAccessor(TClass cls, const Char* name, TClass owner, TClass declaring);
bool SamePropName(std::wstring_view a, std::wstring_view b);
template <class... A>
struct IsOneObjectPointer : std::false_type {};
template <class P>
struct IsOneObjectPointer<P>
    : std::bool_constant<std::is_pointer_v<P> && std::is_base_of_v<TObject, std::remove_pointer_t<P>>> {};
}  // namespace sysdetail

// A typed class reference, "class of Base" whose constructor takes A...: the
// class record plus the constructor of that very class for these arguments,
// so that code holding only the reference builds the most derived class with
// all its arguments, completed as by Make<T>:
//   using TcxCustomStylesClass = TClassOf<TcxCustomStyles, TPersistent*>;
//   virtual TcxCustomStylesClass StylesClass() { return TcxCustomStylesClass::Of<TcxCustomStyles>(); }
//   TcxCustomStyles* styles = StylesClass().Create(this);
// It compares and converts like the TClass it wraps, and a reference to a
// descendant family converts to one of its base family with the same arguments.
template <class Base, class... A>
class TClassOf {
  template <class, class...>
  friend class TClassOf;
  using Maker = TObject* (*)(A...);

 public:
  TClassOf() = default;
  TClassOf(std::nullptr_t) {}
  // A class known at compile time. A C++-abstract class gives a reference
  // that raises EInvalidOperation on Create, as the platform's abstract
  // classes do.
  template <class T>
  static TClassOf Of() {
    static_assert(std::is_base_of_v<Base, T>, "the class must descend from the reference's base");
    TClassOf r;
    r.cls_ = T::StaticClass();
    if constexpr (!std::is_abstract_v<T>) {
      static_assert(std::is_constructible_v<T, A...>, "the class has no constructor for these arguments");
      r.make_ = [](A... args) -> TObject* { return Make<T>(std::forward<A>(args)...); };
    }
    return r;
  }
  // A class known at run time (read from a stream, the ClassType of an
  // object): EInvalidCast unless it descends from Base. It is created through
  // the constructor the class registered for A... in its class builder, or,
  // for one object argument, through its virtual constructor (NewInstance).
  explicit TClassOf(TClass cls) : cls_(cls) {
    if (!cls) return;
    if (!cls->InheritsFrom(Base::StaticClass())) sysdetail::RaiseNotDescendant(cls, Base::StaticClass());
    make_ = reinterpret_cast<Maker>(cls->FindConstructor(SignatureTag<TObject*(A...)>()));
  }
  template <class D>
    requires(std::is_base_of_v<Base, D> && !std::is_same_v<Base, D>)
  TClassOf(const TClassOf<D, A...>& other) : cls_(other.cls_), make_(other.make_) {}

  // A new, completely constructed object of the referenced class.
  Base* Create(A... args) const {
    if (make_) return static_cast<Base*>(make_(std::forward<A>(args)...));
    if constexpr (sysdetail::IsOneObjectPointer<A...>::value)
      if (cls_ && cls_->Create) return static_cast<Base*>(cls_->NewInstance(args...));
    sysdetail::RaiseCannotCreate(cls_);
  }

  TClass ClassInfo() const { return cls_; }
  operator TClass() const { return cls_; }
  const TClassInfo* operator->() const { return cls_; }
  explicit operator bool() const { return cls_ != nullptr; }
  bool InheritsFrom(TClass other) const { return cls_ && cls_->InheritsFrom(other); }
  friend bool operator==(const TClassOf& a, const TClassOf& b) { return a.cls_ == b.cls_; }
  friend bool operator==(const TClassOf& a, TClass b) { return a.cls_ == b; }

 private:
  TClass cls_ = nullptr;
  Maker make_ = nullptr;
};

// Inside a class body, gives the class its class reference. The class
// information itself is defined once in the .cpp with IMPLEMENT_CLASS.
#define DECLARE_CLASS(Self, Base)                                   \
 public:                                                            \
  using inherited = Base;                                           \
  static TClass StaticClass();                                      \
  TClass ClassType() const override { return Self::StaticClass(); } \
                                                                    \
 private:                                                           \
  static void Publish(TClassBuilder<Self>& b);                      \
                                                                    \
 public:

// ---------------------------------------------------------------------------
// Type information
// ---------------------------------------------------------------------------

enum TTypeKind : int {
  tkUnknown, tkInteger, tkChar, tkEnumeration, tkFloat, tkString, tkSet, tkClass,
  tkMethod, tkWChar, tkLString, tkWString, tkVariant, tkArray, tkRecord, tkInterface,
  tkInt64, tkDynArray, tkUString, tkClassRef, tkPointer, tkProcedure
};

enum TFloatType : int { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };

struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  // tkEnumeration: value names, first has ordinal MinValue.
  std::vector<String> Names;
  int MinValue = 0;
  int MaxValue = 0;
  // tkSet: element type.
  const TTypeInfo* CompType = nullptr;
  // tkClass: the class.
  TClass ClassType = nullptr;
  // tkFloat
  TFloatType FloatType = ftDouble;
  // tkMethod: the event signature tag.
  const void* Signature = nullptr;

  // Enumeration name of a value, empty when out of range.
  String NameOf(int value) const;
  // Ordinal of a name (case-insensitive), -1 when unknown.
  int ValueOf(std::wstring_view name) const;
};

// Parses "a, b = 4, c" into an enumeration type record; explicit values are
// allowed only when they keep the list contiguous (the stream stores names).
TTypeInfo MakeEnumTypeInfo(const Char* typeName, const Char* valueList);

// Declares an unscoped enumeration together with its name table. The
// enumeration's type information is found with TypeInfoOf<Type>().
#define DECLARE_ENUM(Type, ...)                                               \
  enum Type : int { __VA_ARGS__ };                                            \
  inline const TTypeInfo& EnumTypeInfo(Type*) {                               \
    static const TTypeInfo info = MakeEnumTypeInfo(L"" #Type, L"" #__VA_ARGS__); \
    return info;                                                              \
  }

// Gives existing enumerations a name table (for enumerations declared elsewhere).
#define DECLARE_ENUM_INFO(Type, NameList)                                     \
  inline const TTypeInfo& EnumTypeInfo(Type*) {                               \
    static const TTypeInfo info = MakeEnumTypeInfo(L"" #Type, NameList);      \
    return info;                                                              \
  }

template <class E>
const TTypeInfo& TypeInfoOf() {
  return EnumTypeInfo(static_cast<E*>(nullptr));
}

template <class E>
String EnumName(E value) {
  return TypeInfoOf<E>().NameOf(static_cast<int>(value));
}

inline const TTypeInfo& EnumTypeInfo(bool*) {
  static const TTypeInfo info = MakeEnumTypeInfo(L"Boolean", L"False, True");
  return info;
}

// ---------------------------------------------------------------------------
// Sets of small enumerations
// ---------------------------------------------------------------------------

template <class E, int N = 64>
class TSet {
  static_assert(N > 0 && N <= 256);
  // A set of a few elements takes the smallest word that holds them: sets are fields of
  // objects a form makes by the thousand, where a 64-bit word for eight flags would be
  // padding.
  using Word = std::conditional_t<(N <= 8), uint8_t,
                                  std::conditional_t<(N <= 16), uint16_t, std::conditional_t<(N <= 32), uint32_t, UInt64>>>;
  static constexpr int WordBits = static_cast<int>(sizeof(Word)) * 8;
  static constexpr int Words = (N + WordBits - 1) / WordBits;
  static constexpr Word Bit(int i) { return static_cast<Word>(Word(1) << (i % WordBits)); }
  Word bits_[Words] = {};

 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) Include(e);
  }
  static constexpr int Capacity = N;

  constexpr bool Contains(E e) const {
    const int i = static_cast<int>(e);
    return i >= 0 && i < N && (bits_[i / WordBits] & Bit(i)) != 0;
  }
  constexpr TSet& Include(E e) {
    const int i = static_cast<int>(e);
    if (i >= 0 && i < N) bits_[i / WordBits] |= Bit(i);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    const int i = static_cast<int>(e);
    if (i >= 0 && i < N) bits_[i / WordBits] &= static_cast<Word>(~Bit(i));
    return *this;
  }
  constexpr bool Empty() const {
    for (Word w : bits_)
      if (w) return false;
    return true;
  }
  constexpr bool operator==(const TSet& o) const {
    for (int i = 0; i < Words; ++i)
      if (bits_[i] != o.bits_[i]) return false;
    return true;
  }
  // Set union, difference, intersection, as the platform writes them.
  constexpr TSet operator+(const TSet& o) const {
    TSet r;
    for (int i = 0; i < Words; ++i) r.bits_[i] = static_cast<Word>(bits_[i] | o.bits_[i]);
    return r;
  }
  constexpr TSet operator-(const TSet& o) const {
    TSet r;
    for (int i = 0; i < Words; ++i) r.bits_[i] = static_cast<Word>(bits_[i] & ~o.bits_[i]);
    return r;
  }
  constexpr TSet operator*(const TSet& o) const {
    TSet r;
    for (int i = 0; i < Words; ++i) r.bits_[i] = static_cast<Word>(bits_[i] & o.bits_[i]);
    return r;
  }
  constexpr TSet operator+(E e) const { TSet r = *this; return r.Include(e); }
  constexpr TSet operator-(E e) const { TSet r = *this; return r.Exclude(e); }
  constexpr TSet& operator+=(const TSet& o) { return *this = *this + o; }
  constexpr TSet& operator-=(const TSet& o) { return *this = *this - o; }
  constexpr TSet& operator*=(const TSet& o) { return *this = *this * o; }
  constexpr TSet& operator+=(E e) { return Include(e); }
  constexpr TSet& operator-=(E e) { return Exclude(e); }
  // Subset test: a <= b when every element of a is in b.
  constexpr bool operator<=(const TSet& o) const { return (*this - o).Empty(); }
  constexpr bool operator>=(const TSet& o) const { return o <= *this; }

  // The low 64 elements as bits, as the component stream stores them.
  constexpr UInt64 ToBits() const { return static_cast<UInt64>(bits_[0]); }
  static constexpr TSet FromBits(UInt64 bits) {
    TSet r;
    r.bits_[0] = static_cast<Word>(N >= 64 ? bits : (bits & ((UInt64(1) << N) - 1)));
    return r;
  }
};

// Set of 8-bit characters.
using TSysCharSet = TSet<unsigned char, 256>;

// Type information of a set type: element type plus the set's kind.
const TTypeInfo& SetTypeInfo(const TTypeInfo& elementType);

// ---------------------------------------------------------------------------
// Method pointers (events)
// ---------------------------------------------------------------------------

template <class Sig>
class TClosure;

template <class R, class... A>
class TClosure<R(A...)> {
 public:
  using Thunk = R (*)(TObject*, A...);

  TClosure() = default;
  TClosure(std::nullptr_t) {}

  // Makes an event from a member function of a TObject descendant:
  //   btn->OnClick = TNotifyEvent::Bind<&TForm5::btnExitClick>(form);
  template <auto MemFn, class C>
  static TClosure Bind(C* obj) {
    TClosure e;
    Thunk t = [](TObject* self, A... args) -> R {
      return (static_cast<C*>(self)->*MemFn)(std::forward<A>(args)...);
    };
    e.m_.Code = reinterpret_cast<TCodePointer>(t);
    e.m_.Data = obj;
    e.m_.Signature = SignatureTag<R(A...)>();
    return e;
  }

  // The thunk of a member function, for published-method tables.
  template <auto MemFn, class C>
  static TCodePointer ThunkOf() {
    return Bind<MemFn, C>(nullptr).m_.Code;
  }

  static TClosure FromMethod(const TMethod& m) {
    TClosure e;
    if (m.Code && (m.Signature == nullptr || m.Signature == SignatureTag<R(A...)>())) e.m_ = m;
    return e;
  }
  static const void* Signature() { return SignatureTag<R(A...)>(); }

  const TMethod& Method() const { return m_; }
  explicit operator bool() const { return m_.Code != nullptr; }
  bool Assigned() const { return m_.Code != nullptr; }
  friend bool operator==(const TClosure& a, const TClosure& b) { return a.m_ == b.m_; }
  friend bool operator==(const TClosure& a, std::nullptr_t) { return !a.m_.Code; }

  R operator()(A... args) const {
    return reinterpret_cast<Thunk>(m_.Code)(m_.Data, std::forward<A>(args)...);
  }

 private:
  TMethod m_;
};

using TNotifyEvent = TClosure<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// Published properties
// ---------------------------------------------------------------------------

// How a property's value travels: ordinal kinds (integer, char, enumeration,
// set, int64, boolean) as Int64, floats as double, strings, variants, objects,
// events as TMethod. A character property (tkWChar) keeps the character code
// as an ordinal; the stream stores it as a one-character string.
enum TPropValueKind : unsigned char { pvNone, pvOrd, pvFloat, pvStr, pvVariant, pvObj, pvMethod };

namespace sysdetail {
[[noreturn]] void RaiseWrongAccessor(const String& name, TPropValueKind has, TPropValueKind asked, bool write);
}

// One published property. Every registered class builds these records for
// its properties, so a record is small: the getter and setter it was
// published with are kept in place (member pointers, fields or capture-less
// callables), and two plain functions made for their types read and write
// them. Only the accessors of the property's value kind exist (CanRead,
// CanWrite); asking for another kind raises EInvalidOperation.
struct TPropInfo {
  String Name;
  const TTypeInfo* PropType = nullptr;
  TTypeKind Kind() const { return PropType ? PropType->Kind : tkUnknown; }

  TPropValueKind ValueKind() const { return valueKind_; }
  bool CanRead(TPropValueKind k) const { return valueKind_ == k && getter_; }
  bool CanWrite(TPropValueKind k) const { return valueKind_ == k && setter_; }

  Int64 GetOrd(TObject* o) const { return Get<Int64>(pvOrd, o); }
  void SetOrd(TObject* o, Int64 v) const { Set<Int64>(pvOrd, o, v); }
  double GetFloat(TObject* o) const { return Get<double>(pvFloat, o); }
  void SetFloat(TObject* o, double v) const { Set<double>(pvFloat, o, v); }
  String GetStr(TObject* o) const { return Get<String>(pvStr, o); }
  void SetStr(TObject* o, const String& v) const { Set<const String&>(pvStr, o, v); }
  Variant GetVariant(TObject* o) const;  // Variant is complete only past this header
  void SetVariant(TObject* o, const Variant& v) const;
  TObject* GetObj(TObject* o) const { return Get<TObject*>(pvObj, o); }
  void SetObj(TObject* o, TObject* v) const { Set<TObject*>(pvObj, o, v); }
  TMethod GetMethod(TObject* o) const { return Get<TMethod>(pvMethod, o); }
  void SetMethod(TObject* o, const TMethod& m) const { Set<const TMethod&>(pvMethod, o, m); }

  // Ordinal default; a property without one ("nodefault") is always stored.
  bool HasDefault = false;
  Int64 Default = 0;
  // Float, string and variant properties store themselves unless they equal
  // zero, empty or Unassigned (a Null variant is stored); this flag turns that
  // off for properties that must always be written. A plain function (a
  // lambda without captures converts to one): a record is built for every
  // property of every registered class.
  bool (*Stored)(TObject*) = nullptr;
  bool IsReadOnly() const { return !setter_; }
  bool IsStored(TObject* obj) const { return !Stored || Stored(obj); }

  // Binds the record to a getter and a setter (nullptr for none), copied in
  // as bytes: `getter` and `setter` are the functions TClassBuilder::Prop
  // made for their types, which read them back (BoundGetter, BoundSetter).
  static constexpr std::size_t kBoundHalf = 2 * sizeof(void*);
  template <class A>
  static constexpr bool Bindable =
      sizeof(A) <= kBoundHalf && alignof(A) <= alignof(void*) && std::is_trivially_copyable_v<A>;
  void Bind(TPropValueKind kind, const void* get, std::size_t getSize, const void* set, std::size_t setSize,
            TCodePointer getter, TCodePointer setter);
  template <class G>
  const G& BoundGetter() const { return *std::launder(reinterpret_cast<const G*>(bound_)); }
  template <class S>
  const S& BoundSetter() const { return *std::launder(reinterpret_cast<const S*>(bound_ + kBoundHalf)); }

 private:
  template <class R>
  R Get(TPropValueKind k, TObject* o) const {
    if (!CanRead(k)) sysdetail::RaiseWrongAccessor(Name, valueKind_, k, false);
    return reinterpret_cast<R (*)(const TPropInfo&, TObject*)>(getter_)(*this, o);
  }
  template <class V>
  void Set(TPropValueKind k, TObject* o, V v) const {
    if (!CanWrite(k)) sysdetail::RaiseWrongAccessor(Name, valueKind_, k, true);
    reinterpret_cast<void (*)(const TPropInfo&, TObject*, V)>(setter_)(*this, o, v);
  }

  TPropValueKind valueKind_ = pvNone;
  TCodePointer getter_ = nullptr;  // R (*)(const TPropInfo&, TObject*), R as the value kind says
  TCodePointer setter_ = nullptr;  // void (*)(const TPropInfo&, TObject*, V); null: read-only
  alignas(void*) unsigned char bound_[2 * kBoundHalf] = {};
};

// Builder handed to a class's publishing function (BEGIN_CLASS ... END_CLASS).
struct TClassBuilderBase {
  // A published property of the given value kind, bound to its accessors
  // (TPropInfo::Bind); the untyped part of TClassBuilder::Prop.
  TPropInfo& AddProp(const Char* name, const TTypeInfo* type, TPropValueKind kind, const void* get,
                     std::size_t getSize, const void* set, std::size_t setSize, TCodePointer getter,
                     TCodePointer setter);
  std::vector<TPropInfo> Props;
  // Properties the class declares without publishing them: they are not
  // streamed and not in Properties(), until a descendant publishes them.
  std::vector<TPropInfo> Declared;
  std::vector<TPublishedMethod> Methods;
  std::vector<TMessageEntry> Messages;
  // Typed constructors for TClassOf references made from a run-time class.
  struct TConstructorEntry {
    const void* Signature;
    TCodePointer Code;
  };
  std::vector<TConstructorEntry> Constructors;
};

// Type-information records of the built-in kinds.
const TTypeInfo* IntegerTypeInfo();
const TTypeInfo* Int64TypeInfo();
const TTypeInfo* StringTypeInfo();
// tkWChar, character codes 0..$FFFF: the type of every `Char` property.
const TTypeInfo* WideCharTypeInfo();
const TTypeInfo* VariantTypeInfo();
const TTypeInfo* FloatTypeInfo(TFloatType ft);
const TTypeInfo* ClassTypeInfo(TClass cls);
const TTypeInfo* MethodTypeInfo(const void* signature);

namespace sysdetail {
template <class T> struct IsSet : std::false_type {};
template <class E, int N> struct IsSet<TSet<E, N>> : std::true_type { using Elem = E; };
template <class T> struct IsClosure : std::false_type {};
template <class Sig> struct IsClosure<TClosure<Sig>> : std::true_type {};

template <class V>
const TTypeInfo* DefaultTypeInfo() {
  if constexpr (std::is_same_v<V, bool>) return &EnumTypeInfo(static_cast<bool*>(nullptr));
  else if constexpr (std::is_enum_v<V>) return &TypeInfoOf<V>();
  else if constexpr (IsSet<V>::value) return &SetTypeInfo(TypeInfoOf<typename IsSet<V>::Elem>());
  else if constexpr (std::is_same_v<V, Int64> || std::is_same_v<V, UInt64>) return Int64TypeInfo();
  else if constexpr (std::is_same_v<V, Char>) return WideCharTypeInfo();
  else if constexpr (std::is_integral_v<V>) return IntegerTypeInfo();
  else if constexpr (std::is_same_v<V, float>) return FloatTypeInfo(ftSingle);
  else if constexpr (std::is_floating_point_v<V>) return FloatTypeInfo(ftDouble);
  else if constexpr (std::is_same_v<V, String>) return StringTypeInfo();
  else if constexpr (std::is_same_v<V, Variant>) return VariantTypeInfo();
  else if constexpr (IsClosure<V>::value) return MethodTypeInfo(V::Signature());
  else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>)
    return ClassTypeInfo(std::remove_pointer_t<V>::StaticClass());
  else static_assert(sizeof(V) == 0, "no type information for this property type");
}

template <class T, class Acc>
decltype(auto) Read(Acc acc, T* obj) {
  if constexpr (std::is_member_object_pointer_v<Acc>) return (obj->*acc);
  else return std::invoke(acc, obj);
}
template <class T, class Acc, class V>
void Write(Acc acc, T* obj, V&& v) {
  if constexpr (std::is_member_object_pointer_v<Acc>) obj->*acc = std::forward<V>(v);
  else std::invoke(acc, obj, std::forward<V>(v));
}
}  // namespace sysdetail

// The check TClassBuilder::Publish runs for every name it publishes, with the
// class that holds the declaration it binds. A layer whose classes may
// redefine the accessors of names that an ancestor declares overloads it for
// its classes (found by argument-dependent lookup on the class pointer); by
// default nothing is checked.
inline void CheckInheritedAccessors(const volatile void*, const Char*, TClass) {}

template <class T>
struct TClassBuilder : TClassBuilderBase {
  static T* Self(TObject* o) { return static_cast<T*>(o); }

  // A published property. `get` is a const member function, a member field or
  // any callable taking T*; `set` likewise (nullptr for read-only). The type
  // information follows from the value type unless one is given.
  template <class G, class S>
  TPropInfo& Prop(const Char* name, G get, S set, const TTypeInfo* type = nullptr) {
    using V = std::decay_t<decltype(sysdetail::Read(get, static_cast<T*>(nullptr)))>;
    static_assert(TPropInfo::Bindable<G> && TPropInfo::Bindable<S>,
                  "a property accessor is a member pointer or a callable without captures");
    constexpr bool hasSet = !std::is_same_v<S, std::nullptr_t>;
    using P = const TPropInfo&;
    // The functions below read the getter and setter back from the record:
    // one pair per accessor type, not per property. Everything else is
    // AddProp's, which every property shares.
    TPropInfo* added = nullptr;
    auto bind = [&](TPropValueKind kind, auto read, auto write) {
      TCodePointer setter = nullptr;
      if constexpr (hasSet) setter = reinterpret_cast<TCodePointer>(+write);
      added = &AddProp(name, type ? type : sysdetail::DefaultTypeInfo<V>(), kind, &get, sizeof(G), &set,
                       hasSet ? sizeof(S) : 0, reinterpret_cast<TCodePointer>(+read), setter);
    };
    if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V> || std::is_integral_v<V>) {
      bind(pvOrd, [](P i, TObject* o) { return static_cast<Int64>(sysdetail::Read(i.BoundGetter<G>(), Self(o))); },
           [](P i, TObject* o, Int64 v) {
             if constexpr (hasSet) sysdetail::Write(i.BoundSetter<S>(), Self(o), static_cast<V>(v));
           });
    } else if constexpr (sysdetail::IsSet<V>::value) {
      bind(pvOrd,
           [](P i, TObject* o) { return static_cast<Int64>(sysdetail::Read(i.BoundGetter<G>(), Self(o)).ToBits()); },
           [](P i, TObject* o, Int64 v) {
             if constexpr (hasSet) sysdetail::Write(i.BoundSetter<S>(), Self(o), V::FromBits(static_cast<UInt64>(v)));
           });
    } else if constexpr (std::is_floating_point_v<V>) {
      bind(pvFloat, [](P i, TObject* o) { return static_cast<double>(sysdetail::Read(i.BoundGetter<G>(), Self(o))); },
           [](P i, TObject* o, double v) {
             if constexpr (hasSet) sysdetail::Write(i.BoundSetter<S>(), Self(o), static_cast<V>(v));
           });
    } else if constexpr (std::is_same_v<V, String>) {
      bind(pvStr, [](P i, TObject* o) { return String(sysdetail::Read(i.BoundGetter<G>(), Self(o))); },
           [](P i, TObject* o, const String& v) {
             if constexpr (hasSet) sysdetail::Write(i.BoundSetter<S>(), Self(o), v);
           });
    } else if constexpr (std::is_same_v<V, Variant>) {
      bind(pvVariant, [](P i, TObject* o) { return V(sysdetail::Read(i.BoundGetter<G>(), Self(o))); },
           [](P i, TObject* o, const V& v) {
             if constexpr (hasSet) sysdetail::Write(i.BoundSetter<S>(), Self(o), v);
           });
    } else if constexpr (sysdetail::IsClosure<V>::value) {
      bind(pvMethod, [](P i, TObject* o) { return sysdetail::Read(i.BoundGetter<G>(), Self(o)).Method(); },
           [](P i, TObject* o, const TMethod& m) {
             if constexpr (hasSet) sysdetail::Write(i.BoundSetter<S>(), Self(o), V::FromMethod(m));
           });
    } else {
      bind(pvObj, [](P i, TObject* o) -> TObject* { return sysdetail::Read(i.BoundGetter<G>(), Self(o)); },
           [](P i, TObject* o, TObject* v) {
             if constexpr (hasSet)
               sysdetail::Write(i.BoundSetter<S>(), Self(o), static_cast<std::remove_pointer_t<V>*>(v));
           });
    }
    return *added;
  }
  // A property read and written through the same member field.
  // (The field may belong to a base class of T.)
  template <class F, class C>
  TPropInfo& Field(const Char* name, F C::*field, const TTypeInfo* type = nullptr) {
    static_assert(std::is_base_of_v<C, T>, "the field must be a member of the class or its bases");
    return Prop(name, field, field, type);
  }

  // A property the class declares but leaves unpublished, as the platform's
  // Custom classes do; takes the arguments of Prop / Field.
  template <class... Args>
  TPropInfo& DeclareProp(const Char* name, Args&&... args) {
    Prop(name, std::forward<Args>(args)...);
    return MoveToDeclared();
  }
  template <class... Args>
  TPropInfo& DeclareField(const Char* name, Args&&... args) {
    Field(name, std::forward<Args>(args)...);
    return MoveToDeclared();
  }

  // Publishes properties that this class (DeclareProp earlier in its block) or
  // its ancestors declare, published or not, in this class's order: the
  // nearest declaration from the class itself up is the one bound. Raises
  // EInvalidOperation for a name nobody declares, for a name the class
  // already publishes, and when the class's accessors of that name are
  // redefined below the declaration found (see CheckInheritedAccessors): the
  // stream would then reach other fields than the class's code reads.
  //   BEGIN_CLASS(TcxButton, TcxCustomButton, ...)
  //     b.Publish({L"Align", L"Caption", L"OnClick"});
  //     DefaultValue(b.Publish(L"TabStop"), true);   // with a default of its own
  TPropInfo& Publish(const Char* name) {
    for (const TPropInfo& own : Props)
      if (sysdetail::SamePropName(own.Name, name)) sysdetail::RaisePublishedTwice(T::StaticClass(), name);
    const TPropInfo* p = nullptr;
    for (const TPropInfo& own : Declared)
      if (sysdetail::SamePropName(own.Name, name)) p = &own;
    TClass declaring = T::StaticClass();
    if (!p) {
      declaring = T::inherited::StaticClass()->DeclaringClass(name);
      if (!declaring) sysdetail::RaiseUndeclaredProperty(T::StaticClass(), name);
      p = declaring->FindDeclaredProperty(name);
    }
    // Found by argument-dependent lookup: layers whose classes redefine
    // accessors of declared names provide their own check.
    CheckInheritedAccessors(static_cast<T*>(nullptr), name, declaring);
    Props.push_back(*p);
    return Props.back();
  }
  void Publish(std::initializer_list<const Char*> names) {
    for (const Char* name : names) Publish(name);
  }

  // Lets TClassOf<Base, A...> references made from a run-time class (a class
  // read by name, the ClassType of an object) build this class with A...
  template <class... A>
  void Constructor() {
    static_assert(std::is_constructible_v<T, A...>, "the class has no constructor for these arguments");
    TObject* (*make)(A...) = [](A... args) -> TObject* { return Make<T>(std::forward<A>(args)...); };
    Constructors.push_back({SignatureTag<TObject*(A...)>(), reinterpret_cast<TCodePointer>(make)});
  }

  // A published method, bindable by name to event properties.
  template <auto MemFn>
  void Method(const Char* name) {
    Methods.push_back({name, MethodThunk<MemFn>(), MethodSignature(MemFn)});
  }

  // A message handler: a member function of T taking a reference to any
  // message record whose first field is the message number. Numbers from
  // RegisterWindowMessage ($C000..$FFFF) are refused (EInvalidOperation when
  // the table is built): they differ from session to session, and the table
  // is cached by number; such a message is handled in the class's WndProc.
  template <auto MemFn>
  void Message(unsigned msg) {
    Messages.push_back({msg, &MessageThunk<MemFn>});
  }

 private:
  template <class R, class C, class... A>
  static const void* MethodSignature(R (C::*)(A...)) { return SignatureTag<R(A...)>(); }
  template <auto MemFn, class R, class C, class... A>
  static TCodePointer MethodThunkImpl(R (C::*)(A...)) {
    return TClosure<R(A...)>::template ThunkOf<MemFn, C>();
  }
  template <auto MemFn>
  static TCodePointer MethodThunk() { return MethodThunkImpl<MemFn>(MemFn); }
  TPropInfo& MoveToDeclared() {
    Declared.push_back(std::move(Props.back()));
    Props.pop_back();
    return Declared.back();
  }
  template <class C, class M>
  static M& MessageArg(void (C::*)(M&));
  template <auto MemFn>
  static void MessageThunk(TObject* self, void* message) {
    using M = std::remove_reference_t<decltype(MessageArg(MemFn))>;
    (static_cast<T*>(self)->*MemFn)(*static_cast<M*>(message));
  }
};

// Chained modifiers on a property record.
inline TPropInfo& DefaultValue(TPropInfo& p, Int64 v) { p.HasDefault = true; p.Default = v; return p; }

// Virtual constructors for the three shapes of construction.
template <class S>
TObject* ConstructPlain(TObject*) { return sysdetail::TConstruct::Raw<S>(); }
template <class S, class Arg>
TObject* ConstructWith(TObject* arg) { return sysdetail::TConstruct::Raw<S>(static_cast<Arg*>(arg)); }

// Defines the class information of a class that used DECLARE_CLASS and opens
// the body of its publishing function, in which `b` is the builder:
//
//   BEGIN_CLASS(TButton, TWinControl, (ConstructWith<TButton, TComponent>))
//     b.Prop(L"Caption", &TButton::Caption, &TButton::SetCaption);
//     b.Prop(L"OnClick", &TButton::FOnClick, &TButton::FOnClick);
//   END_CLASS
//
// Pass nullptr as Ctor for an abstract class.
#define BEGIN_CLASS(Self, Base, Ctor)                                          \
  TClass Self::StaticClass() {                                                 \
    static const TClassInfo info{L"" #Self, Base::StaticClass(), Ctor,         \
                                 [](TClassBuilderBase& out) {                  \
                                   TClassBuilder<Self> b;                      \
                                   Self::Publish(b);                           \
                                   out = std::move(static_cast<TClassBuilderBase&>(b)); \
                                 }};                                           \
    return &info;                                                              \
  }                                                                            \
  void Self::Publish([[maybe_unused]] TClassBuilder<Self>& b) {
#define END_CLASS }

// A class with nothing published.
#define IMPLEMENT_CLASS(Self, Base, Ctor) BEGIN_CLASS(Self, Base, Ctor) END_CLASS

// Interfaces are abstract classes; Supports tests an object for one.
template <class I, class T>
I* Supports(T* obj) {
  return dynamic_cast<I*>(obj);
}
