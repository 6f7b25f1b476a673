/*
 * Readers for the fixture courier services: each turns a raw request into a PeerRequest or throws,
 * and the fixture records the thrown text as a problem. A reader first decodes the form and
 * requires its field names in exact order. It then recomputes the service's digest from the fields
 * as received and compares it with the sent one. Next it parses the embedded document into
 * path/value pairs. Finally it checks those paths against a fixed list for the service or
 * function. The helpers in the anonymous namespace compute digests and encodings with OpenSSL and
 * flatten JSON or XML into ordered pairs.
 */
#include "CourierPeers.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <cctype>
#include <stdexcept>

#include "platform/text/TextCodec.h"

namespace quillo::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every rejection goes through here as std::runtime_error; the reader's caller stores its message.
[[noreturn]] void Refuse(const std::string& why) { throw std::runtime_error(why); }

// Raw digest bytes, not text; the size is written by EVP_Digest, so the string holds exactly the
// digest length.
std::string Md5Bytes(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  return std::string(reinterpret_cast<char*>(digest), size);
}

// Two digits per byte, high nibble first: the byte 0x3A becomes "3A".
std::string UpperHex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating NUL, so 5
  // input bytes need 8 + 1 here; the resize drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string Unbase64(const std::string& text) {
  // EVP_DecodeBlock only takes whole 4-character groups, so other lengths are refused here with a
  // readable reason.
  if (text.size() % 4 != 0) Refuse("Base64 length is no multiple of 4");
  std::string out(text.size() / 4 * 3 + 1, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) Refuse("not Base64");
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts padding as decoded zero bytes: "QQ==" returns 3, and trimming 2 leaves
  // the 1 real byte.
  if (text.ends_with("==")) size -= 2;
  else if (text.ends_with("=")) size -= 1;
  out.resize(size);
  return out;
}

// Names must match in count and order, so a missing, extra, duplicated or reordered field is
// refused; the message lists the names actually seen.
void ExpectNames(const Pairs& pairs, const std::vector<std::string>& names, const char* what) {
  std::vector<std::string> seen;
  for (const auto& p : pairs) seen.push_back(p.first);
  if (seen != names) {
    std::string list;
    for (const auto& n : seen) list += n + " ";
    Refuse(std::string(what) + " not as expected: " + list);
  }
}

// Returns the first field with that name; Refuse never returns, so no value follows the loop.
std::string Get(const Pairs& pairs, const std::string& name) {
  for (const auto& [n, v] : pairs) {
    if (n == name) return v;
  }
  Refuse("missing " + name);
}

void Expect(const std::string& got, const std::string& want, const char* what) {
  if (got != want) Refuse(std::string(what) + " is \"" + got + "\", expected \"" + want + "\"");
}

// Every leaf of a JSON document is a string; objects in member order.
void FlattenJson(const nlohmann::ordered_json& j, const std::string& prefix, Pairs& out) {
  // Only objects and strings are accepted, so a number, boolean, null or array at any depth is
  // refused; {"a":{"b":"x"}} gives the single pair ("a/b", "x").
  if (!j.is_object()) Refuse("JSON object expected at " + prefix);
  for (const auto& [key, value] : j.items()) {
    const std::string path = prefix.empty() ? key : prefix + "/" + key;
    if (value.is_object()) {
      FlattenJson(value, path, out);
    } else if (value.is_string()) {
      out.emplace_back(path, value.get<std::string>());
    } else {
      Refuse("JSON string expected at " + path);
    }
  }
}

// Elements without attributes; a leaf's text is its value.
void FlattenXml(const pugi::xml_node& node, const std::string& prefix, Pairs& out) {
  for (const pugi::xml_node& child : node.children()) {
    // Inside a node that has element children, any other child (such as text) is refused, so mixed
    // content never reaches the pairs.
    if (child.type() != pugi::node_element) Refuse("text between elements in " + prefix);
    if (child.first_attribute()) Refuse("attribute in " + std::string(child.name()));
    const std::string path = prefix.empty() ? child.name() : prefix + "/" + child.name();
    // A child is descended into when it holds at least one element; otherwise it is a leaf, and
    // its text (empty for an empty element) becomes the value.
    if (child.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
      FlattenXml(child, path, out);
    } else {
      out.emplace_back(path, child.text().get());
    }
  }
}

const std::vector<std::string> kPartyPaths = {"name", "postCode", "phone", "mobile",
                                              "prov", "city",     "address"};

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(prefix + "/" + n);
  return out;
}

// The exact RequestOrder layout: 11 top-level paths, 7 each for sender and receiver, then 11 more,
// 36 in all; the items/item paths allow a single item only.
std::vector<std::string> RequestOrderPaths() {
  std::vector<std::string> paths = {"clientID",        "logisticProviderID", "customerId",
                                    "txLogisticID",    "tradeNo",            "totalServiceFee",
                                    "codSplitFee",     "type",               "orderType",
                                    "serviceType",     "flag"};
  for (const char* party : {"sender", "receiver"}) {
    for (const auto& p : Prefixed(party, kPartyPaths)) paths.push_back(p);
  }
  for (const char* p : {"sendStartTime", "sendEndTime", "goodsValue", "itemsValue", "agencyFund",
                        "items/item/itemName", "items/item/number", "items/item/itemValue",
                        "insuranceValue", "special", "remark"}) {
    paths.push_back(p);
  }
  return paths;
}

const std::vector<std::string> kUpdateInfoPaths = {"logisticProviderID", "clientID", "mailNo",
                                                   "txLogisticID", "infoType", "infoContent",
                                                   "remark"};

// The member list depends on the func field; order.submit expects id, five paths per party, then
// quantity (12 paths), and any other func is refused.
std::vector<std::string> PartnerPaths(const std::string& func) {
  if (func == "mail.counter") return {"lastno"};
  if (func == "order.marke") return {"sendcity", "receivercity"};
  if (func == "order.submit") {
    std::vector<std::string> paths = {"id"};
    for (const char* party : {"sender", "receiver"}) {
      for (const auto& p : Prefixed(party, {"name", "mobile", "phone", "city", "address"})) {
        paths.push_back(p);
      }
    }
    paths.push_back("quantity");
    return paths;
  }
  Refuse("unknown func " + func);
}

// The Base64 text as a 76-character-per-line encoder writes it.
std::string Rewrapped(const std::string& flat) {
  std::string out;
  for (std::size_t i = 0; i < flat.size(); i += 76) {
    out += flat.substr(i, 76);
    // A break follows every full 76-character line, so 160 characters become 76, CR LF, 76, CR LF,
    // 8, and an exact multiple such as 152 ends with CR LF.
    if (flat.size() - i >= 76) out += "\r\n";
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> DecodeForm(std::string_view body) {
  auto decode = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%') {
        // Two characters must follow the "%": "%4" at the end is refused, while "%41" ending the
        // text passes.
        if (i + 2 >= text.size()) Refuse("bad percent escape");
        const std::string hex(text.substr(i + 1, 2));
        if (!std::isxdigit(static_cast<unsigned char>(hex[0])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[1]))) {
          Refuse("bad percent escape");
        }
        // Each escape yields one byte, so a multi-byte character sent as several escapes is
        // rebuilt byte by byte.
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  Pairs fields;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    const std::string_view field = body.substr(0, amp);
    // Without a further "&", the rest of the body is this last field and is consumed whole.
    body.remove_prefix(amp == std::string_view::npos ? body.size() : amp + 1);
    // Empty pieces from "&&" or a trailing "&" are skipped rather than refused.
    if (field.empty()) continue;
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) Refuse("field without \"=\"");
    // The split is at the first "=", so a value may itself contain "=".
    fields.emplace_back(decode(field.substr(0, eq)), decode(field.substr(eq + 1)));
  }
  return fields;
}

PeerReader YTOBaseDataPeer::Reader() {
  return [this](const httplib::Request& req) {
    PeerRequest r;
    r.Form = DecodeForm(req.body);
    ExpectNames(r.Form, {"sign", "app_key", "format", "method", "timestamp", "user_id", "v", "param"},
                "fields");
    Expect(Get(r.Form, "app_key"), AppKey, "app_key");
    Expect(Get(r.Form, "user_id"), UserId, "user_id");
    Expect(Get(r.Form, "format"), "Json", "format");
    Expect(Get(r.Form, "method"), "yto.BaseData.TransferInfo", "method");
    Expect(Get(r.Form, "v"), "1.0", "v");
    // The signed text is the secret followed by name+value for six fields in the listed order
    // (sign and param excluded), with no secret at the end.
    std::string signedText = AppSecret;
    for (const char* name : {"app_key", "format", "method", "timestamp", "user_id", "v"}) {
      signedText += name + Get(r.Form, name);
    }
    // The digest is taken over the GBK bytes of the text, so a client hashing the UTF-8 bytes
    // fails this check once any value is non-ASCII.
    Expect(Get(r.Form, "sign"), UpperHex(Md5Bytes(Utf8ToGbk(signedText))), "sign");
    r.Document = Get(r.Form, "param");
    const auto param = nlohmann::ordered_json::parse(r.Document);
    // param must be a JSON array holding exactly one object; that object must have the three
    // string members in order.
    if (!param.is_array() || param.size() != 1) Refuse("param is no list of one object");
    FlattenJson(param[0], "", r.Values);
    if (r.Paths() != std::vector<std::string>{"Province", "City", "District"}) {
      Refuse("param members not as expected");
    }
    return r;
  };
}

PeerReader YTOOrderPeer::Reader() {
  return [this](const httplib::Request& req) {
    PeerRequest r;
    r.Form = DecodeForm(req.body);
    ExpectNames(r.Form, {"logistics_interface", "data_digest", "clientId", "type"}, "fields");
    Expect(Get(r.Form, "type"), "offline", "type");
    r.Document = Get(r.Form, "logistics_interface");
    // Unlike the other signed readers, this digest covers the document bytes exactly as received
    // (no GBK conversion), followed by the key, and is Base64, not hex.
    Expect(Get(r.Form, "data_digest"), Base64(Md5Bytes(r.Document + Key)), "data_digest");
    pugi::xml_document doc;
    const auto parsed =
        doc.load_buffer(r.Document.data(), r.Document.size(),
                        pugi::parse_default | pugi::parse_declaration | pugi::parse_doctype,
                        pugi::encoding_utf8);
    if (!parsed) Refuse(std::string("not XML: ") + parsed.description());
    // The root element must be the document's only top-level node.
    if (doc.first_child() != doc.document_element() || doc.last_child() != doc.document_element()) {
      Refuse("something besides the root element");
    }
    const std::string root = doc.document_element().name();
    FlattenXml(doc.document_element(), "", r.Values);
    // The root name picks which fixed path list the flattened elements must equal.
    if (root == "RequestOrder") {
      if (r.Paths() != RequestOrderPaths()) Refuse("RequestOrder elements not as expected");
    } else if (root == "UpdateInfo") {
      if (r.Paths() != kUpdateInfoPaths) Refuse("UpdateInfo elements not as expected");
    } else {
      Refuse("unknown root " + root);
    }
    return r;
  };
}

PeerReader ZTOPartnerPeer::Reader() {
  return [this](const httplib::Request& req) {
    PeerRequest r;
    r.Form = DecodeForm(req.body);
    ExpectNames(r.Form, {"style", "func", "partner", "datetime", "content", "verify"}, "fields");
    Expect(Get(r.Form, "style"), "json", "style");
    const std::string content = Get(r.Form, "content");
    // verify covers partner, datetime, content and key joined in that order, with content still
    // holding its line breaks, hashed as GBK bytes.
    Expect(Get(r.Form, "verify"),
           UpperHex(Md5Bytes(Utf8ToGbk(Get(r.Form, "partner") + Get(r.Form, "datetime") + content +
                                       Key))),
           "verify");
    std::string flat;
    for (char c : content) {
      if (c != '\r' && c != '\n') flat += c;
    }
    // Content must be broken exactly as a 76-character encoder does, so other line widths or bare
    // LF breaks are refused.
    Expect(content, Rewrapped(flat), "content's line breaks");
    // Only the content with breaks removed is decoded, and Unbase64 refuses it unless its length
    // is a multiple of 4.
    r.Document = Unbase64(flat);
    FlattenJson(nlohmann::ordered_json::parse(r.Document), "", r.Values);
    if (r.Paths() != PartnerPaths(Get(r.Form, "func"))) Refuse("members not as expected");
    return r;
  };
}

// A free function, unlike the others: this service carries no key or digest, so the reader needs
// no state.
PeerReader ZTOMarkReader() {
  return [](const httplib::Request& req) {
    PeerRequest r;
    r.Form = DecodeForm(req.body);
    ExpectNames(r.Form, {"data", "msg_type"}, "fields");
    Expect(Get(r.Form, "msg_type"), "GETMARK", "msg_type");
    r.Document = Get(r.Form, "data");
    FlattenJson(nlohmann::ordered_json::parse(r.Document), "", r.Values);
    if (r.Paths() != std::vector<std::string>{"send_province", "send_city", "send_district",
                                              "receive_province", "receive_city",
                                              "receive_district", "receive_address"}) {
      Refuse("members not as expected");
    }
    return r;
  };
}

}  // namespace quillo::testing
