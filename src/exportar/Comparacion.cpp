#include "exportar/Comparacion.hpp"

#include <algorithm>
#include <optional>
#include <tuple>

#include "comun/Mensajes.hpp"
#include "exportar/Emparejamiento.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

std::optional<Table> abrir(const fs::path& dir, std::string_view tabla) {
  try {
    return Table::open(dir, tabla);
  } catch (const Error&) {
    return std::nullopt;
  }
}

// The first name each code gives in the table.
TextMap<std::string> nombresPorCodigo(Table& t, std::string_view codigo, std::string_view nombre) {
  TextMap<std::string> m;
  if (!t.hasField(codigo) || !t.hasField(nombre)) return m;
  for (t.first(); !t.eof(); t.next()) m.tryEmplace(t.text(codigo), t.text(nombre));
  return m;
}

// What a row is called in the user's words, table by table: a subject, teacher, room or
// group by its name, a period by its day, number and times, a session by its subject,
// group and teacher as its own set names them (what it lacks left out).
class NombresDeFilas {
 public:
  NombresDeFilas(const std::filesystem::path& dir, const DescripcionDeTabla& tabla, Table& t)
      : dir_(dir), tabla_(tabla), t_(t) {}
  // The row of that number, or its code when the table names none.
  std::string de(std::size_t numero) {
    if (tabla_.tabla == TablaDelConjunto::asigt && !conNombres_) {
      // A session is named by what its codes name: read once, when first needed.
      const auto nombres = [&](TablaDelConjunto de) {
        const DescripcionDeTabla& d = descripcionDe(de);
        auto abierta = abrir(dir_, d.nombre);
        return abierta ? nombresPorCodigo(*abierta, d.campoCodigo, d.campoNombre)
                       : TextMap<std::string>();
      };
      materias_ = nombres(TablaDelConjunto::asignomt);
      grupos_ = nombres(TablaDelConjunto::grupost);
      profesores_ = nombres(TablaDelConjunto::proft);
      conNombres_ = true;
    }
    if (!t_.goToRow(numero)) return {};
    const auto campo = [&](std::string_view c) { return t_.hasField(c) ? t_.text(c) : ""; };
    if (tabla_.tabla == TablaDelConjunto::diashorast) {
      return campo("TEXTODIA") + " " + campo("HORA") + "ª (" + campo("HORADESDE") + "–" +
             campo("HORAHASTA") + "), marco " + campo("MARCOXML");
    }
    if (tabla_.tabla != TablaDelConjunto::asigt) {
      const std::string nombre = campo(tabla_.campoNombre);
      return nombre.empty() ? campo(tabla_.campoCodigo) : nombre;
    }
    const auto nombre = [](const TextMap<std::string>& m, const std::string& codigo) {
      const std::string* n = m.find(codigo);
      return n && !n->empty() ? *n : codigo;
    };
    std::string s;
    for (const std::string& parte :
         {nombre(materias_, campo("CASIG")), nombre(grupos_, campo("CGRUP")),
          nombre(profesores_, campo("CPROF"))}) {
      if (!parte.empty()) s += (s.empty() ? "" : ", ") + parte;
    }
    return s;
  }

 private:
  std::filesystem::path dir_;
  const DescripcionDeTabla& tabla_;
  Table& t_;
  bool conNombres_ = false;
  TextMap<std::string> materias_, grupos_, profesores_;
};

// At most this many rows of each kind are named, for the details; the summary names the
// first few of them.
constexpr std::size_t kNombrados = 100;

void nombrar(std::vector<std::string>& nombres, NombresDeFilas& n, std::uint32_t numero) {
  if (nombres.size() < kNombrados) nombres.push_back(n.de(numero));
}

// The codes whose name changed, from the rows paired by that code: the first row of a code
// in each table gives its name.
std::vector<CodigoCambiado> codigosDeFilas(const DescripcionDeTabla& d, Table& antes, Table& ahora,
                                           const FilasLeidas& filasAntes,
                                           const FilasLeidas& filasAhora, const Emparejamiento& e) {
  std::vector<CodigoCambiado> cambiados;
  for (std::size_t i = 0; i < filasAhora.size(); ++i) {
    const std::uint32_t j = e.deAhora[i];
    if (j == Emparejamiento::kSinPareja || e.vez[i] != 0 ||
        filasAhora.nombre(i) == filasAntes.nombre(j)) {
      continue;
    }
    CodigoCambiado k;
    k.tabla = std::string(d.nombre);
    if (!ahora.goToRow(filasAhora.numero(i)) || !antes.goToRow(filasAntes.numero(j))) continue;
    k.codigo = ahora.text(d.campoCodigo);
    k.ahora = ahora.text(d.campoNombre);
    k.antes = antes.text(d.campoNombre);
    // The same name in other letters is the same thing.
    if (!equalsIgnoringCase(k.antes, k.ahora)) cambiados.push_back(std::move(k));
  }
  return cambiados;
}

// The codes whose name changed, by the first name each code gives in each table.
std::vector<CodigoCambiado> codigosPorNombre(const DescripcionDeTabla& d, Table& antes,
                                             Table& ahora) {
  const auto viejos = nombresPorCodigo(antes, d.campoCodigo, d.campoNombre);
  const auto nuevos = nombresPorCodigo(ahora, d.campoCodigo, d.campoNombre);
  std::vector<CodigoCambiado> cambiados;
  for (std::size_t i = 0; i < nuevos.size(); ++i) {
    const std::string* viejo = viejos.find(nuevos.keyAt(i));
    if (viejo && !equalsIgnoringCase(*viejo, nuevos.valueAt(i))) {
      cambiados.push_back({std::string(d.nombre), nuevos.keyAt(i), *viejo, nuevos.valueAt(i)});
    }
  }
  return cambiados;
}

// Compares one table of the set with the one it replaces: rows new, removed and changed,
// named; the codes that name something else; the names of the school both share.
void compararTabla(const fs::path& anteriores, const fs::path& nuevas, const DescripcionDeTabla& d,
                   Table& antes, Table& ahora, FilasCambiadas& f, ComparacionConAnteriores& c) {
  std::vector<std::string> campos;
  for (const dbase::Field* campo : ahora.fields()) campos.push_back(campo->name);
  const bool comoSeGuardan = antes.sameLayoutAs(ahora);
  const FilasLeidas filasAhora(ahora, d, comoSeGuardan, campos);
  const FilasLeidas filasAntes(antes, d, comoSeGuardan, campos);
  // The code is the key of the tables that have one but the frames': then the pairs tell
  // which codes name something else.
  const bool porCodigo =
      !d.campoCodigo.empty() && d.clave.size() == 1 && d.clave.front() == d.campoCodigo;
  Emparejamiento e = emparejar(filasAhora, filasAntes, false);
  NombresDeFilas nombresAhora(nuevas, d, ahora);
  NombresDeFilas nombresAntes(anteriores, d, antes);
  f.antes = filasAntes.size();
  for (std::size_t i = 0; i < filasAhora.size(); ++i) {
    const std::uint32_t j = e.deAhora[i];
    if (j == Emparejamiento::kSinPareja) {
      ++f.nuevas;
      nombrar(f.nombresNuevas, nombresAhora, filasAhora.numero(i));
    } else if (filasAhora.contenido(i) != filasAntes.contenido(j)) {
      ++f.cambiadas;
      nombrar(f.nombresCambiadas, nombresAhora, filasAhora.numero(i));
    }
  }
  for (std::size_t j = 0; j < filasAntes.size(); ++j) {
    if (e.antesEmparejada[j]) continue;
    ++f.quitadas;
    nombrar(f.nombresQuitadas, nombresAntes, filasAntes.numero(j));
  }
  // Whether a code's first row is the one changed needs each row's turn of its key.
  if (porCodigo && f.cambiadas > 0 && e.vez.empty()) e = emparejar(filasAhora, filasAntes, true);
  if (!d.campoCodigo.empty() && (f.cambiadas > 0 || !porCodigo)) {
    std::vector<CodigoCambiado> cambiados =
        porCodigo ? codigosDeFilas(d, antes, ahora, filasAntes, filasAhora, e)
                  : codigosPorNombre(d, antes, ahora);
    std::sort(cambiados.begin(), cambiados.end(),
              [](const CodigoCambiado& a, const CodigoCambiado& b) { return a.codigo < b.codigo; });
    c.codigos.insert(c.codigos.end(), cambiados.begin(), cambiados.end());
  }
  if (d.nombraAlCentro) {
    const NombresDistintos viejos = nombresDistintos(filasAntes);
    c.nombresAnteriores += viejos.size();
    if (f.nuevas == 0 && f.quitadas == 0 && f.cambiadas == 0) {
      c.nombresComunes += viejos.size();  // the same rows, the same names
    } else {
      const NombresDistintos nuevos = nombresDistintos(filasAhora);
      for (std::size_t i = 0; i < viejos.size(); ++i) {
        if (nuevos.find(viejos.keyAt(i))) ++c.nombresComunes;
      }
    }
  }
}

}  // namespace

bool ComparacionConAnteriores::deOtroCentro() const {
  return nombresAnteriores > 0 && nombresComunes * 2 < nombresAnteriores;
}

bool ComparacionConAnteriores::sinCambios() const {
  return habiaTablas && std::all_of(filas.begin(), filas.end(), [](const FilasCambiadas& f) {
           return f.nuevas == 0 && f.quitadas == 0 && f.cambiadas == 0;
         });
}

bool ComparacionConAnteriores::cambiaLoQueSeResuelve() const {
  // A code new or gone changes what the solution names; a row changed under the same code
  // matters in the tables the planner places lessons with, not in a renamed teacher.
  return std::any_of(filas.begin(), filas.end(), [](const FilasCambiadas& f) {
    const DescripcionDeTabla* d = descripcionDe(f.tabla);
    return f.nuevas > 0 || f.quitadas > 0 || (d && d->seColoca && f.cambiadas > 0);
  });
}

ComparacionConAnteriores compararConAnteriores(const fs::path& anteriores, const fs::path& nuevas,
                                               const std::vector<std::string>& tablas) {
  ComparacionConAnteriores c;
  c.haySolucion = findTableFile(anteriores, kTablaSolucion).has_value();
  for (const std::string& tabla : tablas) {
    std::optional<Table> antes = abrir(anteriores, tabla);
    std::optional<Table> ahora = abrir(nuevas, tabla);
    if (antes) c.habiaTablas = true;
    if (!ahora) continue;
    FilasCambiadas f;
    f.tabla = tabla;
    if (!antes) {
      f.nuevas = ahora->rowCount();
      c.filas.push_back(std::move(f));
      continue;
    }
    const DescripcionDeTabla* d = descripcionDe(tabla);
    if (!d) continue;
    compararTabla(anteriores, nuevas, *d, *antes, *ahora, f, c);
    c.filas.push_back(std::move(f));
  }
  return c;
}

namespace {

// The first names, as the summary shows them: («a», «b», …).
std::string primeros(const std::vector<std::string>& nombres, std::size_t cuantos) {
  constexpr std::size_t kEnElResumen = 2;
  std::string s;
  for (std::size_t i = 0; i < nombres.size() && i < kEnElResumen; ++i) {
    s += (i == 0 ? " («" : ", «") + nombres[i] + "»";
  }
  if (s.empty()) return s;
  return s + (cuantos > kEnElResumen ? ", …)" : ")");
}

}  // namespace

std::string filasEnPalabras(const FilasCambiadas& f, std::size_t ahora) {
  std::string s = plural(ahora, "fila", "filas");
  if (f.nuevas == 0 && f.quitadas == 0 && f.cambiadas == 0) return s + ", como antes";
  if (f.antes == 0 && f.quitadas == 0) return s;
  std::vector<std::string> partes;
  if (f.nuevas > 0) {
    partes.push_back(plural(f.nuevas, "nueva", "nuevas") + primeros(f.nombresNuevas, f.nuevas));
  }
  if (f.quitadas > 0) {
    partes.push_back(plural(f.quitadas, "quitada", "quitadas") +
                     primeros(f.nombresQuitadas, f.quitadas));
  }
  if (f.cambiadas > 0) {
    partes.push_back(plural(f.cambiadas, "cambiada", "cambiadas") +
                     primeros(f.nombresCambiadas, f.cambiadas));
  }
  s += ": ";
  for (std::size_t i = 0; i < partes.size(); ++i) s += (i == 0 ? "" : "; ") + partes[i];
  return s;
}

std::optional<std::string> avisoDeResolverDeNuevo(const ComparacionConAnteriores& c) {
  if (!c.haySolucion || (c.habiaTablas && !c.cambiaLoQueSeResuelve())) return std::nullopt;
  return "Dalmerin tiene que volver a hacer el horario: la solución que hay en la carpeta es de "
         "las tablas de antes, no de estas. Resuelva el horario en Dalmerin con las tablas "
         "nuevas antes de importar.";
}

std::vector<std::string> avisosDeLaComparacion(const ComparacionConAnteriores& c) {
  std::vector<std::string> avisos;
  if (c.deOtroCentro()) {
    avisos.push_back(
        "Las tablas que se han reemplazado parecen de otro centro o de otro curso: de sus " +
        std::to_string(c.nombresAnteriores) + " asignaturas, profesores y grupos, solo " +
        plural(c.nombresComunes, "está", "están") +
        " en el documento exportado. Si no era lo que quería, use «Restaurar las tablas "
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
  for (const FilasCambiadas& f : c.filas) {
    if (f.antes == 0 && f.quitadas == 0) continue;  // no earlier table to tell from
    for (const auto& [nombres, cuantos, que] :
         {std::tuple{&f.nombresNuevas, f.nuevas, "nueva"},
          std::tuple{&f.nombresQuitadas, f.quitadas, "quitada"},
          std::tuple{&f.nombresCambiadas, f.cambiadas, "cambiada"}}) {
      for (const std::string& n : *nombres) {
        lineas.push_back(f.tabla + ", fila " + que + ": «" + n + "».");
      }
      if (cuantos > nombres->size()) {
        lineas.push_back(f.tabla + ": y " + std::to_string(cuantos - nombres->size()) + " filas " +
                         que + "s más.");
      }
    }
  }
  return lineas;
}

}  // namespace vestran
