// Compaction of a connected database and what its datasets need afterwards.
#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/table/KelpTableIO.h"

namespace quillo {

bool TKelpDatabase::Compact() {
  OpenIfClosed();
  CheckCanAccess();
  // A pending edit holds positions in the old file: post it first.
  for (TKDBDataSet* client : clients_)
    if (client->Active()) client->CheckBrowseMode();
  const bool ok = fileIO_->Compact(password_);
  if (!ok) return false;
  for (auto& io : tableIOs_) io->Reload();
  for (TKDBDataSet* client : std::vector<TKDBDataSet*>(clients_))
    if (client->Active()) client->Refresh();
  return true;
}

}  // namespace quillo
