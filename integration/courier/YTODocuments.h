#pragma once
// The requests of the YTO client: the signed base-data body, the order and
// withdraw documents, and the order service's form.
#include <string>
#include <string_view>

#include "integration/courier/AddressWords.h"
#include "integration/courier/CourierAccount.h"
#include "integration/courier/CourierAccountSettings.h"
#include "integration/courier/FormPost.h"

namespace quillo {

class TDataSet;

// The base-data body for the province, city and district words: sign,
// app_key, format, method, timestamp, user_id, v and param, in that order,
// joined by "&" without a trailing one. sign is the upper-case MD5 of the
// secret and the six other names with their values (param not signed).
// Values are sent raw, as the service reads them, except "&", "=", "%" and
// "+", which would cut or alter a field; param's values are JSON-escaped.
std::string YTOBaseDataBody(const TAddressWords& words, const TYTOBaseDataKeys& keys,
                            std::string_view timestamp);

// The RequestOrder document of the order at the row's cursor: one line,
// no declaration, every value XML-escaped.
std::string YTORequestOrderDocument(TDataSet& row, const TCourierAccount& account);

// The UpdateInfo document that withdraws the row's waybill.
std::string YTOUpdateInfoDocument(TDataSet& row, std::string_view custId);

// The order service's form: logistics_interface, data_digest (Base64 of the
// raw MD5 of document + key), clientId and type, each URL-encoded.
TFormPost YTOOrderForm(std::string_view document, std::string_view custId,
                       std::string_view custKey);

}  // namespace quillo
