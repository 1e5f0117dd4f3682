// Files held in memory: the files the browser page was handed, and the
// inputs of tests that call the core with bytes.  What a run writes is kept
// here too, in place of a disk.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_access.h"

namespace tev {

class MemoryFiles : public FileSource, public FileTarget {
 public:
  // Adds or replaces the file `name` ("-" for standard input).
  void add(const std::string& name, std::vector<uint8_t> bytes, std::time_t modified = 0);
  // The file `name` as held now (a file a run wrote included), or null.
  const std::vector<uint8_t>* find(const std::string& name) const;

  bool readFile(const std::string& name, size_t limit, FileKind kind,
                ByteBuffer& bytes) override;
  std::optional<std::time_t> modificationTime(const std::string& name) override;
  std::unique_ptr<ByteStream> openStream(const std::string& name) override;
  std::optional<Problem> writeFile(const FileToWrite& file, Replacing replacing,
                                   ProblemKind failure) override;
  std::optional<Problem> writeFilesTogether(
      const std::string& directory, const std::vector<FileToWrite>& files,
      const std::function<void(const std::string& path)>& written) override;

 private:
  struct HeldFile {
    std::vector<uint8_t> bytes;
    std::time_t modified = 0;
  };
  std::map<std::string, HeldFile> files_;
};

}  // namespace tev
