/*
 * Turns --find's terms into one SQL WHERE clause over the library's program table, then acts on
 * the programs it selects. buildQuery parses each term and appends a clause with numbered
 * placeholders, keeping the values in Query in the same order. Every later statement built from
 * query.where must call query.bind before it steps, and any placeholder of its own (the tag in
 * changeTags) is numbered after the query's. Module and value terms become ranges of setting rows
 * through settingClause, and near terms fill temporary tables first. runFind changes tags first,
 * then exports or writes JSON or aligned lines, each of which runs the query again.
 */
#include "library_find.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "bank_reader.h"
#include "file_io.h"
#include "find_terms.h"
#include "json_output.h"
#include "problem_messages.h"
#include "program_edit.h"
#include "split_files.h"
#include "value_entry.h"

namespace tev {

namespace {

// A query parameter: a number, or a text.
struct Binding {
  // Not explicit, so a bare integer or string in a braced list such as {term->text} or
  // {term->number} becomes a Binding.
  Binding(int64_t n) : number(n) {}
  Binding(std::string t) : isText(true), text(std::move(t)) {}
  bool isText = false;
  int64_t number = 0;
  std::string text;
};

// The WHERE clause of the terms over "program p", and its parameters.
struct Query {
  // "1" is true in SQL, so with no terms every program matches and each term only narrows the
  // result by AND.
  std::string where = "1";
  std::vector<Binding> bindings;

  void add(const std::string& clause, std::vector<Binding> values) {
    where += " AND " + clause;
    for (Binding& b : values) bindings.push_back(std::move(b));
  }
  // The index the next binding will take: with two bindings held this is "?3". It must be taken
  // before add so that the clause and its value agree.
  std::string placeholder() const { return "?" + std::to_string(bindings.size() + 1); }
  // Binds every value in the order it was added, starting at index `from`; a statement with
  // placeholders of its own numbers them after bindings.size().
  void bind(SqliteStatement& statement, int from = 1) const {
    int index = from;
    for (const Binding& b : bindings) {
      if (b.isText)
        statement.bind(index++, b.text);
      else
        statement.bind(index++, b.number);
    }
  }
};

// The programs with a setting in any of `ranges`: pairs of packed rows
// (settingKey, program 0) of one parameter each, from the lowest raw value to
// the highest, which are bound as (parameter, lowest, highest) after the
// query's own; "0" (nothing) without a range.
std::string settingClause(const Query& query, std::vector<Binding>& ranges) {
  // "0" is false, so a module or value term that yields no range selects no program rather than
  // being refused.
  if (ranges.empty()) return "0";
  std::vector<Binding> bound;
  std::string clause = "p.id IN (SELECT program FROM setting WHERE ";
  for (size_t k = 0; k < ranges.size(); k += 2) {
    // Each range takes three consecutive indices after the query's bindings and the ranges already
    // bound: with two bindings held, the first range uses ?3, ?4 and ?5, and the second uses ?6,
    // ?7 and ?8.
    const size_t at = query.bindings.size() + bound.size() + 1;
    if (k) clause += " OR ";
    clause += "(parameter=?" + std::to_string(at) + " AND raw BETWEEN ?" + std::to_string(at + 1) + " AND ?" +
              std::to_string(at + 2) + ")";
    // The packed key carries the parameter from bit 48 up and the raw value from bit 32, masked by
    // kMostSettingRaw; the pair's second row gives only the highest raw.
    bound.push_back(ranges[k].number >> 48);
    bound.push_back((ranges[k].number >> 32) & kMostSettingRaw);
    bound.push_back((ranges[k + 1].number >> 32) & kMostSettingRaw);
  }
  // The caller's ranges are replaced by the triples in placeholder order, ready to go to
  // Query::add together with this clause.
  ranges = std::move(bound);
  return clause + ")";
}

Problem refusal(const std::string& term, const std::string& why) {
  Problem problem(ProblemKind::kFindTermRefused);
  problem.text = term;
  problem.secondText = why;
  return problem;
}

// The value text of a value term as a raw value, entered as --set enters it
// on a program of the library that has the parameter.
std::optional<int64_t> enterValue(ProgramLibrary& library, const FindTerm& term, int64_t parameter,
                                  std::string& why) {
  // ?1 serves both the subquery and the outer WHERE, giving one program that has a setting of the
  // parameter, plus the parameter's module and title; the subquery is NULL when no program has
  // such a setting.
  SqliteStatement sample(library.database().handle(),
                         "SELECT (SELECT program FROM setting WHERE parameter=?1 LIMIT 1), "
                         "module, title FROM parameter WHERE id=?1");
  sample.bind(1, parameter);
  if (!sample.step() || sample.isNull(0)) return std::nullopt;
  const int64_t id = sample.integer(0);
  const std::string module = sample.text(1), title = sample.text(2);
  const std::optional<ProgramLibrary::StoredProgram> stored = library.readProgram(id);
  if (!stored) return std::nullopt;
  // The sample program is decoded with its stored link table, if it has one, so its parameters and
  // their value rules are those --set would see.
  const Bytes dump(reinterpret_cast<const uint8_t*>(stored->dump.data()), stored->dump.size());
  RunLinkTable linkTable = stored->linkTable
                               ? RunLinkTable("link table", std::vector<uint8_t>(stored->linkTable->begin(),
                                                                                 stored->linkTable->end()))
                               : RunLinkTable();
  const LoadedProgram loaded = loadProgram(dump, linkTable);
  if (!loaded.isDecoded()) return std::nullopt;
  // The parameter is matched by the text --set names it by: module M and title T give "M T", and
  // an empty title leaves the module alone.
  const std::string target = title.empty() ? module : module + " " + title;
  for (size_t i = 0; i < loaded.program.parameters.size(); ++i) {
    const Parameter& p = loaded.program.parameters[i];
    if (p.isPlaceholder() || renderAssignmentTarget(loaded.program, *loaded.texts, i) != target) continue;
    // The text is entered as the parameter's own value. A refusal passes its reason up; an
    // accepted entry's words become one number in the value's raw order, comparable with the raw
    // column of setting rows.
    const EnteredValue entered = parseValueEntry(loaded.program.dump(), p, ValueRole::kOwnValue, term.text);
    if (!entered.isAccepted()) {
      why = entered.refusal;
      return std::nullopt;
    }
    return orderedRawValue(entered.raw.words[0], entered.raw.words[1], entered.raw.count);
  }
  // No parameter of the sample renders as the target; `why` stays empty, and the caller reports
  // that the value cannot be entered.
  return std::nullopt;
}

// The programs of N's algorithm at most three values from N's: a scan of
// that algorithm's programs (indexed), into a temporary table.
void findNear(ProgramLibrary& library, int64_t id, const std::string& table) {
  SqliteDatabase& db = library.database();
  // The caller names the table, one per near term, so several near terms in one find get separate
  // tables.
  const std::string create = "CREATE TEMP TABLE " + table + "(id INTEGER PRIMARY KEY)";
  db.execute(create.c_str());
  SqliteStatement of(db.handle(), "SELECT algorithm, settings FROM program WHERE id=?1");
  of.bind(1, id);
  // Without N's row the table stays empty and the term matches nothing; buildQuery checks
  // holdsProgram before calling this.
  if (!of.step()) return;
  const std::string algorithm = of.text(0);
  const std::string settings(of.blob(1));
  SqliteStatement others(db.handle(), "SELECT id, settings FROM program WHERE algorithm=?1");
  others.bind(1, algorithm);
  SqliteStatement add(db.handle(), "INSERT INTO " + table + "(id) VALUES(?1)");
  while (others.step()) {
    // N itself is left out of its own near set.
    if (others.integer(0) == id) continue;
    const std::string_view theirs = others.blob(1);
    // Only settings blobs of the same length are compared, and an empty blob is never near.
    if (theirs.size() != settings.size() || settings.empty()) continue;
    int differences = 0;
    // Each differing two-byte pair counts once, and the scan stops as soon as a fourth difference
    // is found; a trailing odd byte is not compared. Example: of four pairs, the first and third
    // differ, so differences is 2 and the program is added.
    for (size_t i = 0; i + 1 < settings.size() && differences <= 3; i += 2)
      if (settings[i] != theirs[i] || settings[i + 1] != theirs[i + 1]) ++differences;
    if (differences <= 3) {
      add.bind(1, others.integer(0));
      add.run();
    }
  }
}

bool holdsProgram(ProgramLibrary& library, int64_t id) {
  SqliteStatement q(library.database().handle(), "SELECT 1 FROM program WHERE id=?1");
  q.bind(1, id);
  return q.step();
}

// The terms as a query, or the problem that refuses one.
std::optional<Query> buildQuery(ProgramLibrary& library, const std::vector<std::string>& terms,
                                Problem& problem) {
  Query query;
  int nearTables = 0;
  for (const std::string& text : terms) {
    std::string why;
    const std::optional<FindTerm> term = parseFindTerm(text, why);
    if (!term) {
      problem = refusal(text, why);
      return std::nullopt;
    }
    // Taken before the term adds anything, so this is the index of the term's first binding.
    const std::string at = query.placeholder();
    switch (term->field) {
      case FindField::kNameContains:
        // Case is folded on both sides. instr of an empty text is 1, so "name~" alone matches
        // every program.
        query.add("instr(lower(p.name), lower(" + at + ")) > 0", {term->text});
        break;
      case FindField::kNameIs: query.add("p.name = " + at, {term->text}); break;
      case FindField::kAlgorithm: query.add("p.algorithm = " + at, {term->text}); break;
      case FindField::kHas: {
        // The module's parameters, each a range of setting rows.
        SqliteStatement parameters(library.database().handle(),
                                   "SELECT id FROM parameter WHERE kind=?1 OR module=?1");
        parameters.bind(1, term->text);
        std::vector<Binding> ranges;
        while (parameters.step()) {
          ranges.push_back(settingKey(parameters.integer(0), 0, 0));
          ranges.push_back(settingKey(parameters.integer(0), kMostSettingRaw, 0));
        }
        const std::string clause = settingClause(query, ranges);
        query.add(clause, std::move(ranges));
        break;
      }
      case FindField::kTag:
        query.add("p.id IN (SELECT program FROM tag WHERE tag=" + at + ")", {term->text});
        break;
      case FindField::kFrom:
        query.add("p.id IN (SELECT s.program FROM source s JOIN file f ON f.id=s.file WHERE "
                  "instr(f.path, " + at + ") > 0)",
                  {term->text});
        break;
      case FindField::kCopies:
        // The number of source rows is the number of places the program was found in; the operator
        // comes from sqlOperatorOf and the count is bound.
        query.add("(SELECT count(*) FROM source s WHERE s.program=p.id) " +
                      std::string(sqlOperatorOf(term->comparison)) + " " + at,
                  {term->number});
        break;
      case FindField::kSound:
      case FindField::kNear: {
        // An N the library lacks is reported as a missing program named "lib:N" and ends the
        // query.
        if (!holdsProgram(library, term->number)) {
          problem = Problem(ProblemKind::kLibraryProgramMissing, library.path());
          problem.text = "lib:" + std::to_string(term->number);
          return std::nullopt;
        }
        if (term->field == FindField::kSound) {
          // Unlike near=N, N's own row also meets this test whenever its sound is not NULL.
          query.add("p.sound = (SELECT sound FROM program WHERE id=" + at + ")", {term->number});
        } else {
          // The tables are named near1, near2 and so on, one per near term; each is filled now, so
          // its clause needs no bindings.
          const std::string table = "near" + std::to_string(++nearTables);
          findNear(library, term->number, table);
          query.add("p.id IN (SELECT id FROM temp." + table + ")", {});
        }
        break;
      }
      case FindField::kValue: {
        // A value term names a parameter by module (or kind) and title. Several parameters can
        // share that name, and all of them are tried.
        SqliteStatement parameters(library.database().handle(),
                                   "SELECT id FROM parameter WHERE (module=?1 OR kind=?1) AND title=?2");
        parameters.bind(1, term->module).bind(2, term->title);
        std::vector<int64_t> ids;
        while (parameters.step()) ids.push_back(parameters.integer(0));
        if (ids.empty()) {
          problem = refusal(text, "no program of the library has " + term->module +
                                      (term->title.empty() ? "" : " " + term->title));
          return std::nullopt;
        }
        // Each parameter of that name enters the text by its own rule; the
        // comparison is then one or two ranges of its setting keys.
        std::vector<Binding> ranges;
        for (int64_t parameter : ids) {
          std::string refused;
          const std::optional<int64_t> raw = enterValue(library, *term, parameter, refused);
          if (!raw) {
            // The first parameter whose value cannot be entered refuses the whole term; an empty
            // reason means no sample program could be read or matched.
            problem = refusal(text, refused.empty() ? "the value cannot be entered" : refused);
            return std::nullopt;
          }
          // Adds one inclusive raw range of this parameter; when low is above high the range is
          // empty and nothing is added.
          const auto range = [&ranges, parameter](int64_t low, int64_t high) {
            if (low > high) return;
            ranges.push_back(settingKey(parameter, low, 0));
            ranges.push_back(settingKey(parameter, high, 0));
          };
          // Example with raw 5: = gives 5..5, != gives 0..4 and 6..kMostSettingRaw, < gives 0..4,
          // and >= gives 5..kMostSettingRaw. With raw 0, < adds no range at all.
          switch (term->comparison) {
            case Comparison::kEqual: range(*raw, *raw); break;
            case Comparison::kNotEqual: range(0, *raw - 1); range(*raw + 1, kMostSettingRaw); break;
            case Comparison::kLess: range(0, *raw - 1); break;
            case Comparison::kLessOrEqual: range(0, *raw); break;
            case Comparison::kGreater: range(*raw + 1, kMostSettingRaw); break;
            case Comparison::kGreaterOrEqual: range(*raw, kMostSettingRaw); break;
          }
        }
        // The ranges of all parameters are ORed in one clause, so a program matches when any
        // parameter of that name compares so.
        const std::string clause = settingClause(query, ranges);
        query.add(clause, std::move(ranges));
        break;
      }
    }
  }
  return query;
}

struct FoundProgram {
  int64_t id = 0;
  std::string name, algorithm;
  int64_t copies = 0;
  std::string source;  // the first place it was found: "path", or "path#3" in a file of several
};

// The columns come in readFound's order. The fourth counts the program's sources; the fifth is its
// first source by file and position, with "#position" added only when the file holds more than one
// program.
const char* kFoundColumns =
    "SELECT p.id, p.name, p.algorithm, (SELECT count(*) FROM source s WHERE s.program=p.id), "
    "(SELECT f.path || CASE WHEN f.programs > 1 THEN '#' || s.position ELSE '' END "
    " FROM source s JOIN file f ON f.id=s.file WHERE s.program=p.id ORDER BY s.file, s.position LIMIT 1) "
    "FROM program p WHERE ";

// Name and source are escaped here, so the column widths are measured on the text that is printed.
FoundProgram readFound(const SqliteStatement& q) {
  return {q.integer(0), escapeControlCharacters(q.text(1)), q.text(2), q.integer(3),
          escapeControlCharacters(q.text(4))};
}

// The found programs as aligned lines, in number order.  Two passes over
// the query, the first for the columns' widths: nothing held but a line.
void writeLines(ProgramLibrary& library, const Query& query, Sink& out) {
  const std::string sql = kFoundColumns + query.where + " ORDER BY p.id";
  // Each column starts as wide as its heading, so the heading row always fits.
  size_t widths[4] = {1, 7, 9, 6};  // "#", "Program", "Algorithm", "Copies"
  size_t count = 0;
  {
    // This statement ends with its block, before the second one is prepared for the printing pass.
    SqliteStatement q(library.database().handle(), sql);
    query.bind(q);
    while (q.step()) {
      const FoundProgram f = readFound(q);
      widths[0] = std::max(widths[0], std::to_string(f.id).size());
      widths[1] = std::max(widths[1], f.name.size());
      widths[2] = std::max(widths[2], f.algorithm.size());
      widths[3] = std::max(widths[3], std::to_string(f.copies).size());
      ++count;
    }
  }
  // When nothing is found, nothing is printed, not even the heading.
  if (count == 0) return;
  const auto row = [&out, &widths](const std::string& n, const std::string& name, const std::string& algorithm,
                                   const std::string& copies, const std::string& source) {
    // Four columns are padded to their widths with two blanks between them; the source column
    // comes last and is not padded.
    out.printf("%-*s  %-*s  %-*s  %-*s  %s\n", static_cast<int>(widths[0]), n.c_str(),
               static_cast<int>(widths[1]), name.c_str(), static_cast<int>(widths[2]), algorithm.c_str(),
               static_cast<int>(widths[3]), copies.c_str(), source.c_str());
  };
  row("#", "Program", "Algorithm", "Copies", "First found in");
  SqliteStatement q(library.database().handle(), sql);
  query.bind(q);
  while (q.step()) {
    const FoundProgram f = readFound(q);
    row(std::to_string(f.id), f.name, f.algorithm, std::to_string(f.copies), f.source);
  }
}

std::string renderTime(const SqliteStatement& q, int column) {
  // A NULL time becomes an empty text; writeJson writes it as null for modified but as "" for
  // imported.
  if (q.isNull(column)) return std::string();
  const std::time_t t = static_cast<std::time_t>(q.integer(column));
  std::tm utc{};
  // Seconds since the epoch, in UTC: 0 gives 1970-01-01T00:00:00Z.
  gmtime_r(&t, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The tev-library-find/1 document (doc/tev-library-find.schema.json).
void writeJson(ProgramLibrary& library, const CommandLine& line, const Query& query, Sink& out) {
  JsonOutput json(out);
  json.startObject();
  json.key("schema");
  json.text("tev-library-find/1");
  json.key("library");
  json.text(library.path());
  json.key("terms");
  json.startArray();
  for (const std::string& term : line.library.terms) json.text(term);
  json.endArray();
  json.key("programs");
  json.startArray();
  SqliteStatement q(library.database().handle(),
                    "SELECT p.id, p.name, p.algorithm, p.sound, p.hash FROM program p WHERE " + query.where +
                        " ORDER BY p.id");
  query.bind(q);
  SqliteStatement sources(library.database().handle(),
                          "SELECT f.path, s.position, f.programs, f.modified, f.imported FROM source s "
                          "JOIN file f ON f.id=s.file WHERE s.program=?1 ORDER BY s.file, s.position");
  SqliteStatement tags(library.database().handle(), "SELECT tag FROM tag WHERE program=?1 ORDER BY tag");
  // The document's sound is the lowest program number with the same sound, so programs that sound
  // alike share one number; the program's own number stands when no row comes back.
  SqliteStatement sameSound(library.database().handle(),
                            "SELECT min(id) FROM program WHERE sound=?1");
  while (q.step()) {
    const int64_t id = q.integer(0);
    json.startObject();
    json.key("number");
    json.number(id);
    json.key("name");
    json.text(q.text(1));
    json.key("algorithm");
    json.text(q.text(2));
    json.key("sound");
    sameSound.bind(1, q.integer(3));
    json.number(sameSound.step() ? sameSound.integer(0) : id);
    // The three per-program statements are bound again for each found program and reset after use,
    // so they can be stepped again.
    sameSound.reset();
    json.key("tags");
    json.startArray();
    tags.bind(1, id);
    while (tags.step()) json.text(tags.text(0));
    tags.reset();
    json.endArray();
    json.key("sources");
    json.startArray();
    sources.bind(1, id);
    while (sources.step()) {
      json.startObject();
      json.key("path");
      json.text(sources.text(0));
      json.key("position");
      json.number(sources.integer(1));
      json.key("programsInFile");
      json.number(sources.integer(2));
      json.key("modified");
      if (const std::string t = renderTime(sources, 3); t.empty())
        json.null();
      else
        json.text(t);
      json.key("imported");
      json.text(renderTime(sources, 4));
      json.endObject();
    }
    sources.reset();
    json.endArray();
    json.endObject();
  }
  json.endArray();
  json.endObject();
  json.flush();
  out.put("\n");
}

// --export: the programs' dump messages one after another, as a bank file;
// with --split, one file each.
int exportPrograms(ProgramLibrary& library, const CommandLine& line, const Query& query, Sink& out,
                   Sink& err) {
  const bool toFiles = !line.splitDirectory.empty();
  // Binary output to a terminal is refused. With --split the bytes go to files, so a terminal is
  // fine.
  if (!toFiles && out.isTerminal()) {
    Problem problem(ProblemKind::kBinaryToTerminal, "--find ...");
    problem.text = line.programName;
    problem.secondText = "--export";
    err.put(renderProblemMessage(problem, line.programName, {"--find ..."}));
    return 1;
  }
  {
    // The export is sized before anything is written: the sum of the found dumps' lengths (total
    // gives 0 when there are no rows) is checked against kMaxBankBytes, with or without --split,
    // and a refusal reports the number of programs.
    SqliteStatement size(library.database().handle(),
                         "SELECT count(*), CAST(total(length(p.dump)) AS INTEGER) FROM program p WHERE " +
                             query.where);
    query.bind(size);
    size.step();
    if (size.integer(1) > static_cast<int64_t>(kMaxBankBytes)) {
      err.put(renderProblemMessage(Problem(ProblemKind::kExportTooLarge, "", static_cast<long>(size.integer(0))),
                                   line.programName, {""}));
      return 1;
    }
  }
  SqliteStatement q(library.database().handle(),
                    "SELECT p.dump FROM program p WHERE " + query.where + " ORDER BY p.id");
  query.bind(q);
  // Without --split the dumps are written one after another, in number order, as they are stored.
  if (!toFiles) {
    while (q.step()) out.put(q.blob(0));
    return 0;
  }
  // With --split all dumps are joined and read back as one bank for writeSplitFiles; when no
  // program dump is found, nothing is written and the status is 0.
  std::vector<uint8_t> bytes;
  while (q.step()) {
    const std::string_view dump = q.blob(0);
    bytes.insert(bytes.end(), dump.begin(), dump.end());
  }
  Bank bank;
  readBank(Bytes(bytes.data(), bytes.size()), bank);
  if (!holdsProgramDump(bank)) return 0;
  DiskFileTarget files({});
  return writeSplitFiles(out, err, line.programName, bank, "the library", line.splitDirectory, files);
}

// --tag and --untag over the found programs, in one transaction.
void changeTags(ProgramLibrary& library, const CommandLine& line, const Query& query) {
  if (line.library.tagsAdded.empty() && line.library.tagsRemoved.empty()) return;
  SqliteTransaction transaction(library.database());
  // The tag takes the index after the query's bindings: query.bind fills 1 to tagAt-1, then the
  // tag is bound at tagAt.
  const int tagAt = static_cast<int>(query.bindings.size()) + 1;
  const std::string at = "?" + std::to_string(tagAt);
  for (const std::string& tag : line.library.tagsAdded) {
    SqliteStatement add(library.database().handle(),
                        "INSERT OR IGNORE INTO tag(tag, program) SELECT " + at + ", p.id FROM program p WHERE " +
                            query.where);
    query.bind(add);
    add.bind(tagAt, tag);
    add.run();
  }
  // Removals run after additions, so a tag named by both --tag and --untag ends up removed.
  for (const std::string& tag : line.library.tagsRemoved) {
    SqliteStatement remove(library.database().handle(),
                           "DELETE FROM tag WHERE tag=" + at + " AND program IN (SELECT p.id FROM program p WHERE " +
                               query.where + ")");
    query.bind(remove);
    remove.bind(tagAt, tag);
    remove.run();
  }
  // All tag changes of the run are committed together.
  transaction.commit();
}

}  // namespace

int runFind(ProgramLibrary& library, const CommandLine& line, Sink& out, Sink& err) {
  Problem problem;
  const std::optional<Query> query = buildQuery(library, line.library.terms, problem);
  if (!query) {
    err.put(renderProblemMessage(problem, line.programName, {""}));
    return 1;
  }
  // Tags change before the output, and the output runs the query again. With tag=x and --untag x,
  // the untagged programs no longer match and are not listed; the JSON shows the new tags.
  changeTags(library, line, *query);
  if (line.library.isExporting) return exportPrograms(library, line, *query, out, err);
  if (line.options.json)
    writeJson(library, line, *query, out);
  else
    writeLines(library, *query, out);
  return 0;
}

}  // namespace tev
