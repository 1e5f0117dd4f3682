#include "comment_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bytes.h"
#include "file_access.h"
#include "listing_format.h"
#include "utf8.h"

namespace tev {

namespace {

// Control characters, the space and the zero byte.  Bytes 0x80 to 0xFF are
// letters of an 8-bit character set and stay.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

constexpr size_t kPieceBytes = 59;
constexpr size_t kMaxUtf8Bytes = 4;

// Where a piece of `text` that would end at byte `end` ends: before the lead
// byte of a well-formed UTF-8 character that the break would cut in two, so
// the character begins the next piece; else at `end`.
size_t findPieceEndOutsideCharacter(std::string_view text, size_t end) {
  for (size_t tail = 1; tail < kMaxUtf8Bytes && tail < end; ++tail) {
    const size_t start = end - tail;
    if (findUtf8CharacterLength(text.substr(start, kMaxUtf8Bytes)) > tail) return start;
  }
  return end;
}

std::string sideFileName(const std::string& base, const char* ext) {
  return base.empty() ? std::string() : base + '.' + ext;
}

// The date as "month/day/year", local time.
std::string renderDate(std::time_t date) {
  struct tm t;
  if (!localtime_r(&date, &t)) return std::string();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900);
  return buf;
}

// `text` as a comment block under `title`, cut into pieces of at most 59
// bytes.
void writeCommentedText(Sink& out, std::string_view text, const char* title) {
  out.printf("#%s\n#\n", title);
  // Pieces of at most 59 bytes keep every comment line within the listing's
  // width; a longer line continues on the next comment line.  A piece ends at
  // the first line end and is printed up to its first zero byte.
  while (!text.empty()) {
    // The piece and the bytes of a character that its end might cut.
    const std::string_view ahead = text.substr(0, kPieceBytes + kMaxUtf8Bytes - 1);
    size_t length = std::min(ahead.size(), kPieceBytes);
    const size_t lineEnd = ahead.find('\n');
    if (lineEnd < length) length = lineEnd + 1;
    if (length == kPieceBytes && ahead[length - 1] != '\n')
      length = findPieceEndOutsideCharacter(ahead, length);
    const std::string_view piece = ahead.substr(0, length);
    const std::string_view shown = piece.substr(0, piece.find('\0'));
    out.put("#       ");
    out.put(shown);
    if (shown.empty() || shown.back() != '\n') out.put('\n');
    text.remove_prefix(length);
  }
}

}  // namespace

SideFileNames sideFileNamesOf(const std::string& fileName) {
  const std::string base = sideFileBase(fileName);
  return {sideFileName(base, "aut"), "author.dat", sideFileName(base, "txt"),
          sideFileName(base, "rig"), "rig.dat", sideFileName(base, "use")};
}

CommentFacts commentFactsOf(const SideFileTexts& texts) {
  CommentFacts facts;
  if (texts.ownAuthor) facts.author = firstLineOf(*texts.ownAuthor);
  if (!facts.author && texts.defaultAuthor) facts.author = firstLineOf(*texts.defaultAuthor);
  if (texts.dumpModified) facts.dateCreated = renderDate(*texts.dumpModified);
  facts.description = texts.description;
  facts.notes = texts.ownNotes ? texts.ownNotes : texts.defaultNotes;
  facts.usage = texts.usage;
  return facts;
}

void writeHeaderBlock(Sink& out, const CommentFacts& facts, const NameFields& names,
                      bool withDisplayBox) {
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

  if (facts.author) out.printf("#   Author:        %s\n", facts.author->c_str());
  out.printf("#   Date Created:  %s\n#\n", facts.dateCreated.c_str());

  if (facts.description) {
    writeCommentedText(out, *facts.description, "   Description:");
    out.put("#\n");
  }
  if (facts.notes) {
    writeCommentedText(out, *facts.notes, "   Notes:");
    out.put("#\n");
  }

  out.printf("%s\n%s\n", kSeparatorLine, kSeparatorLine);
}

void writeFooterBlock(Sink& out, const CommentFacts& facts) {
  out.printf("\n%s\n%s\n# END OF PROGRAM\n%s\n", kSeparatorLine, kSeparatorLine, kSeparatorLine);
  if (facts.usage) {
    writeCommentedText(out, *facts.usage, "\n#   Usage:");
    out.printf("#\n%s\n", kSeparatorLine);
  }
  out.printf("# Produced by \"TEV v%s\" by the TEV project.\n", kVersion);
  out.printf("%s\n", kSeparatorLine);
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

std::string sideFileBase(const std::string& fileName) {
  return isStandardInputName(fileName) ? std::string() : baseName(fileName);
}

std::optional<std::string> firstLineOf(std::string_view text) {
  if (text.empty()) return std::nullopt;
  text = text.substr(0, kMaxFirstLineBytes);
  // The line runs up to its line end; a zero byte ends it sooner.
  std::string_view line(text);
  line = line.substr(0, line.find('\n'));
  line = line.substr(0, line.find('\0'));
  size_t begin = 0, end = line.size();
  while (end > begin && isBlank(line[end - 1])) --end;
  while (begin < end && isBlank(line[begin])) ++begin;
  return std::string(line.substr(begin, end - begin));
}

}  // namespace tev
