// The XSQLDA of a statement's parameters or result columns, and the reading of a
// column's value as text. Pure: nothing here calls the client.
//
// LayOutColumns gives every described column room in one row buffer: types we
// read ourselves keep theirs; every other type is coerced to a VARYING of
// kCoercedTextLength bytes, which the server fills with its own text of the value.
// ValueText reads a column's bytes as the text the server converts back to
// exactly the stored value: scaled integers as decimals, doubles and floats as
// their shortest round-trip text, dates "YYYY-MM-DD", times "HH:MM:SS.FFFF" (all
// four places), booleans "TRUE"/"FALSE", texts as their bytes.
#pragma once

#include <ibase.h>

#include <optional>
#include <string>
#include <vector>

namespace ostconvert {

// An XSQLDA of any size, owned; held in whole XSQLDA elements to keep it aligned.
struct TSqlda {
  explicit TSqlda(short count);
  XSQLDA* Get() { return storage.data(); }
  std::vector<XSQLDA> storage;
  std::vector<XSQLVAR> described;  // the parameters as the server described them
};

constexpr short kCoercedTextLength = 64;  // other column types arrive as text of this room

struct TColumnLayout {
  std::vector<size_t> Offsets;  // per column, into the row buffer, 8-byte aligned
  size_t Size = 0;              // the row buffer's size
  std::vector<bool> Coerced;    // per column: arrives as the server's own text
};
// Sets each column's coerced type and length in da and returns where it goes.
TColumnLayout LayOutColumns(XSQLDA& da);

// The decimal text of value / 10^-scale ("-0.05" for -5 at scale -2; trailing
// zeros for a positive scale).
std::string ScaledDecimal(long long value, short scale);
// The shortest text that reads back as exactly this double (up to 17 digits).
std::string RoundTripText(double value);
// ISC_DATE counts days from 1858-11-17.
std::string DateText(ISC_DATE date);
// ISC_TIME counts 1/10,000 s from midnight.
std::string TimeText(ISC_TIME time);

// The text of a non-NULL column's value at v.sqldata; std::nullopt for a BLOB
// (its content is read through the client) and for a type not read as text.
std::optional<std::string> ValueText(const XSQLVAR& v);

}  // namespace ostconvert
