#include "store/staging/detail/set_steps.hpp"

#include <algorithm>
#include <system_error>

#include "comun/Mensajes.hpp"
#include "store/fault_points.hpp"
#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"
#include "store/text.hpp"

namespace vestran::staging {

namespace fs = std::filesystem;

std::vector<os::ExclusiveFile> holdLive(const fs::path& dir, const SetPlace& place, const Member& m,
                                        Step step) {
  std::vector<os::ExclusiveFile> held;
  for (const fs::path& live : liveFiles(dir, m)) {
    if (m.kind == Member::Kind::document && os::entryAt(live) == Entrada::enlace) continue;
    try {
      held.push_back(os::ExclusiveFile::open(live, os::WhenHeld::retry, os::AtOpenLink::refuse));
    } catch (const os::FileHeld&) {
      throw heldByAnother(place, m, live, step);
    } catch (const os::FileError& error) {
      // A stopped run's set is completed over whatever stands there; a run's own set
      // keeps a copy of every file it replaces, so it must read them.
      if (step == Step::own) {
        throw TableError(
            parrafos({"No se puede leer " + os::pathForUser(live) +
                          " para guardar una copia antes de reemplazarlo: " +
                          os::describe(error.code()) + ".",
                      "Compruebe que puede leer los archivos de " +
                          std::string(place.words.folder) + " y vuelva a intentarlo.",
                      place.words.untouched}),
            {.table = m.isTable() ? m.name : std::string(), .file = live, .cause = error.code()});
      }
    }
  }
  return held;
}

std::vector<Held> holdAll(const fs::path& dir, const SetPlace& place, const fs::path& folder,
                          const std::vector<Member>& members, Step step) {
  std::vector<Held> held;
  for (const Member& m : members) {
    Held h;
    h.member = m;
    // A travelling file is read for its copy, if at all, when copied.
    if (m.kind != Member::Kind::file) h.live = holdLive(dir, place, m, step);
    if (!h.live.empty()) h.copiedFrom = h.live.front().path();
    const fs::path staged = named(folder, m.fileName());
    if (m.isNew && present(staged)) {
      h.staged = staged;
      try {
        h.newFile = os::ExclusiveFile::open(h.staged);
      } catch (const std::exception& ex) {
        throw TableError("No se puede leer el archivo nuevo " + m.fileName() + ": " + ex.what(),
                         {.table = m.isTable() ? m.name : std::string(), .file = h.staged});
      }
    }
    held.push_back(std::move(h));
  }
  return held;
}

void keepLive(const fs::path& dir, const SetPlace& place, std::vector<Held>& held,
              const fs::path& copies, std::uint64_t maxFileBytes,
              std::vector<std::string>& leftOut) {
  std::error_code ec;
  os::createSharedFolder(copies, ec);
  if (ec) {
    throw TableError(parrafos({"No se pudo crear la carpeta " + os::pathForUser(copies) + " para " +
                                   std::string(place.words.keptFor) + ": " + os::describe(ec) + ".",
                               place.words.untouched}),
                     {.file = copies, .cause = ec});
  }
  for (Held& h : held) {
    const fs::path copy = named(copies, h.member.fileName());
    try {
      if (h.member.kind == Member::Kind::file) {
        const fs::path live = named(dir, h.member.fileName());
        const os::SmallFile file = os::readSmallFile(live, maxFileBytes);
        if (file.state == os::SmallFile::State::missing) continue;
        if (file.state != os::SmallFile::State::read) {
          leftOut.push_back(h.member.fileName() + " " + os::whyNotRead(file, maxFileBytes) +
                            ": no se guarda una copia, y el nuevo ocupa su lugar.");
          continue;
        }
        os::writeFileAtomically(copy, file.bytes, os::AtLink::replace,
                                os::sharedAccessIn(dir, os::NewEntry::file));
        h.copiedFrom = live;
      } else if (!h.live.empty()) {
        h.live.front().keepCopyAs(copy);
      } else if (h.member.kind == Member::Kind::document &&
                 os::entryAt(named(dir, h.member.fileName())) == Entrada::enlace) {
        leftOut.push_back(h.member.fileName() +
                          " era un enlace a otro archivo: se reemplaza el enlace, sin leer ni "
                          "guardar lo que señalaba.");
      }
    } catch (const os::FileError& e) {
      throw TableError(parrafos({"No se pudo guardar una copia de " + h.member.fileName() + ": " +
                                     os::describe(e.code()) + ".",
                                 os::nextStepFor(e.code()), place.words.untouched}),
                       {.table = h.member.isTable() ? h.member.name : std::string(),
                        .file = copy,
                        .cause = e.code()});
    }
  }
}

void moveAll(const fs::path& dir, const fs::path& folder, std::vector<Held>& held) {
  for (Held& h : held) {
    // A new file already moved by a stopped run: nothing left to do for it.
    if (h.staged.empty()) continue;
    // Windows moves and removes no file that is open.
    if (!os::kRenamesOpenFiles) {
      h.newFile.close();
      h.live.clear();
    }
    os::replaceFile(h.staged, named(dir, h.member.fileName()));
    h.moved = true;
    faults::reach("colocar:archivo");
  }
  for (Held& h : held) {
    if (!os::kRenamesOpenFiles) h.live.clear();
    const fs::path target = named(dir, h.member.fileName());
    for (const fs::path& other : liveFiles(dir, h.member)) {
      std::error_code ec;
      if (h.member.isNew && fs::equivalent(other, target, ec) && !ec) continue;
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
    for (const fs::path& index : indexFiles(dir, h.member)) {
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

void putBack(const fs::path& dir, const fs::path& copies, const std::vector<Held>& held) {
  for (const Held& h : held) {
    const fs::path target = named(dir, h.member.fileName());
    const fs::path copy = named(copies, h.member.fileName());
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

namespace {

// Whether an entry of the folder of earlier versions is one of the set's own files, as
// opposed to a file someone else put there (another document's result among them).
bool isOwnMember(const std::string& fileName, const std::vector<Member>& members) {
  return std::any_of(members.begin(), members.end(), [&](const Member& m) {
    return m.isTable() ? asciiUpper(fileName) == m.fileName() : fileName == m.fileName();
  });
}

// The copy of the replaced set becomes the earlier version, in place of the one before,
// in two renames; files that others keep in that folder (the other documents' results)
// go over to the new one. A set that replaced nothing leaves no earlier version of its
// members. Repeatable after a kill at any point: the copy's folder is gone only once it is
// in place. Throws os::FileError.
void keepReplacedAsEarlier(const fs::path& dir, const SetPlace& place, const fs::path& folder,
                           const std::vector<Member>& members) {
  const fs::path replaced = named(folder, kReplacedFolder);
  const fs::path earlier = named(dir, place.earlier);
  const fs::path discarded = named(folder, kDiscardedFolder);
  if (!present(replaced)) return;
  if (present(earlier)) {
    std::error_code ec;
    std::vector<fs::path> foreign;
    for (const fs::path& entry : os::listFolder(earlier, ec)) {
      // A folder at a member's name is no member: someone else's, it is kept too.
      if (!isOwnMember(os::pathToUtf8(entry.filename()), members) ||
          os::entryAt(entry) == Entrada::carpeta) {
        foreign.push_back(entry);
      }
    }
    if (ec) os::throwFileError("No se pudo leer la carpeta", earlier, ec);
    for (const fs::path& f : foreign) {
      // Someone else's folder keeps its name; the set's copy of that name goes.
      std::error_code ignored;
      if (os::entryAt(f) == Entrada::carpeta &&
          os::entryAt(replaced / f.filename()) == Entrada::archivo) {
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

}  // namespace

void settleEarlier(const fs::path& dir, const SetPlace& place, const fs::path& folder,
                   const std::vector<Member>& members, EarlierGeneration earlier) {
  if (earlier == EarlierGeneration::keep) {
    os::removeFolder(named(folder, kReplacedFolder));
    return;
  }
  keepReplacedAsEarlier(dir, place, folder, members);
}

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

}  // namespace vestran::staging
