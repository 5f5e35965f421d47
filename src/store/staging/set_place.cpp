#include "store/staging/set_place.hpp"

#include "comun/Mensajes.hpp"

namespace vestran {

const SetPlace kTablePlace{
    .kind = "tablas",
    .staging = "vestran-exportacion",
    .earlier = "vestran-tablas-anteriores",
    .words = {
        .folder = "la carpeta del planificador",
        .newOnes = "las tablas nuevas",
        .earlierOnes = "las anteriores",
        .them = "las",
        .wereComplete = "ya estaban completas",
        .areComplete = "Ya están completas",
        .couldNotPlace = "No se pudieron colocar las tablas nuevas",
        .couldNotPrepare = "No se pudieron preparar las tablas nuevas",
        .putBack = "Se han vuelto a poner las anteriores.",
        .placedButNotKept = "Las tablas nuevas están en su sitio, pero no se pudieron guardar "
                            "las que reemplazaron",
        .noWayBackYet = "así que por ahora no se pueden restaurar",
        .otherRuns = "Otra exportación o importación",
        .stoppedRun = "Una exportación o restauración anterior",
        .aRun = "una exportación",
        .nextRun = "exporte, importe o restaure",
        .untouched = kNingunaTablaModificada,
        .stagedFor = "preparar las tablas nuevas",
        .keptFor = "guardar las tablas anteriores",
        .keptWhere = "donde vestran guarda las tablas que reemplaza para poder restaurarlas",
        .nothingKept = "no hay tablas anteriores que restaurar: vestran guarda las que "
                       "reemplaza cada exportación, y aquí aún no ha reemplazado ninguna.\n"
                       "Si quiere otras tablas, exporte el documento del que salieron.",
        .dontUse = "no use el planificador con las tablas de esta carpeta",
        .otherFolder = "o elija otra carpeta del planificador",
        .aMember = "La tabla",
    }};

const SetPlace kResultPlace{
    .kind = "resultado",
    .staging = "vestran-importacion",
    .earlier = "vestran-resultado-anterior",
    .words = {
        .folder = "la carpeta del documento",
        .newOnes = "el resultado nuevo",
        .earlierOnes = "el anterior",
        .them = "lo",
        .wereComplete = "ya estaba completo",
        .areComplete = "Ya está completo",
        .couldNotPlace = "No se pudo colocar el resultado nuevo",
        .couldNotPrepare = "No se pudo preparar el resultado nuevo",
        .putBack = "El resultado anterior sigue en su lugar.",
        .placedButNotKept = "El resultado nuevo está en su sitio, pero no se pudo guardar el "
                            "que reemplazó",
        .noWayBackYet = "así que por ahora no se puede volver a él",
        .otherRuns = "Otra importación o vuelta al resultado anterior",
        .stoppedRun = "Una importación o una vuelta al resultado anterior",
        .aRun = "una importación",
        .nextRun = "importe o vuelva al resultado anterior",
        .untouched = kNingunArchivoEscrito,
        .stagedFor = "preparar el resultado nuevo",
        .keptFor = "guardar el resultado anterior",
        .keptWhere = "donde vestran guarda el resultado que reemplaza cada importación, para "
                     "poder volver a él",
        .nothingKept = "no hay ningún resultado anterior guardado: vestran guarda el que "
                       "reemplaza cada importación, y aquí aún no ha reemplazado ninguno.",
        .dontUse = "no lleve a Colmeda el resultado de esta carpeta",
        .otherFolder = "o copie el documento de Colmeda a una carpeta suya en la que pueda "
                       "escribir (por ejemplo, Documentos) y elíjalo allí",
        .aMember = "El archivo",
    }};

std::span<const SetPlace* const> setPlaces() {
  static const SetPlace* const places[] = {&kTablePlace, &kResultPlace};
  return places;
}

}  // namespace vestran
