// Whole-file reads for the dump and the algorithm link table, bounded reads
// of the small text files beside them, and files written whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_access.h"

namespace tev {


// Reads at most `max` bytes of the regular file `path` into `out`.  Returns
// false when the file cannot be opened or is a directory; a read error after
// opening keeps what was read before it.
bool readFileBytes(const std::string& path, size_t max, ByteBuffer& out);

// Reads `stream` up to its end or `max` bytes into `out`.  False when
// there is no stream or it fails before its end.
bool readStreamBytes(std::FILE* stream, size_t max, ByteBuffer& out);

// Whether `a` and `b` name the same existing file on disk (through links
// too); "-" names standard input.
bool isSameFile(const std::string& a, const std::string& b);

// An input file that is also the run's standard output.
struct InputAsOutput {
  std::string name;
  bool isEmpty = false;
};

// The first of `names` (as the command line names them; "-" is `input`)
// that is the same regular file as `output` (same device and inode), or
// nothing.  What is written there would overwrite the input while it is
// read, or leave its old tail behind a shorter output; a ">" onto it has
// emptied it already.  A terminal or a pipe is never the same file.
std::optional<InputAsOutput> findInputThatIsOutput(std::FILE* output, std::FILE* input,
                                                   const std::vector<std::string>& names);

// Reads at most `max` bytes of `path` into `out` when it is a regular file,
// or a symbolic link to one.  False for anything else: a missing or
// unreadable file, a directory, a FIFO or a device, none of which is waited
// on.  A read error after opening keeps what was read before it.  The side
// files and the saved algorithm texts are read so.
bool readRegularFile(const std::string& path, size_t max, std::string& out);

// ---- Files written on disk --------------------------------------------------
//
// Every file is written to a new temporary file beside it, with a name no
// other file has (created exclusively, another name tried while one exists),
// and then renamed into place: a stale temporary file of a run that was
// killed never blocks a later one, and two runs that write the same file at
// once both succeed, the last rename winning.

// Writes `bytes` to `path` whole or not at all: to a new temporary file in
// the same directory, which is then renamed to `path` if `replacing` allows
// what is there.  False, with errno set and no temporary file left, when
// it is refused or fails; `path` then keeps what it held.
bool writeFileAtomically(const std::string& path, std::string_view bytes, Replacing replacing);

// The two steps of writeFileAtomically, for writers of several files that
// finish every temporary file before renaming any.  The first writes
// `bytes` to a new hidden file beside `path` (".<name>.<unique>.part") and
// returns its path, or an empty string with errno set and nothing left
// behind.  The second renames it to `path` if `replacing` allows what is
// there (looked at again when another file took the name meanwhile); false
// with errno set, the temporary file kept.
std::string writeTemporaryFileBeside(const std::string& path, std::string_view bytes);
bool moveTemporaryIntoPlace(const std::string& temporary, const std::string& path,
                            Replacing replacing);

// The command line's inputs on disk: files by name, and standard input
// ("-"), read once for every name that names it (the first read's limit
// decides how much is kept; a later read takes as much of it as its limit
// allows).
class DiskFileSource : public FileSource {
 public:
  explicit DiskFileSource(std::FILE* standardInput) : standardInput_(standardInput) {}
  bool readFile(const std::string& name, size_t limit, FileKind kind,
                ByteBuffer& bytes) override;
  std::optional<std::time_t> modificationTime(const std::string& name) override;
  std::unique_ptr<ByteStream> openStream(const std::string& name) override;

 private:
  std::FILE* standardInput_;
  bool isStandardInputRead_ = false;
  bool isStandardInputReadable_ = false;
  ByteBuffer standardInputBytes_;
};

// The files a run writes, on disk, each through a temporary file renamed
// into place; never over one of the run's input files (a hex-text dump saved
// as U5.atx, say, is not protected by its first byte).
class DiskFileTarget : public FileTarget {
 public:
  explicit DiskFileTarget(std::vector<std::string> inputNames) : inputNames_(std::move(inputNames)) {}
  std::optional<Problem> writeFile(const FileToWrite& file, Replacing replacing,
                                   ProblemKind failure) override;
  std::optional<Problem> writeFilesTogether(
      const std::string& directory, const std::vector<FileToWrite>& files,
      const std::function<void(const std::string& path)>& written) override;

 private:
  std::vector<std::string> inputNames_;
};

}  // namespace tev
