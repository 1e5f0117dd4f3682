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
  // --json: the JSON document in place of the listing (with --all, of every
  // program; with --diff, of the difference).
  bool json = false;
};

// What a run does.  The long options choose it; the letters only shape the
// listing.
enum class Mode {
  kListing,       // the file's first program as a TEV listing (or --json)
  kRoutingGraph,  // --dot: the user algorithm's routing as a Graphviz graph
  kDiff,          // --diff: two programs compared
  kAll,           // --all: every program of a bank file
  kList,          // --list: a bank file's table of contents
  kSplit,         // --split DIR: each program of a bank file to its own file
  kSet,           // --set, --set-file: the dump edited, to standard output
  kPorts,         // --ports: the MIDI inputs and outputs (midi_modes.h)
  kReceive,       // --receive PORT: program dumps from the device
  kSend,          // --send PORT: the file's program dump (or --set's) to the device
};

// The settings of the MIDI modes.
struct MidiRequest {
  std::string port;               // --receive PORT, --send PORT
  bool isWholeBank = false;       // --all: every program, not the first
  double timeoutSeconds = 60;     // --timeout: the silence that ends a receive
  double gapMilliseconds = 100;   // --gap: the pause after each message sent
  std::string api;                // --midi-api: "alsa" or "jack"; empty: the first with ports
};

// One --set assignment, or a --set-file of them, in command-line order.
struct EditSource {
  bool isFile = false;
  std::string text;  // the assignment, or the file's name
};

struct CommandLine {
  RunOptions options;
  Mode mode = Mode::kListing;
  std::string splitDirectory;  // --split DIR
  std::vector<EditSource> edits;  // --set and --set-file
  MidiRequest midi;
  std::string programName;   // argv[0], for the messages and the usage text
  std::string dumpFileName;
  std::string linkFileName;  // empty when none was given
  std::vector<std::string> fileNames;  // every file name, in order
};

// Refuses an unknown long option and options that choose two modes, then
// applies "tev.dat" and the options and takes the file names ("-" is a name:
// standard input).  Nothing is read but "tev.dat".  False, after the message
// on `err` and the usage text on `out`, when an option is unknown, two
// options clash, --split has no directory or no dump file is named.
bool parseCommandLine(int argc, const char* const* argv, Sink& out, Sink& err, CommandLine& line);

// The tool's long options.  They are recognised before the option-letter
// groups; any other argument that starts with "--" (before a "--") is refused.
enum class LongOption {
  kHelp, kVersion, kDot, kDiff, kJson, kAll, kList, kSplit, kSet, kSetFile,
  kPorts, kReceive, kSend, kTimeout, kGap, kMidiApi,
};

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
    {"--set", LongOption::kSet, true},
    {"--set-file", LongOption::kSetFile, true},
    {"--ports", LongOption::kPorts},
    {"--receive", LongOption::kReceive, true},
    {"--send", LongOption::kSend, true},
    {"--timeout", LongOption::kTimeout, true},
    {"--gap", LongOption::kGap, true},
    {"--midi-api", LongOption::kMidiApi, true},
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

// Sets the option of one option letter, in either case; any other
// character is ignored.
void applyOptionLetter(RunOptions& options, char letter);

// The usage text, with the program name filled in.
std::string renderUsage(const std::string& programName);

}  // namespace tev
