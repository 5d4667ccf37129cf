#include "conversion/run.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"

namespace ostconvert {

TConversionComponents::TConversionComponents(const std::string& ownerName)
    : pFIBDatabase1("pFIBDatabase1", ownerName),
      pFIBTransaction1("pFIBTransaction1", ownerName, pFIBDatabase1),
      pFIBTransaction2("pFIBTransaction2", ownerName, pFIBDatabase1),
      pFIBQuery1("pFIBQuery1", ownerName, pFIBDatabase1, pFIBTransaction1),
      pFIBQuery2("pFIBQuery2", ownerName, pFIBDatabase1, pFIBTransaction2) {}

void TConversionComponents::EndAfterFailure() noexcept {
  try {
    pFIBQuery1.Close();
  } catch (...) {
  }
  pFIBTransaction2.RollbackForced();  // a failing row stays unconverted
  pFIBTransaction1.RollbackForced();
  pFIBDatabase1.CloseForced();
}

namespace {

using Clock = std::chrono::steady_clock;
// The longest the window waits for its messages while a selection is read.
constexpr auto kPumpInterval = std::chrono::milliseconds(50);
constexpr size_t kChunkBytes = size_t{1} << 20;
constexpr size_t kLeftRowsNamed = 10;

bool StopRequested(const TWindowOperations& window) { return window.StopRequested && window.StopRequested(); }

// A failure's message as a reason in the list of rows left, which ends each
// reason with its own full stop.
std::string Reason(const std::string& message) {
  std::string line = OneLine(message);
  while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
  return line;
}

// One pass's selection, in order, as the write-back needs it. Each row is one
// record in a chunk of bytes: a kind byte (with the id's NULL and floating-point
// flags), the id's text with its length, a floating-point id's 8 bytes, then the
// text's BLOB id, or the text itself (or, for a row left at reading, the reason)
// with its length. No allocation per row: a BLOB row with an integer id of d
// digits takes 10 + d bytes (one more when the id is longer than 127 bytes).
class TSelectedRows {
 public:
  enum TKind : unsigned char { kBlob = 0, kText = 1, kLeft = 2 };
  struct TRow {
    TKind Kind;
    bool IdNull;
    std::string_view Id;
    bool IdIsDouble;
    double IdDouble;  // given back as a double, not as its text
    ISC_QUAD BlobId;
    std::string_view Text;  // kText: the text; kLeft: why the row is left
  };

  void Add(TKind kind, bool idNull, std::string_view id, const double* idDouble, const ISC_QUAD& blobId,
           std::string_view text) {
    const size_t size = 1 + 5 + id.size() + sizeof(double) + (kind == kBlob ? sizeof(ISC_QUAD) : 5 + text.size());
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < size) {
      chunks_.emplace_back();
      chunks_.back().reserve(std::max(kChunkBytes, size));
    }
    std::vector<char>& chunk = chunks_.back();
    chunk.push_back(static_cast<char>(kind | (idNull ? kIdNull : 0) | (idDouble != nullptr ? kIdDouble : 0)));
    PutBytes(chunk, id);
    if (idDouble != nullptr) {
      const char* raw = reinterpret_cast<const char*>(idDouble);
      chunk.insert(chunk.end(), raw, raw + sizeof *idDouble);
    }
    if (kind == kBlob) {
      const char* raw = reinterpret_cast<const char*>(&blobId);
      chunk.insert(chunk.end(), raw, raw + sizeof blobId);
    } else {
      PutBytes(chunk, text);
    }
    ++count_;
  }

  int Count() const { return count_; }
  int TextColumn = -1;  // the selection's XMLDSC, for reading a BLOB row's text

  template <typename F>
  void ForEach(F&& f) const {
    for (const std::vector<char>& chunk : chunks_) {
      const char* p = chunk.data();
      const char* const end = p + chunk.size();
      while (p < end) {
        TRow row{};
        const auto head = static_cast<unsigned char>(*p++);
        row.Kind = static_cast<TKind>(head & kKindBits);
        row.IdNull = (head & kIdNull) != 0;
        row.IdIsDouble = (head & kIdDouble) != 0;
        row.Id = GetBytes(p);
        if (row.IdIsDouble) {
          std::memcpy(&row.IdDouble, p, sizeof row.IdDouble);
          p += sizeof row.IdDouble;
        }
        if (row.Kind == kBlob) {
          std::memcpy(&row.BlobId, p, sizeof row.BlobId);
          p += sizeof row.BlobId;
        } else {
          row.Text = GetBytes(p);
        }
        f(row);
      }
    }
  }

 private:
  static constexpr unsigned char kIdNull = 0x80, kIdDouble = 0x40, kKindBits = 0x3f;

  static void PutBytes(std::vector<char>& chunk, std::string_view bytes) {
    size_t n = bytes.size();
    do {  // the length in 7-bit groups, low first
      chunk.push_back(static_cast<char>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
      n >>= 7;
    } while (n != 0);
    chunk.insert(chunk.end(), bytes.begin(), bytes.end());
  }
  static std::string_view GetBytes(const char*& p) {
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<unsigned char>(*p++);
      n |= static_cast<size_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) break;
    }
    const std::string_view bytes(p, n);
    p += n;
    return bytes;
  }

  std::vector<std::vector<char>> chunks_;
  int count_ = 0;
};

// The rows a run left as they were: how many, and the first few named.
struct TLeftRows {
  int Count = 0;
  std::vector<std::string> Named;

  void Add(const TSelectedRows::TRow& row, const std::string& reason) {
    ++Count;
    if (Named.size() < kLeftRowsNamed)
      Named.push_back((row.IdNull ? std::string("a row without an id (NULL)") : "id " + std::string(row.Id)) + ": " +
                      reason);
  }

  std::string Message() const {
    std::string message = std::to_string(Count) +
                          (Count == 1 ? " selected row was left as it was" : " selected rows were left as they were") +
                          ", since it cannot be written back safely; every other row is written back:\r\n";
    if (Count != 1) message.replace(message.find("since it"), 8, "since they");
    for (const std::string& line : Named) message += line + ".\r\n";
    if (static_cast<size_t>(Count) > Named.size())
      message += "and " + std::to_string(Count - static_cast<int>(Named.size())) + " more.\r\n";
    return message;
  }
};

// Reads the whole selection, the cursor standing on its first row. The window's
// messages are let through at least every kPumpInterval. A fetch that the server
// refuses ends the reading (the cursor is closed): the rows read before it are
// still written back, then fetchFailure is raised, as a row-by-row run would.
TSelectedRows ReadSelection(TpFIBQuery& select, const TWindowOperations& window, std::exception_ptr& fetchFailure) {
  TSelectedRows rows;
  if (select.Eof()) return rows;
  const int idColumn = select.FieldIndex("ID");
  const int textColumn = select.FieldIndex("XMLDSC");
  rows.TextColumn = textColumn;
  const bool blobText = select.FieldIsBlob(textColumn);
  auto lastPump = Clock::now();
  while (!select.Eof()) {
    const bool idNull = select.FieldIsNull(idColumn);
    std::string id;
    try {
      if (!idNull) id = select.FieldAsString(idColumn);
      double idDouble = 0;
      const double* exactId = nullptr;
      if (!idNull && select.FieldIsFloatingPoint(idColumn)) {
        idDouble = select.FieldAsDouble(idColumn);
        exactId = &idDouble;
      }
      if (idNull) {
        rows.Add(TSelectedRows::kLeft, true, id, nullptr, {}, "it cannot be found again");
      } else if (exactId == nullptr && !select.FieldHasExactText(idColumn)) {
        rows.Add(TSelectedRows::kLeft, false, id, nullptr, {}, "the id has no text that finds exactly this row again");
      } else if (blobText) {
        rows.Add(TSelectedRows::kBlob, false, id, exactId, select.FieldBlobId(textColumn), {});
      } else {
        rows.Add(TSelectedRows::kText, false, id, exactId, {}, select.FieldAsString(textColumn));
      }
    } catch (const ERowNotWritable& e) {
      // The id or the text cannot be read exactly (the id may be what failed).
      rows.Add(TSelectedRows::kLeft, idNull, id.empty() ? std::string_view("?") : std::string_view(id), nullptr, {},
               Reason(e.what()));
    }
    if (Clock::now() - lastPump >= kPumpInterval) {
      window.ProcessPendingMessages();
      if (StopRequested(window)) throw ERunInterrupted();
      lastPump = Clock::now();
    }
    try {
      select.Next();
    } catch (const EFIBInterBaseError&) {
      fetchFailure = std::current_exception();
      break;
    }
  }
  return rows;
}

// The attachment is gone (shut down, the server stopped, the network lost).
bool IsConnectionLost(const EFIBInterBaseError& e) {
  for (long code : {isc_att_shutdown, isc_shutdown, isc_network_error, isc_lost_db_connection, isc_conn_lost,
                    isc_net_read_err, isc_net_write_err})
    if (e.HasErrorCode(code)) return true;
  return false;
}

// Writes one row back in a transaction of its own. Returns why the row was left
// as it is, or "" when it was written (or, deleted meanwhile, found no more).
std::string WriteBack(TConversionComponents& c, const TConversionPass& pass, int textColumn,
                      const TSelectedRows::TRow& row) {
  if (row.Kind == TSelectedRows::kLeft) return std::string(row.Text);
  std::string text;
  if (row.Kind == TSelectedRows::kBlob) {
    try {
      text = c.pFIBQuery1.ReadColumnBlob(textColumn, row.BlobId);  // in the reading transaction, as selected
    } catch (const EFIBInterBaseError& e) {
      // A lost connection is no fault of this row: every row after it would be
      // "left" for the same reason, so the run fails as any failure does.
      if (IsConnectionLost(e)) throw;
      return "its text cannot be read: " + Reason(e.what());
    } catch (const EFIBError& e) {
      return "its text cannot be read: " + Reason(e.what());
    }
  } else {
    text = row.Text;
  }
  TpFIBQuery& update = c.pFIBQuery2;
  update.SQL.Assign(RowUpdateSql);
  update.SetParamAsString("xmldsc", RewriteTags(std::move(text), pass));
  if (row.IdIsDouble)
    update.SetParamAsDouble("id", row.IdDouble);
  else
    update.SetParamAsString("id", std::string(row.Id));
  c.pFIBTransaction2.SetActive(true);
  long changed = 0;
  try {
    update.ExecQuery();
    changed = update.RowsAffected();
  } catch (const ERowNotWritable& e) {
    c.pFIBTransaction2.Rollback();
    return Reason(e.what());
  }
  if (changed > 1) {
    // The id names several rows: committing would give each of them this text.
    c.pFIBTransaction2.Rollback();
    return "the id is shared by " + std::to_string(changed) + " rows";
  }
  c.pFIBTransaction2.Commit();
  return "";
}

void RunPass(TConversionComponents& c, const TConversionPass& pass, bool firstPass, const TWindowOperations& window,
             TLeftRows& left) {
  TpFIBQuery& select = c.pFIBQuery1;
  c.pFIBTransaction1.SetActive(true);
  select.SQL.Assign(pass.SelectionSql);
  select.ExecQuery();
  if (firstPass) window.ProcessPendingMessages();
  std::exception_ptr fetchFailure;
  const TSelectedRows rows = ReadSelection(select, window, fetchFailure);
  select.Close();

  const std::string total = std::to_string(rows.Count());
  int done = 0;
  rows.ForEach([&](const TSelectedRows::TRow& row) {
    const std::string reason = WriteBack(c, pass, rows.TextColumn, row);
    if (!reason.empty()) left.Add(row, reason);
    window.ProcessPendingMessages();
    ++done;
    window.SetCounterCaption(pass.CounterLabel, std::to_string(done) + " / " + total);
    if (StopRequested(window)) throw ERunInterrupted();
  });
  if (fetchFailure) std::rethrow_exception(fetchFailure);
}

// The run itself, on a name that goes to the client as it is.
void Run(const std::string& databaseName, TConversionComponents& c, const TWindowOperations& window) {
  // Start pressed again while a run lets messages through: that run owns the
  // components, and this one must not touch them.
  if (c.RunInProgress) throw EFIBClientError(c.pFIBDatabase1.NamePath() + ": a conversion run is already in progress.");
  struct TInProgress {
    explicit TInProgress(bool& flag) : flag_(flag) { flag_ = true; }
    ~TInProgress() { flag_ = false; }
    bool& flag_;
  } inProgress(c.RunInProgress);

  window.SetStatusCaption(kStatusWorking);
  // Components connected before the run are someone else's: a failure here must
  // leave them open.
  const bool ownsConnection = !c.pFIBDatabase1.Connected();
  TLeftRows left;
  try {
    c.pFIBDatabase1.SetDBName(databaseName);
    c.pFIBDatabase1.Open();
    const auto& passes = ConversionPasses();
    for (size_t i = 0; i < passes.size(); ++i) RunPass(c, passes[i], i == 0, window, left);
    c.pFIBDatabase1.Close();
  } catch (...) {
    if (ownsConnection) c.EndAfterFailure();
    throw;
  }
  if (left.Count > 0) throw ERowsLeft(left.Message(), left.Count);
  window.SetStatusCaption(kStatusDone);
}

}  // namespace

void RunConversion(const std::string& fileName, TConversionComponents& c, const TWindowOperations& window) {
  if (fileName.empty() || !os::IsExistingFile(fileName)) {
    window.ShowMissingFileBox();
    return;
  }
  // A relative name could be an alias of the server's, or read as a server name:
  // the file that was checked is the file that is converted.
  Run(os::AbsolutePath(fileName), c, window);
}

void RunConversionOnServer(const std::string& databaseName, TConversionComponents& c, const TWindowOperations& window) {
  Run(databaseName, c, window);
}

}  // namespace ostconvert
