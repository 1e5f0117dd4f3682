// The value-text tables: the short labels of the QMX-7400's own display that
// a raw parameter value indexes.
//
// Most tables are written out text by text.  The long numeric ones follow a
// rule (a few linear ranges with their steps) and are generated when the
// program is built, as fixed-width character blocks; either way a table is
// constant data that nothing builds, copies or frees at run time.
//
// Names follow the value-type name between underscores (`_compRatio_`); a
// tied table names the role of the value that selects its row after the word
// "tied" (`_distGain_tiedType_`), with the id array `..._id` that maps that
// value to a row.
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

extern const TextTable _bypassable_;
extern const TextTable _compRatio_;
extern const TextTable _compThresh_;
extern const TextTable _compLevel_;
extern const TextTable _distType_;
extern const TextTable _distGain_;
extern const TextTable _mvolDB_;
extern const TextTable _loop_;
extern const TextTable _eqLevel_;
extern const TextTable _eqQ_;
extern const TextTable _cabType_;
extern const TextTable _ngtThresh_;
extern const TextTable _ngtHyster_;
extern const TextTable _ngtAttackReleas_;
extern const TextTable _ngtAttn_;
extern const TextTable _trmDepth_;
extern const TextTable _dlyHold_;
extern const TextTable _smplTrig_;
extern const TextTable _smplMode_;
extern const TextTable _smplTrg_;
extern const TextTable _smplLoop_;
extern const TextTable _pchPitch_;
extern const TextTable _pchTrack_;
extern const TextTable _pchYodlexFunction_;
extern const TextTable _pchYodlexFunc2_;
extern const TextTable _pchKey_;
extern const TextTable _pchScale_;
extern const TextTable _rvrbSpread_;
extern const TextTable _rvrbSpread1_;
extern const TextTable _rvrbSpread2_;
extern const TextTable _rvrbSpread3_;
extern const TextTable _rvrbDecay_;
extern const TextTable _rvrbGatedDecay_;
extern const TextTable _rvrbGatedShape_;
extern const TextTable _rvrbRamp_;
extern const TextTable _rvrbDiffsn_;
extern const TextTable _rvrbQ_;
extern const TextTable _choDelay_;
extern const TextTable _otherPhase_;
extern const TextTable _duckerHldTm_;
extern const TextTable _duckerAttackReleas_;
extern const TextTable _tuneReference_;
extern const TextTable _moduleBoolean_;
extern const TextTable _inc_10_100ms_by10_;
extern const TextTable _regenFdback_;
extern const TextTable _regenFdbackNeg_;
extern const TextTable _mixPan_barGraph_;
extern const TextTable _audibleHzRange_;
extern const TextTable _LFOSpeed_;
extern const TextTable _LFODepth_;
extern const TextTable _floatDelay_;
extern const TextTable _LFOWvform_;

// Distortion gain: only the two tube types have a second gain stage.
extern const int16_t _distGain_tiedType_id[6];  // by distortion type
extern const TextGrid _distGain_tiedType_;      // 2 x 32

// Harmony interval: the choice of intervals follows the scale.
extern const int16_t _pchIntrvl_tiedScale_id[14];  // by scale
extern const TextGrid _pchIntrvl_tiedScale_;       // 8 x 17

// Reverb time: the room size (1 to 10) scales the base times.
extern const int16_t _rvrbRT_tiedSize_id[10];  // by size
extern const TextGrid _rvrbRT_tiedSize_;       // 10 x 30

}  // namespace tev
