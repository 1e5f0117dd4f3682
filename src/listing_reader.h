// Reading a TEV listing back: its text to a model of what it says.
//
// Every form TEV writes is read: compact and verbose, with or without the
// comment blocks (boxed or with the "Program:" line), one program or an
// --all listing of a bank (a program starts at each "Device ID" line), and
// the CGI page (the page frame dropped, "&lt;", "&gt;", "&amp;", "&quot;",
// "&#39;" and "&#N;" undone).  It is tolerant of what mail and web pages do
// to text: CRLF or CR line ends, tabs, blanks added or lost in the alignment
// and trailing blanks.
//
// What is read: the four header lines, the display box of the header block
// (it shows the algorithm name and the Quick Key names, which the header
// lines do not), and each module entry with its texts as listed (the value
// with its " cc:..." and " fk[k]" markers).  Comment lines, the decoder's
// report lines ("ERROR: ...", "# Data error ..."), the linkage section and
// anything before a program's "Device ID" line are passed over: they describe
// no byte of the dump, or one that the link table gives.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tev {

// One value as a module entry lists it.
struct ListedText {
  std::string text;   // as listed, blanks at either end removed
  std::string title;  // the verbose listing's "# Title", else empty
  bool hasTitle = false;
  size_t line = 0;    // 1-based
};

struct ListedModule {
  std::string name;   // as listed, blanks at either end removed (a chip
                      // marker " i" or "ii" stays at its front)
  size_t line = 0;
  bool isVerbose = false;
  std::vector<ListedText> texts;
};

struct ListedProgram {
  size_t line = 0;  // its "Device ID" line
  std::string deviceName;
  std::string softwareVersion;
  bool hasSecondChipMark = false;
  std::string programName;  // trailing blanks removed
  size_t programNameLine = 0;
  std::string algorithm;    // "F2", "U5 (ChoDly)"
  size_t algorithmLine = 0;
  // From the display box, when the listing has one.
  std::optional<std::string> boxAlgorithmName;
  std::optional<std::string> boxQuickKeyNames;
  std::vector<ListedModule> modules;
};

// Why a listing cannot be read: the line and the reason.
struct ListingReadProblem {
  size_t line = 0;
  std::string reason;
};

struct ListingDocument {
  std::vector<ListedProgram> programs;
  std::optional<ListingReadProblem> problem;  // nothing else counts then
};

// The reason given, for line 1, for a text without a single program
// listing: the page takes such a text for some other file.
constexpr std::string_view kNoListingReason = "no program listing here: it has no \"Device ID\" line";

// The most text one program's entry may span, from its "Device ID" line to
// its last module line: a listing file of one program holds at most as
// much, and it bounds what one program costs in memory.
constexpr size_t kMaxProgramEntryBytes = 64000;

// A listing read one program at a time: each program is made when asked
// for, and nothing of the programs before it is kept, so a bank's listing
// of 16 MiB costs one program's memory besides its text.  `text` must
// outlive the reader.
class ListingReader {
 public:
  explicit ListingReader(std::string_view text);
  ListingReader(const ListingReader&) = delete;
  ListingReader& operator=(const ListingReader&) = delete;
  ~ListingReader();

  // The next program, or nothing at the end of the text or after a problem.
  // A text without any program ends with the problem kNoListingReason.
  std::optional<ListedProgram> next();
  const std::optional<ListingReadProblem>& problem() const;
  size_t programsRead() const;

 private:
  class Reader;
  std::unique_ptr<Reader> reader_;
};

// The whole listing at once, for texts known to be small (tests).
ListingDocument readListing(std::string_view text);

// A listed text taken apart: the value, the controller that moves it
// ("cc:SOURCE[LOWER,UPPER]", or "cc[LOWER,UPPER]" for a source without a
// name) and the slot keys (" fk[k]") on it.
struct ListedTextParts {
  std::string value;
  bool hasController = false;
  std::string controllerSource;
  std::string lowerBound, upperBound;
  std::vector<int> slotKeys;
};
ListedTextParts splitListedText(std::string_view text);

// A text as compared between a listing and its dump: blanks left out and
// ASCII letter case folded, as value entry compares them.
std::string comparableText(std::string_view text);

}  // namespace tev
