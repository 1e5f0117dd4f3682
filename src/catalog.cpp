/*
 * Holds the device's module catalog as one constexpr array and answers two run-time questions from
 * it: which row has a given module number, and what parameter definitions a row has. Both answers
 * come from tables computed while compiling. One is an index from module number to row; the other
 * is a single flat array of parsed definitions, with a start offset for each row. Static
 * assertions check the catalog itself during the build: every number fits the index, no number is
 * used twice, and no row lacks a short name. Nothing is built or changed at run time, so the
 * lookups need no setup call and return pointers into static storage.
 */
#include "catalog.h"

#include <cstdint>
#include <string_view>

#include "value_types.h"

namespace tev {

// One row per module type, in the device's catalog order: the analog section
// (-1 to -7) first.  Numbers are unique, short names are not: "NGt" is both
// the analog noise gate (row 5) and the DSP Noise Gate (row 73), which the
// display names then tell apart by letter.  The reference value of a
// parameter item is not read; items without a known one carry 0.
constexpr ModuleType kModuleTypes[kModuleTypeCount] = {
    {"Comp", "Compressor", -1, 4, -1, -1, 0,
     "Compr,bypassable,1,0,1|Ratio,compRatio,1,0,1|Thresh,compThresh,1,0,1|Level,compLevel,1,0,1"},
    {"Dist", "Distortion", -2, 5, -1, -1, 0,
     "Distrt,bypassable,1,0,1|Type,distType,1,0,1|,,0,0,1|Gain1,distGain,10,0,1|"
     "Gain2,distGain_tiedType,10,-3,1"},
    {"EQ", "Analog Graphic EQ", -3, 7, -1, -1, 0,
     "80 Hz,eqLevel,15,0,1|160 Hz,eqLevel,15,0,1|320 Hz,eqLevel,15,0,1|640 Hz,eqLevel,15,0,1|"
     "1.28 Hz,eqLevel,15,0,1|2.56 Hz,eqLevel,15,0,1|5.12 Hz,eqLevel,15,0,1"},
    {"MVol", "Master Volume", -4, 2, -1, -1, 0,
     " ,mvolDB,16,0,2"},
    {"FxL", "External Effects Loop", -5, 1, -1, -1, 0,
     "Loop,loop,0,0,1"},
    {"NGt", "Stereo Noise Gate", -6, 8, -1, -1, 0,
     "SNGt,bypassable,1,0,1|Thresh,ngtThresh,30,0,1|Hyster,ngtHyster,6,0,1|"
     "HldTim,ngtHldTim,25,0,1|Attack,ngtAttackReleas,0,0,1|Releas,ngtAttackReleas,36,0,1|"
     "Attn,ngtAttn,20,0,1|Delay,floatDelay,10,0,1"},
    {"MMix", "Master Mix", -7, 1, 2, -1, 0,
     " ,wetDry,100,0,1"},
    {"GEQ6", "6 Band Graphic EQ", 60, 7, 1, 1, 0,
     "33 Hz,GEQLevel,0,0,1|100 Hz,GEQLevel,0,0,1|330 Hz,GEQLevel,0,0,1|1.0 kHz,GEQLevel,0,0,1|"
     "3.3 kHz,GEQLevel,0,0,1|10.0kHz,GEQLevel,0,0,1|Level,inc_0_100,0,0,1"},
    {"GEQ10", "10 Band Graphic EQ", 63, 11, 1, 1, 0,
     "31.5 Hz,GEQLevel,0,0,1|63 Hz,GEQLevel,0,0,1|125 Hz,GEQLevel,0,0,1|250 Hz,GEQLevel,0,0,1|"
     "500 Hz,GEQLevel,0,0,1|1.0 kHz,GEQLevel,0,0,1|2.0 kHz,GEQLevel,0,0,1|"
     "4.0 kHz,GEQLevel,0,0,1|8.0 kHz,GEQLevel,0,0,1|16 kHz,GEQLevel,0,0,1|Level,inc_0_100,0,0,1"},
    {"GEQ15", "15 Band Graphic EQ", 64, 16, 1, 1, 0,
     "25 Hz,GEQLevel,0,0,1|40 Hz,GEQLevel,0,0,1|63 Hz,GEQLevel,0,0,1|100 Hz,GEQLevel,0,0,1|"
     "160 Hz,GEQLevel,0,0,1|250 Hz,GEQLevel,0,0,1|400 Hz,GEQLevel,0,0,1|630 kHz,GEQLevel,0,0,1|"
     "1.0 kHz,GEQLevel,0,0,1|1.6 kHz,GEQLevel,0,0,1|2.5 kHz,GEQLevel,0,0,1|"
     "4.0 kHz,GEQLevel,0,0,1|6.3 kHz,GEQLevel,0,0,1|10 kHz,GEQLevel,0,0,1|16 kKz,GEQLevel,0,0,1|"
     "Level,inc_0_100,0,0,1"},
    {"LPF", "Low Pass Filter", 65, 1, 1, 1, 0,
     "Freq,audibleHzRange,0,0,1"},
    {"HPF", "High Pass Filter", 66, 1, 1, 1, 0,
     "Freq,audibleHzRange,0,0,1"},
    {"PEQ1", "1 Band Parametric EQ", 67, 4, 1, 1, 0,
     "Freq,audibleHzRange,0,0,1|Q,eqQ,0,0,1|Gain,eqGain,0,0,1|Level,inc_0_100,0,0,1"},
    {"PEQ3", "3 Band Parametric EQ", 68, 10, 1, 1, 0,
     "Freq1,audibleHzRange,0,0,1|Q1,eqQ,0,0,1|Gain1,eqGain,0,0,1|Freq2,audibleHzRange,0,0,1|"
     "Q2,eqQ,0,0,1|Gain2,eqGain,0,0,1|Freq3,audibleHzRange,0,0,1|Q3,eqQ,0,0,1|"
     "Gain3,eqGain,0,0,1|Level,inc_0_100,0,0,1"},
    {"PEQ5", "5 Band Parametric EQ", 69, 15, 1, 1, 0,
     "FrqLSh,audibleHzRange,0,0,1|GainLS,rvrbeqGain,0,0,1|,,0,0,1|Freq1,audibleHzRange,0,0,1|"
     "Q1,eqQ,0,0,1|Gain1,eqGain,0,0,1|Freq2,audibleHzRange,0,0,1|Q2,eqQ,0,0,1|"
     "Gain2,eqGain,0,0,1|Freq3,audibleHzRange,0,0,1|Q3,eqQ,0,0,1|Gain3,eqGain,0,0,1|"
     "FrqHSh,audibleHzRange,0,0,1|GainHS,rvrbeqGain,0,0,1|Level,inc_0_100,0,0,1"},
    {"BPF", "Band Pass Filter", 61, 3, 1, 1, 0,
     "Freq,audibleHzRange,0,0,1|Q,eqQ,0,0,1|Level,inc_0_100,0,0,1"},
    {"Notch", "Notch Filter", 6, 3, 1, 1, 0,
     "Freq,audibleHzRange,0,0,1|Q,eqQ,0,0,1|Level,inc_0_100,0,0,1"},
    {"Cab", "Cabinet Emulator", 88, 2, 1, 1, 1,
     "CabEm,bypassable,0,0,1|Type,cabType,0,0,1"},
    {"MVrb", "Multi-FX Reverb", 10, 9, 1, 2, 0,
     "Reverb,moduleBoolean,1,0,1|PreDly,inc_0_100ms,15,0,1|Spread,inc_10_100ms_by10,2,0,1|"
     "Diffsn,inc_1_10,9,0,1|HFDecy,audibleHzRange,29,0,1|Roloff,audibleHzRange,29,0,1|"
     "Size,inc_1_10,7,0,1|RT60,rvrbRT_tiedSize,15,-1,1|Level,inc_0_100,50,0,1"},
    {"Big", "BigVerb", 11, 15, 1, 2, 0,
     "Reverb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread3,0,0,1|"
     "Shape,inc_1_10,0,0,1|Diffsn,inc_1_10,0,0,1|Level,inc_0_100,0,0,1|PreDly,inc_0_100ms,0,0,1|"
     "Spread,rvrbSpread2,0,0,1|Diffsn,inc_1_10,0,0,1|HFDecy,audibleHzRange,0,0,1|"
     "Roloff,audibleHzRange,0,0,1|,,0,0,1|Size,inc_1_10,0,0,1|RT60,rvrbRT_tiedSize,0,-1,1|"
     "Level,inc_0_100,0,0,1"},
    {"Gig", "GigaVerb", 12, 22, 2, 2, 0,
     "Reverb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread,0,0,1|"
     "Shape,inc_1_16,0,0,1|Difusn,inc_1_10,0,0,1|ERLev,inc_0_100,0,0,1|PreDly,inc_0_100ms,0,0,1|"
     "Spread,rvrbSpread2,0,0,1|X_Over,audibleHzRange,0,0,1|Difusn,inc_1_10,0,0,1|"
     "HFDecy,audibleHzRange,0,0,1|Roloff,audibleHzRange,0,0,1|Size,inc_1_10,0,0,1|"
     "RTMid,rvrbRT_tiedSize,0,-1,1|RTBass,rvrbRT_tiedSize,0,-2,1|CtrFrq,audibleHzRange,0,0,1|"
     "Q,rvrbQ,0,0,1|Gain,rvrbeqGain,0,0,1|MidLev,inc_0_100,0,0,1|BasLev,inc_0_100,0,0,1|"
     "RVLev,inc_0_100,0,0,1|Master,inc_0_100,0,0,1"},
    {"GtRvb", "Gated Reverb", 16, 11, 1, 2, 0,
     "Reverb,moduleBoolean,0,0,1|Pdly,inc_0_100ms,0,0,1|Decay,rvrbGatedDecay,0,0,1|"
     "Shape,rvrbGatedShape,0,0,1|Difusn,inc_1_10,0,0,1|LPFreq,audibleHzRange,0,0,1|"
     "ActDly,rvrbAccDly,0,0,1|AcLft,inc_0_100,0,0,1|ActRt,inc_0_100,0,0,1|"
     "RvbLft,inc_0_100,0,0,1|RvbRt,inc_0_100,0,0,1"},
    {"SBig", "Stereo Big Reverb", 14, 10, 2, 2, 0,
     "Reverb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread1,0,0,1|"
     "Diffsn,inc_1_10,0,0,1|HFDcy,audibleHzRange,0,0,1|Roloff,audibleHzRange,0,0,1|"
     "Size,inc_1_10,0,0,1|RT60,rvrbRT_tiedSize,0,-1,1|SBlend,inc_0_100,0,0,1|"
     "Level,inc_0_100,0,0,1"},
    {"SGig", "Stereo Gigaverb", 15, 18, 2, 2, 0,
     "Reverb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread,0,0,1|"
     "Shape,inc_1_10,0,0,1|SBlend,inc_0_100,0,0,1|Level,inc_0_100,0,0,1|"
     "PreDly,inc_0_100ms,0,0,1|Spread,rvrbSpread2,0,0,1|XOver,audibleHzRange,0,0,1|"
     "Diffsn,inc_1_10,0,0,1|HFDcy,audibleHzRange,0,0,1|Roloff,audibleHzRange,0,0,1|"
     "Size,inc_1_10,0,0,1|RT60,rvrbRT_tiedSize,0,-1,1|MidLev,inc_0_100,0,0,1|"
     "BasLev,inc_0_100,0,0,1|SBlend,inc_0_100,0,0,1|Level,inc_0_100,0,0,1"},
    {"SGtRv", "Stereo Gated Reverb", 18, 14, 2, 2, 0,
     "GGtRvb,moduleBoolean,0,0,1|PreDly,inc_0_100ms,0,0,1|Decay,rvrbDecay,0,0,1|"
     "StBlnd,inc_0_100,0,0,1|EnvlpL,rvrbRamp,0,0,1|EnvlpR,rvrbRamp,0,0,1|Diffsn,inc_1_10,0,0,1|"
     "LPF,audibleHzRange,0,0,1|AccDly,rvrbAccDly,0,0,1|AccLvL,inc_0_100,0,0,1|"
     "AccLvR,inc_0_100,0,0,1|,,0,0,1|LftLev,inc_0_100,0,0,1|RtLev,inc_0_100,0,0,1"},
    {"Dly", "Mono Delay 0.5 Sec", 28, 6, 1, 1, 0,
     "Dly0.5,moduleBoolean,1,0,1|Delay,dlyDelay,5,0,2|Fdback,regenFdback,30,0,1|"
     "Level,inc_0_100,100,0,1|RptHld,dlyHold,0,0,1"},
    {"Dly1", "Mono Delay 1.0 Sec", 24, 6, 1, 1, 0,
     "Dly1.0,moduleBoolean,0,0,1|Delay,dly1Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"Dly2", "Mono Delay 2.0 Sec", 20, 6, 1, 1, 0,
     "Dly2.0,moduleBoolean,0,0,1|Delay,dly2Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"Dly5", "Mono Delay 5.0 Sec", 56, 6, 1, 1, 0,
     "Dly1.0,moduleBoolean,0,0,1|Delay,dly5Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"SDly", "Stereo Delay 0.5 Sec", 55, 6, 2, 2, 0,
     "Dly0.5,moduleBoolean,0,0,1|Delay,dlyDelay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"SDly1", "Stereo Delay 1.0 Sec", 27, 6, 2, 2, 0,
     "Dly1.0,moduleBoolean,0,0,1|Delay,dly1Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"SDly2", "Stereo Delay 2.0 Sec", 23, 6, 2, 2, 0,
     "Dly2.0,moduleBoolean,0,0,1|Delay,dly2Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"2TDly", "2 Tap Delay 0.5 Sec", 29, 8, 1, 2, 0,
     "Dly0.5,moduleBoolean,0,0,1|Delay1,dlyDelay,0,0,2|Delay2,dlyDelay,0,0,2|"
     "Fdback,regenFdback,0,0,1|Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"2TDly1", "2 Tap Delay 1.0 Sec", 25, 8, 1, 2, 0,
     "Dly1.0,moduleBoolean,0,0,1|Delay1,dly1Delay,0,0,2|Delay2,dly1Delay,0,0,2|"
     "Fdback,regenFdback,0,0,1|Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"2TDly2", "2 Tap Delay 2.0 Sec", 21, 8, 1, 2, 0,
     "Dly2.0,moduleBoolean,0,0,1|Delay1,dly2Delay,0,0,2|Delay2,dly2Delay,0,0,2|"
     "Fdback,regenFdback,0,0,1|Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"2TDly5", "2 Tap Delay 5.0 Sec", 57, 8, 1, 2, 0,
     "Dly5.0,moduleBoolean,0,0,1|Delay1,dly5Delay,0,0,2|Delay2,dly5Delay,0,0,2|"
     "Fdback,regenFdback,0,0,1|Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"4TDly", "4 Tap Delay 0.5 Sec", 54, 12, 1, 4, 0,
     "Dly0.5,moduleBoolean,0,0,1|Delay1,dlyDelay,0,0,2|Delay2,dlyDelay,0,0,2|"
     "Delay3,dlyDelay,0,0,2|Delay4,dlyDelay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"4TDly1", "4 Tap Delay 1.0 Sec", 26, 12, 1, 4, 0,
     "Dly1.0,moduleBoolean,0,0,1|Delay1,dly1Delay,0,0,2|Delay2,dly1Delay,0,0,2|"
     "Delay3,dly1Delay,0,0,2|Delay4,dly1Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"4TDly2", "4 Tap Delay 2.0 Sec", 22, 12, 1, 4, 0,
     "Dly2.0,moduleBoolean,0,0,1|Delay1,dly2Delay,0,0,2|Delay2,dly2Delay,0,0,2|"
     "Delay3,dly2Delay,0,0,2|Delay4,dly2Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"4TDly5", "4 Tap Delay 5.0 Sec", 58, 12, 1, 4, 0,
     "Dly5.0,moduleBoolean,0,0,1|Delay1,dly5Delay,0,0,2|Delay2,dly5Delay,0,0,2|"
     "Delay3,dly5Delay,0,0,2|Delay4,dly5Delay,0,0,2|Fdback,regenFdback,0,0,1|"
     "Level,inc_0_100,0,0,1|RptHld,dlyHold,0,0,1"},
    {"MDly", "Modulated Delay", 78, 8, 1, 1, 0,
     "ModDly,moduleBoolean,0,0,1|Delay,dly2Delay,0,0,2|Fdback,regenFdbackNeg,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|Wvform,LFOWvform,0,0,1|Level,inc_0_100,0,0,1"},
    {"SMDly", "Stereo Modulated Dly", 79, 11, 2, 2, 0,
     "ModDly,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|DelayL,dly1Delay,0,0,2|"
     "DelayR,dly1Delay,0,0,2|Fdback,regenFdbackNeg,0,0,1|Speed,LFOSpeed,0,0,1|"
     "Depth,LFODepth,0,0,1|Wvform,LFOWvform,0,0,1"},
    {"Smpl1", "Sampler 1.0 Seconds", 50, 14, 1, 1, 0,
     "Samplr,moduleBoolean,1,0,1|Manual,smplTrig,0,0,1|Mode,smplMode,0,0,1|"
     "Start,smplStart_tiedStop,0,1,2|Stop,smplStop1_0_tiedStart,10,-1,2|,,0,0,1|"
     "DrctLv,inc_0_100,100,0,1|PlayLv,inc_0_100,100,0,1|,,0,0,1|AudTrg,smplTrg,2,0,1|"
     "TrgLvl,inc_0_100,50,0,1|Loop,smplLoop,0,0,1"},
    {"Smpl2", "Sampler 2.5 Seconds", 51, 14, 1, 1, 0,
     "Samplr,moduleBoolean,0,0,1|Manual,smplTrig,0,0,1|Mode,smplMode,0,0,1|"
     "Start,smplStart_tiedStop,0,1,2|Stop,smplStop2_5_tiedStart,0,-1,2|,,0,0,1|"
     "DrctLv,inc_0_100,0,0,1|PlayLv,inc_0_100,0,0,1|,,0,0,1|AudTrg,smplTrg,0,0,1|"
     "TrgLvl,inc_0_100,0,0,1|Loop,smplLoop,0,0,1"},
    {"Smpl5", "Sampler 5.0 Seconds", 52, 14, 1, 1, 0,
     "Samplr,moduleBoolean,0,0,1|Manual,smplTrig,0,0,1|Mode,smplMode,0,0,1|"
     "Start,smplStart_tiedStop,0,1,2|Stop,smplStop5_0_tiedStart,0,-1,2|,,0,0,1|"
     "DrctLv,inc_0_100,0,0,1|PlayLv,inc_0_100,0,0,1|,,0,0,1|AudTrg,smplTrg,0,0,1|"
     "TrgLvl,inc_0_100,0,0,1|Loop,smplLoop,0,0,1"},
    {"SSmpl1", "Stereo Sampler 1.0", 53, 14, 2, 2, 0,
     "Samplr,moduleBoolean,0,0,1|Manual,smplTrig,0,0,1|Mode,smplMode,0,0,1|"
     "Start,smplStart_tiedStop,0,1,2|Stop,smplStop1_0_tiedStart,0,-1,2|,,0,0,1|"
     "DrctLv,inc_0_100,0,0,1|PlayLv,inc_0_100,0,0,1|,,0,0,1|AudTrg,smplTrg,0,0,1|"
     "TrgLvl,inc_0_100,0,0,1|Loop,smplLoop,0,0,1"},
    {"SSmpl2", "Stereo Sampler 2.5", 59, 14, 2, 2, 0,
     "Samplr,moduleBoolean,0,0,1|Manual,smplTrig,0,0,1|Mode,smplMode,0,0,1|"
     "Start,smplStart_tiedStop,0,1,2|Stop,smplStop1_0_tiedStart,0,-1,2|,,0,0,1|"
     "DrctLv,inc_0_100,0,0,1|PlayLv,inc_0_100,0,0,1|,,0,0,1|AudTrg,smplTrg,0,0,1|"
     "TrgLvl,inc_0_100,0,0,1|Loop,smplLoop,0,0,1"},
    {"Cho", "Mono Chorus", 30, 6, 1, 1, 0,
     "Chorus,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Delay,choDelay,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|Wvform,LFOWvform,0,0,1"},
    {"DCho", "Dual Chorus", 31, 9, 1, 2, 0,
     "Chorus,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Delay1,choDelay,0,0,1|"
     "Delay2,choDelay,0,0,1|,,0,0,1|Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|"
     "Wvform,LFOWvform,0,0,1"},
    {"4PCho", "4 Phase Chorus", 32, 8, 1, 4, 0,
     "Chorus,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Delay1,choDelay,0,0,1|"
     "Delay2,choDelay,0,0,1|Delay3,choDelay,0,0,1|Delay4,choDelay,0,0,1|Speed,LFOSpeed,0,0,1|"
     "Depth,LFODepth,0,0,1"},
    {"SCho", "Stereo Chorus", 33, 6, 2, 2, 0,
     "Chorus,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Delay,choDelay,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|Wvform,LFOWvform,0,0,1"},
    {"SDCho", "Stereo Dual Chorus", 34, 9, 2, 4, 0,
     "Chorus,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Delay1,choDelay,0,0,1|"
     "Delay2,choDelay,0,0,1|,,0,0,1|Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|"
     "Wvform,LFOWvform,0,0,1"},
    {"Fla", "Mono Flanger", 70, 9, 1, 1, 0,
     "Flange,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Delay,floatDelay,0,0,1|"
     "Regen,regenFdbackNeg,0,0,1|,,0,0,1|Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|"
     "Wvform,LFOWvform,0,0,1"},
    {"DFla", "Dual Flanger", 71, 9, 1, 2, 0,
     "Flange,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Delay,floatDelay,0,0,1|"
     "Regen,regenFdbackNeg,0,0,1|,,0,0,1|Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|"
     "Wvform,LFOWvform,0,0,1"},
    {"4PFla", "4-Phase Flanger", 72, 6, 1, 4, 0,
     "Flange,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Delay,floatDelay,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|Regen,regenFdbackNeg,0,0,1"},
    {"SFla", "Stereo Flanger", 73, 9, 2, 2, 0,
     "Flange,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Delay,floatDelay,0,0,1|"
     "Regen,regenFdbackNeg,0,0,1|,,0,0,1|Speed,LFOSpeed,0,0,1|Depth,LFODepth,0,0,1|"
     "Wvform,LFOWvform,0,0,1"},
    {"Pch", "Pitch Shifter", 40, 7, 1, 1, 0,
     "PShift,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|PreDly,inc_0_100ms,0,0,1|"
     "Pitch,pchPitch,0,0,1|Detune,pchCents,0,0,1|Track,pchTrack,0,0,1|Regen,regenFdbackNeg,0,0,1"},
    {"DPch", "Dual Pitch Shifter", 41, 9, 1, 2, 0,
     "PShift,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|PreDly,inc_0_100ms,0,0,1|"
     "Pitch1,pchPitch,0,0,1|Dtune1,pchCents,0,0,1|Track1,pchTrack,0,0,1|Pitch2,pchPitch,0,0,1|"
     "Dtune2,pchCents,0,0,1|Track2,pchTrack,0,0,1"},
    {"SPch", "Stereo Pitch Shifter", 42, 7, 1, 4, 0,
     "Spitch,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|PreDly,inc_0_100ms,0,0,1|"
     "Pitch,pchPitch,0,0,1|Detune,inc_0_100,0,0,1|Track,pchTrack,0,0,1|"
     "Regen,regenFdbackNeg,0,0,1"},
    {"Pch2", "Smooth Pitch Shifter", 87, 6, 1, 1, 1,
     "PShift,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Pitch,pchPitch,0,0,1|"
     "Detune,pchCents,0,0,1|,,0,0,1"},
    {"Harm", "Harmony", 86, 6, 1, 1, 1,
     "Harmny,moduleBoolean,1,0,1|Level,inc_0_100,100,0,1|,,0,0,1|Key,pchKey,9,0,1|"
     "Scale,pchScale,0,0,1|Intrvl,pchIntrvl_tiedScale,9,-1,1"},
    {"Dtn", "Mono Detuner", 43, 4, 1, 1, 0,
     "Detunr,moduleBoolean,0,0,1|Detune,pchCents,0,0,1|PreDly,inc_0_100ms,0,0,1|"
     "Level,inc_0_100,0,0,1"},
    {"DDtn", "Dual Detuner", 44, 5, 1, 2, 0,
     "Detunr,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Detune,pchCents,0,0,1|"
     "Delay1,inc_0_100ms,0,0,1|Delay2,inc_0_100ms,0,0,1"},
    {"SDtn", "Stereo Detuner", 45, 5, 2, 2, 0,
     "Detunr,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Detune,pchCents,0,0,1|"
     "PrDlyL,inc_0_100ms,0,0,1|PrDlyR,inc_0_100ms,0,0,1"},
    {"SDDtn", "Stereo Dual Detuner", 46, 7, 1, 1, 0,
     "Detunr,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Detune,pchCents,0,0,1|"
     "PrDly1,inc_0_100ms,0,0,1|PrDly2,inc_0_100ms,0,0,1|PrDly3,inc_0_100ms,0,0,1|"
     "PrDly4,inc_0_100ms,0,0,1"},
    {"4VDtn", "4 Voice Detuner", 47, 14, 1, 4, 0,
     "Detunr,moduleBoolean,1,0,1|Level,inc_0_100,100,0,1|,,0,0,1|Delay1,inc_0_100ms,10,0,1|"
     "Dtune1,pchCents,104,0,1|,,0,0,1|Delay2,inc_0_100ms,20,0,1|Dtune2,pchCents,96,0,1|,,0,0,1|"
     "Delay3,inc_0_100ms,30,0,1|Dtune3,pchCents,108,0,1|,,0,0,1|Delay4,inc_0_100ms,40,0,1|"
     "Dtune4,pchCents,92,0,1"},
    {"Arp", "Arpeggiator", 48, 9, 1, 1, 0,
     "Arpgtr,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Pitch,pchPitch,0,0,1|"
     "Detune,pchCents,0,0,1|Track,pchTrack,0,0,1|Delay,pchDelayFloat,0,0,2|"
     "Fdback,regenFdbackNeg,0,0,1"},
    {"SArp", "Stereo Arpeggiator", 49, 9, 2, 2, 0,
     "Arpgtr,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|,,0,0,1|Pitch,pchPitch,0,0,1|"
     "Detune,pchCents,0,0,1|Track,pchTrack,0,0,1|Delay,pchDelayFloat,0,0,2|"
     "Fdback,regenFdbackNeg,0,0,1"},
    {"Yodl", "Yodlex", 35, 4, 1, 1, 0,
     "Yodlex,moduleBoolean,0,0,1|Select,pchYodlexFunction,0,0,1|,,0,0,1|Pedal,inc_0_100,0,0,1"},
    {"PYdl", "Programmable Yodlex", 36, 9, 1, 1, 0,
     "Yodlex,moduleBoolean,1,0,1|PchUP,pchPitch,24,0,1|DtnUP,pchCents,100,0,1|"
     "PchDN,pchPitch,0,0,1|DtnDN,pchCents,100,0,1|Pedal,inc_0_100,0,0,1|Track,pchTrack,9,0,1|"
     "YdlLvl,inc_0_100,100,0,1|DryLvl,inc_0_100,0,0,1"},
    {"Ydl2", "Smooth Yodlex", 85, 4, 1, 1, 1,
     "Yodlex,moduleBoolean,0,0,1|Select,pchYodlexFunc2,0,0,1|,,0,0,1|Pedal,inc_0_100,0,0,1"},
    {"Shh", "M-TRAX Silencer", 90, 3, 1, 1, 0,
     "Shh,bypassable,0,0,1|Thresh,ngtThresh,0,0,1|Releas,ngtAttackReleas,0,0,1"},
    {"Shhh", "St M-T Silencer", 91, 3, 2, 2, 0,
     "Shh,bypassable,0,0,1|Thresh,ngtThresh,0,0,1|Releas,ngtAttackReleas,0,0,1"},
    {"NGt", "Noise Gate", 92, 8, 1, 1, 0,
     "SNGt,bypassable,0,0,1|Thresh,ngtThresh,0,0,1|Hyster,ngtHyster,0,0,1|"
     "HldTim,ngtHldTim,0,0,1|Attack,ngtAttackReleas,0,0,1|Releas,ngtAttackReleas,0,0,1|"
     "Attn,ngtAttn,0,0,1|Delay,floatDelay,0,0,1"},
    {"SNGt", "St Noise Gate", 93, 8, 2, 2, 0,
     "NGt,bypassable,0,0,1|Thresh,ngtThresh,0,0,1|Hyster,ngtHyster,0,0,1|HldTim,ngtHldTim,0,0,1|"
     "Attack,ngtAttackReleas,0,0,1|Releas,ngtAttackReleas,0,0,1|Attn,ngtAttn,0,0,1|"
     "Delay,floatDelay,0,0,1"},
    {"Trm", "Mono Tremolo", 80, 4, 1, 1, 0,
     "Trmolo,moduleBoolean,0,0,1|Speed,LFOSpeed,0,0,1|Depth,trmDepth,0,0,1|Level,inc_0_100,0,0,1"},
    {"STrm", "Stereo Tremolo", 82, 4, 2, 2, 0,
     "Trmolo,moduleBoolean,0,0,1|Speed,LFOSpeed,0,0,1|Depth,inc_1_100,0,0,1|"
     "Level,inc_0_100,0,0,1"},
    {"Pan", "Auto Panner", 81, 4, 1, 2, 0,
     "Panner,bypassable,0,0,1|Speed,LFOSpeed,0,0,1|Depth,inc_1_100,0,0,1|Level,inc_0_100,0,0,1"},
    {"Pha", "Mono Phaser", 74, 6, 1, 1, 0,
     "Phaser,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Regen,regenFdbackNeg,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,inc_0_100,0,0,1|WvForm,LFOWvform,0,0,1"},
    {"DPha", "Dual Phaser", 75, 6, 1, 2, 0,
     "Phaser,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Regen,regenFdbackNeg,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,inc_0_100,0,0,1|WvForm,LFOWvform,0,0,1"},
    {"SPha", "Stereo Phaser", 76, 6, 2, 2, 0,
     "Phaser,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Regen,regenFdbackNeg,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,inc_0_100,0,0,1|WvForm,LFOWvform,0,0,1"},
    {"4PPha", "4 Voice Phaser", 77, 5, 1, 4, 0,
     "Phaser,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Regen,regenFdbackNeg,0,0,1|"
     "Speed,LFOSpeed,0,0,1|Depth,inc_0_100,0,0,1"},
    {"4Pan", "4 Way Auto Panner", 8, 3, 1, 4, 0,
     "Panner,bypassable,0,0,1|Level,inc_0_100,0,0,1|Speed,LFOSpeed,0,0,1"},
    {"Inv", "Phase Inverter", 112, 3, 1, 1, 0,
     "Phase,otherPhase,0,0,1|,,0,0,1|InvLvl,inc_0_100,0,0,1"},
    {"TWah", "Traditional Wah", 62, 3, 1, 1, 0,
     "Effect,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Pedal,inc_1_32,0,0,1"},
    {"SWah", "Smooth Wah", 39, 3, 1, 1, 1,
     "Effect,moduleBoolean,0,0,1|Level,inc_0_100,0,0,1|Pedal,inc_1_32,0,0,1"},
    {"AWah", "Automatic Wah", 37, 3, 1, 1, 0,
     "AWah,bypassable,0,0,1|Level,inc_0_100,0,0,1|Sens,inc_0_100,0,0,1"},
    {"Duc", "Mono Ducker", 94, 6, 2, 1, 0,
     "Ducker,bypassable,0,0,1|Thresh,duckerThresh,0,0,1|HoldTm,duckerHldTm,0,0,1|"
     "Attn,duckerAttn,0,0,1|Attack,duckerAttackReleas,0,0,1|Releas,duckerAttackReleas,0,0,1"},
    {"SDuc", "Stereo Ducker", 95, 6, 3, 2, 0,
     "Ducker,bypassable,0,0,1|Thresh,duckerThresh,0,0,1|HoldTm,duckerHldTm,0,0,1|"
     "Attn,duckerAttn,0,0,1|Attack,duckerAttackReleas,0,0,1|Releas,duckerAttackReleas,0,0,1"},
    {"Tone", "Tuning Reference", 9, 2, 1, 1, 0,
     "Level,inc_0_100,0,0,1|Refrnc,tuneReference,0,0,1"},
    {"2x1", "2x1 Mixer", 100, 3, 2, 1, 0,
     "Lev1,inc_0_100,100,0,1|Lev2,inc_0_100,100,0,1|OutLev,inc_0_100,100,0,1"},
    {"3x1", "3x1 Mixer", 101, 4, 3, 1, 0,
     "Lev1,inc_0_100,100,0,1|Lev2,inc_0_100,100,0,1|Lev3,inc_0_100,100,0,1|"
     "OutLev,inc_0_100,100,0,1"},
    {"4x1", "4x1 Mixer", 102, 5, 4, 1, 0,
     "Lev1,inc_0_100,100,0,1|Lev2,inc_0_100,100,0,1|Lev3,inc_0_100,100,0,1|"
     "Lev4,inc_0_100,100,0,1|OutLev,inc_0_100,100,0,1"},
    {"5x1", "5x1 Mixer", 118, 6, 5, 1, 0,
     "Lev1,inc_0_100,75,0,1|Lev2,inc_0_100,75,0,1|Lev3,inc_0_100,75,0,1|Lev4,inc_0_100,75,0,1|"
     "Lev5,inc_0_100,75,0,1|OutLev,inc_0_100,100,0,1"},
    {"6x1", "6x1 Mixer", 117, 7, 6, 1, 0,
     "Lev1,inc_0_100,75,0,1|Lev2,inc_0_100,75,0,1|Lev3,inc_0_100,75,0,1|Lev4,inc_0_100,75,0,1|"
     "Lev5,inc_0_100,75,0,1|Lev6,inc_0_100,75,0,1|OutLev,inc_0_100,100,0,1"},
    {"7x1", "7x1 Mixer", 116, 8, 7, 1, 0,
     "Lev1,inc_0_100,75,0,1|Lev2,inc_0_100,75,0,1|Lev3,inc_0_100,75,0,1|Lev4,inc_0_100,75,0,1|"
     "Lev5,inc_0_100,75,0,1|Lev6,inc_0_100,75,0,1|Lev7,inc_0_100,75,0,1|OutLev,inc_0_100,100,0,1"},
    {"8x1", "8x1 Mixer", 103, 9, 8, 1, 0,
     "Lev1,inc_0_100,75,0,1|Lev2,inc_0_100,75,0,1|Lev3,inc_0_100,75,0,1|Lev4,inc_0_100,75,0,1|"
     "Lev5,inc_0_100,75,0,1|Lev6,inc_0_100,75,0,1|Lev7,inc_0_100,75,0,1|Lev8,inc_0_100,75,0,1|"
     "OutLev,inc_0_100,100,0,1"},
    {"10x1", "10x1 Mixer", 119, 11, 10, 1, 0,
     "Lev1,inc_0_100,50,0,1|Lev2,inc_0_100,50,0,1|Lev3,inc_0_100,50,0,1|Lev4,inc_0_100,50,0,1|"
     "Lev5,inc_0_100,50,0,1|Lev6,inc_0_100,50,0,1|Lev7,inc_0_100,50,0,1|Lev8,inc_0_100,50,0,1|"
     "Lev9,inc_0_100,50,0,1|Lev10,inc_0_100,50,0,1|OutLev,inc_0_100,100,0,1"},
    {"2x2", "2x2 Mixer", 108, 8, 2, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"3x2", "3x2 Mixer", 109, 11, 3, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,13,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"4x2", "4x2 Mixer", 104, 14, 4, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"5x2", "5x2 Mixer", 110, 17, 5, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,13,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"6x2", "6x2 Mixer", 111, 20, 6, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"7x2", "7x2 Mixer", 113, 23, 7, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,13,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"8x2", "8x2 Mixer", 105, 26, 8, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 8 Lev,inc_0_100_barGraph,100,0,1|Input 8 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"10x2", "10x2 Mixer", 114, 32, 10, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 8 Lev,inc_0_100_barGraph,100,0,1|Input 8 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 9 Lev,inc_0_100_barGraph,100,0,1|Input 9 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 10 Lev,inc_0_100_barGraph,100,0,1|Input 10 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"12x2", "12x2 Mixer", 106, 38, 12, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 8 Lev,inc_0_100_barGraph,100,0,1|Input 8 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 9 Lev,inc_0_100_barGraph,100,0,1|Input 9 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 10 Lev,inc_0_100_barGraph,100,0,1|Input 10 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 11 Lev,inc_0_100_barGraph,100,0,1|Input 11 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 12 Lev,inc_0_100_barGraph,100,0,1|Input 12 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"14x2", "14x2 Mixer", 115, 44, 14, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 8 Lev,inc_0_100_barGraph,100,0,1|Input 8 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 9 Lev,inc_0_100_barGraph,100,0,1|Input 9 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 10 Lev,inc_0_100_barGraph,100,0,1|Input 10 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 11 Lev,inc_0_100_barGraph,100,0,1|Input 11 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 12 Lev,inc_0_100_barGraph,100,0,1|Input 12 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 13 Lev,inc_0_100_barGraph,100,0,1|Input 13 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 14 Lev,inc_0_100_barGraph,100,0,1|Input 14 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"16x2", "16x2 Mixer", 107, 50, 16, 2, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 8 Lev,inc_0_100_barGraph,100,0,1|Input 8 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 9 Lev,inc_0_100_barGraph,100,0,1|Input 9 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 10 Lev,inc_0_100_barGraph,100,0,1|Input 10 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 11 Lev,inc_0_100_barGraph,100,0,1|Input 11 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 12 Lev,inc_0_100_barGraph,100,0,1|Input 12 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 13 Lev,inc_0_100_barGraph,100,0,1|Input 13 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 14 Lev,inc_0_100_barGraph,100,0,1|Input 14 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 15 Lev,inc_0_100_barGraph,100,0,1|Input 15 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 16 Lev,inc_0_100_barGraph,100,0,1|Input 16 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "OutL,inc_0_100,100,0,1|OutR,inc_0_100,100,0,1"},
    {"2x3", "2x3 Mixer", 96, 6, 2, 3, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1"},
    {"3x3", "3x3 Mixer", 97, 9, 3, 3, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1"},
    {"4x3", "4x3 Mixer", 98, 12, 4, 3, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1"},
    {"5x3", "5x3 Mixer", 99, 15, 5, 3, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,13,0,1|,,0,0,1"},
    {"6x3", "6x3 Mixer", 120, 18, 6, 3, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1"},
    {"7x3", "7x3 Mixer", 121, 21, 7, 3, 0,
     "Input 1 Lev,inc_0_100_barGraph,100,0,1|Input 1 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 2 Lev,inc_0_100_barGraph,100,0,1|Input 2 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 3 Lev,inc_0_100_barGraph,100,0,1|Input 3 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 4 Lev,inc_0_100_barGraph,100,0,1|Input 4 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 5 Lev,inc_0_100_barGraph,100,0,1|Input 5 Pan,mixPan_barGraph,0,0,1|,,0,0,1|"
     "Input 6 Lev,inc_0_100_barGraph,100,0,1|Input 6 Pan,mixPan_barGraph,26,0,1|,,0,0,1|"
     "Input 7 Lev,inc_0_100_barGraph,100,0,1|Input 7 Pan,mixPan_barGraph,13,0,1|,,0,0,1"},
};

namespace {

// Module numbers run from -7 to 121; a number-indexed table of row indexes,
// built at compile time, replaces the scan for the lookups by number.
constexpr int kMinModuleNumber = -7;
// With `kMinModuleNumber`, this fixes the index at 121 - (-7) + 1 = 129 entries. A catalog number
// above it without raising this constant fails `allNumbersIndexed` during the build, rather than
// quietly leaving that row out of the index.
constexpr int kMaxModuleNumber = 121;

// The array is wrapped in a struct so that a constexpr function can build the whole index and
// return it by value.
struct RowsByNumber {
  // Entry n - `kMinModuleNumber` holds the row of module number n, or -1 where no row has that
  // number. `int8_t` holds row indexes only up to 127, so the catalog must keep fewer than 128
  // rows for this index to hold them.
  int8_t row[kMaxModuleNumber - kMinModuleNumber + 1];
};

// Evaluated once during compilation into `kRowsByNumber`, this turns each lookup by number into
// one bounds check and one array read instead of a scan over every row.
constexpr RowsByNumber makeRowsByNumber() {
  // The braces zero the array, and the loop below then sets every entry to -1. A zero cannot be
  // left to mean "no row", because 0 is the index of the first row.
  RowsByNumber t{};
  for (int8_t& r : t.row) r = -1;
  // Filled from the last row backwards so that the first matching row wins.
  for (int i = kModuleTypeCount - 1; i >= 0; --i) {
    // Example: the row with number 60 is row 7, so row[60 - (-7)] = row[67] becomes 7. The row
    // with number -7 is row 6, and it lands in row[0].
    int n = kModuleTypes[i].number;
    // Numbers outside the range are skipped rather than written out of bounds. `allNumbersIndexed`
    // turns any such number into a build failure, so no row can be silently missing from the
    // index.
    if (n >= kMinModuleNumber && n <= kMaxModuleNumber)
      t.row[n - kMinModuleNumber] = static_cast<int8_t>(i);
  }
  // Returned by value into the constant `kRowsByNumber`; none of this runs when the program
  // starts.
  return t;
}

// Applies the same bounds that `makeRowsByNumber` tests to every row. Without this check, a row
// whose number lay outside them would simply be absent from the index, and `findModuleType` would
// return null for it.
constexpr bool allNumbersIndexed() {
  for (const ModuleType& m : kModuleTypes)
    if (m.number < kMinModuleNumber || m.number > kMaxModuleNumber) return false;
  return true;
}
// Evaluated while compiling; a false result stops the build with this message instead of producing
// a catalog with an unreachable row.
static_assert(allNumbersIndexed(), "a module number lies outside the lookup table");

// Compares each pair of rows once (i < j), which is n·(n-1)/2 comparisons. All of them run during
// compilation, so the quadratic cost never reaches run time.
constexpr bool numbersUnique() {
  for (int i = 0; i < kModuleTypeCount; ++i)
    for (int j = i + 1; j < kModuleTypeCount; ++j)
      if (kModuleTypes[i].number == kModuleTypes[j].number) return false;
  // Reached only when no two rows share a number.
  return true;
}
// While this holds, the backward fill in `makeRowsByNumber` never overwrites a slot, so each
// number in the index leads to exactly one row.
static_assert(numbersUnique(), "two catalog rows share a module number");

// A constant made from the finished catalog. `rowByNumber` reads it without any setup call, so
// lookups can happen at any point in the run and in any order.
constexpr RowsByNumber kRowsByNumber = makeRowsByNumber();

// Bounds are checked before indexing, so any int, however large or negative, is an accepted
// argument. Examples: `rowByNumber(-1)` reads row[6] and gives 0, the first row. `rowByNumber(-7)`
// reads row[0] and gives 6. `rowByNumber(0)` reads row[7], which no row fills, and gives -1.
// `rowByNumber(200)` gives -1 without reading anything.
int rowByNumber(int number) {
  if (number < kMinModuleNumber || number > kMaxModuleNumber) return -1;
  // The `int8_t` widens back to int, so the "no row" mark stays -1 for callers to test.
  return kRowsByNumber.row[number - kMinModuleNumber];
}

// Every row's "Params" split into definitions exactly as the decoder walks
// them (cut at each "|" until nothing is left), parsed into one array.
template <typename Visit>
constexpr void forEachDefinition(std::string_view params, Visit visit) {
  // A definition is whatever lies before the next '|'. An empty stretch between two bars therefore
  // counts as a definition of its own. A `parameterItems` text without any bar is one definition,
  // and an empty text is none.
  while (!params.empty()) {
    // Without a further bar this is npos, and `substr(0, npos)` below then takes the whole
    // remaining text as the last definition.
    const size_t bar = params.find('|');
    visit(params.substr(0, bar));
    // Example: "A|B" visits "A", keeps "B", visits "B", then keeps nothing and stops. A trailing
    // '|' leaves an empty view, so it ends the walk without adding an empty definition.
    params = bar == std::string_view::npos ? std::string_view() : params.substr(bar + 1);
  }
}

// Walks every row with the same splitter that `parseDefinitions` uses, so the count sizes exactly
// the array that parse fills. If the two walks differed, the parse would write past the array, and
// because this runs as a constant evaluation the build would fail rather than the run.
constexpr int countDefinitions() {
  int n = 0;
  // The lambda only counts pieces; it neither parses nor resolves names, so a malformed piece
  // still takes one slot here and one slot in the parse.
  for (const ModuleType& m : kModuleTypes) forEachDefinition(m.parameterItems, [&](std::string_view) { ++n; });
  return n;
}

// Known during compilation, so `info` can be a fixed array. The first three rows alone give 4 + 5
// + 7 = 16 definitions; the second row's five include its piece with empty name and type,
// ",,0,0,1".
constexpr int kDefinitionCount = countDefinitions();

// Holds the definitions of all rows in one array in catalog order, with start offsets, so each
// row's definitions form one contiguous run. That lets `parameterDefinitionsOf` hand out a pointer
// and a count without copying anything.
struct ParsedDefinitions {
  // Each entry is what `parseParameterDefinition` made of one piece, with its `valueType` already
  // looked up.
  ParameterDefinition info[kDefinitionCount];
  // The extra last slot closes the final row's run. Because the offsets are `int16_t`, the whole
  // catalog must stay at or below 32767 definitions.
  int16_t first[kModuleTypeCount + 1];  // row i owns info[first[i]] up to info[first[i + 1]]
};

// Fills `info` and `first` in a single walk. The order of rows, and of pieces within a row, is
// kept, so the k-th definition of a row is its k-th '|'-separated piece.
constexpr ParsedDefinitions parseDefinitions() {
  // Zeroed first, so the whole object holds defined values before the parse replaces each entry.
  ParsedDefinitions d{};
  // One running index into `info`, shared by every row; it ends equal to `kDefinitionCount`.
  int n = 0;
  for (int i = 0; i < kModuleTypeCount; ++i) {
    // Set before the row's pieces are parsed, so it is the index of the row's first definition.
    // Examples: row 0 gets 0, row 1 gets 4 and row 2 gets 9. A row with no pieces would get the
    // same offset as the next row, which is an empty run.
    d.first[i] = static_cast<int16_t>(n);
    // The lambda captures `n` and `d` by reference, so each piece it visits advances the shared
    // index and writes into the same array.
    forEachDefinition(kModuleTypes[i].parameterItems, [&](std::string_view def) {
      // `n++` takes the current slot and moves past it in one step. Because this walk matches the
      // one in `countDefinitions`, `n` never passes the end of `info`.
      ParameterDefinition& p = d.info[n++];
      // Each piece, such as "Ratio,compRatio,1,0,1", is handed whole to
      // `parseParameterDefinition`, and its result replaces the zeroed entry.
      p = parseParameterDefinition(def);
      // An unknown name stays unresolved; the renderer reports it.
      p.valueType = valueTypeByName(p.typeName);
    });
  }
  // The closing offset equals `kDefinitionCount`, so the last row's count is `first[row + 1] -
  // first[row]`, the same as every other row's.
  d.first[kModuleTypeCount] = static_cast<int16_t>(n);
  return d;
}

// Being constexpr, every definition is parsed and its value type resolved while compiling. At run
// time, `parameterDefinitionsOf` only does arithmetic on the finished offsets.
constexpr ParsedDefinitions kParsedDefinitions = parseDefinitions();

// Requires every row's short name to have at least one character.
constexpr bool allRowsNamed() {
  for (const ModuleType& m : kModuleTypes)
    if (m.shortName[0] == '\0') return false;
  return true;
}
// Fails the build on an empty short name instead of letting a row with no label reach the output.
static_assert(allRowsNamed(), "a catalog row without a short name");

}  // namespace

// Returns a pointer into `kModuleTypes` that stays valid for the whole run, or nullptr for any
// number no row has, whether in range or not. Examples: `findModuleType(60)` gives the row whose
// short name is "GEQ6", and `findModuleType(0)` gives nullptr.
const ModuleType* findModuleType(int number) {
  int i = rowByNumber(number);
  // The -1 from `rowByNumber` becomes nullptr here, so callers test the pointer rather than an
  // index.
  return i < 0 ? nullptr : &kModuleTypes[i];
}

// Precondition: `type` must be an element of `kModuleTypes` itself, as `findModuleType` returns.
// The row is found from the object's address, so a `ModuleType` copied elsewhere does not give a
// row of this catalog.
ParameterDefinitions parameterDefinitionsOf(const ModuleType& type) {
  // Pointer difference gives the row index; for example, `&kModuleTypes[1]` gives row 1.
  const int row = static_cast<int>(&type - kModuleTypes);
  // For row 1, `first` is 4 and `first[2]` is 9, so the result views `info[4]` through `info[8]`:
  // five definitions.
  const int first = kParsedDefinitions.first[row];
  // The view points into `kParsedDefinitions`, which is static storage, so it stays valid for the
  // whole run and nothing is copied.
  return {&kParsedDefinitions.info[first], kParsedDefinitions.first[row + 1] - first};
}

}  // namespace tev
