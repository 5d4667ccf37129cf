#include "conversion/check.h"

namespace ostconvert {

namespace {

TPassCheck CheckPass(TConversionComponents& c, const TConversionPass& pass, const std::function<bool()>& stop) {
  TpFIBQuery& select = c.pFIBQuery1;
  TPassCheck result{pass.CounterLabel};
  select.SQL.Assign(pass.SelectionSql);
  select.ExecQuery();
  while (!select.Eof()) {
    const std::string text = select.FieldAsString("XMLDSC");
    ++result.Selected;
    if (RewriteTags(text, pass) != text) ++result.WouldChange;
    select.Next();
    if (stop && stop()) throw ERunInterrupted();
  }
  select.Close();
  return result;
}

}  // namespace

std::vector<TPassCheck> CheckConversion(const std::string& databaseName, TConversionComponents& c,
                                        const std::function<bool()>& stopRequested) {
  std::vector<TPassCheck> checks;
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    c.pFIBTransaction1.SetActive(true);
    for (const TConversionPass& pass : ConversionPasses()) checks.push_back(CheckPass(c, pass, stopRequested));
    c.pFIBTransaction1.Rollback();
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) c.EndAfterFailure();
    throw;
  }
  return checks;
}

}  // namespace ostconvert
