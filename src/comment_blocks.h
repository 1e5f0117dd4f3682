// Header and footer comment blocks, and the small side files that feed them.
//
// Side files are optional plain text beside the dump (base name + ".aut",
// ".txt", ".rig", ".use") or in the current directory ("author.dat",
// "rig.dat", "tev.dat").  A missing side file is never an error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "options.h"

namespace tev {

// Prints the boxed header block (or the "Program:" line under -p), the
// author, the dump's date, the description and the notes.
void doTEVheader(Run& run, const std::string& fileName, const std::string& ProgramName,
                 const std::string& AlgorithmName, const std::string& QuickKeyNames);

// The dump file's modification date as "month/day/year", or empty when its
// status cannot be read.
std::string dateStringFromFile(const std::string& fileName);

// `fileName` without the extension of its last path component.
std::string getShortenedFileName(std::string_view fileName);

// The trimmed first line of file `fn` (at most 199 characters), or nothing
// when the name is empty, the file cannot be opened or holds no line.
std::optional<std::string> getSingleLineFromFile(const std::string& fn);
std::optional<std::string> getSingleLineFromOneOfTwoFiles(const std::string& baseName,
                                                          const char* ext, const char* otherFile);

// Prints file `fn` as a comment block under `title`; 1 when printed, else 0.
int printCommentedDataFromFile(Sink& out, const std::string& fn, const char* title);
int getCommentedDataFromOneOfTwoFile(Sink& out, const std::string& baseName, const char* ext,
                                     const char* otherFile, const char* title);

}  // namespace tev
