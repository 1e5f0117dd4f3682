// Header and footer comment blocks, and the small side files that feed them.
//
// Side files are optional plain text beside the dump (base name + ".aut",
// ".txt", ".rig", ".use") or in the current directory ("author.dat",
// "rig.dat", "tev.dat").  A missing side file is never an error.  A dump
// from standard input ("-") has no side files of its own; the fall-back
// files in the current directory still count.  A side file is read only when
// it is a regular file (or a symbolic link to one), and no further than its
// first 64,000 bytes: anything else, such as a FIFO or a device, counts as
// missing, so that a stray name never stalls a run.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "program.h"
#include "sink.h"

namespace tev {

// What the comment blocks say, read from the side files once per dump file;
// the listing's blocks and the JSON document both show it.  The texts are the
// files' bytes as they are.
struct CommentFacts {
  std::optional<std::string> author;       // "<base>.aut", else "author.dat": first line, trimmed
  std::string dateCreated;                 // the dump file's modification date, local
                                           // "month/day/year"; empty when unreadable
  std::optional<std::string> description;  // "<base>.txt", whole
  std::optional<std::string> notes;        // "<base>.rig", else "rig.dat", whole
  std::optional<std::string> usage;        // "<base>.use", whole
};

// The side files of a dump as the edge read them: each nothing when it is
// missing or cannot be read.
struct SideFileTexts {
  std::optional<std::string> ownAuthor;      // "<base>.aut", its first 199 bytes
  std::optional<std::string> defaultAuthor;  // "author.dat", likewise
  std::optional<std::string> description;    // "<base>.txt"
  std::optional<std::string> ownNotes;       // "<base>.rig"
  std::optional<std::string> defaultNotes;   // "rig.dat"
  std::optional<std::string> usage;          // "<base>.use"
  std::optional<std::time_t> dumpModified;   // for standard input, the run's time
};

// The side files' names beside dump file `fileName` (none for standard
// input) and in the current directory.
struct SideFileNames {
  std::string ownAuthor, defaultAuthor, description, ownNotes, defaultNotes, usage;
};
SideFileNames sideFileNamesOf(const std::string& fileName);

// The longest first line of a side file that is used, in bytes.
constexpr size_t kMaxFirstLineBytes = 199;

// The facts the side files give.  A side file that could not be read is
// left out, and so is an author file without a line; a text that opens but
// holds nothing counts.
CommentFacts commentFactsOf(const SideFileTexts& texts);

// The boxed header block (or the "Program:" line without the display box),
// the author, the dump's date, the description and the notes; the side
// files' texts cut into comment lines of at most 59 bytes, never inside a
// well-formed UTF-8 character.
void writeHeaderBlock(Sink& out, const CommentFacts& facts, const NameFields& names,
                      bool withDisplayBox);
// "END OF PROGRAM", the usage notes (cut as in the header block) and the
// credit line.
void writeFooterBlock(Sink& out, const CommentFacts& facts);

// `fileName` without the extension of its last path component.
std::string baseName(std::string_view fileName);
// The base name of the dump's side files: empty for standard input.
std::string sideFileBase(const std::string& fileName);

// The first line of a text (of its first 199 bytes), without blanks at
// either end (a zero byte ends it sooner), or nothing when the text is empty.
std::optional<std::string> firstLineOf(std::string_view text);

}  // namespace tev
