#include "decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "catalog.h"
#include "controllers.h"
#include "render.h"

namespace tev {

// After the name fields, every value is a MIDI word:
//   N, then N controller entries of 12 bytes
//   three slot parameter numbers (the device's "fk" keys), one unused word
//   the dump's count of parameter words
//   the module blocks, in module-array order, 2 * MIDIwords bytes each
Program PD_handler(Run& run, const Bytes& buff, long ccpos, int numberOfModules,
                   const ModuleArray& moduleArray, int mtraxIIstart) {
  Sink& out = run.out;
  Program prog;
  TextStore& texts = prog.texts;

  int numccs = static_cast<int>(midi2Word(buff, ccpos));
  long abpos = CC_handler(buff, prog.controllers, numccs, ccpos + 2);
  // The first assignment of each parameter number, in dump order: what
  // findCC answers, looked up once per parameter instead of by a walk along
  // the whole table.  A parameter number in an entry is a MIDI word (0..255).
  // Filled from the last entry back, so that the first one of a number wins.
  std::array<CC*, 256> firstCC{};
  for (auto c = prog.controllers.rbegin(); c != prog.controllers.rend(); ++c)
    if (c->param >= 0 && c->param < 256) firstCC[static_cast<size_t>(c->param)] = &*c;
  const int ABarray[3] = {static_cast<int>(midi2Word(buff, abpos)),
                          static_cast<int>(midi2Word(buff, abpos + 2)),
                          static_cast<int>(midi2Word(buff, abpos + 4))};
  const int numberOfParameters = static_cast<int>(midi2Word(buff, abpos + 8));

  long modulePos = abpos + 10;
  long paramPos = modulePos;
  int number = 0;  // running parameter number: words of all parameters so far

  const int count = std::min<int>(numberOfModules, static_cast<int>(moduleArray.size()));
  prog.modules.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    if (number > numberOfParameters) {
      out.put("#\n# ERROR: This QMX Program does not match its algorithm.\n#\n");
      throw FatalError{1};
    }

    const char* shortName = nullptr;
    const char* longName = nullptr;
    int MIDIwords = 0;
    int zarnel = 0;
    // A number missing from the catalog gets no record and takes no bytes.
    if (getModuleDataByModuleNumber(moduleArray[i], &shortName, &longName, &MIDIwords, &zarnel) >=
        0) {
      if (zarnel) run.ZarnelOnly = 1;
      paramPos = modulePos;

      LLmod& m = prog.modules.emplace_back();
      m.moduleNumber = moduleArray[i];
      m.moduleName = shortName;
      m.longName = longName;
      m.MIDIwords = MIDIwords;
      m.sysexData = modulePos;
      modulePos += 2L * MIDIwords;
      if (mtraxIIstart >= 0 && i >= mtraxIIstart) m.inMtraxII = 1;

      ParamDefinitions definitions;
      if (getModuleParamInfoByModuleNu(moduleArray[i], &definitions) >= 0) {
        m.param.reserve(static_cast<size_t>(definitions.count));
        for (int d = 0; d < definitions.count; ++d) {
          LLparam& p = m.param.emplace_back();
          p.info = definitions.info[d];
          p.sysexData = paramPos;
          // The master volume is read one word later while the distortion
          // (the first word of "Dist", 12 words earlier) is switched on.
          if (p.info.type == "mvolDB" && midi2Word(buff, p.sysexData - 24) != 0)
            p.sysexData += 2;
          p.number = number;
          number += p.info.wordSize;

          p.cc = p.number >= 0 && p.number < 256 ? firstCC[static_cast<size_t>(p.number)] : nullptr;
          if (p.cc) {
            appendTEVoutput(texts, out, buff, 1, p, p.cc->max);
            p.cc->tevmax = texts.finish();
            appendTEVoutput(texts, out, buff, 1, p, p.cc->min);
            p.cc->tevmin = texts.finish();
          }

          // The display text: value, " cc:NAME[min,max]" and the slot markers.
          if (!p.info.title.empty()) appendTEVoutput(texts, out, buff, 0, p, p.sysexData);
          if (p.cc) {
            texts += ' ';
            appendCCstring(texts, p.cc->cc_link, p.cc->tevmin, p.cc->tevmax);
          }
          for (int k = 1; k <= 3; ++k) {
            if (ABarray[k - 1] == p.number) {
              const char marker[] = {' ', 'f', 'k', '[', static_cast<char>('0' + k), ']'};
              texts.append(marker, sizeof marker);
            }
          }
          p.TEVoutput = texts.finish();
          paramPos += 2L * p.info.wordSize;
        }
      }
    }

    if (modulePos != paramPos)
      out.printf("mismatch: buff+pp = 0x%08lx paramSysexPointer = 0x%08lx\n",
                 static_cast<unsigned long>(modulePos), static_cast<unsigned long>(paramPos));
  }

  // The master mix is listed last, whatever its place in the dump.
  auto mmix = std::find_if(prog.modules.begin(), prog.modules.end(),
                           [](const LLmod& m) { return std::strcmp(m.moduleName, "MMix") == 0; });
  if (mmix != prog.modules.end()) std::rotate(mmix, mmix + 1, prog.modules.end());
  return prog;
}

}  // namespace tev
