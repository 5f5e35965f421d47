/*
 * Declares the Qt-backed Interaccion; it overrides every virtual of the interface and keeps the
 * help window as a member, so the help lives as long as this object.
 */
#pragma once

#include "MainForm/Interaccion.hpp"
#include "ventanas/Ayuda.hpp"

namespace vestran {

// The real dialogs, message boxes, chooser and help.
class InteraccionQt : public Interaccion {
 public:
  std::optional<QString> elegirDocumento(QWidget* padre,
                                         const std::optional<LugarDelDialogo>& lugar) override;
  void mensaje(QWidget* padre, const QString& texto, const QString& informativo = {}) override;
  bool avisoAntesDe(QWidget* padre, const QString& texto) override;
  bool preguntar(QWidget* padre, const QString& pregunta, const QString& informativo = {}) override;
  TrasFinal finalizado(QWidget* padre, const Resumen& resumen, const QString& detalles,
                       Deshacer deshacer, const std::filesystem::path& horario) override;
  Deshacer elegirQueRestaurar(QWidget* padre, const Restaurable& tablas,
                              const Restaurable& resultado) override;
  std::optional<QString> elegirResultado(QWidget* padre) override;
  void verHorario(QWidget* padre, const std::filesystem::path& resultado) override;
  void error(QWidget* padre, const QString& texto) override;
  std::vector<std::size_t> elegirMarcos(QWidget* padre, const SolicitudMarcos& solicitud) override;
  // F1 and the help button both reach this one Ayuda member, so repeated calls use the same help
  // object.
  void ayuda() override { ayuda_.mostrar(); }

  // Read-only access to that help object, outside the Interaccion interface.
  const Ayuda& ayudaAbierta() const { return ayuda_; }

 private:
  Ayuda ayuda_;
};

}  // namespace vestran
