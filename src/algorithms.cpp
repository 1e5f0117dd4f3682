#include "algorithms.h"

#include <cstdint>

#include "catalog.h"
#include "file_io.h"
#include "midi.h"

namespace tev {

namespace {

// Every program starts with the analog section, in this order.
constexpr const char* analog[7] = {"Comp", "Dist", "EQ", "MVol", "FxL", "NGt", "MMix"};

constexpr int kModuleArraySize = static_cast<int>(ModuleArray().size());

// Row k is F(k+1), algorithm number k + 64: the module numbers after the
// analog section, in dump order.  Zero entries are unused.
constexpr int16_t factoryAlgorithms[36][36] = {
    // F1: Cab DCho Dly1 4x2 MVrb 4x2
    {88, 31, 24, 104, 10, 104},
    // F2: Pch 2x1 4PCho 5x2 Dly2 Pan 4x2
    {40, 100, 32, 110, 20, 81, 104},
    // F3: DCho DDtn 5x2 Dly5 Pan 4x2
    {31, 44, 110, 56, 81, 104},
    // F4: Pch 2x1 4PCho 5x2 4TDly2 6x2
    {40, 100, 32, 110, 22, 111},
    // F5: PEQ1 4VDtn 5x2 2TDly5 4x2
    {67, 47, 110, 57, 104},
    // F6: PEQ3 DCho 3x2 2TDly5 STrm 5x2
    {68, 31, 109, 57, 82, 110},
    // F7: Gig
    {12},
    // F8: SGig
    {15},
    // F9: SCho 4x2 SDly2 4x2 2x1 MVrb 4x2
    {33, 104, 23, 104, 100, 10, 104},
    // F10: SFla 4x2 SDly2 4x2 2x1 MVrb 4x2
    {73, 104, 23, 104, 100, 10, 104},
    // F11: SPch 4x2 SDly2 4x2 2x1 MVrb 4x2
    {42, 104, 23, 104, 100, 10, 104},
    // F12: SPha 4x2 SDly2 4x2 2x1 MVrb 4x2
    {76, 104, 23, 104, 100, 10, 104},
    // F13: 2x1 Dly2 2x1 4PCho 4PFla 8x2
    {100, 20, 100, 32, 72, 105},
    // F14: Inv PEQ3 DDtn 3x2 2x1 2TDly2 4x1 MVrb 6x2
    {112, 68, 44, 109, 100, 21, 102, 10, 111},
    // F15: 2x1 PEQ3 2TDly2 MVrb MVrb 6x2
    {100, 68, 21, 10, 10, 111},
    // F16: 2x1 PEQ3 TWah Yodl DCho 3x2 SDly2 4x2
    {100, 68, 62, 35, 31, 109, 23, 104},
    // F17: 2x1 Cho 2x1 Arp Arp 3x2 SDly 4x2
    {100, 30, 100, 48, 48, 109, 55, 104},
    // F18: 2x1 Smpl5 GEQ15 Inv
    {100, 52, 64, 112},
    // F19: 2x1 Cho 2x1 DPch 4x2 4TDly2 6x2
    {100, 30, 100, 41, 104, 22, 111},
    // F20: Pha 2x1 DCho 3x1 2TDly5 5x2 Pan Pan 6x2
    {74, 100, 31, 101, 57, 110, 81, 81, 111},
    // F21: 2x1 2TDly2 3x2 4PCho 4PCho 10x2
    {100, 21, 109, 32, 32, 114},
    // F22: Cho 2x1 2TDly1 SDtn 4TDly1 4TDly2 12x2
    {30, 100, 25, 45, 26, 22, 106},
    // F23: MDly 2x2 SBig 4x2
    {78, 108, 14, 104},
    // F24: Yodl 2TDly2 3x1 Big 5x2
    {35, 21, 101, 11, 110},
    // F25: TWah 2TDly2 3x1 Big 5x2
    {62, 21, 101, 11, 110},
    // F26: AWah Dtn 2x1 4PCho 5x2 SDly2 5x2
    {37, 43, 100, 32, 110, 23, 110},
    // F27: 4PCho 5x2 2x1 Dly1 2x1 Dly1 SDuc 4x2
    {32, 110, 100, 24, 100, 24, 95, 104},
    // F28: Dly2 2x1 Big SDuc 3x2
    {20, 100, 11, 95, 109},
    // F29: the analog section alone
    {},
    // F30: Tone
    {9},
    // F31: 2x1 DCho DFla DPha DDtn DPch 12x2 Dly5 Pan 4x2
    {100, 31, 71, 75, 44, 41, 106, 56, 81, 104},
    // F32: 2x1 PYdl PEQ3 SMDly SDuc 4x2 STrm SGtRv 4x2
    {100, 36, 68, 79, 95, 104, 82, 18, 104},
    // F33: 3x1 HPF LPF Dly2 Pan Inv HPF LPF Dly2 Pan Inv 6x2 STrm SGig 4x2
    {101, 66, 65, 20, 81, 112, 66, 65, 20, 81, 112, 111, 82, 15, 104},
    // F34: Ydl2 4TDly2 5x2
    {85, 22, 110},
    // F35: Pch2 2x1 2TDly2 3x2
    {87, 100, 21, 109},
    // F36: Harm 2x1 4TDly5 5x2
    {86, 100, 58, 110},
};

// Fills the array with zeros and the analog section; returns the count.
int startModuleArray(ModuleArray& a) {
  a.fill(0);
  int count = 0;
  for (const char* name : analog) a[count++] = getModuleNumberByName(name);
  return count;
}

}  // namespace

int getModuleArray(Sink& out, int id, ModuleArray& a, const std::string& fn, int* mtraxIIstart) {
  if (id < 64) return getUserAlgorithmModuleArray(out, fn, a, mtraxIIstart);
  return getFactoryModuleArray(id - 64, a, mtraxIIstart);
}

int getFactoryModuleArray(int id, ModuleArray& a, int* mtraxIIstart) {
  if (id < 0 || id > 35) return -1;
  int count = startModuleArray(a);
  for (int16_t m : factoryAlgorithms[id])
    if (m != 0) a[count++] = m;
  if (mtraxIIstart) {
    // F31 to F33 run their later modules on the KTL-440's second chip.
    switch (id) {
      case 30: *mtraxIIstart = 11; break;  // F31: from DDtn
      case 31: *mtraxIIstart = 13; break;  // F32: from STrm
      case 32: *mtraxIIstart = 20; break;  // F33: from SGig
      default: *mtraxIIstart = 0; break;
    }
  }
  return count;
}

// Link table body: two unread bytes, the node number where the second chip
// begins, one unread byte, then the link records, each
//   module number (0x7F: a routing node; 0xF7: end of table), n inputs,
//   output count, n links of (source node, source output).
// Nodes 0 and 1 are the device's input, so node k is module record k - 2,
// which is module array index k + 5 after the seven analog modules.
int getUserAlgorithmModuleArray(Sink& out, const std::string& fn, ModuleArray& a,
                                int* mtraxIIstart) {
  a.fill(0);
  std::vector<uint8_t> buffer;
  int start = 0;
  int size = readAlgorithmLinkTable(out, fn, buffer, &start);
  if (size <= 0) return -1;
  const Bytes b(buffer.data(), buffer.size());

  int count = startModuleArray(a);
  int secondChip = b.at(start + 2);
  if (secondChip != 0) secondChip += 5;

  for (long pos = start + 4; pos < size; pos += 3 + 2L * b.at(pos + 1)) {
    uint8_t module = b.at(pos);
    if (module == 0xF7) break;
    if (module == 0x7F) continue;
    // More module records than the array holds: no structure to work with.
    if (count == kModuleArraySize) {
      a.fill(0);
      return -1;
    }
    a[count++] = module;
  }

  // A second chip that would begin after the last module is not used.
  if (mtraxIIstart) *mtraxIIstart = secondChip == count ? 0 : secondChip;
  return count;
}

int readAlgorithmLinkTable(Sink& out, const std::string& algFileName, std::vector<uint8_t>& rbuff,
                           int* start) {
  rbuff.clear();
  if (algFileName.empty()) return -1;
  if (!readFileBytes(algFileName, kMaxFileBytes, rbuff)) {
    out.printf("# ERROR: Cannot open algorithm link table file [%s]\n", algFileName.c_str());
    return -1;
  }
  // The link table message (0x53 after the System Exclusive header) comes
  // first, or after a leading 8-byte message; bytes not read never match.
  const Bytes b(rbuff.data(), rbuff.size());
  if (b.at(0) == 0xF0 && b.at(6) == 0x53) {
    *start = 7;
  } else if (b.at(7) == 0xF7 && b.at(8) == 0xF0 && b.at(14) == 0x53) {
    *start = 15;
  } else {
    out.printf("# ERROR: Cannot validate midi buffer data in file [%s]\n", algFileName.c_str());
    rbuff.clear();
    return -1;
  }
  return static_cast<int>(rbuff.size());
}

}  // namespace tev
