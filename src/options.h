// Run options and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sink.h"

namespace tev {

// Set once from "tev.dat" and the option letters.  Letters only ever set
// them, so an option from the defaults file cannot be undone.
struct RunOptions {
  bool verbose = false;                // v: a line per parameter with its title
  bool withDisplayBox = true;          // p clears it: a "Program:" line instead
  bool withCommentBlocks = true;       // n clears it: no header or footer block
  bool cgiPage = false;                // c: the listing as a CGI page
  bool saveAlgorithmTextFile = false;  // a: write "U<n>.atx"
  // --dot: the routing graph of the user algorithm in place of the listing;
  // the letters, which shape the listing, then have no effect.
  bool routingGraph = false;
  bool json = false;                   // --json: the JSON document instead of the listing
};

// The modes of a file of many program dumps (a bank); kNone converts the
// file's first program as always.
enum class BankMode { kNone, kAll, kList, kSplit };

struct CommandLine {
  RunOptions options;
  BankMode bankMode = BankMode::kNone;
  std::string splitDirectory;  // --split DIR
  std::string programName;   // argv[0], for the messages and the usage text
  std::string dumpFileName;
  std::string linkFileName;  // empty when none was given
  std::vector<std::string> fileNames;  // every file name, in order
};

// Refuses an unknown long option, then applies "tev.dat" and the options
// and takes the first two file names ("-" is a name: standard input).
// False, after the message and the usage text, when an option is unknown,
// --split has no directory, two bank modes are given or no dump file is
// named.
bool parseCommandLine(int argc, const char* const* argv, Sink& out, Sink& err, CommandLine& line);

// The tool's long options.  They are recognised before the option-letter
// groups; any other argument that starts with "--" (before a "--") is refused.
enum class LongOption { kHelp, kVersion, kDot, kDiff, kJson, kAll, kList, kSplit };

struct LongOptionName {
  std::string_view name;
  LongOption option;
  bool takesValue = false;  // the next argument is its value, whatever it is
};

inline constexpr LongOptionName kLongOptions[] = {
    {"--help", LongOption::kHelp},
    {"--version", LongOption::kVersion},
    {"--dot", LongOption::kDot},
    {"--diff", LongOption::kDiff},
    {"--json", LongOption::kJson},
    {"--all", LongOption::kAll},
    {"--list", LongOption::kList},
    {"--split", LongOption::kSplit, true},
};

// The long option spelled exactly `arg`, if any.
std::optional<LongOption> findLongOption(std::string_view arg);
// Whether the argument is a long option that takes the next one as its value.
bool takesValue(std::string_view arg);

// Whether `option` stands before the first "--" (not as an option's value).
bool hasLongOption(int argc, const char* const* argv, LongOption option);

// "--" ends the options: every argument after it is a file name.  Returns the
// index of the first "--" in argv that is not an option's value, or argc
// when there is none.
int findEndOfOptions(int argc, const char* const* argv);

// Sets the run option of a long option; --help and --version set none,
// --diff chooses another mode before the options are read, and the bank
// modes are read into the command line.
void applyLongOption(RunOptions& options, LongOption option);

// Sets the option of one option letter, in either case; any other
// character is ignored.
void applyOptionLetter(RunOptions& options, char letter);

// The usage text, with the program name filled in.
std::string renderUsage(const std::string& programName);

}  // namespace tev
