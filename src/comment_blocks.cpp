#include "comment_blocks.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "midi.h"

namespace tev {

namespace {

// Control characters, the space and the zero byte.  Bytes 0x80 to 0xFF are
// letters of an 8-bit character set and stay.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Opens a side file for reading as text.  A directory opens on some systems
// but holds no text, so it counts as a file that cannot be opened.
std::FILE* openSideFile(const std::string& fn) {
  if (fn.empty()) return nullptr;
  std::FILE* f = std::fopen(fn.c_str(), "r");
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

std::string sideFileName(const std::string& baseName, const char* ext) {
  std::string name;
  name.reserve(baseName.size() + 1 + std::strlen(ext));
  name += baseName;
  name += '.';
  name += ext;
  return name;
}

}  // namespace

void doTEVheader(Run& run, const std::string& fileName, const std::string& ProgramName,
                 const std::string& AlgorithmName, const std::string& QuickKeyNames) {
  Sink& out = run.out;
  const std::string fn = getShortenedFileName(fileName);

  out.printf("%s\n%s\n", hSep, hSep);
  if (run.opt.doScreenDump) {
    // The box mirrors the device's display: program, algorithm, a blank row,
    // Quick Key names, each row 20 characters wide.
    out.put("#\n#   +--------------------+\n");
    out.printf("#   |%s|\n", padded(ProgramName, 20).c_str());
    out.printf("#   |%s|\n", padded(AlgorithmName, 20).c_str());
    out.put("#   |                    |\n");
    out.printf("#   |%s|\n", padded(QuickKeyNames, 20).c_str());
    out.put("#   +--------------------+\n#\n");
  } else {
    out.printf("#\n#   Program:       %s\n", ProgramName.c_str());
  }

  if (auto author = getSingleLineFromOneOfTwoFiles(fn, "aut", "author.dat"))
    out.printf("#   Author:        %s\n", author->c_str());
  out.printf("#   Date Created:  %s\n#\n", dateStringFromFile(fileName).c_str());

  if (getCommentedDataFromOneOfTwoFile(out, fn, "txt", nullptr, "   Description:"))
    out.put("#\n");
  if (getCommentedDataFromOneOfTwoFile(out, fn, "rig", "rig.dat", "   Notes:")) out.put("#\n");

  out.printf("%s\n%s\n", hSep, hSep);
}

std::string dateStringFromFile(const std::string& fileName) {
  struct stat st;
  if (fileName.empty() || stat(fileName.c_str(), &st) != 0) return std::string();
  struct tm t;
  if (!localtime_r(&st.st_mtime, &t)) return std::string();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

std::string getShortenedFileName(std::string_view fileName) {
  // Only the last path component can carry the extension; a leading "." marks
  // a hidden name, not an extension.
  const size_t sep = fileName.find_last_of("/\\");
  const size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  const size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos && dot > start) fileName = fileName.substr(0, dot);
  return std::string(fileName);
}

std::optional<std::string> getSingleLineFromFile(const std::string& fn) {
  std::FILE* f = openSideFile(fn);
  if (!f) return std::nullopt;
  char line[200];
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!got) return std::nullopt;

  const char* begin = line;
  const char* end = line + std::strlen(line);
  while (end > begin && isBlank(end[-1])) --end;
  while (begin < end && isBlank(*begin)) ++begin;
  return std::string(begin, end);
}

std::optional<std::string> getSingleLineFromOneOfTwoFiles(const std::string& baseName,
                                                          const char* ext, const char* otherFile) {
  if (auto line = getSingleLineFromFile(sideFileName(baseName, ext))) return line;
  if (!otherFile) return std::nullopt;
  return getSingleLineFromFile(otherFile);
}

int printCommentedDataFromFile(Sink& out, const std::string& fn, const char* title) {
  std::FILE* f = openSideFile(fn);
  if (!f) return 0;
  out.printf("#%s\n#\n", title);
  // Pieces of at most 59 characters keep every comment line within the
  // listing's width; a longer line continues on the next comment line.
  char piece[60];
  while (std::fgets(piece, sizeof piece, f)) {
    const size_t n = std::strlen(piece);
    out.put("#       ");
    out.put(std::string_view(piece, n));
    if (n == 0 || piece[n - 1] != '\n') out.put('\n');
  }
  std::fclose(f);
  return 1;
}

int getCommentedDataFromOneOfTwoFile(Sink& out, const std::string& baseName, const char* ext,
                                     const char* otherFile, const char* title) {
  if (printCommentedDataFromFile(out, sideFileName(baseName, ext), title)) return 1;
  if (!otherFile) return 0;
  return printCommentedDataFromFile(out, otherFile, title);
}

}  // namespace tev
