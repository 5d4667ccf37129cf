// TResultRow: a prepared statement's result columns and the row that its last
// fetch (or one-row execute) put in their buffers. The statement owns it and
// reads through it (TpFIBQuery's Field... calls).
//
// Columns read as text (NULL as empty, BLOBs whole, in the statement's
// transaction), as the server delivers them in the connection's character set; a
// text that the engine may have changed on the way (see FieldAsString) is refused
// with ERowNotWritable rather than passed on. Numbers, dates and times read as
// texts the server converts back to exactly the stored value. What the prepare
// described stays known while the statement stays prepared, the values only while
// a row stands. Every failure is headed by the statement's name path.
#pragma once

#include <ibase.h>

#include <memory>
#include <string>
#include <vector>

#include "database/column_charset.h"
#include "database/sqlda.h"

namespace ostconvert {

class TpFIBQuery;

class TResultRow {
 public:
  explicit TResultRow(TpFIBQuery& query) : query_(query) {}

  // Takes the columns as the server described them, with what the way to the
  // connection does to each one's text, and gives every column its room in one
  // row buffer, NULLs always reported.
  void Describe(std::unique_ptr<TSqlda> columns, std::vector<TColumnConversion> conversions);
  void Forget() noexcept;  // the statement is released: no columns
  bool Described() const { return columns_ != nullptr; }
  XSQLDA* Columns() { return columns_->Get(); }  // where a fetch puts the row; once described

  // True when the server converts the column's text from the character set it is
  // stored in to the connection's on the way (or, for an expression, may do so).
  bool FieldIsConverted(int index) const;
  bool FieldIsBlob(int index) const;
  // SMALLINT, INTEGER or BIGINT with no scale: its text is the value.
  bool FieldIsInteger(int index) const;
  // The most bytes a CHAR or VARCHAR column's text may take as the connection
  // receives it.
  int FieldByteLength(int index) const;

  // The current row's column, by name (letter case ignored). ERowNotWritable when
  // the server transliterated the column's text from a character set with
  // undefined byte values and the text holds a NUL: the engine delivers every
  // undefined byte as NUL, so the stored bytes can no longer be told apart.
  std::string FieldAsString(const std::string& name) const { return FieldAsString(FieldIndex(name)); }
  bool FieldIsNull(const std::string& name) const { return FieldIsNull(FieldIndex(name)); }
  // The same by position, for a row loop that looks the names up once.
  int FieldIndex(const std::string& name) const;
  std::string FieldAsString(int index) const;
  bool FieldIsNull(int index) const;
  // False when the column's text, given back as a parameter, might not convert to
  // exactly the stored value: a type known to us only as the server's text, or a
  // floating-point number (give those back with SetParamAsDouble).
  bool FieldHasExactText(int index) const;
  bool FieldIsFloatingPoint(int index) const;
  double FieldAsDouble(int index) const;  // FLOAT widened exactly

 private:
  const XSQLVAR& DescribedColumn(int index) const;  // with or without a row
  const XSQLVAR& CurrentColumn(int index) const;
  void CheckReadExactly(int index, const std::string& name, const std::string& text) const;

  TpFIBQuery& query_;
  std::unique_ptr<TSqlda> columns_;
  std::vector<char> buffer_;
  std::vector<short> nullFlags_;
  std::vector<bool> coerced_;                   // per column: arrives as the server's own text
  std::vector<TColumnConversion> conversions_;  // per column
};

}  // namespace ostconvert
