#include "intercambio/Registro.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "store/hash.hpp"
#include "store/os/file_reader.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Notepad and every other editor show these files as written: UTF-8 with its mark and
// Windows line ends.
constexpr std::string_view kFinDeLinea = "\r\n";
constexpr std::string_view kCabeceraRegistro =
    "# vestran: de qué documento salieron las tablas de esta carpeta del planificador.\r\n"
    "# Lo escribe vestran con cada exportación y cada restauración; no lo cambie a mano.\r\n";
constexpr std::string_view kCabeceraHistorial =
    "# vestran: los últimos trabajos hechos en esta carpeta del planificador.\r\n";
constexpr std::size_t kEntradasDelHistorial = 100;
constexpr std::uint64_t kMayorHistorial = 1 << 20;

std::string hex(std::uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

std::string enUtc(Instante t) {
  const auto segundos = std::chrono::floor<std::chrono::seconds>(t);
  const auto dias = std::chrono::floor<std::chrono::days>(segundos);
  const std::chrono::year_month_day fecha{dias};
  const std::chrono::hh_mm_ss hora{segundos - dias};
  char s[32];
  std::snprintf(s, sizeof s, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(fecha.year()),
                static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()),
                static_cast<int>(hora.hours().count()), static_cast<int>(hora.minutes().count()),
                static_cast<int>(hora.seconds().count()));
  return s;
}

std::optional<Instante> deUtc(std::string_view texto) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(std::string(texto).c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &s) !=
      6) {
    return std::nullopt;
  }
  const std::chrono::year_month_day fecha{std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(mo)),
                                          std::chrono::day(static_cast<unsigned>(d))};
  if (!fecha.ok()) return std::nullopt;
  return std::chrono::sys_days(fecha) + std::chrono::hours(h) + std::chrono::minutes(mi) +
         std::chrono::seconds(s);
}

std::tm local(Instante t) {
  const std::time_t c = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &c);
#else
  localtime_r(&c, &tm);
#endif
  return tm;
}

// The lines of a text, without their ends, the byte-order mark and comment lines aside.
std::vector<std::string_view> lineas(std::string_view texto) {
  if (texto.starts_with(kBom)) texto.remove_prefix(kBom.size());
  std::vector<std::string_view> l;
  while (!texto.empty()) {
    const std::size_t fin = std::min(texto.find('\n'), texto.size());
    std::string_view linea = texto.substr(0, fin);
    if (linea.ends_with('\r')) linea.remove_suffix(1);
    if (!linea.empty() && !linea.starts_with('#')) l.push_back(linea);
    texto.remove_prefix(std::min(fin + 1, texto.size()));
  }
  return l;
}

void escribirLinea(std::string& texto, std::string_view clave, std::string_view valor) {
  texto.append(clave).append("=").append(valor).append(kFinDeLinea);
}

}  // namespace

void Plegado::anadir(std::string_view bytes) {
  tamano_ += bytes.size();
  std::size_t i = 0;
  if (pendientes_ > 0) {
    while (pendientes_ < 8 && i < bytes.size()) resto_[pendientes_++] = bytes[i++];
    if (pendientes_ < 8) return;
    plegar(resto_);
    pendientes_ = 0;
  }
  for (; i + 8 <= bytes.size(); i += 8) plegar(bytes.data() + i);
  while (i < bytes.size()) resto_[pendientes_++] = bytes[i++];
}

Huella Plegado::huella() const {
  std::uint64_t h = h_;
  for (std::size_t i = 0; i < pendientes_; ++i) {
    h = (h ^ static_cast<unsigned char>(resto_[i])) * 0x100000001b3ULL;
  }
  return {tamano_, mixBits(h ^ tamano_)};
}

void Plegado::plegar(const char* ocho) {
  std::uint64_t w = 0;
  std::memcpy(&w, ocho, 8);
  h_ = std::rotl(h_ ^ (w * 0x87c37b91114253d5ULL), 31) * 0x4cf5ad432745937fULL;
}

Huella huellaDeBytes(std::string_view bytes) {
  Plegado p;
  p.anadir(bytes);
  return p.huella();
}

std::optional<Huella> huellaDeArchivo(const fs::path& archivo) {
  try {
    os::FileReader lector = os::FileReader::open(archivo);
    Plegado p;
    std::string trozo(1 << 20, '\0');
    while (const std::size_t n = lector.read(trozo.data(), trozo.size())) {
      p.anadir(std::string_view(trozo.data(), n));
    }
    return p.huella();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string textoDelRegistro(const RegistroDeTablas& r) {
  std::string texto(kBom);
  texto += kCabeceraRegistro;
  if (r.exportadas) escribirLinea(texto, "exportadas", enUtc(*r.exportadas));
  if (!r.version.empty()) escribirLinea(texto, "version", r.version);
  if (!r.documento.empty()) escribirLinea(texto, "documento", os::pathForUser(r.documento));
  if (r.huella) {
    escribirLinea(texto, "tamano", std::to_string(r.huella->tamano));
    escribirLinea(texto, "huella", hex(r.huella->valor));
  }
  for (const MarcoExportado& m : r.marcos) {
    escribirLinea(texto, "marco", m.id);
    escribirLinea(texto, "nombreDelMarco", m.nombre);
  }
  for (const auto& [tabla, filas] : r.filas) {
    escribirLinea(texto, "filas", tabla + " " + std::to_string(filas));
  }
  if (r.restauradas) escribirLinea(texto, "restauradas", enUtc(*r.restauradas));
  return texto;
}

std::optional<RegistroDeTablas> registroDelTexto(std::string_view texto) {
  RegistroDeTablas r;
  std::optional<std::uint64_t> tamano;
  std::optional<std::uint64_t> huella;
  bool algo = false;
  for (std::string_view linea : lineas(texto)) {
    const std::size_t igual = linea.find('=');
    if (igual == std::string_view::npos) continue;
    const std::string_view clave = linea.substr(0, igual);
    const std::string valor(linea.substr(igual + 1));
    algo = true;
    try {
      if (clave == "exportadas") {
        r.exportadas = deUtc(valor);
      } else if (clave == "restauradas") {
        r.restauradas = deUtc(valor);
      } else if (clave == "version") {
        r.version = valor;
      } else if (clave == "documento") {
        r.documento = os::pathFromUtf8(valor);
      } else if (clave == "tamano") {
        tamano = std::stoull(valor);
      } else if (clave == "huella") {
        huella = std::stoull(valor, nullptr, 16);
      } else if (clave == "marco") {
        r.marcos.push_back({valor, {}});
      } else if (clave == "nombreDelMarco" && !r.marcos.empty()) {
        r.marcos.back().nombre = valor;
      } else if (clave == "filas") {
        const std::size_t espacio = valor.rfind(' ');
        if (espacio != std::string::npos) {
          r.filas.emplace_back(valor.substr(0, espacio), std::stoull(valor.substr(espacio + 1)));
        }
      }
    } catch (const std::exception&) {
      // A value that does not read is left out, as an unknown line is.
    }
  }
  if (!algo) return std::nullopt;
  if (tamano && huella) r.huella = Huella{*tamano, *huella};
  return r;
}

std::optional<RegistroDeTablas> leerRegistro(const fs::path& carpeta) {
  try {
    return registroDelTexto(
        os::readWholeFile(carpeta / os::pathFromUtf8(kArchivoRegistro), kMayorHistorial));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void anotarEnHistorial(const fs::path& carpeta, std::string_view linea) {
  try {
    const fs::path archivo = carpeta / os::pathFromUtf8(kArchivoHistorial);
    std::string anterior;
    try {
      anterior = os::readWholeFile(archivo, kMayorHistorial);
    } catch (const os::FileError&) {
      // The first run in this folder, or a history no longer readable: it starts again.
    }
    std::vector<std::string_view> entradas = lineas(anterior);
    const std::tm ahora = local(std::chrono::system_clock::now());
    char cuando[32];
    std::strftime(cuando, sizeof cuando, "%Y-%m-%d %H:%M:%S", &ahora);
    const std::string nueva = std::string(cuando) + "  " + std::string(linea);
    entradas.push_back(nueva);
    const std::size_t desde =
        entradas.size() > kEntradasDelHistorial ? entradas.size() - kEntradasDelHistorial : 0;
    std::string texto(kBom);
    texto += kCabeceraHistorial;
    for (std::size_t i = desde; i < entradas.size(); ++i) {
      texto.append(entradas[i]).append(kFinDeLinea);
    }
    os::writeFileAtomically(archivo, texto, os::AtLink::replace);
  } catch (const std::exception&) {
    // The history is for reading; a job never stops for it.
  }
}

std::string fechaParaElUsuario(Instante instante) {
  const std::tm tm = local(instante);
  char s[48];
  std::strftime(s, sizeof s, "%d/%m/%Y a las %H:%M", &tm);
  return s;
}

}  // namespace vestran
