#pragma once

// Inside the document service: what watches a parse. It keeps the parser's first error
// (libxml2 reports later ones that only follow from it), holds internal entities to a
// budget, holds every start tag to a number of attributes (in the bytes and in entities'
// texts), and tells a failed parse in the user's words. Not for use outside src/store/xml.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "store/os/file_error.hpp"
#include "store/xml/detail/attribute_scan.hpp"
#include "store/xml/document.hpp"

struct _xmlDoc;
struct _xmlParserCtxt;
struct _xmlEntity;
struct _xmlError;

namespace vestran::detail {

class ParseGuard {
 public:
  // Watches the parse by `context` of an input of `size` bytes that begins with `start`,
  // from now on, until destroyed.
  ParseGuard(_xmlParserCtxt* context, std::string_view start, std::uint64_t size);
  ~ParseGuard();
  ParseGuard(const ParseGuard&) = delete;
  ParseGuard& operator=(const ParseGuard&) = delete;

  // Why the parse failed, or why its document must not be used (entities past the
  // budget); nullopt when it succeeded.
  std::optional<LoadProblem> problem(bool parsed) const;

  // Lets the SAX callbacks find `listener` through listenerOf(), for the events of the
  // document itself; those of an entity's text, which libxml2 parses aside in a context of
  // its own, find none.
  void listen(void* listener) { listener_ = listener; }
  static void* listenerOf(void* context);

  // The guard of the parse by `context`; nullptr when none watches it.
  static ParseGuard* of(_xmlParserCtxt* context);
  // Sees the next bytes before the parser gets them; false when they must not reach it
  // (an element with too many attributes): the parse is then to stop.
  bool admit(std::string_view bytes) { return attributes_.read(bytes); }

 private:
  static void onError(void* context, _xmlError* error);
  static _xmlEntity* onEntity(void* context, const unsigned char* name);
  std::uint64_t expandedLength(_xmlEntity* entity, int depth);
  // Whether the elements of an entity's text have few enough attributes each, scanned once
  // per entity before libxml2 parses that text.
  bool admitEntityText(_xmlEntity* entity);

  _xmlParserCtxt* context_;
  std::string_view start_;
  struct FirstError {
    int code = 0;
    int line = 0;
    int column = 0;
    std::string message;
    std::string name1;  // the element or encoding the message is about
    std::string name2;
    int number1 = 0;
  };
  std::optional<FirstError> first_;
  std::uint64_t entityBudget_ = 0;
  std::uint64_t entityUse_ = 0;
  bool entityBudgetExceeded_ = false;
  std::unordered_map<const _xmlEntity*, std::uint64_t> expanded_;
  std::unordered_set<const _xmlEntity*> scannedEntities_;
  // The entity whose text has an element with too many attributes, and that element.
  std::string crowdedEntity_, crowdedElement_;
  void* listener_ = nullptr;
  AttributeScan attributes_;
};

struct FreeDoc {
  void operator()(_xmlDoc* doc) const;
};
using DocPtr = std::unique_ptr<_xmlDoc, FreeDoc>;

// What a guarded parse gives: the document, or why there is none.
struct ParseOutcome {
  DocPtr doc;
  std::optional<LoadProblem> problem;
};

// Parses an input of `size` bytes that begins with `start` in a new parser context,
// watched by a ParseGuard: `prepare` (may be empty) may change the context's SAX callbacks
// and give the guard a listener, then `read` runs the parser with the options it gets. No
// network access, no external entity or DTD is loaded.
ParseOutcome parseGuarded(std::string_view start, std::uint64_t size,
                          const std::function<void(_xmlParserCtxt*, ParseGuard&)>& prepare,
                          const std::function<_xmlDoc*(_xmlParserCtxt*, int)>& read);

// The same for a file, read in pieces as it is parsed, so that the whole file never sits
// in memory; `start` gets its first bytes (what tells its encoding and declaration),
// `options` are added to the parse's, and `seen` (may be empty) gets every piece of the
// file in order. Throws os::FileError when the file cannot be opened or read.
ParseOutcome parseFileGuarded(const std::filesystem::path& path, std::string& start,
                              const std::function<void(_xmlParserCtxt*, ParseGuard&)>& prepare,
                              int options, const std::function<void(std::string_view)>& seen = {});

// Runs the parser on bytes in memory, handing them over a piece at a time: libxml2 would
// otherwise copy them whole before it starts.
_xmlDoc* readInPieces(_xmlParserCtxt* context, std::string_view bytes, int options);

// Why a file that could not be read, or did not fit in memory, loads empty.
LoadProblem problemOfFile(const os::FileError& e);

}  // namespace vestran::detail
