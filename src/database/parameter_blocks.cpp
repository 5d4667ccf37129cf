#include "database/parameter_blocks.h"

#include <ibase.h>

#include <array>
#include <string>
#include <utility>

#include "database/errors.h"

namespace ostconvert {

namespace {

constexpr size_t kLongestUserName = 31;

std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Only what a connection of this tool sends; every other name is refused.
constexpr std::array<std::pair<const char*, unsigned char>, 4> kDatabaseItems{{
    {"user_name", isc_dpb_user_name},
    {"password", isc_dpb_password},
    {"lc_ctype", isc_dpb_lc_ctype},
    {"sql_role_name", isc_dpb_sql_role_name},
}};

constexpr std::array<std::pair<const char*, unsigned char>, 20> kTransactionItems{{
    {"consistency", isc_tpb_consistency},
    {"concurrency", isc_tpb_concurrency},
    {"shared", isc_tpb_shared},
    {"protected", isc_tpb_protected},
    {"exclusive", isc_tpb_exclusive},
    {"wait", isc_tpb_wait},
    {"nowait", isc_tpb_nowait},
    {"read", isc_tpb_read},
    {"write", isc_tpb_write},
    {"lock_read", isc_tpb_lock_read},
    {"lock_write", isc_tpb_lock_write},
    {"verb_time", isc_tpb_verb_time},
    {"commit_time", isc_tpb_commit_time},
    {"ignore_limbo", isc_tpb_ignore_limbo},
    {"read_committed", isc_tpb_read_committed},
    {"autocommit", isc_tpb_autocommit},
    {"rec_version", isc_tpb_rec_version},
    {"no_rec_version", isc_tpb_no_rec_version},
    {"restart_requests", isc_tpb_restart_requests},
    {"no_auto_undo", isc_tpb_no_auto_undo},
}};

template <size_t N>
std::optional<unsigned char> Lookup(const std::array<std::pair<const char*, unsigned char>, N>& table,
                                    const std::string& key) {
  for (const auto& [name, code] : table)
    if (key == name) return code;
  return std::nullopt;
}

}  // namespace

std::optional<TParamLine> ParseParamLine(const std::string& line, const std::string& prefix) {
  // Blanks and control bytes around the key go; the value is every byte after the
  // "=" up to the line's end (a password may end in a blank), less a line break.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) < 33; };
  size_t begin = 0, end = line.size();
  if (end > begin && line[end - 1] == '\n') --end;
  if (end > begin && line[end - 1] == '\r') --end;
  while (begin < end && isBlank(line[begin])) ++begin;
  const size_t eq = line.find('=', begin);
  size_t keyEnd = eq == std::string::npos || eq >= end ? end : eq;
  while (keyEnd > begin && isBlank(line[keyEnd - 1])) --keyEnd;
  if (keyEnd == begin && (eq == std::string::npos || eq >= end)) return std::nullopt;
  TParamLine result;
  result.Key = AsciiLower(line.substr(begin, keyEnd - begin));
  if (eq != std::string::npos && eq < end) result.Value = line.substr(eq + 1, end - eq - 1);
  if (result.Key.rfind(prefix, 0) == 0) result.Key.erase(0, prefix.size());
  return result;
}

std::string BuildDatabaseParameterBlock(const std::vector<std::string>& lines) {
  std::string block(1, static_cast<char>(isc_dpb_version1));
  for (const std::string& line : lines) {
    auto item = ParseParamLine(line, "isc_dpb_");
    if (!item) continue;
    auto code = Lookup(kDatabaseItems, item->Key);
    if (!code) throw EFIBClientError("DPB Constant (" + item->Key + ") is unknown.");
    // The block's length is one byte: a longer value would corrupt every item after it.
    if (item->Value.size() > 255)
      throw EFIBClientError("DPB Constant (" + item->Key + ") has a value longer than 255 bytes.");
    // Firebird 3 takes login names of up to 31 bytes, and its server aborts on a
    // longer one, ending every connection it serves.
    if (*code == isc_dpb_user_name && item->Value.size() > kLongestUserName)
      throw EFIBClientError("DPB Constant (user_name) has a value longer than " + std::to_string(kLongestUserName) +
                            " bytes, the longest login name that Firebird accepts.");
    block += static_cast<char>(*code);
    block += static_cast<char>(item->Value.size());
    block += item->Value;
  }
  return block;
}

std::string BuildTransactionParameterBlock(const std::vector<std::string>& lines) {
  std::string block(1, static_cast<char>(isc_tpb_version3));
  for (const std::string& line : lines) {
    auto item = ParseParamLine(line, "isc_tpb_");
    if (!item) continue;
    auto code = Lookup(kTransactionItems, item->Key);
    if (!code) throw EFIBClientError("TPB Constant (" + item->Key + ") is unknown.");
    block += static_cast<char>(*code);
  }
  return block;
}

}  // namespace ostconvert
