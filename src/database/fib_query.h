// TpFIBQuery: one SQL statement with its parameters and, for a selection, its cursor.
//
// The text is set through SQL (Clear, Add), each change refused while the cursor is
// open and each releasing the server statement. ExecQuery prepares when needed,
// passes the parameters (as text up to 32,767 bytes, for a BLOB parameter too; a
// BLOB is created for a longer one) and executes; a selection then stands on its
// first row. A prepared statement stays prepared across transactions.
// Columns read as text (NULL as empty, BLOBs whole), as the server delivers them in
// the connection's character set; a text that the engine may have changed on the
// way (see FieldAsString) is refused with ERowNotWritable rather than passed on.
// Numbers, dates and times read as texts the server converts back to exactly the
// stored value. Parameters reach the server in the connection's character set, the
// inverse of that reading. Nothing here starts, commits or ends a transaction.
#pragma once

#include <ibase.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/column_charset.h"
#include "database/component.h"

namespace ostconvert {

class TpFIBDatabase;
class TpFIBTransaction;
class TpFIBQuery;
struct TSqlda;

// The statement's lines; the statement's text is each line followed by CR LF.
class TSQLLines {
 public:
  explicit TSQLLines(TpFIBQuery& query) : query_(query) {}
  void Clear();
  void Add(const std::string& line);
  // The statement becomes this one line: Clear, then Add (two changes).
  void Assign(const std::string& line) {
    Clear();
    Add(line);
  }
  std::string Text() const;

 private:
  TpFIBQuery& query_;
  std::vector<std::string> lines_;
};

class TpFIBQuery : public TComponent {
 public:
  TpFIBQuery(std::string name, std::string ownerPath, TpFIBDatabase& database, TpFIBTransaction& transaction);
  ~TpFIBQuery() noexcept;  // releases the statement; failures ignored

  TSQLLines SQL{*this};
  bool GoToFirstRecordOnExecute = true;

  void ExecQuery();
  // Executes a selection of at most one row and takes that row with the execute
  // (one round trip through a server): true when a row stands, readable as the
  // current row until the next execute or text change. A selection of several
  // rows fails with the engine's isc_sing_select_err.
  bool ExecQueryForOneRow();
  bool Eof() const { return !cursorOpen_ || eof_; }
  void Next();
  void Close();  // closes the cursor; the statement stays prepared

  bool IsOpen() const { return cursorOpen_; }  // the cursor
  bool Prepared() const { return handle_ != 0; }
  // Prepares the text in the statement's transaction, unless prepared already.
  void Prepare();
  // True when the server converts the column's text from the character set it is
  // stored in to the connection's on the way (or, for an expression, may do so);
  // known once prepared.
  bool FieldIsConverted(int index) const;

  // The current row's column, by name (letter case ignored). ERowNotWritable when
  // the server transliterated the column's text from a character set with
  // undefined byte values and the text holds a NUL: the engine delivers every
  // undefined byte as NUL, so the stored bytes can no longer be told apart.
  std::string FieldAsString(const std::string& name);
  bool FieldIsNull(const std::string& name);
  // The same by position, for a row loop that looks the names up once.
  int FieldIndex(const std::string& name);
  std::string FieldAsString(int index);
  bool FieldIsNull(int index);
  // False when the column's text, given back as a parameter, might not convert to
  // exactly the stored value: a type known to us only as the server's text, or a
  // floating-point number (give those back with SetParamAsDouble).
  bool FieldHasExactText(int index);
  bool FieldIsFloatingPoint(int index);
  double FieldAsDouble(int index);  // FLOAT widened exactly
  bool FieldIsBlob(int index);      // known once prepared
  // SMALLINT, INTEGER or BIGINT with no scale: its text is the value; known once
  // prepared.
  bool FieldIsInteger(int index) const;
  // The most bytes a CHAR or VARCHAR column's text may take as the connection
  // receives it; known once prepared.
  int FieldByteLength(int index) const;
  ISC_QUAD FieldBlobId(int index);
  // A BLOB's whole content, read in the statement's transaction.
  std::string ReadBlob(const ISC_QUAD& id);
  // The same for a BLOB of the result column index, fetched earlier (the cursor
  // may be closed since), with FieldAsString's check that its text is exact.
  std::string ReadColumnBlob(int index, const ISC_QUAD& id);

  // The rows the last execute changed (an update's or a delete's count, an
  // insert's; a selection's rows produced so far), from the statement's record
  // counts. A reply of another form fails with "Unknown error.".
  long RowsAffected();
  // A parameter's value, by name (letter case ignored); taken unchanged.
  void SetParamAsString(const std::string& name, std::string value);
  // The value travels as a double, not as text: exact for a DOUBLE PRECISION or
  // FLOAT parameter, where the server's reading of a text may not be.
  void SetParamAsDouble(const std::string& name, double value);
  void SetParamIsNull(const std::string& name);

  // Close, then drop the server statement. Failures are raised.
  void FreeHandle();

 private:
  friend class TSQLLines;
  friend class TpFIBDatabase;
  // The statement cannot be released any more (the connection is gone or refused
  // it): forget it without calling the server.
  void ForgetHandle() noexcept;
  void BeforeTextChange();
  void AfterTextChange();
  void PrepareAllocated();
  bool Execute(bool oneRow);
  bool HasCurrentRow() const;
  const XSQLVAR& DescribedColumn(int index) const;  // once prepared, with or without a row
  bool DescribeParamsByInfo();
  void DescribeColumns();
  void FindConvertedColumns();
  void CheckReadExactly(int column, const std::string& name, const std::string& text) const;
  const XSQLVAR& CurrentColumn(int index);
  // Gives every marker of this name the value.
  void AssignParam(const std::string& name, std::string value, bool asDouble);
  // The values' places for one execute: a BLOB's id, a NULL flag per parameter.
  struct TBoundParams {
    explicit TBoundParams(const TSqlda& in);
    std::vector<ISC_QUAD> BlobIds;
    std::vector<short> Null;
  };
  void BindParam(short index, TBoundParams& bound);
  ISC_QUAD WriteBlob(const std::string& text);

  TpFIBDatabase& database_;
  TpFIBTransaction& transaction_;
  isc_stmt_handle handle_ = 0;
  int statementType_ = 0;
  bool cursorOpen_ = false;
  bool eof_ = true;
  bool singleRow_ = false;  // ExecQueryForOneRow's row stands
  std::string serverText_;
  struct TParam {  // one per marker, in order
    std::string Name;
    std::string Value;
    bool Assigned = false;
    bool AsDouble = false;  // Value holds a double's bytes
  };
  std::vector<TParam> params_;
  std::unique_ptr<TSqlda> in_, out_;
  std::vector<char> rowBuffer_;
  std::vector<short> nullFlags_;
  std::vector<bool> coerced_;                   // per column: arrives as the server's own text
  std::vector<TColumnConversion> conversions_;  // per result column
};

}  // namespace ostconvert
