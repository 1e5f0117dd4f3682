// The MIDI modes, over a MIDI system (midi_ports.h):
//   --ports            the system's inputs and outputs, numbered
//   --receive PORT     the device's program dump (with --all, every one
//                      until the line falls silent) to standard output
//   --send PORT FILE   the file's program dump (with --all, every one; with
//                      --set, the edited one) to the device, paced for it
// A port is named by its number in --ports or by a part of its name, letter
// case ignored.  Ctrl-C ends a receive or a send at once: what was written
// or sent is whole, and the status is 128 plus the signal (130).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "midi_ports.h"
#include "input_files.h"
#include "options.h"
#include "sink.h"

namespace tev {

// Writes the dump that the command line's --set and --set-file assignments
// make of its file into `edited`; returns 0, or 1 after saying why on the
// run's error sink.
using ProgramEdit = std::function<int(Sink& edited)>;

// Runs --ports, --receive or --send.  `midi` is nullptr where the binary has
// no MIDI system (tev itself hands these modes to tev-midi).  Returns the
// exit status: 0, 1 after an error, 128 + the signal after an interruption.
int runMidiMode(const CommandLine& line, const RunInputs& inputs, Sink& out, Sink& err,
                MidiSystem* midi, const ProgramEdit& editProgram);


// The port that a --receive or --send argument names among `names`: the
// number of --ports (from 1), else every name that holds the text, letter
// case ignored.
struct PortMatch {
  std::vector<size_t> indexes;  // from 0: one when found, several when ambiguous
  bool isNumber = false;        // the text was a port number
};
PortMatch matchPort(const std::vector<std::string>& names, const std::string& wanted);

// The lines of the progress shown on a terminal.
std::string renderReceiveStatus(const std::string& port, size_t bytes, size_t programs, size_t dumpUnderWay,
                                double silentSeconds, double timeoutSeconds);
std::string renderSendStatus(const std::string& port, size_t sent, size_t total,
                             double fractionDone, double secondsLeft);

}  // namespace tev
