#include "split_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "name_fields.h"
#include "program.h"

namespace tev {

namespace {

std::string joinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// Moves the finished file into place unless the target exists by now.
bool moveIntoPlace(const std::string& from, const std::string& to) {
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

// Writes `bytes` to a new hidden file in `directory` named after `name`;
// returns its path, or an empty string with errno set.
std::string writeTemporaryFile(const std::string& directory, const std::string& name,
                               const Bytes& bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary =
        joinPath(directory, "." + name + ".part" + (attempt ? std::to_string(attempt) : ""));
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::string();
    }
    int error = 0;
    for (size_t done = 0; done < bytes.size() && !error;) {
      const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n > 0)
        done += static_cast<size_t>(n);
      else if (n == 0)
        error = EIO;
      else if (errno != EINTR)
        error = errno;
    }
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

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string renderSplitFileName(size_t position, size_t programCount, const std::string& programName) {
  const size_t digits = std::max<size_t>(3, std::to_string(programCount).size());
  std::string name = std::to_string(position);
  name.insert(0, digits - std::min(digits, name.size()), '0');

  const size_t first = programName.find_first_not_of(' ');
  const std::string_view trimmed =
      first == std::string::npos
          ? std::string_view()
          : std::string_view(programName).substr(first, programName.find_last_not_of(' ') + 1 - first);
  if (std::any_of(trimmed.begin(), trimmed.end(), isLetterOrDigit)) {
    name += '-';
    for (char c : trimmed) name += isLetterOrDigit(c) || c == '-' || c == '_' ? c : '_';
  }
  return name + ".syx";
}

int writeSplitFiles(Sink& out, Sink& err, const std::string& toolName, const Bank& bank,
                    const std::string& directory) {
  const char* tool = toolName.c_str();
  struct stat st;
  if (stat(directory.c_str(), &st) != 0) {
    if (errno == ENOENT)
      err.printf("%s: ERROR: directory %s does not exist.\n", tool, directory.c_str());
    else
      err.printf("%s: ERROR: cannot use directory %s: %s.\n", tool, directory.c_str(),
                 std::strerror(errno));
    return 1;
  }
  if (!S_ISDIR(st.st_mode)) {
    err.printf("%s: ERROR: %s is not a directory.\n", tool, directory.c_str());
    return 1;
  }
  const std::vector<BankProgram> programs = findBankPrograms(bank);
  std::vector<std::string> names, targets;
  for (const BankProgram& p : programs) {
    NameFields fields;
    decodeNameFields(messageBytes(bank.bytes, bank.messages[p.message]), fields);
    names.push_back(renderSplitFileName(p.position, programs.size(), fields.programName));
    targets.push_back(joinPath(directory, names.back()));
    if (lstat(targets.back().c_str(), &st) == 0) {
      err.printf("%s: ERROR: %s already exists; nothing was written.\n", tool, targets.back().c_str());
      return 1;
    }
  }

  // Every file is complete under its temporary name before any is renamed,
  // so a full disk leaves nothing behind.
  std::vector<std::string> temporaries;
  auto removeTemporaries = [&](size_t from) {
    for (size_t i = from; i < temporaries.size(); ++i) unlink(temporaries[i].c_str());
  };
  for (size_t i = 0; i < programs.size(); ++i) {
    const std::string t =
        writeTemporaryFile(directory, names[i], messageBytes(bank.bytes, bank.messages[programs[i].message]));
    if (t.empty()) {
      const int error = errno;
      removeTemporaries(0);
      err.printf("%s: ERROR: cannot write %s: %s; nothing was written.\n", tool, targets[i].c_str(),
                 std::strerror(error));
      return 1;
    }
    temporaries.push_back(t);
  }
  for (size_t i = 0; i < programs.size(); ++i) {
    if (!moveIntoPlace(temporaries[i], targets[i])) {
      const int error = errno;
      removeTemporaries(i);
      err.printf("%s: ERROR: cannot write %s: %s; the files before it are written.\n", tool,
                 targets[i].c_str(), std::strerror(error));
      return 1;
    }
    out.printf("%s\n", targets[i].c_str());
  }
  return 0;
}

}  // namespace tev
