#pragma once

// The lessons of the <horario> section written as markup: each <tramo> put together from
// pieces made once for each value (its frame, room, session and teacher), each piece
// written by libxml2 (markup.hpp). A large school's hundreds of thousands of lessons cost
// a few copies each, and the section reads as the same nodes would.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vestran {

class ClasesEnMarcado {
 public:
  using Pieza = std::uint32_t;

  // `sinEspacioDeNombres`: the <horario> is in a default namespace, and each <tramo>
  // declares itself in none. `inicio` goes before the first lesson.
  ClasesEnMarcado(bool sinEspacioDeNombres, std::string inicio);

  // The frame's identifier, as the value of <tramo>'s marco attribute.
  Pieza marco(std::string_view identificador);
  // <aula atributo="valor">, or <aula> without an attribute.
  Pieza aula(std::string_view atributo, std::string_view valor);
  // <sesion>identificador</sesion>; <sesion/> for none.
  Pieza sesion(std::string_view identificador);
  // <profesor>codigo</profesor>.
  Pieza profesor(std::string_view codigo);

  void reservar(std::size_t clases);
  // Adds a lesson: <tramo dia= indice= marco=><aula …><sesion/><profesor/></aula></tramo>.
  void escribir(std::int32_t dia, std::int32_t indice, Pieza marco, Pieza aula, Pieza sesion,
                Pieza profesor);
  // The section's markup, handed over.
  std::string tomar() { return std::move(seccion_); }

 private:
  Pieza guardar(std::string marcado);
  void anadir(Pieza p);
  void anadirNumero(std::int32_t n);

  struct Trozo {
    std::uint32_t inicio = 0;
    std::uint32_t tamano = 0;
  };
  bool sinEspacioDeNombres_;
  std::string seccion_;
  std::string marcados_;  // every piece, one after another
  std::vector<Trozo> piezas_;
};

}  // namespace vestran
