#include "listing_rebuild.h"

#include <memory>
#include <new>

#include "dump_writer.h"
#include "bank_reader.h"
#include "file_access.h"
#include "listing_reader.h"

namespace tev {

namespace {

// The base dump's problem, when it cannot be used: it cannot be read, or it
// is larger than any file TEV reads.
std::optional<Problem> checkBase(const InputFile& base) {
  if (!base.isRead) return Problem(ProblemKind::kBaseCannotOpen, base.name);
  if (base.bytes.size() > kMaxBankBytes)
    return Problem(ProblemKind::kBaseTooLarge, base.name, static_cast<long>(kMaxBankBytes));
  return std::nullopt;
}

// Rebuilt dumps held until they are written: while they are few they are
// kept, so that the listing is rebuilt once; past kMostHeldBytes they are
// dropped and the listing is rebuilt a second time as it is written.
constexpr size_t kMostHeldBytes = 8 * 1024 * 1024;

class ListingRebuild {
 public:
  ListingRebuild(const InputFile& listing, RunLinkTable& linkTable, const InputFile* base)
      : listing_(listing),
        text_(reinterpret_cast<const char*>(listing.bytes.data()), listing.bytes.size()),
        linkTable_(linkTable),
        base_(base) {}

  RebuildOutcome run(const RebuiltBytesOutput& output);

 private:
  std::optional<Problem> countPrograms();
  // Rebuilds every program in order, each dump handed to `take`; the first
  // refusal ends it.
  std::optional<Problem> rebuildEach(const std::function<void(const std::vector<uint8_t>&)>& take);

  const InputFile& listing_;
  std::string_view text_;
  RunLinkTable& linkTable_;
  const InputFile* base_;
  size_t programCount_ = 0;
  bool isOnBaseBank_ = false;
  long valuesNotListed_ = 0;
  long valuesIndistinct_ = 0;
};

// A first reading, which keeps nothing: a line the reader cannot take is
// said before any program is rebuilt, and the count decides the limits.
std::optional<Problem> ListingRebuild::countPrograms() {
  ListingReader reader(text_);
  while (reader.next()) {
  }
  if (const std::optional<ListingReadProblem>& problem = reader.problem()) {
    Problem p(ProblemKind::kListingLineRefused, listing_.name, static_cast<long>(problem->line));
    p.text = problem->reason;
    return p;
  }
  programCount_ = reader.programsRead();
  if (programCount_ == 1 && listing_.bytes.size() > kMaxProgramListingBytes)
    return Problem(ProblemKind::kListingTooLarge, listing_.name,
                   static_cast<long>(kMaxProgramListingBytes));
  if (!base_) return std::nullopt;
  const size_t basePrograms = countBasePrograms(*base_);
  isOnBaseBank_ = programCount_ > 1 || basePrograms > 1;
  if (isOnBaseBank_ && basePrograms != programCount_) {
    Problem p(ProblemKind::kBaseProgramCountDiffers, listing_.name, static_cast<long>(programCount_),
              static_cast<long>(basePrograms));
    p.secondText = base_->name;
    return p;
  }
  if (!isOnBaseBank_ && base_->bytes.size() > kMaxFileBytes)
    return Problem(ProblemKind::kBaseTooLarge, base_->name, static_cast<long>(kMaxFileBytes));
  return std::nullopt;
}

std::optional<Problem> ListingRebuild::rebuildEach(
    const std::function<void(const std::vector<uint8_t>&)>& take) {
  std::optional<Bytes> base;
  if (base_) base = Bytes(base_->bytes.data(), base_->bytes.size());
  const std::string baseName = base_ ? base_->name : std::string();
  valuesNotListed_ = 0;
  valuesIndistinct_ = 0;
  ListingReader reader(text_);
  while (std::optional<ListedProgram> program = reader.next()) {
    RebuiltDump dump = rebuildDump(*program, listing_.name, linkTable_, base, baseName);
    if (!dump.isRebuilt()) return std::move(*dump.problem);
    valuesNotListed_ += dump.valuesNotListed;
    valuesIndistinct_ += dump.valuesIndistinct;
    take(dump.bytes);
  }
  return std::nullopt;
}

RebuildOutcome ListingRebuild::run(const RebuiltBytesOutput& output) {
  RebuildOutcome outcome;
  std::optional<Problem> problem = countPrograms();
  if (problem) {
    outcome.problems.push_back(std::move(*problem));
    return outcome;
  }
  if (isOnBaseBank_) {
    // The listing is read once more for each pass: program i of the
    // listing goes on program i of the bank.
    std::unique_ptr<ListingReader> reader;
    size_t next = 0;
    const ProgramOnBaseMessage rebuild = [&](size_t index, const Bytes& message) {
      if (index == 0 || !reader || index != next) {
        reader = std::make_unique<ListingReader>(text_);
        next = 0;
        while (next < index && reader->next()) ++next;
      }
      const std::optional<ListedProgram> program = reader->next();
      ++next;
      return rebuildDump(*program, listing_.name, linkTable_, message, base_->name);
    };
    std::vector<uint8_t>& collected = outcome.bytes;
    const RebuiltBytesOutput collect = [&collected](const uint8_t* data, size_t size) {
      collected.insert(collected.end(), data, data + size);
    };
    long notListed = 0;
    problem = rebuildOnBaseBank(*base_, listing_.name, programCount_, rebuild, output ? output : collect,
                                notListed);
    if (problem) {
      std::vector<uint8_t>().swap(collected);
      outcome.problems.push_back(std::move(*problem));
    }
    return outcome;
  }
  std::vector<uint8_t>& held = outcome.bytes;
  bool isHeld = true;
  problem = rebuildEach([&](const std::vector<uint8_t>& dump) {
    if (!isHeld) return;
    held.insert(held.end(), dump.begin(), dump.end());
    if (output && held.size() > kMostHeldBytes) {
      isHeld = false;
      std::vector<uint8_t>().swap(held);
    }
  });
  if (problem) {
    std::vector<uint8_t>().swap(held);
    outcome.problems.push_back(std::move(*problem));
    return outcome;
  }
  if (valuesNotListed_ > 0 || valuesIndistinct_ > 0)
    outcome.note.emplace(ProblemKind::kValuesNotInListing, listing_.name, valuesNotListed_,
                         valuesIndistinct_);
  if (!output) return outcome;
  if (isHeld) {
    output(held.data(), held.size());
    std::vector<uint8_t>().swap(held);
    return outcome;
  }
  // The same listing rebuilds the same way again: a refusal here would have
  // ended the first pass.
  problem = rebuildEach([&](const std::vector<uint8_t>& dump) { output(dump.data(), dump.size()); });
  if (problem) outcome.problems.push_back(std::move(*problem));
  return outcome;
}

}  // namespace

size_t countBasePrograms(const InputFile& base) {
  Bank bank;
  readBank(Bytes(base.bytes.data(), base.bytes.size()), bank);
  return countBankMessages(bank).programs;
}

std::optional<Problem> rebuildOnBaseBank(const InputFile& base, const std::string& listingName,
                                         size_t listedPrograms,
                                         const ProgramOnBaseMessage& rebuildProgram,
                                         const RebuiltBytesOutput& output, long& valuesNotListed) {
  Bank bank;
  readBank(Bytes(base.bytes.data(), base.bytes.size()), bank);
  const size_t basePrograms = countBankMessages(bank).programs;
  if (basePrograms != listedPrograms) {
    Problem p(ProblemKind::kBaseProgramCountDiffers, listingName, static_cast<long>(listedPrograms),
              static_cast<long>(basePrograms));
    p.secondText = base.name;
    return p;
  }
  // The first pass checks; the second writes the file as it goes.
  for (const bool isWriting : {false, true}) {
    valuesNotListed = 0;
    size_t written = 0;
    size_t index = 0;
    BankProgramReader programs(bank);
    for (BankProgram p; programs.next(p); ++index) {
      RebuiltDump dump = rebuildProgram(index, messageBytes(bank, p));
      if (!dump.isRebuilt()) return std::move(*dump.problem);
      valuesNotListed += dump.valuesNotListed;
      if (!isWriting) continue;
      output(bank.bytes.data() + written, p.message.offset - written);
      output(dump.bytes.data(), dump.bytes.size());
      written = p.message.offset + p.message.length;
    }
    if (isWriting) output(bank.bytes.data() + written, bank.bytes.size() - written);
  }
  return std::nullopt;
}

RebuildOutcome rebuildFromListing(const InputFile& listing, RunLinkTable& linkTable,
                                  const InputFile* base, const RebuiltBytesOutput& output) {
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
  if (base) {
    if (std::optional<Problem> problem = checkBase(*base)) {
      outcome.problems.push_back(std::move(*problem));
      return outcome;
    }
  }
  // Memory runs out only where the system gives less than a program needs:
  // said, never an abort.
  try {
    return ListingRebuild(listing, linkTable, base).run(output);
  } catch (const std::bad_alloc&) {
    outcome.problems.emplace_back(ProblemKind::kOutOfMemory);
    return outcome;
  }
}

}  // namespace tev
