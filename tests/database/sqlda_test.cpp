// A column's value as text, and the row buffer's layout, without an engine.
#include "database/sqlda.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ostconvert {
namespace {

// The number meant is Value * 10^Scale, so a negative scale counts the decimal places.
struct TScaledCase {
  long long Value;
  short Scale;
  const char* Text;
};

// Small values are padded with zeros up to the point (5 at scale -2 is 0.05), and a positive scale
// appends them. The smallest 64-bit value is tried because its magnitude does not fit a signed
// 64-bit integer, so simply negating it would overflow.
TEST(ScaledDecimal, PutsThePointWhereTheScaleSays) {
  const TScaledCase cases[] = {
      {12345, -2, "123.45"},
      {-12345, -2, "-123.45"},
      {5, -2, "0.05"},
      {-5, -2, "-0.05"},
      {100, -2, "1.00"},
      {0, -3, "0.000"},
      {7, 0, "7"},
      {7, 2, "700"},
      {std::numeric_limits<long long>::min(), 0, "-9223372036854775808"},
      {std::numeric_limits<long long>::min(), -4, "-922337203685477.5808"},
      {std::numeric_limits<long long>::max(), -18, "9.223372036854775807"},
  };
  for (const TScaledCase& c : cases)
    EXPECT_EQ(ScaledDecimal(c.Value, c.Scale), c.Text) << c.Value << " scale " << c.Scale;
}

// A column as the server fills it: type, scale and the value's bytes.
struct TColumn {
  explicit TColumn(short type, short scale = 0, short length = 0) {
    std::memset(&var, 0, sizeof var);
    // The low bit marks the column as nullable, so ValueText has to ignore it when it tells the
    // types apart.
    var.sqltype = static_cast<short>(type | 1);
    var.sqlscale = scale;
    var.sqllen = length;
  }
  // Stores the value in the machine's own byte layout and returns the column for chaining.
  template <typename T>
  TColumn& Holding(T value) {
    bytes.resize(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return *this;
  }
  std::optional<std::string> Text() {
    // Set only now, not in Holding: the columns are copied into the case table, and a pointer
    // taken earlier would still refer to the temporary's buffer.
    var.sqldata = bytes.data();
    return ValueText(var);
  }
  XSQLVAR var;
  std::vector<char> bytes;
};

TEST(ValueText, ReadsEachTypeAsTheTextThatConvertsBack) {
  struct TCase {
    TColumn Column;
    const char* Text;
  };
  // Days since 1858-11-17, and the time in ten-thousandths of a second: 13 hours, 5 minutes, 9
  // seconds and one unit.
  ISC_TIMESTAMP stamp{40587, 36000000UL * 13 + 600000UL * 5 + 10000UL * 9 + 1};
  // A double gets the shortest digits that read back to the same value. A float is widened first,
  // so 0.1f shows the digits of its double.
  TCase cases[] = {
      {TColumn(SQL_SHORT, -1).Holding<short>(-15), "-1.5"},
      {TColumn(SQL_LONG, -2).Holding<ISC_LONG>(12345), "123.45"},
      {TColumn(SQL_LONG).Holding<ISC_LONG>(-2147483647 - 1), "-2147483648"},
      {TColumn(SQL_INT64, -4).Holding<ISC_INT64>(10000), "1.0000"},
      {TColumn(SQL_DOUBLE).Holding(0.1), "0.1"},
      {TColumn(SQL_DOUBLE).Holding(1.0 / 3.0), "0.3333333333333333"},
      {TColumn(SQL_FLOAT).Holding(0.1f), "0.10000000149011612"},
      {TColumn(SQL_TYPE_DATE).Holding<ISC_DATE>(0), "1858-11-17"},
      {TColumn(SQL_TYPE_DATE).Holding<ISC_DATE>(40587), "1970-01-01"},
      {TColumn(SQL_TYPE_DATE).Holding<ISC_DATE>(51603), "2000-02-29"},
      {TColumn(SQL_TYPE_TIME).Holding<ISC_TIME>(1), "00:00:00.0001"},
      {TColumn(SQL_TYPE_TIME).Holding<ISC_TIME>(863999999), "23:59:59.9999"},
      {TColumn(SQL_TIMESTAMP).Holding(stamp), "1970-01-01 13:05:09.0001"},
      {TColumn(SQL_BOOLEAN).Holding<char>(1), "TRUE"},
      {TColumn(SQL_BOOLEAN).Holding<char>(0), "FALSE"},
  };
  for (TCase& c : cases) EXPECT_EQ(c.Column.Text(), std::optional<std::string>(c.Text)) << c.Text;
}

TEST(ValueText, TextsAreTheirBytesAndBlobsAreNotReadHere) {
  TColumn fixed(SQL_TEXT, 0, 4);
  // A fixed text is all `sqllen` bytes: a zero byte does not end it and the trailing blank stays.
  fixed.bytes = {'a', '\0', '\xE9', ' '};
  EXPECT_EQ(fixed.Text(), std::string("a\0\xE9 ", 4));
  TColumn varying(SQL_VARYING, 0, 10);
  // A varying text begins with a two-byte length, here 3. Neither the ! after it nor the declared
  // 10 may count.
  varying.bytes = {3, 0, 'x', 'y', 'z', '!'};
  EXPECT_EQ(varying.Text(), std::string("xyz"));
  // The row holds only an 8-byte id for a blob or an array, not its contents, hence nullopt.
  TColumn blob(SQL_BLOB, 0, 8);
  blob.Holding(ISC_QUAD{});
  EXPECT_EQ(blob.Text(), std::nullopt);
  TColumn array(SQL_ARRAY, 0, 8);
  array.Holding(ISC_QUAD{});
  EXPECT_EQ(array.Text(), std::nullopt);
}

TEST(LayOutColumns, AlignsEachColumnAndCoercesOthersToText) {
  TSqlda sqlda(3);
  XSQLDA* da = sqlda.Get();
  // Filled in by hand as a describe call would do; `sqld` is the number of columns in use.
  da->sqld = 3;
  da->sqlvar[0].sqltype = SQL_VARYING | 1;
  da->sqlvar[0].sqllen = 5;
  da->sqlvar[1].sqltype = SQL_ARRAY;  // a type we do not read ourselves
  da->sqlvar[1].sqllen = 16;
  da->sqlvar[1].sqlscale = -2;
  da->sqlvar[2].sqltype = SQL_INT64;
  da->sqlvar[2].sqllen = 8;
  const TColumnLayout layout = LayOutColumns(*da);
  // The first column takes 2 length bytes and 5 of text, 7 in all, so the next starts at 8. The
  // 64-bit integer needs a multiple of 8 and lands on 80, which makes the size 80 + 8.
  EXPECT_EQ(layout.Offsets, (std::vector<size_t>{0, 8, 80}));
  EXPECT_EQ(layout.Size, 88u);
  EXPECT_EQ(layout.Coerced, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(da->sqlvar[0].sqllen, 5);
  // LayOutColumns rewrites the descriptor itself, so that the server converts this column to text
  // on fetch; type, length and scale must change together.
  EXPECT_EQ(da->sqlvar[1].sqltype, SQL_VARYING);
  EXPECT_EQ(da->sqlvar[1].sqllen, kCoercedTextLength);
  EXPECT_EQ(da->sqlvar[1].sqlscale, 0);
}

}  // namespace
}  // namespace ostconvert
