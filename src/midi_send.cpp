#include "midi_send.h"

namespace tev {

ProgramsToSend chooseProgramsToSend(const Bank& bank, bool isWholeBank) {
  ProgramsToSend chosen;
  const std::vector<BankProgram> programs = findBankPrograms(bank);
  chosen.programsInFile = programs.size();
  chosen.otherMessages = bank.messages.size() - programs.size();
  if (programs.empty()) {
    chosen.holdsNoProgram = true;
    return chosen;
  }
  for (const BankProgram& p : programs) {
    const SysexMessage& m = bank.messages[p.message];
    if (m.isTruncated) {
      chosen.cutShortPosition = p.position;
      chosen.messages.clear();
      return chosen;
    }
    chosen.messages.push_back(messageBytes(bank.bytes, m));
    if (!isWholeBank) break;
  }
  return chosen;
}

SendSchedule planSendSchedule(const std::vector<Bytes>& messages, double gapSeconds) {
  SendSchedule schedule;
  double at = 0;
  for (size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) at += gapSeconds;
    schedule.startTimes.push_back(at);
    at += cableSeconds(messages[i].size());
  }
  schedule.endTime = at;
  return schedule;
}

}  // namespace tev
