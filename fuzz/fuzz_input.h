// One fuzz input as a whole converter run, shared by the fuzz target and the
// regression tests that replay its findings.
//
// Layout of the input bytes:
//   byte 0      option letters: bit 0 a, bit 1 c, bit 2 n, bit 3 p, bit 4 v;
//               bit 5 adds --dot; bit 6 adds --json (with --diff); bit 7 a
//               bank mode instead (not with --diff): --all, --list or --split
//               into the directory "split" as the dump's length modulo 3 is
//               0, 1 or 2
// A conversion of one program or with --all runs a second time with --json.
//   byte 1      the files around the dump:
//                 bit 0  the link file is named on the command line
//                 bit 1  ... and written (else it is named but missing)
//                 bit 2  the option letters come from "tev.dat", not the command line
//                 bit 3  the letters are upper case
//                 bit 4  the side text is every side file (.aut .txt .rig .use,
//                        "author.dat", "rig.dat")
//                 bit 5  the side text is the saved algorithm text file "d.atx"
//                 bit 6  --diff: the rest is a second dump and a link table
//                        (below), and the run compares the two dumps
//                 bit 7  the dump is read from standard input ("-"; not with
//                        --diff)
//   bytes 2-3   length of the dump, high byte first (cut to what follows)
//   then        the dump, then the rest: the link table, also the side text
// Under --diff the rest is three pieces: the second dump, A's link table and
// B's, the first two each after its length (2 bytes, high byte first, cut to
// what follows).  Bits 0 and 1 name and write both link tables, B's only when
// it is not empty.
// Missing header bytes read as 0, so every byte string is a valid input.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "../tests/dot_reader.h"
#include "../tests/test_support.h"
#include "bank_reader.h"
#include "file_io.h"
#include "program_edit.h"
#include "program_loader.h"
#include "run.h"
#include "sink.h"
#include "value_entry.h"

namespace tevfuzz {

enum OptionBit : uint8_t {
  kOptA = 1,
  kOptC = 2,
  kOptN = 4,
  kOptP = 8,
  kOptV = 16,
  kOptDot = 32,
  kOptJson = 64,
  kBank = 128,
};
enum BankMode : uint8_t { kNoBank, kAll, kList, kSplit };
enum FileBit : uint8_t {
  kLinkNamed = 1,
  kLinkWritten = 2,
  kOptionsInDefaultsFile = 4,
  kUpperCase = 8,
  kSideFiles = 16,
  kSavedText = 32,
  kCompare = 64,
  kDumpFromStandardInput = 128,
};

constexpr const char* kDumpName = "d.syx";
constexpr const char* kSecondDumpName = "e.syx";
constexpr const char* kLinkName = "l.lnk";
constexpr const char* kSecondLinkName = "m.lnk";
constexpr const char* kSideFileNames[] = {"d.aut", "d.txt",      "d.rig",
                                          "d.use", "author.dat", "rig.dat"};
constexpr const char* kSavedTextName = "d.atx";
constexpr const char* kSplitDirectory = "split";
constexpr const char* kPagePrologue = "Content-type: text/html\n\n";

struct FuzzCase {
  uint8_t options = 0;
  uint8_t files = 0;
  const uint8_t* dump = nullptr;
  size_t dumpSize = 0;
  const uint8_t* rest = nullptr;
  size_t restSize = 0;
};

inline FuzzCase splitInput(const uint8_t* data, size_t size) {
  FuzzCase c;
  auto byteAt = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
  c.options = byteAt(0);
  c.files = byteAt(1);
  const size_t header = size < 4 ? size : 4;
  const size_t wanted = static_cast<size_t>(byteAt(2)) << 8 | byteAt(3);
  c.dump = data + header;
  c.dumpSize = wanted < size - header ? wanted : size - header;
  c.rest = c.dump + c.dumpSize;
  c.restSize = size - header - c.dumpSize;
  return c;
}

// The inverse of splitInput, for building inputs.
inline std::vector<uint8_t> joinInput(uint8_t options, uint8_t files,
                                      const std::vector<uint8_t>& dump,
                                      const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> v;
  v.reserve(4 + dump.size() + rest.size());
  for (uint8_t b : {options, files, static_cast<uint8_t>(dump.size() >> 8),
                    static_cast<uint8_t>(dump.size() & 0xFF)})
    v.push_back(b);
  v.insert(v.end(), dump.begin(), dump.end());
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

// The rest of a --diff input: the second dump, A's link table, B's.
inline std::vector<uint8_t> joinComparedRest(const std::vector<uint8_t>& second,
                                             const std::vector<uint8_t>& linksA,
                                             const std::vector<uint8_t>& linksB = {}) {
  std::vector<uint8_t> v;
  for (const std::vector<uint8_t>* piece : {&second, &linksA}) {
    v.push_back(static_cast<uint8_t>(piece->size() >> 8));
    v.push_back(static_cast<uint8_t>(piece->size() & 0xFF));
    v.insert(v.end(), piece->begin(), piece->end());
  }
  v.insert(v.end(), linksB.begin(), linksB.end());
  return v;
}

// Takes a piece of `size` bytes from `data`, its length first.
struct Piece {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
inline Piece takeSizedPiece(const uint8_t*& data, size_t& size) {
  const size_t header = size < 2 ? size : 2;
  const size_t wanted = header < 2 ? 0 : static_cast<size_t>(data[0]) << 8 | data[1];
  Piece piece{data + header, wanted < size - header ? wanted : size - header};
  data += header + piece.size;
  size -= header + piece.size;
  return piece;
}

inline bool writeBytes(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline BankMode bankMode(const FuzzCase& c) {
  if (!(c.options & kBank) || (c.files & kCompare)) return kNoBank;
  return static_cast<BankMode>(kAll + c.dumpSize % 3);
}
// --dot goes with neither --diff nor a bank mode.
inline bool drawsGraph(const FuzzCase& c) {
  return (c.options & kOptDot) && !(c.files & kCompare) && bankMode(c) == kNoBank;
}
inline bool readsStandardInput(const FuzzCase& c) {
  return (c.files & kDumpFromStandardInput) && !(c.files & kCompare);
}

inline std::string letters(uint8_t options, bool upper) {
  static constexpr char kLetters[] = "acnpv";
  std::string s;
  for (int bit = 0; bit < 5; ++bit)
    if (options & (1u << bit))
      s += upper ? static_cast<char>(kLetters[bit] - 'a' + 'A') : kLetters[bit];
  return s;
}

// Writes the case's files into the current directory and returns the
// command line (without argv[0]).
inline std::vector<std::string> materialize(const FuzzCase& c) {
  std::vector<std::string> args;
  Piece links{c.rest, c.restSize};
  Piece linksB;
  if (c.files & kCompare) {
    args.push_back("--diff");
    if (c.options & kOptJson) args.push_back("--json");
    const uint8_t* rest = c.rest;
    size_t restSize = c.restSize;
    const Piece second = takeSizedPiece(rest, restSize);
    writeBytes(kSecondDumpName, second.data, second.size);
    links = takeSizedPiece(rest, restSize);
    linksB = {rest, restSize};
  } else if (drawsGraph(c)) {
    args.push_back("--dot");
  }
  switch (bankMode(c)) {
    case kAll: args.push_back("--all"); break;
    case kList: args.push_back("--list"); break;
    case kSplit:
      mkdir(kSplitDirectory, 0777);
      args.push_back("--split");
      args.push_back(kSplitDirectory);
      break;
    case kNoBank: break;
  }
  const std::string opts = letters(c.options, c.files & kUpperCase);
  if (c.files & kOptionsInDefaultsFile) {
    writeBytes("tev.dat", reinterpret_cast<const uint8_t*>(opts.data()), opts.size());
  } else if (!opts.empty()) {
    args.push_back("-" + opts);
  }
  writeBytes(kDumpName, c.dump, c.dumpSize);
  args.push_back(readsStandardInput(c) ? "-" : kDumpName);
  if (c.files & kCompare) args.push_back(kSecondDumpName);
  if (c.files & kLinkNamed) {
    args.push_back(kLinkName);
    if (c.files & kLinkWritten) writeBytes(kLinkName, links.data, links.size);
    if (linksB.size > 0) {
      args.push_back(kSecondLinkName);
      if (c.files & kLinkWritten) writeBytes(kSecondLinkName, linksB.data, linksB.size);
    }
  }
  if (c.files & kSideFiles)
    for (const char* name : kSideFileNames) writeBytes(name, c.rest, c.restSize);
  if (c.files & kSavedText) writeBytes(kSavedTextName, c.rest, c.restSize);
  return args;
}

struct Outcome {
  int status = 0;
  std::string out, err;
};

// Runs the case's command line; standard input holds the dump's bytes.
inline Outcome runConverter(const FuzzCase& c, const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::FILE* in = readsStandardInput(c) ? std::fopen(kDumpName, "rb") : nullptr;
  tev::Sink out, err;
  Outcome o;
  o.status = tev::run(static_cast<int>(argv.size() - 1), argv.data(), in, out, err);
  if (in) std::fclose(in);
  o.out = out.text();
  o.err = err.text();
  return o;
}

inline std::vector<std::string> directoryEntries(const char* dir = ".") {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir)) {
    while (const dirent* e = readdir(d)) {
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        names.push_back(e->d_name);
    }
    closedir(d);
  }
  return names;
}

// A file --split may write: the position, "-" and the program name made of
// letters, digits, "-" and "_", or the position alone; ".syx".
inline bool isSplitFileName(const std::string& name) {
  const size_t digits = name.find_first_not_of("0123456789");
  if (digits < 3 || digits == std::string::npos) return false;
  const std::string rest = name.substr(digits);
  if (rest == ".syx") return true;
  if (rest.size() < 6 || rest[0] != '-' || rest.compare(rest.size() - 4, 4, ".syx") != 0) return false;
  for (size_t i = 1; i + 4 < rest.size(); ++i) {
    const char ch = rest[i];
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') return false;
  }
  return true;
}

// A name the case wrote itself, or the algorithm text file that -a may write
// with a listing.
inline bool expectedFile(const FuzzCase& c, const std::string& name) {
  if (name == kDumpName) return true;
  if (name == kSplitDirectory) return bankMode(c) == kSplit;
  if (name == kSecondDumpName) return c.files & kCompare;
  if (name == "tev.dat") return c.files & kOptionsInDefaultsFile;
  if (name == kLinkName || name == kSecondLinkName)
    return (c.files & kLinkNamed) && (c.files & kLinkWritten) &&
           (name == kLinkName || (c.files & kCompare));
  if (name == kSavedTextName) return c.files & kSavedText;
  for (const char* side : kSideFileNames)
    if (name == side) return c.files & kSideFiles;
  if (!(c.options & kOptA) || drawsGraph(c) || (c.files & kCompare)) return false;
  for (int n = 1; n <= 64; ++n)
    if (name == "U" + std::to_string(n) + ".atx") return true;
  return false;
}

// Under --dot: standard output holds a graph the DOT reader accepts, or
// nothing; status 1 comes with a message on standard error, status 0 with
// at most one warning line there.
inline const char* brokenGraphRule(const Outcome& o) {
  if (o.status == 1 && o.err.empty()) return "status 1 without a message";
  if (o.status == 0 && !o.err.empty() &&
      (o.err.rfind("tev: warning: ", 0) != 0 || o.err.find('\n') + 1 != o.err.size()))
    return "text on standard error beside a graph, other than one warning line";
  if (o.status == 0 && o.out.empty()) return "status 0 without a graph";
  tevtest::DotGraph graph;
  std::string error;
  if (!o.out.empty() && !tevtest::readDotGraph(o.out, graph, error)) return "a graph that does not read back";
  return nullptr;
}

// A comparison instead: status 0 (same) with no text or a JSON document
// saying so, 1 (different) with the differences, or 2 with its messages on
// standard error and nothing else; and no file written.
inline const char* brokenComparisonRule(const FuzzCase& c, const Outcome& o) {
  if (o.status < 0 || o.status > 2) return "comparison status other than 0, 1 and 2";
  if (o.status == 2) {
    if (o.err.empty()) return "comparison trouble without a message";
    // A dump cut short, or a program read with another algorithm's link
    // table, is compared all the same, and reported.
    if (!o.out.empty() && o.err.find("is cut short") == std::string::npos &&
        o.err.find("may belong to another user algorithm") == std::string::npos)
      return "comparison trouble with output";
  } else if (!o.err.empty()) {
    return "text on standard error";
  } else if (c.options & kOptJson) {
    rapidjson::Document doc;
    doc.Parse(o.out.data(), o.out.size());
    if (doc.HasParseError() || !doc.IsObject()) return "comparison output that is not JSON";
    const auto same = doc.FindMember("same");
    if (same == doc.MemberEnd() || !same->value.IsBool() || same->value.GetBool() != (o.status == 0))
      return "JSON \"same\" that disagrees with the status";
  } else if (o.out.empty() != (o.status == 0)) {
    return "comparison text that disagrees with the status";
  }
  for (const std::string& name : directoryEntries())
    if (!expectedFile(c, name)) return "a file that was not asked for";
  return nullptr;
}

// Whether every line of `err` is an error message of the tool's own.
inline bool holdsOnlyErrorLines(const std::string& err) {
  for (size_t at = 0; at < err.size();) {
    if (err.compare(at, 12, "tev: ERROR: ") != 0) return false;
    const size_t end = err.find('\n', at);
    if (end == std::string::npos) return false;
    at = end + 1;
  }
  return true;
}

// Under --list and --split: status 1 comes with error messages on standard
// error (the file holds no program dump, or one per program that fails),
// status 0 with none and some output; the option letters change nothing.
inline const char* brokenListOrSplitRule(const Outcome& o) {
  if (o.status == 1 && (o.err.empty() || !holdsOnlyErrorLines(o.err)))
    return "status 1 without error messages";
  if (o.status == 0 && !o.err.empty()) return "text on standard error";
  if (o.status == 0 && o.out.empty()) return "no output";
  return nullptr;
}

// What every run must show, whatever the input: an exit status of 0 or 1, no
// command-line error (the dump file is always there), the page frame under
// -c, the rules of --dot, --list and --split, no file written but the
// algorithm text file of -a and the files of --split, and no temporary file
// of --split left; a comparison, the rules above.  Returns the broken rule,
// or null.
inline const char* brokenRule(const FuzzCase& c, const Outcome& o) {
  if (c.files & kCompare) return brokenComparisonRule(c, o);
  if (o.status != 0 && o.status != 1) return "exit status other than 0 and 1";
  if (drawsGraph(c)) {
    if (const char* broken = brokenGraphRule(o)) return broken;
  } else if (bankMode(c) == kList || bankMode(c) == kSplit) {
    if (const char* broken = brokenListOrSplitRule(o)) return broken;
  } else {
    // Standard error only names failures the listing leaves to it (a user
    // algorithm without its link table, another algorithm's table, a
    // failing program of a bank).
    if (!o.err.empty() && (o.status != 1 || !holdsOnlyErrorLines(o.err)))
      return "text on standard error other than error messages after a failure";
    if (o.out.empty()) return "no output";
    if ((c.options & kOptC) && o.out.compare(0, std::strlen(kPagePrologue), kPagePrologue) != 0)
      return "CGI output without the page prologue";
  }
  for (const std::string& name : directoryEntries())
    if (!expectedFile(c, name)) return "a file that was not asked for";
  for (const std::string& name : directoryEntries(kSplitDirectory))
    if (!isSplitFileName(name)) return "a split file of another name (or a temporary one left)";
  return nullptr;
}

// Whether the case is a conversion that --json can also make: one program
// or --all (not a comparison, a routing graph, --list or --split).
inline bool convertsToJson(const FuzzCase& c) {
  return !(c.files & kCompare) && !drawsGraph(c) &&
         (bankMode(c) == kNoBank || bankMode(c) == kAll);
}

// The same run with --json: standard output gets the document instead (of
// every program under --all).
inline Outcome runJsonConverter(const FuzzCase& c, std::vector<std::string> args) {
  args.insert(args.begin(), "--json");
  return runConverter(c, args);
}

// What every --json run must show: an exit status of 0 or 1, on standard
// output nothing or one document that the JSON library parses, with at
// least one program (always one after status 0), and no file written but
// the algorithm text file of -a.
inline const char* brokenJsonRule(const FuzzCase& c, const Outcome& o) {
  if (o.status != 0 && o.status != 1) return "--json: exit status other than 0 and 1";
  if (o.status == 0 && o.out.empty()) return "--json: no document after status 0";
  if (!o.out.empty()) {
    rapidjson::Document doc;
    doc.Parse(o.out.data(), o.out.size());
    if (doc.HasParseError()) return "--json: output that is not JSON";
    const bool hasPrograms = doc.IsObject() && doc.HasMember("programs") &&
                             doc["programs"].IsArray() && !doc["programs"].Empty();
    if (!hasPrograms) return "--json: a document without programs";
  }
  for (const std::string& name : directoryEntries())
    if (!expectedFile(c, name)) return "--json: a file that was not asked for";
  return nullptr;
}

// Assignments made of the case's bytes, four a piece (what, module,
// parameter, value), applied to the dump when it loads without a problem:
// an edit may be refused, but a dump it writes must load again, decoded and
// without a problem, and `tev --set` with the same assignments must agree.
inline const char* brokenEditRule(const FuzzCase& c) {
  if ((c.files & kCompare) || bankMode(c) != kNoBank || readsStandardInput(c)) return nullptr;
  const std::vector<uint8_t> input(c.dump, c.dump + (c.dumpSize < 64000 ? c.dumpSize : 64000));
  tev::RunLinkTable linkTable = tevtest::linkTableOnDisk((c.files & kLinkNamed) ? kLinkName : "");
  const tev::LoadedProgram loaded = tev::loadProgram(tev::Bytes(input.data(), input.size()), linkTable);
  if (!tev::isEditable(loaded)) return nullptr;
  const tev::Program& program = loaded.program;
  std::vector<tev::Assignment> assignments;
  for (size_t k = 0; k + 3 < c.restSize && assignments.size() < 8; k += 4) {
    const uint8_t* r = c.rest + k;
    const size_t module = r[1] % program.modules.size();
    const tev::ParameterSpan params = program.parametersOf(program.modules[module]);
    if (params.size() == 0) continue;
    const tev::Parameter& p = params[r[2] % params.size()];
    if (p.isPlaceholder()) continue;
    const std::string target = tev::renderAssignmentTarget(
        program, *loaded.texts, static_cast<size_t>(&p - program.parameters.data()));
    std::string text;
    switch (r[0] % 6) {
      case 0: {
        const auto choices = tev::listValueChoices(program.dump(), p, tev::ValueRole::kOwnValue, 256);
        if (choices.empty()) continue;
        text = target + "=" + choices[r[3] % choices.size()].text;
        break;
      }
      case 1: text = target + "=raw:" + std::to_string(r[3]); break;
      case 2: {
        const auto bounds = tev::listValueChoices(program.dump(), p, tev::ValueRole::kControllerBound, 64);
        if (bounds.empty()) continue;
        text = target + " cc=raw:" + std::to_string(r[3]) + "[" + bounds[r[3] % bounds.size()].text +
               "," + bounds[(r[3] / 7u) % bounds.size()].text + "]";
        break;
      }
      case 3: text = target + " cc=none"; break;
      case 4: text = "fk" + std::to_string(1 + r[3] % 3) + "=" + (r[3] & 0x80 ? "none" : target); break;
      default: text = "name=" + std::string(static_cast<size_t>(r[3] % 24), static_cast<char>(0x20 + r[3] % 95)); break;
    }
    assignments.push_back({text, "--set"});
  }
  const tev::EditOutcome edited =
      tev::editProgram(tev::Bytes(input.data(), input.size()), loaded, assignments, linkTable);
  // The command line gives the same: the bytes and status 0, or a message
  // and status 1 with nothing written.  (A file past 64,000 bytes it refuses
  // whole.)
  // A file of several program dumps the command line edits only with
  // --program or --all, one message at a time (tested on their own).
  tev::Bank bank;
  tev::readBank(tev::Bytes(input.data(), input.size()), bank);
  const bool isOneProgram = tev::countBankMessages(bank).programs <= 1;
  if (!assignments.empty() && c.dumpSize <= 64000 && isOneProgram) {
    std::vector<std::string> args;
    for (const tev::Assignment& a : assignments) args.insert(args.end(), {"--set", a.text});
    args.push_back(kDumpName);
    if (c.files & kLinkNamed) args.push_back(kLinkName);
    const Outcome o = runConverter(c, args);
    if (edited.isEdited()) {
      if (o.status != 0 || o.out != std::string(edited.bytes.begin(), edited.bytes.end()))
        return "--set: the command line wrote other bytes than the edit";
    } else if (o.status != 1 || !o.out.empty() || !holdsOnlyErrorLines(o.err)) {
      return "--set: a refused edit without status 1 and one message";
    }
  }
  if (!edited.isEdited()) return nullptr;
  tev::RunLinkTable again = tevtest::linkTableOnDisk((c.files & kLinkNamed) ? kLinkName : "");
  const tev::LoadedProgram reloaded =
      tev::loadProgram(tev::Bytes(edited.bytes.data(), edited.bytes.size()), again);
  if (!reloaded.isDecoded() || !reloaded.problems.empty()) return "--set: a written dump that does not load again";
  return nullptr;
}


// A program that loads without a problem, listed in a form the case's
// bytes choose, is read back by --from-listing into a dump whose verbose
// listing is the original's.
inline const char* brokenRoundTripRule(const FuzzCase& c) {
  if ((c.files & kCompare) || bankMode(c) != kNoBank || readsStandardInput(c)) return nullptr;
  const std::vector<uint8_t> input(c.dump, c.dump + (c.dumpSize < 64000 ? c.dumpSize : 64000));
  tev::RunLinkTable linkTable = tevtest::linkTableOnDisk((c.files & kLinkNamed) ? kLinkName : "");
  const tev::LoadedProgram loaded = tev::loadProgram(tev::Bytes(input.data(), input.size()), linkTable);
  if (!tev::isEditable(loaded)) return nullptr;
  const char* forms[] = {"-n", "-vn", "-cn", "-v", "-p"};
  std::vector<std::string> list{forms[c.options % 5], kDumpName};
  // The original listed under another name: a saved algorithm text of the
  // case's dump ("d.atx") would stand in for the linkage section.
  if (!writeBytes("o.syx", input.data(), input.size())) return nullptr;
  std::vector<std::string> verbose{"-vn", "o.syx"};
  std::vector<std::string> back{"--from-listing", "r.tev"};
  std::vector<std::string> again{"-vn", "r.syx"};
  if (c.files & kLinkNamed)
    for (auto* args : {&list, &verbose, &back, &again}) args->push_back(kLinkName);
  const Outcome listing = runConverter(c, list);
  if (!writeBytes("r.tev", reinterpret_cast<const uint8_t*>(listing.out.data()), listing.out.size()))
    return nullptr;
  const Outcome rebuilt = runConverter(c, back);
  unlink("r.tev");
  if (rebuilt.status != 0) {
    // A damaged dump may list a value without a text, which no whole dump
    // lists: that refusal is right, and says so.
    const std::string original = runConverter(c, verbose).out;
    unlink("o.syx");
    const bool isDamaged = tevtest::withoutReportLines(original) != original;
    if (isDamaged && rebuilt.err.find("the listing shows no text for it") != std::string::npos) return nullptr;
    return "--from-listing: a listing of a program that loads was refused";
  }
  if (!writeBytes("r.syx", reinterpret_cast<const uint8_t*>(rebuilt.out.data()), rebuilt.out.size()))
    return nullptr;
  const Outcome relisted = runConverter(c, again);
  unlink("r.syx");
  const std::string expected = tevtest::withoutReportLines(runConverter(c, verbose).out);
  unlink("o.syx");
  if (relisted.out != expected)
    return "--from-listing: the rebuilt dump lists otherwise than its listing";
  return nullptr;
}

// A program that loads without a problem, as --json gives it, is read back
// by --from-json: on the dump as its base the dump byte for byte (the
// document describes every byte it holds as the dump has it), and alone a
// dump whose verbose listing is the original's.
inline const char* brokenJsonRoundTripRule(const FuzzCase& c) {
  if ((c.files & kCompare) || bankMode(c) != kNoBank || readsStandardInput(c)) return nullptr;
  const std::vector<uint8_t> input(c.dump, c.dump + (c.dumpSize < 64000 ? c.dumpSize : 64000));
  tev::RunLinkTable linkTable = tevtest::linkTableOnDisk((c.files & kLinkNamed) ? kLinkName : "");
  const tev::LoadedProgram loaded = tev::loadProgram(tev::Bytes(input.data(), input.size()), linkTable);
  if (!tev::isEditable(loaded)) return nullptr;
  if (!writeBytes("o.syx", input.data(), input.size())) return nullptr;
  std::vector<std::string> json{"--json", "o.syx"};
  std::vector<std::string> verbose{"-vn", "o.syx"};
  std::vector<std::string> back{"--from-json", "r.json"};
  std::vector<std::string> based{"--from-json", "r.json", "--base", "o.syx"};
  std::vector<std::string> again{"-vn", "r.syx"};
  if (c.files & kLinkNamed)
    for (auto* args : {&json, &verbose, &back, &based, &again}) args->push_back(kLinkName);
  const Outcome document = runConverter(c, json);
  const char* broken = nullptr;
  if (document.status != 0) {
    broken = "--json: a program that loads gives no document";
  } else if (writeBytes("r.json", reinterpret_cast<const uint8_t*>(document.out.data()), document.out.size())) {
    const Outcome onBase = runConverter(c, based);
    const Outcome alone = runConverter(c, back);
    // The document of an odd dump (a message cut short, a value its listing
    // reports as a data error, name bytes that do not print) may not make a
    // program again: a refusal that says why, with nothing written, is
    // taken; a dump other than the original never is.
    const auto isPlainRefusal = [](const Outcome& o) {
      return o.status == 1 && o.out.empty() && !o.err.empty();
    };
    if (isPlainRefusal(onBase) || isPlainRefusal(alone)) {
      broken = nullptr;
    } else if (onBase.status != 0 || onBase.out != std::string(input.begin(), input.end())) {
      broken = "--from-json --base: the document on its dump gives other bytes";
    } else if (alone.status != 0) {
      broken = "--from-json: the document of a program that loads was refused";
    } else if (alone.err.empty() &&
               alone.out != std::string(loaded.program.bytes.begin(), loaded.program.bytes.end())) {
      // A document that says it lacks no byte gives its dump message back
      // whole.
      broken = "--from-json: the document of a dump gives other bytes than the dump";
    } else if (writeBytes("r.syx", reinterpret_cast<const uint8_t*>(alone.out.data()), alone.out.size())) {
      // The raw words hold the damage the report lines tell, but where the
      // document says it lacks bytes, the offsets those lines name move.
      std::string relisted = runConverter(c, again).out;
      std::string expected = runConverter(c, verbose).out;
      if (!alone.err.empty()) {
        relisted = tevtest::withoutReportLines(relisted);
        expected = tevtest::withoutReportLines(expected);
      }
      if (relisted != expected) broken = "--from-json: the rebuilt dump lists otherwise than its document's dump";
    }
  }
  for (const char* name : {"o.syx", "r.json", "r.syx"}) unlink(name);
  return broken;
}

// Empties the current directory for the next case.
inline void removeFiles() {
  for (const std::string& name : directoryEntries(kSplitDirectory))
    unlink((std::string(kSplitDirectory) + "/" + name).c_str());
  rmdir(kSplitDirectory);
  for (const std::string& name : directoryEntries()) unlink(name.c_str());
}

}  // namespace tevfuzz
