// Value entry: the raw MIDI words of a parameter value from the text the
// device shows for it, the inverse of appendValueText (value_text.h), and raw
// words checked against what the parameter's value type reads.
//
// A text is matched against the texts the renderer makes, so whatever the
// listing shows for a value (without its " cc:..." and " fk[k]" markers) can
// be entered back:
//   - Letter case and blanks are set aside, around the text and inside it:
//     the tables write "0 dB" (compressor level) beside "0dB" (noise gate
//     hysteresis), and either form enters either.  No two texts of one
//     table, row or range differ only in case or blanks.
//   - The value type's own unit may be left out: "-12" enters the EQ level
//     "-12dB", "50" the wet/dry mix "50:W".  A unit that is part of a table's
//     texts ("1.00Hz", "5 %", "5.00 S") must be written; but where a table's
//     numbers show a unit in part of the range and none in the rest
//     ("9.90Hz", "10.00"; the master volume's "0"), that unit may follow the
//     rest ("12.00Hz", "0dB") when one text alone then reads so.  A number
//     refused with a unit the value does not show is told the unit it does
//     ("in dB", "without a unit").
//   - A number written otherwise than shown ("0.5" for the time "0.500",
//     "+5dB" for the level "5dB") enters the text it equals in value, the
//     unit read as above; only an exact equal counts ("0.5001" enters
//     nothing).
//   - A tied value's texts are those of the row its tying value selects as
//     it stands in the dump given: enter the tying value first.
//
// Where several raw values show the same text, the lowest is entered:
//   - A two-word time as the parameter's own value, tenths of a second then
//     milliseconds (hi * 100 + lo): every time from 0.100 s on has several
//     forms.  The lowest milliseconds word is taken, which is the device's
//     own form: tenths min(ms / 100, 255), milliseconds the rest (0 to 99
//     up to 25.599 s, 100 to 255 beyond).  A controller bound, one 16-bit
//     millisecond count, has one form for each time.
//   - The distortion's second gain (distGain_tiedType) on a type without a
//     second stage: all 32 values show the empty text, which enters 0.
// value_entry_test.cpp finds these by entering every text of every value
// type in every context.
//
// The valid values of a parameter, per rule (value_types.h):
//   Text        0 to its highest value (the table's last text at most)
//   Tied        the columns of its row up to the row's last text; a row
//               without any text keeps all its columns
//   Word        midiMin to midiMax (255 at most: a MIDI word holds 8 bits)
//   DoubleWord  0 to 255 in each word; as texts 0.000 to 25.755 s as the
//               own value, 0.000 to 65.535 s as a controller bound
// The documented maximum of a two-word time (1, 2 or 5 seconds) is not
// enforced, as the renderer does not enforce it either.
//
// Cost: a table is scanned once, most of its texts passed over by their
// first characters; a whole number or a time is inverted by arithmetic and
// the result rendered once to confirm it.  A refusal costs more: it renders
// every valid text to describe them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "program.h"
#include "value_text.h"

namespace tev {

// The raw words of one value as they lie in the dump: one word, or two for a
// two-word time (tenths then milliseconds as the own value; low byte then
// high byte of a millisecond count as a controller bound).  The master
// volume takes two words in its block but shows one, the one at p.valueAt
// (which of the two the distortion switch selects, decode.cpp).
struct RawWords {
  std::array<unsigned, 2> words{};
  int count = 0;

  bool operator==(const RawWords& o) const {
    return count == o.count && words[0] == o.words[0] && (count < 2 || words[1] == o.words[1]);
  }
  bool operator!=(const RawWords& o) const { return !(*this == o); }
};

// An entry taken (its raw words) or refused (why, and what is valid).
struct EnteredValue {
  RawWords raw;
  // Empty when taken; else one line without a newline, e.g.
  //   no value shows "0.5"; valid: 0.000 to 25.755 in steps of 0.001
  //   no value shows "maybe"; valid: Off, On
  //   raw value 9 is out of range; valid: 0 to 7
  std::string refusal;

  bool isAccepted() const { return refusal.empty(); }
};

// The raw words that render to `text` as parameter `p`'s value in `role`:
// its own value, or a bound of a controller that moves it.  `dump` is the
// dump as it stands; only a tied value reads it, for its row.
EnteredValue parseValueText(const Bytes& dump, const Parameter& p, ValueRole role,
                            std::string_view text);

// The texts `p` may show in `role`, described as a refusal describes them:
// "0.000 to 25.755 in steps of 0.001", "Off, On"; "none" when it shows none,
// empty when its type is not known.
std::string describeValidTexts(const Bytes& dump, const Parameter& p, ValueRole role);

// `raw` checked against the values `p` may take (its row's columns for a
// tied value, read from `dump`); the same in either role.  Refused when the
// count of words is not the value's or a word is out of range.
EnteredValue checkRawWords(const Bytes& dump, const Parameter& p, const RawWords& raw);

// An entry as a user writes it: "raw:N" (or "raw:N,M" for a two-word time,
// the words as they lie in the dump) checked by checkRawWords, anything else
// a display text for parseValueText.  "raw:" is matched without regard to
// case or blanks; no display text begins so.
EnteredValue parseValueEntry(const Bytes& dump, const Parameter& p, ValueRole role,
                             std::string_view entry);

// One valid text of a value and the raw words it enters.
struct ValueChoice {
  std::string text;
  RawWords raw;
};

// The valid texts of `p` in `role` and the context of `dump`, in raw order
// (a time: by milliseconds), each text once with the raw words it enters: at
// most `limit` of them.  A
// table has at most 256 texts, a whole number 256, a two-word time 25,756
// (own value) or 65,536 (bound); ask for one more than you will show to
// learn whether there are more.  Empty for an unknown value type.
std::vector<ValueChoice> listValueChoices(const Bytes& dump, const Parameter& p, ValueRole role,
                                          size_t limit);

// Whether another raw value of `p` (its table or row, read from `dump`)
// shows the text `raw` shows: a listing cannot tell them apart.  Two-word
// times are not counted: their lowest form is the device's own.
bool isShownByOtherRawValues(const Bytes& dump, const Parameter& p, const RawWords& raw);

// Writes `raw` as MIDI words at byte offset `at` of `dump` and, for a second
// word, at `at + 2`: p.valueAt for a parameter's own value, a controller
// entry's upperBoundAt or lowerBoundAt for a bound (a one-word value's bound
// fills the first of the bound's two words; the second stays as it is).
// Returns false and writes nothing when the words do not lie wholly inside
// `dump` or one exceeds 255.
bool writeRawWords(std::vector<uint8_t>& dump, long at, const RawWords& raw);

}  // namespace tev
