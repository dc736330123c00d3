// Text encodings: the console's code page 866, Windows-1251 as Windows programs
// save text, and UTF-8, which everything else speaks. The only part of the
// program that knows how a platform converts between them.
#pragma once

#include <string>
#include <string_view>

// Code page 866 to UTF-8 and back. Bytes that do not convert come out as '?'.
std::string cp866ToUtf8(const std::string& bytes);
std::string utf8ToCp866(const std::string& text);

// Windows-1251 to UTF-8, the same way.
std::string cp1251ToUtf8(const std::string& bytes);

// UTF-16 with a byte order mark (little or big endian) to UTF-8, the same way.
std::string utf16ToUtf8(const std::string& bytes);

// Whether bytes are well-formed UTF-8: no stray continuation bytes, no cut-off
// sequences, no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(std::string_view bytes);
