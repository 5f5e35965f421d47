/*
 * Writes and reads the small record a planner folder keeps about where its tables came from, and
 * keeps a rolling history of jobs there. It also computes the fingerprints (length plus hash) of
 * documents, files and tables that the record stores. Values are written as key=value lines,
 * escaped by escaparLinea so a value never breaks its line. registroDelTexto parses them back with
 * desescaparLinea and ignores any single-use key that appears more than once. Both files are
 * written with a byte-order mark and CRLF line ends, and the reader skips comment lines starting
 * with #.
 */
#include "intercambio/Registro.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "store/fault_points.hpp"
#include "store/hash.hpp"
#include "store/os/file_reader.hpp"
#include "store/os/folders.hpp"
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
// The history keeps its newest 100 entries, and older lines are dropped each time one is added.
constexpr std::size_t kEntradasDelHistorial = 100;

// Gives sixteen lowercase hex digits with leading zeros, so a digest always has the same width:
// 255 gives 00000000000000ff. The 17th byte holds the terminator.
std::string hex(std::uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

// The lines of a text, without their ends, the byte-order mark and comment lines aside.
std::vector<std::string_view> lineas(std::string_view texto) {
  // The mark is removed only at the very start of the text.
  if (texto.starts_with(kBom)) texto.remove_prefix(kBom.size());
  std::vector<std::string_view> l;
  while (!texto.empty()) {
    // find gives npos when no newline is left, and min turns that into the text's end, so the last
    // line is kept even without a line end.
    const std::size_t fin = std::min(texto.find('\n'), texto.size());
    std::string_view linea = texto.substr(0, fin);
    // Removing one trailing \r lets both CRLF and LF files read the same.
    if (linea.ends_with('\r')) linea.remove_suffix(1);
    if (!linea.empty() && !linea.starts_with('#')) l.push_back(linea);
    // fin + 1 skips the newline. When there was none, min stops at the end, so the loop finishes.
    texto.remove_prefix(std::min(fin + 1, texto.size()));
  }
  return l;
}

// Only the value is escaped. The reader splits at the first '=', so keys must hold no '=' or line
// break.
void escribirLinea(std::string& texto, std::string_view clave, std::string_view valor) {
  texto.append(clave).append("=").append(escaparLinea(valor)).append(kFinDeLinea);
}

// Unicode's line breaks beyond the controls: NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
constexpr std::string_view kSaltosUnicode[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

int cifraHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Writes %XX in uppercase hex for each control below 0x20, DEL and '%' itself, and for each byte
// of the three multibyte Unicode line breaks. Other bytes pass unchanged. A tab becomes %09 and
// "50%" becomes "50%25", so no value can end its line early or be misread as an escape.
std::string escaparLinea(std::string_view texto) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(texto.size());
  const auto escapar = [&](unsigned char c) {
    s += '%';
    s += kHex[c >> 4];
    s += kHex[c & 0xF];
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    bool salto = false;
    for (std::string_view u : kSaltosUnicode) {
      // This check comes before the single-byte test because these sequences start with bytes of
      // 0x80 and above, which that test would copy. i moves to the sequence's last byte, and the
      // loop's ++i steps past it.
      if (texto.substr(i).starts_with(u)) {
        for (char b : u) escapar(static_cast<unsigned char>(b));
        i += u.size() - 1;
        salto = true;
        break;
      }
    }
    if (salto) continue;
    if (c < 0x20 || c == 0x7F || c == '%') {
      escapar(c);
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// Turns %XX back into its byte when both digits are hex, in either case. A '%' not followed by two
// hex digits, as in "%G1" or a trailing "%4", is kept as it is.
std::string desescaparLinea(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '%' && i + 2 < texto.size()) {
      const int alto = cifraHex(texto[i + 1]);
      const int bajo = cifraHex(texto[i + 2]);
      if (alto >= 0 && bajo >= 0) {
        s += static_cast<char>(alto * 16 + bajo);
        i += 2;
        continue;
      }
    }
    s += texto[i];
  }
  return s;
}

// Bytes are folded into hash_ as they arrive, so fingerprinting a large file never holds it whole.
// huella pairs the total length fed with the digest.
void Plegado::anadir(std::string_view bytes) { hash_.update(bytes); }

Huella Plegado::huella() const { return {hash_.length(), hash_.digest()}; }

Huella huellaDeBytes(std::string_view bytes) {
  Plegado p;
  p.anadir(bytes);
  return p.huella();
}

// Reads in chunks of 1 << 20 bytes until read returns 0. Any exception while opening or reading
// gives nullopt, so such a file simply has no fingerprint.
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

// The same as for a file, except that the open table supplies its own bytes through readFileBytes.
std::optional<Huella> huellaDeTabla(const Table& tabla) {
  try {
    Plegado p;
    tabla.readFileBytes([&](std::string_view trozo) { p.anadir(trozo); });
    return p.huella();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Keys are written in a fixed order and only when their value is present. The changed codes are
// written only together with the stale solution's fingerprint.
std::string textoDelRegistro(const RegistroDeTablas& r) {
  std::string texto(kBom);
  texto += kCabeceraRegistro;
  if (r.exportadas) escribirLinea(texto, "exportadas", instanteEnUtc(*r.exportadas));
  if (!r.version.empty()) escribirLinea(texto, "version", r.version);
  if (!r.documento.empty()) escribirLinea(texto, "documento", os::pathForUser(r.documento));
  if (r.huella) {
    escribirLinea(texto, "tamano", std::to_string(r.huella->tamano));
    escribirLinea(texto, kClaveHuella, hex(r.huella->valor));
  }
  // Each frame writes its id before its name, and the reader relies on that order to pair a name
  // with the frame before it.
  for (const MarcoExportado& m : r.marcos) {
    escribirLinea(texto, "marco", m.id);
    escribirLinea(texto, "nombreDelMarco", m.nombre);
  }
  for (const auto& [tabla, filas] : r.filas) {
    // The table's name and its row count share one value, separated by a space. The reader splits
    // at the last space, so a name containing spaces still reads back.
    escribirLinea(texto, "filas", tabla + " " + std::to_string(filas));
  }
  if (r.restauradas) escribirLinea(texto, "restauradas", instanteEnUtc(*r.restauradas));
  if (r.solucionCaducada) {
    escribirLinea(texto, "solucion-caducada-tamano", std::to_string(r.solucionCaducada->tamano));
    escribirLinea(texto, kClaveSolucionCaducada, hex(r.solucionCaducada->valor));
    for (const std::string& c : r.codigosCambiados) escribirLinea(texto, "codigo-cambiado", c);
  }
  return texto;
}

// Returns nullopt only when no line has a '='. Otherwise it returns a record, which may have none
// of its fields set.
std::optional<RegistroDeTablas> registroDelTexto(std::string_view texto) {
  // The keys that stand once in a record; marco, nombreDelMarco and filas repeat.
  static constexpr std::string_view kUnicas[] = {"exportadas",
                                                 "restauradas",
                                                 "version",
                                                 "documento",
                                                 "tamano",
                                                 kClaveHuella,
                                                 "solucion-caducada-tamano",
                                                 kClaveSolucionCaducada};
  std::vector<std::pair<std::string_view, std::string>> valores;
  for (std::string_view linea : lineas(texto)) {
    const std::size_t igual = linea.find('=');
    if (igual == std::string_view::npos) continue;
    valores.emplace_back(linea.substr(0, igual), desescaparLinea(linea.substr(igual + 1)));
  }
  if (valores.empty()) return std::nullopt;
  // A key of kUnicas that occurs twice is ignored on both lines, instead of letting the first or
  // the last one win.
  const auto repetida = [&](std::string_view clave) {
    return std::count_if(valores.begin(), valores.end(),
                         [&](const auto& v) { return v.first == clave; }) > 1;
  };
  RegistroDeTablas r;
  std::optional<std::uint64_t> tamano, huella, tamanoCaducada, huellaCaducada;
  // Accepts only a non-empty value made entirely of digits in the given base. "12a" in base 10, or
  // a number too large for 64 bits, gives nullopt.
  const auto numero = [](const std::string& v, int base) -> std::optional<std::uint64_t> {
    std::uint64_t n = 0;
    const auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), n, base);
    if (ec != std::errc() || fin != v.data() + v.size() || v.empty()) return std::nullopt;
    return n;
  };
  for (const auto& [clave, valor] : valores) {
    if (std::find(std::begin(kUnicas), std::end(kUnicas), clave) != std::end(kUnicas) &&
        repetida(clave)) {
      continue;
    }
    if (clave == "exportadas") {
      r.exportadas = instanteDeUtc(valor);
    } else if (clave == "restauradas") {
      r.restauradas = instanteDeUtc(valor);
    } else if (clave == "version") {
      r.version = valor;
    } else if (clave == "documento") {
      r.documento = os::pathFromUtf8(valor);
    } else if (clave == "tamano") {
      tamano = numero(valor, 10);
    } else if (clave == kClaveHuella) {
      huella = numero(valor, 16);
    } else if (clave == "marco") {
      // A nombreDelMarco line names the frame opened by the last marco line. One that comes before
      // any marco is dropped.
      r.marcos.push_back({valor, {}});
    } else if (clave == "nombreDelMarco" && !r.marcos.empty()) {
      r.marcos.back().nombre = valor;
    } else if (clave == "solucion-caducada-tamano") {
      tamanoCaducada = numero(valor, 10);
    } else if (clave == kClaveSolucionCaducada) {
      huellaCaducada = numero(valor, 16);
    } else if (clave == "codigo-cambiado") {
      r.codigosCambiados.push_back(valor);
    } else if (clave == "filas") {
      // "AULAT 12" splits at its last space into AULAT and 12. A value with no space, or with a
      // count that is not a number, is dropped.
      const std::size_t espacio = valor.rfind(' ');
      if (espacio == std::string::npos) continue;
      if (const auto n = numero(valor.substr(espacio + 1), 10)) {
        r.filas.emplace_back(valor.substr(0, espacio), static_cast<std::size_t>(*n));
      }
    }
  }
  // A fingerprint is kept only when both its size and its hash parsed. Changed codes are kept only
  // alongside a stale solution's fingerprint and are otherwise discarded.
  if (tamano && huella) r.huella = Huella{*tamano, *huella};
  if (tamanoCaducada && huellaCaducada) {
    r.solucionCaducada = Huella{*tamanoCaducada, *huellaCaducada};
  } else {
    r.codigosCambiados.clear();
  }
  return r;
}

RegistroLeido leerRegistroDe(const fs::path& carpeta) {
  const os::SmallFile archivo =
      os::readSmallFile(carpeta / os::pathFromUtf8(kArchivoRegistro), kMayorArchivoDeCarpeta);
  // A file that was not read gives no record. The message is its name followed by whyNotRead's
  // reason, or empty when that reason is empty.
  if (archivo.state != os::SmallFile::State::read) {
    const std::string por = os::whyNotRead(archivo, kMayorArchivoDeCarpeta);
    return {std::nullopt, por.empty() ? std::string() : std::string(kArchivoRegistro) + " " + por};
  }
  return {registroDelTexto(archivo.bytes), {}};
}

std::optional<RegistroDeTablas> leerRegistro(const fs::path& carpeta) {
  return leerRegistroDe(carpeta).registro;
}

// Appends one timestamped, escaped line and rewrites the whole history atomically, keeping its
// newest entries. It returns a note for the user when something went wrong, and nullopt otherwise.
// A folder or an unreadable file at the history's path is left untouched.
std::optional<std::string> anotarEnHistorial(const fs::path& carpeta, std::string_view linea) {
  using State = os::SmallFile::State;
  const fs::path archivo = carpeta / os::pathFromUtf8(kArchivoHistorial);
  try {
    const os::SmallFile anterior = os::readSmallFile(archivo, kMayorArchivoDeCarpeta);
    const std::string por = os::whyNotRead(anterior, kMayorArchivoDeCarpeta);
    if (anterior.state == State::folder || anterior.state == State::unreadable) {
      // Someone else's: it stays as it is.
      return "No se ha anotado este trabajo en " + std::string(kArchivoHistorial) + ": " + por +
             ", y vestran lo deja como está.";
    }
    // Earlier entries are kept as read, without their header, which is written anew each time.
    std::vector<std::string_view> entradas = lineas(anterior.bytes);
    const std::string nueva =
        instanteLocal(std::chrono::system_clock::now()) + "  " + escaparLinea(linea);
    entradas.push_back(nueva);
    // With 100 entries already there and one added, 101 lines give desde = 1, which drops the
    // oldest.
    const std::size_t desde =
        entradas.size() > kEntradasDelHistorial ? entradas.size() - kEntradasDelHistorial : 0;
    std::string texto(kBom);
    texto += kCabeceraHistorial;
    for (std::size_t i = desde; i < entradas.size(); ++i) {
      texto.append(entradas[i]).append(kFinDeLinea);
    }
    faults::reach("historial");
    os::writeFileAtomically(archivo, texto, os::AtLink::replace,
                            os::sharedAccessIn(carpeta, os::NewEntry::file));
    // A history that was there but could not be read has just been replaced by one that starts
    // with this entry, and the note says so even though the write succeeded.
    if (!por.empty()) {
      return std::string(kArchivoHistorial) + " " + por + ": no se ha leído, y empieza de nuevo.";
    }
  } catch (const std::exception& e) {
    // The history is for reading; a job never stops for it.
    return "No se ha podido anotar este trabajo en " + std::string(kArchivoHistorial) + ": " +
           e.what() + ".";
  }
  return std::nullopt;
}

}  // namespace vestran
