// What became of each selected row, and the message of a run that did not write
// every one of them.
#pragma once

#include <string>
#include <vector>

#include "conversion/selected_rows.h"

namespace ostconvert {

struct TRowOutcome {
  enum TKind {
    Written,  // converted (or found holding no text), committed
    Gone,     // no row has its id any more: deleted, or renumbered, by another connection
    Left,     // left exactly as it is, since it cannot be written back safely
    Held,     // left as it is: another connection held it with a change not yet committed
  };
  TKind Kind = Written;
  std::string Reason;  // Left: why, with no full stop at the end

  static TRowOutcome LeftBecause(std::string reason) { return {Left, std::move(reason)}; }
};

// The rows of a run (or a check) that were gone or left, in order, counted, and
// the first ten of each kind named by id.
class TRowsLeft {
 public:
  void Add(const TSelectedRow& row, const TRowOutcome& outcome);  // a Written outcome is ignored
  int Count() const { return left_.Count + gone_.Count + held_.Count; }
  int LeftCount() const { return left_.Count; }
  int HeldCount() const { return held_.Count; }
  int GoneCount() const { return gone_.Count; }
  // One paragraph for the rows left, one for the rows gone, each line ending in
  // CR LF; "" when there are none. A check tells what a run would do.
  enum TTense { Done, WouldBe };
  std::string Message(TTense tense = Done) const;

 private:
  struct TList {
    int Count = 0;
    std::vector<std::string> Named;
  };
  TList left_, gone_, held_;
};

// A message on one line without its closing full stops, to stand as a reason.
std::string Reason(const std::string& message);

}  // namespace ostconvert
