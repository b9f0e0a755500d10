/*
 * Wraps zlib and the Base64 codec for payloads held whole in memory, and turns their failures into
 * EFiscDFeException. The functions keep no state between calls.
 */
#include "nfe/services/Compactacao.h"

#include <zlib.h>

#include "platform/crypto/CryptoSupport.h"
#include "nfe/model/FiscDFeException.h"

namespace nfe {

std::string ComprimirGzip(std::string_view dados) {
  z_stream z{};
  // 15 + 16: a gzip header and trailer around the deflate stream.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EFiscDFeException("Falha ao iniciar a compactação gzip.");
  gz_header cabecalho{};
  cabecalho.time = 0;
  cabecalho.os = 255;
  // zlib keeps a pointer to cabecalho, so it must live until deflate has written it, and it is set
  // before deflateBound so that the bound counts this header. With no clock time in it, the output
  // does not change from one moment to the next.
  deflateSetHeader(&z, &cabecalho);
  std::string saida(deflateBound(&z, static_cast<uLong>(dados.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  // The buffer already holds the bound, so a single call with Z_FINISH is expected to reach
  // Z_STREAM_END; any other result is a failure.
  const int r = deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) throw EFiscDFeException("Falha na compactação gzip.");
  return saida;
}

std::string DescomprimirGzip(std::string_view dados, std::size_t limite) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw EFiscDFeException("Falha ao iniciar a descompactação gzip.");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = static_cast<uInt>(dados.size());
  std::string saida;
  char bloco[16384];
  int r = Z_OK;
  while (r != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    r = inflate(&z, Z_NO_FLUSH);
    if (r != Z_OK && r != Z_STREAM_END) {
      inflateEnd(&z);
      throw EFiscDFeException("Documento compactado inválido (gzip).");
    }
    const std::size_t produzidos = sizeof bloco - z.avail_out;
    // The limit is tested before the block is added, so saida stays within it. With a limit of
    // 20000, a first full block of 16384 passes and a second, which would make 32768, is refused.
    if (saida.size() + produzidos > limite) {
      inflateEnd(&z);
      throw EFiscDFeException("Documento compactado excede o limite de " + std::to_string(limite / 1024) +
                              " Kbytes ao ser expandido.");
    }
    saida.append(bloco, produzidos);
    // The input is used up, nothing came out and the gzip trailer was not reached, so the data
    // ends early.
    if (r == Z_OK && produzidos == 0 && z.avail_in == 0) {
      inflateEnd(&z);
      throw EFiscDFeException("Documento compactado incompleto (gzip).");
    }
  }
  inflateEnd(&z);
  return saida;
}

std::string CodificarBase64(std::string_view dados) {
  return core::crypto::Base64Encode(core::crypto::Bytes(dados.begin(), dados.end()));
}

std::string DecodificarBase64(std::string_view texto) {
  std::string limpo;
  limpo.reserve(texto.size());
  for (char c : texto)
    if (c != ' ' && c != '\r' && c != '\n' && c != '\t') limpo += c;
  const auto bytes = core::crypto::Base64Decode(limpo);
  if (!bytes) throw EFiscDFeException("Conteúdo Base64 inválido.");
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace nfe
