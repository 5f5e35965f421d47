/*
 * Paints printable timetable sheets onto a paged Qt device, one sheet per page, and can turn them
 * into the bytes of an A4 landscape PDF held in memory. pdfDeHojas sets up a QPdfWriter over a
 * QBuffer and hands it to pintarHojas, which calls pintarHoja for each sheet. pintarHoja writes
 * the title and data lines and measures the notes footer. It then builds a Rejilla at smaller and
 * smaller letter sizes until the grid's height fits the room left. Rejilla measures column widths
 * and row heights once, in its constructor, and pintar reuses those heights, so what was measured
 * is what gets painted.
 */
#include "MainForm/ImpresionDelHorario.hpp"

#include <algorithm>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace vestran {

namespace {

const QColor kBorde(0x55, 0x55, 0x55);
const QColor kCabecera(0xe8, 0xe8, 0xe8);
const QColor kColumnaDeHoras(0xf4, 0xf4, 0xf4);
const QColor kRecreo(0xf0, 0xf0, 0xf0);
const QColor kTextoDeRecreo(0x55, 0x55, 0x55);
const QColor kChoque(0xff, 0xe0, 0xe0);
const QColor kRojo(0xb0, 0x00, 0x00);

QString desde(const std::string& s) { return QString::fromStdString(s); }

// Builds a sans-serif font at a size in points. The family list is tried in order, and the style
// hint covers the case where none of them is installed.
QFont letra(qreal puntos, bool negrita = false) {
  // Arial where Windows has it; its metric twin elsewhere.
  QFont f;
  f.setFamilies(
      {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  f.setStyleHint(QFont::SansSerif);
  f.setPointSizeF(puntos);
  f.setBold(negrita);
  return f;
}

// How a sheet's grid is laid out on the page at one size of letter.
class Rejilla {
 public:
  // Measures everything up front. The hour column takes 13% of the width and each day an equal
  // share of the rest: a width of 1000 with 5 days gives 130 for hours and 174 per day. The head
  // row is as tall as a bold "Lunes" in a day column, and each row is as tall as its hour label or
  // its tallest cell.
  Rejilla(QPaintDevice& d, const HojaImprimible& hoja, qreal ancho, qreal puntos)
      : d_(d), hoja_(hoja), puntos_(puntos) {
    // Pixels per millimetre come from the device's logical DPI. At 300 dpi this is about 11.8, so
    // the padding is about 17.7 units.
    const qreal mm = d.logicalDpiX() / 25.4;
    relleno_ = 1.5 * mm;
    columnaDeHoras_ = ancho * 0.13;
    // With no days the day width is zero, so nothing is divided by zero.
    columnaDeDia_ = hoja.dias.empty() ? 0 : (ancho - columnaDeHoras_) / hoja.dias.size();
    cabecera_ = alto(letra(puntos, true), QStringLiteral("Lunes"), columnaDeDia_);
    for (const HojaImprimible::Fila& fila : hoja.filas) {
      qreal h = alto(letra(puntos), desde(fila.hora), columnaDeHoras_);
      for (const HojaImprimible::Celda& celda : fila.celdas) h = std::max(h, altoDe(celda));
      filas_.push_back(h);
    }
  }

  // Head row plus every row; pintarHoja compares this total with the room left to pick the letter
  // size.
  qreal alto() const {
    qreal total = cabecera_;
    for (qreal h : filas_) total += h;
    return total;
  }

  // Paints the head row first: the hour head, then one cell per day. Rows follow top to bottom,
  // and y advances by the heights stored in filas_, so the painted grid is exactly alto() tall.
  void pintar(QPainter& p, QPointF origen) const {
    p.setPen(QPen(kBorde, 0));
    QRectF celda(origen, QSizeF(columnaDeHoras_, cabecera_));
    pintarCelda(p, celda, kCabecera, {{QStringLiteral("Hora")}}, Qt::AlignHCenter, Qt::black, true);
    for (std::size_t d = 0; d < hoja_.dias.size(); ++d) {
      celda = QRectF(origen.x() + columnaDeHoras_ + d * columnaDeDia_, origen.y(), columnaDeDia_,
                     cabecera_);
      pintarCelda(p, celda, kCabecera, {{desde(hoja_.dias[d])}}, Qt::AlignHCenter, Qt::black, true);
    }
    qreal y = origen.y() + cabecera_;
    for (std::size_t f = 0; f < hoja_.filas.size(); ++f) {
      const HojaImprimible::Fila& fila = hoja_.filas[f];
      const QColor texto = fila.lectiva ? Qt::black : kTextoDeRecreo;
      pintarCelda(p, QRectF(origen.x(), y, columnaDeHoras_, filas_[f]),
                  fila.lectiva ? kColumnaDeHoras : kRecreo, {{desde(fila.hora)}}, Qt::AlignLeft,
                  texto, false);
      for (std::size_t d = 0; d < fila.celdas.size(); ++d) {
        const HojaImprimible::Celda& c = fila.celdas[d];
        QList<QStringList> clases;
        for (const std::vector<std::string>& lineas : c.clases) {
          QStringList l;
          for (const std::string& s : lineas) l << desde(s);
          clases << l;
        }
        pintarCelda(
            p,
            QRectF(origen.x() + columnaDeHoras_ + d * columnaDeDia_, y, columnaDeDia_, filas_[f]),
            c.choque       ? kChoque
            : fila.lectiva ? QColor(Qt::white)
                           : kRecreo,
            clases, Qt::AlignLeft, c.choque ? kRojo : texto, false);
      }
      y += filas_[f];
    }
  }

 private:
  // The height of a text wrapped in a column, with its padding.
  qreal alto(const QFont& f, const QString& texto, qreal columna) const {
    // Wraps the text in the column minus both paddings, inside a practically unbounded height,
    // then adds the padding back. Measuring with the device's own metrics keeps the sizes in step
    // with the painting.
    const QFontMetricsF m(f, &d_);
    return m.boundingRect(QRectF(0, 0, columna - 2 * relleno_, 1e6), Qt::TextWordWrap, texto)
               .height() +
           2 * relleno_;
  }
  // A cell's lessons one under another, each its subject in bold.
  qreal altoDe(const HojaImprimible::Celda& c) const {
    // Starts from top and bottom padding, adds the wrapped height of each line (the first in bold)
    // and one padding after each lesson. An empty cell still gets the height of one line of normal
    // text, through the max with "X".
    qreal h = 2 * relleno_;
    for (const std::vector<std::string>& lineas : c.clases) {
      for (std::size_t l = 0; l < lineas.size(); ++l) {
        // alto() already includes both paddings, so they are taken off to keep only the text
        // height.
        h += alto(letra(puntos_, l == 0), desde(lineas[l]), columnaDeDia_) - 2 * relleno_;
      }
      h += relleno_;
    }
    return std::max(h, alto(letra(puntos_), QStringLiteral("X"), columnaDeDia_));
  }
  // Paints a cell: its background, its border, and its lessons (the first line of each,
  // the subject, in bold; the heads in bold too).
  void pintarCelda(QPainter& p, const QRectF& r, const QColor& fondo,
                   const QList<QStringList>& clases, Qt::Alignment alineacion, const QColor& texto,
                   bool cabecera) const {
    // Each line is drawn in the box left below the previous one, and y moves down by the rect Qt
    // reports as used, so a wrapped line pushes the next one down. A padding separates lessons.
    p.fillRect(r, fondo);
    p.setPen(QPen(kBorde, 0));
    p.drawRect(r);
    qreal y = r.top() + relleno_;
    const qreal ancho = r.width() - 2 * relleno_;
    for (const QStringList& lineas : clases) {
      for (qsizetype l = 0; l < lineas.size(); ++l) {
        const QFont f = letra(puntos_, cabecera || l == 0);
        p.setFont(f);
        // In a clash cell only the subject line stays red, and the later lines of each lesson fall
        // back to black. Heads keep the given colour on every line.
        p.setPen(l == 0 || cabecera ? texto : (texto == kRojo ? QColor(Qt::black) : texto));
        const QRectF caja(r.left() + relleno_, y, ancho, r.bottom() - y);
        QRectF ocupado;
        p.drawText(caja, alineacion | Qt::AlignTop | Qt::TextWordWrap, lineas[l], &ocupado);
        y += ocupado.height();
      }
      y += relleno_;
    }
  }

  // The device and the sheet are held by reference, so both must outlive the Rejilla; pintarHoja
  // uses each Rejilla only within its own call.
  QPaintDevice& d_;
  const HojaImprimible& hoja_;
  qreal puntos_;
  qreal relleno_ = 0;
  qreal columnaDeHoras_ = 0;
  qreal columnaDeDia_ = 0;
  qreal cabecera_ = 0;
  // One height per entry of hoja_.filas, in the same order, indexed alongside it in pintar.
  std::vector<qreal> filas_;
};

// One sheet on the page: its title, what it is of, the grid at the largest letter that
// lets it fit, and the notes in red below.
void pintarHoja(QPainter& p, QPaintDevice& d, const HojaImprimible& hoja) {
  const qreal ancho = d.width();
  const qreal alto = d.height();
  const qreal mm = d.logicalDpiY() / 25.4;
  qreal y = 0;
  // Draws wrapped text across the full width starting at y, then moves y down by the height used.
  // Because y is captured by reference, each call stacks below the one before.
  const auto texto = [&](const QString& t, const QFont& f, const QColor& color) {
    p.setFont(f);
    p.setPen(color);
    QRectF ocupado;
    p.drawText(QRectF(0, y, ancho, alto - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t,
               &ocupado);
    y += ocupado.height();
  };
  texto(desde(hoja.titulo), letra(16, true), Qt::black);
  y += 1 * mm;
  texto(desde(hoja.datos), letra(10), QColor(0x33, 0x33, 0x33));
  y += 3 * mm;
  // The notes take their room at the foot first.
  QStringList notas;
  // Each note's lines are joined with newlines, and the notes are joined with newlines too, into
  // one footer block. An empty footer reserves no room.
  for (const std::vector<std::string>& nota : hoja.notas) {
    QStringList lineas;
    for (const std::string& l : nota) lineas << desde(l);
    notas << lineas.join(QLatin1Char('\n'));
  }
  const QString pie = notas.join(QLatin1Char('\n'));
  const qreal altoDelPie =
      pie.isEmpty() ? 0
                    : QFontMetricsF(letra(9), &d)
                              .boundingRect(QRectF(0, 0, ancho, alto), Qt::TextWordWrap, pie)
                              .height() +
                          2 * mm;
  const qreal sitio = alto - y - altoDelPie;
  // The starting size depends on the row count: up to 8 rows start at 10 pt, up to 11 rows at 8.5
  // pt, and more at 7 pt.
  const qreal inicial = hoja.filas.size() <= 8 ? 10 : hoja.filas.size() <= 11 ? 8.5 : 7;
  // The next line steps down half a point at a time, rebuilding and measuring the grid at each
  // step. It stops at 4 pt even if the grid still does not fit: starting at 7 pt, at most six
  // steps reach 4.
  qreal puntos = inicial;
  while (puntos > 4 && Rejilla(d, hoja, ancho, puntos).alto() > sitio) puntos -= 0.5;
  const Rejilla rejilla(d, hoja, ancho, puntos);
  rejilla.pintar(p, QPointF(0, y));
  // The notes are painted 2 mm below the grid, not at the page foot; their height was only used to
  // reserve room.
  y += rejilla.alto() + 2 * mm;
  if (!pie.isEmpty()) texto(pie, letra(9), kRojo);
}

}  // namespace

// One painter serves every page. A new page is started before each sheet except the first, so n
// sheets give n pages.
void pintarHojas(QPagedPaintDevice& destino, const std::vector<HojaImprimible>& hojas) {
  QPainter p(&destino);
  for (std::size_t i = 0; i < hojas.size(); ++i) {
    if (i > 0) destino.newPage();
    pintarHoja(p, destino, hojas[i]);
  }
}

// The PDF is finished when the painter inside pintarHojas ends, and the inner block also drops the
// writer before the buffer's bytes are returned.
QByteArray pdfDeHojas(const std::vector<HojaImprimible>& hojas, const QString& titulo) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setTitle(titulo);
    pdf.setCreator(QStringLiteral("vestran"));
    // At 300 dpi, the millimetre conversions above, which read the logical DPI, work out to about
    // 11.8 units per mm.
    pdf.setResolution(300);
    // A4 landscape with 10 mm margins; the width and height that pintarHoja reads from the device
    // are the area inside these margins.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    pintarHojas(pdf, hojas);
  }
  return bytes;
}

}  // namespace vestran
