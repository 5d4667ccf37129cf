// Runs of the conversion against database files made by the tests.
#include <gtest/gtest.h>

#include "support/engine_support.h"

namespace ostconvert::test {
namespace {

const std::string kCyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! \xa8\xb8\xb9";  // windows-1251

struct TColumnTypes {
  const char* Name;
  std::string IdType;
  std::string XmldscType;
  std::vector<std::string> Ids;  // literal texts of the ids of rows 0..5
};

void PrintTo(const TColumnTypes& t, std::ostream* os) { *os << t.Name; }

const TColumnTypes kTypes[] = {
    {"integer_blob", "integer", "blob sub_type text", {"1", "2", "3", "4", "5", "-6"}},
    {"bigint_blob",
     "bigint",
     "blob sub_type text",
     {"9000000000000000001", "2", "-9000000000000000003", "4", "5", "6"}},
    {"char_blob", "char(8)", "blob sub_type text", {"a1", "b 2", "c3", "d4", "e5", "f6"}},
    {"integer_varchar", "integer", "varchar(8000)", {"1", "2", "3", "4", "5", "6"}},
    {"bigint_varchar", "bigint", "varchar(8000)", {"1", "9000000000000000002", "3", "4", "5", "6"}},
    {"char_varchar", "char(8)", "varchar(8000)", {"a1", "b 2", "c3", "d4", "e5", "f6"}},
};

class RunOnColumnTypes : public ::testing::TestWithParam<TColumnTypes> {};

// Every kind of row at once: each is checked byte for byte afterwards, and the
// counters show what each pass selected.
TEST_P(RunOnColumnTypes, ConvertsEveryKindOfRow) {
  const TColumnTypes& t = GetParam();
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, t.IdType, t.XmldscType);
  const std::string cyrillic = "<root>" + kCyrillic + "<urlsub>" + kCyrillic + "</urlsub>" + kCyrillic + "</root>";
  const std::vector<std::pair<fx::Value, fx::Value>> before{
      {t.Ids[0], cyrillic},
      {t.Ids[1], std::string("<urlsub>a</urlsub><url   >b</url   >")},  // both passes
      {t.Ids[2], std::string("<note>urlsub</note><url    >")},          // selected twice, never changed
      {t.Ids[3], std::string("<url>plain</url>")},                      // never selected
      {t.Ids[4], std::nullopt},                                         // NULL: never selected
      {t.Ids[5], std::string("<url   >x</url   >\xff")},                // pass 2 only
  };
  for (const auto& [id, xmldsc] : before) fx::InsertRow(db, id, xmldsc);

  auto c = MakeComponents();
  TRecordedWindow window;
  RunConversion(db, *c, window.Operations());

  const std::vector<fx::Row> expected{
      {"<root>" + kCyrillic + "<url>" + kCyrillic + "</url>" + kCyrillic + "</root>"},
      {std::string("<url>a</url><url>b</url>")},
      {std::string("<note>urlsub</note><url    >")},
      {std::string("<url>plain</url>")},
      {std::nullopt},
      {std::string("<url>x</url>\xff")},
  };
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(*before[i].first);
    const std::string literal = "'" + *before[i].first + "'";
    EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable where id = " + literal), (std::vector<fx::Row>{expected[i]}));
  }
  EXPECT_EQ(window.CountersOf("Label5"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(window.CountersOf("Label6"), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(window.Calls.back(), "status Готово");
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_EQ(fx::OtherAttachmentCount(db), 0);
}

INSTANTIATE_TEST_SUITE_P(Types, RunOnColumnTypes, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Run, WritesCaptionsInOrderAndLeavesEverythingClosed) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  CreateThreeRowDbtable(db);

  auto c = MakeComponents();
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(3, 1));
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
  EXPECT_FALSE(c->pFIBTransaction1.Active());
  EXPECT_FALSE(c->pFIBTransaction2.Active());
  EXPECT_FALSE(c->pFIBQuery1.Prepared());
  EXPECT_FALSE(c->pFIBQuery2.Prepared());
}

// A pass that selects nothing writes no counter, so the window keeps the earlier
// run's text; a database with nothing to do still attaches and detaches.
TEST(Run, SecondRunAndEmptyTableWriteNoCounters) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  auto c = MakeComponents();
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(0, 0));

  fx::InsertRow(db, "1", "<urlsub>1</urlsub>");
  fx::InsertRow(db, "2", "<url   >2</url   >");
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(1, 1));
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(0, 0));
  EXPECT_EQ(fx::Rows(db, "select xmldsc from dbtable order by id"),
            (std::vector<fx::Row>{{"<url>1</url>"}, {"<url>2</url>"}}));
  EXPECT_FALSE(c->pFIBDatabase1.Connected());
}

// Texts beyond what one segment or one text parameter can carry, a BLOB stored
// as thousands of tiny segments, and a stream BLOB (whose reads fill the whole
// buffer and say "more to come"), come back whole.
TEST(Run, LargeTextsAndManySegmentBlobs) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db);
  std::string big, bigConverted;
  for (int i = 0; big.size() < 1024 * 1024; ++i) {
    const std::string filler = kCyrillic + std::to_string(i);
    big += "<urlsub>" + filler + "</urlsub>" + filler;
    bigConverted += "<url>" + filler + "</url>" + filler;
  }
  fx::InsertRow(db, "1", big);
  fx::InsertRow(db, "2", "<url   >" + big + "</url   >", 5);
  ASSERT_GT(fx::BlobSegmentCount(db, "select xmldsc from dbtable where id = 2"), 100000);
  // replace() in SQL writes its result in many small pieces too.
  fx::InsertRow(db, "3", std::string(20000, 'u'));
  fx::Execute(db, {"update dbtable set xmldsc = replace(xmldsc, 'u', '<urlsub>' || ascii_char(207)) where id = 3"});
  ASSERT_GT(fx::BlobSegmentCount(db, "select xmldsc from dbtable where id = 3"), 1000);
  std::string stream = "<urlsub>s</urlsub>" + std::string(200011 - 36, '\xe9') + "<urlsub>e</urlsub>";
  fx::InsertRow(db, "4", stream, fx::kStreamBlob);

  auto c = MakeComponents();
  TRecordedWindow window;
  RunConversion(db, *c, window.Operations());
  EXPECT_TRUE(SameBytes(fx::XmldscOf(db, "1"), bigConverted));
  EXPECT_TRUE(SameBytes(fx::XmldscOf(db, "2"), "<url>" + bigConverted + "</url>"));
  std::string third;
  for (int i = 0; i < 20000; ++i) third += "<url>\xcf";
  EXPECT_TRUE(SameBytes(fx::XmldscOf(db, "3"), third));
  EXPECT_TRUE(SameBytes(fx::XmldscOf(db, "4"), "<url>s</url>" + std::string(200011 - 36, '\xe9') + "<url>e</url>"));
  EXPECT_EQ(window.CountersOf("Label5").back(), "4 / 4");
  EXPECT_EQ(window.CountersOf("Label6").back(), "1 / 1");
}

// Texts around the lengths where the road of a row's text changes: up to 32,765
// stored bytes it comes with the row's read, beyond from its BLOB; up to 32,767
// bytes it goes back as a text parameter, beyond as a BLOB of ours. Each comes
// back whole, embedded and through the server.
class TextLengths : public ::testing::TestWithParam<bool> {};

TEST_P(TextLengths, AroundTheInlineAndParameterLimitsEveryByteComesBack) {
  const bool throughServer = GetParam();
  if (throughServer && !fx::ServerTestsEnabled()) GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1";
  fx::TempDir dir;
  const std::string file = dir.File("db.fdb");
  const std::string db = DatabaseName(file, throughServer);
  fx::CreateDbtable(file, "integer not null primary key");
  const std::string tag = "<urlsub>x</urlsub>";  // 6 bytes shorter once rewritten
  const size_t lengths[] = {32765, 32766, 32767, 32773, 32774, 65535, 65536};
  for (size_t i = 0; i < std::size(lengths); ++i)
    fx::InsertRow(file, std::to_string(i + 1), tag + std::string(lengths[i] - tag.size(), '\xff'));
  auto c = MakeComponents();
  TRecordedWindow window;
  RunOn(db, *c, window.Operations());
  EXPECT_EQ(window.Calls.back(), "status Готово");
  for (size_t i = 0; i < std::size(lengths); ++i)
    EXPECT_TRUE(SameBytes(fx::XmldscOf(file, std::to_string(i + 1)),
                          "<url>x</url>" + std::string(lengths[i] - tag.size(), '\xff')))
        << lengths[i] << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Ways, TextLengths, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "through_the_server" : "embedded"; });

// Pass 2 reads what pass 1 committed; a reading snapshot from before pass 1 would
// write the old text back over pass 1's work.
TEST(Run, PassTwoSeesPassOnesWrites) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, "integer", "varchar(100)");
  fx::InsertRow(db, "1", "<urlsub>a</urlsub><url   >b</url   >");
  auto c = MakeComponents();
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(1, 1));
  EXPECT_EQ(fx::XmldscOf(db, "1"), "<url>a</url><url>b</url>");
}

TEST(Run, DialectOneDatabase) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDbtable(db, "integer", "blob sub_type text", 1);
  fx::InsertRow(db, "1", "<urlsub>a</urlsub>");
  auto c = MakeComponents();
  ASSERT_EQ(c->pFIBDatabase1.SQLDialect, 3);
  c->pFIBDatabase1.SetDBName(db);
  c->pFIBDatabase1.Open();
  EXPECT_EQ(c->pFIBDatabase1.CurrentDialect(), 1);
  c->pFIBDatabase1.Close();
  EXPECT_EQ(RunAndRecord(db, *c), CallsOfRun(1, 0));
  EXPECT_EQ(fx::XmldscOf(db, "1"), "<url>a</url>");
}

}  // namespace
}  // namespace ostconvert::test
