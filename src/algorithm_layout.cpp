#include "algorithm_layout.h"

namespace tev {

namespace {

// Every program starts with the analog section, in this order: Comp, Dist,
// EQ, MVol, FxL, NGt, MMix.
constexpr int kAnalogSection[] = {-1, -2, -3, -4, -5, -6, -7};
constexpr size_t kAnalogModules = sizeof kAnalogSection / sizeof kAnalogSection[0];

}  // namespace

AlgorithmLayout startAlgorithmLayout(bool isUser, int number) {
  AlgorithmLayout layout;
  layout.isUser = isUser;
  layout.number = number;
  layout.moduleNumbers.reserve(kMostModules);
  layout.moduleNumbers.assign(kAnalogSection, kAnalogSection + kAnalogModules);
  return layout;
}

}  // namespace tev
