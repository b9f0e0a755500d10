#pragma once
// What the writer tests share: the base note, the time-zone fixture, the
// schema check and small text helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nfe/model/FusoHorario.h"
#include "nfe/model/NFe.h"
#include "nfe/model/NFeW.h"
#include "nfe/model/ValidadorSchema.h"
#include "nfe/model/tests/NotaBase.h"
#include "tests/TestSupport.h"

namespace nfe_teste {

using namespace nfe;

inline std::string Entre(const std::string& texto, const std::string& abre, const std::string& fecha) {
  const auto i = texto.find(abre);
  if (i == std::string::npos) return "<absent>";
  const auto f = texto.find(fecha, i + abre.size());
  return texto.substr(i + abre.size(), f - i - abre.size());
}

inline bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

inline std::size_t Ocorrencias(const std::string& texto, const std::string& parte) {
  std::size_t n = 0;
  for (auto p = texto.find(parte); p != std::string::npos; p = texto.find(parte, p + 1)) ++n;
  return n;
}

inline bool TemAlerta(const std::vector<std::string>& alertas, const std::string& trecho) {
  return std::any_of(alertas.begin(), alertas.end(), [&](const std::string& a) { return Contem(a, trecho); });
}

// The alerts joined for a failure message.
inline std::string Listar(const std::vector<std::string>& alertas) {
  std::string r;
  for (const auto& a : alertas) r += a + "\n";
  return r;
}

// Validation with the official set; the caller skips when the folder is missing.
inline bool ValidaNoSchema(const std::string& xml, const std::string& arquivoXsd, std::string& erros) {
  const TValidadorSchema validador(testing_support::NfeSchemasDir().string());
  return validador.Validar(xml, arquivoXsd, erros);
}

#define PULAR_SEM_SCHEMAS()                                       \
  if (testing_support::NfeSchemasDir().empty())                   \
  GTEST_SKIP() << "NF-e schemas not found: set TRUMO_SCHEMAS to the folder of nfe_v4.00.xsd"

// Writes dates in the issuer's state time, whatever the machine's zone.
class TesteComFuso : public testing::Test {
protected:
  void SetUp() override {
    anterior_ = FusoHorarioAtual();
    DefinirFusoHorario({TTimeZoneModoDeteccao::tzUF, ""});
  }
  void TearDown() override { DefinirFusoHorario(anterior_); }

private:
  TFusoHorario anterior_;
};

}  // namespace nfe_teste
