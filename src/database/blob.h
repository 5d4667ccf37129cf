// TBlob: one open BLOB handle, move-only. Read and Write use it up and close it;
// a handle still open when the object ends (a failed segment, a bad_alloc on the
// way) is cancelled, its failure ignored, so no path leaves it open.
//
// Read treats isc_segment as "more to come", stops at isc_segstr_eof and gives
// all segments joined. Write sends segments of at most 32,767 bytes. Failures
// raise EFIBInterBaseError headed by namePath.
#pragma once

#include <ibase.h>

#include <string>

#include "database/client_library.h"

namespace ostconvert {

class TBlob {
 public:
  // Opens the BLOB id for reading; creates a new one for writing, its id in *id.
  static TBlob Open(const TFbClient& client, isc_db_handle* database, isc_tr_handle* transaction, const ISC_QUAD& id,
                    std::string namePath);
  static TBlob Create(const TFbClient& client, isc_db_handle* database, isc_tr_handle* transaction, ISC_QUAD* id,
                      std::string namePath);
  TBlob(TBlob&& other) noexcept;
  TBlob& operator=(TBlob&&) = delete;
  TBlob(const TBlob&) = delete;
  TBlob& operator=(const TBlob&) = delete;
  ~TBlob() noexcept;

  std::string Read();
  void Write(const std::string& text);

 private:
  TBlob(const TFbClient& client, std::string namePath) : client_(&client), namePath_(std::move(namePath)) {}
  void Close();

  const TFbClient* client_;
  std::string namePath_;
  isc_blob_handle handle_ = 0;
};

}  // namespace ostconvert
