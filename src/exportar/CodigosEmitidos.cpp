/*
 * Issues unique short codes for one table, judging clashes on stored forms with letter case
 * folded. formas_ starts with every code the replaced tables used, so the scheme never reissues
 * one of them. emitir first asks CodigosAnteriores for the name's old code. Otherwise it falls
 * back to porEsquema, which tries the base and then numbered suffixes and records each code it
 * issues.
 */
#include "exportar/CodigosEmitidos.hpp"

#include "comun/Mensajes.hpp"
#include "store/dbase/codepage.hpp"
#include "store/errors.hpp"

namespace vestran {

namespace {

constexpr int kUltimoSufijo = 999;

// A code over 10 characters keeps its first 8 and last 2: "ABCDEFGHIJKL" becomes "ABCDEFGHKL".
std::string acortado(std::string_view codigo) {
  if (charCount(codigo) <= kLongitudCodigo) return std::string(codigo);
  return firstChars(codigo, 8) + lastChars(codigo, 2);
}

}  // namespace

std::string formaGuardada(std::string_view codigo) {
  return trimTrailingBlanks(asPlannerTableWould(acortado(codigo)));
}

std::string CodigosEmitidos::clave(std::string_view codigo) {
  return caseFoldKey(formaGuardada(codigo));
}

CodigosEmitidos::CodigosEmitidos(std::string tabla, CodigosAnteriores anteriores)
    : tabla_(std::move(tabla)), anteriores_(std::move(anteriores)) {
  for (const std::string& codigo : anteriores_.todos()) formas_.tryEmplace(clave(codigo), true);
}

std::string CodigosEmitidos::emitir(std::string_view base, std::string_view texto,
                                    std::string_view nombre) {
  if (nombre.empty()) nombre = texto;
  // What the scheme alone gives, to tell when a kept code differs from it.
  const bool conAnteriores = !anteriores_.todos().empty();
  std::string sinConservar;
  // The scheme is also run against sinAnteriores_, which holds no earlier codes, only to learn
  // what would have been issued without them; this is skipped when there are no earlier codes.
  if (conAnteriores) sinConservar = porEsquema(base, texto, sinAnteriores_);
  if (std::optional<std::string> suyo = anteriores_.tomar(nombre)) {
    // Compared and said as the table stores them: a name cut at ten letters may end in a
    // blank the table does not keep.
    if (clave(*suyo) != clave(sinConservar)) {
      conservados_.push_back({tabla_, std::string(nombre), *suyo, formaGuardada(sinConservar)});
    }
    return std::move(*suyo);
  }
  return porEsquema(base, texto, formas_);
}

std::string CodigosEmitidos::porEsquema(std::string_view base, std::string_view texto,
                                        TextMap<bool>& formas) {
  std::string codigo(base);
  std::string libre = clave(codigo);
  if (formas.find(libre)) {
    // A base of exactly 10 drops its last character, so a one-digit suffix keeps it at 10:
    // "ABCDEFGHIJ" tries "ABCDEFGHI1". Any other base takes the suffix whole, and clashes are
    // judged on the cut form: "ABCDEFGHIJKL" tries "ABCDEFGHIJKL1", stored as "ABCDEFGHL1".
    const std::string raiz = charCount(base) == kLongitudCodigo
                                 ? firstChars(base, kLongitudCodigo - 1)
                                 : std::string(base);
    codigo.clear();
    for (int n = 1; n <= kUltimoSufijo && codigo.empty(); ++n) {
      std::string candidato = raiz + std::to_string(n);
      std::string suya = clave(candidato);
      if (!formas.find(suya)) {
        codigo = std::move(candidato);
        libre = std::move(suya);
      }
    }
    if (codigo.empty()) {
      throw CodigosAgotados("No queda ningún código corto libre para '" + std::string(texto) +
                                "' en la tabla " + tabla_ +
                                ": ya se usan todos los sufijos del 1 al 999 de '" + raiz +
                                "'.\nAcorte o cambie ese nombre en Colmeda y exporte de "
                                "nuevo.\n" +
                                std::string(kNingunaTablaModificada),
                            {.table = tabla_});
    }
  }
  // Records the key of whatever is returned, base or suffixed, so that later calls see it as
  // taken.
  formas.tryEmplace(libre, true);
  return acortado(codigo);
}

}  // namespace vestran
