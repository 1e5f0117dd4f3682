// Whole conversions: every factory algorithm in-process, and the real binary.
#include <gtest/gtest.h>

#include "algorithm_layout.h"
#include "catalog.h"
#include "test_support.h"

namespace {

using tevtest::runTev;
using tevtest::TempDir;

TEST(EndToEnd, EveryFactoryAlgorithmConverts) {
  TempDir dir;
  for (int f = 1; f <= 36; ++f) {
    tevtest::writeFile("p.syx", tevtest::factoryDump(63 + f, 1).build());
    for (const char* opt : {"-n", "-nv"}) {
      auto r = runTev({opt, "p.syx"});
      EXPECT_EQ(r.status, 0) << "F" << f;
      EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << "F" << f << "\n" << r.out;
      EXPECT_EQ(r.out.find("mismatch"), std::string::npos) << "F" << f;
      EXPECT_EQ(r.out.find("Data error"), std::string::npos) << "F" << f;
      EXPECT_NE(r.out.find("#  Algorithm\n\n"), std::string::npos);
    }
  }
}

TEST(EndToEnd, DualChipProgramsShowChipMarkers) {
  TempDir dir;
  struct Case {
    int alg;
    const char* secondChipFirst;  // the first module on the KTL-440
  } cases[] = {{94, "iiDDtn "}, {95, "iiSTrm "}, {96, "iiSGig "}};
  for (const Case& c : cases) {
    tevtest::writeFile("p.syx", tevtest::factoryDump(c.alg, 1).build());
    auto r = runTev({"-n", "p.syx"});
    EXPECT_NE(r.out.find("2.00.00  #  KTL-440           #  Software Version \n"), std::string::npos);
    EXPECT_NE(r.out.find("\n iComp"), std::string::npos);
    EXPECT_NE(r.out.find(std::string("\n") + c.secondChipFirst), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nComp"), std::string::npos);
  }
}

std::string binary(const std::string& args, int* status) {
  return tevtest::shellOutput(std::string(TEV_BINARY) + " " + args, status);
}

TEST(EndToEnd, RealBinary) {
  TempDir dir;
  int status = -1;
  std::string out = binary("2>err.txt", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.rfind("Usage: ", 0), 0u);
  EXPECT_NE(tevtest::readText("err.txt").find(": ERROR: Please specify a QMX-7400 sysex program dump file."),
            std::string::npos);

  out = binary("-n " + std::string(TEV_SOURCE_DIR) + "/examples/f2_lead.syx", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Shimmer Lead                  #  Program Name\n"), std::string::npos);
  EXPECT_NE(out.find("MVol  (0 cc:EXP[-16dB,+15dB] fk[2])\n"), std::string::npos) << out;

  out = binary("--version", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "TEV 1.01\n");

  out = binary("missing.syx 2>&1", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find(": ERROR: cannot open input file missing.syx.\n"), std::string::npos);
}

}  // namespace
