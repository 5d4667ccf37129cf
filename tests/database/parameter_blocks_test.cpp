// Parameter lines and the connection's and the transaction's parameter blocks,
// byte for byte.
#include "database/parameter_blocks.h"

#include <gtest/gtest.h>

#include "database/errors.h"

namespace ostconvert {
namespace {

TEST(DatabaseParameterBlock, IsTheExact31Bytes) {
  const std::string block =
      BuildDatabaseParameterBlock({"user_name=SYSDBA", "password=abcdefghi", "lc_ctype=WIN1251", "sql_role_name="});
  const std::string expected = std::string("\x01", 1) + "\x1c\x06SYSDBA" +
                               "\x1d\x09"
                               "abcdefghi" +
                               "\x30\x07WIN1251" + std::string("\x3c\x00", 2);
  ASSERT_EQ(block.size(), 31u);
  EXPECT_EQ(block, expected);
}

TEST(DatabaseParameterBlock, KeepsLineOrderAndRefusesUnknownKeys) {
  EXPECT_EQ(BuildDatabaseParameterBlock({"  ISC_DPB_SQL_ROLE_NAME =R", "", "lc_ctype=UTF8"}),
            std::string("\x01\x3c\x01R\x30\x04UTF8", 10));
  EXPECT_EQ(BuildDatabaseParameterBlock({}), std::string("\x01", 1));
  try {
    BuildDatabaseParameterBlock({"user_name=SYSDBA", "Page_Size=8192"});
    FAIL() << "no failure";
  } catch (const EFIBClientError& e) {
    EXPECT_STREQ(e.what(), "DPB Constant (page_size) is unknown.");
  }
}

// A value's length is one byte: 255 bytes go out whole, 256 are refused by us
// before the engine would read the block's items askew.
TEST(DatabaseParameterBlock, TakesValuesOf255BytesAndRefuses256) {
  const std::pair<const char*, char> keys[] = {
      {"user_name", '\x1c'}, {"password", '\x1d'}, {"lc_ctype", '\x30'}, {"sql_role_name", '\x3c'}};
  for (const auto& [key, code] : keys) {
    SCOPED_TRACE(key);
    const std::string longest(255, 'v');
    EXPECT_EQ(BuildDatabaseParameterBlock({std::string(key) + "=" + longest, "lc_ctype=NONE"}),
              std::string("\x01", 1) + code + '\xff' + longest + "\x30\x04NONE");
    try {
      BuildDatabaseParameterBlock({std::string(key) + "=" + std::string(256, 'v')});
      ADD_FAILURE() << "no failure";
    } catch (const EFIBClientError& e) {
      EXPECT_EQ(e.what(), "DPB Constant (" + std::string(key) + ") has a value longer than 255 bytes.");
    }
  }
}

TEST(TransactionParameterBlock, IsTheExact5Bytes) {
  EXPECT_EQ(BuildTransactionParameterBlock({"write", "isc_tpb_nowait", "rec_version", "read_committed"}),
            std::string("\x03\x09\x07\x11\x0f", 5));
  EXPECT_THROW(BuildTransactionParameterBlock({"sometimes"}), EFIBClientError);
}

struct TLineCase {
  const char* Line;
  const char* Prefix;
  std::optional<TParamLine> Expected;
};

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
    ASSERT_EQ(got.has_value(), c.Expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->Key, c.Expected->Key);
    EXPECT_EQ(got->Value, c.Expected->Value);
  }
}

}  // namespace
}  // namespace ostconvert
