/*
 * Decides whether a SOLUC solution fits an ASIGT. encajarSesiones walks ASIGT row by row and hands
 * each row's number, subject, group, teacher and hours to an Encaje. laSolucionEncaja builds that
 * Encaje from the distinct ternas of SOLUC's placed lessons, gives it the sessions, and asks
 * repartir whether any lesson is left over. Any Error while opening or reading either table makes
 * the answer nullopt.
 */
#include "importar/EncajeDeLaSolucion.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "importar/Coherencia.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/errors.hpp"
#include "store/table/table.hpp"
#include "store/text_map.hpp"

namespace vestran {

void encajarSesiones(Encaje& encaje, Table& asig) {
  const dbase::Field* horasDe = asig.findField("HORAS");
  const dbase::Field& casig = asig.field("CASIG");
  const dbase::Field& cgrup = asig.field("CGRUP");
  const dbase::Field* cprof = asig.findField("CPROF");
  // A handful of hours repeat over the rows: each read once, by its stored bytes.
  TextMap<std::optional<std::int64_t>> horasVistas;
  // The hours of the current row, cached by stored bytes. A value that does not read as a whole
  // number is cached as nullopt, so it is not parsed again.
  const auto horasDeLaFila = [&]() -> std::optional<std::int64_t> {
    if (!horasDe) return std::nullopt;
    const std::string_view guardado = asig.storedValue(*horasDe);
    if (const auto* h = horasVistas.find(guardado)) return *h;
    const Table::WholeNumber n = asig.wholeNumber(*horasDe);
    return horasVistas.tryEmplace(guardado, n.state == Table::WholeNumber::State::number
                                                ? std::optional<std::int64_t>(n.value)
                                                : std::nullopt);
  };
  for (asig.first(); !asig.eof(); asig.next()) {
    encaje.fila(asig.rowNumber(), asig.text(casig), asig.text(cgrup),
                cprof ? asig.text(*cprof) : std::string(), horasDeLaFila());
  }
}

std::optional<bool> laSolucionEncaja(const std::filesystem::path& carpeta,
                                     const std::filesystem::path& tablas) {
  try {
    Table soluc = Table::open(carpeta, kTablaSolucion);
    // The ternas of the placed lessons, each once, and each lesson's.
    TextMap<std::uint32_t> porTerna;
    std::vector<std::string> textos;  // each terna's subject, group and teacher
    std::vector<std::uint32_t> lecciones;
    for (soluc.first(); !soluc.eof(); soluc.next()) {
      const Table::WholeNumber dia = soluc.wholeNumber("DIA");
      // A lesson whose DIA is not a positive number is not placed, so it is skipped.
      if (dia.state != Table::WholeNumber::State::number || dia.value <= 0) continue;
      const std::string a = soluc.text("ASIG"), g = soluc.text("CODGRUPO"), p = soluc.text("PROF");
      // The unit separator keeps "ab"+"c" apart from "a"+"bc". A new terna takes the map's size as
      // its number, so ternas are numbered 0, 1, 2… by first appearance. Terna i's texts sit at
      // textos[3i] to [3i+2]; for example, terna 1's are at 3, 4 and 5.
      const auto [i, nueva] =
          porTerna.insert(a + '\x1f' + g + '\x1f' + p, static_cast<std::uint32_t>(porTerna.size()));
      if (nueva) {
        textos.push_back(a);
        textos.push_back(g);
        textos.push_back(p);
      }
      lecciones.push_back(porTerna.valueAt(i));
    }
    std::vector<TernaDeLaSolucion> ternas;
    for (std::size_t i = 0; i < porTerna.size(); ++i) {
      ternas.push_back({textos[3 * i], textos[3 * i + 1], textos[3 * i + 2]});
    }
    Encaje encaje(ternas);
    Table asig = Table::open(tablas, nombreDe(TablaDelConjunto::asigt));
    encajarSesiones(encaje, asig);
    // The solution fits only when repartir leaves no lesson without a session.
    return encaje.repartir(lecciones).sobranEnTotal == 0;
  } catch (const Error&) {
    return std::nullopt;
  }
}

}  // namespace vestran
