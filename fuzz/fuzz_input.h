// One fuzz input as a whole converter run, shared by the fuzz target and the
// regression tests that replay its findings.
//
// Layout of the input bytes:
//   byte 0      option letters: bit 0 a, bit 1 c, bit 2 n, bit 3 p, bit 4 v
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
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run.h"
#include "sink.h"

namespace tevfuzz {

enum OptionBit : uint8_t { kOptA = 1, kOptC = 2, kOptN = 4, kOptP = 8, kOptV = 16 };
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
  writeBytes(kDumpName, c.dump, c.dumpSize);
  args.push_back(kDumpName);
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

inline Outcome runConverter(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"tev"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  tev::Sink out, err;
  Outcome o;
  o.status = tev::run(static_cast<int>(argv.size() - 1), argv.data(), out, err);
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

// A name the case wrote itself, or the algorithm text file that -a may write.
inline bool expectedFile(const FuzzCase& c, const std::string& name) {
  if (name == kDumpName) return true;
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
  if (!o.err.empty()) return "text on standard error";
  if (o.out.empty()) return "no output";
  if ((c.options & kOptC) && o.out.compare(0, std::strlen(kPagePrologue), kPagePrologue) != 0)
    return "CGI output without the page prologue";
  for (const std::string& name : directoryEntries())
    if (!expectedFile(c, name)) return "a file that was not asked for";
  return nullptr;
}

// The same run with --json: standard output gets the document instead.
inline Outcome runJsonConverter(std::vector<std::string> args) {
  args.insert(args.begin(), "--json");
  return runConverter(args);
}

// What every --json run must show: an exit status of 0 or 1, on standard
// output nothing or one document that the JSON library parses (always one
// after status 0), and no file written but the algorithm text file of -a.
inline const char* brokenJsonRule(const FuzzCase& c, const Outcome& o) {
  if (o.status != 0 && o.status != 1) return "--json: exit status other than 0 and 1";
  if (o.status == 0 && o.out.empty()) return "--json: no document after status 0";
  if (!o.out.empty() && !nlohmann::json::accept(o.out)) return "--json: output that is not JSON";
  for (const std::string& name : directoryEntries())
    if (!expectedFile(c, name)) return "--json: a file that was not asked for";
  return nullptr;
}

// Empties the current directory for the next case.
inline void removeFiles() {
  for (const std::string& name : directoryEntries()) unlink(name.c_str());
}

}  // namespace tevfuzz
