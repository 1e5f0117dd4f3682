// Fixed texts of the listing format.
//
// Some of these look like leftovers (a trace line naming a routine of the
// first version, blanks before a newline), but listings stored by owners and
// the tools that read them rely on them byte for byte, so they are part of
// the format and never change.
#pragma once

#include "version.h"

namespace tev {

inline constexpr const char* kDeviceName = "QMX-7400";
// After the software version on a program that needs the second DSP chip.
inline constexpr const char* kSecondChipCardMark = "  #  KTL-440";
// "#" and 60 "=".
inline constexpr const char* kSeparatorLine =
    "#============================================================";
// The first line of the linkage section when the algorithm text file is written.
inline constexpr const char* kAlgorithmFileTraceLine = "# fopen() [1] in doTEValgorithm in alg\n";
inline constexpr const char* kCgiPagePrologue =
    "Content-type: text/html\n\n<html>\n<head>\n<title>TEV Output</title>\n</head>\n<body>\n<pre>\n";
inline constexpr const char* kCgiPageEpilogue = "\n</pre>\n</body>\n</html>\n";

}  // namespace tev
