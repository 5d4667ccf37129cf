// What the conversion knows about the product's data: the table, the two passes
// with their selections and tag replacements, the write-back statement, and the
// rewrite of one row's text. Fixed data and pure text processing only.
#pragma once

#include <string>
#include <vector>

namespace ostconvert {

struct TTagReplacement {
  std::string OldTag;  // never empty; matched byte for byte
  std::string NewTag;
};

// The caption of the main window that shows a pass's counter.
enum class TCounterLabel { Label5, Label6 };

// The passes' one index, 0 for Label5's and 1 for Label6's: their place in
// ConversionPasses(), by which every front end keeps and shows its counters.
inline constexpr int kPassCount = 2;
constexpr int PassIndex(TCounterLabel label) { return label == TCounterLabel::Label5 ? 0 : 1; }

struct TConversionPass {
  std::string SelectionSql;
  std::vector<TTagReplacement> Replacements;  // applied in order, each to the result of the one before
  TCounterLabel CounterLabel;
};

// The two passes, in the order they run.
const std::vector<TConversionPass>& ConversionPasses();

// "update dbtable set xmldsc=:xmldsc where id=:id;"
extern const char* const RowUpdateSql;

// The update of a row that takes no lock (a view's): written only if the row is
// still the version its text was read from, ":version" (rdb$record_version).
extern const char* const RowUpdateByVersionSql;

// The statement that counts the rows a pass's selection will return: the same
// table and condition, "select count(*)" in place of the column list.
std::string PassCountSql(const TConversionPass& pass);

// The pass's selection of ids alone: the same table and condition, "select id".
std::string IdSelectionSql(const TConversionPass& pass);

// How a row read again is kept from changing under its write: not at all (a
// read that writes nothing), by its lock, or by its record version, read last.
enum class TRowGuard { None, Lock, RecordVersion };

// A selected row's current text, by its id: "select xmldsc from dbtable where
// id=:id", "with lock" or with ",rdb$record_version" after the text as guard
// says. inlineUpTo > 0 (for a BLOB column) puts the text's stored bytes first,
// as a VARCHAR, when they are at most that many, with the BLOB after it for
// longer texts, so that a short text comes with the row; storedBytes reads a
// CHAR or VARCHAR as its stored bytes, whatever the connection's character set.
std::string RowReadSql(int inlineUpTo, TRowGuard guard, bool storedBytes = false);

// The rows that have this id: "select count(*) from dbtable where id=:id".
extern const char* const RowCountSql;

// Non-zero when an active unique index of dbtable (its primary key, a unique
// constraint or a unique index) is on id alone: then no two rows share an id.
extern const char* const IdIsUniqueSql;

// Non-zero when dbtable is a view.
extern const char* const DbtableIsViewSql;

// Applies the pass's replacements in order: every occurrence, left to right,
// never overlapping, the inserted text never searched again. Linear in the text's
// length; bytes outside the occurrences are copied unchanged. The text is taken by
// value so that a caller can move a large one in and have it rewritten in place.
std::string RewriteTags(std::string text, const TConversionPass& pass);

// One replacement step of RewriteTags.
std::string ReplaceEvery(std::string text, const std::string& oldTag, const std::string& newTag);

}  // namespace ostconvert
