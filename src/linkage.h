// The linkage section of a program on a user algorithm: where every input of
// every listed module takes its signal from, matched from the link records
// of the algorithm layout; and the algorithm text file that saves it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display_texts.h"
#include "file_access.h"
#include "program.h"
#include "sink.h"

namespace tev {

// Matches the layout's link records to the listed modules; the decoder
// keeps the result as Program::linkage.
Linkage decodeLinkage(const Program& program);

// The section's lines, wrapped before 60 columns, as they are listed and
// saved: "Name <- (Source Out 1, Left Input)".
std::string renderLinkageLines(const Program& program, const ProgramTexts& texts,
                               const Linkage& linkage);

// One input as the section names it: "Left Input", "Right Input" or
// "Cho Out 1", the source's display name without its leading blanks (a
// second chip's "ii" marker stays).
std::string renderLinkageInput(const LinkageInput& input, const ProgramTexts& texts);

// Writes the section: a saved algorithm text (`saved`, when there is one)
// in place of the computed lines, unless `saveTextFile`, which computes the
// lines and also writes them to "U<n>.atx" in `files`.  False when that file
// cannot be written: the listing then says so.
bool writeLinkageSection(Sink& out, const Program& program, const ProgramTexts& texts,
                         const std::string* saved, bool saveTextFile, FileTarget& files);

// Writes the linkage lines to the algorithm text file, replacing it whole
// by a rename, never through a symbolic link, and never over a file that
// starts with 0xF0 (a dump or link table saved under that name).  The
// problem when it cannot be written.
std::optional<Problem> saveAlgorithmTextFile(const Program& program, const ProgramTexts& texts,
                                             FileTarget& files);
// Its name: "U<n>.atx".
std::string renderAlgorithmTextFileName(const Program& program);

}  // namespace tev
