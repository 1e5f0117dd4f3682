#include "listing_rebuild.h"

#include "dump_writer.h"
#include "bank_reader.h"
#include "file_access.h"
#include "listing_reader.h"

namespace tev {

namespace {

// The base dump as read, or the problem that keeps it from being used.
std::optional<Bytes> readBase(const InputFile* base, Problems& problems) {
  if (!base) return std::nullopt;
  if (!base->isRead) {
    problems.push_back(cannotOpenInput(base->name));
  } else if (base->bytes.size() > kMaxFileBytes) {
    problems.emplace_back(ProblemKind::kDumpTooLargeToEdit, base->name);
  }
  return Bytes(base->bytes.data(), base->bytes.size());
}

}  // namespace

RebuildOutcome rebuildFromListing(const InputFile& listing, RunLinkTable& linkTable,
                                  const InputFile* base) {
  RebuildOutcome outcome;
  if (!listing.isRead) {
    outcome.problems.push_back(cannotOpenInput(listing.name));
    return outcome;
  }
  if (listing.bytes.size() > kMaxBankBytes) {
    outcome.problems.emplace_back(ProblemKind::kListingTooLarge, listing.name,
                                  static_cast<long>(kMaxBankBytes));
    return outcome;
  }
  const std::optional<Bytes> baseBytes = readBase(base, outcome.problems);
  if (!outcome.problems.empty()) return outcome;

  const std::string_view text(reinterpret_cast<const char*>(listing.bytes.data()),
                              listing.bytes.size());
  const ListingDocument document = readListing(text);
  if (document.problem) {
    Problem p(ProblemKind::kListingLineRefused, listing.name,
              static_cast<long>(document.problem->line));
    p.text = document.problem->reason;
    outcome.problems.push_back(std::move(p));
    return outcome;
  }
  if (document.programs.size() == 1 && listing.bytes.size() > kMaxProgramListingBytes) {
    outcome.problems.emplace_back(ProblemKind::kListingTooLarge, listing.name,
                                  static_cast<long>(kMaxProgramListingBytes));
    return outcome;
  }
  if (baseBytes && document.programs.size() > 1) {
    outcome.problems.emplace_back(ProblemKind::kBaseTakesOneProgram, listing.name,
                                  static_cast<long>(document.programs.size()));
    return outcome;
  }

  long notListed = 0;
  for (const ListedProgram& program : document.programs) {
    RebuiltDump dump = rebuildDump(program, listing.name, linkTable, baseBytes,
                                   base ? base->name : std::string());
    if (!dump.isRebuilt()) {
      outcome.bytes.clear();
      outcome.problems.push_back(std::move(*dump.problem));
      return outcome;
    }
    notListed += dump.valuesNotListed;
    outcome.bytes.insert(outcome.bytes.end(), dump.bytes.begin(), dump.bytes.end());
  }
  if (notListed > 0) outcome.note.emplace(ProblemKind::kValuesNotInListing, listing.name, notListed);
  return outcome;
}

}  // namespace tev

