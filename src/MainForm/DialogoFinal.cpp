#include "MainForm/DialogoFinal.hpp"

#include <algorithm>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "comun/Mensajes.hpp"
#include "ventanas/Componentes.hpp"

namespace vestran {

namespace {

// The box reads comfortably this wide, and the details show this much without scrolling.
constexpr int kColumnas = 70;
constexpr int kFilas = 15;

QString unidas(const std::vector<std::string>& lineas, const QString& delante = {}) {
  QStringList l;
  for (const std::string& s : lineas) l << delante + paraMostrar(qtexto(s));
  return l.join(QLatin1Char('\n'));
}

QString observaciones(qsizetype n) {
  return n == 1 ? QStringLiteral("Los detalles tienen 1 observación.")
                : QStringLiteral("Los detalles tienen %1 observaciones.").arg(n);
}

}  // namespace

DialogoFinal::DialogoFinal(const Resumen& resumen, const QString& informe, Deshacer deshacer,
                           QWidget* padre, std::function<void()> verHorario)
    : QDialog(padre), deshacer_(deshacer) {
  setWindowTitle(qtexto(kTituloAplicacion));
  setSizeGripEnabled(true);
  const int ancho = fontMetrics().averageCharWidth() * kColumnas;
  auto* capa = new QVBoxLayout(this);

  auto* titulo = new QLabel(qtexto(kProcesoFinalizado), this);
  capa->addWidget(titulo);

  capa->addWidget(resumenDesplazable(resumen, ancho), 1);

  const QStringList observacionesDelInforme = informe.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  cuantos = new QLabel(observaciones(observacionesDelInforme.size()), this);
  cuantos->setVisible(!observacionesDelInforme.isEmpty());
  capa->addWidget(cuantos);

  // Plain words in the window's own font, wrapped: the report is read, not parsed.
  detalles = new QPlainTextEdit(informe, this);
  detalles->setReadOnly(true);
  detalles->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  const QFontMetrics medidas(detalles->font());
  detalles->setMinimumSize(
      ancho, std::min(medidas.lineSpacing() * kFilas + 12, espacioEnPantalla(*this).height() / 4));
  detalles->hide();
  capa->addWidget(detalles, 2);

  capa->addWidget(botones(!observacionesDelInforme.isEmpty(), deshacer, std::move(verHorario)));
  desplazable->setAccessibleName(QStringLiteral("Resumen"));
  detalles->setAccessibleName(QStringLiteral("Detalles"));
  // The keyboard starts on OK (showEvent): a key pressed without looking keeps the run. Not
  // as the box's focus proxy, which would put OK again where the box stands in the Tab
  // order, before the summary.
}

// The lines, the figures (names on the left, values aligned on the right) and the
// warnings, in a part that scrolls when they are more than the screen holds: a school's
// many warnings never push the buttons off it.
QScrollArea* DialogoFinal::resumenDesplazable(const Resumen& resumen, int ancho) {
  auto* resumenEntero = new QWidget(this);
  auto* capaDelResumen = new QVBoxLayout(resumenEntero);
  capaDelResumen->setContentsMargins(0, 0, 0, 0);
  desplazable = new QScrollArea(this);
  desplazable->setWidgetResizable(true);
  desplazable->setFrameShape(QFrame::NoFrame);
  desplazable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  lineas = new QLabel(unidas(resumen.lineas), this);
  lineas->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lineas->setWordWrap(true);
  capaDelResumen->addWidget(lineas);

  // The figures in two columns: what each table holds on the left, its figures on the
  // right, wrapped to the box's width (a re-export names the rows that changed).
  if (!resumen.cifras.empty()) {
    auto* tabla = new QGridLayout;
    tabla->setContentsMargins(fontMetrics().averageCharWidth() * 2, 0, 0, 0);
    tabla->setHorizontalSpacing(fontMetrics().averageCharWidth() * 3);
    int fila = 0;
    for (const auto& [nombre, valor] : resumen.cifras) {
      auto* n = new QLabel(qtexto(nombre), this);
      n->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      auto* v = new QLabel(paraMostrar(qtexto(valor)), this);
      v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      v->setWordWrap(true);
      v->setTextInteractionFlags(Qt::TextSelectableByMouse);
      tabla->addWidget(n, fila, 0);
      tabla->addWidget(v, fila, 1);
      cifras.emplace_back(n, v);
      ++fila;
    }
    tabla->setColumnStretch(1, 1);
    capaDelResumen->addLayout(tabla);
  }

  avisos = new QLabel(unidas(resumen.avisos, QStringLiteral("Aviso: ")), this);
  avisos->setWordWrap(true);
  avisos->setTextInteractionFlags(Qt::TextSelectableByMouse);
  avisos->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  avisos->setVisible(!resumen.avisos.empty());
  capaDelResumen->addWidget(avisos);
  capaDelResumen->addStretch(1);
  desplazable->setWidget(resumenEntero);
  // The summary reads `ancho` wide beside the scroll bar it may need: the labels wrap to
  // what the box gives them, never wider.
  desplazable->setMinimumWidth(ancho + desplazable->verticalScrollBar()->sizeHint().width());
  // As tall as the summary, up to two fifths of the screen; the rest scrolls.
  const int alto = capaDelResumen->hasHeightForWidth() ? capaDelResumen->totalHeightForWidth(ancho)
                                                       : resumenEntero->sizeHint().height();
  desplazable->setMinimumHeight(std::min(alto, espacioEnPantalla(*this).height() * 2 / 5));
  return desplazable;
}

// OK, and the buttons of what the box offers: the details, the way back, the timetable.
QDialogButtonBox* DialogoFinal::botones(bool conDetalles, Deshacer deshacer,
                                        std::function<void()> verHorario) {
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  aceptar = botones->button(QDialogButtonBox::Ok);
  aceptar->setIcon(iconoDeVisto());
  aceptar->setDefault(true);
  if (conDetalles) {
    botonDetalles =
        botones->addButton(QStringLiteral("Mostrar detalles…"), QDialogButtonBox::ActionRole);
    // Return keeps closing the box after the details are opened.
    botonDetalles->setAutoDefault(false);
    connect(botonDetalles, &QPushButton::clicked, this, &DialogoFinal::alternarDetalles);
  }
  if (deshacer != Deshacer::nada) {
    const bool tablas = deshacer == Deshacer::tablas;
    restaurar = botones->addButton(tablas ? QStringLiteral("Restaurar las tablas anteriores")
                                          : QStringLiteral("Volver al resultado anterior"),
                                   QDialogButtonBox::ResetRole);
    restaurar->setAutoDefault(false);
    restaurar->setToolTip(tablas ? QStringLiteral("Vuelve a poner las tablas que había antes de "
                                                  "esta exportación, si se eligió el documento "
                                                  "o el marco horario equivocado.")
                                 : QStringLiteral("Vuelve a poner el resultado que esta "
                                                  "importación ha reemplazado."));
    connect(restaurar, &QPushButton::clicked, this, &DialogoFinal::confirmarRestaurar);
  }
  if (verHorario) {
    horario = botones->addButton(QStringLiteral("&Ver el horario"), QDialogButtonBox::ActionRole);
    horario->setAutoDefault(false);
    connect(horario, &QPushButton::clicked, this, std::move(verHorario));
  }
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  return botones;
}

void DialogoFinal::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Tab goes from OK through the buttons as they stand, then to the summary (its arrows
  // scroll it) and the details; set once the button box has laid out (and ordered) its
  // buttons.
  QWidget* anterior = aceptar;
  for (QWidget* siguiente : {static_cast<QWidget*>(botonDetalles), static_cast<QWidget*>(restaurar),
                             static_cast<QWidget*>(horario), static_cast<QWidget*>(desplazable),
                             static_cast<QWidget*>(detalles)}) {
    if (!siguiente) continue;
    setTabOrder(anterior, siguiente);
    anterior = siguiente;
  }
  caberEnPantalla(*this);
  aceptar->setFocus(Qt::OtherFocusReason);
}

void DialogoFinal::confirmarRestaurar() {
  const bool tablas = deshacer_ == Deshacer::tablas;
  QMessageBox pregunta(QMessageBox::Question, qtexto(kTituloAplicacion),
                       tablas ? QStringLiteral("¿Volver a poner las tablas que había antes de "
                                               "esta exportación?")
                              : QStringLiteral("¿Volver a poner el resultado que había antes de "
                                               "esta importación?"),
                       QMessageBox::Yes | QMessageBox::No, this);
  pregunta.setInformativeText(tablas ? QStringLiteral("Las tablas que acaba de escribir se "
                                                      "guardan, y restaurar otra vez las vuelve "
                                                      "a poner.")
                                     : QStringLiteral("El resultado que acaba de escribir se "
                                                      "guarda, y volver otra vez lo vuelve a "
                                                      "poner."));
  pregunta.setDefaultButton(QMessageBox::No);
  pregunta.setEscapeButton(QMessageBox::No);
  preguntaRestaurar = &pregunta;
  const int respuesta = pregunta.exec();
  preguntaRestaurar = nullptr;
  if (respuesta == QMessageBox::Yes) done(kRestaurar);
}

void DialogoFinal::alternarDetalles() {
  const bool mostrar = !detalles->isVisible();
  detalles->setVisible(mostrar);
  botonDetalles->setText(mostrar ? QStringLiteral("Ocultar detalles…")
                                 : QStringLiteral("Mostrar detalles…"));
  aceptar->setFocus();
  // The details show kFilas lines where the screen has room for them, and at least a
  // quarter of the screen's height.
  if (mostrar) {
    const int espacio = espacioEnPantalla(*this).height();
    const int libre = espacio - frameGeometry().height() - fontMetrics().lineSpacing() * 2;
    detalles->setMinimumHeight(std::min(QFontMetrics(detalles->font()).lineSpacing() * kFilas + 12,
                                        std::max(libre, espacio / 4)));
  }
  adjustSize();
  caberEnPantalla(*this);
}

}  // namespace vestran
