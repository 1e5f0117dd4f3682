// Placeholder until the linkage listing lands.
#include "linkage.h"

namespace tev {

void doTEValgorithm(Run&, const ModuleChain&, const std::string&, const std::string&, int, int) {}
std::string_view skipWhite(std::string_view s) { return s; }

}  // namespace tev
