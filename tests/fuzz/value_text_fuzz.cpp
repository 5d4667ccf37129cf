// The texts of a column's value that go back to the server as the text of an id
// (ValueText and its parts) on any value: each reads back as exactly that value.
// Scaled integers as decimals with all their places, doubles and floats as texts
// that convert back to the same bits, dates and times to the day and to 1/10,000 s,
// booleans, texts as their bytes; no text for a BLOB or a type not read so.
//
// The input: a type byte (its low bits pick the type, its top bit the NULL flag),
// the scale (2 bytes, little-endian), then the value's bytes as the server lays
// them out (a VARYING's length word first).
#include <ibase.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "database/sqlda.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

bool AllDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

std::optional<unsigned long long> Number(const std::string& digits) {
  if (!AllDigits(digits)) return std::nullopt;
  unsigned long long n = 0;
  for (const char d : digits) {
    if (n > (~0ULL - 9) / 10) return std::nullopt;
    n = n * 10 + static_cast<unsigned>(d - '0');
  }
  return n;
}

void CheckDecimal(const std::string& text, long long value, short scale) {
  const bool negative = !text.empty() && text[0] == '-';
  FUZZ_CHECK(negative == (value < 0));
  std::string body = text.substr(negative ? 1 : 0);
  if (scale < 0) {
    const size_t dot = body.find('.');
    FUZZ_CHECK(dot != std::string::npos && dot >= 1 && body.size() - dot - 1 == static_cast<size_t>(-scale));
    FUZZ_CHECK(dot == 1 || body[0] != '0');  // no leading zero but the one before the point
    body.erase(dot, 1);
  } else {
    FUZZ_CHECK(body.size() > static_cast<size_t>(scale));
    FUZZ_CHECK(body.find_first_not_of('0', body.size() - static_cast<size_t>(scale)) == std::string::npos);
    body.resize(body.size() - static_cast<size_t>(scale));
    FUZZ_CHECK(body.size() == 1 || body[0] != '0');
  }
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
  FUZZ_CHECK(Number(body) == magnitude);
}

void CheckDouble(const std::string& text, double value) {
  FUZZ_CHECK(text.size() <= 24);
  double back = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), back);
  FUZZ_CHECK(result.ec == std::errc() && result.ptr == text.data() + text.size());
  if (std::isnan(value)) return FUZZ_CHECK(std::isnan(back));
  FUZZ_CHECK(std::memcmp(&back, &value, sizeof value) == 0);
}

// Days from 1858-11-17 of a civil date, by Howard Hinnant's days_from_civil.
long long DaysOf(long long y, long long m, long long d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + 40587;
}

bool IsLeap(long long y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

void CheckDate(const std::string& text, ISC_DATE date) {
  // "YYYY-MM-DD", the year with a sign before the Common Era
  FUZZ_CHECK(text.size() >= 10 && text[text.size() - 3] == '-' && text[text.size() - 6] == '-');
  const std::string year = text.substr(0, text.size() - 6);
  const bool bce = year[0] == '-';
  const auto y = Number(year.substr(bce ? 1 : 0)), m = Number(text.substr(text.size() - 5, 2)),
             d = Number(text.substr(text.size() - 2));
  FUZZ_CHECK(y && m && d && year.size() >= 4 && (year.size() == 4 || year[bce ? 1 : 0] != '0'));
  const long long yy = bce ? -static_cast<long long>(*y) : static_cast<long long>(*y);
  const int monthDays[] = {31, IsLeap(yy) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  FUZZ_CHECK(*m >= 1 && *m <= 12 && *d >= 1 && *d <= static_cast<unsigned long long>(monthDays[*m - 1]));
  FUZZ_CHECK(DaysOf(yy, static_cast<long long>(*m), static_cast<long long>(*d)) == date);
}

void CheckTime(const std::string& text, ISC_TIME time) {
  // "HH:MM:SS.FFFF"
  FUZZ_CHECK(text.size() >= 13 && text[text.size() - 5] == '.' && text[text.size() - 8] == ':' &&
             text[text.size() - 11] == ':');
  const auto h = Number(text.substr(0, text.size() - 11)), m = Number(text.substr(text.size() - 10, 2)),
             s = Number(text.substr(text.size() - 7, 2)), f = Number(text.substr(text.size() - 4));
  FUZZ_CHECK(h && m && s && f && *m < 60 && *s < 60);
  FUZZ_CHECK(text.size() == 13 || text[0] != '0');
  FUZZ_CHECK(((*h * 60 + *m) * 60 + *s) * 10000 + *f == time);
}

template <typename T>
T Load(const std::string& bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

constexpr short kTypes[] = {SQL_TEXT,   SQL_VARYING,   SQL_SHORT,     SQL_LONG,      SQL_INT64,   SQL_FLOAT,
                            SQL_DOUBLE, SQL_TYPE_DATE, SQL_TYPE_TIME, SQL_TIMESTAMP, SQL_BOOLEAN, SQL_BLOB,
                            SQL_ARRAY,  SQL_QUAD,      SQL_D_FLOAT,   SQL_NULL};

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  if (size < 3 || size > 3 + 32767) return 0;
  const short type = kTypes[(data[0] & 0x7f) % (sizeof kTypes / sizeof kTypes[0])];
  const auto scale = static_cast<short>(data[1] | data[2] << 8);
  std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
  const size_t stored = bytes.size();
  if (type == SQL_VARYING && stored >= 2) {
    // The server's length word never passes the column's room.
    const auto word = static_cast<unsigned short>(std::min<size_t>(Load<unsigned short>(bytes), stored - 2));
    std::memcpy(bytes.data(), &word, sizeof word);
  }
  bytes.resize(std::max<size_t>(bytes.size(), 16), '\0');

  if (type == SQL_VARYING && stored < 2) return 0;
  XSQLVAR v{};
  v.sqltype = static_cast<short>(type | (data[0] >> 7));
  v.sqlscale = scale;
  v.sqllen = static_cast<short>(type == SQL_VARYING ? stored - 2 : stored);
  v.sqldata = bytes.data();
  const std::optional<std::string> text = ValueText(v);

  switch (type) {
    case SQL_TEXT:
      FUZZ_CHECK(text == bytes.substr(0, stored));
      break;
    case SQL_VARYING:
      FUZZ_CHECK(text == bytes.substr(2, Load<unsigned short>(bytes)));
      break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      const long long value = type == SQL_SHORT  ? Load<short>(bytes)
                              : type == SQL_LONG ? Load<ISC_LONG>(bytes)
                                                 : Load<ISC_INT64>(bytes);
      FUZZ_CHECK(text.has_value());
      CheckDecimal(*text, value, scale);
      break;
    }
    case SQL_DOUBLE:
      FUZZ_CHECK(text.has_value());
      CheckDouble(*text, Load<double>(bytes));
      break;
    case SQL_FLOAT:
      // The float's widening, which converts back to exactly the float.
      FUZZ_CHECK(text.has_value());
      CheckDouble(*text, static_cast<double>(Load<float>(bytes)));
      break;
    case SQL_TYPE_DATE:
      FUZZ_CHECK(text.has_value());
      CheckDate(*text, Load<ISC_DATE>(bytes));
      break;
    case SQL_TYPE_TIME:
      FUZZ_CHECK(text.has_value());
      CheckTime(*text, Load<ISC_TIME>(bytes));
      break;
    case SQL_TIMESTAMP: {
      FUZZ_CHECK(text.has_value());
      const auto value = Load<ISC_TIMESTAMP>(bytes);
      const size_t blank = text->find(' ');
      FUZZ_CHECK(blank != std::string::npos);
      CheckDate(text->substr(0, blank), value.timestamp_date);
      CheckTime(text->substr(blank + 1), value.timestamp_time);
      break;
    }
    case SQL_BOOLEAN:
      FUZZ_CHECK(text == std::string(bytes[0] != 0 ? "TRUE" : "FALSE"));
      break;
    default:
      FUZZ_CHECK(!text);
  }
  return 0;
}
