#pragma once

// Everything the windows ask of the user, behind one narrow interface, so that tests can
// answer in the user's place.

#include <QString>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "exportar/SolicitudMarcos.hpp"
#include "mensajes/Resumen.hpp"
#include "modos/Recuerdos.hpp"

class QWidget;

namespace vestran {

// What the user did with the end-of-run box.
enum class TrasFinal {
  aceptar,    // OK: the run stands
  restaurar,  // what the run replaced is to be put back (as the box offered)
};

// What an end box offers to put back: the tables an export replaced, the result an
// import replaced, or nothing.
enum class Deshacer { nada, tablas, resultado };

class Interaccion {
 public:
  virtual ~Interaccion() = default;

  // The open dialog for the exchange document, opened where `lugar` says (the system's
  // choice when none); nullopt when the user cancels.
  virtual std::optional<QString> elegirDocumento(QWidget* padre,
                                                 const std::optional<LugarDelDialogo>& lugar) = 0;
  // A plain modal message with an OK button; `informativo` (may be empty) goes below it.
  virtual void mensaje(QWidget* padre, const QString& texto, const QString& informativo = {}) = 0;
  // A notice before a job, with an OK button: true to go on; false when the user leaves it
  // otherwise (Escape, its close box), and the job does not start.
  virtual bool avisoAntesDe(QWidget* padre, const QString& texto) = 0;
  // A question answered yes or no; No is the default answer, and what Escape gives.
  virtual bool preguntar(QWidget* padre, const QString& pregunta,
                         const QString& informativo = {}) = 0;
  // "Proceso finalizado", with the run's summary and warnings below it and its report in
  // plain words (`detalles`, possibly empty) behind a button. A button puts back what
  // `deshacer` names (asking first); with a `horario` (the result of an import), a button
  // shows its timetable.
  virtual TrasFinal finalizado(QWidget* padre, const Resumen& resumen, const QString& detalles,
                               Deshacer deshacer, const std::filesystem::path& horario) = 0;
  // The window "Restaurar": what each of the two would put back, or why it cannot (its
  // button grey, the reason beside it); returns the one chosen, or nada.
  virtual Deshacer elegirQueRestaurar(QWidget* padre, const Restaurable& tablas,
                                      const Restaurable& resultado) = 0;
  // The file dialog for a result document whose timetable to see; nullopt when cancelled.
  virtual std::optional<QString> elegirResultado(QWidget* padre) = 0;
  // The timetable of a result document, in a window of its own. Throws Error when the
  // document cannot be read.
  virtual void verHorario(QWidget* padre, const std::filesystem::path& resultado) = 0;
  // The standard error box.
  virtual void error(QWidget* padre, const QString& texto) = 0;
  // Shows the time-frame chooser once and returns the frames selected when it closed;
  // the run asks again while they are not one or two. Throws EleccionCancelada when the
  // user leaves it without choosing (Escape, its close box, Cancelar), and
  // ExportacionCancelada when the chooser cannot list the frames.
  virtual std::vector<std::size_t> elegirMarcos(QWidget* padre,
                                                const SolicitudMarcos& solicitud) = 0;
  // The help.
  virtual void ayuda() = 0;
};

}  // namespace vestran
