#pragma once

// The window "Restaurar" of the main window: the way back from the last export (the
// tables it replaced) and from the last import (the result it replaced), each with what
// it would put back, or its button grey and why beside it.

#include <QDialog>

#include "MainForm/Interaccion.hpp"
#include "mensajes/Resumen.hpp"

class QLabel;
class QPushButton;

namespace vestran {

class DialogoRestaurar : public QDialog {
 public:
  DialogoRestaurar(const Restaurable& tablas, const Restaurable& resultado, QWidget* padre);

  // The one chosen; nada when the window was closed without choosing.
  Deshacer elegido() const { return elegido_; }

  QLabel* sobreLasTablas = nullptr;  // what comes back, or why nothing can
  QPushButton* restaurarTablas = nullptr;
  QLabel* sobreElResultado = nullptr;
  QPushButton* volverAlResultado = nullptr;
  QPushButton* cerrar = nullptr;

 private:
  Deshacer elegido_ = Deshacer::nada;
};

}  // namespace vestran
