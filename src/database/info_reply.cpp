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
  if (bits < 64 && (value >> (bits - 1)) != 0) value |= ~0ULL << bits;
  return static_cast<long long>(value);
}

std::optional<unsigned char> TInfoReply::NextItem() {
  if (rest_.empty()) return std::nullopt;
  const auto item = static_cast<unsigned char>(rest_.front());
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
  const size_t length =
      static_cast<unsigned char>(rest_[0]) | (static_cast<size_t>(static_cast<unsigned char>(rest_[1])) << 8);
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

}  // namespace ostconvert
