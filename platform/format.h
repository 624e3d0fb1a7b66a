#pragma once
// Text formatting helpers for the printf-style messages of the program.

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace orel {

// printf into a std::string.
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vstrprintf(const char* fmt, va_list args) __attribute__((format(printf, 1, 0)));

// The pieces between every occurrence of sep: "a  b" split at ' ' gives a, "", b.
std::vector<std::string> splitAll(std::string_view s, char sep);

// A text in double quotes with backslash escapes (the "%q" form).
std::string quote(std::string_view s);

// A list of texts as its elements separated by spaces in square brackets (the "%v" form).
std::string formatList(const std::vector<std::string>& items);

// Each text quoted, separated by spaces, in square brackets (a list printed with "%q").
std::string quoteList(const std::vector<std::string>& items);

// A float with two decimals, infinities written as "+Inf" and "-Inf" (the "%.2f" form).
std::string formatFloat2(double v);

}  // namespace orel
