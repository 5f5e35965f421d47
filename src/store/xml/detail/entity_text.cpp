/*
 * Expands an internal general entity of a parsed document into plain UTF-8 text, following nested
 * references to other entities, predefined entities and character references. appendEntityText
 * looks the name up and hands the entity to expand, which copies the stored content run by run and
 * recurses for each named reference. Markup, an unknown or self-referring entity, or a disallowed
 * character makes the call return false, with whatever was already appended left in out.
 */
#include "store/xml/detail/entity_text.hpp"

#include <libxml/entities.h>
#include <libxml/tree.h>
#include <unicode/utf8.h>

#include <charconv>
#include <string_view>

namespace vestran::detail {

namespace {

// "#233" or "#xE9", a character reference's inside, as UTF-8; false when it is none.
bool appendCharacter(std::string_view reference, std::string& out) {
  // Only a lowercase 'x' means hex: "#xE9" leaves digits "E9" in base 16 (0xE9), while "#233"
  // leaves "233" in base 10.
  const bool hex = reference.size() > 1 && reference[1] == 'x';
  const std::string_view digits = reference.substr(hex ? 2 : 1);
  std::uint32_t c = 0;
  const auto [end, ec] =
      std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10);
  // Only a character XML allows: any other the tree refuses, and says so.
  const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                       (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
  // from_chars must consume every digit, so "#12a" stops at 'a' and fails; too many digits for 32
  // bits fails through ec.
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || !allowed) {
    return false;
  }
  char bytes[4];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(reinterpret_cast<uint8_t*>(bytes), length, 4, static_cast<UChar32>(c), error);
  if (error) return false;
  out.append(bytes, static_cast<std::size_t>(length));
  return true;
}

bool expand(xmlDocPtr doc, xmlEntityPtr entity, std::string& out, int depth) {
  constexpr int kDepth = 40;
  // The depth cap stops chains of entities referring to one another, including cycles longer than
  // one step.
  if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content || depth > kDepth) {
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(entity->content));
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t special = text.find_first_of("<&", i);
    // When no '<' or '&' remains, special is npos and the substr takes the rest of the text.
    out.append(text.substr(i, special - i));
    if (special == std::string_view::npos) break;
    if (text[special] == '<') return false;
    const std::size_t end = text.find(';', special);
    if (end == std::string_view::npos) return false;
    const std::string inner(text.substr(special + 1, end - special - 1));
    i = end + 1;
    if (!inner.empty() && inner[0] == '#') {
      if (!appendCharacter(inner, out)) return false;
      continue;
    }
    const xmlEntityPtr named =
        xmlGetDocEntity(doc, reinterpret_cast<const xmlChar*>(inner.c_str()));
    if (!named) return false;
    if (named->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
      out += reinterpret_cast<const char*>(named->content);
    } else if (named == entity || !expand(doc, named, out, depth + 1)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool appendEntityText(xmlDocPtr doc, const xmlChar* name, std::string& out) {
  const xmlEntityPtr entity = xmlGetDocEntity(doc, name);
  return entity && expand(doc, entity, out, 0);
}

}  // namespace vestran::detail
