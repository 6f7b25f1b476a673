/*
 * Builds "Name: message" texts and raises EDatabaseError; each DatabaseError overload throws and
 * never returns, for example with "Table1" and "Table 'x' not found" giving "Table1: Table 'x' not
 * found".
 */
#include "platform/files/DatabaseError.h"

namespace quillo {

std::string ComponentMessage(std::string_view componentName, std::string_view message) {
  if (componentName.empty()) return std::string(message);
  std::string s(componentName);
  s += ": ";
  s += message;
  return s;
}

void DatabaseError(std::string_view message) { throw EDatabaseError(std::string(message)); }

void DatabaseError(std::string_view message, std::string_view componentName) {
  throw EDatabaseError(ComponentMessage(componentName, message));
}

}  // namespace quillo
