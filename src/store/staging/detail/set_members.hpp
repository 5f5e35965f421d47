#pragma once

// Inside the staging room: the members of a set, and the marks that record how far its
// final step got. Not for use outside src/store/staging.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/staging/staged_set.hpp"

namespace vestran::staging {

// One member of a set.
struct Member {
  enum class Kind {
    table,     // a table: its base name, in any letter case, with its .MDX
    file,      // a small file that travels with the tables
    document,  // a file of any size that is the set itself (a result)
  };
  std::string name;  // "ASIGT" for a table, the whole name otherwise
  Kind kind = Kind::table;
  bool isNew = true;  // the set has a new one of this name; else the live one goes

  bool isTable() const { return kind == Kind::table; }
  std::string fileName() const { return isTable() ? name + ".DBF" : name; }
};

std::filesystem::path named(const std::filesystem::path& dir, std::string_view name);
bool present(const std::filesystem::path& p);

// The live files of a member, the exact name first: a table's name may be there in other
// letter cases.
std::vector<std::filesystem::path> liveFiles(const std::filesystem::path& dir, const Member& m);
std::vector<std::filesystem::path> indexFiles(const std::filesystem::path& dir, const Member& m);

// The members of a set: every name of its layout, new where `folder` (the staging folder;
// empty for all) has one; but for a travelling file whose name a folder takes (left alone:
// the set goes without it, and `leftOut` says so).
std::vector<Member> membersOf(const std::filesystem::path& dir, const std::filesystem::path& folder,
                              const std::vector<std::string>& tables,
                              const std::vector<std::string>& files,
                              const std::vector<std::string>& documents,
                              std::vector<std::string>* leftOut);

// Written in the staging folder once every new member and the copy of the set it
// replaces are on disk: from then on the set replaces the live files, if need be by the
// next run.
inline constexpr std::string_view kDecidedMark = "COMPLETA";
// Written once every member is in place.
inline constexpr std::string_view kPlacedMark = "COLOCADAS";
// Inside the staging folder: the copy of the set being replaced, and the earlier version
// it replaces while it is let go.
inline constexpr std::string_view kReplacedFolder = "anterior";
inline constexpr std::string_view kDiscardedFolder = "descartadas";
inline constexpr std::string_view kDiscardedIndexes = "indices";
// A set's staging folder once it is placed and its run has noted what it did, followed by
// "-KIND": a run killed while removing it still counts as completed.
inline constexpr std::string_view kDoneFolder = "vestran-terminada";

// What a decided mark says.
struct Mark {
  std::vector<Member> members;
  std::string kind;
  EarlierGeneration earlier = EarlierGeneration::replace;
};

// The decided mark lists the set's names, "+NAME" for a new one and "-NAME" for a live one
// the set removes ("@NAME" for a travelling file, "#NAME" for a document), "=KIND" what
// the set is for, and "~" when the earlier version stays.
std::string markText(const std::vector<Member>& members, std::string_view kind,
                     EarlierGeneration earlier);
// The mark of a staging folder; for a mark without a list, its staged tables.
Mark readMark(const std::filesystem::path& folder);
// Writes a mark, durably. Throws os::FileError.
void writeMark(const std::filesystem::path& folder, std::string_view mark, std::string_view text);

}  // namespace vestran::staging
