#pragma once
// Update archives for the tests, written with libarchive in a real format
// (ZIP, or tar compressed with gzip): files, folders and links, with any
// name, including the ones a program must refuse.

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace testing_update {

struct TEntradaTeste {
  enum TTipo { Arquivo, Pasta, Vinculo, VinculoFisico } Tipo = Arquivo;
  std::string Nome;
  std::string Conteudo;  // a file's bytes; a link's target
  int Permissoes = 0644;
};

enum class TFormatoTeste { Zip, TarGz };

inline void GravarArquivoTeste(const std::string& caminho, const std::vector<TEntradaTeste>& entradas,
                               TFormatoTeste formato = TFormatoTeste::Zip) {
  archive* a = archive_write_new();
  if (formato == TFormatoTeste::Zip) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_set_format_pax_restricted(a);
    archive_write_add_filter_gzip(a);
  }
  if (archive_write_open_filename(a, caminho.c_str()) != ARCHIVE_OK) {
    archive_write_free(a);
    throw std::runtime_error("cannot write " + caminho);
  }
  for (const TEntradaTeste& e : entradas) {
    archive_entry* entrada = archive_entry_new();
    archive_entry_set_pathname(entrada, e.Nome.c_str());
    archive_entry_set_perm(entrada, e.Permissoes);
    switch (e.Tipo) {
      case TEntradaTeste::Arquivo:
        archive_entry_set_filetype(entrada, AE_IFREG);
        archive_entry_set_size(entrada, static_cast<la_int64_t>(e.Conteudo.size()));
        break;
      case TEntradaTeste::Pasta:
        archive_entry_set_filetype(entrada, AE_IFDIR);
        break;
      case TEntradaTeste::Vinculo:
        archive_entry_set_filetype(entrada, AE_IFLNK);
        archive_entry_set_symlink(entrada, e.Conteudo.c_str());
        break;
      case TEntradaTeste::VinculoFisico:
        archive_entry_set_filetype(entrada, AE_IFREG);
        archive_entry_set_hardlink(entrada, e.Conteudo.c_str());
        break;
    }
    archive_write_header(a, entrada);
    if (e.Tipo == TEntradaTeste::Arquivo) archive_write_data(a, e.Conteudo.data(), e.Conteudo.size());
    archive_entry_free(entrada);
  }
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace testing_update
