#pragma once

// The timetable of a result document, for the secretary to see before sending it back:
// the week of a group, a teacher or a room, found by name; the hours placed against those
// asked for; clashes and lessons with problems in red; and pages to print.

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

#include "horario/Horario.hpp"
#include "horario/HorarioImprimible.hpp"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace vestran {

class VentanaHorario : public QDialog {
 public:
  // Where the printable file goes (nullopt: the user cancelled). The window asks through
  // the system's save dialog unless a test answers.
  using ElegirArchivo = std::function<std::optional<QString>(const QString& propuesto)>;
  // What to do with the printable file once written (the window opens it in the browser
  // unless a test looks at it); false when it could not be opened.
  using Abrir = std::function<bool(const QString& archivo)>;

  VentanaHorario(Horario horario, QString carpeta, QWidget* padre = nullptr,
                 ElegirArchivo elegirArchivo = {}, Abrir abrir = {});

  // Shows the week of the ficha of that view, by its index.
  void mostrar(Vista vista, std::size_t ficha);
  // Writes the printable file of `fichas` (asking where), then opens it.
  void guardarParaImprimir(const std::vector<FichaElegida>& fichas, const QString& nombre);

  const Horario& horario() const { return horario_; }
  QComboBox* vista = nullptr;      // Grupos, Profesores, Aulas
  QComboBox* nombre = nullptr;     // whose week; editable, to type and find
  QLabel* horas = nullptr;         // "1º ESO A: 28 de 30 horas"
  QLabel* descuadradas = nullptr;  // in red: its sessions that miss their hours
  QTabWidget* semanas = nullptr;   // one grid a frame
  QLabel* problemas = nullptr;     // in red: how many clashes and lessons with problems
  QListWidget* lista = nullptr;    // them, one a line
  QPushButton* imprimir = nullptr;
  QLabel* guardado = nullptr;  // where the printable file went, and how to print it
  QPushButton* cerrar = nullptr;
  // The grid of the first week shown.
  QTableWidget* rejilla() const;

 private:
  QHBoxLayout* eleccion();
  void listaDeProblemas(QVBoxLayout& capa);
  QHBoxLayout* botones();
  void llenarNombres();
  void elegirNombre();
  void menuDeImprimir();

  Horario horario_;
  QString carpeta_;  // where the printable file is proposed
  ElegirArchivo elegirArchivo_;
  Abrir abrir_;
  Vista actual_ = Vista::grupos;
};

}  // namespace vestran
