/*
 * Tests for the listing reader. splitListedText breaks one listed parameter text into its value,
 * controller source, bounds and slot keys. readListing strips a CGI page frame, undoes HTML
 * entities, keeps each item's source line number, and refuses an unterminated entry at the line
 * where it starts.
 */
#include "listing_reader.h"

#include <gtest/gtest.h>

namespace {

using tev::ListedTextParts;
using tev::readListing;
using tev::splitListedText;

TEST(ListingReader, ListedTextsComeApartIntoValueControllerAndSlots) {
  struct Case {
    const char* text;
    const char* value;
    bool hasController;
    const char* source;
    const char* lower;
    const char* upper;
    std::vector<int> slots;
  };
  // The cases cover a text with no value (only "cc:" or only "fk"), a controller with no source
  // ("cc[...]"), and several fk slots in one text.
  const Case cases[] = {
      {"On", "On", false, "", "", "", {}},
      {"100 cc:7[0,100] fk[1]", "100", true, "7", "0", "100", {1}},
      {"0 cc:EXP[-16dB,+15dB] fk[2] fk[3]", "0", true, "EXP", "-16dB", "+15dB", {2, 3}},
      {"0.101 cc[0.256,0.512]", "0.101", true, "", "0.256", "0.512", {}},
      {"cc:FS1[1 %,5 %]", "", true, "FS1", "1 %", "5 %", {}},
      {"C#", "C#", false, "", "", "", {}},
      {"fk[1]", "", false, "", "", "", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ListedTextParts parts = splitListedText(c.text);
    EXPECT_EQ(parts.value, c.value);
    EXPECT_EQ(parts.hasController, c.hasController);
    EXPECT_EQ(parts.controllerSource, c.source);
    EXPECT_EQ(parts.lowerBound, c.lower);
    EXPECT_EQ(parts.upperBound, c.upper);
    EXPECT_EQ(parts.slotKeys, c.slots);
  }
}

TEST(ListingReader, ThePageFrameAndEntitiesAreUndoneAndLineNumbersKept) {
  const char* page =
      "Content-type: text/html\r\n\r\n<html>\r\n<head>\r\n<title>TEV Output</title>\r\n</head>\r\n"
      "<body>\r\n<pre>\r\n"
      "QMX-7400                      #  Device ID\r\n"
      "2.00.00  #  KTL-440           #  Software Version \r\n"
      "&lt;b&gt;Lead &amp; Co&lt;/b&gt;   #  Program Name\r\n"
      "U5 (Cho#Dly)                  #  Algorithm\r\n\r\n"
      " iComp (On, 4:1,\r\n\t-40dB, 0 dB)\r\n"
      "Ydl2 (\t\t### Yodel\r\n   C#,   # Key\r\n   ,# Empty\r\n  )\r\n"
      "\r\n</pre>\r\n</body>\r\n</html>\r\n";
  const tev::ListingDocument document = readListing(page);
  ASSERT_FALSE(document.problem) << document.problem->reason;
  ASSERT_EQ(document.programs.size(), 1u);
  const tev::ListedProgram& p = document.programs[0];
  EXPECT_EQ(p.line, 9u);
  EXPECT_TRUE(p.hasSecondChipMark);
  EXPECT_EQ(p.softwareVersion, "2.00.00");
  EXPECT_EQ(p.programName, "<b>Lead & Co</b>");
  EXPECT_EQ(p.algorithm, "U5 (Cho#Dly)");
  ASSERT_EQ(p.modules.size(), 2u);
  EXPECT_EQ(p.modules[0].name, "iComp");
  ASSERT_EQ(p.modules[0].texts.size(), 4u);
  // The third text comes from the continuation line that begins with a tab.
  EXPECT_EQ(p.modules[0].texts[2].text, "-40dB");
  ASSERT_EQ(p.modules[1].texts.size(), 2u);
  EXPECT_EQ(p.modules[1].texts[0].text, "C#");
  // The "# Key" comment after the text becomes its title, while the "### Yodel" comment right
  // after the opening parenthesis adds no text.
  EXPECT_EQ(p.modules[1].texts[0].title, "Key");
  EXPECT_EQ(p.modules[1].texts[0].line, 17u);
  // ",# Empty" yields an empty text, and the closing ")" adds none, which keeps the count at 2.
  EXPECT_EQ(p.modules[1].texts[1].text, "");
}

TEST(ListingReader, AnEntryWithoutItsEndIsRefusedAtItsLine) {
  const tev::ListingDocument document = readListing(
      "QMX-7400 # Device ID\n2.00.00 # Software Version\nX # Program Name\nF2 # Algorithm\n\n"
      "Comp (On, 4:1,\n\nDist (Bypass)\n");
  ASSERT_TRUE(document.problem);
  EXPECT_EQ(document.problem->line, 6u);
}

}  // namespace
