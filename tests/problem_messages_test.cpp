// The problems of loading a program in words: the listing's comment lines,
// which stored listings rely on byte for byte.
#include "problem_messages.h"

#include <gtest/gtest.h>

namespace tev {
namespace {

TEST(ProblemMessages, ListingLinesOfLinkTableProblems) {
  auto lineOf = [](ProblemKind kind, const std::string& file) {
    return renderProblemLine(Problem(kind, file));
  };
  // A missing link table is said on standard error only.
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableNotNamed, ""), "");
  // A "%s" in a file name is the name's own, not a place to fill in.
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableCannotOpen, "a b/%s.syx"),
            "# ERROR: Cannot open algorithm link table file [a b/%s.syx]\n");
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableNotValid, "link.syx"),
            "# ERROR: Cannot validate midi buffer data in file [link.syx]\n");
  EXPECT_EQ(lineOf(ProblemKind::kLinkTableCutShort, "link.syx"),
            "# ERROR: Algorithm link table file [link.syx] is cut short\n");
}

}  // namespace
}  // namespace tev
