// The selected-rows codec on any list of rows: every row comes back as it was
// added, in order (the id's bytes, NULL, a floating-point id's 8 bytes, the reason
// it is left), and the views given out earlier stay valid while rows are added.
//
// The input is one row a line: "i ID" (an id), "n" (a NULL id), "d ID" (a
// floating-point id: ID as its text, strtod of it as its value), "l ID<TAB>WHY" (a
// row left, and why), "r N ID" (ID repeated N times, so that rows cross the
// codec's chunks); any other first byte gives the row's kinds by its bits (1
// NULL, 2 floating-point, 4 left, 8 the double's bytes taken from the id's first
// eight, for the values that no text gives).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/selection.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

struct TRow {
  bool IdNull = false, IdIsDouble = false;
  std::string Id, LeftBecause;
  double IdDouble = 0;
};

constexpr size_t kMostBytes = size_t{2} << 20;

std::vector<TRow> Rows(const std::vector<std::string>& lines) {
  std::vector<TRow> rows;
  size_t bytes = 0;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    TRow row;
    std::string rest = line.size() > 2 ? line.substr(2) : "";
    const char kind = line[0];
    if (kind == 'r') {
      char* after = nullptr;
      const unsigned long times = std::strtoul(rest.c_str(), &after, 10);
      const std::string unit = *after == ' ' ? after + 1 : after;
      if (unit.empty() || bytes > kMostBytes || times > (kMostBytes - bytes) / unit.size()) continue;
      rest.clear();
      for (unsigned long i = 0; i < times; ++i) rest += unit;
    }
    const unsigned bits = kind == 'i' || kind == 'r' ? 0
                          : kind == 'n'              ? 1
                          : kind == 'd'              ? 2
                          : kind == 'l'              ? 4
                                                     : static_cast<unsigned char>(kind);
    row.IdNull = (bits & 1) != 0;
    row.IdIsDouble = (bits & 2) != 0;
    if ((bits & 4) != 0) {
      const size_t tab = rest.find('\t');
      row.LeftBecause = tab == std::string::npos ? "" : rest.substr(tab + 1);
      rest = rest.substr(0, tab);
    }
    row.Id = rest;
    if (row.IdIsDouble) {
      row.IdDouble = std::strtod(row.Id.c_str(), nullptr);
      if ((bits & 8) != 0 && row.Id.size() >= 8) std::memcpy(&row.IdDouble, row.Id.data(), 8);
    }
    bytes += row.Id.size() + row.LeftBecause.size();
    rows.push_back(row);
  }
  return rows;
}

TSelectedRow AsSelected(const TRow& row) { return {row.IdNull, row.Id, row.IdIsDouble, row.IdDouble, row.LeftBecause}; }

void CheckSame(const TSelectedRow& got, const TRow& added) {
  FUZZ_CHECK(got.IdNull == added.IdNull);
  FUZZ_CHECK(got.Id == added.Id);
  FUZZ_CHECK(got.IdIsDouble == added.IdIsDouble);
  if (added.IdIsDouble) FUZZ_CHECK(std::memcmp(&got.IdDouble, &added.IdDouble, sizeof(double)) == 0);
  FUZZ_CHECK(got.LeftBecause == added.LeftBecause);
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::vector<TRow> rows = Rows(Lines(std::string_view(reinterpret_cast<const char*>(data), size), false));
  TSelectedRows selected;
  const size_t half = rows.size() / 2;
  for (size_t i = 0; i < half; ++i) selected.Add(AsSelected(rows[i]));
  std::vector<TSelectedRow> early;
  selected.ForEach([&](const TSelectedRow& row) { early.push_back(row); });
  for (size_t i = half; i < rows.size(); ++i) selected.Add(AsSelected(rows[i]));

  FUZZ_CHECK(selected.Count() == static_cast<int>(rows.size()));
  FUZZ_CHECK(early.size() == half);
  size_t next = 0;
  selected.ForEach([&](const TSelectedRow& row) {
    FUZZ_CHECK(next < rows.size());
    CheckSame(row, rows[next++]);
  });
  FUZZ_CHECK(next == rows.size());
  for (size_t i = 0; i < half; ++i) CheckSame(early[i], rows[i]);
  return 0;
}
