// Parameter lines ("key=value") and the byte blocks built from them.
//
// A line is read so: a line break at its end is dropped; bytes below 33 are
// stripped from both ends of the key, the text before the first "="; the value is
// every byte after it, unchanged (a password may begin or end in blanks); a line
// with neither is skipped; the key is compared in ASCII lower case without a
// leading "isc_dpb_" ("isc_tpb_").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostconvert {

struct TParamLine {
  std::string Key;    // lower case, prefix removed
  std::string Value;  // unchanged
};

// nullopt for a line with no key and no "=" once stripped.
std::optional<TParamLine> ParseParamLine(const std::string& line, const std::string& prefix);

// The database parameter block: version byte, then code, length, value per line.
// Throws EFIBClientError "DPB Constant (KEY) is unknown." for a key that is not
// one of user_name, password, lc_ctype, sql_role_name.
std::string BuildDatabaseParameterBlock(const std::vector<std::string>& lines);

// The transaction parameter block: version byte, then one code byte per line.
// Throws EFIBClientError "TPB Constant (KEY) is unknown." for an unknown key.
std::string BuildTransactionParameterBlock(const std::vector<std::string>& lines);

}  // namespace ostconvert
