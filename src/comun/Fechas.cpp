/*
 * Converts time points to and from the UTC text vestran stores, to the second, and formats them in
 * the machine's local time for people to read.
 */
#include "comun/Fechas.hpp"

#include <cstdio>
#include <ctime>

namespace vestran {

namespace {

// Uses the reentrant localtime variants, which fill a caller-owned tm instead of a shared static
// one.
std::tm local(Instante t) {
  const std::time_t c = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &c);
#else
  localtime_r(&c, &tm);
#endif
  return tm;
}

std::string enFormato(Instante t, const char* formato) {
  const std::tm tm = local(t);
  char s[48];
  std::strftime(s, sizeof s, formato, &tm);
  return s;
}

}  // namespace

std::string instanteEnUtc(Instante t) {
  // floor rather than a plain cast, so an instant before 1970 still splits into a day and a
  // nonnegative time of day: one second before the epoch gives 1969-12-31T23:59:59Z.
  const auto segundos = std::chrono::floor<std::chrono::seconds>(t);
  const auto dias = std::chrono::floor<std::chrono::days>(segundos);
  const std::chrono::year_month_day fecha{dias};
  const std::chrono::hh_mm_ss hora{segundos - dias};
  char s[32];
  std::snprintf(s, sizeof s, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(fecha.year()),
                static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()),
                static_cast<int>(hora.hours().count()), static_cast<int>(hora.minutes().count()),
                static_cast<int>(hora.seconds().count()));
  return s;
}

std::optional<Instante> instanteDeUtc(std::string_view texto) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(std::string(texto).c_str(), "%d-%d-%dT%d:%d:%dZ", &y, &mo, &d, &h, &mi, &s) !=
      6) {
    return std::nullopt;
  }
  const std::chrono::year_month_day fecha{std::chrono::year(y),
                                          std::chrono::month(static_cast<unsigned>(mo)),
                                          std::chrono::day(static_cast<unsigned>(d))};
  // year_month_day::ok rejects an impossible date such as 31 February. Seconds up to 60 are
  // accepted and simply added, so "2026-12-13T10:20:60Z" reads as 10:21:00.
  if (!fecha.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60) return std::nullopt;
  return std::chrono::sys_days(fecha) + std::chrono::hours(h) + std::chrono::minutes(mi) +
         std::chrono::seconds(s);
}

std::string instanteLocal(Instante instante) { return enFormato(instante, "%Y-%m-%d %H:%M:%S"); }

std::string fechaParaElUsuario(Instante instante) {
  return enFormato(instante, "%d/%m/%Y a las %H:%M");
}

}  // namespace vestran
