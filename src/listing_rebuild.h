// --from-listing and --from-json: a listing (of one program or, from --all,
// of a bank) or a tev-program/1 document made into the program dump it
// describes.  The command line and the page both rebuild through it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dump_writer.h"
#include "input_files.h"
#include "problem.h"
#include "program_loader.h"

namespace tev {

// The most a listing of one program may hold; a bank's listing may hold up
// to 16 MiB (kMaxBankBytes).
constexpr size_t kMaxProgramListingBytes = 64000;

struct RebuildOutcome {
  std::vector<uint8_t> bytes;  // the dump, or the bank's dumps one after another
  Problems problems;           // why nothing was made; bytes are empty then
  // Values the listing does not show took the lowest raw value of their type.
  std::optional<Problem> note;

  bool isRebuilt() const { return problems.empty(); }
};

// Where rebuilt bytes go, a piece at a time, once the whole listing is known
// to rebuild.
using RebuiltBytesOutput = std::function<void(const uint8_t* data, size_t size)>;

// The listing `listing` (its file's bytes, read up to a byte past 16 MiB)
// made into its dump, or its bank's dumps in order.  `base`, when given, is
// a dump whose bytes the listing does not describe are kept; under a bank's
// listing, a bank of as many program dumps (rebuildOnBaseBank).
//
// With `output` the bytes go there and outcome.bytes stays empty: the
// programs are read one at a time and each dump is dropped once written,
// so that memory stays at one program besides the files, whatever the
// listing holds.  Nothing reaches `output` unless every program rebuilds.
// Without it the bytes are collected in outcome.bytes.
RebuildOutcome rebuildFromListing(const InputFile& listing, RunLinkTable& linkTable,
                                  const InputFile* base, const RebuiltBytesOutput& output = {});

// A bank's programs rebuilt on a base bank of as many program dumps,
// matched by position, for the listing and the JSON document alike:
// `rebuildProgram(i, message)` makes the dump of program i (from 0) on the
// base bank's i-th program dump message.  Every program is made once to
// check it, then again as the whole base file is written to `output` with
// only those messages replaced (the other messages and the bytes between
// them as they were).  The first refusal ends it, nothing written; a count
// that differs is refused before anything is made (`listingName` and
// `listedPrograms` say what was listed).
using ProgramOnBaseMessage = std::function<RebuiltDump(size_t index, const Bytes& message)>;
std::optional<Problem> rebuildOnBaseBank(const InputFile& base, const std::string& listingName,
                                         size_t listedPrograms,
                                         const ProgramOnBaseMessage& rebuildProgram,
                                         const RebuiltBytesOutput& output, long& valuesNotListed);

// How many program dumps a base file holds.
size_t countBasePrograms(const InputFile& base);

}  // namespace tev

namespace tev {

// The tev-program/1 document `document` (from --json, possibly edited; of
// one program or of a bank's) made into its dump, or its bank's dumps.  The
// document is read as it comes, keeping one program's keys at a time; the
// dumps are refused past 16 MiB, a bank file's limit.  `documentName` names
// it in problems.
RebuildOutcome rebuildFromJson(ByteStream& document, const std::string& documentName,
                               RunLinkTable& linkTable, const InputFile* base);
// The same of a document read whole (up to a byte past 16 MiB).
RebuildOutcome rebuildFromJson(const InputFile& document, RunLinkTable& linkTable,
                               const InputFile* base);

}  // namespace tev
