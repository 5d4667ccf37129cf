// Which result columns the server converts, and which conversions may turn
// stored bytes into NUL, by delivered and stored character set.
#include "database/column_charset.h"

#include <gtest/gtest.h>

namespace ostconvert {
namespace {

constexpr short kWin1251 = 52;
// The result expected for a column that carries no text, such as a number or a binary BLOB.
constexpr short kNoText = -1;

TEST(ColumnConversion, ByDeliveredAndStoredSet) {
  const std::optional<TStoredCharset> expression = std::nullopt;
  // An empty Stored stands for an expression, which has no stored column behind it. StoredAsked
  // tells whether the stored set had to be looked up at all: no text, NONE and OCTETS are settled
  // by the delivered set alone.
  const struct {
    const char* Name;
    short Delivered;
    std::optional<TStoredCharset> Stored;
    TColumnConversion Expected;
    bool StoredAsked;
  } cases[] = {
      {"no text", kNoText, TStoredCharset{kWin1251, "WIN1251"}, {}, false},
      {"delivered as NONE", kCharsetNone, TStoredCharset{kWin1251, "WIN1251"}, {}, false},
      {"delivered as OCTETS", kCharsetOctets, TStoredCharset{kWin1251, "WIN1251"}, {}, false},
      {"delivered as stored", kWin1251, TStoredCharset{kWin1251, "WIN1251"}, {}, true},
      {"stored as NONE", kCharsetUtf8, TStoredCharset{kCharsetNone, "NONE"}, {}, true},
      {"stored as OCTETS", kCharsetUtf8, TStoredCharset{kCharsetOctets, "OCTETS"}, {}, true},
      {"WIN1251 to UTF8", kCharsetUtf8, TStoredCharset{kWin1251, "WIN1251"}, {true, "WIN1251"}, true},
      {"UTF8 to WIN1251", kWin1251, TStoredCharset{kCharsetUtf8, "UTF8"}, {true, ""}, true},
      {"UNICODE_FSS to UTF8", kCharsetUtf8, TStoredCharset{kCharsetUnicodeFss, "UNICODE_FSS"}, {true, ""}, true},
      {"an expression", kWin1251, expression, {true, ""}, true},
  };
  for (const auto& c : cases) {
    bool asked = false;
    // The stored set is passed as a callback, so the test can see whether the lookup took place.
    EXPECT_EQ(ColumnConversion(c.Delivered,
                               [&] {
                                 asked = true;
                                 return c.Stored;
                               }),
              c.Expected)
        << c.Name;
    EXPECT_EQ(asked, c.StoredAsked) << c.Name;
  }
}

TEST(DeliveredCharacterSet, FromTheColumnsDescription) {
  XSQLVAR v{};
  // The added 1 is the flag for a nullable column, which must not hide the type.
  v.sqltype = SQL_VARYING + 1;
  // 52 | (3 << 8) is 820, and its low byte is 52 again, so the collation must be masked off.
  v.sqlsubtype = static_cast<short>(kWin1251 | (3 << 8));  // a collation in the high byte
  EXPECT_EQ(DeliveredCharacterSet(v), kWin1251);
  v.sqltype = SQL_BLOB;
  v.sqlsubtype = isc_blob_text;
  // A text BLOB carries its character set in sqlscale, as its subtype is taken up by the kind of
  // BLOB.
  v.sqlscale = kCharsetUtf8;
  EXPECT_EQ(DeliveredCharacterSet(v), kCharsetUtf8);
  v.sqlsubtype = 0;  // a binary BLOB
  EXPECT_EQ(DeliveredCharacterSet(v), kNoText);
  // sqlscale still holds the UTF8 number here, so the answer must come from the type.
  v.sqltype = SQL_LONG;
  EXPECT_EQ(DeliveredCharacterSet(v), kNoText);
}

}  // namespace
}  // namespace ostconvert
