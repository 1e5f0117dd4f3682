#include "linkage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "algorithms.h"
#include "catalog.h"
#include "comment_blocks.h"
#include "midi.h"

namespace tev {

namespace {

// A linkage line is broken before it would reach this width.
constexpr size_t kWrapWidth = 60;
// The link records start this far into the link table's body; the first
// four bytes are the table's own header.
constexpr long kFirstRecord = 4;
// The module byte of a routing node (device input, master mix feed), and
// the byte that ends the table.
constexpr uint8_t kNodeByte = 0x7F;
constexpr uint8_t kEndOfTable = 0xF7;
// The master mix's number: its feed is the 0x7F node after the module records.
constexpr int kMasterMixNumber = -7;

// One listed module and the link record that describes its inputs.
struct Alink {
  const LLmod* m = nullptr;
  int fxNumber = 0;         // record position in the table, from 1; not printed
  int inputs = 0;           // input links in the record
  int outputs = 0;          // outputs in the record; not printed
  int realInputs = 0;       // the catalog's input count
  int realOutputs = 0;      // the catalog's output count; not printed
  long sysexLinkData = 0;   // position of the first input link (node, output)
};

// Opens a saved text file for reading; a directory of that name does not count.
std::FILE* openTextFile(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return nullptr;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

void copyToOutput(Sink& out, std::FILE* f) {
  char piece[200];
  size_t n;
  while ((n = std::fread(piece, 1, sizeof piece, f)) > 0) out.put(std::string_view(piece, n));
}

// Every line of the section goes to standard output and, when one is open,
// unescaped into the algorithm text file.
void writeLine(Sink& out, std::FILE* textFile, const std::string& line) {
  out.put(line);
  if (textFile) std::fputs(line.c_str(), textFile);
}

// The item for one input of a module: the device's input, or the output of
// another listed module named by its node number.
std::string inputItem(const Bytes& table, const Alink& rec, int k, const std::vector<Alink>& filled) {
  if (k >= rec.inputs) return "Left Input";
  const int g = table.at(rec.sysexLinkData + 2L * k);
  const int o = table.at(rec.sysexLinkData + 2L * k + 1);
  if (g < 2) return o == 2 ? "Right Input" : "Left Input";
  // A node beyond the last filled record names the last one.
  const size_t src = std::min(static_cast<size_t>(g - 2), filled.size() - 1);
  std::string item(skipWhite(filled[src].m->tevOutput));
  item += " Out ";
  item += std::to_string(o);
  return item;
}

}  // namespace

std::string_view skipWhite(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 0x20) ++i;
  return s.substr(i);
}

void doTEValgorithm(Run& run, const ModuleChain& modules, const std::string& fileName,
                    const std::string& algFileName, int Unumber, int doAlgorithmDump) {
  Sink& out = run.out;
  char unumberName[32];
  std::snprintf(unumberName, sizeof unumberName, "U%d.atx", Unumber);

  if (doAlgorithmDump) {
    out.put("# fopen() [1] in doTEValgorithm in alg\n");
  } else {
    // A saved text file stands in for the computed section: the one named
    // after the dump first, then the one of the algorithm number.
    std::FILE* saved = openTextFile(getShortenedFileName(fileName) + ".atx");
    if (!saved) saved = openTextFile(unumberName);
    if (saved) {
      copyToOutput(out, saved);
      std::fclose(saved);
      return;
    }
  }

  // The table is read before the text file is created, so a failed read
  // leaves an existing file alone, and a link file that carries the text
  // file's name is read before it would be emptied.
  std::vector<uint8_t> rbuff;
  int start = 0;
  const int bytesRead = readAlgorithmLinkTable(out, algFileName, rbuff, &start);
  if (bytesRead <= 0) {
    out.put("# ERROR: Cannot read algorithm link table\n");
    return;
  }
  const Bytes table(rbuff.data(), std::min(rbuff.size(), static_cast<size_t>(bytesRead)));

  std::FILE* textFile = nullptr;
  if (doAlgorithmDump) {
    textFile = std::fopen(unumberName, "w");
    if (!textFile) out.printf("# ERROR: can't open algorithm output file [%s].\n", unumberName);
  }

  // The listed modules: the algorithm's modules in dump order, then the
  // master mix, which the chain keeps last.
  size_t first = 0;
  while (first < modules.size() && modules[first].moduleNumber < 0) ++first;
  const size_t count = modules.size() - first;
  size_t longestName = 0;
  for (size_t i = first; i < modules.size(); ++i)
    longestName = std::max(longestName, modules[i].tevOutput.size());

  std::vector<Alink> filled;
  filled.reserve(count);
  size_t next = first;
  long pos = start + kFirstRecord;
  int recordNumber = 1;
  while (pos < static_cast<long>(table.size()) && filled.size() < count) {
    const uint8_t moduleByte = table.at(pos);
    const int n = table.at(pos + 1);
    if (moduleByte == kEndOfTable) break;
    // The device's input nodes come before the first module record.
    if (!(moduleByte == kNodeByte && filled.empty())) {
      const LLmod& M = modules[next];
      // By number, so that the DSP Noise Gate (92) is not taken for the
      // analog gate that shares its short name.
      const bool matches = moduleByte == M.moduleNumber ||
                           (moduleByte == kNodeByte && M.moduleNumber == kMasterMixNumber);
      if (!matches) {
        out.printf(" # %s doesn't match %s\n", getModuleName(moduleByte), M.moduleName);
        break;
      }
      Alink rec;
      rec.m = &M;
      if (const qmx_module* row = findModuleByNumber(M.moduleNumber)) {
        rec.realInputs = row->inputs;
        rec.realOutputs = row->outputs;
      }
      rec.fxNumber = recordNumber;
      rec.inputs = n;
      rec.outputs = table.at(pos + 2);
      rec.sysexLinkData = pos + 3;
      filled.push_back(rec);
      ++next;
    }
    pos += 3 + 2L * n;
    ++recordNumber;
  }

  std::string line;
  for (const Alink& rec : filled) {
    line = padded(rec.m->tevOutput, static_cast<int>(longestName));
    line += " <- (";
    for (int k = 0; k < rec.realInputs; ++k) {
      const std::string item = inputItem(table, rec, k, filled);
      if (line.size() + item.size() + 2 < kWrapWidth) {
        if (k > 0) line += ", ";
        line += item;
      } else {
        line += ", \n";
        writeLine(out, textFile, line);
        line.assign(longestName + 5, ' ');
        line += item;
      }
    }
    line += ")\n";
    writeLine(out, textFile, line);
  }

  if (textFile) std::fclose(textFile);
}

}  // namespace tev
