#include "conversion/rows_left.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

constexpr size_t kRowsNamed = 10;

std::string RowName(const TSelectedRow& row) {
  return row.IdNull ? std::string(_("a row without an id (NULL)")) : Subst(_("id {1}"), {std::string(row.Id)});
}

// covered can exceed the number of lines, since one line may stand for several rows. With 12 rows
// left, 3 of them sharing id 7 and 9 with ids of their own, there are 10 lines, covered is 12 and
// no "more" line follows.
void Name(std::string& message, const std::vector<std::string>& named, int count, int covered) {
  for (const std::string& line : named) message += line + ".\r\n";
  if (count > covered) {
    const int more = count - covered;
    message +=
        Subst(P_("and {1} more row.", "and {1} more rows.", static_cast<unsigned long>(more)), {std::to_string(more)}) +
        "\r\n";
  }
}

}  // namespace

// The SharedId cause makes Add name the id once and Message add its advice on shared ids.
TRowOutcome TRowOutcome::SharedBy(long rows) {
  return LeftBecause(
      Subst(P_("the id is shared by {1} row", "the id is shared by {1} rows", static_cast<unsigned long>(rows)),
            {std::to_string(rows)}),
      SharedId);
}

void TRowsLeft::Add(const TSelectedRow& row, const TRowOutcome& outcome) {
  if (outcome.Kind == TRowOutcome::Written) return;
  TList& list = outcome.Kind == TRowOutcome::Left ? left_ : outcome.Kind == TRowOutcome::Held ? held_ : gone_;
  // Rows without an id are each another row.
  if (!row.IdNull) {
    const std::string id(row.Id);
    const auto earlier = list.EarlierPasses.find(id);
    if (++list.ThisPass[id] <= (earlier == list.EarlierPasses.end() ? 0 : earlier->second)) return;
  }
  ++list.Count;
  if (outcome.Kind == TRowOutcome::Left) {
    if (outcome.Cause == TRowOutcome::SharedId) {
      sharedSeen_ = true;
      // Each row of a shared id is selected; its id is named once.
      const std::string id(row.Id);
      if (std::find(sharedIdsNamed_.begin(), sharedIdsNamed_.end(), id) != sharedIdsNamed_.end()) {
        ++list.Covered;
        return;
      }
      if (list.Named.size() < kRowsNamed) sharedIdsNamed_.push_back(id);
    }
  }
  std::string line = outcome.Kind == TRowOutcome::Left ? RowName(row) + ": " + outcome.Reason : RowName(row);
  // Rows of one id in one pass (a shared id held or gone) are named once.
  if (!row.IdNull && std::find(list.Named.begin(), list.Named.end(), line) != list.Named.end()) {
    ++list.Covered;
    return;
  }
  if (list.Named.size() < kRowsNamed) {
    list.Named.push_back(std::move(line));
    ++list.Covered;
  }
}

void TRowsLeft::EndPass() {
  for (TList* list : {&left_, &gone_, &held_}) {
    for (const auto& [id, rows] : list->ThisPass) list->EarlierPasses[id] = std::max(list->EarlierPasses[id], rows);
    list->ThisPass.clear();
  }
}

std::string TRowsLeft::Message(TTense tense) const {
  std::string message;
  // One paragraph per kind of row: its heading with the count, then the rows named.
  auto paragraph = [&](const TList& list, const char* heading) {
    message += Subst(heading, {std::to_string(list.Count)}) + "\r\n";
    Name(message, list.Named, list.Count, list.Covered);
  };
  // The plural form follows the full count, not the number of named lines.
  auto n = [](const TList& list) { return static_cast<unsigned long>(list.Count); };
  if (left_.Count > 0) {
    paragraph(left_, tense == Done
                         ? P_("{1} selected row was left as it was, since it cannot be written back safely; every "
                              "other row is written back:",
                              "{1} selected rows were left as they were, since they cannot be written back safely; "
                              "every other row is written back:",
                              n(left_))
                         : P_("{1} selected row would be left as it is, since it cannot be written back safely:",
                              "{1} selected rows would be left as they are, since they cannot be written back safely:",
                              n(left_)));
    // Only left rows set this flag, so the advice closes their paragraph.
    if (sharedSeen_)
      message += std::string(_("Rows that share an id: find them with select id, count(*) from dbtable group by id "
                               "having count(*) > 1, give each of them an id of its own, then run the conversion "
                               "again.")) +
                 "\r\n";
  }
  if (gone_.Count > 0)
    paragraph(gone_, tense == WouldBe
                         ? P_("{1} selected row was no longer found by its id, since another connection deleted it "
                              "or changed its id meanwhile:",
                              "{1} selected rows were no longer found by their ids, since another connection deleted "
                              "them or changed their ids meanwhile:",
                              n(gone_))
                         : P_("{1} selected row was no longer found by its id, since another connection deleted it "
                              "or changed its id meanwhile; a new run converts it if it still holds a tag:",
                              "{1} selected rows were no longer found by their ids, since another connection deleted "
                              "them or changed their ids meanwhile; a new run converts those that still hold a tag:",
                              n(gone_)));
  if (held_.Count > 0)
    paragraph(held_, tense == WouldBe
                         ? P_("{1} selected row is held by another connection (a change not yet committed); a run "
                              "would leave it as it is until the product lets it go:",
                              "{1} selected rows are held by other connections (changes not yet committed); a run "
                              "would leave them as they are until the product lets them go:",
                              n(held_))
                         : P_("{1} selected row was left as it was, since another connection held it (a change not "
                              "yet committed) until its pass ended; a new run converts it once the product lets it "
                              "go:",
                              "{1} selected rows were left as they were, since other connections held them (changes "
                              "not yet committed) until their pass ended; a new run converts them once the product "
                              "lets them go:",
                              n(held_)));
  return message;
}

// The closing stops and blanks go because Name ends each line with a stop of its own: "cannot be
// read. ." becomes "cannot be read". A message of nothing else gives an empty reason.
std::string Reason(const std::string& message) {
  std::string line = OneLine(message);
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

}  // namespace ostconvert
