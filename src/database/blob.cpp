/*
 * Moves whole texts in and out of Firebird BLOBs through the client library's segment calls. A
 * handle comes from Open or Create inside the caller's transaction, serves one Read or one Write,
 * and is closed at the end of that call. Each API call fills a status vector that is checked
 * before the next step, so a failure leaves as an exception and the destructor cancels the handle
 * still held.
 */
#include "database/blob.h"

#include <algorithm>
#include <utility>

#include "database/info_reply.h"
#include "database/status_vector.h"

namespace ostconvert {

namespace {
constexpr unsigned short kSegmentSize = 32767;
}  // namespace

TBlob TBlob::Open(const TFbClient& client, isc_db_handle* database, isc_tr_handle* transaction, const ISC_QUAD& id,
                  std::string namePath) {
  TBlob blob(client, std::move(namePath));
  // The API takes the id through a non-const pointer, so a copy keeps the caller's id untouched.
  ISC_QUAD blobId = id;
  TStatusVector status;
  client.isc_open_blob2(status.Data(), database, transaction, &blob.handle_, &blobId, 0, nullptr);
  if (status.Failed()) {
    // With the handle at zero, the destructor that runs while Raise unwinds makes no cancel call.
    blob.handle_ = 0;
    status.Raise(client, blob.namePath_);
  }
  return blob;
}

TBlob TBlob::Create(const TFbClient& client, isc_db_handle* database, isc_tr_handle* transaction, ISC_QUAD* id,
                    std::string namePath) {
  TBlob blob(client, std::move(namePath));
  *id = ISC_QUAD{};
  TStatusVector status;
  client.isc_create_blob2(status.Data(), database, transaction, &blob.handle_, id, 0, nullptr);
  if (status.Failed()) {
    blob.handle_ = 0;
    status.Raise(client, blob.namePath_);
  }
  return blob;
}

// The source is left with handle 0, so only the new owner closes or cancels the BLOB.
TBlob::TBlob(TBlob&& other) noexcept
    : client_(other.client_),
      namePath_(std::move(other.namePath_)),
      handle_(std::exchange(other.handle_, isc_blob_handle{})) {}

TBlob::~TBlob() noexcept {
  if (handle_ == 0) return;
  TStatusVector ignored;
  client_->isc_cancel_blob(ignored.Data(), &handle_);
}

void TBlob::Close() {
  TStatusVector status;
  client_->isc_close_blob(status.Data(), &handle_);
  status.RaiseIfFailed(*client_, namePath_);  // the destructor cancels what is left
  handle_ = 0;
}

std::string TBlob::Read() {
  TStatusVector status;
  std::string text;
  char buffer[65535];
  bool sized = false;
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS result = client_->isc_get_segment(status.Data(), &handle_, &got, sizeof buffer, buffer);
    if (result == 0 || result == isc_segment) {
      text.append(buffer, got);  // isc_segment: the segment goes on in the next call
      if (!sized && text.size() >= sizeof buffer) {
        // A large text: knowing its whole length keeps it in one allocation. Small
        // ones (nearly all rows) skip the request, a round trip through a server.
        sized = true;
        const char items[] = {isc_info_blob_total_length};
        char reply[32] = {};
        client_->isc_blob_info(status.Data(), &handle_, sizeof items, items, sizeof reply, reply);
        status.RaiseIfFailed(*client_, namePath_);
        const auto length = TInfoReply::FindInteger({reply, sizeof reply}, isc_info_blob_total_length);
        // The total includes the bytes already appended, so it is the final size and nothing is
        // added to it.
        if (length && *length > 0) text.reserve(static_cast<size_t>(*length));
      }
      continue;
    }
    if (result == isc_segstr_eof) break;
    status.Raise(*client_, namePath_);
  }
  Close();
  return text;
}

void TBlob::Write(const std::string& text) {
  TStatusVector status;
  // A text of 70,000 bytes goes out as 32,767, 32,767 and 4,466. An empty text sends no segment,
  // and Close still completes the BLOB.
  for (size_t pos = 0; pos < text.size(); pos += kSegmentSize) {
    const auto length = static_cast<unsigned short>(std::min<size_t>(kSegmentSize, text.size() - pos));
    client_->isc_put_segment(status.Data(), &handle_, length, text.data() + pos);
    status.RaiseIfFailed(*client_, namePath_);
  }
  Close();
}

}  // namespace ostconvert
