// Trimming: a text without the blanks at its ends.  What counts as a blank
// is the caller's to say, and the callers differ: an assignment of --set
// drops spaces, tabs and line ends around its words; a refused value entry
// is quoted without any of the C locale's white space; the linkage section
// takes a module name from its first byte above 0x20.
#pragma once

#include <string_view>

namespace tev {

// The white space of the C locale: the space, tab, line feed, vertical
// tab, form feed and carriage return.
constexpr bool isAsciiWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// `s` without the characters at its front for which `isBlank` holds.
template <typename IsBlank>
constexpr std::string_view trimmedFront(std::string_view s, IsBlank isBlank) {
  size_t begin = 0;
  while (begin < s.size() && isBlank(s[begin])) ++begin;
  return s.substr(begin);
}

// `s` without the characters at its back for which `isBlank` holds.
template <typename IsBlank>
constexpr std::string_view trimmedBack(std::string_view s, IsBlank isBlank) {
  size_t end = s.size();
  while (end > 0 && isBlank(s[end - 1])) --end;
  return s.substr(0, end);
}

// `s` without the characters at either end for which `isBlank` holds.
template <typename IsBlank>
constexpr std::string_view trimmed(std::string_view s, IsBlank isBlank) {
  return trimmedBack(trimmedFront(s, isBlank), isBlank);
}

}  // namespace tev
