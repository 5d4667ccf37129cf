// Databases for the Windows build's runs against the loopback server, made and
// read with direct client calls through the fbclient.dll beside the test (the
// bridge), never through the components under test.
//
// A database lives in the Linux /tmp, where the server (running as its own user)
// may create and write files, and is named by its Z: path as the program names a
// local file. Failures of these calls throw std::runtime_error with the client's
// text.
#pragma once

#include <ibase.h>

#include <optional>
#include <string>
#include <vector>

namespace ostconvert::win32::test {

// The tests' dbtable: an integer primary key and a text BLOB.
inline constexpr const char* kDbtable =
    "create table dbtable (id integer not null primary key, xmldsc blob sub_type text)";

// One fresh database name; the file is removed at the end.
class TServerDatabase {
 public:
  // label ends the file's name (windows-1251 bytes are fine).
  explicit TServerDatabase(const std::string& label);
  ~TServerDatabase();
  TServerDatabase(const TServerDatabase&) = delete;
  TServerDatabase& operator=(const TServerDatabase&) = delete;

  const std::string& Name() const { return name_; }            // Z:\tmp\...
  const std::string& LinuxPath() const { return linuxPath_; }  // /tmp/... (ASCII labels only)

  // Creates the database (windows-1251, dialect 3) and runs each statement in a
  // transaction of its own.
  void Create(const std::vector<std::string>& statements) const;
  // Writes a file of these bytes in place of a database.
  void WriteFile(const std::string& bytes) const;
  // Runs the statements in one transaction.
  void Execute(const std::vector<std::string>& statements) const;
  // dbtable's xmldsc of the row with this id; nullopt for NULL.
  std::optional<std::string> XmldscOf(int id) const;
  // User attachments other than the one that asks.
  int OtherAttachmentCount() const;
  // The first column of the selection's one row, which the selection casts to a
  // VARCHAR; nullopt for NULL.
  std::optional<std::string> Single(const std::string& select) const;

 private:
  std::string name_;
  std::string linuxPath_;
};

// A second connection that holds a transaction open, for locks.
class THold {
 public:
  explicit THold(const TServerDatabase& database);
  ~THold();
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;
  void Execute(const std::string& sql);
  void Rollback();

 private:
  isc_db_handle db_ = 0;
  isc_tr_handle tr_ = 0;
};

}  // namespace ostconvert::win32::test
