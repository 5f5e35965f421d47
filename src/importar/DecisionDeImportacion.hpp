#pragma once

// Deciding, from what the solution, the tables and the document say of the lessons,
// whether the import writes; and where each lesson goes: the session it is written as,
// and whether the document still has that session and the lesson's room. The checks
// themselves are Coherencia's; here they meet the tables, the document's collected texts,
// the set the last export replaced, the disk's times and the record.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "importar/Coherencia.hpp"
#include "importar/LecturaDeSoluc.hpp"
#include "importar/TablasDeLaImportacion.hpp"
#include "intercambio/Registro.hpp"
#include "store/xml/collected_values.hpp"

namespace vestran {

// Why nothing is written.
enum class Rechazo {
  ninguno,
  deLasAnteriores,          // the solution is of the set the last export or restore replaced
  deOtrasTablas,            // of none of the sets vestran knows
  documentoDeOtroCentro,    // most lessons' sessions, or rooms, are not the document's
  empatadaDeLasAnteriores,  // fits both sets, and the disk's times say the earlier
  solucionCaducada,         // the export that made the tables said it made it stale
};

// What the decision learnt of a row of ASIGT some lesson goes to.
struct SesionDeFila {
  std::string clSesion;
  EnElDocumento enDocumento = EnElDocumento::igual;
};

// The rows of ASIGT lessons go to, by the row's number. Rows are numbered from 1 without
// gaps, so they are held in a plain array: a third of a hash table's room.
class SesionesDeFilas {
 public:
  // The row's entry, added as `sesion` when it is new, and whether it was. The reference
  // holds until the next row is added.
  std::pair<SesionDeFila&, bool> tryEmplace(std::uint32_t fila, SesionDeFila sesion);
  // The row's entry; nullptr when there is none.
  const SesionDeFila* find(std::uint32_t fila) const;
  // Room for rows up to `ultima` without growing.
  void reservar(std::uint32_t ultima) {
    if (ultima >= filas_.size()) filas_.resize(std::size_t{ultima} + 1);
  }

 private:
  std::vector<std::optional<SesionDeFila>> filas_;
};

struct Decision {
  Rechazo rechazo = Rechazo::ninguno;
  Pruebas pruebas;
  // Where each placed lesson goes among the tables in place, and what each row it goes to
  // is in the document (by the row's number).
  Reparto reparto;
  std::vector<bool> ternaConSesion;  // some row of ASIGT could take the terna's lessons
  SesionesDeFilas sesiones;
  // Whether the document still has each room of SOLUC (by its value's number): a lesson in
  // one it lacks is written without a room.
  std::vector<bool> aulaEnDocumento;
  // Sessions of the tables the solution gives no lesson, and the first few; said in red
  // when the solution is older than the tables (made before the planner knew them).
  std::size_t sesionesSinClases = 0;
  std::vector<Terna> ejemplosSinClases;
  bool sinClasesEnRojo = false;
  // For the run report.
  std::vector<std::string> notas;
};

// Decides, reading ASIGT (and the earlier set's, when the solution does not fit the tables
// in place or they tie), the document's sessions (`sesiones`: identifier, subject, group,
// teacher) and rooms (`aulas`: name).
Decision decidir(const SolucionLeida& solucion, TablasDelPlanificador& tablas,
                 NombresDeLasTablas& nombres, const CollectedValues& sesiones,
                 const CollectedValues& aulas, const std::filesystem::path& carpeta,
                 const std::optional<RegistroDeTablas>& registro);

// The document's sessions in `sesiones` to search by identifier, as the tables keep it:
// " 12" and "012" are session 12. The first of an identifier counts.
std::string claveDeSesion(std::string_view id);

}  // namespace vestran
