// Run options, the run context and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sink.h"

namespace tev {

// The separator line: "#" and 60 "=".
inline constexpr const char* hSep = "#============================================================";
inline constexpr float progVersion = 1.01f;

// Option flags, set once from "tev.dat" and the command line.  Letters only
// ever set them, so an option from the defaults file cannot be undone.
struct RunOptions {
  int outputType = 0;             // v: 1 selects the verbose listing layout
  int doScreenDump = 1;           // p: 0 prints the "Program:" line instead of the box
  int doExternalHeaderFiles = 1;  // n: 0 drops the header and footer blocks
  int doCGIoutput = 0;            // c: 1 wraps the listing as a CGI page
  int doAlgorithmDump = 0;        // a: 1 writes the algorithm text file
};

// Everything one run owns.  A new Run starts from scratch, so two runs in
// one process never see each other's state.
struct Run {
  Run(Sink& o, Sink& e) : out(o), err(e) {}
  RunOptions opt;
  int ZarnelOnly = 0;       // the program needs the device's Zarnel edition
  std::string programName;  // argv[0], for the usage text
  Sink& out;                // standard output: the listing
  Sink& err;                // standard error: the two command-line errors
};

// Ends the run with an exit status; thrown by any step, caught by run().
struct FatalError {
  int status;
};

// The tool's long options.  They are recognised before the option-letter
// groups; any other argument that starts with "--" (before a "--") is refused.
enum class LongOption { kHelp, kVersion };

struct LongOptionName {
  std::string_view name;
  LongOption option;
};

inline constexpr LongOptionName kLongOptions[] = {
    {"--help", LongOption::kHelp},
    {"--version", LongOption::kVersion},
};

// The long option spelled exactly `arg`, if any.
std::optional<LongOption> findLongOption(std::string_view arg);

// "--" ends the options: every argument after it is a file name.  Returns the
// index of the first "--" in argv, or argc when there is none.
int findEndOfOptions(int argc, const char* const* argv);

// Sets the run option of one option letter, in either case; any other
// character is ignored.
void setOptionByChar(RunOptions& opt, char flag_char);

// Prints the usage text on the run's standard output and ends the run with
// status 1.
[[noreturn]] void errorOutWithUsage(Run& run);

// The usage text itself (its two "%s" already filled with the program name).
std::string usageText(const std::string& programName);

// Refuses an unknown long option, then applies "tev.dat" and the options,
// records argv[0], and returns the first two file names; an absent link file
// name is empty (an empty name and no name mean the same everywhere).  Ends
// the run when an option is unknown or no dump file is named.
void getCmdLineArgs(Run& run, int argc, const char* const* argv, std::string& fileName,
                    std::string& algFileName);

}  // namespace tev
