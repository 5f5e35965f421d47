#pragma once

// The planner tables of the import's worked example, written by the store, with the
// planner's solution SOLUC given row by row.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "importar/Importacion.hpp"
#include "store/table/table.hpp"
#include "support/test_support.hpp"

namespace vestran::test {

using Fila = std::vector<std::string>;

// Writes a table with these fields and rows (texts, one per field).
void tabla(const std::filesystem::path& dir, std::string_view nombre,
           const std::vector<FieldDef>& campos, const std::vector<Fila>& filas);

inline const std::vector<FieldDef> kSoluc = {
    {"DIA", FieldKind::floating},       {"HORA", FieldKind::floating},
    {"MARCO", FieldKind::character, 1}, {"AULA", FieldKind::character, 10},
    {"ASIG", FieldKind::character, 10}, {"CODGRUPO", FieldKind::character, 10},
    {"PROF", FieldKind::character, 10},
};

// The warnings of a summary that contain `texto`.
inline std::vector<std::string> avisoCon(const Resumen& r, std::string_view texto) {
  std::vector<std::string> hallados;
  for (const std::string& a : r.avisos) {
    if (a.find(texto) != std::string::npos) hallados.push_back(a);
  }
  return hallados;
}

class Importar : public ::testing::Test {
 protected:
  // The worked example's tables, with `soluc` as the planner's solution. A row of `asig`
  // gives CASIG, CGRUP, CPROF, CL_SESION and, when it has a fifth value, HORAS (without
  // one the table does not say, and no count of lessons is held against it).
  void planner(const std::vector<Fila>& soluc,
               const std::vector<Fila>& aulas = {{"A12", "Aula 12", "N"},
                                                 {"GIM1", "Gimnasio", "S"},
                                                 {"GIM2", "Gimnasio", "S"}},
               const std::vector<Fila>& asig = {{"MAT1", "1ESOA", "GARC", "345"}}) {
    const auto dtemp = dir / "DTEMP";
    std::filesystem::create_directories(dtemp);
    tabla(dtemp, "SOLUC", kSoluc, soluc);
    tabla(dtemp, "GRUPOST", {{"ABREV", FieldKind::character, 10}}, {});
    tabla(dtemp, "PROFT", {{"ABREV", FieldKind::character, 10}}, {});
    tabla(dtemp, "ASIGNOMT", {{"COD", FieldKind::character, 10}}, {});
    tabla(dtemp, "AULAT",
          {{"ABREV", FieldKind::character, 10},
           {"NOMBRE", FieldKind::character, 80},
           {"CL_GENERICA", FieldKind::character, 1}},
          aulas);
    tabla(dtemp, "DIASHORAST",
          {{"MARCO", FieldKind::character, 1},
           {"MARCOXML", FieldKind::character, 10},
           {"DIA", FieldKind::character, 20},
           {"HORA", FieldKind::character, 8}},
          semana());
    tabla(dtemp, "ASIGT",
          {{"CASIG", FieldKind::character, 10},
           {"CGRUP", FieldKind::character, 10},
           {"CPROF", FieldKind::character, 10},
           {"CL_SESION", FieldKind::integer},
           {"HORAS", FieldKind::floating}},
          asig);
  }

  // Frames 7 (letter 0) and Tarde (letter 1), each with periods 1 to 8 from Monday (DIA 1)
  // to Friday.
  static std::vector<Fila> semana() {
    std::vector<Fila> filas;
    for (const auto& [letra, marco] : {std::pair{"0", "7"}, std::pair{"1", "Tarde"}}) {
      for (int dia = 1; dia <= 5; ++dia) {
        for (int hora = 1; hora <= 8; ++hora) {
          filas.push_back({letra, marco, std::to_string(dia), std::to_string(hora)});
        }
      }
    }
    return filas;
  }

  ResultadoImportacion importar(const std::string& xml = kDocumento) {
    writeFile(dir / "centro.xml", xml);
    return vestran::importar({dir / "centro.xml", dir / "DTEMP"});
  }

  // The <horario> sections of the result, as text, one tramo a line.
  std::string horario(const std::filesystem::path& result) const {
    const std::string xml = readFile(result);
    const auto begin = xml.find("<horario");
    return begin == std::string::npos ? "" : xml.substr(begin, xml.rfind("</datosGHC>") - begin);
  }

  // The sessions the fixture's ASIGT names, with their teachers, and no timetable.
  static inline const std::string kDocumento =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC>\n  <materias/>\n"
      "  <sesionesLectivas><sesion id=\"345\"><profesor>GARC</profesor></sesion>"
      "<sesion id=\"501\"><profesor>JUAN</profesor></sesion><sesion id=\"502\"><profesor>PEPA"
      "</profesor></sesion><sesion id=\"503\"><profesor/></sesion></sesionesLectivas>\n"
      "</datosGHC>\n";
  TempDir dir;
};

}  // namespace vestran::test
