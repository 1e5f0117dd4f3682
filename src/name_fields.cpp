#include "name_fields.h"

#include <string>

namespace tev {

namespace {

// Copies one name field from `i` until `stop(i)` holds, the data ends or 20
// characters are taken; 0x00 bytes are skipped and not counted.
template <typename Stop>
long copyField(const Bytes& dump, long i, std::string& into, Stop stop) {
  while (!stop(i) && i >= 0 && static_cast<size_t>(i) < dump.size() &&
         into.size() < kMostNameCharacters) {
    if (dump.at(i) != kNameFill) into += static_cast<char>(dump.at(i));
    ++i;
  }
  return i;
}

// Past the run of 0x00 and 0x0D that ends a name; it stops at the end of
// the data, where zeros would otherwise run on for ever.
long skipNameEnd(const Bytes& dump, long i) {
  while (static_cast<size_t>(i) < dump.size() &&
         (dump.at(i) == kNameFill || dump.at(i) == kNameEnd))
    ++i;
  return i;
}

// Past the one or two 0x00 bytes that end the Quick Key names.
long skipQuickKeyEnd(const Bytes& dump, long i) {
  if (dump.at(i) != kNameFill) return i;
  if (dump.at(i + 1) != kNameFill) return i + 1;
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
  auto atCR = [&](long i) { return dump.at(i) == kNameEnd; };
  long i = copyField(dump, kNameFieldsAt, names.programName, atCR);
  i = skipNameEnd(dump, i);
  i = copyField(dump, i, names.algorithmName, atCR);
  i = skipNameEnd(dump, i);
  // The Quick Key names end where two consecutive bytes are 0x00; the loop
  // then stands on the second zero.
  i = copyField(dump, i, names.quickKeyNames,
                [&](long j) { return dump.at(j) == kNameFill && dump.at(j - 1) == kNameFill; });
  for (char& c : names.quickKeyNames)
    if (c == static_cast<char>(kQuickKeySeparator)) c = '/';
  replaceNonPrinting(names.programName);
  replaceNonPrinting(names.algorithmName);
  replaceNonPrinting(names.quickKeyNames);
  return skipQuickKeyEnd(dump, i);
}

}  // namespace tev
