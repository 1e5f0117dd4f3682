// Controller assignments: the table in front of the module data that lets
// MIDI controllers and the device's own sources move parameters between two
// bounds, and their short text such as "cc:EXP[-16dB,+15dB]".
//
// Entry layout, 12 bytes: cc_link (word), parameter number (word), upper
// bound (4 bytes), lower bound (4 bytes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chain.h"
#include "midi.h"

namespace tev {

// Reads `numccs` entries from `startpos` into `ccsave` (dump order) and
// returns the position after them.
long CC_handler(const Bytes& buff, std::vector<CC>& ccsave, int numccs, long startpos);

// The first assignment in list order for parameter `number`, or null.
CC* findCC(int number, std::vector<CC>& cc);

// "cc:<source>[min,max]", or "cc[min,max]" for a source without a name.
std::string CCstring(int CCparam, std::string_view CCmin, std::string_view CCmax);
// The same text appended to `to`.
void appendCCstring(TextStore& to, int CCparam, std::string_view CCmin, std::string_view CCmax);

}  // namespace tev
