#pragma once

// What the import says of lessons, sessions, rooms and clashes, and why it writes nothing,
// in the user's words: subjects, groups and teachers by the names the tables give them,
// a lesson's time as the grid shows it, a frame by its name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "horario/Choques.hpp"
#include "importar/DecisionDeImportacion.hpp"
#include "importar/LecturaDeSoluc.hpp"
#include "importar/TablasDeLaImportacion.hpp"
#include "intercambio/Registro.hpp"

namespace vestran {

class PalabrasDeImportacion {
 public:
  PalabrasDeImportacion(const SolucionLeida& solucion, NombresDeLasTablas& nombres,
                        const std::optional<HorasDeLosMarcos>& horas,
                        const std::optional<RegistroDeTablas>& registro);

  // "Música, 1º ESO A, García López, Juana"; a code the tables do not name, as it is.
  std::string enPalabras(const Terna& terna) const;
  std::string enPalabras(std::uint32_t terna) const;
  // The same with the codes beside the names, for the details.
  std::string enDetalle(std::uint32_t terna) const;
  // When the lesson is, as the grid shows it: "el lunes, 3ª hora (10:20–11:15), «Mañana»".
  std::string cuando(const LeccionColocada& leccion) const;
  // A clash among the lessons `escritas` points into (by their place in the solution).
  std::string choque(const Choque& choque, const std::vector<std::size_t>& escritas) const;
  // A row whose day or period is not a whole number.
  std::string filaMala(const FilaMala& fila) const;

  // Why nothing is written, what to do, and that nothing was: for a decision that
  // refuses. `documento` is the document chosen, `carpeta` the planner folder.
  std::string rechazo(const Decision& decision, const std::filesystem::path& documento,
                      const std::filesystem::path& carpeta) const;

 private:
  Terna ternaEnTexto(std::uint32_t terna) const;
  std::string nombreOCodigo(Nombres& n, const std::string& codigo) const;
  std::string nombreDelMarco(const std::string& id) const;
  // The lessons that do not fit the tables in place, in words.
  Casos desencajes(const Decision& d) const;
  std::string deLasAnteriores(const Decision& d, const std::filesystem::path& carpeta) const;
  std::string deOtrasTablas(const Decision& d) const;
  std::string deOtroDocumento(const Decision& d, const std::filesystem::path& documento) const;
  std::string caducada() const;

  const SolucionLeida& s_;
  NombresDeLasTablas& nombres_;
  const std::optional<HorasDeLosMarcos>& horas_;
  const std::optional<RegistroDeTablas>& registro_;
};

// "de centro.xml, exportadas el 13/12/2026 a las 17:40", where a set's record says it
// comes from; empty without one.
std::string deDonde(const std::optional<RegistroDeTablas>& registro);

}  // namespace vestran
