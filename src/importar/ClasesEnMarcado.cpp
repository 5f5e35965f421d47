/*
 * Builds the markup of the <horario> section in one growing string. Each distinct value is
 * formatted once into marcados_ and is then known by its Pieza, an index into piezas_. escribir
 * writes a whole lesson by copying its pieces by offset and length, with the numbers formatted in
 * between. A piece has to be made before escribir can name it.
 */
#include "importar/ClasesEnMarcado.hpp"

#include <charconv>
#include <iterator>

#include "store/xml/markup.hpp"

namespace vestran {

ClasesEnMarcado::ClasesEnMarcado(bool sinEspacioDeNombres, std::string inicio)
    : sinEspacioDeNombres_(sinEspacioDeNombres), seccion_(std::move(inicio)) {}

ClasesEnMarcado::Pieza ClasesEnMarcado::guardar(std::string marcado) {
  // Each piece is stored as an offset and a length, not as a view, because marcados_ may
  // reallocate as it grows.
  piezas_.push_back(
      {static_cast<std::uint32_t>(marcados_.size()), static_cast<std::uint32_t>(marcado.size())});
  marcados_ += marcado;
  return static_cast<Pieza>(piezas_.size() - 1);
}

void ClasesEnMarcado::anadir(Pieza p) {
  seccion_.append(marcados_, piezas_[p].inicio, piezas_[p].tamano);
}

ClasesEnMarcado::Pieza ClasesEnMarcado::marco(std::string_view identificador) {
  std::string m;
  markup::appendAttributeValue(m, identificador);
  return guardar(std::move(m));
}

ClasesEnMarcado::Pieza ClasesEnMarcado::aula(std::string_view atributo, std::string_view valor) {
  std::string m;
  markup::appendStartTag(m, "aula", atributo, valor);
  return guardar(std::move(m));
}

ClasesEnMarcado::Pieza ClasesEnMarcado::sesion(std::string_view identificador) {
  std::string m;
  markup::appendTextElement(m, "sesion", identificador);
  return guardar(std::move(m));
}

ClasesEnMarcado::Pieza ClasesEnMarcado::profesor(std::string_view codigo) {
  std::string m;
  markup::appendTextElement(m, "profesor", codigo);
  return guardar(std::move(m));
}

void ClasesEnMarcado::reservar(std::size_t clases) {
  // Room for long lessons: the pages left unwritten cost no memory.
  seccion_.reserve(seccion_.size() + clases * 256);
}

void ClasesEnMarcado::anadirNumero(std::int32_t n) {
  char cifras[16];
  // Sixteen characters are more than any int32 needs (eleven at most with the sign), so to_chars
  // has room for every value.
  const auto fin = std::to_chars(std::begin(cifras), std::end(cifras), n).ptr;
  seccion_.append(cifras, fin);
}

void ClasesEnMarcado::escribir(std::int32_t dia, std::int32_t indice, Pieza marco, Pieza aula,
                               Pieza sesion, Pieza profesor) {
  // The room piece is only a start tag: this writes the closing </aula>, so the session and
  // teacher pieces end up nested inside the room element.
  seccion_ += "<tramo";
  if (sinEspacioDeNombres_) seccion_ += " xmlns=\"\"";
  seccion_ += " dia=\"";
  anadirNumero(dia);
  seccion_ += "\" indice=\"";
  anadirNumero(indice);
  seccion_ += "\" marco=\"";
  anadir(marco);
  seccion_ += "\">";
  anadir(aula);
  anadir(sesion);
  anadir(profesor);
  seccion_ += "</aula></tramo>\n";
}

}  // namespace vestran
