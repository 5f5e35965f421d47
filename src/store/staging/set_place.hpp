#pragma once

// The kinds of set vestran keeps in a folder, each in folders of its own there: the
// planner's tables (written by an export, or put back by a restore) and a document's
// result (written by an import, or put back). A new set is written in its kind's staging
// folder before it takes its place; the set it replaces is kept in its kind's folder of
// earlier versions, to go back to. Both kinds are kept and put back by one mechanism
// (StagedSet), and each speaks of itself in its own words.

#include <span>
#include <string_view>

namespace vestran {

// How the messages about a kind of set name it and its folder, in Spanish, agreeing in
// gender and number.
struct SetWords {
  std::string_view folder;            // "la carpeta del planificador"
  std::string_view newOnes;           // "las tablas nuevas"
  std::string_view earlierOnes;       // "las anteriores"
  std::string_view them;              // "las": the new ones, after a verb
  std::string_view wereComplete;      // "ya estaban completas"
  std::string_view areComplete;       // "Ya están completas"
  std::string_view couldNotPlace;     // "No se pudieron colocar las tablas nuevas"
  std::string_view couldNotPrepare;   // "No se pudieron preparar las tablas nuevas"
  std::string_view putBack;           // "Se han vuelto a poner las anteriores."
  std::string_view placedButNotKept;  // "Las tablas nuevas están en su sitio, pero no se
                                      // pudieron guardar las que reemplazaron"
  std::string_view noWayBackYet;      // "así que por ahora no se pueden restaurar"
  std::string_view otherRuns;         // "Otra exportación o importación": a run that holds the
                                      // folder
  std::string_view stoppedRun;        // "Una exportación o restauración anterior"
  std::string_view aRun;              // "una exportación"
  std::string_view nextRun;           // "exporte, importe o restaure"
  std::string_view untouched;         // "No se ha modificado ninguna tabla."
  std::string_view stagedFor;         // "preparar las tablas nuevas"
  std::string_view keptFor;           // "guardar las tablas anteriores"
  std::string_view keptWhere;         // "donde vestran guarda las tablas que reemplaza para poder
                                      // restaurarlas"
  std::string_view nothingKept;       // why a restore finds nothing, and what to do
  std::string_view dontUse;           // "no use el planificador con las tablas de esta carpeta"
  std::string_view otherFolder;       // "o elija otra carpeta del planificador"
  std::string_view aMember;           // "La tabla", "El archivo": a member marked read-only
};

struct SetPlace {
  std::string_view kind;     // what the set is, for the name of a finished set's folder
  std::string_view staging;  // the folder a new set is written in, inside the set's folder
  std::string_view earlier;  // the folder of the earlier versions kept
  SetWords words;
};

// The planner's tables: "vestran-exportacion", "vestran-tablas-anteriores".
extern const SetPlace kTablePlace;
// The results of the documents of a folder: "vestran-importacion",
// "vestran-resultado-anterior" (which keeps one earlier result of each document).
extern const SetPlace kResultPlace;

// Every kind, in the order taking a folder sees to what stopped runs left of them.
std::span<const SetPlace* const> setPlaces();

}  // namespace vestran
