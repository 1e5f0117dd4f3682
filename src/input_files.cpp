#include "input_files.h"

#include <algorithm>

#include "bank_reader.h"

namespace tev {

namespace {

std::optional<std::string> readText(FileSource& source, const std::string& name, size_t limit) {
  ByteBuffer bytes;
  if (name.empty() || !source.readFile(name, limit, FileKind::kRegularOnly, bytes))
    return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

InputFile readInput(FileSource& source, const std::string& name, size_t limit, FileKind kind) {
  InputFile file;
  file.name = name;
  file.isRead = !name.empty() && source.readFile(name, limit, kind, file.bytes);
  return file;
}

bool showsCommentBlocks(const CommandLine& line) {
  return line.options.withCommentBlocks && (line.mode == Mode::kListing || line.mode == Mode::kAll);
}

// A listing shows a saved algorithm text in place of the computed linkage;
// -a computes it afresh, and the other forms never show it.
bool showsSavedAlgorithmTexts(const CommandLine& line) {
  return (line.mode == Mode::kListing || line.mode == Mode::kAll) && !line.options.json &&
         !line.options.saveAlgorithmTextFile;
}

// How many of the named files the mode reads: the dump and a link table;
// --diff two dumps and up to two link tables.
size_t countFilesRead(const CommandLine& line) {
  const size_t most = line.mode == Mode::kDiff ? 4 : 2;
  return std::min(line.fileNames.size(), most);
}

}  // namespace

CommentFacts readCommentFacts(FileSource& source, const std::string& dumpFileName) {
  const SideFileNames names = sideFileNamesOf(dumpFileName);
  SideFileTexts texts;
  texts.ownAuthor = readText(source, names.ownAuthor, kMaxFirstLineBytes);
  texts.defaultAuthor = readText(source, names.defaultAuthor, kMaxFirstLineBytes);
  texts.description = readText(source, names.description, kMaxFileBytes);
  texts.ownNotes = readText(source, names.ownNotes, kMaxFileBytes);
  if (!texts.ownNotes) texts.defaultNotes = readText(source, names.defaultNotes, kMaxFileBytes);
  texts.usage = readText(source, names.usage, kMaxFileBytes);
  texts.dumpModified = source.modificationTime(dumpFileName);
  return commentFactsOf(texts);
}

SavedAlgorithmTexts readSavedAlgorithmTexts(FileSource& source, const std::string& dumpFileName,
                                            const std::vector<int>& numbers) {
  SavedAlgorithmTexts texts;
  const std::string base = sideFileBase(dumpFileName);
  if (!base.empty()) texts.ofDump = readText(source, base + ".atx", kMaxFileBytes);
  if (texts.ofDump) return texts;
  for (int n : numbers)
    if (auto text = readText(source, "U" + std::to_string(n) + ".atx", kMaxFileBytes))
      texts.ofNumber.emplace_back(n, std::move(*text));
  return texts;
}

const std::string* SavedAlgorithmTexts::find(int number) const {
  if (ofDump) return &*ofDump;
  for (const auto& [n, text] : ofNumber)
    if (n == number) return &text;
  return nullptr;
}

RunLinkTable runLinkTableOf(const InputFile* file) {
  if (!file) return RunLinkTable();
  if (!file->isRead) return RunLinkTable(file->name, std::nullopt);
  return RunLinkTable(file->name, std::vector<uint8_t>(file->bytes.begin(), file->bytes.end()));
}

size_t dumpReadLimit(Mode mode) {
  switch (mode) {
    case Mode::kAll:
    case Mode::kList:
    case Mode::kSplit: return kMaxBankBytes + 1;
    // An edit takes a program of a bank (--program, --all) in a file of up
    // to 16 MiB; a file of one program up to 64,000 bytes.
    case Mode::kSet:
    case Mode::kSend: return kMaxBankBytes + 1;
    case Mode::kPorts:
    case Mode::kReceive:
    case Mode::kImport:  // the library reads its own files
    case Mode::kFind: break;
    // A listing of one program is read up to 64,000 bytes, a bank's up to
    // 16 MiB: which it is shows only once it is read.
    case Mode::kFromListing:
    case Mode::kFromJson: return kMaxBankBytes + 1;
    case Mode::kListing:
    case Mode::kRoutingGraph:
    case Mode::kDiff: break;
  }
  return kMaxFileBytes;
}

RunInputs gatherRunInputs(CommandLine& line, FileSource& source) {
  if (const auto defaults = readText(source, "tev.dat", kMaxFirstLineBytes))
    if (const auto letters = firstLineOf(*defaults))
      for (char c : *letters) applyOptionLetter(line.options, c);

  RunInputs inputs;
  const size_t count = countFilesRead(line);
  for (size_t i = 0; i < count; ++i) {
    // --diff reads each of its two dumps as a single conversion does.
    const bool isDump = i == 0 || (line.mode == Mode::kDiff && i == 1);
    const size_t limit = isDump ? dumpReadLimit(line.mode) : kMaxFileBytes;
    if (i == 0 && line.mode == Mode::kFromJson) {
      // A bank's document may run to hundreds of megabytes: it is read as
      // it comes, a program at a time.
      InputFile document;
      document.name = line.fileNames[i];
      inputs.documentStream = source.openStream(document.name);
      document.isRead = inputs.documentStream != nullptr;
      inputs.files.push_back(std::move(document));
      continue;
    }
    inputs.files.push_back(readInput(source, line.fileNames[i], limit, FileKind::kAny));
  }
  // An assignment file is named for the run, as the dump is: a pipe or a
  // process substitution is read as well as a file.
  for (const EditSource& edit : line.edits)
    if (edit.isFile)
      inputs.assignmentFiles.push_back(readInput(source, edit.text, kMaxFileBytes + 1, FileKind::kAny));
  // A base may be a bank, under a bank's listing.
  if (!line.baseFileName.empty())
    inputs.base = readInput(source, line.baseFileName, kMaxBankBytes + 1, FileKind::kAny);
  // Nothing else counts when the dump cannot be read: the run ends there.
  if (inputs.files.empty() || !inputs.files.front().isRead) return inputs;

  if (showsCommentBlocks(line)) inputs.facts = readCommentFacts(source, line.dumpFileName);

  if (showsSavedAlgorithmTexts(line)) {
    const InputFile& dump = inputs.files.front();
    const Bytes bytes(dump.bytes.data(), dump.bytes.size());
    const std::vector<int> numbers = listUserAlgorithmNumbers(bytes, line.mode == Mode::kAll);
    if (!numbers.empty())
      inputs.savedAlgorithmTexts = readSavedAlgorithmTexts(source, line.dumpFileName, numbers);
  }

  return inputs;
}

}  // namespace tev
