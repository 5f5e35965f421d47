#include "MainForm/TMForm.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <iostream>
#include <new>

#include "MainForm/Interaccion.hpp"
#include "comun/Mensajes.hpp"
#include "exportar/Exportacion.hpp"
#include "exportar/Restauracion.hpp"
#include "importar/Importacion.hpp"
#include "importar/ResultadoAnterior.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "mensajes/Fallos.hpp"
#include "modos/CarpetaPlanificador.hpp"
#include "modos/Recuerdos.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "ventanas/Ayuda.hpp"
#include "ventanas/Componentes.hpp"
#include "ventanas/GradientPanel.hpp"
#include "vestran/version.hpp"

namespace vestran {

namespace {

// The status line once a job is done, and in batch mode after an error.
const QString kTrabajoTerminado =
    QStringLiteral("Trabajo terminado. Para hacer otro, cierre vestran y vuelva a abrirlo.");
const QString kParaOtroTrabajo =
    QStringLiteral("Para hacer otro trabajo, cierre vestran y vuelva a abrirlo.");
const QString kEsperaElQueLlamo = QStringLiteral(
    "El programa que llamó a vestran espera a que se cierre esta ventana: pulse "
    "Salir cuando haya leído el mensaje.");

// The window repaints at most this often while a job runs.
constexpr int kMilisegundosEntrePintadas = 50;

// The hourglass while a job runs; the usual cursor comes back however the job ends.
class CursorDeEspera {
 public:
  CursorDeEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursorDeEspera() { restaurar(); }
  void restaurar() {
    if (activo_) QApplication::restoreOverrideCursor();
    activo_ = false;
  }
  CursorDeEspera(const CursorDeEspera&) = delete;
  CursorDeEspera& operator=(const CursorDeEspera&) = delete;

 private:
  bool activo_ = true;
};

QPushButton* boton(const QString& texto, const QIcon& glifo, QWidget* padre, const QRect& donde) {
  auto* b = new QPushButton(texto, padre);
  b->setGeometry(donde);
  if (!glifo.isNull()) b->setIcon(glifo);
  return b;
}

QString enPalabras(const std::vector<std::string>& lineasLlanas) {
  QStringList lineas;
  for (const std::string& l : lineasLlanas) lineas << qtexto(l);
  return lineas.join('\n');
}

bool esEntradaDelUsuario(QEvent::Type t) {
  switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      return true;
    default:
      return false;
  }
}

}  // namespace

TMForm::TMForm(Interaccion& interaccion, const std::vector<std::string>& parametros,
               ArchivoDeEstado archivoEstado, QWidget* parent)
    : QWidget(parent),
      interaccion_(interaccion),
      arranque_(arranqueDesdeParametros(parametros)),
      archivoEstado_(std::move(archivoEstado)) {
  crearComponentes();
  // F1 in any window of the program, dialogs and message boxes included.
  teclaDeAyuda_ = std::make_unique<TeclaDeAyuda>([this] { Button1Click(); });
}

TMForm::~TMForm() = default;

void TMForm::crearComponentes() {
  setWindowTitle(qtexto(kTituloVentana));
  setFont(fuente(QStringLiteral("MS Sans Serif"), 11));
  setFixedSize(632, 266);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint);

  const QFont titulo = fuente(QStringLiteral("Arial"), 16, {.negrita = true});
  const QIcon visto = iconoDeVisto();
  // The two halves share their gradient: from light orange through white to cream.
  const auto mitad = [this] {
    return new GradientPanel(QColor(0xF9, 0xD3, 0x7D), Qt::white, QColor(0xFF, 0xEE, 0xDD), this);
  };
  Draw3D2 = mitad();
  Draw3D2->setGeometry(0, 0, 315, 168);
  Label3 = etiqueta(QStringLiteral("Transformar datos desde Colmeda hacia Dalmerin "), Draw3D2,
                    QRect(24, 24, 265, 57), titulo);
  BExportar = boton(QStringLiteral("OK"), visto, Draw3D2, QRect(96, 120, 89, 25));

  Draw3D3 = mitad();
  Draw3D3->setGeometry(316, 0, 317, 168);
  Label4 = etiqueta(QStringLiteral("Transformar datos desde Dalmerin hacia Colmeda"), Draw3D3,
                    QRect(8, 24, 305, 57), titulo);
  BImportar = boton(QStringLiteral("OK"), visto, Draw3D3, QRect(96, 120, 89, 25));

  Draw3D1 = new GradientPanel(QColor(0xC2, 0xCD, 0xFE), QColor(0xCF, 0xF2, 0xFE),
                              QColor(0xCC, 0xD8, 0xE6), this);
  Draw3D1->setGeometry(0, 168, 633, 97);
  Label1 = new QLabel(QString::fromUtf8("Versión ") + QString::fromLatin1(kVersion), Draw3D1);
  Label1->setFont(fuente(QStringLiteral("MS Sans Serif"), 11, {.negrita = true}));
  Label1->setStyleSheet(QStringLiteral("color: red;"));
  Label1->move(8, 72);
  Label1->adjustSize();
  LabelProgreso = new QLabel(Draw3D1);
  LabelProgreso->setGeometry(8, 6, 617, 20);
  LabelProgreso->hide();
  BClose = boton(QStringLiteral("&Salir"), style()->standardIcon(QStyle::SP_DialogCloseButton),
                 Draw3D1, QRect(256, 32, 89, 25));
  Button1 = boton(QStringLiteral("F1 Ayuda"), QIcon(), Draw3D1, QRect(512, 56, 75, 25));
  // Beside the jobs, not one of them: it changes no file and no status.
  BHorario = boton(QStringLiteral("Ver un &horario…"), QIcon(), Draw3D1, QRect(376, 32, 121, 25));
  // On the other side of Salir, as far from it: the way back from either job.
  BRestaurar = boton(QStringLiteral("&Restaurar…"), QIcon(), Draw3D1, QRect(104, 32, 121, 25));

  // The two job buttons say "OK" under a picture: a screen reader says what they do.
  BExportar->setAccessibleName(QStringLiteral("Exportar de Colmeda a Dalmerin"));
  BExportar->setAccessibleDescription(
      QStringLiteral("Crea las tablas del planificador a partir del documento de intercambio "
                     "de Colmeda."));
  BImportar->setAccessibleName(QStringLiteral("Importar de Dalmerin a Colmeda"));
  BImportar->setAccessibleDescription(
      QStringLiteral("Escribe el horario de la solución del planificador en una copia del "
                     "documento de intercambio."));
  BRestaurar->setAccessibleDescription(
      QStringLiteral("Vuelve a poner las tablas o el resultado que reemplazó el último trabajo."));
  BHorario->setAccessibleDescription(
      QStringLiteral("Muestra el horario de un resultado de la importación."));
  Button1->setAccessibleName(QStringLiteral("Ayuda"));
  // Tab goes as the eye does: the two jobs, then the row below from left to right.
  setTabOrder(BExportar, BImportar);
  setTabOrder(BImportar, BRestaurar);
  setTabOrder(BRestaurar, BClose);
  setTabOrder(BClose, BHorario);
  setTabOrder(BHorario, Button1);

  connect(BExportar, &QPushButton::clicked, this, &TMForm::BExportarClick);
  connect(BImportar, &QPushButton::clicked, this, &TMForm::BImportarClick);
  connect(BClose, &QPushButton::clicked, this, &QWidget::close);
  connect(Button1, &QPushButton::clicked, this, &TMForm::Button1Click);
  connect(BHorario, &QPushButton::clicked, this, &TMForm::BHorarioClick);
  connect(BRestaurar, &QPushButton::clicked, this, &TMForm::BRestaurarClick);

  if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
    move(pantalla->availableGeometry().center() - rect().center());
  }
}

void TMForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (mostrado_) return;
  mostrado_ = true;
  // The focused button shows its cue from the start, not only after a key is pressed.
  BExportar->setFocus();
  setAttribute(Qt::WA_KeyboardFocusChange);
  // The batch job starts once the window is on the screen.
  QTimer::singleShot(0, this, &TMForm::FormShow);
}

void TMForm::FormShow() {
  if (!arranque_.enLote()) return;
  if (arranque_.trabajo == Trabajo::importar) BImportarClick();
  if (arranque_.trabajo == Trabajo::exportar) BExportarClick();
}

void TMForm::closeEvent(QCloseEvent* event) {
  // Closing in the middle of a job would leave it half done: the window closes once the
  // job ends.
  if (trabajando_) {
    cerrarAlTerminar_ = true;
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

void TMForm::keyPressEvent(QKeyEvent* event) {
  // Return presses the button that has the focus, as Windows users expect.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* b = qobject_cast<QPushButton*>(focusWidget()); b && b->isEnabled()) {
      b->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

bool TMForm::eventFilter(QObject* objeto, QEvent* evento) {
  // While a job runs the window takes no input of its own; the dialogs the job opens are
  // windows of their own and do.
  if (trabajando_ && esEntradaDelUsuario(evento->type())) {
    if (auto* w = qobject_cast<QWidget*>(objeto); w && w->window() == this) return true;
    if (objeto == windowHandle()) return true;
  }
  return QWidget::eventFilter(objeto, evento);
}

void TMForm::FormClose() {
  if (!arranque_.enLote()) return;
  try {
    escribirEstado(archivoEstado_, EstadoTransformado_);
  } catch (const Error& e) {
    estadoEscrito_ = false;
    std::cerr << e.what() << std::endl;
    interaccion_.error(this, qtexto(e.what()));
    return;
  }
  if (!archivoEstado_.junto) {
    // The calling program looks beside the program: say where the status went.
    const QString donde = qtexto(os::pathForUser(archivoEstado_.ruta));
    std::cerr << "El estado del trabajo se ha escrito en " << donde.toStdString()
              << ", porque la carpeta del programa no admite escritura." << std::endl;
    interaccion_.mensaje(this,
                         QStringLiteral("El estado del trabajo (Dalmerin.ini) se ha escrito en "
                                        "%1, porque la carpeta del programa no admite escritura.")
                             .arg(donde),
                         QStringLiteral("Instale vestran en una carpeta suya para que el "
                                        "programa que lo llamó lo encuentre junto a vestran."));
  }
}

std::filesystem::path TMForm::documento() const {
  return os::pathFromUtf8(filenameXML_.toStdString());
}

bool TMForm::elegirDocumento(Trabajo trabajo, const QString& mensajeSinArchivo) {
  std::optional<LugarDelDialogo> lugar;
  try {
    lugar = lugarParaElegir(trabajo, carpetaDelPlanificador(std::nullopt));
  } catch (const Error&) {
    // Without a planner folder the dialog opens where the system chooses.
  }
  // A cancelled dialog runs nothing, whatever was chosen before: the user said no.
  const auto elegido = interaccion_.elegirDocumento(this, lugar);
  if (elegido) {
    filenameXML_ = *elegido;
    recordarDocumento(documento());
  }
  if (elegido && existeDocumento(documento())) return true;
  // Cancelled in the window: the user said no, and is back where she was. The calling
  // program of batch mode is told, as it always was.
  if (!elegido && !arranque_.enLote()) return false;
  interaccion_.mensaje(
      this, mensajeSinArchivo,
      !elegido ? QStringLiteral("No se eligió ningún documento: la ventana para elegirlo se cerró "
                                "sin elegir.")
               : QStringLiteral("No se encuentra el archivo %1.")
                     .arg(qtexto(os::pathForUser(documento()))));
  if (arranque_.enLote()) {
    EstadoTransformado_ = EstadoTransformado::sinArchivo;
    close();
  }
  return false;
}

void TMForm::mostrarProgreso(const Progreso& p) {
  LabelProgreso->setText(qtexto(textoDeProgreso(p)));
}

std::optional<TMForm::Final> TMForm::ejecutar(
    const std::function<Final(const AvisoDeProgreso&)>& trabajo) {
  std::optional<Final> final;
  {
    CursorDeEspera cursor;
    trabajando_ = true;
    qApp->installEventFilter(this);
    // Visibly out of reach while the job runs.
    const bool exportar = BExportar->isEnabled();
    const bool importar = BImportar->isEnabled();
    BExportar->setEnabled(false);
    BImportar->setEnabled(false);
    LabelProgreso->clear();
    LabelProgreso->show();
    // The closed file dialog leaves no trace: the window is painted before the work.
    repaint();
    QElapsedTimer desdePintada;  // not started: the first word of the job shows at once
    const AvisoDeProgreso progreso = [&](const Progreso& p) {
      if (desdePintada.isValid() && desdePintada.elapsed() < kMilisegundosEntrePintadas) return;
      mostrarProgreso(p);
      QCoreApplication::processEvents();
      desdePintada.restart();
    };
    QString fallo;
    bool cancelado = false;
    try {
      final = trabajo(progreso);
    } catch (const EleccionCancelada& e) {
      fallo = qtexto(e.what());
      cancelado = true;
    } catch (const ImportacionCancelada& e) {
      fallo = qtexto(e.what());
      cancelado = true;
    } catch (...) {
      fallo = qtexto(mensajeDelFallo().texto);
    }
    qApp->removeEventFilter(this);
    trabajando_ = false;
    LabelProgreso->hide();
    BExportar->setEnabled(exportar);
    BImportar->setEnabled(importar);
    cursor.restaurar();
    if (cancelado) {
      // What the user asked for: no box to close, as with a file dialog left; the window
      // says it. In batch mode the calling program gets on.
      decir(fallo);
      if (arranque_.enLote()) cerrarAlTerminar_ = true;
    } else if (!final) {
      if (arranque_.enLote()) {
        fallo += QStringLiteral("\n\n") + kEsperaElQueLlamo;
        decir(kEsperaElQueLlamo);
      }
      interaccion_.error(this, fallo);
    }
  }
  return final;
}

void TMForm::decir(const QString& texto) {
  LabelProgreso->setText(texto);
  LabelProgreso->show();
}

void TMForm::terminado(const Final& final) {
  EstadoTransformado_ = EstadoTransformado::terminado;
  trabajoHecho_ = true;
  BExportar->setEnabled(false);
  BImportar->setEnabled(false);
  decir(kTrabajoTerminado);
  if (interaccion_.finalizado(this, final.resumen, final.detalles, final.deshacer, final.horario) ==
      TrasFinal::restaurar) {
    deshacer(final.deshacer);
  }
  if (arranque_.enLote() || cerrarAlTerminar_) close();
}

std::optional<std::filesystem::path> TMForm::documentoDelResultado() const {
  if (!filenameXML_.isEmpty()) return documento();
  return documentoRecordado();
}

void TMForm::deshacer(Deshacer que) {
  const auto hecho = ejecutar([&](const AvisoDeProgreso&) {
    if (que == Deshacer::tablas) {
      return Final{resumir(restaurarTablasAnteriores(carpetaDelPlanificador(std::nullopt))),
                   {},
                   Deshacer::nada,
                   {}};
    }
    const auto doc = documentoDelResultado();
    return Final{
        volverAlResultadoAnterior(doc.value_or(std::filesystem::path())), {}, Deshacer::nada, {}};
  });
  if (!hecho) {
    decir(trabajoHecho_ ? kTrabajoTerminado : QString());
    return;
  }
  // What this run wrote was undone: nothing of it stands for a calling program.
  if (trabajoHecho_) EstadoTransformado_ = EstadoTransformado::sinTerminar;
  decir((que == Deshacer::tablas ? QStringLiteral("Se han vuelto a poner las tablas anteriores.")
                                 : QStringLiteral("Se ha vuelto a poner el resultado anterior.")) +
        (trabajoHecho_ ? QStringLiteral(" ") + kParaOtroTrabajo : QString()));
  interaccion_.finalizado(this, hecho->resumen, {}, Deshacer::nada, {});
}

void TMForm::BRestaurarClick() {
  Restaurable tablas;
  try {
    tablas = tablasRestaurables(carpetaDelPlanificador(std::nullopt));
  } catch (const Error& e) {
    tablas.porQueNo = e.what();
  }
  Restaurable resultado;
  if (const auto doc = documentoDelResultado()) {
    resultado = resultadoRestaurable(*doc);
  } else {
    resultado.porQueNo =
        "Todavía no se ha elegido ningún documento en este equipo: no hay resultado al que "
        "volver.";
  }
  const Deshacer que = interaccion_.elegirQueRestaurar(this, tablas, resultado);
  if (que == Deshacer::nada) return;
  const bool sonTablas = que == Deshacer::tablas;
  if (!interaccion_.preguntar(this,
                              !sonTablas ? QStringLiteral("¿Volver al resultado anterior?")
                              : tablas.deshaceUnaRestauracion
                                  ? QStringLiteral("¿Deshacer la restauración?")
                                  : QStringLiteral("¿Restaurar las tablas anteriores?"),
                              qtexto(sonTablas ? tablas.que : resultado.que))) {
    return;
  }
  deshacer(que);
}

void TMForm::terminarTrabajo(const std::optional<Final>& final) {
  if (final)
    terminado(*final);
  else if (cerrarAlTerminar_)
    close();
}

void TMForm::BExportarClick() {
  if (!elegirDocumento(Trabajo::exportar, qtexto(kNoExisteArchivo))) return;
  terminarTrabajo(ejecutar([this](const AvisoDeProgreso& progreso) {
    OpcionesExportacion o;
    o.documento = documento();
    o.directorio = carpetaDelPlanificador(std::nullopt);
    o.formato = formatoDeTablas(std::nullopt);
    o.elegirMarcos = [this](const SolicitudMarcos& s) {
      // The job waits for the user, not the other way round: the window says so.
      LabelProgreso->setText(QStringLiteral("Esperando a que elija uno o dos marcos horarios "
                                            "en la ventana «%1»…")
                                 .arg(qtexto(kTituloSelector)));
      LabelProgreso->repaint();
      return interaccion_.elegirMarcos(this, s);
    };
    o.progreso = progreso;
    const ResultadoExportacion r = Exportacion(std::move(o)).ejecutar();
    return Final{resumir(r),
                 enPalabras(detallesParaElUsuario(r)),
                 hayTablasAnteriores(r.carpeta) ? Deshacer::tablas : Deshacer::nada,
                 {}};
  }));
}

void TMForm::BImportarClick() {
  if (!interaccion_.avisoAntesDe(this, qtexto(kAntesDeImportar))) return;
  if (!elegirDocumento(Trabajo::importar, qtexto(kNoExisteArchivoXml))) return;
  terminarTrabajo(ejecutar([this](const AvisoDeProgreso& progreso) {
    const auto anadir = [this](std::size_t clases) {
      return interaccion_.preguntar(
          this,
          QStringLiteral("El documento elegido ya tiene un horario con %1 clases. ¿Añadir las "
                         "nuevas a ese horario?")
              .arg(clases),
          QStringLiteral("Así quedarían las clases repetidas. Si eligió por error un resultado "
                         "anterior (un archivo que empieza por ResultadoVestran), responda No y "
                         "elija el documento original que exportó Colmeda."));
    };
    const ResultadoImportacion r =
        importar({documento(), carpetaDelPlanificador(std::nullopt), progreso, anadir});
    std::vector<std::string> detalles = detallesParaElUsuario(r);
    for (const std::string& l : r.informe.lineasLlanas()) detalles.push_back(l);
    return Final{resumir(r), enPalabras(detalles),
                 r.anteriorGuardado ? Deshacer::resultado : Deshacer::nada, r.archivo};
  }));
}

void TMForm::Button1Click() { interaccion_.ayuda(); }

void TMForm::BHorarioClick() {
  const auto elegido = interaccion_.elegirResultado(this);
  if (!elegido) return;
  try {
    interaccion_.verHorario(this, os::pathFromUtf8(elegido->toStdString()));
  } catch (...) {
    interaccion_.error(this, qtexto(mensajeDelFallo().texto));
  }
}

}  // namespace vestran
