// Rows in groups, each committed on its own: another connection's change between
// a group's read and its write is never overwritten (converted from the edit,
// found gone, or left alone when it is another row); a trigger's refusal in the
// middle of a group commits the rows before it and leaves it and the rows after
// it, with the one-by-one road's message; a shared id is left and named; a stop
// ends the run between groups; a view, texts of every length and a VARCHAR that
// the connection describes shorter than its texts all convert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion/write_back.h"
#include "database/errors.h"
#include "support/engine_support.h"
#include "support/other_connection.h"

namespace ostconvert::test {
namespace {

using TRoad = TConversionComponents::TRowRoad;

std::string ThreeRows(const fx::TempDir& dir, const std::vector<std::string>& ddl = {}) {
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file);
  if (!ddl.empty()) fx::Execute(file, ddl);
  for (int i = 1; i <= 3; ++i) fx::InsertRow(file, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  return file;
}

// Another connection commits right before the group's block is executed, after
// the group read the rows.
struct TBetween {
  const char* Name;
  std::vector<std::string> Ddl;
  const char* Sql;
  std::vector<fx::Row> Rows;  // id, xmldsc after the run
  const char* Failure;        // the run's message, "" for "Готово"
};

void PrintTo(const TBetween& t, std::ostream* os) { *os << t.Name; }

const TBetween kBetween[] = {
    {"edited",
     {},
     "update dbtable set xmldsc = '<urlsub>new</urlsub>' where id = 2",
     {{"1", "<url>1</url>"}, {"2", "<url>new</url>"}, {"3", "<url>3</url>"}},
     ""},
    {"set_to_null",
     {},
     "update dbtable set xmldsc = null where id = 2",
     {{"1", "<url>1</url>"}, {"2", std::nullopt}, {"3", "<url>3</url>"}},
     ""},
    {"deleted",
     {},
     "delete from dbtable where id = 2",
     {{"1", "<url>1</url>"}, {"3", "<url>3</url>"}},
     "1 selected row was no longer found by its id, since another connection deleted it or changed its id "
     "meanwhile; a new run converts it if it still holds a tag:\r\nid 2.\r\n"},
    {"same_id_inserted",  // no unique key: the guard writes only the version read
     {"create index dbtable_id on dbtable (id)"},
     "insert into dbtable (id, xmldsc) values (2, 'the other row')",
     {{"1", "<url>1</url>"}, {"2", "<url>2</url>"}, {"2", "the other row"}, {"3", "<url>3</url>"}},
     ""},
};

class BetweenReadAndWrite : public ::testing::TestWithParam<TBetween> {};

TEST_P(BetweenReadAndWrite, NoCommittedChangeIsOverwritten) {
  const TBetween& t = GetParam();
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = ThreeRows(dir, t.Ddl);
  const std::string db = fx::ServerName(file);
  TOtherConnectionAt other("isc_dsql_execute", "execute block", 1, db, t.Sql);
  auto c = ComponentsOnTheFaultClient();
  TRecordedWindow window;
  EXPECT_EQ(FailureOf([&] { RunOn(db, *c, window.Operations()); }), t.Failure);
  EXPECT_EQ(other.Log(), "ok");
  EXPECT_EQ(window.Calls.back() == "status Готово", std::string(t.Failure).empty());
  ExpectAllEnded(*c, file);
  EXPECT_EQ(fx::Rows(file, "select id, xmldsc from dbtable order by id, cast(xmldsc as varchar(100))"), t.Rows);
}

INSTANTIATE_TEST_SUITE_P(Changes, BetweenReadAndWrite, ::testing::ValuesIn(kBetween),
                         [](const auto& info) { return std::string(info.param.Name); });

// A trigger refuses row 3 of a group of five: rows 1 and 2 are committed, rows 3
// to 5 keep their texts, and the run fails with exactly the message the
// one-by-one road gives for that row, before the counter moves; on a table, and
// on a view of it, whose rows take no lock.
TEST(Groups, TriggerRefusalInTheMiddleStopsTheGroupWithTheOneByOneMessage) {
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  auto failureOn = [&](const fx::TempDir& dir, bool view, TRoad road, TRecordedWindow& window) {
    const std::string file = dir.File("db.fdb");
    const std::string table = view ? "base" : "dbtable";
    fx::CreateDatabase(file, {"create table " + table + " (id integer, xmldsc blob sub_type text)"});
    if (view) fx::Execute(file, {"create view dbtable (id, xmldsc) as select id, xmldsc from base"});
    fx::Execute(file, {"create exception row_refused 'row 3 is refused'",
                       "create trigger refuse for " + table +
                           " before update as begin if (new.id = 3) then exception row_refused; end"});
    for (int i = 1; i <= 5; ++i)
      fx::Execute(file, {"insert into " + table + " values (" + std::to_string(i) + ", '<urlsub>" + std::to_string(i) +
                         "</urlsub>')"});
    auto c = MakeComponents();
    c->RowRoad = road;
    const auto e = Thrown<EFIBInterBaseError>([&] { RunOn(fx::ServerName(file), *c, window.Operations()); });
    ExpectAllEnded(*c, file);
    EXPECT_EQ(fx::Rows(file, "select id, xmldsc from " + table + " order by id"),
              (std::vector<fx::Row>{{"1", "<url>1</url>"},
                                    {"2", "<url>2</url>"},
                                    {"3", "<urlsub>3</urlsub>"},
                                    {"4", "<urlsub>4</urlsub>"},
                                    {"5", "<urlsub>5</urlsub>"}}));
    return e ? std::string(e->what()) : std::string("no failure");
  };
  for (const bool view : {false, true}) {
    SCOPED_TRACE(view ? "a view" : "a table");
    fx::TempDir groupsDir, oneByOneDir;
    TRecordedWindow groups, oneByOne;
    const std::string message = failureOn(groupsDir, view, TRoad::ByConnection, groups);
    EXPECT_THAT(message, ::testing::HasSubstr("Row 3 is refused."));
    EXPECT_EQ(message, failureOn(oneByOneDir, view, TRoad::OneByOne, oneByOne));
    EXPECT_TRUE(groups.CountersOf("Label5").empty());
  }
}

// The largest group the run allows fits the engine's limits on a statement:
// two such groups and one row more, all converted.
TEST(Groups, TheLargestGroupFits) {
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file, "integer not null primary key");
  const int rows = 2 * kMaxRowsPerGroup + 1;
  fx::Execute(file, {"execute block as declare i integer = 1; begin while (i <= " + std::to_string(rows) +
                     ") do begin insert into dbtable values (:i, '<urlsub>' || :i || '</urlsub>'); i = i + 1; "
                     "end end"});
  auto c = MakeComponents();
  c->RowRoad = TRoad::InGroups;
  c->RowsPerGroup = kMaxRowsPerGroup;
  TRecordedWindow window;
  RunOn(file, *c, window.Operations());
  const std::string total = " / " + std::to_string(rows);
  EXPECT_EQ(window.CountersOf("Label5"),
            (std::vector<std::string>{std::to_string(kMaxRowsPerGroup) + total,
                                      std::to_string(2 * kMaxRowsPerGroup) + total, std::to_string(rows) + total}));
  EXPECT_EQ(window.Calls.back(), "status Готово");
  EXPECT_EQ(fx::Rows(file, "select count(*) from dbtable where xmldsc like '<url>%</url>'"),
            (std::vector<fx::Row>{{std::to_string(rows)}}));
}

// Two rows with one id, found by the group's read: both keep their texts, the
// rows around them are converted, and the run names the id.
TEST(Groups, SharedIdIsLeftAndNamed) {
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file);
  fx::InsertRow(file, "0", "<urlsub>0</urlsub>");
  fx::InsertRow(file, "1", "<urlsub>selected</urlsub>");
  fx::InsertRow(file, "1", "not selected");
  fx::InsertRow(file, "2", "<urlsub>2</urlsub>");
  auto c = MakeComponents();
  c->RowRoad = TRoad::InGroups;
  EXPECT_EQ(FailureOf([&] { RunOn(file, *c, TRecordedWindow().Operations()); }),
            "1 selected row was left as it was, since it cannot be written back safely; every other row is written "
            "back:\r\nid 1: the id is shared by 2 rows.\r\nRows that share an id: find them with select id, "
            "count(*) from dbtable group by id having count(*) > 1, give each of them an id of its own, then run the "
            "conversion again.\r\n");
  EXPECT_EQ(
      fx::Rows(file, "select id, xmldsc from dbtable order by id, cast(xmldsc as varchar(100))"),
      (std::vector<fx::Row>{
          {"0", "<url>0</url>"}, {"1", "<urlsub>selected</urlsub>"}, {"1", "not selected"}, {"2", "<url>2</url>"}}));
}

// A stop asked for after the first group ends the run before the next group:
// that group's rows stay converted, the next run does the rest.
TEST(Groups, StopIsHonouredBetweenGroups) {
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file);
  for (int i = 1; i <= 5; ++i) fx::InsertRow(file, std::to_string(i), "<urlsub>" + std::to_string(i) + "</urlsub>");
  auto c = MakeComponents();
  c->RowRoad = TRoad::InGroups;
  c->RowsPerGroup = 2;
  TRecordedWindow window;
  TWindowOperations operations = window.Operations();
  operations.StopRequested = [&] { return !window.CountersOf("Label5").empty(); };
  EXPECT_TRUE(Thrown<ERunInterrupted>([&] { RunOn(file, *c, operations); }));
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"2 / 5"}));
  ExpectAllEnded(*c, file);
  EXPECT_EQ(fx::Rows(file, "select count(*) from dbtable where xmldsc like '<url>%'"), (std::vector<fx::Row>{{"2"}}));
  TRecordedWindow next;
  RunOn(file, *c, next.Operations());
  EXPECT_EQ(next.Calls.back(), "status Готово");
  EXPECT_EQ(fx::Rows(file, "select count(*) from dbtable where xmldsc like '<url>%'"), (std::vector<fx::Row>{{"5"}}));
}

// dbtable a view of another table: no row can be read "with lock", but the
// record version guards the write; embedded and through the server, in groups
// as large as the run allows (a view's rows take more of the statement's
// contexts, and the group is made smaller until its block fits), and one by one.
class ViewAsDbtable : public ::testing::TestWithParam<std::tuple<bool, TRoad>> {};

TEST_P(ViewAsDbtable, Converts) {
  // Not a structured binding: the lambda below captures it, and clang 14 captures no binding.
  const bool throughServer = std::get<0>(GetParam());
  const TRoad road = std::get<1>(GetParam());
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  CreateViewDbtable(file, {{1, "<urlsub>1</urlsub>"}, {2, "<urlsub>2</urlsub><url   >2</url   >"}, {3, "other"}});
  auto c = MakeComponents();
  c->RowRoad = road;
  c->RowsPerGroup = kMaxRowsPerGroup;
  TRecordedWindow window;
  EXPECT_EQ(FailureOf([&] { RunOn(DatabaseName(file, throughServer), *c, window.Operations()); }), "");
  EXPECT_EQ(window.Calls.back(), "status Готово");
  ExpectAllEnded(*c, file);
  EXPECT_EQ(fx::Rows(file, "select id, xmldsc from base order by id"),
            (std::vector<fx::Row>{{"1", "<url>1</url>"}, {"2", "<url>2</url><url>2</url>"}, {"3", "other"}}));
}

INSTANTIATE_TEST_SUITE_P(Ways, ViewAsDbtable,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(TRoad::ByConnection, TRoad::OneByOne)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "through_the_server" : "embedded") +
                                  (std::get<1>(info.param) == TRoad::OneByOne ? "_one_by_one" : "");
                         });

// A view of two tables (made updatable by its trigger) gives no record version
// of its rows: no guard is safe, so the run fails before it writes anything,
// and says why. (Without the trigger the update itself is refused before any
// row.)
TEST(Groups, ViewWithoutRecordVersionsFailsBeforeWriting) {
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  CreateJoinViewDbtable(file);
  auto c = MakeComponents();
  TRecordedWindow window;
  const std::string failure = FailureOf([&] { RunOn(file, *c, window.Operations()); });
  EXPECT_THAT(failure, ::testing::StartsWith("Form1.pFIBQuery4:\r\n"));
  EXPECT_THAT(failure, ::testing::EndsWith(
                           "dbtable cannot give the record versions of its rows, so no row can be written back safely "
                           "while other connections work on it; nothing was written.\r\n"));
  EXPECT_TRUE(window.CountersOf("Label5").empty());
  ExpectAllEnded(*c, file);
  EXPECT_EQ(fx::Rows(file, "select xmldsc from b"), (std::vector<fx::Row>{{"<urlsub>1</urlsub>"}}));
}

// Short texts and texts around the limits where a text's road changes (inline
// up to 32,765 bytes, a text parameter up to 32,767, a BLOB of ours beyond), in
// one group: each comes back whole, converted, and the counter moves once.
TEST(Groups, ShortAndLongTextsInOneGroupComeBackWhole) {
  if (!fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file);
  const size_t lengths[] = {20, 32765, 32766, 32767, 32768, 40000, 70000, 20};
  auto text = [](size_t length, bool converted) {
    const std::string open = converted ? "<url>" : "<urlsub>", close = converted ? "</url>" : "</urlsub>";
    return open + std::string(length - 17, '\xe0') + close;  // 17: the unconverted tags
  };
  for (size_t i = 0; i < std::size(lengths); ++i) fx::InsertRow(file, std::to_string(i + 1), text(lengths[i], false));
  auto c = MakeComponents();
  TRecordedWindow window;
  RunOn(fx::ServerName(file), *c, window.Operations());
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"8 / 8"}));
  EXPECT_EQ(window.Calls.back(), "status Готово");
  for (size_t i = 0; i < std::size(lengths); ++i)
    EXPECT_TRUE(SameBytes(fx::XmldscOf(file, std::to_string(i + 1)), text(lengths[i], true))) << "row " << i + 1;
}

// VARCHAR(32765) in WIN1251 read under lc_ctype UTF8: the connection is told the
// column holds at most 8,191 characters; a row of 9,017 Cyrillic ones arrives
// whole as its stored bytes and is converted, as is every other row.
class DescribedShorter : public ::testing::TestWithParam<bool> {};

TEST_P(DescribedShorter, EveryStoredTextArrivesWhole) {
  const bool throughServer = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  fx::CreateDbtable(file, "integer", "varchar(32765)");
  const std::string cyrillic(9017, '\xe6');  // ж in windows-1251
  fx::InsertRow(file, "1", "<urlsub>" + cyrillic + "</urlsub>");
  fx::InsertRow(file, "2", "<urlsub>2</urlsub>");
  TDeploymentSettings settings = TestSettings();
  settings.LcCtype = "UTF8";
  auto c = MakeComponents(settings);
  TRecordedWindow window;
  EXPECT_EQ(FailureOf([&] { RunOn(DatabaseName(file, throughServer), *c, window.Operations()); }), "");
  EXPECT_EQ(window.Calls.back(), "status Готово");
  EXPECT_TRUE(SameBytes(fx::XmldscOf(file, "1"), "<url>" + cyrillic + "</url>"));
  EXPECT_TRUE(SameBytes(fx::XmldscOf(file, "2"), "<url>2</url>"));
}

INSTANTIATE_TEST_SUITE_P(Ways, DescribedShorter, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "through_the_server" : "embedded"; });

}  // namespace
}  // namespace ostconvert::test
