#include "controllers.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace tev {

namespace {

// The device's own control sources, cc_link 140 to 151.  "INT" is shown as
// no name; the footswitch FS10 comes before FS1.
constexpr const char* CCnames[12] = {"INT", "EXP", "FS10", "FS1", "FS2", "FS3",
                                     "FS4", "FS5", "FS6",  "FS7", "FS8", "FS9"};

}  // namespace

long CC_handler(const Bytes& buff, std::vector<CC>& ccsave, int numccs, long startpos) {
  if (numccs <= 0) return startpos;
  ccsave.reserve(ccsave.size() + static_cast<size_t>(numccs));
  for (int i = 0; i < numccs; ++i) {
    const long pos = startpos + 12L * i;
    CC c;
    c.cc_link = static_cast<int>(midi2Word(buff, pos));
    c.param = static_cast<int>(midi2Word(buff, pos + 2));
    c.max = pos + 4;
    c.min = pos + 8;
    ccsave.push_back(std::move(c));
  }
  return startpos + 12L * numccs;
}

CC* findCC(int number, std::vector<CC>& cc) {
  for (CC& c : cc)
    if (c.param == number) return &c;
  return nullptr;
}

std::string CCstring(int CCparam, std::string_view CCmin, std::string_view CCmax) {
  char number[8] = "";
  const char* name = "";
  if (CCparam >= 0 && CCparam <= 127) {
    std::snprintf(number, sizeof number, "%d", CCparam);
    name = number;
  } else if (CCparam == 128) {
    name = "chP";
  } else if (CCparam >= 140 && CCparam <= 151) {
    name = CCnames[CCparam - 140];
    if (std::strcmp(name, "INT") == 0) name = "";
  }

  std::string r;
  r.reserve(8 + std::strlen(name) + CCmin.size() + CCmax.size());
  r += *name ? "cc:" : "cc";
  r += name;
  r += '[';
  r += CCmin;
  r += ',';
  r += CCmax;
  r += ']';
  return r;
}

}  // namespace tev
