// A reader of the information replies of isc_database_info, isc_dsql_sql_info and
// isc_blob_info: clusters of an item byte, a 2-byte little-endian length and that
// many value bytes, up to isc_info_end (or the reply's end). isc_info_truncated in
// place of an item means the buffer was too small. Pure: nothing here calls the
// client, and a malformed reply is reported, never read past its end.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ostconvert {

// A signed little-endian integer of 1 to 8 bytes (the client's vax order); 0 for
// no bytes, std::nullopt for more than 8.
std::optional<long long> InfoInteger(std::string_view bytes);

class TInfoReply {
 public:
  explicit TInfoReply(std::string_view reply) : rest_(reply) {}
  TInfoReply(const char* reply, size_t size) : rest_(reply, size) {}

  // The next item byte; std::nullopt at isc_info_end, at the reply's end, and at
  // isc_info_truncated (then Truncated() is true).
  std::optional<unsigned char> NextItem();
  // The value of the item just read: its length and bytes. std::nullopt, and the
  // reader stops, when the length runs past the reply.
  std::optional<std::string_view> Value();
  std::optional<long long> IntegerValue();
  bool Truncated() const { return truncated_; }
  // True once isc_info_end has been read.
  bool Ended() const { return ended_; }

  // The value of the first cluster of this item, walking the clusters from the
  // start of the reply; std::nullopt when none holds it.
  static std::optional<std::string_view> Find(std::string_view reply, unsigned char item);
  static std::optional<long long> FindInteger(std::string_view reply, unsigned char item);

 private:
  std::string_view rest_;
  bool truncated_ = false;
  bool ended_ = false;
};

// A statement's input parameters as isc_dsql_sql_info describes them for the
// items isc_info_sql_bind, describe_vars, then per parameter sqlda_seq, type,
// sub_type, scale, length and describe_end. std::nullopt for a reply of any
// other form (an item out of place, a missing parameter, a value out of range,
// truncation): the caller then describes the usual way.
struct TParamType {
  short Type = 0, SubType = 0, Scale = 0, Length = 0;
  bool operator==(const TParamType&) const = default;
};
std::optional<std::vector<TParamType>> ParseBindDescription(std::string_view reply);

// The record counts of isc_info_sql_records: the rows the last execute selected,
// inserted, updated and deleted. std::nullopt for a reply of any other form.
struct TRecordCounts {
  long Select = 0, Insert = 0, Update = 0, Delete = 0;
  bool operator==(const TRecordCounts&) const = default;
};
std::optional<TRecordCounts> ParseRecordCounts(std::string_view reply);

}  // namespace ostconvert
