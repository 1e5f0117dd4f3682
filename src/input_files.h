// Everything a run reads, gathered in one step before the core runs: the
// files the command line names, "tev.dat", the side files of the comment
// blocks, the saved algorithm texts and the assignment files.  The core then
// works on these values alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "comment_blocks.h"
#include "file_access.h"
#include "options.h"
#include "program_loader.h"

namespace tev {

// One file as read: nothing when it could not be read.
struct InputFile {
  std::string name;
  bool isRead = false;
  ByteBuffer bytes;
};

// Linkage sections saved by -a, which a listing shows in place of the
// computed one: the one named after the dump ("<base>.atx") first, then the
// one of the algorithm number ("U<n>.atx").  Only those that could be read.
struct SavedAlgorithmTexts {
  std::optional<std::string> ofDump;
  std::vector<std::pair<int, std::string>> ofNumber;

  // The text a program on user algorithm U<number> shows, or null.
  const std::string* find(int number) const;
};

struct RunInputs {
  // The files the mode reads, in command-line order: the dump (or bank)
  // first, then the link table; --diff reads up to four.
  std::vector<InputFile> files;
  CommentFacts facts;  // empty under -n and in the modes without blocks
  SavedAlgorithmTexts savedAlgorithmTexts;
  std::vector<InputFile> assignmentFiles;  // --set-file, in order
  std::optional<InputFile> base;           // --base
  // --from-json's document, opened to be read as it comes (the dump's
  // InputFile then holds no bytes); null when it could not be opened.
  std::shared_ptr<ByteStream> documentStream;

  const InputFile& dump() const { return files.front(); }
  // The file named at `index`, or null when fewer were named.
  const InputFile* file(size_t index) const { return index < files.size() ? &files[index] : nullptr; }
};

// The run's link table: the file named at `file` as read (null: none named).
RunLinkTable runLinkTableOf(const InputFile* file);

// The most a mode reads of its first file: a bank a byte past its limit, so
// that a larger one is refused; an edit as much, as it may take programs of
// a bank (a file of one program is refused past 64,000 bytes).
size_t dumpReadLimit(Mode mode);

// The comment-block facts of the side files of dump file `dumpFileName`.
CommentFacts readCommentFacts(FileSource& source, const std::string& dumpFileName);

// The saved algorithm texts a listing of dump file `dumpFileName` shows for
// programs on the user algorithms `numbers`.
SavedAlgorithmTexts readSavedAlgorithmTexts(FileSource& source, const std::string& dumpFileName,
                                            const std::vector<int>& numbers);

// Applies "tev.dat"'s letters to `line`, then reads everything the run needs.
RunInputs gatherRunInputs(CommandLine& line, FileSource& source);

}  // namespace tev
