/*
 * Shows one timetable in a dialog that builds all its widgets in the constructor and wires them
 * there, so every pointer a signal touches exists before it is connected. Changing the view
 * refills the name list and shows its first entry; choosing a name shows that ficha's week as one
 * read-only grid per time frame, each in its own tab. The print and PDF buttons open a three-way
 * menu whose choice becomes a list of fichas; imprimirFichas and guardarComoPdf turn that list
 * into sheets through hojasParaImprimir. When the injected callbacks are set, they take the place
 * of the system's print preview and save dialog.
 */
#include "MainForm/VentanaHorario.hpp"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "MainForm/ImpresionDelHorario.hpp"
#include "comun/Mensajes.hpp"
#include "horario/HorarioEnPalabras.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "ventanas/Componentes.hpp"

namespace vestran {

namespace {

// Red text and a pale red background mark clashes; the grey background marks periods that are not
// teaching periods.
const QColor kRojo(0xb0, 0x00, 0x00);
const QColor kFondoDeChoque(0xff, 0xe0, 0xe0);
const QColor kFondoDeRecreo(0xf0, 0xf0, 0xf0);

// Reads the std::string as UTF-8, as QString::fromStdString does.
QString desde(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

VentanaHorario::VentanaHorario(Horario horario, QString carpeta, QWidget* padre,
                               ElegirArchivo elegirArchivo, Imprimir alImprimir)
    : QDialog(padre),
      horario_(std::move(horario)),
      carpeta_(std::move(carpeta)),
      elegirArchivo_(std::move(elegirArchivo)),
      imprimir_(std::move(alImprimir)) {
  setWindowTitle(QStringLiteral("Horario de %1").arg(desde(horario_.nombre())));
  setSizeGripEnabled(true);
  // F1 opens the help where it speaks of this window.
  setProperty("seccionDeAyuda", QStringLiteral("horario"));
  const int letra = fontMetrics().averageCharWidth();
  // Wide enough for a week of six days, tall enough for a long day's periods; never more
  // than the screen, where the grid scrolls instead.
  const QRect espacio = espacioEnPantalla(*this);
  // With a 7-pixel average character the wish is 1120 pixels wide; on a 1000-pixel-wide screen
  // area the width becomes 950 instead.
  resize(std::min(letra * 160, espacio.width() * 19 / 20),
         std::min(fontMetrics().lineSpacing() * 46, espacio.height() * 9 / 10));

  auto* capa = new QVBoxLayout(this);
  // eleccion() must run first: it creates vista and nombre, which the connections below and
  // llenarNombres use.
  capa->addLayout(eleccion());
  horas = new QLabel(this);
  QFont negrita = horas->font();
  negrita.setBold(true);
  horas->setFont(negrita);
  capa->addWidget(horas);
  descuadradas = new QLabel(this);
  descuadradas->setWordWrap(true);
  descuadradas->setStyleSheet(QStringLiteral("color: #b00000;"));
  descuadradas->setTextInteractionFlags(Qt::TextSelectableByMouse);
  capa->addWidget(descuadradas);
  semanas = new QTabWidget(this);
  capa->addWidget(semanas, 1);
  // listaDeProblemas fills its list once here, because the clashes and problems belong to the
  // whole timetable and not to the ficha shown.
  listaDeProblemas(*capa);
  capa->addLayout(botones());

  // The cast needs the combo's item order (Grupos, Profesores, Aulas) to match Vista's values.
  connect(vista, &QComboBox::currentIndexChanged, this, [this](int i) {
    actual_ = static_cast<Vista>(i);
    llenarNombres();
  });
  connect(nombre, &QComboBox::activated, this, [this] { elegirNombre(); });
  // Pressing Enter in the typed text searches just as picking from the list does.
  connect(nombre->lineEdit(), &QLineEdit::returnPressed, this, [this] { elegirNombre(); });
  connect(imprimir, &QPushButton::clicked, this, [this] {
    menuDe(imprimir,
           [this](const std::vector<FichaElegida>& f, const QString&) { imprimirFichas(f); });
  });
  connect(pdf, &QPushButton::clicked, this, [this] {
    menuDe(pdf,
           [this](const std::vector<FichaElegida>& f, const QString& n) { guardarComoPdf(f, n); });
  });
  // Ctrl+P skips the menu and prints only the shown week; with no current name, fichaActual gives
  // an empty list.
  auto* ctrlP = new QShortcut(QKeySequence::Print, this);
  connect(ctrlP, &QShortcut::activated, this, [this] { imprimirFichas(fichaActual()); });
  connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
  // Adding the items in eleccion selected index 0 before this connection existed, so the first
  // fill has to be called by hand.
  llenarNombres();
  vista->setFocus();
}

// "Ver" (groups, teachers, rooms) and "Nombre" (whose week, typed to find).
QHBoxLayout* VentanaHorario::eleccion() {
  auto* arriba = new QHBoxLayout;
  auto* verLabel = new QLabel(QStringLiteral("&Ver:"), this);
  vista = new QComboBox(this);
  vista->addItems(
      {QStringLiteral("Grupos"), QStringLiteral("Profesores"), QStringLiteral("Aulas")});
  verLabel->setBuddy(vista);
  vista->setAccessibleName(QStringLiteral("Ver"));
  vista->setAccessibleDescription(QStringLiteral("Horarios de grupos, de profesores o de aulas."));
  auto* nombreLabel = new QLabel(QStringLiteral("&Nombre:"), this);
  nombre = new QComboBox(this);
  nombre->setEditable(true);
  nombre->setInsertPolicy(QComboBox::NoInsert);
  nombre->setMinimumContentsLength(36);
  nombre->completer()->setCompletionMode(QCompleter::PopupCompletion);
  // With contains matching and no case sensitivity, typing "eso" offers "1º ESO A".
  nombre->completer()->setFilterMode(Qt::MatchContains);
  nombre->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  nombreLabel->setBuddy(nombre);
  nombre->setAccessibleName(QStringLiteral("Nombre"));
  nombre->setAccessibleDescription(
      QStringLiteral("El grupo, profesor o aula cuya semana se muestra; escriba para buscarlo."));
  arriba->addWidget(verLabel);
  arriba->addWidget(vista);
  arriba->addSpacing(fontMetrics().averageCharWidth() * 2);
  arriba->addWidget(nombreLabel);
  arriba->addWidget(nombre, 1);
  return arriba;
}

// The clashes and the lessons with problems of the whole timetable, in red, one a line.
void VentanaHorario::listaDeProblemas(QVBoxLayout& capa) {
  problemas = new QLabel(this);
  problemas->setWordWrap(true);
  problemas->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  capa.addWidget(problemas);
  lista = new QListWidget(this);
  lista->setMaximumHeight(fontMetrics().lineSpacing() * 6);
  lista->setAccessibleName(QStringLiteral("Choques y clases con problemas"));
  capa.addWidget(lista);
  const std::size_t nChoques = horario_.choques().size();
  const std::size_t nProblemas = horario_.problemas().size();
  // Clashes are listed first, then the lessons with problems, in the order the Horario gives them.
  for (const Choque& c : horario_.choques()) {
    auto* item = new QListWidgetItem(desde(horario_.enPalabras(c)), lista);
    item->setForeground(kRojo);
  }
  for (const std::string& p : horario_.problemas()) {
    auto* item = new QListWidgetItem(desde(p), lista);
    item->setForeground(kRojo);
  }
  // A timetable with no lessons takes this branch even when it reports problems, and the list
  // stays hidden.
  if (horario_.clases().empty()) {
    problemas->setText(
        QStringLiteral("El documento no tiene ninguna clase en su horario. Si buscaba el "
                       "horario que escribió la importación, elija el archivo que empieza por "
                       "ResultadoVestran."));
    lista->hide();
  } else if (nChoques + nProblemas == 0) {
    // Clearing the style sheet drops the red bold, so good news shows in the normal colour.
    problemas->setStyleSheet({});
    problemas->setText(
        QStringLiteral("Sin choques, y todas las clases tienen su sesión, su marco "
                       "y su aula."));
    lista->hide();
  } else {
    // With 1 clash and 3 problems the text reads "1 choque y 3 clases sin su sesión, su marco o su
    // aula".
    problemas->setText(
        QStringLiteral("Revise antes de llevar el horario a Colmeda: %1 %2 y %3 %4.")
            .arg(nChoques)
            .arg(nChoques == 1 ? QStringLiteral("choque") : QStringLiteral("choques"))
            .arg(nProblemas)
            .arg(nProblemas == 1 ? QStringLiteral("clase sin su sesión, su marco o su aula")
                                 : QStringLiteral("clases sin su sesión, su marco o su aula")));
  }
}

// "Imprimir…", "Guardar como PDF…", where the PDF went, and "Cerrar".
QHBoxLayout* VentanaHorario::botones() {
  auto* abajo = new QHBoxLayout;
  imprimir = new QPushButton(QStringLiteral("&Imprimir…"), this);
  imprimir->setToolTip(
      QStringLiteral("Imprime esta semana, las de todos los de la lista o todas "
                     "(Ctrl+P: esta semana)."));
  pdf = new QPushButton(QStringLiteral("Guardar como &PDF…"), this);
  cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
  // Without auto-default, Enter in the name field is not taken by the dialog as a click on one of
  // these buttons.
  imprimir->setAutoDefault(false);
  pdf->setAutoDefault(false);
  cerrar->setAutoDefault(false);
  abajo->addWidget(imprimir);
  abajo->addWidget(pdf);
  guardado = new QLabel(this);
  guardado->setWordWrap(true);
  guardado->setTextInteractionFlags(Qt::TextSelectableByMouse);
  abajo->addWidget(guardado, 1);
  abajo->addWidget(cerrar);
  return abajo;
}

// Gives null when there is no tab, or when the first tab is the "Sin clases" label, because the
// cast then fails.
QTableWidget* VentanaHorario::rejilla() const {
  return semanas->count() > 0 ? qobject_cast<QTableWidget*>(semanas->widget(0)) : nullptr;
}

void VentanaHorario::llenarNombres() {
  // Combo row i stays ficha i of the current view; mostrar and elegirNombre rely on that to use
  // the row as the ficha's index.
  nombre->blockSignals(true);
  nombre->clear();
  for (const Ficha& f : horario_.fichas(actual_)) {
    // When the code differs from the name, the row reads, for example, "Matemáticas A (MA)";
    // otherwise the name alone.
    nombre->addItem(desde(f.codigo != f.nombre ? f.nombre + " (" + f.codigo + ")" : f.nombre));
  }
  nombre->blockSignals(false);
  if (!horario_.fichas(actual_).empty()) {
    nombre->setCurrentIndex(0);
    mostrar(actual_, 0);
  } else {
    // An empty view leaves no grid and no tab, and the hours line says there is none.
    semanas->clear();
    horas->setText(QStringLiteral("El documento no tiene ninguno."));
  }
}

void VentanaHorario::elegirNombre() {
  // Tries, in order: the whole text without regard to case, then horario_.buscar, then the first
  // row containing the text; when all three fail, nothing changes.
  int i = nombre->findText(nombre->currentText(), Qt::MatchFixedString);
  if (i < 0) {
    if (const auto f = horario_.buscar(actual_, nombre->currentText().toStdString())) {
      i = static_cast<int>(*f);
    }
  }
  if (i < 0) i = nombre->findText(nombre->currentText(), Qt::MatchContains);
  if (i < 0) return;
  nombre->setCurrentIndex(i);
  mostrar(actual_, static_cast<std::size_t>(i));
}

void VentanaHorario::mostrar(Vista v, std::size_t ficha) {
  // Setting the view combo runs llenarNombres, which first shows ficha 0; the lines below then
  // replace it with the one asked for. `ficha` must be a valid index into fichas(v).
  if (v != actual_) {
    vista->setCurrentIndex(static_cast<int>(v));  // fills the names and shows the first
  }
  nombre->setCurrentIndex(static_cast<int>(ficha));
  const Ficha& f = horario_.fichas(v)[ficha];
  // Red only when the asked-for hours are known and differ: 28 placed of 30 asked turns red, while
  // an unknown asked count never does.
  const bool faltan = f.horasPedidas && f.horasColocadas != *f.horasPedidas;
  horas->setText(desde(f.nombre + ": " + horasDeFicha(f)));
  horas->setStyleSheet(faltan ? QStringLiteral("color: #b00000;") : QString());
  horas->setToolTip(faltan ? QStringLiteral("Las horas colocadas no son las que piden sus "
                                            "sesiones: revise el horario en Dalmerin.")
                           : QString());
  // The sessions behind a red count, the first few here; all of them on the printed page.
  constexpr std::size_t kAqui = 4;
  const std::vector<std::string> sinCuadrar = sesionesDescuadradasDe(horario_, v, ficha);
  QString texto = desde(std::string(kSesionesDescuadradas));
  // With 6 sessions that miss their hours, 4 are named here and the line ends "; y 2 más".
  for (std::size_t i = 0; i < sinCuadrar.size() && i < kAqui; ++i) {
    texto += (i == 0 ? QStringLiteral(" ") : QStringLiteral("; ")) + desde(sinCuadrar[i]);
  }
  if (sinCuadrar.size() > kAqui) {
    texto += QStringLiteral("; y %1 más (todas en lo que imprime «Imprimir…»).")
                 .arg(sinCuadrar.size() - kAqui);
  } else {
    texto += QStringLiteral(".");
  }
  descuadradas->setText(texto);
  // Without a lesson every session misses its hours: the line below says why instead.
  descuadradas->setVisible(!sinCuadrar.empty() && !horario_.clases().empty());
  semanas->clear();
  for (const Semana& s : horario_.semanas(v, ficha)) {
    const MarcoDelHorario& marco = horario_.marcos()[s.marco];
    // One row per period of the frame and one column per day, so each week's grid takes its
    // frame's own shape.
    auto* t = new QTableWidget(static_cast<int>(marco.horas.size()),
                               static_cast<int>(marco.dias.size()), semanas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAccessibleName(QStringLiteral("Semana, marco horario ") + desde(marco.enPalabras()));
    t->setWordWrap(true);
    // Tab then moves focus out of the grid instead of from cell to cell.
    t->setTabKeyNavigation(false);
    QStringList dias;
    for (std::int32_t d : marco.dias) dias << desde(diaConMayuscula(d));
    t->setHorizontalHeaderLabels(dias);
    QStringList horasDelMarco;
    for (const HoraDelMarco& h : marco.horas) horasDelMarco << desde(etiquetaDeHora(h));
    t->setVerticalHeaderLabels(horasDelMarco);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    for (std::size_t h = 0; h < marco.horas.size(); ++h) {
      const bool lectiva = marco.horas[h].lectiva();
      for (std::size_t d = 0; d < marco.dias.size(); ++d) {
        QStringList lineas;
        bool choque = false;
        // Each cell holds indices into clases(); one clashing lesson is enough to colour the whole
        // cell, and a clash wins over the recess grey.
        for (std::size_t c : s.celdas[h][d]) {
          // Lessons that share a cell stand apart.
          if (!lineas.isEmpty()) lineas << QStringLiteral("———");
          for (const std::string& l : horario_.enCelda(v, horario_.clases()[c])) lineas << desde(l);
          choque = choque || horario_.enChoque(c);
        }
        auto* celda = new QTableWidgetItem(lineas.join('\n'));
        if (choque) {
          celda->setBackground(kFondoDeChoque);
          celda->setForeground(kRojo);
          celda->setToolTip(
              QStringLiteral("Choque: un profesor, un grupo o un aula con dos "
                             "clases a la vez."));
        } else if (!lectiva) {
          celda->setBackground(kFondoDeRecreo);
        }
        t->setItem(static_cast<int>(h), static_cast<int>(d), celda);
      }
    }
    semanas->addTab(t, QStringLiteral("Marco horario %1").arg(desde(marco.enPalabras())));
  }
  // A ficha with no weeks still gets a tab, so the area never looks blank.
  if (semanas->count() == 0) {
    auto* vacio = new QLabel(QStringLiteral("No tiene clases en el horario."), semanas);
    vacio->setAlignment(Qt::AlignCenter);
    semanas->addTab(vacio, QStringLiteral("Sin clases"));
  }
}

// Returns at most one ficha: the current row of the current view.
std::vector<FichaElegida> VentanaHorario::fichaActual() const {
  const int ficha = nombre->currentIndex();
  if (ficha < 0) return {};
  return {{actual_, static_cast<std::size_t>(ficha)}};
}

void VentanaHorario::menuDe(
    QPushButton* boton,
    const std::function<void(const std::vector<FichaElegida>&, const QString&)>& hacer) {
  QMenu menu(this);
  const int ficha = nombre->currentIndex();
  const QString cual = ficha >= 0 ? nombre->itemText(ficha) : QString();
  // "Solo …" appears only when a name is selected; the other two choices are always there.
  if (ficha >= 0) {
    menu.addAction(QStringLiteral("Solo %1").arg(cual), this,
                   [this, hacer, cual] { hacer(fichaActual(), cual); });
  }
  const QString deLaVista = vista->currentText().toLower();
  menu.addAction(QStringLiteral("Todos los %1").arg(deLaVista), this,
                 [this, hacer, deLaVista] { hacer(todasLasFichas(horario_, actual_), deLaVista); });
  menu.addAction(QStringLiteral("Todos: grupos, profesores y aulas"), this, [this, hacer] {
    hacer(todasLasFichas(horario_, std::nullopt), QStringLiteral("todo"));
  });
  // Runs modally, opening just below the button.
  menu.exec(boton->mapToGlobal(QPoint(0, boton->height())));
}

void VentanaHorario::imprimirFichas(const std::vector<FichaElegida>& fichas) {
  // The sheets are built before either path, so a test callback gets exactly what the preview
  // would paint.
  const std::vector<HojaImprimible> hojas = hojasParaImprimir(horario_, fichas);
  if (imprimir_) {
    imprimir_(hojas);
    return;
  }
  // The system's printers and their dialog, behind a preview of the pages.
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setDocName(QStringLiteral("Horario de %1").arg(desde(horario_.nombre())));
  impresora.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
  QPrintPreviewDialog vistaPrevia(&impresora, this);
  vistaPrevia.setWindowTitle(QStringLiteral("Imprimir el horario"));
  // Capturing `hojas` by reference is enough here, because exec() blocks until the preview closes;
  // the preview may repaint several times.
  connect(&vistaPrevia, &QPrintPreviewDialog::paintRequested, this,
          [&hojas](QPrinter* p) { pintarHojas(*p, hojas); });
  vistaPrevia.exec();
}

void VentanaHorario::guardarComoPdf(const std::vector<FichaElegida>& fichas,
                                    const QString& nombreDelArchivo) {
  // "ResultadoVestran.xml" with "profesores" proposes "Horario ResultadoVestran - profesores.pdf":
  // only the part before the first dot is kept.
  QString propuesto = QStringLiteral("Horario %1 - %2.pdf")
                          .arg(desde(horario_.nombre()).section('.', 0, 0), nombreDelArchivo);
  // Characters that Windows forbids in file names become dashes, so "1º ESO A/B" gives "1º ESO
  // A-B".
  propuesto.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
  propuesto = QDir(carpeta_).filePath(propuesto);
  const std::optional<QString> archivo =
      elegirArchivo_ ? elegirArchivo_(propuesto) : [&]() -> std::optional<QString> {
    const QString elegido =
        QFileDialog::getSaveFileName(this, QStringLiteral("Guardar el horario como PDF"), propuesto,
                                     QStringLiteral("Documento PDF (*.pdf)"));
    // The save dialog returns an empty string on cancel, which maps to nullopt, and nothing is
    // written.
    return elegido.isEmpty() ? std::nullopt : std::optional(elegido);
  }();
  if (!archivo) return;
  // The PDF is built only after a file has been chosen.
  const QByteArray bytes =
      pdfDeHojas(hojasParaImprimir(horario_, fichas),
                 QStringLiteral("Horario de %1").arg(desde(horario_.nombre())));
  try {
    guardarParaImprimir(os::pathFromUtf8(archivo->toStdString()),
                        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                        horario_, ".pdf");
  } catch (const DocumentError& e) {
    QMessageBox::critical(this, qtexto(kTituloAplicacion), desde(e.what()));
    return;
  }
  // The path is shown with the platform's separators, so on Windows it reads with backslashes.
  guardado->setText(paraMostrar(QStringLiteral("Guardado en %1: una semana por hoja.")
                                    .arg(QDir::toNativeSeparators(*archivo))));
}

}  // namespace vestran
