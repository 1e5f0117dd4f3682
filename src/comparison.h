// "--diff": two program dump files compared, each loaded as its listing
// would be, and their difference written as text or JSON.
#pragma once

#include "input_files.h"
#include "options.h"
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
// reported on `err` and makes the status kComparisonTrouble.  A dump cut
// short is compared (its missing values read as 0) and reported on `err`
// with kComparisonTrouble, since a difference there may be no difference.
// `inputs` holds the files as read (two dumps, up to two link tables).
int runComparison(const CommandLine& line, const RunInputs& inputs, Sink& out, Sink& err);

}  // namespace tev
