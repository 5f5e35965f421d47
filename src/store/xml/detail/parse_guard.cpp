/*
 * Runs libxml2 parses under a ParseGuard, which sits in the parser context's _private slot and
 * replaces its error and entity callbacks. parseGuarded creates the context and the guard, lets
 * the caller adjust them, runs the caller's read and then asks the guard whether the result
 * stands. parseFileGuarded and readInPieces feed the parser through IO callbacks that hand each
 * piece to ParseGuard::admit. The guard keeps the first error, sums the expansions of internal
 * entities against a budget, scans entity texts for elements with too many attributes, and turns
 * the outcome into a LoadProblem.
 */
#include "store/xml/detail/parse_guard.hpp"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <exception>
#include <mutex>

#include "store/os/file_reader.hpp"
#include "store/text.hpp"
#include "store/xml/detail/source_form.hpp"

namespace vestran::detail {

namespace {

// Entities may add at most this much to what the document itself holds.
constexpr std::uint64_t kEntityAllowance = 1 << 20;
// Entities nested deeper than this are left to libxml2's own checks.
constexpr int kEntityDepth = 40;

// Empty for an unknown line (0 or less), so a message reads the same without one.
std::string lineText(int line) { return line > 0 ? " (línea " + std::to_string(line) + ")" : ""; }

// Tells an empty file from one that is not XML: after at most one byte-order mark, only blanks and
// NULs may remain, and an empty view counts as blank.
bool onlyBlanks(std::string_view bytes) {
  // A byte-order mark alone counts as nothing, in UTF-8 and in UTF-16.
  for (std::string_view bom : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
    if (bytes.starts_with(bom)) {
      bytes.remove_prefix(bom.size());
      break;
    }
  }
  // NUL counts as blank so that spaces written in UTF-16, each with a zero byte, pass too.
  return std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
  });
}

// Refuses every external entity and DTD.
xmlParserInputPtr refuseExternal(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

// Discards libxml2's generic messages; the guard learns of errors through onError instead.
void silence(void*, const char*, ...) {}

// Process-wide setup, done once even when parses start on several threads; the loader set here
// refuses every external entity and DTD, whatever options a parse uses.
void initialiseParser() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetExternalEntityLoader(refuseExternal);
    xmlSetGenericErrorFunc(nullptr, silence);
  });
}

struct FreeParserContext {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

void FreeDoc::operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }

ParseOutcome parseGuarded(std::string_view start, std::uint64_t size,
                          const std::function<void(xmlParserCtxt*, ParseGuard&)>& prepare,
                          const std::function<xmlDoc*(xmlParserCtxt*, int)>& read) {
  initialiseParser();
  // Declared before the guard so that it outlives it: the guard's destructor still writes to this
  // context.
  const std::unique_ptr<xmlParserCtxt, FreeParserContext> context(xmlNewParserCtxt());
  if (!context) return {nullptr, LoadProblem::outOfMemory()};
  if (size > Document::kLargestDocument) {
    return {nullptr, LoadProblem::tooLargeFile()};
  }
  // The guard counts attributes in the bytes: it must see the tags there.
  if (const std::string hiding = encodingHidingMarkup(start); !hiding.empty()) {
    return {nullptr, LoadProblem{LoadProblem::Kind::encoding,
                                 "está escrito en la codificación " + hiding +
                                     ", que no es de las que usa Colmeda y en la que vestran no "
                                     "puede leerlo con seguridad",
                                 0, 0}};
  }
  // prepare runs after the guard has put in its callbacks, so the SAX handlers it sets work
  // alongside them.
  ParseGuard guard(context.get(), start, size);
  if (prepare) prepare(context.get(), guard);
  // Lines past 65,535 are kept whole in the tree too, as the flat reader counts them.
  const int options =
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
  ParseOutcome outcome;
  // read gets the base options and may add its own, as parseFileGuarded does.
  outcome.doc.reset(read(context.get(), options));
  outcome.problem = guard.problem(outcome.doc != nullptr);
  // A parsed document is dropped when the guard found a problem (entities past the budget, too
  // many attributes), so the outcome never holds both.
  if (outcome.problem) outcome.doc.reset();
  return outcome;
}

ParseOutcome parseFileGuarded(const std::filesystem::path& path, std::string& start,
                              const std::function<void(xmlParserCtxt*, ParseGuard&)>& prepare,
                              int options, const std::function<void(std::string_view)>& seen) {
  // How much of a file's start tells its encoding and declaration.
  constexpr std::size_t kSniffed = 64 * 1024;
  os::FileReader reader = os::FileReader::open(path);
  // At most the first 64 KiB: a 10 KiB file gives 10 KiB and a 1 MiB file gives 64 KiB. The resize
  // then trims this to what was actually read.
  start.assign(static_cast<std::size_t>(std::min<std::uint64_t>(reader.size(), kSniffed)), '\0');
  start.resize(reader.read(start.data(), start.size()));
  // seen gets the start before the parse begins, so it sees the file in order: start first, then
  // each block.
  if (seen) seen(start);
  // libxml2 asks for a few kilobytes at a time: the file is read in larger blocks, and each
  // block goes to `seen` whole.
  constexpr std::size_t kBlock = 256 * 1024;
  // State shared with leer, which hands out start first and then the rest of the file in blocks;
  // usado counts what is already handed out of the current buffer.
  struct Lectura {
    os::FileReader* reader;
    std::string_view start;
    const std::function<void(std::string_view)>* seen;
    ParseGuard* guard = nullptr;
    std::size_t usado = 0;  // of `start`, then of `bloque`
    std::string bloque;
    // An exception must not cross libxml2's C frames, so leer stores it here and returns -1; it is
    // rethrown once the parse has returned.
    std::exception_ptr fallo;
  } lectura{&reader, start, &seen, nullptr, 0, {}, nullptr};
  const auto leer = [](void* contexto, char* buffer, int length) -> int {
    auto* l = static_cast<Lectura*>(contexto);
    try {
      // Once start is used up, reading moves to blocks; an empty start (an empty file) goes
      // straight to blocks.
      if (l->usado == l->start.size() && l->start.size() > 0) {
        l->start = {};  // from now on, blocks
        l->usado = 0;
      }
      // A block is read only when the current one is used up. A read of 0 bytes leaves it empty, n
      // becomes 0, and libxml2 takes that as the end of the input.
      if (l->start.empty() && l->usado == l->bloque.size()) {
        l->bloque.resize(kBlock);
        l->bloque.resize(l->reader->read(l->bloque.data(), kBlock));
        l->usado = 0;
        if (*l->seen && !l->bloque.empty()) (*l->seen)(l->bloque);
      }
      const std::string_view from = l->start.empty() ? std::string_view(l->bloque) : l->start;
      // Never more than libxml2 asked for: with 3,000 bytes left and a length of 4,000, n is
      // 3,000; with 5,000 left, the last 1,000 wait for the next call.
      const std::size_t n = std::min<std::size_t>(from.size() - l->usado, length);
      std::copy_n(from.data() + l->usado, n, buffer);
      l->usado += n;
      // A refusal returns -1, which ends the parse as an input error before these bytes are
      // parsed.
      if (l->guard && !l->guard->admit(std::string_view(buffer, n))) return -1;
      return static_cast<int>(n);
    } catch (...) {
      l->fallo = std::current_exception();
      return -1;
    }
  };
  ParseOutcome outcome =
      parseGuarded(start, reader.size(), prepare, [&](xmlParserCtxtPtr context, int base) {
        // The guard lives only inside parseGuarded, so it is fetched from the context before the
        // first read.
        lectura.guard = ParseGuard::of(context);
        return xmlCtxtReadIO(context, leer, nullptr, &lectura, nullptr, nullptr, base | options);
      });
  // A failure inside leer surfaces here as the exception it caught, after the context and the
  // guard are gone, instead of as a parse error.
  if (lectura.fallo) std::rethrow_exception(lectura.fallo);
  return outcome;
}

xmlDoc* readInPieces(xmlParserCtxt* context, std::string_view bytes, int options) {
  struct Resto {
    std::string_view bytes;
    ParseGuard* guard;
  } resto{bytes, ParseGuard::of(context)};
  const auto leer = [](void* contexto, char* buffer, int length) -> int {
    auto* r = static_cast<Resto*>(contexto);
    const std::size_t n = std::min<std::size_t>(r->bytes.size(), static_cast<std::size_t>(length));
    // Here the guard sees the bytes before they are copied. When no guard watches the context, the
    // bytes pass unchecked.
    if (r->guard && !r->guard->admit(r->bytes.substr(0, n))) return -1;
    std::copy_n(r->bytes.data(), n, buffer);
    r->bytes.remove_prefix(n);
    return static_cast<int>(n);
  };
  return xmlCtxtReadIO(context, leer, nullptr, &resto, nullptr, nullptr, options);
}

LoadProblem problemOfFile(const os::FileError& e) {
  // A file too large for the reader is told like one past Document::kLargestDocument; any other
  // failure keeps the system's message.
  if (e.code() == std::errc::value_too_large) {
    return LoadProblem::tooLargeFile();
  }
  return {LoadProblem::Kind::unreadable, e.what(), 0, 0};
}

ParseGuard::ParseGuard(xmlParserCtxtPtr context, std::string_view start, std::uint64_t size)
    : context_(context), start_(start), entityBudget_(size + kEntityAllowance), attributes_(start) {
  context_->_private = this;
  context_->sax->serror = &ParseGuard::onError;
  context_->sax->getEntity = &ParseGuard::onEntity;
}

// Clears _private so that a context which outlives the guard finds no guard rather than a
// destroyed one.
ParseGuard::~ParseGuard() { context_->_private = nullptr; }

void* ParseGuard::listenerOf(void* context) {
  const auto parser = static_cast<xmlParserCtxtPtr>(context);
  const auto* guard = static_cast<ParseGuard*>(parser->_private);
  // A guard in _private that watches another context counts as none, so a context set up aside for
  // an entity's text gets no listener.
  return guard && guard->context_ == parser ? guard->listener_ : nullptr;
}

ParseGuard* ParseGuard::of(xmlParserCtxtPtr context) {
  auto* guard = static_cast<ParseGuard*>(context->_private);
  return guard && guard->context_ == context ? guard : nullptr;
}

void ParseGuard::onError(void* context, xmlErrorPtr error) {
  auto* guard = static_cast<ParseGuard*>(static_cast<xmlParserCtxtPtr>(context)->_private);
  // Only the first error of level XML_ERR_ERROR or above is kept; warnings and all later errors
  // are ignored.
  if (!guard || !error || guard->first_ || error->level < XML_ERR_ERROR) return;
  FirstError e;
  e.code = error->code;
  e.line = error->line;
  // libxml2 puts the column in int2; int1, kept as number1, is what problem() reports as the line
  // where an open element starts.
  e.column = error->int2;
  e.message = error->message ? trim(error->message) : "";
  e.name1 = error->str1 ? error->str1 : "";
  e.name2 = error->str2 ? error->str2 : "";
  e.number1 = error->int1;
  guard->first_ = std::move(e);
}

// Every reference to an entity passes here, in the document and inside other entities:
// what all of them expand to is added up, and the parse stops once that passes the
// budget, before the expansion takes the memory.
xmlEntityPtr ParseGuard::onEntity(void* context, const xmlChar* name) {
  const auto parser = static_cast<xmlParserCtxtPtr>(context);
  // The default lookup comes first, so the guard only adds accounting. Predefined, parameter and
  // external entities, and unknown names, pass untouched.
  xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
  auto* guard = static_cast<ParseGuard*>(parser->_private);
  if (!guard || !entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return entity;
  // Each reference adds the full expansion again: an entity of 1,000 bytes named 5,000 times adds
  // 5,000,000, well past a small file's budget.
  guard->entityUse_ += guard->expandedLength(entity, 0);
  if (guard->entityUse_ > guard->entityBudget_) {
    guard->entityBudgetExceeded_ = true;
    // Returning null after stopping keeps libxml2 from expanding the entity; the flag makes
    // problem() report it even if the parse looks finished.
    xmlStopParser(parser);
    return nullptr;
  }
  if (!guard->admitEntityText(entity)) {
    xmlStopParser(parser);
    return nullptr;
  }
  return entity;
}

// An entity's text is markup libxml2 parses when it is first named, where the scan of the
// document's bytes does not see it (it may even be written with character references, as
// "&#60;b …"): its text, as libxml2 will read it, is scanned alike.
bool ParseGuard::admitEntityText(xmlEntityPtr entity) {
  // An entity without text passes, and so does one already scanned; insert's second marks the
  // first sighting, so each text is scanned once however often it is named.
  if (!entity->content || !scannedEntities_.insert(entity).second) return true;
  AttributeScan scan{std::string_view()};
  if (scan.read(reinterpret_cast<const char*>(entity->content))) return true;
  crowdedEntity_ = entity->name ? reinterpret_cast<const char*>(entity->name) : "";
  crowdedElement_ = scan.element();
  return false;
}

// The length of the entity's text with every entity it names expanded, at most one past
// the budget.
std::uint64_t ParseGuard::expandedLength(xmlEntityPtr entity, int depth) {
  // Memoized per entity, so an entity named by many others is walked only once.
  if (const auto known = expanded_.find(entity); known != expanded_.end()) return known->second;
  const std::string_view text =
      entity->content ? std::string_view(reinterpret_cast<const char*>(entity->content))
                      : std::string_view();
  std::uint64_t length = 0;
  // The walk stops once length passes the budget, so even entities that fan out widely cost
  // little.
  for (std::size_t i = 0; i < text.size() && length <= entityBudget_;) {
    const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    // These count one byte each: plain characters, the bytes of character references, a '&' with
    // no closing ';', and everything at depth kEntityDepth.
    if (end == std::string_view::npos || depth >= kEntityDepth || text[i + 1] == '#') {
      ++length;
      ++i;
      continue;
    }
    const std::string inner(text.substr(i + 1, end - i - 1));
    xmlEntityPtr named =
        xmlGetDocEntity(context_->myDoc, reinterpret_cast<const xmlChar*>(inner.c_str()));
    // A known entity counts its own expansion; an unknown name, or the entity naming itself,
    // counts the reference as written, so &x; counts as 3.
    length += named && named != entity ? expandedLength(named, depth + 1) : end - i + 1;
    i = end + 1;
  }
  // One past the budget is enough for onEntity to see the overrun, and it bounds what a single
  // call adds.
  length = std::min(length, entityBudget_ + 1);
  expanded_[entity] = length;
  return length;
}

// One case for each way a parse fails, each with its words: a table written as code, long
// because there are that many ways.
std::optional<LoadProblem> ParseGuard::problem(bool parsed) const {
  using Kind = LoadProblem::Kind;
  // The attribute limit and the entity budget are reported even when the parse succeeded, and
  // before any libxml2 error, because they are why the parse stopped.
  if (attributes_.exceeded()) {
    return LoadProblem{Kind::beyondLimits,
                       "el elemento <" + attributes_.element() + "> de la línea " +
                           std::to_string(attributes_.line()) + " tiene más de " +
                           std::to_string(AttributeScan::kMaxAttributes) +
                           " atributos, muchos más de los que tiene un documento de Colmeda",
                       attributes_.line(), 0};
  }
  if (!crowdedEntity_.empty()) {
    return LoadProblem{Kind::beyondLimits,
                       "el elemento <" + crowdedElement_ + "> del texto de la entidad &" +
                           crowdedEntity_ + "; tiene más de " +
                           std::to_string(AttributeScan::kMaxAttributes) +
                           " atributos, muchos más de los que tiene un documento de Colmeda",
                       0, 0};
  }
  if (entityBudgetExceeded_) {
    return LoadProblem{Kind::entityExpansion,
                       "sus entidades (<!ENTITY …>) se expanden a más de " +
                           std::to_string(entityBudget_ / (1 << 20)) +
                           " MB, mucho más de lo que ocupa el propio documento",
                       0, 0};
  }
  if (parsed) return std::nullopt;
  // With no error recorded, code and line are 0: this falls through to the generic message,
  // without a line.
  const FirstError e = first_.value_or(FirstError{});
  LoadProblem p{Kind::malformed, "", e.line, e.column};
  // A declaration that names another encoding than the bytes are in makes the parser lose
  // its way: a tag seems left open, or the markup broken. That is what is said.
  const std::string declared = declaredEncoding(start_);
  // Checked before the error code, since a wrong declaration explains whatever error the parser
  // then met; out-of-memory and empty documents keep their own messages.
  if (!declared.empty() && e.code != XML_ERR_NO_MEMORY && e.code != XML_ERR_DOCUMENT_EMPTY &&
      !bytesFitEncoding(start_, declared)) {
    p.kind = Kind::encoding;
    p.message = "no está escrito en la codificación que declara ('" + declared +
                "'): quizá se guardó con otra";
    return p;
  }
  const std::string at = lineText(e.line);
  switch (e.code) {
    case XML_ERR_NO_MEMORY:
      return LoadProblem::outOfMemory();
    case XML_ERR_DOCUMENT_EMPTY:
      // An empty document can be a truly empty file or one that does not begin with markup.
      p.kind = onlyBlanks(start_) ? Kind::empty : Kind::notXml;
      p.message = p.kind == Kind::empty
                      ? "el archivo está vacío"
                      : "no es un documento XML: no empieza por una etiqueta como <datosGHC>";
      return p;
    case XML_ERR_TAG_NOT_FINISHED:
    case XML_ERR_LTSLASH_REQUIRED:
    case XML_ERR_GT_REQUIRED:
      p.kind = Kind::unfinished;
      // name1 is the element left open and number1 the line where it starts; without a name, only
      // the line of the error is given.
      p.message = e.name1.empty()
                      ? "el documento se acaba antes de tiempo" + at + ": parece cortado"
                      : "el documento se acaba sin cerrar el elemento <" + e.name1 +
                            "> que empieza en la línea " + std::to_string(e.number1) +
                            ": parece cortado";
      return p;
    case XML_ERR_TAG_NAME_MISMATCH:
      p.kind = Kind::mismatchedTag;
      p.message = "la etiqueta de cierre </" + e.name2 + ">" + at + " no cierra el elemento <" +
                  e.name1 + "> que empieza en la línea " + std::to_string(e.number1);
      return p;
    case XML_ERR_DOCUMENT_END:
      p.kind = Kind::extraContent;
      p.message = "hay algo más después del final de su elemento principal" + at;
      return p;
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_ENCODING:
    case XML_ERR_INVALID_CHARREF:
      p.kind = Kind::encoding;
      p.message = "tiene caracteres que no son válidos" + at +
                  ": quizá se guardó con otra codificación de la que declara";
      return p;
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
      p.kind = Kind::encoding;
      p.message = "declara una codificación que no se conoce" +
                  (e.name1.empty() ? std::string() : " ('" + e.name1 + "')");
      return p;
    default:
      break;
  }
  // Limits are recognised by code or by words in libxml2's message, so limits reported under other
  // codes are told as limits too.
  if (e.code == XML_ERR_NAME_TOO_LONG || e.message.find("too long") != std::string::npos ||
      e.message.find("XML_PARSE_HUGE") != std::string::npos ||
      e.message.find("huge") != std::string::npos) {
    p.kind = Kind::beyondLimits;
    p.message =
        "tiene un texto, un nombre o un anidamiento mayor de lo que admite el lector "
        "de XML" +
        at;
    return p;
  }
  // Memory may run out after the first error was kept, so the context's last error is checked
  // here.
  if (context_->errNo == XML_ERR_NO_MEMORY) {
    return LoadProblem::outOfMemory();
  }
  p.message = "no sigue las reglas del XML" +
              (e.line > 0 ? " en la línea " + std::to_string(e.line) +
                                (e.column > 0 ? ", columna " + std::to_string(e.column) : "")
                          : std::string());
  return p;
}

}  // namespace vestran::detail
