/*
 * Returns the build-set password from one static string made on first call.
 */
#include "core/schema/DatabasePassword.h"

namespace quillo {

const std::string& FixedDatabasePassword() {
  static const std::string password = QUILLO_DATABASE_PASSWORD;
  return password;
}

}  // namespace quillo
