/*
 * Compares two decoded programs into a ProgramDiff: names first, then modules, then the input
 * routing when both are on user algorithms. Each module gets a MatchKey made of its position in
 * the algorithm (from findAlgorithmPositions) and its catalog number. alignByKey walks the two key
 * sequences in step and pairs equal keys, keeping unpaired entries as removed or added. Paired
 * modules compare their parameters index by index, using both programs' raw words and rendered
 * texts, and a pair with no differing parameter is dropped. Routing rows are aligned by the same
 * keys, so inputs that name module outputs are compared through their source module's key rather
 * than its index.
 */
#include "program_diff.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

#include "catalog.h"

namespace tev {

namespace {

// Sorts the master mix, which the listing shows last, after every module.
constexpr size_t kListedLast = kAbsent - 1;

// Where a module stands for matching: its place in the listing order, given
// by its position in the algorithm, and its catalog number.
struct MatchKey {
  size_t key = 0;
  int number = 0;
};

// The result is parallel to p.modules. The master mix gets kListedLast instead of its position, so
// that it sorts after the modules and pairs only with the other program's master mix.
std::vector<MatchKey> matchKeysOf(const Program& p, const std::vector<size_t>& positions) {
  std::vector<MatchKey> keys(p.modules.size());
  for (size_t i = 0; i < p.modules.size(); ++i) {
    const int number = p.modules[i].type->number;
    keys[i] = {number == kMasterMixNumber ? kListedLast : positions[i], number};
  }
  return keys;
}

// Pairs the entries of two sequences sorted by key: the same key and number
// pair up; between two pairs, A's unpaired entries come first, then B's.
std::vector<std::pair<size_t, size_t>> alignByKey(const std::vector<MatchKey>& a,
                                                  const std::vector<MatchKey>& b) {
  std::vector<std::pair<size_t, size_t>> aligned;
  std::vector<size_t> onlyA, onlyB;
  auto flush = [&] {
    for (size_t i : onlyA) aligned.emplace_back(i, kAbsent);
    for (size_t j : onlyB) aligned.emplace_back(kAbsent, j);
    onlyA.clear();
    onlyB.clear();
  };
  // Unpaired entries wait in onlyA and onlyB until the next pair or the end. Then all of A's go
  // first, so a removed module is listed before the module added in its place.
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    const bool haveA = i < a.size(), haveB = j < b.size();
    if (haveA && haveB && a[i].key == b[j].key && a[i].number == b[j].number) {
      flush();
      aligned.emplace_back(i++, j++);
    } else if (haveA && (!haveB || a[i].key <= b[j].key)) {
      // The keys are equal but the numbers differ, so neither entry pairs. Example: A (0,5),(1,7)
      // and B (0,5),(1,9) give (0,0), then (1,absent), (absent,1).
      if (haveB && a[i].key == b[j].key) onlyB.push_back(j++);
      onlyA.push_back(i++);
    } else {
      onlyB.push_back(j++);
    }
  }
  flush();
  return aligned;
}

// Parameters are matched by their index within the module, up to the shorter module's count. Only
// differing parameters are appended, each with its index in both programs.
void diffParameters(const ProgramDiff& diff, const Module& ma, const Module& mb,
                    std::vector<ParameterDifference>& differences) {
  const Program& a = *diff.programA;
  const Program& b = *diff.programB;
  const size_t count = std::min(ma.parameterCount, mb.parameterCount);
  for (size_t k = 0; k < count; ++k) {
    const size_t ia = ma.firstParameter + k, ib = mb.firstParameter + k;
    const Parameter& pa = a.parameters[ia];
    const Parameter& pb = b.parameters[ib];
    // Only A's parameter decides whether it is a placeholder to skip.
    if (pa.isPlaceholder()) continue;
    const ParameterTexts& ta = diff.textsA->parameters[ia];
    const ParameterTexts& tb = diff.textsB->parameters[ib];

    ParameterDifference d;
    d.a = ia;
    d.b = ib;
    // The texts are compared as well as the words, so a tied value whose row moved shows even when
    // its own words did not change.
    d.valueDiffers = pa.words != pb.words || ta.value != tb.value;
    const ControllerAssignment* ca = a.controllerOf(pa);
    const ControllerAssignment* cb = b.controllerOf(pb);
    // !ca != !cb is true when only one side has a controller. The bound texts are compared in
    // every case, including when neither side has a controller.
    d.controllerDiffers = !ca != !cb ||
                          (ca && (ca->source != cb->source || ca->lowerBoundWords != cb->lowerBoundWords ||
                                  ca->upperBoundWords != cb->upperBoundWords)) ||
                          ta.lowerBound != tb.lowerBound || ta.upperBound != tb.upperBound;
    for (int key = 1; key <= kSlotCount; ++key)
      if (a.isOnSlot(pa, key) != b.isOnSlot(pb, key)) d.slotsDiffer = true;
    if (d.valueDiffers || d.controllerDiffers || d.slotsDiffer) differences.push_back(d);
  }
}

// A module output is compared through the matched keys of the source modules, since the same
// module can have different indices in A and B.
bool sameInput(const LinkageInput& x, const LinkageInput& y, const std::vector<MatchKey>& keysA,
               const std::vector<MatchKey>& keysB) {
  if (x.source != y.source) return false;
  if (x.source != LinkageInput::Source::kModuleOutput) return true;
  const MatchKey& kx = keysA[x.sourceModule];
  const MatchKey& ky = keysB[y.sourceModule];
  return kx.key == ky.key && kx.number == ky.number && x.sourceOutput == y.sourceOutput;
}

void diffRouting(ProgramDiff& diff, const std::vector<MatchKey>& keysA,
                 const std::vector<MatchKey>& keysB) {
  diff.comparesRouting = true;
  // The diff keeps its own copies, so RoutingDifference row indices stay valid against
  // diff.linkageA and diff.linkageB.
  diff.linkageA = diff.programA->linkage;
  diff.linkageB = diff.programB->linkage;
  const std::vector<LinkageRow>& rowsA = diff.linkageA.rows;
  const std::vector<LinkageRow>& rowsB = diff.linkageB.rows;
  std::vector<MatchKey> rowKeysA, rowKeysB;
  for (const LinkageRow& r : rowsA) rowKeysA.push_back(keysA[r.module]);
  for (const LinkageRow& r : rowsB) rowKeysB.push_back(keysB[r.module]);

  for (auto [ra, rb] : alignByKey(rowKeysA, rowKeysB)) {
    if (ra != kAbsent && rb != kAbsent) {
      const std::vector<LinkageInput>& x = rowsA[ra].inputs;
      const std::vector<LinkageInput>& y = rowsB[rb].inputs;
      bool same = x.size() == y.size();
      for (size_t k = 0; same && k < x.size(); ++k) same = sameInput(x[k], y[k], keysA, keysB);
      // Paired rows with identical inputs are left out. Unpaired rows, and pairs that differ in
      // input count or any input, are recorded.
      if (same) continue;
    }
    diff.routing.push_back({ra, rb});
  }
}

// The algorithm as the listing names it; a factory algorithm with the name
// field too when the two programs' fields differ, as nothing else shows it.
std::string renderAlgorithmOf(const Program& p, bool withNameField) {
  std::string name = renderAlgorithmName(p);
  if (withNameField && !p.layout.isUser) name += " (" + p.names.algorithmName + ")";
  return name;
}

void diffNames(ProgramDiff& diff) {
  const Program& a = *diff.programA;
  const Program& b = *diff.programB;
  if (a.names.programName != b.names.programName)
    diff.names.push_back({NameField::kProgramName, a.names.programName, b.names.programName});
  const bool nameFieldsDiffer = a.names.algorithmName != b.names.algorithmName;
  std::string algorithmA = renderAlgorithmOf(a, nameFieldsDiffer);
  std::string algorithmB = renderAlgorithmOf(b, nameFieldsDiffer);
  // The rendered names are compared, so two equal renderings count as no difference.
  if (algorithmA != algorithmB)
    diff.names.push_back({NameField::kAlgorithm, std::move(algorithmA), std::move(algorithmB)});
  if (a.names.quickKeyNames != b.names.quickKeyNames)
    diff.names.push_back({NameField::kQuickKeyNames, a.names.quickKeyNames, b.names.quickKeyNames});
}

}  // namespace

// The layout's numbers that the catalog lacks gave no module, so the
// modules in dump order take the positions of the numbers the catalog has.
std::vector<size_t> findAlgorithmPositions(const Program& p) {
  // Example: module numbers [12, 99, 40] where the catalog lacks 99, and two modules. The first
  // module by block offset gets 0 and the second gets 2. Modules left after the numbers run out
  // stay kAbsent.
  std::vector<size_t> dumpOrder(p.modules.size());
  std::iota(dumpOrder.begin(), dumpOrder.end(), size_t{0});
  std::stable_sort(dumpOrder.begin(), dumpOrder.end(), [&](size_t x, size_t y) {
    return p.modules[x].blockAt < p.modules[y].blockAt;
  });
  std::vector<size_t> positions(p.modules.size(), kAbsent);
  size_t next = 0;
  const std::vector<int>& numbers = p.layout.moduleNumbers;
  for (size_t i = 0; i < numbers.size() && next < dumpOrder.size(); ++i)
    if (findModuleType(numbers[i])) positions[dumpOrder[next++]] = i;
  return positions;
}

ProgramDiff diffPrograms(const Program& a, const ProgramTexts& textsA, const Program& b,
                         const ProgramTexts& textsB) {
  ProgramDiff diff;
  diff.programA = &a;
  diff.programB = &b;
  diff.textsA = &textsA;
  diff.textsB = &textsB;
  diffNames(diff);

  const std::vector<MatchKey> keysA = matchKeysOf(a, findAlgorithmPositions(a));
  const std::vector<MatchKey> keysB = matchKeysOf(b, findAlgorithmPositions(b));
  for (auto [ia, ib] : alignByKey(keysA, keysB)) {
    ModuleDifference m;
    m.a = ia;
    m.b = ib;
    if (ia != kAbsent && ib != kAbsent) {
      diffParameters(diff, a.modules[ia], b.modules[ib], m.parameters);
      // A matched pair with no differing parameter is dropped. Unpaired modules are always kept.
      if (m.parameters.empty()) continue;
    }
    diff.modules.push_back(std::move(m));
  }

  // Routing is compared only for two user algorithms. Otherwise comparesRouting stays false and
  // routing stays empty.
  if (a.layout.isUser && b.layout.isUser) diffRouting(diff, keysA, keysB);
  return diff;
}

}  // namespace tev
