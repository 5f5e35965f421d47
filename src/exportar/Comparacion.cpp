#include "exportar/Comparacion.hpp"

#include <algorithm>
#include <optional>
#include <tuple>

#include "comun/Mensajes.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "store/table/table_files.hpp"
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

// A table's rows by key: the k-th row of a key in one table is the same row as the k-th of
// that key in the other. Their contents are their stored bytes when both tables store
// rows alike (the usual case, and fast), else their values as texts; the numbers are the
// rows' places in the table.
struct Filas {
  struct Fila {
    std::uint32_t numero;  // its number in the table
    std::uint32_t vez;     // it is the vez-th row of its key, from 0
    std::string clave;
    std::string contenido;
  };
  std::vector<Fila> enOrden;
  TextMap<std::vector<std::uint32_t>> porClave;  // each key's rows, by place in enOrden
};
Filas filasDe(Table& t, std::span<const std::string_view> clave, bool enBytes,
              const std::vector<std::string>& campos) {
  Filas f;
  f.porClave.reserve(t.rowCount());
  f.enOrden.reserve(t.rowCount());
  for (t.first(); !t.eof(); t.next()) {
    Filas::Fila fila{static_cast<std::uint32_t>(t.rowNumber()), 0, {}, {}};
    for (std::string_view c : clave) {
      if (t.hasField(c)) fila.clave += t.text(c);
      fila.clave += '\x1f';
    }
    if (enBytes) {
      fila.contenido = t.rowBytes();
    } else {
      for (const std::string& c : campos) {
        if (t.hasField(c)) fila.contenido += t.text(c);
        fila.contenido += '\x1f';
      }
    }
    auto& mismas = f.porClave.tryEmplace(fila.clave, {});
    fila.vez = static_cast<std::uint32_t>(mismas.size());
    mismas.push_back(static_cast<std::uint32_t>(f.enOrden.size()));
    f.enOrden.push_back(std::move(fila));
  }
  return f;
}

// The row of `otras` that is the same as `fila` (its key's row of the same turn); nullptr
// when there is none.
const Filas::Fila* pareja(const Filas::Fila& fila, const Filas& otras) {
  const auto* mismas = otras.porClave.find(fila.clave);
  if (!mismas || fila.vez >= mismas->size()) return nullptr;
  return &otras.enOrden[(*mismas)[fila.vez]];
}

// What a row is called in the user's words, table by table: a subject, teacher, room or
// group by its name, a period by its day, number and times, a session by its subject,
// group and teacher as its own set names them (what it lacks left out).
class NombresDeFilas {
 public:
  NombresDeFilas(const std::filesystem::path& dir, const DescripcionDeTabla& tabla, Table& t)
      : tabla_(tabla), t_(t) {
    if (tabla.tabla != TablaDelConjunto::asigt) return;
    const auto nombres = [&](TablaDelConjunto de) {
      const DescripcionDeTabla& d = descripcionDe(de);
      auto abierta = abrir(dir, d.nombre);
      return abierta ? nombresPorCodigo(*abierta, d.campoCodigo, d.campoNombre)
                     : TextMap<std::string>();
    };
    materias_ = nombres(TablaDelConjunto::asignomt);
    grupos_ = nombres(TablaDelConjunto::grupost);
    profesores_ = nombres(TablaDelConjunto::proft);
  }
  // The row of that number, or its code when the table names none.
  std::string de(std::size_t numero) {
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
  const DescripcionDeTabla& tabla_;
  Table& t_;
  TextMap<std::string> materias_, grupos_, profesores_;
};

// The names the table gives, each once.
TextMap<bool> nombresDe(Table& t, std::string_view campo) {
  TextMap<bool> s;
  if (!t.hasField(campo)) return s;
  for (t.first(); !t.eof(); t.next()) {
    if (const std::string n = t.text(campo); !n.empty()) s.tryEmplace(n, true);
  }
  return s;
}

// At most this many rows of each kind are named, for the details; the summary names the
// first few of them.
constexpr std::size_t kNombrados = 100;

void nombrar(std::vector<std::string>& nombres, NombresDeFilas& n, const Filas::Fila& fila) {
  if (nombres.size() < kNombrados) nombres.push_back(n.de(fila.numero));
}

// Counts and names the rows new, removed and changed between the two tables.
void compararFilas(const fs::path& anteriores, const fs::path& nuevas,
                   const DescripcionDeTabla& tabla, Table& antes, Table& ahora, FilasCambiadas& f) {
  std::vector<std::string> campos;
  for (const dbase::Field* campo : ahora.fields()) campos.push_back(campo->name);
  const bool enBytes = antes.sameLayoutAs(ahora);
  const std::span<const std::string_view> clave = tabla.clave;
  const Filas filasAhora = filasDe(ahora, clave, enBytes, campos);
  const Filas filasAntes = filasDe(antes, clave, enBytes, campos);
  NombresDeFilas nombresAhora(nuevas, tabla, ahora);
  NombresDeFilas nombresAntes(anteriores, tabla, antes);
  f.antes = antes.rowCount();
  for (const Filas::Fila& fila : filasAhora.enOrden) {
    const Filas::Fila* vieja = pareja(fila, filasAntes);
    if (!vieja) {
      ++f.nuevas;
      nombrar(f.nombresNuevas, nombresAhora, fila);
    } else if (vieja->contenido != fila.contenido) {
      ++f.cambiadas;
      nombrar(f.nombresCambiadas, nombresAhora, fila);
    }
  }
  for (const Filas::Fila& fila : filasAntes.enOrden) {
    if (pareja(fila, filasAhora)) continue;
    ++f.quitadas;
    nombrar(f.nombresQuitadas, nombresAntes, fila);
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
    compararFilas(anteriores, nuevas, *d, *antes, *ahora, f);
    c.filas.push_back(std::move(f));
    if (!d->campoCodigo.empty()) {
      const auto viejos = nombresPorCodigo(*antes, d->campoCodigo, d->campoNombre);
      const auto nuevos = nombresPorCodigo(*ahora, d->campoCodigo, d->campoNombre);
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
    if (d->nombraAlCentro) {
      const auto viejos = nombresDe(*antes, d->campoNombre);
      const auto nuevos = nombresDe(*ahora, d->campoNombre);
      c.nombresAnteriores += viejos.size();
      for (std::size_t i = 0; i < viejos.size(); ++i) {
        c.nombresComunes += nuevos.find(viejos.keyAt(i)) ? 1 : 0;
      }
    }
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
  if (c.haySolucion && (!c.habiaTablas || c.cambiaLoQueSeResuelve())) {
    avisos.push_back(
        "La solución del planificador que hay en la carpeta es de las tablas de antes, no de "
        "estas: resuelva el horario en Dalmerin con las tablas nuevas antes de importar.");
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
