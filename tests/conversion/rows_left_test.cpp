// The closing message of a run (or a check) that did not write every selected
// row: counted, the first ten of each kind named, the rest counted.
#include "conversion/rows_left.h"

#include <gtest/gtest.h>

#include <string>

namespace ostconvert {
namespace {

// The expected messages are built from these heads and Lines(), then compared whole with what
// TRowsLeft returns after one Add per row, so a changed word, line break or order of the two
// sections fails a case.
const char* const kLeftHead1 =
    "1 selected row was left as it was, since it cannot be written back safely; every other row is written back:\r\n";
// For two rows or more: there is no singular branch here, so a count of 1 takes kLeftHead1.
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

// Both ends are included, so Lines(2, 11, "") gives ten lines, "id 2." to "id 11.". The tail
// brings its own ": "; the full stop is added here.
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
  // Ids run on from the left rows to the gone ones: with Left 1 and Gone 12, id 1 is left and ids
  // 2 to 13 are gone.
  for (int i = 1; i <= c.Left + c.Gone; ++i) ids.push_back(std::to_string(i));
  for (int i = 0; i < c.Left; ++i) rows.Add(Row(ids[static_cast<size_t>(i)]), TRowOutcome::LeftBecause("shared"));
  for (int i = c.Left; i < c.Left + c.Gone; ++i)
    rows.Add(Row(ids[static_cast<size_t>(i)]), TRowOutcome{TRowOutcome::Gone, {}});
  rows.Add(Row("99"), TRowOutcome{});  // written: not counted
  EXPECT_EQ(rows.Count(), c.Left + c.Gone);
  EXPECT_EQ(rows.Message(), c.Message);
}

// 10 and 12 lie on either side of the naming limit. The last case shows that each kind has its own
// limit: ten gone rows are named although a left row already was, and ids 12 and 13 become "and 2
// more rows".
INSTANTIATE_TEST_SUITE_P(
    Counts, RowsLeftMessage,
    ::testing::Values(
        TCase{0, 0, ""}, TCase{1, 0, kLeftHead1 + Lines(1, 1, ": shared")},
        TCase{2, 0, LeftHead(2) + Lines(1, 2, ": shared")}, TCase{10, 0, LeftHead(10) + Lines(1, 10, ": shared")},
        TCase{12, 0, LeftHead(12) + Lines(1, 10, ": shared") + "and 2 more rows.\r\n"},
        TCase{0, 1, GoneHead(1) + Lines(1, 1, "")}, TCase{0, 2, GoneHead(2) + Lines(1, 2, "")},
        TCase{1, 12, kLeftHead1 + Lines(1, 1, ": shared") + GoneHead(12) + Lines(2, 11, "") + "and 2 more rows.\r\n"}));

// A row that both passes select and neither writes (held all the run, with a
// text that cannot be read, or sharing its id) is one row of the database: it is
// counted and named once, as each row of a shared id is.
TEST(RowsLeft, ARowOfBothPassesIsCountedAndNamedOnce) {
  TRowsLeft rows;
  for (int pass = 0; pass < 2; ++pass) {
    rows.Add(Row("2"), TRowOutcome{TRowOutcome::Held, {}});
    rows.Add(Row("3"), TRowOutcome::LeftBecause("its text cannot be read"));
    rows.Add(Row("7"), TRowOutcome::SharedBy(2));
    rows.Add(Row("7"), TRowOutcome::SharedBy(2));
    // Of the two rows of id 8, only the second pass selects both.
    for (int row = 0; row <= pass; ++row) rows.Add(Row("8"), TRowOutcome::SharedBy(2));
    rows.EndPass();
  }
  EXPECT_EQ(rows.Count(), 6);
  EXPECT_EQ(rows.Message(), LeftHead(5) +
                                "id 3: its text cannot be read.\r\n"
                                "id 7: the id is shared by 2 rows.\r\n"
                                "id 8: the id is shared by 2 rows.\r\n"
                                "Rows that share an id: find them with select id, count(*) from dbtable group by id "
                                "having count(*) > 1, give each of them an id of its own, then run the conversion "
                                "again.\r\n"
                                "1 selected row was left as it was, since another connection held it (a change not "
                                "yet committed) until its pass ended; a new run converts it once the product lets it "
                                "go:\r\nid 2.\r\n");
}

TEST(RowsLeft, NullIdAndTheCheckTense) {
  TRowsLeft rows;
  TSelectedRow nullId;
  nullId.IdNull = true;
  rows.Add(nullId, TRowOutcome::LeftBecause("it cannot be found again"));
  rows.Add(Row("5"), TRowOutcome{TRowOutcome::Gone, {}});
  // With WouldBe the left head turns conditional and both heads drop their closing clause about
  // rows written back or a new run; the gone head stays in the past tense.
  EXPECT_EQ(rows.Message(TRowsLeft::WouldBe),
            "1 selected row would be left as it is, since it cannot be written back safely:\r\n"
            "a row without an id (NULL): it cannot be found again.\r\n"
            "1 selected row was no longer found by its id, since another connection deleted it or changed its id "
            "meanwhile:\r\nid 5.\r\n");
}

}  // namespace
}  // namespace ostconvert
