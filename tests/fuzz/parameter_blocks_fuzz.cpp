// The parameter lines and blocks on any lines. A line reads as its header says;
// the connection's block holds, for each line read, its known code, its value's
// length and the value unchanged, or the build refuses the first line of an
// unknown key, of a value over 255 bytes or of a login name over 31 with our
// message; the transaction's
// block holds one known code per line read, the same code for the same key.
#include <ibase.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "database/errors.h"
#include "database/parameter_blocks.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

// The line as its header reads it.
std::optional<TParamLine> Expected(const std::string& line, const std::string& prefix) {
  std::string body = line;
  if (!body.empty() && body.back() == '\n') body.pop_back();
  if (!body.empty() && body.back() == '\r') body.pop_back();
  const size_t equals = body.find('=');
  std::string key = body.substr(0, equals);
  auto blank = [](char c) { return static_cast<unsigned char>(c) < 33; };
  while (!key.empty() && blank(key.back())) key.pop_back();
  while (!key.empty() && blank(key.front())) key.erase(0, 1);
  if (key.empty() && equals == std::string::npos) return std::nullopt;
  key = AsciiLower(key);
  if (key.rfind(prefix, 0) == 0) key.erase(0, prefix.size());
  return TParamLine{key, equals == std::string::npos ? "" : body.substr(equals + 1)};
}

void CheckLine(const std::string& line, const std::string& prefix) {
  const std::optional<TParamLine> got = ParseParamLine(line, prefix);
  const std::optional<TParamLine> expected = Expected(line, prefix);
  FUZZ_CHECK(got.has_value() == expected.has_value());
  if (got) FUZZ_CHECK(got->Key == expected->Key && got->Value == expected->Value);
}

void CheckDatabaseBlock(const std::vector<std::string>& lines) {
  std::string block, failure;
  try {
    block = BuildDatabaseParameterBlock(lines);
  } catch (const EFIBClientError& e) {
    failure = e.Message();
  }
  size_t at = 1;
  FUZZ_CHECK(!failure.empty() || (!block.empty() && block[0] == isc_dpb_version1));
  for (const std::string& line : lines) {
    const std::optional<TParamLine> item = ParseParamLine(line, "isc_dpb_");
    if (!item) continue;
    const std::string& k = item->Key;
    const bool known = k == "user_name" || k == "password" || k == "lc_ctype" || k == "sql_role_name";
    const bool tooLong = item->Value.size() > 255;
    const bool nameTooLong = k == "user_name" && item->Value.size() > 31;
    if (!known || tooLong || nameTooLong) {
      // An exception's message is a C string: it ends at a NUL byte of the key.
      const std::string message =
          "DPB Constant (" + k + ") " +
          (!known    ? "is unknown."
           : tooLong ? "has a value longer than 255 bytes."
                     : "has a value longer than 31 bytes, the longest login name that Firebird accepts.");
      FUZZ_CHECK(failure == message.c_str());
      return;
    }
    if (!failure.empty()) continue;
    FUZZ_CHECK(block.size() - at >= 2);
    const auto code = static_cast<unsigned char>(block[at]);
    FUZZ_CHECK(code == isc_dpb_user_name || code == isc_dpb_password || code == isc_dpb_lc_ctype ||
               code == isc_dpb_sql_role_name);
    FUZZ_CHECK(static_cast<unsigned char>(block[at + 1]) == item->Value.size());
    FUZZ_CHECK(block.compare(at + 2, item->Value.size(), item->Value) == 0);
    at += 2 + item->Value.size();
  }
  FUZZ_CHECK(failure.empty() && at == block.size());
}

std::optional<std::string> TransactionFailure(const std::vector<std::string>& lines, std::string* block) {
  try {
    *block = BuildTransactionParameterBlock(lines);
  } catch (const EFIBClientError& e) {
    return e.Message();
  }
  return std::nullopt;
}

void CheckTransactionBlock(const std::vector<std::string>& lines) {
  std::string block;
  if (const std::optional<std::string> failure = TransactionFailure(lines, &block)) {
    // Refused at the first line of an unknown key: the lines before it build, and
    // that line alone is refused so.
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::optional<TParamLine> item = ParseParamLine(lines[i], "isc_tpb_");
      if (!item || *failure != ("TPB Constant (" + item->Key + ") is unknown.").c_str()) continue;
      FUZZ_CHECK(!TransactionFailure({lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i)}, &block));
      FUZZ_CHECK(TransactionFailure({lines[i]}, &block) == failure);
      return;
    }
    Broken("the refused line is among the lines", __FILE__, __LINE__);
  }
  std::map<std::string, unsigned char> codes;
  std::map<unsigned char, std::string> keys;
  FUZZ_CHECK(!block.empty() && block[0] == isc_tpb_version3);
  size_t at = 1;
  for (const std::string& line : lines) {
    const std::optional<TParamLine> item = ParseParamLine(line, "isc_tpb_");
    if (!item) continue;
    FUZZ_CHECK(at < block.size());
    const auto code = static_cast<unsigned char>(block[at++]);
    FUZZ_CHECK(code >= isc_tpb_consistency && code <= isc_tpb_no_auto_undo);
    FUZZ_CHECK(codes.emplace(item->Key, code).first->second == code);
    FUZZ_CHECK(keys.emplace(code, item->Key).first->second == item->Key);
  }
  FUZZ_CHECK(at == block.size());
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert::fuzz;
  const std::vector<std::string> lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size), true);
  for (const std::string& line : lines) {
    CheckLine(line, "isc_dpb_");
    CheckLine(line, "isc_tpb_");
  }
  CheckDatabaseBlock(lines);
  CheckTransactionBlock(lines);
  return 0;
}
