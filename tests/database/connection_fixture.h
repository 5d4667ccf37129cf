// What the tests of the connection, its transactions and its statements share:
// a database with one row, and the components to reach it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/engine_support.h"

namespace ostconvert::test {

// dbtable(integer, varchar(100)) with row 1, "old"; components with the test settings.
class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    db = dir.File("db.fdb");
    fx::CreateDbtable(db, "integer", "varchar(100)");
    fx::InsertRow(db, "1", "old");
    c = MakeComponents();
  }
  void Open() {
    c->pFIBDatabase1.SetDBName(db);
    c->pFIBDatabase1.Open();
  }
  void SetText(TpFIBQuery& q, const std::string& sql) {
    q.SQL.Clear();
    q.SQL.Add(sql);
  }

  fx::TempDir dir;
  std::string db;
  std::unique_ptr<TConversionComponents> c;
};

}  // namespace ostconvert::test
