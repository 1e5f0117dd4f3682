/*
 * Builds, when the program is compiled, the text tables that value_text.h renders from and
 * value_entry.h parses back. Listed tables point at arrays of literal texts, and their lengths are
 * counted by constexpr code or left to be counted at use. Generated tables write numbers with
 * putNumber into fixed-width slots of a Block. Either kind is wrapped in a TextTable: literal
 * pointers or a block with its slot width, the count, and the lengths when known. Tied grids pair
 * one such table, laid out row after row, with a row count and a column count, and a rows array
 * maps each raw value of the tying parameter to the row it selects.
 */
#include "value_tables.h"

namespace tev {

namespace {

// One length per text, held in a byte, so a text longer than 255 characters cannot be recorded and
// sizesOf refuses it.
template <int N>
struct Sizes {
  uint8_t n[N];
};

// Counts each text up to its NUL. Because kSizesOf is a constexpr variable, the throw below is
// reached during constant evaluation, which makes the program ill-formed instead of throwing at
// run time.
template <int N>
constexpr Sizes<N> sizesOf(const char* const (&texts)[N]) {
  Sizes<N> s{};
  for (int i = 0; i < N; ++i) {
    int n = 0;
    while (texts[i][n]) ++n;
    if (n > 255) throw "value text too long for its size";
    s.n[i] = static_cast<uint8_t>(n);
  }
  return s;
}

// The lengths of a listed table's texts, counted when the program is built.
template <const auto& texts>
constexpr auto kSizesOf = sizesOf(texts);

// The array is taken as a reference template argument so that its lengths can live in the
// constexpr kSizesOf<texts>, one copy per array. The element count comes from sizeof, so it always
// matches the initializer list.
template <const auto& texts>
constexpr TextTable listed() {
  constexpr int N = static_cast<int>(sizeof texts / sizeof texts[0]);
  return TextTable{texts, nullptr, 0, N, kSizesOf<texts>.n};
}

// A listed table whose texts' lengths are counted when they are used.
template <int N>
constexpr TextTable listed(const char* const (&texts)[N]) {
  // The sizes pointer is null here. Both tied grids below use this form: one on a member array of
  // a constexpr object, the other on a plain array.
  return TextTable{texts, nullptr, 0, N, nullptr};
}

// N generated texts in slots of W characters (the longest text plus its NUL).
template <int W, int N>
struct Block {
  // Slot i starts at s + i * W and is NUL-terminated inside its W characters; bytes after the NUL
  // stay zero from value-initialization.
  char s[N * W];
  uint8_t size[N];  // each text's length
};

template <int W, int N>
constexpr TextTable generated(const Block<W, N>& b) {
  // The texts pointer is null and the block pointer plus its slot width W take its place; the
  // sizes come from the block.
  return TextTable{nullptr, b.s, W, N, b.size};
}

// Writes v / 10^decimals in plain decimal (a minus sign when negative, no
// leading zeros, exactly `decimals` places), then `unit`, into a slot of
// `width` characters.  Integer arithmetic only, so every text is exact; a
// text too long for its slot stops the build.
constexpr void putNumber(char* s, int width, int v, int decimals, const char* unit) {
  // Worked examples: v = -125 with 2 decimals gives "-1.25"; v = 25 with 2 decimals gives "0.25";
  // v = 5 with 3 decimals gives "0.005". Positive values get no plus sign.
  int n = 0;
  if (v < 0) {
    s[n++] = '-';
    v = -v;
  }
  int scale = 1;
  // scale is 10^decimals, so whole and frac split v at the decimal point: 125 with scale 100 gives
  // whole 1 and frac 25.
  for (int d = 0; d < decimals; ++d) scale *= 10;
  int whole = v / scale;
  const int frac = v % scale;
  // Ten digits cover the magnitude of any 32-bit int. They are gathered least significant first
  // and copied out in reverse.
  char digits[10] = {};
  int k = 0;
  // do-while so that a whole part of zero still writes "0" before the point.
  do {
    digits[k++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (k > 0) s[n++] = digits[--k];
  if (decimals > 0) {
    s[n++] = '.';
    // Fraction digits are taken from the most significant down, keeping leading zeros. With frac 5
    // and scale 1000, p runs 100, 10, 1 and writes "005".
    for (int p = scale / 10; p > 0; p /= 10) s[n++] = static_cast<char>('0' + frac / p % 10);
  }
  while (*unit) s[n++] = *unit++;
  // n must stay below width so that the NUL also fits: the longest text of a block is at most W -
  // 1 characters.
  if (n >= width) throw "value text longer than its slot";
  s[n] = '\0';
}

// Copies a fixed word such as "Off" into a slot, under the same slot limit as putNumber.
constexpr void putText(char* s, int width, const char* text) {
  int n = 0;
  while (text[n]) {
    s[n] = text[n];
    ++n;
  }
  if (n >= width) throw "value text longer than its slot";
  s[n] = '\0';
}

// Fills a block by calling make(i, slot, width) for every entry.
template <int W, int N, typename Make>
constexpr Block<W, N> generate(Make make) {
  // Zero-initialized so that every slot byte past each text's NUL is zero.
  Block<W, N> b{};
  for (int i = 0; i < N; ++i) {
    char* slot = b.s + i * W;
    make(i, slot, W);
    int n = 0;
    while (slot[n]) ++n;
    // The length is measured after make has written the slot, so a make that mixes putText and
    // putNumber needs no length bookkeeping of its own.
    b.size[i] = static_cast<uint8_t>(n);
  }
  return b;
}

// ---- Listed tables, in declaration order ----

constexpr const char* kBypassable[] = {"Bypass", "On"};
// In each table, the position of a text is the raw value that shows it.
constexpr const char* kCompRatio[] = {"1.5:1", "2:1", "3:1", "4:1", "5:1", "7:1", "10:1", "Inf:1"};
constexpr const char* kCompThresh[] = {"-30dB", "-35dB", "-40dB", "-45dB"};
constexpr const char* kCompLevel[] = {"-6 dB", "0 dB", "6 dB"};
constexpr const char* kDistType[] = {"SaturatedTube", "DistortedTube", "Clean Tube",
                                     "Overdrive",     "Heavy Sustain", "Grunge"};
constexpr const char* kDistGain[] = {
    "0.6", "1.0", "1.3", "1.6", "2.0", "2.3", "2.6", "3.0", "3.3",  "3.6",  "4.0",
    "4.3", "4.6", "5.0", "5.3", "5.6", "6.0", "6.3", "6.6", "7.0",  "7.3",  "7.6",
    "8.0", "8.3", "8.6", "9.0", "9.3", "9.6", "10.0", "10.3", "10.6", "11.0"};
constexpr const char* kMvolDB[] = {
    "-16dB", "-15dB", "-14dB", "-13dB", "-12dB", "-11dB", "-10dB", "-9dB",
    "-8dB",  "-7dB",  "-6dB",  "-5dB",  "-4dB",  "-3dB",  "-2dB",  "-1dB",
    "0",     "+1dB",  "+2dB",  "+3dB",  "+4dB",  "+5dB",  "+6dB",  "+7dB",
    "+8dB",  "+9dB",  "+10dB", "+11dB", "+12dB", "+13dB", "+14dB", "+15dB"};
constexpr const char* kLoop[] = {"Bypass", "Summed", "No Sum"};
constexpr const char* kEqLevel[] = {"-12", "-10", "-8", "-6", "-4",  "-2", "0",
                                    "+2",  "+4",  "+6", "+8", "+10", "+12"};
constexpr const char* kEqQ[] = {".25", ".50", ".75", "1.00", "1.25",
                                "1.50", "2.00", "4.00", "8.00", "16.00"};
constexpr const char* kCabType[] = {"1 Warm Cab",   "2 Warm Cab",   "3 Warm Cab",  "4 Med Cab",
                                    "5 Med Cab",    "6 Med Cab",    "7 Bright Cab", "8 Bright Cab",
                                    "9 Bright Cab", "10 MaxBndwidt"};
constexpr const char* kNgtHyster[] = {"0dB", "1dB", "2dB", "3dB",  "4dB",  "5dB", "6dB",
                                      "7dB", "8dB", "9dB", "10dB", "11dB", "12dB"};
constexpr const char* kDlyHold[] = {"Off", "Hold"};
constexpr const char* kSmplTrig[] = {"+Trig"};
constexpr const char* kSmplMode[] = {"Record", "Playback"};
constexpr const char* kSmplTrg[] = {"Man Tr", "Aud Tr", "ReTrig"};
constexpr const char* kSmplLoop[] = {"Manual", "Auto"};
constexpr const char* kPchTrack[] = {"0-1", "0-2", "1-3",  "1-4",  "2-4",
                                     "3-6", "4-8", "6-10", "8-12", "12-24"};
constexpr const char* kPchYodlexFunction[] = {
    "ShallowDetune", "Deep Detune",   "1 Octave Abov", "Up 2 Octaves", "Down 2nd",
    "Down 1 Octave", "Down2 Octaves", "Up2nd-Up3rd",   "Upfl3rd-Up3rd", "Up3rd-Up4th",
    "Up4th-Up5th",   "Up5th-Up6th",   "Up5th-Up7th",   "Dn4th-Dn3rd",  "Dn5th-Dn4th",
    "Dn12-Up12"};
// The same texts as kPchYodlexFunction without "ShallowDetune", so every raw value here shows the
// text one position later in that table.
constexpr const char* kPchYodlexFunc2[] = {
    "Deep Detune",   "1 Octave Abov", "Up 2 Octaves", "Down 2nd",    "Down 1 Octave",
    "Down2 Octaves", "Up2nd-Up3rd",   "Upfl3rd-Up3rd", "Up3rd-Up4th", "Up4th-Up5th",
    "Up5th-Up6th",   "Up5th-Up7th",   "Dn4th-Dn3rd",  "Dn5th-Dn4th", "Dn12-Up12"};
constexpr const char* kPchKey[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr const char* kPchScale[] = {"Major",  "Minor",  "HrmMin", "MelMin", "Dorian",
                                     "MixLyd", "Lydian", "LydAug", "MajPen", "MinPen",
                                     "Blues",  "WholeT", "HlfWho", "WhoHlf"};
constexpr const char* kRvrbSpread[] = {"20ms",  "30ms",  "40ms",  "60ms",  "80ms",  "100ms",
                                       "125ms", "150ms", "175ms", "200ms", "233ms", "266ms",
                                       "300ms", "350ms", "400ms", "450ms", "500ms", "600ms"};
constexpr const char* kRvrbSpread1[] = {"10ms", "20ms", "30ms", "40ms", "50ms",
                                        "60ms", "70ms", "80ms", "90ms", "100ms"};
constexpr const char* kRvrbSpread2[] = {"20ms",  "40ms",  "60ms",  "80ms",  "100ms",
                                        "120ms", "140ms", "160ms", "180ms", "200ms"};
constexpr const char* kRvrbSpread3[] = {"20ms",  "40ms",  "70ms",  "100ms", "150ms",
                                        "200ms", "250ms", "300ms", "350ms", "400ms"};
constexpr const char* kRvrbDecay[] = {"40ms",  "50ms",  "75ms",  "100ms", "125ms", "150ms",
                                      "200ms", "250ms", "300ms", "400ms", "500ms", "600ms"};
constexpr const char* kRvrbGatedDecay[] = {"20",  "40",  "50",  "60",  "70",  "80",  "90",
                                           "100", "125", "150", "175", "200", "250", "300",
                                           "400", "500", "600", "700", "800", "900", "1000"};
constexpr const char* kRvrbGatedShape[] = {"Decay", "Flat", "Build"};
constexpr const char* kRvrbRamp[] = {"Ramp D", "Flat", "Ramp U"};
constexpr const char* kRvrbDiffsn[] = {"1 Shor", "2 Shor", "3 Shor", "4 Shor", "5 Med",
                                       "6 Med",  "7 Med",  "8 Long", "9 Long", "10 Lon"};
constexpr const char* kRvrbQ[] = {".25", ".50", ".75", "1.00", "1.25",
                                  "1.50", "2.00", "4.00", "8.00", "16.00"};
constexpr const char* kOtherPhase[] = {"In Phase", "Out of Phase"};
// Some texts have a blank before "Hz" and some do not. Entry sets blanks aside, so either spelling
// matches.
constexpr const char* kTuneReference[] = {
    "E2: 82.41 Hz",  "A2: 110.00 Hz", "D3: 146.83 Hz", "G3: 196.00 Hz", "B3: 246.94 Hz",
    "E4: 329.63 Hz", "E3: 164.82 Hz", "A3: 220.00 Hz", "D4: 293.66 Hz", "G4: 392.00 Hz",
    "B4: 493.88 Hz", "E5: 659.26 Hz", "Eb2: 77.78 Hz", "Ab2: 103.83Hz", "Db3: 138.59Hz",
    "Gb3: 185.00Hz", "Bb3: 233.08Hz", "Eb4: 311.13Hz", "Eb3: 155.57Hz", "Ab3: 207.65Hz",
    "Db4: 277.18Hz", "Gb4: 370.00Hz", "Bb4: 466.16Hz", "Eb5: 622.26Hz", "437 Hz",
    "438 Hz",        "439 Hz",        "440 Hz",        "441 Hz",        "442 Hz",
    "443 Hz",        "1000 Hz"};
constexpr const char* kModuleBoolean[] = {"Off", "On"};
constexpr const char* kInc_10_100ms_by10[] = {"10ms", "20ms", "30ms", "40ms", "50ms",
                                              "60ms", "70ms", "80ms", "90ms", "100ms"};
constexpr const char* kMixPan_barGraph[] = {"-50", "-46", "-42", "-38", "-34", "-30", "-26",
                                            "-23", "-19", "-15", "-11", "-7",  "-3",  "0",
                                            "3",   "7",   "11",  "15",  "19",  "23",  "26",
                                            "30",  "34",  "38",  "42",  "46",  "50"};
// The last four texts (10000 to 20000) carry no "Hz", the case value_entry.h describes where a
// unit shows in part of a range only.
constexpr const char* kAudibleHzRange[] = {
    "25Hz",   "32Hz",   "40Hz",   "50Hz",   "63Hz",   "80Hz",   "100Hz",  "125Hz",
    "160Hz",  "200Hz",  "250Hz",  "315Hz",  "400Hz",  "500Hz",  "630Hz",  "800Hz",
    "1000Hz", "1250Hz", "1600Hz", "2000Hz", "2500Hz", "3150Hz", "4000Hz", "5000Hz",
    "6300Hz", "8000Hz", "10000",  "12500",  "16000",  "20000"};
constexpr const char* kLFOWvform[] = {"Sine", "Tringl", "Logthm", "Expntl"};

// ---- Generated tables ----

// -100 to -30 dB in steps of 1, then -27 to -3 in steps of 3.
constexpr auto kNgtThresh = generate<5, 80>([](int i, char* s, int w) {
  // Raw 0 to 70 gives -100 to -30, and raw 71 to 79 gives -27 + 3 * (i - 71), ending at -3; 71 + 9
  // = 80 entries. Slot 5 fits "-100" and its NUL.
  putNumber(s, w, i <= 70 ? i - 100 : -27 + 3 * (i - 71), 0, "");
});

// 0 to 20 ms by 1, 25 to 200 by 5, 250 to 2000 by 50.
constexpr auto kNgtAttackReleas = generate<5, 93>([](int i, char* s, int w) {
  // Raw 0 to 20 gives 0 to 20, raw 21 to 56 gives 25 to 200 (25 + 5 * 35), and raw 57 to 92 gives
  // 250 to 2000 (250 + 50 * 35); 21 + 36 + 36 = 93.
  putNumber(s, w, i <= 20 ? i : i <= 56 ? 25 + 5 * (i - 21) : 250 + 50 * (i - 57), 0, "");
});

// 0 to 30 by 1, 33 to 90 by 3, then 100; shared by the tremolo depth.
constexpr auto kNgtAttn = generate<4, 52>([](int i, char* s, int w) {
  // Raw 0 to 30 gives 0 to 30, raw 31 to 50 gives 33 to 90 (33 + 3 * 19), and raw 51 gives 100; 52
  // entries, and "100" plus its NUL fills slot 4.
  putNumber(s, w, i <= 30 ? i : i <= 50 ? 33 + 3 * (i - 31) : 100, 0, "");
});

// Semitones -24 to +24; the display marks the values below an octave with
// "Tones".
constexpr auto kPchPitch = generate<7, 49>([](int i, char* s, int w) {
  const int semitones = i - 24;
  // Raw 24 shows "0Tones" and raw 33 shows "9Tones", the longest text at six characters plus NUL
  // in slot 7. Negative values and 10 to 24 show bare numbers.
  putNumber(s, w, semitones, 0, semitones >= 0 && semitones <= 9 ? "Tones" : "");
});

// 0 to 60 ms in quarter milliseconds (hundredths below).
constexpr auto kChoDelay = generate<6, 241>([](int i, char* s, int w) {
  // 25 * i hundredths: raw 1 shows "0.25" and raw 240 shows "60.00", the five characters that fill
  // slot 6.
  putNumber(s, w, 25 * i, 2, "");
});

// Seconds in thousandths: 0.000 to 0.100 by 0.001, then 0.200 to 5.000 by 0.100.
constexpr auto kDuckerHldTm = generate<6, 150>([](int i, char* s, int w) {
  // Raw 0 to 100 is 0.000 to 0.100 s. Raw 101 shows "0.200", and raw 149 shows 200 + 100 * 48 =
  // 5000, or "5.000".
  putNumber(s, w, i <= 100 ? i : 200 + 100 * (i - 101), 3, "");
});

// Seconds in hundredths: 0.00 to 1.00 by 0.01, then 1.10 to 14.00 by 0.10.
constexpr auto kDuckerAttackReleas = generate<6, 231>([](int i, char* s, int w) {
  // Raw 101 shows "1.10" and raw 230 shows 110 + 10 * 129 = 1400, or "14.00".
  putNumber(s, w, i <= 100 ? i : 110 + 10 * (i - 101), 2, "");
});

constexpr auto kRegenFdback = generate<5, 100>([](int i, char* s, int w) {
  // Raw 0 shows "Off" and raw 1 to 99 shows "1 %" to "99 %"; the blank before % is part of the
  // text.
  if (i == 0)
    putText(s, w, "Off");
  else
    putNumber(s, w, i, 0, " %");
});

// -99 % to +99 % with "Off" in the middle.
constexpr auto kRegenFdbackNeg = generate<6, 199>([](int i, char* s, int w) {
  // Raw 0 shows "-99 %", which fills slot 6, and raw 99 shows "Off". Since putNumber writes no
  // plus sign, raw 198 shows "99 %".
  if (i == 99)
    putText(s, w, "Off");
  else
    putNumber(s, w, i - 99, 0, " %");
});

// Hundredths of a hertz: 0.06 to 1.00 by 0.01, 1.10 to 9.90 by 0.10 (both
// with "Hz"), then 10.00 to 16.00 by 0.10, where the display has no room left
// for the unit.
constexpr auto kLFOSpeed = generate<7, 245>([](int i, char* s, int w) {
  // Raw 0 to 94 gives 0.06 to 1.00 Hz and raw 95 to 183 gives 1.10 to 9.90 Hz (110 + 10 * 88). Raw
  // 184 to 244 gives 10.00 to 16.00 (1000 + 10 * 60), and "9.90Hz" with its NUL is the widest
  // slot.
  if (i <= 94)
    putNumber(s, w, 6 + i, 2, "Hz");
  else if (i <= 183)
    putNumber(s, w, 110 + 10 * (i - 95), 2, "Hz");
  else
    putNumber(s, w, 1000 + 10 * (i - 184), 2, "");
});

constexpr auto kLFODepth = generate<6, 161>([](int i, char* s, int w) {
  // 0.00 to 40.00 in steps of 0.25 (raw 160 gives 4000 hundredths).
  putNumber(s, w, 25 * i, 2, "");
});

constexpr auto kFloatDelay = generate<5, 101>([](int i, char* s, int w) {
  // Tenths: raw 0 to 100 shows 0.0 to 10.0.
  putNumber(s, w, i, 1, "");
});

// Base reverb time of each column, in hundredths of a second.
constexpr int rvrbBaseTime(int col) {
  // Columns 0 to 9 give 1 to 10, columns 10 to 14 give 12 to 20 by 2, columns 15 to 20 give 25 to
  // 50 by 5, columns 21 to 25 give 60 to 100 by 10, and columns 26 to 29 give 125 to 200 by 25.
  if (col <= 9) return col + 1;
  if (col <= 14) return 12 + 2 * (col - 10);
  if (col <= 20) return 25 + 5 * (col - 15);
  if (col <= 25) return 60 + 10 * (col - 21);
  return 125 + 25 * (col - 26);
}

// Row r is the size r + 1 times the base times; the longest times of the
// larger sizes (10 seconds and more in the last column) lose the unit.
constexpr auto kRvrbRT = generate<8, 10 * 30>([](int i, char* s, int w) {
  const int row = i / 30;
  const int col = i % 30;
  // Entry i is row i / 30 and column i % 30. Row 9, column 29 gives 10 * 200 = "20.00" with no
  // unit, while row 9, column 28 gives 1750, "17.50 S", which with its NUL fills the 8-character
  // slot. Row 3, column 29 is "8.00 S".
  putNumber(s, w, (row + 1) * rvrbBaseTime(col), 2, col == 29 && row >= 4 ? "" : " S");
});

// ---- Tied tables ----

// Row 0 for the tube types: the gain texts; row 1: no second gain.
struct DistGainRows {
  // Row-major: column c of row 1 is t[32 + c].
  const char* t[2 * 32];
};
constexpr DistGainRows makeDistGainRows() {
  DistGainRows r{};
  for (int i = 0; i < 32; ++i) {
    r.t[i] = kDistGain[i];
    // Every column of row 1 shows the empty text, so all 32 raw values look alike. value_entry.h
    // enters that text as 0.
    r.t[32 + i] = "";
  }
  return r;
}
constexpr DistGainRows kDistGainTiedType = makeDistGainRows();

// Eight rows of 17 texts, each padded with "" after its last interval. Per value_entry.h, a row's
// valid columns end at its last non-empty text.
constexpr const char* kPchIntrvlTiedScale[] = {
    // the seven diatonic scales
    "NA", "-Oct", "-7th", "-6th", "-5th", "-4th", "-3rd", "-2nd", "+2nd", "+3rd", "+4th", "+5th",
    "+6th", "+7th", "+Oct", "", "",
    // LydAug
    "NA", "-Oct", "-b7th", "-b6th", "-b5th", "-3rd", "-b3rd", "-b2nd", "+2nd", "+3rd", "+#4th",
    "+#5th", "+6th", "+7th", "+Oct", "", "",
    // MajPen
    "NA", "-Oct", "-b7th", "-b6th", "-4th", "-b3rd", "+2nd", "+3rd", "+5th", "+6th", "+Oct", "",
    "", "", "", "", "",
    // MinPen
    "NA", "-Oct", "-6th", "-5th", "-4th", "-2nd", "+b3rd", "+4th", "+5th", "+b7th", "+Oct", "",
    "", "", "", "", "",
    // Blues
    "NA", "-Oct", "-6th", "-5th", "-b5th", "-4th", "-2nd", "+b3rd", "+4th", "+b5th", "+5th",
    "+b7th", "+Oct", "", "", "", "",
    // WholeT
    "NA", "-Oct", "-b7th", "-b6th", "-b5th", "-3rd", "-2nd", "+2nd", "+3rd", "+#4th", "+#5th",
    "+b7th", "+Oct", "", "", "", "",
    // HlfWho
    "NA", "-Oct", "-7th", "-6th", "-b6th", "-b5th", "-4th", "-b3rd", "-2nd", "+b2nd", "+#2nd",
    "+3rd", "+#4th", "+5th", "+6th", "+7th", "+Oct",
    // WhoHlf
    "NA", "-Oct", "-7th", "-6th", "-b6th", "-b5th", "-4th", "-b3rd", "-2nd", "+b2nd", "+#2nd",
    "+3rd", "+#4th", "+5th", "+6th", "+b7th", "+Oct"};
// Guards the row-major layout: one text missing or extra would shift every later row of the grid.
static_assert(sizeof kPchIntrvlTiedScale / sizeof kPchIntrvlTiedScale[0] == 8 * 17,
              "every interval row has 17 texts");

}  // namespace

constexpr TextTable kBypassableTexts = listed<kBypassable>();
constexpr TextTable kCompRatioTexts = listed<kCompRatio>();
constexpr TextTable kCompThreshTexts = listed<kCompThresh>();
constexpr TextTable kCompLevelTexts = listed<kCompLevel>();
constexpr TextTable kDistTypeTexts = listed<kDistType>();
constexpr TextTable kDistGainTexts = listed<kDistGain>();
constexpr TextTable kMvolDBTexts = listed<kMvolDB>();
constexpr TextTable kLoopTexts = listed<kLoop>();
constexpr TextTable kEqLevelTexts = listed<kEqLevel>();
constexpr TextTable kEqQTexts = listed<kEqQ>();
constexpr TextTable kCabTypeTexts = listed<kCabType>();
constexpr TextTable kNgtThreshTexts = generated(kNgtThresh);
constexpr TextTable kNgtHysterTexts = listed<kNgtHyster>();
constexpr TextTable kNgtAttackReleasTexts = generated(kNgtAttackReleas);
constexpr TextTable kNgtAttnTexts = generated(kNgtAttn);
// The tremolo depth shares the noise gate attenuation block, so both show the same 52 texts for
// the same raw values.
constexpr TextTable kTrmDepthTexts = generated(kNgtAttn);
constexpr TextTable kDlyHoldTexts = listed<kDlyHold>();
constexpr TextTable kSmplTrigTexts = listed<kSmplTrig>();
constexpr TextTable kSmplModeTexts = listed<kSmplMode>();
constexpr TextTable kSmplTrgTexts = listed<kSmplTrg>();
constexpr TextTable kSmplLoopTexts = listed<kSmplLoop>();
constexpr TextTable kPchPitchTexts = generated(kPchPitch);
constexpr TextTable kPchTrackTexts = listed<kPchTrack>();
constexpr TextTable kPchYodlexFunctionTexts = listed<kPchYodlexFunction>();
constexpr TextTable kPchYodlexFunc2Texts = listed<kPchYodlexFunc2>();
constexpr TextTable kPchKeyTexts = listed<kPchKey>();
constexpr TextTable kPchScaleTexts = listed<kPchScale>();
constexpr TextTable kRvrbSpreadTexts = listed<kRvrbSpread>();
constexpr TextTable kRvrbSpread1Texts = listed<kRvrbSpread1>();
constexpr TextTable kRvrbSpread2Texts = listed<kRvrbSpread2>();
constexpr TextTable kRvrbSpread3Texts = listed<kRvrbSpread3>();
constexpr TextTable kRvrbDecayTexts = listed<kRvrbDecay>();
constexpr TextTable kRvrbGatedDecayTexts = listed<kRvrbGatedDecay>();
constexpr TextTable kRvrbGatedShapeTexts = listed<kRvrbGatedShape>();
constexpr TextTable kRvrbRampTexts = listed<kRvrbRamp>();
constexpr TextTable kRvrbDiffsnTexts = listed<kRvrbDiffsn>();
constexpr TextTable kRvrbQTexts = listed<kRvrbQ>();
constexpr TextTable kChoDelayTexts = generated(kChoDelay);
constexpr TextTable kOtherPhaseTexts = listed<kOtherPhase>();
constexpr TextTable kDuckerHldTmTexts = generated(kDuckerHldTm);
constexpr TextTable kDuckerAttackReleasTexts = generated(kDuckerAttackReleas);
constexpr TextTable kTuneReferenceTexts = listed<kTuneReference>();
constexpr TextTable kModuleBooleanTexts = listed<kModuleBoolean>();
constexpr TextTable kInc10_100msBy10Texts = listed<kInc_10_100ms_by10>();
constexpr TextTable kRegenFdbackTexts = generated(kRegenFdback);
constexpr TextTable kRegenFdbackNegTexts = generated(kRegenFdbackNeg);
constexpr TextTable kMixPanBarGraphTexts = listed<kMixPan_barGraph>();
constexpr TextTable kAudibleHzRangeTexts = listed<kAudibleHzRange>();
constexpr TextTable kLFOSpeedTexts = generated(kLFOSpeed);
constexpr TextTable kLFODepthTexts = generated(kLFODepth);
constexpr TextTable kFloatDelayTexts = generated(kFloatDelay);
constexpr TextTable kLFOWvformTexts = listed<kLFOWvform>();

// Indexed by the distortion type's raw value: types 0 and 1 select row 0 (the gain texts), and
// types 2 to 5 select row 1 (all empty).
constexpr int16_t kDistGainTiedTypeRows[6] = {0, 0, 1, 1, 1, 1};
// Two rows of 32 columns over the 64 pointers of kDistGainTiedType, with their lengths counted at
// use.
constexpr TextGrid kDistGainTiedTypeTexts = {listed(kDistGainTiedType.t), 2, 32};

// One entry per kPchScale value: the first seven scales (Major to Lydian) share row 0, and LydAug
// to WhoHlf take rows 1 to 7.
constexpr int16_t kPchIntrvlTiedScaleRows[14] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
constexpr TextGrid kPchIntrvlTiedScaleTexts = {listed(kPchIntrvlTiedScale), 8, 17};

constexpr int16_t kRvrbRTTiedSizeRows[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Reverb size r selects row r, so the text at size r and column c is block entry r * 30 + c.
constexpr TextGrid kRvrbRTTiedSizeTexts = {generated(kRvrbRT), 10, 30};

}  // namespace tev
