#include "name_fields.h"

#include <string>

namespace tev {

namespace {

constexpr size_t kNameChars = 20;

// Copies one name field from `i` until `stop(i)` holds, the data ends or 20
// characters are taken; 0x00 bytes are skipped and not counted.
template <typename Stop>
long copyField(const Bytes& dump, long i, std::string& into, Stop stop) {
  while (!stop(i) && i >= 0 && static_cast<size_t>(i) < dump.size() && into.size() < kNameChars) {
    if (dump.at(i) != 0x00) into += static_cast<char>(dump.at(i));
    ++i;
  }
  return i;
}

// Past the run of 0x00 and 0x0D that ends a name; it stops at the end of
// the data, where zeros would otherwise run on for ever.
long skipNameEnd(const Bytes& dump, long i) {
  while (static_cast<size_t>(i) < dump.size() && (dump.at(i) == 0x00 || dump.at(i) == 0x0D)) ++i;
  return i;
}

// Past the one or two 0x00 bytes that end the Quick Key names.
long skipQuickKeyEnd(const Bytes& dump, long i) {
  if (dump.at(i) != 0x00) return i;
  if (dump.at(i + 1) != 0x00) return i + 1;
  return i + 2;
}

// Every character outside 0x20..0x7E becomes "`".
void replaceNonPrinting(std::string& s) {
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) c = '`';
  }
}

}  // namespace

long decodeNameFields(const Bytes& dump, NameFields& names) {
  names = NameFields();
  auto atCR = [&](long i) { return dump.at(i) == 0x0D; };
  long i = copyField(dump, kNameFieldsAt, names.programName, atCR);
  i = skipNameEnd(dump, i);
  i = copyField(dump, i, names.algorithmName, atCR);
  i = skipNameEnd(dump, i);
  // The Quick Key names end where two consecutive bytes are 0x00; the loop
  // then stands on the second zero.
  i = copyField(dump, i, names.quickKeyNames,
                [&](long j) { return dump.at(j) == 0x00 && dump.at(j - 1) == 0x00; });
  for (char& c : names.quickKeyNames)
    if (c == 0x15) c = '/';
  replaceNonPrinting(names.programName);
  replaceNonPrinting(names.algorithmName);
  replaceNonPrinting(names.quickKeyNames);
  return skipQuickKeyEnd(dump, i);
}

}  // namespace tev
