// TpFIBQuery: one SQL statement with its parameters and, for a selection, its cursor.
//
// The text is set through SQL (Clear, Add), each change refused while the cursor is
// open and each releasing the server statement. ExecQuery prepares when needed,
// passes the parameters (text; a BLOB is created for a BLOB parameter or a text
// over 32,767 bytes) and executes; a selection then stands on its first row.
// Columns read as text (NULL as empty, BLOBs whole), as the server delivers them in
// the connection's character set; a text that the engine may have changed on the
// way (see FieldAsString) is refused with ERowNotWritable rather than passed on.
// Parameters reach the server in the connection's character set, the inverse of
// that reading. Nothing here starts, commits or ends a transaction.
#pragma once

#include <ibase.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"

namespace ostconvert {

class TpFIBDatabase;
class TpFIBTransaction;
class TpFIBQuery;

// The statement's lines; the statement's text is each line followed by CR LF.
class TSQLLines {
 public:
  explicit TSQLLines(TpFIBQuery& query) : query_(query) {}
  void Clear();
  void Add(const std::string& line);
  std::string Text() const;
  bool Empty() const { return lines_.empty(); }

 private:
  TpFIBQuery& query_;
  std::vector<std::string> lines_;
};

class TpFIBQuery : public TComponent {
 public:
  TpFIBQuery(std::string name, std::string ownerPath, TpFIBDatabase& database, TpFIBTransaction& transaction);
  ~TpFIBQuery();

  TSQLLines SQL{*this};
  bool GoToFirstRecordOnExecute = true;

  void ExecQuery();
  bool Eof() const { return !cursorOpen_ || eof_; }
  void Next();
  void Close();  // closes the cursor; the statement stays prepared

  bool Open() const { return cursorOpen_; }
  bool Prepared() const { return handle_ != 0; }
  int RecordCount() const { return fetched_; }

  // The current row's column, by name (letter case ignored). ERowNotWritable when
  // the server transliterated the column's text from a character set with
  // undefined byte values and the text holds a NUL: the engine delivers every
  // undefined byte as NUL, so the stored bytes can no longer be told apart.
  std::string FieldAsString(const std::string& name);
  bool FieldIsNull(const std::string& name);
  // A parameter's value, by name (letter case ignored); taken unchanged.
  void SetParamAsString(const std::string& name, std::string value);
  const std::vector<std::string>& ParamNames() const { return paramNames_; }
  // The text that the server receives, markers in place of the names.
  const std::string& ServerText() const { return serverText_; }

  // Close, then drop the server statement. Failures are raised.
  void FreeHandle();
  // The connection is gone: forget the statement without calling the server.
  void ForgetHandle();
  TpFIBTransaction& Transaction() { return transaction_; }

 private:
  friend class TSQLLines;
  struct TSqlda;
  void BeforeTextChange();
  void AfterTextChange();
  void Prepare();
  void PrepareAllocated();
  bool DescribeParamsByInfo();
  void DescribeColumns();
  void FindTransliteratedColumns();
  std::optional<std::pair<short, std::string>> StoredCharacterSet(const XSQLVAR& column);
  void CheckReadExactly(int column, const std::string& name, const std::string& text) const;
  void CheckStatus(const ISC_STATUS* status);
  int ColumnIndex(const std::string& name);
  std::string ReadBlob(const ISC_QUAD& id);
  ISC_QUAD WriteBlob(const std::string& text);

  TpFIBDatabase& database_;
  TpFIBTransaction& transaction_;
  isc_stmt_handle handle_ = 0;
  int statementType_ = 0;
  bool cursorOpen_ = false;
  bool eof_ = true;
  int fetched_ = 0;
  std::string serverText_;
  std::vector<std::string> paramNames_;  // one per marker, in order
  std::vector<std::string> paramValues_;
  std::vector<bool> paramAssigned_;
  std::unique_ptr<TSqlda> in_, out_;
  std::vector<char> rowBuffer_;
  std::vector<short> nullFlags_;
  // Per result column: the stored character set's name when the server converts
  // its text from that set (one that may turn bytes into NUL), else empty.
  std::vector<std::string> lossyCharsets_;
};

}  // namespace ostconvert
