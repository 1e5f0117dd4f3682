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

// The facts of the side files of dump file `fileName`.  A side file that
// cannot be read is left out, and so is an author file without a line; a
// text that opens but holds nothing counts.
CommentFacts readCommentFacts(const std::string& fileName);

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

// The trimmed first line of file `fn` (at most 199 characters), or nothing
// when the name is empty, the file is not a regular file that can be read,
// or holds no line.
std::optional<std::string> readFirstLine(const std::string& fn);

}  // namespace tev
