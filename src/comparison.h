// "--diff": two program dump files compared, each read and decoded as its
// listing would be, and their difference written as text or JSON.
#pragma once

#include <cstdio>

#include "sink.h"

namespace tev {

// Exit statuses of a comparison, as diff has them.
constexpr int kProgramsSame = 0;
constexpr int kProgramsDiffer = 1;
constexpr int kComparisonTrouble = 2;

// Runs "tev --diff A.syx B.syx [LINK [LINK_B]]" (with "--json" for the JSON
// document): a link table given third applies to either program on a user
// algorithm, unless a fourth is given for B.  A file that cannot be read, is
// not a program dump, or whose algorithm structure cannot be determined is
// reported on `err` and makes the status kComparisonTrouble.
// The name "-" reads `in` (standard input), once for every file it names.
int runComparison(int argc, const char* const* argv, std::FILE* in, Sink& out, Sink& err);

}  // namespace tev
