#pragma once

// Building blocks the windows share.

#include <QFont>
#include <QIcon>
#include <QRect>
#include <QString>

#include <string_view>

class QLabel;
class QMessageBox;
class QWidget;

namespace vestran {

// How a font's letters look besides their family and size.
struct Estilo {
  bool negrita = false;
  bool cursiva = false;
  bool subrayada = false;
};

// A font of the family at a height in pixels.
QFont fuente(const QString& familia, int pixeles, Estilo estilo = {});

// A word-wrapped label at a fixed place, in the font and (when given) the text colour.
QLabel* etiqueta(const QString& texto, QWidget* padre, const QRect& donde, const QFont& f,
                 const QString& color = {});

// The check mark of the OK buttons, drawn in green.
QIcon iconoDeVisto();

// A text of the core (UTF-8) for Qt.
QString qtexto(std::string_view utf8);
// A text as a label or a box shows it: a path's drive ("C:") stays on the line of the
// folder after it when the text wraps, and a long path may break after its other
// backslashes (invisible marks: a word joiner after the drive's colon, a zero-width space
// after each other backslash).
QString paraMostrar(QString texto);
// Takes those marks out of whatever the program puts on the clipboard, so that a path
// copied from a box pastes as it is. Called once, when the program starts.
void limpiarLoQueSeCopia();

// Makes a message box wide enough to read: its title whole, and a folder's path on a line
// of its own rather than broken at every hyphen.
void anchoDeLectura(QMessageBox& caja);
// The room a window may take on its screen (the screen's, less the task bar), and the
// window brought within it: no larger, and placed where all of it shows.
QRect espacioEnPantalla(const QWidget& ventana);
void caberEnPantalla(QWidget& ventana);

// The program's plain message box, with an OK button: `texto`, and `informativo` (may be
// empty) below it.
void cajaDeMensaje(QWidget* padre, const QString& texto, const QString& informativo = {});
// The same with the OK button alone; true when it is pressed, false when the box is left
// by Escape or its close box.
bool cajaDeAviso(QWidget* padre, const QString& texto);

}  // namespace vestran
