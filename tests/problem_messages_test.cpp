// The problems of loading a program in words: the listing's comment lines,
// which stored listings rely on byte for byte.
#include "problem_messages.h"

#include <gtest/gtest.h>

namespace tev {
namespace {

// The expected lines are compared whole, because stored listings depend on them byte for byte.
// Each non-empty line starts with "# ERROR:" and ends with a newline, so it reads as a comment
// line of the listing.
TEST(ProblemMessages, ListingLinesOfLinkTableProblems) {
  // Builds a Problem from only a kind and a file name, leaving every other field as the
  // two-argument constructor sets it, and renders it as a listing line.
  auto lineOf = [](ProblemKind kind, const std::string& file) {
    return renderProblemLine(Problem(kind, file));
  };
  // A missing link table is said on standard error only.
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableNotNamed, ""), "");
  // A "%s" in a file name is the name's own, not a place to fill in.
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableCannotOpen, "a b/%s.syx"),
            "# ERROR: Cannot open algorithm link table file [a b/%s.syx]\n");
  // In each message the file name sits in square brackets. The invalid-table message speaks of
  // midi buffer data, not of a link table.
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableNotValid, "link.syx"),
            "# ERROR: Cannot validate midi buffer data in file [link.syx]\n");
  // Unlike the two messages above, the cut-short message puts the bracketed name in the middle of
  // the sentence.
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableCutShort, "link.syx"),
            "# ERROR: Algorithm link table file [link.syx] is cut short\n");
}

// The MIDI modes' messages, including those the unit and JACK tests cannot
// bring about (a port that will not open or send, a system not built in),
// with the singular and plural counts.
TEST(ProblemMessages, MidiModeMessages) {
  // make sets the three text fields after construction, because the constructor used here takes
  // only the kind, file, number and second number. The file is always bank.syx, the same name
  // later passed to renderProblemMessage.
  const auto make = [](ProblemKind kind, std::string text, std::string second, long number,
                       long secondNumber, std::string third = std::string()) {
    // number and secondNumber carry counts such as bytes or programs. For example, kMidiOutputGone
    // with 0 and 1 renders "after 0 of 1 program", and kMidiSendFailed with 2 and 5 renders
    // "program 2 of 5".
    Problem problem(kind, "bank.syx", number, secondNumber);
    problem.text = std::move(text);
    problem.secondText = std::move(second);
    problem.thirdText = std::move(third);
    return problem;
  };
  // kNoDumpReceived reads its wait from the seconds field, which make does not set. A value of 1
  // gives the singular "1 second", and the copy set to 2.5 gives a fractional value with the
  // plural.
  Problem once = make(ProblemKind::kNoDumpReceived, "Synth", "", 0, 0);
  once.seconds = 1;
  Problem fractional = once;
  fractional.seconds = 2.5;
  // Each case pairs a Problem with its whole expected message, from the "tev: ERROR: " prefix to
  // the trailing newline.
  const struct {
    Problem problem;
    const char* message;
  } cases[] = {
      {make(ProblemKind::kMidiProgramUnreachable, "", "", 0, 0),
       "tev: ERROR: --ports, --receive and --send are the work of tev-midi, which this program "
       "does not reach.\n"},
      {make(ProblemKind::kMidiApiMissing, "JACK", "", 0, 0), "tev: ERROR: this tev has no JACK MIDI.\n"},
      {make(ProblemKind::kMidiSystemsNotStarted, "ALSA: no sequencer; JACK: no server", "", 0, 0),
       "tev: ERROR: no MIDI system could start (ALSA: no sequencer; JACK: no server).\n"},
      {make(ProblemKind::kMidiPortNotFound, "7", "ALSA", 1, 1, "1 Thru, 2 Synth"),
       "tev: ERROR: no MIDI input number 7 (ALSA); the inputs are 1 Thru, 2 Synth.\n"},
      {make(ProblemKind::kMidiPortNotFound, "qmx", "JACK", 0, 0),
       "tev: ERROR: no MIDI output matches qmx (JACK); there are no MIDI outputs.\n"},
      {make(ProblemKind::kMidiPortAmbiguous, "us", "ALSA", 0, 0, "2 USB A, 3 USB B"),
       "tev: ERROR: us matches more than one MIDI output (ALSA): 2 USB A, 3 USB B; name one by its "
       "number or more of its name.\n"},
      {make(ProblemKind::kMidiPortNotOpened, "Synth", "ALSA", 1, 0, "busy"),
       "tev: ERROR: cannot open MIDI input Synth (ALSA): busy.\n"},
      {make(ProblemKind::kMidiPortNotOpened, "Synth", "JACK", 0, 0, "busy"),
       "tev: ERROR: cannot open MIDI output Synth (JACK): busy.\n"},
      {make(ProblemKind::kPortsReadsNoFile, "", "", 0, 0), "tev: ERROR: --ports reads no file (bank.syx).\n"},
      {make(ProblemKind::kReceiveToFileNamed, "tev", "2", 0, 0),
       "tev: ERROR: --receive writes to standard output, not to bank.syx; redirect it (tev --receive 2 "
       ">bank.syx).\n"},
      {make(ProblemKind::kReceiveToTerminal, "tev", "2", 0, 0),
       "tev: ERROR: --receive writes binary program dumps; redirect standard output to a file (tev "
       "--receive 2 > prog.syx).\n"},
      {make(ProblemKind::kReceivedDumpCutShort, "", "", 300, 0),
       "tev: ERROR: a program dump was cut short after 300 bytes; it is left out.\n"},
      {make(ProblemKind::kReceiveBankFull, "", "", 1, 0),
       "tev: ERROR: the programs received reach the bank limit of 16 MiB; the capture stops after 1 "
       "program.\n"},
      {make(ProblemKind::kMidiInputOverflow, "", "", 0, 0),
       "tev: ERROR: MIDI bytes came faster than they could be taken, and some were lost; the capture "
       "stops after 0 programs.\n"},
      {make(ProblemKind::kMidiInputGone, "Synth", "", 1, 0),
       "tev: ERROR: MIDI input Synth went away after 1 whole program.\n"},
      {once, "tev: ERROR: no program dump came from Synth in 1 second.\n"},
      {fractional, "tev: ERROR: no program dump came from Synth in 2.5 seconds.\n"},
      {make(ProblemKind::kSendFileHoldsNoDump, "", "", 0, 0),
       "tev: ERROR: bank.syx holds no QMX-7400 program dump; nothing was sent.\n"},
      {make(ProblemKind::kSendDumpCutShort, "", "", 3, 0),
       "tev: ERROR: program dump 3 of bank.syx is cut short (it has no closing 0xF7); nothing was "
       "sent.\n"},
      {make(ProblemKind::kMidiOutputGone, "Synth", "", 0, 1),
       "tev: ERROR: MIDI output Synth went away after 0 of 1 program.\n"},
      {make(ProblemKind::kMidiSendFailed, "Synth", "queue full", 2, 5),
       "tev: ERROR: cannot send program 2 of 5 to Synth: queue full.\n"},
  };
  // "tev" supplies the prefix, and {"bank.syx"} is the name that kPortsReadsNoFile and
  // kReceiveToFileNamed mention. nameOfProblemKind labels a failure with the case's kind.
  for (const auto& c : cases)
    EXPECT_EQ(renderProblemMessage(c.problem, "tev", {"bank.syx"}), c.message)
        << nameOfProblemKind(c.problem.kind);
}

}  // namespace
}  // namespace tev

namespace tev {
namespace {

// Escaping turns C0 controls, DEL, C1 controls encoded in UTF-8 and bytes that are not valid UTF-8
// into \0, \t or \xNN forms, and leaves printable ASCII and valid UTF-8 as they are.
TEST(ProblemMessages, InputIsEscapedAndCut) {
  const struct {
    std::string input;
    std::string escaped;
  } cases[] = {
      {"AB\x1b[31mRED", "AB\\x1b[31mRED"},
      {std::string("a\0b\tc\x7f", 6), "a\\0b\\tc\\x7f"},
      {"caf\xc3\xa9 \xe2\x86\x92 ok", "caf\xc3\xa9 \xe2\x86\x92 ok"},   // UTF-8 as it is
      {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},                                // a C1 control
      {"\xff\xc3", "\\xff\\xc3"},                                        // not UTF-8
      {"a\\x1b", "a\\x1b"},  // escaped already: the same again
  };
  // Escaping the escaped text again must return it unchanged. A backslash is never escaped itself,
  // so "a\\x1b" stays as it is.
  for (const auto& c : cases) {
    EXPECT_EQ(escapeControlCharacters(c.input), c.escaped);
    EXPECT_EQ(escapeControlCharacters(c.escaped), c.escaped);
  }
  // Cut at 60 characters, not bytes.
  EXPECT_EQ(renderInputExcerpt(std::string(60, 'x')), std::string(60, 'x'));
  // 61 characters exceed the limit of 60, so the excerpt keeps 60 and appends "...". Exactly 60
  // characters come back whole.
  EXPECT_EQ(renderInputExcerpt(std::string(61, 'x')), std::string(60, 'x') + "...");
  std::string accents;
  // Each é is two bytes, so 61 of them make 122 bytes. Cutting at 60 characters keeps the first
  // 120 bytes and never splits a character.
  for (int i = 0; i < 61; ++i) accents += "\xc3\xa9";
  EXPECT_EQ(renderInputExcerpt(accents), accents.substr(0, 120) + "...");
}

}  // namespace
}  // namespace tev
