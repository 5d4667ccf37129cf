// The information replies on any bytes: the reader never looks past the reply,
// walks the same clusters as a plain walk, finds the first cluster of an item,
// reads integers of 1 to 8 bytes exactly; a description of parameters or record
// counts that it gives holds the values the reply encodes, and reads the same
// again when encoded anew.
#include <ibase.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/info_reply.h"
#include "fuzz_support.h"

namespace ostconvert::fuzz {
namespace {

struct TCluster {
  unsigned char Item;
  size_t At, Length;  // of the value, in the reply
};

// Items with a 2-byte length and a value each, up to the end mark, truncation,
// the reply's end or a length past it.
std::vector<TCluster> PlainWalk(std::string_view reply, bool* complete) {
  std::vector<TCluster> clusters;
  *complete = false;
  for (size_t at = 0; at < reply.size();) {
    const auto item = static_cast<unsigned char>(reply[at]);
    if (item == isc_info_end || item == isc_info_truncated) break;
    if (reply.size() - at < 3) return clusters;
    const size_t length = static_cast<unsigned char>(reply[at + 1]) | static_cast<unsigned char>(reply[at + 2]) << 8;
    if (reply.size() - at - 3 < length) return clusters;
    clusters.push_back({item, at + 3, length});
    at += 3 + length;
  }
  *complete = true;
  return clusters;
}

std::string Encoded(long long value, size_t bytes) {
  std::string out;
  for (size_t i = 0; i < bytes; ++i) out += static_cast<char>(static_cast<unsigned long long>(value) >> (8 * i));
  return out;
}

void CheckInteger(std::string_view bytes) {
  const std::optional<long long> value = InfoInteger(bytes);
  if (bytes.size() > 8) return FUZZ_CHECK(!value);
  FUZZ_CHECK(value.has_value());
  if (bytes.empty()) return FUZZ_CHECK(*value == 0);
  FUZZ_CHECK(Encoded(*value, bytes.size()) == bytes);
  if (bytes.size() < 8) {
    const long long limit = 1LL << (8 * bytes.size() - 1);
    FUZZ_CHECK(*value >= -limit && *value < limit);
  }
}

std::string Cluster(unsigned char item, long long value) {
  return std::string(1, static_cast<char>(item)) + std::string("\x04\x00", 2) + Encoded(value, 4);
}
std::string Item(unsigned char item) { return std::string(1, static_cast<char>(item)); }

std::string BindReply(const std::vector<TParamType>& params) {
  std::string reply =
      Item(isc_info_sql_bind) + Cluster(isc_info_sql_describe_vars, static_cast<long long>(params.size()));
  for (size_t i = 0; i < params.size(); ++i) {
    const TParamType& p = params[i];
    reply += Cluster(isc_info_sql_sqlda_seq, static_cast<long long>(i + 1)) + Cluster(isc_info_sql_type, p.Type) +
             Cluster(isc_info_sql_sub_type, p.SubType) + Cluster(isc_info_sql_scale, p.Scale) +
             Cluster(isc_info_sql_length, p.Length) + Item(isc_info_sql_describe_end);
  }
  return reply + Item(isc_info_end);
}

// Every value a returned description holds is the last the reply gave for its
// parameter and field: a plain walk of the reply's parameters.
void CheckBindValues(std::string_view reply, const std::vector<TParamType>& params) {
  // Past isc_info_sql_bind and the describe_vars cluster, which gives the count.
  const size_t countLength = static_cast<unsigned char>(reply[2]) | static_cast<unsigned char>(reply[3]) << 8;
  FUZZ_CHECK(InfoInteger(reply.substr(4, countLength)) == static_cast<long long>(params.size()));
  size_t at = 4 + countLength;
  long long current = 0;
  std::vector<bool> described(params.size());
  std::vector<std::optional<long long>> seen(params.size() * 4);
  while (at < reply.size() && static_cast<unsigned char>(reply[at]) != isc_info_end) {
    const auto item = static_cast<unsigned char>(reply[at]);
    if (item == isc_info_sql_describe_end) {
      ++at;
      continue;
    }
    FUZZ_CHECK(reply.size() - at >= 3);
    const size_t length = static_cast<unsigned char>(reply[at + 1]) | static_cast<unsigned char>(reply[at + 2]) << 8;
    FUZZ_CHECK(reply.size() - at - 3 >= length);
    const std::optional<long long> value = InfoInteger(reply.substr(at + 3, length));
    FUZZ_CHECK(value.has_value());
    at += 3 + length;
    if (item == isc_info_sql_sqlda_seq) {
      current = *value;
      FUZZ_CHECK(current >= 1 && current <= static_cast<long long>(params.size()));
      described[static_cast<size_t>(current - 1)] = true;
      continue;
    }
    const int field = item == isc_info_sql_type       ? 0
                      : item == isc_info_sql_sub_type ? 1
                      : item == isc_info_sql_scale    ? 2
                      : item == isc_info_sql_length   ? 3
                                                      : -1;
    FUZZ_CHECK(field >= 0 && current >= 1 && current <= static_cast<long long>(params.size()));
    seen[static_cast<size_t>(current - 1) * 4 + static_cast<size_t>(field)] = *value;
  }
  for (const bool d : described) FUZZ_CHECK(d);
  for (size_t i = 0; i < params.size(); ++i) {
    const short got[] = {params[i].Type, params[i].SubType, params[i].Scale, params[i].Length};
    for (size_t f = 0; f < 4; ++f) {
      const long long encoded = seen[i * 4 + f].value_or(0);
      FUZZ_CHECK(got[f] == encoded);
    }
  }
}

std::string RecordsReply(const TRecordCounts& c) {
  const std::string counts =
      Cluster(isc_info_req_select_count, c.Select) + Cluster(isc_info_req_insert_count, c.Insert) +
      Cluster(isc_info_req_update_count, c.Update) + Cluster(isc_info_req_delete_count, c.Delete) + Item(isc_info_end);
  return Item(isc_info_sql_records) + Encoded(static_cast<long long>(counts.size()), 2) + counts + Item(isc_info_end);
}

}  // namespace
}  // namespace ostconvert::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostconvert;
  using namespace ostconvert::fuzz;
  const std::string_view reply(reinterpret_cast<const char*>(data), size);

  bool complete = false;
  const std::vector<TCluster> clusters = PlainWalk(reply, &complete);
  TInfoReply reader(reply);
  for (const TCluster& c : clusters) {
    FUZZ_CHECK(reader.NextItem() == c.Item);
    const std::optional<std::string_view> value = reader.Value();
    FUZZ_CHECK(value && value->data() == reply.data() + c.At && value->size() == c.Length);
    CheckInteger(*value);
  }
  const std::optional<unsigned char> last = reader.NextItem();
  if (complete) {
    // What follows the clusters: the end mark, truncation, or nothing.
    const size_t after = clusters.empty() ? 0 : clusters.back().At + clusters.back().Length;
    const int next = after < size ? data[after] : -1;
    FUZZ_CHECK(!last);
    FUZZ_CHECK(reader.Ended() == (next == isc_info_end));
    FUZZ_CHECK(reader.Truncated() == (next == isc_info_truncated));
  } else {
    FUZZ_CHECK(last.has_value() && !reader.Value());
    FUZZ_CHECK(!reader.NextItem() && !reader.Ended() && !reader.Truncated());
  }

  // The items of the first clusters, and one that none has.
  std::vector<unsigned char> sought;
  for (size_t i = 0; i < clusters.size() && i < 16; ++i) sought.push_back(clusters[i].Item);
  for (int item = 0; item < 256; ++item) {
    bool used = false;
    for (const TCluster& c : clusters) used = used || c.Item == item;
    if (!used) {
      sought.push_back(static_cast<unsigned char>(item));
      break;
    }
  }
  for (const unsigned char item : sought) {
    std::optional<std::string_view> first;
    for (const TCluster& c : clusters)
      if (c.Item == item) {
        first = reply.substr(c.At, c.Length);
        break;
      }
    const std::optional<std::string_view> found = TInfoReply::Find(reply, item);
    FUZZ_CHECK(found.has_value() == first.has_value());
    if (found) FUZZ_CHECK(found->data() == first->data() && found->size() == first->size());
    FUZZ_CHECK(TInfoReply::FindInteger(reply, item) == (found ? InfoInteger(*found) : std::nullopt));
  }

  if (const auto params = ParseBindDescription(reply)) {
    CheckBindValues(reply, *params);
    FUZZ_CHECK(ParseBindDescription(BindReply(*params)) == params);
  }
  if (const auto counts = ParseRecordCounts(reply)) FUZZ_CHECK(ParseRecordCounts(RecordsReply(*counts)) == counts);
  return 0;
}
