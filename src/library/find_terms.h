// --find's terms, read from the command line's text.  Reading a term
// touches nothing: a term that is not one is refused with why, before the
// library is opened.
//
//   name~TEXT     the name holds TEXT, letter case aside ("name~" holds all)
//   name=TEXT     the name is TEXT
//   algorithm=F2  on factory algorithm F2 (F1 to F36) or user algorithm U5 (U1 to U64)
//   has=MODULE    a module of that type or listed name (Dly2, Dly2B, Comp)
//   MODULE TITLE OP TEXT
//                 a parameter (as --set names it) whose value compares so
//                 with the value TEXT enters (as --set takes it); OP one of
//                 = != < <= > >=, the order the value's own (raw) order
//   sound=N       the same values as library program N, whatever the name
//   near=N        the algorithm of N, and at most three values other than N's
//   copies OP N   found in more (fewer, ...) places than N
//   tag=TAG       tagged TAG
//   from~TEXT     found in a file whose path holds TEXT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tev {

enum class FindField { kNameContains, kNameIs, kAlgorithm, kHas, kValue, kSound, kNear, kCopies, kTag, kFrom };

enum class Comparison { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

struct FindTerm {
  FindField field = FindField::kNameContains;
  Comparison comparison = Comparison::kEqual;
  std::string module;  // kValue: as written, without blanks around
  std::string title;   // kValue: as written, without blanks around; may be empty
  std::string text;    // after the operator: a name part, an algorithm, a tag, a value text
  int64_t number = 0;  // sound, near, copies
};

// The term `term`, or nothing with `why` set to what is wrong with it.
std::optional<FindTerm> parseFindTerm(std::string_view term, std::string& why);

// "<=", "!=", ... as SQL writes them.
const char* sqlOperatorOf(Comparison comparison);

}  // namespace tev
