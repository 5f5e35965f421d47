/*
 * Keeps a report's lines in two registers up to a cap and counts the rest, adding that count as a
 * last line only when the lines are read. Recuento condenses many cases of one kind into one such
 * line.
 */
#include "mensajes/Informe.hpp"

#include "comun/Mensajes.hpp"

namespace vestran {

void Informe::anotar(std::string tecnica, std::string llana) {
  if (tecnicas_.size() >= kMaximo) {
    ++omitidas_;
    return;
  }
  tecnicas_.push_back(std::move(tecnica));
  if (!llana.empty()) llanas_.push_back(std::move(llana));
}

void Informe::cerrar() const {
  // cerrar runs at every read. When the last line already counts every omitted one, nothing
  // changes. After further omissions, the old count line is overwritten rather than a second one
  // added. With no omissions, both counts are zero and nothing is added.
  if (omitidas_ == contadas_) return;
  const std::string resto = "… y " + plural(omitidas_, "observación más", "observaciones más") +
                            ", que no se guardan: las de arriba muestran de qué clase son.";
  if (contadas_ > 0) {
    tecnicas_.back() = resto;
    llanas_.back() = resto;
  } else {
    tecnicas_.push_back(resto);
    llanas_.push_back(resto);
  }
  contadas_ = omitidas_;
}

const std::vector<std::string>& Informe::lineas() const {
  cerrar();
  return tecnicas_;
}

const std::vector<std::string>& Informe::lineasLlanas() const {
  cerrar();
  return llanas_;
}

void Recuento::contar(std::string ejemplo) {
  ++total_;
  if (ejemplos_.size() < maximo_) ejemplos_.push_back(std::move(ejemplo));
}

void Recuento::anotarEn(Informe& informe) const {
  if (total_ == 0) return;
  std::string linea = descripcion_ + ": " + std::to_string(total_);
  for (std::size_t i = 0; i < ejemplos_.size(); ++i) {
    linea += (i == 0 ? " (por ejemplo: " : "; ") + ejemplos_[i];
  }
  if (!ejemplos_.empty()) linea += total_ > ejemplos_.size() ? "; …)" : ")";
  informe.anotar(std::move(linea), llana_.empty() ? "" : llana_ + ": " + std::to_string(total_));
}

}  // namespace vestran
