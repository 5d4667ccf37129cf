// The character set of a result column's text: the one the server delivers it in
// and the one it is stored in, and what the conversion between them may do.
//
// The server delivers text in the connection's character set (under NONE, in the
// column's own). Converting from a set that leaves byte values undefined (as
// WIN1251 leaves 0x98), the engine turns each of them into NUL, silently; no
// output type, BLOB parameter block or cast of ours gets the stored bytes past
// that conversion. Unicode sets define every character they store, and NONE and
// OCTETS are never converted.
#pragma once

#include <ibase.h>

#include <functional>
#include <optional>
#include <string>

#include "database/client_library.h"

namespace ostconvert {

inline constexpr short kCharsetNone = 0;
inline constexpr short kCharsetOctets = 1;
inline constexpr short kCharsetUnicodeFss = 3;
inline constexpr short kCharsetUtf8 = 4;

// The set the server delivers a column's text in; -1 for a column that holds no
// text. (The low byte of the subtype, or of a text BLOB's scale; the high byte is
// the collation.)
short DeliveredCharacterSet(const XSQLVAR& column);

struct TStoredCharset {
  short Id;
  std::string Name;
};

struct TColumnConversion {
  bool Converted = false;    // the text is converted on the way (or, not known, may be)
  std::string LossyCharset;  // the stored set's name when the conversion may turn bytes into NUL
  bool operator==(const TColumnConversion&) const = default;
};

// The rule. storedCharset is asked only where it decides: std::nullopt for a
// column that is an expression.
TColumnConversion ColumnConversion(short delivered,
                                   const std::function<std::optional<TStoredCharset>()>& storedCharset);

// The catalog's character set of the table or view column that the result column
// comes from; std::nullopt for an expression. Asked in the given transaction, the
// names passed as parameters. Failures are raised, headed by namePath.
std::optional<TStoredCharset> StoredCharacterSet(const TFbClient& client, isc_db_handle* database,
                                                 isc_tr_handle* transaction, unsigned short dialect,
                                                 const XSQLVAR& column, const std::string& namePath);

}  // namespace ostconvert
