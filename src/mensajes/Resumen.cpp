/*
 * Builds the summary's text lines and keeps Casos: a total, with at most kEjemplos examples.
 */
#include "mensajes/Resumen.hpp"

#include "comun/Mensajes.hpp"

namespace vestran {

std::vector<std::string> lineasDeTexto(const Resumen& resumen) {
  std::vector<std::string> lineas = resumen.lineas;
  for (const auto& [nombre, valor] : resumen.cifras) lineas.push_back("  " + nombre + ": " + valor);
  return lineas;
}

std::string filas(std::size_t n) { return plural(n, "fila", "filas"); }

void Casos::contar(const std::function<std::string()>& enPalabras) {
  // total grows for each case, but the callback runs only while fewer than three were counted, so
  // costly words are built only when kept. For example, the fourth call sees total 3 and skips it.
  if (total++ < kEjemplos) ejemplos.push_back(enPalabras());
}

void Casos::contar(std::string enPalabras) {
  if (total++ < kEjemplos) ejemplos.push_back(std::move(enPalabras));
}

void Casos::anadir(const Casos& otros) {
  for (const std::string& e : otros.ejemplos) {
    if (ejemplos.size() < kEjemplos) ejemplos.push_back(e);
  }
  total += otros.total;
}

std::string Casos::ejemplosEnLinea() const {
  std::string s;
  for (std::size_t i = 0; i < ejemplos.size(); ++i) s += (i == 0 ? "" : "; ") + ejemplos[i];
  return total > ejemplos.size() ? s + "; …" : s;
}

}  // namespace vestran
