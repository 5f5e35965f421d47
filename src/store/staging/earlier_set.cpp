// The earlier versions kept beside the live files, and putting them back.

#include <algorithm>

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/copies.hpp"
#include "store/os/folders.hpp"
#include "store/os/obstacles.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"
#include "store/staging/detail/set_members.hpp"
#include "store/staging/detail/set_refusals.hpp"
#include "store/staging/staged_set.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;
using namespace staging;

fs::path earlierFolder(const fs::path& dir, const SetPlace& place) {
  return named(dir, place.earlier);
}

namespace {

// The names in the folder of earlier versions; none when there is no such folder. Throws
// TableError when it is there but cannot be read.
std::vector<fs::path> earlierEntries(const fs::path& dir, const SetPlace& place) {
  const fs::path earlier = earlierFolder(dir, place);
  if (os::entryAt(earlier) != Entrada::carpeta) return {};
  std::error_code ec;
  std::vector<fs::path> entries = os::listFolder(earlier, ec);
  if (ec) {
    throw TableError(
        parrafos({"No se puede leer la carpeta " + os::pathForUser(earlier) + ", " +
                      std::string(place.words.keptWhere) + ": " + os::describe(ec) + ".",
                  "Pida a quien administra el equipo permiso de lectura en ella.",
                  place.words.untouched}),
        {.file = earlier, .cause = ec});
  }
  return entries;
}

}  // namespace

std::vector<std::string> earlierTables(const fs::path& dir) {
  std::vector<std::string> tables;
  for (const fs::path& entry : earlierEntries(dir, kTablePlace)) {
    const std::string name = os::pathToUtf8(entry.filename());
    if (tableBaseName(name) + ".DBF" == asciiUpper(name)) tables.push_back(tableBaseName(name));
  }
  std::sort(tables.begin(), tables.end());
  return tables;
}

namespace {

// In a shared folder with the sticky bit, what another user put among the earlier
// versions is not put back in place of this user's files: that user may have put anything
// there.
void requireOwnVersions(const fs::path& dir, const SetPlace& place,
                        const std::vector<fs::path>& kept) {
  if (!os::isStickyFolder(dir)) return;
  const std::string me = os::currentUser();
  std::vector<fs::path> owned{earlierFolder(dir, place)};
  owned.insert(owned.end(), kept.begin(), kept.end());
  for (const fs::path& k : owned) {
    const std::string owner = os::ownerOf(k);
    if (owner.empty() || owner == me) continue;
    throw TableError(
        parrafos({"No se restaura nada: en la carpeta compartida " + os::pathForUser(dir) + ", " +
                      os::pathForUser(k) + " es del usuario " + owner + ", no de usted (" + me +
                      "): lo ha puesto ahí otro usuario, y vestran no lo pone en lugar de lo "
                      "suyo.",
                  "Pida a " + owner + " o a quien administra el equipo que lo quite de ahí.",
                  place.words.untouched}),
        {.file = k});
  }
}

// Refuses an earlier version of a table or a document that is not a regular file.
void requireFile(const fs::path& dir, const SetPlace& place, const fs::path& kept) {
  const Entrada e = os::entryAt(kept);
  if (e == Entrada::archivo) return;
  throw TableError(
      parrafos({"No se restaura nada: en la carpeta " + os::pathForUser(earlierFolder(dir, place)) +
                    ", " + std::string(place.words.keptWhere) + ", " +
                    os::pathToUtf8(kept.filename()) + " es " + std::string(unaEntrada(e)) +
                    ", no la copia que guardó vestran, y vestran no pone en su "
                    "lugar lo que otro puso ahí.",
                "Quite de ahí lo que hay (o cámbiele el nombre).", place.words.untouched}),
      {.file = kept});
}

// Each table and document of the earlier version of `layout`, and the name it gets in the
// set; checked as requireRestorable says.
std::vector<std::pair<fs::path, std::string>> restorableSources(const fs::path& dir,
                                                                const SetPlace& place,
                                                                const SetLayout& layout) {
  std::vector<std::pair<fs::path, std::string>> sources;
  if (!earlierEntries(dir, place).empty()) {
    const fs::path earlier = earlierFolder(dir, place);
    for (std::string_view name : layout.tables) {
      const std::string base = tableBaseName(name);
      if (const auto file = findTableFile(earlier, base))
        sources.emplace_back(*file, base + ".DBF");
    }
    for (std::string_view name : layout.documents) {
      const fs::path file = named(earlier, name);
      if (present(file)) sources.emplace_back(file, std::string(name));
    }
  }
  if (sources.empty()) {
    throw TableError("En " + std::string(place.words.folder) + " " + os::pathForUser(dir) + " " +
                         std::string(place.words.nothingKept) + "\n" +
                         std::string(place.words.untouched),
                     {.file = dir});
  }
  std::vector<fs::path> kept;
  for (const auto& [source, name] : sources) {
    requireFile(dir, place, source);
    kept.push_back(source);
  }
  requireOwnVersions(dir, place, kept);
  return sources;
}

}  // namespace

void requireRestorable(const fs::path& dir, const SetPlace& place, const SetLayout& layout) {
  restorableSources(dir, place, layout);
}

// The steps of the swap in the order a crash must find them, each with what it leaves for
// recovery: kept in one body, because their order is the guarantee.
CommitOutcome restoreEarlier(const fs::path& dir, const SetPlace& place, SetLayout layout,
                             std::string_view kind, const std::map<std::string, std::string>& given,
                             const std::function<void()>& afterPlaced) {
  const fs::path earlier = earlierFolder(dir, place);
  const std::vector<std::pair<fs::path, std::string>> sources =
      restorableSources(dir, place, layout);
  // The earlier version's own files go back with it when they are small files this user
  // can read; another is left out, unread, and the set goes without it.
  std::vector<std::string> leftOut;
  std::map<std::string, std::string> files = given;
  for (std::string_view name : layout.files) {
    if (given.contains(std::string(name))) continue;
    const os::SmallFile file = os::readSmallFile(named(earlier, name), layout.maxFileBytes);
    if (file.state == os::SmallFile::State::read) {
      files.emplace(std::string(name), file.bytes);
    } else if (file.state != os::SmallFile::State::missing) {
      leftOut.push_back(std::string(name) + " de " + os::pathForUser(earlier) + " " +
                        os::whyNotRead(file, layout.maxFileBytes) + ": no se restaura.");
    }
  }

  StagedSet set(dir, place, layout, kind);
  for (const auto& [source, fileName] : sources) {
    try {
      os::keepCopy(source, named(set.folder(), fileName));
    } catch (const os::FileError& e) {
      if (e.code().default_error_condition() == std::errc::too_many_symbolic_link_levels) {
        requireFile(dir, place, source);  // it became a link meanwhile
      }
      throw TableError(parrafos({"No se pudo leer " + os::pathForUser(source) +
                                     " para ponerlo en su lugar: " + os::describe(e.code()) + ".",
                                 os::nextStepFor(e.code()), place.words.untouched}),
                       {.file = source, .cause = e.code()});
    }
  }
  for (const auto& [name, content] : files) {
    try {
      os::writeFileAtomically(named(set.folder(), name), content, os::AtLink::replace,
                              os::sharedAccessIn(dir, os::NewEntry::file));
    } catch (const os::FileError& e) {
      throw TableError(
          parrafos({"No se pudo preparar la restauración en " + os::pathForUser(set.folder()) +
                        ": " + os::describe(e.code()) + ".",
                    place.words.untouched}),
          {.file = set.folder(), .cause = e.code()});
    }
  }
  CommitOutcome outcome = set.commit(EarlierGeneration::replace, afterPlaced);
  outcome.filesLeftOut.insert(outcome.filesLeftOut.begin(), leftOut.begin(), leftOut.end());
  return outcome;
}

}  // namespace vestran
