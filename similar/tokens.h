// The tokens of a C or C++ program, shared by the files of this library:
// the lexer (tokens.cpp) and the normalisation (normalise.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

struct Token {
  std::string text;  // as written (names), or its class: "I", "N", "S", "T"
  std::string name;  // a name's or a string's own spelling (x = x + 1 is not x = y + 1)
  int line = 0;
};

// The operators of more than one character, longest first.
inline constexpr std::array<std::string_view, 25> kOperators = {
    "<<=", ">>=", "...", "->*", "::", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=",
    "|=",  "^=",  "==",  "!=",  "<=", ">=", "&&", "||", "<<", ">>", "->", ".*"};

// Words kept as they are: the statements and the library a program calls.
inline constexpr std::array<std::string_view, 52> kKeptWords = {
    "if",      "else",  "for",     "while",     "do",     "return", "break",        "continue",
    "switch",  "case",  "default", "goto",      "sizeof", "printf", "scanf",        "puts",
    "putchar", "cout",  "cin",     "endl",      "setw",   "fixed",  "setprecision", "scientific",
    "pow",     "powf",  "fabs",    "fabsf",     "abs",    "sqrt",   "exp",          "log",
    "log10",   "sin",   "cos",     "tan",       "atan",   "asin",   "acos",         "sinh",
    "cosh",    "main",  "getch",   "system",    "struct", "class",  "new",          "delete",
    "try",     "catch", "throw",   "const_cast"};

// Type words: all one type, since a disguise may turn float into double.
inline constexpr std::array<std::string_view, 16> kTypeWords = {
    "int",  "float", "double", "long",  "short",  "unsigned", "signed", "char",
    "bool", "void",  "auto",   "const", "static", "register", "size_t", "volatile"};

// Words that add nothing: std::, inline, and the like.
inline constexpr std::array<std::string_view, 5> kDroppedWords = {"std", "inline", "constexpr",
                                                                  "typename", "template"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The program's tokens: comments and layout gone, names and literals as
// their classes, each token with its line; the comments' texts (as tokens
// "C") into `comments` where given. At most kMostTokens: a student's
// program is far shorter, and whatever a file holds, comparing it stays
// bounded.
inline constexpr std::size_t kMostTokens = 20000;
std::vector<Token> tokenize(std::string_view s, std::vector<Token>* comments = nullptr);

// An expression split into temporaries put back in one piece, and the
// statements that set a variable never read gone (temporaries.cpp).
std::vector<Token> substituteTemporaries(const std::vector<Token>& t);
