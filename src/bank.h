// Bank files: many System Exclusive messages in one file, as a capture tool
// saves the device's answer when it is asked to dump every program.  The
// program dumps among them are listed one after another (--all), summed up
// in a table of contents (--list) or written to files of their own (--split).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "bytes.h"
#include "conversion.h"
#include "options.h"
#include "sink.h"
#include "sysex_messages.h"

namespace tev {

// In the bank modes a file is read whole up to this size; a larger one is
// refused.
constexpr size_t kMaxBankBytes = 16 * 1024 * 1024;

// Runs the command line's bank mode on its dump file ("-": `in`).  Returns
// the exit status.
int runBankMode(const CommandLine& line, std::FILE* in, Sink& out, Sink& err);

// A bank as read: its bytes (those a hex text file spells, when it is one)
// and its messages.
struct Bank {
  Bank() = default;
  Bank(const Bank&) = delete;  // `bytes` may point into `spelled`
  Bank& operator=(const Bank&) = delete;

  Bytes bytes;
  std::vector<SysexMessage> messages;
  std::vector<uint8_t> spelled;  // holds the bytes of a hex text file
};

// Cuts the file into messages; a file that holds no program dump as it
// stands but is hex text is read as the bytes it spells.
void readBank(const Bytes& file, Bank& bank);

// One program dump message of a bank.
struct BankProgram {
  size_t message = 0;   // index in Bank::messages
  size_t position = 0;  // among the bank's programs, from 1
  size_t sameAs = 0;    // position of an earlier byte-identical dump, or 0
};

// The bank's program dumps in file order; `sameAs` only when asked for.
std::vector<BankProgram> findBankPrograms(const Bank& bank, bool findingDuplicates = false);

// --all: each program listed exactly as a file holding its message alone is
// listed, with the same options and files.  A bank without a program dump
// is converted as a single file.  Returns the exit status: 1 when any
// listing failed.
int writeAllListings(Sink& out, const RunOptions& options, const Bank& bank,
                     const DumpSource& source);

// --all --json: one JSON document (json_writer.h) of every program dump in
// file order, each the entry that --json gives for a file holding its message
// alone, with its position, whether its message is truncated and the
// position of an earlier byte-identical dump; a program that cannot be
// converted is an entry with its messages instead.  The comment-block facts
// are the file's, once (none under -n).  What --json would report for a
// program goes to `err` after a line naming its position.  A bank without a
// program dump is converted as a single file.  Returns the exit status: 1
// when any program failed.
int writeJsonOfBank(Sink& out, Sink& err, const std::string& toolName, const RunOptions& options,
                    const Bank& bank, const DumpSource& source);

// --list: one line per program under a header line (position, program name,
// algorithm, Quick Key names, "same as N" and "truncated"), then the counts
// of programs and other messages.  Returns the number of programs.
size_t writeBankContents(Sink& out, const Bank& bank);

// --split: the file name of a program in DIR: its position (three digits
// at least), "-" and its program name with every character but letters,
// digits, "-" and "_" made "_" (blanks at either end dropped; no name part
// when none of it is a letter or a digit), ".syx".
std::string renderSplitFileName(size_t position, size_t programCount, const std::string& programName);

// --split: writes each program dump message, byte for byte, to its own file
// in `directory`, each first under a temporary name and then renamed into
// place; nothing is written when a target exists or the directory is
// missing.  Prints each file's path on `out`, a failure on `err` (after
// `toolName`).  Returns the exit status.  The bank holds a program.
int writeSplitFiles(Sink& out, Sink& err, const std::string& toolName, const Bank& bank,
                    const std::string& directory);

}  // namespace tev
