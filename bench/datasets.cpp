/*
 * Builds Firebird tables whose contents follow from the row number and fixed seeds alone.
 * KindOfRow decides which tag a row gets; the client-side loader and RowsSelected both ask it, so
 * the number of rows to convert is known without reading the table. Both makers go through
 * CreateTable first, then attach again to load: MakeDatabase sends rows one by one, while
 * MakeShortTexts lets the engine loop and repeats the realistic rule in SQL, so that rule must be
 * changed in both places.
 */
#include "datasets.h"

#include <cstdlib>
#include <filesystem>
#include <random>

#include "test_client.h"

namespace fs = std::filesystem;
using namespace ostconvert::testclient;

namespace ostconvert::bench {

// Depends on nothing but its arguments, so filling and counting agree. In the realistic mix id 20
// gives Urlsub, 10 gives Blanks and 21 Neither; otherwise ids 4 and 5 give Urlsub, 6 Blanks and 7
// Neither.
Kind KindOfRow(Mix mix, long long id) {
  if (mix == Mix::Realistic) return id % 20 == 0 ? Kind::Urlsub : id % 20 == 10 ? Kind::Blanks : Kind::Neither;
  switch (id % 4) {
    case 0:
    case 1:
      return Kind::Urlsub;
    case 2:
      return Kind::Blanks;
    default:
      return Kind::Neither;
  }
}

// Walks ids from 1, as the loaders do. 2,000 realistic rows give 100 + 100 = 200; 5,000 rows at
// three quarters give 3,750.
long long RowsSelected(Mix mix, long long rows) {
  long long n = 0;
  for (long long i = 1; i <= rows; ++i) n += KindOfRow(mix, i) != Kind::Neither;
  return n;
}

namespace {

// Cyrillic words in windows-1251 (bytes 0xC0..0xFF) between plain XML.
std::string CyrillicWord(std::mt19937& rng) {
  // Both bounds are inclusive. The distribution draws int because the standard does not allow it a
  // char type; the cast makes the byte.
  std::uniform_int_distribution<int> length(3, 9), letter(0xC0, 0xFF);
  std::string w;
  for (int n = length(rng); n > 0; --n) w += static_cast<char>(letter(rng));
  return w;
}

// About `size` bytes of XML; a tag pair of the row's kind every ~1 KB.
std::string RowText(long long id, Kind kind, size_t size) {
  // Seeding from the id gives a row the same words each time it is made, whatever rows came before
  // it.
  std::mt19937 rng(static_cast<unsigned>(id * 2654435761u));
  std::string open = "<url>", close = "</url>";
  if (kind == Kind::Urlsub) open = "<urlsub>", close = "</urlsub>";
  if (kind == Kind::Blanks) open = "<url   >", close = "</url   >";
  std::string t = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><object id=\"" + std::to_string(id) + "\">";
  size_t nextTag = 0;
  // The 40 bytes leave room for the longest paragraph (26) and the closing tag (9); a tag pair in
  // the last pass can still go past size. A size too small for the loop to start gives a row
  // without any tag.
  while (t.size() + 40 < size) {
    // Zero at the start puts a pair right after the header. At 4,096 bytes that makes four pairs,
    // roughly 1,040 bytes apart.
    if (t.size() >= nextTag) {
      t += open + "http://example.org/" + std::to_string(id) + "/" + std::to_string(t.size()) + close;
      nextTag = t.size() + 1000;
    }
    t += "<p>" + CyrillicWord(rng) + " " + CyrillicWord(rng) + "</p>";
  }
  t += "</object>";
  return t;
}

void CreateTable(const std::string& path, Column column, Key key) {
  // Creating a database over an existing file fails, so the old one goes first; a missing file is
  // no error here.
  fs::remove(path);
  CreateDatabase(path);
  Gfix(path, "async");  // loading is not what is measured
  isc_db_handle db = Attach(path);
  isc_tr_handle tr = Start(db);
  Execute(db, tr,
          std::string("create table dbtable(id integer not null") + (key == Key::Primary ? " primary key" : "") +
              ", xmldsc " + (column == Column::Blob ? "blob sub_type text" : "varchar(8000)") + ")");
  // Without an index each write-back would scan the table: that would time the scan.
  if (key == Key::NotUnique) Execute(db, tr, "create index dbtable_id on dbtable(id)");
  // The table must be committed before the detach, which fails while a transaction is open.
  Commit(tr);
  Detach(db);
}

}  // namespace

void Gfix(const std::string& path, const char* mode) {
  const std::string cmd = "gfix -user SYSDBA -password masterkey -write " + std::string(mode) + " '" + path + "'";
  if (std::system(cmd.c_str()) != 0) throw ClientError("failed: " + cmd);
}

void MakeDatabase(const std::string& path, Column column, long long rows, size_t rowSize, Mix mix, Key key) {
  CreateTable(path, column, key);
  isc_db_handle db = Attach(path);
  ISC_STATUS_ARRAY status{};
  isc_tr_handle tr = Start(db);
  isc_stmt_handle st = 0;
  isc_dsql_allocate_statement(status, &db, &st);
  Check(status, "allocate");
  // Prepared once and executed for each row; the statement outlives the commits inside the loop.
  isc_dsql_prepare(status, &tr, &st, 0, "insert into dbtable(id, xmldsc) values (?, ?)", SQL_DIALECT_V6, nullptr);
  Check(status, "prepare insert");
  Sqlda in(2);
  in->sqld = 2;
  // The descriptor keeps the address of id, so it is declared outside the loop and only its value
  // changes.
  ISC_LONG id = 0;
  ISC_QUAD blobId{};
  in->sqlvar[0].sqltype = SQL_LONG;
  in->sqlvar[0].sqllen = sizeof id;
  in->sqlvar[0].sqldata = reinterpret_cast<char*>(&id);
  for (long long i = 1; i <= rows; ++i) {
    id = static_cast<ISC_LONG>(i);
    // A single row gets <urlsub> whatever the mix; by the realistic rule row 1 would hold nothing
    // to convert.
    std::string text = RowText(i, rows == 1 ? Kind::Urlsub : KindOfRow(mix, i), rowSize);
    BindText(in->sqlvar[1], db, tr, column == Column::Blob, text, blobId);
    isc_dsql_execute(status, &tr, &st, SQL_DIALECT_V6, in.get());
    Check(status, "insert");
    // Keeps transactions short: 12,000 rows are committed at 5,000, at 10,000 and after the loop.
    if (i % 5000 == 0) {
      Commit(tr);
      tr = Start(db);
    }
  }
  Commit(tr);
  isc_dsql_free_statement(status, &st, DSQL_drop);
  Detach(db);
}

void MakeShortTexts(const std::string& path, long long rows) {
  CreateTable(path, Column::Blob, Key::Primary);
  std::mt19937 rng(7);
  // The SQL takes 80 characters starting at 1 to 50, so it reads up to character 129. The loop
  // stops between 140 and 149, which also fits varchar(200).
  std::string cyrillic;
  while (cyrillic.size() < 140) cyrillic += CyrillicWord(rng) + " ";
  isc_db_handle db = Attach(path);
  isc_tr_handle tr = Start(db);
  // The words can stand inside a quoted literal because their bytes are letters from 0xC0 up and
  // blanks, never a quote. All rows go into one transaction.
  Execute(db, tr,
          "execute block as\n"
          "declare i integer = 1;\n"
          "declare tag varchar(6);\n"
          "declare words varchar(200) = '" +
              cyrillic +
              "';\n"
              "begin\n"
              "  while (i <= " +
              std::to_string(rows) +
              ") do begin\n"
              // Separate assignments: a CASE of literals would pad 'url' to CHAR(6).
              "    if (mod(i, 20) = 0) then tag = 'urlsub';\n"
              "    else if (mod(i, 20) = 10) then tag = 'url   ';\n"
              "    else tag = 'url';\n"
              "    insert into dbtable(id, xmldsc) values (:i,\n"
              "      '<?xml version=\"1.0\" encoding=\"windows-1251\"?><object id=\"' || :i || '\"><p>' ||\n"
              "      substring(:words from 1 + mod(:i, 50) for 80) || '</p><' || :tag ||\n"
              "      '>http://example.org/' || :i || '/a</' || :tag || '></object>');\n"
              "    i = i + 1;\n"
              "  end\n"
              "end");
  Commit(tr);
  Detach(db);
}

}  // namespace ostconvert::bench
