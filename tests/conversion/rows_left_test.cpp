// The closing message of a run (or a check) that did not write every selected
// row: counted, the first ten of each kind named, the rest counted.
#include "conversion/rows_left.h"

#include <gtest/gtest.h>

#include <string>

namespace ostconvert {
namespace {

const char* const kLeftHead1 =
    "1 selected row was left as it was, since it cannot be written back safely; every other row is written back:\r\n";
std::string LeftHead(int n) {
  return std::to_string(n) +
         " selected rows were left as they were, since they cannot be written back safely; every other row is "
         "written back:\r\n";
}
std::string GoneHead(int n) {
  return n == 1 ? "1 selected row was no longer found by its id, since another connection deleted it or changed its "
                  "id meanwhile; a new run converts it if it still holds a tag:\r\n"
                : std::to_string(n) +
                      " selected rows were no longer found by their ids, since another connection deleted them or "
                      "changed their ids meanwhile; a new run converts those that still hold a tag:\r\n";
}
TSelectedRow Row(const std::string& id) {
  TSelectedRow row;
  row.Id = id;
  return row;
}

std::string Lines(int from, int to, const std::string& tail) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "id " + std::to_string(i) + tail + ".\r\n";
  return text;
}

struct TCase {
  int Left, Gone;
  std::string Message;
};

class RowsLeftMessage : public ::testing::TestWithParam<TCase> {};

TEST_P(RowsLeftMessage, CountsNamesAndTheRest) {
  const TCase& c = GetParam();
  TRowsLeft rows;
  std::vector<std::string> ids;
  for (int i = 1; i <= c.Left + c.Gone; ++i) ids.push_back(std::to_string(i));
  for (int i = 0; i < c.Left; ++i) rows.Add(Row(ids[static_cast<size_t>(i)]), TRowOutcome::LeftBecause("shared"));
  for (int i = c.Left; i < c.Left + c.Gone; ++i)
    rows.Add(Row(ids[static_cast<size_t>(i)]), TRowOutcome{TRowOutcome::Gone, {}});
  rows.Add(Row("99"), TRowOutcome{});  // written: not counted
  EXPECT_EQ(rows.Count(), c.Left + c.Gone);
  EXPECT_EQ(rows.Message(), c.Message);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, RowsLeftMessage,
    ::testing::Values(
        TCase{0, 0, ""}, TCase{1, 0, kLeftHead1 + Lines(1, 1, ": shared")},
        TCase{2, 0, LeftHead(2) + Lines(1, 2, ": shared")}, TCase{10, 0, LeftHead(10) + Lines(1, 10, ": shared")},
        TCase{12, 0, LeftHead(12) + Lines(1, 10, ": shared") + "and 2 more rows.\r\n"},
        TCase{0, 1, GoneHead(1) + Lines(1, 1, "")}, TCase{0, 2, GoneHead(2) + Lines(1, 2, "")},
        TCase{1, 12, kLeftHead1 + Lines(1, 1, ": shared") + GoneHead(12) + Lines(2, 11, "") + "and 2 more rows.\r\n"}));

// A row that both passes select and neither writes (held all the run, or with a
// text that cannot be read) is counted for each pass and named once.
TEST(RowsLeft, ARowOfBothPassesIsNamedOnce) {
  TRowsLeft rows;
  for (int pass = 0; pass < 2; ++pass) {
    rows.Add(Row("2"), TRowOutcome{TRowOutcome::Held, {}});
    rows.Add(Row("3"), TRowOutcome::LeftBecause("its text cannot be read"));
  }
  EXPECT_EQ(rows.Count(), 4);
  EXPECT_EQ(rows.Message(), LeftHead(2) + "id 3: its text cannot be read.\r\n" +
                                "2 selected rows were left as they were, since other connections held them (changes "
                                "not yet committed) until their pass ended; a new run converts them once the product "
                                "lets them go:\r\nid 2.\r\n");
}

TEST(RowsLeft, NullIdAndTheCheckTense) {
  TRowsLeft rows;
  TSelectedRow nullId;
  nullId.IdNull = true;
  rows.Add(nullId, TRowOutcome::LeftBecause("it cannot be found again"));
  rows.Add(Row("5"), TRowOutcome{TRowOutcome::Gone, {}});
  EXPECT_EQ(rows.Message(TRowsLeft::WouldBe),
            "1 selected row would be left as it is, since it cannot be written back safely:\r\n"
            "a row without an id (NULL): it cannot be found again.\r\n"
            "1 selected row was no longer found by its id, since another connection deleted it or changed its id "
            "meanwhile:\r\nid 5.\r\n");
}

}  // namespace
}  // namespace ostconvert
