// A statement's result row, against the real engine: columns found by name in
// any case, NULL read as empty, what each column's type tells the reader, and
// which reads are refused when no row stands.
#include <gtest/gtest.h>

#include <string>

#include "connection_fixture.h"

namespace ostconvert::test {
namespace {

class ResultRow : public Connection {
 protected:
  void SetUp() override {
    Connection::SetUp();
    Open();
    c->pFIBTransaction1.SetActive(true);
  }
  TpFIBQuery& Select(const std::string& sql) {
    SetText(c->pFIBQuery1, sql);
    c->pFIBQuery1.ExecQuery();
    return c->pFIBQuery1;
  }
};

TEST_F(ResultRow, ColumnsAreFoundByNameInAnyCase) {
  TpFIBQuery& q = Select("select id, xmldsc as \"Text\", cast(null as integer) as nothing from dbtable");
  EXPECT_EQ(q.FieldIndex("ID"), 0);
  EXPECT_EQ(q.FieldIndex("text"), 1);
  EXPECT_EQ(q.FieldAsString("TEXT"), "old");
  EXPECT_EQ(q.FieldAsString(0), "1");
  EXPECT_FALSE(q.FieldIsNull("id"));
  EXPECT_TRUE(q.FieldIsNull("Nothing"));
  EXPECT_EQ(q.FieldAsString("nothing"), "");
  EXPECT_EQ(FailureOf([&] { q.FieldIndex("none"); }), "Form1.pFIBQuery1: Field \"none\" not found.");
  EXPECT_EQ(FailureOf([&] { q.FieldAsString(3); }), "Form1.pFIBQuery1: Field index out of range.");
  EXPECT_EQ(FailureOf([&] { q.FieldIsBlob(-1); }), "Form1.pFIBQuery1: Field index out of range.");
}

// What a row loop asks of a column before it reads it, and the value read.
TEST_F(ResultRow, EachTypeTellsHowItsValueReadsBack) {
  struct TCase {
    std::string Expression;
    bool Integer, FloatingPoint, ExactText, Blob;
    std::string Text;
  };
  const TCase cases[] = {
      {"cast(-5 as smallint)", true, false, true, false, "-5"},
      {"cast(9007199254740993 as bigint)", true, false, true, false, "9007199254740993"},
      {"cast(-12.05 as numeric(9,2))", false, false, true, false, "-12.05"},
      {"cast(0.5 as double precision)", false, true, false, false, "0.5"},
      {"cast('ab ' as char(4))", false, false, true, false, "ab  "},
      {"cast('2024-02-29' as date)", false, false, true, false, "2024-02-29"},
      {"cast('a long text' as blob sub_type text)", false, false, true, true, "a long text"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Expression);
    TpFIBQuery& q = Select("select " + k.Expression + " from rdb$database");
    EXPECT_EQ(q.FieldIsInteger(0), k.Integer);
    EXPECT_EQ(q.FieldIsFloatingPoint(0), k.FloatingPoint);
    EXPECT_EQ(q.FieldHasExactText(0), k.ExactText);
    EXPECT_EQ(q.FieldIsBlob(0), k.Blob);
    EXPECT_EQ(q.FieldAsString(0), k.Text);
    q.Close();
  }
}

TEST_F(ResultRow, FloatingPointValuesReadAsTheirBits) {
  TpFIBQuery& q = Select("select cast(0.1 as float), cast(0.1 as double precision), 1 from rdb$database");
  EXPECT_EQ(q.FieldAsDouble(0), static_cast<double>(0.1f));  // the float's own value, widened
  EXPECT_EQ(q.FieldAsDouble(1), 0.1);
  EXPECT_EQ(FailureOf([&] { q.FieldAsDouble(2); }), "Form1.pFIBQuery1: the field is no floating-point number.");
}

// Past the last row, after a closed cursor or a one-row execute that found none,
// and after a text change, nothing is read; what the prepare described stays
// known while the statement stays prepared.
TEST_F(ResultRow, NoRowIsReadWhereNoneStands) {
  TpFIBQuery& q = Select("select id from dbtable");
  q.Next();
  ASSERT_TRUE(q.Eof());
  EXPECT_EQ(FailureOf([&] { q.FieldAsString("id"); }),
            "Form1.pFIBQuery1: there is no current row to read \"id\" from.");
  EXPECT_EQ(FailureOf([&] { q.FieldIsNull(0); }), "Form1.pFIBQuery1: there is no current row to read a column from.");
  q.Close();
  EXPECT_EQ(FailureOf([&] { q.FieldAsString(0); }), "Form1.pFIBQuery1: there is no current row to read a column from.");
  EXPECT_TRUE(q.FieldIsInteger(0));

  SetText(q, "select id from dbtable where id = :id");
  q.SetParamAsString("id", "1");
  EXPECT_TRUE(q.ExecQueryForOneRow());
  EXPECT_EQ(q.FieldAsString(0), "1");
  q.SetParamAsString("id", "2");
  EXPECT_FALSE(q.ExecQueryForOneRow());
  EXPECT_EQ(FailureOf([&] { q.FieldAsString(0); }), "Form1.pFIBQuery1: there is no current row to read a column from.");
  q.SetParamAsString("id", "1");
  ASSERT_TRUE(q.ExecQueryForOneRow());
  q.SQL.Clear();
  EXPECT_EQ(FailureOf([&] { q.FieldAsString(0); }), "Form1.pFIBQuery1: there is no current row to read a column from.");
  EXPECT_EQ(FailureOf([&] { q.FieldIsInteger(0); }), "Form1.pFIBQuery1: Field index out of range.");
}

}  // namespace
}  // namespace ostconvert::test
