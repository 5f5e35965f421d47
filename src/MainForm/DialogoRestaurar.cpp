/*
 * Builds the restore window from two Restaurable values: a group box for the planner's tables and
 * one for the result, each showing what would come back or why nothing can. A part's button is
 * enabled only when its Restaurable says a restore is possible. Clicking one stores which Deshacer
 * it stands for in elegido_ and accepts the dialog. Close rejects it and leaves elegido_ at nada.
 */
#include "MainForm/DialogoRestaurar.hpp"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "comun/Mensajes.hpp"
#include "ventanas/Componentes.hpp"

namespace vestran {

namespace {

// The box reads comfortably this wide.
constexpr int kColumnas = 64;

}  // namespace

DialogoRestaurar::DialogoRestaurar(const Restaurable& tablas, const Restaurable& resultado,
                                   QWidget* padre)
    : QDialog(padre) {
  setWindowTitle(QStringLiteral("Restaurar"));
  setProperty("seccionDeAyuda", QStringLiteral("restaurar"));
  auto* capa = new QVBoxLayout(this);
  // A minimum label width of 64 average characters; with 7-pixel characters, each label is at
  // least 448 pixels wide.
  const int ancho = fontMetrics().averageCharWidth() * kColumnas;
  // One part for each job: its title, what comes back or why nothing can, and its button.
  const auto parte = [&](const QString& titulo, const Restaurable& r, const QString& boton,
                         Deshacer que, QLabel*& texto, QPushButton*& accion) {
    auto* grupo = new QGroupBox(titulo, this);
    auto* dentro = new QVBoxLayout(grupo);
    // posible() picks the text: r.que when something can come back, r.porQueNo otherwise.
    texto = new QLabel(paraMostrar(qtexto(r.posible() ? r.que : r.porQueNo)), grupo);
    texto->setWordWrap(true);
    texto->setMinimumWidth(ancho);
    texto->setTextInteractionFlags(Qt::TextSelectableByMouse);
    accion = new QPushButton(boton, grupo);
    accion->setEnabled(r.posible());
    // Without auto-default, Return never starts a restore by itself.
    accion->setAutoDefault(false);
    dentro->addWidget(texto);
    dentro->addWidget(accion, 0, Qt::AlignLeft);
    capa->addWidget(grupo);
    // que is captured by value because the click comes after parte has returned; elegido_ is set
    // before accept() closes the window.
    connect(accion, &QPushButton::clicked, this, [this, que] {
      elegido_ = que;
      accept();
    });
  };
  // After a restore, going back undoes it, and the window says so.
  parte(tablas.deshaceUnaRestauracion
            ? QStringLiteral("Tablas del planificador (la última restauración)")
            : QStringLiteral("Tablas del planificador (la última exportación)"),
        tablas,
        tablas.deshaceUnaRestauracion ? QStringLiteral("&Deshacer la restauración…")
                                      : QStringLiteral("Restaurar las &tablas anteriores…"),
        Deshacer::tablas, sobreLasTablas, restaurarTablas);
  parte(QStringLiteral("Resultado para Colmeda (la última importación)"), resultado,
        QStringLiteral("Volver al &resultado anterior…"), Deshacer::resultado, sobreElResultado,
        volverAlResultado);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
  cerrar = botones->button(QDialogButtonBox::Close);
  cerrar->setText(QStringLiteral("&Cerrar"));
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  capa->addWidget(botones);
  // Return and the first key both land on Close, so an unplanned keystroke restores nothing.
  cerrar->setDefault(true);
  cerrar->setFocus();
}

}  // namespace vestran
