/*
 * Scans a statement once from left to right, copying quoted strings and comments whole so that a
 * colon inside them is never taken for a parameter. One left open runs to the end of the text.
 */
#include "database/sql_params.h"

namespace ostconvert {

namespace {
// Bytes from 128 up count as name characters, so a name with letters outside ASCII is taken whole.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 128;
}
}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

TParsedSql ReplaceNamedParams(const std::string& sql) {
  TParsedSql result;
  result.Text.reserve(sql.size());
  const size_t n = sql.size();
  size_t i = 0;
  // Each caller must pass an end beyond i, or the loop would not advance.
  auto copyUntil = [&](size_t end) {
    result.Text.append(sql, i, end - i);
    i = end;
  };
  while (i < n) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
      // A doubled quote inside the string is part of it, and the scan below
      // simply sees it as the end of one string and the start of the next.
      size_t close = sql.find(c, i + 1);
      copyUntil(close == std::string::npos ? n : close + 1);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      size_t eol = sql.find('\n', i);
      copyUntil(eol == std::string::npos ? n : eol);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t close = sql.find("*/", i + 2);
      copyUntil(close == std::string::npos ? n : close + 2);
    } else if (c == ':' && i + 1 < n && IsNameChar(sql[i + 1])) {
      size_t end = i + 1;
      while (end < n && IsNameChar(sql[end])) ++end;
      // For "a=:id", i is 2 and end is 5, which gives "id" and the text "a=?".
      result.ParamNames.push_back(sql.substr(i + 1, end - i - 1));
      result.Text += '?';
      i = end;
    } else {
      result.Text += c;
      ++i;
    }
  }
  return result;
}

}  // namespace ostconvert
