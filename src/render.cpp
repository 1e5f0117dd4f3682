// Placeholder until value rendering lands.
#include "render.h"

namespace tev {

std::string getTEVoutput(Sink&, const Bytes&, int, const LLparam&, long) { return "ERROR"; }

}  // namespace tev
