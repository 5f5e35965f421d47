/*
 * Builds the messages and exceptions that refuse a set before anything moves. checkReplaceable
 * puts each live file, each index, and the folder of earlier versions with its entries through the
 * os obstacle checks. It passes the first obstacle found to refuse, which words it through inWords
 * and throws TableError. It then hands over to requireKeepable, which refuses anything but a file
 * at a name that will be kept. Step picks the ending: a run's own set says nothing was changed,
 * while a recovery explains the interrupted run. heldByAnother, requireOwnFolder, refuseLeftover
 * and reasonOf word other refusals and failures.
 */
#include "store/staging/detail/set_refusals.hpp"

#include "comun/Mensajes.hpp"
#include "store/os/file_error.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/whole_files.hpp"
#include "store/table/table.hpp"

namespace vestran::staging {

namespace fs = std::filesystem;

std::string_view afterwards(const SetPlace& place, Step step) {
  // A recovery gets an empty ending, because files of the stopped run's set may already have
  // moved.
  return step == Step::own ? place.words.untouched : std::string_view();
}

TableLockedError heldByAnother(const SetPlace& place, const Member& m, const fs::path& file,
                               Step step) {
  const SetWords& w = place.words;
  // In a recovery the message promises to finish placing once the other program lets go; for a
  // run's own set it says nothing was touched.
  const std::string next =
      step == Step::recovery
          ? std::string(w.stoppedRun) + " en esta carpeta se interrumpió cuando " +
                std::string(w.newOnes) + " " + std::string(w.wereComplete) + "; vestran " +
                std::string(w.them) + " terminará de colocar en cuanto el otro programa " +
                std::string(w.them) + " deje."
          : std::string(w.untouched);
  // Tables are worded by heldByAnotherProgram under their table name; any other member gets a
  // generic message about its file.
  if (m.isTable()) return heldByAnotherProgram(m.name, file, next);
  return TableLockedError(parrafos({"El archivo " + os::pathForUser(file) +
                                        " está abierto en otro programa; ciérrelo y vuelva a "
                                        "intentarlo.",
                                    next}),
                          {.file = file});
}

namespace {

// What stands in the way, in the user's words, and what to do about it.
std::pair<std::string, std::string> inWords(const os::Obstacle& o, const fs::path& dir,
                                            const SetPlace& place, const Member* m) {
  using Kind = os::Obstacle::Kind;
  const SetWords& w = place.words;
  const std::string name = os::pathToUtf8(o.path.filename());
  // The set's own folder is named with its kind's phrase; any other parent, such as the folder of
  // earlier versions, is named plainly.
  const std::string where = o.path.parent_path() == dir
                                ? std::string(w.folder) + " " + os::pathForUser(dir)
                                : "la carpeta " + os::pathForUser(o.path.parent_path());
  const fs::path earlierPath = named(dir, place.earlier);
  // True for the folder of earlier versions itself and for any entry directly inside it.
  const bool earlier = o.path == earlierPath || o.path.parent_path() == earlierPath;
  // With no member, as for the folders of the set, messages speak of a file, not a table.
  const bool table = m && m->isTable();
  const std::string me = os::currentUser();
  switch (o.kind) {
    case Kind::link:
      return {"En " + where + ", " + name +
                  " es un enlace a otro archivo, no una tabla: vestran no copia lo que señala un "
                  "enlace.",
              "Bórrelo (o ponga en su lugar la tabla misma) y vuelva a intentarlo."};
    case Kind::notAFile:
      // entryAt is asked again here only to name what stands there (a folder, a pipe, and so on).
      return {"En " + where + ", " + name + " es " + std::string(unaEntrada(os::entryAt(o.path))) +
                  ", y no " + (table ? "una tabla." : "un archivo."),
              "Quite de ahí lo que hay (o cámbiele el nombre) y vuelva a intentarlo."};
    case Kind::readOnly:
      return {std::string(table ? "La tabla " : "El archivo ") + name + " de " + where +
                  (table ? " está marcada" : " está marcado") +
                  " como de solo lectura, y vestran no " + (table ? "la" : "lo") + " reemplaza.",
              "Si quiere que " + std::string(table ? "la" : "lo") +
                  " reemplace, quítele esa marca (en las propiedades del archivo) y vuelva a "
                  "intentarlo."};
    case Kind::folderNotWritable:
      // The folder of earlier versions only holds a copy, so its owner is asked to delete it, not
      // to grant access.
      if (earlier) {
        return {"La carpeta " + os::pathForUser(o.path) + ", " + std::string(w.keptWhere) +
                    ", es del usuario " + o.owner + ", y usted (" + me +
                    ") no tiene permiso para cambiarla.",
                "Pida a " + o.owner +
                    " que la borre (solo guarda esa copia), o a quien administra el equipo que le "
                    "dé permiso sobre ella; después vuelva a intentarlo."};
      }
      return {"Usted (" + me + ") no tiene permiso para cambiar los archivos de la carpeta " +
                  os::pathForUser(o.path) + ", que es del usuario " + o.owner + ".",
              "Pida a quien administra el equipo permiso de escritura en ella, " +
                  std::string(w.otherFolder) + "."};
    case Kind::ownedByAnother:
      return {"En la carpeta compartida " + os::pathForUser(o.path.parent_path()) + ", " + name +
                  " es del usuario " + o.owner + ", y solo " + o.owner +
                  " puede reemplazarlo o quitarlo (usted es " + me + ").",
              "Pida a " + o.owner +
                  " que haga este trabajo, o a quien administra el equipo que le dé a usted la "
                  "propiedad de esos archivos."};
  }
  // Reached only for an obstacle kind outside those handled above; it has no next step.
  return {"No se puede cambiar " + os::pathForUser(o.path) + ".", ""};
}

// Refuses a name of the folder of earlier versions that holds something else than a file
// where vestran keeps a table or a document: what it keeps would be lost.
void requireKeepable(const fs::path& dir, const SetPlace& place, const std::vector<Member>& members,
                     Step step) {
  const fs::path earlier = named(dir, place.earlier);
  for (const Member& m : members) {
    // A travelling file keeps no copy in the folder of earlier versions, so its name there does
    // not matter.
    if (m.kind == Member::Kind::file) continue;  // a travelling file goes without its copy
    const std::vector<fs::path> kept =
        m.isTable() ? liveFiles(earlier, m) : std::vector<fs::path>{named(earlier, m.fileName())};
    for (const fs::path& k : kept) {
      const Entrada e = os::entryAt(k);
      // A missing name or a regular file is fine; a link, a folder, a pipe or anything else is
      // refused.
      if (e == Entrada::ninguna || e == Entrada::archivo) continue;
      std::string what =
          "En la carpeta " + os::pathForUser(earlier) + ", " + std::string(place.words.keptWhere) +
          ", " + os::pathToUtf8(k.filename()) + " es " + std::string(unaEntrada(e)) +
          ", y vestran necesita ese nombre para " + std::string(place.words.keptFor) + ".";
      throw TableError(parrafos({what,
                                 "Quite de ahí lo que hay (o cámbiele el nombre) y vuelva a "
                                 "intentarlo.",
                                 afterwards(place, step)}),
                       {.file = k});
    }
  }
}

}  // namespace

void refuse(const os::Obstacle& o, const fs::path& dir, const SetPlace& place,
            const fs::path& staging, Step step, const Member* m) {
  auto [what, next] = inWords(o, dir, place, m);
  // A recovery wraps the obstacle's wording in the story of the interrupted run and keeps the
  // inWords text after "pero no puede:".
  if (step == Step::recovery) {
    const SetWords& w = place.words;
    // The owner of the staging folder is taken as the user who started the stopped run; an unknown
    // owner, or the current user, adds no extra sentence.
    const std::string owner = os::ownerOf(staging);
    what = std::string(w.stoppedRun) + " en " + std::string(w.folder) + " " + os::pathForUser(dir) +
           " se interrumpió cuando " + std::string(w.newOnes) + " " + std::string(w.wereComplete) +
           ", y vestran tiene que terminar de colocar" + std::string(w.them) +
           " antes de hacer nada más en ella, pero no puede: " + what;
    if (!owner.empty() && owner != os::currentUser()) {
      next += " También se terminará en cuanto " + owner + ", que empezó aquella, abra vestran y " +
              std::string(w.nextRun) + " en esta carpeta.";
    }
    next += " Hasta entonces " + std::string(w.dontUse) + ".";
  }
  // The exception's file is the obstacle's path, not the member's.
  throw TableError(parrafos({what, next, afterwards(place, step)}), {.file = o.path});
}

void checkReplaceable(const fs::path& dir, const SetPlace& place, const fs::path& staging,
                      const std::vector<Member>& members, Step step) {
  for (const Member& m : members) {
    for (const fs::path& live : liveFiles(dir, m)) {
      // obstacleToReplacing sees a link or a pipe as an obstacle.
      auto o = os::obstacleToReplacing(live);
      // A travelling file that is a link or a pipe, and a link at a document's name, are
      // replaced themselves, unread: nothing they point to is touched.
      const bool replacedItself =
          o && ((m.kind == Member::Kind::file && (o->kind == os::Obstacle::Kind::link ||
                                                  o->kind == os::Obstacle::Kind::notAFile)) ||
                (m.kind == Member::Kind::document && o->kind == os::Obstacle::Kind::link));
      // For these cases only moving the entry itself is checked, so a link or a pipe that can be
      // moved raises no refusal.
      if (replacedItself) o = os::obstacleToMoving(live);
      // refuse never returns, so the first obstacle found ends the whole check.
      if (o) refuse(*o, dir, place, staging, step, &m);
    }
    for (const fs::path& index : indexFiles(dir, m)) {
      // Indexes are only moved aside, never rewritten, so only moving them is checked.
      if (auto o = os::obstacleToMoving(index)) refuse(*o, dir, place, staging, step, &m);
    }
  }
  const fs::path earlier = named(dir, place.earlier);
  // With no folder of earlier versions there is nothing to move or to keep, so requireKeepable is
  // skipped as well.
  if (!present(earlier)) return;
  // The folder is replaced whole, so it and each entry in it must be movable.
  if (auto o = os::obstacleToMoving(earlier)) refuse(*o, dir, place, staging, step);
  std::error_code ec;
  for (const fs::path& entry : os::listFolder(earlier, ec)) {
    if (auto o = os::obstacleToMoving(entry)) refuse(*o, dir, place, staging, step);
  }
  // A folder that cannot be listed is refused as not writable, named with its owner; any entries
  // listed before the error were already checked.
  if (ec) {
    refuse({os::Obstacle::Kind::folderNotWritable, earlier, os::ownerOf(earlier)}, dir, place,
           staging, step);
  }
  // Runs last, once every move is known to be allowed.
  requireKeepable(dir, place, members, step);
}

void requireOwnFolder(const fs::path& dir, std::string_view name, std::string_view purpose,
                      const SetWords& words) {
  const Entrada e = os::entryAt(named(dir, name));
  // Only a missing name or a real folder passes; a link, even one to a folder, is refused, since
  // entryAt does not follow it.
  if (e == Entrada::ninguna || e == Entrada::carpeta) return;
  throw TableError(
      parrafos({"En " + std::string(words.folder) + " " + os::pathForUser(dir) + " hay " +
                    std::string(unaEntrada(e)) + " con el nombre " + std::string(name) +
                    ", el nombre que vestran usa para " + std::string(purpose) + ".",
                "Quite de ahí lo que hay (o cámbiele el nombre) y vuelva a "
                "intentarlo.",
                kNadaModificado}),
      {.file = named(dir, name)});
}

void refuseLeftover(const fs::path& dir, const SetPlace& place, const fs::path& folder) {
  const SetWords& w = place.words;
  const std::string owner = os::ownerOf(folder);
  // Another user is named only when the owner is known and is not the current user.
  const bool another = !owner.empty() && owner != os::currentUser();
  throw TableError(
      parrafos({"En " + std::string(w.folder) + " " + os::pathForUser(dir) + " queda la carpeta " +
                    std::string(place.staging) + " de " + std::string(w.aRun) +
                    (another ? " de " + owner : std::string()) +
                    " que no terminó, y vestran no puede borrarla.",
                another ? "Pida a " + owner + " que abra vestran y " + std::string(w.nextRun) +
                              " en esta carpeta (lo primero que hará vestran será borrarla), o "
                              "a quien administra el equipo que la borre."
                        : "Bórrela y vuelva a intentarlo.",
                kNadaModificado}),
      {.file = folder});
}

std::string reasonOf(const std::exception& e) {
  // A FileError is described from its error code; any other exception gives its what() text.
  if (const auto* f = dynamic_cast<const os::FileError*>(&e)) return os::describe(f->code());
  return e.what();
}

}  // namespace vestran::staging
