// A program dump from what a listing says (--from-listing): the inverse of
// the listing.
//
// The dump starts as the algorithm's empty dump (every value at the lowest
// raw value of its type, no controller, no slot) or as a base dump (--base),
// and the listing's program name, values, controllers and slots are entered
// into it as --set enters them (program_edit.h): a text several raw values
// show enters the lowest of them, and a value whose text the dump already
// shows keeps its raw words.  So a base dump changes exactly where its
// listing was edited, by the same bytes as --set of those changes.
//
// The result is loaded again and its texts compared with the listing's: a
// dump that would list differently is never returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bytes.h"
#include "listing_reader.h"
#include "problem.h"
#include "program_loader.h"

namespace tev {

struct RebuiltDump {
  std::vector<uint8_t> bytes;  // empty when refused
  // Values of titled parameters the listing does not show (those of a
  // bypassed module past its switch, those with an empty text), which took
  // the lowest raw value of their type; 0 on a base dump.
  long valuesNotListed = 0;
  // Listed values whose text other raw values of their table show too, which
  // took the lowest of them; 0 on a base dump.
  long valuesIndistinct = 0;
  std::optional<Problem> problem;  // why nothing was made

  bool isRebuilt() const { return !problem; }
};

// The dump `listed` describes.  `fileName` names the listing in problems;
// `linkTable` gives a user algorithm's layout; `base`, when given, is the
// dump (as its file's bytes) whose other bytes the result keeps.
RebuiltDump rebuildDump(const ListedProgram& listed, const std::string& fileName,
                        RunLinkTable& linkTable, const std::optional<Bytes>& base,
                        const std::string& baseFileName);

// The empty dump of an algorithm: the name fields, an empty controller
// table, no slots, `parameterWords` zero words (their count stated as at
// most 255, the most a word holds) and the closing 0xF7.
// `algorithmNumber` as the dump holds it (0..63 for U1..U64, 64.. for F1..).
std::vector<uint8_t> layOutEmptyDump(int algorithmNumber, const NameFields& names,
                                     long parameterWords);

// The dump a decoded program's described facts make, as --from-json makes it
// from the program's document: the canonical name fields, controller table
// and slots, every parameter's words and 0 in every other word.  A dump that
// differs from it holds bytes no other field of the document describes.
std::vector<uint8_t> layOutDescribedDump(const Program& program);

}  // namespace tev
