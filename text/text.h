// Text encodings: the console's code page 866, Windows-1251 as Windows programs
// save text, and UTF-8, which everything else speaks. The only part of the
// program that knows how a platform converts between them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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

// ---------------------------------------------------------------------------
// Text in and out of the program, where platforms differ in the encoding.

// Writes UTF-8 text to a standard stream: the bytes as they are to a file or a
// pipe, the characters themselves to a console window that would misread
// UTF-8 bytes.
void writeText(std::FILE* stream, std::string_view utf8);

// Whether a stream is a terminal that shows the colours of ANSI escape
// sequences.
bool showsColours(std::FILE* stream);

// Makes standard input give its bytes as they are. Windows reads it as text,
// which would end the input at a 0x1A byte (in UTF-16, the first of a
// capital К) and turn CR LF into LF; elsewhere there is nothing to do.
void readStandardInputAsBytes();

// The program's arguments (argv[0] included) as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

// std::fopen for a file named in UTF-8.
std::FILE* openFile(const std::string& utf8Name, const char* mode);

// Text from outside (a file name, a typed word) for a message: valid UTF-8
// with no control characters in it, so that nothing of it reaches a terminal
// as a command. Control characters and bytes that are not UTF-8 are shown as
// \xHH, everything else as it is.
std::string printableText(std::string_view bytes);
