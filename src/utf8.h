// UTF-8 as Unicode defines it well-formed: no overlong forms, no surrogates
// (U+D800 to U+DFFF), nothing above U+10FFFF.  Names and side files reach
// the comment blocks, the JSON document and the routing graph as bytes of
// no stated encoding: each writer keeps the well-formed characters and
// treats the other bytes in its own way.
#pragma once

#include <cstddef>
#include <string_view>

namespace tev {

// The bytes at the start of a text, read as one UTF-8 sequence.
struct Utf8Sequence {
  // A well-formed character: its length, 1 to 4.  Else the bytes that one
  // replacement character stands for: the lead byte and the bytes after it
  // that still fit its sequence, up to the first that does not or the end
  // of the text (1 to 3).  0 for an empty text.
  size_t length = 0;
  bool isWellFormed = false;
};

Utf8Sequence readUtf8Sequence(std::string_view s);

// The length of the well-formed character that `s` starts with, or 0 when
// its bytes form none (a sequence cut short by the end of `s` included).
size_t findUtf8CharacterLength(std::string_view s);

}  // namespace tev
