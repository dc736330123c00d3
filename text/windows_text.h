// Between UTF-8 and Windows' UTF-16, for the Windows side of this library.
#pragma once

#include <string>

std::wstring utf8ToWide(const std::string& utf8);
std::string wideToUtf8(const std::wstring& wide);
