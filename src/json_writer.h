// The JSON document of a dump file: its decoded programs as data, for owners
// who keep their programs in a librarian, a spreadsheet or version control.
// doc/tev-program.schema.json describes every key; keys come in the order
// given there, and a key whose fact is absent holds null rather than being
// left out, so every entry of one kind has the same shape.  A program that
// could not be converted has an entry of its own kind: its messages in place
// of its modules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "comment_blocks.h"
#include "display_texts.h"
#include "program.h"
#include "program_loader.h"
#include "sink.h"

namespace tev {

class JsonOutput;

// The format and its version, the value of the document's "schema" key.
inline constexpr const char* kJsonSchemaName = "tev-program/1";

// The facts of a document that belong to the file, not to one program: the
// files converted and the comment-block facts (null when left out).
struct JsonFileFacts {
  std::string dumpFileName;
  std::string linkFileName;  // empty when none was named
  const CommentFacts* comments = nullptr;
};

// Where a program's dump message stands in the file.
struct ProgramPlace {
  size_t position = 1;       // among the file's program dumps, from 1
  bool isTruncated = false;  // the message has no closing 0xF7
  size_t sameAs = 0;         // the position of an earlier byte-identical dump; 0: none
};

// What the listing prints in place of a program it cannot convert, one
// message at a time.
struct ProgramMessage {
  const char* kind = "";  // as the schema names it (renderMessageKind)
  std::string text;  // as the listing prints it, without its last line end
};

// Writes one document program by program, so that a bank of thousands of
// programs is never held whole: the file's facts, then each program as it
// comes, indented by two blanks a level; finish() closes the document and
// ends the line.  Text that is not valid UTF-8 (side files, file names) gets
// U+FFFD in place of each bad sequence, so the output is always valid JSON
// in valid UTF-8.
class JsonDocumentWriter {
 public:
  JsonDocumentWriter(Sink& out, const JsonFileFacts& file);
  ~JsonDocumentWriter();

  void writeProgram(const ProgramPlace& place, const Program& program, const ProgramTexts& texts);
  // A program that could not be converted: its names and algorithm (from
  // `program`, whose layout number is 0 when the dump's algorithm number
  // names no algorithm) and the messages.
  void writeUnconvertedProgram(const ProgramPlace& place, const Program& program,
                               const std::vector<ProgramMessage>& messages);
  void finish();

 private:
  Sink& out_;
  std::unique_ptr<JsonOutput> json_;  // the document, open until finish()
};

// The schema's names for the kinds of message: the decoder's diagnostics,
// and the load problems the listing prints in place of a program ("" for
// one it does not print).
const char* renderMessageKind(DiagnosticKind kind);

}  // namespace tev
