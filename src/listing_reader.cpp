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

// The text's lines: CRLF, CR and LF all end one; tabs read as blanks.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    line += c == '\t' ? ' ' : c;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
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

// The CGI page: the frame's lines blanked (so that line numbers stay those
// of the text) and the entities undone in the rest.
void undoPage(std::vector<std::string>& lines) {
  size_t first = 0;
  while (first < lines.size() && trimmed(lines[first]).empty()) ++first;
  if (first == lines.size() || !startsWith(trimmed(lines[first]), "Content-type:")) return;
  bool isInside = false;
  for (std::string& line : lines) {
    const std::string_view t = trimmed(line);
    if (!isInside) {
      if (t == "<pre>") isInside = true;
      line.clear();
      continue;
    }
    if (t == "</pre>") {
      isInside = false;
      line.clear();
      continue;
    }
    line = withoutEntities(line);
  }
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
    if (c == ',' && depth == 0) {
      texts.emplace_back(trimmed(content.substr(start, i - start)));
      start = i + 1;
    }
  }
  return texts;
}

class Reader {
 public:
  explicit Reader(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  ListingDocument read() {
    while (at_ < lines_.size() && !document_.problem) {
      if (headerValue(lines_[at_], "Device ID")) {
        readProgram();
        continue;
      }
      noteBoxLine(lines_[at_]);
      ++at_;
    }
    return std::move(document_);
  }

 private:
  size_t lineNumber() const { return at_ + 1; }

  void fail(size_t line, std::string reason) {
    if (!document_.problem) document_.problem = ListingReadProblem{line, std::move(reason)};
  }

  // The display box's rows: program, algorithm, a blank row, Quick Keys.
  void noteBoxLine(std::string_view line) {
    const std::string_view t = trimmed(line);
    if (startsWith(t, "#") && trimmed(t.substr(1)) == "+--------------------+") {
      isInBox_ = !isInBox_;
      if (isInBox_) boxRows_.clear();
      return;
    }
    if (!isInBox_ || !startsWith(t, "#")) return;
    std::string_view row = t.substr(1);
    while (!row.empty() && row.front() == ' ') row.remove_prefix(1);
    if (row.size() < 2 || row.front() != '|' || row.back() != '|') return;
    boxRows_.emplace_back(rightTrimmed(row.substr(1, row.size() - 2)));
  }

  void readProgram() {
    ListedProgram program;
    program.line = lineNumber();
    program.deviceName = std::string(*headerValue(lines_[at_], "Device ID"));
    if (boxRows_.size() == 4) {
      program.boxAlgorithmName = boxRows_[1];
      program.boxQuickKeyNames = boxRows_[3];
    }
    boxRows_.clear();
    isInBox_ = false;
    ++at_;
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
      const auto value = at_ < lines_.size() ? headerValue(lines_[at_], label.text) : std::nullopt;
      if (!value) {
        fail(lineNumber(), std::string("a \"") + label.text + "\" line belongs here");
        return;
      }
      *label.value = std::string(*value);
      *label.line = lineNumber();
      ++at_;
    }
    // "2.00.00  #  KTL-440": the version and the second chip's card.
    const size_t mark = version.find('#');
    program.hasSecondChipMark = mark != std::string::npos && trimmed(version.substr(mark + 1)) == "KTL-440";
    program.softwareVersion = std::string(trimmed(version.substr(0, mark)));
    program.algorithm = std::string(trimmed(program.algorithm));
    readModules(program);
    document_.programs.push_back(std::move(program));
  }

  // The module entries, up to the linkage section, the footer block or the
  // next program.
  void readModules(ListedProgram& program) {
    while (at_ < lines_.size() && !document_.problem) {
      const std::string& line = lines_[at_];
      const std::string_view t = trimmed(line);
      // A blank line ends the entries: what follows (the linkage section, or
      // a saved algorithm text shown in its place) may hold any text.
      if (t.empty() && !program.modules.empty()) return;
      if (t.empty() || isReportLine(line)) {
        ++at_;
        continue;
      }
      if (isCommentLine(line) || headerValue(line, "Device ID")) return;
      const size_t open = line.find('(');
      if (line.find("<-") < open) return;  // the linkage section
      if (open == std::string::npos || trimmed(std::string_view(line).substr(0, open)).empty()) {
        fail(lineNumber(), "a module entry \"NAME (VALUES)\" belongs here");
        return;
      }
      ListedModule module;
      module.line = lineNumber();
      module.name = std::string(trimmed(std::string_view(line).substr(0, open)));
      const std::string_view rest = std::string_view(line).substr(open + 1);
      const size_t longName = rest.find("###");
      if (longName != std::string_view::npos)
        readVerboseEntry(module, rightTrimmed(rest.substr(0, longName)));
      else
        readCompactEntry(module, rest);
      program.modules.push_back(std::move(module));
    }
  }

  void readCompactEntry(ListedModule& module, std::string_view first) {
    std::string content(trimmed(first));
    while (content.empty() || content.back() != ')') {
      ++at_;
      if (at_ == lines_.size() || trimmed(lines_[at_]).empty() || isCommentLine(lines_[at_])) {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      content += ' ';
      content += trimmed(lines_[at_]);
    }
    ++at_;
    content.pop_back();
    for (std::string& text : splitCompactTexts(content))
      module.texts.push_back({std::move(text), std::string(), false, module.line});
  }

  // After "NAME (": "VALUE)" for a module that shows one value, else nothing
  // and a line per value ("VALUE,   # Title") up to a line ")".
  void readVerboseEntry(ListedModule& module, std::string_view head) {
    module.isVerbose = true;
    ++at_;
    if (!head.empty()) {
      if (head.back() != ')') {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      head.remove_suffix(1);
      module.texts.push_back({std::string(trimmed(head)), std::string(), false, module.line});
      return;
    }
    for (;; ++at_) {
      if (at_ == lines_.size() || isCommentLine(lines_[at_])) {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      std::string_view t = trimmed(lines_[at_]);
      if (t.empty()) continue;
      // The next module's entry: this one was not closed.
      if (t.find("###") != std::string_view::npos) {
        fail(module.line, "the entry of module " + module.name + " has no closing \")\"");
        return;
      }
      if (t == ")") {
        ++at_;
        return;
      }
      ListedText listed;
      listed.line = lineNumber();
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

  std::vector<std::string> lines_;
  size_t at_ = 0;
  std::vector<std::string> boxRows_;
  bool isInBox_ = false;
  ListingDocument document_;
};

}  // namespace

ListingDocument readListing(std::string_view text) {
  std::vector<std::string> lines = splitLines(text);
  undoPage(lines);
  ListingDocument document = Reader(std::move(lines)).read();
  if (!document.problem && document.programs.empty())
    document.problem = ListingReadProblem{1, std::string(kNoListingReason)};
  return document;
}

ListedTextParts splitListedText(std::string_view text) {
  ListedTextParts parts;
  text = trimmed(text);
  // " fk[k]" markers from the end.
  for (;;) {
    if (text.size() < 5 || text.back() != ']') break;
    const std::string_view tail = text.substr(text.size() - 5);
    if (!startsWith(tail, "fk[") || tail[3] < '1' || tail[3] > '3') break;
    parts.slotKeys.insert(parts.slotKeys.begin(), tail[3] - '0');
    text = rightTrimmed(text.substr(0, text.size() - 5));
  }
  // " cc:SOURCE[LOWER,UPPER]" or " cc[LOWER,UPPER]" at the end.
  if (!text.empty() && text.back() == ']') {
    for (size_t at = text.rfind("cc"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : text.rfind("cc", at - 1)) {
      if (at > 0 && !isBlank(text[at - 1])) continue;
      const std::string_view rest = text.substr(at + 2);
      const size_t open = rest.find('[');
      if (open == std::string_view::npos) continue;
      std::string_view source = trimmed(rest.substr(0, open));
      if (!source.empty() && source.front() != ':') continue;
      if (!source.empty()) source = trimmed(source.substr(1));
      if (rest.empty() && source.empty() && open != 0) continue;
      const std::string_view bounds = rest.substr(open + 1, rest.size() - open - 2);
      const size_t comma = bounds.find(',');
      if (comma == std::string_view::npos) continue;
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
