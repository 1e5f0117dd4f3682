/*
 * Chooses the program dumps that --send sends and when each goes out: chooseProgramsToSend walks
 * the bank's programs, counting all while keeping the first, the one named or every one, and
 * planSendSchedule times the chosen messages.
 */
#include "midi_send.h"

namespace tev {

ProgramsToSend chooseProgramsToSend(const Bank& bank, bool isWholeBank, size_t position) {
  ProgramsToSend chosen;
  BankProgramReader programs(bank);
  bool isTaking = true;
  for (BankProgram p; programs.next(p);) {
    ++chosen.programsInFile;
    // Programs past the ones taken are still counted.
    if (!isTaking || (position != 0 && p.position != position)) continue;
    // A cut-short program among those to send empties the choice and stops all taking.
    if (p.message.isTruncated) {
      chosen.cutShortPosition = p.position;
      chosen.messages.clear();
      isTaking = false;
      continue;
    }
    chosen.messages.push_back(messageBytes(bank, p));
    // After the first taken, only a whole bank goes on taking.
    isTaking = isWholeBank;
  }
  chosen.otherMessages = programs.messagesRead() - chosen.programsInFile;
  chosen.holdsNoProgram = chosen.programsInFile == 0;
  return chosen;
}

SendSchedule planSendSchedule(const std::vector<Bytes>& messages, double gapSeconds) {
  SendSchedule schedule;
  double at = 0;
  for (size_t i = 0; i < messages.size(); ++i) {
    // Two 3125-byte messages with a 0.5 s gap start at 0 and 1.5; endTime is 2.5.
    if (i > 0) at += gapSeconds;
    schedule.startTimes.push_back(at);
    at += cableSeconds(messages[i].size());
  }
  schedule.endTime = at;
  return schedule;
}

}  // namespace tev
