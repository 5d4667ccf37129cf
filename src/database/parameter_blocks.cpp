#include "database/parameter_blocks.h"

#include <ibase.h>

#include <array>
#include <utility>

#include "platform/errors.h"

namespace ostconvert {

namespace {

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
  size_t begin = 0, end = line.size();
  while (begin < end && static_cast<unsigned char>(line[begin]) < 33) ++begin;
  while (end > begin && static_cast<unsigned char>(line[end - 1]) < 33) --end;
  if (begin == end) return std::nullopt;
  const std::string text = line.substr(begin, end - begin);
  const size_t eq = text.find('=');
  TParamLine result;
  result.Key = AsciiLower(text.substr(0, eq));
  if (eq != std::string::npos) result.Value = text.substr(eq + 1);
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
