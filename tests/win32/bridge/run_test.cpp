// The Windows build's conversion run against a real database: the program's own
// client calls (stdcall, 32-bit structures, windows-1251 file names) go through the
// fbclient.dll beside this test to the loopback Firebird server. The databases are
// local files in the program's eyes (Z:\tmp\...).
#include "conversion/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/errors.h"
#include "database/errors.h"
#include "platform/os.h"
#include "server_database.h"
#include "support/run_support.h"

namespace ostconvert::win32::test {
namespace {

using ostconvert::test::ExpectAllEnded;
using ostconvert::test::TestSettings;
using ostconvert::test::Thrown;
using ostconvert::test::TRecordedWindow;

// The test settings with ./fbclient.dll, the bridge, beside this test.
std::unique_ptr<TConversionComponents> MakeComponents() {
  return ostconvert::test::MakeComponents(TestSettings(), os::ProgramDirectory());
}

// Rows 1..n: "<urlsub>i</urlsub>".
void CreateWithRows(const TServerDatabase& db, int n) {
  std::vector<std::string> statements{kDbtable};
  for (int i = 1; i <= n; ++i)
    statements.push_back("insert into dbtable values (" + std::to_string(i) + ", '<urlsub>" + std::to_string(i) +
                         "</urlsub>')");
  db.Create(statements);
}

const std::string kCyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xa8\xb8\xb9";  // windows-1251

// Both passes, with their counters; windows-1251 bytes in the text and in the
// file's name survive the trip (the name as the server's file system has it: the
// program's check that the file exists asks wine, not the bridge).
TEST(BridgeRun, ConvertsBothPassesWithTheirCounters) {
  for (const std::string& label : {std::string("db.fdb"), std::string("\xe1\xe0\xe7\xe0.fdb")}) {  // "база"
    SCOPED_TRACE(label);
    TServerDatabase db(label);
    db.Create({kDbtable, "insert into dbtable values (1, '<urlsub>1</urlsub>')",
               "insert into dbtable values (2, '<urlsub>2</urlsub><url   >2</url   >')",
               "insert into dbtable values (3, '<root>" + kCyrillic + "<urlsub>" + kCyrillic + "</urlsub></root>')",
               "insert into dbtable values (4, '<url>plain</url>')", "insert into dbtable values (5, null)",
               "insert into dbtable values (6, '<url   >x</url   >\xff')"});

    auto c = MakeComponents();
    TRecordedWindow window;
    RunConversion(db.Name(), *c, window.Operations());

    EXPECT_EQ(window.Calls.front(), "status Работаем");
    // Through the server the rows travel in groups: each pass's counter moves once.
    EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"3 / 3"}));
    EXPECT_EQ(window.CountersOf("Label6"), (std::vector<std::string>{"2 / 2"}));
    EXPECT_EQ(window.Calls.back(), "status Готово");
    const std::optional<std::string> expected[] = {"<url>1</url>",
                                                   "<url>2</url><url>2</url>",
                                                   "<root>" + kCyrillic + "<url>" + kCyrillic + "</url></root>",
                                                   "<url>plain</url>",
                                                   std::nullopt,
                                                   "<url>x</url>\xff"};
    for (int id = 1; id <= 6; ++id) EXPECT_EQ(db.XmldscOf(id), expected[id - 1]) << "row " << id;
    ExpectAllEnded(*c);
    EXPECT_EQ(db.OtherAttachmentCount(), 0);
  }
}

// A second connection holds an uncommitted change of row 3: the other rows are
// converted, row 3 is tried again once they are done, then left as it is and
// named with what to do; once the lock is gone the next run converts it.
TEST(BridgeRun, RowLockedByASecondConnection) {
  TServerDatabase db("locked.fdb");
  CreateWithRows(db, 5);
  auto c = MakeComponents();
  TRecordedWindow window;
  {
    THold other(db);
    other.Execute("update dbtable set xmldsc = 'held' where id = 3");
    const auto e = Thrown<ERowsLeft>([&] { RunConversion(db.Name(), *c, window.Operations()); });
    ASSERT_TRUE(e);
    EXPECT_EQ(std::string(e->what()),
              "1 selected row was left as it was, since another connection held it (a change not yet committed) "
              "until its pass ended; a new run converts it once the product lets it go:\r\nid 3.\r\n");
    // The rows travel in groups through the server: the counter moves after each.
    EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"4 / 5", "5 / 5"}));
    EXPECT_NE(window.Calls.back(), "status Готово");
    ExpectAllEnded(*c);
    EXPECT_EQ(db.OtherAttachmentCount(), 1);  // only the holder
    other.Rollback();
  }
  const std::optional<std::string> expected[] = {"<url>1</url>", "<url>2</url>", "<urlsub>3</urlsub>", "<url>4</url>",
                                                 "<url>5</url>"};
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(db.XmldscOf(id), expected[id - 1]) << "row " << id;

  TRecordedWindow again;
  RunConversion(db.Name(), *c, again.Operations());
  EXPECT_EQ(again.CountersOf("Label5"), (std::vector<std::string>{"1 / 1"}));
  EXPECT_EQ(db.XmldscOf(3), "<url>3</url>");
}

// The server's answer about a file that is no database, word for word as the
// Linux build shows it, with the name as the server has it; the connection stays
// closed, so another file can be chosen at once.
TEST(BridgeRun, FileThatIsNoDatabase) {
  TServerDatabase notes("notes.fdb");
  notes.WriteFile("these are notes, not a database\n");
  TServerDatabase db("db.fdb");
  CreateWithRows(db, 1);
  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(notes.Name(), *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Message(),
            "Form1.pFIBDatabase1:\r\n"
            "Unsuccessful execution caused by a system error that precludes successful execution of subsequent "
            "statements.\r\n"
            "I/O error during \"read\" operation for file \"" +
                notes.LinuxPath() +
                "\".\r\n"
                "File size is less than expected.\r\n");
  EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
  ExpectAllEnded(*c);

  TRecordedWindow next;
  RunConversion(db.Name(), *c, next.Operations());
  EXPECT_EQ(next.CountersOf("Label5"), (std::vector<std::string>{"1 / 1"}));
  EXPECT_EQ(db.XmldscOf(1), "<url>1</url>");
}

// The texts built from the server's status vector (SQL message, interpreted
// lines, SQLCODE) reach the window whole: word for word what the Linux build
// shows for the same database on the same server.
TEST(BridgeRun, FailureTexts) {
  TServerDatabase db("nodbtable.fdb");
  db.Create({"create table other (id integer, xmldsc blob sub_type text)"});
  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunConversion(db.Name(), *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Message(),
            "Form1.pFIBQuery1:\r\n"
            "Undefined name.\r\n"
            "Dynamic SQL Error.\r\n"
            "SQL error code = -204.\r\n"
            "Table unknown.\r\n"
            "DBTABLE.\r\n"
            "At line 1, column 16.\r\n");
  EXPECT_EQ(e->SQLCode, -204);
  EXPECT_EQ(window.Calls, (std::vector<std::string>{"status Работаем"}));
  ExpectAllEnded(*c);
  EXPECT_EQ(db.OtherAttachmentCount(), 0);
}

}  // namespace
}  // namespace ostconvert::win32::test
