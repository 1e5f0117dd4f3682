#include "decode.h"

#include <algorithm>
#include <array>

#include "catalog.h"
#include "dump_layout.h"
#include "linkage.h"
#include "name_fields.h"
#include "value_text.h"
#include "value_types.h"

namespace tev {

namespace {

// The word at `field` of an entry's bytes.
unsigned entryWord(const uint8_t* entry, long field) {
  return midiWordValue(entry[field], entry[field + 1]);
}

ControllerAssignment decodeController(const uint8_t* entry, long at) {
  ControllerAssignment c;
  c.source = static_cast<int>(entryWord(entry, kControllerSourceAt));
  c.parameterNumber = static_cast<int>(entryWord(entry, kControllerParameterAt));
  c.upperBoundAt = at + kControllerUpperBoundAt;
  c.lowerBoundAt = at + kControllerLowerBoundAt;
  c.upperBoundWords = {entryWord(entry, kControllerUpperBoundAt),
                       entryWord(entry, kControllerUpperBoundAt + kMidiWordBytes)};
  c.lowerBoundWords = {entryWord(entry, kControllerLowerBoundAt),
                       entryWord(entry, kControllerLowerBoundAt + kMidiWordBytes)};
  return c;
}

// Decodes the table at `tableAt`; returns where it ends.
long decodeControllers(const Bytes& dump, long tableAt,
                       std::vector<ControllerAssignment>& controllers) {
  const int count = static_cast<int>(readMidiWord(dump, tableAt + kControllerCountAt));
  controllers.reserve(static_cast<size_t>(count));
  long at = controllerEntryAt(tableAt, 0);
  for (int i = 0; i < count; ++i, at += kControllerEntryBytes) {
    // An entry inside the data, as every entry of an intact table is, is
    // read in place; one reaching past the end through the bounded view.
    if (at >= 0 && static_cast<size_t>(at) + kControllerEntryBytes <= dump.size()) {
      controllers.push_back(decodeController(dump.data() + at, at));
    } else {
      uint8_t entry[kControllerEntryBytes];
      for (long k = 0; k < kControllerEntryBytes; ++k) entry[k] = dump.at(at + k);
      controllers.push_back(decodeController(entry, at));
    }
  }
  return at;
}

// Only a tied value can be clamped, and only a type the catalog could not
// resolve can be unknown: every other value renders without a finding.
bool mayHaveFinding(const ParameterDefinition& def) {
  return def.valueType == nullptr || def.valueType->rule == Rule::Tied;
}

void addIfFound(std::vector<Diagnostic>& diagnostics, std::optional<Diagnostic> found) {
  if (found) diagnostics.push_back(*found);
}

}  // namespace

bool isProgramDump(const Bytes& message) {
  return message.at(kIdentityAt) == kProgramDumpIdentity[0] &&
         message.at(kIdentityAt + 1) == kProgramDumpIdentity[1];
}

int decodeAlgorithmNumber(const Bytes& dump) {
  return static_cast<int>(readMidiWord(dump, kAlgorithmNumberAt));
}

long findDeclaredDumpEnd(const Bytes& dump) {
  NameFields names;
  long at = decodeNameFields(dump, names);
  at += 2 + kControllerEntryBytes * static_cast<long>(readMidiWord(dump, at));
  return at + 10 + 2 * static_cast<long>(readMidiWord(dump, at + 8));
}

Program decodeProgram(const Bytes& dump, AlgorithmLayout layout) {
  Program prog;
  prog.bytes.assign(dump.data(), dump.data() + dump.size());
  const Bytes d = prog.dump();
  prog.layout = std::move(layout);
  prog.zarnelEditionNeeded = prog.layout.zarnelEditionOnly;
  prog.usesSecondChip = prog.layout.secondChipStart > 0;

  const long tableEnd = decodeControllers(d, decodeNameFields(d, prog.names), prog.controllers);
  for (int key = 1; key <= kSlotCount; ++key) {
    const unsigned number = readMidiWord(d, slotAt(tableEnd, key));
    prog.slots[static_cast<size_t>(key - 1)] = static_cast<int>(number);
  }
  prog.parameterWordCount = static_cast<int>(readMidiWord(d, tableEnd + kParameterWordCountAt));

  // The first entry of each parameter number, filled from the back so that
  // the first one in dump order wins.
  std::array<int, kMidiWordValues> firstController;
  firstController.fill(kNoController);
  for (size_t i = prog.controllers.size(); i-- > 0;)
    firstController[static_cast<size_t>(prog.controllers[i].parameterNumber)] = static_cast<int>(i);

  const std::vector<int>& numbers = prog.layout.moduleNumbers;
  size_t parameterCount = 0;
  for (int n : numbers)
    if (const ModuleType* t = findModuleType(n)) parameterCount += static_cast<size_t>(parameterDefinitionsOf(*t).count);
  prog.parameters.reserve(parameterCount);
  prog.modules.reserve(numbers.size());

  long moduleAt = tableEnd + kModuleBlocksAt;  // where the next block starts, by the blocks' sizes
  long parameterAt = moduleAt;  // where it starts, by the items read
  int number = 0;
  const int secondChipStart = prog.layout.secondChipStart;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (number > prog.parameterWordCount) {
      Diagnostic fatal;
      fatal.kind = DiagnosticKind::kProgramDoesNotMatchAlgorithm;
      fatal.at = moduleAt;
      prog.diagnostics.push_back(fatal);
      prog.doesNotMatchAlgorithm = true;
      return prog;
    }
    // A number missing from the catalog gets no module and takes no bytes.
    if (const ModuleType* type = findModuleType(numbers[i])) {
      if (type->zarnelEditionOnly) prog.zarnelEditionNeeded = true;
      parameterAt = moduleAt;
      Module& m = prog.modules.emplace_back();
      m.type = type;
      m.blockAt = moduleAt;
      m.onSecondChip = secondChipStart > 0 && static_cast<int>(i) >= secondChipStart;
      m.firstParameter = prog.parameters.size();
      moduleAt += kMidiWordBytes * type->wordCount;

      for (const ParameterDefinition& def : parameterDefinitionsOf(*type)) {
        Parameter& p = prog.parameters.emplace_back();
        p.definition = &def;
        p.valueAt = parameterAt;
        if (def.typeName == kMasterVolumeValueType) p.valueAt = masterVolumeValueAt(d, p.valueAt);
        p.number = number;
        number += def.wordCount;
        p.words[0] = readMidiWord(d, p.valueAt);
        if (def.wordCount > 1) p.words[1] = readMidiWord(d, p.valueAt + kMidiWordBytes);
        if (p.number >= 0 && p.number < kMidiWordValues)
          p.controller = firstController[static_cast<size_t>(p.number)];

        // In the order the listing renders them: the bounds, then the value.
        const size_t index = prog.parameters.size() - 1;
        if (mayHaveFinding(def)) {
          if (p.controller != kNoController) {
            const ControllerAssignment& c = prog.controllers[static_cast<size_t>(p.controller)];
            addIfFound(prog.diagnostics, checkValue(d, p, c.upperBoundAt, index));
            addIfFound(prog.diagnostics, checkValue(d, p, c.lowerBoundAt, index));
          }
          if (!p.isPlaceholder()) addIfFound(prog.diagnostics, checkValue(d, p, p.valueAt, index));
        }
        parameterAt += kMidiWordBytes * def.wordCount;
      }
      m.parameterCount = prog.parameters.size() - m.firstParameter;
    }

    if (moduleAt != parameterAt) {
      Diagnostic mismatch;
      mismatch.kind = DiagnosticKind::kBlockSizeMismatch;
      mismatch.at = moduleAt;
      mismatch.values[0] = parameterAt;
      prog.diagnostics.push_back(mismatch);
    }
  }

  if (moduleAt > static_cast<long>(d.size())) {
    prog.isCutShort = true;
    Diagnostic cut;
    cut.kind = DiagnosticKind::kDumpCutShort;
    cut.at = static_cast<long>(d.size());
    prog.diagnostics.push_back(cut);
  }

  // The master mix is listed last, whatever its place in the dump.
  auto mix = std::find_if(prog.modules.begin(), prog.modules.end(),
                          [](const Module& m) { return m.type->number == kMasterMixNumber; });
  if (mix != prog.modules.end()) std::rotate(mix, mix + 1, prog.modules.end());
  if (prog.layout.isUser) prog.linkage = decodeLinkage(prog);
  return prog;
}

bool isDistortionSwitch(const Program& program, size_t index) {
  return std::any_of(program.modules.begin(), program.modules.end(), [index](const Module& m) {
    return m.type->number == kDistortionModuleNumber &&
           kDistortionSwitchParameter < m.parameterCount &&
           index == m.firstParameter + kDistortionSwitchParameter;
  });
}

}  // namespace tev
