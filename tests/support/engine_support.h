// What the Linux tests of runs against the real engine share on top of
// run_support.h: the fixture's databases, the check that a run left no
// attachment behind, large texts compared without printing them, and a settings
// file in a test's folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "support/run_support.h"
#include "support/settings_writer.h"

namespace ostconvert::test {

namespace fx = ostconvert::fixture;

// dbtable with rows 1..3: "<urlsub>1</urlsub>", "<urlsub>2</urlsub><url   >2</url   >",
// "<urlsub>3</urlsub>": three rows for the first pass, one for the second.
void CreateThreeRowDbtable(const std::string& path);

// dbtable a view of one table, base (id integer primary key, xmldsc a text
// BLOB of charset), holding these rows (id, text).
void CreateViewDbtable(const std::string& path, const std::vector<std::pair<int, std::string>>& rows,
                       const std::string& charset = "");

// dbtable a view of two tables (a: id, k; b: k, xmldsc), made updatable by its
// trigger, which gives no record version of its rows; row 1 "<urlsub>1</urlsub>".
void CreateJoinViewDbtable(const std::string& path);

// ExpectAllEnded(c), and (for a db that is not empty) no attachment to it but the asker's.
void ExpectAllEnded(TConversionComponents& c, const std::string& db);

// Compares texts without printing them: where they part, and their lengths.
::testing::AssertionResult SameBytes(const std::string& got, const std::string& expected);
// The same for a column's value; NULL is no text.
::testing::AssertionResult SameBytes(const fx::Value& got, const std::string& expected);

// The database of a test that runs embedded or through the loopback server:
// the file, or its name through the server.
std::string DatabaseName(const std::string& file, bool throughServer);
// The run on such a name, with its server part when it has one.
void RunOn(const std::string& database, TConversionComponents& c, const TWindowOperations& window);

// A settings file of this text, test.conf in dir; returns its path.
std::string WriteSettings(const fx::TempDir& dir, const std::string& text = kTestSettingsText);

}  // namespace ostconvert::test
