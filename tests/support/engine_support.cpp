/*
 * Builds the databases that engine tests convert and checks what a run leaves in them. The three
 * builders each make a fresh shape of dbtable at a path: a plain table, a view of one table, and a
 * view of a join. A test then passes the file, or its name through the server, to the run, and
 * compares the stored texts byte by byte.
 */
#include "support/engine_support.h"

#include "conversion/database_name.h"

namespace ostconvert::test {

void CreateThreeRowDbtable(const std::string& path) {
  fx::CreateDbtable(path);
  fx::InsertRow(path, "1", "<urlsub>1</urlsub>");
  fx::InsertRow(path, "2", "<urlsub>2</urlsub><url   >2</url   >");
  fx::InsertRow(path, "3", "<urlsub>3</urlsub>");
}

void CreateViewDbtable(const std::string& path, const std::vector<std::pair<int, std::string>>& rows,
                       const std::string& charset) {
  // An empty charset leaves the clause out, so the column takes the database's default; "UTF8"
  // gives "blob sub_type text character set UTF8)".
  fx::CreateDatabase(path, {"create table base (id integer not null primary key, xmldsc blob sub_type text" +
                                (charset.empty() ? "" : " character set " + charset) + ")",
                            "create view dbtable (id, xmldsc) as select id, xmldsc from base"});
  // One connection inserts all the rows, and they become visible to others together, at the
  // commit.
  fx::Hold loader(path);
  for (const auto& [id, text] : rows) loader.Execute("insert into base values (?, ?)", {std::to_string(id), text});
  loader.Commit();
}

void CreateJoinViewDbtable(const std::string& path) {
  // The trigger finds the row of b through a: an update of id 1 reads k = 1 there and writes b's
  // row 1.
  fx::CreateDatabase(path, {"create table a (id integer not null primary key, k integer)",
                            "create table b (k integer not null primary key, xmldsc blob sub_type text)",
                            "create view dbtable (id, xmldsc) as select a.id, b.xmldsc from a join b on a.k = b.k",
                            "create trigger dbtable_update for dbtable before update as begin "
                            "update b set xmldsc = new.xmldsc where k = (select k from a where id = old.id); end"});
  fx::Execute(path, {"insert into b values (1, '<urlsub>1</urlsub>')", "insert into a values (1, 1)"});
}

void ExpectAllEnded(TConversionComponents& c, const std::string& db) {
  ExpectAllEnded(c);
  if (!db.empty()) {
    EXPECT_EQ(fx::OtherAttachmentCount(db), 0);
  }
}

::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  // Ends at the first difference or at the end of the shorter text: "ab" against "abc" gives byte
  // 2, lengths 2 and 3.
  size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "differs at byte " << at << "; lengths " << got.size() << " and "
                                       << expected.size();
}

::testing::AssertionResult SameBytes(const fx::Value& got, const std::string& expected) {
  // Checked before the value is dereferenced; NULL differs even from an empty expected text.
  if (!got) return ::testing::AssertionFailure() << "NULL";
  return SameBytes(*got, expected);
}

std::string WriteSettings(const fx::TempDir& dir, const std::string& text) {
  return WriteSettingsFile(dir.File("test.conf"), text);
}

std::string DatabaseName(const std::string& file, bool throughServer) {
  return throughServer ? fx::ServerName(file) : file;
}

void RunOn(const std::string& database, TConversionComponents& c, const TWindowOperations& window) {
  RunConversion(database, c, window, TServerNames::Allowed);
}

}  // namespace ostconvert::test
