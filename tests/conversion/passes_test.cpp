// The tag rewrite, as one table of cases.
#include "conversion/passes.h"

#include <gtest/gtest.h>

namespace ostconvert {
namespace {

// One row of the table. Input and Expected are std::string rather than C strings because one case
// holds a NUL byte, which would cut a C string short.
struct TRewriteCase {
  const char* Name;
  int Pass;  // 1 or 2
  std::string Input;
  std::string Expected;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TRewriteCase& c, std::ostream* os) { *os << c.Name; }

// Has to stay above kCases: both are built at run time in the order they are defined here, and
// kCases copies this text into its entries.
const std::string kCyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0";  // windows-1251

// The 128 bytes 0x80 to 0xFF, each once.
std::string AllHighBytes() {
  std::string s;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int b = 128; b < 256; ++b) s += static_cast<char>(b);
  return s;
}

// Pass 2 matches exactly three blanks before the ">", so two or four leave the text alone. The NUL
// case passes its lengths explicitly: 2 bytes before the tag plus 8 for "<urlsub>" make 10, and 2
// plus 5 for "<url>" make 7.
const TRewriteCase kCases[] = {
    {"pass1_both_tags", 1, "<urlsub>x</urlsub>", "<url>x</url>"},
    {"pass2_both_tags", 2, "<url   >x</url   >", "<url>x</url>"},
    {"every_occurrence", 1, "<urlsub>a</urlsub><urlsub>b</urlsub>", "<url>a</url><url>b</url>"},
    {"closing_tag_only", 1, "a</urlsub>", "a</url>"},
    {"upper_case_kept", 1, "<URLSUB>x</URLSUB>", "<URLSUB>x</URLSUB>"},
    {"mixed_case_kept", 1, "<UrlSub>", "<UrlSub>"},
    {"attribute_kept", 1, "<urlsub id=1>", "<urlsub id=1>"},
    {"blank_inside_kept", 1, "<urlsub >", "<urlsub >"},
    {"word_outside_tag_kept", 1, "<note>urlsub</note>", "<note>urlsub</note>"},
    {"four_blanks_kept", 2, "<url    >", "<url    >"},
    {"two_blanks_kept", 2, "<url  >", "<url  >"},
    {"closing_form_by_second_step", 2, "</url   >", "</url>"},
    {"steps_on_running_result", 1, "<urlsub></urlsub>", "<url></url>"},
    {"empty_pass1", 1, "", ""},
    {"empty_pass2", 2, "", ""},
    {"no_tags_unchanged", 1, "<root><url>a</url></root>", "<root><url>a</url></root>"},
    {"pass1_ignores_pass2_tags", 1, "<url   >b</url   >", "<url   >b</url   >"},
    {"pass2_ignores_pass1_tags", 2, "<urlsub>a</urlsub>", "<urlsub>a</urlsub>"},
    {"cyrillic_around_tags", 1, kCyrillic + "<urlsub>" + kCyrillic + "</urlsub>" + kCyrillic,
     kCyrillic + "<url>" + kCyrillic + "</url>" + kCyrillic},
    {"high_bytes_never_match", 2, AllHighBytes() + "<url   >" + AllHighBytes(),
     AllHighBytes() + "<url>" + AllHighBytes()},
    {"nul_byte_copied", 1, std::string("a\0<urlsub>", 10), std::string("a\0<url>", 7)},
    {"both_forms_pass1", 1, "<urlsub>a</urlsub><url   >b</url   >", "<url>a</url><url   >b</url   >"},
    {"both_forms_pass2", 2, "<url>a</url><url   >b</url   >", "<url>a</url><url>b</url>"},
    {"adjacent_occurrences", 1, "<urlsub><urlsub></urlsub></urlsub>", "<url><url></url></url>"},
    {"tag_split_by_inner_tag", 1, "<url<urlsub>sub>", "<url<url>sub>"},
};

class RewriteTagsCase : public ::testing::TestWithParam<TRewriteCase> {};

TEST_P(RewriteTagsCase, GivesTheExpectedText) {
  const TRewriteCase& c = GetParam();
  // Pass counts from 1 and the list from 0, so pass 2 reads entry 1. A Pass of 0 would wrap to a
  // huge index, which at() answers with an exception.
  const TConversionPass& pass = ConversionPasses().at(static_cast<size_t>(c.Pass - 1));
  EXPECT_EQ(RewriteTags(c.Input, pass), c.Expected);
}

// Each Name becomes part of a test's name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, RewriteTagsCase, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// One replacement step: left to right, no overlap, inserted text never searched again
// (both when the text shrinks and when it would grow).
TEST(ReplaceEvery, NeitherOverlapsNorRescans) {
  // The match at 0 takes two letters and the search resumes at 2, where a single "a" is left.
  EXPECT_EQ(ReplaceEvery("aaa", "aa", "b"), "ba");
  // Removing the inner "ab" joins the outer letters into a new "ab", which stays.
  EXPECT_EQ(ReplaceEvery("aabb", "ab", ""), "ab");
  // Searching the inserted text again would find another "a" each time and never finish.
  EXPECT_EQ(ReplaceEvery("aa", "a", "aa"), "aaaa");
  EXPECT_EQ(ReplaceEvery("xax", "a", "abc"), "xabcx");
  EXPECT_EQ(ReplaceEvery("abab", "ab", "ab"), "abab");
}

TEST(RewriteTags, LargeTextIsRewrittenWhole) {
  // 45 bytes a unit, 39 once converted. The second half carries the other pass's tags, which must
  // come through unchanged.
  const std::string unit = "<urlsub>" + kCyrillic + "</urlsub><url   >x</url   >";
  const std::string converted = "<url>" + kCyrillic + "</url><url   >x</url   >";
  std::string input, expected;
  // Stops after 93,207 units, at 4,194,315 bytes.
  while (input.size() < 4 * 1024 * 1024) {
    input += unit;
    expected += converted;
  }
  EXPECT_EQ(RewriteTags(input, ConversionPasses()[0]), expected);
}

TEST(ConversionPasses, HoldTheFixedStatements) {
  const auto& passes = ConversionPasses();
  // ASSERT, not EXPECT: the lines below index both entries and must not run on a shorter list.
  ASSERT_EQ(passes.size(), 2u);
  // The condition has no angle brackets, so it is wider than the rewrite: "<note>urlsub</note>" is
  // selected although the rewrite leaves it unchanged.
  EXPECT_EQ(passes[0].SelectionSql, "select id,xmldsc from dbtable where xmldsc like '%urlsub%';");
  EXPECT_EQ(passes[1].SelectionSql, "select id,xmldsc from dbtable where xmldsc like '%url   %';");
  // What each pass's selection sends: its ids alone, on the same condition.
  EXPECT_EQ(IdSelectionSql(passes[0]), "select id from dbtable where xmldsc like '%urlsub%';");
  EXPECT_EQ(IdSelectionSql(passes[1]), "select id from dbtable where xmldsc like '%url   %';");
  EXPECT_EQ(passes[0].CounterLabel, TCounterLabel::Label5);
  EXPECT_EQ(passes[1].CounterLabel, TCounterLabel::Label6);
  // Compares characters; EXPECT_EQ on C strings would compare addresses.
  EXPECT_STREQ(RowUpdateSql, "update dbtable set xmldsc=:xmldsc where id=:id;");
  // The count repeats the selection's condition, so both cover the same rows as long as the table
  // does not change in between.
  EXPECT_EQ(PassCountSql(passes[0]), "select count(*) from dbtable where xmldsc like '%urlsub%';");
  EXPECT_EQ(PassCountSql(passes[1]), "select count(*) from dbtable where xmldsc like '%url   %';");
}

}  // namespace
}  // namespace ostconvert
