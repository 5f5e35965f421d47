/*
 * Builds text for users: counted words, joined lines, and copies of strings with their control
 * characters made visible or their Windows line breaks turned into plain ones.
 */
#include "comun/Mensajes.hpp"

namespace vestran {

// plural(1, "clase", "clases") gives "1 clase"; 0 and 2 both take the plural word.
std::string plural(std::size_t n, std::string_view uno, std::string_view varios) {
  return std::to_string(n) + " " + std::string(n == 1 ? uno : varios);
}

// Empty lines are dropped, so no blank line and no leading break appear.
std::string parrafos(std::initializer_list<std::string_view> lineas) {
  std::string s;
  for (std::string_view l : lineas) {
    if (l.empty()) continue;
    if (!s.empty()) s += '\n';
    s += l;
  }
  return s;
}

namespace {

// U+2400 SYMBOL FOR NULL and the rest of its block stand for the controls; U+2421 for DEL.
void anadirLegible(std::string& s, char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u != 0x7F) {
    s += c;
    return;
  }
  // Controls map to U+2400 plus their byte and DEL maps to U+2421, each written as three UTF-8
  // bytes: NUL gives E2 90 80. Bytes of 0x80 and above pass through, so UTF-8 text stays intact.
  const unsigned simbolo = u == 0x7F ? 0x2421 : 0x2400 + u;
  s += static_cast<char>(0xE0 | (simbolo >> 12));
  s += static_cast<char>(0x80 | ((simbolo >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (simbolo & 0x3F));
}

}  // namespace

std::string legible(std::string_view dato) {
  std::string s;
  s.reserve(dato.size());
  for (char c : dato) anadirLegible(s, c);
  return s;
}

std::string mensajeLegible(std::string_view mensaje) {
  std::string s;
  s.reserve(mensaje.size());
  for (char c : mensaje) {
    if (c == '\n' || c == '\r') {
      s += c;
    } else {
      anadirLegible(s, c);
    }
  }
  return s;
}

std::string paraTerminal(std::string_view texto) {
  std::string s;
  s.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    // Only a CR directly followed by LF is dropped; a lone CR is kept.
    if (!(texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')) s += texto[i];
  }
  return s;
}

}  // namespace vestran
