/*
 * Connects the command line to the SQLite program library. It finds the library's file, making the
 * default folder when needed, and runs --import or --find. It also lets "lib:N" stand for library
 * program N wherever a file is named. openProgramSource reads each named program and its link
 * table into a LibraryFileSource, which serves those names from memory and passes every other name
 * on to the disk source; it then appends the link table names to the command line.
 * passLibraryProgramsOn instead rewrites the arguments into /dev/fd paths of memory files. A
 * SqliteError is caught at each entry and printed as a problem message.
 */
#include "library_modes.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <map>

#include "find_terms.h"
#include "library_find.h"
#include "library_import.h"
#include "library_store.h"
#include "problem_messages.h"

namespace tev {

namespace {

// Makes `path` and the folders above it that are missing, each 0700: the
// library is the owner's alone.
bool makeFolders(const std::string& path) {
  // Makes each prefix that ends just before a '/', then the whole path. For "/a/b" that is "/a",
  // then "/a/b". Starting at 1 skips the bare root. Only EEXIST is tolerated, so any existing
  // entry of that name counts as made.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// An unset variable and an empty one both read as "".
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A failure to locate or to open leaves `problem` set, so it is printed once here and the caller
// gets null.
std::unique_ptr<ProgramLibrary> openLibrary(const CommandLine& line, Sink& err) {
  Problem problem;
  const std::optional<std::string> path = locateLibrary(line.library.file, problem);
  std::unique_ptr<ProgramLibrary> library = path ? ProgramLibrary::open(*path, problem) : nullptr;
  if (!library) err.put(renderProblemMessage(problem, line.programName, {""}));
  return library;
}

// Reads the decimal number after the four-character prefix, so "lib:42" gives 42.
std::optional<int64_t> libraryNumber(const std::string& name) {
  if (!isLibraryProgramName(name)) return std::nullopt;
  return std::strtoll(name.c_str() + 4, nullptr, 10);
}

// Reads "lib:N" names from the library, every other name from the disk.
class LibraryFileSource : public FileSource {
 public:
  explicit LibraryFileSource(FileSource& files) : files_(files) {}

  // A later add of the same name replaces the earlier one.
  void add(const std::string& name, std::string bytes, std::optional<std::time_t> modified) {
    held_[name] = {std::move(bytes), modified};
  }

  // A held name ignores `kind` and always succeeds, giving at most `limit` bytes of what was
  // added.
  bool readFile(const std::string& name, size_t limit, FileKind kind, ByteBuffer& bytes) override {
    const auto it = held_.find(name);
    if (it == held_.end()) return files_.readFile(name, limit, kind, bytes);
    const std::string& held = it->second.bytes;
    bytes.assign(held.begin(), held.begin() + static_cast<long>(std::min(limit, held.size())));
    return true;
  }
  // For a held name this is the time readProgram found, which may be nothing.
  std::optional<std::time_t> modificationTime(const std::string& name) override {
    const auto it = held_.find(name);
    if (it == held_.end()) return files_.modificationTime(name);
    return it->second.modified;
  }

 private:
  struct Held {
    std::string bytes;
    std::optional<std::time_t> modified;
  };
  FileSource& files_;
  std::map<std::string, Held> held_;
};

// The link table names to add for the library programs a run names: after
// the dump in the modes of one program, after both dumps in --diff.
std::vector<std::string> addedLinkNames(const CommandLine& line, const std::map<std::string, bool>& hasLink) {
  const auto linkOf = [&hasLink](const std::string& name) {
    const auto it = hasLink.find(name);
    return it != hasLink.end() && it->second ? name + ".lnk" : std::string();
  };
  std::vector<std::string> added;
  if (line.mode == Mode::kDiff) {
    if (line.fileNames.size() != 2) return added;
    const std::string a = linkOf(line.fileNames[0]), b = linkOf(line.fileNames[1]);
    if (!a.empty()) added.push_back(a);
    if (!b.empty()) added.push_back(b);
    return added;
  }
  if (line.fileNames.size() == 1) {
    const std::string a = linkOf(line.fileNames[0]);
    if (!a.empty()) added.push_back(a);
  }
  return added;
}

}  // namespace

// A `given` path or $TEV_LIBRARY is returned unchecked. A relative $XDG_DATA_HOME counts as unset.
// Only the default folder is made, and errno from its failed mkdir becomes the message.
std::optional<std::string> locateLibrary(const std::string& given, Problem& problem) {
  if (!given.empty()) return given;
  if (const std::string named = environment("TEV_LIBRARY"); !named.empty()) return named;
  std::string data = environment("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') {
    const std::string home = environment("HOME");
    if (home.empty()) {
      problem = Problem(ProblemKind::kLibraryNotFound);
      return std::nullopt;
    }
    data = home + "/.local/share";
  }
  const std::string folder = data + "/tev";
  if (!makeFolders(folder)) {
    problem = Problem(ProblemKind::kLibraryUnusable, folder);
    problem.text = std::strerror(errno);
    return std::nullopt;
  }
  return folder + "/library.sqlite";
}

// Every find term is checked before the library is opened. A SqliteError thrown by import or find
// is reported against the library's path with status 1.
int SqliteLibraryAccess::runLibraryMode(const CommandLine& line, Sink& out, Sink& err) {
  // A term that is not one is refused before the library is touched.
  for (const std::string& term : line.library.terms) {
    std::string why;
    if (parseFindTerm(term, why)) continue;
    Problem problem(ProblemKind::kFindTermRefused);
    problem.text = term;
    problem.secondText = why;
    err.put(renderProblemMessage(problem, line.programName, {""}));
    return 1;
  }
  std::unique_ptr<ProgramLibrary> library = openLibrary(line, err);
  if (!library) return 1;
  try {
    if (line.mode == Mode::kImport) return importPaths(*library, line.fileNames, line.programName, out, err);
    return runFind(*library, line, out, err);
  } catch (const SqliteError& e) {
    Problem problem(ProblemKind::kLibraryUnusable, library->path());
    problem.text = e.what();
    err.put(renderProblemMessage(problem, line.programName, {""}));
    return 1;
  }
}

// Names include the --base file. `hasLink` also keeps a name given twice from being read twice.
// Link names are appended only after every program has been read, and whatever file name is second
// becomes the link file: the added ".lnk" for one program, or the second dump in --diff.
std::unique_ptr<FileSource> SqliteLibraryAccess::openProgramSource(CommandLine& line, FileSource& files,
                                                                   Sink& err) {
  std::unique_ptr<ProgramLibrary> library = openLibrary(line, err);
  if (!library) return nullptr;
  auto source = std::make_unique<LibraryFileSource>(files);
  std::vector<std::string> names = line.fileNames;
  if (!line.baseFileName.empty()) names.push_back(line.baseFileName);
  std::map<std::string, bool> hasLink;
  try {
    for (const std::string& name : names) {
      const std::optional<int64_t> number = libraryNumber(name);
      if (!number || hasLink.count(name)) continue;
      std::optional<ProgramLibrary::StoredProgram> stored = library->readProgram(*number);
      if (!stored) {
        Problem problem(ProblemKind::kLibraryProgramMissing, library->path());
        problem.text = name;
        err.put(renderProblemMessage(problem, line.programName, {""}));
        return nullptr;
      }
      hasLink[name] = stored->linkTable.has_value();
      if (stored->linkTable) source->add(name + ".lnk", std::move(*stored->linkTable), stored->modified);
      source->add(name, std::move(stored->dump), stored->modified);
    }
  } catch (const SqliteError& e) {
    Problem problem(ProblemKind::kLibraryUnusable, library->path());
    problem.text = e.what();
    err.put(renderProblemMessage(problem, line.programName, {""}));
    return nullptr;
  }
  for (const std::string& link : addedLinkNames(line, hasLink)) line.fileNames.push_back(link);
  if (line.fileNames.size() > 1) line.linkFileName = line.fileNames[1];
  return source;
}

// The arguments are parsed only to see whether any file name is a library program. When none is,
// the library is not opened and the arguments stay as they are.
std::optional<std::string> passLibraryProgramsOn(std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  CommandLine line = parseCommandLine(static_cast<int>(arguments.size()), argv.data());
  bool namesProgram = false;
  for (const std::string& name : line.fileNames) namesProgram = namesProgram || isLibraryProgramName(name);
  if (!namesProgram) return std::nullopt;
  Problem problem;
  const std::optional<std::string> path = locateLibrary(line.library.file, problem);
  std::unique_ptr<ProgramLibrary> library = path ? ProgramLibrary::open(*path, problem) : nullptr;
  if (!library) return renderProblemMessage(problem, line.programName, {""});
  // Created without MFD_CLOEXEC and left open, so /dev/fd/K stays valid across an exec. It is
  // rewound so a reader starts at the first byte.
  const auto memoryFile = [](const std::string& bytes) -> std::optional<std::string> {
    const int fd = ::memfd_create("tev-library-program", 0);
    if (fd < 0) return std::nullopt;
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ::close(fd);
      return std::nullopt;
    }
    ::lseek(fd, 0, SEEK_SET);
    return "/dev/fd/" + std::to_string(fd);
  };
  std::optional<std::string> link;
  bool isEndOfOptions = false;
  // Index 0 is the program name. After "--", every "lib:N" is a file name. Before it, one that
  // follows an option taking a value is that option's value and stays.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--") isEndOfOptions = true;
    const std::optional<int64_t> number = libraryNumber(arguments[i]);
    if (!number) continue;
    // Only a file name: the value of an option that takes one stays as it is.
    if (!isEndOfOptions && i > 1) {
      bool isValue = false;
      for (const LongOptionRule& rule : kLongOptions)
        if (rule.takesValue && arguments[i - 1] == rule.name) isValue = true;
      if (isValue) continue;
    }
    std::optional<ProgramLibrary::StoredProgram> stored;
    try {
      stored = library->readProgram(*number);
    } catch (const SqliteError& e) {
      problem = Problem(ProblemKind::kLibraryUnusable, library->path());
      problem.text = e.what();
      return renderProblemMessage(problem, line.programName, {""});
    }
    if (!stored) {
      problem = Problem(ProblemKind::kLibraryProgramMissing, library->path());
      problem.text = arguments[i];
      return renderProblemMessage(problem, line.programName, {""});
    }
    const std::optional<std::string> name = memoryFile(stored->dump);
    if (!name) {
      problem = Problem(ProblemKind::kLibraryUnusable, library->path());
      problem.text = std::strerror(errno);
      return renderProblemMessage(problem, line.programName, {""});
    }
    arguments[i] = *name;
    // Only when a single file is named, and only for the first program with a table. Its memory
    // file is appended after all the arguments.
    if (stored->linkTable && line.fileNames.size() == 1 && !link) link = memoryFile(*stored->linkTable);
  }
  if (link) arguments.push_back(*link);
  return std::nullopt;
}

}  // namespace tev
