// The flat maps against the standard library's: the same answers for every key added,
// looked up or absent, through every growth of their slots, in the order of adding.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/number_map.hpp"
#include "store/text_map.hpp"

namespace vestran {
namespace {

TEST(FlatMaps, AnswerAsTheStandardMapsThroughEveryGrowth) {
  struct Caso {
    const char* nombre;
    std::size_t claves;
    std::size_t reservadas;  // room asked for at the start
    std::uint64_t mayor;     // keys drawn below it: repeated keys when it is small
  } casos[] = {
      {"a few, repeated", 40, 0, 10},
      {"many, growing from nothing", 20000, 0, 1u << 20},
      {"many, room asked first", 20000, 20000, 1u << 20},
      {"keys that differ by their high bits", 5000, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::mt19937_64 azar(7);
    TextMap<int> textos;
    textos.reserve(c.reservadas);
    NumberMap<int> numeros(c.reservadas);
    std::map<std::string, int> textosEsperados;
    std::map<std::uint64_t, int> numerosEsperados;
    std::vector<std::string> orden;  // the texts in the order of adding
    for (std::size_t i = 0; i < c.claves; ++i) {
      const std::uint64_t n =
          c.mayor == 0 ? (static_cast<std::uint64_t>(i) << 40) : azar() % c.mayor;
      const std::string t = "clave " + std::to_string(n);
      const int valor = static_cast<int>(i);
      const auto [lugar, nuevo] = textos.insert(t, valor);
      EXPECT_EQ(nuevo, textosEsperados.emplace(t, valor).second);
      if (nuevo) orden.push_back(t);
      EXPECT_EQ(textos.keyAt(lugar), t);
      const auto [v, nuevoNumero] = numeros.tryEmplace(n, valor);
      EXPECT_EQ(nuevoNumero, numerosEsperados.emplace(n, valor).second);
      EXPECT_EQ(v, numerosEsperados.at(n));
    }
    ASSERT_EQ(textos.size(), textosEsperados.size());
    ASSERT_EQ(numeros.size(), numerosEsperados.size());
    for (std::size_t k = 0; k < orden.size(); ++k) {
      EXPECT_EQ(textos.keyAt(k), orden[k]);
      EXPECT_EQ(textos.valueAt(k), textosEsperados.at(orden[k]));
      EXPECT_EQ(textos.position(orden[k]), k);
    }
    for (const auto& [n, valor] : numerosEsperados) {
      const int* hallado = numeros.find(n);
      ASSERT_NE(hallado, nullptr) << n;
      EXPECT_EQ(*hallado, valor);
      ASSERT_NE(textos.find("clave " + std::to_string(n)), nullptr);
    }
    // Keys never added are not found: near ones, the empty text, a prefix.
    for (const std::string& t : {std::string(), std::string("clave"), std::string("clave -1"),
                                 std::string("clave 1 "), std::string("Clave 1")}) {
      EXPECT_EQ(textos.find(t), nullptr) << t;
    }
    EXPECT_EQ(numeros.find(c.mayor == 0 ? 1 : c.mayor), nullptr);
  }
}

}  // namespace
}  // namespace vestran
