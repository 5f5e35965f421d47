/*
 * Keeps the last chosen document in vestran.ini in the user's folder. From that, or from the
 * planner folder's record, it picks where the file dialog opens. Remembering and recalling swallow
 * any std::exception, so a missing or unreadable file gives nothing rather than a failure.
 */
#include "modos/Recuerdos.hpp"

#include "intercambio/Registro.hpp"
#include "modos/ArchivoIni.hpp"
#include "modos/Entorno.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSeccion = "Documentos";
constexpr std::string_view kClave = "Ultimo";

std::optional<fs::path> archivoDeRecuerdos() {
  const auto carpeta = carpetaDelUsuario();
  if (!carpeta) return std::nullopt;
  return *carpeta / "vestran.ini";
}

bool esDocumento(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_regular_file(p, ec);
}

// A folder where the user's documents cannot be: the planner folder and vestran's own.
bool esCarpetaDeVestran(const fs::path& carpeta, const fs::path& planificador) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(carpeta, ec);
  const fs::path b = fs::weakly_canonical(planificador, ec);
  // Paths are compared resolved, so another spelling of the planner folder still matches. A folder
  // directly inside it matches too, as does any folder whose name begins with "vestran-".
  if (a == b || a.parent_path() == b) return true;
  const std::string nombre = os::pathToUtf8(a.filename());
  return nombre.starts_with("vestran-");
}

}  // namespace

std::optional<fs::path> carpetaDelUsuario() {
#ifdef _WIN32
  const auto datos = variableDeEntorno("LOCALAPPDATA");
  if (!datos) return std::nullopt;
  return os::pathFromUtf8(*datos) / "vestran";
#else
  if (const auto estado = variableDeEntorno("XDG_STATE_HOME")) {
    return os::pathFromUtf8(*estado) / "vestran";
  }
  const auto casa = variableDeEntorno("HOME");
  if (!casa) return std::nullopt;
  return os::pathFromUtf8(*casa) / ".local" / "state" / "vestran";
#endif
}

void recordarDocumento(const fs::path& documento) {
  const auto archivo = archivoDeRecuerdos();
  if (!archivo) return;
  try {
    std::error_code ec;
    fs::create_directories(archivo->parent_path(), ec);
    // Stored absolute, so a relative path given at launch still names the same file from any later
    // working folder.
    escribirValorIni(*archivo, kSeccion, kClave, os::pathToUtf8(fs::absolute(documento)));
  } catch (const std::exception&) {
    // Only a convenience is lost.
  }
}

std::optional<fs::path> documentoRecordado() {
  const auto archivo = archivoDeRecuerdos();
  if (!archivo) return std::nullopt;
  try {
    if (const auto valor = valorIni(os::readWholeFile(*archivo, 1 << 20), kSeccion, kClave)) {
      // An empty value counts as none, so a blank "Ultimo=" line gives nullopt.
      if (!valor->empty()) return os::pathFromUtf8(*valor);
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<LugarDelDialogo> lugarParaElegir(Trabajo trabajo, const fs::path& planificador) {
  if (trabajo == Trabajo::importar) {
    // For the import, the document named in the planner folder's record is preferred while it is
    // still a regular file, and the dialog opens with it already chosen.
    if (const auto registro = leerRegistro(planificador);
        registro && esDocumento(registro->documento)) {
      return LugarDelDialogo{registro->documento.parent_path(), registro->documento};
    }
  }
  const auto recordado = documentoRecordado();
  if (!recordado) return std::nullopt;
  std::error_code ec;
  const fs::path carpeta = recordado->parent_path();
  if (carpeta.empty() || !fs::is_directory(carpeta, ec) ||
      esCarpetaDeVestran(carpeta, planificador)) {
    return std::nullopt;
  }
  // The export gets the folder alone. The import gets the remembered file as the choice only when
  // it is still a regular file.
  return LugarDelDialogo{
      carpeta, trabajo == Trabajo::importar && esDocumento(*recordado) ? *recordado : fs::path()};
}

}  // namespace vestran
