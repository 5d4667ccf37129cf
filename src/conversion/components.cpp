/*
 * Puts the selection's query alone on the first transaction and the other four on the second, so
 * ending a row's transaction leaves the selection's running, and tears everything down after a
 * failure.
 */
#include "conversion/components.h"

namespace ostconvert {

TConversionComponents::TConversionComponents(const std::string& ownerName)
    : pFIBDatabase1("pFIBDatabase1", ownerName),
      pFIBTransaction1("pFIBTransaction1", ownerName, pFIBDatabase1),
      pFIBTransaction2("pFIBTransaction2", ownerName, pFIBDatabase1),
      pFIBQuery1("pFIBQuery1", ownerName, pFIBDatabase1, pFIBTransaction1),
      pFIBQuery2("pFIBQuery2", ownerName, pFIBDatabase1, pFIBTransaction2),
      pFIBQuery3("pFIBQuery3", ownerName, pFIBDatabase1, pFIBTransaction2),
      pFIBQuery4("pFIBQuery4", ownerName, pFIBDatabase1, pFIBTransaction2),
      pFIBQuery5("pFIBQuery5", ownerName, pFIBDatabase1, pFIBTransaction2) {}

void TConversionComponents::EndAfterFailure() noexcept {
  // Each close has its own try, so a throw from one skips neither the other nor the rollbacks and
  // detach.
  for (TpFIBQuery* query : {&pFIBQuery1, &pFIBQuery4}) {
    try {
      query->Close();
    } catch (...) {
    }
  }
  pFIBTransaction2.RollbackForced();  // a failing row stays unconverted
  pFIBTransaction1.RollbackForced();
  pFIBDatabase1.CloseForced();
}

}  // namespace ostconvert
