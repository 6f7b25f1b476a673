/*
 * Gives tests an ICourierServices whose every call answers with nothing: each out-parameter is
 * cleared and each bool call returns false. A test derives from it and overrides only the calls it
 * scripts, and the rest keep this empty behaviour.
 */
#pragma once
// Courier services that answer every call with nothing; a test overrides the
// calls it scripts.
#include "core/datamodule/CourierServices.h"

namespace quillo::datamtest {

class SilentCourierServices : public ICourierServices {
 public:
  void STO_vip0009(int, std::string& numbers) override { numbers.clear(); }
  void STO_vip0007(TDataSet&, std::string& result) override { result.clear(); }
  void STO_vip0001(std::string_view, std::string_view, std::string& data) override { data.clear(); }
  void STO_vip0008(std::string_view, std::string& data) override { data.clear(); }
  bool STO_vip0010(std::string_view) override { return false; }
  void YTO_MddCode(std::string_view, std::string& code) override { code.clear(); }
  void YTO_RequestOrder(TDataSet&, std::string& result) override { result.clear(); }
  bool YTO_UpdateInfo(TDataSet&) override { return false; }
  void ZTO_GetCount(std::string& count) override { count.clear(); }
  void ZTO_GetBigPen(TDataSet&, std::string& mark) override { mark.clear(); }
  void ZTO_UpOrder(TDataSet&, std::string& result) override { result.clear(); }
  void ZTO_GetMdd(std::string_view, std::string& mark) override { mark.clear(); }
};

}  // namespace quillo::datamtest
