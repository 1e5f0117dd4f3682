// --from-listing and --from-json: a listing (of one program or, from --all,
// of a bank) or a tev-program/1 document made into the program dump it
// describes.  The command line and the page both rebuild through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

// The listing `listing` (its file's bytes, read up to a byte past 16 MiB)
// made into its dump, or its bank's dumps in order.  `base`, when given, is
// a dump whose bytes the listing does not describe are kept (one program
// only).
RebuildOutcome rebuildFromListing(const InputFile& listing, RunLinkTable& linkTable,
                                  const InputFile* base);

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
