// Parameter value rendering: a raw MIDI value to the device's display text,
// by the parameter's value-type name.
#pragma once

#include <string>

#include "chain.h"
#include "midi.h"
#include "sink.h"

namespace tev {

// Renders the value at `sysexData` for parameter `p`.  For its own value pass
// isCC 0 and p.sysexData; for a controller bound pass isCC 1 and the bound's
// position.  Messages (unsupported type, data error) go to `out`.
std::string getTEVoutput(Sink& out, const Bytes& dump, int isCC, const LLparam& p, long sysexData);

}  // namespace tev
