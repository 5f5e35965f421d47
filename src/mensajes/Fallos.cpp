/*
 * Turns the exception being handled into a message for the user and, where there is one, a
 * technical detail, choosing the wording by the exception's type.
 */
#include "mensajes/Fallos.hpp"

#include <exception>
#include <new>

#include "comun/Mensajes.hpp"
#include "store/errors.hpp"
#include "store/os/file_error.hpp"

namespace vestran {

MensajeDeFallo mensajeDelFallo() {
  try {
    // Rethrows the exception in flight, so this may be called only from inside a catch block; with
    // none being handled, throw; calls std::terminate.
    throw;
  } catch (const Error& e) {
    return {mensajeLegible(e.what()), mensajeLegible(e.technicalDetail())};
  } catch (const os::FileError& e) {
    // A file operation the job did not word itself: the disk's fault, not vestran's.
    return {parrafos({e.what() + std::string("."), os::nextStepFor(e.code())}), {}};
  } catch (const std::bad_alloc&) {
    return {
        parrafos({"No hay memoria suficiente para terminar el trabajo.", kCierreOtrosProgramas}),
        {}};
  } catch (const std::exception& e) {
    return {parrafos({"vestran ha encontrado un fallo propio y no ha terminado el trabajo.",
                      "Anote lo que estaba haciendo y este mensaje, y comuníquelo a quien le "
                      "instaló vestran."}),
            std::string("Error interno: ") + e.what()};
  } catch (...) {
    // An exception of unknown type carries no text, so the user gets the plain sentence alone,
    // with no detail.
    return {"vestran ha encontrado un fallo propio y no ha terminado el trabajo.", {}};
  }
}

}  // namespace vestran
