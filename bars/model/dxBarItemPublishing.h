// The published properties every bar item class shares, for the classes
// that publish them beside their own.
#pragma once

#include "bars/model/dxBarItem.h"
#include "bars/model/dxBarItemActions.h"
#include "bars/model/dxBarScreenTip.h"

// Stored while the item has no action link or the link does not report the
// property as following the action.
template <bool (TdxBarItemActionLink::*Linked)()>
bool NotLinked(TObject* AItem) {
  TdxBarItemActionLink* link = static_cast<TdxBarItem*>(AItem)->ActionLink();
  return !link || !(link->*Linked)();
}

template <class T>
void PublishItemProperties(TClassBuilder<T>& b) {
  b.Prop(L"Action", &T::Action, &T::SetAction);
  DefaultValue(b.Prop(L"Align", &T::Align, &T::SetAlign), iaLeft);
  b.Prop(L"Caption", [](T* o) { return o->Caption(); }, [](T* o, const String& v) { o->SetCaption(v); }).Stored =
      [](TObject* o) { return static_cast<T*>(o)->CaptionNeedsStoring(); };
  b.Prop(L"Category", &T::Category, &T::SetCategory);
  b.Prop(L"Description", &T::Description, &T::SetDescription);
  DefaultValue(b.Prop(L"Enabled", [](T* o) { return o->Enabled(); }, [](T* o, bool v) { o->SetEnabled(v); }), 1)
      .Stored = NotLinked<&TdxBarItemActionLink::IsEnabledLinked>;
  DefaultValue(b.Prop(L"HelpContext", &T::HelpContext, &T::SetHelpContext), 0).Stored =
      NotLinked<&TdxBarItemActionLink::IsHelpContextLinked>;
  b.Prop(L"Hint", &T::Hint, &T::SetHint).Stored = NotLinked<&TdxBarItemActionLink::IsHintLinked>;
  b.Prop(L"KeyTip", &T::KeyTip, &T::SetKeyTip);
  DefaultValue(b.Prop(L"MergeKind", &T::MergeKind, &T::SetMergeKind), mkAdd);
  DefaultValue(b.Prop(L"MergeOrder", &T::MergeOrder, &T::SetMergeOrder), 0);
  b.Prop(L"Style", &T::Style, &T::SetStyle);
  b.Prop(L"ScreenTip", &T::ScreenTip, &T::SetScreenTip);
  b.Prop(L"Visible", &T::Visible, [](T* o, TdxBarItemVisible v) { o->SetVisible(v); }).Stored =
      NotLinked<&TdxBarItemActionLink::IsVisibleLinked>;
  b.Prop(L"OnDestroy", &T::OnDestroy, &T::OnDestroy);
}

