// The factory algorithms F1 to F36: their modules, built into the device.
#pragma once

#include <optional>

#include "algorithm_layout.h"

namespace tev {

// The layout of factory algorithm F<number>, or nothing outside 1..36.
std::optional<AlgorithmLayout> factoryAlgorithmLayout(int number);

}  // namespace tev
