#pragma once

// Inside the staging room: what keeps a set from being put in place, checked before
// anything moves, and said in the words of its kind. Not for use outside
// src/store/staging.

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/errors.hpp"
#include "store/os/obstacles.hpp"
#include "store/staging/detail/set_members.hpp"

namespace vestran::staging {

// Whether a run puts its own set in place, or completes one a stopped run decided on:
// what a message says next differs.
enum class Step { own, recovery };

// What a refusal adds at its end: for a run's own set, that nothing was changed.
std::string_view afterwards(const SetPlace& place, Step step);

// Another program holds the live file of a member.
TableLockedError heldByAnother(const SetPlace& place, const Member& m,
                               const std::filesystem::path& file, Step step);

// Refuses a set this user could not finish: `o` stands in the way of `m` (none for a
// folder of the set).
[[noreturn]] void refuse(const os::Obstacle& o, const std::filesystem::path& dir,
                         const SetPlace& place, const std::filesystem::path& staging, Step step,
                         const Member* m = nullptr);

// Refuses, before anything moves, a set this user could not put in place: a live member
// that is a link (a table), something else than a file (a table or a document),
// read-only or another user's; and a folder of earlier versions that could not be
// replaced with everything in it, or that holds something else than a file at the name of
// a table or a document of the set (what is kept there would be lost).
void checkReplaceable(const std::filesystem::path& dir, const SetPlace& place,
                      const std::filesystem::path& staging, const std::vector<Member>& members,
                      Step step);

// Refuses something else than a folder at a name vestran keeps for a folder of its own
// in `dir`: it is someone else's, and must be neither removed nor written into.
void requireOwnFolder(const std::filesystem::path& dir, std::string_view name,
                      std::string_view purpose, const SetWords& words);

// A staging folder left by a run that did not decide its set, that this user cannot
// remove.
[[noreturn]] void refuseLeftover(const std::filesystem::path& dir, const SetPlace& place,
                                 const std::filesystem::path& folder);

// Why a step after the decision failed, in the user's words.
std::string reasonOf(const std::exception& e);

}  // namespace vestran::staging
