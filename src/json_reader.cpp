// --from-json: a tev-program/1 document (from --json, possibly edited by a
// script) made into its dump.  The document's raw words are the dump's; a
// parameter whose "words" are null or missing takes its "valueText" as
// --set takes a text.  Where both are given and the words show another
// text, the run refuses and names the parameter (the schema says so).
#include <nlohmann/json.hpp>

#include "bank_reader.h"
#include "catalog.h"
#include "dump_writer.h"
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
      for (size_t k = 0; k < w.size(); ++k) {
        const size_t offset = blocksAt + 2 * static_cast<size_t>(first + static_cast<long>(k));
        if (first < 0 || offset + 2 > dump.size() - 1) throw std::runtime_error(at + ": no such parameter number");
        putWord(dump, offset, wordOf(w[k], at));
      }
      if (hasText) checked.push_back({first, p["valueText"].get<std::string>(), at});
    }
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
  if (base) {
    outcome.problems.emplace_back(ProblemKind::kJsonDocumentRefused, document.name);
    outcome.problems.back().text = "a document gives every byte of its dump: --base adds nothing";
    return outcome;
  }
  try {
    const json doc = json::parse(document.bytes.begin(), document.bytes.end());
    if (doc.at("schema").get<std::string>() != "tev-program/1")
      throw std::runtime_error("schema: not a tev-program/1 document");
    const json& programs = doc.at("programs");
    for (size_t i = 0; i < programs.size(); ++i) {
      const std::vector<uint8_t> dump =
          rebuildProgram(programs[i], linkTable, "programs[" + std::to_string(i) + "]");
      outcome.bytes.insert(outcome.bytes.end(), dump.begin(), dump.end());
    }
  } catch (const std::exception& e) {
    outcome.bytes.clear();
    outcome.problems.emplace_back(ProblemKind::kJsonDocumentRefused, document.name);
    outcome.problems.back().text = e.what();
  }
  return outcome;
}

}  // namespace tev
