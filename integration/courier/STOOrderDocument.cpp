/*
 * Builds the single-quoted order document of the STO upload from the row at its cursor and the
 * account's sender fields, with the receiver's province, city and district split from SAddress and
 * the rest of it kept as the address.
 */
#include "integration/courier/STOOrderDocument.h"

#include <string_view>
#include <utility>
#include <vector>

#include "core/text/CourierText.h"
#include "integration/courier/AddressWords.h"
#include "integration/courier/CourierEncoding.h"
#include "integration/courier/CourierStamps.h"
#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"

namespace quillo {

std::string STOOrderDocument(TDataSet& row, const TCourierAccount& a) {
  auto field = [&row](std::string_view name) { return row.FieldByName(name).AsString(); };
  const TAddressWords words = AddressWords(field("SAddress"));
  // The two stamps are taken one after the other, so they can differ when the clock moves between
  // the calls.
  const std::string sendDate = CourierDateStamp();
  const std::string inputDate = CourierDateStamp();
  // Unlike a form post, empty values stay in the document as ''; the order of this list is the
  // order of the keys in the output.
  const std::vector<std::pair<std::string_view, std::string>> pairs = {
      {"billno", field("SKDDH")},
      {"senddate", sendDate},
      {"sendsite", a.STcusiteEdit},
      {"sendcus", a.STcusnameEdit},
      {"sendperson", a.JJNameEdit},
      {"sendtel", FirstNonEmpty(a.JJTelEdit, a.JJMobEdit)},
      {"receivecus", field("SDW")},
      {"receiveperson", field("SName")},
      {"receivetel", FirstNonEmpty(field("SMobile"), field("SPhone"))},
      {"goodsname", CourierGoodsName(field("SSPName"))},
      {"inputdate", inputDate},
      {"inputperson", a.STInputEdit},
      {"inputsite", a.STcusiteEdit},
      {"lasteditdate", ""},
      {"lasteditperson", ""},
      {"lasteditsite", ""},
      {"remark", ""},
      {"receiveprovince", words.Word1},
      {"receivecity", words.Word2},
      {"receivearea", words.Word3},
      {"receiveaddress", words.Rest},
      {"sendprovince", a.JJShenEdit},
      {"sendcity", a.JJShiEdit},
      {"sendarea", a.JJQuEdit},
      {"sendaddress", a.JJAddressEdit},
      {"weight", ""},
      {"productcode", ""},
      {"sendpcode", ""},
      {"sendccode", ""},
      {"sendacode", ""},
      {"receivepcode", ""},
      {"receiveccode", ""},
      {"receiveacode", ""},
      {"bigchar", ""},
      {"orderno", GetFGStr(field("SOrderID"), ";")},
  };
  std::string doc = "[{";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i) doc += ',';
    // Each value goes through EscapeSingleQuoted while keys go in as they stand; e.g. billno 123
    // gives 'billno':'123', and pairs after the first are preceded by a comma.
    doc += "'" + std::string(pairs[i].first) + "':'" + EscapeSingleQuoted(pairs[i].second) + "'";
  }
  return doc + "}]";
}

}  // namespace quillo
