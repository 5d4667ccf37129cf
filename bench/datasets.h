// The benchmark's databases: dbtable(id, xmldsc) filled with windows-1251 XML of
// known tags, made through the engine. Every maker replaces the file it is given
// and leaves it detached, with forced writes off (loading is not what is measured).
#pragma once

#include <string>

namespace ostconvert::bench {

enum class Column { Blob, Varchar };
enum class Kind { Urlsub, Blanks, Neither };
// Which rows hold which tag: three in four selected (the per-row stress sets), or
// the realistic 5 % <urlsub> and 5 % <url   > (the rest hold <url> already).
enum class Mix { ThreeQuarters, Realistic };
// What the schema says of id: the primary key, or nothing unique (a plain index,
// as a legacy table may have), which leaves the write-back's row count to be asked.
enum class Key { Primary, NotUnique };

Kind KindOfRow(Mix mix, long long id);
long long RowsSelected(Mix mix, long long rows);

// A set the ways are timed on; `path` is its template, copied fresh for every run.
struct Dataset {
  std::string name;
  std::string label;
  Column column;
  long long rows;
  Mix mix;
  Key key = Key::Primary;
  std::string path;       // template, forced writes off
  long long written = 0;  // rows both passes write back
};

// gfix -write sync|async on a database file.
void Gfix(const std::string& path, const char* mode);

// A database with `rows` rows of about `rowSize` bytes (one row: <urlsub>).
void MakeDatabase(const std::string& path, Column column, long long rows, size_t rowSize, Mix mix,
                  Key key = Key::Primary);

// `rows` BLOB rows of about 200 bytes, the realistic mix, made by the engine in one
// statement: a million rows through the client one by one would take minutes.
void MakeShortTexts(const std::string& path, long long rows);

}  // namespace ostconvert::bench
