#include "display_texts.h"

#include <cstdio>
#include <cstring>

#include "value_text.h"

namespace tev {

namespace {

// Short names point into the catalog, so one row's name is one pointer; two
// rows may still share a name.  Most different names differ in their first
// letter already.
bool sameName(const char* a, const char* b) {
  return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0);
}

// The chip markers of a two-chip program's module names, all of one size.
constexpr std::string_view kFirstModuleMarker = " i";
constexpr std::string_view kSecondChipMarker = "ii";
constexpr std::string_view kNoChipMarker = "  ";
static_assert(kFirstModuleMarker.size() == kNoChipMarker.size() &&
              kSecondChipMarker.size() == kNoChipMarker.size());

void renderModuleNames(const Program& program, std::vector<std::string>& names) {
  const std::vector<Module>& modules = program.modules;
  names.resize(modules.size());
  bool secondChipMarked = false;
  // Modules before each one with its name, counted as each pair is met once.
  std::vector<int> earlierSameName(modules.size(), 0);
  for (size_t idx = 0; idx < modules.size(); ++idx) {
    const Module& m = modules[idx];
    std::string_view chip = "";
    if (program.usesSecondChip) {
      if (m.onSecondChip && !secondChipMarked) {
        chip = kSecondChipMarker;
        secondChipMarked = true;
      } else if (idx == 0) {
        chip = kFirstModuleMarker;
      } else {
        chip = kNoChipMarker;
      }
    }
    const int earlier = earlierSameName[idx];
    bool later = false;
    for (size_t j = idx + 1; j < modules.size(); ++j) {
      if (sameName(modules[j].type->shortName, m.type->shortName)) {
        later = true;
        ++earlierSameName[j];
      }
    }
    const char letter = earlier > 0 ? static_cast<char>('A' + earlier) : later ? 'A' : '\0';

    // Chip marker, short name and letter, written in place.
    const std::string_view shortName(m.type->shortName);
    std::string& name = names[idx];
    name.resize(chip.size() + shortName.size() + (letter ? 1 : 0));
    char* w = name.data();
    std::memcpy(w, chip.data(), chip.size());
    std::memcpy(w + chip.size(), shortName.data(), shortName.size());
    if (letter) name.back() = letter;
  }
}

}  // namespace

ProgramTexts renderProgramTexts(const Program& program) {
  ProgramTexts texts;
  renderModuleNames(program, texts.moduleNames);
  texts.chipMarkerSize = program.usesSecondChip ? kNoChipMarker.size() : 0;
  const Bytes dump = program.dump();
  TextStore& store = texts.store;
  texts.parameters.resize(program.parameters.size());
  for (size_t i = 0; i < program.parameters.size(); ++i) {
    const Parameter& p = program.parameters[i];
    ParameterTexts& t = texts.parameters[i];
    const ControllerAssignment* c = program.controllerOf(p);
    if (c) {
      appendValueText(store, dump, p, c->upperBoundAt, ValueRole::kControllerBound);
      t.upperBound = store.finish();
      appendValueText(store, dump, p, c->lowerBoundAt, ValueRole::kControllerBound);
      t.lowerBound = store.finish();
    }
    // The value, then the controller text and the slot markers, as one text
    // whose start is the value alone.
    if (!p.isPlaceholder()) appendValueText(store, dump, p, p.valueAt, ValueRole::kOwnValue);
    const size_t valueSize = store.pendingSize();
    if (c) {
      store += ' ';
      appendControllerText(store, c->source, t.lowerBound, t.upperBound);
    }
    for (int k = 1; k <= kSlotCount; ++k) {
      if (program.isOnSlot(p, k)) {
        const char marker[] = {' ', 'f', 'k', '[', static_cast<char>('0' + k), ']'};
        store.append(marker, sizeof marker);
      }
    }
    t.listed = store.finish();
    t.value = t.listed.substr(0, valueSize);
  }
  return texts;
}

std::string renderAlgorithmName(const Program& program) {
  std::string name = (program.layout.isUser ? "U" : "F") + std::to_string(program.layout.number);
  if (program.layout.isUser) name += " (" + program.names.algorithmName + ")";
  return name;
}

std::string renderSoftwareVersion(const Program& program) {
  return program.zarnelEditionNeeded ? "3.00.00" : "2.00.00";
}

bool switchesModuleOff(const Parameter& p, size_t i) {
  return i == 0 && !p.isPlaceholder() && p.definition->valueType &&
         isOffValue(*p.definition->valueType, p.words[0]);
}

bool isParameterListed(const Program& program, const ProgramTexts& texts, const Module& m,
                       size_t i) {
  const ParameterSpan params = program.parametersOf(m);
  const ParameterTexts* text = &texts.parameters[m.firstParameter];
  if (i >= params.size() || params[i].isPlaceholder()) return false;
  if (i > 0 && switchesModuleOff(params[0], 0)) return false;
  if (!text[i].listed.empty()) return true;
  for (size_t k = 0; k < params.size(); ++k)
    if (k != i && !params[k].isPlaceholder()) return false;
  return true;
}

}  // namespace tev
