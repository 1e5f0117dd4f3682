// --from-json: a tev-program/1 document (from --json, possibly edited by a
// script) made into its dump.  The document's raw words are the dump's; a
// parameter whose "words" are null or missing takes its "valueText" as
// --set takes a text.  Where both are given and the words show another
// text, the run refuses and names the parameter (the schema says so).
// With --base DUMP the document is laid over that dump: the bytes it does
// not describe (the device's uninterpreted bytes, a message before the dump,
// words no parameter holds) are the base's, so the JSON of a dump on its
// dump gives the dump back byte for byte.
//
// The document is read as it comes, with RapidJSON's event reader: only the
// keys a dump needs are kept, one program at a time, and each program is
// made into its dump as soon as its object closes.  So memory does not grow
// with the document (a bank's runs to hundreds of megabytes), only with the
// dumps made, which are refused past a bank file's 16 MiB.  Every number is
// range-checked as it is read, before it becomes a position or a count.
#include <rapidjson/error/error.h>
#include <rapidjson/reader.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "bank_reader.h"
#include "catalog.h"
#include "dump_layout.h"
#include "display_texts.h"
#include "dump_writer.h"
#include "file_access.h"
#include "program_edit.h"
#include "factory_layouts.h"
#include "link_table.h"
#include "listing_rebuild.h"
#include "name_fields.h"
#include "problem_messages.h"
#include "value_entry.h"
#include "value_text.h"
#include "text_store.h"

namespace tev {

namespace {

constexpr long kControllerEntryBytes = 12;
constexpr int kFirstFactoryAlgorithm = 64;
// U1 to U64; the factory numbers F1.. fill the word's values after them.
constexpr uint64_t kMostAlgorithmNumber = 64;
constexpr uint64_t kMostWord = 255;
// A dump of 64,000 bytes holds fewer parameter words than this.
constexpr uint64_t kMostParameterNumber = kMaxFileBytes / 2;
// Nesting of the document: TEV's own goes 9 deep.
constexpr size_t kMostDepth = 32;
// No value (nor the blanks before it) runs longer: a rawBytes run of a
// whole dump is 128,000 hex digits.  RapidJSON holds a string whole.
constexpr size_t kMostBytesPerValue = size_t{1} << 20;
// Elements of any one array; the programs of a bank are counted apart.
constexpr size_t kMostArrayElements = 100000;
constexpr size_t kMostPrograms = kMostArrayElements;
constexpr size_t kMostModules = 1024;
// A valueText is entered as --set enters a text; the device's longest is
// far shorter.
constexpr size_t kMostValueTextBytes = 256;

// Why the document is refused, and where: its place ("programs[0].slots[1]",
// empty for the document as a whole) and, while it is read, the byte.
struct Refusal {
  std::string place;
  std::string reason;
  long byte = -1;
};

void putWord(std::vector<uint8_t>& b, size_t at, unsigned value) {
  b[at] = static_cast<uint8_t>((value >> 7) & 1);
  b[at + 1] = static_cast<uint8_t>(value & 0x7F);
}

// A JSON number as the event reader gives it: whole or not, its sign and
// its magnitude, so that no cast to a narrower type comes before its check.
struct JsonNumber {
  bool isWhole = false;
  bool isNegative = false;
  uint64_t magnitude = 0;

  bool isWholeUpTo(uint64_t most) const { return isWhole && !isNegative && magnitude <= most; }
};

// A value of the document: null, true/false, a number or a string.
struct Scalar {
  enum class Kind { kNull, kBool, kNumber, kString } kind = Kind::kNull;
  bool flag = false;
  JsonNumber number;
  std::string_view text;
};

// What the document gives of one parameter.
struct DocumentParameter {
  size_t module = 0;  // the index in "modules"
  size_t index = 0;   // the index in the module's "parameters"
  std::string title;  // as a message shows it
  bool hasNumber = false;
  long number = 0;
  bool hasWords = false;
  std::vector<unsigned> words;
  std::optional<std::string> valueText;
  bool isMasterVolume = false;
  long offset = -1;  // -1: not given, or not one a dump can have
};

struct ControllerEntry {
  unsigned source = 0;
  unsigned parameterNumber = 0;
  std::vector<unsigned> upperWords;
  std::vector<unsigned> lowerWords;
  bool hasSource = false;
  bool hasParameterNumber = false;
};

struct RawRun {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  bool hasOffset = false;
  bool hasHex = false;
};

// What the document gives of one program: the keys a dump needs.
struct DocumentProgram {
  size_t position = 0;  // the index in "programs"
  bool isTruncated = false;
  std::optional<std::string> name, quickKeyNames, nameField, kind;
  std::optional<long> algorithmNumber;
  std::optional<std::vector<ControllerEntry>> controllers;
  std::optional<std::vector<unsigned>> slots;
  std::optional<std::vector<std::string>> modules;  // their display names, as messages show them
  std::vector<DocumentParameter> parameters;
  bool hasRawBytes = false;
  std::optional<uint64_t> rawLength;
  std::optional<std::vector<RawRun>> rawRuns;
  bool hasAlgorithm = false;

  std::string place() const { return "programs[" + std::to_string(position) + "]"; }
  std::string placeOf(const DocumentParameter& p) const {
    std::string place = this->place() + ".modules[" + std::to_string(p.module) + "].parameters[" +
                        std::to_string(p.index) + "]";
    const std::string& module = (*modules)[p.module];
    if (!module.empty() || !p.title.empty()) place += " (" + module + " " + p.title + ")";
    return place;
  }
};

// The dump the program's keys describe, on the algorithm's empty dump.
std::vector<uint8_t> rebuildProgram(const DocumentProgram& program, RunLinkTable& linkTable) {
  const std::string where = program.place();
  const bool isUser = *program.kind == "user";
  const int number = static_cast<int>(*program.algorithmNumber);
  std::optional<AlgorithmLayout> layout;
  if (!isUser) {
    layout = factoryAlgorithmLayout(number);
  } else {
    ProblemKind kind{};
    if (const LinkTable* table = linkTable.isNamed() ? linkTable.read(kind) : nullptr)
      layout = userAlgorithmLayout(number, *table);
    else
      throw Refusal{where + ".algorithm", "algorithm U" + std::to_string(number) +
                                              " needs its link table (the second file named)"};
  }
  if (!layout) throw Refusal{where + ".algorithm", "no such algorithm"};
  long words = 0;
  for (int n : layout->moduleNumbers)
    if (const ModuleType* t = findModuleType(n)) words += t->wordCount;

  NameFields names;
  names.programName = *program.name;
  names.algorithmName = *program.nameField;
  names.quickKeyNames = *program.quickKeyNames;
  std::vector<uint8_t> dump = layOutEmptyDump(
      isUser ? number - 1 : number - 1 + kFirstFactoryAlgorithm, names, words);

  NameFields read;
  const size_t tableAt = static_cast<size_t>(decodeNameFields(Bytes(dump.data(), dump.size()), read));
  std::vector<uint8_t> table;
  for (const ControllerEntry& c : *program.controllers) {
    std::vector<uint8_t> entry(kControllerEntryBytes);
    putWord(entry, 0, c.source);
    putWord(entry, 2, c.parameterNumber);
    putWord(entry, 4, c.upperWords[0]);
    putWord(entry, 6, c.upperWords[1]);
    putWord(entry, 8, c.lowerWords[0]);
    putWord(entry, 10, c.lowerWords[1]);
    table.insert(table.end(), entry.begin(), entry.end());
  }
  putWord(dump, tableAt, static_cast<unsigned>(program.controllers->size()));
  dump.insert(dump.begin() + static_cast<long>(tableAt + 2), table.begin(), table.end());
  const size_t slotsAt = tableAt + 2 + table.size();
  for (size_t k = 0; k < 3; ++k) putWord(dump, slotsAt + 2 * k, (*program.slots)[k]);
  const size_t blocksAt = slotsAt + 10;

  // The raw words first, then the texts of the parameters without words, in
  // dump order so that a tied value reads its row from the words before it.
  std::vector<const DocumentParameter*> texted, checked;
  // Words by the place their parameter number gives; the master volume's
  // value moves a word on when the distortion is switched on, so its words
  // go where the program, loaded, reads them (and the words of the
  // parameters they overlap are written again after them).
  struct PlacedWord {
    size_t at;
    unsigned word;
  };
  std::vector<PlacedWord> placed;
  std::vector<const DocumentParameter*> masterVolumes;
  for (const DocumentParameter& p : program.parameters) {
    if (!p.hasWords) {
      if (p.valueText) texted.push_back(&p);
      continue;
    }
    if (p.isMasterVolume) masterVolumes.push_back(&p);
    for (size_t k = 0; k < p.words.size(); ++k) {
      // number and k are bounded (by kMostParameterNumber, and two words);
      // the sum cannot wrap.
      const size_t at = blocksAt + 2 * (static_cast<size_t>(p.number) + k);
      if (at + 2 >= dump.size()) throw Refusal{program.placeOf(p), "no such parameter number"};
      if (!p.isMasterVolume) placed.push_back({at, p.words[k]});
    }
    if (p.valueText) checked.push_back(&p);
  }
  for (const PlacedWord& w : placed) putWord(dump, w.at, w.word);
  if (!masterVolumes.empty()) {
    const LoadedProgram placing = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
    for (const DocumentParameter* v : masterVolumes)
      for (const Parameter& q : placing.program.parameters)
        if (q.number == v->number && q.definition->typeName == kMasterVolumeValueType)
          for (size_t k = 0; k < v->words.size(); ++k)
            if (q.valueAt >= 0 &&
                static_cast<size_t>(q.valueAt) + 2 * k + 2 < dump.size())
              putWord(dump, static_cast<size_t>(q.valueAt) + 2 * k, v->words[k]);
    for (const PlacedWord& w : placed) putWord(dump, w.at, w.word);
  }
  auto findParameter = [](const Program& prog, long number) -> const Parameter* {
    for (const Parameter& q : prog.parameters)
      if (q.number == number && !q.isPlaceholder()) return &q;
    return nullptr;
  };
  for (const DocumentParameter* t : texted) {
    const LoadedProgram loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
    const Parameter* p = loaded.isDecoded() && t->hasNumber ? findParameter(loaded.program, t->number) : nullptr;
    if (!p) throw Refusal{program.placeOf(*t), "no such parameter"};
    const EnteredValue entered =
        parseValueEntry(Bytes(dump.data(), dump.size()), *p, ValueRole::kOwnValue, *t->valueText);
    if (!entered.isAccepted()) throw Refusal{program.placeOf(*t), entered.refusal};
    writeRawWords(dump, p->valueAt, entered.raw);
  }
  const LoadedProgram loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
  if (!loaded.isDecoded() || !loaded.problems.empty())
    throw Refusal{where, "the document does not make a program that loads"};
  for (const DocumentParameter* t : checked) {
    const Parameter* p = findParameter(loaded.program, t->number);
    if (!p) continue;
    const std::string_view shown =
        loaded.texts->parameters[static_cast<size_t>(p - loaded.program.parameters.data())].value;
    if (shown != *t->valueText)
      throw Refusal{program.placeOf(*t),
                    "its words show \"" + renderInputExcerpt(shown) + "\", not its valueText \"" +
                        renderInputExcerpt(*t->valueText) +
                        "\"; give only one of them (null words take the valueText)"};
  }
  return dump;
}

// Whether the document held every byte of the program it came from, as far
// as it shows: a dump cut short, name bytes that do not print (shown as "`")
// and 0x00 bytes inside a name (left out, but moving every later byte, as
// the parameter offsets tell) are bytes the rebuilt dump cannot have.  A
// message before the dump, words past the modules and a word no parameter
// holds do not show in the document.
bool isHeldWhole(const DocumentProgram& program, const std::vector<uint8_t>& dump,
                 RunLinkTable& linkTable) {
  if (program.isTruncated) return false;
  for (const std::string* field : {&*program.name, &*program.quickKeyNames, &*program.nameField})
    if (field->find('`') != std::string::npos) return false;
  const DocumentParameter* first = nullptr;
  for (const DocumentParameter& p : program.parameters)
    if (p.module == 0 && p.index == 0) first = &p;
  if (!first || first->offset < 0 || !first->hasNumber) return true;
  const LoadedProgram loaded = loadProgram(Bytes(dump.data(), dump.size()), linkTable);
  for (const Parameter& p : loaded.program.parameters)
    if (p.number == first->number) return p.valueAt == first->offset;
  return true;
}

// The controller entries as the document can give them.
bool isSameControllerTable(const Program& a, const Program& b) {
  if (a.controllers.size() != b.controllers.size()) return false;
  for (size_t i = 0; i < a.controllers.size(); ++i) {
    const ControllerAssignment& x = a.controllers[i];
    const ControllerAssignment& y = b.controllers[i];
    if (x.source != y.source || x.parameterNumber != y.parameterNumber ||
        x.upperBoundWords != y.upperBoundWords || x.lowerBoundWords != y.lowerBoundWords)
      return false;
  }
  return true;
}

bool isSameNames(const NameFields& a, const NameFields& b) {
  return a.programName == b.programName && a.algorithmName == b.algorithmName &&
         a.quickKeyNames == b.quickKeyNames;
}

// Where the controller table starts, and where it ends, in a dump.
long controllerTableAt(const Bytes& dump) {
  NameFields names;
  return decodeNameFields(dump, names);
}
long controllerTableEnd(const Bytes& dump, long tableAt) {
  return controllerEntryAt(tableAt, static_cast<long>(readMidiWord(dump, tableAt + kControllerCountAt)));
}

// The dump the document describes (`described`) laid over the base file
// `base`: what the document gives replaces the base's bytes where the two
// differ (the name fields and the controller table whole, slots and
// parameter words one word at a time); every other byte (messages before the
// dump, the bytes the device leaves uninterpreted, words no parameter holds)
// stays the base's.
std::vector<uint8_t> layOverBase(const std::vector<uint8_t>& described, const Bytes& base,
                                 RunLinkTable& linkTable, const std::string& baseName) {
  const LoadedProgram want = loadProgram(Bytes(described.data(), described.size()), linkTable);
  std::vector<uint8_t> out(base.data(), base.data() + base.size());
  auto load = [&]() { return loadProgram(Bytes(out.data(), out.size()), linkTable); };
  LoadedProgram have = load();
  if (!isEditable(have) || !have.dumpAt) {
    Problem p(ProblemKind::kBaseNotUsable, baseName);
    p.causes = have.problems;
    throw p;
  }
  const Program& w = want.program;
  if (have.program.layout.isUser != w.layout.isUser || have.program.layout.number != w.layout.number) {
    Problem p(ProblemKind::kBaseOfAnotherAlgorithm, baseName);
    p.text = renderAlgorithmName(have.program);
    p.secondText = renderAlgorithmName(w);
    p.text = p.text.substr(0, p.text.find(' '));
    p.secondText = p.secondText.substr(0, p.secondText.find(' '));
    p.secondNumber = 1;  // said of a document
    throw p;
  }
  const Bytes wantDump = w.dump();
  auto replaceRegion = [&](long from, long to, long wantFrom, long wantTo) {
    const long at = static_cast<long>(*have.dumpAt);
    out.erase(out.begin() + at + from, out.begin() + at + to);
    out.insert(out.begin() + at + from, described.begin() + wantFrom, described.begin() + wantTo);
    have = load();
  };
  if (!isSameNames(have.program.names, w.names)) {
    const long wantTable = controllerTableAt(wantDump);
    replaceRegion(kNameFieldsAt, controllerTableAt(have.program.dump()), kNameFieldsAt, wantTable);
  }
  if (!isSameControllerTable(have.program, w)) {
    const long tableAt = controllerTableAt(have.program.dump());
    const long wantTable = controllerTableAt(wantDump);
    replaceRegion(tableAt, controllerTableEnd(have.program.dump(), tableAt), wantTable,
                  controllerTableEnd(wantDump, wantTable));
  }
  if (!isEditable(have)) throw Problem(ProblemKind::kBaseNotUsable, baseName);
  auto putAt = [&](long dumpOffset, unsigned value) {
    const size_t at = *have.dumpAt + static_cast<size_t>(dumpOffset);
    if (at + 1 < out.size()) putWord(out, at, value);
  };
  const long tableAt = controllerTableAt(have.program.dump());
  const long tableEnd = controllerTableEnd(have.program.dump(), tableAt);
  for (int key = 1; key <= kSlotCount; ++key)
    if (have.program.slots[static_cast<size_t>(key - 1)] != w.slots[static_cast<size_t>(key - 1)])
      putAt(slotAt(tableEnd, key), static_cast<unsigned>(w.slots[static_cast<size_t>(key - 1)]));
  // Twice: a distortion switch written moves the master volume's value.
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<Parameter>& params = have.program.parameters;
    for (size_t i = 0; i < params.size() && i < w.parameters.size(); ++i)
      for (size_t k = 0; k < static_cast<size_t>(params[i].definition->wordCount) && k < 2; ++k)
        if (params[i].words[k] != w.parameters[i].words[k])
          putAt(params[i].valueAt + 2 * static_cast<long>(k), w.parameters[i].words[k]);
    have = load();
  }
  bool isSame = isEditable(have) && isSameNames(have.program.names, w.names) &&
                isSameControllerTable(have.program, w) && have.program.slots == w.slots &&
                have.program.parameters.size() == w.parameters.size();
  for (size_t i = 0; isSame && i < w.parameters.size(); ++i)
    isSame = have.program.parameters[i].words == w.parameters[i].words;
  if (!isSame) throw Refusal{std::string(), "the base dump " + baseName + " cannot take the document's values"};
  return out;
}

// The program's file as "rawBytes" gives it: its runs laid over the dump
// the document's other keys describe (layOutDescribedDump of `described`,
// loaded), then those keys laid over the result as over a base dump, so
// that a script's edit of words, texts, names, controllers or slots wins
// over the raw bytes.
std::vector<uint8_t> layOverRawBytes(const std::vector<uint8_t>& described,
                                     const DocumentProgram& program, RunLinkTable& linkTable) {
  const std::string where = program.place() + ".rawBytes";
  const LoadedProgram loaded = loadProgram(Bytes(described.data(), described.size()), linkTable);
  std::vector<uint8_t> file = layOutDescribedDump(loaded.program);
  const size_t length = static_cast<size_t>(*program.rawLength);  // at most kMaxFileBytes
  file.resize(length, 0);
  for (size_t i = 0; i < program.rawRuns->size(); ++i) {
    const RawRun& run = (*program.rawRuns)[i];
    if (run.offset > length || run.bytes.size() > length - run.offset)
      throw Refusal{where + ".runs[" + std::to_string(i) + "]",
                    "a run of whole bytes inside the length"};
    std::copy(run.bytes.begin(), run.bytes.end(), file.begin() + static_cast<long>(run.offset));
  }
  try {
    return layOverBase(described, Bytes(file.data(), file.size()), linkTable, where);
  } catch (const Problem&) {
    throw Refusal{where, "the bytes do not make a program dump that takes the document's values"};
  }
}

// What the parts of a document are, as far as --from-json reads them; the
// rest of a document is read past.
enum class Part {
  kOther, kRoot, kPrograms, kProgram, kAlgorithm, kControllers, kController, kUpperWords,
  kLowerWords, kSlots, kModules, kModule, kParameters, kParameter, kWords, kRawBytes, kRuns, kRun,
};

// The JSON type a key of a part must have.
enum class Expected { kAny, kObject, kArray, kString, kWhole, kBool, kObjectOrNull, kArrayOrNull, kStringOrNull };

// The document's bytes as RapidJSON reads them, a piece at a time.  No value
// (nor the blanks before it) may run past kMostBytesPerValue: there the
// stream ends, as if cut, and says so; RapidJSON would otherwise hold a long
// string whole.
class DocumentStream {
 public:
  using Ch = char;

  explicit DocumentStream(ByteStream& source) : source_(source) {}

  Ch Peek() {
    if (at_ == end_ && !fill()) return '\0';
    if (read_ - valueStart_ > kMostBytesPerValue) {
      isValueTooLong_ = true;
      return '\0';
    }
    return static_cast<Ch>(*at_);
  }
  // A 0x00 byte is not taken: RapidJSON reads it as the end.
  Ch Take() {
    const Ch c = Peek();
    if (c != '\0') {
      ++at_;
      ++read_;
    }
    return c;
  }
  size_t Tell() const { return read_; }
  // Writing into the stream is for parsing in place, which is not used.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  size_t PutEnd(Ch*) { return 0; }

  // A value was read whole: the next may run as long again.
  void startValue() { valueStart_ = read_; }
  bool isValueTooLong() const { return isValueTooLong_; }
  // Whether the read stopped at a 0x00 byte.
  bool isAtZeroByte() {
    return !isValueTooLong_ && (at_ != end_ || fill()) && *at_ == 0;
  }

 private:
  bool fill() {
    if (isAtEnd_) return false;
    const size_t count = source_.read(buffer_.data(), buffer_.size());
    if (count == 0) {
      isAtEnd_ = true;
      return false;
    }
    at_ = buffer_.data();
    end_ = at_ + count;
    return true;
  }

  ByteStream& source_;
  std::vector<uint8_t> buffer_ = std::vector<uint8_t>(65536);
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
  size_t read_ = 0;
  size_t valueStart_ = 0;
  bool isAtEnd_ = false;
  bool isValueTooLong_ = false;
};

// The reader's events (RapidJSON's SAX handler) into DocumentPrograms, each
// handed to `takeProgram` when its object closes.  A refusal stops the read.
class DocumentHandler {
 public:
  DocumentHandler(DocumentStream& stream, std::function<void(const DocumentProgram&)> takeProgram)
      : stream_(stream), takeProgram_(std::move(takeProgram)) {}

  std::optional<Refusal> refusal;
  bool isTevProgramDocument = false;
  size_t programCount = 0;

  bool Null() { return scalar(Scalar{Scalar::Kind::kNull, false, {}, {}}); }
  bool Bool(bool b) { return scalar(Scalar{Scalar::Kind::kBool, b, {}, {}}); }
  bool Int(int i) { return Int64(i); }
  bool Uint(unsigned u) { return Uint64(u); }
  bool Int64(int64_t i) {
    JsonNumber n;
    n.isWhole = true;
    n.isNegative = i < 0;
    n.magnitude = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
    return scalar(Scalar{Scalar::Kind::kNumber, false, n, {}});
  }
  bool Uint64(uint64_t u) {
    JsonNumber n;
    n.isWhole = true;
    n.magnitude = u;
    return scalar(Scalar{Scalar::Kind::kNumber, false, n, {}});
  }
  bool Double(double d) {
    // 2.0 is a whole number; 1e300 and 0.5 are not ones a dump can use.
    JsonNumber n;
    constexpr double kExactWhole = 9007199254740992.0;  // 2^53
    n.isWhole = std::isfinite(d) && std::floor(d) == d && std::fabs(d) < kExactWhole;
    n.isNegative = d < 0;
    if (n.isWhole) n.magnitude = static_cast<uint64_t>(std::fabs(d));
    return scalar(Scalar{Scalar::Kind::kNumber, false, n, {}});
  }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return true; }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return scalar(Scalar{Scalar::Kind::kString, false, {}, std::string_view(text, length)});
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    stream_.startValue();
    frames_.back().key.assign(text, length);
    return true;
  }
  bool StartObject() { return start(false); }
  bool StartArray() { return start(true); }
  bool EndObject(rapidjson::SizeType) { return end(); }
  bool EndArray(rapidjson::SizeType) { return end(); }

 private:
  struct Frame {
    Part part;
    bool isArray;
    std::string key;   // an object's key being read
    size_t count = 0;  // an array's elements so far
  };

  bool refuse(std::string place, std::string reason) {
    refusal = Refusal{std::move(place), std::move(reason), static_cast<long>(stream_.Tell())};
    return false;
  }

  // The place of the value being read: "programs[0].modules[2].title".
  std::string place() const {
    std::string at;
    for (const Frame& f : frames_) {
      if (f.isArray)
        at += "[" + std::to_string(f.count - 1) + "]";
      else
        at += (at.empty() ? "" : ".") + renderInputExcerpt(f.key);
    }
    return at;
  }
  // The place of the container being read.
  std::string containerPlace() {
    Frame top = std::move(frames_.back());
    frames_.pop_back();
    std::string at = frames_.empty() ? std::string() : place();
    frames_.push_back(std::move(top));
    return at;
  }

  // The part a new value of the top frame is, and the type it must have.
  std::pair<Part, Expected> childOf() const {
    if (frames_.empty()) return {Part::kRoot, Expected::kObject};
    const Frame& f = frames_.back();
    const std::string& k = f.key;
    switch (f.part) {
      case Part::kOther: return {Part::kOther, Expected::kAny};
      case Part::kRoot:
        if (k == "schema") return {Part::kOther, Expected::kString};
        if (k == "programs") return {Part::kPrograms, Expected::kArray};
        break;
      case Part::kPrograms: return {Part::kProgram, Expected::kObject};
      case Part::kProgram:
        if (k == "name" || k == "quickKeyNames") return {Part::kOther, Expected::kString};
        if (k == "truncated") return {Part::kOther, Expected::kBool};
        if (k == "algorithm") return {Part::kAlgorithm, Expected::kObject};
        if (k == "controllers") return {Part::kControllers, Expected::kArray};
        if (k == "slots") return {Part::kSlots, Expected::kArray};
        if (k == "modules") return {Part::kModules, Expected::kArray};
        if (k == "rawBytes") return {Part::kRawBytes, Expected::kObjectOrNull};
        break;
      case Part::kAlgorithm:
        if (k == "kind" || k == "nameField") return {Part::kOther, Expected::kString};
        if (k == "number") return {Part::kOther, Expected::kWhole};
        break;
      case Part::kControllers: return {Part::kController, Expected::kObject};
      case Part::kController:
        if (k == "source" || k == "parameterNumber") return {Part::kOther, Expected::kWhole};
        if (k == "upperWords") return {Part::kUpperWords, Expected::kArray};
        if (k == "lowerWords") return {Part::kLowerWords, Expected::kArray};
        break;
      case Part::kUpperWords:
      case Part::kLowerWords:
      case Part::kSlots:
      case Part::kWords: return {Part::kOther, Expected::kWhole};
      case Part::kModules: return {Part::kModule, Expected::kObject};
      case Part::kModule:
        if (k == "displayName") return {Part::kOther, Expected::kString};
        if (k == "parameters") return {Part::kParameters, Expected::kArray};
        break;
      case Part::kParameters: return {Part::kParameter, Expected::kObject};
      case Part::kParameter:
        if (k == "title") return {Part::kOther, Expected::kString};
        if (k == "number") return {Part::kOther, Expected::kWhole};
        if (k == "offset") return {Part::kOther, Expected::kAny};
        if (k == "words") return {Part::kWords, Expected::kArrayOrNull};
        if (k == "valueText" || k == "valueType") return {Part::kOther, Expected::kStringOrNull};
        break;
      case Part::kRawBytes:
        if (k == "length") return {Part::kOther, Expected::kWhole};
        if (k == "runs") return {Part::kRuns, Expected::kArray};
        break;
      case Part::kRuns: return {Part::kRun, Expected::kObject};
      case Part::kRun:
        if (k == "offset") return {Part::kOther, Expected::kWhole};
        if (k == "hex") return {Part::kOther, Expected::kString};
        break;
    }
    return {Part::kOther, Expected::kAny};
  }

  static const char* describe(Expected e) {
    switch (e) {
      case Expected::kObject: return "an object";
      case Expected::kArray: return "an array";
      case Expected::kString: return "a string";
      case Expected::kWhole: return "a whole number";
      case Expected::kBool: return "true or false";
      case Expected::kObjectOrNull: return "an object or null";
      case Expected::kArrayOrNull: return "an array or null";
      case Expected::kStringOrNull: return "a string or null";
      case Expected::kAny: break;
    }
    return "a value";
  }

  // Counts the new value in its array; false (refused) past the limits.
  bool enter() {
    stream_.startValue();
    if (frames_.empty()) return true;
    Frame& f = frames_.back();
    if (!f.isArray) return true;
    ++f.count;
    const size_t most = f.part == Part::kPrograms ? kMostPrograms : kMostArrayElements;
    if (f.count > most)
      return refuse(containerPlace(), "more than 100,000 elements");
    return true;
  }

  bool start(bool isArray) {
    if (frames_.empty() && isArray) return refuse(std::string(), "not a tev-program/1 document");
    if (!enter()) return false;
    const auto [part, expected] = childOf();
    const bool fits = expected == Expected::kAny ||
                      (isArray ? expected == Expected::kArray || expected == Expected::kArrayOrNull
                               : expected == Expected::kObject || expected == Expected::kObjectOrNull);
    if (!fits) return refuse(place(), describe(expected));
    if (frames_.size() >= kMostDepth)
      return refuse(place(), "nested more than " + std::to_string(kMostDepth) + " deep");
    opened(part);
    frames_.push_back(Frame{part, isArray, std::string(), 0});
    return true;
  }

  // A program's part begins.
  void opened(Part part) {
    DocumentProgram& p = program_;
    switch (part) {
      case Part::kProgram:
        p = DocumentProgram();
        p.position = frames_.back().count - 1;
        break;
      case Part::kAlgorithm: p.hasAlgorithm = true; break;
      case Part::kControllers: p.controllers.emplace(); break;
      case Part::kController: p.controllers->emplace_back(); break;
      case Part::kUpperWords: p.controllers->back().upperWords.clear(); break;
      case Part::kLowerWords: p.controllers->back().lowerWords.clear(); break;
      case Part::kSlots: p.slots.emplace(); break;
      case Part::kModules:
        p.modules.emplace();
        p.parameters.clear();
        break;
      case Part::kModule: p.modules->emplace_back(); break;
      case Part::kParameter: {
        DocumentParameter q;
        q.module = p.modules->size() - 1;
        q.index = frames_.back().count - 1;
        p.parameters.push_back(std::move(q));
        break;
      }
      case Part::kWords:
        p.parameters.back().hasWords = true;
        p.parameters.back().words.clear();
        break;
      case Part::kRawBytes: p.hasRawBytes = true; break;
      case Part::kRuns: p.rawRuns.emplace(); break;
      case Part::kRun: p.rawRuns->emplace_back(); break;
      default: break;
    }
  }

  bool end() {
    const Frame& f = frames_.back();
    std::optional<std::string> missing;
    DocumentProgram& p = program_;
    switch (f.part) {
      case Part::kProgram: {
        const std::pair<bool, const char*> required[] = {
            {p.name.has_value(), "name"}, {p.quickKeyNames.has_value(), "quickKeyNames"},
            {p.hasAlgorithm, "algorithm"}, {p.controllers.has_value(), "controllers"},
            {p.slots.has_value(), "slots"}, {p.modules.has_value(), "modules"}};
        for (const auto& [isGiven, key] : required)
          if (!isGiven) return refuse(containerPlace(), std::string("\"") + key + "\" is missing");
        if (p.slots->size() != kSlotCount) return refuse(containerPlace() + ".slots", "three slots");
        if (p.hasRawBytes && (!p.rawLength || !p.rawRuns))
          return refuse(containerPlace() + ".rawBytes", "\"length\" and \"runs\"");
        frames_.pop_back();
        ++programCount;
        takeProgram_(p);  // a Refusal or a Problem ends the read
        return true;
      }
      case Part::kAlgorithm:
        if (!p.kind) missing = "kind";
        else if (!p.algorithmNumber) missing = "number";
        else if (!p.nameField) missing = "nameField";
        break;
      case Part::kController: {
        const ControllerEntry& c = p.controllers->back();
        if (!c.hasSource) missing = "source";
        else if (!c.hasParameterNumber) missing = "parameterNumber";
        else if (c.upperWords.size() != 2 || c.lowerWords.size() != 2)
          return refuse(containerPlace(), "\"upperWords\" and \"lowerWords\" of two words each");
        break;
      }
      case Part::kControllers:
        if (p.controllers->size() > static_cast<size_t>(kMostControllers))
          return refuse(containerPlace(), "at most 255 controller entries");
        break;
      case Part::kParameter:
        if (!p.parameters.back().hasNumber) missing = "number";
        break;
      case Part::kRun:
        if (!p.rawRuns->back().hasOffset) missing = "offset";
        else if (!p.rawRuns->back().hasHex) missing = "hex";
        break;
      default: break;
    }
    if (missing) return refuse(containerPlace(), "\"" + *missing + "\" is missing");
    frames_.pop_back();
    return true;
  }

  bool scalar(const Scalar& v) {
    if (frames_.empty()) return refuse(std::string(), "not a tev-program/1 document");
    if (!enter()) return false;
    const auto [part, expected] = childOf();
    (void)part;
    bool fits = true;
    switch (expected) {
      case Expected::kAny: break;
      case Expected::kObject:
      case Expected::kArray: fits = false; break;
      case Expected::kString: fits = v.kind == Scalar::Kind::kString; break;
      case Expected::kWhole: fits = v.kind == Scalar::Kind::kNumber; break;
      case Expected::kBool: fits = v.kind == Scalar::Kind::kBool; break;
      case Expected::kObjectOrNull:
      case Expected::kArrayOrNull: fits = v.kind == Scalar::Kind::kNull; break;
      case Expected::kStringOrNull:
        fits = v.kind == Scalar::Kind::kString || v.kind == Scalar::Kind::kNull;
        break;
    }
    if (!fits) return refuse(place(), describe(expected));
    return take(v);
  }

  // A whole number from 0 to `most`, or the refusal.
  bool whole(const Scalar& v, uint64_t most, uint64_t& into, const char* what) {
    if (!v.number.isWholeUpTo(most)) return refuse(place(), what);
    into = v.number.magnitude;
    return true;
  }
  bool word(const Scalar& v, unsigned& into) {
    uint64_t n = 0;
    if (!whole(v, kMostWord, n, "a word is a whole number from 0 to 255")) return false;
    into = static_cast<unsigned>(n);
    return true;
  }
  bool words(const Scalar& v, std::vector<unsigned>& into, size_t most, const char* what) {
    if (into.size() >= most) return refuse(containerPlace(), what);
    unsigned w = 0;
    if (!word(v, w)) return false;
    into.push_back(w);
    return true;
  }
  // A name field's text, by the rules --set keeps for a name.
  bool nameText(const Scalar& v, const char* what, std::optional<std::string>& into) {
    const std::string refused = refuseNameField(v.text, what);
    if (!refused.empty()) return refuse(place(), refused);
    into.emplace(v.text);
    return true;
  }

  // The value `v` of the key or array element being read.
  bool take(const Scalar& v) {
    const Frame& f = frames_.back();
    const std::string& k = f.key;
    DocumentProgram& p = program_;
    uint64_t n = 0;
    switch (f.part) {
      case Part::kRoot:
        if (k == "schema") isTevProgramDocument = v.text == "tev-program/1";
        return true;
      case Part::kProgram:
        if (k == "name") return nameText(v, "a program name", p.name);
        if (k == "quickKeyNames") return nameText(v, "the Quick Key names", p.quickKeyNames);
        if (k == "truncated") p.isTruncated = v.flag;
        if (k == "rawBytes") p.hasRawBytes = false;  // null
        return true;
      case Part::kAlgorithm:
        if (k == "nameField") return nameText(v, "an algorithm name", p.nameField);
        if (k == "kind") {
          if (v.text != "factory" && v.text != "user") return refuse(place(), "\"factory\" or \"user\"");
          p.kind.emplace(v.text);
        }
        if (k == "number") {
          if (!whole(v, kMostAlgorithmNumber, n, "an algorithm number from 1 to 64")) return false;
          if (n == 0) return refuse(place(), "an algorithm number from 1 to 64");
          p.algorithmNumber = static_cast<long>(n);
        }
        return true;
      case Part::kController: {
        ControllerEntry& c = p.controllers->back();
        if (k == "source") c.hasSource = true;
        if (k == "parameterNumber") c.hasParameterNumber = true;
        if (k == "source") return word(v, c.source);
        if (k == "parameterNumber") return word(v, c.parameterNumber);
        return true;
      }
      case Part::kUpperWords: return words(v, p.controllers->back().upperWords, 2, "two words");
      case Part::kLowerWords: return words(v, p.controllers->back().lowerWords, 2, "two words");
      case Part::kSlots: return words(v, *p.slots, kSlotCount, "three slots");
      case Part::kWords: return words(v, p.parameters.back().words, 2, "one or two words");
      case Part::kModule:
        if (k == "displayName") (p.modules->back()) = renderInputExcerpt(v.text);
        return true;
      case Part::kParameter: {
        DocumentParameter& q = p.parameters.back();
        if (k == "title") q.title = renderInputExcerpt(v.text);
        if (k == "number") {
          if (!whole(v, kMostParameterNumber, n, "a parameter number from 0 to 32,000")) return false;
          q.hasNumber = true;
          q.number = static_cast<long>(n);
        }
        if (k == "offset" && v.kind == Scalar::Kind::kNumber)
          q.offset = v.number.isWholeUpTo(kMaxFileBytes) ? static_cast<long>(v.number.magnitude)
                                                          : static_cast<long>(kMaxFileBytes) + 1;
        if (k == "words") {
          q.hasWords = false;  // null
          q.words.clear();
        }
        if (k == "valueText") {
          if (v.kind == Scalar::Kind::kNull) {
            q.valueText.reset();
          } else if (v.text.size() > kMostValueTextBytes) {
            return refuse(place(), "a text of at most 256 bytes");
          } else {
            q.valueText.emplace(v.text);
          }
        }
        if (k == "valueType") q.isMasterVolume = v.text == kMasterVolumeValueType;
        return true;
      }
      case Part::kRawBytes:
        if (k == "length") {
          if (!whole(v, kMaxFileBytes, n, "a whole number of bytes up to 64,000")) return false;
          p.rawLength = n;
        }
        return true;
      case Part::kRun: {
        RawRun& run = p.rawRuns->back();
        if (k == "offset") {
          if (!whole(v, kMaxFileBytes, n, "a run of whole bytes inside the length")) return false;
          run.offset = n;
          run.hasOffset = true;
        }
        if (k == "hex") {
          if (v.text.size() % 2 != 0 || v.text.size() / 2 > kMaxFileBytes)
            return refuse(place(), "two hex digits a byte, at most 64,000 bytes");
          run.bytes.clear();
          for (size_t i = 0; i < v.text.size(); i += 2) {
            const int high = hexDigit(v.text[i]);
            const int low = hexDigit(v.text[i + 1]);
            if (high < 0 || low < 0) return refuse(place(), "two hex digits a byte");
            run.bytes.push_back(static_cast<uint8_t>(high << 4 | low));
          }
          run.hasHex = true;
        }
        return true;
      }
      default: return true;
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  DocumentStream& stream_;
  std::function<void(const DocumentProgram&)> takeProgram_;
  std::vector<Frame> frames_;
  DocumentProgram program_;
};

// RapidJSON's error, said in a message's words (its own never name the
// input, but are not worded for a user either).
const char* describeSyntaxError(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorDocumentEmpty: return "no JSON value";
    case rapidjson::kParseErrorDocumentRootNotSingular: return "more after the document's value";
    case rapidjson::kParseErrorValueInvalid: return "not a JSON value";
    case rapidjson::kParseErrorObjectMissName: return "a key in double quotes is missing";
    case rapidjson::kParseErrorObjectMissColon: return "a \":\" after a key is missing";
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket: return "a \",\" or \"}\" is missing";
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket: return "a \",\" or \"]\" is missing";
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex: return "a \\u escape without four hex digits";
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid: return "a \\u escape of half a character";
    case rapidjson::kParseErrorStringEscapeInvalid: return "an escape JSON does not have";
    case rapidjson::kParseErrorStringMissQuotationMark: return "a string without its closing quote";
    case rapidjson::kParseErrorStringInvalidEncoding: return "a string that is not UTF-8";
    case rapidjson::kParseErrorNumberTooBig: return "a number too large";
    case rapidjson::kParseErrorNumberMissFraction: return "a number without digits after its \".\"";
    case rapidjson::kParseErrorNumberMissExponent: return "a number without digits in its exponent";
    default: break;
  }
  return "not JSON";
}

}  // namespace

namespace {

// The refusal of a program laid over a base, as the run's problem.
Problem refusalProblem(const Refusal& refusal, const std::string& documentName, size_t index) {
  Problem p(ProblemKind::kJsonDocumentRefused, documentName, refusal.byte);
  p.text = refusal.place.empty() ? "programs[" + std::to_string(index) + "]" : refusal.place;
  p.secondText = refusal.reason;
  return p;
}

// The programs of a document read with --base laid over it: one over the
// base file (a program dump, or the first of a small bank), several over a
// base bank of as many program dumps, matched by position.
void layDocumentOverBase(const std::vector<std::vector<uint8_t>>& described, const InputFile& base,
                         const std::string& documentName, RunLinkTable& linkTable,
                         RebuildOutcome& outcome) {
  const size_t basePrograms = countBasePrograms(base);
  if (described.size() == 1) {
    if (base.bytes.size() > kMaxFileBytes) {
      outcome.problems.emplace_back(ProblemKind::kDumpTooLargeToEdit, base.name);
      return;
    }
    try {
      outcome.bytes = layOverBase(described.front(), Bytes(base.bytes.data(), base.bytes.size()),
                                  linkTable, base.name);
    } catch (const Problem& p) {
      outcome.problems.push_back(p);
    } catch (const Refusal& r) {
      outcome.problems.push_back(refusalProblem(r, documentName, 0));
    }
    return;
  }
  if (basePrograms <= 1) {
    outcome.problems.emplace_back(ProblemKind::kBaseTakesOneProgram, documentName,
                                  static_cast<long>(described.size()), 1);
    return;
  }
  const RebuiltBytesOutput collect = [&outcome](const uint8_t* data, size_t size) {
    outcome.bytes.insert(outcome.bytes.end(), data, data + size);
  };
  const ProgramOnBaseMessage layProgram = [&](size_t index, const Bytes& message) {
    RebuiltDump dump;
    try {
      dump.bytes = layOverBase(described[index], message, linkTable, base.name);
    } catch (const Problem& p) {
      dump.problem = p;
    } catch (const Refusal& r) {
      dump.problem = refusalProblem(r, documentName, index);
    }
    return dump;
  };
  long valuesNotListed = 0;
  if (std::optional<Problem> problem =
          rebuildOnBaseBank(base, documentName, described.size(), layProgram, collect, valuesNotListed)) {
    if (problem->kind == ProblemKind::kBaseProgramCountDiffers) problem->thirdText = "document";
    outcome.problems.push_back(std::move(*problem));
  }
}

}  // namespace

RebuildOutcome rebuildFromJson(ByteStream& document, const std::string& documentName,
                               RunLinkTable& linkTable, const InputFile* base) {
  RebuildOutcome outcome;
  if (base && !base->isRead) {
    outcome.problems.push_back(cannotOpenInput(base->name));
    return outcome;
  }
  if (base && base->bytes.size() > kMaxBankBytes) {
    outcome.problems.emplace_back(ProblemKind::kBaseTooLarge, base->name,
                                  static_cast<long>(kMaxBankBytes));
    return outcome;
  }
  // A bank's document goes back on the bank it was made of: with --base the
  // programs are kept as described until the whole document is read; one
  // program is then laid over the base file, several over the base bank's
  // program dumps in order.
  std::vector<std::vector<uint8_t>> described;
  long notHeld = 0;
  size_t written = 0;  // the bytes the programs make, kept or not
  auto takeProgram = [&](const DocumentProgram& program) {
    if (base) {
      std::vector<uint8_t> dump = rebuildProgram(program, linkTable);
      written += dump.size();
      if (written <= kMaxBankBytes) described.push_back(std::move(dump));
      return;
    }
    std::vector<uint8_t> dump = rebuildProgram(program, linkTable);
    if (program.hasRawBytes)
      dump = layOverRawBytes(dump, program, linkTable);
    else if (!isHeldWhole(program, dump, linkTable))
      ++notHeld;
    written += dump.size();
    // Past a bank file's limit the bytes are counted, to name the size.
    if (written <= kMaxBankBytes) outcome.bytes.insert(outcome.bytes.end(), dump.begin(), dump.end());
  };
  DocumentStream stream(document);
  DocumentHandler handler(stream, takeProgram);
  rapidjson::Reader reader;
  std::optional<Refusal> refusal;
  try {
    const rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
    if (handler.refusal) {
      refusal = handler.refusal;
    } else if (document.error() != 0) {
      outcome.problems.push_back(cannotOpenInput(documentName));
      outcome.problems.back().systemError = document.error();
    } else if (stream.isValueTooLong()) {
      refusal = Refusal{std::string(), "a value longer than 1 MiB", static_cast<long>(stream.Tell())};
    } else if (stream.isAtZeroByte()) {
      // RapidJSON ends where a 0x00 byte stands.
      refusal = Refusal{std::string(), "a 0x00 byte", static_cast<long>(stream.Tell())};
    } else if (result.IsError()) {
      refusal = Refusal{std::string(), describeSyntaxError(result.Code()), static_cast<long>(result.Offset())};
    } else if (!handler.isTevProgramDocument) {
      refusal = Refusal{std::string(), "not a tev-program/1 document (its \"schema\")"};
    } else if (handler.programCount == 0) {
      refusal = Refusal{std::string(), "no program (its \"programs\" are empty or missing)"};
    }
  } catch (const Problem& p) {
    outcome.problems.push_back(p);
  } catch (const Refusal& r) {
    refusal = r;
  }
  if (refusal) {
    Problem p(ProblemKind::kJsonDocumentRefused, documentName, refusal->byte);
    p.text = refusal->place;
    p.secondText = refusal->reason;
    outcome.problems.push_back(std::move(p));
  } else if (outcome.problems.empty() && written > kMaxBankBytes) {
    outcome.problems.emplace_back(ProblemKind::kRebuiltBankTooLarge, documentName,
                                  static_cast<long>(written));
  }
  if (outcome.problems.empty() && base) layDocumentOverBase(described, *base, documentName, linkTable, outcome);
  if (!outcome.problems.empty()) {
    outcome.bytes.clear();
    outcome.bytes.shrink_to_fit();
    return outcome;
  }
  if (notHeld > 0) outcome.note.emplace(ProblemKind::kBytesNotInDocument, documentName, notHeld);
  return outcome;
}

namespace {

// An input file's bytes as a stream.
class HeldBytes : public ByteStream {
 public:
  explicit HeldBytes(const ByteBuffer& bytes) : bytes_(bytes) {}
  size_t read(uint8_t* into, size_t most) override {
    const size_t count = std::min(most, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, count);
    at_ += count;
    return count;
  }

 private:
  const ByteBuffer& bytes_;
  size_t at_ = 0;
};

}  // namespace

RebuildOutcome rebuildFromJson(const InputFile& document, RunLinkTable& linkTable,
                               const InputFile* base) {
  RebuildOutcome outcome;
  if (!document.isRead) {
    outcome.problems.push_back(cannotOpenInput(document.name));
    return outcome;
  }
  if (document.bytes.size() > kMaxBankBytes) {
    outcome.problems.emplace_back(ProblemKind::kListingTooLarge, document.name,
                                  static_cast<long>(kMaxBankBytes), 1);
    return outcome;
  }
  HeldBytes bytes(document.bytes);
  return rebuildFromJson(bytes, document.name, linkTable, base);
}

}  // namespace tev
