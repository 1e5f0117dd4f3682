/*
 * Rebuilds a device dump from a parsed listing, either by editing a given base dump or by laying
 * out an empty dump for the listed algorithm and filling in its lowest values. The Rebuilder first
 * checks the device and algorithm and gets a starting dump. It then pairs each listed module's
 * texts with that module's titled parameters, turning them into assignment texts tagged with their
 * listing line, and turns collected slot markers into fk assignments last. editProgram applies the
 * assignments, and check compares how the rebuilt dump would list against the listing, refusing
 * the first difference. layOutDescribedDump separately writes a whole dump from a decoded Program.
 */
#include "dump_writer.h"

#include "dump_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "catalog.h"
#include "factory_layouts.h"
#include "link_table.h"
#include "listing_format.h"
#include "name_fields.h"
#include "problem_messages.h"
#include "program_edit.h"
#include "value_entry.h"
#include "value_text.h"

namespace tev {

namespace {

// The dump's bytes, as the device lays them out:
//   0xF0, four bytes not interpreted, the identity 0x41 0x42, two bytes not
//   interpreted; the algorithm number (a word); the name fields (name.h);
//   the controller table (a count word, then 12 bytes an entry); the three
//   slots (a word each, 255 for none); a word not interpreted; the count of
//   parameter words (a word); the module blocks' words; 0xF7.
constexpr uint8_t kDumpHead[] = {0xF0, 0x00, 0x00, 0x11, 0x00, 0x41, 0x42, 0x00, 0x00};
constexpr unsigned kNoSlot = kNoSlotParameter;
// The parameter count word holds at most 255; layOutEmptyDump caps the count it writes at this but
// still writes every parameter word.
constexpr long kMostParameterWords = 255;
// Factory algorithms are stored after the user ones: F2 is written as 2 - 1 + 64 = 65, while U5 is
// written as 4.
constexpr int kFirstFactoryAlgorithm = 64;
// takeValue scans sources 0 to 255 when matching a listed controller source name.
constexpr int kControllerSources = 256;

// A module whose first value reads "Bypass..." or "Off..." is switched off:
// the listing shows none of its further values.
bool readsModuleOff(std::string_view text, bool isFirst) {
  // rfind(x, 0) == 0 is a prefix test, and only a module's first parameter can switch the module
  // off.
  return isFirst && (text.rfind("Bypass", 0) == 0 || text.rfind("Off", 0) == 0);
}

// Writes a word as two bytes: the first holds only bit 7 of the value, the second its low seven
// bits, so 200 becomes 0x01, 0x48 and 255 becomes 0x01, 0x7F; bits above bit 7 are dropped.
void pushWord(std::vector<uint8_t>& b, unsigned value) {
  b.push_back(static_cast<uint8_t>((value >> 7) & 1));
  b.push_back(static_cast<uint8_t>(value & 0x7F));
}

Problem refusal(const std::string& fileName, size_t line, std::string reason) {
  Problem p(ProblemKind::kListingLineRefused, fileName, static_cast<long>(line));
  p.text = std::move(reason);
  return p;
}

// A text of the listing as a message quotes it: escaped and cut short.
std::string shown(std::string_view text) { return renderInputExcerpt(text); }

// The reason a listed value that no raw value shows reads so, when it holds
// a slot or controller marker mistyped: the marker is named, as --set names
// a slot it does not have.  Empty when it holds none.
std::string describeMistypedMarker(std::string_view value) {
  // The markers stand at the end: the words are looked at from there.
  size_t end = value.size();
  // Each pass trims trailing blanks, takes the run of non-blanks before them as a word and moves
  // end to that word's start, so words are tried from last to first and the first recognized one
  // gives the reason; words under three characters are skipped.
  while (end > 0) {
    while (end > 0 && value[end - 1] == ' ') --end;
    size_t at = end;
    while (at > 0 && value[at - 1] != ' ') --at;
    const std::string_view word = value.substr(at, end - at);
    end = at;
    if (word.size() < 3) continue;
    const std::string lowered = comparableText(word);
    if (lowered.compare(0, 2, "fk") == 0) {
      // "fk[4]" or "fk4": a slot the device does not have; "fk1" or "fk[1"
      // a marker written otherwise than the listing writes it.
      std::string digits;
      for (char c : lowered.substr(2))
        if (c >= '0' && c <= '9') digits += c;
      const bool isBracketed = lowered.size() > 3 && lowered[2] == '[' && lowered.back() == ']';
      // A run of one to three digits that is not a single 1, 2 or 3 names a missing slot: "fk[4]"
      // gives "no slot fk4" and "fk12" gives "no slot fk12"; "fk1" has a valid digit but no
      // brackets, so it gets the spelling message instead.
      if (!digits.empty() && digits.size() <= 3 && (digits.size() > 1 || digits[0] < '1' || digits[0] > '3'))
        return "no slot fk" + digits + "; the slots are fk1, fk2 and fk3";
      if (!isBracketed || digits.empty())
        return "marker " + renderInputExcerpt(word) + " is not a slot as the listing writes it: fk[1], fk[2] or fk[3]";
    }
    const size_t colon = lowered.find(':');
    const size_t open = lowered.find('[');
    // Controller-like means a colon after a leading letter and before any "[", as in "cc:7", or a
    // "[" with the word ending in "]", as in "x[1,2]".
    const bool isControllerLike =
        (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(lowered[0])) &&
         (open == std::string::npos || colon < open)) ||
        (open != std::string::npos && lowered.back() == ']');
    if (isControllerLike)
      return "marker " + renderInputExcerpt(word) +
             " is not a controller as the listing writes it: cc:SOURCE[LOWER,UPPER]";
  }
  return std::string();
}

std::string rightTrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// At most three digits, so readAlgorithm refuses "F0001" even though its number is in range.
bool isDigits(const std::string& s) {
  return !s.empty() && s.size() <= 3 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct ListedAlgorithm {
  bool isUser = false;
  int number = 0;
  std::string name;  // a user algorithm's name field
};

// "F2" or "U5 (ChoDly)".
std::optional<ListedAlgorithm> readAlgorithm(const std::string& text) {
  // The letter is read case-insensitively; the digits after it must be one to three and within the
  // factory or user count.
  if (text.empty() || (text[0] != 'F' && text[0] != 'U' && text[0] != 'f' && text[0] != 'u'))
    return std::nullopt;
  ListedAlgorithm a;
  a.isUser = text[0] == 'U' || text[0] == 'u';
  size_t end = 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  const std::string digits = text.substr(1, end - 1);
  if (!isDigits(digits)) return std::nullopt;
  a.number = std::stoi(digits);
  const int most = a.isUser ? kUserAlgorithmCount : kFactoryAlgorithmCount;
  if (a.number < 1 || a.number > most) return std::nullopt;
  std::string rest = text.substr(end);
  while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  // A factory algorithm must have nothing after its number, so "F2 x" is refused; a user algorithm
  // needs a parenthesized name, and "U5 (ChoDly)" yields user 5 with name "ChoDly", blanks inside
  // the parentheses kept.
  if (!a.isUser) return rest.empty() ? std::optional(a) : std::nullopt;
  if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return std::nullopt;
  a.name = rest.substr(1, rest.size() - 2);
  // A dump cannot hold an empty name field (the fields would run together):
  // "U5 ()" is read as the one-blank name "U5 ( )" lists, a blank lost.
  if (a.name.empty()) a.name = " ";
  return a;
}

long countWords(const AlgorithmLayout& layout) {
  // Module numbers with no known type add no words.
  long words = 0;
  for (int n : layout.moduleNumbers)
    if (const ModuleType* t = findModuleType(n)) words += t->wordCount;
  return words;
}

// Every value at the lowest raw value of its type, in dump order, so that a
// tied value takes the row its tying value selects.
void enterLowestValues(std::vector<uint8_t>& dump, const Program& program) {
  for (const Parameter& p : program.parameters) {
    if (p.isPlaceholder() || !p.definition->valueType) continue;
    // The view is rebuilt from the current bytes on each pass, so a later value's choices see the
    // tying values already written before it.
    const Bytes view(dump.data(), dump.size());
    const std::vector<ValueChoice> lowest = listValueChoices(view, p, ValueRole::kOwnValue, 1);
    if (!lowest.empty()) writeRawWords(dump, p.valueAt, lowest.front().raw);
  }
}

// Replaces the algorithm name field of `dump` (a user algorithm's name, as
// its listing shows it).  False when the field cannot be found.
bool replaceAlgorithmName(std::vector<uint8_t>& dump, const std::string& name) {
  // The first kNameEnd after the name fields ends the program name; the end marks and zero bytes
  // after it are skipped, and the algorithm name runs up to the next kNameEnd. The dump grows or
  // shrinks by the difference in length, and when no closing kNameEnd follows, the dump is left
  // untouched.
  auto at = std::find(dump.begin() + kNameFieldsAt, dump.end(), kNameEnd);
  while (at != dump.end() && (*at == kNameEnd || *at == 0x00)) ++at;
  const auto end = std::find(at, dump.end(), kNameEnd);
  if (end == dump.end()) return false;
  const size_t start = static_cast<size_t>(at - dump.begin());
  dump.erase(at, end);
  dump.insert(dump.begin() + static_cast<long>(start), name.begin(), name.end());
  return true;
}

// One value the listing gives: the parameter and the listed text it has.
struct ListedValue {
  size_t parameter = 0;  // index in Program::parameters
  ListedText text;
};

// Holds references to the listing, its file name and the link table, which must outlive it; its
// lists fill up during run, so rebuildDump builds a fresh one for each call.
class Rebuilder {
 public:
  Rebuilder(const ListedProgram& listed, const std::string& fileName, RunLinkTable& linkTable)
      : listed_(listed), fileName_(fileName), linkTable_(linkTable) {}

  RebuiltDump run(const std::optional<Bytes>& base, const std::string& baseFileName);

 private:
  // Only the first refusal is kept and later ones are dropped, so callers test problem_ to stop
  // early.
  void refuse(size_t line, std::string reason) {
    if (!problem_) problem_ = refusal(fileName_, line, std::move(reason));
  }
  void add(std::string text, size_t line) {
    // The second field carries the listing line as text; run parses a refused assignment's
    // fileName back into this line number.
    assignments_.push_back({std::move(text), std::to_string(line)});
  }
  void matchModules(const LoadedProgram& loaded);
  void takeModule(const Program& program, const ProgramTexts& texts, size_t index);
  void takeValue(const Program& program, const ProgramTexts& texts, size_t parameter,
                 const ListedText& text);
  void takeSlots(const Program& program, const ProgramTexts& texts);
  void check(const LoadedProgram& rebuilt);

  const ListedProgram& listed_;
  const std::string& fileName_;
  RunLinkTable& linkTable_;
  // True when a base dump is given; then valuesNotListed is reported as 0 and no indistinct values
  // are counted.
  bool isOnBase_ = false;
  std::optional<Problem> problem_;
  std::vector<Assignment> assignments_;
  // Every value taken, in order, including those with empty text; takeSlots, check and the
  // indistinct count all read it.
  std::vector<ListedValue> values_;
  // For an assignment of a value that holds a mistyped marker: what to say
  // if no raw value shows the text.
  std::map<std::string, std::string> mistypedMarkers_;
  // Indexed by slot key minus one; each key may be claimed by one listed value only.
  std::array<std::optional<ListedValue>, kSlotCount> slots_;
  // Counts values listed with empty text, plus the titled values after a module's off switch.
  long valuesNotListed_ = 0;
};

RebuiltDump Rebuilder::run(const std::optional<Bytes>& base, const std::string& baseFileName) {
  RebuiltDump result;
  // Both the device and the algorithm are checked before returning; since refuse keeps the first
  // refusal, a wrong device is reported ahead of a wrong algorithm.
  if (listed_.deviceName != kDeviceName)
    refuse(listed_.line, "the device is " + std::string(kDeviceName) + ", not " + shown(listed_.deviceName));
  const std::optional<ListedAlgorithm> algorithm = readAlgorithm(listed_.algorithm);
  if (!algorithm)
    refuse(listed_.algorithmLine, "no algorithm \"" + shown(listed_.algorithm) +
                                      "\": algorithms are F1 to F36 and U1 (NAME) to U64 (NAME)");
  if (problem_) {
    result.problem = problem_;
    return result;
  }

  std::vector<uint8_t> start;
  isOnBase_ = base.has_value();
  // On a base, the base must load as editable and be of the listed algorithm, F or U and number
  // alike.
  if (base) {
    const LoadedProgram loaded = loadProgram(*base, linkTable_);
    if (!isEditable(loaded)) {
      result.problem.emplace(ProblemKind::kBaseNotUsable, baseFileName);
      result.problem->causes = loaded.problems;
      return result;
    }
    const Program& p = loaded.program;
    if (p.layout.isUser != algorithm->isUser || p.layout.number != algorithm->number) {
      result.problem.emplace(ProblemKind::kBaseOfAnotherAlgorithm, baseFileName);
      result.problem->text = std::string(p.layout.isUser ? "U" : "F") + std::to_string(p.layout.number);
      result.problem->secondText = shown(listed_.algorithm);
      return result;
    }
    start.assign(base->data(), base->data() + base->size());
    // A differing user name is replaced in a copy of the dump's own bytes, which is spliced back
    // at dumpAt, so any bytes around the dump in the base file stay as they were.
    if (algorithm->isUser && p.names.algorithmName != algorithm->name) {
      // The name field lies inside the dump; the bytes around it stay.
      const size_t dumpAt = loaded.dumpAt.value_or(0);
      std::vector<uint8_t> dump(p.bytes);
      if (!loaded.dumpAt || !replaceAlgorithmName(dump, algorithm->name)) {
        result.problem = refusal(fileName_, listed_.algorithmLine,
                                 "the base dump's algorithm name cannot be replaced");
        return result;
      }
      start.erase(start.begin() + static_cast<long>(dumpAt),
                  start.begin() + static_cast<long>(dumpAt + p.bytes.size()));
      start.insert(start.begin() + static_cast<long>(dumpAt), dump.begin(), dump.end());
    }
  } else {
    std::optional<AlgorithmLayout> layout;
    // Without a base, a factory layout comes from its number, while a user layout needs a named,
    // readable link table.
    if (!algorithm->isUser) {
      layout = factoryAlgorithmLayout(algorithm->number);
    } else if (!linkTable_.isNamed()) {
      result.problem.emplace(ProblemKind::kLinkTableNotNamed, fileName_, algorithm->number);
      return result;
    } else {
      ProblemKind kind{};
      const LinkTable* table = linkTable_.read(kind);
      if (!table) {
        result.problem.emplace(kind, linkTable_.fileName());
        return result;
      }
      layout = userAlgorithmLayout(algorithm->number, *table);
    }
    if (!layout) {
      result.problem.emplace(ProblemKind::kStructureUnknown, linkTable_.fileName());
      return result;
    }
    NameFields names;
    // A factory algorithm takes the box's name when the listing gives one, otherwise "F" plus its
    // number, for example "F2".
    names.algorithmName = algorithm->isUser
                              ? algorithm->name
                              : listed_.boxAlgorithmName.value_or("F" + std::to_string(algorithm->number));
    names.quickKeyNames = listed_.boxQuickKeyNames.value_or(std::string());
    // An empty field would run the name fields together (name_fields.h).
    if (names.algorithmName.empty()) names.algorithmName = " ";
    if (names.quickKeyNames.empty()) names.quickKeyNames = " ";
    const int number = algorithm->isUser ? algorithm->number - 1
                                         : algorithm->number - 1 + kFirstFactoryAlgorithm;
    // The empty dump is loaded back so its parameters can be decoded and set to their lowest raw
    // values before any edit.
    start = layOutEmptyDump(number, names, countWords(*layout));
    const LoadedProgram empty = loadProgram(Bytes(start.data(), start.size()), linkTable_);
    if (!empty.isDecoded()) {
      result.problem = refusal(fileName_, listed_.algorithmLine,
                               "algorithm " + shown(listed_.algorithm) + " cannot be laid out in a dump");
      return result;
    }
    enterLowestValues(start, empty.program);
  }

  const Bytes input(start.data(), start.size());
  // start is now the base or the filled empty dump; it is loaded again so the assignments are
  // applied against exactly these bytes.
  const LoadedProgram loaded = loadProgram(input, linkTable_);
  if (!isEditable(loaded)) {
    result.problem = refusal(fileName_, listed_.algorithmLine,
                             "algorithm " + shown(listed_.algorithm) + " cannot be laid out in a dump");
    return result;
  }
  // Trailing blanks of the stored name are ignored, so a name that differs only in padding adds no
  // assignment.
  if (rightTrimmed(loaded.program.names.programName) != listed_.programName)
    add("name=" + listed_.programName, listed_.programNameLine);
  matchModules(loaded);
  if (problem_) {
    result.problem = problem_;
    return result;
  }

  EditOutcome edited = editProgram(input, loaded, assignments_, linkTable_);
  if (!edited.isEdited()) {
    Problem& why = *edited.refusal;
    if (why.kind == ProblemKind::kAssignmentRefused) {
      // A refused assignment's text is "target=value": "Mix=" with only blanks after "=" gets the
      // empty-value reason unless it is the name; otherwise a recorded marker reason wins, and
      // failing that editProgram's own reason is used.
      const size_t equals = why.text.find('=');
      const std::string target = why.text.substr(0, equals);
      // A value listed without a text that no value of its row shows: only
      // a damaged dump lists one (its "Data error" line says so), and no
      // whole dump can be made to list it again.
      const bool isEmptyValue = equals != std::string::npos &&
                                why.text.find_first_not_of(' ', equals + 1) == std::string::npos;
      const auto mistyped = mistypedMarkers_.find(why.text);
      const std::string reason =
          isEmptyValue && target != "name"
              ? "the listing shows no text for it, as only a damaged dump shows a value; rebuild "
                "it on that dump with --base DUMP, or write the value into the line"
          : mistyped != mistypedMarkers_.end() ? mistyped->second
                                               : why.secondText;
      result.problem = refusal(fileName_, std::stoul(why.fileName),
                               (target == "name" ? std::string("the program name") : target) +
                                   ": " + reason);
    } else {
      // Other problems keep their kind and causes but are reported against the listing file.
      why.fileName = fileName_;
      result.problem = why;
    }
    return result;
  }
  check(edited.program);
  if (problem_) {
    result.problem = problem_;
    return result;
  }
  result.bytes = std::move(edited.bytes);
  result.valuesNotListed = isOnBase_ ? 0 : valuesNotListed_;
  if (!isOnBase_) {
    const Program& rebuilt = edited.program.program;
    // Counts the listed values with text whose raw words isShownByOtherRawValues reports as also
    // shown by other raw values; a two-word value is compared on both words.
    for (const ListedValue& v : values_) {
      const Parameter& p = rebuilt.parameters[v.parameter];
      if (splitListedText(v.text.text).value.empty() || !p.definition->valueType) continue;
      RawWords raw;
      raw.count = p.definition->wordCount > 1 ? 2 : 1;
      raw.words = {p.words[0], p.words[1]};
      if (isShownByOtherRawValues(Bytes(rebuilt.bytes.data(), rebuilt.bytes.size()), p, raw))
        ++result.valuesIndistinct;
    }
  }
  return result;
}

// Listed module i must match the program's module i by comparableText; too many listed modules, a
// mismatch, or too few all refuse. Slots are taken only after every module, since takeValue is
// what collects the slot markers.
void Rebuilder::matchModules(const LoadedProgram& loaded) {
  const Program& program = loaded.program;
  const ProgramTexts& texts = *loaded.texts;
  const std::vector<std::string>& names = texts.moduleNames;
  auto listOfModules = [&names]() {
    std::string list;
    for (const std::string& n : names) {
      std::string name = n;
      // Module names may carry leading blanks, which are stripped only for the messages.
      name.erase(0, name.find_first_not_of(' '));
      list += (list.empty() ? "" : ", ") + name;
    }
    return list;
  };
  for (size_t i = 0; i < listed_.modules.size() && !problem_; ++i) {
    const ListedModule& m = listed_.modules[i];
    if (i >= names.size()) {
      refuse(m.line, "algorithm " + shown(listed_.algorithm) + " has no module " + shown(m.name) +
                         " here: its modules are " + listOfModules());
      return;
    }
    if (comparableText(m.name) != comparableText(names[i])) {
      std::string expected = names[i];
      expected.erase(0, expected.find_first_not_of(' '));
      refuse(m.line, "algorithm " + shown(listed_.algorithm) + " has " + expected + " here, not " + shown(m.name) +
                         ": its modules are " + listOfModules());
      return;
    }
    takeModule(program, texts, i);
  }
  if (!problem_ && listed_.modules.size() < names.size()) {
    std::string missing = names[listed_.modules.size()];
    missing.erase(0, missing.find_first_not_of(' '));
    // A missing module is reported at the last listed module's line, or at the algorithm line when
    // none is listed.
    const size_t line = listed_.modules.empty() ? listed_.algorithmLine : listed_.modules.back().line;
    refuse(line, "the listing ends before module " + missing + " of algorithm " + shown(listed_.algorithm));
  }
  if (!problem_) takeSlots(program, texts);
}

void Rebuilder::takeModule(const Program& program, const ProgramTexts& texts, size_t index) {
  const Module& module = program.modules[index];
  const ListedModule& m = listed_.modules[index];
  // Placeholder parameters show no value, so only titled ones pair with listed texts.
  std::vector<size_t> titled;  // indices in Program::parameters
  for (size_t i = 0; i < module.parameterCount; ++i)
    if (!program.parameters[module.firstParameter + i].isPlaceholder())
      titled.push_back(module.firstParameter + i);
  auto titles = [&]() {
    std::string list;
    for (size_t t : titled) list += (list.empty() ? "" : ", ") + std::string(program.parameters[t].definition->title);
    return list;
  };
  auto isFirst = [&](size_t parameter) { return parameter == module.firstParameter; };
  auto countRest = [&](size_t from) {
    // Counts the titled values from index from to the end as not listed.
    for (size_t k = from; k < titled.size(); ++k) ++valuesNotListed_;
  };
  auto emptyText = [&m]() {
    ListedText t;
    t.line = m.line;
    return t;
  };

  if (titled.empty()) {
    // A module with no titled parameter may list nothing or one empty text.
    const bool isEmpty = m.texts.empty() || (m.texts.size() == 1 && m.texts[0].text.empty());
    if (!isEmpty) refuse(m.line, "module " + shown(m.name) + " shows no value");
    return;
  }

  // Values and parameters that do not pair up: a marker's "[" without its
  // "]" takes the values after it into its own, so that is said first.
  auto refuseCount = [&]() {
    // Reports an unclosed "[" first: the stack leaves the outermost unclosed one at its front, and
    // the quote starts at that word. For "cc:EXP[0,10 fk[1]" the "]" closes the second "[", so the
    // first stays open and the whole text is quoted; only without one is the count mismatch
    // reported.
    for (const ListedText& t : m.texts) {
      // The first "[" that no "]" closes.
      std::vector<size_t> opens;
      for (size_t i = 0; i < t.text.size(); ++i) {
        if (t.text[i] == '[') opens.push_back(i);
        if (t.text[i] == ']' && !opens.empty()) opens.pop_back();
      }
      if (opens.empty()) continue;
      const size_t open = opens.front();
      size_t start = t.text.rfind(' ', open);
      start = start == std::string::npos ? 0 : start + 1;
      refuse(m.line, "marker " + shown(std::string_view(t.text).substr(start)) +
                         " has no closing \"]\": a controller is listed as cc:SOURCE[LOWER,UPPER], "
                         "a slot as fk[1], fk[2] or fk[3]");
      return;
    }
    const size_t listed = m.texts.size();
    refuse(m.line, "module " + shown(m.name) + " lists " + std::to_string(listed) +
                       (listed == 1 ? " value" : " values") + "; it has " +
                       std::to_string(titled.size()) + ": " + titles());
  };

  if (!m.isVerbose) {
    // A second distortion gain without text takes no place of its own.
    size_t gap = titled.size();
    for (size_t k = 1; k < titled.size(); ++k)
      if (program.parameters[titled[k]].definition->title == "Gain2" &&
          program.parameters[titled[k - 1]].definition->title == "Gain1" &&
          m.texts.size() + 1 == titled.size())
        gap = k;
    size_t next = 0;
    for (size_t k = 0; k < titled.size() && !problem_; ++k) {
      if (k == gap) {
        takeValue(program, texts, titled[k], emptyText());
        continue;
      }
      if (next == m.texts.size()) {
        refuseCount();
        return;
      }
      const ListedText& text = m.texts[next++];
      takeValue(program, texts, titled[k], text);
      // After an off switch the remaining titled values are counted as not listed and get no
      // assignment; any texts still left are then refused by refuseCount.
      if (readsModuleOff(text.text, isFirst(titled[k]))) {
        countRest(k + 1);
        break;
      }
    }
    if (!problem_ && next != m.texts.size()) refuseCount();
    return;
  }

  // Verbose: a line per value with its title; a module showing one value
  // has it between its parentheses, untitled.
  size_t next = 0;
  bool isOff = false;
  // Titles are searched forward from the last match, so they must come in parameter order. The
  // parameters skipped over get empty texts, and an untitled text is accepted only when it is the
  // module's one text, going to its first titled value.
  for (size_t n = 0; n < m.texts.size() && !problem_; ++n) {
    const ListedText& text = m.texts[n];
    if (isOff) {
      refuse(text.line, "module " + shown(m.name) + " is switched off: it shows no further value");
      return;
    }
    size_t k = next;
    if (text.hasTitle) {
      while (k < titled.size() &&
             comparableText(program.parameters[titled[k]].definition->title) != comparableText(text.title))
        ++k;
      if (k == titled.size()) {
        refuse(text.line, "module " + shown(m.name) + " has no parameter \"" + shown(text.title) +
                              "\" here; its titles: " + titles());
        return;
      }
    } else if (m.texts.size() != 1) {
      refuse(text.line, "a value of module " + shown(m.name) + " without its \"# Title\"");
      return;
    }
    // The values between have no text: the verbose listing leaves them out.
    for (; next < k; ++next) takeValue(program, texts, titled[next], emptyText());
    takeValue(program, texts, titled[k], text);
    next = k + 1;
    if (readsModuleOff(text.text, isFirst(titled[k]))) {
      isOff = true;
      // next jumps to the end so no empty texts are added after the off switch, and the next
      // listed text is refused.
      countRest(next);
      next = titled.size();
    }
  }
  for (; next < titled.size() && !problem_; ++next)
    takeValue(program, texts, titled[next], emptyText());
}

// Records the value and, for a known value type, a "target=value" assignment even when the value
// is empty, which editProgram may refuse. A controller that differs from the current listing
// becomes "cc=none" or "cc=raw:SOURCE[LOWER,UPPER]", and each slot key in range is claimed once.
void Rebuilder::takeValue(const Program& program, const ProgramTexts& texts, size_t parameter,
                          const ListedText& text) {
  if (problem_) return;
  const Parameter& p = program.parameters[parameter];
  const ListedTextParts parts = splitListedText(text.text);
  const std::string target = renderAssignmentTarget(program, texts, parameter);
  values_.push_back({parameter, text});
  if (parts.value.empty()) ++valuesNotListed_;
  // A value of a type the catalog does not know shows no text.
  if (p.definition->valueType) {
    add(target + "=" + parts.value, text.line);
    const std::string mistyped = describeMistypedMarker(parts.value);
    if (!mistyped.empty()) mistypedMarkers_[assignments_.back().text] = mistyped;
  }

  const ListedTextParts current = splitListedText(texts.parameters[parameter].listed);
  const bool isSameController =
      parts.hasController == current.hasController &&
      comparableText(parts.controllerSource) == comparableText(current.controllerSource) &&
      comparableText(parts.lowerBound) == comparableText(current.lowerBound) &&
      comparableText(parts.upperBound) == comparableText(current.upperBound);
  if (!isSameController) {
    if (!parts.hasController) {
      add(target + " cc=none", text.line);
    } else {
      // A source name several sources show (none shows an empty name but
      // those without one) enters the lowest.
      int source = -1;
      // The scan stops at the first match, so the lowest source showing the name is entered.
      for (int s = 0; s < kControllerSources && source < 0; ++s)
        if (comparableText(renderControllerSourceName(s)) == comparableText(parts.controllerSource))
          source = s;
      if (source < 0) {
        refuse(text.line, "no controller source \"" + shown(parts.controllerSource) +
                              "\"; sources are 0 to 127, chP, EXP, FS1 and the device's other names");
        return;
      }
      add(target + " cc=raw:" + std::to_string(source) + "[" + parts.lowerBound + "," +
              parts.upperBound + "]",
          text.line);
    }
  }
  for (int key : parts.slotKeys) {
    if (key < 1 || key > kSlotCount) {
      refuse(text.line, "no slot fk" + std::to_string(key) + "; the slots are fk1, fk2 and fk3");
      return;
    }
    std::optional<ListedValue>& slot = slots_[static_cast<size_t>(key - 1)];
    if (slot) {
      refuse(text.line, "slot fk[" + std::to_string(key) + "] is on another value already (line " +
                            std::to_string(slot->text.line) + ")");
      return;
    }
    slot = ListedValue{parameter, text};
  }
}

// A listed slot is assigned only when its parameter number differs from the slot's current one. An
// unlisted slot is cleared with "fk=none" at the header line only when it currently points at a
// listed value, since the listing would otherwise have shown its marker.
void Rebuilder::takeSlots(const Program& program, const ProgramTexts& texts) {
  for (int key = 1; key <= kSlotCount; ++key) {
    const std::optional<ListedValue>& slot = slots_[static_cast<size_t>(key - 1)];
    const int current = program.slots[static_cast<size_t>(key - 1)];
    const std::string name = "fk" + std::to_string(key);
    if (slot) {
      if (program.parameters[slot->parameter].number != current)
        add(name + "=" + renderAssignmentTarget(program, texts, slot->parameter), slot->text.line);
      continue;
    }
    // The listing would show the slot on a value it lists.
    for (const ListedValue& v : values_)
      if (program.parameters[v.parameter].number == current) {
        add(name + "=none", listed_.line);
        break;
      }
  }
}

// A value listed otherwise than the dump lists it ("0.6" for "0.600") that
// enters the raw words the dump holds, with the same markers.
bool isEnteredAsListed(const LoadedProgram& rebuilt, size_t parameter, std::string_view shown,
                       std::string_view listed) {
  const ListedTextParts a = splitListedText(shown);
  const ListedTextParts b = splitListedText(listed);
  // The markers must agree first: slot keys exactly, sources and bounds by comparableText; then
  // the listed value is parsed and must enter the same raw words, the second word compared only
  // for a two-word value.
  if (a.hasController != b.hasController || a.slotKeys != b.slotKeys ||
      comparableText(a.controllerSource) != comparableText(b.controllerSource) ||
      comparableText(a.lowerBound) != comparableText(b.lowerBound) ||
      comparableText(a.upperBound) != comparableText(b.upperBound))
    return false;
  const Program& program = rebuilt.program;
  const Parameter& p = program.parameters[parameter];
  if (!p.definition->valueType) return false;
  const EnteredValue entered =
      parseValueText(Bytes(program.bytes.data(), program.bytes.size()), p, ValueRole::kOwnValue, b.value);
  return entered.isAccepted() && entered.raw.words[0] == p.words[0] &&
         (entered.raw.count < 2 || entered.raw.words[1] == p.words[1]);
}

void Rebuilder::check(const LoadedProgram& rebuilt) {
  const Program& program = rebuilt.program;
  const ProgramTexts& texts = *rebuilt.texts;
  // The version line is taken as the line after the listing's header line.
  if (renderSoftwareVersion(program) != listed_.softwareVersion)
    refuse(listed_.line + 1, "software version " + shown(listed_.softwareVersion) + ": the program needs " +
                                 renderSoftwareVersion(program));
  if (program.usesSecondChip != listed_.hasSecondChipMark)
    refuse(listed_.line + 1, program.usesSecondChip
                                 ? "the program runs on two chips: its version line has the KTL-440 mark"
                                 : "the program runs on one chip: its version line has no KTL-440 mark");
  if (comparableText(renderAlgorithmName(program)) != comparableText(listed_.algorithm))
    refuse(listed_.algorithmLine, "the dump would list its algorithm as " + renderAlgorithmName(program));
  if (rightTrimmed(program.names.programName) != listed_.programName)
    refuse(listed_.programNameLine, "the dump would list its name as \"" + program.names.programName + "\"");
  // Stops at the first value whose listing differs and is not accepted as another spelling of the
  // same raw words.
  for (const ListedValue& v : values_) {
    const std::string_view listed = texts.parameters[v.parameter].listed;
    if (comparableText(listed) == comparableText(v.text.text)) continue;
    if (isEnteredAsListed(rebuilt, v.parameter, listed, v.text.text)) continue;
    refuse(v.text.line, renderAssignmentTarget(program, texts, v.parameter) + ": \"" + shown(v.text.text) +
                            "\" would be listed as \"" + std::string(listed) + "\"");
    return;
  }
}

}  // namespace

// Writes the head, the algorithm word, the three name fields with "/" in the Quick Key names
// mapped to kQuickKeySeparator, three zero bytes, a zero controller count, three empty slots, a
// zero word, the capped count word and parameterWords zero words, then 0xF7. With parameterWords
// 300, the count word reads 255 while 300 zero words follow.
std::vector<uint8_t> layOutEmptyDump(int algorithmNumber, const NameFields& names,
                                     long parameterWords) {
  std::vector<uint8_t> b(std::begin(kDumpHead), std::end(kDumpHead));
  pushWord(b, static_cast<unsigned>(algorithmNumber));
  b.insert(b.end(), names.programName.begin(), names.programName.end());
  b.push_back(kNameEnd);
  b.insert(b.end(), names.algorithmName.begin(), names.algorithmName.end());
  b.push_back(kNameEnd);
  for (char c : names.quickKeyNames) b.push_back(c == '/' ? kQuickKeySeparator : static_cast<uint8_t>(c));
  // Two zeros end the Quick Key names; a third keeps the controller count's
  // first byte out of that end mark.
  b.insert(b.end(), {0x00, 0x00, 0x00});
  pushWord(b, 0);  // no controller
  for (int k = 0; k < kSlotCount; ++k) pushWord(b, kNoSlot);
  pushWord(b, 0);
  pushWord(b, static_cast<unsigned>(std::min(parameterWords, kMostParameterWords)));
  for (long i = 0; i < parameterWords; ++i) pushWord(b, 0);
  b.push_back(0xF7);
  return b;
}

RebuiltDump rebuildDump(const ListedProgram& listed, const std::string& fileName,
                        RunLinkTable& linkTable, const std::optional<Bytes>& base,
                        const std::string& baseFileName) {
  return Rebuilder(listed, fileName, linkTable).run(base, baseFileName);
}

// Lays out an empty dump with the program's names and word count, decodes its name fields to find
// the controller table, and writes the count, the entries, the slots and the parameter words into
// it.
std::vector<uint8_t> layOutDescribedDump(const Program& program) {
  const int number = program.layout.isUser ? program.layout.number - 1
                                           : program.layout.number - 1 + kFirstFactoryAlgorithm;
  std::vector<uint8_t> b = layOutEmptyDump(number, program.names, countWords(program.layout));
  NameFields read;
  const long tableAt = decodeNameFields(Bytes(b.data(), b.size()), read);
  writeMidiWord(b.data() + tableAt, static_cast<unsigned>(program.controllers.size()));
  // The table is zero-filled, so the bytes of an entry that are not written stay zero.
  std::vector<uint8_t> table(static_cast<size_t>(kControllerEntryBytes) * program.controllers.size());
  for (size_t i = 0; i < program.controllers.size(); ++i) {
    const ControllerAssignment& c = program.controllers[i];
    uint8_t* entry = table.data() + kControllerEntryBytes * static_cast<long>(i);
    writeMidiWord(entry + kControllerSourceAt, static_cast<unsigned>(c.source));
    writeMidiWord(entry + kControllerParameterAt, static_cast<unsigned>(c.parameterNumber));
    writeMidiWord(entry + kControllerUpperBoundAt, c.upperBoundWords[0]);
    writeMidiWord(entry + kControllerUpperBoundAt + 2, c.upperBoundWords[1]);
    writeMidiWord(entry + kControllerLowerBoundAt, c.lowerBoundWords[0]);
    writeMidiWord(entry + kControllerLowerBoundAt + 2, c.lowerBoundWords[1]);
  }
  // Inserting the entries shifts the slots and module blocks back, which is why tableEnd is
  // computed only after this insert.
  b.insert(b.begin() + tableAt + kControllerEntriesAt, table.begin(), table.end());
  const long tableEnd = controllerEntryAt(tableAt, static_cast<long>(program.controllers.size()));
  for (int key = 1; key <= kSlotCount; ++key)
    writeMidiWord(b.data() + slotAt(tableEnd, key),
                  static_cast<unsigned>(program.slots[static_cast<size_t>(key - 1)]));
  const long blocksAt = tableEnd + kModuleBlocksAt;
  // The words every parameter number places, before the end's 0xF7; the
  // master volume's where its distortion switch puts it, and the words it
  // overlaps again after it, as --from-json places them.
  const long wordsEnd = static_cast<long>(b.size()) - 1;
  auto placeWords = [&](const Parameter& p, long at) {
    for (int k = 0; k < (p.definition->wordCount > 1 ? 2 : 1); ++k, at += kMidiWordBytes)
      if (at >= 0 && at + kMidiWordBytes <= wordsEnd)
        writeMidiWord(b.data() + at, p.words[static_cast<size_t>(k)]);
  };
  auto isMasterVolume = [](const Parameter& p) {
    return p.definition->typeName == kMasterVolumeValueType;
  };
  auto placeOrdinaryWords = [&]() {
    for (const Parameter& p : program.parameters)
      if (!isMasterVolume(p)) placeWords(p, blocksAt + kMidiWordBytes * p.number);
  };
  // Ordinary words go first because masterVolumeValueAt reads the placed bytes (the distortion
  // switch) to find where the master volume goes; they are placed again afterwards, so words it
  // overlaps end up holding their ordinary values.
  placeOrdinaryWords();
  bool hasMasterVolume = false;
  for (const Parameter& p : program.parameters)
    if (isMasterVolume(p)) {
      hasMasterVolume = true;
      placeWords(p, masterVolumeValueAt(Bytes(b.data(), b.size()), blocksAt + kMidiWordBytes * p.number));
    }
  if (hasMasterVolume) placeOrdinaryWords();
  return b;
}

}  // namespace tev
