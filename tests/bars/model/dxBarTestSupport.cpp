/*
 * Registers the test support classes and publishes the form's handlers by name.
 */
#include "tests/bars/model/dxBarTestSupport.h"

// A stored definition names its handlers as text, so these strings must match the names it uses.
BEGIN_CLASS(TBarTestForm, TForm, (ConstructWith<TBarTestForm, TComponent>))
  b.Method<&TBarTestForm::btnExitClick>(L"btnExitClick");
  b.Method<&TBarTestForm::BarEvent>(L"BarEvent");
  b.Method<&TBarTestForm::LinkEvent>(L"LinkEvent");
END_CLASS

IMPLEMENT_CLASS(TFakeBarControl, TObject, nullptr)
IMPLEMENT_CLASS(TWindowedBarControl, TCustomControl, nullptr)
IMPLEMENT_CLASS(TFakeDock, TObject, nullptr)
IMPLEMENT_CLASS(TTestItemControl, TdxBarItemControlBase, (ConstructWith<TTestItemControl, TdxBarItemLink>))
