#pragma once
// The requests of the ZTO client: the three content documents and the signed
// body of the partner interface, and the mark service's body. Documents are
// joined as the services have always received them (the blanks included);
// every value is a JSON string, escaped.
#include <string>
#include <string_view>

#include "integration/courier/AddressWords.h"
#include "integration/courier/CourierAccount.h"

namespace quillo {

class TDataSet;

// mail.counter: {"lastno":""}
std::string ZTOCounterDocument();
// order.marke: the sender's and the receiver's province, city and district.
std::string ZTOMarkeDocument(const TCourierAccount& account, const TAddressWords& receiver);
// order.submit: the order at the row's cursor.
std::string ZTOSubmitDocument(TDataSet& row, const TCourierAccount& account);

// The partner interface's body: style, func, partner, datetime, content
// (Base64 of the document, with its line breaks) and verify (upper-case MD5
// of partner + datetime + content + key over their GBK bytes), each
// URL-encoded. Partner and key are trimmed.
std::string ZTOPartnerBody(std::string_view func, std::string_view document,
                           std::string_view partner, std::string_view key,
                           std::string_view datetime);

// The mark service's body: "data=" + the URL-encoded request document +
// "&msg_type=GETMARK".
std::string ZTOMarkBody(std::string_view sendProvince, const TAddressWords& receiver);

}  // namespace quillo
