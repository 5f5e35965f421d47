/*
 * A dialog lets the user pick one or two time frames from the exchange document. On the first
 * show, FormActivate loads the document and lists each frame in ListBox2 and in the hidden combo,
 * in the same order as marcos_, so a row index, a combo index and a marcos_ index all name the
 * same frame. Clicking a row moves the combo to that index, and ComboBoxPlantillaChange fills
 * ListBox1 with that frame's periods and shows or hides the warning label. Accepting runs
 * FormClose, which passes the selected rows to evaluarSeleccion and stores resultMH and resultado.
 * Any other way of closing marks the dialog cancelled.
 */
#include "Plantihoras/TPlantillas.hpp"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "comun/Mensajes.hpp"
#include "exportar/MarcosHorarios.hpp"
#include "store/text.hpp"
#include "ventanas/Componentes.hpp"
#include "ventanas/GradientPanel.hpp"

namespace vestran {

namespace {

const QString kArial = QStringLiteral("Arial");

QString desdeUtf8(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TPlantillas::TPlantillas(std::filesystem::path documento, QWidget* parent, Mensaje mensaje)
    : QDialog(parent), documento_(std::move(documento)), mensaje_(std::move(mensaje)) {
  // With no callback given, selection messages go to cajaDeMensaje with this dialog as the parent.
  if (!mensaje_) {
    mensaje_ = [](QWidget* padre, const QString& texto) { cajaDeMensaje(padre, texto); };
  }
  setWindowTitle(qtexto(kTituloSelector));
  setFixedSize(369, 282);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                 Qt::WindowTitleHint);
  setFont(fuente(QStringLiteral("MS Sans Serif"), 11));

  // Sky blue, white, and the colour of an inactive title bar.
  auto* Draw3D4 = new GradientPanel(QColor(0xA6, 0xCA, 0xF0), Qt::white,
                                    palette().color(QPalette::Inactive, QPalette::Highlight), this);
  // The panel covers the whole fixed 369×282 dialog, and every widget below is its child, so all
  // of them sit on the gradient.
  Draw3D4->setGeometry(0, 0, 369, 282);
  const QString ventana = palette().color(QPalette::WindowText).name();
  etiqueta(QString::fromUtf8("Seleccione 1, o los 2 Marcos Horarios que quiere aplicar a su "
                             "Horario en Dalmerin."),
           Draw3D4, QRect(16, 2, 321, 33), fuente(kArial, 13, {.negrita = true}), ventana);
  etiqueta(QString::fromUtf8("Para seleccionar mas de un Marco Horario, mantenga (Ctrl) pulsado y "
                             "seleccione cada marco con 1 click del botón izquierdo del ratón."),
           Draw3D4, QRect(16, 36, 321, 50), fuente(kArial, 13, {.negrita = true, .cursiva = true}),
           QStringLiteral("red"));
  etiqueta(QStringLiteral("MARCOS"), Draw3D4, QRect(40, 86, 74, 16),
           fuente(kArial, 16, {.negrita = true}), QStringLiteral("maroon"));
  etiqueta(QStringLiteral("HORAS"), Draw3D4, QRect(215, 86, 67, 18),
           fuente(kArial, 16, {.negrita = true}), QStringLiteral("maroon"));

  ListBox2 = new QListWidget(Draw3D4);
  ListBox2->setGeometry(16, 103, 127, 45);
  // Extended selection lets Ctrl+click choose several frames; FormClose leaves it to
  // evaluarSeleccion to decide what that many means.
  ListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBox1 = new QListWidget(Draw3D4);
  ListBox1->setGeometry(152, 103, 193, 146);
  // ListBox1 only displays the periods of the frame last clicked; its selection is never read.
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox2->setAccessibleName(QStringLiteral("Marcos horarios"));
  ListBox2->setAccessibleDescription(
      QStringLiteral("Los marcos horarios del documento: elija uno, o dos con Control."));
  ListBox1->setAccessibleName(QStringLiteral("Horas del marco"));
  ListBox1->setAccessibleDescription(
      QStringLiteral("Las horas del primer día del último marco elegido."));

  etiqueta(QStringLiteral("-"), Draw3D4, QRect(9, 151, 120, 41),
           fuente(kArial, 16, {.negrita = true, .subrayada = true}), QStringLiteral("maroon"));
  etiqueta(QStringLiteral("-"), Draw3D4, QRect(9, 196, 120, 23),
           fuente(kArial, 16, {.negrita = true}), QStringLiteral("maroon"));
  etiqueta(QStringLiteral("-"), Draw3D4, QRect(9, 226, 120, 23),
           fuente(kArial, 16, {.negrita = true}), QStringLiteral("maroon"));

  // Never visible: it carries the identifier of the frame whose periods ListBox1 shows.
  ComboBoxPlantilla = new QComboBox(Draw3D4);
  ComboBoxPlantilla->setGeometry(150, 254, 81, 21);
  ComboBoxPlantilla->setStyleSheet(QStringLiteral("background: yellow;"));
  ComboBoxPlantilla->hide();

  // The warning spans x 9–146 and y 151–249, so when it is shown it covers the three "-" labels at
  // y 151, 196 and 226.
  LabelAviso = etiqueta(QString(), Draw3D4, QRect(9, 151, 137, 98), fuente(kArial, 11),
                        QStringLiteral("#b00000"));
  LabelAviso->setStyleSheet(LabelAviso->styleSheet() +
                            QStringLiteral("background: #fff8dc; border: 1px solid #d0a000;"));
  LabelAviso->setMargin(2);
  LabelAviso->hide();

  BitBtnContinuar = new QPushButton(QStringLiteral("Continuar"), Draw3D4);
  BitBtnContinuar->setGeometry(255, 253, 89, 25);
  BitBtnContinuar->setFont(fuente(QStringLiteral("MS Sans Serif"), 11, {.negrita = true}));
  BitBtnContinuar->setIcon(iconoDeVisto());
  BitBtnContinuar->setDefault(true);

  // itemPressed also fires when the current row is clicked again, which changes no row;
  // currentRowChanged catches moves made with the keyboard.
  connect(ListBox2, &QListWidget::itemPressed, this, &TPlantillas::ListBox2Click);
  connect(ListBox2, &QListWidget::currentRowChanged, this, &TPlantillas::ListBox2Click);
  // The way out that exports nothing, as Escape and the close box.
  BitBtnCancelar = new QPushButton(QStringLiteral("Cancelar"), Draw3D4);
  BitBtnCancelar->setGeometry(160, 253, 89, 25);
  BitBtnCancelar->setAutoDefault(false);

  // Tab as the eye goes: the frames, their periods, then the buttons from left to right.
  setTabOrder(ListBox2, ListBox1);
  setTabOrder(ListBox1, BitBtnCancelar);
  setTabOrder(BitBtnCancelar, BitBtnContinuar);

  // Both buttons go through done(), which decides between evaluating the selection and cancelling.
  connect(BitBtnContinuar, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TPlantillas::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // activado_ makes loading happen only on the first show, so showing the dialog again keeps its
  // lists and selection.
  if (!activado_) FormActivate();
}

void TPlantillas::FormActivate() {
  activado_ = true;
  // The document is read only now, not in the constructor.
  XMLDoc_ = CompactDocument::load(documento_);
  marcos_ = listarMarcos(XMLDoc_);
  // Only a document with more than one frame fills the lists. With zero or one frame they stay
  // empty, and cargaFallida_ holds either the load problem's message, when the loaded document is
  // empty, or a fixed text.
  if (marcos_.size() > 1) {
    ComboBoxPlantilla->clear();
    ListBox2->clear();
    // Each frame by its identifier, which is what is chosen, and its name beside it, as
    // the end box names it.
    for (const MarcoHorario& m : marcos_) {
      // Use the identifier alone when the name is empty or equals the trimmed identifier;
      // otherwise, for example, id "M1" and name "Mañana" give "M1 («Mañana»)".
      const QString texto =
          m.nombre.empty() || trim(m.id) == m.nombre
              ? desdeUtf8(m.id)
              : QStringLiteral("%1 («%2»)").arg(desdeUtf8(m.id), desdeUtf8(m.nombre));
      ComboBoxPlantilla->addItem(texto);
      ListBox2->addItem(texto);
    }
  } else {
    cargaFallida_ = XMLDoc_.empty()
                        ? desdeUtf8(XMLDoc_.problem()->message)
                        : QString::fromUtf8("El documento no tiene varios marcos horarios.");
  }
  // On an empty combo this selects nothing, and ComboBoxPlantillaChange returns at once, so
  // ListBox1 and the warning stay empty.
  ComboBoxPlantilla->setCurrentIndex(0);
  ComboBoxPlantillaChange();
  // The first frame's periods are shown, but nothing starts chosen: the user has to click a frame.
  ListBox2->clearSelection();
}

void TPlantillas::ComboBoxPlantillaChange() {
  // Nothing is listed before the document has filled the combo.
  if (ComboBoxPlantilla->count() == 0) return;
  ListBox1->clear();
  const auto actual = static_cast<std::size_t>(ComboBoxPlantilla->currentIndex());
  // An index outside marcos_ leaves ListBox1 cleared.
  if (actual >= marcos_.size()) return;
  for (const std::string& linea : horasDelMarco(XMLDoc_, marcos_[actual].id)) {
    ListBox1->addItem(desdeUtf8(linea));
  }
  // Whether the frame shown would give the planner anything, said beside the list.
  const auto fila = static_cast<std::size_t>(ComboBoxPlantilla->currentIndex());
  // An out-of-range index gives no warning, and the label is hidden.
  const auto aviso = fila < marcos_.size() ? avisoDelMarco(marcos_[fila]) : std::nullopt;
  LabelAviso->setText(aviso ? desdeUtf8(*aviso) : QString());
  LabelAviso->setVisible(aviso.has_value());
}

void TPlantillas::ListBox2Click() {
  // The frame last clicked, whether the click selected or deselected it.
  if (ListBox2->currentRow() < 0) return;
  // The row and the combo index match because FormActivate filled both in one loop.
  ComboBoxPlantilla->setCurrentIndex(ListBox2->currentRow());
  ComboBoxPlantillaChange();
}

void TPlantillas::done(int respuesta) {
  // Continuar checks the selection; Escape, the close box, Alt+F4 and Cancelar leave
  // without choosing, and the export stops.
  if (respuesta == QDialog::Accepted) {
    // Only Continuar evaluates the selection; every other way out sets resultMH to false and
    // leaves resultado as it was.
    FormClose();
  } else {
    cancelado_ = true;
    resultMH = false;
  }
  QDialog::done(respuesta);
}

void TPlantillas::FormClose() {
  // cerrado_ makes the evaluation, and its message, happen only once.
  if (cerrado_) return;
  cerrado_ = true;
  // The frames as the list holds them: what is chosen is each one's identifier.
  std::vector<MarcoHorario> marcos = marcos_;
  // When the frames could not be listed, ListBox2 is empty and the copy shrinks to nothing.
  // Otherwise the count equals marcos_.size() and the resize changes nothing.
  marcos.resize(static_cast<std::size_t>(ListBox2->count()));
  seleccionados_.clear();
  for (int i = 0; i < ListBox2->count(); ++i) {
    if (ListBox2->item(i)->isSelected()) seleccionados_.push_back(static_cast<std::size_t>(i));
  }
  const SeleccionMarcos s = evaluarSeleccion(marcos, seleccionados_);
  resultMH = s.resultMH;
  resultado = desdeUtf8(s.resultado);
  // When the document could not list its frames, no message is shown; the caller reads the reason
  // from cargaFallida().
  if (s.mensaje && !cargaFallida_) {
    mensaje_(this, qtexto(*s.mensaje));
  }
}

}  // namespace vestran
