/*
 * Edits one value of INI text line by line, keeping each line's own ending so the rest comes back
 * byte for byte. It reads a value the same way and writes the edited text in place of the old
 * file. splitLines feeds both the edit and the read. sectionOf and keyOf decide what a line is,
 * and names compare without ASCII case.
 */
#include "modos/ArchivoIni.hpp"

#include <optional>
#include <vector>

#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/os/whole_files.hpp"
#include "store/text.hpp"

namespace vestran {

namespace {

struct Line {
  std::string_view content;  // without its line ending
  std::string_view ending;   // "\r\n", "\n" or "" for a last line without one
};

// Splits at each '\n', taking a '\r' just before it into the ending. "a\r\nb" gives {"a","\r\n"}
// and {"b",""}. An empty text gives no lines, and a text ending in a break has no empty last line.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) {
      lines.push_back({text.substr(start), ""});
      break;
    }
    const bool crlf = newline > start && text[newline - 1] == '\r';
    const std::size_t end = crlf ? newline - 1 : newline;
    lines.push_back({text.substr(start, end - start), text.substr(end, newline + 1 - end)});
    start = newline + 1;
  }
  return lines;
}

// The section a line opens, if it is a section header.
std::optional<std::string> sectionOf(std::string_view line) {
  const std::string t = trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const std::size_t close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  // A header is a trimmed line starting with '[' up to its first ']'. "[ Documentos ] x" names
  // "Documentos"; whatever follows ']' is ignored.
  return trim(std::string_view(t).substr(1, close - 1));
}

// The key of a "key=value" line, if it is one (comments are not).
std::optional<std::string> keyOf(std::string_view line) {
  const std::string t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '#') return std::nullopt;
  const std::size_t equals = t.find('=');
  if (equals == std::string::npos) return std::nullopt;
  // The key is the trimmed text before the first '='; "a = b=c" gives "a".
  return trim(std::string_view(t).substr(0, equals));
}

bool sameName(std::string_view a, std::string_view b) { return equalsAsciiIgnoringCase(a, b); }

}  // namespace

std::string textoConValorIni(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view value) {
  const std::vector<Line> lines = splitLines(text);
  // New lines follow the file's own line endings; a new file gets Windows ones.
  std::string ending = "\r\n";
  for (const Line& l : lines) {
    if (!l.ending.empty()) {
      ending = std::string(l.ending);
      break;
    }
  }
  const std::string entry = std::string(key) + "=" + std::string(value);

  bool inSection = false;
  std::optional<std::size_t> sectionEnd;  // the index after the section's last non-blank line
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto s = sectionOf(lines[i].content)) {
      // The next header after the matching section ends the search, so only the first section of
      // that name is looked in.
      if (inSection) break;
      inSection = sameName(*s, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    // Blank lines after the section's last entry do not count, so a new key goes right after that
    // entry and before the blank line that parts it from the next section.
    if (!trim(lines[i].content).empty()) sectionEnd = i + 1;
    if (const auto k = keyOf(lines[i].content); k && sameName(*k, key)) {
      std::string out;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (j == i) {
          // The key keeps its own spelling and indentation.
          const std::size_t equals = lines[j].content.find('=');
          out += std::string(lines[j].content.substr(0, equals)) + "=" + std::string(value);
        } else {
          out += lines[j].content;
        }
        out += lines[j].ending;
      }
      return out;
    }
  }

  std::string out;
  // With no section found, insertAt is past the last line. Nothing is inserted inside the loop,
  // and the header and entry are appended after it.
  const std::size_t insertAt = sectionEnd.value_or(lines.size());
  for (std::size_t j = 0; j < lines.size(); ++j) {
    if (j == insertAt) out += entry + ending;
    out += lines[j].content;
    // A last line without an ending gets one when something follows it.
    out +=
        lines[j].ending.empty() && j + 1 == insertAt ? std::string_view(ending) : lines[j].ending;
  }
  if (insertAt == lines.size()) {
    // A section that runs to the end of the text also leaves insertAt at lines.size(), but it
    // needs no new header.
    if (!sectionEnd) out += "[" + std::string(section) + "]" + ending;
    out += entry + ending;
  }
  return out;
}

std::optional<std::string> valorIni(std::string_view text, std::string_view section,
                                    std::string_view key) {
  bool inSection = false;
  for (const Line& l : splitLines(text)) {
    if (const auto s = sectionOf(l.content)) {
      inSection = sameName(*s, section);
    } else if (const auto k = keyOf(l.content); inSection && k && sameName(*k, key)) {
      // The value is everything after the first '=', trimmed; "Ultimo = a=b" gives "a=b". Unlike
      // the edit, every section of that name is searched, and the first matching key wins.
      return trim(l.content.substr(l.content.find('=') + 1));
    }
  }
  return std::nullopt;
}

void escribirValorIni(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view value) {
  std::string text;
  std::error_code ec;
  // A file that does not exist, or whose existence cannot be checked, starts from empty text, so
  // the value is written under a new section.
  if (std::filesystem::exists(file, ec)) {
    try {
      text = os::readWholeFile(file);
    } catch (const os::FileError& e) {
      throw ArchivoIniError("No se pudo leer el archivo de estado: " + std::string(e.what()),
                            {.file = file});
    }
  }
  try {
    os::writeFileAtomically(file, textoConValorIni(text, section, key, value), os::AtLink::follow);
  } catch (const os::FileError& e) {
    throw ArchivoIniError("No se pudo escribir el archivo de estado: " + std::string(e.what()),
                          {.file = file});
  }
}

}  // namespace vestran
