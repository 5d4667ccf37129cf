/*
 * Reads a settings text line by line, collects its values by section and key, and hands them as a
 * lookup to DeploymentSettingsFromValues for defaults and checks. One table of known names decides
 * what is accepted and also feeds the suggestions in the refusals. The first refused line throws,
 * so a text with a bad line gives no settings. Loading by path turns each way of failing to read
 * into its own message.
 */
#include "settings/settings_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/translation.h"
#include "settings/settings_location.h"

namespace ostconvert {

namespace {

struct TKnownKey {
  const char* Section;
  const char* Key;
};

// Values are stored and looked up under the spelling used here. A key without an entry is refused
// when a file sets it; the order settles ties in Nearest and the order of names in messages.
constexpr TKnownKey kKnownKeys[] = {
    {"connection", "user_name"},     {"connection", "password"}, {"connection", "lc_ctype"},
    {"connection", "sql_role_name"}, {"client", "LibraryName"},  {"client", "SQLDialect"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Both must end together, so a prefix does not match: for "user" against "user_name" the loop
// stops at i = 4, where b still has "_".
bool SameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return i == a.size() && b[i] == '\0';
}

// The section's own spelling, or nullptr when it is no section of this file.
const char* KnownSection(const std::string& name) {
  for (const TKnownKey& k : kKnownKeys)
    if (SameName(name, k.Section)) return k.Section;
  return nullptr;
}

// The section must be in the table's own spelling, as KnownSection returns it, since strcmp
// regards case; the key may be in any case.
const char* KnownKey(const char* section, const std::string& key) {
  for (const TKnownKey& k : kKnownKeys)
    if (std::strcmp(k.Section, section) == 0 && SameName(key, k.Key)) return k.Key;
  return nullptr;
}

struct TValue {
  std::string Text;
  int Line = 0;
};

// Letters inserted, deleted, changed or swapped with the next one, in any case.
size_t EditDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b; row 0 and
  // column 0 are pure insertions or deletions.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Without this step two swapped letters would count as two changes: "lc_cytpe" for
      // "lc_ctype" is 1 here, not 2.
      if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1]))
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// How many letters a typed name may be off and still be taken for this one: a
// third of its letters, at least one.
size_t Allowed(const char* name) { return std::max<size_t>(1, std::strlen(name) / 3); }

// The nearest of the names, when it is near enough to be what was meant (Allowed).
const char* Nearest(const std::string& typed, const std::vector<const char*>& names) {
  const char* best = nullptr;
  size_t bestDistance = 0;
  for (const char* name : names) {
    const size_t distance = EditDistance(typed, name);
    // A tie keeps the earlier name. For "dialect" among the [client] keys, SQLDialect is 3
    // insertions away and its 10 letters allow 10 / 3 = 3, so it is taken.
    if (distance <= Allowed(name) && (best == nullptr || distance < bestDistance)) {
      best = name;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<const char*> Sections() {
  std::vector<const char*> names;
  for (const TKnownKey& k : kKnownKeys)
    if (std::find_if(names.begin(), names.end(), [&](const char* n) { return std::strcmp(n, k.Section) == 0; }) ==
        names.end())
      names.push_back(k.Section);
  return names;
}

std::vector<const char*> KeysOf(const char* section) {
  std::vector<const char*> names;
  for (const TKnownKey& k : kKnownKeys)
    if (std::strcmp(k.Section, section) == 0) names.push_back(k.Key);
  return names;
}

std::string Listed(const std::vector<const char*>& names, const char* before = "", const char* after = "") {
  std::string list;
  for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(before) + name + after;
  return list;
}

// The reason a section name or a key was refused, with what was most likely
// meant: the known name nearest to it (Allowed), the section a key of another
// section belongs in, or else the names there are.
std::string UnknownSectionText(const std::string& name) {
  const std::vector<const char*> sections = Sections();
  if (const char* meant = Nearest(name, sections))
    return Subst(_("unknown section [{1}]; did you mean [{2}]? Correct the name."), {name, meant});
  return Subst(_("unknown section [{1}]; the sections are {2}."), {name, Listed(sections, "[", "]")});
}

// Goes from the surest guess to the vaguest: an exact key of another section, a near key of this
// one, a near key of another, then the list. The caller has already found that the key is not in
// this section.
std::string UnknownKeyText(const std::string& key, const char* section) {
  // A key of another section, in any case: the line stands under the wrong header.
  for (const TKnownKey& k : kKnownKeys)
    if (std::strcmp(k.Section, section) != 0 && SameName(key, k.Key))
      return Subst(_("the key {1} belongs in [{2}], not in [{3}]; move the line under the [{2}] header."),
                   {key, k.Section, section});
  const std::vector<const char*> keys = KeysOf(section);
  if (const char* meant = Nearest(key, keys))
    return Subst(_("unknown key {1} in [{2}]; did you mean {3}? Correct the name."), {key, section, meant});
  for (const TKnownKey& k : kKnownKeys)
    if (std::strcmp(k.Section, section) != 0 && EditDistance(key, k.Key) <= Allowed(k.Key))
      return Subst(_("unknown key {1} in [{2}]; did you mean {3}, which belongs in [{4}]? Correct the name and put it "
                     "under [{4}]."),
                   {key, section, k.Key, k.Section});
  return Subst(_("unknown key {1} in [{2}]; the keys of [{2}] are {3}."), {key, section, Listed(keys)});
}

// A settings text read line by line into its values; each refusal names the
// file and the line.
class TSettingsReader {
 public:
  explicit TSettingsReader(const std::string& fileName) : fileName_(fileName) {}

  void Read(const std::string& text) {
    size_t start = 0;
    // Notepad begins a UTF-8 file with a byte order mark; it is no part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // With <= a last line without a newline is still read. A text that ends in a newline, or is
    // empty, yields one empty line at the end, which ReadLine skips.
    for (number_ = 1; start <= text.size(); ++number_) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string raw = text.substr(start, end - start);
      start = end + 1;
      // Trimmed leaves "\r" in place, so in a file with CRLF line ends it would stay in the
      // values, and a header would not end with "]".
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      ReadLine(Trimmed(raw));
    }
  }

  // Names must be spelt as in kKnownKeys, because the map regards case. A line "lc_ctype=" gives
  // an empty string, not nullopt, so a blank value differs from an absent key.
  std::optional<std::string> Value(const std::string& section, const std::string& key) const {
    const auto found = values_.find({section, key});
    if (found == values_.end()) return std::nullopt;
    return found->second.Text;
  }

 private:
  Exception Failure(const std::string& what) const {
    return Exception(Subst(_("Settings file {1}: line {2}: {3}"), {fileName_, std::to_string(number_), what}));
  }

  void ReadHeader(const std::string& line) {
    // A lone "[" fails here too, so the substr below has at least two characters to work on. "[]"
    // passes and is refused as an unknown section.
    if (line.back() != ']') throw Failure(_("a section header must end with \"]\"."));
    const std::string name = Trimmed(line.substr(1, line.size() - 2));
    section_ = KnownSection(name);
    if (section_ == nullptr) throw Failure(UnknownSectionText(name));
  }

  void ReadLine(const std::string& line) {
    if (line.empty() || line[0] == ';' || line[0] == '#') return;
    if (line[0] == '[') {
      ReadHeader(line);
      return;
    }
    // The first "=" divides the line, so "password=a=b" has the value "a=b". With equals at 0
    // refused and the line already trimmed, the key cannot be empty.
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
      throw Failure(
          _("the line is neither a [section] header, nor key=value, nor a comment; a comment begins with ; or #."));
    ReadKeyValue(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
  }

  void ReadKeyValue(const std::string& key, std::string value) {
    if (section_ == nullptr) {
      const char* owner = nullptr;
      for (const TKnownKey& k : kKnownKeys)
        if (SameName(key, k.Key)) owner = k.Section;
      if (owner != nullptr)
        throw Failure(Subst(_("the key {1} stands before any [section] header; put it under [{2}]."), {key, owner}));
      throw Failure(Subst(_("the key {1} stands before any [section] header."), {key}));
    }
    const char* known = KnownKey(section_, key);
    if (known == nullptr) throw Failure(UnknownKeyText(key, section_));
    const std::string name = std::string(section_) + "/" + known;

    // Trimming came before this, so blanks inside the quotes stay. A lone quote is both first and
    // last character, hence the size test; two quotes give an empty value.
    if (!value.empty() && value[0] == '"') {
      if (value.size() < 2 || value.back() != '"')
        throw Failure(Subst(_("the value of {1} opens a double quote that the line does not close; close it at "
                              "the end of the line."),
                            {name}));
      value = value.substr(1, value.size() - 2);
    }
    // emplace leaves an existing entry alone, so at points to the first setting and its line.
    // "USER_NAME" and "user_name" collide, as both are stored in the table's spelling, even under
    // a repeated header.
    const auto [at, inserted] = values_.emplace(std::make_pair(section_, known), TValue{value, number_});
    if (!inserted)
      throw Failure(Subst(_("{1} is set a second time (first on line {2}); keep one of the two lines."),
                          {name, std::to_string(at->second.Line)}));
  }

  // Held by reference: the string passed in must outlive the reader.
  const std::string& fileName_;
  int number_ = 0;
  const char* section_ = nullptr;
  std::map<std::pair<std::string, std::string>, TValue> values_;
};

}  // namespace

TDeploymentSettings DeploymentSettingsFromText(const std::string& text, const std::string& fileName,
                                               const TCredentials& standIns, TCredentialSources* sources) {
  // The whole text is read before any value is checked, so a malformed line is reported ahead of a
  // bad value. The lookup refers to this local reader and must not be used after the call.
  TSettingsReader reader(fileName);
  reader.Read(text);
  return DeploymentSettingsFromValues([&](const std::string& s, const std::string& k) { return reader.Value(s, k); },
                                      fileName, standIns, sources);
}

TDeploymentSettings LoadDeploymentSettings(const std::string& path, const TCredentials& standIns,
                                           TCredentialSources* sources) {
  std::string text, reason;
  switch (os::ReadWholeFile(path, &text, &reason)) {
    case os::TFileRead::Read:
      break;
    case os::TFileRead::Missing:
      throw Exception(Subst(_("Settings file {1} does not exist."), {path}));
    case os::TFileRead::NotAFile:
      throw Exception(Subst(_("Settings file {1} is not a file."), {path}));
    case os::TFileRead::Unreadable: {
      const std::string message = Subst(_("Settings file {1} cannot be read: {2}."), {path, reason});
      // A private copy is advised when such a place exists and is not the very file that could not
      // be read; otherwise the message asks for the right to read it.
      const std::string privateCopy = PrivateSettingsPlace();
      if (privateCopy.empty() || privateCopy == path)
        throw Exception(message + " " + _("Give this user the right to read it, or run as a user who has it."));
      throw Exception(message + " " +
                      Subst(_("A user who may not read it makes a private copy, {1}, readable by that user only "
                              "(with a password of their own if need be)."),
                            {privateCopy}));
    }
  }
  return DeploymentSettingsFromText(text, path, standIns, sources);
}

}  // namespace ostconvert
