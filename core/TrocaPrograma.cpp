#include "core/TrocaPrograma.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/db/OpenFiles.h"
#include "platform/rtl/FileReplace.h"

namespace core {

namespace {

namespace fs = std::filesystem;

constexpr const char* kPastaNova = ".atualizacao-nova";
constexpr const char* kPastaAnterior = ".atualizacao-anterior";

using TLeitor = std::unique_ptr<archive, decltype(&archive_read_free)>;
using TEscritor = std::unique_ptr<archive, decltype(&archive_write_free)>;

[[noreturn]] void Falha(const std::string& motivo) { throw ETrocaPrograma(motivo); }

// The library's own text goes to the log; the user reads what it means.
void Registrar(archive* a) {
  const char* texto = archive_error_string(a);
  std::cerr << "Atualização (libarchive, código " << archive_errno(a) << "): " << (texto ? texto : "sem descrição")
            << '\n';
}

[[noreturn]] void FalhaLeitura(archive* leitor) {
  Registrar(leitor);
  std::string motivo;
  switch (archive_errno(leitor)) {
    case ENOENT: motivo = "ele não existe"; break;
    case EACCES:
    case EPERM: motivo = "não há permissão para lê-lo"; break;
    case EISDIR: motivo = "é uma pasta, não um arquivo"; break;
    case EIO: motivo = "o disco deu erro na leitura"; break;
    case EILSEQ:  // the library's code, on this system, for a format it does not know or finds invalid
      motivo = "não é um arquivo compactado de formato conhecido (ZIP, RAR, 7z, tar) ou está danificado";
      break;
    default: motivo = "está danificado ou incompleto"; break;
  }
  Falha("o arquivo da atualização não pôde ser lido: " + motivo);
}

[[noreturn]] void FalhaGravacao(archive* disco, const std::string& oQue) {
  Registrar(disco);
  const int erro = archive_errno(disco);
  Falha("não foi possível gravar " + oQue + ": " +
        (erro > 0 ? rtl::WriteErrorReason(erro) : std::string("erro de gravação no disco")));
}

// A file operation of the install that failed on `nome`; the library's text goes to the log.
[[noreturn]] void FalhaDeArquivo(const std::string& oQue, const fs::path& nome, const fs::filesystem_error& e) {
  std::cerr << "Atualização: " << e.what() << '\n';
  Falha(oQue + " (" + (nome.empty() ? "" : nome.string() + ": ") + rtl::WriteErrorReason(e.code().value()) + ")");
}

// A name inside the folder, normalised; empty when it would leave it.
fs::path DentroDaPasta(const std::string& nome) {
  const fs::path caminho = fs::path(nome).lexically_normal();
  if (caminho.empty() || caminho.is_absolute() || caminho.has_root_name() || caminho.has_root_directory())
    return {};
  for (const fs::path& parte : caminho)
    if (parte == "..") return {};
  return caminho;
}

// A program update brings the program, never a terminal's data: a file named
// as a database (or its journal, WAL, shared memory or lock) or as a settings
// file would land, where the data folder is the program's own folder (the
// default) or inside it, on the live file.
bool NomeDeDados(const fs::path& relativo) { return db::IsDataFileName(relativo.filename().string()); }

[[noreturn]] void FalhaDados(const fs::path& relativo) {
  Falha("a entrada " + relativo.string() +
        " tem o nome de um arquivo de dados do terminal (base de dados, travas ou configurações), que uma "
        "atualização não substitui");
}

// Whether `caminho` (existing or not) resolves, through every link already
// on the disk, inside `pasta` (canonical).
fs::path SemBarraFinal(fs::path p) {
  while (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

bool FicaDentro(const fs::path& pastaReal, const fs::path& caminho) {
  const fs::path pasta = SemBarraFinal(pastaReal);
  const fs::path real = SemBarraFinal(fs::weakly_canonical(caminho));
  auto p = pasta.begin();
  auto r = real.begin();
  for (; p != pasta.end(); ++p, ++r)
    if (r == real.end() || *p != *r) return false;
  return true;
}

struct TEntrada {
  fs::path Relativo;
  bool Pasta = false;
  std::string Vinculo;  // a link's target
};

void ConferirEntrada(archive_entry* entrada, const fs::path& relativo) {
  const std::string nome = relativo.string();
  if (archive_entry_hardlink(entrada)) Falha("o arquivo traz um vínculo físico (" + nome + ")");
  switch (archive_entry_filetype(entrada)) {
    case AE_IFREG:
    case AE_IFDIR:
      return;
    case AE_IFLNK: {
      // A link may only go down from its own folder: with ".." one link to
      // "." would let another climb out of the program's folder.
      const char* alvo = archive_entry_symlink(entrada);
      const fs::path destino = alvo ? fs::path(alvo) : fs::path();
      bool desce = !destino.empty() && destino.is_relative() && !destino.has_root_name();
      for (const fs::path& parte : destino) desce = desce && parte != "..";
      if (!desce) Falha("o vínculo " + nome + " aponta para fora da pasta do programa");
      return;
    }
    default:
      Falha("o arquivo traz uma entrada que não é arquivo nem pasta (" + nome + ")");
  }
}

// Unpacks every entry under `destino`; the entries in archive order.
std::vector<TEntrada> Desempacotar(const std::string& arquivo, const fs::path& destino) {
  TLeitor leitor(archive_read_new(), archive_read_free);
  archive_read_support_filter_all(leitor.get());
  archive_read_support_format_all(leitor.get());
  if (archive_read_open_filename(leitor.get(), arquivo.c_str(), 65536) != ARCHIVE_OK)
    FalhaLeitura(leitor.get());
  TEscritor disco(archive_write_disk_new(), archive_write_free);
  // The names are checked above and written under `destino`, an absolute path.
  archive_write_disk_set_options(disco.get(),
                                 ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_NODOTDOT);

  std::vector<TEntrada> entradas;
  archive_entry* entrada = nullptr;
  for (;;) {
    const int r = archive_read_next_header(leitor.get(), &entrada);
    if (r == ARCHIVE_EOF) break;
    if (r < ARCHIVE_WARN) FalhaLeitura(leitor.get());
    const char* nome = archive_entry_pathname(entrada);
    const fs::path relativo = DentroDaPasta(nome ? nome : "");
    if (relativo.empty()) Falha(std::string("a entrada \"") + (nome ? nome : "") + "\" sai da pasta do programa");
    const bool pasta = archive_entry_filetype(entrada) == AE_IFDIR;
    if (relativo == "." && pasta) continue;  // "./" of an archive made in the folder
    if (relativo == ".") Falha("o arquivo da atualização traz uma entrada sem nome");
    if (*relativo.begin() == kPastaNova || *relativo.begin() == kPastaAnterior)
      Falha("a entrada " + relativo.string() + " usa um nome reservado");
    ConferirEntrada(entrada, relativo);
    if (!pasta && NomeDeDados(relativo)) FalhaDados(relativo);
    archive_entry_set_pathname(entrada, (destino / relativo).c_str());
    if (archive_write_header(disco.get(), entrada) < ARCHIVE_WARN)
      FalhaGravacao(disco.get(), relativo.string());
    const void* bloco = nullptr;
    size_t tamanho = 0;
    la_int64_t posicao = 0;
    for (int l; (l = archive_read_data_block(leitor.get(), &bloco, &tamanho, &posicao)) != ARCHIVE_EOF;) {
      if (l < ARCHIVE_WARN) FalhaLeitura(leitor.get());
      if (archive_write_data_block(disco.get(), bloco, tamanho, posicao) < ARCHIVE_WARN)
        FalhaGravacao(disco.get(), relativo.string());
    }
    if (archive_write_finish_entry(disco.get()) < ARCHIVE_WARN)
      FalhaGravacao(disco.get(), relativo.string());
    const char* alvo = archive_entry_filetype(entrada) == AE_IFLNK ? archive_entry_symlink(entrada) : nullptr;
    entradas.push_back({relativo, pasta, alvo ? alvo : ""});
  }
  if (archive_write_close(disco.get()) != ARCHIVE_OK)
    FalhaGravacao(disco.get(), "a atualização");
  return entradas;
}

// The old file kept beside: a second name for it, or a copy where the
// folder cannot hold one.
void Guardar(const fs::path& atual, const fs::path& guardado) {
  fs::create_directories(guardado.parent_path());
  if (fs::is_symlink(atual)) {
    fs::copy_symlink(atual, guardado);
    return;
  }
  std::error_code erro;
  fs::create_hard_link(atual, guardado, erro);
  if (erro) fs::copy_file(atual, guardado);
}

// The temporary folders go whatever happens.
struct TLimpeza {
  std::vector<fs::path> Pastas;
  ~TLimpeza() {
    for (const fs::path& p : Pastas) {
      std::error_code ignorado;
      fs::remove_all(p, ignorado);
    }
  }
};

struct TTroca {
  fs::path Destino, Guardado;
  bool HaviaAnterior = false;
};

void Desfazer(const std::vector<TTroca>& feitas, const std::vector<fs::path>& pastasCriadas) {
  for (auto t = feitas.rbegin(); t != feitas.rend(); ++t) {
    std::error_code ignorado;
    if (t->HaviaAnterior) fs::rename(t->Guardado, t->Destino, ignorado);
    else fs::remove(t->Destino, ignorado);
  }
  for (auto p = pastasCriadas.rbegin(); p != pastasCriadas.rend(); ++p) {
    std::error_code ignorado;
    fs::remove(*p, ignorado);  // only when empty
  }
}

// The folders from `pasta` down to `alvo` that do not exist yet, outermost first.
std::vector<fs::path> PastasQueFaltam(const fs::path& pasta, const fs::path& alvo) {
  std::vector<fs::path> faltam;
  for (fs::path p = alvo; p != pasta && !p.empty() && !fs::exists(fs::symlink_status(p)); p = p.parent_path())
    faltam.insert(faltam.begin(), p);
  return faltam;
}

}  // namespace

void InstalarAtualizacao(const std::string& arquivo, const std::string& pastaPrograma, const std::string& executavel,
                         const std::string& pastaDados) {
  const fs::path pasta = fs::path(pastaPrograma);
  const fs::path nova = pasta / kPastaNova;
  const fs::path anterior = pasta / kPastaAnterior;
  TLimpeza limpeza{{nova, anterior}};
  try {
    fs::remove_all(nova);
    fs::remove_all(anterior);
    fs::create_directories(nova);

    std::vector<TEntrada> arquivos;
    for (TEntrada& e : Desempacotar(arquivo, nova))
      if (!e.Pasta) arquivos.push_back(std::move(e));
    if (arquivos.empty()) Falha("o arquivo da atualização não traz nenhum arquivo");

    // Every file lands in the program's folder, even through the links it
    // already holds, and on none of the terminal's data.
    const fs::path real = SemBarraFinal(fs::canonical(pasta));
    // The data folder counts apart where it lies inside the program's (where
    // it is the program's folder itself, the names above keep its files).
    fs::path dados = pastaDados.empty() ? fs::path() : SemBarraFinal(fs::weakly_canonical(pastaDados));
    if (!dados.empty() && (dados == real || !FicaDentro(real, dados))) dados.clear();
    const auto conferir = [&](const fs::path& caminho, const fs::path& relativo) {
      if (!FicaDentro(real, caminho))
        Falha(relativo.string() + " iria parar fora da pasta do programa, por um vínculo que ela tem");
      if (!dados.empty() && FicaDentro(dados, caminho))
        Falha("a entrada " + relativo.string() + " cairia na pasta de dados do terminal (" + pastaDados +
              "), que uma atualização não altera");
    };
    for (const TEntrada& e : arquivos) {
      const fs::path destino = pasta / e.Relativo;
      conferir(destino.parent_path(), e.Relativo);
      if (!e.Vinculo.empty()) conferir(destino.parent_path() / e.Vinculo, e.Relativo);
      if (db::IsOpenDatabaseFile(destino.string())) FalhaDados(e.Relativo);
    }

    // Nothing of the program changes until every file it replaces is kept.
    std::vector<TTroca> trocas;
    for (const TEntrada& e : arquivos) {
      TTroca t{pasta / e.Relativo, anterior / e.Relativo, false};
      const fs::file_status estado = fs::symlink_status(t.Destino);
      if (fs::is_directory(estado)) Falha(e.Relativo.string() + " é uma pasta na pasta do programa");
      t.HaviaAnterior = fs::exists(estado);
      if (t.HaviaAnterior) Guardar(t.Destino, t.Guardado);
      trocas.push_back(std::move(t));
    }

    std::vector<TTroca> feitas;
    std::vector<fs::path> pastasCriadas;
    try {
      for (std::size_t i = 0; i < trocas.size(); ++i) {
        // A link this archive put in place is followed too.
        if (!FicaDentro(real, trocas[i].Destino.parent_path())) {
          Desfazer(feitas, pastasCriadas);
          Falha(arquivos[i].Relativo.string() + " iria parar fora da pasta do programa, por um vínculo que a "
                                                "atualização traz");
        }
        for (const fs::path& p : PastasQueFaltam(pasta, trocas[i].Destino.parent_path())) {
          fs::create_directory(p);
          pastasCriadas.push_back(p);
        }
        fs::rename(nova / arquivos[i].Relativo, trocas[i].Destino);
        feitas.push_back(trocas[i]);
      }
    } catch (const fs::filesystem_error& e) {
      const fs::path emCurso = arquivos[feitas.size()].Relativo;
      Desfazer(feitas, pastasCriadas);
      FalhaDeArquivo("não foi possível pôr os novos arquivos no lugar", emCurso, e);
    }

    // The replaced executable stays at hand until the next update.
    const fs::path executavelAntigo = anterior / executavel;
    if (!executavel.empty() && fs::exists(fs::symlink_status(executavelAntigo))) {
      std::error_code ignorado;
      fs::rename(executavelAntigo, pasta / (executavel + "_Backup"), ignorado);
    }
  } catch (const fs::filesystem_error& e) {
    FalhaDeArquivo("a atualização não pôde ser preparada na pasta do programa", e.path1().filename(), e);
  }
}

}  // namespace core
