// Placeholder until the comment blocks land.
#include "comment_blocks.h"

namespace tev {

void doTEVheader(Run&, const std::string&, const std::string&, const std::string&,
                 const std::string&) {}
std::string dateStringFromFile(const std::string&) { return std::string(); }
std::string getShortenedFileName(std::string_view fileName) { return std::string(fileName); }
std::optional<std::string> getSingleLineFromFile(const std::string&) { return std::nullopt; }
std::optional<std::string> getSingleLineFromOneOfTwoFiles(const std::string&, const char*,
                                                          const char*) {
  return std::nullopt;
}
int printCommentedDataFromFile(Sink&, const std::string&, const char*) { return 0; }
int getCommentedDataFromOneOfTwoFile(Sink&, const std::string&, const char*, const char*,
                                     const char*) {
  return 0;
}

}  // namespace tev
