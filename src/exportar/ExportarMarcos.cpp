// DIASHORAST: the periods of the time frames the run uses, and each frame's letter.

#include <set>
#include <utility>

#include "exportar/LecturaElementos.hpp"
#include "exportar/detail/EjecucionDeExportacion.hpp"
#include "intercambio/ConjuntoDeTablas.hpp"
#include "intercambio/DocumentoDeIntercambio.hpp"
#include "store/dbase/codepage.hpp"

namespace vestran {

namespace {

constexpr int kMinutosDelDia = 1440;

std::string nombreDelDia(std::int32_t d) {
  static const char* const kDias[] = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                      "Viernes", "Sábado", "Domingo"};
  return d >= 0 && d < 7 ? kDias[d] : "";
}

// Minutes since midnight of a time written HH:MM (characters 1-2 and 4-5).
std::int32_t minutosDelDia(const std::string& hora, const Lugar& donde, std::string_view que) {
  return enteroEn(firstChars(hora, 2), donde, que) * 60 +
         enteroEn(midChars(hora, 3, 2), donde, que);
}

// Whether HH:MM names a time of the day, from 00:00 to 24:00.
bool esHoraDelDia(const std::string& hora) {
  const std::int32_t h = toInt32(firstChars(hora, 2));
  const std::int32_t m = toInt32(midChars(hora, 3, 2));
  return h >= 0 && m >= 0 && m < 60 && (h < 24 || (h == 24 && m == 0));
}

}  // namespace

std::string EjecucionDeExportacion::elegirSeleccion(const std::vector<CompactElement>& marcos) {
  Informe& informe = resultado_.informe;
  if (marcos.size() == 1) {
    const auto id = marcos.front().attribute("id");
    if (!id) {
      const Lugar donde = situacion(marcos.front(), 1);
      informe.anotar(donde.tecnico() + ": no tiene el atributo id.",
                     donde.llano() + " no tiene identificador.");
    }
    marcosElegidos_ = {trim(id.value_or(""))};
    return trim(id.value_or(""));
  }
  SolicitudMarcos solicitud{opciones_.documento, listarMarcos(XMLDoc)};
  for (std::size_t i = 0; i < marcos.size(); ++i) {
    if (marcos[i].attributes().empty()) {
      const Lugar donde = situacion(marcos[i], i + 1);
      informe.anotar(donde.tecnico() + ": no tiene atributos; se lista con el identificador vacío.",
                     donde.llano() + " no tiene identificador.");
    }
  }
  // The chooser is shown again as long as its selection is not one or two frames.
  for (int intento = 0; intento < kIntentosDeSeleccion; ++intento) {
    const SeleccionMarcos s = evaluarSeleccion(solicitud.marcos, opciones_.elegirMarcos(solicitud));
    if (!s.resultMH) continue;
    marcosElegidos_.clear();
    for (std::size_t i : s.elegidos) marcosElegidos_.push_back(trim(solicitud.marcos[i].id));
    return s.resultado;
  }
  throw ExportacionCancelada(
      "Exportación cancelada: no se han elegido uno o dos marcos "
      "horarios en " +
      std::to_string(kIntentosDeSeleccion) + " intentos.\n" + std::string(kNingunaTablaModificada));
}

namespace {

// A period of the document, as its row of DIASHORAST gives it.
struct TramoLeido {
  std::string submarco;
  std::int32_t dia = 0;
  std::int32_t indice = 0;
  std::string entrada, salida, tipo;
  std::int32_t minutos = 0;
  std::string diho;  // the planner's key: day (from 1) and period
};

// Values the planner cannot use are written as the document has them, and named: in red
// in the summary, and one by one in the report.
void notarLoQueNoSirve(const TramoLeido& t, const Lugar& donde, ResultadoExportacion& r) {
  const auto enPalabras = [&] {
    return "el día " + std::to_string(t.dia) + ", hora " + std::to_string(t.indice) +
           " del marco '" + t.submarco + "'";
  };
  if (t.dia < 0 || t.dia > 6) {
    r.diasFuera.contar(enPalabras);
    r.informe.anotar(donde.tecnico() + ": <dia> " + std::to_string(t.dia) +
                         " no es un día de la semana (0 lunes … 6 domingo); la fila se "
                         "escribe igual en DIASHORAST.",
                     donde.llano() + " tiene el día " + std::to_string(t.dia) +
                         ", que no es un día de la semana (0 es lunes y 6 domingo).");
  }
  if (t.indice < 1) {
    r.horasBajoUno.contar(enPalabras);
    r.informe.anotar(donde.tecnico() + ": <indice> " + std::to_string(t.indice) +
                         " es menor que 1; la fila se escribe igual en DIASHORAST.",
                     donde.llano() + " tiene el número de hora " + std::to_string(t.indice) +
                         ", y las horas se numeran desde 1.");
  }
  if (!esHoraDelDia(t.entrada) || !esHoraDelDia(t.salida)) {
    r.horasImposibles.contar([&] { return enPalabras() + ", de " + t.entrada + " a " + t.salida; });
  }
  for (const auto& [hora, que] :
       {std::pair{t.entrada, "de entrada"}, std::pair{t.salida, "de salida"}}) {
    if (!esHoraDelDia(hora)) {
      r.informe.anotar(
          donde.tecnico() + ": la hora " + que + " '" + hora +
              "' no es una hora del día; MINUTOS queda en " + std::to_string(t.minutos) + ".",
          donde.llano() + ": su hora " + que + ", '" + hora + "', no es una hora del día.");
    }
  }
}

void escribirFila(Table& tabla, const TramoLeido& t) {
  tabla.append();
  tabla.setText("DIHO", t.diho);
  tabla.setText("DIA", std::to_string(t.dia + 1));
  tabla.setText("TEXTODIA", nombreDelDia(t.dia));
  tabla.setText("HORA", std::to_string(t.indice));
  tabla.setText("TEXTOHOR", std::to_string(t.indice) + "-" + firstChars(t.entrada, 5) + "-" +
                                firstChars(t.salida, 5));
  tabla.setText("CODDIHO", "");
  tabla.setText("HORADESDE", firstChars(t.entrada, 5));
  tabla.setText("HORAHASTA", firstChars(t.salida, 5));
  tabla.setText("MINUTOS", std::to_string(t.minutos));
  tabla.setText("MARCOXML", t.submarco);
  tabla.setText("CL_MARCO_ID", t.submarco);
  tabla.setText("CL_SUBMARCO", t.submarco);
  tabla.setText("CL_DIA", std::to_string(t.dia));
  tabla.setText("CL_HORADESDE", t.entrada);
  tabla.setText("CL_HORAHASTA", t.salida);
  tabla.setText("CL_TIPO", t.tipo);
  tabla.post();
}

}  // namespace

void EjecucionDeExportacion::ExportarMarcos() {
  Table::recreate(tablas_, nombreDe(TablaDelConjunto::diashorast),
                  descripcionDe(TablaDelConjunto::diashorast).campos, opciones_.formato);
  const auto elegidos = marcosElegidos(elegirSeleccion(XMLDoc.select(kRutaMarcos)));
  MarcoElegido1 = elegidos.MarcoElegido1;
  MarcoElegido2 = elegidos.MarcoElegido2;

  Table tabla = Table::open(tablas_, nombreDe(TablaDelConjunto::diashorast));
  Informe& informe = resultado_.informe;
  const auto tramos = XMLDoc.select(kRutaTramos);
  // A day and period given twice in one frame would give the planner two rows of one key.
  std::set<std::pair<std::string, std::string>> escritas;
  for (std::size_t i = 0; i < tramos.size(); ++i) {
    avanzar(nombreDe(TablaDelConjunto::diashorast), i, tramos.size());
    const CompactElement& tramo = tramos[i];
    const Lugar donde = situacion(tramo, i + 1);
    TramoLeido t;
    t.submarco = textoHijo(tramo, "submarco", donde, informe);
    if (t.submarco != MarcoElegido1 && t.submarco != MarcoElegido2) continue;
    t.dia = enteroEn(textoHijo(tramo, "dia", donde, informe), donde, "el día");
    t.indice = enteroEn(textoHijo(tramo, "indice", donde, informe), donde, "el número de hora");
    t.entrada = textoHijo(tramo, "horaEntrada", donde, informe);
    t.salida = textoHijo(tramo, "horaSalida", donde, informe);
    t.tipo = textoHijo(tramo, "Tipo", donde, informe);
    t.minutos = minutosDelDia(t.salida, donde, "la hora de salida") -
                minutosDelDia(t.entrada, donde, "la hora de entrada");
    t.diho = std::to_string(t.dia + 1) + std::to_string(t.indice);
    if (!escritas.emplace(t.diho, t.submarco).second) {
      informe.anotar(donde.tecnico() + ": repite el día " + std::to_string(t.dia) + " y la hora " +
                         std::to_string(t.indice) + " del marco '" + t.submarco +
                         "' de otro <tramo> anterior; se omite.",
                     donde.llano() + " está repetida en el marco horario '" + t.submarco +
                         "' (el mismo día y el mismo número de hora); se exporta una vez.");
      continue;
    }
    // The row stays as the document has it; the planner will not know that day or period.
    notarLoQueNoSirve(t, donde, resultado_);
    escribirFila(tabla, t);
  }
  darLetrasDeMarco(tabla);
  avisarMarcosSinHoras(tabla);
  cerrar(tabla);
}

// The frame whose Monday period 1 starts earlier gets "0", the other "1"; on equal starts
// the first frame gets "0". A first frame without Monday period 1 counts as starting at
// minute 0, a second one (or none) at minute 1440.
void EjecucionDeExportacion::darLetrasDeMarco(Table& tabla) {
  auto inicio = [&](const std::string& marco, std::int32_t siFalta) {
    if (!tabla.locate("DIHO;MARCOXML", {"11", marco})) return siFalta;
    return minutosDelDia(tabla.text("HORADESDE"),
                         Lugar::llamado(std::string(nombreDe(TablaDelConjunto::diashorast))),
                         "HORADESDE");
  };
  const std::int32_t inicio1 = inicio(MarcoElegido1, 0);
  const std::int32_t inicio2 = inicio(MarcoElegido2, kMinutosDelDia);
  LetraMarco1 = inicio1 <= inicio2 ? "0" : "1";
  LetraMarco2 = inicio1 <= inicio2 ? "1" : "0";

  // Compared as the table holds the identifiers.
  const std::string guardado1 = asPlannerTableWould(MarcoElegido1);
  const std::string guardado2 = asPlannerTableWould(MarcoElegido2);
  for (tabla.first(); !tabla.eof(); tabla.next()) {
    const std::string marcoXml = tabla.text("MARCOXML");
    if (marcoXml == guardado1) {
      tabla.edit();
      tabla.setInteger("MARCO", LetraMarco1 == "0" ? 0 : 1);
    } else if (marcoXml == guardado2) {
      tabla.edit();
      tabla.setInteger("MARCO", LetraMarco2 == "0" ? 0 : 1);
    }
  }
}

// A chosen frame that gave no period leaves the planner without its days and hours, and
// its groups out: say so, with the cause.
void EjecucionDeExportacion::avisarMarcosSinHoras(Table& tabla) {
  for (const std::string& marco : marcosElegidos_) {
    const std::string guardado = firstChars(marco, kLongitudCodigo);
    bool tieneHoras = false;
    for (tabla.first(); !tabla.eof() && !tieneHoras; tabla.next()) {
      tieneHoras = tabla.text("MARCOXML") == asPlannerTableWould(guardado);
    }
    if (tieneHoras) continue;
    if (charCount(marco) > kLongitudCodigo) {
      resultado_.avisos.push_back(
          "El marco horario '" + marco +
          "' no daría ninguna hora al planificador: su identificador tiene " +
          std::to_string(charCount(marco)) + " caracteres y el planificador solo guarda " +
          std::to_string(kLongitudCodigo) + ". Acorte el identificador en Colmeda a " +
          std::to_string(kLongitudCodigo) + " caracteres como mucho y vuelva a exportar.");
    } else {
      resultado_.avisos.push_back("El marco horario '" + marco +
                                  "' no daría ninguna hora al planificador: ninguna hora del "
                                  "documento es de ese marco. Revise sus horas en Colmeda y "
                                  "vuelva a exportar.");
    }
  }
  if (tabla.rowCount() == 0 && marcosElegidos_.empty()) {
    resultado_.avisos.push_back(
        "El planificador no tendría días ni horas: no se ha elegido ningún marco horario. "
        "Exporte de nuevo y elija uno o dos marcos horarios.");
  }
}

}  // namespace vestran
