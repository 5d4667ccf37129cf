// Every byte value through every pairing of the database's and the connection's
// character sets: the run changes nothing but the tags, or leaves the row as it
// was and fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>

#include "database/errors.h"
#include "support/engine_support.h"

namespace ostconvert::test {
namespace {

using ::testing::HasSubstr;

struct TCharsetCase {
  const char* Database;  // the database's default character set, the column's own
  const char* LcCtype;   // the connection's, from the settings
  // False where the engine cannot deliver the stored bytes: it converts WIN1251
  // to UTF8 with 0x98 (undefined in WIN1251) as NUL, the same as 0x00 itself.
  bool EveryByteExact;
};

const TCharsetCase kCases[] = {
    {"WIN1251", "WIN1251", true}, {"WIN1251", "UTF8", false}, {"WIN1251", "NONE", true},
    {"NONE", "WIN1251", true},    {"NONE", "UTF8", true},     {"NONE", "NONE", true},
    {"UTF8", "WIN1251", true},    {"UTF8", "UTF8", true},     {"UTF8", "NONE", true},
};
void PrintTo(const TCharsetCase& c, std::ostream* os) { *os << c.Database << " database, " << c.LcCtype; }

const char* const kXmldscTypes[] = {"blob sub_type text", "varchar(3000)"};

std::string Utf8FromWin1251(const std::string& text) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  std::string out(text.size() * 3, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPos = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &in, &inLeft, &outPos, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) throw std::runtime_error("not windows-1251 text");
  out.resize(out.size() - outLeft);
  return out;
}

// The byte values from..0xFF, without those listed.
std::string ByteValues(int from, std::initializer_list<int> without) {
  std::string s;
  for (int b = from; b < 256; ++b)
    if (std::find(without.begin(), without.end(), b) == without.end()) s += static_cast<char>(b);
  return s;
}

// The values between and around the tags, multi-byte characters in UTF-8 (№, €,
// —, я, а) right beside them: the tags of both passes, or of the second alone.
std::string AroundTags(const std::string& v, bool bothPasses, bool converted) {
  const std::string open = converted ? "<url>" : "<urlsub>", close = converted ? "</url>" : "</urlsub>";
  const std::string open2 = converted ? "<url>" : "<url   >", close2 = converted ? "</url>" : "</url   >";
  const std::string first = bothPasses ? "\xb9" + open + "\x88" + v + "\x97" + close + "\xff" : std::string();
  return v + first + v + open2 + "\xe0" + close2 + v;
}

// The stored bytes, past every character set.
std::string StoredBytes(const std::string& db, int id) {
  const auto rows = fx::Rows(
      db, "select cast(xmldsc as varchar(8000) character set octets) from dbtable where id = " + std::to_string(id));
  if (rows.size() != 1 || !rows[0][0]) throw std::runtime_error("row " + std::to_string(id) + " is missing");
  return *rows[0][0];
}

class RunInCharsets : public ::testing::TestWithParam<std::tuple<TCharsetCase, const char*, bool>> {};

// Row 1 holds every byte value but 0x00 and 0x98 around the tags of both passes,
// row 2 every one (in a UTF8 database every character that windows-1251 defines,
// U+0000 among them) around those of the second, so that a row left in the
// second pass comes after row 1 is done.
TEST_P(RunInCharsets, ChangesNoByteOutsideTheTags) {
  const auto& [c, xmldscType, throughServer] = GetParam();
  if (throughServer && !fx::ServerTestsEnabled())
    GTEST_SKIP() << "set OSTCONVERT_TEST_SERVER=1 with the loopback server running";
  const bool utf8 = std::string(c.Database) == "UTF8";
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDatabase(db, {std::string("create table dbtable (id integer, xmldsc ") + xmldscType + ")"}, c.Database);

  // Written through the fixture's WIN1251 connection, so that a UTF8 database
  // stores each character in UTF-8; the other two store the bytes as they are.
  const std::string values[] = {ByteValues(1, {0x98}), utf8 ? ByteValues(0, {0x98}) : ByteValues(0, {})};
  auto stored = [&](const std::string& win1251) { return utf8 ? Utf8FromWin1251(win1251) : win1251; };
  auto text = [&](int id, bool converted) { return AroundTags(values[id - 1], id == 1, converted); };
  for (int id = 1; id <= 2; ++id) {
    fx::InsertRow(db, std::to_string(id), text(id, false));
    ASSERT_TRUE(SameBytes(StoredBytes(db, id), stored(text(id, false)))) << "row " << id << " as made";
  }

  // While a server attachment holds the file, the run's attach goes through the server.
  std::optional<fx::Hold> server;
  if (throughServer) server.emplace(fx::ServerName(db));
  TDeploymentSettings settings = TestSettings();
  settings.LcCtype = c.LcCtype;
  auto components = MakeComponents(settings);
  TRecordedWindow window;
  const std::string failure = FailureOf([&] { RunConversion(db, *components, window.Operations()); });

  EXPECT_TRUE(SameBytes(StoredBytes(db, 1), stored(text(1, true))));
  // Through a server a VARCHAR's texts travel in groups as their stored bytes,
  // which no character set changes on the way.
  const bool varchar = std::string(xmldscType).rfind("varchar", 0) == 0;
  if (c.EveryByteExact || (throughServer && varchar)) {
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(SameBytes(StoredBytes(db, 2), stored(text(2, true))));
    EXPECT_EQ(window.Calls.back(), "status Готово");
  } else {
    EXPECT_NE(failure, "");
    EXPECT_TRUE(SameBytes(StoredBytes(db, 2), stored(text(2, false)))) << "row 2 must stay as it was";
    EXPECT_EQ(std::count(window.Calls.begin(), window.Calls.end(), "status Готово"), 0);
  }
  EXPECT_FALSE(components->pFIBDatabase1.Connected());
  EXPECT_EQ(components->pFIBDatabase1.IsRemote(), throughServer);
}

// A character that the connection's character set cannot carry (中 has no
// windows-1251 byte) fails the fetch: the run fails and the row stays as it was.
TEST(RunInCharsets, CharacterTheConnectionCannotCarryFailsTheRun) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDatabase(db, {"create table dbtable (id integer, xmldsc blob sub_type text)"}, "UTF8");
  const std::string text = "<urlsub>\xe4\xb8\xad</urlsub>";  // bytes as given, past the fixture's WIN1251
  fx::Execute(db, {"insert into dbtable values (1, cast(x'3C75726C7375623EE4B8AD3C2F75726C7375623E' as "
                   "varchar(100) character set utf8))"});
  ASSERT_TRUE(SameBytes(StoredBytes(db, 1), text));

  auto components = MakeComponents();  // lc_ctype WIN1251
  TRecordedWindow window;
  EXPECT_NE(FailureOf([&] { RunConversion(db, *components, window.Operations()); }), "");
  EXPECT_TRUE(SameBytes(StoredBytes(db, 1), text));
  EXPECT_EQ(std::count(window.Calls.begin(), window.Calls.end(), "status Готово"), 0);
}

// The refusal is ERowNotWritable, for that text alone: the next row of the same
// cursor, without a NUL, reads as usual; an alias of the column is traced to it.
TEST(RunInCharsets, TextThatMayHaveLostBytesIsRefusedAsNotWritable) {
  fx::TempDir dir;
  const std::string db = dir.File("db.fdb");
  fx::CreateDatabase(db, {"create table dbtable (id integer, xmldsc varchar(10))"}, "WIN1251");
  fx::InsertRow(db, "1", std::string("a\x98") + "b");
  fx::InsertRow(db, "2", std::string("a\xe0") + "b");
  TDeploymentSettings settings = TestSettings();
  settings.LcCtype = "UTF8";
  auto c = MakeComponents(settings);
  c->pFIBDatabase1.SetDBName(db);
  c->pFIBDatabase1.Open();
  c->pFIBTransaction1.SetActive(true);
  c->pFIBQuery1.SQL.Add("select xmldsc as text from dbtable order by id;");
  c->pFIBQuery1.ExecQuery();
  const auto refused = Thrown<ERowNotWritable>([&] { c->pFIBQuery1.FieldAsString("TEXT"); });
  ASSERT_TRUE(refused);
  EXPECT_THAT(std::string(refused->what()), HasSubstr("Form1.pFIBQuery1: Field \"TEXT\""));
  c->pFIBQuery1.Next();
  EXPECT_EQ(c->pFIBQuery1.FieldAsString("TEXT"),
            "a\xd0\xb0"
            "b");  // а in UTF-8
  c->pFIBQuery1.Close();
  c->pFIBDatabase1.Close();
}

std::string CaseName(const ::testing::TestParamInfo<RunInCharsets::ParamType>& info) {
  const TCharsetCase& c = std::get<0>(info.param);
  const bool blob = std::string(std::get<1>(info.param)).rfind("blob", 0) == 0;
  return std::string(c.Database) + "_db_" + c.LcCtype + "_connection_" + (blob ? "blob" : "varchar") +
         (std::get<2>(info.param) ? "_server" : "");
}

INSTANTIATE_TEST_SUITE_P(Pairings, RunInCharsets,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kXmldscTypes),
                                            ::testing::Bool()),
                         CaseName);

}  // namespace
}  // namespace ostconvert::test
