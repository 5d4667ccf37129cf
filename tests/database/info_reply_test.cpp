// Information replies built byte by byte: an item's integer, the walk over the
// clusters, and the statement's parameters' description and record counts.
#include "database/info_reply.h"

#include <gtest/gtest.h>
#include <ibase.h>

#include <limits>
#include <string>
#include <vector>

namespace ostconvert {
namespace {

// An item with a little-endian integer value of `size` bytes.
std::string Cluster(unsigned char item, long long value, int size = 4) {
  // The header is the item byte and a two-byte length, low byte first. Its high byte is fixed at
  // 0, so `size` must stay below 256.
  std::string c{static_cast<char>(item), static_cast<char>(size), 0};
  // The bytes go out lowest first, and a negative value keeps its sign: -4 in 4 bytes becomes FC
  // FF FF FF.
  for (int i = 0; i < size; ++i) c += static_cast<char>((value >> (8 * i)) & 0xFF);
  return c;
}
// A bare byte without length or value, the form of the marks that open, separate or end a reply.
std::string Item(unsigned char item) { return std::string(1, static_cast<char>(item)); }

// One parameter's description: its sequence number first, then its four properties, closed by the
// describe-end mark. The 16-bit arguments travel as 4-byte integers, so the parser has to narrow
// them again.
std::string Param(int seq, short type, short subType, short scale, short length) {
  return Cluster(isc_info_sql_sqlda_seq, seq) + Cluster(isc_info_sql_type, type) +
         Cluster(isc_info_sql_sub_type, subType) + Cluster(isc_info_sql_scale, scale) +
         Cluster(isc_info_sql_length, length) + Item(isc_info_sql_describe_end);
}
// `count` is what the reply announces and need not match `params`; the refusal cases depend on
// that. With `end` false the reply stops after the parameters, and a case can append a different
// ending.
std::string Bind(int count, const std::string& params, bool end = true) {
  return Item(isc_info_sql_bind) + Cluster(isc_info_sql_describe_vars, count) + params +
         (end ? Item(isc_info_end) : "");
}

// The sequence number, counted from 1, decides a parameter's place in the result, not the order of
// arrival.
TEST(BindDescription, ParsesEachParameterInItsPlace) {
  // Parameter 2 arrives before parameter 1. The + 1 sets the low bit of the type, the engine's
  // mark for a nullable value, which the parser must hand on unchanged.
  const auto two = ParseBindDescription(Bind(2, Param(2, SQL_LONG + 1, 0, 0, 4) + Param(1, SQL_BLOB + 1, 1, 52, 8)));
  ASSERT_TRUE(two);
  EXPECT_EQ(*two, (std::vector<TParamType>{{SQL_BLOB + 1, 1, 52, 8}, {SQL_LONG + 1, 0, 0, 4}}));
  // A statement without parameters yields an empty list, which is a success and differs from the
  // nullopt of a refused reply.
  EXPECT_EQ(ParseBindDescription(Bind(0, "")), std::vector<TParamType>{});
  EXPECT_EQ(ParseBindDescription(Bind(1, Param(1, SQL_INT64 + 1, 0, -4, 8)))->at(0).Scale, -4);
  // The ends of a 16-bit field are values, not overflows.
  EXPECT_EQ(ParseBindDescription(Bind(1, Param(1, SQL_VARYING, -32768, -32768, 32767))),
            (std::vector<TParamType>{{SQL_VARYING, -32768, -32768, 32767}}));
}

TEST(BindDescription, AnyOtherFormIsRefused) {
  // A well-formed parameter, so that what is wrong in a case comes from what is put around it.
  const std::string p1 = Param(1, SQL_LONG, 0, 0, 4);
  // Counts and sequence numbers must agree, values may come only after a sequence number, and
  // nothing may be narrowed with loss: 1 << 40 fits neither a 32-bit nor a 16-bit field.
  const struct {
    const char* Name;
    std::string Reply;
  } cases[] = {
      {"parameter missing", Bind(2, p1)},
      {"sequence out of range", Bind(1, Param(2, SQL_LONG, 0, 0, 4))},
      {"no end mark", Bind(1, p1, false)},
      {"truncated", Bind(1, p1, false) + Item(isc_info_truncated)},
      {"value before a sequence", Bind(1, Cluster(isc_info_sql_type, SQL_LONG) + p1)},
      {"unknown item", Bind(1, Cluster(isc_info_sql_sqlda_seq, 1) + Cluster(isc_info_sql_alias, 1) + p1)},
      {"value out of range", Bind(1, Cluster(isc_info_sql_sqlda_seq, 1) + Cluster(isc_info_sql_type, 1LL << 40, 8))},
      // A 32-bit value that a 16-bit field cannot hold (40000 would read as -25536).
      {"length out of 16 bits", Bind(1, Cluster(isc_info_sql_sqlda_seq, 1) + Cluster(isc_info_sql_type, SQL_VARYING) +
                                            Cluster(isc_info_sql_length, 40000) + Item(isc_info_sql_describe_end))},
      {"scale below 16 bits", Bind(1, Cluster(isc_info_sql_sqlda_seq, 1) + Cluster(isc_info_sql_type, SQL_INT64) +
                                          Cluster(isc_info_sql_scale, -32769) + Item(isc_info_sql_describe_end))},
      {"other first item", Item(isc_info_sql_select) + Bind(1, p1)},
      {"negative count", Bind(-1, "")},
  };
  // This tests the optional, not the list: an empty list would count as accepted and fail here.
  for (const auto& c : cases) EXPECT_FALSE(ParseBindDescription(c.Reply)) << c.Name;
}

// Wraps the count clusters in an outer cluster whose two length bytes cover `counts` alone. Four
// counts of 7 bytes each plus an inner end mark make 29, sent as 1D 00; the outer end mark is not
// included in that length.
std::string Records(const std::string& counts) {
  return Item(isc_info_sql_records) + static_cast<char>(counts.size() & 0xFF) + static_cast<char>(counts.size() >> 8) +
         counts + Item(isc_info_end);
}

// The counts are recognised by their item byte, so the order sent (update, delete, select, insert)
// may differ from the order in the result (select, insert, update, delete).
TEST(RecordCounts, ParsesTheFourCounts) {
  EXPECT_EQ(ParseRecordCounts(Records(Cluster(isc_info_req_update_count, 1) + Cluster(isc_info_req_delete_count, 0) +
                                      Cluster(isc_info_req_select_count, 7) + Cluster(isc_info_req_insert_count, 2) +
                                      Item(isc_info_end))),
            (TRecordCounts{7, 2, 1, 0}));
  // The width comes from the cluster's length: 12 is sent here as 0C 00. Counts that are not sent
  // stay 0.
  EXPECT_EQ(ParseRecordCounts(Records(Cluster(isc_info_req_update_count, 12, 2) + Item(isc_info_end))),
            (TRecordCounts{0, 0, 12, 0}));
  // An empty block, even without an inner end mark, means that all four counts are 0.
  EXPECT_EQ(ParseRecordCounts(Records("")), TRecordCounts{});
}

// The inner block is judged as strictly as the outer one: a truncation mark inside it refuses the
// reply although the outer end mark is in place. The length 20 00 announces 32 bytes where none
// follow.
TEST(RecordCounts, AnyOtherFormIsRefused) {
  const struct {
    const char* Name;
    std::string Reply;
  } cases[] = {
      {"other item", Item(isc_info_sql_stmt_type) + Records("").substr(1)},
      {"unknown count", Records(Cluster(isc_info_req_delete_count + 1, 1))},
      {"count too large", Records(Cluster(isc_info_req_update_count, 1LL << 40, 8))},
      {"truncated inside", Records(Cluster(isc_info_req_update_count, 1) + Item(isc_info_truncated))},
      {"length past the reply", Item(isc_info_sql_records) + std::string("\x20\x00", 2)},
      {"empty reply", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseRecordCounts(c.Reply)) << c.Name;
}

TEST(InfoInteger, IsSignedLittleEndian) {
  // No bytes at all read as 0, not as a failure.
  EXPECT_EQ(InfoInteger(""), 0);
  EXPECT_EQ(InfoInteger("\x03"), 3);
  // The sign is the top bit of the last byte, whatever the width, so a single FF is -1 and not
  // 255.
  EXPECT_EQ(InfoInteger("\xff"), -1);
  // The explicit length keeps the zero byte, at which a plain literal would end. Low byte first,
  // 00 01 is 0 + 1 * 256.
  EXPECT_EQ(InfoInteger(std::string("\x00\x01", 2)), 256);
  // The bytes form 0x80003039, which is -2147483648 + 12345.
  EXPECT_EQ(InfoInteger(std::string("\x39\x30\x00\x80", 4)), -2147471303LL);
  EXPECT_EQ(InfoInteger("\xff\xff\xff\xff\xff\xff\xff\x7f"), std::numeric_limits<long long>::max());
  // Eight bytes are the widest integer; a ninth gives nullopt, not a cut value.
  EXPECT_EQ(InfoInteger("123456789"), std::nullopt);
}

TEST(InfoReply, FindsAnItemByWalkingTheClusters) {
  // Two clusters, then the end mark; the first value holds the sought item's byte.
  const std::string reply = std::string("\x0c\x02\x00\x3e\x00", 5) + std::string("\x3e\x01\x00\x03\x01", 5);
  // A plain byte search would stop inside the first value. The walk skips that value by its length
  // and finds the item at the second cluster.
  EXPECT_EQ(TInfoReply::FindInteger(reply, 0x3e), 3);
  EXPECT_EQ(TInfoReply::FindInteger(reply, 0x0c), 62);
  EXPECT_EQ(TInfoReply::Find(reply, 0x15), std::nullopt);
  // A length past the reply's end, and an item after the end mark, are not read.
  EXPECT_EQ(TInfoReply::Find(std::string("\x3e\x09\x00\x03", 4), 0x3e), std::nullopt);
  EXPECT_EQ(TInfoReply::Find(std::string("\x01\x3e\x01\x00\x03", 5), 0x3e), std::nullopt);
}

// NextItem gives nullopt at the end mark, at a truncation mark and where the bytes run out, so a
// caller has to ask Ended or Truncated to know whether it saw the whole reply. A value belongs to
// the item that NextItem returned last.
TEST(InfoReply, ReadsClustersInOrderAndTellsTheEndFromTruncation) {
  const std::string completeReply("\x17\x04\x00\x05\x00\x00\x00\x01", 8);
  TInfoReply complete(completeReply);
  EXPECT_EQ(complete.NextItem(), 0x17);
  EXPECT_EQ(complete.IntegerValue(), 5);
  EXPECT_EQ(complete.NextItem(), std::nullopt);
  EXPECT_TRUE(complete.Ended());
  EXPECT_FALSE(complete.Truncated());

  // The last byte is 02, the truncation mark, in place of 01. The cluster before it is still read
  // normally.
  const std::string truncatedReply("\x17\x01\x00\x05\x02", 5);
  TInfoReply truncated(truncatedReply);
  EXPECT_EQ(truncated.NextItem(), 0x17);
  EXPECT_EQ(truncated.IntegerValue(), 5);
  EXPECT_EQ(truncated.NextItem(), std::nullopt);
  EXPECT_TRUE(truncated.Truncated());
  EXPECT_FALSE(truncated.Ended());

  // The reply breaks off after one of the two length bytes. The item byte is still reported, but
  // it has no value, and the walk stops there without counting as ended.
  const std::string cutReply("\x17\x01", 2);
  TInfoReply cut(cutReply);
  EXPECT_EQ(cut.NextItem(), 0x17);
  EXPECT_EQ(cut.Value(), std::nullopt);
  EXPECT_EQ(cut.NextItem(), std::nullopt);
  EXPECT_FALSE(cut.Ended());
}

}  // namespace
}  // namespace ostconvert
