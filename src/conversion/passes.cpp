/*
 * Builds the SQL and does the text rewriting for the conversion passes; nothing here touches the
 * database. Each pass carries one selection statement, from which the counting and id-only
 * statements are cut, so all three share one condition. RewriteTags then runs a fetched text
 * through the pass's replacements, handing the same string from one ReplaceEvery call to the next.
 */
#include "conversion/passes.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace ostconvert {

const char* const RowUpdateSql = "update dbtable set xmldsc=:xmldsc where id=:id;";
const char* const RowUpdateByVersionSql =
    "update dbtable set xmldsc=:xmldsc where id=:id and rdb$record_version=:version;";

// The order must agree with PassIndex: Label5 at 0, Label6 at 1. A selection may return more than
// gets changed: a text with the bare word urlsub matches the LIKE but comes out of the rewrite as
// it was.
const std::vector<TConversionPass>& ConversionPasses() {
  static const std::vector<TConversionPass> passes{
      {"select id,xmldsc from dbtable where xmldsc like '%urlsub%';",
       {{"<urlsub>", "<url>"}, {"</urlsub>", "</url>"}},
       TCounterLabel::Label5},
      {"select id,xmldsc from dbtable where xmldsc like '%url   %';",
       {{"<url   >", "<url>"}, {"</url   >", "</url>"}},
       TCounterLabel::Label6},
  };
  return passes;
}

std::string PassCountSql(const TConversionPass& pass) {
  const std::string& sql = pass.SelectionSql;
  // Needs a lowercase " from " in the selection; without one, find gives npos and substr throws.
  return "select count(*)" + sql.substr(sql.find(" from "));
}

std::string IdSelectionSql(const TConversionPass& pass) {
  const std::string& sql = pass.SelectionSql;
  return "select id" + sql.substr(sql.find(" from "));
}

std::string RowReadSql(int inlineUpTo, TRowGuard guard, bool storedBytes) {
  std::string columns = "xmldsc";
  // storedBytes has no effect unless inlineUpTo is above 0. The CASE has no ELSE, so a longer text
  // yields null in column 0 and is read from column 1.
  if (inlineUpTo > 0) {
    const std::string n = std::to_string(inlineUpTo);
    columns = storedBytes ? "cast(xmldsc as varchar(" + n + ") character set octets)"
                          : "case when octet_length(xmldsc)<=" + n + " then cast(xmldsc as varchar(" + n +
                                ") character set octets) end,xmldsc";
  }
  if (guard == TRowGuard::RecordVersion) columns += ",rdb$record_version";
  return "select " + columns + " from dbtable where id=:id" + (guard == TRowGuard::Lock ? " with lock;" : ";");
}

const char* const RowCountSql = "select count(*) from dbtable where id=:id;";

// A null inactive flag counts as active. Requiring a single segment rules out an index on id plus
// another column, which would still let ids repeat.
const char* const IdIsUniqueSql =
    "select count(*) from rdb$indices i where i.rdb$relation_name='DBTABLE' and i.rdb$unique_flag=1 "
    "and coalesce(i.rdb$index_inactive,0)=0 and i.rdb$expression_blr is null and i.rdb$segment_count=1 "
    "and exists(select 1 from rdb$index_segments s where s.rdb$index_name=i.rdb$index_name "
    "and s.rdb$field_name='ID');";

const char* const DbtableIsViewSql =
    "select count(*) from rdb$relations where rdb$relation_name='DBTABLE' and rdb$view_blr is not null;";

std::string ReplaceEvery(std::string text, const std::string& oldTag, const std::string& newTag) {
  if (oldTag.empty()) return text;
  const std::boyer_moore_horspool_searcher search(oldTag.begin(), oldTag.end());
  auto first = std::search(text.begin(), text.end(), search);
  if (first == text.end()) return text;

  if (newTag.size() <= oldTag.size()) {
    // The result is never longer than the text: compact it in place, one sweep.
    size_t write = static_cast<size_t>(first - text.begin());
    size_t read = write;
    while (true) {
      // The write position never passes the read position, so the search sees only original bytes.
      // With <urlsub> to <url>, "a<urlsub>b" goes from write=1, read=1 to write=6, read=9; b moves
      // to 6 and the size becomes 7.
      std::memcpy(&text[write], newTag.data(), newTag.size());
      write += newTag.size();
      read += oldTag.size();
      auto next = std::search(text.begin() + static_cast<std::ptrdiff_t>(read), text.end(), search);
      const size_t stop = static_cast<size_t>(next - text.begin());
      std::memmove(&text[write], text.data() + read, stop - read);
      write += stop - read;
      read = stop;
      if (next == text.end()) break;
    }
    text.resize(write);
    return text;
  }

  std::string result;
  // Room for the worst case, a text made up wholly of old tags, so the appends never reallocate.
  result.reserve(text.size() + text.size() / oldTag.size() * (newTag.size() - oldTag.size()));
  auto rest = text.begin();
  while (first != text.end()) {
    result.append(rest, first);
    result += newTag;
    rest = first + static_cast<std::ptrdiff_t>(oldTag.size());
    first = std::search(rest, text.end(), search);
  }
  result.append(rest, text.end());
  return result;
}

std::string RewriteTags(std::string text, const TConversionPass& pass) {
  for (const TTagReplacement& r : pass.Replacements) text = ReplaceEvery(std::move(text), r.OldTag, r.NewTag);
  return text;
}

}  // namespace ostconvert
