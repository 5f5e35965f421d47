#include "store/staging/staged_tables.hpp"

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/fault_points.hpp"
#include "store/os/exclusive_file.hpp"
#include "store/os/folders.hpp"
#include "store/os/obstacles.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"
#include "store/table/table.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagingFolder = "vestran-exportacion";
constexpr std::string_view kEarlierFolder = "vestran-tablas-anteriores";
// Inside the staging folder: the copy of the set being replaced, and the earlier
// generation it replaces while it is let go.
constexpr std::string_view kReplacedFolder = "anterior";
constexpr std::string_view kDiscardedFolder = "descartadas";
constexpr std::string_view kDiscardedIndexes = "indices";
// Written once every table of the set and the copy of the earlier set are on disk; from
// then on the set replaces the live tables, if need be by the next run. It lists the
// set's names, "+NAME" for a new table and "-NAME" for a live table the set removes
// ("+@NAME", "-@NAME" for the files that travel with the tables), and "=KIND", what the
// set is for.
constexpr std::string_view kDecidedMark = "COMPLETA";
// Written once every table is in place.
constexpr std::string_view kPlacedMark = "COLOCADAS";
// The set's folder once its set is placed and its run has noted what it did, followed by
// "-KIND": a run killed while removing it still counts as completed.
constexpr std::string_view kDoneFolder = "vestran-terminada";

// One member of a set.
struct Entry {
  std::string name;   // "ASIGT" for a table, the whole name for a file
  bool table = true;  // a table, or a file that travels with the tables
  bool isNew = true;  // the set has a new one of this name; else the live one goes

  std::string fileName() const { return table ? name + ".DBF" : name; }
};

fs::path named(const fs::path& dir, std::string_view name) {
  return dir / os::pathFromUtf8(std::string(name));
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The live files of a member, the exact name first: a table's name may be there in
// other letter cases.
std::vector<fs::path> liveFiles(const fs::path& dir, const Entry& e) {
  if (e.table) return filesNamedIgnoringCase(dir, e.fileName());
  const fs::path file = named(dir, e.fileName());
  return present(file) ? std::vector<fs::path>{file} : std::vector<fs::path>{};
}

std::vector<fs::path> indexFiles(const fs::path& dir, const Entry& e) {
  return e.table ? filesNamedIgnoringCase(dir, e.name + ".MDX") : std::vector<fs::path>{};
}

// Whether a run puts its own set in place, or completes one a stopped run decided on:
// what a message says next differs.
enum class Step { own, recovery };

std::string afterwards(Step step) {
  return step == Step::own ? std::string(kNingunaTablaModificada) : std::string();
}

TableLockedError heldByAnother(const Entry& e, const fs::path& file, Step step) {
  return heldByAnotherProgram(
      e.name, file,
      step == Step::recovery
          ? "Una exportación o restauración anterior en esta carpeta se interrumpió cuando sus "
            "tablas nuevas ya estaban completas; vestran las terminará de colocar en cuanto "
            "el otro programa las deje."
          : kNingunaTablaModificada);
}

// What stands in the way, in the user's words, and what to do about it.
std::pair<std::string, std::string> inWords(const os::Obstacle& o, const fs::path& dir) {
  using Kind = os::Obstacle::Kind;
  const std::string name = os::pathToUtf8(o.path.filename());
  const std::string where = o.path.parent_path() == dir
                                ? "la carpeta del planificador " + os::pathForUser(dir)
                                : "la carpeta " + os::pathForUser(o.path.parent_path());
  const bool earlier =
      o.path == named(dir, kEarlierFolder) || o.path.parent_path() == named(dir, kEarlierFolder);
  const std::string me = os::currentUser();
  switch (o.kind) {
    case Kind::link:
      return {"En " + where + ", " + name +
                  " es un enlace a otro archivo, no una tabla: vestran no copia lo que señala un "
                  "enlace.",
              "Bórrelo (o ponga en su lugar la tabla misma) y vuelva a intentarlo."};
    case Kind::notAFile:
      return {"En " + where + ", " + name + " no es un archivo (es una carpeta u otra cosa).",
              "Cámbielo de nombre o bórrelo y vuelva a intentarlo."};
    case Kind::readOnly:
      return {"La tabla " + name + " de " + where +
                  " está marcada como de solo lectura, y vestran no la reemplaza.",
              "Si quiere que la reemplace, quítele esa marca (en las propiedades del archivo) y "
              "vuelva a intentarlo."};
    case Kind::folderNotWritable:
      if (earlier) {
        return {"La carpeta " + os::pathForUser(o.path) +
                    ", donde vestran guarda las tablas que reemplaza para poder restaurarlas, es "
                    "del usuario " +
                    o.owner + ", y usted (" + me + ") no tiene permiso para cambiarla.",
                "Pida a " + o.owner +
                    " que la borre (solo guarda esa copia), o a quien administra el equipo que le "
                    "dé permiso sobre ella; después vuelva a intentarlo."};
      }
      return {"Usted (" + me + ") no tiene permiso para cambiar los archivos de la carpeta " +
                  os::pathForUser(o.path) + ", que es del usuario " + o.owner + ".",
              "Pida a quien administra el equipo permiso de escritura en ella, o elija otra "
              "carpeta del planificador."};
    case Kind::ownedByAnother:
      return {"En la carpeta compartida " + os::pathForUser(o.path.parent_path()) + ", " + name +
                  " es del usuario " + o.owner + ", y solo " + o.owner +
                  " puede reemplazarlo o quitarlo (usted es " + me + ").",
              "Pida a " + o.owner +
                  " que haga este trabajo, o a quien administra el equipo que le dé a usted la "
                  "propiedad de esos archivos."};
  }
  return {"No se puede cambiar " + os::pathForUser(o.path) + ".", ""};
}

// Refuses a set this user could not finish: `o` stands in the way.
[[noreturn]] void refuse(const os::Obstacle& o, const fs::path& dir, const fs::path& staging,
                         Step step) {
  auto [what, next] = inWords(o, dir);
  if (step == Step::recovery) {
    const std::string owner = os::ownerOf(staging);
    what = "Una exportación o restauración anterior en la carpeta del planificador " +
           os::pathForUser(dir) +
           " se interrumpió cuando sus tablas nuevas ya estaban completas, y vestran tiene que "
           "terminar de colocarlas antes de hacer nada más en ella, pero no puede: " +
           what;
    if (!owner.empty() && owner != os::currentUser()) {
      next += " También se terminarán en cuanto " + owner +
              ", que empezó aquella, abra vestran y exporte, importe o restaure en esta "
              "carpeta.";
    }
    next += " Hasta entonces no use el planificador con las tablas de esta carpeta.";
  }
  throw TableError(parrafos({what, next, afterwards(step)}), {.file = o.path});
}

// Refuses, before anything moves, a set this user could not put in place: a live file of
// the set that is a link, read-only or another user's, and an earlier generation that
// could not be replaced with everything in it.
void checkReplaceable(const fs::path& dir, const fs::path& staging,
                      const std::vector<Entry>& entries, Step step) {
  for (const Entry& e : entries) {
    for (const fs::path& live : liveFiles(dir, e)) {
      auto o = os::obstacleToReplacing(live);
      // A file that travels with the tables and is a link or a pipe is replaced itself,
      // unread: nothing it points to is touched.
      if (o && !e.table &&
          (o->kind == os::Obstacle::Kind::link || o->kind == os::Obstacle::Kind::notAFile)) {
        o = os::obstacleToMoving(live);
      }
      if (o) refuse(*o, dir, staging, step);
    }
    for (const fs::path& index : indexFiles(dir, e)) {
      if (auto o = os::obstacleToMoving(index)) refuse(*o, dir, staging, step);
    }
  }
  const fs::path earlier = named(dir, kEarlierFolder);
  if (!present(earlier)) return;
  if (auto o = os::obstacleToMoving(earlier)) refuse(*o, dir, staging, step);
  std::error_code ec;
  for (const fs::path& entry : os::listFolder(earlier, ec)) {
    if (auto o = os::obstacleToMoving(entry)) refuse(*o, dir, staging, step);
  }
  if (ec) {
    refuse({os::Obstacle::Kind::folderNotWritable, earlier, os::ownerOf(earlier)}, dir, staging,
           step);
  }
}

// What is held of one member while it is moved into place, and what became of it.
struct Held {
  Entry entry;
  fs::path staged;                      // the new file; empty when there is none
  os::ExclusiveFile newFile;            // held across the move where the system allows it
  std::vector<os::ExclusiveFile> live;  // the file it replaces, in any letter case
  fs::path copiedFrom;                  // the live file copied to the replaced set
  bool moved = false;                   // the new file is in place
  // The indexes of the live table, moved aside into the set's folder: where they were.
  std::vector<std::pair<fs::path, fs::path>> indexes;
  bool removed = false;  // the live file copied is gone
};

// Holds the live files of a member, the exact name first; throws, holding nothing, when
// another program holds one, or (for a run's own set) when one cannot be read for its copy.
std::vector<os::ExclusiveFile> holdLive(const fs::path& dir, const Entry& e, Step step) {
  std::vector<os::ExclusiveFile> held;
  for (const fs::path& live : liveFiles(dir, e)) {
    try {
      held.push_back(os::ExclusiveFile::open(live, os::WhenHeld::retry, os::AtOpenLink::refuse));
    } catch (const os::FileHeld&) {
      throw heldByAnother(e, live, step);
    } catch (const os::FileError& error) {
      // A stopped run's set is completed over whatever stands there; a run's own set
      // keeps a copy of every file it replaces, so it must read them.
      if (step == Step::own) {
        throw TableError(parrafos({"No se puede leer " + os::pathForUser(live) +
                                       " para guardar una copia antes de reemplazarlo: " +
                                       os::describe(error.code()) + ".",
                                   "Compruebe que puede leer los archivos de la carpeta del "
                                   "planificador y vuelva a intentarlo.",
                                   kNingunaTablaModificada}),
                         {.table = e.name, .file = live, .cause = error.code()});
      }
    }
  }
  return held;
}

// Holds the live files of every member and the new files still staged; throws, holding
// nothing, when another program holds one.
std::vector<Held> holdAll(const fs::path& dir, const fs::path& folder,
                          const std::vector<Entry>& entries, Step step) {
  std::vector<Held> held;
  for (const Entry& e : entries) {
    Held h;
    h.entry = e;
    // A file that travels with the tables is read for its copy, if at all, when copied.
    if (e.table) h.live = holdLive(dir, e, step);
    if (!h.live.empty()) h.copiedFrom = h.live.front().path();
    const fs::path staged = named(folder, e.fileName());
    if (e.isNew && present(staged)) {
      h.staged = staged;
      try {
        h.newFile = os::ExclusiveFile::open(h.staged);
      } catch (const std::exception& ex) {
        throw TableError("No se puede leer el archivo nuevo " + e.fileName() + ": " + ex.what(),
                         {.table = e.name, .file = h.staged});
      }
    }
    held.push_back(std::move(h));
  }
  return held;
}

// Copies each held live table into `copies`, through the handle that holds it, with its
// own permissions: the copy gets no reader the file did not have. A live file that travels
// with the tables is copied only when it is a small regular file this user can read;
// `leftOut` says why another was not.
void copyLiveFiles(const fs::path& dir, std::vector<Held>& held, const fs::path& copies,
                   std::uint64_t maxFileBytes, std::vector<std::string>& leftOut) {
  std::error_code ec;
  os::createSharedFolder(copies, ec);
  if (ec) {
    throw TableError(parrafos({"No se pudo crear la carpeta " + os::pathForUser(copies) +
                                   " para guardar las tablas anteriores: " + os::describe(ec) + ".",
                               kNingunaTablaModificada}),
                     {.file = copies, .cause = ec});
  }
  for (Held& h : held) {
    const fs::path copy = named(copies, h.entry.fileName());
    std::string bytes;
    os::Permissions permissions;
    if (!h.entry.table) {
      const fs::path live = named(dir, h.entry.fileName());
      const os::SmallFile file = os::readSmallFile(live, maxFileBytes);
      if (file.state == os::SmallFile::State::missing) continue;
      if (file.state != os::SmallFile::State::read) {
        leftOut.push_back(h.entry.fileName() + " " + os::whyNotRead(file, maxFileBytes) +
                          ": no se guarda una copia, y el nuevo ocupa su lugar.");
        continue;
      }
      bytes = file.bytes;
      permissions = os::sharedAccessIn(dir, os::NewEntry::file);
      h.copiedFrom = live;
    } else if (h.live.empty()) {
      continue;
    }
    try {
      if (h.entry.table) {
        const os::ExclusiveFile& source = h.live.front();
        bytes = source.readAll();
        permissions = source.permissions();
      }
      os::writeFileAtomically(copy, bytes, os::AtLink::replace, permissions);
    } catch (const os::FileError& e) {
      throw TableError(parrafos({"No se pudo guardar una copia de " + h.entry.fileName() + ": " +
                                     os::describe(e.code()) + ".",
                                 os::isDiskFull(e.code()) ? "Libere espacio en el disco y vuelva "
                                                            "a intentarlo."
                                                          : kCompruebeElDisco,
                                 kNingunaTablaModificada}),
                       {.table = h.entry.name, .file = copy, .cause = e.code()});
    }
  }
}

std::string markText(const std::vector<Entry>& entries, std::string_view kind,
                     EarlierGeneration earlier) {
  std::string text;
  if (!kind.empty()) text += "=" + std::string(kind) + "\n";
  if (earlier == EarlierGeneration::keep) text += "~\n";
  for (const Entry& e : entries) {
    text += std::string(e.isNew ? "+" : "-") + (e.table ? "" : "@") + e.name + "\n";
  }
  return text;
}

struct Mark {
  std::vector<Entry> entries;
  std::string kind;
  EarlierGeneration earlier = EarlierGeneration::replace;
};

// What a decided mark lists; for a mark without a list, the staged tables.
Mark readMark(const fs::path& folder) {
  Mark mark;
  std::string text;
  try {
    text = os::readWholeFile(named(folder, kDecidedMark));
  } catch (const os::FileError&) {
  }
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (line.size() > 1 && line[0] == '=') {
      mark.kind = std::string(line.substr(1));
    } else if (line == "~") {
      mark.earlier = EarlierGeneration::keep;
    } else if (line.size() > 1 && (line[0] == '+' || line[0] == '-')) {
      const bool isNew = line[0] == '+';
      line.remove_prefix(1);
      if (line.starts_with('@') && line.size() > 1) {
        mark.entries.push_back({std::string(line.substr(1)), false, isNew});
      } else {
        mark.entries.push_back({tableBaseName(line), true, isNew});
      }
    }
  }
  if (!mark.entries.empty()) return mark;
  std::error_code ec;
  for (const fs::path& entry : os::listFolder(folder, ec)) {
    const std::string name = os::pathToUtf8(entry.filename());
    if (tableBaseName(name) + ".DBF" == asciiUpper(name))
      mark.entries.push_back({tableBaseName(name), true, true});
  }
  std::sort(mark.entries.begin(), mark.entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return mark;
}

void writeMark(const fs::path& folder, std::string_view mark, std::string_view text) {
  os::writeFileAtomically(named(folder, mark), text, os::AtLink::replace);
}

// Moves every held new file into place, each in one step, then removes the live files
// the set does not have and the copies of a name in another letter case; the indexes of
// the tables replaced go last. Records what moved, for putBack. Throws os::FileError.
void moveAll(const fs::path& dir, const fs::path& folder, std::vector<Held>& held) {
  for (Held& h : held) {
    // A new file already moved by a stopped run: nothing left to do for it.
    if (h.staged.empty()) continue;
    // Windows moves and removes no file that is open.
    if (!os::kRenamesOpenFiles) {
      h.newFile.close();
      h.live.clear();
    }
    os::replaceFile(h.staged, named(dir, h.entry.fileName()));
    h.moved = true;
    faults::reach("colocar:tabla");
  }
  for (Held& h : held) {
    if (!os::kRenamesOpenFiles) h.live.clear();
    const fs::path target = named(dir, h.entry.fileName());
    for (const fs::path& other : liveFiles(dir, h.entry)) {
      std::error_code ec;
      if (h.entry.isNew && fs::equivalent(other, target, ec) && !ec) continue;
      if (!fs::remove(other, ec) && ec) {
        os::throwFileError("No se pudo quitar", other, ec);
      }
      if (other == h.copiedFrom) h.removed = true;
    }
  }
  // The indexes of the tables replaced go aside, with the set's folder, until the set
  // stands: a move undone brings them back.
  const fs::path aside = named(folder, kDiscardedIndexes);
  for (Held& h : held) {
    for (const fs::path& index : indexFiles(dir, h.entry)) {
      std::error_code ec;
      fs::create_directories(aside, ec);
      const fs::path to = aside / index.filename();
      fs::rename(index, to, ec);
      if (ec) {
        fs::remove(index, ec);
      } else {
        h.indexes.emplace_back(index, to);
      }
    }
  }
  os::syncDirectory(dir);
}

// Undoes what moveAll did, from the copy of the replaced set: after it the live files are
// those of before (but for copies of a name in another letter case). Throws os::FileError.
void putBack(const fs::path& dir, const fs::path& copies, const std::vector<Held>& held) {
  for (const Held& h : held) {
    const fs::path target = named(dir, h.entry.fileName());
    const fs::path copy = named(copies, h.entry.fileName());
    const bool replacedInPlace = h.moved && !h.copiedFrom.empty() && h.copiedFrom == target;
    if (h.moved && !replacedInPlace) {
      std::error_code ec;
      if (!fs::remove(target, ec) && ec) os::throwFileError("No se pudo quitar", target, ec);
    }
    if (replacedInPlace || h.removed) os::replaceFile(copy, h.copiedFrom);
    for (const auto& [index, aside] : h.indexes) os::replaceFile(aside, index);
  }
  os::syncDirectory(dir);
}

// Whether an entry of the earlier generation's folder is one of the set's own files, as
// opposed to a file someone else put there.
bool isOwnMember(const std::string& fileName, const std::vector<Entry>& entries) {
  return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
    return e.table ? asciiUpper(fileName) == e.fileName() : fileName == e.fileName();
  });
}

// The copy of the replaced set becomes the earlier generation, in place of the one
// before, in two renames; files that other programs keep in that folder go over to the
// new one. A set that replaced nothing leaves no earlier generation. Repeatable after a
// kill at any point: the copy's folder is gone only once it is in place. Throws
// os::FileError.
void keepReplacedAsEarlier(const fs::path& dir, const fs::path& folder,
                           const std::vector<Entry>& entries) {
  const fs::path replaced = named(folder, kReplacedFolder);
  const fs::path earlier = named(dir, kEarlierFolder);
  const fs::path discarded = named(folder, kDiscardedFolder);
  if (!present(replaced)) return;
  if (present(earlier)) {
    std::error_code ec;
    std::vector<fs::path> foreign;
    for (const fs::path& entry : os::listFolder(earlier, ec)) {
      // A folder at a member's name is no member: someone else's, it is kept too.
      std::error_code ignored;
      if (!isOwnMember(os::pathToUtf8(entry.filename()), entries) ||
          fs::is_directory(fs::symlink_status(entry, ignored))) {
        foreign.push_back(entry);
      }
    }
    if (ec) os::throwFileError("No se pudo leer la carpeta", earlier, ec);
    for (const fs::path& f : foreign) {
      // Someone else's folder keeps its name; the set's copy of that name goes.
      std::error_code ignored;
      if (fs::is_directory(fs::symlink_status(f, ignored)) &&
          fs::is_regular_file(fs::symlink_status(replaced / f.filename(), ignored))) {
        fs::remove(replaced / f.filename(), ignored);
      }
      os::replaceFile(f, replaced / f.filename());
    }
    os::removeFolder(discarded);
    os::replaceFile(earlier, discarded);
  }
  faults::reach("colocar:sin-anteriores");
  std::error_code ec;
  if (fs::is_empty(replaced, ec) && !ec) {
    fs::remove(replaced, ec);
  } else {
    os::replaceFile(replaced, earlier);
  }
  os::syncDirectory(dir);
}

// Why a step after the decision failed, in the user's words.
std::string reasonOf(const std::exception& e) {
  if (const auto* f = dynamic_cast<const os::FileError*>(&e)) return os::describe(f->code());
  return e.what();
}

// Refuses something else than a folder at the names vestran keeps for its folders: it is
// someone else's, and must be neither removed nor written into.
void requireOwnFolder(const fs::path& dir, std::string_view name, std::string_view purpose) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(named(dir, name), ec);
  if (!fs::exists(status) || fs::is_directory(status)) return;
  throw TableError("En la carpeta del planificador " + os::pathForUser(dir) +
                       " hay un archivo o un enlace llamado " + std::string(name) +
                       ", el nombre que vestran usa para " + std::string(purpose) +
                       ". Cámbielo de nombre o bórrelo y vuelva a intentarlo.\n" +
                       std::string(kNadaModificado),
                   {.file = named(dir, name)});
}

// A staging folder left by a run that did not decide its set, that this user cannot
// remove.
[[noreturn]] void refuseLeftover(const fs::path& dir, const fs::path& folder) {
  const std::string owner = os::ownerOf(folder);
  const bool another = !owner.empty() && owner != os::currentUser();
  throw TableError(
      parrafos({"En la carpeta del planificador " + os::pathForUser(dir) + " queda la carpeta " +
                    std::string(kStagingFolder) + " de una exportación" +
                    (another ? " de " + owner : std::string()) +
                    " que no terminó, y vestran no puede borrarla.",
                another ? "Pida a " + owner +
                              " que abra vestran y exporte, importe o restaure en esta carpeta (lo "
                              "primero que hará vestran será borrarla), o a quien administra el "
                              "equipo que la borre."
                        : "Bórrela y vuelva a intentarlo.",
                kNadaModificado}),
      {.file = folder});
}

}  // namespace

StagedTables::StagedTables(const fs::path& dir, SetLayout layout, std::string_view kind)
    : dir_(dir),
      folder_(named(dir, kStagingFolder)),
      kind_(kind),
      maxFileBytes_(layout.maxFileBytes) {
  for (std::string_view n : layout.tables) tables_.push_back(tableBaseName(n));
  for (std::string_view n : layout.files) files_.emplace_back(n);
  // Taking the folder has completed or discarded what a stopped run left here.
  if (present(folder_)) refuseLeftover(dir_, folder_);
  std::error_code ec;
  os::createSharedFolder(folder_, ec);
  if (ec) {
    const bool denied = ec.default_error_condition() == std::errc::permission_denied ||
                        ec.default_error_condition() == std::errc::read_only_file_system;
    throw TableError(parrafos({"No se puede escribir en la carpeta del planificador " +
                                   os::pathForUser(dir_) + ": " + os::describe(ec) + ".",
                               denied ? "Pida a quien administra el equipo permiso de escritura en "
                                        "ella, o elija otra carpeta del planificador."
                                      : kCompruebeElDisco,
                               kNingunaTablaModificada}),
                     {.file = dir_, .cause = ec});
  }
}

StagedTables::~StagedTables() {
  if (!committed_ && !present(named(folder_, kDecidedMark))) os::removeFolder(folder_);
}

namespace {

// The members of a set: its tables, and the files that travel with them but for one whose
// name a folder takes (left alone: the set goes without that file, and `leftOut` says so).
std::vector<Entry> membersOf(const fs::path& dir, const fs::path& folder,
                             const std::vector<std::string>& tables,
                             const std::vector<std::string>& files,
                             std::vector<std::string>* leftOut) {
  std::vector<Entry> entries;
  for (const std::string& t : tables) {
    entries.push_back({t, true, folder.empty() || present(named(folder, t + ".DBF"))});
  }
  for (const std::string& f : files) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(named(dir, f), ec))) {
      if (leftOut) {
        leftOut->push_back(f +
                           " es una carpeta: vestran la deja como está, y las tablas quedan "
                           "sin ese archivo.");
      }
      continue;
    }
    entries.push_back({f, false, folder.empty() || present(named(folder, f))});
  }
  return entries;
}

// The replaced set becomes the earlier generation, unless the set keeps the one there.
void settleEarlier(const fs::path& dir, const fs::path& folder, const std::vector<Entry>& entries,
                   EarlierGeneration earlier) {
  if (earlier == EarlierGeneration::keep) {
    os::removeFolder(named(folder, kReplacedFolder));
    return;
  }
  keepReplacedAsEarlier(dir, folder, entries);
}

// Removes the folder of a set that is placed and noted: first it takes the name of a done
// set, in one step, so that a kill during the removal still leaves word of the set.
void removeDoneFolder(const fs::path& dir, const fs::path& folder, std::string_view kind) {
  std::string name(kDoneFolder);
  if (!kind.empty()) name += "-" + std::string(kind);
  const fs::path done = named(dir, name);
  std::error_code ec;
  if (present(done)) os::removeFolder(done);
  fs::rename(folder, done, ec);
  faults::reach("colocar:terminada");
  os::removeFolder(ec ? folder : done);
}

}  // namespace

void StagedTables::requireReplaceable() const {
  const std::vector<Entry> entries = membersOf(dir_, {}, tables_, files_, nullptr);
  checkReplaceable(dir_, folder_, entries, Step::own);
  for (const Entry& e : entries) {
    if (e.table) holdLive(dir_, e, Step::own);
  }
}

// The steps of putting a set in place in the order a crash must find them, each with what
// it leaves for recovery: kept in one body, because their order is the guarantee.
CommitOutcome StagedTables::commit(EarlierGeneration earlier,
                                   const std::function<void()>& afterPlaced) {
  const auto start = std::chrono::steady_clock::now();
  CommitOutcome outcome;
  const std::vector<Entry> entries =
      membersOf(dir_, folder_, tables_, files_, &outcome.filesLeftOut);
  checkReplaceable(dir_, folder_, entries, Step::own);
  std::vector<Held> held = holdAll(dir_, folder_, entries, Step::own);
  const fs::path copies = named(folder_, kReplacedFolder);
  copyLiveFiles(dir_, held, copies, maxFileBytes_, outcome.filesLeftOut);
  try {
    os::syncDirectory(copies);
    os::syncDirectory(folder_);
    faults::reach("colocar:antes-de-decidir");
    writeMark(folder_, kDecidedMark, markText(entries, kind_, earlier));
  } catch (const os::FileError& e) {
    // The mark may stand though the disk could not confirm it: it goes, so that no later
    // run puts in place a set this one says it left out.
    std::error_code ec;
    fs::remove(named(folder_, kDecidedMark), ec);
    if (present(named(folder_, kDecidedMark))) {
      throw TableError(parrafos({"No se pudieron colocar las tablas nuevas en " +
                                     os::pathForUser(dir_) + ": " + os::describe(e.code()) + ".",
                                 "Ya están completas: vestran las colocará la próxima vez que "
                                 "exporte, importe o restaure en esta carpeta.",
                                 kCompruebeElDisco}),
                       {.file = folder_, .cause = e.code()});
    }
    throw TableError(parrafos({"No se pudieron preparar las tablas nuevas en " +
                                   os::pathForUser(folder_) + ": " + os::describe(e.code()) + ".",
                               kCompruebeElDisco, kNingunaTablaModificada}),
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
          parrafos({"No se pudieron colocar las tablas nuevas (" + reasonOf(failure) +
                        "), ni volver a poner todas las anteriores: la carpeta del planificador " +
                        os::pathForUser(dir_) + " tiene ahora parte de unas y parte de otras.",
                    "No use el planificador con ellas. vestran terminará de colocar las nuevas "
                    "la próxima vez que exporte, importe o restaure en esta carpeta; si vuelve a "
                    "fallar, pida ayuda a quien administra el equipo."}),
          {.file = dir_});
    }
    throw TableError(parrafos({"No se pudieron colocar las tablas nuevas en " +
                                   os::pathForUser(dir_) + ": " + reasonOf(failure) + ".",
                               "Se han vuelto a poner las anteriores. Vuelva a intentarlo; si "
                               "vuelve a fallar, pida ayuda a quien administra el equipo.",
                               kNingunaTablaModificada}),
                     {.file = dir_});
  }
  held.clear();
  committed_ = true;
  try {
    writeMark(folder_, kPlacedMark, "");
    settleEarlier(dir_, folder_, entries, earlier);
  } catch (const std::exception& e) {
    // The new tables are in place: the job is done, without its way back for now.
    outcome.warning =
        "Las tablas nuevas están en su sitio, pero no se pudieron guardar las que "
        "reemplazaron (" +
        reasonOf(e) +
        "), así que por ahora no se pueden restaurar. vestran lo intentará de nuevo "
        "la próxima vez que trabaje en esta carpeta.";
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

Recovery recoverStagedTables(const fs::path& dir) {
  requireOwnFolder(dir, kStagingFolder, "preparar las tablas nuevas");
  requireOwnFolder(dir, kEarlierFolder, "guardar las tablas anteriores");
  Recovery recovery;
  // A set placed and noted, whose folder a kill kept from going.
  std::error_code listed;
  for (const fs::path& entry : os::listFolder(dir, listed)) {
    const std::string name = os::pathToUtf8(entry.filename());
    std::error_code ec;
    if (!name.starts_with(kDoneFolder) || !fs::is_directory(fs::symlink_status(entry, ec))) {
      continue;
    }
    const std::string_view rest = std::string_view(name).substr(kDoneFolder.size());
    if (!rest.empty() && !rest.starts_with('-')) continue;
    recovery = {Recovery::Outcome::completed, std::string(rest.empty() ? rest : rest.substr(1))};
    os::removeFolder(entry);
  }
  const fs::path folder = named(dir, kStagingFolder);
  if (!present(folder)) return recovery;
  recovery = {Recovery::Outcome::discarded, {}};
  if (present(named(folder, kDecidedMark))) {
    const Mark mark = readMark(folder);
    recovery = {Recovery::Outcome::completed, mark.kind};
    try {
      if (!present(named(folder, kPlacedMark))) {
        checkReplaceable(dir, folder, mark.entries, Step::recovery);
        std::vector<Held> held = holdAll(dir, folder, mark.entries, Step::recovery);
        moveAll(dir, folder, held);
        held.clear();
        writeMark(folder, kPlacedMark, "");
      }
      settleEarlier(dir, folder, mark.entries, mark.earlier);
    } catch (const os::FileError& e) {
      throw TableError(
          parrafos({"Una exportación o restauración anterior en la carpeta del planificador " +
                        os::pathForUser(dir) +
                        " se interrumpió cuando sus tablas nuevas ya estaban completas, y vestran "
                        "no ha podido terminar de colocarlas: " +
                        os::describe(e.code()) + ".",
                    "Vuelva a intentarlo; si vuelve a fallar, pida ayuda a quien administra el "
                    "equipo, y hasta entonces no use el planificador con esas tablas."}),
          {.file = dir, .cause = e.code()});
    }
    removeDoneFolder(dir, folder, mark.kind);
    return recovery;
  }
  os::removeFolder(folder);
  if (present(folder)) refuseLeftover(dir, folder);
  return recovery;
}

fs::path earlierFolder(const fs::path& dir) { return named(dir, kEarlierFolder); }

std::vector<std::string> earlierTables(const fs::path& dir) {
  std::vector<std::string> tables;
  std::error_code ec;
  const fs::path earlier = named(dir, kEarlierFolder);
  if (!fs::is_directory(fs::symlink_status(earlier, ec))) return tables;
  for (const fs::path& entry : os::listFolder(earlier, ec)) {
    const std::string name = os::pathToUtf8(entry.filename());
    if (tableBaseName(name) + ".DBF" == asciiUpper(name)) tables.push_back(tableBaseName(name));
  }
  if (ec) {
    throw TableError(parrafos({"No se puede leer la carpeta " + os::pathForUser(earlier) +
                                   ", donde vestran guarda las tablas que reemplazó la última "
                                   "exportación: " +
                                   os::describe(ec) + ".",
                               "Pida a quien administra el equipo permiso de lectura en ella.",
                               kNingunaTablaModificada}),
                     {.file = earlier, .cause = ec});
  }
  std::sort(tables.begin(), tables.end());
  return tables;
}

// The steps of the swap in the order a crash must find them, each with what it leaves for
// recovery: kept in one body, because their order is the guarantee.
CommitOutcome restoreEarlierTables(const fs::path& dir, SetLayout layout,
                                   const std::map<std::string, std::string>& given,
                                   const std::function<void()>& afterPlaced) {
  const std::vector<std::string> tables = earlierTables(dir);
  const fs::path earlier = named(dir, kEarlierFolder);
  // Each file of the earlier generation, and the name it gets in the set.
  std::vector<std::pair<fs::path, std::string>> sources;
  for (std::string_view name : layout.tables) {
    const std::string base = tableBaseName(name);
    if (std::find(tables.begin(), tables.end(), base) == tables.end()) continue;
    if (const auto file = findTableFile(earlier, base)) sources.emplace_back(*file, base + ".DBF");
  }
  if (sources.empty()) {
    throw TableError("En la carpeta del planificador " + os::pathForUser(dir) +
                         " no hay tablas anteriores que restaurar: vestran guarda las que "
                         "reemplaza cada exportación, y aquí aún no ha reemplazado ninguna.\n"
                         "Si quiere otras tablas, exporte el documento del que salieron.\n" +
                         std::string(kNingunaTablaModificada),
                     {.file = dir});
  }
  // The earlier set's own files go back with it when they are small files this user can
  // read; another is left out, unread, and the set goes without it.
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

  // Both sets stand on the disk for a moment: the earlier one staged, the live one copied.
  std::uintmax_t needed = 0;
  std::error_code ec;
  for (const auto& [source, name] : sources) {
    if (fs::is_regular_file(fs::symlink_status(source, ec))) needed += fs::file_size(source, ec);
  }
  for (std::string_view name : layout.tables) {
    for (const fs::path& live : liveFiles(dir, {tableBaseName(name)})) {
      if (fs::is_regular_file(fs::symlink_status(live, ec))) needed += fs::file_size(live, ec);
    }
  }
  const fs::space_info space = fs::space(dir, ec);
  if (!ec && space.available < needed) {
    const auto mb = [](std::uintmax_t bytes) {
      return std::to_string((bytes + 999'999) / 1'000'000);
    };
    throw TableError(
        parrafos({"No hay espacio en el disco de " + os::pathForUser(dir) +
                      " para restaurar: hacen falta " + mb(needed) +
                      " MB para tener a la vez las dos versiones de las tablas, y "
                      "quedan " +
                      mb(space.available) + " MB.",
                  "Libere espacio en el disco y vuelva a restaurar.", kNingunaTablaModificada}),
        {.file = dir});
  }

  StagedTables set(dir, layout, "restaurar");
  for (const auto& [source, fileName] : sources) {
    try {
      os::FileCopy copy = os::readForCopy(source);
      os::writeFileAtomically(named(set.folder(), fileName), copy.bytes, os::AtLink::replace,
                              copy.permissions);
    } catch (const os::FileError& e) {
      if (e.code().default_error_condition() == std::errc::too_many_symbolic_link_levels) {
        refuse({os::Obstacle::Kind::link, source, os::ownerOf(source)}, dir, {}, Step::own);
      }
      throw TableError(parrafos({"No se pudo leer " + os::pathForUser(source) +
                                     " para restaurarla: " + os::describe(e.code()) + ".",
                                 kNingunaTablaModificada}),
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
                    kNingunaTablaModificada}),
          {.file = set.folder(), .cause = e.code()});
    }
  }
  CommitOutcome outcome = set.commit(EarlierGeneration::replace, afterPlaced);
  outcome.filesLeftOut.insert(outcome.filesLeftOut.begin(), leftOut.begin(), leftOut.end());
  return outcome;
}

}  // namespace vestran
