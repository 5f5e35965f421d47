#include "exportar/Emparejamiento.hpp"

#include <algorithm>
#include <numeric>

#include "intercambio/ConjuntoDeTablas.hpp"
#include "store/table/table.hpp"

namespace vestran {

namespace {

// A stored value as a key: what pads a text or a number written as digits aside, so that
// two writers' paddings of one value compare equal. Binary values stay whole.
std::string_view sinRelleno(const dbase::Field& f, std::string_view v) {
  if (f.type == 'C') {
    while (!v.empty() && (v.back() == ' ' || v.back() == '\0')) v.remove_suffix(1);
  } else if (f.type == 'N' || f.type == 'F') {
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  }
  return v;
}

const dbase::Field* campoDe(const Table& t, std::string_view nombre) {
  return nombre.empty() ? nullptr : t.findField(nombre);
}

}  // namespace

FilasLeidas::FilasLeidas(Table& t, const DescripcionDeTabla& d, bool comoSeGuardan,
                         const std::vector<std::string>& campos) {
  std::vector<const dbase::Field*> clave;
  for (std::string_view c : d.clave) clave.push_back(campoDe(t, c));
  const dbase::Field* nombre = campoDe(t, d.campoNombre);
  std::vector<const dbase::Field*> contenido;
  if (!comoSeGuardan) {
    for (const std::string& c : campos) contenido.push_back(campoDe(t, c));
  }
  const std::size_t filas = t.rowCount();
  numeros_.reserve(filas);
  claves_.reserve(filas);
  contenidos_.reserve(filas);
  nombres_.reserve(filas);
  const auto texto = [&](std::string s) -> std::string_view {
    return textos_.emplace_back(std::move(s));
  };
  for (t.first(); !t.eof(); t.next()) {
    numeros_.push_back(static_cast<std::uint32_t>(t.rowNumber()));
    // A key of one field is a view of it; of several, their values joined.
    if (comoSeGuardan && clave.size() == 1 && clave[0]) {
      claves_.push_back(sinRelleno(*clave[0], t.storedValue(*clave[0])));
    } else {
      std::string k;
      for (const dbase::Field* f : clave) {
        if (f) k += comoSeGuardan ? std::string(sinRelleno(*f, t.storedValue(*f))) : t.text(*f);
        k += '\x1f';
      }
      claves_.push_back(texto(std::move(k)));
    }
    if (comoSeGuardan) {
      contenidos_.push_back(t.rowBytes());
    } else {
      std::string c;
      for (const dbase::Field* f : contenido) {
        if (f) c += t.text(*f);
        c += '\x1f';
      }
      contenidos_.push_back(texto(std::move(c)));
    }
    if (!nombre) {
      nombres_.emplace_back();
    } else if (comoSeGuardan) {
      nombres_.push_back(sinRelleno(*nombre, t.storedValue(*nombre)));
    } else {
      nombres_.push_back(texto(t.text(*nombre)));
    }
  }
}

namespace {

// The rows in the order of their keys, a key's rows in table order.
std::vector<std::uint32_t> porClave(const FilasLeidas& f) {
  std::vector<std::uint32_t> orden(f.size());
  std::iota(orden.begin(), orden.end(), 0u);
  std::sort(orden.begin(), orden.end(), [&](std::uint32_t a, std::uint32_t b) {
    const int c = f.clave(a).compare(f.clave(b));
    return c != 0 ? c < 0 : a < b;
  });
  return orden;
}

bool mismasClaves(const FilasLeidas& a, const FilasLeidas& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a.clave(i) != b.clave(i)) return false;
  }
  return true;
}

}  // namespace

Emparejamiento emparejar(const FilasLeidas& ahora, const FilasLeidas& antes, bool conVez) {
  Emparejamiento e;
  e.deAhora.assign(ahora.size(), Emparejamiento::kSinPareja);
  e.antesEmparejada.assign(antes.size(), false);
  if (!conVez && mismasClaves(ahora, antes)) {
    // Row by row: the k-th row of a key is at the same place in both.
    for (std::size_t i = 0; i < ahora.size(); ++i) e.deAhora[i] = static_cast<std::uint32_t>(i);
    e.antesEmparejada.assign(antes.size(), true);
    return e;
  }
  if (conVez) e.vez.assign(ahora.size(), 0);
  const std::vector<std::uint32_t> a = porClave(ahora);
  const std::vector<std::uint32_t> b = porClave(antes);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size()) {
    // The rows of one key in each table, paired in turn.
    const std::string_view clave = ahora.clave(a[i]);
    while (j < b.size() && antes.clave(b[j]) < clave) ++j;
    std::uint32_t vez = 0;
    for (; i < a.size() && ahora.clave(a[i]) == clave; ++i, ++vez) {
      if (conVez) e.vez[a[i]] = vez;
      if (j < b.size() && antes.clave(b[j]) == clave) {
        e.deAhora[a[i]] = b[j];
        e.antesEmparejada[b[j]] = true;
        ++j;
      }
    }
    while (j < b.size() && antes.clave(b[j]) == clave) ++j;
  }
  return e;
}

NombresDistintos nombresDistintos(const FilasLeidas& filas) {
  NombresDistintos nombres;
  for (std::size_t i = 0; i < filas.size(); ++i) {
    if (!filas.nombre(i).empty()) nombres.insert(filas.nombre(i), true);
  }
  return nombres;
}

}  // namespace vestran
