#pragma once

// What keeps the user running vestran from changing an entry of a folder: another user's
// file in a shared folder, a folder this user may not change, a file marked read-only, a
// link where a file belongs. Asked before a set of files is changed, so that a change
// this user cannot finish is refused before anything moves.

#include <filesystem>
#include <optional>
#include <string>

namespace vestran::os {

struct Obstacle {
  enum class Kind {
    link,               // a symbolic link where a file or folder of vestran's belongs
    notAFile,           // a folder, a named pipe or a device where a file belongs
    readOnly,           // a file marked read-only
    folderNotWritable,  // a folder whose entries this user may not change
    ownedByAnother,     // a shared folder (sticky bit) where only an entry's owner may
                        // replace or remove it
  };
  Kind kind = Kind::link;
  std::filesystem::path path;  // the entry or the folder that stands in the way
  std::string owner;           // the user that owns it, by name (or number)
};

// What keeps this user from removing `entry` from its folder, or renaming it (into
// another folder of the same disk, or over another entry). A folder moved elsewhere must
// also let this user change its own entries. nullopt when nothing does, also when the
// entry does not exist. Links are not followed. On Windows, whose permissions the share
// modes and the read-only mark stand for, nothing is found here.
std::optional<Obstacle> obstacleToMoving(const std::filesystem::path& entry);

// What keeps this user from creating, renaming and removing entries of `folder`.
std::optional<Obstacle> obstacleToChanging(const std::filesystem::path& folder);

// What keeps this user from replacing the file `file` by a new one: a link, something
// that is no file, a read-only mark, or what obstacleToMoving finds. nullopt when the
// file does not exist.
std::optional<Obstacle> obstacleToReplacing(const std::filesystem::path& file);

// Whether `folder` is a shared one where only an entry's owner may rename or remove it
// (the sticky bit, as /tmp has). Never on Windows.
bool isStickyFolder(const std::filesystem::path& folder);

// The user running this process, by name; the number when the system has no name for it.
std::string currentUser();

// This computer's name, as the network knows it; empty when unknown.
std::string machineName();

// The owner of the entry (a link itself, not its target), by name; empty when unknown.
std::string ownerOf(const std::filesystem::path& entry);

}  // namespace vestran::os
