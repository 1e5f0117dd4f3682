#include "file_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tev {

template <typename Buffer>
bool readFileBytes(const std::string& path, size_t max, Buffer& out) {
  out.clear();
  if (path.empty()) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  // One block read straight into the buffer; no stdio buffer in between.
  std::setvbuf(f, nullptr, _IONBF, 0);
  // A regular file is read at its size (plus one byte, to notice growth)
  // rather than into a zero-filled buffer of the largest size.
  size_t want = max;
  if (S_ISREG(st.st_mode) && st.st_size >= 0 && static_cast<size_t>(st.st_size) < max)
    want = static_cast<size_t>(st.st_size) + 1;
  out.resize(want);
  size_t n = std::fread(out.data(), 1, want, f);
  if (n == want && want < max) {  // the file grew after fstat
    out.resize(max);
    n += std::fread(out.data() + n, 1, max - n, f);
  }
  std::fclose(f);
  out.resize(n);
  return true;
}

template <typename Buffer>
bool readStreamBytes(std::FILE* stream, size_t max, Buffer& out) {
  out.clear();
  if (!stream) return false;
  // Pipes deliver in pieces: read until the end, an error or the limit.
  constexpr size_t kPiece = 65536;
  while (out.size() < max) {
    const size_t had = out.size();
    out.resize(had + std::min(kPiece, max - had));
    const size_t want = out.size() - had;
    const size_t n = std::fread(out.data() + had, 1, want, stream);
    out.resize(had + n);
    if (n < want) break;
  }
  return !std::ferror(stream);
}

template bool readFileBytes(const std::string&, size_t, std::vector<uint8_t>&);
template bool readFileBytes(const std::string&, size_t, ByteBuffer&);
template bool readStreamBytes(std::FILE*, size_t, std::vector<uint8_t>&);
template bool readStreamBytes(std::FILE*, size_t, ByteBuffer&);

namespace {

bool statFile(const std::string& name, struct stat& st) {
  if (isStandardInputName(name)) return fstat(STDIN_FILENO, &st) == 0;
  return !name.empty() && stat(name.c_str(), &st) == 0;
}

}  // namespace

bool isSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return statFile(a, sa) && statFile(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace tev
