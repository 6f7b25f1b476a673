// Compaction of a connected database and what its datasets need afterwards.
#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/rebuild/KelpDBRebuild.h"
#include "dbengine/table/KelpTableIO.h"

namespace quillo {

bool TKelpDatabase::Compact() {
  OpenIfClosed();
  CheckCanAccess();
  // A pending edit holds positions in the old file: post it first.
  for (TKDBDataSet* client : clients_)
    if (client->Active()) client->CheckBrowseMode();
  CompactDatabase(*fileIO_, password_);
  for (auto& io : tableIOs_) io->Reload();
  for (TKDBDataSet* client : std::vector<TKDBDataSet*>(clients_))
    if (client->Active()) client->Refresh();
  return true;
}

}  // namespace quillo
