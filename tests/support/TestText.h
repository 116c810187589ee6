// The class library's text as UTF-8, for comparisons with literals and for
// assertion messages.
#pragma once

#include "platform/core/SysUtils.h"

#include <string>
#include <string_view>

inline std::string Utf8(std::wstring_view s) { return UTF8Encode(s); }
