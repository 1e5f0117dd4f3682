#include "comment_blocks.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "bytes.h"
#include "listing_format.h"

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

std::string sideFileName(const std::string& base, const char* ext) {
  std::string name;
  name.reserve(base.size() + 1 + std::strlen(ext));
  name += base;
  name += '.';
  name += ext;
  return name;
}

}  // namespace

void writeHeaderBlock(Sink& out, const std::string& fileName, const NameFields& names,
                      bool withDisplayBox) {
  const std::string fn = baseName(fileName);

  out.printf("%s\n%s\n", kSeparatorLine, kSeparatorLine);
  if (withDisplayBox) {
    // The box mirrors the device's display: program, algorithm, a blank row,
    // Quick Key names, each row 20 characters wide.
    out.put("#\n#   +--------------------+\n");
    out.printf("#   |%s|\n", padded(names.programName, 20).c_str());
    out.printf("#   |%s|\n", padded(names.algorithmName, 20).c_str());
    out.put("#   |                    |\n");
    out.printf("#   |%s|\n", padded(names.quickKeyNames, 20).c_str());
    out.put("#   +--------------------+\n#\n");
  } else {
    out.printf("#\n#   Program:       %s\n", names.programName.c_str());
  }

  if (auto author = readFirstLineOfEither(fn, "aut", "author.dat"))
    out.printf("#   Author:        %s\n", author->c_str());
  out.printf("#   Date Created:  %s\n#\n", renderFileDate(fileName).c_str());

  if (writeCommentedFileOfEither(out, fn, "txt", nullptr, "   Description:"))
    out.put("#\n");
  if (writeCommentedFileOfEither(out, fn, "rig", "rig.dat", "   Notes:")) out.put("#\n");

  out.printf("%s\n%s\n", kSeparatorLine, kSeparatorLine);
}

void writeFooterBlock(Sink& out, const std::string& fileName) {
  out.printf("\n%s\n%s\n# END OF PROGRAM\n%s\n", kSeparatorLine, kSeparatorLine, kSeparatorLine);
  if (writeCommentedFileOfEither(out, baseName(fileName), "use", nullptr, "\n#   Usage:"))
    out.printf("#\n%s\n", kSeparatorLine);
  out.printf("# Produced by \"TEV v%s\" by the TEV project.\n", kVersion);
  out.printf("%s\n", kSeparatorLine);
}

std::string renderFileDate(const std::string& fileName) {
  struct stat st;
  if (fileName.empty() || stat(fileName.c_str(), &st) != 0) return std::string();
  struct tm t;
  if (!localtime_r(&st.st_mtime, &t)) return std::string();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

std::string baseName(std::string_view fileName) {
  // Only the last path component can carry the extension; a leading "." marks
  // a hidden name, not an extension.
  const size_t sep = fileName.find_last_of("/\\");
  const size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  const size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos && dot > start) fileName = fileName.substr(0, dot);
  return std::string(fileName);
}

std::optional<std::string> readFirstLine(const std::string& fn) {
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

std::optional<std::string> readFirstLineOfEither(const std::string& base, const char* ext,
                                                 const char* otherFile) {
  if (auto line = readFirstLine(sideFileName(base, ext))) return line;
  if (!otherFile) return std::nullopt;
  return readFirstLine(otherFile);
}

bool writeCommentedFile(Sink& out, const std::string& fn, const char* title) {
  std::FILE* f = openSideFile(fn);
  if (!f) return false;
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
  return true;
}

bool writeCommentedFileOfEither(Sink& out, const std::string& base, const char* ext,
                                     const char* otherFile, const char* title) {
  if (writeCommentedFile(out, sideFileName(base, ext), title)) return true;
  if (!otherFile) return false;
  return writeCommentedFile(out, otherFile, title);
}

}  // namespace tev
