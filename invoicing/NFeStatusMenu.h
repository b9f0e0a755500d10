#pragma once
// The invoice data module as the main menu's NF-e status check uses it.

#include "core/MenuServices.h"

namespace invoicing {

class TdmNFE;

class TNFeStatusMenu : public core::INFeStatus {
public:
  explicit TNFeStatusMenu(TdmNFE& dmNFE) : dmNFE_(dmNFE) {}

  void LerConfiguracao() override;
  // Refused while the settings of the company record are not loaded.
  bool StatusServico(std::string& xMotivo) override;
  void MarcarServidorNfe() override;

private:
  TdmNFE& dmNFE_;
};

}  // namespace invoicing
