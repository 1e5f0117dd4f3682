#include "chain.h"

namespace tev {

namespace {

// A field read as atol reads it (leading blanks, optional sign, digits up to
// the first other character); the field is not NUL-terminated.
int fieldNumber(std::string_view f) {
  size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || (f[i] >= '\t' && f[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  long v = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9' && v < 100000000; ++i) v = v * 10 + (f[i] - '0');
  return static_cast<int>(negative ? -v : v);
}

}  // namespace

ParamInfo parseParamInfo(std::string_view paramData) {
  ParamInfo info;
  std::string_view rest = paramData;
  for (int field = 0; !rest.empty(); ++field) {
    size_t comma = rest.find(',');
    std::string_view f = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    switch (field) {
      case 0: info.title = f; break;
      case 1: info.type = f; break;
      case 2: info.MIDIval = fieldNumber(f); break;
      case 3: info.tiedInfo = fieldNumber(f); break;
      case 4: info.wordSize = fieldNumber(f); break;
      default: break;
    }
  }
  return info;
}

}  // namespace tev
