#pragma once
// The login dialog as a callback: the user interface installs a prompt that
// shows "Database Login" for the database file and hands back the typed
// password. Without a prompt a login counts as cancelled.
#include <functional>
#include <string>

namespace quillo {

// Answers true with the typed password, false when the user cancelled.
using TKelpLoginPrompt = std::function<bool(const std::string& databaseFileName, std::string& password)>;

// Installs the prompt for every database; an empty one removes it.
void SetKelpLoginPrompt(TKelpLoginPrompt prompt);
const TKelpLoginPrompt& KelpLoginPrompt();

}  // namespace quillo
