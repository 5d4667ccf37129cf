/*
 * Walks the client's information replies and turns them into checked values. TInfoReply keeps the
 * unread remainder in rest_: NextItem takes an item byte, then Value or IntegerValue must take
 * that item's length and bytes before the next NextItem, or the walk loses its place. Whatever
 * stops the walk also empties rest_, so later reads yield nothing. ParseBindDescription and
 * ParseRecordCounts build on this reader and refuse the whole reply at the first thing they do not
 * expect. The views returned point into the caller's reply and live no longer than it does.
 */
#include "database/info_reply.h"

#include <ibase.h>

namespace ostconvert {

std::optional<long long> InfoInteger(std::string_view bytes) {
  if (bytes.size() > 8) return std::nullopt;
  if (bytes.empty()) return 0;
  unsigned long long value = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    value |= static_cast<unsigned long long>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  // The highest byte carries the sign.
  const unsigned bits = static_cast<unsigned>(8 * bytes.size());
  // Extends the sign above the bytes received: the single byte FE gives 254, its bit 7 is set, and
  // filling bits 8 to 63 makes it -2. Eight bytes fill the value already, and a shift by 64 would
  // be undefined, hence the test for fewer than 64 bits.
  if (bits < 64 && (value >> (bits - 1)) != 0) value |= ~0ULL << bits;
  return static_cast<long long>(value);
}

std::optional<unsigned char> TInfoReply::NextItem() {
  if (rest_.empty()) return std::nullopt;
  const auto item = static_cast<unsigned char>(rest_.front());
  // Only a real end mark sets ended_. A reply that merely runs out gives the same std::nullopt
  // with ended_ still false, and ParseBindDescription relies on the difference.
  if (item == isc_info_end) {
    ended_ = true;
    rest_ = {};
    return std::nullopt;
  }
  if (item == isc_info_truncated) {
    truncated_ = true;
    rest_ = {};
    return std::nullopt;
  }
  rest_.remove_prefix(1);
  return item;
}

std::optional<std::string_view> TInfoReply::Value() {
  if (rest_.size() < 2) {
    rest_ = {};
    return std::nullopt;
  }
  // Low byte first: 04 00 is 4 and 00 01 is 256. The casts to unsigned char keep a byte of 128 or
  // more from turning negative.
  const size_t length =
      static_cast<unsigned char>(rest_[0]) | (static_cast<size_t>(static_cast<unsigned char>(rest_[1])) << 8);
  // At least two bytes are present here, so the subtraction cannot wrap below zero. A length equal
  // to what remains is still accepted.
  if (rest_.size() - 2 < length) {
    rest_ = {};
    return std::nullopt;
  }
  const std::string_view value = rest_.substr(2, length);
  rest_.remove_prefix(2 + length);
  return value;
}

std::optional<long long> TInfoReply::IntegerValue() {
  const auto value = Value();
  if (!value) return std::nullopt;
  return InfoInteger(*value);
}

std::optional<std::string_view> TInfoReply::Find(std::string_view reply, unsigned char item) {
  TInfoReply reader(reply);
  while (const auto next = reader.NextItem()) {
    // The value is read for unwanted items too, as that is what moves the reader on to the next
    // item.
    const auto value = reader.Value();
    if (!value) return std::nullopt;
    if (*next == item) return value;
  }
  return std::nullopt;
}

std::optional<long long> TInfoReply::FindInteger(std::string_view reply, unsigned char item) {
  const auto value = Find(reply, item);
  if (!value) return std::nullopt;
  return InfoInteger(*value);
}

namespace {

bool FitsInt32(long long v) { return v >= -2147483648LL && v <= 2147483647LL; }

}  // namespace

std::optional<std::vector<TParamType>> ParseBindDescription(std::string_view reply) {
  // describe_vars and sqlda_seq open a parameter's clusters, describe_end closes them.
  TInfoReply reader(reply);
  // The two reads run left to right and take two item bytes in a row: the bind item carries no
  // length or value, so describe_vars must follow it directly.
  if (reader.NextItem() != isc_info_sql_bind || reader.NextItem() != isc_info_sql_describe_vars) return std::nullopt;
  const std::optional<long long> count = reader.IntegerValue();
  // The limit is checked before the count sizes the two vectors, so a damaged reply cannot ask for
  // a huge allocation.
  if (!count || *count < 0 || *count > 32767) return std::nullopt;
  std::vector<TParamType> params(static_cast<size_t>(*count));
  std::vector<bool> seen(static_cast<size_t>(*count), false);
  TParamType* current = nullptr;
  for (;;) {
    const std::optional<unsigned char> item = reader.NextItem();
    if (!item) {
      if (!reader.Ended()) return std::nullopt;  // truncated, or no end mark
      break;
    }
    if (*item == isc_info_sql_describe_end) {
      // With no current parameter, a field that comes before the next sqlda_seq is refused below
      // instead of overwriting the parameter just closed.
      current = nullptr;
      continue;
    }
    const std::optional<long long> value = reader.IntegerValue();
    if (!value || !FitsInt32(*value)) return std::nullopt;
    if (*item == isc_info_sql_sqlda_seq) {
      if (*value < 1 || *value > *count) return std::nullopt;
      // Sequence numbers start at 1, so number 1 fills params[0]. The vector never grows after its
      // creation, which keeps this pointer valid.
      current = &params[static_cast<size_t>(*value - 1)];
      seen[static_cast<size_t>(*value - 1)] = true;
      continue;
    }
    if (current == nullptr) return std::nullopt;
    // Every field below is 16 bits, as in the XSQLVAR: a wider value is no description of ours.
    if (*value < -32768 || *value > 32767) return std::nullopt;
    const auto v = static_cast<short>(*value);
    switch (*item) {
      case isc_info_sql_type:
        current->Type = v;
        break;
      case isc_info_sql_sub_type:
        current->SubType = v;
        break;
      case isc_info_sql_scale:
        current->Scale = v;
        break;
      case isc_info_sql_length:
        current->Length = v;
        break;
      default:
        return std::nullopt;
    }
  }
  // A count of 2 with clusters for number 1 alone is refused here, rather than returning a second
  // parameter of zeros.
  for (bool s : seen)
    if (!s) return std::nullopt;
  return params;
}

std::optional<TRecordCounts> ParseRecordCounts(std::string_view reply) {
  TInfoReply outer(reply);
  if (outer.NextItem() != isc_info_sql_records) return std::nullopt;
  const std::optional<std::string_view> records = outer.Value();
  if (!records) return std::nullopt;
  TRecordCounts counts;
  // The order must follow the item codes, which run consecutively as select, insert, update,
  // delete: the insert code less the select code is 1, the slot of Insert. The range test in the
  // loop keeps the index within these four.
  long* const slots[] = {&counts.Select, &counts.Insert, &counts.Update, &counts.Delete};
  TInfoReply reader(*records);
  while (const std::optional<unsigned char> item = reader.NextItem()) {
    const std::optional<long long> count = reader.IntegerValue();
    if (!count || !FitsInt32(*count) || *item < isc_info_req_select_count || *item > isc_info_req_delete_count)
      return std::nullopt;
    *slots[*item - isc_info_req_select_count] = static_cast<long>(*count);
  }
  // Counts that simply run out without an end mark are accepted; only a truncation mark is
  // refused. A kind of count that was not sent stays 0.
  if (reader.Truncated()) return std::nullopt;
  return counts;
}

}  // namespace ostconvert
