// A strict reader of the Graphviz DOT that `tev --dot` writes, for the tests
// and the fuzz target: it reads the graph back into nodes and edges, and
// refuses what Graphviz would refuse or warn about, and what the writer
// never writes (ports, HTML labels, "+" concatenation, label escapes that
// expand to names, edges to nodes not yet declared, unknown entities,
// broken UTF-8).
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tevtest {

// One node as first declared; a later bare mention of the same id leaves it unchanged, and a later
// declaration with attributes is refused.
struct DotNode {
  std::string id;
  std::string label;    // decoded: escapes and entities resolved
  std::string cluster;  // the id of the innermost cluster it was declared in, or ""
};

// Each adjacent pair of an edge chain becomes one DotEdge, so "a -> b -> c" gives a→b and b→c,
// both carrying the chain's one label.
struct DotEdge {
  std::string tail, head;
  std::string label;  // decoded; "" without one
};

struct DotGraph {
  std::string label;  // the graph's own, decoded
  std::vector<DotNode> nodes;  // in declaration order
  std::vector<DotEdge> edges;  // in the order written
  // Each cluster subgraph gets an entry when it is opened, with "" as its label until one is set;
  // the parser also uses this map to refuse a cluster id that appears twice.
  std::map<std::string, std::string> clusterLabels;  // cluster id -> decoded label

  // Linear search that returns the first node with this id, or nullptr. The pointer is into
  // `nodes` and goes stale once that vector grows.
  const DotNode* findNode(const std::string& id) const {
    for (const DotNode& n : nodes)
      if (n.id == id) return &n;
    return nullptr;
  }
};

namespace dotreader {

// kEnd is both the default token and the end of input. kQuoted holds a double-quoted string
// without its quotes but with its escapes still raw. Numbers come out as kId.
enum class Kind { kEnd, kId, kQuoted, kKeyword, kPunct, kEdgeOp };

struct Token {
  Kind kind = Kind::kEnd;
  std::string text;  // ids and keywords as written (keywords lower case), quoted text unquoted
};

// Any byte from 0x80 up counts as a name character, so the bytes of a multibyte UTF-8 character
// are taken one by one as part of a name.
inline bool isIdStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }

// Encodes one code point in 1 to 4 bytes. Callers keep cp at or below 0x10FFFF and outside the
// surrogates. Example: 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 | 0x29).
inline void appendUtf8(std::string& s, unsigned long cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The lead byte sets how many continuation bytes must follow. Bytes 0x80 to 0xC1 and 0xF5 upward
// start no character and are refused.
inline bool isValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The count of continuation bytes; 9 for a byte that starts no character.
    const size_t n = c < 0x80 ? 0 : c < 0xC2 ? 9 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : c < 0xF5 ? 3 : 9;
    // The last continuation byte sits at i + n, so it must be below size. For "é" (C3 A9) as the
    // whole text: i = 0, n = 1, and 1 < 2 passes.
    if (n == 9 || i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// A label's text as Graphviz shows it: "\\", "\"" and the line breaks "\n",
// "\l", "\r" resolved, then the entities.  False for any other escape or a
// "&" that starts no entity.
inline bool decodeLabel(std::string_view raw, std::string& text) {
  std::string unescaped;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      unescaped += raw[i];
      continue;
    }
    // A backslash as the label's last character has nothing to escape and is refused.
    if (++i == raw.size()) return false;
    const char c = raw[i];
    if (c == '\\' || c == '"') unescaped += c;
    else if (c == 'n' || c == 'l' || c == 'r') unescaped += '\n';
    else return false;
  }
  // Only these five names are known; any other named entity fails the whole label.
  static const std::map<std::string, unsigned long> kNamed = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  text.clear();
  for (size_t i = 0; i < unescaped.size(); ++i) {
    if (unescaped[i] != '&') {
      text += unescaped[i];
      continue;
    }
    // The entity name runs to the next ';'. The output is not scanned again, so "&amp;lt;" decodes
    // to "&lt;", not "<".
    const size_t end = unescaped.find(';', i);
    if (end == std::string::npos) return false;
    const std::string name = unescaped.substr(i + 1, end - i - 1);
    unsigned long cp = 0;
    // Numeric references: "&#233;" gives cp 233, written as C3 A9, and "&#x41;" gives 'A'. A bare
    // "#" falls through to the named lookup and fails there.
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits = name.substr(hex ? 2 : 1);
      // With at most six digits, stoul cannot overflow; the range check below then applies.
      if (digits.empty() || digits.size() > 6) return false;
      for (char d : digits) {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(d)) : std::isdigit(static_cast<unsigned char>(d))))
          return false;
      }
      cp = std::stoul(digits, nullptr, hex ? 16 : 10);
      // NUL, code points past Unicode's range, and UTF-16 surrogates have no valid UTF-8 form, so
      // they are refused.
      if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    } else {
      const auto found = kNamed.find(name);
      if (found == kNamed.end()) return false;
      cp = found->second;
    }
    appendUtf8(text, cp);
    // Together with the loop's ++i, this resumes just after the ';'.
    i = end;
  }
  return true;
}

// Recursive descent with one token of lookahead. Each parse method expects tok_ to hold the first
// token of its construct and leaves tok_ on the token after it. Results go into graph_ as they are
// read, so after a failure the graph holds whatever came before the error. s_ is a view and must
// outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, DotGraph& graph) : s_(text), graph_(graph) {}

  bool parseGraph(std::string& error) {
    // UTF-8 is checked once over the whole text, so the lexer can pass high bytes through without
    // looking at them.
    if (!isValidUtf8(s_)) return fail(error, "the text is not valid UTF-8");
    if (!next(error)) return false;
    if (tok_.kind == Kind::kKeyword && tok_.text == "strict" && !next(error)) return false;
    // Only a directed graph is accepted, with an optional "strict" before it.
    if (tok_.kind != Kind::kKeyword || tok_.text != "digraph")
      return fail(error, "expected \"digraph\"");
    if (!next(error)) return false;
    // The graph's own name is optional, and it is read and dropped.
    if (tok_.kind == Kind::kId || tok_.kind == Kind::kQuoted)
      if (!next(error)) return false;
    if (!parseBlock("", error)) return false;
    if (tok_.kind != Kind::kEnd) return fail(error, "text after the graph");
    return true;
  }

 private:
  using Attributes = std::vector<std::pair<std::string, std::string>>;

  bool fail(std::string& error, const std::string& what) {
    // at_ is where the lexer stands, which is usually just past the token at fault.
    error = what + " at offset " + std::to_string(at_);
    return false;
  }

  void skipBlanksAndComments() {
    for (;;) {
      while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
      if (s_.compare(at_, 2, "//") == 0) {
        at_ = s_.find('\n', at_);
        if (at_ == std::string_view::npos) at_ = s_.size();
      } else if (s_.compare(at_, 2, "/*") == 0) {
        const size_t end = s_.find("*/", at_ + 2);
        at_ = end == std::string_view::npos ? s_.size() : end + 2;
      } else {
        return;
      }
    }
  }

  // Reads one token into tok_. At end of input it returns true with kind kEnd, so callers must
  // check the kind.
  bool next(std::string& error) {
    skipBlanksAndComments();
    tok_ = Token();
    if (at_ >= s_.size()) return true;
    const unsigned char c = static_cast<unsigned char>(s_[at_]);
    if (c == '"') {
      ++at_;
      std::string text;
      for (;;) {
        if (at_ >= s_.size()) return fail(error, "unterminated string");
        const char d = s_[at_++];
        if (d == '"') break;
        // An escape pair is kept raw for decodeLabel, so \" does not end the string.
        // Backslash-newline is dropped. A backslash as the last byte falls through and the string
        // is then reported as unterminated.
        if (d == '\\' && at_ < s_.size()) {
          const char e = s_[at_++];
          if (e == '\n') continue;  // a line continuation
          text += d;
          text += e;
          continue;
        }
        text += d;
      }
      tok_ = {Kind::kQuoted, text};
      // Skipping here lets a "+" be seen even when blanks or comments stand between it and the
      // string.
      skipBlanksAndComments();
      if (at_ < s_.size() && s_[at_] == '+') return fail(error, "string concatenation");
      return true;
    }
    // This check comes before the number branch, so the '-' of "->" is never read as a minus sign.
    // "--" is lexed here and refused later by parseStatement.
    if (s_.compare(at_, 2, "->") == 0 || s_.compare(at_, 2, "--") == 0) {
      tok_ = {Kind::kEdgeOp, std::string(s_.substr(at_, 2))};
      at_ += 2;
      return true;
    }
    if (std::string_view("{}[];,=").find(static_cast<char>(c)) != std::string_view::npos) {
      tok_ = {Kind::kPunct, std::string(1, static_cast<char>(c))};
      ++at_;
      return true;
    }
    if (c == ':') return fail(error, "a port");
    if (c == '<') return fail(error, "an HTML string");
    if (isIdStart(c)) {
      const size_t start = at_;
      while (at_ < s_.size() && (isIdStart(static_cast<unsigned char>(s_[at_])) ||
                                 std::isdigit(static_cast<unsigned char>(s_[at_]))))
        ++at_;
      std::string word(s_.substr(start, at_ - start));
      std::string lower;
      // Keywords match in any case, so "DiGraph" becomes the keyword "digraph". Ids keep the case
      // they were written in.
      for (char w : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(w)));
      for (const char* k : {"node", "edge", "graph", "digraph", "subgraph", "strict"})
        if (lower == k) {
          tok_ = {Kind::kKeyword, lower};
          return true;
        }
      tok_ = {Kind::kId, word};
      return true;
    }
    // A numeral is an optional minus sign, then digits with at most one point: "-.5" passes, and
    // "-" or "." alone is malformed. "1.2.3" lexes as "1.2", then ".3".
    if (c == '-' || c == '.' || std::isdigit(c)) {
      const size_t start = at_;
      if (s_[at_] == '-') ++at_;
      bool digits = false, point = false;
      while (at_ < s_.size() &&
             (std::isdigit(static_cast<unsigned char>(s_[at_])) || (s_[at_] == '.' && !point))) {
        if (s_[at_] == '.') point = true;
        else digits = true;
        ++at_;
      }
      if (!digits) return fail(error, "a malformed number");
      if (at_ < s_.size() && isIdStart(static_cast<unsigned char>(s_[at_])))
        return fail(error, "a number run into a name");
      tok_ = {Kind::kId, std::string(s_.substr(start, at_ - start))};
      return true;
    }
    return fail(error, std::string("an unexpected character '") + static_cast<char>(c) + "'");
  }

  bool isPunct(const char* p) const { return tok_.kind == Kind::kPunct && tok_.text == p; }
  // Quoted strings serve as ids too; their text still has its escapes.
  bool isId() const { return tok_.kind == Kind::kId || tok_.kind == Kind::kQuoted; }

  // "[a=b, c=d] [e=f]"
  bool parseAttributes(Attributes& attributes, std::string& error) {
    while (isPunct("[")) {
      if (!next(error)) return false;
      while (!isPunct("]")) {
        if (!isId()) return fail(error, "expected an attribute name");
        const std::string name = tok_.text;
        if (!next(error)) return false;
        if (!isPunct("=")) return fail(error, "expected \"=\"");
        if (!next(error)) return false;
        if (!isId()) return fail(error, "expected an attribute value");
        attributes.emplace_back(name, tok_.text);
        if (!next(error)) return false;
        if ((isPunct(",") || isPunct(";")) && !next(error)) return false;
      }
      if (!next(error)) return false;
    }
    return true;
  }

  // Every label attribute is decoded, and the last one wins. With none, `label` is left as the
  // caller set it.
  bool labelOf(const Attributes& attributes, std::string& label, std::string& error) {
    for (const auto& [name, value] : attributes)
      if (name == "label" && !decodeLabel(value, label)) return fail(error, "a bad label \"" + value + "\"");
    return true;
  }

  // "{ statements }" of the graph or of a subgraph inside `cluster`.
  bool parseBlock(const std::string& cluster, std::string& error) {
    if (!isPunct("{")) return fail(error, "expected \"{\"");
    if (!next(error)) return false;
    while (!isPunct("}")) {
      if (tok_.kind == Kind::kEnd) return fail(error, "the graph does not end");
      if (!parseStatement(cluster, error)) return false;
      if (isPunct(";") && !next(error)) return false;
    }
    return next(error);
  }

  bool setGraphLabel(const std::string& cluster, const Attributes& attributes, std::string& error) {
    std::string label;
    if (!labelOf(attributes, label, error)) return false;
    for (const auto& a : attributes)
      if (a.first == "label") (cluster.empty() ? graph_.label : graph_.clusterLabels[cluster]) = label;
    return true;
  }

  bool parseStatement(const std::string& cluster, std::string& error) {
    // A default-attribute statement must have a bracketed list. Defaults for graphs are applied
    // like a graph label, while default labels for nodes or edges are refused.
    if (tok_.kind == Kind::kKeyword && (tok_.text == "graph" || tok_.text == "node" || tok_.text == "edge")) {
      const std::string which = tok_.text;
      if (!next(error)) return false;
      Attributes attributes;
      if (!isPunct("[")) return fail(error, "expected \"[\"");
      if (!parseAttributes(attributes, error)) return false;
      if (which == "graph") return setGraphLabel(cluster, attributes, error);
      for (const auto& a : attributes)
        if (a.first == "label") return fail(error, "a default label");
      return true;
    }
    if (tok_.kind == Kind::kKeyword && tok_.text == "subgraph") {
      if (!next(error)) return false;
      std::string id;
      if (isId()) {
        id = tok_.text;
        if (!next(error)) return false;
      }
      // Only a subgraph whose id starts with "cluster" (case-sensitive) opens a cluster. Other and
      // anonymous subgraphs keep the enclosing cluster.
      const bool isCluster = id.compare(0, 7, "cluster") == 0;
      if (isCluster && graph_.clusterLabels.count(id)) return fail(error, "a cluster given twice");
      // Registering with an empty label lets a repeat of an unlabelled cluster still be caught.
      if (isCluster) graph_.clusterLabels[id];
      return parseBlock(isCluster ? id : cluster, error);
    }
    if (isPunct("{")) return parseBlock(cluster, error);
    if (!isId()) return fail(error, "expected a statement");

    const std::string first = tok_.text;
    if (!next(error)) return false;
    // "id = value" is a graph attribute; only label has an effect.
    if (isPunct("=")) {
      if (!next(error)) return false;
      if (!isId()) return fail(error, "expected a value");
      const Attributes attributes = {{first, tok_.text}};
      if (!next(error)) return false;
      return setGraphLabel(cluster, attributes, error);
    }
    if (tok_.kind == Kind::kEdgeOp) {
      std::vector<std::string> chain = {first};
      while (tok_.kind == Kind::kEdgeOp) {
        // "--" is refused anywhere in the chain, not only at its start.
        if (tok_.text != "->") return fail(error, "\"--\" in a directed graph");
        if (!next(error)) return false;
        if (!isId()) return fail(error, "expected a node after \"->\"");
        chain.push_back(tok_.text);
        if (!next(error)) return false;
      }
      Attributes attributes;
      if (!parseAttributes(attributes, error)) return false;
      std::string label;
      if (!labelOf(attributes, label, error)) return false;
      // All nodes are checked after the attributes are read. Every node, the first included, must
      // already have been declared.
      for (const std::string& id : chain)
        if (!graph_.findNode(id)) return fail(error, "an edge to the undeclared node " + id);
      // A chain of n nodes yields n − 1 edges.
      for (size_t k = 0; k + 1 < chain.size(); ++k) graph_.edges.push_back({chain[k], chain[k + 1], label});
      return true;
    }
    Attributes attributes;
    if (!parseAttributes(attributes, error)) return false;
    std::string label;
    if (!labelOf(attributes, label, error)) return false;
    const DotNode* known = graph_.findNode(first);
    if (!known) {
      // A first declaration needs at least one attribute of any name. Its label stays "" if none
      // of them is label.
      if (attributes.empty()) return fail(error, "the node " + first + " without a label");
      graph_.nodes.push_back({first, label, cluster});
    } else if (!attributes.empty()) {
      return fail(error, "the node " + first + " declared twice");
    }
    return true;
  }

  std::string_view s_;
  DotGraph& graph_;
  size_t at_ = 0;
  Token tok_;
};

}  // namespace dotreader

// Reads `text` as a directed DOT graph.  False, with what went wrong and
// where in `error`, when it is not one this reader accepts.
inline bool readDotGraph(std::string_view text, DotGraph& graph, std::string& error) {
  // The graph is reset first, so reading a second text does not mix with the first.
  graph = DotGraph();
  return dotreader::Parser(text, graph).parseGraph(error);
}

}  // namespace tevtest
