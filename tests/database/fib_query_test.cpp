// A statement on the connection, against the real engine: an open cursor keeps
// its text.
#include <gtest/gtest.h>

#include "connection_fixture.h"

namespace ostconvert::test {
namespace {

TEST_F(Connection, OpenCursorRefusesATextChange) {
  Open();
  c->pFIBTransaction1.SetActive(true);
  SetText(c->pFIBQuery1, "select id from dbtable");
  c->pFIBQuery1.ExecQuery();
  EXPECT_FALSE(c->pFIBQuery1.Eof());
  EXPECT_EQ(c->pFIBQuery1.FieldAsString("id"), "1");
  EXPECT_EQ(FailureOf([&] { c->pFIBQuery1.SQL.Clear(); }),
            "Can't change sql text because Form1.pFIBQuery1 dataset open.");
  c->pFIBQuery1.Next();
  EXPECT_TRUE(c->pFIBQuery1.Eof());
  EXPECT_TRUE(c->pFIBQuery1.IsOpen());  // at its end, still open
  c->pFIBDatabase1.Close();
  EXPECT_FALSE(c->pFIBQuery1.IsOpen());
}

}  // namespace
}  // namespace ostconvert::test
