#include "horario/Choques.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "store/number_map.hpp"

namespace vestran {

namespace {

constexpr std::uint32_t kNinguno = static_cast<std::uint32_t>(-1);

std::uint32_t quienDe(Choque::Por por, const ClaseEnHueco& c) {
  switch (por) {
    case Choque::Por::profesor:
      return c.profesor;
    case Choque::Por::grupo:
      return c.grupo;
    case Choque::Por::aula:
      return c.aula;
  }
  return 0;
}

// The lessons grouped by period (frame, day and period), each period's in their order:
// the clashes of a period are found among its own lessons, in little memory.
struct LeccionesPorHueco {
  std::vector<std::uint32_t> orden;    // lesson indices, period after period
  std::vector<std::size_t> comienzos;  // where each period starts in `orden`, and the end

  explicit LeccionesPorHueco(std::span<const ClaseEnHueco> clases) {
    // A school has a few dozen periods: a small ordered map numbers them.
    std::map<std::tuple<std::uint32_t, std::int32_t, std::int32_t>, std::uint32_t> numeros;
    std::vector<std::uint32_t> hueco(clases.size());
    std::vector<std::size_t> cuantas;
    for (std::size_t i = 0; i < clases.size(); ++i) {
      const ClaseEnHueco& c = clases[i];
      const auto [it, nuevo] = numeros.try_emplace({c.marco, c.dia, c.indice},
                                                   static_cast<std::uint32_t>(cuantas.size()));
      if (nuevo) cuantas.push_back(0);
      hueco[i] = it->second;
      ++cuantas[it->second];
    }
    comienzos.assign(cuantas.size() + 1, 0);
    for (std::size_t h = 0; h < cuantas.size(); ++h) comienzos[h + 1] = comienzos[h] + cuantas[h];
    orden.resize(clases.size());
    std::vector<std::size_t> siguiente(comienzos.begin(), comienzos.end() - 1);
    for (std::size_t i = 0; i < clases.size(); ++i) {
      orden[siguiente[hueco[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
};

}  // namespace

std::vector<Choque> buscarChoques(std::span<const ClaseEnHueco> clases) {
  std::vector<Choque> choques;
  // For each who of the period: the clash it has given, or none yet (its first lesson).
  struct Visto {
    std::uint32_t primera = 0;
    std::uint32_t choque = kNinguno;
  };
  const LeccionesPorHueco porHueco(clases);
  for (std::size_t h = 0; h + 1 < porHueco.comienzos.size(); ++h) {
    const std::span<const std::uint32_t> lecciones(
        porHueco.orden.data() + porHueco.comienzos[h],
        porHueco.comienzos[h + 1] - porHueco.comienzos[h]);
    for (const Choque::Por por : {Choque::Por::profesor, Choque::Por::grupo, Choque::Por::aula}) {
      NumberMap<Visto> vistos(lecciones.size());
      for (const std::uint32_t i : lecciones) {
        const std::uint32_t quien = quienDe(por, clases[i]);
        if (quien == 0) continue;
        auto [visto, nuevo] = vistos.tryEmplace(quien, Visto{i});
        if (nuevo) continue;
        if (visto.choque == kNinguno) {
          visto.choque = static_cast<std::uint32_t>(choques.size());
          choques.push_back({por, quien, {visto.primera}});
        }
        choques[visto.choque].clases.push_back(i);
      }
    }
  }
  // As one pass over the lessons finds them: by their second lesson, then by kind.
  std::sort(choques.begin(), choques.end(), [](const Choque& a, const Choque& b) {
    return std::tie(a.clases[1], a.por) < std::tie(b.clases[1], b.por);
  });
  return choques;
}

}  // namespace vestran
