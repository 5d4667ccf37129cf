// The selection buffer gives back every row as it was added, in order, across
// chunk boundaries and for lengths whose prefix takes several bytes.
#include "conversion/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ostconvert {
namespace {

struct TKept {
  bool IdNull;
  std::string Id;
  bool IdIsDouble;
  double IdDouble;
  std::string LeftBecause;
  bool operator==(const TKept&) const = default;
};

TSelectedRow View(const TKept& k) { return {k.IdNull, k.Id, k.IdIsDouble, k.IdDouble, k.LeftBecause}; }

TEST(SelectedRows, EveryRowComesBackAsAdded) {
  const std::vector<TKept> kinds = {
      {false, "1234567", false, 0, ""},
      {true, "", false, 0, "it cannot be found again"},
      {false, "0.30000000000000004", true, 0.1 + 0.2, ""},
      {false, "-0", true, -0.0, ""},
      {false, std::string(127, 'k'), false, 0, ""},  // the longest one-byte length
      {false, std::string(128, 'k'), false, 0, ""},  // the shortest two-byte length
      {false, std::string(70000, 'x'), false, 0, std::string(20000, 'r')},
      {false, "", false, 0, ""},  // an empty id (a CHAR or VARCHAR may hold one), not NULL
      {false, std::string("a\0b", 3), false, 0, ""},
  };
  // Enough rows to fill several 1 MiB chunks, the kinds mixed.
  std::vector<TKept> added;
  TSelectedRows rows;
  for (int i = 0; i < 300; ++i) {
    TKept k = kinds[static_cast<size_t>(i) % kinds.size()];
    // Short ids get the row's number, so that an order mixed up shows; the empty id stays empty.
    if (!k.IdNull && !k.IdIsDouble && !k.Id.empty() && k.Id.size() < 10) k.Id += std::to_string(i);
    rows.Add(View(k));
    added.push_back(k);
  }
  EXPECT_EQ(rows.Count(), 300);
  std::vector<TKept> read;
  rows.ForEach([&](const TSelectedRow& r) {
    read.push_back({r.IdNull, std::string(r.Id), r.IdIsDouble, r.IdDouble, std::string(r.LeftBecause)});
  });
  ASSERT_EQ(read.size(), added.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i], added[i]) << "row " << i;
    EXPECT_EQ(std::signbit(read[i].IdDouble), std::signbit(added[i].IdDouble)) << "row " << i;
  }
}

TEST(SelectedRows, NoRows) {
  TSelectedRows rows;
  int calls = 0;
  rows.ForEach([&](const TSelectedRow&) { ++calls; });
  EXPECT_EQ(rows.Count(), 0);
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace ostconvert
