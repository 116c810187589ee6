/*
 * Defines the data layer's message texts as one text product, together with its constant word and
 * format tables.
 */
#include "editors/core/cxDataConsts.h"

#include "editors/core/cxEditTextsProduct.h"

CX_DEFINE_TEXT_PRODUCT(cxDataConsts, L"DataController", CX_DATA_CONTROLLER_TEXTS)

const wchar_t* const cxDataBooleanWords[2] = {L"False", L"True"};

// The part before the semicolon formats positive values, the part after it negative ones. Entries
// 5 to 9 repeat 0 to 4, except that 5 and 8 drop their caption.
const wchar_t* const cxDataSummaryDisplayFormats[10] = {
    L"SUM=%s;SUM=-%s", L"MIN=%s;MIN=-%s", L"MAX=%s;MAX=-%s", L"COUNT=0", L"AVG=%s;AVG=-%s",
    L"%s;-%s",         L"MIN=%s;MIN=-%s", L"MAX=%s;MAX=-%s", L"0",       L"AVG=%s;AVG=-%s"};

const wchar_t* const cxDataSummaryCaptionPrefixes[10] = {L"SUM=", L"MIN=", L"MAX=", L"COUNT=0", L"AVG=",
                                                         L"",     L"MIN=", L"MAX=", L"0",       L"AVG="};

const wchar_t* const cxDataSummaryDefaultFormats[10] = {
    L"SUM=0.00;SUM=-0.00", L"MIN=0.00;MIN=-0.00", L"MAX=0.00;MAX=-0.00", L"COUNT=0", L"AVG=0.00;AVG=-0.00",
    L"0.00;-0.00",         L"MIN=0.00;MIN=-0.00", L"MAX=0.00;MAX=-0.00", L"0",       L"AVG=0.00;AVG=-0.00"};
