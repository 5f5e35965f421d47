/*
 * Implements the user-interaction interface with real Qt file dialogs, message boxes, the end and
 * restore dialogs, the timetable window and the frame chooser. Each method starts with a
 * CursorNormal. If a job has set an override cursor, the arrow shows while the modal dialog waits,
 * and the job's cursor comes back when the method returns. Off Windows the file dialogs use Qt's
 * own widgets, and the document dialog hides entries whose names start with "vestran-". Errors
 * from reading a result go back to the caller as exceptions, except inside the end dialog, where
 * they are shown in an error box.
 */
#include "MainForm/InteraccionQt.hpp"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStandardPaths>

#include "MainForm/DialogoFinal.hpp"
#include "MainForm/DialogoRestaurar.hpp"
#include "MainForm/VentanaHorario.hpp"
#include "Plantihoras/TPlantillas.hpp"
#include "comun/Mensajes.hpp"
#include "store/os/paths.hpp"
#include "ventanas/Componentes.hpp"

namespace vestran {

namespace {

// Lets the user see the usual cursor while a dialog asks something in the middle of a job.
class CursorNormal {
 public:
  // A cursor is pushed only when one is already overridden, so outside a job the cursor is left
  // alone; the destructor pops only what was pushed here.
  CursorNormal() : habia_(QApplication::overrideCursor() != nullptr) {
    if (habia_) QApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~CursorNormal() {
    if (habia_) QApplication::restoreOverrideCursor();
  }
  CursorNormal(const CursorNormal&) = delete;
  CursorNormal& operator=(const CursorNormal&) = delete;

 private:
  bool habia_;
};

// Converts a filesystem path to a QString through UTF-8, with the platform's separators, for
// dialogs and window text.
QString nativa(const std::filesystem::path& p) {
  return QDir::toNativeSeparators(qtexto(os::pathToUtf8(p)));
}

#ifndef _WIN32
// The dialog's listing without vestran's own folders (the staging folder, the earlier
// tables'), which hold no document of the user's.
class SinCarpetasDeVestran : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // Hides every row whose first-column text starts with "vestran-", files as well as folders.
  bool filterAcceptsRow(int fila, const QModelIndex& padre) const override {
    const QString nombre = sourceModel()->index(fila, 0, padre).data().toString();
    return !nombre.startsWith(QStringLiteral("vestran-"));
  }
};
#endif

}  // namespace

std::optional<QString> InteraccionQt::elegirDocumento(QWidget* padre,
                                                      const std::optional<LugarDelDialogo>& lugar) {
  CursorNormal cursor;
  // Where the documents are: the one exported, or the folder of the last one chosen; else
  // the user's documents, never the planner folder.
  const QString inicial = lugar
                              ? nativa(lugar->carpeta)
                              : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QFileDialog dialogo(padre, qtexto(kTituloDialogoXml), inicial, QStringLiteral("*.xml (*.xml)"));
#ifndef _WIN32
  // Qt's own dialog: it speaks Spanish with Qt's translation and passes F1 to the help.
  // On Windows the system's own, which users know: their folders, network places, search.
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  // vestran's own folders hold no document of the user's.
  dialogo.setProxyModel(new SinCarpetasDeVestran(&dialogo));
#endif
  // Preselects the remembered file when there is one, so accepting at once returns it again.
  if (lugar && !lugar->archivo.empty()) dialogo.selectFile(nativa(lugar->archivo));
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  // The job itself checks that the file exists.
  dialogo.setFileMode(QFileDialog::AnyFile);
  // When the typed name has no extension, .xml is appended to the name returned.
  dialogo.setDefaultSuffix(QStringLiteral("xml"));
  // A rejected dialog and an empty selection both give nullopt.
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return dialogo.selectedFiles().first();
}

bool InteraccionQt::preguntar(QWidget* padre, const QString& pregunta, const QString& informativo) {
  CursorNormal cursor;
  QMessageBox caja(QMessageBox::Question, qtexto(kTituloAplicacion), pregunta,
                   QMessageBox::Yes | QMessageBox::No, padre);
  caja.setInformativeText(informativo);
  // Return and Escape both answer No, so only an explicit Yes returns true.
  caja.setDefaultButton(QMessageBox::No);
  caja.setEscapeButton(QMessageBox::No);
  anchoDeLectura(caja);
  return caja.exec() == QMessageBox::Yes;
}

void InteraccionQt::mensaje(QWidget* padre, const QString& texto, const QString& informativo) {
  CursorNormal cursor;
  cajaDeMensaje(padre, texto, informativo);
}

bool InteraccionQt::avisoAntesDe(QWidget* padre, const QString& texto) {
  CursorNormal cursor;
  return cajaDeAviso(padre, texto);
}

TrasFinal InteraccionQt::finalizado(QWidget* padre, const Resumen& resumen, const QString& detalles,
                                    Deshacer deshacer, const std::filesystem::path& horario) {
  CursorNormal cursor;
  // An empty path passes an empty function. Otherwise the callback opens the timetable over the
  // end dialog and turns a read Error into an error box, so the end dialog stays open.
  DialogoFinal dialogo(
      resumen, detalles, deshacer, padre, horario.empty() ? std::function<void()>() : [&] {
        try {
          verHorario(&dialogo, horario);
        } catch (const Error& e) {
          error(&dialogo, qtexto(e.what()));
        }
      });
  // Any result other than kRestaurar, including closing the box, counts as aceptar.
  return dialogo.exec() == DialogoFinal::kRestaurar ? TrasFinal::restaurar : TrasFinal::aceptar;
}

Deshacer InteraccionQt::elegirQueRestaurar(QWidget* padre, const Restaurable& tablas,
                                           const Restaurable& resultado) {
  CursorNormal cursor;
  DialogoRestaurar dialogo(tablas, resultado, padre);
  // The value exec returns is not used; the choice is read from elegido() afterwards.
  dialogo.exec();
  return dialogo.elegido();
}

std::optional<QString> InteraccionQt::elegirResultado(QWidget* padre) {
  CursorNormal cursor;
  // Starts in the folder of the remembered document, or else the user's documents folder.
  const auto recordado = documentoRecordado();
  const QString inicial = recordado
                              ? nativa(recordado->parent_path())
                              : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The first filter lists only files named ResultadoVestran*.xml; the second lets any XML file be
  // picked.
  QFileDialog dialogo(padre,
                      QStringLiteral("Elija un resultado de la importación para ver su horario"),
                      inicial, QStringLiteral("ResultadoVestran*.xml;;*.xml"));
#ifndef _WIN32
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
#endif
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  // Unlike elegirDocumento, only a file that already exists can be accepted.
  dialogo.setFileMode(QFileDialog::ExistingFile);
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return std::nullopt;
  return dialogo.selectedFiles().first();
}

void InteraccionQt::verHorario(QWidget* padre, const std::filesystem::path& resultado) {
  CursorNormal cursor;
  std::optional<Horario> horario;
  {
    // The wait cursor covers only the read. It is popped on both paths, and the catch rethrows so
    // the caller sees the failure. CursorNormal then undoes its own push when the method returns.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      horario = Horario::leer(resultado);
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
  }
  // The Horario is moved into the window, which also gets the result's folder with native
  // separators.
  VentanaHorario ventana(std::move(*horario), nativa(resultado.parent_path()), padre);
  ventana.exec();
}

void InteraccionQt::error(QWidget* padre, const QString& texto) {
  CursorNormal cursor;
  QMessageBox caja(QMessageBox::Critical, qtexto(kTituloAplicacion), texto, QMessageBox::Ok, padre);
  anchoDeLectura(caja);
  caja.exec();
}

std::vector<std::size_t> InteraccionQt::elegirMarcos(QWidget* padre,
                                                     const SolicitudMarcos& solicitud) {
  CursorNormal cursor;
  TPlantillas Plantillas(solicitud.documento, padre);
  Plantillas.exec();
  // Cancellation is checked before a load failure, so leaving the chooser counts as cancelled even
  // when the document could not be read.
  if (Plantillas.cancelado()) throw EleccionCancelada();
  if (const auto& motivo = Plantillas.cargaFallida()) {
    // Without frames to choose from no choice is possible: the export stops here.
    throw ExportacionCancelada(
        QString::fromUtf8("Exportación cancelada: el selector de marcos horarios no pudo leer "
                          "el documento.\n%1\n%2")
            .arg(*motivo, qtexto(kNingunaTablaModificada))
            .toStdString());
  }
  return Plantillas.seleccionados();
}

}  // namespace vestran
