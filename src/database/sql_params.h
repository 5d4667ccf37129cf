// Named parameters in a statement text.
//
// ReplaceNamedParams turns every ":name" that stands outside quoted strings
// ('...', "...") and comments (-- to the line's end, /* ... */) into a positional
// "?" marker, and lists the names in order of appearance (a repeated name appears
// once per marker). Everything else is copied byte for byte.
#pragma once

#include <string>
#include <vector>

namespace ostconvert {

struct TParsedSql {
  std::string Text;
  std::vector<std::string> ParamNames;
};

TParsedSql ReplaceNamedParams(const std::string& sql);

}  // namespace ostconvert
