#include "conversion/run.h"

#include "database/errors.h"
#include "database/os_library.h"

namespace ostconvert {

TConversionComponents::TConversionComponents(const std::string& ownerName)
    : pFIBDatabase1("pFIBDatabase1", ownerName),
      pFIBTransaction1("pFIBTransaction1", ownerName, pFIBDatabase1),
      pFIBTransaction2("pFIBTransaction2", ownerName, pFIBDatabase1),
      pFIBQuery1("pFIBQuery1", ownerName, pFIBDatabase1, pFIBTransaction1),
      pFIBQuery2("pFIBQuery2", ownerName, pFIBDatabase1, pFIBTransaction2) {}

namespace {

void SetText(TpFIBQuery& query, const std::string& sql) {
  query.SQL.Clear();
  query.SQL.Add(sql);
}

// The number of rows the pass will select, counted by the server in the reading
// transaction just before the selection itself.
int CountPassRows(TpFIBQuery& query, const TConversionPass& pass) {
  SetText(query, PassCountSql(pass));
  query.ExecQuery();
  const std::string count = query.Eof() ? "0" : query.FieldAsString("COUNT");
  query.Close();
  return static_cast<int>(std::stoll(count));
}

void RunPass(TConversionComponents& c, const TConversionPass& pass, bool firstPass, const TWindowOperations& window) {
  TpFIBQuery& select = c.pFIBQuery1;
  TpFIBQuery& update = c.pFIBQuery2;

  c.pFIBTransaction1.SetActive(true);
  const int total = CountPassRows(select, pass);
  SetText(select, pass.SelectionSql);
  select.ExecQuery();
  int done = 0;
  if (firstPass) window.ProcessPendingMessages();

  while (!select.Eof()) {
    // A row without an id could not be found again; writing it with "where id="
    // could only miss or hit the wrong row, so the run stops instead.
    if (select.FieldIsNull("ID"))
      throw EFIBClientError(select.NamePath() +
                            ": a selected row has no id (NULL); it cannot be written back, the run stops.");
    std::string text = RewriteTags(select.FieldAsString("XMLDSC"), pass);
    SetText(update, RowUpdateSql);
    update.SetParamAsString("xmldsc", std::move(text));
    update.SetParamAsString("id", select.FieldAsString("ID"));
    c.pFIBTransaction2.SetActive(true);
    update.ExecQuery();
    c.pFIBTransaction2.Commit();
    select.Next();
    window.ProcessPendingMessages();
    ++done;
    window.SetCounterCaption(pass.CounterLabel, std::to_string(done) + " / " + std::to_string(total));
    // The row's transaction has ended: a stop here leaves no row half done.
    if (window.StopRequested && window.StopRequested()) throw ERunInterrupted();
  }
  select.Close();
}

// Ends whatever a failed run left open, so the next run starts clean. Nothing here
// may hide the failure that got us here.
void EndAfterFailure(TConversionComponents& c) noexcept {
  auto quietly = [](auto&& step) {
    try {
      step();
    } catch (...) {
    }
  };
  quietly([&] { c.pFIBQuery1.Close(); });
  quietly([&] { c.pFIBTransaction2.EndForced(); });  // the failing row stays unconverted
  quietly([&] { c.pFIBTransaction1.EndForced(); });
  quietly([&] { c.pFIBDatabase1.Close(); });
  if (c.pFIBDatabase1.Connected()) {
    // Close refused (a statement could not be released): detach regardless.
    quietly([&] {
      c.pFIBQuery1.ForgetHandle();
      c.pFIBQuery2.ForgetHandle();
      c.pFIBDatabase1.Close();
    });
  }
}

void Run(const std::string& databaseName, TConversionComponents& c, const TWindowOperations& window) {
  window.SetStatusCaption(kStatusWorking);
  // Components already connected belong to a run still in progress: a failure
  // here must leave them to it.
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    const auto& passes = ConversionPasses();
    for (size_t i = 0; i < passes.size(); ++i) RunPass(c, passes[i], i == 0, window);
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) EndAfterFailure(c);
    throw;
  }
  window.SetStatusCaption(kStatusDone);
}

}  // namespace

void RunConversion(const std::string& fileName, TConversionComponents& c, const TWindowOperations& window) {
  if (fileName.empty() || !os::IsExistingFile(fileName)) {
    window.ShowMissingFileBox();
    return;
  }
  Run(fileName, c, window);
}

void RunConversionOnServer(const std::string& databaseName, TConversionComponents& c,
                           const TWindowOperations& window) {
  Run(databaseName, c, window);
}

}  // namespace ostconvert
