// The status vector: its codes found by walking its clusters, and the message
// composed from its lines.
#include "database/status_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ostconvert {
namespace {

// A status vector filled as the client fills it.
TStatusVector Vector(const std::vector<ISC_STATUS>& elements) {
  TStatusVector status;
  std::copy(elements.begin(), elements.end(), status.Data());
  return status;
}

TEST(StatusVector, FindsCodesByTheirClusters) {
  static const char kText[] = "abc";
  const auto text = reinterpret_cast<ISC_STATUS>(kText);
  constexpr ISC_STATUS kA = 335544345L, kB = 335544572L;
  struct TCase {
    std::vector<ISC_STATUS> Elements;
    std::vector<long> Codes;
  };
  const TCase cases[] = {
      {{isc_arg_gds, kA, isc_arg_end}, {kA}},
      // A counted string is three elements: the code after it is still found.
      {{isc_arg_gds, kA, isc_arg_cstring, 3, text, isc_arg_gds, kB, isc_arg_end}, {kA, kB}},
      {{isc_arg_gds, kA, isc_arg_string, text, isc_arg_gds, kB, isc_arg_end}, {kA, kB}},
      // The same number as an argument, or as a string's length, is no code.
      {{isc_arg_gds, kA, isc_arg_number, kB, isc_arg_end}, {kA}},
      {{isc_arg_gds, kA, isc_arg_cstring, kB, text, isc_arg_end}, {kA}},
      {{isc_arg_gds, kA, isc_arg_end, isc_arg_gds, kB}, {kA}},
  };
  for (const TCase& c : cases) {
    const TStatusVector status = Vector(c.Elements);
    EXPECT_EQ(status.ErrorCodes(), c.Codes);
    EXPECT_EQ(status.HasErrorCode(kB), c.Codes.size() == 2);
  }
}

TEST(ErrorMessage, IsComposedLineByLine) {
  EXPECT_EQ(ComposeErrorMessage(
                "Form1.pFIBQuery2", "deadlock",
                {"deadlock", "update conflicts with concurrent update", "", "concurrent transaction number is 17"}),
            "Form1.pFIBQuery2:\r\n"
            "Deadlock.\r\n"
            "Deadlock.\r\n"
            "Update conflicts with concurrent update.\r\n"
            "Concurrent transaction number is 17.\r\n");
  // "\n" pairs (backslash, n) vanish from the SQL message; a line that ends in "."
  // keeps its one; a line that starts with anything but a-z keeps its start.
  EXPECT_EQ(ComposeErrorMessage("Form1.pFIBQuery1", "Unsuccessful\\nexecution.",
                                {"-Table unknown",
                                 "\xc0"
                                 "bc"}),
            "Form1.pFIBQuery1:\r\nUnsuccessfulexecution.\r\n-Table unknown.\r\n\xc0"
            "bc.\r\n");
  EXPECT_EQ(ComposeErrorMessage("Form1.pFIBDatabase1", "\\n\\n", {}), "Form1.pFIBDatabase1:\r\n");
}

}  // namespace
}  // namespace ostconvert
