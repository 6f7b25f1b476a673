#pragma once
// Writes the database files delivered with the program from their layouts.
#include <string>

#include "core/delivered/DeliveredRows.h"
#include "core/delivered/DeliveredRules.h"
#include "core/schema/TableSchemas.h"

namespace quillo {

// Creates `path` (replacing it) with every table and index of `schema`,
// encrypted with Blowfish and with compressed blobs, under the program's
// database password; "regulation.tdb" gets its delivered rows, `rules` and
// the templates of `templatesFolder`. The file appears only when it is complete.
void WriteDeliveredDatabase(const DatabaseFileSchema& schema, const std::string& path,
                            const TRuleData& rules = DeliveredRuleData(),
                            const std::string& templatesFolder = DeliveredTemplatesFolder());

// Writes all delivered files into `folder`.
void WriteDeliveredDatabases(const std::string& folder, const TRuleData& rules = DeliveredRuleData(),
                             const std::string& templatesFolder = DeliveredTemplatesFolder());

}  // namespace quillo
