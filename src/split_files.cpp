#include "split_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "file_io.h"
#include "name_fields.h"
#include "program.h"

namespace tev {

namespace {

std::string joinPath(const std::string& directory, const std::string& name) {
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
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
    const Bytes message = messageBytes(bank.bytes, bank.messages[programs[i].message]);
    const std::string t = writeTemporaryFileBeside(
        targets[i], std::string_view(reinterpret_cast<const char*>(message.data()), message.size()));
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
    if (!moveTemporaryIntoPlace(temporaries[i], targets[i], Replacing::kNothing)) {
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
