#include "store/staging/staged_set.hpp"

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/fault_points.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/staging/detail/set_members.hpp"
#include "store/staging/detail/set_refusals.hpp"
#include "store/staging/detail/set_steps.hpp"
#include "store/table/table_files.hpp"

namespace vestran {

namespace fs = std::filesystem;
using namespace staging;

StagedSet::StagedSet(const fs::path& dir, const SetPlace& place, SetLayout layout,
                     std::string_view kind)
    : dir_(dir), place_(&place), folder_(named(dir, place.staging)), layout_(layout), kind_(kind) {
  for (std::string_view n : layout.tables) tables_.push_back(tableBaseName(n));
  for (std::string_view n : layout.files) files_.emplace_back(n);
  for (std::string_view n : layout.documents) documents_.emplace_back(n);
  // Taking the folder has completed or discarded what a stopped run left here.
  if (present(folder_)) refuseLeftover(dir_, place, folder_);
  std::error_code ec;
  os::createSharedFolder(folder_, ec);
  if (ec) {
    const bool denied = ec.default_error_condition() == std::errc::permission_denied ||
                        ec.default_error_condition() == std::errc::read_only_file_system;
    throw TableError(parrafos({"No se puede escribir en " + std::string(place.words.folder) + " " +
                                   os::pathForUser(dir_) + ": " + os::describe(ec) + ".",
                               denied ? "Pida a quien administra el equipo permiso de escritura en "
                                        "ella, " +
                                            std::string(place.words.otherFolder) + "."
                                      : std::string(os::nextStepFor(ec)),
                               place.words.untouched}),
                     {.file = dir_, .cause = ec});
  }
}

StagedSet::~StagedSet() {
  if (!committed_ && !present(named(folder_, kDecidedMark))) os::removeFolder(folder_);
}

void StagedSet::requireReplaceable() const {
  const std::vector<Member> members = membersOf(dir_, {}, tables_, files_, documents_, nullptr);
  checkReplaceable(dir_, *place_, folder_, members, Step::own);
  for (const Member& m : members) {
    if (m.kind != Member::Kind::file) holdLive(dir_, *place_, m, Step::own);
  }
}

// The steps of putting a set in place in the order a crash must find them, each with what
// it leaves for recovery: kept in one body, because their order is the guarantee.
CommitOutcome StagedSet::commit(EarlierGeneration earlier,
                                const std::function<void()>& afterPlaced) {
  const SetWords& w = place_->words;
  const auto start = std::chrono::steady_clock::now();
  CommitOutcome outcome;
  const std::vector<Member> members =
      membersOf(dir_, folder_, tables_, files_, documents_, &outcome.filesLeftOut);
  checkReplaceable(dir_, *place_, folder_, members, Step::own);
  std::vector<Held> held = holdAll(dir_, *place_, folder_, members, Step::own);
  const fs::path copies = named(folder_, kReplacedFolder);
  keepLive(dir_, *place_, held, copies, layout_.maxFileBytes, outcome.filesLeftOut);
  try {
    os::syncDirectory(copies);
    os::syncDirectory(folder_);
    faults::reach("colocar:antes-de-decidir");
    writeMark(folder_, kDecidedMark, markText(members, kind_, earlier));
  } catch (const os::FileError& e) {
    // The mark may stand though the disk could not confirm it: it goes, so that no later
    // run puts in place a set this one says it left out.
    std::error_code ec;
    fs::remove(named(folder_, kDecidedMark), ec);
    if (present(named(folder_, kDecidedMark))) {
      throw TableError(parrafos({std::string(w.couldNotPlace) + " en " + os::pathForUser(dir_) +
                                     ": " + os::describe(e.code()) + ".",
                                 std::string(w.areComplete) + ": vestran " + std::string(w.them) +
                                     " colocará la próxima vez que " + std::string(w.nextRun) +
                                     " en esta carpeta.",
                                 os::nextStepFor(e.code())}),
                       {.file = folder_, .cause = e.code()});
    }
    throw TableError(parrafos({std::string(w.couldNotPrepare) + " en " + os::pathForUser(folder_) +
                                   ": " + os::describe(e.code()) + ".",
                               os::nextStepFor(e.code()), w.untouched}),
                     {.file = folder_, .cause = e.code()});
  }
  faults::reach("colocar:decidido");

  try {
    moveAll(dir_, folder_, held);
  } catch (const std::exception& failure) {
    // Let go of what is still held, so that it can move back.
    for (Held& h : held) {
      h.newFile.close();
      h.live.clear();
    }
    try {
      putBack(dir_, copies, held);
      fs::remove(named(folder_, kDecidedMark));
    } catch (const std::exception&) {
      throw TableError(
          parrafos({std::string(w.couldNotPlace) + " (" + reasonOf(failure) +
                        "), ni volver a dejar " + std::string(w.earlierOnes) + ": " +
                        std::string(w.folder) + " " + os::pathForUser(dir_) +
                        " tiene ahora parte de lo uno y parte de lo otro.",
                    "Hasta que se arregle, " + std::string(w.dontUse) + ". vestran " +
                        std::string(w.them) + " terminará de colocar la próxima vez que " +
                        std::string(w.nextRun) +
                        " en esta carpeta; si vuelve a fallar, pida ayuda a quien administra "
                        "el equipo."}),
          {.file = dir_});
    }
    throw TableError(parrafos({std::string(w.couldNotPlace) + " en " + os::pathForUser(dir_) +
                                   ": " + reasonOf(failure) + ".",
                               std::string(w.putBack) +
                                   " Vuelva a intentarlo; si vuelve a fallar, pida ayuda a quien "
                                   "administra el equipo.",
                               w.untouched}),
                     {.file = dir_});
  }
  held.clear();
  committed_ = true;
  try {
    writeMark(folder_, kPlacedMark, "");
    settleEarlier(dir_, *place_, folder_, members, earlier);
  } catch (const std::exception& e) {
    // The new set is in place: the job is done, without its way back for now.
    outcome.warning = std::string(w.placedButNotKept) + " (" + reasonOf(e) + "), " +
                      std::string(w.noWayBackYet) +
                      ". vestran lo intentará de nuevo la próxima vez que trabaje en esta "
                      "carpeta.";
    if (afterPlaced) afterPlaced();
    outcome.duration = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    return outcome;
  }
  if (afterPlaced) afterPlaced();
  removeDoneFolder(dir_, folder_, kind_);
  outcome.duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  return outcome;
}

}  // namespace vestran
