#include "file_io.h"

#include <sys/stat.h>

#include <cstdio>

namespace tev {

bool readFileBytes(const std::string& path, size_t max, std::vector<uint8_t>& out) {
  out.clear();
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  out.resize(max);
  size_t n = std::fread(out.data(), 1, max, f);
  std::fclose(f);
  out.resize(n);
  return true;
}

}  // namespace tev
