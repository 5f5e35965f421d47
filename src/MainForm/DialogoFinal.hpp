#pragma once

// The end of a completed run: "Proceso finalizado", what was written (the rows of each
// table in columns) and, in red, what the user must look at; the report in plain words
// behind "Mostrar detalles…"; the way back to the tables or the result the run replaced.

#include <QDialog>
#include <QString>

#include <functional>

#include "MainForm/Interaccion.hpp"
#include "mensajes/Resumen.hpp"

class QDialogButtonBox;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace vestran {

class DialogoFinal : public QDialog {
 public:
  // What exec() returns when the user asks for what the run replaced back.
  static constexpr int kRestaurar = 2;

  // `detalles`: the report, one observation a line (possibly empty). A button "Restaurar
  // las tablas anteriores" or "Volver al resultado anterior", as `deshacer` says; with
  // `verHorario`, a button "Ver el horario" that calls it.
  DialogoFinal(const Resumen& resumen, const QString& detalles, Deshacer deshacer, QWidget* padre,
               std::function<void()> verHorario = {});

  QScrollArea* desplazable = nullptr;  // holds the lines, the figures and the warnings
  QLabel* lineas = nullptr;
  QLabel* avisos = nullptr;              // hidden when there is no warning
  QLabel* cuantos = nullptr;             // how many observations the details hold; hidden without
  QPushButton* botonDetalles = nullptr;  // none without a report
  QPlainTextEdit* detalles = nullptr;
  QPushButton* aceptar = nullptr;
  QPushButton* restaurar = nullptr;  // none unless offered
  QPushButton* horario = nullptr;    // none unless offered
  // The label of each figure and of its value, in the order of the summary.
  std::vector<std::pair<QLabel*, QLabel*>> cifras;
  // While the button that puts back asks whether to go on: the question.
  QMessageBox* preguntaRestaurar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QScrollArea* resumenDesplazable(const Resumen& resumen, int ancho);
  QDialogButtonBox* botones(bool conDetalles, Deshacer deshacer, std::function<void()> verHorario);
  void alternarDetalles();
  // Asks before what the run replaced comes back; No is the default answer.
  void confirmarRestaurar();
  Deshacer deshacer_;
};

}  // namespace vestran
