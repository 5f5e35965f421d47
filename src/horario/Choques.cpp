#include "horario/Choques.hpp"

#include <algorithm>

#include "store/hash.hpp"
#include "store/number_map.hpp"

namespace vestran {

namespace {

constexpr std::uint32_t kNinguno = static_cast<std::uint32_t>(-1);

// Who, when and where, as one number: equal for two lessons of the same who in the same
// period of the same frame.
std::uint64_t clave(Choque::Por por, std::uint32_t quien, const ClaseEnHueco& c) {
  std::uint64_t h = mixBits((static_cast<std::uint64_t>(quien) << 2) | static_cast<unsigned>(por));
  h = mixBits(h ^ c.marco);
  h = mixBits(h ^ static_cast<std::uint32_t>(c.dia));
  return mixBits(h ^ static_cast<std::uint32_t>(c.indice));
}

bool mismoHueco(const ClaseEnHueco& a, const ClaseEnHueco& b) {
  return a.marco == b.marco && a.dia == b.dia && a.indice == b.indice;
}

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

}  // namespace

std::vector<Choque> buscarChoques(std::span<const ClaseEnHueco> clases) {
  std::vector<Choque> choques;
  // For each who-and-when: the clash it has given, or none yet (the first lesson's index).
  struct Visto {
    std::uint32_t primera = 0;
    std::uint32_t choque = kNinguno;
  };
  // One kind of who at a time keeps the map small.
  for (const Choque::Por por : {Choque::Por::profesor, Choque::Por::grupo, Choque::Por::aula}) {
    NumberMap<Visto> vistos(clases.size());
    for (std::size_t i = 0; i < clases.size(); ++i) {
      const std::uint32_t quien = quienDe(por, clases[i]);
      if (quien == 0) continue;
      auto [visto, nuevo] =
          vistos.tryEmplace(clave(por, quien, clases[i]), Visto{static_cast<std::uint32_t>(i)});
      if (nuevo) continue;
      const ClaseEnHueco& primera = clases[visto.primera];
      // Two different who-and-whens of one number: not a clash (a chance of one in 2^64).
      if (!mismoHueco(primera, clases[i]) || quienDe(por, primera) != quien) continue;
      if (visto.choque == kNinguno) {
        visto.choque = static_cast<std::uint32_t>(choques.size());
        choques.push_back({por, quien, {visto.primera}});
      }
      choques[visto.choque].clases.push_back(i);
    }
  }
  // As one pass over the lessons finds them: by their second lesson, then by kind.
  std::stable_sort(choques.begin(), choques.end(),
                   [](const Choque& a, const Choque& b) { return a.clases[1] < b.clases[1]; });
  return choques;
}

}  // namespace vestran
