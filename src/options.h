// Run options and the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "problem.h"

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
                  // (with --program N or --all, programs of a bank)
  kFromListing,   // --from-listing: the dump a listing describes, to standard output
  kFromJson,      // --from-json: the dump of a tev-program/1 document
  kPorts,         // --ports: the MIDI inputs and outputs (midi_modes.h)
  kReceive,       // --receive PORT: program dumps from the device
  kSend,          // --send PORT: the file's program dump (or --set's) to the device
  kImport,        // --import PATH...: files and folders into the program library
  kFind,          // --find TERM...: the library's programs that match every term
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

// The program library's settings (library/library_modes.h).
struct LibraryRequest {
  std::string file;                // --library FILE; empty: $TEV_LIBRARY or the data folder's
  std::vector<std::string> terms;  // --find, in order; every one must hold
  bool isExporting = false;        // --export: the matching programs as one bank file
  std::vector<std::string> tagsAdded;    // --tag
  std::vector<std::string> tagsRemoved;  // --untag
};

// What the command line asks for besides a run.
enum class Request {
  kRun,
  kHelp,     // --help: the usage text, status 0
  kVersion,  // --version
};

struct CommandLine {
  Request request = Request::kRun;
  RunOptions options;
  Mode mode = Mode::kListing;
  std::string splitDirectory;  // --split DIR
  std::vector<EditSource> edits;  // --set and --set-file
  // Which programs of a bank an edit changes: --program N (its position as
  // --list numbers it, from 1; 0 when not given), or --all: every program
  // that has what the assignments name.  --send sends program N alone.
  size_t chosenProgram = 0;
  bool isEditingEveryProgram = false;
  std::string baseFileName;  // --base DUMP; empty when none was given
  MidiRequest midi;
  LibraryRequest library;
  std::string programName;   // argv[0], for the messages and the usage text
  std::string dumpFileName;
  std::string linkFileName;  // empty when none was given
  std::vector<std::string> fileNames;  // every file name, in order
  // Why the command line cannot be run (the usage text follows its
  // message), or nothing.
  std::optional<Problem> problem;
  // An option of a mode that writes binary to standard output or talks to
  // the device stands on the command line: a refusal then points to --help
  // on standard error, and standard output (a dump file, most likely) gets
  // nothing.
  bool namesBinaryOrMidiMode = false;
  // The status of a run that fails before its mode's own statuses: 2 when
  // --diff is among the options, as diff has it, else 1.
  int troubleStatus = 1;
};

// Reads the command line once: --help or --version (the first of them
// before "--" answers, whatever else stands there), else the mode with its
// options, the option letters and the file names ("-" is a name: standard
// input).  An unknown long option, two options that clash, a missing value
// or a missing file name is `problem`.  Reads no file: "tev.dat" comes later
// (input_files.h).
CommandLine parseCommandLine(int argc, const char* const* argv);

// The tool's long options.  They are recognised before the option-letter
// groups; any other argument that starts with "--" (before a "--") is refused.
enum class LongOption {
  kHelp, kVersion, kDot, kDiff, kJson, kAll, kList, kSplit, kSet, kSetFile,
  kFromListing, kFromJson, kBase,
  kPorts, kReceive, kSend, kTimeout, kGap, kMidiApi,
  kProgram,
  kLibrary, kImport, kFind, kExport, kTag, kUntag,
};

// A long option, the mode it chooses (if any) and the modes it may modify.
struct LongOptionRule {
  std::string_view name;
  LongOption option;
  bool takesValue = false;  // the next argument is its value, whatever it is
  std::optional<Mode> chosenMode;
};

inline constexpr LongOptionRule kLongOptions[] = {
    {"--help", LongOption::kHelp, false, std::nullopt},
    {"--version", LongOption::kVersion, false, std::nullopt},
    {"--dot", LongOption::kDot, false, Mode::kRoutingGraph},
    {"--diff", LongOption::kDiff, false, Mode::kDiff},
    {"--json", LongOption::kJson, false, std::nullopt},
    {"--all", LongOption::kAll, false, Mode::kAll},
    {"--list", LongOption::kList, false, Mode::kList},
    {"--split", LongOption::kSplit, true, Mode::kSplit},
    {"--set", LongOption::kSet, true, Mode::kSet},
    {"--set-file", LongOption::kSetFile, true, Mode::kSet},
    {"--from-listing", LongOption::kFromListing, false, Mode::kFromListing},
    {"--from-json", LongOption::kFromJson, false, Mode::kFromJson},
    {"--base", LongOption::kBase, true, std::nullopt},
    {"--ports", LongOption::kPorts, false, Mode::kPorts},
    {"--receive", LongOption::kReceive, true, Mode::kReceive},
    {"--send", LongOption::kSend, true, Mode::kSend},
    {"--timeout", LongOption::kTimeout, true, std::nullopt},
    {"--gap", LongOption::kGap, true, std::nullopt},
    {"--midi-api", LongOption::kMidiApi, true, std::nullopt},
    {"--program", LongOption::kProgram, true, std::nullopt},
    {"--library", LongOption::kLibrary, true, std::nullopt},
    {"--import", LongOption::kImport, false, Mode::kImport},
    {"--find", LongOption::kFind, true, Mode::kFind},
    {"--export", LongOption::kExport, false, std::nullopt},
    {"--tag", LongOption::kTag, true, std::nullopt},
    {"--untag", LongOption::kUntag, true, std::nullopt},
};

// The options each mode takes besides the one that chooses it: --json writes
// one program, every program of a bank, or a difference as JSON; a table of
// contents, split files, a graph and an edited dump have no JSON form.
// --base gives a rebuilt dump the bytes its listing or document leaves open.
struct ModeRule {
  Mode mode;
  bool takesJson;
  bool takesBase;
};

inline constexpr ModeRule kModeRules[] = {
    {Mode::kListing, true, false},     {Mode::kRoutingGraph, false, false},
    {Mode::kDiff, true, false},        {Mode::kAll, true, false},
    {Mode::kList, false, false},       {Mode::kSplit, false, false},
    {Mode::kSet, false, false},        {Mode::kFromListing, false, true},
    {Mode::kFromJson, false, true},    {Mode::kFind, true, false},
    {Mode::kImport, false, false},
};

// Sets the option of one option letter, in either case; any other
// character is ignored.
void applyOptionLetter(RunOptions& options, char letter);

// The usage text, with the program name filled in.
std::string renderUsage(const std::string& programName);

}  // namespace tev
