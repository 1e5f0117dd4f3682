#include "factory_layouts.h"

#include <cstdint>

namespace tev {

namespace {

// Row k is F(k+1), algorithm number k + 64: the module numbers after the
// analog section, in dump order.  Zero entries are unused.
constexpr int16_t kFactoryModules[kFactoryAlgorithmCount][kMostModules] = {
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

}  // namespace

std::optional<AlgorithmLayout> factoryAlgorithmLayout(int number) {
  if (number < 1 || number > kFactoryAlgorithmCount) return std::nullopt;
  AlgorithmLayout layout = startAlgorithmLayout(false, number);
  for (int16_t m : kFactoryModules[number - 1])
    if (m != 0) layout.moduleNumbers.push_back(m);
  // F31 to F33 run their later modules on the KTL-440's second chip.
  switch (number) {
    case 31: layout.secondChipStart = 11; break;  // from DDtn
    case 32: layout.secondChipStart = 13; break;  // from STrm
    case 33: layout.secondChipStart = 20; break;  // from SGig
    default: break;
  }
  layout.zarnelEditionOnly = number == 1 || number == 28 || number >= 34;
  return layout;
}

}  // namespace tev
