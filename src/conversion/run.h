// RunConversion: the whole conversion of one database, as every front end runs
// it (start.h adds the settings and the stop guard).
//
// It checks the name (a missing local file shows the missing-file box and ends
// there), attaches, runs both passes, detaches and reports "Готово". Each pass
// reads its selection of ids once, whole (selection.h: so the pass total is
// exact before the first row is written), then writes its rows back, each in a
// transaction of its own and from its version of that moment (write_back.h). So
// a row is durable once counted and no edit another connection committed
// meanwhile is lost. Rows left as they are, gone or held do not stop the run: it
// goes on and then ends with ERowsLeft instead of "Готово". A window takes part
// only through the operations it hands in. A failure propagates unchanged, after
// the run has closed the cursor, rolled back both transactions and detached, so
// that the next run starts clean; rows committed before it stay.
#pragma once

#include <optional>
#include <string>

#include "conversion/components.h"
#include "conversion/errors.h"
#include "conversion/passes.h"
#include "conversion/window_operations.h"

namespace ostconvert {

// Whether a name with a server part ("host:path", "inet://host/path") goes to
// the client as it is: the command line's names do, the file field's do not.
enum class TServerNames { NotAllowed, Allowed };

// The name that goes to the client for a name the user gave (NameForClient,
// database_name.h), or std::nullopt once the missing-file box is shown.
std::optional<std::string> ClientNameOrMissingBox(const std::string& name, TServerNames serverNames,
                                                  const TWindowOperations& window);

void RunConversion(const std::string& name, TConversionComponents& components, const TWindowOperations& window,
                   TServerNames serverNames = TServerNames::NotAllowed);

}  // namespace ostconvert
