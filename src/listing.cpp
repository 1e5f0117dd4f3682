#include "listing.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "display_texts.h"
#include "listing_format.h"
#include "problem_messages.h"

namespace tev {

namespace {

// Compact lines wrap before they would reach this width.
constexpr size_t kWrapWidth = 60;
// The verbose layout puts a module's "###" at this column at the least.
constexpr int kVerboseColumn = 26;
// The header lines: a value column of this width, then a comment.
constexpr int kHeaderColumn = 30;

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
  // Bytes written so far, as a collecting sink counts them.
  size_t position() const { return out_.text().size() + n_; }

 private:
  Sink& out_;
  size_t n_ = 0;
  char buf_[4096];
};

// One parameter of a module's entry and what follows it on the line.
struct Listed {
  const Parameter* p;
  size_t index;  // in its module
  std::string_view text;
  bool comma;
};

// The parameters a module shows: those with a title, up to and including one
// that switches the module off.  Fills `listed`, which the caller reuses.
void listedParameters(const Program& program, const ProgramTexts& texts, const Module& m,
                      std::vector<Listed>& listed) {
  listed.clear();
  const ParameterSpan params = program.parametersOf(m);
  const ParameterTexts* text = &texts.parameters[m.firstParameter];
  for (size_t i = 0; i < params.size(); ++i) {
    const Parameter& p = params[i];
    if (p.isPlaceholder()) continue;
    bool off = switchesModuleOff(p, i);
    // "Dist" shows no second gain for some types: no comma before it then.
    bool gainPair = p.definition->title == "Gain1" && i + 1 < params.size() &&
                    params[i + 1].definition->title == "Gain2" && text[i + 1].listed.empty();
    listed.push_back({&p, i, text[i].listed, !off && !gainPair});
    if (off) break;
  }
  if (!listed.empty()) listed.back().comma = false;
}

// Records where a listed text is about to be written.
void recordListed(Writer& w, const Listed& l, const Program& program,
                  std::vector<ListedValue>* listedValues) {
  if (!listedValues || l.text.empty()) return;
  listedValues->push_back({static_cast<size_t>(l.p - program.parameters.data()), w.position(),
                           l.text.size()});
}

// `line` counts the characters since the last wrap, not counting the
// indentation of a continuation line.
void writeCompact(Writer& w, const std::string& name, const std::vector<Listed>& listed,
                  size_t longestName, const Program& program,
                  std::vector<ListedValue>* listedValues) {
  w << name;
  w.blanks(longestName - std::min(longestName, name.size())) << " (";
  if (listed.size() == 1) {
    recordListed(w, listed[0], program, listedValues);
    w << listed[0].text << ")\n";
    return;
  }
  size_t line = longestName + 2;
  for (const Listed& l : listed) {
    std::string_view t = l.text;
    if (line + t.size() + 1 >= kWrapWidth) {
      w << "\n";
      w.blanks(longestName + 2);
      line = 0;
    }
    recordListed(w, l, program, listedValues);
    w << t;
    line += t.size();
    if (l.comma) {
      w << ", ";
      line += 2;
    }
  }
  w << ")\n";
}

void writeVerbose(Writer& w, const Program& program, const ProgramTexts& texts, const Module& m,
                  const std::string& name, const std::vector<Listed>& listed,
                  std::vector<ListedValue>* listedValues) {
  const char* longName = m.type->longName;
  size_t longest = static_cast<size_t>(std::max(0, kVerboseColumn - static_cast<int>(name.size())));
  for (const Listed& l : listed) longest = std::max(longest, l.text.size());

  if (listed.size() == 1) {
    std::string_view value = listed[0].text;
    long fill = static_cast<long>(longest) - static_cast<long>(value.size()) - 1;
    if (fill > 0) {
      w << name << " (";
      recordListed(w, listed[0], program, listedValues);
      w << value << ")";
      w.blanks(static_cast<size_t>(fill)) << "### " << longName << "\n";
    } else {
      w << name << " (";
      w.blanks(longest) << "### " << longName << "\n";
      w.blanks(name.size() + 2);
      recordListed(w, listed[0], program, listedValues);
      w << value << "\n";
      w.blanks(name.size() + 1) << ")\n";
    }
    return;
  }

  w << name << " (";
  w.blanks(longest) << "### " << longName << "\n";
  for (const Listed& l : listed) {
    if (!isParameterListed(program, texts, m, l.index)) continue;
    std::string_view t = l.text;
    // The value and its comma in a column of longest + 1 characters.
    w.blanks(name.size() + 2);
    recordListed(w, l, program, listedValues);
    w << t << (l.comma ? "," : "");
    w.blanks(longest + 1 - std::min(longest + 1, t.size() + (l.comma ? 1 : 0)));
    w << " # " << l.p->definition->title << "\n";
  }
  w.blanks(name.size() + 1) << ")\n";
}

}  // namespace

void writeDiagnostics(Sink& out, const Program& program) {
  for (const Diagnostic& d : program.diagnostics) out.put(renderDiagnostic(program, d));
}

void writeHeaderLines(Sink& out, const Program& program) {
  const std::string version = renderSoftwareVersion(program);
  const std::string cardMark = program.usesSecondChip ? kSecondChipCardMark : "";
  out.printf("%s#  Device ID\n", padded(kDeviceName, kHeaderColumn).c_str());
  out.printf("%s%s#  Software Version \n", version.c_str(),
             padded(cardMark, kHeaderColumn - static_cast<int>(version.size())).c_str());
  out.printf("%s#  Program Name\n", padded(program.names.programName, kHeaderColumn).c_str());
  out.printf("%s#  Algorithm\n\n", padded(renderAlgorithmName(program), kHeaderColumn).c_str());
}

void writeModules(Sink& out, const Program& program, const ProgramTexts& texts, bool verbose,
                  std::vector<ListedValue>* listedValues) {
  size_t longestName = 0;
  for (const std::string& name : texts.moduleNames) longestName = std::max(longestName, name.size());

  Writer w(out);
  std::vector<Listed> listed;
  size_t mostParams = 0;
  for (const Module& m : program.modules) mostParams = std::max(mostParams, m.parameterCount);
  listed.reserve(mostParams);
  for (size_t i = 0; i < program.modules.size(); ++i) {
    const Module& m = program.modules[i];
    listedParameters(program, texts, m, listed);
    if (verbose)
      writeVerbose(w, program, texts, m, texts.moduleNames[i], listed, listedValues);
    else
      writeCompact(w, texts.moduleNames[i], listed, longestName, program, listedValues);
  }
}

}  // namespace tev
