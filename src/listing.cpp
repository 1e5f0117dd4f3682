#include "listing.h"

#include <algorithm>
#include <cstring>

#include "midi.h"

namespace tev {

namespace {

// Compact lines wrap before they would reach this width.
constexpr size_t kWrapWidth = 60;
// The verbose layout puts a module's "###" at this column at the least.
constexpr int kVerboseColumn = 26;

bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

void makeDisplayNames(ModuleChain& chain, int isDual) {
  bool secondChipMarked = false;
  for (size_t idx = 0; idx < chain.size(); ++idx) {
    LLmod& m = chain[idx];
    std::string name;
    if (isDual) {
      if (m.inMtraxII && !secondChipMarked) {
        name = "ii";
        secondChipMarked = true;
      } else if (idx == 0) {
        name = " i";
      } else {
        name = "  ";
      }
    }
    name += m.moduleName;
    int earlier = 0;
    for (size_t j = 0; j < idx; ++j)
      if (std::strcmp(chain[j].moduleName, m.moduleName) == 0) ++earlier;
    bool later = false;
    for (size_t j = idx + 1; j < chain.size() && !later; ++j)
      later = std::strcmp(chain[j].moduleName, m.moduleName) == 0;
    if (earlier > 0)
      name += static_cast<char>('A' + earlier);
    else if (later)
      name += 'A';
    m.tevOutput = std::move(name);
  }
}

// One listed parameter and what follows it on the line.
struct Listed {
  const LLparam* p;
  bool comma;
};

// The parameters a module shows: those with a title, up to and including one
// that switches the module off.
std::vector<Listed> listedParameters(const LLmod& m) {
  std::vector<Listed> listed;
  for (size_t i = 0; i < m.param.size(); ++i) {
    const LLparam& p = m.param[i];
    if (p.info.title.empty()) continue;
    bool off = moduleTurnedOff(m, i) != 0;
    // "Dist" shows no second gain for some types: no comma before it then.
    bool gainPair = p.info.title == "Gain1" && i + 1 < m.param.size() &&
                    m.param[i + 1].info.title == "Gain2" && m.param[i + 1].TEVoutput.empty();
    listed.push_back({&p, !off && !gainPair});
    if (off) break;
  }
  if (!listed.empty()) listed.back().comma = false;
  return listed;
}

void printCompact(Sink& out, const LLmod& m, const std::vector<Listed>& listed,
                  size_t longestModlen) {
  const std::string name = padded(m.tevOutput, static_cast<int>(longestModlen));
  if (listed.size() == 1) {
    out.printf("%s (%s)\n", name.c_str(), listed[0].p->TEVoutput.c_str());
    return;
  }
  std::string line = name + " (";
  for (const Listed& l : listed) {
    const std::string& t = l.p->TEVoutput;
    if (line.size() + t.size() + 1 >= kWrapWidth) {
      out.put(line);
      out.put("\n");
      out.put(std::string(longestModlen + 2, ' '));
      line.clear();
    }
    line += t;
    if (l.comma) line += ", ";
  }
  line += ")\n";
  out.put(line);
}

void printVerbose(Sink& out, const LLmod& m, const std::vector<Listed>& listed) {
  const std::string& name = m.tevOutput;
  size_t longest = static_cast<size_t>(std::max(0, kVerboseColumn - static_cast<int>(name.size())));
  for (const Listed& l : listed) longest = std::max(longest, l.p->TEVoutput.size());

  if (listed.size() == 1) {
    const std::string& value = listed[0].p->TEVoutput;
    long fill = static_cast<long>(longest) - static_cast<long>(value.size()) - 1;
    if (fill > 0) {
      out.printf("%s (%s)%s### %s\n", name.c_str(), value.c_str(),
                 std::string(static_cast<size_t>(fill), ' ').c_str(), m.longName);
    } else {
      out.printf("%s (%s### %s\n%s%s\n%s)\n", name.c_str(), std::string(longest, ' ').c_str(),
                 m.longName, std::string(name.size() + 2, ' ').c_str(), value.c_str(),
                 std::string(name.size() + 1, ' ').c_str());
    }
    return;
  }

  out.printf("%s (%s### %s\n", name.c_str(), std::string(longest, ' ').c_str(), m.longName);
  const std::string indent(name.size() + 2, ' ');
  for (const Listed& l : listed) {
    const std::string& t = l.p->TEVoutput;
    if (t.empty()) continue;
    out.printf("%s%s # %s\n", indent.c_str(),
               padded(l.comma ? t + "," : t, static_cast<int>(longest) + 1).c_str(),
               l.p->info.title.c_str());
  }
  out.printf("%s)\n", std::string(name.size() + 1, ' ').c_str());
}

}  // namespace

int moduleTurnedOff(const LLmod& m, size_t i) {
  if (i != 0 || i >= m.param.size()) return 0;
  const std::string& t = m.param[i].TEVoutput;
  return startsWith(t, "Bypass") || startsWith(t, "Off") ? 1 : 0;
}

void TEVmoduleOutput(Run& run, ModuleChain& chain, int isDual) {
  makeDisplayNames(chain, isDual);
  size_t longestModlen = 0;
  for (const LLmod& m : chain) longestModlen = std::max(longestModlen, m.tevOutput.size());

  for (const LLmod& m : chain) {
    std::vector<Listed> listed = listedParameters(m);
    if (run.opt.outputType)
      printVerbose(run.out, m, listed);
    else
      printCompact(run.out, m, listed, longestModlen);
  }
}

}  // namespace tev
