/*
 * Turns engine failures into EDatabaseError with a Portuguese text that tells the user what
 * happened and what to do. The text is chosen by result code, or by the wording of the reason when
 * a connection is refused. When one is found, the engine's own text goes to the error log and also
 * travels in the exception; when none is found, the engine's text itself becomes the message and
 * nothing is logged. The three Raise functions always throw.
 */
#include "platform/db/detail/EngineError.h"

#include <iostream>

#include "platform/db/DatabaseError.h"

namespace db::detail {

namespace {

// Every statement of a failed unit of work is undone with it.
constexpr const char* kNaoSalvo = "a operação não foi concluída e nada do que ela gravava foi salvo.";

// Expects the code as decimal text; an empty result, also for a code that is not a number, means
// there is no text of our own.
std::string SqliteText(const std::string& code) {
  int extended = 0;
  try {
    extended = std::stoi(code);
  } catch (const std::exception&) {
    return {};
  }
  // The low byte of an extended code is its primary code: 778, a failed write, gives 10 and so the
  // disk error text.
  switch (extended & 0xff) {
    case 13:  // SQLITE_FULL
      return std::string("Não há espaço livre no disco da base de dados: ") + kNaoSalvo +
             " Libere espaço no disco e repita a operação.";
    case 10:  // SQLITE_IOERR
      return std::string("Erro de leitura ou gravação no disco da base de dados: ") + kNaoSalvo +
             " Verifique se há espaço livre no disco e se a pasta dos dados está acessível, e repita a operação.";
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
      return std::string("A base de dados está ocupada por outra estação: ") + kNaoSalvo +
             " Aguarde um instante e repita a operação.";
    case 8:  // SQLITE_READONLY
      return std::string("A base de dados não aceita gravação: ") + kNaoSalvo +
             " Verifique se o arquivo e a pasta dos dados podem ser alterados por este usuário.";
    // Unlike the other cases, this text does not say that nothing was saved.
    case 11:  // SQLITE_CORRUPT
    case 26:  // SQLITE_NOTADB
      return "A base de dados está danificada: a operação não foi concluída. Não apague nem copie os arquivos da "
             "pasta dos dados e chame o suporte.";
    // Other codes, such as 19 for a violated constraint, keep the engine's message.
    default:
      return {};
  }
}

std::string PostgresText(const std::string& state, bool connectionLost) {
  // Class 08: connection exception; 57P01-57P03: the server shutting down or starting.
  if (connectionLost || state.rfind("08", 0) == 0 || state == "57P01" || state == "57P02" || state == "57P03")
    return std::string("A conexão com o servidor da base de dados foi perdida: ") + kNaoSalvo +
           " Verifique se o servidor está ligado e acessível e repita a operação.";
  // Must come before the test for class 53 below, which would otherwise report a full disk as a
  // lack of memory or connections.
  if (state == "53100")
    return std::string("Não há espaço livre no disco do servidor da base de dados: ") + kNaoSalvo +
           " Libere espaço no disco do servidor e repita a operação.";
  if (state.rfind("53", 0) == 0)
    return std::string("O servidor da base de dados está sem recursos (memória ou conexões): ") + kNaoSalvo +
           " Verifique o servidor e repita a operação.";
  // Serialization failure, deadlock and lock not available: conflicts with other transactions,
  // which a repeat may get past.
  if (state == "40001" || state == "40P01" || state == "55P03")
    return std::string("A operação esbarrou na de outra estação: ") + kNaoSalvo + " Repita a operação.";
  return {};
}

// Why a connection to a server that must be verified was refused, from
// libpq's reason; empty when the reason is not about TLS.
std::string TlsFailureText(const std::string& engineText, const std::string& host, const std::string& caFile) {
  // The search is case-sensitive and relies on libpq's English wording.
  const auto says = [&engineText](const char* part) { return engineText.find(part) != std::string::npos; };
  // The narrow phrases are tested first, since they contain "certificate" or "SSL" themselves and
  // the general test below would catch them.
  if (says("root certificate file"))
    return "O arquivo da autoridade certificadora do servidor da base de dados (" + caFile +
           "), que o perfil exige, não pôde ser lido: confira o caminho e o arquivo no perfil.";
  if (says("does not support SSL"))
    return "O servidor da base de dados " + host +
           " não aceita conexões cifradas (TLS), e o perfil exige um servidor verificado: ative o TLS no servidor "
           "ou confira o servidor do perfil.";
  if (says("certificate") || says("SSL"))
    return "O servidor da base de dados " + host + " não apresentou um certificado válido para esse nome emitido "
           "pela autoridade certificadora do perfil (" + caFile + "): a conexão foi recusada, pois pode ser outro "
           "computador. Confira o nome do servidor no perfil e o certificado do servidor.";
  return {};
}

// Writes one line to standard error, and leaves the code out when it is empty.
void Log(TEngine engine, const std::string& engineCode, const std::string& engineText) {
  std::cerr << "Base de dados (" << (engine == TEngine::SQLite ? "SQLite" : "PostgreSQL")
            << (engineCode.empty() ? "" : ", código " + engineCode) << "): " << engineText << '\n';
}

}  // namespace

// connectionLost counts only for PostgreSQL, where it outweighs the code, so a lost connection
// gets its text even with an empty state.
std::string UserTextOf(TEngine engine, const std::string& engineCode, bool connectionLost) {
  return engine == TEngine::SQLite ? SqliteText(engineCode) : PostgresText(engineCode, connectionLost);
}

void RaiseEngineError(TEngine engine, const std::string& engineText, const std::string& engineCode,
                      bool connectionLost) {
  const std::string texto = UserTextOf(engine, engineCode, connectionLost);
  // Without a text of our own, the engine's serves as both message and detail.
  if (texto.empty()) throw EDatabaseError(engineText, engineCode, engineText);
  Log(engine, engineCode, engineText);
  throw EDatabaseError(texto, engineCode, engineText);
}

// For a connection lost while the answer was awaited: the server may have finished the work, so
// the text must not claim that nothing was saved, as the ordinary lost-connection text does.
void RaiseUnconfirmed(TEngine engine, const std::string& engineText) {
  Log(engine, "", engineText);
  throw EDatabaseError(
      "A conexão com o servidor da base de dados foi perdida antes da resposta do servidor: não é possível saber se "
      "a operação foi salva. Quando o servidor voltar, confira se ela está gravada antes de repeti-la.",
      "", engineText);
}

void RaiseConnectFailure(const std::string& engineText, const std::string& host, const std::string& caFile) {
  // An empty caFile means no verification was asked for, so the reason is not searched for TLS
  // wording and the engine's text is raised unchanged.
  const std::string texto = caFile.empty() ? std::string() : TlsFailureText(engineText, host, caFile);
  if (texto.empty()) throw EDatabaseError(engineText, "", engineText);
  Log(TEngine::PostgreSQL, "", engineText);
  throw EDatabaseError(texto, "", engineText);
}

}  // namespace db::detail
