#pragma once

// Writing the lessons the decision lets through as the <horario> section's markup: each
// as the session it goes to, in its room unless the document no longer has it; and what
// is left out, said lesson by lesson for the details and once per subject, group and
// teacher (or room) for the summary.

#include <cstddef>
#include <string>
#include <vector>

#include "importar/ClasesEnMarcado.hpp"
#include "importar/DecisionDeImportacion.hpp"
#include "importar/LecturaDeSoluc.hpp"
#include "importar/PalabrasDeImportacion.hpp"
#include "mensajes/Resumen.hpp"

namespace vestran {

struct ClasesEscritas {
  std::size_t tramos = 0;  // lessons written, one <tramo> each
  // Lessons left out because Colmeda removed their session, or changed its subject, group
  // or teacher, after the export: each subject, group and teacher named once, every
  // lesson in `noEscritas`.
  Casos quitadas, cambiadas;
  std::vector<std::string> noEscritas;
  // Rooms the document no longer has, by name (their lessons written without a room),
  // and how many lessons that left roomless.
  Casos aulasQuitadas;
  std::size_t clasesSinSuAula = 0;
  Casos choques;  // lessons that cannot both happen
};

// Appends to `marcado` a <tramo> for each placed lesson whose session the document has as
// the tables say; names the rest.
ClasesEscritas escribirClases(ClasesEnMarcado& marcado, const SolucionLeida& solucion,
                              const Decision& decision, const PalabrasDeImportacion& palabras);

}  // namespace vestran
