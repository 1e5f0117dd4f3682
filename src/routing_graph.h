// The routing of a program's user algorithm as a Graphviz DOT graph: the
// device's left and right inputs, every module the linkage section lists,
// the master mix, and one edge per module input from the output that feeds
// it.  Drawn from the decoded linkage (linkage.h), so the picture and the
// linkage section always say the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "program_loader.h"
#include "sink.h"

namespace tev {

// Writes the graph of a program dump file's bytes to `out`, and nothing
// else there: laid out left to right, with the nodes "left_input",
// "right_input" and "m<k>" for Program::modules[k], labelled with the
// module's display name (without the listing's chip marker); the modules on
// the second chip sit in the cluster "cluster_second_chip".  Edges come in
// the linkage section's order, each labelled "Out n" where the source has
// more than one output (or names another than its first) and "In k" where
// the target has more than one input.
// Whatever keeps it from being drawn (not a program dump, a factory
// algorithm, a link table missing, unreadable or cut short, a dump with
// fewer words than its modules need) goes to `err` as the listing's usual
// lines, with status 1; a dump cut short is drawn in full, with its line on
// `err` and status 1.  `toolName` (argv[0]) and `dumpFileName` name the
// file in a message.  Returns the exit status.
int writeRoutingGraph(Sink& out, Sink& err, const LoadedProgram& loaded, const std::string& toolName,
                      const std::string& dumpFileName);

// `text` as a quoted DOT string for a label: quotes and backslashes
// escaped, "&" as an entity (Graphviz reads entities in labels), a newline as
// a line break, other control characters as "`", well-formed UTF-8 as it is
// and any other byte from 0x80 as the Latin-1 character of its value.
std::string renderDotString(std::string_view text);

}  // namespace tev
