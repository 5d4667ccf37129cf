// Named parameters found outside quotes and comments, and the text the server
// is given in their place.
#include "database/sql_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostconvert {
namespace {

// `Names` holds one entry for each ? put into `Text`, in the order of the marks.
struct TSqlCase {
  std::string Sql;
  std::string Text;
  std::vector<std::string> Names;
};

TEST(NamedParams, AreFoundOutsideQuotesAndComments) {
  const TSqlCase cases[] = {
      // The run's update (RowUpdateSql, whose text passes_test holds).
      {"update dbtable set xmldsc=:xmldsc where id=:id;", "update dbtable set xmldsc=? where id=?;", {"xmldsc", "id"}},
      {"select ':a' from t where b=:b", "select ':a' from t where b=?", {"b"}},
      {"select \":a\" from t where b = :B_1$", "select \":a\" from t where b = ?", {"B_1$"}},
      {"select 'it''s :a' from t where :x = 1", "select 'it''s :a' from t where ? = 1", {"x"}},
      {"select 1 -- :a\r\nfrom t where c=:c", "select 1 -- :a\r\nfrom t where c=?", {"c"}},
      {"select /* :a\n:b */ :d from t", "select /* :a\n:b */ ? from t", {"d"}},
      {"where a=:p or b=:p", "where a=? or b=?", {"p", "p"}},
      {"select a: from t", "select a: from t", {}},
      {"select 'open :a", "select 'open :a", {}},
  };
  for (const TSqlCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    const TParsedSql parsed = ReplaceNamedParams(c.Sql);
    EXPECT_EQ(parsed.Text, c.Text);
    EXPECT_EQ(parsed.ParamNames, c.Names);
  }
}

}  // namespace
}  // namespace ostconvert
