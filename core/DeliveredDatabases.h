#pragma once
// Writes the database files delivered with the program from their layouts.
#include <string>

#include "core/TableSchemas.h"

namespace quillo {

// Creates `path` (replacing it) with every table and index of `schema`,
// encrypted with Blowfish and with compressed blobs, under the program's
// database password. The file appears only when it is complete.
void WriteDeliveredDatabase(const DatabaseFileSchema& schema, const std::string& path);

// Writes all delivered files into `folder`.
void WriteDeliveredDatabases(const std::string& folder);

}  // namespace quillo
