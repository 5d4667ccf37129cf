/*
 * Prepares an XSQLDA to receive rows and turns the fetched bytes of a column into text. TSqlda
 * supplies the memory of the descriptor; once that is described, LayOutColumns rewrites types and
 * lengths in it and works out where each column goes. ValueText then picks a formatter by the
 * rewritten type. LayOutColumns must therefore come first: a type that it coerces is read as a
 * VARYING afterwards. Nothing here sets sqldata, which has to point at the column's bytes before
 * ValueText is called.
 */
#include "database/sqlda.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace ostconvert {

namespace {

template <typename T>
T Load(const char* data) {
  // Copied rather than read through a cast pointer, so data may stand at an address that is not
  // aligned for T.
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

// Rounds the byte length up to whole XSQLDA elements, which the vector zeroes. A count below 1 is
// taken as 1, because the structure itself already holds one XSQLVAR.
TSqlda::TSqlda(short count)
    : storage((XSQLDA_LENGTH(std::max<short>(count, 1)) + sizeof(XSQLDA) - 1) / sizeof(XSQLDA)) {
  Get()->version = SQLDA_VERSION1;
  Get()->sqln = std::max<short>(count, 1);
}

TColumnLayout LayOutColumns(XSQLDA& da) {
  TColumnLayout layout;
  layout.Offsets.assign(static_cast<size_t>(da.sqld), 0);
  layout.Coerced.assign(static_cast<size_t>(da.sqld), false);
  size_t size = 0;
  for (short i = 0; i < da.sqld; ++i) {
    XSQLVAR& v = da.sqlvar[i];
    // The lowest bit only says that the column may be NULL: it is masked for the comparison and
    // kept when the type is replaced.
    switch (v.sqltype & ~1) {
      case SQL_TEXT:
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64:
      case SQL_BLOB:
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME:
      case SQL_TIMESTAMP:
      case SQL_BOOLEAN:
        break;
      case SQL_VARYING:
        v.sqllen = static_cast<short>(v.sqllen + 2);  // room for the length word; undone below
        break;
      default:
        layout.Coerced[static_cast<size_t>(i)] = true;
        v.sqltype = static_cast<short>(SQL_VARYING | (v.sqltype & 1));
        v.sqlsubtype = 0;
        v.sqlscale = 0;
        v.sqllen = static_cast<short>(kCoercedTextLength + 2);
        break;
    }
    // Rounds up to a multiple of 8. A TEXT of 5 bytes followed by a VARYING of 10 gives the
    // offsets 0 and 8 and, with the length word, a Size of 20.
    size = (size + 7) & ~size_t{7};
    layout.Offsets[static_cast<size_t>(i)] = size;
    // Without the step through unsigned short, a length above 32767 would be sign-extended into a
    // huge size_t.
    size += static_cast<size_t>(static_cast<unsigned short>(v.sqllen));
    if ((v.sqltype & ~1) == SQL_VARYING) v.sqllen = static_cast<short>(v.sqllen - 2);
  }
  layout.Size = size;
  return layout;
}

std::string ScaledDecimal(long long value, short scale) {
  // Built from the unsigned magnitude so that the smallest BIGINT prints right.
  const bool negative = value < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  std::string digits = std::to_string(magnitude);
  if (scale < 0) {
    const size_t places = static_cast<size_t>(-scale);
    // For -5 at scale -2, "5" is padded to "005", so that a digit is left before the point:
    // "0.05", then the sign.
    if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, 1, '.');
  } else {
    digits.append(static_cast<size_t>(scale), '0');
  }
  return negative ? "-" + digits : digits;
}

std::string RoundTripText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminator, so the end comes from result.ptr. The shortest form of a double
  // has at most 24 characters and fits.
  return std::string(text, result.ptr);
}

// The civil date by Howard Hinnant's method.
std::string DateText(ISC_DATE date) {
  const long long z = static_cast<long long>(date) - 40587 + 719468;  // days from 0000-03-01
  // Division truncates towards zero; the subtraction makes it round down for days before the epoch
  // of z.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  // Years are counted from March here, so January and February belong to the next civil year. Day
  // 40587 gives yoe 369, era 4 and month 1, hence "1970-01-01".
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", year, month, day);
  return text;
}

std::string TimeText(ISC_TIME time) {
  const unsigned long t = time;
  char text[32];
  // 452960789 gives 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds and the rest 789:
  // "12:34:56.0789".
  std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu.%04lu", t / 36000000UL, t / 600000UL % 60, t / 10000UL % 60,
                t % 10000UL);
  return text;
}

std::optional<std::string> ValueText(const XSQLVAR& v) {
  const char* data = v.sqldata;
  switch (v.sqltype & ~1) {
    case SQL_TEXT:
      return std::string(data, static_cast<size_t>(static_cast<unsigned short>(v.sqllen)));
    case SQL_VARYING:
      // A VARYING carries its current length in its first two bytes; sqllen is only its maximum.
      return std::string(data + 2, Load<unsigned short>(data));
    case SQL_SHORT:
      return ScaledDecimal(Load<short>(data), v.sqlscale);
    case SQL_LONG:
      return ScaledDecimal(Load<ISC_LONG>(data), v.sqlscale);
    case SQL_INT64:
      return ScaledDecimal(Load<ISC_INT64>(data), v.sqlscale);
    case SQL_DOUBLE:
      return RoundTripText(Load<double>(data));
    case SQL_FLOAT:
      // Printed as the double it widens to: that text converts back to the double
      // and then to exactly this float, with no second rounding.
      return RoundTripText(static_cast<double>(Load<float>(data)));
    case SQL_TYPE_DATE:
      return DateText(Load<ISC_DATE>(data));
    case SQL_TYPE_TIME:
      return TimeText(Load<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
      const auto value = Load<ISC_TIMESTAMP>(data);
      return DateText(value.timestamp_date) + " " + TimeText(value.timestamp_time);
    }
    case SQL_BOOLEAN:
      return std::string(*data != 0 ? "TRUE" : "FALSE");
    default:
      return std::nullopt;
  }
}

}  // namespace ostconvert
