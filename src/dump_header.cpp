/*
 * Reads a program dump's front (the three name fields and the algorithm number), decodes the
 * module chain through PD_handler, then prints the four header lines and the module listing.
 * getStrings walks the name fields with copyField and getNextStart, and the offset it returns is
 * where PD_handler reads the controller table. Decoding must come before printing, since it sets
 * run.ZarnelOnly, which picks the software version.
 */
#include "dump_header.h"

#include <cstdio>

#include "algorithms.h"
#include "comment_blocks.h"
#include "decoder.h"
#include "listing.h"

namespace tev {

namespace {

constexpr size_t kNameChars = 20;

// Copies one name field from `i` until `stop(i)` holds, the data ends or 20
// characters are taken; 0x00 bytes are skipped and not counted.
template <typename Stop>
long copyField(const Bytes& buff, long i, std::string& into, Stop stop) {
  while (!stop(i) && i >= 0 && static_cast<size_t>(i) < buff.size() && into.size() < kNameChars) {
    // A skipped 0x00 still advances i but does not count toward the 20 characters.
    if (buff.at(i) != 0x00) into += static_cast<char>(buff.at(i));
    ++i;
  }
  return i;
}

}  // namespace

long getNextStart(const Bytes& buff, long i, int delim) {
  // After a name, the whole run of 0x00 and 0x0D is passed, however long, up to the data's end.
  if (delim == 0x0D) {
    while (static_cast<size_t>(i) < buff.size() && (buff.at(i) == 0x00 || buff.at(i) == 0x0D)) ++i;
    return i;
  }
  // Otherwise at most two delim bytes are passed: after the Quick Key names i stands on the second
  // zero, so a next non-zero byte gives i + 1 and a third zero gives i + 2.
  if (buff.at(i) != delim) return i;
  if (buff.at(i + 1) != delim) return i + 1;
  return i + 2;
}

void fixFubarChars(std::string& s) {
  for (char& c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E) c = '`';
  }
}

long getStrings(const Bytes& buff, long startpos, NameFields& names) {
  names = NameFields();
  auto atCR = [&](long i) { return buff.at(i) == 0x0D; };
  long i = copyField(buff, startpos, names.ProgramName, atCR);
  i = getNextStart(buff, i, 0x0D);
  i = copyField(buff, i, names.AlgorithmName, atCR);
  i = getNextStart(buff, i, 0x0D);
  // The Quick Key names end where two consecutive bytes are 0x00; the loop
  // then stands on the second zero.
  i = copyField(buff, i, names.QuickKeyNames,
                [&](long j) { return buff.at(j) == 0x00 && buff.at(j - 1) == 0x00; });
  // The 0x15 separator must become "/" before fixFubarChars, which would turn it into "`".
  for (char& c : names.QuickKeyNames)
    if (c == 0x15) c = '/';
  fixFubarChars(names.ProgramName);
  fixFubarChars(names.AlgorithmName);
  fixFubarChars(names.QuickKeyNames);
  return getNextStart(buff, i, 0x00);
}

int doTEV(Run& run, const Bytes& buff, const std::string& fileName,
          const std::string& algorithmFile, Program& program) {
  std::string SoftwareVersion = "2.00.00";
  std::string cardMark;
  int needAlgDump = 0;
  int mtraxIIstart = 0;

  NameFields names;
  long ccpos = getStrings(buff, 11, names);
  // For example, 64 gives F1 and 4 gives U5 with needAlgDump 5.
  int alg_num = static_cast<int>(midi2Word(buff, 9));

  char Algorithm[40];
  if (alg_num >= 64) {
    int f = alg_num - 63;
    std::snprintf(Algorithm, sizeof Algorithm, "F%d", f);
    // F1, F28, F34, F35 and F36 exist only on the Zarnel edition.
    if (f == 1 || f == 28 || f == 34 || f == 35 || f == 36) run.ZarnelOnly = 1;
  } else {
    needAlgDump = alg_num + 1;
    std::snprintf(Algorithm, sizeof Algorithm, "U%d (%s)", needAlgDump,
                  names.AlgorithmName.c_str());
  }

  ModuleArray moduleArray{};
  int numberOfModules = getModuleArray(run.out, alg_num, moduleArray, algorithmFile, &mtraxIIstart);
  if (numberOfModules == -1) {
    run.out.put("# ERROR: Cannot determine algorithm structure. \n");
    throw FatalError{1};
  }

  // This call can print mismatch lines or end the run, and it sets run.ZarnelOnly from the module
  // types.
  program = PD_handler(run, buff, ccpos, numberOfModules, moduleArray, mtraxIIstart);
  if (mtraxIIstart > 0) cardMark = "  #  KTL-440";

  if (run.opt.doExternalHeaderFiles)
    doTEVheader(run, fileName, names.ProgramName, names.AlgorithmName, names.QuickKeyNames);
  if (run.ZarnelOnly) SoftwareVersion = "3.00.00";

  // Four header lines: a value column of 30 characters, then a comment.
  Sink& out = run.out;
  out.printf("%s#  Device ID\n", padded("QMX-7400", 30).c_str());
  // cardMark is padded to 30 minus the version's length, so the comment column stays at 30:
  // "2.00.00" leaves 23.
  out.printf("%s%s#  Software Version \n", SoftwareVersion.c_str(),
             padded(cardMark, 30 - static_cast<int>(SoftwareVersion.size())).c_str());
  out.printf("%s#  Program Name\n", padded(names.ProgramName, 30).c_str());
  out.printf("%s#  Algorithm\n\n", padded(Algorithm, 30).c_str());

  TEVmoduleOutput(run, program.modules, mtraxIIstart != 0 ? 1 : 0);
  return needAlgDump;
}

}  // namespace tev
