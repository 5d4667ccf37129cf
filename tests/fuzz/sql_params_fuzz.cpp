// The named parameters of any statement text. Each ":name" outside strings and
// comments becomes "?" and its name is listed (name characters only), so that
// putting the names back where the markers are gives the text again; a string
// or a comment stays byte for byte and ends where it should, and a text without
// ":" stays as it is.
#include <cstdint>
#include <string>

#include "database/sql_params.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 128;
}

std::string Without(std::string text, char c, char instead) {
  for (char& x : text)
    if (x == c) x = instead;
  return text;
}

// The names of a text with no string or comment: each ":" before a name character.
size_t NamesIn(const std::string& plain) {
  size_t names = 0;
  for (size_t i = 0; i + 1 < plain.size(); ++i)
    if (plain[i] == ':' && IsNameChar(plain[i + 1])) ++names;
  return names;
}

// A string or comment before the rest is copied as it is, and ends where it
// should: the rest reads as it does alone.
void CheckBefore(const std::string& head, const std::string& rest, const TParsedSql& restAlone) {
  const TParsedSql parsed = ReplaceNamedParams(head + rest);
  FUZZ_CHECK(parsed.Text == head + restAlone.Text);
  FUZZ_CHECK(parsed.ParamNames == restAlone.ParamNames);
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::string input(reinterpret_cast<const char*>(data), size);

  // With no "?" of its own, each "?" of the result is a marker.
  const std::string sql = Without(input, '?', '\x01');
  const TParsedSql parsed = ReplaceNamedParams(sql);
  std::string rebuilt;
  size_t name = 0;
  for (const char c : parsed.Text) {
    if (c != '?') {
      rebuilt += c;
      continue;
    }
    FUZZ_CHECK(name < parsed.ParamNames.size());
    const std::string& n = parsed.ParamNames[name++];
    FUZZ_CHECK(!n.empty());
    for (const char x : n) FUZZ_CHECK(IsNameChar(x));
    rebuilt += ":" + n;
  }
  FUZZ_CHECK(name == parsed.ParamNames.size());
  FUZZ_CHECK(rebuilt == sql);
  FUZZ_CHECK(ReplaceNamedParams(input).ParamNames == parsed.ParamNames);

  // With no quote, "-" or "/", the text holds no string and no comment.
  const std::string plain =
      Without(Without(Without(Without(Without(input, '\'', ' '), '"', ' '), '-', ' '), '/', ' '), '?', ' ');
  const TParsedSql plainParsed = ReplaceNamedParams(plain);
  FUZZ_CHECK(plainParsed.ParamNames.size() == NamesIn(plain));
  FUZZ_CHECK(ReplaceNamedParams(Without(input, ':', ' ')).Text == Without(input, ':', ' '));

  CheckBefore("'" + Without(input, '\'', '"') + "'", plain, plainParsed);
  CheckBefore("\"" + Without(input, '"', '\'') + "\"", plain, plainParsed);
  CheckBefore("--" + Without(input, '\n', ' ') + "\n", plain, plainParsed);
  CheckBefore("/*" + Without(input, '*', '+') + "*/", plain, plainParsed);
  return 0;
}
