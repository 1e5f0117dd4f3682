// The program library's file: one SQLite database holding every program an
// owner has imported, each once, with every place it was found.
//
// The schema (version 1; PRAGMA user_version holds the version and
// PRAGMA application_id the mark 0x54455631, "TEV1", that tells a TEV
// library from any other SQLite file):
//
//   program    one row per distinct program dump message.  Its id is N of
//              "lib:N".  hash: of the message's bytes (the bytes decide:
//              programs of equal hash are compared byte for byte).  name and
//              algorithm ("F2", "U5") as the listing shows them.  sound: the
//              hash of the dump without its name fields, equal for programs
//              that differ in their names alone.  settings: each parameter's
//              raw value in dump order, two bytes each (empty when the
//              program could not be decoded), compared for near=N.
//              link_table: the user algorithm's link table it was found with.
//   link_table a user algorithm's link table file as found (its bytes).
//   file       a file as imported: its path, the hash of its content, its
//              modification time, when it was imported, how many
//              programs it holds and how many of them were skipped (such a
//              file is read again by the next import, to say so again).  The same path with another content is
//              another file; the same path with the same content is never
//              imported twice.
//   source     (file, position) -> program: each place a program was found,
//              position 1 its file's first program.  A program found twice
//              has two sources: its copies.
//   parameter  a parameter as --find and --set name it: the module as
//              listed ("Dly2B"), its module type ("Dly2") and its title
//              ("Fdback", "PreDly#2", "" for MVol).
//   setting    (parameter, raw, program): the raw value of every parameter
//              the verbose listing shows (a module switched off shows none)
//              (a two-word time as tenths * 100 + milliseconds, the order of
//              its texts), keyed for comparisons by value.
//   tag        (tag, program): the owner's tags.
//
// Every write happens in a transaction of one imported file (or one --tag
// run), in WAL mode: a run killed at any moment leaves the library as the
// last finished file left it.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bytes.h"
#include "problem.h"
#include "program_loader.h"
#include "sqlite_handle.h"

namespace tev {

constexpr int kLibrarySchemaVersion = 1;
constexpr int32_t kLibraryApplicationId = 0x54455631;

// The 64-bit FNV-1a hash of `bytes`, as the library stores hashes.
int64_t hashBytes(std::string_view bytes, uint64_t seed = 0xcbf29ce484222325ULL);

// The names --set gives the parameters of a layout, kept for every program
// of that layout (of one list of modules): rendering them is the larger part
// of describing a program.
class ParameterNames {
 public:
  struct Named {
    size_t parameter = 0;  // in Program::parameters
    size_t module = 0;     // in Program::modules
    std::string moduleName;  // as listed, without a chip marker: "Dly2B"
    std::string kind;      // the module type's short name: "Dly2"
    std::string title;     // as --set names it: "Fdback", "PreDly#2", "" for MVol
    mutable int64_t id = 0;  // its row in the library's parameter table, once known
  };
  const std::vector<Named>& of(const Program& program, const ProgramTexts& texts);

 private:
  std::unordered_map<std::string, std::vector<Named>> byLayout_;
};

// What the library keeps of one program besides its bytes.
struct ProgramRecord {
  std::string dump;  // the program dump message, byte for byte
  int64_t hash = 0;
  int64_t sound = 0;
  std::string name;
  std::string algorithm;  // "F2", "U5", "?" for a number that names none
  std::string settings;   // two bytes per decoded parameter, in dump order
  // The values the verbose listing shows.
  struct Setting {
    const ParameterNames::Named* parameter = nullptr;
    int64_t raw = 0;
  };
  std::vector<Setting> values;
};

// The record of dump message `message` as `loaded` (loaded from it) decoded
// it; a program that did not decode (a user algorithm without its link
// table) has its names and algorithm only.
ProgramRecord describeProgram(std::string_view message, const LoadedProgram& loaded, ParameterNames& names);

// A setting row packed into one number while it waits to be written: the
// parameter's id in its top 16 bits (the sign bit clear), the raw value in
// the next 16, the program in the low 32, so that the numbers sort as the
// rows' key does.
constexpr int64_t kMostSettingParameter = 0x7FFF;
constexpr int64_t kMostSettingRaw = 0xFFFF;
constexpr int64_t kMostSettingProgram = 0xFFFFFFFF;
constexpr int64_t settingKey(int64_t parameter, int64_t raw, int64_t program) {
  return parameter << 48 | raw << 32 | program;
}

// A parameter's raw value as the library orders it: one word as it is, a
// two-word time as tenths * 100 + milliseconds.
int64_t orderedRawValue(unsigned first, unsigned second, int wordCount);

// What adding one occurrence of a program did.
enum class Added { kNewProgram, kCopy, kKnownSource };

class ProgramLibrary {
 public:
  // Opens the library at `path`, made (with its schema) when there is no
  // file or an empty one; migrated forward when it is older.  Null with
  // `problem` set when the file is not a TEV library, is of a newer version
  // or cannot be used: such a file is left as it was.
  static std::unique_ptr<ProgramLibrary> open(const std::string& path, Problem& problem);

  const std::string& path() const { return path_; }
  SqliteDatabase& database() { return db_; }

  // The file with `path` and content hash `contentHash`, if it was imported,
  // and how many of its programs were skipped then.
  struct KnownFile {
    int64_t id = 0;
    int64_t skipped = 0;
  };
  std::optional<KnownFile> findFile(const std::string& path, int64_t contentHash);
  void setSkipped(int64_t file, int64_t skipped);
  // Records a file (inside the caller's transaction).
  int64_t addFile(const std::string& path, int64_t contentHash, std::optional<std::time_t> modified,
                  int64_t programs);
  // A link table's row (found by its bytes, or added).
  int64_t addLinkTable(std::string_view bytes);
  // One occurrence of a program at `position` of file `file`: the program is
  // added when its bytes are new, a source row when the place is.
  Added addProgram(const ProgramRecord& record, std::optional<int64_t> linkTable, int64_t file,
                   int64_t position, int64_t* programId = nullptr);
  // Writes the setting rows addProgram holds back; before every commit.
  void flushSettings();
  // The program with these bytes, if the library holds it.
  std::optional<int64_t> findProgram(std::string_view dump, int64_t hash);

  // Library program `id`: its dump, and its link table's bytes if it has one.
  struct StoredProgram {
    std::string dump;
    std::optional<std::string> linkTable;
    std::optional<std::time_t> modified;  // of the first file it was found in
  };
  std::optional<StoredProgram> readProgram(int64_t id);

 private:
  ProgramLibrary(std::string path, int flags) : path_(std::move(path)), db_(path_, flags) {}
  void migrate(int from);
  int64_t parameterId(const ParameterNames::Named& named);
  void addSettings(const std::vector<ProgramRecord::Setting>& values, int64_t program);

  std::string path_;
  SqliteDatabase db_;
  // The setting rows of new programs (settingKey), written in order by flushSettings
  // (at most this many held: a megabyte).
  static constexpr size_t kMostPendingSettings = 131072;
  std::vector<int64_t> pendingSettings_;
  std::unique_ptr<SqliteStatement> findProgram_, addProgram_, addSource_, addSetting_,
      addSettings_;
};

}  // namespace tev
