#pragma once
// How the YTO and ZTO services read the client's requests, for the fixture
// services: each reader decodes the form, recomputes the request's digest
// over what it received, decodes and parses the document with a strict
// reader (pugixml for XML, nlohmann for JSON), checks the fields, elements
// and members in order, and raises on anything the service would refuse.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CourierFixtureService.h"

namespace quillo::testing {

// A form body as a service decodes it: fields split at "&" (an empty one,
// as after a trailing "&", is skipped), name and value at the first "=",
// "+" a blank and "%XX" a byte. A "%" without two hexadecimal digits raises.
std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view body);

// The base-data service: the signed body.
struct YTOBaseDataPeer {
  std::string AppSecret = "Rb8xKe", AppKey = "hTm2ub", UserId = "placeholders";
  PeerReader Reader();
};

// The order service: the RequestOrder and UpdateInfo documents with their
// data_digest under the merchant key.
struct YTOOrderPeer {
  std::string Key;
  PeerReader Reader();
};

// The ZTO partner interface: the three functions with their verify value
// under the partner key.
struct ZTOPartnerPeer {
  std::string Key;
  PeerReader Reader();
};

// The ZTO mark service.
PeerReader ZTOMarkReader();

}  // namespace quillo::testing
