/*
 * Parses one search term of the form LEFT OP TEXT into a FindTerm, and maps comparisons to the
 * text of SQL operators. The first operator character in the term splits it. The left side,
 * lowercased, selects a field from fixed keywords, and any other left side is read as a module and
 * a parameter title. Each field accepts only certain operators and text forms. On refusal, the
 * parser returns no value and writes the reason into `why`.
 */
#include "find_terms.h"

#include <cctype>


namespace tev {

namespace {

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedBlanks(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A library number: 1 to 18 digits.
std::optional<int64_t> readNumber(std::string_view s) {
  s = trimmedBlanks(s);
  // At most 18 digits fit in int64_t without overflow, since 10^18 - 1 is below its maximum.
  if (s.empty() || s.size() > 18) return std::nullopt;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

const char* sqlOperatorOf(Comparison comparison) {
  switch (comparison) {
    case Comparison::kEqual: return "=";
    case Comparison::kNotEqual: return "!=";
    case Comparison::kLess: return "<";
    case Comparison::kLessOrEqual: return "<=";
    case Comparison::kGreater: return ">";
    case Comparison::kGreaterOrEqual: return ">=";
  }
  return "=";
}

std::optional<FindTerm> parseFindTerm(std::string_view term, std::string& why) {
  // The first operator character decides: in "a<b=c" the split falls at '<', and the rest goes to
  // TEXT.
  const size_t at = term.find_first_of("~=!<>");
  if (at == std::string_view::npos) {
    why = "no ~, =, !=, <, <=, > or >= in it";
    return std::nullopt;
  }
  const std::string_view left = trimmedBlanks(term.substr(0, at));
  const char first = term[at];
  const char second = at + 1 < term.size() ? term[at + 1] : '\0';
  FindTerm found;
  bool isContains = false;
  size_t textAt = at + 1;
  switch (first) {
    case '~': isContains = true; break;
    case '=': found.comparison = Comparison::kEqual; break;
    case '!':
      if (second != '=') {
        why = "\"!\" without \"=\"";
        return std::nullopt;
      }
      found.comparison = Comparison::kNotEqual;
      ++textAt;
      break;
    case '<':
    case '>':
      // '<' or '>' followed by '=' takes the inclusive form and skips one more character, so
      // "copies>=3" leaves text "3".
      found.comparison = first == '<' ? (second == '=' ? Comparison::kLessOrEqual : Comparison::kLess)
                                      : (second == '=' ? Comparison::kGreaterOrEqual : Comparison::kGreater);
      if (second == '=') ++textAt;
      break;
    default: break;
  }
  const std::string_view text = term.substr(textAt);
  // Text keeps its blanks here: "name~ foo" searches for " foo". Only has and algorithm trim the
  // text, and readNumber trims it itself.
  found.text = std::string(text);
  const bool isEqual = !isContains && found.comparison == Comparison::kEqual;
  const std::string key = lowered(left);
  const auto needs = [&why](const char* form) {
    why = std::string("write it ") + form;
    return std::nullopt;
  };
  if (key == "name") {
    if (!isContains && !isEqual) return needs("name~TEXT or name=TEXT");
    found.field = isContains ? FindField::kNameContains : FindField::kNameIs;
    return found;
  }
  if (key == "from") {
    if (!isContains) return needs("from~TEXT");
    found.field = FindField::kFrom;
    return found;
  }
  // From here on, '~' is refused, since only name and from take it.
  if (isContains) return needs("with \"~\" only after name or from");
  if (key == "algorithm") {
    if (!isEqual) return needs("algorithm=F2 or algorithm=U5");
    const std::string upper = lowered(trimmedBlanks(text));
    // Checks the first character and the number after it: " u5" lowers and trims to "u5", reads n
    // = 5, passes as a user algorithm, and is stored as "U5".
    const std::optional<int64_t> n = upper.size() > 1 ? readNumber(std::string_view(upper).substr(1)) : std::nullopt;
    const bool isFactory = !upper.empty() && upper[0] == 'f' && n && *n >= 1 && *n <= 36;
    const bool isUser = !upper.empty() && upper[0] == 'u' && n && *n >= 1 && *n <= 64;
    if (!isFactory && !isUser) return needs("algorithm=F1 to F36 or U1 to U64");
    found.field = FindField::kAlgorithm;
    found.text = (isFactory ? "F" : "U") + std::to_string(*n);
    return found;
  }
  if (key == "has" || key == "tag") {
    if (!isEqual) return needs(key == "has" ? "has=MODULE" : "tag=TAG");
    found.field = key == "has" ? FindField::kHas : FindField::kTag;
    if (key == "has") found.text = std::string(trimmedBlanks(text));
    if (found.text.empty()) return needs(key == "has" ? "has=MODULE" : "tag=TAG");
    return found;
  }
  if (key == "sound" || key == "near" || key == "copies") {
    // copies accepts any comparison, while sound and near accept only '='.
    if (key != "copies" && !isEqual) return needs(key == "sound" ? "sound=N" : "near=N");
    const std::optional<int64_t> n = readNumber(text);
    if (!n) return needs(key == "copies" ? "copies>N with a number N" : "with a library number N");
    found.field = key == "sound" ? FindField::kSound : key == "near" ? FindField::kNear : FindField::kCopies;
    found.number = *n;
    return found;
  }
  // A parameter: "MODULE TITLE", or a module alone for a module of one
  // value (HPFA) and the master volume and mix (MVol, MMix).
  if (left.empty()) return needs("MODULE TITLE OP TEXT, with the parameter before the operator");
  // The left side splits at its first blank: "Filter Cutoff" gives module "Filter" and title
  // "Cutoff"; a left side with no blank leaves the title empty.
  size_t blank = 0;
  while (blank < left.size() && !isBlank(left[blank])) ++blank;
  found.field = FindField::kValue;
  found.module = std::string(left.substr(0, blank));
  found.title = std::string(trimmedBlanks(left.substr(blank)));
  return found;
}

}  // namespace tev
