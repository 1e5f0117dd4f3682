// The MIDI system of tev-midi: RtMidi's ALSA and JACK back ends (Debian:
// librtmidi-dev), tried in that order.
#pragma once

#include <csignal>
#include <memory>

#include "midi_ports.h"

namespace tev {

// `interruption` is what tev-midi's signal handler sets to the signal's
// number.
std::unique_ptr<MidiSystem> makeRtMidiSystem(const volatile std::sig_atomic_t& interruption);

}  // namespace tev
