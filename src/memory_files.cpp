/*
 * Keeps named files as byte vectors in a sorted map and serves them through the file source and
 * target interfaces, so that a run reads its inputs from memory and its writes land there instead
 * of on disk. Reads copy the held bytes out, and writes copy bytes in, replacing what is there
 * unless the replacing rule refuses.
 */
#include "memory_files.h"

#include <algorithm>

namespace tev {

void MemoryFiles::add(const std::string& name, std::vector<uint8_t> bytes, std::time_t modified) {
  files_[name] = {std::move(bytes), modified};
}

const std::vector<uint8_t>* MemoryFiles::find(const std::string& name) const {
  const auto found = files_.find(name);
  return found == files_.end() ? nullptr : &found->second.bytes;
}

bool MemoryFiles::readFile(const std::string& name, size_t limit, FileKind,
                           ByteBuffer& bytes) {
  bytes.clear();
  const std::vector<uint8_t>* held = find(name);
  if (!held) return false;
  // A limit below the held size yields only the first `limit` bytes; a limit of zero yields an
  // empty buffer that still counts as found.
  bytes.assign(held->begin(), held->begin() + static_cast<long>(std::min(limit, held->size())));
  return true;
}

std::unique_ptr<ByteStream> MemoryFiles::openStream(const std::string& name) {
  const std::vector<uint8_t>* held = find(name);
  if (!held) return nullptr;
  // The stream owns its own copy of the bytes, so later adds or writes under the same name do not
  // change what it yields.
  return std::make_unique<HeldBytesStream>(ByteBuffer(held->begin(), held->end()));
}

std::optional<std::time_t> MemoryFiles::modificationTime(const std::string& name) {
  const auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  return found->second.modified;
}

std::optional<Problem> MemoryFiles::writeFile(const FileToWrite& file, Replacing replacing,
                                              ProblemKind failure) {
  const auto found = files_.find(file.path);
  // kNonSysexFile refuses only an existing file whose first byte is 0xF0; an empty file or any
  // other file is overwritten. A written file's modification time becomes 0.
  const bool isRefused =
      found != files_.end() &&
      (replacing == Replacing::kNothing ||
       (replacing == Replacing::kNonSysexFile && !found->second.bytes.empty() &&
        found->second.bytes.front() == 0xF0));
  if (isRefused) return Problem(failure, file.path);
  files_[file.path] = {std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()), 0};
  return std::nullopt;
}

std::optional<Problem> MemoryFiles::writeFilesTogether(
    const std::string& directory, const std::vector<FileToWrite>& files,
    const std::function<void(const std::string& path)>& written) {
  // Every path is checked before any is written, so one clash leaves none of the files added.
  for (const FileToWrite& file : files)
    if (find(file.path)) return Problem(ProblemKind::kSplitFileExists, file.path);
  for (const FileToWrite& file : files) {
    files_[file.path] = {std::vector<uint8_t>(file.bytes.begin(), file.bytes.end()), 0};
    if (written) written(file.path);
  }
  (void)directory;
  return std::nullopt;
}

}  // namespace tev
