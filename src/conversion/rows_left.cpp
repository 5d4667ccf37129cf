#include "conversion/rows_left.h"

#include "platform/errors.h"

namespace ostconvert {

namespace {

constexpr size_t kRowsNamed = 10;

std::string RowName(const TSelectedRow& row) {
  return row.IdNull ? std::string("a row without an id (NULL)") : "id " + std::string(row.Id);
}

void Name(std::string& message, const std::vector<std::string>& named, int count) {
  for (const std::string& line : named) message += line + ".\r\n";
  if (static_cast<size_t>(count) > named.size())
    message += "and " + std::to_string(count - static_cast<int>(named.size())) + " more.\r\n";
}

}  // namespace

void TRowsLeft::Add(const TSelectedRow& row, const TRowOutcome& outcome) {
  if (outcome.Kind == TRowOutcome::Written) return;
  TList& list = outcome.Kind == TRowOutcome::Left ? left_ : outcome.Kind == TRowOutcome::Held ? held_ : gone_;
  ++list.Count;
  if (list.Named.size() < kRowsNamed)
    list.Named.push_back(outcome.Kind == TRowOutcome::Left ? RowName(row) + ": " + outcome.Reason : RowName(row));
}

std::string TRowsLeft::Message(TTense tense) const {
  std::string message;
  if (left_.Count > 0) {
    const bool one = left_.Count == 1;
    if (tense == Done)
      message += std::to_string(left_.Count) +
                 (one ? " selected row was left as it was, since it cannot"
                      : " selected rows were left as they were, since they cannot") +
                 " be written back safely; every other row is written back:\r\n";
    else
      message += std::to_string(left_.Count) +
                 (one ? " selected row would be left as it is, since it cannot"
                      : " selected rows would be left as they are, since they cannot") +
                 " be written back safely:\r\n";
    Name(message, left_.Named, left_.Count);
  }
  if (gone_.Count > 0) {
    const bool one = gone_.Count == 1;
    message += std::to_string(gone_.Count) +
               (one ? " selected row was no longer found by its id, since another connection deleted it or changed "
                      "its id meanwhile"
                    : " selected rows were no longer found by their ids, since another connection deleted them or "
                      "changed their ids meanwhile") +
               (tense == WouldBe ? std::string(":\r\n")
                : one            ? "; a new run converts it if it still holds a tag:\r\n"
                                 : "; a new run converts those that still hold a tag:\r\n");
    Name(message, gone_.Named, gone_.Count);
  }
  if (held_.Count > 0) {
    const bool one = held_.Count == 1;
    message += std::to_string(held_.Count) +
               (one ? " selected row was left as it was, since another connection held it (a change not yet "
                      "committed) until its pass ended; a new run converts it once the product lets it go:\r\n"
                    : " selected rows were left as they were, since other connections held them (changes not yet "
                      "committed) until their pass ended; a new run converts them once the product lets them go:\r\n");
    Name(message, held_.Named, held_.Count);
  }
  return message;
}

std::string Reason(const std::string& message) {
  std::string line = OneLine(message);
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

}  // namespace ostconvert
