// Header and footer comment blocks, and the small side files that feed them.
//
// Side files are optional plain text beside the dump (base name + ".aut",
// ".txt", ".rig", ".use") or in the current directory ("author.dat",
// "rig.dat", "tev.dat").  A missing side file is never an error.  A dump
// from standard input ("-") has no side files of its own; the fall-back
// files in the current directory still count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program.h"
#include "sink.h"

namespace tev {

// The boxed header block (or the "Program:" line without the display box),
// the author, the dump's date, the description and the notes.
void writeHeaderBlock(Sink& out, const std::string& fileName, const NameFields& names,
                      bool withDisplayBox);
// "END OF PROGRAM", the usage notes and the credit line.
void writeFooterBlock(Sink& out, const std::string& fileName);

// The file's modification date as "month/day/year" (for standard input, the
// day of the run), or empty when its status cannot be read.
std::string renderFileDate(const std::string& fileName);

// `fileName` without the extension of its last path component.
std::string baseName(std::string_view fileName);
// The base name of the dump's side files: empty for standard input.
std::string sideFileBase(const std::string& fileName);

// The trimmed first line of file `fn` (at most 199 characters), or nothing
// when the name is empty, the file cannot be opened or holds no line.
std::optional<std::string> readFirstLine(const std::string& fn);
// Of "<base>.<ext>" (unless `base` is empty), else of `otherFile` (when not
// null).
std::optional<std::string> readFirstLineOfEither(const std::string& base, const char* ext,
                                                 const char* otherFile);

// File `fn` as a comment block under `title`, cut into pieces of at most 59
// characters; false (and nothing written) when it cannot be opened.
bool writeCommentedFile(Sink& out, const std::string& fn, const char* title);
bool writeCommentedFileOfEither(Sink& out, const std::string& base, const char* ext,
                                const char* otherFile, const char* title);

}  // namespace tev
