#pragma once
// Compaction: the database is written afresh, table by table and record by
// record, without the space deleted and replaced data left behind.
#include <string>

namespace quillo {

class TKelpDBFileIO;

// Rebuilds the database open in io: the same options, comments, extra data,
// tables, indexes and live records. A disk file is rebuilt beside the old one,
// flushed and renamed over it in one step; refused while another connection
// has the file open; on any failure the old file stays as it was and the
// reason is raised. io is open on the new content afterwards, keyed with
// password.
void CompactDatabase(TKelpDBFileIO& io, const std::string& password);

}  // namespace quillo
