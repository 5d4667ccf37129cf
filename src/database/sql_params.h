// Named parameters in a statement text.
//
// ReplaceNamedParams turns every ":name" that stands outside quoted strings
// ('...', "...") and comments (-- to the line's end, /* ... */) into a positional
// "?" marker, and lists the names in order of appearance (a repeated name appears
// once per marker). Everything else is copied byte for byte.
// SameNameIgnoringCase compares a parameter's or a column's name as the
// statement's callers give it: ASCII letters in either case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostconvert {

struct TParsedSql {
  std::string Text;
  std::vector<std::string> ParamNames;
};

TParsedSql ReplaceNamedParams(const std::string& sql);

bool SameNameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace ostconvert
