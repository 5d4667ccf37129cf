// The status vector and its message on any vector of clusters, interpreted by a
// client of the target's own. The codes are found by walking the clusters (a
// number or a string's length that equals a code is no code); the message walks
// the whole vector through the client, and is "NAMEPATH:" followed by the SQL
// message and each interpreted line, each line in its promised form.
//
// The input is lines: the name path, the SQL message, then one cluster a line:
// "gds N TEXT" and "warning N TEXT" (TEXT is the client's message for N, "@1" to
// "@9" its arguments), "string S", "cstring S", "number N", "interpreted S",
// "sql_state S", "end", or "tag T N" for a cluster of any other tag.
#include <ibase.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "database/errors.h"
#include "database/status_vector.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

bool IsArgument(ISC_STATUS tag) { return tag == isc_arg_string || tag == isc_arg_cstring || tag == isc_arg_number; }
size_t ClusterSize(ISC_STATUS tag) { return tag == isc_arg_cstring ? 3 : 2; }

// What the client says for each code, and the SQL message; the fake client's
// entry points are plain functions, so they find them here.
struct TClientTexts {
  std::map<ISC_STATUS, std::string> Messages;
  std::string SqlMessage;
  std::vector<std::string> Interpreted;  // every text handed out, in order
};
TClientTexts* texts = nullptr;

// One message of the vector at p, as the client interprets it: a code with its
// arguments, or an interpreted text. False, and p as it was, for anything else.
bool InterpretAt(const ISC_STATUS*& p, std::string* text) {
  const ISC_STATUS tag = p[0];
  if (tag == isc_arg_interpreted || tag == isc_arg_sql_state) {
    *text = reinterpret_cast<const char*>(p[1]);
    p += 2;
    return true;
  }
  if (tag != isc_arg_gds && tag != isc_arg_warning) return false;
  const auto found = texts->Messages.find(p[1]);
  std::string format = found == texts->Messages.end() ? "unknown code " + std::to_string(p[1]) : found->second;
  const ISC_STATUS* q = p + 2;
  std::vector<std::string> arguments;
  for (; IsArgument(q[0]); q += ClusterSize(q[0])) {
    if (q[0] == isc_arg_number)
      arguments.push_back(std::to_string(q[1]));
    else if (q[0] == isc_arg_string)
      arguments.emplace_back(reinterpret_cast<const char*>(q[1]));
    else
      arguments.emplace_back(reinterpret_cast<const char*>(q[2]), static_cast<size_t>(q[1]));
  }
  text->clear();
  for (size_t i = 0; i < format.size(); ++i) {
    const size_t k = i + 1 < format.size() && format[i] == '@' ? static_cast<size_t>(format[i + 1] - '1') : 99;
    if (k < 9) {
      if (k < arguments.size()) *text += arguments[k];
      ++i;
    } else {
      *text += format[i];
    }
  }
  p = q;
  return true;
}

ISC_LONG FakeInterpret(ISC_SCHAR* buffer, unsigned int size, const ISC_STATUS** cursor) {
  std::string text;
  if (!InterpretAt(*cursor, &text)) return 0;
  text = text.substr(0, std::min<size_t>(std::strlen(text.c_str()), size - 1));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  texts->Interpreted.push_back(text);
  return static_cast<ISC_LONG>(text.size());
}

ISC_LONG FakeSqlCode(const ISC_STATUS* status) {
  return status[0] == isc_arg_gds ? -static_cast<ISC_LONG>(status[1] % 1000) - 1 : -999;
}

void FakeSqlInterprete(short, ISC_SCHAR* buffer, short size) {
  const std::string text = texts->SqlMessage.substr(0, static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
}

std::string WithoutBackslashN(std::string text) {
  for (size_t p; (p = text.find("\\n")) != std::string::npos;) text.erase(p, 2);
  return text;
}

// The message's lines after the first, in their promised form: each begins as
// its source does but in upper case (ASCII), and ends with one ".".
void CheckLines(const std::string& lines, const std::vector<std::string>& sources) {
  size_t at = 0;
  for (const std::string& source : sources) {
    const size_t end = lines.find("\r\n", at);
    FUZZ_CHECK(end != std::string::npos);
    const std::string line = lines.substr(at, end - at);
    at = end + 2;
    const bool hasPeriod = source.back() == '.';
    FUZZ_CHECK(line.size() == source.size() + (hasPeriod ? 0 : 1) && line.back() == '.');
    FUZZ_CHECK(line.compare(1, source.size() - 1, source, 1) == 0);
    FUZZ_CHECK(line[0] == source[0] || (source[0] >= 'a' && source[0] <= 'z' && line[0] == source[0] - 'a' + 'A'));
    FUZZ_CHECK(!(line[0] >= 'a' && line[0] <= 'z'));
  }
  FUZZ_CHECK(at == lines.size());
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::vector<std::string> lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size), false);
  if (lines.size() < 2) return 0;
  TClientTexts clientTexts;
  texts = &clientTexts;
  clientTexts.SqlMessage = lines[1].c_str();

  // The strings the vector points at live as long as the vector.
  std::vector<std::string> strings;
  strings.reserve(lines.size());
  std::vector<ISC_STATUS> elements;
  for (size_t i = 2; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t blank = line.find(' ');
    const std::string word = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    char* after = nullptr;
    const long number = std::strtol(rest.c_str(), &after, 10);
    std::vector<ISC_STATUS> cluster;
    if (word == "gds" || word == "warning") {
      cluster = {word == "gds" ? isc_arg_gds : isc_arg_warning, number};
      clientTexts.Messages.emplace(number, *after == ' ' ? after + 1 : after);
    } else if (word == "string" || word == "interpreted" || word == "sql_state") {
      strings.push_back(rest);
      const auto tag = word == "string"        ? isc_arg_string
                       : word == "interpreted" ? isc_arg_interpreted
                                               : isc_arg_sql_state;
      cluster = {tag, reinterpret_cast<ISC_STATUS>(strings.back().c_str())};
    } else if (word == "cstring") {
      strings.push_back(rest);
      cluster = {isc_arg_cstring, static_cast<ISC_STATUS>(rest.size()),
                 reinterpret_cast<ISC_STATUS>(strings.back().data())};
    } else if (word == "number") {
      cluster = {isc_arg_number, number};
    } else if (word == "end") {
      cluster = {isc_arg_end};
    } else if (word == "tag") {
      const long value = std::strtol(after, nullptr, 10);
      // Tags that carry a pointer are made by their own lines.
      if (number == isc_arg_end || number == isc_arg_string || number == isc_arg_cstring ||
          number == isc_arg_interpreted || number == isc_arg_sql_state)
        continue;
      cluster = {number, value};
    } else {
      continue;
    }
    if (elements.size() + cluster.size() + 1 > ISC_STATUS_LENGTH) break;
    elements.insert(elements.end(), cluster.begin(), cluster.end());
  }
  elements.push_back(isc_arg_end);

  TStatusVector status;
  std::copy(elements.begin(), elements.end(), status.Data());

  // The codes, and the messages the client finds, by walking the clusters.
  std::vector<long> codes;
  size_t messages = 0;
  for (size_t i = 0; elements[i] != isc_arg_end; i += ClusterSize(elements[i]))
    if (elements[i] == isc_arg_gds) codes.push_back(elements[i + 1]);
  for (const ISC_STATUS* p = elements.data(); *p != isc_arg_end;) {
    std::string text;
    if (!InterpretAt(p, &text)) break;
    ++messages;
  }
  FUZZ_CHECK(status.ErrorCodes() == codes);
  for (const ISC_STATUS element : elements) {
    bool isCode = false;
    for (long c : codes) isCode = isCode || c == element;
    FUZZ_CHECK(status.HasErrorCode(element) == isCode);
  }
  FUZZ_CHECK(status.Failed() == (elements[0] == isc_arg_gds && elements[1] != 0));

  TFbClient client{};
  client.fb_interpret = FakeInterpret;
  client.isc_sqlcode = FakeSqlCode;
  client.isc_sql_interprete = FakeSqlInterprete;
  const std::string namePath = lines[0].c_str();  // a component's name, never with a NUL byte
  const std::string message = status.Message(client, namePath);
  FUZZ_CHECK(clientTexts.Interpreted.size() == messages);

  std::vector<std::string> sources;
  const std::string sql = WithoutBackslashN(clientTexts.SqlMessage.substr(0, 1023));
  if (!sql.empty()) sources.push_back(sql);
  for (const std::string& text : clientTexts.Interpreted)
    if (!text.empty()) sources.push_back(text);
  FUZZ_CHECK(message.rfind(namePath + ":\r\n", 0) == 0);
  CheckLines(message.substr(namePath.size() + 3), sources);

  clientTexts.Interpreted.clear();
  try {
    status.Raise(client, namePath);
  } catch (const EFIBInterBaseError& e) {
    FUZZ_CHECK(e.Message() == message);
    FUZZ_CHECK(e.SQLCode == FakeSqlCode(elements.data()));
    FUZZ_CHECK(e.ErrorCodes == codes);
    texts = nullptr;
    return 0;
  }
  Broken("Raise throws", __FILE__, __LINE__);
}
