// Clashes among the lessons of a timetable: who, and which lessons, in the order one pass
// over the lessons finds them.

#include "horario/Choques.hpp"

#include <gtest/gtest.h>

namespace vestran {
namespace {

TEST(Choques, EachWhoInOnePeriodOnceInTheOrderTheirSecondLessonComes) {
  //                      marco dia indice profesor grupo aula
  const ClaseEnHueco clases[] = {
      {1, 0, 1, 1, 1, 0},  // 0
      {1, 0, 1, 2, 1, 0},  // 1: group 1 meets lesson 0
      {1, 0, 2, 3, 2, 5},  // 2
      {1, 0, 1, 1, 3, 0},  // 3: teacher 1 meets lesson 0
      {1, 0, 2, 3, 2, 5},  // 4: teacher 3, group 2 and room 5 meet lesson 2
      {2, 0, 1, 1, 1, 0},  // 5: the same period of another frame: no clash
      {1, 0, 1, 2, 1, 0},  // 6: group 1 a third time; teacher 2 meets lesson 1
      {1, 1, 1, 0, 0, 0},  // 7: nobody
      {1, 1, 1, 0, 0, 0},  // 8: nobody again: no clash
      {1, 1, 1, 1, 0, 0},  // 9: teacher 1 at the period of lesson 0, another day: no clash
      {1, 2, 3, 4, 0, 0},  // 10
      {1, 2, 3, 4, 0, 0},  // 11: teacher 4 meets lesson 10, on Wednesday
  };
  using P = Choque::Por;
  const std::vector<std::pair<P, std::vector<std::size_t>>> esperados = {
      {P::grupo, {0, 1, 6}}, {P::profesor, {0, 3}}, {P::profesor, {2, 4}},   {P::grupo, {2, 4}},
      {P::aula, {2, 4}},     {P::profesor, {1, 6}}, {P::profesor, {10, 11}},
  };
  const std::vector<Choque> choques = buscarChoques(clases);
  ASSERT_EQ(choques.size(), esperados.size());
  for (std::size_t i = 0; i < choques.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(choques[i].por, esperados[i].first);
    EXPECT_EQ(choques[i].clases, esperados[i].second);
  }
  EXPECT_EQ(choques[1].quien, 1u);
  EXPECT_EQ(choques[4].quien, 5u);
}

}  // namespace
}  // namespace vestran
