// The settings reader on any text. It reads the text or refuses it with a message
// that begins with the file's name; the message never depends on a value (but
// SQLDialect's, which it quotes); names are compared without regard to ASCII
// case; blanks around lines, names and values do not count; a value in quotes is
// what stands between them, and its quote must be closed. What it reads comes
// back the same when written out again, and reaches the connection's parameter
// block unchanged.
#include <ibase.h>

#include <cstdint>
#include <optional>
#include <string>

#include "database/errors.h"
#include "database/parameter_blocks.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "settings/settings_file.h"

namespace ostconvert::fuzz {
namespace {

const std::string kFileName = "/etc/ostconvert/ostconvert.conf";

struct TOutcome {
  std::optional<TDeploymentSettings> Settings;
  std::string Failure;
};

TOutcome Read(const std::string& text) {
  TOutcome outcome;
  try {
    outcome.Settings = DeploymentSettingsFromText(text, kFileName);
  } catch (const Exception& e) {
    outcome.Failure = e.Message();
  }
  return outcome;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The line's key=value form: where its "=" is, or npos for a blank line, a
// comment, a section header or a line with no key.
size_t EqualsOfKeyLine(const std::string& line) {
  size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  if (first == line.size() || line[first] == ';' || line[first] == '#' || line[first] == '[') return std::string::npos;
  const size_t equals = line.find('=', first);
  return equals == first ? std::string::npos : equals;
}

std::string KeyOf(const std::string& line, size_t equals) {
  size_t first = 0, last = equals;
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  return line.substr(first, last - first);
}

// A byte order mark, which the reader passes over, and the lines after it.
const std::string kByteOrderMark = "\xEF\xBB\xBF";
std::string MarkOf(const std::string& text) { return text.rfind(kByteOrderMark, 0) == 0 ? kByteOrderMark : ""; }
std::vector<std::string> LinesAfterMark(const std::string& text) {
  return Lines(std::string_view(text).substr(MarkOf(text).size()), true);
}

// The text with every value but SQLDialect's changed byte for byte, keeping its
// blanks, quotes and carriage returns (what the reader looks at in a value).
std::string ValuesChanged(const std::string& text) {
  std::string out = MarkOf(text);
  for (std::string line : LinesAfterMark(text)) {
    const size_t equals = EqualsOfKeyLine(line);
    if (equals != std::string::npos && AsciiLower(KeyOf(line, equals)) != "sqldialect") {
      for (size_t i = equals + 1; i < line.size(); ++i) {
        char& c = line[i];
        if (!IsBlank(c) && c != '"' && c != '\r' && c != '\n') c = c == 'x' ? 'y' : 'x';
      }
    }
    out += line;
  }
  return out;
}

// The text with the ASCII case of every section and key name turned round.
std::string NamesFlipped(const std::string& text) {
  auto flip = [](char& c) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  };
  std::string out = MarkOf(text);
  for (std::string line : LinesAfterMark(text)) {
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    if (first < line.size() && line[first] == '[') {
      for (char& c : line) flip(c);
    } else if (const size_t equals = EqualsOfKeyLine(line); equals != std::string::npos) {
      for (size_t i = 0; i < equals; ++i) flip(line[i]);
    }
    out += line;
  }
  return out;
}

// The text with blanks and tabs added around every line, section name, key and
// value (before a line's carriage return, which the reader drops first).
std::string Padded(const std::string& text) {
  const std::string pad = " \t";
  std::string out = MarkOf(text);
  for (std::string line : LinesAfterMark(text)) {
    size_t body = line.size();
    if (body > 0 && line[body - 1] == '\n') --body;
    if (body > 0 && line[body - 1] == '\r') --body;
    const std::string end = line.substr(body);
    line.resize(body);
    size_t first = 0;
    while (first < line.size() && IsBlank(line[first])) ++first;
    size_t last = line.size();
    while (last > first && IsBlank(line[last - 1])) --last;
    if (first < last && line[first] == '[' && line[last - 1] == ']' && last - first >= 2) {
      line.insert(last - 1, pad);
      line.insert(first + 1, pad);
    } else if (const size_t equals = EqualsOfKeyLine(line); equals != std::string::npos) {
      line.replace(equals, 1, pad + "=" + pad);
    }
    out += pad + line + pad + end;
  }
  return out;
}

// The trimmed value of a key line, or nullopt for a line of another kind.
std::optional<std::string> ValueOf(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t equals = EqualsOfKeyLine(line);
  if (equals == std::string::npos) return std::nullopt;
  size_t first = equals + 1, last = line.size();
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  return line.substr(first, last - first);
}

bool OpensAQuoteItDoesNotClose(const std::string& text) {
  for (const std::string& line : LinesAfterMark(text)) {
    const std::optional<std::string> value = ValueOf(line);
    if (value && !value->empty() && (*value)[0] == '"' && (value->size() < 2 || value->back() != '"')) return true;
  }
  return false;
}

// The text with every value that begins with no quote in quotes.
std::string ValuesQuoted(const std::string& text) {
  std::string out = MarkOf(text);
  for (std::string line : LinesAfterMark(text)) {
    const std::optional<std::string> value = ValueOf(line);
    if (value && (value->empty() || (*value)[0] != '"')) {
      const size_t at = line.find(*value, line.find('=') + 1);
      line.replace(at, value->size(), "\"" + *value + "\"");
    }
    out += line;
  }
  return out;
}

std::string Quoted(const std::string& value) { return "\"" + value + "\""; }

std::string Written(const TDeploymentSettings& s) {
  return "[connection]\nuser_name=" + Quoted(s.UserName) + "\npassword=" + Quoted(s.Password) +
         "\nlc_ctype=" + Quoted(s.LcCtype) + "\nsql_role_name=" + Quoted(s.SqlRoleName) +
         "\n[client]\nLibraryName=" + Quoted(s.LibraryName) + "\nSQLDialect=" + std::to_string(s.SQLDialect) + "\n";
}

template <typename F>
bool Refused(F build) {
  try {
    build();
  } catch (const EFIBClientError&) {
    return true;
  }
  return false;
}

void CheckBlockCarries(const TDeploymentSettings& s) {
  const std::string block = BuildDatabaseParameterBlock(DBParamsLines(s));
  const struct {
    unsigned char Code;
    const std::string& Value;
  } items[] = {{isc_dpb_user_name, s.UserName},
               {isc_dpb_password, s.Password},
               {isc_dpb_lc_ctype, s.LcCtype},
               {isc_dpb_sql_role_name, s.SqlRoleName}};
  FUZZ_CHECK(!block.empty() && block[0] == isc_dpb_version1);
  size_t at = 1;
  for (const auto& item : items) {
    FUZZ_CHECK(at + 2 <= block.size());
    FUZZ_CHECK(static_cast<unsigned char>(block[at]) == item.Code);
    const size_t length = static_cast<unsigned char>(block[at + 1]);
    FUZZ_CHECK(block.compare(at + 2, length, item.Value) == 0 && length == item.Value.size());
    at += 2 + length;
  }
  FUZZ_CHECK(at == block.size());
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TOutcome outcome = Read(text);

  const TOutcome changed = Read(ValuesChanged(text));
  FUZZ_CHECK(changed.Settings.has_value() == outcome.Settings.has_value());
  FUZZ_CHECK(changed.Failure == outcome.Failure);

  const TOutcome flipped = Read(NamesFlipped(text));
  FUZZ_CHECK(flipped.Settings == outcome.Settings);

  FUZZ_CHECK(!(outcome.Settings && OpensAQuoteItDoesNotClose(text)));
  FUZZ_CHECK(Read(ValuesQuoted(text)).Settings == outcome.Settings);

  const TOutcome padded = Read(Padded(text));
  FUZZ_CHECK(padded.Settings == outcome.Settings);
  FUZZ_CHECK(padded.Failure == outcome.Failure);

  if (!outcome.Settings) {
    FUZZ_CHECK(outcome.Failure.rfind("Settings file " + kFileName + ": ", 0) == 0);
    return 0;
  }
  const TDeploymentSettings& s = *outcome.Settings;
  for (const std::string* value : {&s.UserName, &s.Password, &s.LcCtype, &s.SqlRoleName, &s.LibraryName})
    FUZZ_CHECK(value->size() <= 255 && value->find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(!s.LibraryName.empty());
  FUZZ_CHECK(s.SQLDialect >= 1 && s.SQLDialect <= 3);
  FUZZ_CHECK(Read(Written(s)).Settings == outcome.Settings);
  // A login name over 31 bytes is the connection's to refuse, before it attaches.
  if (s.UserName.size() > 31) {
    FUZZ_CHECK(Refused([&] { BuildDatabaseParameterBlock(DBParamsLines(s)); }));
    return 0;
  }
  CheckBlockCarries(s);
  return 0;
}
