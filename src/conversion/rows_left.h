// What became of each selected row, and the message of a run that did not write
// every one of them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "conversion/selection.h"

namespace ostconvert {

struct TRowOutcome {
  enum TKind {
    Written,  // converted (or found holding no text), committed
    Gone,     // no row has its id any more: deleted, or renumbered, by another connection
    Left,     // left exactly as it is, since it cannot be written back safely
    Held,     // left as it is: another connection held it with a change not yet committed
  };
  // Left rows of one cause share what to do about them, which the message says
  // once; their ids are named once each.
  enum TCause {
    Other,
    SharedId,  // several rows have its id
  };
  TKind Kind = Written;
  std::string Reason;  // Left: why, with no full stop at the end
  TCause Cause = Other;

  static TRowOutcome LeftBecause(std::string reason, TCause cause = Other) { return {Left, std::move(reason), cause}; }
  // Left since rows rows share its id (counted by the read or by the update).
  static TRowOutcome SharedBy(long rows);
};

// The rows of a run (or a check) that were gone, left or held, in order, counted
// once each (a row that both passes left, once), and the first ten of each kind
// named by id; an id that several left rows share is named once. The message
// ends with what to do for each cause that was met.
class TRowsLeft {
 public:
  void Add(const TSelectedRow& row, const TRowOutcome& outcome);  // a Written outcome is ignored
  // After each pass: a row that a later pass leaves again (the same id, the same
  // kind) is that row once more, neither counted nor named again.
  void EndPass();
  int Count() const { return left_.Count + gone_.Count + held_.Count; }
  int LeftCount() const { return left_.Count; }
  int HeldCount() const { return held_.Count; }
  int GoneCount() const { return gone_.Count; }
  // One paragraph for the rows left, one for the rows gone, one for the rows
  // held, each line ending in
  // CR LF; "" when there are none. A check tells what a run would do.
  enum TTense { Done, WouldBe };
  std::string Message(TTense tense = Done) const;

 private:
  struct TList {
    int Count = 0;
    int Covered = 0;  // rows that the named lines stand for
    std::vector<std::string> Named;
    // The rows counted per id: the most that any earlier pass left, and this pass.
    std::unordered_map<std::string, int> EarlierPasses, ThisPass;
  };
  TList left_, gone_, held_;
  std::vector<std::string> sharedIdsNamed_;
  bool sharedSeen_ = false;
};

// A message on one line without its closing full stops, to stand as a reason.
std::string Reason(const std::string& message);

}  // namespace ostconvert
