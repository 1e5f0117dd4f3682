#include "listing_reader.h"

#include <cctype>

namespace tev {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view rightTrimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

std::string withoutEntities(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      const size_t semicolon = s.find(';', i);
      if (semicolon != std::string_view::npos && semicolon - i <= 8) {
        const std::string_view name = s.substr(i + 1, semicolon - i - 1);
        int code = -1;
        if (name == "lt") code = '<';
        else if (name == "gt") code = '>';
        else if (name == "amp") code = '&';
        else if (name == "quot") code = '"';
        else if (name == "apos") code = '\'';
        else if (name.size() > 1 && name[0] == '#') {
          code = 0;
          for (char c : name.substr(1)) {
            if (c < '0' || c > '9') {
              code = -1;
              break;
            }
            code = code * 10 + (c - '0');
          }
          if (code > 0x7E) code = -1;
        }
        if (code >= 0) {
          out += static_cast<char>(code);
          i = semicolon;
          continue;
        }
      }
    }
    out += s[i];
  }
  return out;
}

// "VALUE   #  Label" -> VALUE, when the line ends in that label.
std::optional<std::string_view> headerValue(std::string_view line, std::string_view label) {
  const std::string_view t = rightTrimmed(line);
  if (t.size() < label.size() || t.substr(t.size() - label.size()) != label) return std::nullopt;
  std::string_view rest = rightTrimmed(t.substr(0, t.size() - label.size()));
  if (rest.empty() || rest.back() != '#') return std::nullopt;
  rest.remove_suffix(1);
  return rightTrimmed(rest);
}

bool isCommentLine(std::string_view line) { return startsWith(trimmed(line), "#"); }

// Lines the decoder writes about a damaged dump before its listing.
bool isReportLine(std::string_view line) {
  const std::string_view t = trimmed(line);
  return startsWith(t, "ERROR:") || startsWith(t, "Data error");
}

// The module texts of a compact entry, split at the commas outside brackets.
std::vector<std::string> splitCompactTexts(std::string_view content) {
  std::vector<std::string> texts;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= content.size(); ++i) {
    const char c = i < content.size() ? content[i] : ',';
    if (c == '[') ++depth;
    if (c == ']' && depth > 0) --depth;
    // The end closes the last text, a "[" left open included.
    if (c == ',' && (depth == 0 || i == content.size())) {
      texts.emplace_back(trimmed(content.substr(start, i - start)));
      start = i + 1;
    }
  }
  return texts;
}

// The text's lines, one at a time: CRLF, CR and LF each end one; tabs read
// as blanks.  Inside a CGI page the frame's lines read as blank, so that
// line numbers stay those of the text, and the entities are undone.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    isPage_ = startsPage();
    load();
  }

  bool atEnd() const { return isAtEnd_; }
  const std::string& line() const { return line_; }
  size_t number() const { return number_; }  // 1-based
  // Where the line starts and ends in the text, its line end left out.
  size_t startOffset() const { return startAt_; }
  size_t endOffset() const { return endAt_; }

  void advance() {
    if (isAtEnd_) return;
    ++number_;
    load();
  }

 private:
  // The page starts with its header; blank lines may come before it.
  bool startsPage() const {
    size_t at = 0;
    while (at < text_.size()) {
      size_t end = at;
      while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
      const std::string_view t = trimmed(text_.substr(at, end - at));
      if (!t.empty()) return startsWith(t, "Content-type:");
      at = end + 1;
    }
    return false;
  }

  void load() {
    if (next_ >= text_.size()) {
      isAtEnd_ = true;
      line_.clear();
      startAt_ = endAt_ = text_.size();
      return;
    }
    startAt_ = next_;
    endAt_ = startAt_;
    while (endAt_ < text_.size() && text_[endAt_] != '\r' && text_[endAt_] != '\n') ++endAt_;
    next_ = endAt_;
    if (next_ < text_.size()) {
      const bool isCrLf = text_[next_] == '\r' && next_ + 1 < text_.size() && text_[next_ + 1] == '\n';
      next_ += isCrLf ? 2 : 1;
    }
    line_.assign(text_.substr(startAt_, endAt_ - startAt_));
    for (char& c : line_)
      if (c == '\t') c = ' ';
    if (!isPage_) return;
    const std::string_view t = trimmed(line_);
    if (!isInsidePage_ || t == "</pre>") {
      if (t == "<pre>" || t == "</pre>") isInsidePage_ = t == "<pre>";
      line_.clear();
      return;
    }
    line_ = withoutEntities(line_);
  }

  std::string_view text_;
  size_t next_ = 0;
  size_t startAt_ = 0, endAt_ = 0;
  size_t number_ = 1;
  std::string line_;
  bool isAtEnd_ = false;
  bool isPage_ = false;
  bool isInsidePage_ = false;
};

}  // namespace

class ListingReader::Reader {
 public:
  explicit Reader(std::string_view text) : lines_(text) {}

  std::optional<ListedProgram> next() {
    while (!lines_.atEnd() && !problem_) {
      if (headerValue(lines_.line(), "Device ID")) {
        ListedProgram program = readProgram();
        if (problem_) return std::nullopt;
        ++programsRead_;
        return program;
      }
      noteBoxLine(lines_.line());
      lines_.advance();
    }
    if (!problem_ && programsRead_ == 0) fail(1, std::string(kNoListingReason));
    return std::nullopt;
  }

  const std::optional<ListingReadProblem>& problem() const { return problem_; }
  size_t programsRead() const { return programsRead_; }

 private:
  void fail(size_t line, std::string reason) {
    if (!problem_) problem_ = ListingReadProblem{line, std::move(reason)};
  }

  // Whether the current line lies within the program entry's limit;
  // refused at that line when it does not.
  bool isWithinEntry() {
    if (lines_.atEnd() || lines_.endOffset() - entryAt_ <= kMaxProgramEntryBytes) return true;
    fail(lines_.number(), "the program's entry runs past 64,000 bytes from its \"Device ID\" "
                          "line, more than the listing of one program holds");
    return false;
  }

  // The display box's rows: program, algorithm, a blank row, Quick Keys.
  void noteBoxLine(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (startsWith(t, "#") && trimmed(t.substr(1)) == "+--------------------+") {
      isInBox_ = !isInBox_;
      if (isInBox_) {
        boxRows_.clear();
        boxRowCount_ = 0;
      }
      return;
    }
    if (!isInBox_ || !startsWith(t, "#")) return;
    std::string_view row = t.substr(1);
    while (!row.empty() && row.front() == ' ') row.remove_prefix(1);
    if (row.size() < 2 || row.front() != '|' || row.back() != '|') return;
    // A box of more rows than the display's is not the display box: only
    // the count of its rows is kept.
    if (++boxRowCount_ <= kBoxRows) boxRows_.emplace_back(rightTrimmed(row.substr(1, row.size() - 2)));
  }

  ListedProgram readProgram() {
    ListedProgram program;
    program.line = lines_.number();
    entryAt_ = lines_.startOffset();
    if (!isWithinEntry()) return program;
    program.deviceName = std::string(*headerValue(lines_.line(), "Device ID"));
    if (boxRowCount_ == kBoxRows) {
      program.boxAlgorithmName = boxRows_[1];
      program.boxQuickKeyNames = boxRows_[3];
    }
    boxRows_.clear();
    boxRowCount_ = 0;
    isInBox_ = false;
    lines_.advance();
    struct Label {
      const char* text;
      std::string* value;
      size_t* line;
    };
    std::string version;
    size_t versionLine = 0;
    const Label labels[] = {{"Software Version", &version, &versionLine},
                            {"Program Name", &program.programName, &program.programNameLine},
                            {"Algorithm", &program.algorithm, &program.algorithmLine}};
    for (const Label& label : labels) {
      if (!isWithinEntry()) return program;
      const auto value = !lines_.atEnd() ? headerValue(lines_.line(), label.text) : std::nullopt;
      if (!value) {
        fail(lines_.number(), std::string("a \"") + label.text + "\" line belongs here");
        return program;
      }
      *label.value = std::string(*value);
      *label.line = lines_.number();
      lines_.advance();
    }
    // "2.00.00  #  KTL-440": the version and the second chip's card.
    const size_t mark = version.find('#');
    program.hasSecondChipMark = mark != std::string::npos && trimmed(version.substr(mark + 1)) == "KTL-440";
    program.softwareVersion = std::string(trimmed(version.substr(0, mark)));
    program.algorithm = std::string(trimmed(program.algorithm));
    readModules(program);
    return program;
  }

  // The module entries, up to the linkage section, the footer block or the
  // next program.
  void readModules(ListedProgram& program) {
    while (!lines_.atEnd() && !problem_ && isWithinEntry()) {
      const std::string& line = lines_.line();
      const std::string_view t = trimmed(line);
      // A blank line ends the entries: what follows (the linkage section, or
      // a saved algorithm text shown in its place) may hold any text.
      if (t.empty() && !program.modules.empty()) return;
      if (t.empty() || isReportLine(line)) {
        lines_.advance();
        continue;
      }
      if (isCommentLine(line) || headerValue(line, "Device ID")) return;
      const size_t open = line.find('(');
      if (line.find("<-") < open) return;  // the linkage section
      if (open == std::string::npos || trimmed(std::string_view(line).substr(0, open)).empty()) {
        fail(lines_.number(), "a module entry \"NAME (VALUES)\" belongs here");
        return;
      }
      ListedModule module;
      module.line = lines_.number();
      module.name = std::string(trimmed(std::string_view(line).substr(0, open)));
      const std::string rest = line.substr(open + 1);
      const size_t longName = rest.find("###");
      if (longName != std::string::npos)
        readVerboseEntry(module, rightTrimmed(std::string_view(rest).substr(0, longName)));
      else
        readCompactEntry(module, rest);
      program.modules.push_back(std::move(module));
    }
  }

  void readCompactEntry(ListedModule& module, std::string_view first) {
    std::string content(trimmed(first));
    while (content.empty() || content.back() != ')') {
      lines_.advance();
      if (lines_.atEnd() || trimmed(lines_.line()).empty() || isCommentLine(lines_.line())) {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      if (!isWithinEntry()) return;
      content += ' ';
      content += trimmed(lines_.line());
    }
    lines_.advance();
    content.pop_back();
    for (std::string& text : splitCompactTexts(content))
      module.texts.push_back({std::move(text), std::string(), false, module.line});
  }

  // After "NAME (": "VALUE)" for a module that shows one value, else nothing
  // and a line per value ("VALUE,   # Title") up to a line ")".
  void readVerboseEntry(ListedModule& module, std::string_view head) {
    module.isVerbose = true;
    if (!head.empty()) {
      if (head.back() != ')') {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      head.remove_suffix(1);
      module.texts.push_back({std::string(trimmed(head)), std::string(), false, module.line});
      lines_.advance();
      return;
    }
    for (lines_.advance();; lines_.advance()) {
      if (lines_.atEnd() || isCommentLine(lines_.line())) {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      if (!isWithinEntry()) return;
      std::string_view t = trimmed(lines_.line());
      if (t.empty()) continue;
      // The next module's entry: this one was not closed.
      if (t.find("###") != std::string_view::npos) {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      if (t == ")") {
        lines_.advance();
        return;
      }
      ListedText listed;
      listed.line = lines_.number();
      // The title comment: the last "#" after a blank or the value's comma
      // (a value such as "C#" holds one too).
      size_t hash = std::string_view::npos;
      for (size_t i = t.size(); i-- > 1;)
        if (t[i] == '#' && (isBlank(t[i - 1]) || t[i - 1] == ',')) {
          hash = i;
          break;
        }
      if (hash != std::string_view::npos) {
        listed.hasTitle = true;
        listed.title = std::string(trimmed(t.substr(hash + 1)));
        t = trimmed(t.substr(0, hash));
        if (!t.empty() && t.back() == ',') t = trimmed(t.substr(0, t.size() - 1));
      }
      listed.text = std::string(t);
      module.texts.push_back(std::move(listed));
    }
  }

  static constexpr size_t kBoxRows = 4;

  Lines lines_;
  size_t entryAt_ = 0;  // where the program being read starts in the text
  std::vector<std::string> boxRows_;
  size_t boxRowCount_ = 0;
  bool isInBox_ = false;
  std::optional<ListingReadProblem> problem_;
  size_t programsRead_ = 0;
};

ListingReader::ListingReader(std::string_view text) : reader_(std::make_unique<Reader>(text)) {}
ListingReader::~ListingReader() = default;

std::optional<ListedProgram> ListingReader::next() { return reader_->next(); }
const std::optional<ListingReadProblem>& ListingReader::problem() const { return reader_->problem(); }
size_t ListingReader::programsRead() const { return reader_->programsRead(); }

ListingDocument readListing(std::string_view text) {
  ListingDocument document;
  ListingReader reader(text);
  while (std::optional<ListedProgram> program = reader.next()) document.programs.push_back(std::move(*program));
  document.problem = reader.problem();
  if (document.problem) document.programs.clear();
  return document;
}

ListedTextParts splitListedText(std::string_view text) {
  ListedTextParts parts;
  text = trimmed(text);
  // " fk[k]" markers from the end; a key of up to three digits is taken,
  // whether the device has that slot or not, for the reader to say which.
  for (;;) {
    if (text.size() < 5 || text.back() != ']') break;
    size_t digits = 0;
    while (digits < 3 && digits + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[text.size() - 2 - digits])))
      ++digits;
    const size_t at = text.size() - 4 - digits;
    if (digits == 0 || text.size() < 4 + digits || text.substr(at, 3) != "fk[" ||
        (at > 0 && !isBlank(text[at - 1])))
      break;
    int key = 0;
    for (char c : text.substr(at + 3, digits)) key = key * 10 + (c - '0');
    parts.slotKeys.insert(parts.slotKeys.begin(), key);
    text = rightTrimmed(text.substr(0, at));
  }
  // " cc:SOURCE[LOWER,UPPER]" or " cc[LOWER,UPPER]" at the end: the last
  // "cc" after a blank (or at the front) that ":SOURCE[" or "[" follows,
  // with a comma between that "[" and the closing "]".  One pass from the
  // end, whatever the text holds.
  if (!text.empty() && text.back() == ']') {
    const size_t lastComma = text.substr(0, text.size() - 1).rfind(',');
    size_t open = std::string_view::npos;  // the first "[" right of `at`
    for (size_t at = text.size() - 1; at-- > 0;) {
      if (text[at] == '[') open = at;
      if (text[at] != 'c' || text[at + 1] != 'c' || (at > 0 && !isBlank(text[at - 1]))) continue;
      if (open == std::string_view::npos || open < at + 2) continue;
      size_t after = at + 2;
      while (after < open && isBlank(text[after])) ++after;
      if (after != open && text[after] != ':') continue;
      if (lastComma == std::string_view::npos || lastComma < open) continue;
      const std::string_view source =
          after == open ? std::string_view() : trimmed(text.substr(after + 1, open - after - 1));
      const std::string_view bounds = text.substr(open + 1, text.size() - open - 2);
      const size_t comma = bounds.find(',');
      parts.hasController = true;
      parts.controllerSource = std::string(source);
      parts.lowerBound = std::string(trimmed(bounds.substr(0, comma)));
      parts.upperBound = std::string(trimmed(bounds.substr(comma + 1)));
      text = rightTrimmed(text.substr(0, at));
      break;
    }
  }
  parts.value = std::string(text);
  return parts;
}

std::string comparableText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (isBlank(c)) continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace tev
