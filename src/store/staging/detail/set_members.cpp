/*
 * Finds the files of a set's members and writes and reads the decided mark that lists them.
 * membersOf builds Member values from the layout's three name lists and marks each one new or
 * removed. liveFiles and indexFiles locate a member's files in a folder, matching tables in any
 * letter case. markText writes members as one line each, and readMark parses those lines back.
 * When the mark lists no member, readMark falls back to the .DBF files staged in the folder.
 */
#include "store/staging/detail/set_members.hpp"

#include <algorithm>
#include <system_error>

#include "store/os/folders.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"

namespace vestran::staging {

namespace fs = std::filesystem;

fs::path named(const fs::path& dir, std::string_view name) {
  // The name is converted from UTF-8 into a native path before joining.
  return dir / os::pathFromUtf8(std::string(name));
}

bool present(const fs::path& p) {
  std::error_code ec;
  // symlink_status makes a dangling link count as present; an entry that cannot be examined counts
  // as absent.
  return fs::exists(fs::symlink_status(p, ec));
}

std::vector<fs::path> liveFiles(const fs::path& dir, const Member& m) {
  // A table may have several files differing only in letter case; any other member has at most its
  // exact name, a link included.
  if (m.isTable()) return filesNamedIgnoringCase(dir, m.fileName());
  const fs::path file = named(dir, m.fileName());
  return present(file) ? std::vector<fs::path>{file} : std::vector<fs::path>{};
}

std::vector<fs::path> indexFiles(const fs::path& dir, const Member& m) {
  // Only tables have index files, named after the base name plus ".MDX".
  return m.isTable() ? filesNamedIgnoringCase(dir, m.name + ".MDX") : std::vector<fs::path>{};
}

std::vector<Member> membersOf(const fs::path& dir, const fs::path& folder,
                              const std::vector<std::string>& tables,
                              const std::vector<std::string>& files,
                              const std::vector<std::string>& documents,
                              std::vector<std::string>* leftOut) {
  // With no staging folder every member is new; otherwise a member is new only when the folder
  // holds its file (a table's "NAME.DBF").
  const auto isNew = [&](const std::string& fileName) {
    return folder.empty() || present(named(folder, fileName));
  };
  std::vector<Member> members;
  for (const std::string& t : tables) {
    members.push_back({t, Member::Kind::table, isNew(t + ".DBF")});
  }
  for (const std::string& f : files) {
    // Only travelling files are dropped for a folder at their name; tables and documents stay in
    // the list whatever stands there.
    if (os::entryAt(named(dir, f)) == Entrada::carpeta) {
      // `leftOut` may be null, and then the drop goes unreported.
      if (leftOut) {
        leftOut->push_back(f +
                           " es una carpeta: vestran la deja como está, y las tablas quedan "
                           "sin ese archivo.");
      }
      continue;
    }
    members.push_back({f, Member::Kind::file, isNew(f)});
  }
  for (const std::string& d : documents) {
    members.push_back({d, Member::Kind::document, isNew(d)});
  }
  return members;
}

std::string markText(const std::vector<Member>& members, std::string_view kind,
                     EarlierGeneration earlier) {
  std::string text;
  // An empty kind writes no "=" line, and readMark then leaves the kind empty.
  if (!kind.empty()) text += "=" + std::string(kind) + "\n";
  if (earlier == EarlierGeneration::keep) text += "~\n";
  for (const Member& m : members) {
    // A new travelling file "LOG.TXT" is written "+@LOG.TXT"; a removed table ASIGT is written
    // "-ASIGT".
    text += m.isNew ? '+' : '-';
    if (m.kind == Member::Kind::file) text += '@';
    if (m.kind == Member::Kind::document) text += '#';
    text += m.name + "\n";
  }
  return text;
}

Mark readMark(const fs::path& folder) {
  Mark mark;
  std::string text;
  try {
    text = os::readWholeFile(named(folder, kDecidedMark));
  } catch (const os::FileError&) {
  }
  std::size_t start = 0;
  while (start < text.size()) {
    // A last line without a newline gets npos from find, clamped here to the end of the text.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    // A bare "=" (and below a bare "+" or "-") is ignored, as is any line of another shape.
    if (line.size() > 1 && line[0] == '=') {
      mark.kind = std::string(line.substr(1));
    } else if (line == "~") {
      mark.earlier = EarlierGeneration::keep;
    } else if (line.size() > 1 && (line[0] == '+' || line[0] == '-')) {
      const bool isNew = line[0] == '+';
      line.remove_prefix(1);
      if (line.size() > 1 && (line[0] == '@' || line[0] == '#')) {
        const auto kind = line[0] == '@' ? Member::Kind::file : Member::Kind::document;
        mark.members.push_back({std::string(line.substr(1)), kind, isNew});
      } else {
        // A line without "@" or "#" is a table, its name passed through tableBaseName.
        mark.members.push_back({tableBaseName(line), Member::Kind::table, isNew});
      }
    }
  }
  // A listed mark keeps the order it was written in; only the fallback is sorted.
  if (!mark.members.empty()) return mark;
  std::error_code ec;
  // A listing error is ignored: whatever entries were returned are used.
  for (const fs::path& entry : os::listFolder(folder, ec)) {
    const std::string name = os::pathToUtf8(entry.filename());
    // A file counts as a staged table when its name in capitals equals its base name plus ".DBF".
    if (tableBaseName(name) + ".DBF" == asciiUpper(name)) {
      mark.members.push_back({tableBaseName(name), Member::Kind::table, true});
    }
  }
  // Sorting by name makes the fallback independent of the order of the listing.
  std::sort(mark.members.begin(), mark.members.end(),
            [](const Member& a, const Member& b) { return a.name < b.name; });
  return mark;
}

void writeMark(const fs::path& folder, std::string_view mark, std::string_view text) {
  os::writeFileAtomically(named(folder, mark), text, os::AtLink::replace);
}

}  // namespace vestran::staging
