// The core's only view of files.  The command line reads and writes them on
// disk (file_io.h); the browser page hands over the files the user picked and
// keeps what a run writes in memory.  The core names files but never opens,
// stats or renames one itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "problem.h"

namespace tev {

// An allocator whose resize leaves new bytes unfilled: a file's bytes are
// read over them at once, so filling megabytes with zeros first is waste.
template <typename T>
struct UnfilledAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };
  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
// The buffer a whole input file is read into.
using ByteBuffer = std::vector<uint8_t, UnfilledAllocator<uint8_t>>;

// The file name "-" names standard input, for the dump and for the link
// table.  Nothing else is ever looked up by that name.
inline bool isStandardInputName(const std::string& name) { return name == "-"; }

// A program dump and a link table are read whole, cut at this size; so are
// side files and assignment files.
constexpr size_t kMaxFileBytes = 64000;

// What a whole-file read accepts.
enum class FileKind {
  kAny,          // the dump, a bank, a link table or an assignment file: any
                 // file that can be read
  kRegularOnly,  // side files, saved algorithm texts, tev.dat: a regular file
                 // (or a link to one); a FIFO or a device counts as missing,
                 // so that a stray name never stalls a run
};

// A file read a piece at a time, for an input whose size has no fixed limit
// (a bank's JSON document): its reader bounds what it keeps.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Up to `most` bytes into `into`: how many, 0 at the end or on an error.
  virtual size_t read(uint8_t* into, size_t most) = 0;
  // errno of a read error that ended the bytes, else 0.
  virtual int error() const { return 0; }
};

// Where a run's inputs come from.  "-" names standard input, which is read
// once, whatever asks for it.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // At most `limit` bytes of `name` into `bytes`; false when it cannot be
  // read (missing, a directory, or not what `kind` allows).  A read error
  // after opening keeps what was read before it.
  virtual bool readFile(const std::string& name, size_t limit, FileKind kind,
                        ByteBuffer& bytes) = 0;
  // When the file was last changed; for standard input, now.  Nothing when
  // its status cannot be read.
  virtual std::optional<std::time_t> modificationTime(const std::string& name) = 0;
  // `name` (any file that can be read, as kAny) to be read a piece at a
  // time, without a limit: its reader bounds what it keeps.  Null when it
  // cannot be opened.  Unless a source says otherwise, the file as
  // readFile gives it, up to a byte past 16 MiB.
  virtual std::unique_ptr<ByteStream> openStream(const std::string& name);
};

// What a file written through a temporary name may replace at its path.
enum class Replacing {
  kNothing,       // any existing name, a dangling symbolic link too, fails
  kRegularFile,   // a writable regular file, never a symbolic link
  kNonSysexFile,  // as kRegularFile, unless its first byte is 0xF0: a System
                  // Exclusive file, such as a dump saved under that name
};

// One file a run writes: its path and its whole content.
struct FileToWrite {
  std::string path;
  std::string_view bytes;
};

// Where a run's files go.  Every file is written whole or not at all.
class FileTarget {
 public:
  virtual ~FileTarget() = default;
  // Writes `file` if `replacing` allows what is at its path.  Nothing, or
  // the problem `failure` (kind and file filled in, systemError added).
  virtual std::optional<Problem> writeFile(const FileToWrite& file, Replacing replacing,
                                           ProblemKind failure) = 0;
  // Writes every file into the existing `directory`: none when a target
  // exists or the directory cannot be used; every file complete in a place
  // of the run's own before any is moved into place, none over an existing
  // name, and when one cannot be moved the ones before it go back.  `written`
  // is called with each path once all are in place.  Nothing, or the problem.
  virtual std::optional<Problem> writeFilesTogether(
      const std::string& directory, const std::vector<FileToWrite>& files,
      const std::function<void(const std::string& path)>& written) = 0;
};

// The bytes of a file read whole, as a stream.
class HeldBytesStream : public ByteStream {
 public:
  explicit HeldBytesStream(ByteBuffer bytes) : bytes_(std::move(bytes)) {}
  size_t read(uint8_t* into, size_t most) override {
    const size_t n = most < bytes_.size() - at_ ? most : bytes_.size() - at_;
    for (size_t i = 0; i < n; ++i) into[i] = bytes_[at_ + i];
    at_ += n;
    return n;
  }

 private:
  ByteBuffer bytes_;
  size_t at_ = 0;
};

inline std::unique_ptr<ByteStream> FileSource::openStream(const std::string& name) {
  ByteBuffer bytes;
  constexpr size_t kBankLimitAndAByte = (size_t{16} << 20) + 1;
  if (!readFile(name, kBankLimitAndAByte, FileKind::kAny, bytes)) return nullptr;
  return std::make_unique<HeldBytesStream>(std::move(bytes));
}

}  // namespace tev
