#include "store/staging/held_folder.hpp"

#include <chrono>

#include "comun/Fechas.hpp"
#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/folders.hpp"
#include "store/os/obstacles.hpp"
#include "store/os/paths.hpp"
#include "store/os/temporaries.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// Left in the folder for good: removing it when a run ends would let two later runs lock
// two different files of that name.
constexpr std::string_view kLockFile = "vestran.lck";

std::string upperFirst(std::string_view s) {
  std::string t(s);
  if (!t.empty() && t[0] >= 'a' && t[0] <= 'z') t[0] = static_cast<char>(t[0] - 'a' + 'A');
  return t;
}

// What a run writes into the lock file it holds: who it is, and since when.
std::string holderNote() {
  return "usuario=" + os::currentUser() + "\r\nequipo=" + os::machineName() +
         "\r\ndesde=" + instanteEnUtc(std::chrono::system_clock::now()) + "\r\n";
}

// " (de ana en el equipo SECRETARIA, desde el 14/12/2026 a las 10:20)", from the note of
// the run that holds the lock file; empty when it says nothing.
std::string holderInWords(const fs::path& lockPath) {
  std::string user, machine;
  std::optional<Instante> since;
  const std::string note = os::LockFile::noteOf(lockPath);
  std::size_t start = 0;
  while (start < note.size()) {
    const std::size_t end = std::min(note.find('\n', start), note.size());
    std::string_view line = std::string_view(note).substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string value = legible(line.substr(equals + 1));
    if (key == "usuario") user = value;
    if (key == "equipo") machine = value;
    if (key == "desde") since = instanteDeUtc(value);
  }
  if (user.empty()) return {};
  std::string s = " (de " + user;
  if (!machine.empty()) s += " en el equipo " + machine;
  if (since) s += ", desde el " + fechaParaElUsuario(*since);
  return s + ")";
}

}  // namespace

HeldFolder HeldFolder::take(const fs::path& dir, const SetPlace& place) {
  const SetWords& w = place.words;
  HeldFolder folder;
  folder.dir_ = dir;
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    throw TableError(
        parrafos({upperFirst(w.folder) + " " + os::pathForUser(dir) +
                      " no es una carpeta, sino un archivo.",
                  "Elija la carpeta donde están las tablas de Dalmerin.", kNadaModificado}),
        {.file = dir});
  }
  const fs::path lockPath = dir / std::string(kLockFile);
  try {
    folder.lock_ = os::LockFile::take(lockPath);
    folder.lock_.note(holderNote());
  } catch (const os::FileHeld&) {
    throw FolderBusyError(parrafos({std::string(w.otherRuns) + holderInWords(lockPath) +
                                        " está usando " + std::string(w.folder) + " " +
                                        os::pathForUser(dir) + "; inténtelo cuando termine.",
                                    kNadaModificado}),
                          {.file = dir});
  } catch (const os::FileError& e) {
    const auto c = e.code().default_error_condition();
    // A folder this user cannot write to: nothing of it can be replaced, and opening its
    // files says so; such a run changes nothing there and needs no lock.
    const bool missing = c == std::errc::no_such_file_or_directory;
    if ((missing || c == std::errc::permission_denied || c == std::errc::read_only_file_system) &&
        !os::canCreateFilesIn(dir)) {
      folder.unlocked_ = true;
    } else if (c == std::errc::too_many_symbolic_link_levels) {
      throw TableError(parrafos({"En " + std::string(w.folder) + " " + os::pathForUser(dir) +
                                     " hay un enlace llamado " + std::string(kLockFile) +
                                     " donde vestran guarda su marca de uso. Bórrelo y vuelva a "
                                     "intentarlo.",
                                 kNadaModificado}),
                       {.file = lockPath});
    } else {
      throw TableError(
          parrafos({"No se puede usar " + std::string(w.folder) + " " + os::pathForUser(dir) +
                        ": vestran no puede abrir su marca "
                        "de uso " +
                        os::pathForUser(lockPath) + " (" + os::describe(e.code()) +
                        "). Si la creó otro usuario, pídale a él o a quien administra "
                        "el equipo que la borre.",
                    kNadaModificado}),
          {.file = lockPath});
    }
  }
  if (!folder.unlocked_) {
    // What a stopped run left is seen to before anything else.
    folder.recovered_ = recoverStagedSets(dir);
    os::removeStaleTemporaries(dir);
  }
  return folder;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same =
      fs::equivalent(a.empty() ? fs::path(".") : a, b.empty() ? fs::path(".") : b, ec);
  return same && !ec;
}

}  // namespace vestran
