// Placeholder until the controller table lands.
#include "controllers.h"

namespace tev {

long CC_handler(const Bytes&, std::vector<CC>&, int numccs, long startpos) {
  return startpos + 12L * numccs;
}
CC* findCC(int, std::vector<CC>&) { return nullptr; }
std::string CCstring(int, std::string_view, std::string_view) { return "cc[,]"; }

}  // namespace tev
