#include "chain.h"

#include <cstdlib>

namespace tev {

namespace {

// atol on a field that is not NUL-terminated.
int fieldNumber(std::string_view f) {
  std::string s(f);
  return static_cast<int>(std::atol(s.c_str()));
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
