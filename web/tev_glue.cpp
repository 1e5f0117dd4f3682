// The browser's way into the converter.
//
// The converter reads its inputs by file name: the dump, the link table, the
// side files next to the dump and the defaults files in the current
// directory.  The page hands over the files a user picked; they are written
// into a directory of their own in the in-memory file system, each with the
// date of the user's file (the listing's "Date Created" comes from it), and
// the conversion runs there as the command line would.  The directory and
// everything in it, files the run wrote included, is removed afterwards, so
// each conversion sees only its own files.
//
// Calling sequence from the page script: tev_stage_file for every file, then
// tev_convert once; its texts stay readable until the next tev_convert.
//
// A file of many programs (a bank) is cut here as `tev --all` cuts it: the
// page stages the chosen program's message in place of the bank, under the
// bank's name and date, and so gets that program's listing as --all prints it.
#include <dirent.h>
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bank_reader.h"
#include "split_files.h"
#include "bytes.h"
#include "name_fields.h"
#include "run.h"
#include "sink.h"

namespace {

constexpr const char* kHomeDir = "/";

// The directory that takes the files of the conversion being prepared; empty
// until its first file comes.
std::string stagingDir;
unsigned conversionsStarted = 0;
tev::Sink listingText, errorText;

// The bank read last: its bytes, as the bank reader cut them, and the file
// name of each of its programs as --split names it.
std::vector<uint8_t> bankFile;
tev::Bank bank;
std::vector<tev::BankProgram> bankPrograms;
std::vector<std::string> bankFileNames;

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

bool openStagingDir() {
  if (!stagingDir.empty()) return true;
  std::string dir = "/conversion-" + std::to_string(++conversionsStarted);
  if (mkdir(dir.c_str(), 0700) != 0) return false;
  stagingDir = std::move(dir);
  return true;
}

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

// Empties and removes the staging directory; the converter may have written
// files there (an algorithm text file, for one).
void removeStagingDir() {
  if (stagingDir.empty()) return;
  if (DIR* dir = opendir(stagingDir.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") unlink((stagingDir + "/" + entry->d_name).c_str());
    }
    closedir(dir);
  }
  rmdir(stagingDir.c_str());
  stagingDir.clear();
}

}  // namespace

extern "C" {

// Stages one input file under `name` (a plain name, no directory) with the
// modification time `modifiedSeconds` since the epoch.  Returns 1, or 0 when
// the name is not a plain file name or the file cannot be written; the files
// staged before are then dropped as well, so no conversion runs on half a set.
EMSCRIPTEN_KEEPALIVE int tev_stage_file(const char* name, const uint8_t* data, size_t size,
                                        double modifiedSeconds) {
  bool staged = name && isPlainFileName(name) && openStagingDir();
  if (staged) {
    const std::string path = stagingDir + "/" + name;
    const time_t modified = static_cast<time_t>(modifiedSeconds);
    const utimbuf times{modified, modified};
    staged = writeFile(path, data, size) && utime(path.c_str(), &times) == 0;
  }
  if (!staged) removeStagingDir();
  return staged ? 1 : 0;
}

// Runs the converter on the staged files with the command line `argv`
// (argv[0] is the program name) and returns its exit status.  The staged
// files are gone afterwards.
EMSCRIPTEN_KEEPALIVE int tev_convert(int argc, const char* const* argv) {
  listingText.clear();
  errorText.clear();
  if (!openStagingDir() || chdir(stagingDir.c_str()) != 0) {
    removeStagingDir();
    errorText.put("tev: cannot prepare the files for conversion\n");
    return 1;
  }
  int status = 1;
  // The converter answers its own errors; anything else that escapes it
  // still ends this conversion cleanly, so the next one starts afresh.
  try {
    // The page has no standard input: "-" names a file that cannot be opened.
    status = tev::run(argc, argv, nullptr, listingText, errorText);
  } catch (const std::exception& e) {
    errorText.printf("tev: internal error: %s\n", e.what());
  } catch (...) {
    errorText.put("tev: internal error\n");
  }
  if (chdir(kHomeDir) != 0) errorText.put("tev: cannot leave the conversion's directory\n");
  removeStagingDir();
  return status;
}

// Reads `data` as `tev --all` reads a bank and returns the number of program
// dump messages in it; 0 for a file over the bank modes' size limit, which
// only the single-program mode converts.
EMSCRIPTEN_KEEPALIVE size_t tev_read_bank(const uint8_t* data, size_t size) {
  bankPrograms.clear();
  bankFileNames.clear();
  if (size > tev::kMaxBankBytes) size = 0;
  bankFile.assign(data, data + size);
  tev::readBank(tev::Bytes(bankFile.data(), bankFile.size()), bank);
  bankPrograms = tev::findBankPrograms(bank);
  for (const tev::BankProgram& program : bankPrograms) {
    tev::NameFields names;
    tev::decodeNameFields(tev::messageBytes(bank.bytes, bank.messages[program.message]), names);
    bankFileNames.push_back(
        tev::renderSplitFileName(program.position, bankPrograms.size(), names.programName));
  }
  return bankPrograms.size();
}

// The message of the bank's program `index` (from 0), byte for byte, and the
// name --split gives its file.
EMSCRIPTEN_KEEPALIVE const uint8_t* tev_bank_program_data(size_t index) {
  return tev::messageBytes(bank.bytes, bank.messages[bankPrograms.at(index).message]).data();
}
EMSCRIPTEN_KEEPALIVE size_t tev_bank_program_size(size_t index) {
  return bank.messages[bankPrograms.at(index).message].length;
}
EMSCRIPTEN_KEEPALIVE const char* tev_bank_program_file_name(size_t index) {
  return bankFileNames.at(index).c_str();
}

// The standard output and standard error texts of the last conversion.
EMSCRIPTEN_KEEPALIVE const char* tev_listing_data() { return listingText.text().data(); }
EMSCRIPTEN_KEEPALIVE size_t tev_listing_size() { return listingText.text().size(); }
EMSCRIPTEN_KEEPALIVE const char* tev_error_data() { return errorText.text().data(); }
EMSCRIPTEN_KEEPALIVE size_t tev_error_size() { return errorText.text().size(); }

}  // extern "C"
