#include "listing.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tev {

namespace {

// Compact lines wrap before they would reach this width.
constexpr size_t kWrapWidth = 60;
// The verbose layout puts a module's "###" at this column at the least.
constexpr int kVerboseColumn = 26;

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && std::string_view(s.data(), prefix.size()) == prefix;
}

// Collects the pieces of the listing and hands them to the sink in large
// blocks; a module entry is made of dozens of short pieces.
class Writer {
 public:
  explicit Writer(Sink& out) : out_(out) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

  Writer& operator<<(std::string_view s) {
    if (s.empty()) return *this;
    if (n_ + s.size() > sizeof buf_) {
      flush();
      if (s.size() > sizeof buf_) {
        out_.put(s);
        return *this;
      }
    }
    std::memcpy(buf_ + n_, s.data(), s.size());
    n_ += s.size();
    return *this;
  }
  Writer& blanks(size_t n) {
    static constexpr std::string_view kBlanks = "                                        ";
    for (; n > kBlanks.size(); n -= kBlanks.size()) *this << kBlanks;
    return *this << std::string_view(kBlanks.data(), n);
  }
  void flush() {
    out_.put(std::string_view(buf_, n_));
    n_ = 0;
  }

 private:
  Sink& out_;
  size_t n_ = 0;
  char buf_[4096];
};

// Short names point into the catalog, so one row's name is one pointer; two
// rows may still share a name.  Most different names differ in their first
// letter already.
bool sameName(const char* a, const char* b) {
  return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0);
}

void makeDisplayNames(ModuleChain& chain, int isDual) {
  bool secondChipMarked = false;
  // Modules before each one with its name, counted as each pair is met once.
  std::vector<int> earlierSameName(chain.size(), 0);
  for (size_t idx = 0; idx < chain.size(); ++idx) {
    LLmod& m = chain[idx];
    std::string_view chip = "";
    if (isDual) {
      if (m.inMtraxII && !secondChipMarked) {
        chip = "ii";
        secondChipMarked = true;
      } else if (idx == 0) {
        chip = " i";
      } else {
        chip = "  ";
      }
    }
    const int earlier = earlierSameName[idx];
    bool later = false;
    for (size_t j = idx + 1; j < chain.size(); ++j) {
      if (sameName(chain[j].moduleName, m.moduleName)) {
        later = true;
        ++earlierSameName[j];
      }
    }
    const char letter = earlier > 0 ? static_cast<char>('A' + earlier) : later ? 'A' : '\0';

    // Chip marker, short name and letter, written in place.
    const std::string_view shortName(m.moduleName);
    std::string& name = m.tevOutput;
    name.resize(chip.size() + shortName.size() + (letter ? 1 : 0));
    char* w = name.data();
    std::memcpy(w, chip.data(), chip.size());
    std::memcpy(w + chip.size(), shortName.data(), shortName.size());
    if (letter) name.back() = letter;
  }
}

// One listed parameter and what follows it on the line.
struct Listed {
  const LLparam* p;
  bool comma;
};

// The parameters a module shows: those with a title, up to and including one
// that switches the module off.  Fills `listed`, which the caller reuses.
void listedParameters(const LLmod& m, std::vector<Listed>& listed) {
  listed.clear();
  for (size_t i = 0; i < m.param.size(); ++i) {
    const LLparam& p = m.param[i];
    if (p.info.title.empty()) continue;
    bool off = moduleTurnedOff(m, i) != 0;
    // "Dist" shows no second gain for some types: no comma before it then.
    bool gainPair = p.info.title == "Gain1" && i + 1 < m.param.size() &&
                    m.param[i + 1].info.title == "Gain2" &&
                    m.param[i + 1].TEVoutput.empty();
    listed.push_back({&p, !off && !gainPair});
    if (off) break;
  }
  if (!listed.empty()) listed.back().comma = false;
}

// `line` counts the characters since the last wrap, not counting the
// indentation of a continuation line.
void printCompact(Writer& w, const LLmod& m, const std::vector<Listed>& listed,
                  size_t longestModlen) {
  w << m.tevOutput;
  w.blanks(longestModlen - std::min(longestModlen, m.tevOutput.size())) << " (";
  if (listed.size() == 1) {
    w << listed[0].p->TEVoutput << ")\n";
    return;
  }
  size_t line = longestModlen + 2;
  for (const Listed& l : listed) {
    std::string_view t = l.p->TEVoutput;
    if (line + t.size() + 1 >= kWrapWidth) {
      w << "\n";
      w.blanks(longestModlen + 2);
      line = 0;
    }
    w << t;
    line += t.size();
    if (l.comma) {
      w << ", ";
      line += 2;
    }
  }
  w << ")\n";
}

void printVerbose(Writer& w, const LLmod& m, const std::vector<Listed>& listed) {
  const std::string& name = m.tevOutput;
  size_t longest = static_cast<size_t>(std::max(0, kVerboseColumn - static_cast<int>(name.size())));
  for (const Listed& l : listed) longest = std::max(longest, l.p->TEVoutput.size());

  if (listed.size() == 1) {
    std::string_view value = listed[0].p->TEVoutput;
    long fill = static_cast<long>(longest) - static_cast<long>(value.size()) - 1;
    if (fill > 0) {
      w << name << " (" << value << ")";
      w.blanks(static_cast<size_t>(fill)) << "### " << m.longName << "\n";
    } else {
      w << name << " (";
      w.blanks(longest) << "### " << m.longName << "\n";
      w.blanks(name.size() + 2) << value << "\n";
      w.blanks(name.size() + 1) << ")\n";
    }
    return;
  }

  w << name << " (";
  w.blanks(longest) << "### " << m.longName << "\n";
  for (const Listed& l : listed) {
    std::string_view t = l.p->TEVoutput;
    if (t.empty()) continue;
    // The value and its comma in a column of longest + 1 characters.
    w.blanks(name.size() + 2) << t << (l.comma ? "," : "");
    w.blanks(longest + 1 - std::min(longest + 1, t.size() + (l.comma ? 1 : 0)));
    w << " # " << l.p->info.title << "\n";
  }
  w.blanks(name.size() + 1) << ")\n";
}

}  // namespace

int moduleTurnedOff(const LLmod& m, size_t i) {
  if (i != 0 || i >= m.param.size()) return 0;
  std::string_view t = m.param[i].TEVoutput;
  return startsWith(t, "Bypass") || startsWith(t, "Off") ? 1 : 0;
}

void TEVmoduleOutput(Run& run, ModuleChain& chain, int isDual) {
  makeDisplayNames(chain, isDual);
  size_t longestModlen = 0;
  for (const LLmod& m : chain) longestModlen = std::max(longestModlen, m.tevOutput.size());

  Writer w(run.out);
  std::vector<Listed> listed;
  size_t mostParams = 0;
  for (const LLmod& m : chain) mostParams = std::max(mostParams, m.param.size());
  listed.reserve(mostParams);
  for (const LLmod& m : chain) {
    listedParameters(m, listed);
    if (run.opt.outputType)
      printVerbose(w, m, listed);
    else
      printCompact(w, m, listed, longestModlen);
  }
}

}  // namespace tev
