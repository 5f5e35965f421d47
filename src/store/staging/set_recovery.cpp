// What taking a folder does first: completing each set a stopped run decided on, and
// discarding each it did not.

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/detail/set_members.hpp"
#include "store/staging/detail/set_refusals.hpp"
#include "store/staging/detail/set_steps.hpp"
#include "store/staging/staged_set.hpp"

namespace vestran {

namespace fs = std::filesystem;
using namespace staging;

namespace {

// A set placed and noted, whose folder a kill kept from going: the last one's kind.
Recovery removeDoneFolders(const fs::path& dir) {
  Recovery recovery;
  std::error_code listed;
  for (const fs::path& entry : os::listFolder(dir, listed)) {
    const std::string name = os::pathToUtf8(entry.filename());
    if (!name.starts_with(kDoneFolder) || os::entryAt(entry) != Entrada::carpeta) continue;
    const std::string_view rest = std::string_view(name).substr(kDoneFolder.size());
    if (!rest.empty() && !rest.starts_with('-')) continue;
    recovery = {Recovery::Outcome::completed, std::string(rest.empty() ? rest : rest.substr(1))};
    os::removeFolder(entry);
  }
  return recovery;
}

// Completes or discards the set of one kind a stopped run left in `dir`.
Recovery recoverSet(const fs::path& dir, const SetPlace& place) {
  const fs::path folder = named(dir, place.staging);
  if (!present(folder)) return {};
  if (!present(named(folder, kDecidedMark))) {
    os::removeFolder(folder);
    if (present(folder)) refuseLeftover(dir, place, folder);
    return {Recovery::Outcome::discarded, {}};
  }
  const Mark mark = readMark(folder);
  try {
    if (!present(named(folder, kPlacedMark))) {
      checkReplaceable(dir, place, folder, mark.members, Step::recovery);
      std::vector<Held> held = holdAll(dir, place, folder, mark.members, Step::recovery);
      moveAll(dir, folder, held);
      held.clear();
      writeMark(folder, kPlacedMark, "");
    }
    settleEarlier(dir, place, folder, mark.members, mark.earlier);
  } catch (const os::FileError& e) {
    const SetWords& w = place.words;
    throw TableError(
        parrafos({std::string(w.stoppedRun) + " en " + std::string(w.folder) + " " +
                      os::pathForUser(dir) + " se interrumpió cuando " + std::string(w.newOnes) +
                      " " + std::string(w.wereComplete) +
                      ", y vestran no ha podido terminar de colocar" + std::string(w.them) + ": " +
                      os::describe(e.code()) + ".",
                  "Vuelva a intentarlo; si vuelve a fallar, pida ayuda a quien administra el "
                  "equipo, y hasta entonces " +
                      std::string(w.dontUse) + "."}),
        {.file = dir, .cause = e.code()});
  }
  removeDoneFolder(dir, folder, mark.kind);
  return {Recovery::Outcome::completed, mark.kind};
}

}  // namespace

Recovery recoverStagedSets(const fs::path& dir) {
  for (const SetPlace* place : setPlaces()) {
    requireOwnFolder(dir, place->staging, place->words.stagedFor, place->words);
    requireOwnFolder(dir, place->earlier, place->words.keptFor, place->words);
  }
  Recovery recovery = removeDoneFolders(dir);
  for (const SetPlace* place : setPlaces()) {
    const Recovery r = recoverSet(dir, *place);
    if (r.outcome == Recovery::Outcome::completed ||
        (r.outcome == Recovery::Outcome::discarded &&
         recovery.outcome == Recovery::Outcome::none)) {
      recovery = r;
    }
  }
  return recovery;
}

}  // namespace vestran
