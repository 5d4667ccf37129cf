/*
 * Holds the column descriptors of a query's selection and the buffer its rows arrive in, and turns
 * the current row's bytes into text or doubles. Describe must come first, since it aims the
 * descriptors at the buffer and the NULL flags. Questions about a column's type need only that
 * description, while reading a value also needs the query to have a current row. BLOB content is
 * fetched back through the query, and text that may have lost bytes in character set conversion is
 * refused.
 */
#include "database/result_row.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "database/errors.h"
#include "database/fib_query.h"
#include "database/sql_params.h"
#include "platform/translation.h"

namespace ostconvert {

void TResultRow::Describe(std::unique_ptr<TSqlda> columns, std::vector<TColumnConversion> conversions) {
  columns_ = std::move(columns);
  conversions_ = std::move(conversions);
  XSQLDA* da = columns_->Get();
  const TColumnLayout layout = LayOutColumns(*da);
  coerced_ = layout.Coerced;
  buffer_.assign(layout.Size + 8, 0);
  nullFlags_.assign(static_cast<size_t>(da->sqld), 0);
  // The pointers are taken only after both vectors have their final size; resizing either one
  // later would leave the descriptors pointing at freed memory.
  for (short i = 0; i < da->sqld; ++i) {
    da->sqlvar[i].sqldata = buffer_.data() + layout.Offsets[static_cast<size_t>(i)];
    da->sqlvar[i].sqlind = &nullFlags_[static_cast<size_t>(i)];
    // The low bit of sqltype is the nullable flag, which is why type tests mask it off with & ~1.
    da->sqlvar[i].sqltype = static_cast<short>(da->sqlvar[i].sqltype | 1);  // always report NULLs
  }
}

// Only the descriptors go; the other vectors keep their old content until the next Describe, so an
// index must be checked against columns_ before they are used.
void TResultRow::Forget() noexcept { columns_.reset(); }

const XSQLVAR& TResultRow::DescribedColumn(int index) const {
  if (!columns_ || index < 0 || index >= columns_->Get()->sqld)
    throw EFIBClientError(query_.NamePath() + ": Field index out of range.");
  return columns_->Get()->sqlvar[index];
}

const XSQLVAR& TResultRow::CurrentColumn(int index) const {
  if (!query_.HasCurrentRow())
    throw EFIBClientError(query_.NamePath() + ": there is no current row to read a column from.");
  if (index < 0 || index >= columns_->Get()->sqld)
    throw EFIBClientError(query_.NamePath() + ": Field index out of range.");
  return columns_->Get()->sqlvar[index];
}

bool TResultRow::FieldIsConverted(int index) const {
  // Called for its range check alone.
  DescribedColumn(index);
  return conversions_[static_cast<size_t>(index)].Converted;
}

bool TResultRow::FieldIsBlob(int index) const { return (DescribedColumn(index).sqltype & ~1) == SQL_BLOB; }

bool TResultRow::FieldIsInteger(int index) const {
  const XSQLVAR& v = DescribedColumn(index);
  const int type = v.sqltype & ~1;
  // A scaled number is stored as an integer too: NUMERIC(9,2) is SQL_LONG with scale -2, so it
  // gives false here.
  return (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && v.sqlscale == 0;
}

int TResultRow::FieldByteLength(int index) const { return DescribedColumn(index).sqllen; }

int TResultRow::FieldIndex(const std::string& name) const {
  if (!query_.HasCurrentRow())
    throw EFIBClientError(query_.NamePath() + ": there is no current row to read \"" + name + "\" from.");
  const XSQLDA* da = columns_->Get();
  // With duplicate aliases the first column wins; the later ones can be reached only by index.
  for (short i = 0; i < da->sqld; ++i)
    if (SameNameIgnoringCase({da->sqlvar[i].aliasname, static_cast<size_t>(da->sqlvar[i].aliasname_length)}, name))
      return i;
  throw EFIBClientError(query_.NamePath() + ": Field \"" + name + "\" not found.");
}

bool TResultRow::FieldIsNull(int index) const {
  CurrentColumn(index);
  return nullFlags_[static_cast<size_t>(index)] < 0;
}

std::string TResultRow::FieldAsString(int index) const {
  const XSQLVAR& v = CurrentColumn(index);
  // NULL and an empty text both come back empty; FieldIsNull tells them apart.
  if (nullFlags_[static_cast<size_t>(index)] < 0) return std::string();
  const std::string name(v.aliasname, static_cast<size_t>(v.aliasname_length));
  if ((v.sqltype & ~1) == SQL_BLOB) {
    // The row buffer holds only the BLOB's id, so the content takes further calls in the query's
    // transaction.
    ISC_QUAD id;
    std::memcpy(&id, v.sqldata, sizeof id);
    std::string text = query_.ReadBlob(id);
    CheckReadExactly(index, name, text);
    return text;
  }
  std::optional<std::string> text = ValueText(v);
  if (!text)
    throw EFIBClientError(query_.NamePath() + ": Field \"" + name + "\" has a type that cannot be read as text.");
  const int type = v.sqltype & ~1;
  if (type == SQL_TEXT || type == SQL_VARYING) CheckReadExactly(index, name, *text);
  return std::move(*text);
}

// See column_charset.h: where the conversion may turn bytes into NUL, a NUL may
// stand for a lost byte.
void TResultRow::CheckReadExactly(int index, const std::string& name, const std::string& text) const {
  const std::string& charset = conversions_[static_cast<size_t>(index)].LossyCharset;
  // A NUL that was really stored is refused as well, because it looks the same as a lost byte.
  if (charset.empty() || text.find('\0') == std::string::npos) return;
  throw ERowNotWritable(
      Subst(_("{1}: Field \"{2}\" cannot be read exactly through the connection's character set: bytes that {3} "
              "leaves undefined arrive as NUL (lc_ctype {3} or NONE reads the column as stored)."),
            {query_.NamePath(), name, charset}));
}

bool TResultRow::FieldHasExactText(int index) const {
  const XSQLVAR& v = CurrentColumn(index);
  if (coerced_[static_cast<size_t>(index)]) return false;
  // The server's text-to-double conversion is not correctly rounded (it reads
  // "1.4285714285714284e-201" as a neighbour of that double and refuses 4.45e-308),
  // so no text is sure to give a floating-point value back.
  const int type = v.sqltype & ~1;
  return type != SQL_DOUBLE && type != SQL_FLOAT;
}

bool TResultRow::FieldIsFloatingPoint(int index) const {
  const int type = CurrentColumn(index).sqltype & ~1;
  return type == SQL_DOUBLE || type == SQL_FLOAT;
}

// Does not consult the NULL flag, so test FieldIsNull first. Widening a FLOAT to double is exact,
// so the result can go unchanged to SetParamAsDouble.
double TResultRow::FieldAsDouble(int index) const {
  const XSQLVAR& v = CurrentColumn(index);
  if ((v.sqltype & ~1) == SQL_DOUBLE) {
    double value;
    std::memcpy(&value, v.sqldata, sizeof value);
    return value;
  }
  if ((v.sqltype & ~1) == SQL_FLOAT) {
    float value;
    std::memcpy(&value, v.sqldata, sizeof value);
    return value;
  }
  throw EFIBClientError(query_.NamePath() + ": the field is no floating-point number.");
}

}  // namespace ostconvert
