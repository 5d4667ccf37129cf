// Parameter lines and the connection's and the transaction's parameter blocks,
// byte for byte.
#include "database/parameter_blocks.h"

#include <gtest/gtest.h>

#include "database/errors.h"

namespace ostconvert {
namespace {

// The size is 1 version byte, then a code byte, a length byte and the value for each line: 1 + 8 +
// 11 + 9 + 2 = 31. An empty role still sends its code with length 0.
TEST(DatabaseParameterBlock, IsTheExact31Bytes) {
  const std::string block =
      BuildDatabaseParameterBlock({"user_name=SYSDBA", "password=abcdefghi", "lc_ctype=WIN1251", "sql_role_name="});
  // The password stands in a literal of its own because its first letters are hex digits, which
  // the escape \x09 would otherwise swallow. The last piece needs an explicit length to keep its
  // zero byte.
  const std::string expected = std::string("\x01", 1) + "\x1c\x06SYSDBA" +
                               "\x1d\x09"
                               "abcdefghi" +
                               "\x30\x07WIN1251" + std::string("\x3c\x00", 2);
  ASSERT_EQ(block.size(), 31u);
  EXPECT_EQ(block, expected);
}

TEST(DatabaseParameterBlock, KeepsLineOrderAndRefusesUnknownKeys) {
  // The key is accepted in capitals, with its prefix and with blanks around it, and the empty line
  // adds nothing: 1 + 3 + 6 = 10 bytes.
  EXPECT_EQ(BuildDatabaseParameterBlock({"  ISC_DPB_SQL_ROLE_NAME =R", "", "lc_ctype=UTF8"}),
            std::string("\x01\x3c\x01R\x30\x04UTF8", 10));
  // Without lines the block is the version byte alone.
  EXPECT_EQ(BuildDatabaseParameterBlock({}), std::string("\x01", 1));
  // One unknown key refuses the whole block, even after a valid line, and the message names the
  // key in lower case.
  try {
    BuildDatabaseParameterBlock({"user_name=SYSDBA", "Page_Size=8192"});
    FAIL() << "no failure";
  } catch (const EFIBClientError& e) {
    EXPECT_STREQ(e.what(), "DPB Constant (page_size) is unknown.");
  }
}

// A value's length is one byte: 255 bytes go out whole, 256 are refused by us
// before the engine would read the block's items askew. A login name ends at 31
// bytes, the most Firebird takes (its server aborts on a longer one).
TEST(DatabaseParameterBlock, TakesValuesUpToTheirLimitAndRefusesOneByteMore) {
  const struct {
    const char* Key;
    char Code;
    size_t Longest;
  } keys[] = {
      {"user_name", '\x1c', 31}, {"password", '\x1d', 255}, {"lc_ctype", '\x30', 255}, {"sql_role_name", '\x3c', 255}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.Key);
    const std::string longest(k.Longest, 'v');
    // The second line shows that the length byte is right: a reader would find its code exactly
    // after `longest`.
    EXPECT_EQ(BuildDatabaseParameterBlock({std::string(k.Key) + "=" + longest, "lc_ctype=NONE"}),
              std::string("\x01", 1) + k.Code + static_cast<char>(k.Longest) + longest + "\x30\x04NONE");
    // For user_name the sizes are 32 and 256, and the second must report the general limit of 255,
    // so that check comes first. For the other keys both sizes are 256.
    for (const size_t size : {k.Longest + 1, size_t{256}}) {
      try {
        BuildDatabaseParameterBlock({std::string(k.Key) + "=" + std::string(size, 'v')});
        // Unlike FAIL, this does not leave the test, so the remaining sizes and keys are still
        // tried.
        ADD_FAILURE() << size << " bytes: no failure";
      } catch (const EFIBClientError& e) {
        EXPECT_EQ(e.what(), size > 255 ? "DPB Constant (" + std::string(k.Key) + ") has a value longer than 255 bytes."
                                       : std::string("DPB Constant (user_name) has a value longer than 31 bytes, the "
                                                     "longest login name that Firebird accepts."));
      }
    }
  }
}

TEST(TransactionParameterBlock, IsTheExact5Bytes) {
  // Transaction items are single code bytes without lengths, after a version byte, in the order of
  // the lines. The isc_tpb_ prefix is optional.
  EXPECT_EQ(BuildTransactionParameterBlock({"write", "isc_tpb_nowait", "rec_version", "read_committed"}),
            std::string("\x03\x09\x07\x11\x0f", 5));
  EXPECT_THROW(BuildTransactionParameterBlock({"sometimes"}), EFIBClientError);
}

// An `Expected` of nullopt stands for a blank line, which holds no parameter; a key without a
// value has an empty `Value` instead.
struct TLineCase {
  const char* Line;
  const char* Prefix;
  std::optional<TParamLine> Expected;
};

// The first = divides key from value, so a=b survives as a value. The prefix is dropped only at
// the start of the key, and only the one asked for. Of the value, just the line break at its end
// is removed.
TEST(ParamLine, IsReadByTheLineRules) {
  const TLineCase cases[] = {
      {"user_name=SYSDBA", "isc_dpb_", TParamLine{"user_name", "SYSDBA"}},
      {" \t user_name=SYSDBA\r\n", "isc_dpb_", TParamLine{"user_name", "SYSDBA"}},
      {"ISC_DPB_Password=a=b", "isc_dpb_", TParamLine{"password", "a=b"}},
      {"lc_ctype= WIN1251", "isc_dpb_", TParamLine{"lc_ctype", " WIN1251"}},
      {"sql_role_name=", "isc_dpb_", TParamLine{"sql_role_name", ""}},
      {"isc_tpb_nowait", "isc_tpb_", TParamLine{"nowait", ""}},
      {"write", "isc_tpb_", TParamLine{"write", ""}},
      {"x_isc_dpb_user=1", "isc_dpb_", TParamLine{"x_isc_dpb_user", "1"}},
      {"isc_tpb_wait", "isc_dpb_", TParamLine{"isc_tpb_wait", ""}},
      {"", "isc_dpb_", std::nullopt},
      {" \t\r\n", "isc_dpb_", std::nullopt},
      // A value is kept byte for byte: a password may end in blanks.
      {"password=sec ", "isc_dpb_", TParamLine{"password", "sec "}},
      {"password= \tsec\t \r\n", "isc_dpb_", TParamLine{"password", " \tsec\t "}},
      {"user_name =SYSDBA", "isc_dpb_", TParamLine{"user_name", "SYSDBA"}},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const auto got = ParseParamLine(c.Line, c.Prefix);
    // Must stop the test on a mismatch, since the lines below read both optionals.
    ASSERT_EQ(got.has_value(), c.Expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->Key, c.Expected->Key);
    EXPECT_EQ(got->Value, c.Expected->Value);
  }
}

}  // namespace
}  // namespace ostconvert
