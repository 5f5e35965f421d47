#pragma once

// The timetable of a result document, for the secretary to see before sending it back:
// the week of a group, a teacher or a room, found by name; the hours placed against those
// asked for; clashes and lessons with problems in red; printed through the system's print
// dialog, or saved as a PDF, one A4 week a page.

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
  // Where the PDF goes (nullopt: the user cancelled). The window asks through the system's
  // save dialog unless a test answers.
  using ElegirArchivo = std::function<std::optional<QString>(const QString& propuesto)>;
  // What printing does with the sheets: the window shows the system's print preview, with
  // its print dialog, unless a test looks at them.
  using Imprimir = std::function<void(const std::vector<HojaImprimible>& hojas)>;

  VentanaHorario(Horario horario, QString carpeta, QWidget* padre = nullptr,
                 ElegirArchivo elegirArchivo = {}, Imprimir alImprimir = {});

  // Shows the week of the ficha of that view, by its index.
  void mostrar(Vista vista, std::size_t ficha);
  // Prints the weeks of `fichas`, a page each (Ctrl+P: the week shown).
  void imprimirFichas(const std::vector<FichaElegida>& fichas);
  // Writes the weeks of `fichas` as a PDF (asking where, `nombre` in the name proposed).
  void guardarComoPdf(const std::vector<FichaElegida>& fichas, const QString& nombre);

  const Horario& horario() const { return horario_; }
  QComboBox* vista = nullptr;       // Grupos, Profesores, Aulas
  QComboBox* nombre = nullptr;      // whose week; editable, to type and find
  QLabel* horas = nullptr;          // "1º ESO A: 28 de 30 horas"
  QLabel* descuadradas = nullptr;   // in red: its sessions that miss their hours
  QTabWidget* semanas = nullptr;    // one grid a frame
  QLabel* problemas = nullptr;      // in red: how many clashes and lessons with problems
  QListWidget* lista = nullptr;     // them, one a line
  QPushButton* imprimir = nullptr;  // "Imprimir…": this week, all of the view, or all
  QPushButton* pdf = nullptr;       // "Guardar como PDF…", the same choice
  QLabel* guardado = nullptr;       // where the PDF went
  QPushButton* cerrar = nullptr;
  // The grid of the first week shown.
  QTableWidget* rejilla() const;

 private:
  QHBoxLayout* eleccion();
  void listaDeProblemas(QVBoxLayout& capa);
  QHBoxLayout* botones();
  void llenarNombres();
  void elegirNombre();
  // The menu of what to print or save: the week shown, all of the view, or all.
  void menuDe(QPushButton* boton,
              const std::function<void(const std::vector<FichaElegida>&, const QString&)>& hacer);
  std::vector<FichaElegida> fichaActual() const;

  Horario horario_;
  QString carpeta_;  // where the printable file is proposed
  ElegirArchivo elegirArchivo_;
  Imprimir imprimir_;
  Vista actual_ = Vista::grupos;
};

}  // namespace vestran
