#include "horario/Choques.hpp"

#include <map>
#include <tuple>
#include <utility>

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
  std::vector<ClaseEnHueco> clases;    // the lessons in that order, read in a row
  std::vector<std::size_t> comienzos;  // where each period starts in `orden`, and the end

  explicit LeccionesPorHueco(std::span<const ClaseEnHueco> todas) {
    // A school has a few dozen periods: a small ordered map numbers them.
    std::map<std::tuple<std::uint32_t, std::int32_t, std::int32_t>, std::uint32_t> numeros;
    std::vector<std::uint32_t> hueco(todas.size());
    std::vector<std::size_t> cuantas;
    for (std::size_t i = 0; i < todas.size(); ++i) {
      const ClaseEnHueco& c = todas[i];
      const auto [it, nuevo] = numeros.try_emplace({c.marco, c.dia, c.indice},
                                                   static_cast<std::uint32_t>(cuantas.size()));
      if (nuevo) cuantas.push_back(0);
      hueco[i] = it->second;
      ++cuantas[it->second];
    }
    comienzos.assign(cuantas.size() + 1, 0);
    for (std::size_t h = 0; h < cuantas.size(); ++h) comienzos[h + 1] = comienzos[h] + cuantas[h];
    // Read in order and written to each period's place: a period's lessons lie far apart
    // among all of them, its place in a row.
    orden.resize(todas.size());
    clases.resize(todas.size());
    std::vector<std::size_t> siguiente(comienzos.begin(), comienzos.end() - 1);
    for (std::size_t i = 0; i < todas.size(); ++i) {
      const std::size_t k = siguiente[hueco[i]]++;
      orden[k] = static_cast<std::uint32_t>(i);
      clases[k] = todas[i];
    }
  }
};

}  // namespace

std::vector<Choque> buscarChoques(std::span<const ClaseEnHueco> clases) {
  std::vector<Choque> choques;
  // For each who of the period: how many lessons it has there, and its clash once given.
  struct Visto {
    std::uint32_t veces = 0;
    std::uint32_t choque = kNinguno;
  };
  const LeccionesPorHueco porHueco(clases);
  for (std::size_t h = 0; h + 1 < porHueco.comienzos.size(); ++h) {
    const std::size_t comienzo = porHueco.comienzos[h], fin = porHueco.comienzos[h + 1];
    for (const Choque::Por por : {Choque::Por::profesor, Choque::Por::grupo, Choque::Por::aula}) {
      // Counted first, so that each clash's list is made once at its size.
      NumberMap<Visto> vistos(fin - comienzo);
      for (std::size_t k = comienzo; k < fin; ++k) {
        const std::uint32_t quien = quienDe(por, porHueco.clases[k]);
        if (quien != 0) ++vistos.tryEmplace(quien, {}).first.veces;
      }
      for (std::size_t k = comienzo; k < fin; ++k) {
        const std::uint32_t quien = quienDe(por, porHueco.clases[k]);
        if (quien == 0) continue;
        Visto& visto = vistos.tryEmplace(quien, {}).first;
        if (visto.veces < 2) continue;
        if (visto.choque == kNinguno) {
          visto.choque = static_cast<std::uint32_t>(choques.size());
          choques.push_back({por, quien, {}});
          choques.back().clases.reserve(visto.veces);
        }
        choques[visto.choque].clases.push_back(porHueco.orden[k]);
      }
    }
  }
  // As one pass over the lessons finds them: by their second lesson, then by kind. A
  // lesson is the second of at most one clash of each kind, all found in its period in the
  // order of the kinds, so counting the clashes of each second lesson places them.
  std::vector<std::uint32_t> desde(clases.size() + 1);
  for (const Choque& c : choques) ++desde[c.clases[1] + 1];
  for (std::size_t i = 0; i < clases.size(); ++i) desde[i + 1] += desde[i];
  std::vector<std::uint32_t> orden(choques.size());
  for (std::size_t k = 0; k < choques.size(); ++k) {
    orden[desde[choques[k].clases[1]]++] = static_cast<std::uint32_t>(k);
  }
  std::vector<Choque> ordenados;
  ordenados.reserve(choques.size());
  for (const std::uint32_t k : orden) ordenados.push_back(std::move(choques[k]));
  return ordenados;
}

}  // namespace vestran
