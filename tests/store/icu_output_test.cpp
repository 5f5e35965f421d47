// The converter a document goes through into an encoding libxml2 does not convert by
// itself, driven as libxml2 drives it: pieces of any size that may cut a character, and
// room for four bytes a byte, down to the tightest. Whatever the pieces, the bytes are
// those of converting the text whole, a character the encoding lacks as a reference.

#include "store/xml/detail/icu_output.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vestran::detail {
namespace {

// Drives the converter with pieces of `trozo` bytes and `espacio` bytes of room for each
// (at least four a byte, as libxml2 gives); the bytes written, or "<atascado>" when a call
// could write nothing.
std::string aTrozos(const std::string& encoding, const std::string& texto, std::size_t trozo,
                    std::size_t porByte) {
  std::string sobrante;
  IcuOutput salida(encoding, sobrante);
  std::string escrito;
  std::string pendiente;  // what libxml2 keeps in its buffer: given, not yet converted
  int cero = 0;
  unsigned char inicio[16];
  int espacioInicial = sizeof inicio;
  if (IcuOutput::convert(inicio, &espacioInicial, nullptr, &cero) != 0) return "<inicio>";
  for (std::size_t at = 0; at < texto.size() || !pendiente.empty();) {
    if (at < texto.size()) {
      pendiente += texto.substr(at, trozo);
      at += trozo;
    }
    std::string out(pendiente.size() * porByte, '\0');
    int outlen = static_cast<int>(out.size());
    int inlen = static_cast<int>(pendiente.size());
    const int r =
        IcuOutput::convert(reinterpret_cast<unsigned char*>(out.data()), &outlen,
                           reinterpret_cast<const unsigned char*>(pendiente.data()), &inlen);
    if (r == -2 || r == -3 || (r == -1 && outlen == 0)) return "<atascado>";
    escrito.append(out, 0, static_cast<std::size_t>(outlen));
    pendiente.erase(0, static_cast<std::size_t>(inlen));
    if (at >= texto.size() && inlen == 0 && r == 0 && !pendiente.empty()) return "<cortado>";
  }
  return escrito;
}

TEST(IcuOutput, PiecesOfAnySizeAndTheTightestRoomGiveTheWholeConversion) {
  std::string texto;
  for (int i = 0; i < 20; ++i) texto += "aあñ😀€ «Mañana» 漢字 x\n";
  // A stateful encoding's shifts around a reference may take more than four bytes a byte
  // of a piece that small: there the tightest room is left out (the save would then fail,
  // writing nothing).
  const std::pair<const char*, std::size_t> casos[] = {
      {"Shift_JIS", 4}, {"windows-1252", 4}, {"EUC-JP", 4}, {"ISO-2022-JP", 5}};
  for (const auto& [encoding, menor] : casos) {
    SCOPED_TRACE(encoding);
    const std::string entero = aTrozos(encoding, texto, texto.size(), 16);
    ASSERT_NE(entero.front(), '<') << entero;
    for (const std::size_t trozo : {1u, 2u, 3u, 5u, 7u, 64u}) {
      for (const std::size_t porByte : {menor, menor + 1, std::size_t{16}}) {
        SCOPED_TRACE(std::to_string(trozo) + " bytes a trozo, " + std::to_string(porByte) +
                     " por byte");
        EXPECT_EQ(aTrozos(encoding, texto, trozo, porByte), entero);
      }
    }
  }
}

// Less room than the next character takes: the characters before it are written, and it
// waits, unconsumed, for the next call (libxml2 then gives more room) instead of failing.
TEST(IcuOutput, ACharacterThatDoesNotFitWaitsForMoreRoom) {
  std::string sobrante;
  IcuOutput salida("Shift_JIS", sobrante);
  // "abcあ": あ goes as its reference, eight bytes, where four are left.
  const std::string texto = "abc\xE3\x81\x82";
  unsigned char out[16];
  int espacio = 4;
  int leido = static_cast<int>(texto.size());
  const auto* in = reinterpret_cast<const unsigned char*>(texto.data());
  EXPECT_EQ(IcuOutput::convert(out, &espacio, in, &leido), -1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(espacio)), "abc");
  ASSERT_EQ(leido, 3);
  espacio = sizeof out;
  int resto = static_cast<int>(texto.size()) - leido;
  EXPECT_EQ(IcuOutput::convert(out, &espacio, in + leido, &resto), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(espacio)),
            "&#12354;");
  EXPECT_EQ(resto, 3);
}

}  // namespace
}  // namespace vestran::detail
