// The decimal a student types for a parameter the catalogue keeps as a float,
// and the shortest text of a float written with printf.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "evaluation.h"

std::string shortestDecimalText(float v) {
  const auto shortest = [v](const char* format, int most) {
    char text[96];
    for (int places = 0; places <= most; ++places) {
      std::snprintf(text, sizeof text, format, places, static_cast<double>(v));
      if (std::strtof(text, nullptr) == v) break;
    }
    return std::string(text);
  };
  const std::string exponent = shortest("%.*e", 8);
  const std::string fixed = shortest("%.*f", 50);
  return fixed.size() <= exponent.size() && std::strtof(fixed.c_str(), nullptr) == v ? fixed
                                                                                     : exponent;
}

// std::to_chars where the library has it for floats; the page's has not.
double typedValue(float v) {
#if defined(__cpp_lib_to_chars)
  char text[64];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text - 1, v);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
#else
  return std::strtod(shortestDecimalText(v).c_str(), nullptr);
#endif
}
