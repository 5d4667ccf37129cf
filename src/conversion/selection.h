// A pass's selection: every id the pass will take, read whole before the first
// row is written (so that the pass's total is exact), for the run and the check.
//
// TSelectedRows keeps it in order, as the write-back needs it to find each row
// again by its id. Nothing else of a row is kept: its text is read anew, in the
// row's own transaction, when the row's turn comes.
//
// Each row is one record in a chunk of bytes: a head byte (NULL id, floating-point
// id, left), the id's text with its length, a floating-point id's 8 bytes, and for
// a row left at reading the reason with its length. No allocation per row: an
// integer id of d digits takes 2 + d bytes.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "conversion/components.h"
#include "conversion/passes.h"

namespace ostconvert {

struct TSelectedRow {
  bool IdNull = false;
  std::string_view Id;  // the id's text, as messages name the row
  bool IdIsDouble = false;
  double IdDouble = 0;  // given back as a double, not as its text
  // Not empty: the row cannot be found again safely and is left as it is.
  std::string_view LeftBecause;
};

class TSelectedRows {
 public:
  void Add(const TSelectedRow& row);
  int Count() const { return count_; }

  // f(const TSelectedRow&) for every row in the order added; the views live as
  // long as this object.
  template <typename F>
  void ForEach(F&& f) const {
    for (const std::vector<char>& chunk : chunks_) {
      const char* p = chunk.data();
      const char* const end = p + chunk.size();
      while (p < end) f(Next(p));
    }
  }

 private:
  static TSelectedRow Next(const char*& p);

  std::vector<std::vector<char>> chunks_;
  int count_ = 0;
};

// The pass's selection of ids (pFIBQuery1 in pFIBTransaction1, started when
// inactive), read whole; the cursor is closed after. executed is called once the
// statement is executed, before the first fetch; betweenRows after each row.
// Either may throw to end the reading (a stop). A fetch that fails but for a
// lost connection fails with ESelectionNotRead.
TSelectedRows ReadSelection(TConversionComponents& c, const TConversionPass& pass,
                            const std::function<void()>& executed, const std::function<void()>& betweenRows);

}  // namespace ostconvert
