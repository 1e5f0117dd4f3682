/*
 * Applies text assignments to a copy of a loaded program's dump: "name=", "fk1" to "fk3", "MODULE
 * TITLE=VALUE" and "MODULE TITLE cc=SOURCE[LOWER,UPPER]". Editor holds the dump bytes, the layout
 * and a decoded Program. After an edit that moves bytes or changes what decoding yields,
 * decodeAgain rebuilds the Program, so later lookups see current offsets. editProgram runs the
 * assignments in order and stops at the first refusal. It then puts the edited dump back between
 * the input's surrounding bytes, loads the result again, and compares it with the original to
 * report changes.
 */
#include "program_edit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "catalog.h"
#include "decode.h"
#include "display_texts.h"
#include "dump_layout.h"
#include "file_access.h"
#include "name_fields.h"
#include "problem_messages.h"
#include "text_store.h"
#include "text_trim.h"
#include "value_entry.h"
#include "value_text.h"

namespace tev {

namespace {

// Around the words of an assignment: blanks and line ends.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) { return tev::trimmed(s, isBlank); }

std::string lowered(std::string_view s) {
  std::string l(s);
  // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l;
}

// Names, titles and keywords are ASCII: letter case is folded without the
// locale.
char foldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal after trimming both sides and folding ASCII case, so " dly2 " matches "Dly2".
bool isSameText(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return foldCase(x) == foldCase(y);
         });
}

// "Level#2" -> "Level" and 2; "Level" -> "Level" and 0.  A "#" not followed
// by digits alone is part of the name.
std::string_view splitOrdinal(std::string_view s, int& ordinal) {
  ordinal = 0;
  // Only the last '#' counts, so in "A#B#2" the name is "A#B".
  const size_t hash = s.rfind('#');
  // No '#', or a '#' at the very end, leaves the whole text as the name.
  if (hash == std::string_view::npos || hash + 1 == s.size()) return s;
  int n = 0;
  for (char c : s.substr(hash + 1)) {
    // A digit is refused once the value so far passes 1000, which keeps ordinals below 10010 and
    // well within int.
    if (c < '0' || c > '9' || n > 1000) return s;
    n = n * 10 + (c - '0');
  }
  // "#0" is not an ordinal, so "Level#0" stays a name.
  if (n == 0) return s;
  ordinal = n;
  return s.substr(0, hash);
}

// Sources 0 to 127 are the MIDI controller numbers, named by their number.
constexpr int kMidiControllerNumbers = 128;

// Writes `value` as the word at `at`, which lies inside `bytes`.
void putWord(std::vector<uint8_t>& bytes, long at, unsigned value) {
  // Bounds are not checked here; every caller checks that the word fits inside bytes.
  writeMidiWord(bytes.data() + at, value);
}

class Editor {
 public:
  // The editor works on its own copy of the dump bytes. Every parameter starts as not assigned.
  Editor(const LoadedProgram& loaded)
      : dump_(loaded.program.bytes),
        layout_(loaded.program.layout),
        program_(loaded.program),
        markedNames_(loaded.texts->moduleNames),
        isAssigned_(loaded.program.parameters.size(), false) {
    // The display names without the chip marker a two-chip program carries.
    const ProgramTexts& texts = *loaded.texts;
    // moduleNames_ and markedNames_ are both indexed like program_.modules, so a module index
    // reads either form of its name.
    for (size_t k = 0; k < texts.moduleNames.size(); ++k)
      moduleNames_.emplace_back(texts.unmarkedModuleName(k));
  }

  // Applies one assignment; the reason when it cannot be taken.
  std::string apply(std::string_view assignment);
  // Whether the program has the parameter the assignment names, if any; else
  // `named` is the target looked for.
  bool hasTarget(std::string_view assignment, std::string& named) const;
  const std::vector<uint8_t>& dump() const { return dump_; }
  // Whether an assignment named parameter `index`'s value.
  bool isAssigned(size_t index) const { return isAssigned_[index]; }
  // The master volume, when a switch of the distortion carried it.
  std::optional<size_t> carriedMasterVolume() const { return carried_; }

 private:
  Bytes view() const { return Bytes(dump_.data(), dump_.size()); }
  // Replaces program_ with a decode of the current bytes; any Parameter or Module reference taken
  // from the old program_ must not be used after this call.
  void decodeAgain() { program_ = decodeProgram(view(), layout_); }

  std::string setName(std::string_view name);
  std::string setSlot(int key, std::string_view value);
  std::string setValue(const Parameter& p, std::string_view value);
  std::string setController(const Parameter& p, std::string_view value);

  // The module that `name` names, or nothing with `reason` set.
  const Module* findModule(std::string_view name, std::string& reason) const;
  // Its parameter that `title` names.
  const Parameter* findParameter(const Module& m, size_t moduleIndex, std::string_view title,
                                 std::string& reason) const;
  // "MODULE TITLE" to a parameter.
  const Parameter* findTarget(std::string_view target, std::string& reason) const;

  // The name fields are decoded only for the offset where they end, which is where the controller
  // table begins.
  long controllerTableAt() const {
    NameFields names;
    return decodeNameFields(view(), names);
  }

  // Where the master volume shown as a switch at `switchAt` selects lies.
  const Parameter* masterVolumeAfter(long switchAt) const;
  // The source a controller text without a source name enters for `p`.
  int unnamedSource(const Parameter& p) const;

  std::vector<uint8_t> dump_;
  AlgorithmLayout layout_;
  Program program_;
  std::vector<std::string> moduleNames_;
  std::vector<std::string> markedNames_;  // as listed, chip marker and all
  std::vector<bool> isAssigned_;          // per parameter
  // The index of the master volume whose word a distortion switch edit moved; a later such edit
  // overwrites it.
  std::optional<size_t> carried_;
};

const Module* Editor::findModule(std::string_view name, std::string& reason) const {
  const std::vector<Module>& modules = program_.modules;
  name = trimmed(name);
  if (name.empty()) {
    reason = "the module name is empty; an assignment is MODULE TITLE=VALUE, such as Dly2 Delay=0.500";
    return nullptr;
  }
  // "@N" picks the N-th module of the listing, counting from 1. A non-digit, a value past 1000, or
  // "@" alone gives 0, which is refused.
  if (name[0] == '@') {
    int position = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9' || position > 1000) {
        position = 0;
        break;
      }
      position = position * 10 + (c - '0');
    }
    // For example, "@3" in a program of five modules returns modules[2].
    if (position >= 1 && static_cast<size_t>(position) <= modules.size())
      return &modules[static_cast<size_t>(position - 1)];
    reason = "no module at " + renderInputExcerpt(name) + "; the listing has @1 to @" +
             std::to_string(modules.size());
    return nullptr;
  }
  // As listed: "Dly2", or with its chip marker, "iComp".
  for (size_t i = 0; i < modules.size(); ++i)
    if (isSameText(moduleNames_[i], name) || isSameText(markedNames_[i], name)) return &modules[i];

  // Then the type's short name, optionally with "#N": "Dly#2" picks the second module of that type
  // in listing order.
  int ordinal = 0;
  const std::string_view shortName = splitOrdinal(name, ordinal);
  std::vector<size_t> named;
  for (size_t i = 0; i < modules.size(); ++i)
    if (isSameText(modules[i].type->shortName, shortName)) named.push_back(i);
  // An unknown name is refused with the list of every module name the program has.
  if (named.empty()) {
    reason = "no module " + renderInputExcerpt(name) + " in this program; it has";
    for (size_t i = 0; i < modules.size(); ++i) reason += (i ? ", " : " ") + moduleNames_[i];
    return nullptr;
  }
  if (ordinal > 0) {
    if (static_cast<size_t>(ordinal) <= named.size()) return &modules[named[static_cast<size_t>(ordinal - 1)]];
    reason = "the program has " + std::to_string(named.size()) + " " + renderInputExcerpt(shortName) +
             " module" + (named.size() == 1 ? "" : "s");
    return nullptr;
  }
  // One module of the type needs no ordinal; several without one are ambiguous, and the reason
  // lists each listed name and the "#1 to #N" form.
  if (named.size() == 1) return &modules[named[0]];
  reason = "module name " + renderInputExcerpt(name) + " is ambiguous: write";
  for (size_t k = 0; k < named.size(); ++k)
    reason += (k ? ", " : " ") + moduleNames_[named[k]];
  reason += " (or " + renderInputExcerpt(shortName) + "#1 to #" + std::to_string(named.size()) + ")";
  return nullptr;
}

const Parameter* Editor::findParameter(const Module& m, size_t moduleIndex, std::string_view title,
                                       std::string& reason) const {
  int ordinal = 0;
  // A title may carry "#N" to pick among parameters that share a title.
  const std::string_view plain = splitOrdinal(trimmed(title), ordinal);
  std::vector<const Parameter*> titled;
  // Placeholders never match a title.
  for (const Parameter& p : program_.parametersOf(m))
    if (!p.isPlaceholder() && isSameText(p.definition->title, plain)) titled.push_back(&p);
  const std::string& module = moduleNames_[moduleIndex];
  // A module of one parameter, and one listed with one value and no title
  // ("HPFA  (80Hz)", "Dist (Bypass)"), is named by itself, as the listing
  // shows it.
  if (titled.empty() && plain.empty() && ordinal == 0) {
    const Parameter* only = nullptr;
    size_t parameters = 0;
    for (const Parameter& p : program_.parametersOf(m))
      if (!p.isPlaceholder()) {
        ++parameters;
        only = &p;
      }
    if (parameters == 1) return only;
  }
  // Otherwise the current bytes are decoded and rendered to ask which parameters the listing
  // shows. If it shows exactly one, as with "Dist (Bypass)", that one is taken, mapped back into
  // program_ by the module's firstParameter.
  if (titled.empty() && plain.empty() && ordinal == 0) {
    const Program now = decodeProgram(view(), layout_);
    const ProgramTexts texts = renderProgramTexts(now);
    const Module& shown = now.modules[moduleIndex];
    const Parameter* only = nullptr;
    size_t listed = 0;
    for (size_t i = 0; i < shown.parameterCount; ++i) {
      if (!isParameterListed(now, texts, shown, i)) continue;
      ++listed;
      only = &program_.parameters[shown.firstParameter + i];
    }
    if (listed == 1) return only;
  }
  if (titled.empty()) {
    std::string titles;
    for (const Parameter& p : program_.parametersOf(m)) {
      if (p.isPlaceholder()) continue;
      if (!titles.empty()) titles += ", ";
      titles += std::string(trimmed(p.definition->title));
    }
    // An empty title means the module lists several values, and a non-empty one means no such
    // title exists; both reasons end with the module's titles.
    reason = (plain.empty() ? "module " + module + " lists more than one value: name one by its title"
                            : "module " + module + " has no parameter " + renderInputExcerpt(trimmed(title))) +
             "; its titles: " + titles;
    return nullptr;
  }
  // With an ordinal, "Level#2" picks the second parameter titled "Level" in module order. An
  // ordinal past the count is refused with that count.
  if (ordinal > 0) {
    if (static_cast<size_t>(ordinal) <= titled.size()) return titled[static_cast<size_t>(ordinal - 1)];
    reason = "module " + module + " has " + std::to_string(titled.size()) + " parameter" +
             (titled.size() == 1 ? "" : "s") + " titled " + renderInputExcerpt(plain);
    return nullptr;
  }
  if (titled.size() == 1) return titled[0];
  reason = "module " + module + " has " + std::to_string(titled.size()) + " parameters titled " +
           renderInputExcerpt(plain) + ": write " + renderInputExcerpt(plain) + "#1 to #" +
           std::to_string(titled.size());
  return nullptr;
}

const Parameter* Editor::findTarget(std::string_view target, std::string& reason) const {
  target = trimmed(target);
  // The module name runs up to the first blank or tab, so it holds no blanks. Everything after
  // that point, possibly empty, is the title.
  const size_t blank = target.find_first_of(" \t");
  const std::string_view module = target.substr(0, blank);
  const std::string_view title =
      blank == std::string_view::npos ? std::string_view() : target.substr(blank + 1);
  const Module* m = findModule(module, reason);
  if (!m) return nullptr;
  // The module's index comes from its position in program_.modules.
  return findParameter(*m, static_cast<size_t>(m - program_.modules.data()), title, reason);
}

std::string Editor::apply(std::string_view assignment) {
  // Only the first '=' splits the assignment, so the value itself may contain '='.
  const size_t equals = assignment.find('=');
  if (equals == std::string_view::npos) return "an assignment is TARGET=VALUE";
  const std::string_view target = trimmed(assignment.substr(0, equals));
  const std::string_view value = assignment.substr(equals + 1);
  // Keywords such as "name", "fk1" and "cc" are matched without regard to letter case.
  const std::string key = lowered(target);
  if (key == "name") return setName(value);
  if (key.size() == 3 && key.compare(0, 2, "fk") == 0 && key[2] >= '1' && key[2] <= '3')
    return setSlot(key[2] - '0', value);
  // "fk" followed by any other digits is refused with the three slot names. "fk" alone falls
  // through to the module lookup.
  if (key.size() > 2 && key.compare(0, 2, "fk") == 0 &&
      std::all_of(key.begin() + 2, key.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return "no slot " + renderInputExcerpt(target) + "; the slots are fk1, fk2 and fk3";

  // "MODULE TITLE cc" names the controller of the parameter.
  const bool isController =
      key == "cc" || (key.size() > 3 && key.compare(key.size() - 3, 3, " cc") == 0) ||
      (key.size() > 3 && key.compare(key.size() - 3, 3, "\tcc") == 0);
  std::string reason;
  const std::string_view parameterTarget =
      isController ? trimmed(target.substr(0, target.size() - 2)) : target;
  const Parameter* p = findTarget(parameterTarget, reason);
  if (!p) return reason;
  if (isController) return setController(*p, value);
  // Only value assignments are marked. compareEdited relies on this to tell a value changed by its
  // own assignment from one that moved with another.
  isAssigned_[static_cast<size_t>(p - program_.parameters.data())] = true;
  return setValue(*p, value);
}

bool Editor::hasTarget(std::string_view assignment, std::string& named) const {
  const size_t equals = assignment.find('=');
  // Without '=', and for "name", true is returned: only a missing parameter is reported here, and
  // apply refuses bad syntax.
  if (equals == std::string_view::npos) return true;
  const std::string_view target = trimmed(assignment.substr(0, equals));
  const std::string_view value = trimmed(assignment.substr(equals + 1));
  const std::string key = lowered(target);
  std::string_view parameterTarget = target;
  if (key == "name") return true;
  // A slot assignment's target is the parameter named in its value; "none" names none.
  if (key.size() == 3 && key.compare(0, 2, "fk") == 0 && key[2] >= '1' && key[2] <= '3') {
    if (isSameText(value, "none")) return true;
    parameterTarget = value;
  } else if (key.size() > 3 && key.compare(key.size() - 2, 2, "cc") == 0 &&
             (key[key.size() - 3] == ' ' || key[key.size() - 3] == '\t')) {
    parameterTarget = trimmed(target.substr(0, target.size() - 2));
  }
  std::string reason;
  if (findTarget(parameterTarget, reason)) return true;
  named = std::string(parameterTarget);
  return false;
}

std::string Editor::setName(std::string_view name) {
  // Refused when longer than the field allows or when it holds characters outside printable ASCII.
  if (std::string refused = refuseNameField(name, "a program name"); !refused.empty()) return refused;
  // The name runs from its fixed offset to the first 0x0D.
  const auto start = dump_.begin() + kNameFieldsAt;
  if (dump_.size() <= static_cast<size_t>(kNameFieldsAt)) return "the dump has no name field";
  const auto end = std::find(start, dump_.end(), kNameEnd);
  if (end == dump_.end()) return "the dump's name field has no end mark";
  // An unchanged name leaves the dump untouched.
  if (std::equal(start, end, name.begin(), name.end())) return std::string();
  const size_t at = static_cast<size_t>(start - dump_.begin());
  // The new name may differ in length, for example "Lead" to "Lead 2" grows the dump by two bytes.
  // Every later offset shifts, hence the new decode.
  dump_.erase(start, end);
  dump_.insert(dump_.begin() + static_cast<long>(at), name.begin(), name.end());
  decodeAgain();
  return std::string();
}

std::string Editor::setSlot(int key, std::string_view value) {
  // kNoSlotParameter is the number stored for "none".
  int number = kNoSlotParameter;
  if (!isSameText(value, "none")) {
    std::string reason;
    const Parameter* p = findTarget(value, reason);
    if (!p) return reason;
    // Numbers at or above kNoSlotParameter cannot be stored in a slot.
    if (p->number >= kNoSlotParameter)
      return "parameter number " + std::to_string(p->number) + " cannot go on a slot";
    number = p->number;
  }
  // The slots follow the controller table: its end is where an entry after the last one would
  // begin, for example entry 3 when there are three controllers.
  const long tableEnd =
      controllerEntryAt(controllerTableAt(), static_cast<long>(program_.controllers.size()));
  const long at = slotAt(tableEnd, key);
  if (at < 0 || static_cast<size_t>(at + kMidiWordBytes) > dump_.size())
    return "the dump is too short for its slots";
  // The word is written and program_.slots is updated directly; no offset moves, so there is no
  // new decode.
  putWord(dump_, at, static_cast<unsigned>(number));
  program_.slots[static_cast<size_t>(key - 1)] = number;
  return std::string();
}

std::string Editor::setValue(const Parameter& p, std::string_view value) {
  const Bytes dump = view();
  // The value is parsed into raw words, and a refusal reason is passed through unchanged.
  const EnteredValue entered = parseValueEntry(dump, p, ValueRole::kOwnValue, value);
  if (!entered.isAccepted()) return entered.refusal;
  RawWords current;
  current.count = entered.raw.count;
  for (int k = 0; k < current.count; ++k)
    current.words[static_cast<size_t>(k)] = readMidiWord(dump, p.valueAt + kMidiWordBytes * k);
  // When the raw words are already the current ones, nothing is written.
  if (current == entered.raw) return std::string();
  // A text that the value already shows keeps its raw words, whichever of
  // several raw values showing it they are.
  if (lowered(trimmed(value)).rfind("raw:", 0) != 0) {
    TextStore texts;
    appendValueText(texts, dump, p, p.valueAt, ValueRole::kOwnValue);
    const std::string_view shown = texts.finish();
    const EnteredValue current = parseValueText(dump, p, ValueRole::kOwnValue, shown);
    if (current.isAccepted() && current.raw == entered.raw) return std::string();
  }
  // The switch and its master volume are found before writing, while program_ still matches the
  // bytes.
  const bool isSwitch = isDistortionSwitch(program_, static_cast<size_t>(&p - program_.parameters.data()));
  const long switchAt = p.valueAt;
  const Parameter* volume = isSwitch ? masterVolumeAfter(switchAt) : nullptr;
  const long volumeAt = volume ? volume->valueAt : 0;
  const size_t volumeIndex = volume ? static_cast<size_t>(volume - program_.parameters.data()) : 0;
  if (!writeRawWords(dump_, p.valueAt, entered.raw)) return "the value lies past the end of the dump";
  if (!isSwitch) return std::string();
  // The switch selects the master volume's word: the shown volume goes to
  // the word now selected, so the listing shows the volume it showed.
  const long nowAt = masterVolumeValueAt(view(), switchAt + kDistortionSwitchBeforeMasterVolume);
  if (volume && nowAt != volumeAt &&
      static_cast<size_t>(std::max(nowAt, volumeAt) + kMidiWordBytes) <= dump_.size()) {
    putWord(dump_, nowAt, readMidiWord(view(), volumeAt));
    carried_ = volumeIndex;
  }
  // Only a switch change decodes again; other values move no offsets.
  decodeAgain();
  return std::string();
}

const Parameter* Editor::masterVolumeAfter(long switchAt) const {
  for (const Module& m : program_.modules) {
    // The master volume sits in the module whose block begins kDistortionSwitchBeforeMasterVolume
    // bytes after the switch.
    if (m.blockAt != switchAt + kDistortionSwitchBeforeMasterVolume) continue;
    for (const Parameter& p : program_.parametersOf(m))
      if (!p.isPlaceholder() && p.definition->typeName == kMasterVolumeValueType) return &p;
  }
  return nullptr;
}

int Editor::unnamedSource(const Parameter& p) const {
  // The parameter keeps its current source when that source has no name.
  if (p.controller != kNoController) {
    const int own = program_.controllers[static_cast<size_t>(p.controller)].source;
    if (renderControllerSourceName(own).empty()) return own;
  }
  // Otherwise the lowest source without a name is used. -1 means every source has a name, and
  // setController then refuses.
  for (int s = 0; s < kMidiWordValues; ++s)
    if (renderControllerSourceName(s).empty()) return s;
  return -1;
}

std::string Editor::setController(const Parameter& p, std::string_view value) {
  const int number = p.number;
  std::vector<ControllerAssignment>& controllers = program_.controllers;
  const long tableAt = controllerTableAt();
  const long countAt = tableAt + kControllerCountAt;
  // "none" removes every controller entry of the parameter's number; with no entries, nothing
  // changes.
  if (isSameText(value, "none")) {
    // Every entry of the parameter goes, the last first so offsets hold.
    size_t removed = 0;
    // Entries are erased from last to first, so the offsets of earlier entries stay valid.
    for (size_t i = controllers.size(); i-- > 0;) {
      if (controllers[i].parameterNumber != number) continue;
      const long at = controllerEntryAt(tableAt, static_cast<long>(i));
      dump_.erase(dump_.begin() + at, dump_.begin() + at + kControllerEntryBytes);
      ++removed;
    }
    if (removed == 0) return std::string();
    // The table's count is rewritten once, after all removals.
    putWord(dump_, countAt, static_cast<unsigned>(controllers.size() - removed));
    decodeAgain();
    return std::string();
  }

  // SOURCE[LOWER,UPPER], as the listing shows it.
  std::string_view text = trimmed(value);
  // The "cc:" prefix that the listing shows is optional.
  if (lowered(text.substr(0, 3)) == "cc:") text.remove_prefix(3);
  const size_t open = text.find('['), close = text.rfind(']');
  const size_t comma = text.find(',', open == std::string_view::npos ? 0 : open);
  // '[' must exist, ']' must be the last character, and a comma must lie between them, as in
  // "7[0,100]".
  if (open == std::string_view::npos || close != text.size() - 1 || comma == std::string_view::npos ||
      comma > close)
    return "a controller is SOURCE[LOWER,UPPER], such as 7[0,100] or EXP[-16dB,+15dB], or none";
  const std::string_view sourceText = trimmed(text.substr(0, open));
  int source = -1;
  // An empty source or "cc" stands for a source without a name.
  if (sourceText.empty() || isSameText(sourceText, "cc")) {
    // "cc[1,100]": the listing's form of a source without a name.
    source = unnamedSource(p);
  } else if (lowered(sourceText).rfind("raw:", 0) == 0) {
    // "raw:N" takes up to three digits; a number past the source range is refused below.
    const std::string digits(trimmed(sourceText.substr(4)));
    if (!digits.empty() && digits.size() <= 3 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      source = std::stoi(digits);
  } else {
    // Any other text must match a source name, case folded; the lowest matching source wins.
    for (int s = 0; s < kMidiWordValues && source < 0; ++s) {
      const std::string name = renderControllerSourceName(s);
      if (!name.empty() && isSameText(name, sourceText)) source = s;
    }
  }
  if (source < 0 || source >= kMidiWordValues) {
    // The controller numbers, then the device's own names in the order an
    // owner reads them (FS1 before FS10), not the device's numbering.
    std::vector<std::string> sourceNames;
    // Only sources from 128 up are listed by name, since 0 to 127 are named by their numbers.
    for (int s = kMidiControllerNumbers; s < kMidiWordValues; ++s) {
      std::string name = renderControllerSourceName(s);
      if (!name.empty()) sourceNames.push_back(std::move(name));
    }
    // Sorting by lowercased letters, then by the number after them, puts "FS1" and "FS2" before
    // "FS10".
    const auto splitAtDigits = [](const std::string& name) {
      const size_t digits = name.find_first_of("0123456789");
      std::string letters = name.substr(0, digits);
      for (char& c : letters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const int number = digits == std::string::npos ? -1 : std::atoi(name.c_str() + digits);
      return std::make_pair(letters, number);
    };
    std::stable_sort(sourceNames.begin(), sourceNames.end(),
                     [&](const std::string& a, const std::string& b) {
                       return splitAtDigits(a) < splitAtDigits(b);
                     });
    std::string names;
    for (const std::string& name : sourceNames) names += ", " + name;
    return "no controller source " + renderInputExcerpt(sourceText) + "; sources are 0 to " +
           std::to_string(kMidiControllerNumbers - 1) + names +
           ", cc[LOWER,UPPER] for one without a name, or raw:N";
  }

  const Bytes dump = view();
  // The lower bound is the text between '[' and the comma, the upper the text between the comma
  // and ']', each parsed in the controller-bound role.
  const EnteredValue lower =
      parseValueEntry(dump, p, ValueRole::kControllerBound, text.substr(open + 1, comma - open - 1));
  if (!lower.isAccepted()) return "lower bound: " + lower.refusal;
  const EnteredValue upper =
      parseValueEntry(dump, p, ValueRole::kControllerBound, text.substr(comma + 1, close - comma - 1));
  if (!upper.isAccepted()) return "upper bound: " + upper.refusal;

  long entryAt = 0;
  // An existing entry is rewritten in place. Otherwise a zeroed entry is added after the last one,
  // the count goes up by one, and the parameter number is written into it.
  if (p.controller != kNoController) {
    entryAt = controllerEntryAt(tableAt, p.controller);
  } else {
    if (controllers.size() >= static_cast<size_t>(kMostControllers))
      return "the controller table is full (255 entries)";
    entryAt = controllerEntryAt(tableAt, static_cast<long>(controllers.size()));
    if (static_cast<size_t>(entryAt) > dump_.size()) return "the dump is too short for its controller table";
    dump_.insert(dump_.begin() + entryAt, static_cast<size_t>(kControllerEntryBytes), uint8_t{0});
    putWord(dump_, countAt, static_cast<unsigned>(controllers.size() + 1));
    putWord(dump_, entryAt + kControllerParameterAt, static_cast<unsigned>(number));
  }
  putWord(dump_, entryAt + kControllerSourceAt, static_cast<unsigned>(source));
  writeRawWords(dump_, entryAt + kControllerUpperBoundAt, upper.raw);
  writeRawWords(dump_, entryAt + kControllerLowerBoundAt, lower.raw);
  // Decoding again lets program_.controllers and each parameter's controller index include a new
  // entry.
  decodeAgain();
  return std::string();
}

}  // namespace

std::string renderAssignmentTarget(const Program& program, const ProgramTexts& texts,
                                   size_t parameter) {
  const Parameter& p = program.parameters[parameter];
  size_t module = 0;
  // The loop finds the module whose range holds the parameter, stopping at the last module if none
  // does.
  while (module + 1 < program.modules.size() &&
         !(parameter >= program.modules[module].firstParameter &&
           parameter < program.modules[module].firstParameter + program.modules[module].parameterCount))
    ++module;
  std::string target(texts.unmarkedModuleName(module));
  // The master volume and mix have a blank title, and a module of one
  // parameter (a filter's "HPFA (80Hz)") lists none: the module alone names
  // it, as the listing shows it.
  const std::string_view title = trimmed(p.definition->title);
  size_t parameters = 0;
  for (const Parameter& q : program.parametersOf(program.modules[module]))
    if (!q.isPlaceholder()) ++parameters;
  // A module with a single parameter that is not a placeholder is named by the module alone.
  if (parameters == 1) return target;
  if (!title.empty()) target.append(" ").append(title);
  // Parameters are contiguous in program.parameters, so address order is module order. Two "Level"
  // titles give "Level#1" and "Level#2".
  int same = 0, before = 0;
  for (const Parameter& q : program.parametersOf(program.modules[module])) {
    if (q.isPlaceholder() || !isSameText(q.definition->title, p.definition->title)) continue;
    ++same;
    if (&q < &p) ++before;
  }
  if (same > 1) target += "#" + std::to_string(before + 1);
  return target;
}

std::string renderControllerText(const ParameterTexts& t) {
  // The controller text is what the listed text shows after the value, cut before any "fk[" slot
  // part; empty means "none".
  std::string_view rest = trimmed(t.listed.substr(std::min(t.value.size(), t.listed.size())));
  const size_t slots = rest.find("fk[");
  if (slots != std::string_view::npos) rest = trimmed(rest.substr(0, slots));
  if (rest.empty()) return "none";
  if (rest.compare(0, 3, "cc:") == 0) rest.remove_prefix(3);
  return std::string(rest);
}

std::string renderSlotOf(const Program& program, size_t parameter) {
  // Returns the first key whose slot holds the parameter's number, or an empty text.
  for (int key = 1; key <= kSlotCount; ++key)
    if (program.slots[static_cast<size_t>(key - 1)] == program.parameters[parameter].number)
      return "fk" + std::to_string(key);
  return std::string();
}

namespace {

// The target a slot's parameter number names, "none" for none.
std::string slotTextOf(const LoadedProgram& loaded, int number) {
  const Program& program = loaded.program;
  // A number that matches no parameter shows as "raw:N", or as "none" for kNoSlotParameter.
  for (size_t i = 0; i < program.parameters.size(); ++i)
    if (!program.parameters[i].isPlaceholder() && program.parameters[i].number == number)
      return renderAssignmentTarget(program, *loaded.texts, i);
  return number == kNoSlotParameter ? "none" : "raw:" + std::to_string(number);
}

// The changes from `before` to `after` (the same layout, so the same
// parameters), in listing order.
std::vector<EditChange> compareEdited(const LoadedProgram& before, const LoadedProgram& after,
                                      const Editor& editor) {
  std::vector<EditChange> changes;
  auto add = [&changes](std::string what, std::string_view oldText, std::string_view newText,
                        std::string movedWith) {
    changes.push_back({std::move(what), std::string(oldText), std::string(newText),
                       std::move(movedWith), false});
  };
  const Program& program = after.program;
  // Trailing blanks in the stored name are dropped only from the texts shown.
  if (before.program.names.programName != program.names.programName)
    add("name", trimmedBack(before.program.names.programName, isBlank),
        trimmedBack(program.names.programName, isBlank), "");
  for (const Module& m : program.modules) {
    // Both programs have the same layout, so index i is the same parameter in before and after.
    for (size_t i = m.firstParameter; i < m.firstParameter + m.parameterCount; ++i) {
      const Parameter& p = program.parameters[i];
      if (p.isPlaceholder()) continue;
      const ParameterTexts& oldTexts = before.texts->parameters[i];
      const ParameterTexts& newTexts = after.texts->parameters[i];
      const std::string target = renderAssignmentTarget(program, *after.texts, i);
      if (oldTexts.value != newTexts.value) {
        std::string movedWith;
        // A value that changed without being assigned moved with the value it is tied to. That
        // tying value is searched in the same module, and is called "another value" when not
        // found.
        if (!editor.isAssigned(i)) {
          // A tied value: its tying value lies tieOffsetWords words on.
          const long tieAt = p.valueAt + kMidiWordBytes * p.definition->tieOffsetWords;
          movedWith = "another value";
          for (size_t k = m.firstParameter; k < m.firstParameter + m.parameterCount; ++k)
            if (k != i && program.parameters[k].valueAt == tieAt)
              movedWith = renderAssignmentTarget(program, *after.texts, k);
        }
        add(target, oldTexts.value, newTexts.value, std::move(movedWith));
      } else if (editor.carriedMasterVolume() == i) {
        add(target, oldTexts.value, newTexts.value, "");
        changes.back().isCarried = true;
      }
      const std::string oldController = renderControllerText(oldTexts);
      const std::string newController = renderControllerText(newTexts);
      if (oldController != newController) add(target + " cc", oldController, newController, "");
    }
  }
  // Each slot whose number changed is reported with the targets its old and new numbers name.
  for (int key = 1; key <= kSlotCount; ++key) {
    const int oldNumber = before.program.slots[static_cast<size_t>(key - 1)];
    const int newNumber = program.slots[static_cast<size_t>(key - 1)];
    if (oldNumber != newNumber)
      add("fk" + std::to_string(key), slotTextOf(before, oldNumber), slotTextOf(after, newNumber), "");
  }
  return changes;
}

}  // namespace

std::string refuseNameField(std::string_view text, std::string_view what) {
  // kMostNameCharacters bounds the length; the message gives it as 20.
  if (text.size() > kMostNameCharacters)
    return std::string(what) + " has at most 20 characters; this one has " + std::to_string(text.size());
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return std::string(what) + " holds printable ASCII characters only";
  return std::string();
}

// A program can be edited only when it decoded and loading found no problems.
bool isEditable(const LoadedProgram& loaded) { return loaded.isDecoded() && loaded.problems.empty(); }

std::vector<Assignment> readAssignments(std::string_view text, const std::string& fileName) {
  std::vector<Assignment> assignments;
  size_t lineNumber = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    // A CRLF line ending loses its '\r'.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = trimmed(line);
    // Blank lines and lines starting with '#' are skipped but still counted, so an origin such as
    // "edits.txt:3" names the file's own line.
    if (content.empty() || content[0] == '#') continue;
    assignments.push_back({std::string(line), fileName + ":" + std::to_string(lineNumber)});
  }
  return assignments;
}

EditOutcome editProgram(const Bytes& input, const LoadedProgram& loaded,
                        const std::vector<Assignment>& assignments, RunLinkTable& linkTable) {
  EditOutcome outcome;
  Editor editor(loaded);
  // The first refused assignment stops the edit: the refusal names its origin and text, and no
  // bytes are returned.
  for (const Assignment& a : assignments) {
    const std::string reason = editor.apply(a.text);
    if (!reason.empty()) {
      outcome.refusal.emplace(ProblemKind::kAssignmentRefused, a.origin);
      outcome.refusal->text = a.text;
      outcome.refusal->secondText = reason;
      return outcome;
    }
  }

  // The input around the dump stays as it was: a leading message before
  // it, other messages after it.
  const size_t dumpAt = loaded.dumpAt.value_or(0);
  const size_t dumpEnd = loaded.dumpAt ? dumpAt + loaded.program.bytes.size() : 0;
  std::vector<uint8_t>& bytes = outcome.bytes;
  if (loaded.dumpAt) bytes.assign(input.data(), input.data() + dumpAt);
  bytes.insert(bytes.end(), editor.dump().begin(), editor.dump().end());
  if (loaded.dumpAt && dumpEnd < input.size())
    bytes.insert(bytes.end(), input.data() + dumpEnd, input.data() + input.size());

  // TEV reads no larger file, so it would be one it could not edit again.
  if (bytes.size() > kMaxFileBytes) {
    outcome.refusal.emplace(ProblemKind::kEditedDumpTooLarge, std::string(),
                            static_cast<long>(bytes.size()));
    outcome.bytes.clear();
    return outcome;
  }

  // The edited bytes are loaded again, so what is returned is what a later run would read; a load
  // with problems is refused with those problems.
  outcome.program = loadProgram(Bytes(bytes.data(), bytes.size()), linkTable);
  const LoadedProgram& again = outcome.program;
  if (!isEditable(again)) {
    outcome.bytes.clear();
    outcome.refusal.emplace(ProblemKind::kEditedProgramDoesNotLoad);
    outcome.refusal->causes = again.problems;
    return outcome;
  }
  outcome.changes = compareEdited(loaded, again, editor);
  return outcome;
}

bool hasAssignmentTarget(const LoadedProgram& loaded, const Assignment& assignment,
                         std::string& named) {
  // A fresh editor applies nothing; it only looks the target up in the loaded program.
  return Editor(loaded).hasTarget(assignment.text, named);
}

}  // namespace tev
