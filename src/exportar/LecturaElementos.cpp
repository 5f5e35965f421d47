/*
 * Words where an element stands in both report registers and reads an element's expected children,
 * reporting what is missing or repeated. Lugar composes its text from the element's name,
 * position, line and optional name, with enPalabras giving the user's wording of known element
 * names. hijoEsperado and HijosEsperados both report through informarDeHijos and then give the
 * first match or an empty handle. enteroEn converts text to an integer and rethrows failures with
 * the place and the remedy worded for the user.
 */
#include "exportar/LecturaElementos.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

// The element's kind as the user calls it, with its article.
std::string enPalabras(const std::string& elemento) {
  static const std::map<std::string, std::string, std::less<>> kNombres = {
      {"materia", "La materia"},
      {"tarea", "La tarea"},
      {"profesor", "El profesor"},
      {"aula", "El aula"},
      {"general", "El conjunto de aulas"},
      {"marcoHorario", "El marco horario"},
      {"tramo", "La hora"},
      {"grupo", "El grupo"},
      {"sesion", "La sesión"},
  };
  const auto it = kNombres.find(elemento);
  // Names not in the table fall back to the tag itself, e.g. "El elemento <foo>".
  return it != kNombres.end() ? it->second : "El elemento <" + elemento + ">";
}

}  // namespace

Lugar Lugar::llamado(std::string texto) {
  // An empty handle makes tecnico and llano both return the given text alone.
  Lugar l(CompactElement(), 0);
  l.nombre_ = std::move(texto);
  return l;
}

std::string Lugar::tecnico() const {
  if (!elemento_) return nombre_;
  std::string s = "<" + elemento_.name() + "> nº " + std::to_string(posicion_);
  // The line is omitted when line() is not positive. A named session reads "<sesion> nº 3 (línea
  // 45) 101" here and "La sesión nº 3 (línea 45) '101'" in llano.
  if (elemento_.line() > 0) s += " (línea " + std::to_string(elemento_.line()) + ")";
  if (!nombre_.empty()) s += " " + nombre_;
  return s;
}

std::string Lugar::llano() const {
  if (!elemento_) return nombre_;
  std::string s = enPalabras(elemento_.name()) + " nº " + std::to_string(posicion_);
  if (elemento_.line() > 0) s += " (línea " + std::to_string(elemento_.line()) + ")";
  if (!nombre_.empty()) s += " '" + nombre_ + "'";
  return s;
}

Lugar situacion(const CompactElement& elemento, std::size_t posicion) {
  return {elemento, posicion};
}

Lugar situacion(const CompactElement& elemento, std::size_t posicion, const std::string& nombre) {
  return {elemento, posicion, nombre};
}

namespace {

void informarDeHijos(std::string_view hijo, std::size_t n, const Lugar& donde, Informe& informe) {
  // Exactly one child is the expected shape and writes nothing.
  if (n == 1) return;
  const std::string h(hijo);
  if (n == 0) {
    informe.anotar(donde.tecnico() + ": falta <" + h + ">; se toma como vacío.",
                   donde.llano() + ": le falta el dato «" + h + "»; se toma como vacío.");
  } else if (n > 1) {
    informe.anotar(donde.tecnico() + ": <" + h + "> aparece " + std::to_string(n) +
                       " veces; se usa el primero.",
                   donde.llano() + ": tiene el dato «" + h + "» " + std::to_string(n) +
                       " veces; se usa el primero.");
  }
}

}  // namespace

CompactElement hijoEsperado(const CompactElement& elemento, std::string_view hijo,
                            const Lugar& donde, Informe& informe) {
  informarDeHijos(hijo, elemento.countChildren(hijo), donde, informe);
  return elemento.child(hijo);
}

HijosEsperados::HijosEsperados(const CompactElement& elemento,
                               std::initializer_list<std::string_view> nombres)
    : cuantosNombres_(nombres.size()) {
  if (nombres.size() > kMaximo) throw std::logic_error("HijosEsperados: demasiados nombres");
  std::copy(nombres.begin(), nombres.end(), nombres_.begin());
  for (CompactElement c = elemento.firstChildElement(); c; c = c.nextSiblingElement()) {
    for (std::size_t i = 0; i < cuantosNombres_; ++i) {
      // A child is counted under the first name it matches only. cuantos_ counts every match,
      // while primeros_ keeps the first.
      if (!c.hasName(nombres_[i])) continue;
      if (cuantos_[i]++ == 0) primeros_[i] = c;
      break;
    }
  }
}

// `i` must be below the number of names given to the constructor.
CompactElement HijosEsperados::tomar(std::size_t i, const Lugar& donde, Informe& informe) const {
  informarDeHijos(nombres_[i], cuantos_[i], donde, informe);
  return primeros_[i];
}

std::string textoRecortado(const CompactElement& elemento) {
  // Plain ASCII text is trimmed where it lies, without a copy of the whole.
  if (const auto ascii = elemento.asciiText()) return trim(*ascii);
  return trim(elemento.text());
}

std::string textoHijo(const CompactElement& elemento, std::string_view hijo, const Lugar& donde,
                      Informe& informe) {
  return textoRecortado(hijoEsperado(elemento, hijo, donde, informe));
}

std::int32_t enteroEn(std::string_view texto, const Lugar& donde, std::string_view que) {
  try {
    return toInt32(texto);
  } catch (const ConversionError& e) {
    // The original technicalDetail is carried into the new error while the message is rewritten
    // for the user.
    throw ConversionError(
        parrafos({"Un dato del documento debe ser un número entero y no lo es: '" +
                      std::string(texto) + "' (" + std::string(que) + " de " + donde.tecnico() +
                      ").",
                  "Corrija ese dato en Colmeda y exporte el documento de nuevo.",
                  kNingunaTablaModificada}),
        {}, e.technicalDetail());
  }
}

}  // namespace vestran
