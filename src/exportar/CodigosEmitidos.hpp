#pragma once

// Short codes of at most 10 characters, unique within their table.

#include <string>
#include <string_view>
#include <vector>

#include "exportar/CodigosAnteriores.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "store/text.hpp"
#include "store/text_map.hpp"

namespace vestran {

// Every suffix of a code's base is taken.
class CodigosAgotados : public Error {
 public:
  using Error::Error;
};

// The text a table holds for a code: the code itself when it has at most 10 characters,
// otherwise its first 8 followed by its last 2; without trailing blanks, and with the
// characters the planner's code page lacks as "?".
std::string formaGuardada(std::string_view codigo);

// A name that keeps the code the replaced tables gave it where the scheme would give
// another.
struct CodigoConservado {
  std::string tabla, nombre, codigo, sinConservar;
};

// The codes issued in one table. Two codes clash when their stored forms are equal
// ignoring letter case, so that codes stay unique on disk. Given the codes of the tables
// an export replaces, a name they coded keeps its code, and the scheme gives no other
// name one of theirs.
class CodigosEmitidos {
 public:
  explicit CodigosEmitidos(std::string tabla, CodigosAnteriores anteriores = {});

  // Issues the code of the name `nombre` (`texto` when empty): the one the replaced tables
  // gave it, else `base` when it is free. Otherwise a base of exactly 10 characters loses its last
  // one, and the first suffix 1, 2, … 999 whose result is free is issued. Returns the code to
  // write: what was issued, cut to its first 8 and last 2 characters when longer than 10. Throws
  // CodigosAgotados, naming `texto` and the table, when every suffix is taken.
  std::string emitir(std::string_view base, std::string_view texto, std::string_view nombre = {});

  // The names that kept a code the scheme alone would have moved, in the order issued.
  const std::vector<CodigoConservado>& conservados() const { return conservados_; }

 private:
  // What two codes that clash have in common: their stored forms, letter case folded.
  static std::string clave(std::string_view codigo);
  // The scheme alone: `base`, or its first free suffix among `formas`.
  std::string porEsquema(std::string_view base, std::string_view texto, TextMap<bool>& formas);

  std::string tabla_;
  CodigosAnteriores anteriores_;
  TextMap<bool> formas_;         // the keys of the codes issued, and of every earlier code
  TextMap<bool> sinAnteriores_;  // the same had the replaced tables given none
  std::vector<CodigoConservado> conservados_;
};

}  // namespace vestran
