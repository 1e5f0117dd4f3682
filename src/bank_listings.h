// The bank modes that convert: every program of a bank file listed (--all)
// or in one JSON document (--all --json), and the table of contents
// (--list).  Each program is loaded from its message alone, as a file that
// holds just that message is, with the run's options, link table and
// comment-block facts.  A program that fails gets one line on standard
// error naming its position and program name.
#pragma once

#include <string>

#include "bank_reader.h"
#include "comment_blocks.h"
#include "options.h"
#include "program_listing.h"
#include "program_loader.h"
#include "sink.h"

namespace tev {

// What a bank mode works with besides the bank itself.
struct BankRun {
  std::string toolName;   // argv[0], for the messages
  RunOptions options;
  std::string bankFileName;
  std::string linkFileName;  // as named; empty when none was
  const CommentFacts& facts;  // of the bank file's side files, read once
  const SavedAlgorithmTexts& savedAlgorithmTexts;
  FileTarget& files;          // where -a writes
};

// --all: each program's listing under a heading line "# Program N (name)
// of FILE", a blank line between them; under -c one page holds them all.
// Returns the exit status: 1 when any program failed.  The bank holds a
// program dump.
int writeAllListings(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                     RunLinkTable& linkTable);

// --all --json: one document of every program dump in file order, written
// one program at a time, each entry marked with its position, truncation
// and the position of an earlier byte-identical dump.  Returns the exit
// status.  The bank holds a program dump.
int writeJsonOfBank(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                    RunLinkTable& linkTable);

// --list: one line per program under a header line (position, program name,
// algorithm, Quick Key names, "same as N" and "truncated"), then the counts
// of programs and other messages.  A program on a user algorithm needs no
// link table here; any other problem of a program fails it.  Returns the
// exit status: 1 when the bank holds no program or one failed.
int writeBankContents(Sink& out, Sink& err, const BankRun& run, const Bank& bank,
                      RunLinkTable& linkTable);

}  // namespace tev
