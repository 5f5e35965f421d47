// The windows, headless: start modes, batch mode and its status file, the buttons, and
// the frame chooser driven by real clicks.

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "MainForm/DialogoFinal.hpp"
#include "MainForm/DialogoRestaurar.hpp"
#include "MainForm/InteraccionQt.hpp"
#include "MainForm/TMForm.hpp"
#include "MainForm/VentanaHorario.hpp"
#include "Plantihoras/TPlantillas.hpp"
#include "comun/Mensajes.hpp"
#include "exportar/Restauracion.hpp"
#include "generar_centro/CentroGenerado.hpp"
#include "importar/ResultadoAnterior.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "intercambio/Registro.hpp"
#include "simular_soluc/Planificador.hpp"
#include "store/os/paths.hpp"
#include "store/table/table.hpp"
#include "ventanas/Ayuda.hpp"
#include "ventanas/Componentes.hpp"
#include "ventanas/Fuentes.hpp"
#include "ventanas/Traducciones.hpp"

namespace vestran {
namespace {

// Answers in the user's place and remembers what the windows showed.
class Usuario : public Interaccion {
 public:
  // Queue of answers to the file dialog: each call of elegirDocumento takes the front, and a
  // std::nullopt there stands for a dialog left with Cancelar, as does an empty queue.
  std::deque<std::optional<QString>> documentos;
  // Indices of the frames the chooser returns. The default {0} picks the first frame listed, so a
  // test that sets nothing still gets past the chooser.
  std::vector<std::size_t> marcos = {0};
  // Every text shown in a box, in the order shown: messages, notices before a job, and each end
  // box, which adds the finished-process text.
  QStringList mensajes;
  QStringList informativos;  // the line below each message
  // The details text of each end box, in the order the boxes came.
  QStringList detalles;
  // Error texts, one per error box. Tests count them to tell whether a job ran and failed.
  QStringList errores;
  std::deque<TrasFinal> respuestas;    // what each end box answers; OK when none is left
  std::vector<Deshacer> restaurables;  // what each end box offered to put back
  std::deque<bool> siONo;              // what each question answers; No when none is left
  QStringList preguntas;
  std::vector<std::optional<LugarDelDialogo>> lugares;  // where each file dialog opened
  bool cancelaElSelector = false;                       // leaves the chooser without choosing
  // Counts every call to elegirDocumento, whether it was answered or cancelled, so a test can tell
  // that a dialog was opened at all.
  int dialogos = 0;
  // Counts each call to ayuda, from a button, from F1 or from a message box.
  int ayudas = 0;

  // Records where the dialog was asked to open, then hands out the next queued answer.
  std::optional<QString> elegirDocumento(QWidget*,
                                         const std::optional<LugarDelDialogo>& lugar) override {
    ++dialogos;
    lugares.push_back(lugar);
    if (documentos.empty()) return std::nullopt;
    // Swapping the front out before pop_front moves the queued value into the return, so the queue
    // never keeps a copy of a path already handed out.
    std::optional<QString> d;
    d.swap(documentos.front());
    documentos.pop_front();
    return d;
  }
  // Keeps the main text and its informative line. mensajes and informativos grow together here and
  // in avisoAntesDe, but finalizado adds only to mensajes, so their indices match only up to the
  // first end box.
  void mensaje(QWidget*, const QString& texto, const QString& informativo) override {
    mensajes << texto;
    informativos << informativo;
  }
  // The notice is recorded like a message with an empty informative line, so the two lists stay
  // aligned across it. The answer comes from sigueTrasElAviso.
  bool avisoAntesDe(QWidget*, const QString& texto) override {
    mensajes << texto;
    informativos << QString();
    return sigueTrasElAviso;
  }
  bool sigueTrasElAviso = true;  // false: the notice is left by Escape
  // Records everything an end box is given: summary, details, what it offers to put back and which
  // timetable it offers to show. It then answers from respuestas.
  TrasFinal finalizado(QWidget*, const Resumen& r, const QString& d, Deshacer restaurable,
                       const std::filesystem::path& horario) override {
    // The end box is logged as the finished-process text, so a test comparing mensajes sees the
    // same entry whether the job ended in a box or not.
    mensajes << qtexto(kProcesoFinalizado);
    horariosOfrecidos.push_back(horario);
    resumenes.push_back(r);
    detalles << d;
    restaurables.push_back(restaurable);
    // With no answer queued the box is accepted, which keeps the job's outcome.
    if (respuestas.empty()) return TrasFinal::aceptar;
    const TrasFinal t = respuestas.front();
    respuestas.pop_front();
    return t;
  }
  // Logs the question. It answers from siONo in order and says No once the queue is empty, which
  // matches the default button of the real questions.
  bool preguntar(QWidget*, const QString& pregunta, const QString&) override {
    preguntas << pregunta;
    if (siONo.empty()) return false;
    const bool si = siONo.front();
    siONo.pop_front();
    return si;
  }
  // Only the text is kept. The parent widget is ignored.
  void error(QWidget*, const QString& texto) override { errores << texto; }
  // The hook runs first, while the job is waiting on the chooser. This lets a test look at or poke
  // the main window in the middle of an export.
  std::vector<std::size_t> elegirMarcos(QWidget*, const SolicitudMarcos&) override {
    if (mientrasTrabaja) mientrasTrabaja();
    // Throwing EleccionCancelada is how the chooser reports that it was left without choosing. The
    // export then has to stop before any table is replaced.
    if (cancelaElSelector) throw EleccionCancelada();
    return marcos;
  }
  // Counts requests for help instead of opening a help window.
  void ayuda() override { ++ayudas; }
  // Returns whatever the test set beforehand. std::nullopt by default, as a dialog left without
  // choosing.
  std::optional<QString> elegirResultado(QWidget*) override { return resultadoElegido; }
  // Logs both offers, tables and result, as one pair per opening of the Restaurar window. It then
  // answers from queRestaurar, with nada once the queue is empty.
  Deshacer elegirQueRestaurar(QWidget*, const Restaurable& tablas,
                              const Restaurable& resultado) override {
    ofrecidoParaRestaurar.emplace_back(tablas, resultado);
    if (queRestaurar.empty()) return Deshacer::nada;
    const Deshacer d = queRestaurar.front();
    queRestaurar.pop_front();
    return d;
  }
  std::deque<Deshacer> queRestaurar;  // what each window "Restaurar" chooses; nada when none
  // What each opening of the Restaurar window offered: the tables first, the result second. Tests
  // read porQueNo, que and posible() from these.
  std::vector<std::pair<Restaurable, Restaurable>> ofrecidoParaRestaurar;
  // The timetable is not shown. The path asked for is logged.
  void verHorario(QWidget*, const std::filesystem::path& resultado) override {
    horariosVistos.push_back(resultado);
  }
  std::vector<std::filesystem::path> horariosOfrecidos;  // what each end box offered to see
  // The result file the main window's timetable button gets. It is unset unless a test fills it.
  std::optional<QString> resultadoElegido;
  // Paths passed to verHorario, in order.
  std::vector<std::filesystem::path> horariosVistos;
  // The summary of each end box, in order. Tests index it by run: an export's summary, then an
  // import's or a restore's.
  std::vector<Resumen> resumenes;
  std::function<void()> mientrasTrabaja;  // runs in the middle of the export
};

// A label's text as its lines show it at its width.
QStringList lineasComoSeVen(const QLabel& l) {
  // Each '\n' starts a paragraph of its own. Each paragraph is laid out with the label's font at
  // the width of its contents rect, and the label's wordWrap decides between wrapping and one long
  // line.
  QStringList lineas;
  const QString texto = l.text();
  for (const QString& parrafo : texto.split(QLatin1Char('\n'))) {
    QTextLayout capa(parrafo, l.font());
    QTextOption o;
    o.setWrapMode(l.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    capa.setTextOption(o);
    capa.beginLayout();
    // createLine gives an invalid line once the paragraph's text is used up, which ends the loop.
    // An empty paragraph still yields one empty line.
    for (QTextLine linea = capa.createLine(); linea.isValid(); linea = capa.createLine()) {
      // contentsRect excludes the label's margins. Laying out at that width reproduces where the
      // label itself breaks the text.
      linea.setLineWidth(l.contentsRect().width());
      // Trimming drops the space at which a wrap happened. A check on the end of a line then sees
      // its last visible character, for example "Tablas en C:" rather than "Tablas en C: ".
      lineas << parrafo.mid(linea.textStart(), linea.textLength()).trimmed();
    }
    capa.endLayout();
  }
  return lineas;
}

// The controls Tab reaches in a window, in order, from the one that has the focus, once
// round; and each control that takes the keyboard but Tab does not reach.
struct RecorridoConTab {
  // Controls in the order Tab gave them focus, starting from the first one focused.
  QList<QWidget*> alcanzados;
  // Controls that are visible, enabled, accept Tab focus, have no focus proxy and belong to the
  // window, but that no Tab reached.
  QList<QWidget*> sinAlcanzar;
};
// Activates the window, then presses Tab from each focused control until focus comes back to one
// already seen or is lost. After that it lists every Tab-focusable control of the window that the
// round missed.
RecorridoConTab recorrerConTab(QWidget& ventana) {
  RecorridoConTab r;
  ventana.activateWindow();
  QApplication::setActiveWindow(&ventana);
  QWidget* primero = QApplication::focusWidget();
  // Right after show the focus may be nowhere or in another window. A single Tab into the window
  // gives it a first control to start from.
  if (!primero || primero->window() != &ventana) {
    QTest::keyClick(&ventana, Qt::Key_Tab);
    primero = QApplication::focusWidget();
  }
  // The loop stops on the first repeat, so a cycle of any length is walked exactly once. It also
  // stops if focus drops to null.
  for (QWidget* w = primero; w && !r.alcanzados.contains(w);) {
    r.alcanzados << w;
    QTest::keyClick(w, Qt::Key_Tab);
    w = QApplication::focusWidget();
  }
  // Widgets with a focus proxy are left out, because their proxy takes the focus in their place.
  // Those of other top-level windows are left out too, since findChildren also returns children of
  // child windows.
  for (QWidget* w : ventana.findChildren<QWidget*>()) {
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
        w->window() == &ventana && !r.alcanzados.contains(w)) {
      r.sinAlcanzar << w;
    }
  }
  return r;
}

// What a screen reader says a control is: its accessible name, and its description.
QString nombreAccesible(QWidget* w) {
  // Returns the Name text of the widget's accessible interface, or an empty string when Qt gives
  // no interface for it.
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a ? a->text(QAccessible::Name) : QString();
}

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, because the
// stream iterators then start at end.
std::string leer(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates and writes in binary, so "\r\n" is kept as written. The temporary stream is closed at
// the end of the statement, so the file is complete before the next line reads it.
void escribir(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// A result with a clash (teacher JGL twice on Monday at 1 in frame M) and a lesson
// without a session.
std::string resultadoConProblemas() {
  // Group 1A asks for 3 hours: session 10 has 2 and session 11 has 1. Only session 10 is placed
  // once, at Monday 1, so its week reads 1 of 3. JGL also has session 12 at Monday 1 in A2, which
  // is the clash. The Tuesday placement of PRR has an empty <sesion/>.
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<datosGHC><profesores><profesor><nombre>JGL</nombre><nombreCompleto>García López, Juana</nombreCompleto></profesor>
<profesor><nombre>PRR</nombre><nombreCompleto>Pérez Ruiz, Rosa</nombreCompleto></profesor></profesores>
<aulas><aula><nombre>A1</nombre></aula><aula><nombre>A2</nombre></aula></aulas>
<marcosDeHorario><marcoHorario id="M" nombre="Mañana">
<tramo><submarco>M</submarco><dia>0</dia><indice>1</indice><horaEntrada>08:00:00</horaEntrada><horaSalida>08:55:00</horaSalida><Tipo>Lectiva</Tipo></tramo>
<tramo><submarco>M</submarco><dia>1</dia><indice>1</indice><horaEntrada>08:00:00</horaEntrada><horaSalida>08:55:00</horaSalida><Tipo>Lectiva</Tipo></tramo>
<tramo><submarco>M</submarco><dia>0</dia><indice>2</indice><horaEntrada>09:00:00</horaEntrada><horaSalida>09:55:00</horaSalida><Tipo>Lectiva</Tipo></tramo>
</marcoHorario></marcosDeHorario>
<grupos><grupo submarco="M"><nombre>1A</nombre></grupo><grupo submarco="M"><nombre>2B</nombre></grupo></grupos>
<sesionesLectivas>
<sesion id="10"><materia>Música</materia><profesor>JGL</profesor><grupo>1A</grupo><distribucionSemanal><distribucionVariable><numSesiones>2</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>
<sesion id="11"><materia>Inglés</materia><profesor>PRR</profesor><grupo>1A</grupo><distribucionSemanal><distribucionVariable><numSesiones>1</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>
<sesion id="12"><materia>Dibujo</materia><profesor>JGL</profesor><grupo>2B</grupo><distribucionSemanal><distribucionVariable><numSesiones>1</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>
</sesionesLectivas>
<horario>
<tramo dia="0" indice="1" marco="M"><aula id="A1"><sesion>10</sesion><profesor>JGL</profesor></aula></tramo>
<tramo dia="0" indice="1" marco="M"><aula id="A2"><sesion>12</sesion><profesor>JGL</profesor></aula></tramo>
<tramo dia="1" indice="1" marco="M"><aula id="A2"><sesion/><profesor>PRR</profesor></aula></tramo>
</horario></datosGHC>
)";
}

// Three frames: M with two Monday periods, T named "Tarde" with one, and N with one period of type
// Nocturno. Group 1º A is in M and group 1º N in N, each with a Música session of 2 weekly
// sessions. Every test starts from this document.
const char* kDosMarcos = R"(<datosGHC><materias><materia>Música</materia></materias>
<marcosDeHorario>
<marcoHorario id="M"><tramo><submarco>M</submarco><dia>0</dia><indice>1</indice><horaEntrada>08:30:00</horaEntrada><horaSalida>09:25:00</horaSalida><Tipo>Lectiva</Tipo></tramo>
<tramo><submarco>M</submarco><dia>0</dia><indice>2</indice><horaEntrada>09:25:00</horaEntrada><horaSalida>10:20:00</horaSalida><Tipo>Lectiva</Tipo></tramo></marcoHorario>
<marcoHorario id="T" nombre="Tarde"><tramo><submarco>T</submarco><dia>0</dia><indice>1</indice><horaEntrada>16:00:00</horaEntrada><horaSalida>16:55:00</horaSalida><Tipo>Lectiva</Tipo></tramo></marcoHorario>
<marcoHorario id="N"><tramo><submarco>N</submarco><dia>0</dia><indice>1</indice><horaEntrada>19:00:00</horaEntrada><horaSalida>19:55:00</horaSalida><Tipo>Nocturno</Tipo></tramo></marcoHorario>
</marcosDeHorario>
<grupos><grupo submarco="M"><nombre>1º A</nombre><nivel>ESO</nivel><curso>1</curso><unidad>A</unidad></grupo>
<grupo submarco="N"><nombre>1º N</nombre><nivel>ESO</nivel><curso>1</curso><unidad>N</unidad></grupo></grupos>
<sesionesLectivas><sesion id="1"><materia>Música</materia><profesor/><grupo>1º A</grupo><distribucionSemanal><distribucionVariable><numSesiones>2</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion>
<sesion id="2"><materia>Música</materia><profesor/><grupo>1º N</grupo><distribucionSemanal><distribucionVariable><numSesiones>2</numSesiones></distribucionVariable></distribucionSemanal><tarea/></sesion></sesionesLectivas>
</datosGHC>)";

}  // namespace

// Each private slot is one test. Qt Test runs init before it and cleanup after it, all in one
// temporary folder shared by the whole run.
class GuiTest : public QObject {
  Q_OBJECT

 private:
  // Created when GuiTest is built and kept for the whole run. QTemporaryDir removes it, with
  // everything the tests wrote, when the object is destroyed.
  QTemporaryDir dir_;
  // Joins a name to the temporary folder. ruta("") gives the folder itself, which the timetable
  // view uses as its place for files.
  std::filesystem::path ruta(const char* nombre) const {
    return std::filesystem::path(dir_.path().toStdString()) / nombre;
  }
  // The exchange document as a QString, the form Usuario hands back from the file dialog.
  QString documento() const { return QString::fromStdString(ruta("centro.xml").string()); }
  // The status file passed to every main window. In batch mode the tests read its Transformado
  // line back after the window closes.
  std::filesystem::path ini() const { return ruta("Dalmerin.ini"); }

  // A main window started with these parameters, shown, with its batch job run.
  std::unique_ptr<TMForm> arrancar(Usuario& usuario, const QStringList& parametros) {
    // Parameters go in as std::string, the way the command line would give them.
    std::vector<std::string> p;
    for (const QString& s : parametros) p.push_back(s.toStdString());
    auto form = std::make_unique<TMForm>(usuario, p, ini());
    form->show();
    // One pass of the event loop lets whatever the window queued on being shown run before the
    // test inspects it.
    QCoreApplication::processEvents();
    return form;
  }

 private slots:
  // Installs the Spanish translation of Qt's own texts once for all tests. The Spanish texts of
  // standard dialogs and buttons depend on it.
  void initTestCase() { traducirQtAlEspanol(*QCoreApplication::instance()); }

  // Resets per test. DTEMP is removed, the status file is deleted, and VESTRAN_DTEMP is pointed at
  // the DTEMP inside the temporary folder, which the tests then inspect as the planner folder.
  void init() {
    QVERIFY(dir_.isValid());
    std::filesystem::remove_all(ruta("DTEMP"));
    std::filesystem::remove(ini());
    qputenv("VESTRAN_DTEMP", QByteArray::fromStdString(ruta("DTEMP").string()));
    // Rewritten for every test, since several tests overwrite centro.xml with other documents.
    escribir(ruta("centro.xml"), kDosMarcos);
    escribir(ruta("roto.xml"), "<datosGHC><sin-cerrar></datosGHC>");
  }

  // Every window a test opens must be closed or destroyed by the end of it. A top-level widget
  // left over fails that test.
  void cleanup() { QVERIFY(QApplication::topLevelWidgets().isEmpty()); }

  // Each row is a start: the parameters given, the answer to the dialog, the messages and number
  // of errors expected, whether the window closes on its own, and the status written.
  void batchModeAndStatusFile_data() {
    QTest::addColumn<QStringList>("parametros");
    QTest::addColumn<QString>("elegido");  // empty: the dialog is cancelled
    QTest::addColumn<QStringList>("mensajes");
    QTest::addColumn<int>("errores");
    QTest::addColumn<bool>("cerradaSola");
    QTest::addColumn<QString>("estado");  // the status file after closing; empty: none

    const QString doc = documento();
    const QString roto = QString::fromStdString(ruta("roto.xml").string());
    // The word is matched whatever its case: "EXPORTAR", "Importar" and "exportar" all start a
    // batch job. A completed export writes status 1.
    QTest::newRow("batch export completed")
        << QStringList{"EXPORTAR", "x"} << doc << QStringList{qtexto(kProcesoFinalizado)} << 0
        << true << "1";
    // A batch import first shows its notice, then the missing-file message for the cancelled
    // dialog, and writes status -1.
    QTest::newRow("batch import, dialog cancelled")
        << QStringList{"Importar", "x"} << QString()
        << QStringList{qtexto(kAntesDeImportar), qtexto(kNoExisteArchivoXml)} << 0 << true << "-1";
    // Any two parameters make batch mode, even an empty second one. A cancelled export dialog
    // shows the missing-file message.
    QTest::newRow("batch export, dialog cancelled")
        << QStringList{"exportar", ""} << QString() << QStringList{qtexto(kNoExisteArchivo)} << 0
        << true << "-1";
    // A broken document gives one error box, leaves the window open and writes status 0.
    QTest::newRow("batch export, document broken")
        << QStringList{"exportar", "x"} << roto << QStringList{} << 1 << false << "0";
    // The trailing space makes "exportar " an unknown word. Nothing runs, the window stays, and
    // the status is still written as 0.
    QTest::newRow("batch, unknown word")
        << QStringList{"exportar ", "x"} << doc << QStringList{} << 0 << false << "0";
    // With one parameter or three there is no batch job. The status line is left as it was, the 7
    // written before the start.
    QTest::newRow("one parameter is interactive")
        << QStringList{"exportar"} << doc << QStringList{} << 0 << false << "";
    QTest::newRow("three parameters are interactive")
        << QStringList{"exportar", "x", "y"} << doc << QStringList{} << 0 << false << "";
  }

  // Runs one start from the table above and compares the whole status file byte for byte.
  void batchModeAndStatusFile() {
    QFETCH(QStringList, parametros);
    QFETCH(QString, elegido);
    QFETCH(QStringList, mensajes);
    QFETCH(int, errores);
    QFETCH(bool, cerradaSola);
    QFETCH(QString, estado);
    // A comment line, CRLF line ends and a second key check that only the value of Transformado
    // changes and the rest of the file is kept exactly.
    escribir(ini(), "; del planificador\r\n[Transformadores]\r\nTransformado=7\r\nOtra=x\r\n");

    Usuario usuario;
    // An empty chosen path is queued as std::nullopt, a cancelled dialog.
    usuario.documentos.push_back(elegido.isEmpty() ? std::nullopt : std::optional(elegido));
    auto form = arrancar(usuario, parametros);
    QCOMPARE(usuario.mensajes, mensajes);
    QCOMPARE(usuario.errores.size(), errores);
    QCOMPARE(form->isVisible(), !cerradaSola);
    form->close();
    // An empty expected status means the file must still read Transformado=7.
    const std::string esperado = estado.isEmpty() ? "7" : estado.toStdString();
    QCOMPARE(leer(ini()), "; del planificador\r\n[Transformadores]\r\nTransformado=" + esperado +
                              "\r\nOtra=x\r\n");
  }

  // The status file lies in a folder that does not exist. "otra" with a second parameter is a
  // batch start with an unknown word, and its status can only be written on closing.
  void anUnwritableStatusFileIsReportedAndMakesTheProgramFail() {
    Usuario usuario;
    auto form = std::make_unique<TMForm>(usuario, std::vector<std::string>{"otra", "x"},
                                         ruta("no-existe") / "Dalmerin.ini");
    form->show();
    QCoreApplication::processEvents();
    // The test expects estadoEscrito() to be true while the window is open and to turn false once
    // closing fails to write. The failure is reported in a single error that mentions "estado".
    QVERIFY(form->estadoEscrito());
    form->close();
    QVERIFY(!form->estadoEscrito());
    QCOMPARE(usuario.errores.size(), 1);
    QVERIFY(usuario.errores[0].contains("estado"));
  }

  // Interactive export of kDosMarcos with frames 2 and 0, chosen out of list order.
  void completedJobDisablesBothButtonsAndTheReportIsBehindTheMessage() {
    Usuario usuario;
    usuario.documentos.push_back(documento());
    usuario.marcos = {2, 0};
    auto form = arrancar(usuario, {});
    QVERIFY(form->BExportar->isEnabled());
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QCOMPARE(usuario.mensajes, QStringList{qtexto(kProcesoFinalizado)});
    // The details of this export are empty, so the end box has no report to show.
    QVERIFY(usuario.detalles.front().isEmpty());
    QVERIFY(!form->BExportar->isEnabled());
    QVERIFY(!form->BImportar->isEnabled());
    // After a completed job both job buttons stay off and the window reports itself finished. A
    // new job needs a new start.
    QCOMPARE(form->EstadoTransformado(), EstadoTransformado::terminado);
    // The busy cursor set for the job must be gone once it ends.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    form->close();
    QVERIFY(!std::filesystem::exists(ini()));  // interactive mode writes no status
  }

  // "Cancelar" in the file dialog runs nothing, even after a document was chosen earlier
  // in the same session.
  void aCancelledDialogRunsNothing() {
    // Three dialog answers are queued: the broken document, then two cancels.
    Usuario usuario;
    const QString roto = QString::fromStdString(ruta("roto.xml").string());
    usuario.documentos = {roto, std::nullopt, std::nullopt};
    auto form = arrancar(usuario, {});
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    // The broken document was read and failed, which gives one error.
    QCOMPARE(usuario.errores.size(), 1);  // the broken document, chosen
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QTest::mouseClick(form->BImportar, Qt::LeftButton);
    // Both later clicks opened the dialog, but the cancels ran nothing, so the error count is
    // unchanged.
    QCOMPARE(usuario.dialogos, 3);
    QCOMPARE(usuario.errores.size(), 1);  // no job ran again
    // Cancelled in the window, the dialog returns quietly: she said no.
    QCOMPARE(usuario.mensajes, (QStringList{qtexto(kAntesDeImportar)}));
    // No job got as far as creating the planner folder.
    QVERIFY(!std::filesystem::exists(ruta("DTEMP")));
    QVERIFY(form->BExportar->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    form->close();
  }

  // The import's dialog opens at the document exported, chosen already; the export's at
  // the folder of the last document chosen; never in the planner folder.
  void theFileDialogOpensWhereTheDocumentsAre() {
    // Points XDG_STATE_HOME into the temporary folder, so whatever the windows keep under it
    // during this test stays there and starts empty.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(ruta("estado").string()));
    std::filesystem::create_directories(ruta("documentos"));
    const auto doc = ruta("documentos") / "centro.xml";
    // The document is copied into its own subfolder, so the folder of the last document differs
    // from the folder that holds DTEMP.
    std::filesystem::copy_file(ruta("centro.xml"), doc,
                               std::filesystem::copy_options::overwrite_existing);
    Usuario usuario;
    usuario.documentos = {QString::fromStdString(doc.string())};
    auto exporta = arrancar(usuario, {});
    QTest::mouseClick(exporta->BExportar, Qt::LeftButton);
    exporta->close();
    QCOMPARE(usuario.mensajes.back(), qtexto(kProcesoFinalizado));
    // A new window for each job, each with its dialog cancelled. Only the place where the dialog
    // opened matters here.
    for (const bool importa : {false, true}) {
      usuario.documentos = {std::nullopt};
      auto otra = arrancar(usuario, {});
      QTest::mouseClick(importa ? otra->BImportar : otra->BExportar, Qt::LeftButton);
      otra->close();
      const auto& lugar = usuario.lugares.back();
      QVERIFY(lugar.has_value());
      QCOMPARE(lugar->carpeta, ruta("documentos"));
      // The import's dialog gets the exported file itself preselected. The export's dialog gets
      // only the folder, with an empty file.
      QCOMPARE(lugar->archivo, importa ? doc : std::filesystem::path());
    }
    // Removed so that later tests use their own state folder or none.
    qunsetenv("XDG_STATE_HOME");
  }

  // The help button and F1 on the main window each call ayuda once.
  void helpFromTheButtonAndFromF1() {
    Usuario usuario;
    auto form = arrancar(usuario, {});
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QTest::keyClick(form.get(), Qt::Key_F1);
    QCOMPARE(usuario.ayudas, 2);
    form->close();
  }

  // filas and modificadores run in parallel: the i-th click hits row filas[i] with modifier
  // modificadores[i]. resultado is each chosen identifier padded to 10 characters, "T" followed by
  // nine spaces. horas lists the periods shown for the frame last clicked.
  void chooserSelectionByClicks_data() {
    QTest::addColumn<QList<int>>("filas");
    QTest::addColumn<QList<int>>("modificadores");
    QTest::addColumn<bool>("aceptada");
    QTest::addColumn<QString>("resultado");
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QStringList>("horas");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("one click") << QList<int>{1} << QList<int>{0} << true << "T         "
                               << QString() << QStringList{"1-16:00:00-16:55:00-Lectiva"};
    // A click on N, then Ctrl on M, selects both. The result follows the list's order, "M" then
    // "N", and the hours shown are M's, the row clicked last.
    QTest::newRow("ctrl-click, list order wins over click order")
        << QList<int>{2, 0} << QList<int>{0, ctrl} << true << "M         N         " << QString()
        << QStringList{"1-08:30:00-09:25:00-Lectiva", "2-09:25:00-10:20:00-Lectiva"};
    // Shift from M to N selects all three frames. Continuar refuses with the too-many-frames
    // message, and N's single Nocturno period is the one shown.
    QTest::newRow("shift-click selects a range of three")
        << QList<int>{0, 2} << QList<int>{0, int(Qt::ShiftModifier)} << false
        << "M         T         N         " << qtexto(kDemasiadosMarcos)
        << QStringList{"1-19:00:00-19:55:00-Nocturno"};
    // A click on M, Ctrl on T adds it, and Ctrl on T again removes it. Only M stays chosen, while
    // T, the current row, keeps its periods shown.
    QTest::newRow("ctrl-click deselects and still shows that frame")
        << QList<int>{0, 1, 1} << QList<int>{0, ctrl, ctrl} << true << "M         " << QString()
        << QStringList{"1-16:00:00-16:55:00-Lectiva"};
    // Without a click the first frame's two periods are shown from the start. Continuar refuses
    // with the at-least-one-frame message.
    QTest::newRow("nothing chosen")
        << QList<int>{} << QList<int>{} << false << "" << qtexto(kAlMenosUnMarco)
        << QStringList{"1-08:30:00-09:25:00-Lectiva", "2-09:25:00-10:20:00-Lectiva"};
  }

  // Drives the frame chooser through real mouse events on its list. It then presses Continuar and
  // compares what the chooser returned and what it told the user.
  void chooserSelectionByClicks() {
    QFETCH(QList<int>, filas);
    QFETCH(QList<int>, modificadores);
    QFETCH(bool, aceptada);
    QFETCH(QString, resultado);
    QFETCH(QString, mensaje);
    QFETCH(QStringList, horas);

    QStringList mostrados;
    // The last argument collects the chooser's messages in place of showing boxes.
    TPlantillas Plantillas(ruta("centro.xml"), nullptr,
                           [&](QWidget*, const QString& m) { mostrados << m; });
    Plantillas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Plantillas));
    // One row for each frame of kDosMarcos: M, T and N.
    QCOMPARE(Plantillas.ListBox2->count(), 3);
    // A frame's name beside its identifier; what is chosen stays the identifier.
    QCOMPARE(Plantillas.ListBox2->item(1)->text(), QString::fromUtf8("T («Tarde»)"));
    QCOMPARE(Plantillas.ListBox2->item(0)->text(), QStringLiteral("M"));
    // The chooser opens with nothing selected, so only the user's clicks choose.
    QVERIFY(Plantillas.ListBox2->selectedItems().isEmpty());
    for (int i = 0; i < filas.size(); ++i) {
      QListWidgetItem* item = Plantillas.ListBox2->item(filas[i]);
      // Each click lands on the center of its row in the viewport, so selection goes through the
      // list view's own mouse handling, modifiers included.
      QTest::mouseClick(Plantillas.ListBox2->viewport(), Qt::LeftButton,
                        Qt::KeyboardModifiers(modificadores[i]),
                        Plantillas.ListBox2->visualItemRect(item).center());
    }
    QStringList mostradas;
    for (int i = 0; i < Plantillas.ListBox1->count(); ++i)
      mostradas << Plantillas.ListBox1->item(i)->text();
    QCOMPARE(mostradas, horas);
    // Continuar hides the window whether the choice was taken or refused. resultMH tells which.
    QTest::mouseClick(Plantillas.BitBtnContinuar, Qt::LeftButton);
    QVERIFY(!Plantillas.isVisible());
    QCOMPARE(Plantillas.resultMH, aceptada);
    QCOMPARE(Plantillas.resultado, resultado);
    QCOMPARE(mostrados, mensaje.isEmpty() ? QStringList{} : QStringList{mensaje});
  }

  void chooserThatCannotReadTheDocumentSaysWhy() {
    TPlantillas Plantillas(ruta("roto.xml"), nullptr, [](QWidget*, const QString&) {});
    Plantillas.show();
    QVERIFY(Plantillas.cargaFallida().has_value());
    QVERIFY(Plantillas.cargaFallida()->contains(QString::fromUtf8("línea 1")));
    Plantillas.close();
    QVERIFY(!Plantillas.resultMH);
  }

  // The real interaction opens its help as a window of its own. Every top-level widget is searched
  // for its text browser.
  void theBundledHelpOpensWhereThereIsNoCompiledHelp() {
    InteraccionQt real;
    real.ayuda();
    QTextBrowser* texto = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* t = w->findChild<QTextBrowser*>()) texto = t;
    }
    QVERIFY(texto != nullptr);
    QVERIFY(texto->toPlainText().contains("Dalmerin.ini"));
    QVERIFY(texto->toPlainText().contains("Proceso finalizado"));
    texto->window()->close();
    // Runs pending deferred deletions, so a window that deletes itself on closing is gone before
    // cleanup counts the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Qt's own file dialog rather than the system's, so its buttons and labels come from the Spanish
  // translation installed at start. Both "&Abrir" and "Abrir" are accepted, with or without a
  // mnemonic.
  void qtSpeaksSpanishWhateverTheSystemsLanguage() {
    QFileDialog dialogo(nullptr, qtexto(kTituloDialogoXml));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    QStringList textos;
    for (const QPushButton* b : dialogo.findChildren<QPushButton*>()) textos << b->text();
    for (const QLabel* l : dialogo.findChildren<QLabel*>()) textos << l->text();
    QVERIFY2(textos.contains("&Abrir") || textos.contains("Abrir"), qPrintable(textos.join('|')));
    QVERIFY2(textos.contains("Cancelar"), qPrintable(textos.join('|')));
    QVERIFY2(textos.contains("&Nombre de fichero:"), qPrintable(textos.join('|')));
    QMessageBox caja(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok);
    QCOMPARE(caja.button(QMessageBox::Ok)->text(), QStringLiteral("Aceptar"));
  }

  // Ten rows: each of the five ways out, with and without a frame clicked first.
  void everyWayOutOfTheChooserDoesWhatItSays_data() {
    QTest::addColumn<int>("salida");  // 0 Escape, 1 close box, 2 Alt+F4, 3 Cancelar, 4 Continuar
    QTest::addColumn<bool>("conUnMarco");
    for (int salida : {0, 1, 2, 3, 4}) {
      for (bool conUno : {false, true}) {
        // The row name is taken from the array by the way out, for example "Cancelar, one frame".
        QTest::addRow("%s, %s",
                      std::array{"Escape", "close box", "Alt+F4", "Cancelar", "Continuar"}[salida],
                      conUno ? "one frame" : "none")
            << salida << conUno;
      }
    }
  }

  // Continuar takes the frames chosen, after the check; every other way out leaves
  // without choosing, whatever is highlighted, and says nothing more.
  void everyWayOutOfTheChooserDoesWhatItSays() {
    QFETCH(int, salida);
    QFETCH(bool, conUnMarco);
    QStringList mostrados;
    TPlantillas Plantillas(ruta("centro.xml"), nullptr,
                           [&](QWidget*, const QString& m) { mostrados << m; });
    Plantillas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Plantillas));
    // Row 1 is T, so a Continuar with a frame returns "T" padded to ten characters.
    if (conUnMarco) {
      QTest::mouseClick(Plantillas.ListBox2->viewport(), Qt::LeftButton, {},
                        Plantillas.ListBox2->visualItemRect(Plantillas.ListBox2->item(1)).center());
    }
    switch (salida) {
      case 0:
        QTest::keyClick(&Plantillas, Qt::Key_Escape);
        break;
      case 1:
        Plantillas.close();
        break;
      case 2:
        // Without a window manager to act on Alt+F4, the key event alone does not close the
        // window. The close it would bring follows.
        QTest::keyClick(&Plantillas, Qt::Key_F4, Qt::AltModifier);
        Plantillas.close();
        break;
      case 3:
        QTest::mouseClick(Plantillas.BitBtnCancelar, Qt::LeftButton);
        break;
      case 4:
        QTest::mouseClick(Plantillas.BitBtnContinuar, Qt::LeftButton);
        break;
    }
    QVERIFY(!Plantillas.isVisible());
    // Only Continuar counts as not cancelled. Escape, the close box, Alt+F4 and Cancelar return
    // nothing, even with T selected.
    const bool continuar = salida == 4;
    QCOMPARE(Plantillas.cancelado(), !continuar);
    QCOMPARE(Plantillas.resultMH, continuar && conUnMarco);
    QCOMPARE(Plantillas.resultado,
             continuar && conUnMarco ? QStringLiteral("T         ") : QString());
    // Continuar with nothing selected is the one way out that shows a message, the
    // at-least-one-frame text.
    QCOMPARE(mostrados,
             continuar && !conUnMarco ? QStringList{qtexto(kAlMenosUnMarco)} : QStringList{});
  }

  // The export's end box opens with the keyboard on OK: the space bar keeps the export.
  // "Restaurar las tablas anteriores" asks first, and No (the default) leaves the box open.
  void theEndBoxKeepsTheExportFromTheKeyboardAndAsksBeforeRestoring() {
    // One summary line is enough for the box to open.
    Resumen resumen;
    resumen.lineas = {"Tablas en DTEMP:"};
    // First pass: Space on the focused OK. Second pass: the restore button, answered No and then
    // Yes.
    for (const bool espacio : {true, false}) {
      // Deshacer::tablas makes the box offer to put the earlier tables back, so its restore button
      // exists.
      DialogoFinal caja(resumen, {}, Deshacer::tablas, nullptr);
      caja.show();
      QVERIFY(QTest::qWaitForWindowExposed(&caja));
      QCOMPARE(caja.focusWidget(), static_cast<QWidget*>(caja.aceptar));
      if (espacio) {
        QTest::keyClick(caja.focusWidget(), Qt::Key_Space);
        QCOMPARE(caja.result(), int(QDialog::Accepted));
        continue;
      }
      for (const auto respuesta : {QMessageBox::No, QMessageBox::Yes}) {
        // The question is modal and blocks inside the click below. The zero timer fires in its
        // event loop, checks that No is the default and presses the chosen answer.
        QTimer::singleShot(0, [&] {
          QVERIFY(caja.preguntaRestaurar != nullptr);
          QCOMPARE(caja.preguntaRestaurar->defaultButton(),
                   caja.preguntaRestaurar->button(QMessageBox::No));
          caja.preguntaRestaurar->button(respuesta)->click();
        });
        QTest::mouseClick(caja.restaurar, Qt::LeftButton);
        // No returns to the end box, which stays open. Yes closes it.
        QCOMPARE(caja.isVisible(), respuesta == QMessageBox::No);
      }
      // After Yes the box ends with kRestaurar, the code that asks for the earlier tables back.
      QCOMPARE(caja.result(), DialogoFinal::kRestaurar);
    }
  }

  // Leaving the chooser stops the export: no table changes, the user reads so, and in batch
  // mode the window closes with status 0.
  void leavingTheChooserExportsNothing() {
    // Batch export in which the chooser throws EleccionCancelada.
    Usuario usuario;
    usuario.documentos = {documento()};
    usuario.cancelaElSelector = true;
    escribir(ini(), "[Transformadores]\r\nTransformado=7\r\n");
    auto form = arrancar(usuario, {"exportar", "x"});
    // In batch mode the window closes on its own even though the export stopped.
    QVERIFY(!form->isVisible());
    QCOMPARE(usuario.errores.size(), 0);
    // Left as a file dialog is: no box, the window's own line says it.
    QCOMPARE(usuario.mensajes.size(), 0);
    QVERIFY(form->LabelProgreso->text().contains(qtexto(kNingunaTablaModificada)));
    // The planner folder was removed by init, so a missing ASIGT.DBF shows that no table was
    // written.
    QVERIFY(!std::filesystem::exists(ruta("DTEMP") / "ASIGT.DBF"));
    // The status becomes 0, a job that produced nothing.
    QCOMPARE(leer(ini()), std::string("[Transformadores]\r\nTransformado=0\r\n"));
  }

  // F1 is sent to the chooser window and to its list. Both reach ayuda.
  void f1AsksForTheHelpInTheChooserAndInAMessageBox() {
    Usuario usuario;
    auto form = arrancar(usuario, {});
    TPlantillas Plantillas(ruta("centro.xml"), form.get(), [](QWidget*, const QString&) {});
    Plantillas.show();
    QTest::keyClick(&Plantillas, Qt::Key_F1);
    QTest::keyClick(Plantillas.ListBox2, Qt::Key_F1);
    QCOMPARE(usuario.ayudas, 2);
    Plantillas.close();
    // A message box whose parent is the main window. F1 in it counts as the third request for
    // help.
    QMessageBox caja(QMessageBox::NoIcon, "t", qtexto(kNoExisteArchivo), QMessageBox::Ok,
                     form.get());
    caja.show();
    QTest::keyClick(&caja, Qt::Key_F1);
    QCOMPARE(usuario.ayudas, 3);
    caja.close();
    form->close();
  }

  // The chooser is application-modal while the help is open. The help must still take keys and
  // scroll.
  void theHelpCanBeScrolledWhileAModalDialogWaits() {
    InteraccionQt real;
    TPlantillas Plantillas(ruta("centro.xml"), nullptr, [](QWidget*, const QString&) {});
    Plantillas.setWindowModality(Qt::ApplicationModal);
    Plantillas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Plantillas));
    real.ayuda();
    QWidget* ventana = real.ayudaAbierta().ventana();
    QVERIFY(ventana != nullptr);
    // A small window makes the help text longer than its view, so PageDown has room to scroll.
    ventana->resize(320, 160);
    QVERIFY(QTest::qWaitForWindowExposed(ventana));
    auto* texto = ventana->findChild<QTextBrowser*>();
    // The help opens at its top.
    QCOMPARE(texto->verticalScrollBar()->value(), 0);
    texto->setFocus();
    // Through the window system, where a modal dialog blocks the windows it does not own.
    QTest::keyClick(ventana->windowHandle(), Qt::Key_PageDown);
    QTest::keyClick(ventana->windowHandle(), Qt::Key_PageDown);
    QVERIFY(texto->verticalScrollBar()->value() > 0);
    ventana->close();
    Plantillas.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The only frame has a 12-character identifier, "MAÑANA-LARGA". The export must refuse it before
  // anything is replaced.
  void aFrameThatGivesNothingStopsTheExportAndSaysWhy() {
    escribir(ruta("centro.xml"),
             "<datosGHC><materias><materia>Música</materia></materias><marcosDeHorario>"
             "<marcoHorario id=\"MAÑANA-LARGA\"><tramo><submarco>MAÑANA-LARGA</submarco><dia>0"
             "</dia><indice>1</indice><horaEntrada>08:00</horaEntrada><horaSalida>08:55"
             "</horaSalida><Tipo>L</Tipo></tramo></marcoHorario></marcosDeHorario></datosGHC>");
    Usuario usuario;
    usuario.documentos.push_back(documento());
    auto form = arrancar(usuario, {});
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    // No end box was shown, so the export never completed.
    QCOMPARE(usuario.resumenes.size(), std::size_t{0});
    QCOMPARE(usuario.errores.size(), 1);
    const QString e = usuario.errores[0];
    QVERIFY2(
        e.contains(QString::fromUtf8("'MAÑANA-LARGA' no daría ninguna hora al planificador: su "
                                     "identificador tiene 12 caracteres")),
        qPrintable(e));
    QVERIFY2(e.contains(qtexto(kNingunaTablaModificada)), qPrintable(e));
    // The export button is enabled again, so the user can retry with another document.
    QVERIFY(form->BExportar->isEnabled());
    QVERIFY(!std::filesystem::exists(ruta("DTEMP") / "ASIGT.DBF"));
    form->close();
  }

  // Two dialog answers, both the same document: one for the export and one for the import.
  void theEndOfAnImportShowsTheResultFileAndItsLessons() {
    Usuario usuario;
    usuario.documentos = {documento(), documento()};
    // A generated school with 200 lessons replaces the two-frame document before the export reads
    // it.
    escribir(ruta("centro.xml"), generador::documentoDeCentro({200, false}));
    auto exporta = arrancar(usuario, {});
    QTest::mouseClick(exporta->BExportar, Qt::LeftButton);
    exporta->close();
    // Writes a solution into the planner folder for the import to read.
    generador::escribirSolucion(ruta("DTEMP"));
    auto importa = arrancar(usuario, {});
    QTest::mouseClick(importa->BImportar, Qt::LeftButton);
    QCOMPARE(usuario.errores, QStringList{});
    QCOMPARE(usuario.resumenes.size(), std::size_t{2});
    const Resumen& r = usuario.resumenes[1];
    // An import's summary has exactly two lines: where the result was written, and how many
    // lessons went into it.
    QCOMPARE(r.lineas.size(), std::size_t{2});
    QCOMPARE(qtexto(r.lineas[0]),
             "Resultado: " + QString::fromStdString(os::pathForUser(
                                 std::filesystem::absolute(ruta("ResultadoVestrancentro.xml")))));
    QCOMPARE(qtexto(r.lineas[1]), QStringLiteral("Clases escritas en el horario: 200"));
    QVERIFY(std::filesystem::exists(ruta("ResultadoVestrancentro.xml")));
    // The import's end box offers its timetable; the export's has none to offer.
    QCOMPARE(usuario.horariosOfrecidos,
             (std::vector<std::filesystem::path>{{}, ruta("ResultadoVestrancentro.xml")}));
    importa->close();
    // The main window opens any result's timetable, beside the two jobs.
    usuario.resultadoElegido = QString::fromStdString(ruta("ResultadoVestrancentro.xml").string());
    auto otra = arrancar(usuario, {});
    QTest::mouseClick(otra->BHorario, Qt::LeftButton);
    QCOMPARE(usuario.horariosVistos,
             std::vector<std::filesystem::path>{ruta("ResultadoVestrancentro.xml")});
    // A timetable is only viewed, not run as a job, so the export button stays enabled.
    QVERIFY(otra->BExportar->isEnabled());
    otra->close();
  }

  // The timetable view: a group's week by name with its hours placed against those asked
  // for; the keyboard moves to a teacher, found by typing, and to a room; a clash and a
  // lesson without a session show in red; printing and the PDF have a page per week.
  void theTimetableViewShowsAWeekByNameAndWhatIsWrong() {
    // The first callback records the PDF name the view proposes and answers with h.pdf. The second
    // collects the pages to print, so nothing reaches a printer.
    escribir(ruta("resultado.xml"), resultadoConProblemas());
    QString propuesto;
    std::vector<HojaImprimible> impresas;
    VentanaHorario v(
        Horario::leer(ruta("resultado.xml")), QString::fromStdString(ruta("").string()), nullptr,
        [&](const QString& p) {
          propuesto = p;
          return std::optional(QString::fromStdString(ruta("h.pdf").string()));
        },
        [&](const std::vector<HojaImprimible>& hojas) { impresas = hojas; });
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    QCOMPARE(v.nombre->currentText(), QStringLiteral("1A"));
    // 1A asks for 3 hours and 1 is placed, so the count is shown in red.
    QCOMPARE(v.horas->text(), QStringLiteral("1A: 1 de 3 horas"));
    QVERIFY(v.horas->styleSheet().contains("#b00000"));
    QTableWidget* t = v.rejilla();
    QVERIFY(t != nullptr);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Lunes"));
    // Periods are numbered "1ª" and drop the seconds of 08:00:00.
    QCOMPARE(t->verticalHeaderItem(0)->text(), QString::fromUtf8("1ª 08:00–08:55"));
    QCOMPARE(t->item(0, 0)->text(), QString::fromUtf8("Música\nGarcía López, Juana\nA1"));
    // Pink because session 10 in A1 and session 12 in A2 both have JGL at Monday 1.
    QCOMPARE(t->item(0, 0)->background().color(), QColor(0xff, 0xe0, 0xe0));  // the clash
    // The clash counts once for the two JGL placements. The PRR placement with an empty <sesion/>
    // is the lesson without its session.
    QVERIFY(v.problemas->text().contains("1 choque y 1 clase sin su sesión"));
    // One list entry for each problem, in red.
    QCOMPARE(v.lista->count(), 2);
    QCOMPARE(v.lista->item(0)->foreground().color(), QColor(0xb0, 0x00, 0x00));

    // The keyboard alone: Down in "Ver" goes to the teachers, then a name is typed.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(v.vista));
    QTest::keyClick(v.vista, Qt::Key_Down);
    QCOMPARE(v.vista->currentText(), QStringLiteral("Profesores"));
    QTest::keyClick(v.vista, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(v.nombre));
    v.nombre->lineEdit()->selectAll();
    // "rez" appears in only one teacher's full name. Return picks her: her one session, 11, is
    // placed nowhere, so 0 of 1.
    QTest::keyClicks(v.nombre->lineEdit(), QStringLiteral("rez"));
    QTest::keyClick(v.nombre->lineEdit(), Qt::Key_Return);
    QCOMPARE(v.horas->text(), QString::fromUtf8("Pérez Ruiz, Rosa: 0 de 1 hora"));
    // Rooms come next after teachers. Room A1 shows subject, group and teacher, in that order.
    QTest::keyClick(v.vista, Qt::Key_Down);
    QCOMPARE(v.vista->currentText(), QStringLiteral("Aulas"));
    QCOMPARE(v.rejilla()->item(0, 0)->text(), QString::fromUtf8("Música\n1A\nGarcía López, Juana"));

    // Ctrl+P prints the week shown, a page of its own.
    QTest::keySequence(&v, QKeySequence::Print);
    QCOMPARE(impresas.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(impresas[0].titulo), QStringLiteral("A1"));
    // The PDF of every group: a page a week, written where the user said.
    const std::vector<FichaElegida> grupos = todasLasFichas(v.horario(), Vista::grupos);
    v.guardarComoPdf(grupos, "grupos");
    QVERIFY(propuesto.endsWith(QStringLiteral(" - grupos.pdf")));
    // The label shows the path with word joiners and zero-width spaces for line breaking. They are
    // removed before comparing with the native path.
    QVERIFY2(
        v.guardado->text()
            .remove(QChar(0x2060))
            .remove(QChar(0x200B))
            .startsWith(QStringLiteral("Guardado en ") +
                        QDir::toNativeSeparators(QString::fromStdString(ruta("h.pdf").string()))),
        qPrintable(v.guardado->text()));
    const std::string pdf = leer(ruta("h.pdf"));
    QVERIFY(pdf.starts_with("%PDF-"));
    const std::size_t semanas = hojasParaImprimir(v.horario(), grupos).size();
    QVERIFY(semanas > 0);
    // Counts objects marked "/Type /Page". The check on 12 characters skips "/Type /Pages", the
    // node that holds the page tree, so only pages are counted.
    std::size_t paginas = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1)) {
      if (pdf.compare(at, 12, "/Type /Pages") != 0) ++paginas;
    }
    // One page per week of the groups, as hojasParaImprimir lays them out.
    QCOMPARE(paginas, semanas);
    // The real print preview, left with Escape: nothing printed.
    VentanaHorario real(Horario::leer(ruta("resultado.xml")), QString());
    real.show();
    QTimer::singleShot(0, [] {
      QWidget* caja = QApplication::activeModalWidget();
      QVERIFY(caja != nullptr && caja->inherits("QPrintPreviewDialog"));
      caja->close();
    });
    real.imprimirFichas(todasLasFichas(real.horario(), Vista::grupos));
    real.close();
    // Escape closes the timetable view.
    QTest::keyClick(&v, Qt::Key_Escape);
    QVERIFY(!v.isVisible());
  }

  // The summary is built as lines, then name and value pairs for the tables, then warnings. Return
  // and Escape must each close the box, so it is built once for each key.
  void theEndOfRunBoxShowsTheSummaryAndTheReportAndCloses() {
    Resumen resumen{{"Tablas en C:\\DTEMP:"},
                    {{"ASIGNOMT", "29 filas"}, {"ASIGT", "3 filas"}},
                    {"GRUPOST ha quedado vacía."}};
    for (Qt::Key tecla : {Qt::Key_Return, Qt::Key_Escape}) {
      // 40 detail lines, and Deshacer::nada, so there is no restore button.
      DialogoFinal caja(resumen, QString("línea\n").repeated(40), Deshacer::nada, nullptr);
      caja.show();
      QVERIFY(QTest::qWaitForWindowExposed(&caja));
      // The drive stays with its folder: a word joiner after its colon.
      QVERIFY(caja.lineas->text().contains(QString::fromUtf8("Tablas en C:\u2060\\DTEMP:")));
      // The rows per table in columns: names in one, values in another, aligned.
      QCOMPARE(caja.cifras.size(), std::size_t{2});
      QCOMPARE(caja.cifras[1].first->text(), QStringLiteral("ASIGT"));
      QCOMPARE(caja.cifras[1].second->text(), QStringLiteral("3 filas"));
      // Values sit in one column: both right edges line up, and each value starts to the right of
      // its name.
      QCOMPARE(caja.cifras[0].second->geometry().right(),
               caja.cifras[1].second->geometry().right());
      QVERIFY(caja.cifras[0].second->x() > caja.cifras[0].first->geometry().right());
      QVERIFY(caja.cuantos->isVisible());
      // The box says how many lines of details there are without opening them.
      QCOMPARE(caja.cuantos->text(), QString::fromUtf8("Los detalles tienen 40 observaciones."));
      QVERIFY(caja.restaurar == nullptr);
      QCOMPARE(caja.avisos->text(), QStringLiteral("Aviso: GRUPOST ha quedado vacía."));
      QVERIFY(!caja.detalles->isVisible());
      QTest::mouseClick(caja.botonDetalles, Qt::LeftButton);
      QVERIFY(caja.detalles->isVisible());
      QCOMPARE(caja.botonDetalles->text(), QString::fromUtf8("Ocultar detalles…"));
      // Opened, the details wrap at the widget's width in a proportional font. They are at least
      // 70 average characters wide and 15 lines tall.
      const QFontMetrics m(caja.detalles->font());
      QCOMPARE(caja.detalles->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      QVERIFY(!QFontInfo(caja.detalles->font()).fixedPitch());
      QVERIFY(caja.detalles->width() >= m.averageCharWidth() * 70);
      QVERIFY(caja.detalles->height() >= m.lineSpacing() * 15);
      QVERIFY(caja.isSizeGripEnabled());
      QTest::keyClick(&caja, tecla);
      QVERIFY(!caja.isVisible());
    }
  }

  // The hook runs while the export waits on the chooser. It records whether the window says it is
  // working, clicks Import, and asks the window to close.
  void theWindowTakesNoInputAndPutsOffClosingWhileAJobRuns() {
    Usuario usuario;
    usuario.documentos.push_back(documento());
    usuario.marcos = {0};
    auto form = arrancar(usuario, {});
    bool trabajaba = false;
    usuario.mientrasTrabaja = [&] {
      trabajaba = form->trabajando();
      QTest::mouseClick(form->BImportar, Qt::LeftButton);  // refused
      form->close();                                       // put off to the end
      // The close is put off, so the window is still visible while the job runs.
      QVERIFY(form->isVisible());
    };
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QVERIFY(trabajaba);
    // Only the export's end box was shown, so the click on Import during the job started nothing.
    QCOMPARE(usuario.mensajes, QStringList{qtexto(kProcesoFinalizado)});
    // The close asked for during the job took effect once the job ended.
    QVERIFY(!form->isVisible());
  }

  void theOkButtonsShowACheckMarkAndReturnPressesTheFocusedButton() {
    Usuario usuario;
    auto form = arrancar(usuario, {});
    QVERIFY(!form->BExportar->icon().isNull());
    QVERIFY(!form->BImportar->icon().isNull());
    // With the focus on Import, Return presses that button rather than a default one. The import's
    // notice is the first thing shown.
    form->BImportar->setFocus();
    QTest::keyClick(form.get(), Qt::Key_Return);
    QCOMPARE(usuario.mensajes.value(0), qtexto(kAntesDeImportar));
    form->close();
  }

  // Each window used with the keyboard alone and a screen reader: Tab reaches every
  // control that takes the keyboard, and each says what it is in Spanish.
  void everyControlIsReachedWithTabAndHasAnAccessibleName() {
    // The five windows a user meets are walked in turn: Tab round each, then the accessible name
    // of every control reached.
    escribir(ruta("centro.xml"), kDosMarcos);
    escribir(ruta("resultado.xml"), resultadoConProblemas());
    Usuario usuario;
    auto form = arrancar(usuario, {});
    TPlantillas plantillas(ruta("centro.xml"), nullptr, [](QWidget*, const QString&) {});
    Resumen resumen{{"Tablas en C:\\DTEMP:"}, {{"Sesiones (ASIGT)", "3 filas"}}, {"Un aviso."}};
    // A restore offer and a one-line report, so the end box has both its restore and details
    // buttons to reach.
    DialogoFinal final(resumen, QStringLiteral("línea\n"), Deshacer::tablas, nullptr, [] {});
    DialogoRestaurar restaurar({"Vuelven las tablas.", {}}, {"Vuelve el resultado.", {}}, nullptr);
    VentanaHorario horario(Horario::leer(ruta("resultado.xml")), QString());
    const std::vector<std::pair<const char*, QWidget*>> ventanas = {
        {"la ventana principal", form.get()},
        {"el selector de marcos", &plantillas},
        {"la caja final", &final},
        {"Restaurar", &restaurar},
        {"el horario", &horario}};
    // Each window is shown and exposed before its walk, since focus only moves in a window that is
    // showing.
    for (const auto& [nombre, ventana] : ventanas) {
      ventana->show();
      QVERIFY(QTest::qWaitForWindowExposed(ventana));
      const RecorridoConTab r = recorrerConTab(*ventana);
      QStringList sinAlcanzar;
      for (QWidget* w : r.sinAlcanzar)
        sinAlcanzar << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                           w->objectName() + QLatin1Char(' ') + nombreAccesible(w);
      // Any control Tab missed is named by class, object name and accessible name in the failure
      // text.
      QVERIFY2(sinAlcanzar.isEmpty(), qPrintable(QString::fromUtf8(nombre) + QStringLiteral(": ") +
                                                 sinAlcanzar.join(QStringLiteral(", "))));
      QVERIFY2(r.alcanzados.size() > 1, nombre);
      QStringList nombres;
      for (QWidget* w : r.alcanzados) {
        // Each says what it is, and no two the same.
        QVERIFY2(!nombres.contains(nombreAccesible(w)), qPrintable(nombreAccesible(w)));
        nombres << nombreAccesible(w);
        QVERIFY2(!nombreAccesible(w).trimmed().isEmpty(),
                 qPrintable(QString::fromUtf8(nombre) + QStringLiteral(": ") +
                            QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                            w->objectName()));
      }
      // The main window's Tab order: the three job buttons first, then the bottom row from left to
      // right.
      if (ventana == form.get()) {
        // The jobs first, then the row below as it reads.
        QCOMPARE(r.alcanzados, (QList<QWidget*>{form->BExportar, form->BImportar, form->BRestaurar,
                                                form->BClose, form->BHorario, form->Button1}));
      }
      ventana->hide();
    }
  }

  // A path copied from a box pastes as it is: the joiner that keeps its drive on its line
  // is not copied.
  void aPathCopiedFromABoxHasNoJoiner() {
    // After limpiarLoQueSeCopia, text put on the clipboard is expected back without the joiners
    // that paraMostrar adds for display.
    limpiarLoQueSeCopia();
    // Two drives: "C:" followed by a backslash, and "D:" followed by a slash.
    const QString ruta = QStringLiteral("Tablas en C:\\Datos\\DTEMP y en D:/otra");
    const QString mostrado = paraMostrar(ruta);
    // A word joiner after each drive's colon keeps it on the same line as its folder.
    QCOMPARE(mostrado.count(QChar(0x2060)), 2);  // the drives stay with their folders
    QCOMPARE(mostrado.count(QChar(0x200B)), 1);  // a long path may break after "Datos\\"
    QGuiApplication::clipboard()->setText(mostrado);
    // Lets the clipboard change be handled before it is read back.
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::clipboard()->text(), ruta);
    // A colon of words is no drive.
    QCOMPARE(paraMostrar(QStringLiteral("Aviso: nota:/x y 12:/3")),
             QStringLiteral("Aviso: nota:/x y 12:/3"));
  }

  // The notice before an import: OK goes on to the file dialog; Escape or its close box
  // leave it, and nothing runs.
  void theImportsNoticeLeftByEscapeRunsNothing() {
    // The notice before the import is answered as if left by Escape.
    Usuario usuario;
    usuario.sigueTrasElAviso = false;
    auto form = arrancar(usuario, {});
    QTest::mouseClick(form->BImportar, Qt::LeftButton);
    QCOMPARE(usuario.mensajes, QStringList{qtexto(kAntesDeImportar)});
    // No file dialog was opened, so the import stopped at the notice.
    QCOMPARE(usuario.dialogos, 0);
    QVERIFY(form->BImportar->isEnabled());
    form->close();
    // The box itself: Escape and the close box are a way out, OK and Return go on.
    for (const auto& [tecla, sigue] :
         {std::pair{Qt::Key_Escape, false}, std::pair{Qt::Key_Return, true}}) {
      // Posted before the notice opens, the timer finds it as the active modal widget and sends
      // the key inside its loop.
      QTimer::singleShot(0, [tecla = tecla] {
        QWidget* caja = QApplication::activeModalWidget();
        QVERIFY(caja != nullptr);
        QTest::keyClick(caja, tecla);
      });
      // Escape leaves the notice, false. Return accepts it, true.
      QCOMPARE(cajaDeAviso(nullptr, qtexto(kAntesDeImportar)), sigue);
    }
    // Closing with the close box counts as leaving the notice.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!cajaDeAviso(nullptr, qtexto(kAntesDeImportar)));
  }

  // The files a secretary chooses by mistake each get a Spanish message that says what is
  // wrong and what to do, without the XML reader's English.
  void aWrongFileGetsASpanishMessageWithTheNextStep_data() {
    // Each row is what the file holds and a phrase its message must contain.
    QTest::addColumn<QByteArray>("contenido");
    QTest::addColumn<QString>("dice");
    QTest::newRow("a text file saved as .xml") << QByteArray("Horario de 1º A\nLunes: Música\n")
                                               << QString::fromUtf8("no es un documento XML");
    QTest::newRow("an empty file") << QByteArray() << QString::fromUtf8("el archivo está vacío");
    QTest::newRow("another XML document")
        << QByteArray("<factura><total>12</total></factura>")
        << QString::fromUtf8("no un documento de intercambio de Colmeda");
  }

  // Each file is chosen for an export. One error must say what is wrong with it, how to go on, and
  // that no table changed.
  void aWrongFileGetsASpanishMessageWithTheNextStep() {
    QFETCH(QByteArray, contenido);
    QFETCH(QString, dice);
    escribir(ruta("mal.xml"), contenido.toStdString());
    Usuario usuario;
    usuario.documentos.push_back(QString::fromStdString(ruta("mal.xml").string()));
    auto form = arrancar(usuario, {});
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QCOMPARE(usuario.errores.size(), 1);
    const QString e = usuario.errores[0];
    QVERIFY2(e.contains(dice), qPrintable(e));
    QVERIFY2(e.contains(QString::fromUtf8("Elija el documento de intercambio que exportó Colmeda")),
             qPrintable(e));
    QVERIFY2(e.contains(qtexto(kNingunaTablaModificada)), qPrintable(e));
    // The words of the message, not those of the folder's name (a user may be "root").
    QString palabras = e;
    // The temporary folder's path is removed first, since a user name or folder in it could
    // contain one of the English words looked for.
    palabras.remove(QDir::toNativeSeparators(dir_.path()));
    for (const char* ingles : {"expected", "Document", "empty", "root", "found"}) {
      QVERIFY2(!palabras.contains(QLatin1String(ingles)), qPrintable(e));
    }
    // The button is enabled again, so the user can retry with the right file.
    QVERIFY(form->BExportar->isEnabled());
    form->close();
  }

  // "No existe archivo" stays as it is, with a line below it saying what happened.
  void theMissingFileMessageSaysWhetherTheDialogWasCancelledOrWhichFile() {
    // An interactive export of a path that does not exist.
    Usuario usuario;
    const QString falta = QString::fromStdString(ruta("no-existe.xml").string());
    usuario.documentos = {falta};
    auto form = arrancar(usuario, {});
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QCOMPARE(usuario.mensajes, (QStringList{qtexto(kNoExisteArchivo)}));
    // The informative line names the file in the platform's native separators.
    QVERIFY2(usuario.informativos[0].contains(QDir::toNativeSeparators(falta)),
             qPrintable(usuario.informativos[0]));
    form->close();
    // In batch mode the calling program is waiting: a cancelled dialog is said.
    usuario.documentos = {std::nullopt};
    // The same message in batch mode, now with a cancelled dialog. Its informative line says the
    // dialog was closed without a choice.
    auto lote = arrancar(usuario, {"exportar", "x"});
    QCOMPARE(usuario.mensajes.size(), 2);
    QVERIFY2(usuario.informativos[1].contains(QString::fromUtf8("se cerró sin elegir")),
             qPrintable(usuario.informativos[1]));
  }

  // An export of the wrong document, undone from its end box: the first set comes back
  // byte for byte, and the status a calling program reads says nothing stands.
  void aWrongExportIsUndoneFromItsEndBox() {
    // Reads the six planner tables into a map from name to bytes, so two sets can be compared byte
    // for byte.
    const auto tablas = [&] {
      std::map<std::string, std::string> t;
      for (const char* n : {"ASIGNOMT.DBF", "PROFT.DBF", "AULAT.DBF", "DIASHORAST.DBF",
                            "GRUPOST.DBF", "ASIGT.DBF"}) {
        t[n] = leer(ruta("DTEMP") / n);
      }
      return t;
    };
    Usuario usuario;
    usuario.documentos = {documento()};
    auto primera = arrancar(usuario, {});
    QTest::mouseClick(primera->BExportar, Qt::LeftButton);
    primera->close();
    // The first export to an empty folder has no earlier set to offer back.
    QCOMPARE(usuario.restaurables, std::vector<Deshacer>{Deshacer::nada});  // none before
    const auto buenas = tablas();

    // A second, different school: 40 lessons instead of the two-frame document.
    escribir(ruta("otro.xml"), generador::documentoDeCentro({40, false}));
    usuario.documentos = {QString::fromStdString(ruta("otro.xml").string())};
    // The end box of the second export answers "restaurar".
    usuario.respuestas = {TrasFinal::restaurar};
    auto segunda = arrancar(usuario, {"exportar", "x"});
    // The offers, in order: none after the first export, the tables after the second, none after
    // the restore.
    QCOMPARE(usuario.restaurables,
             (std::vector<Deshacer>{Deshacer::nada, Deshacer::tablas, Deshacer::nada}));
    // Three summaries: the first export, the second export, and the restore.
    QCOMPARE(usuario.resumenes.size(), std::size_t{3});  // the export's and the restore's
    QVERIFY(usuario.resumenes[2].lineas[0].find("Se han vuelto a poner las tablas") == 0);
    QVERIFY(tablas() == buenas);
    QVERIFY(!segunda->isVisible());
    // After the restore the status tells a calling program that no export stands.
    QVERIFY(leer(ini()).find("Transformado=0") != std::string::npos);
  }

  // The main window's way back: grey with why before there is anything, then the tables
  // the last export replaced and the result the last import replaced, each after a yes.
  void theMainWindowPutsBackTheTablesOrTheResultAfterAsking() {
    // Keeps the state these windows write under the temporary folder, for the same reason as the
    // file dialog test.
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(ruta("estado").string()));
    escribir(ruta("otro.xml"), generador::documentoDeCentro({30, false}));
    escribir(ruta("centro.xml"), generador::documentoDeCentro({40, false}));
    const QString otro = QString::fromStdString(ruta("otro.xml").string());
    Usuario usuario;
    // Opens a fresh main window, does one thing in it, and closes it. A window stops taking jobs
    // after one completes.
    const auto enUnaVentana = [&](const std::function<void(TMForm&)>& hacer) {
      auto form = arrancar(usuario, {});
      hacer(*form);
      form->close();
    };
    // Before any export, Restaurar has nothing: the tables say why not, and the result cannot be
    // restored.
    enUnaVentana([](TMForm& f) { QTest::mouseClick(f.BRestaurar, Qt::LeftButton); });
    QCOMPARE(usuario.ofrecidoParaRestaurar.size(), std::size_t{1});
    const auto& [sinTablas, sinResultado] = usuario.ofrecidoParaRestaurar[0];
    QVERIFY2(sinTablas.porQueNo.starts_with("No hay tablas anteriores que restaurar"),
             sinTablas.porQueNo.c_str());
    QVERIFY(!sinResultado.posible());

    // Consumed in order: the export of otro.xml, the export of centro.xml, then the two imports.
    usuario.documentos = {otro, documento(), documento(), documento()};
    enUnaVentana([](TMForm& f) { QTest::mouseClick(f.BExportar, Qt::LeftButton); });
    enUnaVentana([](TMForm& f) { QTest::mouseClick(f.BExportar, Qt::LeftButton); });
    generador::escribirSolucion(ruta("DTEMP"));
    enUnaVentana([](TMForm& f) { QTest::mouseClick(f.BImportar, Qt::LeftButton); });
    const std::string primero = leer(ruta("ResultadoVestrancentro.xml"));
    // The first result is edited by hand, so the second import replaces "cambiado a mano". That
    // text is what the way back must bring.
    escribir(ruta("ResultadoVestrancentro.xml"), "cambiado a mano");
    enUnaVentana([](TMForm& f) { QTest::mouseClick(f.BImportar, Qt::LeftButton); });
    // An import's end box also offers the result back.
    QCOMPARE(usuario.restaurables.back(), Deshacer::resultado);  // the end box offers it too

    // No to the question puts nothing back.
    usuario.queRestaurar = {Deshacer::resultado};
    enUnaVentana([](TMForm& f) { QTest::mouseClick(f.BRestaurar, Qt::LeftButton); });
    QCOMPARE(usuario.preguntas.back(), QString::fromUtf8("¿Volver al resultado anterior?"));
    QCOMPARE(leer(ruta("ResultadoVestrancentro.xml")), primero);

    // Two clicks in one window. The first puts the result back, the second puts back the tables,
    // each after a yes.
    usuario.queRestaurar = {Deshacer::resultado, Deshacer::tablas};
    usuario.siONo = {true, true};
    enUnaVentana([&](TMForm& f) {
      QTest::mouseClick(f.BRestaurar, Qt::LeftButton);
      QCOMPARE(leer(ruta("ResultadoVestrancentro.xml")), std::string("cambiado a mano"));
      QCOMPARE(f.LabelProgreso->text(),
               QString::fromUtf8("Se ha vuelto a poner el resultado anterior."));
      QTest::mouseClick(f.BRestaurar, Qt::LeftButton);
      QCOMPARE(f.LabelProgreso->text(),
               QString::fromUtf8("Se han vuelto a poner las tablas anteriores."));
      QVERIFY(f.BExportar->isEnabled());  // no job was done in this window
    });
    // The last offer describes the earlier tables as exported from otro.xml and the current ones
    // as exported from centro.xml.
    const auto& [tablas, resultado] = usuario.ofrecidoParaRestaurar.back();
    QVERIFY2(tablas.que.find("(exportadas de otro.xml el ") != std::string::npos,
             tablas.que.c_str());
    QVERIFY2(tablas.que.find("Las de ahora (exportadas de centro.xml el ") != std::string::npos,
             tablas.que.c_str());
    QVERIFY(resultado.posible());
    QVERIFY(usuario.resumenes.back().lineas[0].find("Se han vuelto a poner las tablas") == 0);
    // The planner folder's record names otro.xml again once its tables are back.
    const auto registro = leerRegistro(ruta("DTEMP"));
    QVERIFY(registro && registro->documento.filename() == "otro.xml");
  }

  // A school's long end box, the view of a timetable and the way back all fit the screen
  // (the offscreen one is smaller than 1366×768): what does not fit scrolls.
  void everyWindowFitsTheScreen() {
    // A long end box: six tables with long values, and 60 warnings long enough to wrap.
    Resumen largo;
    largo.lineas = {"Tablas en C:\\DTEMP, comparadas con las que reemplazan:"};
    for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "DIASHORAST", "GRUPOST", "ASIGT"}) {
      largo.cifras.emplace_back(t, "120 filas: 3 nuevas («Música y Danza», «Latín», …)");
    }
    for (int i = 0; i < 60; ++i) {
      largo.avisos.push_back("Aviso número " + std::to_string(i) +
                             ": una línea larga en rojo que la secretaria debe leer y que ocupa "
                             "más de una línea en la caja.");
    }
    // The end boxes a school meets, each line laid out at the box's width: none wider than
    // the part that shows it, none cut short.
    Resumen primera{{"Documento exportado: C:\\Users\\secretaria\\Documents\\Colmeda\\"
                     "Exportaciones\\centro-2026-2027.xml",
                     "Tablas en C:\\DTEMP (es la primera exportación a esta carpeta):"},
                    {},
                    {}};
    // A summary comparing with the tables replaced: every table's value lists new, removed and
    // changed subjects.
    Resumen cambios = primera;
    cambios.lineas[1] = "Tablas en C:\\DTEMP, comparadas con las que reemplazan:";
    // The comparison plus two warnings: a solution older than the tables, and planner codes that
    // now name something else.
    Resumen caducada = cambios;
    for (const char* t : {"ASIGNOMT", "PROFT", "AULAT", "DIASHORAST", "GRUPOST", "ASIGT"}) {
      primera.cifras.emplace_back(nombreParaElUsuario(t), "1203 filas");
      cambios.cifras.emplace_back(
          nombreParaElUsuario(t),
          "1203 filas: 3 nuevas («Educación Plástica, Visual y Audiovisual», «Latín», …); 2 "
          "quitadas («Música y Danza», «Tecnología»); 1 cambiada («Matemáticas Orientadas a "
          "las Enseñanzas Académicas»)");
    }
    // Takes the long values of the comparison with its warnings on top.
    caducada.cifras = cambios.cifras;
    caducada.avisos = {
        "Dalmerin tiene que volver a hacer el horario: la solución que hay en la carpeta es de "
        "las tablas de antes, no de estas. Resuelva el horario en Dalmerin con las tablas "
        "nuevas antes de importar.",
        "2 códigos del planificador nombran ahora otra cosa que antes: PROFT «GARC» era «García "
        "López, Juana» y ahora es «García Pérez, Julia»; …"};
    // Each box is checked closed and then with its details open, since opening them makes it
    // taller.
    for (const Resumen* r : {&primera, &cambios, &caducada}) {
      DialogoFinal c(*r, QString("línea\n").repeated(40), Deshacer::tablas, nullptr);
      c.show();
      QVERIFY(QTest::qWaitForWindowExposed(&c));
      for (bool conDetalles : {false, true}) {
        if (conDetalles) QTest::mouseClick(c.botonDetalles, Qt::LeftButton);
        // espacioEnPantalla gives the usable area of the box's screen. The whole frame, title bar
        // included, must lie inside it.
        QVERIFY(espacioEnPantalla(c).contains(c.frameGeometry()));
        // The scrolled content may grow downward but not sideways: no wider than its viewport.
        const int vista = c.desplazable->viewport()->width();
        QVERIFY2(c.desplazable->widget()->width() <= vista,
                 qPrintable(QStringLiteral("%1 > %2 (mínimo %3)")
                                .arg(c.desplazable->widget()->width())
                                .arg(vista)
                                .arg(c.desplazable->widget()->minimumSizeHint().width())));
        for (QLabel* l : c.desplazable->widget()->findChildren<QLabel*>()) {
          if (!l->isVisible()) continue;
          // Each label's rectangle in the coordinates of the scrolled content must end before the
          // viewport's right edge.
          const QRect enLaVista(l->mapTo(c.desplazable->widget(), QPoint(0, 0)), l->size());
          QVERIFY2(enLaVista.right() < vista,
                   qPrintable(l->text() +
                              QStringLiteral(": %1 > %2").arg(enLaVista.right()).arg(vista)));
          // Its whole text fits the room it has.
          const int necesita =
              l->wordWrap() ? l->heightForWidth(l->width()) : l->sizeHint().height();
          QVERIFY2(
              necesita <= l->height() && (l->wordWrap() || l->sizeHint().width() <= l->width()),
              qPrintable(l->text()));
          // No line ends with a path's drive.
          for (const QString& linea : lineasComoSeVen(*l)) {
            // Matches a line ending in a lone letter and a colon, such as "Tablas en C:", which
            // would mean a drive got split from its path.
            QVERIFY2(!QRegularExpression(QStringLiteral("\\b[A-Za-z]:$")).match(linea).hasMatch(),
                     qPrintable(linea));
          }
        }
      }
    }

    // 400 lines of details. With them opened the box must still fit the screen, its OK button
    // still visible.
    DialogoFinal caja(largo, QString("línea\n").repeated(400), Deshacer::tablas, nullptr);
    caja.show();
    QVERIFY(QTest::qWaitForWindowExposed(&caja));
    const QRect espacio = espacioEnPantalla(caja);
    QVERIFY2(espacio.contains(caja.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 en %3x%4")
                            .arg(caja.frameGeometry().width())
                            .arg(caja.frameGeometry().height())
                            .arg(espacio.width())
                            .arg(espacio.height())));
    QVERIFY(caja.aceptar->isVisible());
    QTest::mouseClick(caja.botonDetalles, Qt::LeftButton);
    QVERIFY(caja.detalles->isVisible());
    QVERIFY(espacio.contains(caja.frameGeometry()));
    caja.close();

    escribir(ruta("resultado.xml"), resultadoConProblemas());
    VentanaHorario ventana(Horario::leer(ruta("resultado.xml")), QString());
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY2(espacioEnPantalla(ventana).contains(ventana.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2 (mínimo %3x%4) en %5x%6")
                            .arg(ventana.frameGeometry().width())
                            .arg(ventana.frameGeometry().height())
                            .arg(ventana.minimumSizeHint().width())
                            .arg(ventana.minimumSizeHint().height())
                            .arg(espacioEnPantalla(ventana).width())
                            .arg(espacioEnPantalla(ventana).height())));
    ventana.close();

    // Tables offered with no description and a 600-character reason why not. Their button is
    // disabled while the result's stays enabled, and the long reason must not push the window off
    // the screen.
    DialogoRestaurar restaurar({{}, std::string(600, 'x')}, {"Vuelve el resultado.", {}}, nullptr);
    restaurar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&restaurar));
    QVERIFY(espacioEnPantalla(restaurar).contains(restaurar.frameGeometry()));
    QVERIFY(!restaurar.restaurarTablas->isEnabled());
    QVERIFY(restaurar.volverAlResultado->isEnabled());
    QTest::mouseClick(restaurar.volverAlResultado, Qt::LeftButton);
    QCOMPARE(restaurar.elegido(), Deshacer::resultado);

    // After a restore, the way back undoes it.
    DialogoRestaurar trasRestaurar(
        {"Vuelven las tablas que había antes de la última restauración.", {}, true}, {{}, "Nada."},
        nullptr);
    QCOMPARE(trasRestaurar.restaurarTablas->text(),
             QString::fromUtf8("&Deshacer la restauración…"));
    QVERIFY(trasRestaurar.findChildren<QGroupBox*>().front()->title().contains(
        QString::fromUtf8("la última restauración")));
  }

  // A result chosen again instead of the original: the end box says in red how many
  // lessons the document had already, without opening the details.
  void importingAResultAgainWarnsOfTheDoubledTimetable() {
    // A 40-lesson school is exported, solved and imported, which writes
    // ResultadoVestrancentro.xml.
    escribir(ruta("centro.xml"), generador::documentoDeCentro({40, false}));
    Usuario usuario;
    usuario.documentos = {documento(), documento()};
    auto exporta = arrancar(usuario, {});
    QTest::mouseClick(exporta->BExportar, Qt::LeftButton);
    exporta->close();
    generador::escribirSolucion(ruta("DTEMP"));
    auto importa = arrancar(usuario, {});
    QTest::mouseClick(importa->BImportar, Qt::LeftButton);
    importa->close();
    // The window asks first; No, the default, writes nothing.
    const QString resultado = QString::fromStdString(ruta("ResultadoVestrancentro.xml").string());
    // Importing the result itself adds the prefix again, giving
    // ResultadoVestranResultadoVestrancentro.xml.
    const auto doble = ruta("ResultadoVestranResultadoVestrancentro.xml");
    usuario.documentos = {resultado};
    auto no = arrancar(usuario, {});
    QTest::mouseClick(no->BImportar, Qt::LeftButton);
    no->close();
    // The window asks before adding 40 lessons to a document that already has 40. No, the default,
    // writes nothing and shows no end box.
    QCOMPARE(usuario.preguntas.size(), 1);
    QVERIFY(usuario.preguntas[0].contains("ya tiene un horario con 40 clases"));
    QVERIFY(!std::filesystem::exists(doble));
    QCOMPARE(usuario.resumenes.size(), std::size_t{2});
    QCOMPARE(usuario.errores.size(), 0);

    // The same choice again, now answered Yes.
    usuario.documentos = {resultado};
    usuario.siONo = {true};
    auto otra = arrancar(usuario, {});
    QTest::mouseClick(otra->BImportar, Qt::LeftButton);
    otra->close();
    QVERIFY(std::filesystem::exists(doble));
    QCOMPARE(usuario.resumenes.size(), std::size_t{3});
    const Resumen& r = usuario.resumenes[2];
    std::string doblado;
    // The warning about the doubled timetable is looked for among all warnings. It must also tell
    // the user to import the original document again.
    for (const std::string& a : r.avisos) {
      if (a.find("ya tenía un horario con 40 clases, y se le han añadido 40 clases más") !=
          std::string::npos) {
        doblado = a;
      }
    }
    QVERIFY2(doblado.find("importe de nuevo eligiendo el documento original que exportó "
                          "Colmeda") != std::string::npos,
             doblado.c_str());
  }

  // The lessons the planner did not place are counted in the end box and listed in the
  // details by subject, group and teacher.
  void theUnplacedLessonsAreNamedBySubjectGroupAndTeacher() {
    // Frame 0 of kDosMarcos is exported, so the solution below only uses frame "0".
    escribir(ruta("centro.xml"), kDosMarcos);
    Usuario usuario;
    usuario.documentos = {documento(), documento()};
    usuario.marcos = {0};
    auto exporta = arrancar(usuario, {});
    QTest::mouseClick(exporta->BExportar, Qt::LeftButton);
    exporta->close();
    // A solution with one lesson placed and one not.
    const std::vector<FieldDef> campos = {
        {"DIA", FieldKind::floating},       {"HORA", FieldKind::floating},
        {"MARCO", FieldKind::character, 1}, {"AULA", FieldKind::character, 10},
        {"ASIG", FieldKind::character, 10}, {"CODGRUPO", FieldKind::character, 10},
        {"PROF", FieldKind::character, 10}};
    // Replaces whatever SOLUC the export left with this two-row table.
    Table::recreate(ruta("DTEMP"), "SOLUC", campos, TableFormat::level7);
    {
      Table soluc = Table::open(ruta("DTEMP"), "SOLUC");
      // Two rows for the same lesson that differ only in DIA.
      for (const char* dia : {"1", "0"}) {
        soluc.append();
        soluc.setText("DIA", dia);
        soluc.setText("HORA", "1");
        soluc.setText("MARCO", "0");
        soluc.setText("ASIG", "Música");
        soluc.setText("CODGRUPO", "ESO1A");
        soluc.post();
      }
      // Closed before the import opens the same file.
      soluc.close();
    }
    auto importa = arrancar(usuario, {});
    QTest::mouseClick(importa->BImportar, Qt::LeftButton);
    importa->close();
    QCOMPARE(usuario.errores, QStringList{});
    const Resumen& r = usuario.resumenes[1];
    // The count is in the summary. The lessons themselves are in the details.
    QVERIFY(std::find(r.lineas.begin(), r.lineas.end(),
                      "Clases que el planificador no colocó: 1 (se listan en los detalles)") !=
            r.lineas.end());
    // Subject, then the group's name with its code in parentheses, then the teacher. The empty
    // PROF reads "(sin código)".
    QVERIFY2(usuario.detalles[1].contains(QString::fromUtf8("Música, 1º A (ESO1A), (sin código)")),
             qPrintable(usuario.detalles[1]));
  }

  // While a job runs both job buttons are visibly disabled; while the chooser waits the
  // window says so; after a completed job a line says how to do another.
  void theWindowSaysWhatItIsDoingAndWhatComesNext() {
    // The main window opens with the keyboard on the export button.
    Usuario usuario;
    usuario.documentos.push_back(documento());
    auto form = arrancar(usuario, {});
    QVERIFY(form->BExportar->hasFocus());
    bool desactivados = false;
    QString mientrasElige;
    // Runs inside the chooser call, while the export waits for a choice.
    usuario.mientrasTrabaja = [&] {
      desactivados = !form->BExportar->isEnabled() && !form->BImportar->isEnabled();
      mientrasElige = form->LabelProgreso->text();
    };
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QVERIFY(desactivados);
    QVERIFY2(mientrasElige.contains(QString::fromUtf8("Esperando a que elija uno o dos marcos")),
             qPrintable(mientrasElige));
    QVERIFY(form->LabelProgreso->isVisible());
    // After a completed job the progress line says to close the program and open it again for
    // another job.
    QVERIFY2(form->LabelProgreso->text().contains(QString::fromUtf8("cierre vestran y vuelva a "
                                                                    "abrirlo")),
             qPrintable(form->LabelProgreso->text()));
    form->close();
  }

  // The chooser says, beside the list of frames, why the frame clicked would give nothing.
  void theChooserFlagsAFrameThatCannotBeExportedBeforeAnythingIsReplaced() {
    // Three frames: one with a 12-character identifier, T which is fine, and V with no periods at
    // all.
    escribir(ruta("largo.xml"),
             "<datosGHC><marcosDeHorario>"
             "<marcoHorario id=\"MAÑANA-LARGA\"><tramo><submarco>MAÑANA-LARGA</submarco><dia>0"
             "</dia><indice>1</indice><horaEntrada>08:00</horaEntrada><horaSalida>08:55"
             "</horaSalida><Tipo>L</Tipo></tramo></marcoHorario>"
             "<marcoHorario id=\"T\"><tramo><submarco>T</submarco><dia>0</dia><indice>1</indice>"
             "<horaEntrada>16:00</horaEntrada><horaSalida>16:55</horaSalida><Tipo>L</Tipo></tramo>"
             "</marcoHorario><marcoHorario id=\"V\"/></marcosDeHorario></datosGHC>");
    TPlantillas Plantillas(ruta("largo.xml"), nullptr, [](QWidget*, const QString&) {});
    Plantillas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Plantillas));
    const auto clic = [&](int fila) {
      QTest::mouseClick(
          Plantillas.ListBox2->viewport(), Qt::LeftButton, {},
          Plantillas.ListBox2->visualItemRect(Plantillas.ListBox2->item(fila)).center());
    };
    // The first frame's periods show from the start, and so does what is wrong with it.
    QVERIFY(Plantillas.LabelAviso->isVisible());
    clic(0);
    QVERIFY(Plantillas.LabelAviso->isVisible());
    QVERIFY2(Plantillas.LabelAviso->text().contains(
                 QString::fromUtf8("su identificador tiene 12 caracteres")),
             qPrintable(Plantillas.LabelAviso->text()));
    // T has nothing wrong, so the warning hides.
    clic(1);
    QCOMPARE(Plantillas.ListBox2->currentRow(), 1);
    QVERIFY2(!Plantillas.LabelAviso->isVisible(), qPrintable(Plantillas.LabelAviso->text()));
    // V exports nothing because it has no period.
    clic(2);
    QVERIFY2(Plantillas.LabelAviso->text().contains(QString::fromUtf8("no tiene ninguna hora")),
             qPrintable(Plantillas.LabelAviso->text()));
    Plantillas.close();
  }

  // The help opens beside the window that asked for it, never over it, and Escape closes it.
  void theHelpOpensBesideTheWindowAndEscapeClosesIt() {
    // A 1280×800 screen and a 640×640 help window.
    const QRect pantalla(0, 0, 1280, 800);
    struct Caso {
      QRect junto;
      QPoint donde;
      bool libre;  // whether the screen has room beside it
    } casos[] = {
        {QRect(100, 100, 400, 300), QPoint(507, 100), true},   // room on the right
        {QRect(800, 100, 400, 300), QPoint(152, 100), true},   // room on the left only
        {QRect(300, 700, 400, 300), QPoint(639, 159), false},  // kept on the screen
    };
    for (const Caso& c : casos) {
      const QRect r(posicionJunto(c.junto, QSize(640, 640), pantalla), QSize(640, 640));
      QCOMPARE(r.topLeft(), c.donde);
      QVERIFY(pantalla.contains(r));
      if (c.libre) QVERIFY(!r.intersects(c.junto));
    }
    InteraccionQt real;
    real.ayuda();
    QWidget* ventana = real.ayudaAbierta().ventana();
    QVERIFY(ventana != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(ventana));
    // Escape in the help hides it.
    QTest::keyClick(ventana, Qt::Key_Escape);
    QVERIFY(!ventana->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // F1 in the timetable view opens the help where it speaks of that view.
  void f1InTheTimetableViewOpensTheHelpAtItsPart() {
    // The view must be the active window when help is asked for, so ayuda knows which part to open
    // at.
    escribir(ruta("resultado.xml"), resultadoConProblemas());
    InteraccionQt real;
    VentanaHorario v(Horario::leer(ruta("resultado.xml")), QString());
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    v.activateWindow();
    QApplication::setActiveWindow(&v);
    real.ayuda();
    QWidget* ventana = real.ayudaAbierta().ventana();
    QVERIFY(ventana != nullptr);
    auto* texto = ventana->findChild<QTextBrowser*>();
    QVERIFY(QTest::qWaitForWindowExposed(ventana));
    // The help has scrolled down from its top.
    QVERIFY(texto->verticalScrollBar()->value() > 0);
    // The block at the top-left of the view is the one the help was scrolled to.
    const QTextCursor arriba = texto->cursorForPosition(QPoint(4, 4));
    QVERIFY2(arriba.block().text().contains("Ver el horario"), qPrintable(arriba.block().text()));
    ventana->close();
    v.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Closing the main window ends the program though the help is open: in batch mode the
  // calling program waits for the end.
  void closingTheMainWindowEndsTheProgramWithTheHelpOpen() {
    // The help is opened from a main window in a normal start.
    Usuario usuario;
    auto form = arrancar(usuario, {});
    InteraccionQt real;
    real.ayuda();
    // The QPointer turns null if the help window is deleted, so the closing below never touches a
    // freed widget.
    const QPointer<QWidget> ayuda = real.ayudaAbierta().ventana();
    QVERIFY(ayuda && ayuda->isVisible());
    // Should the help keep the program running, it is closed after a while: the failure.
    bool seguia = false;
    QTimer plazo;
    plazo.setSingleShot(true);
    // If exec has not returned after 5 seconds, the help kept the program running. The flag
    // records it, and closing the help lets exec end.
    connect(&plazo, &QTimer::timeout, [&] {
      seguia = true;
      if (ayuda) ayuda->close();
    });
    plazo.start(5000);
    // Queued so the close happens inside the event loop started on the next line.
    QTimer::singleShot(0, form.get(), &QWidget::close);
    // Returns once the last window is closed, Qt's default for a QApplication.
    QApplication::exec();
    plazo.stop();
    QVERIFY(!seguia);
    if (ayuda) ayuda->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Every letter is drawn whole: under Wine the system's rasteriser lost the capital I of
  // the fonts that stand in for Arial and Tahoma ("AS GNOMT"). A row of capital I in each
  // font the windows use is read back from the screen: one stroke for each letter.
  void everyCapitalIIsDrawnInEveryFontTheWindowsUse() {
    // The application font, and the sizes and weights the windows use through fuente.
    const QFont fuentes[] = {QApplication::font(), fuente(QStringLiteral("MS Sans Serif"), 11),
                             fuente(QStringLiteral("MS Sans Serif"), 11, {.negrita = true}),
                             fuente(QStringLiteral("Arial"), 16, {.negrita = true})};
    for (const QFont& f : fuentes) {
      // Four capital I's with wide gaps between them, black on white.
      QLabel fila(QStringLiteral("I  I  I  I"));
      fila.setFont(f);
      fila.setAutoFillBackground(true);
      QPalette colores = fila.palette();
      colores.setColor(QPalette::Window, Qt::white);
      colores.setColor(QPalette::WindowText, Qt::black);
      fila.setPalette(colores);
      // The margins give the edge a white border, which the check of the top-left pixel below
      // relies on.
      fila.setContentsMargins(8, 8, 8, 8);
      fila.adjustSize();
      fila.show();
      QVERIFY(QTest::qWaitForWindowExposed(&fila));
      // Reads the pixels back from the screen, so what the system draws is checked rather than
      // Qt's own drawing of the label.
      QImage imagen = fila.screen()->grabWindow(fila.winId()).toImage();
      // A platform without a screen to read (offscreen) draws the label itself.
      if (imagen.isNull() || imagen.pixelColor(0, 0) != QColor(Qt::white)) {
        imagen = fila.grab().toImage();
      }
      int trazos = 0;
      bool enTrazo = false;
      // A column holds ink if any pixel in it has a gray level under 128. Each run of inked
      // columns after a blank one counts as one stroke, so four letters drawn whole give 4.
      for (int x = 0; x < imagen.width(); ++x) {
        bool tinta = false;
        for (int y = 0; y < imagen.height() && !tinta; ++y) {
          tinta = qGray(imagen.pixel(x, y)) < 128;
        }
        if (tinta && !enTrazo) ++trazos;
        enTrazo = tinta;
      }
      QVERIFY2(trazos == 4, qPrintable(QStringLiteral("%1, %2 px: %3 trazos de 4")
                                           .arg(QFontInfo(f).family())
                                           .arg(QFontInfo(f).pixelSize())
                                           .arg(trazos)));
      fila.close();
    }
  }

  // Renders both windows to PNG files when VESTRAN_CAPTURAS names a folder.
  void screenshots() {
    // Writes the PNGs into the folder the variable names. Without it the test is skipped.
    const QString carpeta = qEnvironmentVariable("VESTRAN_CAPTURAS");
    if (carpeta.isEmpty()) QSKIP("VESTRAN_CAPTURAS is not set");
    Usuario usuario;
    auto form = arrancar(usuario, {});
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->grab().save(carpeta + "/ventana-principal.png"));
    // An optional document to show in place of the two-frame one.
    const char* ejemplo = std::getenv("VESTRAN_CAPTURAS_DOCUMENTO");
    TPlantillas Plantillas(ejemplo ? std::filesystem::path(ejemplo) : ruta("centro.xml"), nullptr,
                           [](QWidget*, const QString&) {});
    Plantillas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Plantillas));
    QTest::mouseClick(Plantillas.ListBox2->viewport(), Qt::LeftButton, {},
                      Plantillas.ListBox2->visualItemRect(Plantillas.ListBox2->item(0)).center());
    QVERIFY(Plantillas.grab().save(carpeta + "/selector-de-marcos.png"));
    Plantillas.close();
    form->close();

    // The end of an export of the bundled example, with its report opened.
    Usuario final;
    final.documentos.push_back(ejemplo ? QString::fromUtf8(ejemplo) : documento());
    // Frames 0 and 1, so the export shows two frames' worth of tables.
    final.marcos = {0, 1};
    auto exporta = arrancar(final, {});
    QTest::mouseClick(exporta->BExportar, Qt::LeftButton);
    exporta->close();
    QCOMPARE(final.resumenes.size(), std::size_t{1});
    // Rebuilds the export's end box from what it was given, and opens its report for the picture.
    DialogoFinal caja(final.resumenes[0], final.detalles[0], final.restaurables[0], nullptr);
    caja.show();
    QTest::mouseClick(caja.botonDetalles, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(&caja));
    QVERIFY(caja.grab().save(carpeta + "/fin-de-exportacion.png"));
    caja.close();

    // The way back from the main window, after that first export: nothing to put back yet.
    {
      // After one export into a fresh folder there is no earlier set and no earlier result.
      DialogoRestaurar restaurar(tablasRestaurables(ruta("DTEMP")),
                                 resultadoRestaurable(ruta("centro-ejemplo.xml")), nullptr);
      restaurar.show();
      QVERIFY(QTest::qWaitForWindowExposed(&restaurar));
      QVERIFY(restaurar.grab().save(carpeta + "/restaurar.png"));
    }

    // The example's result chosen again for an import: the doubled timetable, in red. The
    // planner stand-in solves it as the demo does.
    simulador::simular({ruta("DTEMP")});
    const std::filesystem::path copia = ruta("centro-ejemplo.xml");
    // Copied to centro-ejemplo.xml, so the import writes ResultadoVestrancentro-ejemplo.xml beside
    // it.
    std::filesystem::copy_file(ejemplo ? std::filesystem::path(ejemplo) : ruta("centro.xml"), copia,
                               std::filesystem::copy_options::overwrite_existing);
    Usuario importa;
    importa.siONo = {true};  // yes, add the lessons to the result chosen again
    // The first window imports the copy. The second imports that result again, which the Yes above
    // turns into a doubled timetable.
    importa.documentos = {
        QString::fromStdString(copia.string()),
        QString::fromStdString(ruta("ResultadoVestrancentro-ejemplo.xml").string())};
    for (int vez = 0; vez < 2; ++vez) {
      auto ventana = arrancar(importa, {});
      QTest::mouseClick(ventana->BImportar, Qt::LeftButton);
      ventana->close();
    }
    QCOMPARE(importa.resumenes.size(), std::size_t{2});

    // The example's timetable: a group's week, and a result with a clash and a lesson
    // without a session.
    {
      VentanaHorario grupo(Horario::leer(ruta("ResultadoVestrancentro-ejemplo.xml")),
                           QString::fromStdString(ruta("").string()));
      grupo.show();
      // A group's week is chosen by name through buscar.
      grupo.mostrar(Vista::grupos, *grupo.horario().buscar(Vista::grupos, "1º ESO A"));
      QVERIFY(QTest::qWaitForWindowExposed(&grupo));
      QVERIFY(grupo.grab().save(carpeta + "/horario-de-un-grupo.png"));
      escribir(ruta("resultado-con-problemas.xml"), resultadoConProblemas());
      VentanaHorario problemas(Horario::leer(ruta("resultado-con-problemas.xml")),
                               QString::fromStdString(ruta("").string()));
      problemas.show();
      // The first teacher of the result with problems.
      problemas.mostrar(Vista::profesores, 0);
      QVERIFY(QTest::qWaitForWindowExposed(&problemas));
      QVERIFY(problemas.grab().save(carpeta + "/horario-con-choques.png"));
    }
    // The summary of the second import, the one with the doubled timetable warning.
    DialogoFinal repetido(importa.resumenes[1], importa.detalles[1], Deshacer::nada, nullptr);
    repetido.show();
    QVERIFY(QTest::qWaitForWindowExposed(&repetido));
    QVERIFY(repetido.grab().save(carpeta + "/horario-repetido.png"));
    repetido.close();

    // A text file chosen instead of the exchange document.
    escribir(ruta("notas.xml"), "Horario de 1º A\nLunes: Música\n");
    Usuario equivocado;
    equivocado.documentos = {QString::fromStdString(ruta("notas.xml").string())};
    auto form2 = arrancar(equivocado, {});
    QTest::mouseClick(form2->BExportar, Qt::LeftButton);
    form2->close();
    QCOMPARE(equivocado.errores.size(), 1);
    // The error text goes into a critical box of its own for the picture, with anchoDeLectura
    // applied before showing it.
    QMessageBox caja2(QMessageBox::Critical, qtexto(kTituloAplicacion), equivocado.errores[0],
                      QMessageBox::Ok);
    anchoDeLectura(caja2);
    caja2.show();
    QVERIFY(QTest::qWaitForWindowExposed(&caja2));
    QVERIFY(caja2.grab().save(carpeta + "/documento-equivocado.png"));
    caja2.close();
  }
};

}  // namespace vestran

// As QTEST_MAIN, with the program's own choice of font engine made first.
int main(int argc, char** argv) {
  // Called before the QApplication is constructed, so the application is created with the font
  // engine already chosen.
  vestran::elegirMotorDeFuentes();
  QApplication aplicacion(argc, argv);
  // Qt assumes 96 DPI instead of the screen's own, so font sizes and pixel checks give the same
  // results on every machine.
  aplicacion.setAttribute(Qt::AA_Use96Dpi, true);
  vestran::GuiTest prueba;
  // Runs every private slot in declaration order, with init before and cleanup after each. The
  // _data slots feed their namesakes.
  return QTest::qExec(&prueba, argc, argv);
}
#include "gui_test.moc"
