/*
 * Reads up to the first 64 kB of a file and hands them to a libxml2 text reader that reports
 * nothing and fetches nothing over the network. The local name of the first element it reaches is
 * the answer. A read failure, a reader that cannot be made, or bytes that end before any element
 * give nullopt.
 */
#include "store/xml/root_name.hpp"

#include <libxml/xmlreader.h>

#include <memory>

#include "store/os/file_reader.hpp"

namespace vestran {

namespace {

constexpr std::size_t kStart = 64 * 1024;

void ignoreError(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

}  // namespace

std::optional<std::string> rootNameOf(const std::filesystem::path& file) {
  std::string start(kStart, '\0');
  try {
    os::FileReader reader = os::FileReader::open(file);
    std::size_t have = 0;
    // A read may return fewer bytes than asked, so this loops until 64 kB are in or a zero read
    // marks the end of the file.
    while (have < start.size()) {
      const std::size_t n = reader.read(start.data() + have, start.size() - have);
      if (n == 0) break;
      have += n;
    }
    start.resize(have);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // No network, no entity of any kind read: only the start of the document matters.
  const std::unique_ptr<xmlTextReader, decltype(&xmlFreeTextReader)> reader(
      xmlReaderForMemory(start.data(), static_cast<int>(start.size()), nullptr, nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      &xmlFreeTextReader);
  if (!reader) return std::nullopt;
  xmlTextReaderSetErrorHandler(reader.get(), ignoreError, nullptr);
  while (xmlTextReaderRead(reader.get()) == 1) {
    if (xmlTextReaderNodeType(reader.get()) == XML_READER_TYPE_ELEMENT) {
      const xmlChar* name = xmlTextReaderConstLocalName(reader.get());
      return name ? std::optional<std::string>(reinterpret_cast<const char*>(name)) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace vestran
