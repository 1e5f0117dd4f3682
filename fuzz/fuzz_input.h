// One fuzz input as a whole converter run, shared by the fuzz target and the
// regression tests that replay its findings.
//
// Layout of the input bytes:
//   byte 0      option letters: bit 0 a, bit 1 c, bit 2 n, bit 3 p, bit 4 v;
//               bits 5-6 the bank mode: none, --all, --list, --split into
//               the directory "split"; bit 7 the dump comes from standard
//               input ("-")
//   byte 1      the files around the dump:
//                 bit 0  the link file is named on the command line
//                 bit 1  ... and written (else it is named but missing)
//                 bit 2  the option letters come from "tev.dat", not the command line
//                 bit 3  the letters are upper case
//                 bit 4  the side text is every side file (.aut .txt .rig .use,
//                        "author.dat", "rig.dat")
//                 bit 5  the side text is the saved algorithm text file "d.atx"
//   bytes 2-3   length of the dump, high byte first (cut to what follows)
//   then        the dump, then the rest: the link table, also the side text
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

#include "run.h"
#include "sink.h"

namespace tevfuzz {

enum OptionBit : uint8_t { kOptA = 1, kOptC = 2, kOptN = 4, kOptP = 8, kOptV = 16 };
enum ModeBits : uint8_t {
  kModeShift = 5,
  kModeMask = 3 << kModeShift,
  kAll = 1 << kModeShift,
  kList = 2 << kModeShift,
  kSplit = 3 << kModeShift,
  kDumpFromStandardInput = 128,
};
enum FileBit : uint8_t {
  kLinkNamed = 1,
  kLinkWritten = 2,
  kOptionsInDefaultsFile = 4,
  kUpperCase = 8,
  kSideFiles = 16,
  kSavedText = 32,
};

constexpr const char* kDumpName = "d.syx";
constexpr const char* kLinkName = "l.lnk";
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
  std::vector<uint8_t> v = {options, files, static_cast<uint8_t>(dump.size() >> 8),
                            static_cast<uint8_t>(dump.size() & 0xFF)};
  v.insert(v.end(), dump.begin(), dump.end());
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

inline bool writeBytes(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline uint8_t bankMode(const FuzzCase& c) { return c.options & kModeMask; }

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
  const std::string opts = letters(c.options, c.files & kUpperCase);
  if (c.files & kOptionsInDefaultsFile) {
    writeBytes("tev.dat", reinterpret_cast<const uint8_t*>(opts.data()), opts.size());
  } else if (!opts.empty()) {
    args.push_back("-" + opts);
  }
  switch (bankMode(c)) {
    case kAll: args.push_back("--all"); break;
    case kList: args.push_back("--list"); break;
    case kSplit:
      mkdir(kSplitDirectory, 0777);
      args.push_back("--split");
      args.push_back(kSplitDirectory);
      break;
    default: break;
  }
  writeBytes(kDumpName, c.dump, c.dumpSize);
  args.push_back(c.options & kDumpFromStandardInput ? "-" : kDumpName);
  if (c.files & kLinkNamed) {
    args.push_back(kLinkName);
    if (c.files & kLinkWritten) writeBytes(kLinkName, c.rest, c.restSize);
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
  std::FILE* in = c.options & kDumpFromStandardInput ? std::fopen(kDumpName, "rb") : nullptr;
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

// A name the case wrote itself, or the algorithm text file that -a may write.
inline bool expectedFile(const FuzzCase& c, const std::string& name) {
  if (name == kDumpName) return true;
  if (name == kSplitDirectory) return bankMode(c) == kSplit;
  if (name == "tev.dat") return c.files & kOptionsInDefaultsFile;
  if (name == kLinkName) return (c.files & kLinkNamed) && (c.files & kLinkWritten);
  if (name == kSavedTextName) return c.files & kSavedText;
  for (const char* side : kSideFileNames)
    if (name == side) return c.files & kSideFiles;
  if (!(c.options & kOptA)) return false;
  for (int n = 1; n <= 64; ++n)
    if (name == "U" + std::to_string(n) + ".atx") return true;
  return false;
}

// What every run must show, whatever the input: an exit status of 0 or 1, no
// command-line error (the dump file is always there), the page frame under
// -c, and no file written but the algorithm text file of -a.  Returns the
// broken rule, or null.
inline const char* brokenRule(const FuzzCase& c, const Outcome& o) {
  if (o.status != 0 && o.status != 1) return "exit status other than 0 and 1";
  // --list and --split say on standard error that a file holds no program
  // dump; they ignore the option letters.
  const bool listOrSplit = bankMode(c) == kList || bankMode(c) == kSplit;
  if (!o.err.empty() && !(listOrSplit && o.status == 1)) return "text on standard error";
  if (o.out.empty() && o.err.empty()) return "no output";
  if (!listOrSplit && (c.options & kOptC) &&
      o.out.compare(0, std::strlen(kPagePrologue), kPagePrologue) != 0)
    return "CGI output without the page prologue";
  for (const std::string& name : directoryEntries())
    if (!expectedFile(c, name)) return "a file that was not asked for";
  for (const std::string& name : directoryEntries(kSplitDirectory))
    if (!isSplitFileName(name)) return "a split file of another name (or a temporary one left)";
  return nullptr;
}

// Empties the current directory for the next case.
inline void removeFiles() {
  for (const std::string& name : directoryEntries(kSplitDirectory))
    unlink((std::string(kSplitDirectory) + "/" + name).c_str());
  rmdir(kSplitDirectory);
  for (const std::string& name : directoryEntries()) unlink(name.c_str());
}

}  // namespace tevfuzz
