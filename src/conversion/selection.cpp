#include "conversion/selection.h"

#include <algorithm>
#include <cstring>

#include "conversion/errors.h"
#include "conversion/rows_left.h"
#include "platform/translation.h"

namespace ostconvert {

namespace {

constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr unsigned char kIdNull = 1, kIdDouble = 2, kLeft = 4;

void PutBytes(std::vector<char>& chunk, std::string_view bytes) {
  size_t n = bytes.size();
  do {  // the length in 7-bit groups, low first
    chunk.push_back(static_cast<char>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
    n >>= 7;
  } while (n != 0);
  chunk.insert(chunk.end(), bytes.begin(), bytes.end());
}

std::string_view GetBytes(const char*& p) {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    n |= static_cast<size_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) break;
  }
  const std::string_view bytes(p, n);
  p += n;
  return bytes;
}

}  // namespace

void TSelectedRows::Add(const TSelectedRow& row) {
  const bool left = !row.LeftBecause.empty();
  const size_t size = 1 + 10 + row.Id.size() + sizeof(double) + (left ? 10 + row.LeftBecause.size() : 0);
  if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < size) {
    chunks_.emplace_back();
    chunks_.back().reserve(std::max(kChunkBytes, size));
  }
  std::vector<char>& chunk = chunks_.back();
  chunk.push_back(
      static_cast<char>((row.IdNull ? kIdNull : 0) | (row.IdIsDouble ? kIdDouble : 0) | (left ? kLeft : 0)));
  PutBytes(chunk, row.Id);
  if (row.IdIsDouble) {
    const char* raw = reinterpret_cast<const char*>(&row.IdDouble);
    chunk.insert(chunk.end(), raw, raw + sizeof row.IdDouble);
  }
  if (left) PutBytes(chunk, row.LeftBecause);
  ++count_;
}

TSelectedRow TSelectedRows::Next(const char*& p) {
  TSelectedRow row;
  const auto head = static_cast<unsigned char>(*p++);
  row.IdNull = (head & kIdNull) != 0;
  row.IdIsDouble = (head & kIdDouble) != 0;
  row.Id = GetBytes(p);
  if (row.IdIsDouble) {
    std::memcpy(&row.IdDouble, p, sizeof row.IdDouble);
    p += sizeof row.IdDouble;
  }
  if ((head & kLeft) != 0) row.LeftBecause = GetBytes(p);
  return row;
}

namespace {

// The row at the cursor: its id, or why it cannot be found again.
TSelectedRow CurrentRow(TpFIBQuery& select, int idColumn, std::string& id, std::string& reason) {
  TSelectedRow row;
  row.IdNull = select.FieldIsNull(idColumn);
  try {
    if (!row.IdNull) id = select.FieldAsString(idColumn);
    if (row.IdNull) {
      row.LeftBecause = _("it cannot be found again");
    } else if (select.FieldIsFloatingPoint(idColumn)) {
      row.IdIsDouble = true;
      row.IdDouble = select.FieldAsDouble(idColumn);
    } else if (!select.FieldHasExactText(idColumn)) {
      row.LeftBecause = _("the id has no text that finds exactly this row again");
    }
    row.Id = id;
  } catch (const ERowNotWritable& e) {
    // The id cannot be read exactly.
    reason = Reason(e.what());
    row.Id = id.empty() ? std::string_view("?") : std::string_view(id);
    row.LeftBecause = reason;
  }
  return row;
}

}  // namespace

TSelectedRows ReadSelection(TConversionComponents& c, const TConversionPass& pass,
                            const std::function<void()>& executed, const std::function<void()>& betweenRows) {
  TpFIBQuery& select = c.pFIBQuery1;
  c.pFIBTransaction1.SetActive(true);
  select.SQL.Assign(IdSelectionSql(pass));
  select.ExecQuery();
  if (executed) executed();
  TSelectedRows rows;
  const int idColumn = select.Eof() ? 0 : select.FieldIndex("ID");
  while (!select.Eof()) {
    std::string id, reason;
    rows.Add(CurrentRow(select, idColumn, id, reason));
    if (betweenRows) betweenRows();
    try {
      select.Next();
    } catch (const EFIBInterBaseError& e) {
      if (IsConnectionLost(e)) throw;
      throw ESelectionNotRead(e);
    }
  }
  select.Close();
  return rows;
}

}  // namespace ostconvert
