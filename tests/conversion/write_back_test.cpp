// The write-back trusts nothing it has not checked: an update that would change
// several rows is rolled back and the row left; a row that cannot be written back
// safely is left as it is while the run goes on, and the run then ends with
// ERowsLeft; a row changed by another connection meanwhile is written from its
// current version, or named when it is gone; every id type finds its row again;
// a stop request ends the run cleanly.
#include "conversion/write_back.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "database/errors.h"
#include "support/engine_support.h"
#include "support/other_connection.h"

namespace ostconvert::test {
namespace {

// What the message of a run that met an id shared by several rows ends with.
const std::string kSharedIdHint =
    "Rows that share an id: find them with select id, count(*) from dbtable group by id having count(*) > 1, give "
    "each of them an id of its own, then run the conversion again.\r\n";

struct TSharedId {
  const char* Name;
  std::string IdType;
  std::vector<std::string> Ids;  // the selected row's id first, then the unselected one
};

void PrintTo(const TSharedId& t, std::ostream* os) { *os << t.Name; }

const TSharedId kSharedIds[] = {
    {"no_unique_id", "integer", {"1", "1"}},
    {"trailing_blank", "varchar(10)", {"k", "k "}},
    {"case_insensitive", "varchar(10) character set utf8 collate unicode_ci", {"ABC", "abc"}},
};

class SharedId : public ::testing::TestWithParam<TSharedId> {};

// The selected row's id finds a row that was never selected too: the row's read
// (or the update's row count) says so, nothing is written, both rows keep their
// texts, the rows around them are converted, and the run ends saying which row
// it left.
TEST_P(SharedId, UpdateOfSeveralRowsIsRolledBackAndTheRowLeft) {
  const TSharedId& t = GetParam();
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, t.IdType);
  fx::InsertRow(db, "0", "<urlsub>b</urlsub>");
  fx::InsertRow(db, t.Ids[0], "<urlsub>selected</urlsub>");
  fx::InsertRow(db, t.Ids[1], "not selected");
  fx::InsertRow(db, "2", "<urlsub>a</urlsub>");

  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<ERowsLeft>([&] { RunConversion(db, *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Count, 1);
  EXPECT_EQ(std::string(e->what()),
            "1 selected row was left as it was, since it cannot be written back safely; every other row is written "
            "back:\r\nid " +
                t.Ids[0] + ": the id is shared by 2 rows.\r\n" + kSharedIdHint);
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_NE(window.Calls.back(), "status Готово");
  ExpectAllEnded(*c, db);
  EXPECT_EQ(
      fx::Rows(db, "select xmldsc from dbtable order by cast(xmldsc as varchar(100))"),
      (std::vector<fx::Row>{{"<url>a</url>"}, {"<url>b</url>"}, {"<urlsub>selected</urlsub>"}, {"not selected"}}));
}

INSTANTIATE_TEST_SUITE_P(Ids, SharedId, ::testing::ValuesIn(kSharedIds),
                         [](const auto& info) { return std::string(info.param.Name); });

// A NULL id in the middle: that row is left, the rows after it are converted,
// and the run ends with a message that names the row and the reason.
TEST(WriteBack, NullIdRowIsLeftAndTheRunGoesOn) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  fx::InsertRow(db, "1", "<urlsub>1</urlsub>");
  fx::InsertRow(db, std::nullopt, "<urlsub>n</urlsub><url   >n</url   >");
  fx::InsertRow(db, "3", "<urlsub>3</urlsub>");
  auto c = MakeComponents();
  TRecordedWindow window;
  const auto e = Thrown<ERowsLeft>([&] { RunConversion(db, *c, window.Operations()); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Count, 2);  // selected by both passes
  EXPECT_EQ(std::string(e->what()),
            "2 selected rows were left as they were, since they cannot be written back safely; every other row is "
            "written back:\r\n"
            "a row without an id (NULL): it cannot be found again.\r\n"
            "a row without an id (NULL): it cannot be found again.\r\n");
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(window.CountersOf("Label6"), (std::vector<std::string>{"1 / 1"}));
  EXPECT_EQ(window.Calls.back(), "Label6 1 / 1");
  ExpectAllEnded(*c, db);
  EXPECT_EQ(fx::Rows(db, "select id, xmldsc from dbtable order by id nulls last"),
            (std::vector<fx::Row>{
                {"1", "<url>1</url>"}, {"3", "<url>3</url>"}, {std::nullopt, "<urlsub>n</urlsub><url   >n</url   >"}}));
}

// Many rows left: the first ten are named, the rest counted.
TEST(WriteBack, MessageNamesTheFirstTenRowsLeft) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  for (int i = 0; i < 12; ++i) fx::InsertRow(db, "7", "<urlsub>" + std::to_string(i) + "</urlsub>");
  auto c = MakeComponents();
  const auto e = Thrown<ERowsLeft>([&] { RunAndRecord(db, *c); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Count, 12);
  std::string expected =
      "12 selected rows were left as they were, since they cannot be written back safely; every other row is "
      "written back:\r\n";
  // The id once, with how many rows share it, and how to find them.
  expected += "id 7: the id is shared by 12 rows.\r\n" + kSharedIdHint;
  EXPECT_EQ(std::string(e->what()), expected);
}

// Another connection changes a selected row while the run is between rows
// (after row 1, before row 2): each row is rewritten from its version of that
// moment, found by its id, so no committed edit is lost or written into another
// row; a row no row has the id of any more is named, and the run does not end
// "Готово" (a new run converts one that moved).
struct TConcurrentEdit {
  const char* Name;
  std::vector<std::string> Statements;  // committed by the other connection
  std::vector<fx::Row> Rows;            // id, xmldsc after the run, by id
  const char* Gone;                     // the run's message, or "" for "Готово"
};

void PrintTo(const TConcurrentEdit& t, std::ostream* os) { *os << t.Name; }

const char* const kRow2Gone =
    "1 selected row was no longer found by its id, since another connection deleted it or changed its id meanwhile; "
    "a new run converts it if it still holds a tag:\r\nid 2.\r\n";

const TConcurrentEdit kConcurrentEdits[] = {
    {"edited",
     {"update dbtable set xmldsc = '<urlsub>new</urlsub>' where id = 2"},
     {{"1", "<url>1</url>"}, {"2", "<url>new</url>"}, {"3", "<url>3</url>"}, {"4", "other"}},
     ""},
    {"edited_to_hold_no_tag",
     {"update dbtable set xmldsc = 'no tag now' where id = 2"},
     {{"1", "<url>1</url>"}, {"2", "no tag now"}, {"3", "<url>3</url>"}, {"4", "other"}},
     ""},
    {"deleted",
     {"delete from dbtable where id = 2"},
     {{"1", "<url>1</url>"}, {"3", "<url>3</url>"}, {"4", "other"}},
     kRow2Gone},
    {"deleted_and_inserted_again",
     {"delete from dbtable where id = 2", "insert into dbtable values (2, '<urlsub>again</urlsub>')"},
     {{"1", "<url>1</url>"}, {"2", "<url>again</url>"}, {"3", "<url>3</url>"}, {"4", "other"}},
     ""},
    {"ids_swapped",
     {"update dbtable set id = -2 where id = 2", "update dbtable set id = 2 where id = 3",
      "update dbtable set id = 3 where id = -2"},
     {{"1", "<url>1</url>"}, {"2", "<url>3</url>"}, {"3", "<url>2</url>"}, {"4", "other"}},
     ""},
    {"renumbered",
     {"update dbtable set id = 20 where id = 2"},
     {{"1", "<url>1</url>"}, {"3", "<url>3</url>"}, {"4", "other"}, {"20", "<urlsub>2</urlsub>"}},
     kRow2Gone},
    {"another_row_given_its_text",
     {"update dbtable set xmldsc = '<urlsub>2</urlsub>' where id = 4", "update dbtable set xmldsc = 'b' where id = 2"},
     {{"1", "<url>1</url>"}, {"2", "b"}, {"3", "<url>3</url>"}, {"4", "<urlsub>2</urlsub>"}},
     ""},
};

// The roads a row takes: one by one (embedded, and through the server), and in
// groups, here of one row, so that the edit comes between two groups.
struct TRoad {
  const char* Name;
  bool ThroughServer;
  TConversionComponents::TRowRoad Road;
  int RowsPerGroup;
};

const TRoad kRoads[] = {
    {"embedded", false, TConversionComponents::TRowRoad::ByConnection, 0},
    {"through_the_server", true, TConversionComponents::TRowRoad::OneByOne, 0},
    {"in_groups_through_the_server", true, TConversionComponents::TRowRoad::ByConnection, 1},
};

class ConcurrentEdit : public ::testing::TestWithParam<std::tuple<TConcurrentEdit, TRoad>> {};

TEST_P(ConcurrentEdit, EachRowIsWrittenFromItsCurrentVersion) {
  // Not a structured binding: the lambdas below capture t, and clang 14 captures no binding.
  const TConcurrentEdit& t = std::get<0>(GetParam());
  const auto& road = std::get<1>(GetParam());
  if (road.ThroughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  const std::string db = DatabaseName(file, road.ThroughServer);
  fx::CreateDbtable(file, "integer not null primary key");
  for (int i = 1; i <= 3; ++i) fx::InsertRow(file, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  fx::InsertRow(file, "4", "other");

  auto c = MakeComponents();
  c->RowRoad = road.Road;
  c->RowsPerGroup = road.RowsPerGroup;
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  operations.PassProgress = [&](const TConversionPass& pass, int done, int total) {
    if (window.Progress(pass, done, total) == "1 / 3") fx::Execute(db, t.Statements);
  };
  const std::string failure = FailureOf([&] { RunOn(db, *c, operations); });
  EXPECT_EQ(failure, t.Gone);
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(window.Calls.back() == "status Готово", std::string(t.Gone).empty());
  ExpectAllEnded(*c, file);
  EXPECT_EQ(fx::Rows(file, "select id, xmldsc from dbtable order by id"), t.Rows);
}

INSTANTIATE_TEST_SUITE_P(Edits, ConcurrentEdit,
                         ::testing::Combine(::testing::ValuesIn(kConcurrentEdits), ::testing::ValuesIn(kRoads)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

// A row renumbered during the run is converted by the next run.
TEST(WriteBack, RowRenumberedMeanwhileIsConvertedByTheNextRun) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  auto c = MakeComponents();
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  operations.PassProgress = [&](const TConversionPass& pass, int done, int total) {
    if (window.Progress(pass, done, total) == "1 / 3") fx::Execute(db, {"update dbtable set id = 30 where id = 3"});
  };
  const auto e = Thrown<ERowsLeft>([&] { RunConversion(db, *c, operations); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Count, 1);
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(1, 0));
  EXPECT_EQ(fx::Rows(db, "select id, xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"1", "<url>1</url>"}, {"2", "<url>2</url><url>2</url>"}, {"30", "<url>3</url>"}}));
}

// A stop asked for before the first row (Ctrl-C during the attach) writes nothing.
TEST(WriteBack, StopRequestBeforeTheFirstRowWritesNothing) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  auto c = MakeComponents();
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  operations.StopRequested = [] { return true; };
  EXPECT_TRUE(Thrown<ERunInterrupted>([&] { RunConversion(db, *c, operations); }));
  EXPECT_TRUE(window.CountersOf("Label5").empty());
  ExpectAllEnded(*c, db);
  EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc like '%urlsub%'"), (std::vector<fx::Row>{{"3"}}));
}

struct TIdType {
  const char* Name;
  std::string IdType;
  std::vector<std::string> Values;  // SQL expressions, computed by the engine
};

void PrintTo(const TIdType& t, std::ostream* os) { *os << t.Name; }

const TIdType kIdTypes[] = {
    {"double_precision",
     "double precision",
     {"0.1e0 + 0.2e0", "1e0 / 3e0", "2e0 / 3e0", "1e0 + power(2e0, -52)", "-0e0", "1e300", "1.7976931348623157e308",
      "power(2e0, -1021)", "123456789.12345679e0", "9007199254740993e0", "pi()", "exp(1e0)", "1e0 / 7e0 * 1e-200",
      "-1e0 / 9e0 * 1e200", "1e23"}},
    {"float", "float", {"cast(0.1e0 as float)", "cast(1e0 / 3e0 as float)", "cast(-3.4e38 as float)"}},
    {"numeric_18_4", "numeric(18,4)", {"12345678901234.5678", "-0.0001", "-922337203685477.5807"}},
    {"decimal_9_2", "decimal(9,2)", {"1234567.89", "-0.01"}},
    {"date", "date", {"date '2024-02-29'", "date '0001-01-01'", "date '9999-12-31'", "date '1858-11-16'"}},
    {"time", "time", {"time '23:59:59.9999'", "time '00:00:00.0001'", "time '12:34:56.7891'"}},
    {"timestamp",
     "timestamp",
     {"timestamp '2024-02-29 13:14:15.1234'", "timestamp '0001-01-01 00:00:00.0001'",
      "timestamp '9999-12-31 23:59:59.9999'"}},
    {"boolean", "boolean", {"true", "false"}},
    {"char_with_blanks", "char(6)", {"'a'", "'b c'"}},
};

class IdTypes : public ::testing::TestWithParam<TIdType> {};

// Each id's text converts back to exactly the stored value: every row ends
// converted, and the run ends "Готово".
TEST_P(IdTypes, EveryRowIsFoundAgain) {
  const TIdType& t = GetParam();
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, t.IdType);
  std::vector<std::string> inserts;
  for (size_t i = 0; i < t.Values.size(); ++i)
    inserts.push_back("insert into dbtable (id, xmldsc) values (" + t.Values[i] + ", '<urlsub>" + std::to_string(i) +
                      "</urlsub>')");
  if (t.IdType == "double precision") {
    // Random doubles with all 53 bits in use, over many magnitudes.
    for (int i = 0; i < 200; ++i)
      inserts.push_back("insert into dbtable (id, xmldsc) values (rand() * power(10e0, " + std::to_string(i % 40 - 20) +
                        "), '<urlsub>r</urlsub>')");
  }
  fx::Execute(db, inserts);
  const std::vector<fx::Row> rows = fx::Rows(db, "select count(*) from dbtable");

  auto c = MakeComponents();
  TRecordedWindow window;
  RunConversion(db, *c, window.Operations());
  EXPECT_EQ(window.Calls.back(), "status Готово");
  EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc like '<url>%</url>'"), rows);
  EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable"), rows);
}

INSTANTIATE_TEST_SUITE_P(Types, IdTypes, ::testing::ValuesIn(kIdTypes),
                         [](const auto& info) { return std::string(info.param.Name); });

// Doubles the server reads from no text (it refuses 4.45e-308 and smaller) or
// reads to a neighbour: given back as doubles, they find their rows too.
TEST(WriteBack, DoubleIdsThatNoTextFindsAreFoundToo) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, "double precision");
  fx::Execute(db, {"insert into dbtable (id, xmldsc) values (power(2e0, -1074), '<urlsub>1</urlsub>')",
                   "insert into dbtable (id, xmldsc) values (power(2e0, -1022), '<urlsub>2</urlsub>')",
                   "insert into dbtable (id, xmldsc) values (1e0 / 7e0 * 1e-200, '<urlsub>3</urlsub>')"});
  ASSERT_EQ(fx::Rows(db, "select count(*) from dbtable where id = '1.4285714285714284e-201'"),
            (std::vector<fx::Row>{{"0"}}));
  auto c = MakeComponents();
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(3, 0));
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by cast(xmldsc as varchar(100))"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url>"}, {"<url>3</url>"}}));
}

// A stop request after the first row: that row stays converted, the run closes
// what it opened and says it was interrupted; the next run does the rest.
TEST(WriteBack, StopRequestEndsTheRunAfterTheRowsTransaction) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);
  auto c = MakeComponents();
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  operations.StopRequested = [&] { return !window.CountersOf("Label5").empty(); };
  const auto e = Thrown<ERunInterrupted>([&] { RunConversion(db, *c, operations); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->what(), "The run was interrupted.");
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3"}));
  ExpectAllEnded(*c, db);
  EXPECT_EQ(fx::Rows(db, "select count(*) from dbtable where xmldsc like '%urlsub%'"), (std::vector<fx::Row>{{"2"}}));
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(2, 1));
}

// The run's attachment is shut down by another connection mid-pass: that is a
// failure of the run, not a row after row "left" for a text that cannot be read.
class LostConnection : public ::testing::TestWithParam<bool> {};

TEST_P(LostConnection, FailsTheRunInsteadOfLeavingEveryLaterRow) {
  const bool throughServer = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  const std::string db = DatabaseName(file, throughServer);
  fx::CreateDbtable(file);
  for (int i = 1; i <= 3; ++i) fx::InsertRow(db, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  auto c = MakeComponents();
  c->RowsPerGroup = 1;  // through the server: the shutdown comes after the first group
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  bool shut = false;
  operations.PassProgress = [&](const TConversionPass& pass, int done, int total) {
    window.Progress(pass, done, total);
    if (!shut) {
      shut = true;
      fx::Execute(db, {"delete from mon$attachments where mon$attachment_id <> current_connection"});
    }
  };
  const auto e = Thrown<EFIBInterBaseError>([&] { RunOn(db, *c, operations); });
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->HasErrorCode(isc_att_shutdown)) << e->what();
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(fx::Rows(db, "select id, xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"1", "<url>1</url>"}, {"2", "<urlsub>2</urlsub>"}, {"3", "<urlsub>3</urlsub>"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, LostConnection, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "through_the_server" : "embedded"; });

const char* const kShutDownOthers = "delete from mon$attachments where mon$attachment_id <> current_connection";

// dbtable(id, xmldsc) with rows 1..3 "<urlsub>N</urlsub>" and what else the case needs.
std::string ThreeRowDb(const fx::TempDir& dir, bool throughServer, const std::vector<std::string>& ddl = {},
                       const std::string& xmldscType = "blob sub_type text") {
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file, "integer", xmldscType);
  if (!ddl.empty()) fx::Execute(file, ddl);
  for (int i = 1; i <= 3; ++i) fx::InsertRow(file, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  return DatabaseName(file, throughServer);
}

std::string WayName(bool throughServer) { return throughServer ? "through_the_server" : "embedded"; }

// Another connection commits a second row with the row's id between the row's
// locked read and its update: the update's row count says 2, the update is
// rolled back and the row left, so neither row's text is written into the other.
// Only a unique key on id alone makes that impossible, so anything less (no
// index, an index that is not unique, a unique key on id and another column)
// has the count checked.
struct TNotUnique {
  const char* Name;
  std::vector<std::string> Ddl;
  const char* Insert;  // the other connection's row with id 2
};

void PrintTo(const TNotUnique& t, std::ostream* os) { *os << t.Name; }

const TNotUnique kNotUnique[] = {
    {"no_index", {}, "insert into dbtable (id, xmldsc) values (2, 'the other row')"},
    {"index_that_is_not_unique",
     {"create index dbtable_id on dbtable (id)"},
     "insert into dbtable (id, xmldsc) values (2, 'the other row')"},
    {"unique_on_id_and_another_column",
     {"alter table dbtable add k integer default 0 not null", "create unique index dbtable_id_k on dbtable (id, k)"},
     "insert into dbtable (id, xmldsc, k) values (2, 'the other row', 1)"},
};

class SameIdCommittedMeanwhile : public ::testing::TestWithParam<std::tuple<TNotUnique, bool>> {};

TEST_P(SameIdCommittedMeanwhile, TheUpdatesRowCountLeavesTheRow) {
  const auto& [t, throughServer] = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string db = ThreeRowDb(dir, throughServer, t.Ddl);
  TOtherConnectionAt other("isc_dsql_execute", "update dbtable", 2, db, t.Insert);
  auto c = ComponentsOnTheFaultClient();
  c->RowRoad = TConversionComponents::TRowRoad::OneByOne;  // the road whose calls these are
  TRecordedWindow window;
  const auto e = Thrown<ERowsLeft>([&] { RunOn(db, *c, window.Operations()); });
  EXPECT_EQ(other.Log(), "ok");
  ASSERT_TRUE(e);
  EXPECT_EQ(std::string(e->what()),
            "1 selected row was left as it was, since it cannot be written back safely; every other row is written "
            "back:\r\nid 2: the id is shared by 2 rows.\r\n" +
                kSharedIdHint);
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  ExpectAllEnded(*c, dir.File("db.fdb"));
  EXPECT_EQ(fx::Rows(dir.File("db.fdb"), "select id, xmldsc from dbtable order by id, cast(xmldsc as varchar(100))"),
            (std::vector<fx::Row>{
                {"1", "<url>1</url>"}, {"2", "<urlsub>2</urlsub>"}, {"2", "the other row"}, {"3", "<url>3</url>"}}));
}

INSTANTIATE_TEST_SUITE_P(Keys, SameIdCommittedMeanwhile,
                         ::testing::Combine(::testing::ValuesIn(kNotUnique), ::testing::Bool()), [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + WayName(std::get<1>(info.param));
                         });

// dbtable a view, whose rows take no lock: another connection commits an edit
// of row 2 between its read and its update, which then finds the row no longer
// the version it read and reads it again; the edit is converted, not
// overwritten; or the row is gone by then, and named.
class ViewRowEditedMeanwhile : public ::testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(ViewRowEditedMeanwhile, IsReadAgainNotOverwritten) {
  const auto [deleted, throughServer] = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  CreateViewDbtable(file, {{1, "<urlsub>1</urlsub>"}, {2, "<urlsub>2</urlsub>"}, {3, "<urlsub>3</urlsub>"}});
  const std::string db = DatabaseName(file, throughServer);
  TOtherConnectionAt other(
      "isc_dsql_execute", "update dbtable", 2, db,
      deleted ? "delete from base where id = 2" : "update base set xmldsc = '<urlsub>new</urlsub>' where id = 2");
  auto c = ComponentsOnTheFaultClient();
  c->RowRoad = TConversionComponents::TRowRoad::OneByOne;
  TRecordedWindow window;
  EXPECT_EQ(FailureOf([&] { RunOn(db, *c, window.Operations()); }), deleted ? kRow2Gone : "");
  EXPECT_EQ(other.Log(), "ok");
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  ExpectAllEnded(*c, file);
  std::vector<fx::Row> rows{{"1", "<url>1</url>"}, {"2", "<url>new</url>"}, {"3", "<url>3</url>"}};
  if (deleted) rows.erase(rows.begin() + 1);
  EXPECT_EQ(fx::Rows(file, "select id, xmldsc from base order by id"), rows);
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewRowEditedMeanwhile, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "deleted_" : "edited_") +
                                  WayName(std::get<1>(info.param));
                         });

// Another connection sets a selected row's text to NULL before the row's turn:
// the row is found holding no text, and stays NULL (written back it would
// become an empty text); the run goes on and ends "Готово".
class TextSetToNullMeanwhile : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(TextSetToNullMeanwhile, StaysNull) {
  const auto& [xmldscType, throughServer] = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string db = ThreeRowDb(dir, throughServer, {}, xmldscType);
  TOtherConnectionAt other("isc_dsql_execute", " with lock", 2, db, "update dbtable set xmldsc = null where id = 2");
  auto c = ComponentsOnTheFaultClient();
  c->RowRoad = TConversionComponents::TRowRoad::OneByOne;  // the road whose calls these are
  TRecordedWindow window;
  RunOn(db, *c, window.Operations());
  EXPECT_EQ(other.Log(), "ok");
  EXPECT_EQ(window.Calls.back(), "status Готово");
  ExpectAllEnded(*c, dir.File("db.fdb"));
  EXPECT_EQ(fx::Rows(dir.File("db.fdb"), "select id, xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"1", "<url>1</url>"}, {"2", std::nullopt}, {"3", "<url>3</url>"}}));
}

INSTANTIATE_TEST_SUITE_P(Columns, TextSetToNullMeanwhile,
                         ::testing::Combine(::testing::Values("blob sub_type text", "varchar(100)"), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).rfind("blob", 0) == 0 ? "blob" : "varchar") +
                                  "_" + WayName(std::get<1>(info.param));
                         });

// The run's attachment shut down while a selection is read is a lost connection,
// not a selection that a damaged page cut short: no gfix/gbak advice, nothing
// written.
class ShutDownDuringTheSelection : public ::testing::TestWithParam<bool> {};

TEST_P(ShutDownDuringTheSelection, IsALostConnectionNotADamagedDatabase) {
  const bool throughServer = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file);
  // Enough rows that a server's reply cannot hold them all: the fetch after the
  // shutdown has to ask the server again.
  fx::Execute(file, {"execute block as declare i integer = 1; begin while (i <= 3000) do begin "
                     "insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); i = i + 1; end end"});
  const std::string db = DatabaseName(file, throughServer);
  TOtherConnectionAt other("isc_dsql_fetch", "select id from dbtable", 2, db, kShutDownOthers);
  auto c = ComponentsOnTheFaultClient();
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunOn(db, *c, window.Operations()); });
  EXPECT_EQ(other.Log(), "ok");
  ASSERT_TRUE(e);
  const std::string message = e->what();
  EXPECT_TRUE(e->HasErrorCode(isc_att_shutdown)) << message;
  EXPECT_THAT(message, ::testing::StartsWith("Form1.pFIBQuery1:\r\n"));
  EXPECT_THAT(message, ::testing::Not(::testing::HasSubstr("gfix")));
  EXPECT_TRUE(window.CountersOf("Label5").empty());
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(fx::Rows(file, "select count(*) from dbtable where xmldsc like '<urlsub>%'"),
            (std::vector<fx::Row>{{"3000"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ShutDownDuringTheSelection, ::testing::Bool(),
                         [](const auto& info) { return WayName(info.param); });

// The connection lost right before a long text's BLOB is opened (to read it),
// while it is read, or before one is created (to write it back): the run fails
// naming the statement whose BLOB it was, and the row stays as it was.
struct TBlobStep {
  const char* Name;
  const char* Function;
  int At;  // that function's call
  const char* Component;
};

void PrintTo(const TBlobStep& t, std::ostream* os) { *os << t.Name; }

const TBlobStep kBlobSteps[] = {
    {"read", "isc_open_blob2", 1, "Form1.pFIBQuery3:\r\n"},
    {"read_partway", "isc_get_segment", 3, "Form1.pFIBQuery3:\r\n"},
    {"write", "isc_create_blob2", 1, "Form1.pFIBQuery2:\r\n"},
};

class LostBeforeTheBlob : public ::testing::TestWithParam<std::tuple<TBlobStep, bool>> {};

TEST_P(LostBeforeTheBlob, NamesTheStatementOfThatBlob) {
  const auto& [t, throughServer] = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file);
  // Stored in small segments, so that a server's reply cannot hold them all.
  const std::string text = "<urlsub>" + std::string(400000, 'x') + "</urlsub>";
  fx::InsertRow(file, "1", text, 1000);
  const std::string db = DatabaseName(file, throughServer);
  TOtherConnectionAt other(t.Function, "", t.At, db, kShutDownOthers);
  auto c = ComponentsOnTheFaultClient();
  c->RowRoad = TConversionComponents::TRowRoad::OneByOne;  // the road whose calls these are
  TRecordedWindow window;
  const auto e = Thrown<EFIBInterBaseError>([&] { RunOn(db, *c, window.Operations()); });
  EXPECT_EQ(other.Log(), "ok");
  ASSERT_TRUE(e);
  // Through the server the shutdown may reach the client as the connection
  // closed under it.
  EXPECT_TRUE(IsConnectionLost(*e)) << e->what();
  EXPECT_THAT(std::string(e->what()), ::testing::StartsWith(t.Component));
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_TRUE(SameBytes(fx::XmldscOf(file, "1"), text));
}

INSTANTIATE_TEST_SUITE_P(Steps, LostBeforeTheBlob,
                         ::testing::Combine(::testing::ValuesIn(kBlobSteps), ::testing::Bool()), [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + WayName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace ostconvert::test
