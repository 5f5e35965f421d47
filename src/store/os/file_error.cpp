/*
 * Turns the error code of a failed file operation into Spanish text for the user: the reason,
 * whether the disk is full, and what the user can do next. throwFileError joins an action, the
 * path as pathForUser renders it, and that reason into one FileError message that keeps the code.
 * Each lookup first maps the code to its portable condition, so a code from the system's own
 * category can compare equal to a std::errc value.
 */
#include "store/os/file_error.hpp"

#include <array>
#include <cerrno>
#include <utility>

#include "comun/Mensajes.hpp"
#include "store/os/paths.hpp"

namespace vestran::os {

namespace {

// The reasons a file operation can fail, in the user's words. Any other says its number,
// never the system's English text.
const std::array<std::pair<std::errc, const char*>, 34> kReasons = {{
    {std::errc::no_such_file_or_directory, "no existe el archivo o la carpeta"},
    {std::errc::permission_denied, "no hay permiso para hacerlo"},
    {std::errc::operation_not_permitted, "no hay permiso para hacerlo"},
    {std::errc::read_only_file_system, "el disco es de solo lectura"},
    {std::errc::no_space_on_device, "no queda espacio en el disco"},
    {std::errc::file_too_large, "no queda espacio en el disco"},
    {std::errc::is_a_directory, "es una carpeta"},
    {std::errc::not_a_directory, "una parte de la ruta no es una carpeta"},
    {std::errc::directory_not_empty, "la carpeta no está vacía"},
    {std::errc::file_exists, "ya existe un archivo o una carpeta con ese nombre"},
    {std::errc::filename_too_long, "la ruta es demasiado larga"},
    {std::errc::too_many_files_open, "hay demasiados archivos abiertos"},
    {std::errc::too_many_files_open_in_system, "hay demasiados archivos abiertos"},
    {std::errc::io_error, "error de entrada/salida del disco"},
    {std::errc::not_enough_memory, "no hay memoria suficiente"},
    {std::errc::too_many_symbolic_link_levels, "los enlaces forman un ciclo"},
    {std::errc::invalid_argument, "no es un archivo normal"},
    {std::errc::value_too_large, "es demasiado grande"},
    {std::errc::device_or_resource_busy, "otro programa lo está usando"},
    {std::errc::text_file_busy, "otro programa lo está usando"},
    {std::errc::resource_unavailable_try_again, "no está disponible ahora; inténtelo de nuevo"},
    {std::errc::interrupted, "la operación se interrumpió"},
    {std::errc::cross_device_link, "está en otro disco"},
    {std::errc::no_lock_available, "el disco no permite bloquear archivos"},
    {std::errc::no_such_device, "el disco o la unidad no está disponible"},
    {std::errc::no_such_device_or_address, "el disco o la unidad no está disponible"},
    {std::errc::not_supported, "el disco no admite esta operación"},
    {std::errc::operation_not_supported, "el disco no admite esta operación"},
    {std::errc::function_not_supported, "el sistema no admite esta operación"},
    {std::errc::network_down, "la red no está disponible"},
    {std::errc::network_unreachable, "la red no está disponible"},
    {std::errc::host_unreachable, "no se llega al equipo de la carpeta de red"},
    {std::errc::timed_out, "la carpeta de red no responde"},
    {std::errc::connection_reset, "se cortó la conexión con la carpeta de red"},
}};

}  // namespace

std::string describe(std::error_code code) {
  // Without this mapping a system-category code would never equal the generic std::errc conditions
  // of the table.
  const std::error_condition c = code.default_error_condition();
  // A linear scan; each condition appears once in the table, so the first match is the only one.
  for (const auto& [condition, words] : kReasons) {
    if (c == condition) return words;
  }
#ifndef _WIN32
  // Quota and stale network handles have no portable name.
  if (c.value() == EDQUOT) return "se ha agotado el espacio que este usuario tiene en el disco";
  // Quota and stale handle are compared by the condition's raw value, which is the errno number,
  // and only after the table missed.
  if (c.value() == ESTALE) return "la carpeta de red ya no está disponible";
#endif
  // Reports the number of the code as it came, not that of its mapped condition.
  return "el sistema no pudo hacerlo (error número " + std::to_string(code.value()) + ")";
}

bool isDiskFull(std::error_code code) {
  const std::error_condition c = code.default_error_condition();
  // A file too large counts as a full disk, and so does an exhausted per-user quota, since in each
  // case the file can grow no more.
  if (c == std::errc::no_space_on_device || c == std::errc::file_too_large) return true;
#ifndef _WIN32
  if (c.value() == EDQUOT) return true;
#endif
  return false;
}

std::string_view nextStepFor(std::error_code code) {
  const std::error_condition c = code.default_error_condition();
  // Checked before the permission and busy groups, so a quota or file-size failure gets the
  // free-space advice.
  if (isDiskFull(code)) return "Libere espacio en el disco y vuelva a intentarlo.";
  if (c == std::errc::permission_denied || c == std::errc::operation_not_permitted ||
      c == std::errc::read_only_file_system) {
    return "Pida permiso a quien administra el equipo, o haga el trabajo en una carpeta "
           "suya en la que pueda escribir.";
  }
  if (c == std::errc::device_or_resource_busy || c == std::errc::text_file_busy ||
      c == std::errc::resource_unavailable_try_again || c == std::errc::no_lock_available) {
    return "Otro programa, u otra exportación o importación a la vez, está usando el archivo: "
           "espere a que termine y vuelva a intentarlo.";
  }
  // A missing or already existing entry is taken as a sign that something else changed the folder
  // meanwhile.
  if (c == std::errc::no_such_file_or_directory || c == std::errc::file_exists) {
    return "Otro programa, u otra exportación o importación a la vez, ha movido o creado "
           "archivos en la carpeta mientras tanto: compruébela y vuelva a intentarlo.";
  }
  // Any other reason, including those known only by number, gets the shared fallback text.
  return kCompruebeElDisco;
}

void throwFileError(const std::string& what, const std::filesystem::path& path,
                    std::error_code code) {
  // For example, "No se pudo abrir" with ENOENT gives "No se pudo abrir '<path>': no existe el
  // archivo o la carpeta".
  throw FileError(what + " '" + pathForUser(path) + "': " + describe(code), code);
}

}  // namespace vestran::os
