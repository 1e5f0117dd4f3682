#include "controllers.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace tev {

namespace {

// The device's own control sources, cc_link 140 to 151.  "INT" is shown as
// no name; the footswitch FS10 comes before FS1.
constexpr std::string_view CCnames[12] = {"INT", "EXP", "FS10", "FS1", "FS2", "FS3",
                                          "FS4", "FS5", "FS6",  "FS7", "FS8", "FS9"};

}  // namespace

long CC_handler(const Bytes& buff, std::vector<CC>& ccsave, int numccs, long startpos) {
  if (numccs <= 0) return startpos;
  const size_t first = ccsave.size();
  ccsave.resize(first + static_cast<size_t>(numccs));
  CC* c = ccsave.data() + first;
  // A table that lies wholly inside the data, as any intact one does, is
  // read without a bounds test per byte.
  const bool inside = startpos >= 0 && static_cast<size_t>(startpos) + 12u * numccs <= buff.size();
  for (int i = 0; i < numccs; ++i, ++c) {
    const long pos = startpos + 12L * i;
    if (inside) {
      const uint8_t* entry = buff.data() + pos;
      c->cc_link = static_cast<int>(midiWordOf(entry[0], entry[1]));
      c->param = static_cast<int>(midiWordOf(entry[2], entry[3]));
    } else {
      c->cc_link = static_cast<int>(midi2Word(buff, pos));
      c->param = static_cast<int>(midi2Word(buff, pos + 2));
    }
    c->max = pos + 4;
    c->min = pos + 8;
  }
  return startpos + 12L * numccs;
}

CC* findCC(int number, std::vector<CC>& cc) {
  for (CC& c : cc)
    if (c.param == number) return &c;
  return nullptr;
}

namespace {

template <typename Text>
void appendCCparts(Text& to, int CCparam, std::string_view CCmin, std::string_view CCmax) {
  char number[8];
  std::string_view name;
  if (CCparam >= 0 && CCparam <= 127) {
    const char* end = std::to_chars(number, number + sizeof number, CCparam).ptr;
    name = std::string_view(number, static_cast<size_t>(end - number));
  } else if (CCparam == 128) {
    name = "chP";
  } else if (CCparam >= 140 && CCparam <= 151) {
    if (CCparam != 140) name = CCnames[CCparam - 140];  // "INT" is shown as no name
  }

  // Put together in place: the text is made for every parameter that a
  // controller moves.
  const size_t head = name.empty() ? 3 : 4 + name.size();  // "cc[" or "cc:NAME["
  char* w = appendRoom(to, head + CCmin.size() + CCmax.size() + 2);
  std::memcpy(w, name.empty() ? "cc[" : "cc:", 3);
  w += 3;
  if (!name.empty()) {
    std::memcpy(w, name.data(), name.size());
    w += name.size();
    *w++ = '[';
  }
  w = copyText(w, CCmin);
  *w++ = ',';
  w = copyText(w, CCmax);
  *w = ']';
}

}  // namespace

void appendCCstring(TextStore& to, int CCparam, std::string_view CCmin, std::string_view CCmax) {
  appendCCparts(to, CCparam, CCmin, CCmax);
}

std::string CCstring(int CCparam, std::string_view CCmin, std::string_view CCmax) {
  std::string r;
  appendCCparts(r, CCparam, CCmin, CCmax);
  return r;
}

}  // namespace tev
