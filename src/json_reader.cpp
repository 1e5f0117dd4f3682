// --from-json: a tev-program/1 document (from --json, possibly edited by a
// script) made into its dump.  The document's raw words are the dump's; a
// parameter whose "words" are null or missing takes its "valueText" as
// --set takes a text.  Where both are given and the words show another
// text, the run refuses and names the parameter (the schema says so).
// With --base DUMP the document is laid over that dump: the bytes it does
// not describe (the device's uninterpreted bytes, a message before the dump,
// words no parameter holds) are the base's, so the JSON of a dump on its
// dump gives the dump back byte for byte.
#include <nlohmann/json.hpp>

#include "bank_reader.h"
#include "catalog.h"
#include "dump_layout.h"
#include "display_texts.h"
#include "dump_writer.h"
#include "file_access.h"
#include "program_edit.h"
#include "factory_layouts.h"
#include "link_table.h"
#include "listing_rebuild.h"
#include "name_fields.h"
#include "value_entry.h"
#include "value_text.h"
#include "text_store.h"

namespace tev {

namespace {

using nlohmann::json;

constexpr long kControllerEntryBytes = 12;
constexpr int kFirstFactoryAlgorithm = 64;

void putWord(std::vector<uint8_t>& b, size_t at, unsigned value) {
  b[at] = static_cast<uint8_t>((value >> 7) & 1);
  b[at + 1] = static_cast<uint8_t>(value & 0x7F);
}

unsigned wordOf(const json& value, const std::string& where) {
  if (!value.is_number_unsigned() || value.get<unsigned long>() > 255)
    throw std::runtime_error(where + ": a word is a whole number from 0 to 255");
  return value.get<unsigned>();
}

std::vector<uint8_t> rebuildProgram(const json& program, RunLinkTable& linkTable,
                                    const std::string& where) {
  const json& algorithm = program.at("algorithm");
  const bool isUser = algorithm.at("kind").get<std::string>() == "user";
  const int number = algorithm.at("number").get<int>();
  std::optional<AlgorithmLayout> layout;
  if (!isUser) {
    layout = factoryAlgorithmLayout(number);
  } else {
    ProblemKind kind{};
    if (const LinkTable* table = linkTable.isNamed() ? linkTable.read(kind) : nullptr)
      layout = userAlgorithmLayout(number, *table);
    else
      throw std::runtime_error(where + ": algorithm U" + std::to_string(number) +
                               " needs its link table (the second file named)");
  }
  if (!layout) throw std::runtime_error(where + ".algorithm: no such algorithm");
  long words = 0;
  for (int n : layout->moduleNumbers)
    if (const ModuleType* t = findModuleType(n)) words += t->wordCount;

  NameFields names;
  names.programName = program.at("name").get<std::string>();
  names.algorithmName = algorithm.at("nameField").get<std::string>();
  names.quickKeyNames = program.at("quickKeyNames").get<std::string>();
  std::vector<uint8_t> dump = layOutEmptyDump(
      isUser ? number - 1 : number - 1 + kFirstFactoryAlgorithm, names, words);

  NameFields read;
  const size_t tableAt = static_cast<size_t>(decodeNameFields(Bytes(dump.data(), dump.size()), read));
  const json& controllers = program.at("controllers");
  std::vector<uint8_t> table;
  for (const json& c : controllers) {
    const std::string at = where + ".controllers";
    std::vector<uint8_t> entry(kControllerEntryBytes);
    putWord(entry, 0, wordOf(c.at("source"), at));
    putWord(entry, 2, wordOf(c.at("parameterNumber"), at));
    putWord(entry, 4, wordOf(c.at("upperWords").at(0), at));
    putWord(entry, 6, wordOf(c.at("upperWords").at(1), at));
    putWord(entry, 8, wordOf(c.at("lowerWords").at(0), at));
    putWord(entry, 10, wordOf(c.at("lowerWords").at(1), at));
    table.insert(table.end(), entry.begin(), entry.end());
  }
  putWord(dump, tableAt, static_cast<unsigned>(controllers.size()));
  dump.insert(dump.begin() + static_cast<long>(tableAt + 2), table.begin(), table.end());
  const size_t slotsAt = tableAt + 2 + table.size();
  for (size_t k = 0; k < 3; ++k) putWord(dump, slotsAt + 2 * k, wordOf(program.at("slots").at(k), where + ".slots"));
  const size_t blocksAt = slotsAt + 10;

  // The raw words first, then the texts of the parameters without words, in
  // dump order so that a tied value reads its row from the words before it.
  struct Texted {
    long number;
    std::string text;
    std::string where;
  };
  std::vector<Texted> texted, checked;
  // Words by the place their parameter number gives; the master volume's
  // value moves a word on when the distortion is switched on, so its words
  // go where the program, loaded, reads them (and the words of the
  // parameters they overlap are written again after them).
  struct PlacedWord {
    size_t at;
    unsigned word;
  };
  std::vector<PlacedWord> placed;
  struct MasterVolume {
    long number;
    std::vector<unsigned> words;
  };
  std::vector<MasterVolume> masterVolumes;
  const json& modules = program.at("modules");
  for (size_t i = 0; i < modules.size(); ++i) {
    const json& parameters = modules[i].at("parameters");
    for (size_t j = 0; j < parameters.size(); ++j) {
      const json& p = parameters[j];
      const std::string at = where + ".modules[" + std::to_string(i) + "].parameters[" +
                             std::to_string(j) + "] (" + modules[i].at("displayName").get<std::string>() +
                             " " + p.at("title").get<std::string>() + ")";
      const long first = p.at("number").get<long>();
      const bool hasText = p.contains("valueText") && p["valueText"].is_string();
      if (!p.contains("words") || p["words"].is_null()) {
        if (hasText) texted.push_back({first, p["valueText"].get<std::string>(), at});
        continue;
      }
      const json& w = p["words"];
      const bool isMasterVolume = p.contains("valueType") && p["valueType"].is_string() &&
                                  p["valueType"].get<std::string>() == kMasterVolumeValueType;
      if (isMasterVolume) masterVolumes.push_back({first, {}});
      for (size_t k = 0; k < w.size(); ++k) {
        const size_t offset = blocksAt + 2 * static_cast<size_t>(first + static_cast<long>(k));
        if (first < 0 || offset + 2 > dump.size() - 1) throw std::runtime_error(at + ": no such parameter number");
        if (isMasterVolume)
          masterVolumes.back().words.push_back(wordOf(w[k], at));
        else
          placed.push_back({offset, wordOf(w[k], at)});
      }
      if (hasText) checked.push_back({first, p["valueText"].get<std::string>(), at});
    }
  }
  for (const PlacedWord& w : placed) putWord(dump, w.at, w.word);
  if (!masterVolumes.empty()) {
    const LoadedProgram placing = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
    for (const MasterVolume& v : masterVolumes)
      for (const Parameter& q : placing.program.parameters)
        if (q.number == v.number && q.definition->typeName == kMasterVolumeValueType)
          for (size_t k = 0; k < v.words.size(); ++k)
            if (q.valueAt + 2 * static_cast<long>(k) + 2 <= static_cast<long>(dump.size()) - 1)
              putWord(dump, static_cast<size_t>(q.valueAt) + 2 * k, v.words[k]);
    for (const PlacedWord& w : placed) putWord(dump, w.at, w.word);
  }
  auto findParameter = [](const Program& prog, long number) -> const Parameter* {
    for (const Parameter& q : prog.parameters)
      if (q.number == number && !q.isPlaceholder()) return &q;
    return nullptr;
  };
  for (const Texted& t : texted) {
    const LoadedProgram loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
    const Parameter* p = loaded.isDecoded() ? findParameter(loaded.program, t.number) : nullptr;
    if (!p) throw std::runtime_error(t.where + ": no such parameter");
    const EnteredValue entered =
        parseValueEntry(Bytes(dump.data(), dump.size()), *p, ValueRole::kOwnValue, t.text);
    if (!entered.isAccepted()) throw std::runtime_error(t.where + ": " + entered.refusal);
    writeRawWords(dump, p->valueAt, entered.raw);
  }
  const LoadedProgram loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
  if (!loaded.isDecoded() || !loaded.problems.empty())
    throw std::runtime_error(where + ": the document does not make a program that loads");
  for (const Texted& t : checked) {
    const Parameter* p = findParameter(loaded.program, t.number);
    if (!p) continue;
    const std::string_view shown =
        loaded.texts->parameters[static_cast<size_t>(p - loaded.program.parameters.data())].value;
    if (shown != t.text)
      throw std::runtime_error(t.where + ": its words show \"" + std::string(shown) +
                               "\", not its valueText \"" + t.text +
                               "\"; give only one of them (null words take the valueText)");
  }
  return dump;
}

// Whether the document held every byte of the program it came from, as far
// as it shows: a dump cut short, name bytes that do not print (shown as "`")
// and 0x00 bytes inside a name (left out, but moving every later byte, as
// the parameter offsets tell) are bytes the rebuilt dump cannot have.  A
// message before the dump, words past the modules and a word no parameter
// holds do not show in the document.
bool isHeldWhole(const json& program, const std::vector<uint8_t>& dump, RunLinkTable& linkTable) {
  if (program.value("truncated", false)) return false;
  for (const char* field : {"name", "quickKeyNames"})
    if (program.value(field, std::string()).find('`') != std::string::npos) return false;
  if (program.at("algorithm").value("nameField", std::string()).find('`') != std::string::npos)
    return false;
  const json& modules = program.at("modules");
  if (modules.empty() || modules[0].at("parameters").empty()) return true;
  const json& first = modules[0].at("parameters")[0];
  if (!first.contains("offset") || !first["offset"].is_number_integer()) return true;
  const LoadedProgram loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
  for (const Parameter& p : loaded.program.parameters)
    if (p.number == first.value("number", -1L)) return p.valueAt == first["offset"].get<long>();
  return true;
}

// The controller entries as the document can give them.
bool isSameControllerTable(const Program& a, const Program& b) {
  if (a.controllers.size() != b.controllers.size()) return false;
  for (size_t i = 0; i < a.controllers.size(); ++i) {
    const ControllerAssignment& x = a.controllers[i];
    const ControllerAssignment& y = b.controllers[i];
    if (x.source != y.source || x.parameterNumber != y.parameterNumber ||
        x.upperBoundWords != y.upperBoundWords || x.lowerBoundWords != y.lowerBoundWords)
      return false;
  }
  return true;
}

bool isSameNames(const NameFields& a, const NameFields& b) {
  return a.programName == b.programName && a.algorithmName == b.algorithmName &&
         a.quickKeyNames == b.quickKeyNames;
}

// Where the controller table starts, and where it ends, in a dump.
long controllerTableAt(const Bytes& dump) {
  NameFields names;
  return decodeNameFields(dump, names);
}
long controllerTableEnd(const Bytes& dump, long tableAt) {
  return controllerEntryAt(tableAt, static_cast<long>(readMidiWord(dump, tableAt + kControllerCountAt)));
}

// The dump the document describes (`described`) laid over the base file
// `base`: what the document gives replaces the base's bytes where the two
// differ (the name fields and the controller table whole, slots and
// parameter words one word at a time); every other byte (messages before the
// dump, the bytes the device leaves uninterpreted, words no parameter holds)
// stays the base's.
std::vector<uint8_t> layOverBase(const std::vector<uint8_t>& described, const Bytes& base,
                                 RunLinkTable& linkTable, const std::string& baseName) {
  const LoadedProgram want = loadProgram(Bytes(described.data(), described.size()), linkTable);
  std::vector<uint8_t> out(base.data(), base.data() + base.size());
  auto load = [&]() { return loadProgram(Bytes(out.data(), out.size()), linkTable); };
  LoadedProgram have = load();
  if (!isEditable(have) || !have.dumpAt) {
    Problem p(ProblemKind::kBaseNotUsable, baseName);
    p.causes = have.problems;
    throw p;
  }
  const Program& w = want.program;
  if (have.program.layout.isUser != w.layout.isUser || have.program.layout.number != w.layout.number) {
    Problem p(ProblemKind::kBaseOfAnotherAlgorithm, baseName);
    p.text = renderAlgorithmName(have.program);
    p.secondText = renderAlgorithmName(w);
    p.text = p.text.substr(0, p.text.find(' '));
    p.secondText = p.secondText.substr(0, p.secondText.find(' '));
    throw p;
  }
  const Bytes wantDump = w.dump();
  auto replaceRegion = [&](long from, long to, long wantFrom, long wantTo) {
    const long at = static_cast<long>(*have.dumpAt);
    out.erase(out.begin() + at + from, out.begin() + at + to);
    out.insert(out.begin() + at + from, described.begin() + wantFrom, described.begin() + wantTo);
    have = load();
  };
  if (!isSameNames(have.program.names, w.names)) {
    const long wantTable = controllerTableAt(wantDump);
    replaceRegion(kNameFieldsAt, controllerTableAt(have.program.dump()), kNameFieldsAt, wantTable);
  }
  if (!isSameControllerTable(have.program, w)) {
    const long tableAt = controllerTableAt(have.program.dump());
    const long wantTable = controllerTableAt(wantDump);
    replaceRegion(tableAt, controllerTableEnd(have.program.dump(), tableAt), wantTable,
                  controllerTableEnd(wantDump, wantTable));
  }
  if (!isEditable(have)) throw Problem(ProblemKind::kBaseNotUsable, baseName);
  auto putAt = [&](long dumpOffset, unsigned value) {
    const size_t at = *have.dumpAt + static_cast<size_t>(dumpOffset);
    if (at + 1 < out.size()) putWord(out, at, value);
  };
  const long tableAt = controllerTableAt(have.program.dump());
  const long tableEnd = controllerTableEnd(have.program.dump(), tableAt);
  for (int key = 1; key <= kSlotCount; ++key)
    if (have.program.slots[static_cast<size_t>(key - 1)] != w.slots[static_cast<size_t>(key - 1)])
      putAt(slotAt(tableEnd, key), static_cast<unsigned>(w.slots[static_cast<size_t>(key - 1)]));
  // Twice: a distortion switch written moves the master volume's value.
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<Parameter>& params = have.program.parameters;
    for (size_t i = 0; i < params.size() && i < w.parameters.size(); ++i)
      for (size_t k = 0; k < static_cast<size_t>(params[i].definition->wordCount) && k < 2; ++k)
        if (params[i].words[k] != w.parameters[i].words[k])
          putAt(params[i].valueAt + 2 * static_cast<long>(k), w.parameters[i].words[k]);
    have = load();
  }
  bool isSame = isEditable(have) && isSameNames(have.program.names, w.names) &&
                isSameControllerTable(have.program, w) && have.program.slots == w.slots &&
                have.program.parameters.size() == w.parameters.size();
  for (size_t i = 0; isSame && i < w.parameters.size(); ++i)
    isSame = have.program.parameters[i].words == w.parameters[i].words;
  if (!isSame) throw std::runtime_error("the base dump " + baseName + " cannot take the document's values");
  return out;
}

// The program's file as "rawBytes" gives it: its runs laid over the dump
// the document's other keys describe (layOutDescribedDump of `described`,
// loaded), then those keys laid over the result as over a base dump, so
// that a script's edit of words, texts, names, controllers or slots wins
// over the raw bytes.
std::vector<uint8_t> layOverRawBytes(const std::vector<uint8_t>& described, const json& raw,
                                     RunLinkTable& linkTable, const std::string& where) {
  const json& length = raw.at("length");
  if (!length.is_number_unsigned() || length.get<unsigned long>() > kMaxFileBytes)
    throw std::runtime_error(where + ".length: a whole number of bytes up to " +
                             std::to_string(kMaxFileBytes));
  const LoadedProgram loaded = loadProgram(Bytes(described.data(), described.size()), linkTable);
  std::vector<uint8_t> file = layOutDescribedDump(loaded.program);
  file.resize(length.get<size_t>(), 0);
  for (const json& run : raw.at("runs")) {
    const json& offset = run.at("offset");
    const std::string hex = run.at("hex").get<std::string>();
    auto digit = [&](char c) -> uint8_t {
      if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
      if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
      if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
      throw std::runtime_error(where + ".runs: \"hex\" holds two hex digits a byte");
    };
    if (!offset.is_number_unsigned() || hex.size() % 2 != 0 ||
        offset.get<unsigned long>() + hex.size() / 2 > file.size())
      throw std::runtime_error(where + ".runs: a run of whole bytes inside the length");
    size_t at = offset.get<size_t>();
    for (size_t k = 0; k < hex.size(); k += 2)
      file[at++] = static_cast<uint8_t>(digit(hex[k]) << 4 | digit(hex[k + 1]));
  }
  try {
    return layOverBase(described, Bytes(file.data(), file.size()), linkTable, where);
  } catch (const Problem&) {
    throw std::runtime_error(where + ": the bytes do not make a program dump that takes the document's values");
  }
}

}  // namespace

RebuildOutcome rebuildFromJson(const InputFile& document, RunLinkTable& linkTable,
                               const InputFile* base) {
  RebuildOutcome outcome;
  if (!document.isRead) {
    outcome.problems.push_back(cannotOpenInput(document.name));
    return outcome;
  }
  if (document.bytes.size() > kMaxBankBytes) {
    outcome.problems.emplace_back(ProblemKind::kListingTooLarge, document.name,
                                  static_cast<long>(kMaxBankBytes));
    return outcome;
  }
  if (base && !base->isRead) {
    outcome.problems.push_back(cannotOpenInput(base->name));
    return outcome;
  }
  if (base && base->bytes.size() > kMaxFileBytes) {
    outcome.problems.emplace_back(ProblemKind::kDumpTooLargeToEdit, base->name);
    return outcome;
  }
  try {
    const json doc = json::parse(document.bytes.begin(), document.bytes.end());
    if (doc.at("schema").get<std::string>() != "tev-program/1")
      throw std::runtime_error("schema: not a tev-program/1 document");
    const json& programs = doc.at("programs");
    if (base && programs.size() != 1) {
      outcome.problems.emplace_back(ProblemKind::kBaseTakesOneProgram, document.name,
                                    static_cast<long>(programs.size()));
      return outcome;
    }
    long notHeld = 0;
    for (size_t i = 0; i < programs.size(); ++i) {
      const std::string where = "programs[" + std::to_string(i) + "]";
      std::vector<uint8_t> dump = rebuildProgram(programs[i], linkTable, where);
      if (base)
        dump = layOverBase(dump, Bytes(base->bytes.data(), base->bytes.size()), linkTable, base->name);
      else if (programs[i].contains("rawBytes") && !programs[i]["rawBytes"].is_null())
        dump = layOverRawBytes(dump, programs[i]["rawBytes"], linkTable, where + ".rawBytes");
      else if (!isHeldWhole(programs[i], dump, linkTable))
        ++notHeld;
      outcome.bytes.insert(outcome.bytes.end(), dump.begin(), dump.end());
    }
    if (notHeld > 0) outcome.note.emplace(ProblemKind::kBytesNotInDocument, document.name, notHeld);
  } catch (const Problem& p) {
    outcome.bytes.clear();
    outcome.problems.push_back(p);
  } catch (const std::exception& e) {
    outcome.bytes.clear();
    outcome.problems.emplace_back(ProblemKind::kJsonDocumentRefused, document.name);
    outcome.problems.back().text = e.what();
  }
  return outcome;
}

}  // namespace tev
