/*
 * Plain text fields for the export data, all empty until assigned.
 */
#pragma once
// Export shipment.

#include <string>

namespace nfe {

class TExporta {
public:
  std::string UFembarq;
  std::string xLocEmbarq;
  std::string UFSaidaPais;
  std::string xLocExporta;
  std::string xLocDespacho;
};

}  // namespace nfe
