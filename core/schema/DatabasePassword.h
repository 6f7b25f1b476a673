#pragma once
// The password that protects the program's database files and every table in
// them. It is a build setting (QUILLO_DATABASE_PASSWORD) so the generator of the
// delivered files and the program always agree, and it is never spelled out
// anywhere else in the code.
#include <string>

namespace quillo {

const std::string& FixedDatabasePassword();

}  // namespace quillo
