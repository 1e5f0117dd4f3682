/*
 * Writes each whole program dump message of a bank to its own file, named from its position and
 * its program name. writeSplitFiles reads the programs in bank order and reports each message cut
 * short through one RepeatedMessages collector. It gathers a plan of paths and bytes for the rest
 * and hands the whole plan to FileTarget::writeFilesTogether, with a callback that prints each
 * path to `out`.
 */
#include "split_files.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "decode.h"
#include "name_fields.h"
#include "problem_messages.h"
#include "program.h"

namespace tev {

namespace {

std::string joinPath(const std::string& directory, const std::string& name) {
  // A trailing slash is not doubled: "out/" and "out" both give "out/NAME".
  if (!directory.empty() && directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

bool isLetterOrDigit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string renderSplitFileName(size_t position, size_t programCount, const std::string& programName) {
  return renderSplitBaseName(position, programCount, programName) + ".syx";
}

std::string renderSplitBaseName(size_t position, size_t programCount, const std::string& programName) {
  // The width is three digits, or more when the program count needs them: 1500 programs give 4, so
  // position 7 becomes "0007".
  const size_t digits = std::max<size_t>(3, std::to_string(programCount).size());
  std::string name = std::to_string(position);
  // min keeps the pad count from going below zero when the position is wider than `digits`.
  name.insert(0, digits - std::min(digits, name.size()), '0');

  // Only spaces are trimmed; an empty or all-space name leaves an empty view, since
  // find_first_not_of returns npos.
  const size_t first = programName.find_first_not_of(' ');
  const std::string_view trimmed =
      first == std::string::npos
          ? std::string_view()
          : std::string_view(programName).substr(first, programName.find_last_not_of(' ') + 1 - first);
  // A name such as "-- " holds no letter or digit, so it adds no "-" part and the name stays
  // "007".
  if (std::any_of(trimmed.begin(), trimmed.end(), isLetterOrDigit)) {
    name += '-';
    for (char c : trimmed) name += isLetterOrDigit(c) || c == '-' || c == '_' ? c : '_';
  }
  return name;
}

int writeSplitFiles(Sink& out, Sink& err, const std::string& toolName, const Bank& bank,
                    const std::string& bankFileName, const std::string& directory,
                    FileTarget& files) {
  // The plan: a name and the message's bytes for each whole dump.  A dump
  // cut short is said as it is met, and kept out.
  const size_t programCount = countBankMessages(bank).programs;
  std::vector<FileToWrite> plan;
  bool isAnyCutShort = false;
  RepeatedMessages cutShort(err, toolName);
  BankProgramReader programs(bank);
  for (BankProgram p; programs.next(p);) {
    const Bytes message = messageBytes(bank, p);
    NameFields fields;
    decodeNameFields(message, fields);
    // The message is shorter than the end its own bytes declare.
    if (static_cast<long>(message.size()) < findDeclaredDumpEnd(message)) {
      isAnyCutShort = true;
      Problem cut(ProblemKind::kSplitDumpCutShort, bankFileName, static_cast<long>(p.position));
      cut.text = fields.programName;
      cutShort.put(cut, {bankFileName, p.position, fields.programName});
      continue;
    }
    const std::string name = renderSplitFileName(p.position, programCount, fields.programName);
    plan.push_back({joinPath(directory, name),
                    std::string_view(reinterpret_cast<const char*>(message.data()), message.size())});
  }
  // finish runs once, after every cut dump was put and before any file is written.
  cutShort.finish();
  const std::optional<Problem> failed = files.writeFilesTogether(
      directory, plan, [&out](const std::string& path) { out.printf("%s\n", path.c_str()); });
  if (failed) err.put(renderProblemMessage(*failed, toolName, {failed->fileName}));
  // Exit status 1 when any dump was cut short, even if every whole dump was written.
  return failed || isAnyCutShort ? 1 : 0;
}

}  // namespace tev
