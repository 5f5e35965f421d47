#include "ventanas/Componentes.hpp"

#include <algorithm>

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "comun/Mensajes.hpp"

namespace vestran {

QFont fuente(const QString& familia, int pixeles, Estilo estilo) {
  QFont f(familia);
  f.setPixelSize(pixeles);
  f.setBold(estilo.negrita);
  f.setItalic(estilo.cursiva);
  f.setUnderline(estilo.subrayada);
  return f;
}

QLabel* etiqueta(const QString& texto, QWidget* padre, const QRect& donde, const QFont& f,
                 const QString& color) {
  auto* l = new QLabel(texto, padre);
  l->setGeometry(donde);
  l->setFont(f);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  if (!color.isEmpty()) l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
  return l;
}

QIcon iconoDeVisto() {
  QIcon icono;
  for (const int lado : {16, 32}) {
    QPixmap pixmap(lado, lado);
    pixmap.fill(Qt::transparent);
    QPainter pintor(&pixmap);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.scale(lado / 16.0, lado / 16.0);
    QPainterPath visto;
    visto.moveTo(2.5, 8.5);
    visto.lineTo(6.5, 12.5);
    visto.lineTo(13.5, 3.5);
    pintor.setPen(QPen(QColor(0x00, 0x80, 0x00), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    pintor.drawPath(visto);
    pintor.end();
    icono.addPixmap(pixmap);
  }
  return icono;
}

void anchoDeLectura(QMessageBox& caja) {
  constexpr int kCaracteres = 64;
  caja.setText(paraMostrar(caja.text()));
  caja.setInformativeText(paraMostrar(caja.informativeText()));
  auto* capa = qobject_cast<QGridLayout*>(caja.layout());
  if (!capa) return;
  const int ancho = caja.fontMetrics().averageCharWidth() * kCaracteres;
  capa->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                capa->rowCount(), 0, 1, capa->columnCount());
}

QString qtexto(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

constexpr QChar kUnion(0x2060);  // WORD JOINER: no line break on either side
constexpr QChar kCorte(0x200B);  // ZERO WIDTH SPACE: a line may break here

}  // namespace

QString paraMostrar(QString texto) {
  for (qsizetype i = 1; i + 1 < texto.size(); ++i) {
    const QChar c = texto[i];
    // A letter, a colon and a backslash or slash that starts a path ("C:\…"), the letter
    // not part of a longer word: the drive stays with the folder after it.
    if (c == QLatin1Char(':') && texto[i - 1].isLetter() &&
        (i == 1 || !texto[i - 2].isLetterOrNumber()) &&
        (texto[i + 1] == QLatin1Char('\\') || texto[i + 1] == QLatin1Char('/'))) {
      texto.insert(i + 1, kUnion);
      i += 2;  // past the joiner and the separator after it
      continue;
    }
    // A long path may break after any other of its backslashes.
    if (c == QLatin1Char('\\') && texto[i - 1] != kUnion && !texto[i + 1].isSpace()) {
      texto.insert(i + 1, kCorte);
      ++i;
    }
  }
  return texto;
}

void limpiarLoQueSeCopia() {
  QClipboard* portapapeles = QGuiApplication::clipboard();
  // Only a text with such marks is touched: one this program put there.
  QObject::connect(portapapeles, &QClipboard::dataChanged, portapapeles, [portapapeles] {
    const QString texto = portapapeles->text();
    if (texto.contains(kUnion) || texto.contains(kCorte)) {
      portapapeles->setText(QString(texto).remove(kUnion).remove(kCorte));
    }
  });
}

QRect espacioEnPantalla(const QWidget& ventana) {
  const QScreen* pantalla = ventana.screen() ? ventana.screen() : QGuiApplication::primaryScreen();
  return pantalla ? pantalla->availableGeometry() : QRect(0, 0, 1024, 700);
}

void caberEnPantalla(QWidget& ventana) {
  const QRect espacio = espacioEnPantalla(ventana);
  // The frame (title bar, borders) around the window's own size.
  const QSize marco = ventana.frameGeometry().size() - ventana.geometry().size();
  const QSize tope = espacio.size() - marco;
  ventana.resize(std::min(ventana.width(), tope.width()),
                 std::min(ventana.height(), tope.height()));
  QRect dentro = ventana.frameGeometry();
  dentro.moveLeft(std::clamp(dentro.left(), espacio.left(),
                             std::max(espacio.left(), espacio.right() - dentro.width() + 1)));
  dentro.moveTop(std::clamp(dentro.top(), espacio.top(),
                            std::max(espacio.top(), espacio.bottom() - dentro.height() + 1)));
  ventana.move(dentro.topLeft());
}

void cajaDeMensaje(QWidget* padre, const QString& texto, const QString& informativo) {
  QMessageBox caja(QMessageBox::NoIcon, qtexto(kTituloAplicacion), texto, QMessageBox::Ok, padre);
  caja.setInformativeText(informativo);
  anchoDeLectura(caja);
  caja.exec();
}

bool cajaDeAviso(QWidget* padre, const QString& texto) {
  QMessageBox caja(QMessageBox::NoIcon, qtexto(kTituloAplicacion), texto, QMessageBox::Ok, padre);
  // Escape and the close box press a button the box does not show: a way out.
  QPushButton* salir = caja.addButton(QMessageBox::Cancel);
  salir->hide();
  caja.setEscapeButton(salir);
  caja.setDefaultButton(QMessageBox::Ok);
  anchoDeLectura(caja);
  caja.exec();
  return caja.clickedButton() != salir;
}

}  // namespace vestran
