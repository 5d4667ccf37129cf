#include "ways.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "conversion/passes.h"
#include "conversion/run.h"
#include "conversion/start.h"
#include "test_client.h"

namespace fs = std::filesystem;
using namespace ostconvert::testclient;

namespace ostconvert::bench {

void MarkRowLoop(const std::string& mark) {
  // A call that does nothing but stands in an strace of the child; the path
  // does not exist.
  (void)access((std::string(kRowLoopMark) + mark).c_str(), F_OK);
}

void RunOurs(const std::string& database) {
  TDeploymentSettings settings;
  settings.UserName = "SYSDBA";
  settings.Password = "masterkey";
  settings.LcCtype = "WIN1251";
  settings.LibraryName = "libfbclient.so.2";
  TConversionComponents components;
  // --group N: the rows in a group, for measuring the choice;
  // "one-by-one": every row on the road one at a time, as before groups.
  if (const char* group = std::getenv(kGroupVariable)) {
    if (std::string(group) == "one-by-one")
      components.RowRoad = TConversionComponents::TRowRoad::OneByOne;
    else
      components.RowsPerGroup = std::atoi(group);
  }
  ApplyDeploymentSettings(settings, fs::current_path().string(), components.pFIBDatabase1);
  std::string status;
  const TConversionPass* pass = nullptr;
  int first = 0;  // the rows done when the pass's counter first moved
  TWindowOperations window{
      [] { throw ClientError("the benchmark's database file is missing"); },
      [&](const std::string& text) { status = text; },
      // Marks for the round-trip count of the row loop (RoundTrips, measure.h):
      // from the pass's first counter (after its first row, or its first group)
      // to its last.
      [&](const TConversionPass& p, int done, int total) {
        if (pass != &p) {
          pass = &p;
          first = done;
          MarkRowLoop("start");
        }
        if (done == total) MarkRowLoop("end-" + std::to_string(total - first));
      },
      [] {},
  };
  // As ostconvert-cli names it: a file that exists is the file meant.
  RunConversion(database, components, window, TServerNames::Allowed);
  if (status != kStatusDone) throw ClientError("our run did not finish");
}

namespace {

ISC_INT64 CountRows(isc_tr_handle& tr, isc_stmt_handle& st, const TConversionPass& pass) {
  ISC_STATUS_ARRAY status{};
  // A pass's total as a server count: its selection's table and condition.
  const std::string sql = PassCountSql(pass);
  Sqlda out(1);
  isc_dsql_prepare(status, &tr, &st, 0, sql.c_str(), SQL_DIALECT_V6, out.get());
  Check(status, "prepare count");
  ISC_INT64 count = 0;
  short null = 0;
  out->sqlvar[0].sqltype = SQL_INT64 | 1;
  out->sqlvar[0].sqldata = reinterpret_cast<char*>(&count);
  out->sqlvar[0].sqlind = &null;
  isc_dsql_execute(status, &tr, &st, SQL_DIALECT_V6, nullptr);
  Check(status, "execute count");
  if (isc_dsql_fetch(status, &st, SQL_DIALECT_V6, out.get()) != 0) Check(status, "fetch count");
  isc_dsql_free_statement(status, &st, DSQL_close);
  Check(status, "close count");
  return count;
}

// Our per-row work, written straight on the client API; `counts`: the pass total
// counted by the server right before each selection, as a count-first run does.
void RunFloor(const std::string& database, bool counts) {
  const auto& passes = ConversionPasses();
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = Attach(database);
  isc_tr_handle reading = Start(db);
  isc_stmt_handle select = 0, update = 0;
  isc_dsql_allocate_statement(status, &db, &select);
  Check(status, "allocate");
  isc_dsql_allocate_statement(status, &db, &update);
  Check(status, "allocate");

  for (const auto& pass : passes) {
    if (counts) CountRows(reading, select, pass);

    const std::string sql = pass.SelectionSql + "\r\n";
    Sqlda out(2);
    isc_dsql_prepare(status, &reading, &select, 0, sql.c_str(), SQL_DIALECT_V6, out.get());
    Check(status, "prepare select");
    ISC_LONG id = 0;
    short nulls[2] = {};
    out->sqlvar[0].sqltype = SQL_LONG | 1;
    out->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
    out->sqlvar[0].sqlind = &nulls[0];
    const TextColumn column(out->sqlvar[1], &nulls[1]);
    isc_dsql_execute(status, &reading, &select, SQL_DIALECT_V6, nullptr);
    Check(status, "execute select");

    // The text our statement layer sends for the write-back, markers in place of names.
    const std::string updateText = "update dbtable set xmldsc=? where id=?;\r\n";
    std::string text;
    Sqlda in(2);
    in->sqld = 2;
    for (;;) {
      const ISC_STATUS r = isc_dsql_fetch(status, &select, SQL_DIALECT_V6, out.get());
      if (r == 100) break;
      Check(status, "fetch");
      column.Read(db, reading, text);
      std::string rewritten = RewriteTags(std::move(text), pass);
      const std::string idText = std::to_string(id);

      isc_tr_handle writing = Start(db);
      isc_dsql_prepare(status, &writing, &update, 0, updateText.c_str(), SQL_DIALECT_V6, nullptr);
      Check(status, "prepare update");
      ISC_QUAD blobId{};
      BindText(in->sqlvar[0], db, writing, column.IsBlob(), rewritten, blobId);
      XSQLVAR& k = in->sqlvar[1];
      k.sqltype = SQL_TEXT;
      k.sqllen = static_cast<short>(idText.size());
      k.sqldata = const_cast<char*>(idText.data());
      isc_dsql_execute(status, &writing, &update, SQL_DIALECT_V6, in.get());
      Check(status, "execute update");
      Commit(writing);
      text = std::move(rewritten);  // keeps the buffer for the next row
    }
    isc_dsql_free_statement(status, &select, DSQL_close);
    Check(status, "close select");
  }
  isc_dsql_free_statement(status, &select, DSQL_drop);
  isc_dsql_free_statement(status, &update, DSQL_drop);
  Rollback(reading);
  Detach(db);
}

}  // namespace

void RunFloorNoCount(const std::string& database) { RunFloor(database, false); }
void RunFloorWithCounts(const std::string& database) { RunFloor(database, true); }

void RunSetBased(const std::string& database) {
  isc_db_handle db = Attach(database);
  isc_tr_handle tr = Start(db);
  Execute(db, tr,
          "update dbtable set xmldsc = replace(replace(replace(replace(xmldsc, '<urlsub>', '<url>'), "
          "'</urlsub>', '</url>'), '<url   >', '<url>'), '</url   >', '</url>') "
          "where xmldsc like '%urlsub%' or xmldsc like '%url   %'");
  Commit(tr);
  Detach(db);
}

// What the pass totals cost a count-first run: both counts in one reading transaction.
void RunCountsAlone(const std::string& database) {
  ISC_STATUS_ARRAY status{};
  isc_db_handle db = Attach(database);
  isc_tr_handle tr = Start(db);
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(status, &db, &st);
  Check(status, "allocate");
  for (const auto& pass : ConversionPasses()) CountRows(tr, st, pass);
  isc_dsql_free_statement(status, &st, DSQL_drop);
  Rollback(tr);
  Detach(db);
}

}  // namespace ostconvert::bench
