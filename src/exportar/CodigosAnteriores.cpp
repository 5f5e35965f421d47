/*
 * Reads the codes an earlier table assigned, indexed by case-folded name, and hands them out again
 * name by name in table order.
 */
#include "exportar/CodigosAnteriores.hpp"

#include "store/table/planner_text.hpp"
#include "store/table/table.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"

namespace vestran {

CodigosAnteriores CodigosAnteriores::leer(const std::filesystem::path& carpeta,
                                          TablaDelConjunto tabla) {
  CodigosAnteriores c;
  const DescripcionDeTabla& d = descripcionDe(tabla);
  // A missing table file, or a table lacking the code or name field, yields an empty set rather
  // than an error.
  if (!findTableFile(carpeta, d.nombre)) return c;
  Table t = Table::open(carpeta, d.nombre);
  if (!t.hasField(d.campoCodigo) || !t.hasField(d.campoNombre)) return c;
  // The name field's width lets clave cut a new name the way this table stored it.
  c.anchoNombre_ = t.field(d.campoNombre).width;
  for (t.first(); !t.eof(); t.next()) {
    std::string codigo = t.text(d.campoCodigo);
    // Rows with an empty code are skipped and give no name a code.
    if (codigo.empty()) continue;
    c.porNombre_.tryEmplace(caseFoldKey(t.text(d.campoNombre)), {}).push_back(codigo);
    c.todos_.push_back(std::move(codigo));
  }
  return c;
}

std::string CodigosAnteriores::clave(std::string_view nombre) const {
  // A name longer than the field matches the cut form that the table holds.
  return caseFoldKey(storedInPlannerTable(trim(nombre), anchoNombre_));
}

std::optional<std::string> CodigosAnteriores::tomar(std::string_view nombre) {
  if (todos_.empty()) return std::nullopt;
  const std::string k = clave(nombre);
  const std::vector<std::string>* codigos = porNombre_.find(k);
  if (!codigos) return std::nullopt;
  // Each name keeps its own counter: a name with codes X and Y gets X, then Y, then nullopt.
  std::size_t& vez = tomados_.tryEmplace(k, 0);
  if (vez >= codigos->size()) return std::nullopt;
  return (*codigos)[vez++];
}

}  // namespace vestran
