#include "file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tev {

bool readFileBytes(const std::string& path, size_t max, ByteBuffer& out) {
  out.clear();
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  // One block read straight into the buffer; no stdio buffer in between.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // A regular file is read at its size (plus one byte, to notice growth)
  // rather than into a zero-filled buffer of the largest size.
  size_t want = max;
  if (S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<size_t>(st.st_size) < max)
    want = static_cast<size_t>(st.st_size) + 1;
  out.resize(want);
  size_t n = std::fread(out.data(), 1, want, f);
  if (n == want && want < max) {  // the file grew after fstat
    out.resize(max);
    n += std::fread(out.data() + n, 1, max - n, f);
  }
  std::fclose(f);
  out.resize(n);
  return true;
}

bool readStreamBytes(std::FILE* stream, size_t max, ByteBuffer& out) {
  out.clear();
  if (!stream) return false;
  // Pipes deliver in pieces: read until the end, an error or the limit.
  constexpr size_t kPiece = 65536;
  while (out.size() < max) {
    const size_t had = out.size();
    out.resize(had + std::min(kPiece, max - had));
    const size_t want = out.size() - had;
    const size_t n = std::fread(out.data() + had, 1, want, stream);
    out.resize(had + n);
    if (n < want) break;
  }
  return !std::ferror(stream);
}

namespace {

bool statFile(const std::string& name, struct stat& st) {
  if (isStandardInputName(name)) return fstat(STDIN_FILENO, &st) == 0;
  return !name.empty() && stat(name.c_str(), &st) == 0;
}

}  // namespace

bool isSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return statFile(a, sa) && statFile(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<InputAsOutput> findInputThatIsOutput(std::FILE* output, std::FILE* input,
                                                   const std::vector<std::string>& names) {
  struct stat out {};
  if (!output || fstat(fileno(output), &out) != 0 || !S_ISREG(out.st_mode)) return std::nullopt;
  for (const std::string& name : names) {
    struct stat st {};
    const bool isKnown = isStandardInputName(name)
                             ? input && fstat(fileno(input), &st) == 0
                             : !name.empty() && stat(name.c_str(), &st) == 0;
    if (isKnown && st.st_dev == out.st_dev && st.st_ino == out.st_ino)
      return InputAsOutput{name, st.st_size == 0};
  }
  return std::nullopt;
}

bool readRegularFile(const std::string& path, size_t max, std::string& out) {
  out.clear();
  struct stat st {};
  // Looked at before opening: opening a device can do things of its own.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A FIFO put in its place meanwhile opens without waiting for a writer,
  // and is refused below.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // Room for the file's size and one byte more, to notice that it grew.
  const size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  out.resize(std::min(max, size + 1));
  size_t got = 0;
  while (got < max) {
    if (got == out.size()) out.resize(max);
    const ssize_t n = read(fd, &out[got], out.size() - got);
    if (n > 0)
      got += static_cast<size_t>(n);
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(fd);
  out.resize(got);
  return true;
}

namespace {

// Renames `from` to `to` unless `to` exists by then.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
  // A C library without renameat2, or a file system that cannot rename so:
  // a hard link refuses an existing name just the same.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// Whether the existing file at `path`, seen as `st` by lstat, may be
// replaced; else false with errno set.
bool mayReplace(const std::string& path, const struct stat& st, Replacing replacing) {
  if (replacing == Replacing::kNothing) {
    errno = EEXIST;
    return false;
  }
  // A symbolic link stays: its target is someone's file, and the link itself
  // may be meant to point there.
  if (S_ISLNK(st.st_mode)) {
    errno = ELOOP;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
    return false;
  }
  // Renaming needs only the directory's permission; a file that could not
  // be written in place is not replaced either.
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
  if (replacing == Replacing::kRegularFile) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char first = 0;
  ssize_t n;
  while ((n = read(fd, &first, 1)) < 0 && errno == EINTR) {
  }
  const int error = errno;
  close(fd);
  if (n < 0) {
    errno = error;
    return false;
  }
  if (n == 1 && first == 0xF0) {
    errno = EEXIST;
    return false;
  }
  return true;
}

// How often a new temporary name is tried while the ones tried exist, and
// how often the target is looked at again while other writers take it.
constexpr int kNameAttempts = 100;
constexpr int kRenameAttempts = 100;

// A suffix for a temporary name that no other writer picks: this process's
// id, a count within it and 32 bits that change with every call.
std::string makeUniqueSuffix() {
  static std::atomic<uint64_t> count{0};
  static const uint64_t seed = [] {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<uint64_t>(t.tv_nsec) ^ (static_cast<uint64_t>(t.tv_sec) << 30) ^
           (static_cast<uint64_t>(getpid()) << 16);
  }();
  const uint64_t n = ++count;
  // A 64-bit mix (splitmix64) of the seed and the count.
  uint64_t z = seed + n * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%ld-%llu-%08x", static_cast<long>(getpid()),
                static_cast<unsigned long long>(n), static_cast<unsigned>(z & 0xFFFFFFFFu));
  return suffix;
}

bool writeAll(int fd, std::string_view bytes, int& error) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n == 0) {
      error = EIO;
      return false;
    } else if (errno != EINTR) {
      error = errno;
      return false;
    }
  }
  return true;
}

}  // namespace

std::string writeTemporaryFileBeside(const std::string& path, std::string_view bytes) {
  if (path.empty()) {
    errno = ENOENT;
    return std::string();
  }
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = directory + "." + name + "." + makeUniqueSuffix() + ".part";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    int error = 0;
    writeAll(fd, bytes, error);
    if (close(fd) != 0 && !error) error = errno;
    if (error) {
      unlink(temporary.c_str());
      errno = error;
      return std::string();
    }
    return temporary;
  }
  errno = EEXIST;
  return std::string();
}

bool moveTemporaryIntoPlace(const std::string& temporary, const std::string& path,
                            Replacing replacing) {
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      if (!mayReplace(path, st, replacing)) return false;
      return std::rename(temporary.c_str(), path.c_str()) == 0;
    }
    if (errno != ENOENT) return false;
    // Nothing there: nor may anything that appears meanwhile be replaced
    // unseen.  Another writer's file that took the name is looked at as any
    // file found there.
    if (renameWithoutReplacing(temporary, path)) return true;
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, Replacing replacing) {
  const std::string temporary = writeTemporaryFileBeside(path, bytes);
  if (temporary.empty()) return false;
  if (moveTemporaryIntoPlace(temporary, path, replacing)) return true;
  const int error = errno;
  unlink(temporary.c_str());
  errno = error;
  return false;
}

bool DiskFileSource::readFile(const std::string& name, size_t limit, FileKind kind,
                              ByteBuffer& bytes) {
  bytes.clear();
  if (isStandardInputName(name)) {
    if (!isStandardInputRead_) {
      isStandardInputRead_ = true;
      isStandardInputReadable_ = readStreamBytes(standardInput_, limit, standardInputBytes_);
    }
    if (!isStandardInputReadable_) return false;
    bytes.assign(standardInputBytes_.begin(),
                 standardInputBytes_.begin() +
                     static_cast<long>(std::min(limit, standardInputBytes_.size())));
    return true;
  }
  if (kind == FileKind::kAny) return readFileBytes(name, limit, bytes);
  std::string text;
  if (!readRegularFile(name, limit, text)) return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

namespace {

// A file, or standard input, read in pieces as they are asked for.
class FileByteStream : public ByteStream {
 public:
  FileByteStream(std::FILE* file, bool isOwned) : file_(file), isOwned_(isOwned) {}
  ~FileByteStream() override {
    if (isOwned_) std::fclose(file_);
  }
  FileByteStream(const FileByteStream&) = delete;
  FileByteStream& operator=(const FileByteStream&) = delete;

  size_t read(uint8_t* into, size_t most) override {
    const size_t n = std::fread(into, 1, most, file_);
    if (n == 0 && std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
    return n;
  }
  int error() const override { return error_; }

 private:
  std::FILE* file_;
  bool isOwned_;
  int error_ = 0;
};

}  // namespace

std::unique_ptr<ByteStream> DiskFileSource::openStream(const std::string& name) {
  if (isStandardInputName(name)) {
    // Read once: what another input took of it before is kept.
    if (isStandardInputRead_)
      return isStandardInputReadable_ ? std::make_unique<HeldBytesStream>(standardInputBytes_) : nullptr;
    isStandardInputRead_ = true;
    isStandardInputReadable_ = false;
    if (!standardInput_) return nullptr;
    return std::make_unique<FileByteStream>(standardInput_, false);
  }
  if (name.empty()) return nullptr;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return nullptr;
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return std::make_unique<FileByteStream>(f, true);
}

std::optional<std::time_t> DiskFileSource::modificationTime(const std::string& name) {
  if (isStandardInputName(name)) return std::time(nullptr);
  struct stat st {};
  if (name.empty() || stat(name.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

// ---- DiskFileTarget: files written on disk --------------------------------

std::optional<Problem> DiskFileTarget::writeFile(const FileToWrite& file, Replacing replacing,
                                                 ProblemKind failure) {
  for (const std::string& input : inputNames_)
    if (isSameFile(file.path, input)) return Problem(failure, file.path);
  if (writeFileAtomically(file.path, file.bytes, replacing)) return std::nullopt;
  Problem problem(failure, file.path);
  problem.systemError = errno;
  return problem;
}

namespace {

// A run of --split writes into a private folder of this name inside the
// target directory, ".tev-split-<pid>-<unique>", and moves the files out
// when every one is whole.
constexpr char kSplitFolderPrefix[] = ".tev-split-";

// The process that made a split folder, from its name; 0 when it is none.
pid_t splitFolderOwner(const char* name) {
  const size_t prefix = sizeof kSplitFolderPrefix - 1;
  if (std::strncmp(name, kSplitFolderPrefix, prefix) != 0) return 0;
  char* end = nullptr;
  const long pid = std::strtol(name + prefix, &end, 10);
  return end != name + prefix && *end == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

// Removes the split folders of runs that are gone (killed before they could
// clean up): only this user's folders, and in them only what a run puts
// there.  A folder of a live run, or one that cannot be removed, is left
// alone; no run ever looks into another's.
void removeStaleSplitFolders(const std::string& directory) {
  DIR* listing = opendir(directory.c_str());
  if (!listing) return;
  while (const dirent* entry = readdir(listing)) {
    const pid_t owner = splitFolderOwner(entry->d_name);
    if (owner == 0 || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::string folder = directory + "/" + entry->d_name;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    if (DIR* inside = opendir(folder.c_str())) {
      while (const dirent* file = readdir(inside))
        if (std::strcmp(file->d_name, ".") != 0 && std::strcmp(file->d_name, "..") != 0)
          unlinkat(dirfd(inside), file->d_name, 0);
      closedir(inside);
    }
    rmdir(folder.c_str());
  }
  closedir(listing);
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeNewFile(const std::string& path, std::string_view bytes, int& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return false;
  }
  error = 0;
  writeAll(fd, bytes, error);
  if (close(fd) != 0 && !error) error = errno;
  return error == 0;
}

}  // namespace

std::optional<Problem> DiskFileTarget::writeFilesTogether(
    const std::string& directory, const std::vector<FileToWrite>& files,
    const std::function<void(const std::string& path)>& written) {
  auto problemOf = [](ProblemKind kind, const std::string& fileName, int error) {
    Problem problem(kind, fileName);
    problem.systemError = error;
    return problem;
  };
  struct stat st {};
  if (stat(directory.c_str(), &st) != 0) {
    return problemOf(errno == ENOENT ? ProblemKind::kDirectoryMissing
                                     : ProblemKind::kDirectoryUnusable,
                     directory, errno);
  }
  if (!S_ISDIR(st.st_mode)) return problemOf(ProblemKind::kNotADirectory, directory, 0);
  for (const FileToWrite& file : files)
    if (lstat(file.path.c_str(), &st) == 0) return problemOf(ProblemKind::kSplitFileExists, file.path, 0);
  removeStaleSplitFolders(directory);

  // Every file is complete in the run's own folder before any is moved, so
  // a full disk or a kill leaves nothing among the directory's files, and
  // two runs into one directory never see each other's files half made.
  std::string folder = (directory.empty() || directory.back() == '/' ? directory : directory + "/") +
                       kSplitFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
  if (!mkdtemp(folder.data())) return problemOf(ProblemKind::kDirectoryUnusable, directory, errno);
  std::vector<std::string> made;
  std::vector<std::pair<dev_t, ino_t>> madeIds;  // each made file, to know it again
  made.reserve(files.size());
  madeIds.reserve(files.size());
  auto removeFolder = [&folder, &made] {
    for (const std::string& path : made) unlink(path.c_str());
    rmdir(folder.c_str());
  };
  for (const FileToWrite& file : files) {
    std::string path = folder + "/" + baseNameOf(file.path);
    int error = 0;
    if (!writeNewFile(path, file.bytes, error)) {
      if (error != EEXIST) unlink(path.c_str());
      removeFolder();
      return problemOf(ProblemKind::kSplitFileUnwritable, file.path, error);
    }
    struct stat madeStat {};
    lstat(path.c_str(), &madeStat);
    madeIds.emplace_back(madeStat.st_dev, madeStat.st_ino);
    made.push_back(std::move(path));
  }

  // Moved without replacing anything; when one cannot be, those moved before
  // it go back, and the directory is as it was.
  for (size_t i = 0; i < files.size(); ++i) {
    if (renameWithoutReplacing(made[i], files[i].path)) continue;
    const int error = errno;
    bool isEachBack = true;
    for (size_t back = 0; back < i; ++back) {
      // Only the run's own file goes back, not one put in its place.
      struct stat now {};
      const bool isOwn = lstat(files[back].path.c_str(), &now) == 0 && now.st_dev == madeIds[back].first &&
                         now.st_ino == madeIds[back].second;
      if (!isOwn || !renameWithoutReplacing(files[back].path, made[back])) isEachBack = false;
    }
    // What could not go back stays where it is, written whole.
    removeFolder();
    if (!isEachBack) return problemOf(ProblemKind::kSplitFileNotRenamed, files[i].path, error);
    return problemOf(error == EEXIST ? ProblemKind::kSplitFileExists : ProblemKind::kSplitFileUnwritable,
                     files[i].path, error);
  }
  rmdir(folder.c_str());
  for (const FileToWrite& file : files) written(file.path);
  return std::nullopt;
}

}  // namespace tev
