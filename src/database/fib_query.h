// TpFIBQuery: one SQL statement with its parameters and, for a selection, its cursor.
//
// The text is set through SQL (Clear, Add), each change refused while the cursor is
// open and each releasing the server statement. ExecQuery prepares when needed,
// passes the parameters (as text up to 32,767 bytes, for a BLOB parameter too; a
// BLOB is created for a longer one) and executes; a selection then stands on its
// first row. A prepared statement stays prepared across transactions.
// The current row reads through the statement's TResultRow (result_row.h), in the
// connection's character set; parameters reach the server in that set too, the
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
#include "database/result_row.h"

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

  void ExecQuery() { Execute(false); }
  // Executes a selection of at most one row and takes that row with the execute
  // (one round trip through a server): true when a row stands, readable as the
  // current row until the next execute or text change. A selection of several
  // rows fails with the engine's isc_sing_select_err.
  bool ExecQueryForOneRow() { return Execute(true); }
  bool Eof() const { return !cursorOpen_ || eof_; }
  void Next();
  void Close();  // closes the cursor; the statement stays prepared

  bool IsOpen() const { return cursorOpen_; }  // the cursor
  bool Prepared() const { return handle_ != 0; }
  // Prepares the text in the statement's transaction, unless prepared already.
  void Prepare();
  // The result row's columns (see TResultRow): what the prepare described, known
  // once prepared; the current row's values.
  bool FieldIsConverted(int index) const { return row_.FieldIsConverted(index); }
  bool FieldIsBlob(int index) const { return row_.FieldIsBlob(index); }
  bool FieldIsInteger(int index) const { return row_.FieldIsInteger(index); }
  int FieldByteLength(int index) const { return row_.FieldByteLength(index); }
  std::string FieldAsString(const std::string& name) const { return row_.FieldAsString(name); }
  bool FieldIsNull(const std::string& name) const { return row_.FieldIsNull(name); }
  int FieldIndex(const std::string& name) const { return row_.FieldIndex(name); }
  std::string FieldAsString(int index) const { return row_.FieldAsString(index); }
  bool FieldIsNull(int index) const { return row_.FieldIsNull(index); }
  bool FieldHasExactText(int index) const { return row_.FieldHasExactText(index); }
  bool FieldIsFloatingPoint(int index) const { return row_.FieldIsFloatingPoint(index); }
  double FieldAsDouble(int index) const { return row_.FieldAsDouble(index); }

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
  friend class TResultRow;
  // The statement cannot be released any more (the connection is gone or refused
  // it): forget it without calling the server.
  void ForgetHandle() noexcept;
  void BeforeTextChange();
  void AfterTextChange();
  void PrepareAllocated();
  bool Execute(bool oneRow);
  bool HasCurrentRow() const { return row_.Described() && ((cursorOpen_ && !eof_) || singleRow_); }
  bool DescribeParamsByInfo();
  void DescribeColumns();
  std::vector<TColumnConversion> ColumnConversions(const XSQLDA& columns);
  // A BLOB's whole content, read in the statement's transaction.
  std::string ReadBlob(const ISC_QUAD& id) const;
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
  std::unique_ptr<TSqlda> in_;
  TResultRow row_{*this};
};

}  // namespace ostconvert
