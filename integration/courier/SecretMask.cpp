/*
 * Masks account secrets in log text: Add records each secret in several encoded forms, and Apply
 * replaces every form found, longest first.
 */
#include "integration/courier/SecretMask.h"

#include <algorithm>

#include "integration/courier/CourierEncoding.h"

namespace quillo {

void TSecretMask::Add(std::string_view secret) {
  if (secret.empty()) return;
  const std::string json = JsonQuoted(secret);
  // The JSON form loses its surrounding quotes so that it matches inside a quoted value; a form
  // already recorded is kept only once.
  for (std::string form : {std::string(secret), FormEncodeValue(secret), UrlEncodeValue(secret),
                           EscapeSingleQuoted(secret), json.substr(1, json.size() - 2)}) {
    if (std::find(forms_.begin(), forms_.end(), form) == forms_.end()) forms_.push_back(form);
  }
  // Longest first, so a form is replaced before a shorter one inside it could cut it apart and
  // leave pieces visible.
  std::stable_sort(forms_.begin(), forms_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string TSecretMask::Apply(std::string_view text) const {
  std::string out(text);
  for (const std::string& form : forms_) {
    for (std::size_t at = out.find(form); at != std::string::npos;
         at = out.find(form, at + 6)) {
      out.replace(at, form.size(), "******");
    }
  }
  return out;
}

}  // namespace quillo
