#include "exportar/Comparacion.hpp"

#include <algorithm>
#include <optional>

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "store/text_map.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// The code of each table that the planner keeps its data under, and what it names.
struct CampoDeCodigo {
  std::string_view tabla, codigo, nombre;
};
constexpr CampoDeCodigo kCodigos[] = {
    {"ASIGNOMT", "COD", "NOMBRE"},       {"PROFT", "ABREV", "NOMBRE"},
    {"AULAT", "ABREV", "NOMBRE"},        {"GRUPOST", "ABREV", "DESCRIP"},
    {"DIASHORAST", "MARCO", "MARCOXML"},
};
// The names that tell one school from another.
constexpr CampoDeCodigo kNombres[] = {
    {"ASIGNOMT", "", "NOMBRE"}, {"PROFT", "", "NOMBRE"}, {"GRUPOST", "", "DESCRIP"}};

std::optional<Table> abrir(const fs::path& dir, std::string_view tabla) {
  try {
    return Table::open(dir, tabla);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// How many times each row stands in the table: its stored bytes when both tables store
// rows alike (the usual case, and fast), else its values of `campos` as texts. The keys
// are views of the table's rows or of `textos`, which outlive the map.
using Filas = TextMap<std::size_t, std::string_view>;
Filas filasDe(Table& t, bool enBytes, const std::vector<std::string>& campos,
              std::vector<std::string>& textos) {
  Filas filas;
  filas.reserve(t.rowCount());
  if (!enBytes) textos.reserve(t.rowCount());
  for (t.first(); !t.eof(); t.next()) {
    if (enBytes) {
      ++filas.tryEmplace(t.rowBytes(), 0);
      continue;
    }
    std::string fila;
    for (const std::string& c : campos) {
      if (t.hasField(c)) fila += t.text(c);
      fila += '\x1f';
    }
    ++filas.tryEmplace(textos.emplace_back(std::move(fila)), 0);
  }
  return filas;
}

std::size_t sinPareja(const Filas& de, const Filas& en) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < de.size(); ++i) {
    const std::size_t* otra = en.find(de.keyAt(i));
    const std::size_t hay = otra ? *otra : 0;
    if (de.valueAt(i) > hay) n += de.valueAt(i) - hay;
  }
  return n;
}

// The first name each code gives in the table.
TextMap<std::string> nombresPorCodigo(Table& t, std::string_view codigo, std::string_view nombre) {
  TextMap<std::string> m;
  if (!t.hasField(codigo) || !t.hasField(nombre)) return m;
  for (t.first(); !t.eof(); t.next()) m.tryEmplace(t.text(codigo), t.text(nombre));
  return m;
}

// The names the table gives, each once.
TextMap<bool> nombresDe(Table& t, std::string_view campo) {
  TextMap<bool> s;
  if (!t.hasField(campo)) return s;
  for (t.first(); !t.eof(); t.next()) {
    if (const std::string n = t.text(campo); !n.empty()) s.tryEmplace(n, true);
  }
  return s;
}

}  // namespace

bool ComparacionConAnteriores::deOtroCentro() const {
  return nombresAnteriores > 0 && nombresComunes * 2 < nombresAnteriores;
}

bool ComparacionConAnteriores::sinCambios() const {
  return habiaTablas && std::all_of(filas.begin(), filas.end(), [](const FilasCambiadas& f) {
           return f.nuevas == 0 && f.quitadas == 0;
         });
}

ComparacionConAnteriores compararConAnteriores(const fs::path& anteriores, const fs::path& nuevas,
                                               const std::vector<std::string>& tablas) {
  ComparacionConAnteriores c;
  for (const std::string& tabla : tablas) {
    std::optional<Table> antes = abrir(anteriores, tabla);
    std::optional<Table> ahora = abrir(nuevas, tabla);
    if (antes) c.habiaTablas = true;
    if (!ahora) continue;
    FilasCambiadas f{tabla};
    if (!antes) {
      f.nuevas = ahora->rowCount();
      c.filas.push_back(std::move(f));
      continue;
    }
    std::vector<std::string> campos;
    for (const dbase::Field* campo : ahora->fields()) campos.push_back(campo->name);
    const bool enBytes = antes->sameLayoutAs(*ahora);
    std::vector<std::string> textosAhora, textosAntes;  // what the rows' views point into
    const Filas filasAhora = filasDe(*ahora, enBytes, campos, textosAhora);
    const Filas filasAntes = filasDe(*antes, enBytes, campos, textosAntes);
    f.antes = antes->rowCount();
    f.nuevas = sinPareja(filasAhora, filasAntes);
    f.quitadas = sinPareja(filasAntes, filasAhora);
    c.filas.push_back(std::move(f));
    for (const CampoDeCodigo& k : kCodigos) {
      if (k.tabla != tabla) continue;
      const auto viejos = nombresPorCodigo(*antes, k.codigo, k.nombre);
      const auto nuevos = nombresPorCodigo(*ahora, k.codigo, k.nombre);
      std::vector<CodigoCambiado> cambiados;
      for (std::size_t i = 0; i < nuevos.size(); ++i) {
        const std::string* viejo = viejos.find(nuevos.keyAt(i));
        if (viejo && *viejo != nuevos.valueAt(i)) {
          cambiados.push_back({tabla, nuevos.keyAt(i), *viejo, nuevos.valueAt(i)});
        }
      }
      std::sort(
          cambiados.begin(), cambiados.end(),
          [](const CodigoCambiado& a, const CodigoCambiado& b) { return a.codigo < b.codigo; });
      c.codigos.insert(c.codigos.end(), cambiados.begin(), cambiados.end());
    }
    for (const CampoDeCodigo& k : kNombres) {
      if (k.tabla != tabla) continue;
      const auto viejos = nombresDe(*antes, k.nombre);
      const auto nuevos = nombresDe(*ahora, k.nombre);
      c.nombresAnteriores += viejos.size();
      for (std::size_t i = 0; i < viejos.size(); ++i) {
        c.nombresComunes += nuevos.find(viejos.keyAt(i)) ? 1 : 0;
      }
    }
  }
  return c;
}

std::string filasEnPalabras(const FilasCambiadas& f, std::size_t ahora) {
  std::string s = plural(ahora, "fila", "filas");
  if (f.nuevas == 0 && f.quitadas == 0) return s + ", como antes";
  if (f.antes == 0 && f.quitadas == 0) return s;
  s += ": ";
  if (f.nuevas > 0) s += plural(f.nuevas, "nueva", "nuevas");
  if (f.nuevas > 0 && f.quitadas > 0) s += ", ";
  if (f.quitadas > 0) s += plural(f.quitadas, "quitada", "quitadas");
  return s;
}

std::vector<std::string> avisosDeLaComparacion(const ComparacionConAnteriores& c) {
  std::vector<std::string> avisos;
  if (c.deOtroCentro()) {
    avisos.push_back(
        "Las tablas que se han reemplazado parecen de otro centro o de otro curso: de sus " +
        std::to_string(c.nombresAnteriores) + " asignaturas, profesores y grupos, solo " +
        std::to_string(c.nombresComunes) +
        " están en el documento exportado. Si no era lo que quería, use «Restaurar las tablas "
        "anteriores».");
  }
  if (!c.codigos.empty() && !c.deOtroCentro()) {
    std::string ejemplos;
    for (std::size_t i = 0; i < c.codigos.size() && i < 3; ++i) {
      const CodigoCambiado& k = c.codigos[i];
      ejemplos += (i == 0 ? "" : "; ") + k.tabla + " «" + k.codigo + "» era «" + k.antes +
                  "» y ahora es «" + k.ahora + "»";
    }
    if (c.codigos.size() > 3) ejemplos += "; … (todos en los detalles)";
    avisos.push_back(
        plural(c.codigos.size(), "código del planificador nombra",
               "códigos del planificador "
               "nombran") +
        " ahora otra cosa que antes: " + ejemplos +
        ". Lo que Dalmerin guarde con esos códigos (aulas, preferencias, horas fijadas) pasará a "
        "lo que nombran ahora: revíselo en Dalmerin antes de resolver el horario, o use "
        "«Restaurar las tablas anteriores».");
  }
  return avisos;
}

std::vector<std::string> codigosEnPalabras(const ComparacionConAnteriores& c) {
  std::vector<std::string> lineas;
  for (const CodigoCambiado& k : c.codigos) {
    lineas.push_back("Código " + k.codigo + " de " + k.tabla + ": era «" + k.antes +
                     "» y ahora es «" + k.ahora + "».");
  }
  return lineas;
}

}  // namespace vestran
