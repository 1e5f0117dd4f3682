// The value-text tables: the short labels of the QMX-7400's own display that
// a raw parameter value indexes.
//
// Most tables are written out text by text.  The long numeric ones follow a
// rule (a few linear ranges with their steps) and are generated when the
// program is built, as fixed-width character blocks; either way a table is
// constant data that nothing builds, copies or frees at run time.
//
// A table is named after its value type ("compRatio": kCompRatioTexts); a
// tied table names the role of the value that selects its row after the word
// "tied" (kDistGainTiedTypeTexts), with the array kDistGainTiedTypeRows that
// maps that value to a row.
#pragma once

#include <cstdint>
#include <string_view>

namespace tev {

// A one-dimensional table: `count` texts, entry i for raw value i.  The texts
// are either a list of pointers or a block of `width`-character slots.
struct TextTable {
  const char* const* list;  // listed texts, or null
  const char* block;        // generated texts, NUL-terminated in slots of `width`
  int width;
  int count;
  const uint8_t* sizes;     // the texts' lengths, counted when built; or null

  const char* operator[](int i) const { return list ? list[i] : block + i * width; }
  // Text i with its length, which the renderer then need not count.
  std::string_view text(int i) const {
    const char* t = (*this)[i];
    return sizes ? std::string_view(t, sizes[i]) : std::string_view(t);
  }
};

// A two-dimensional table: `rows` rows of `cols` texts each, row-major.  Rows
// with fewer meaningful texts are filled up with empty texts.
struct TextGrid {
  TextTable cells;
  int rows;
  int cols;

  const char* at(int row, int col) const { return cells[row * cols + col]; }
};

extern const TextTable kBypassableTexts;
extern const TextTable kCompRatioTexts;
extern const TextTable kCompThreshTexts;
extern const TextTable kCompLevelTexts;
extern const TextTable kDistTypeTexts;
extern const TextTable kDistGainTexts;
extern const TextTable kMvolDBTexts;
extern const TextTable kLoopTexts;
extern const TextTable kEqLevelTexts;
extern const TextTable kEqQTexts;
extern const TextTable kCabTypeTexts;
extern const TextTable kNgtThreshTexts;
extern const TextTable kNgtHysterTexts;
extern const TextTable kNgtAttackReleasTexts;
extern const TextTable kNgtAttnTexts;
extern const TextTable kTrmDepthTexts;
extern const TextTable kDlyHoldTexts;
extern const TextTable kSmplTrigTexts;
extern const TextTable kSmplModeTexts;
extern const TextTable kSmplTrgTexts;
extern const TextTable kSmplLoopTexts;
extern const TextTable kPchPitchTexts;
extern const TextTable kPchTrackTexts;
extern const TextTable kPchYodlexFunctionTexts;
extern const TextTable kPchYodlexFunc2Texts;
extern const TextTable kPchKeyTexts;
extern const TextTable kPchScaleTexts;
extern const TextTable kRvrbSpreadTexts;
extern const TextTable kRvrbSpread1Texts;
extern const TextTable kRvrbSpread2Texts;
extern const TextTable kRvrbSpread3Texts;
extern const TextTable kRvrbDecayTexts;
extern const TextTable kRvrbGatedDecayTexts;
extern const TextTable kRvrbGatedShapeTexts;
extern const TextTable kRvrbRampTexts;
extern const TextTable kRvrbDiffsnTexts;
extern const TextTable kRvrbQTexts;
extern const TextTable kChoDelayTexts;
extern const TextTable kOtherPhaseTexts;
extern const TextTable kDuckerHldTmTexts;
extern const TextTable kDuckerAttackReleasTexts;
extern const TextTable kTuneReferenceTexts;
extern const TextTable kModuleBooleanTexts;
extern const TextTable kInc10_100msBy10Texts;
extern const TextTable kRegenFdbackTexts;
extern const TextTable kRegenFdbackNegTexts;
extern const TextTable kMixPanBarGraphTexts;
extern const TextTable kAudibleHzRangeTexts;
extern const TextTable kLFOSpeedTexts;
extern const TextTable kLFODepthTexts;
extern const TextTable kFloatDelayTexts;
extern const TextTable kLFOWvformTexts;

// Distortion gain: only the two tube types have a second gain stage.
extern const int16_t kDistGainTiedTypeRows[6];  // by distortion type
extern const TextGrid kDistGainTiedTypeTexts;      // 2 x 32

// Harmony interval: the choice of intervals follows the scale.
extern const int16_t kPchIntrvlTiedScaleRows[14];  // by scale
extern const TextGrid kPchIntrvlTiedScaleTexts;       // 8 x 17

// Reverb time: the room size (1 to 10) scales the base times.
extern const int16_t kRvrbRTTiedSizeRows[10];  // by size
extern const TextGrid kRvrbRTTiedSizeTexts;       // 10 x 30

}  // namespace tev
