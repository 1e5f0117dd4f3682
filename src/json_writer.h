// The JSON document of a dump file: its decoded programs as data, for owners
// who keep their programs in a librarian, a spreadsheet or version control.
// doc/tev-program.schema.json describes every key; keys come in the order
// given there, and a key whose fact is absent holds null rather than being
// left out, so every document of one version has the same shape.
#pragma once

#include <string>
#include <vector>

#include "comment_blocks.h"
#include "display_texts.h"
#include "program.h"
#include "sink.h"

namespace tev {

// The format and its version, the value of the document's "schema" key.
inline constexpr const char* kJsonSchemaName = "tev-program/1";

// A decoded program with its display texts.
struct RenderedProgram {
  const Program& program;
  const ProgramTexts& texts;
};

// What one document holds: the files converted, the comment-block facts
// (null when they are left out) and the dump file's programs in file order.
struct JsonDocument {
  std::string dumpFileName;
  std::string linkFileName;  // empty when none was named
  const CommentFacts* comments = nullptr;
  std::vector<RenderedProgram> programs;
};

// Writes the document, indented by two blanks, and a line end.  Text that is
// not valid UTF-8 (side files, file names) gets U+FFFD in place of each bad
// sequence, so the output is always valid JSON in valid UTF-8.
void writeJsonDocument(Sink& out, const JsonDocument& document);

}  // namespace tev
