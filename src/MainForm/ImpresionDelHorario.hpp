#pragma once

// The timetable's sheets on paper: painted on a printer or into a PDF, one page a week,
// A4 across, as the printable page has them (the grid, the names, what is in red).

#include <QByteArray>
#include <QString>

#include <vector>

#include "horario/HorarioImprimible.hpp"

class QPagedPaintDevice;

namespace vestran {

// Paints each sheet on a page of its own; the device's page layout (size, orientation,
// margins) is the caller's.
void pintarHojas(QPagedPaintDevice& destino, const std::vector<HojaImprimible>& hojas);

// The sheets as the bytes of a PDF file of A4 pages across, titled `titulo`.
QByteArray pdfDeHojas(const std::vector<HojaImprimible>& hojas, const QString& titulo);

}  // namespace vestran
