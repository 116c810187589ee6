// Pieces shared by the core's own units (not public).
#pragma once

#include "platform/WinApi.h"
#include "platform/core/System.h"

#include <string>

// ASCII digits widened to text.
String WidenDigits(const std::string& digits);
// Integer digits with `separator` every three digits from the right (none when 0).
String GroupDigits(const std::string& digits, Char separator);
// Raises the conversion error "'<s>' is not a valid <what>".
[[noreturn]] void ConvertError(const Char* what, const String& s);
// The system's text for an error code, without the trailing line break; "System error <n>"
// when the system has none.
String OSErrorText(DWORD code);
