// Placeholder until the algorithm structure lands.
#include "algorithms.h"

namespace tev {

int getModuleArray(Sink&, int, ModuleArray&, const std::string&, int*) { return -1; }
int getFactoryModuleArray(int, ModuleArray&, int*) { return -1; }
int getUserAlgorithmModuleArray(Sink&, const std::string&, ModuleArray&, int*) { return -1; }
int readAlgorithmLinkTable(Sink&, const std::string&, std::vector<uint8_t>&, int*) { return -1; }

}  // namespace tev
