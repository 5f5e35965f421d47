/*
 * Holds one dBASE table in memory while its file stays open for this program alone. open() locks
 * the file, reads the header and every row into `rows_`, and sets the code page from what
 * findTableCodePage reports. A cursor (`position_`) walks the rows and skips deleted ones.
 * append() and edit() fill `buffer_` and set `mode_`; post() copies the buffer into `rows_` and
 * marks the table changed, and any move posts first. close() writes the whole file back in one
 * replacement, and only when something changed. Indexes are built on first use for a ';'-separated
 * list of field names, then kept up to date or dropped.
 */
#include "store/table/table.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <system_error>

#include "comun/Mensajes.hpp"
#include "store/dbase/dbase_values.hpp"
#include "store/dbase/field_types.hpp"
#include "store/errors.hpp"
#include "store/os/paths.hpp"
#include "store/os/replacing.hpp"
#include "store/table/table_files.hpp"
#include "store/text.hpp"

namespace vestran {

namespace fs = std::filesystem;

namespace {

// The largest magnitude a double can have and still convert to a 64-bit integer.
constexpr double kInt64Limit = 9223372036854774784.0;

// Opens the messages shown to the user, naming the table and its file as the user would see them.
std::string describeTable(std::string_view name, const fs::path& file) {
  return "La tabla " + std::string(name) + " (" + os::pathForUser(file) + ")";
}

// A locked error with nothing said after the first paragraph.
TableLockedError heldElsewhere(std::string_view name, const fs::path& file) {
  return heldByAnotherProgram(name, file, "");
}

// The error again, with a last line saying where it happened.
template <typename E>
[[noreturn]] void rethrowAt(const E& e, const ErrorPlace& p) {
  // Throws the same type E, so callers catching ConversionError or TableError still match, and
  // keeps the place and technical detail.
  throw E(std::string(e.what()) + "\nEn la tabla " + p.table + ", fila " + std::to_string(p.row) +
              ", campo " + p.field + ".",
          p, e.technicalDetail());
}

}  // namespace

// The second paragraph is `afterwards`, which lets a caller say what happens next.
TableLockedError heldByAnotherProgram(std::string_view table, const fs::path& file,
                                      std::string_view afterwards) {
  return TableLockedError(
      parrafos(
          {describeTable(table, file) + " " + std::string(kEstaAbiertaEnOtroPrograma), afterwards}),
      {.table = std::string(table), .file = file});
}

// The planner's code page serves until readContent puts in the one found for the file.
Table::Table() : codePage_(kPlannerCodePage) {}
Table::Table(Table&&) noexcept = default;
Table& Table::operator=(Table&&) noexcept = default;

Table::~Table() {
  if (!file_.isOpen()) return;
  try {
    close();
  } catch (...) {
    // A destructor cannot report; close() is the place to learn of a failed write.
  }
}

// Writes a table with the given fields and no rows: just the header and the end-of-file mark.
void Table::recreate(const fs::path& dir, std::string_view name, std::span<const FieldDef> fields,
                     TableFormat format) {
  const std::string base = tableBaseName(name);
  const fs::path target = dir / os::pathFromUtf8(base + ".DBF");
  const std::string bytes =
      dbase::serializeHeader(dbase::newTableHeader(fields, format)) + dbase::kEndOfFile;

  // A table another program holds is left alone: deleting it would pull it from under
  // the planner.
  for (const fs::path& existing : filesNamedIgnoringCase(dir, base + ".DBF")) {
    // The probe only tests whether another program holds the file, and it is dropped again at
    // once.
    try {
      os::ExclusiveFile probe = os::ExclusiveFile::open(existing);
    } catch (const os::FileHeld&) {
      throw heldElsewhere(base, existing);
    } catch (const os::FileError&) {
      // Not readable by us: replacing it below tells whether it can be replaced.
    }
    std::error_code ec;
    // Copies of the name in another letter case go; the target itself is kept so that the atomic
    // write below replaces it. Errors are ignored here and show up in that write.
    if (!fs::equivalent(existing, target, ec)) fs::remove(existing, ec);
  }
  // An index would describe rows that no longer exist, so every .MDX of the name is removed.
  for (const fs::path& index : filesNamedIgnoringCase(dir, base + ".MDX")) {
    std::error_code ignored;
    fs::remove(index, ignored);
  }
  try {
    os::writeFileAtomically(target, bytes, os::AtLink::replace);
  } catch (const os::FileError& e) {
    throw TableError("No se pudo crear la tabla " + base + ": " + os::describe(e.code()) + ".",
                     {.table = base, .file = target, .cause = e.code()});
  }
}

// A missing file is reported under the upper-case name the table is expected to have.
Table Table::open(const fs::path& dir, std::string_view name) {
  const std::string base = tableBaseName(name);
  const auto path = findTableFile(dir, base);
  if (!path) {
    throw TableError("No existe la tabla " + base + ": no se encontró " + base + ".DBF en " +
                         os::pathForUser(dir) + ".",
                     {.table = base, .file = dir / os::pathFromUtf8(base + ".DBF")});
  }
  return openAs(*path, base);
}

// The table takes its name from the file name.
Table Table::openFile(const fs::path& file) {
  return openAs(file, tableBaseName(os::pathToUtf8(file.filename())));
}

Table Table::openAs(const fs::path& path, const std::string& base) {
  std::error_code ec;
  // Checked first so that a missing file gives "does not exist" rather than an open failure.
  if (!fs::exists(path, ec)) {
    throw TableError(
        "No existe la tabla " + base + ": no se encontró " + os::pathForUser(path) + ".",
        {.table = base, .file = path});
  }
  Table t;
  t.name_ = base;
  // The outer try turns a failed allocation while the rows are read into OutOfMemoryError;
  // FileHeld is caught ahead of FileError so a held file gets the locked message.
  try {
    try {
      t.file_ = os::ExclusiveFile::open(path);
      t.readContent();
    } catch (const os::FileHeld&) {
      throw heldElsewhere(base, path);
    } catch (const os::FileError& e) {
      throw TableError("No se pudo abrir la tabla " + base + ": " + e.what(),
                       {.table = base, .file = path});
    }
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError("No hay memoria suficiente para leer la tabla " + base + " (" +
                               os::pathForUser(path) + ").",
                           {.table = base, .file = path});
  }
  // Leaves the cursor on the first live row, or at eof when there is none.
  t.first();
  return t;
}

void Table::readContent() {
  // The header first: a file far larger than its rows is refused before it is read.
  const std::uint64_t size = file_.size();
  const std::string start =
      file_.read(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, dbase::kLargestHeader)));
  try {
    // parseHeader is given the file size as well as the header bytes.
    header_ = dbase::parseHeader(start, size);
  } catch (const dbase::FormatError& e) {
    throw TableError(describeTable(name_, path()) + " no se puede leer: " + e.what() + ".",
                     {.table = name_, .file = path()});
  }
  headerBytes_ = start.substr(0, header_.headerLength);
  // All rows are read as one block: recordCount × recordLength bytes after the header.
  rows_ = file_.read(header_.headerLength,
                     static_cast<std::size_t>(header_.recordCount) * header_.recordLength);
  rowsInFile_ = header_.recordCount;
  indexFields();
  // The callback gives the text of every character field of every row, deleted rows included.
  codePageFound_ = findTableCodePage(header_, path(), [this] {
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < rowsInFile_; ++i) {
      for (const dbase::Field& f : header_.fields) {
        if (f.type == 'C') texts.push_back(value(f, record(i)));
      }
    }
    return texts;
  });
  codePage_ = CodePage(codePageFound_.number);
}

std::optional<std::string> Table::codePageNote() const {
  return vestran::codePageNote(codePageFound_, name_);
}

void Table::close() {
  if (!file_.isOpen()) return;
  mode_ = Mode::browse;  // a row neither posted nor moved past is not kept
  if (changed_) write();
  file_.close();
  indexes_.clear();
}

// changed_ is cleared only after the write succeeds, so a failed write is tried again at the next
// close().
void Table::write() {
  std::string header = headerBytes_;
  // The header copy is stamped with the row count before being written; `headerBytes_` itself is
  // left as read.
  dbase::stampHeader(header, static_cast<std::uint32_t>(rowsInFile_));
  const std::string_view end(&dbase::kEndOfFile, 1);
  try {
    // Header, rows and end-of-file byte go to the file as one replacement.
    file_.replaceContent({header, rows_, end});
  } catch (const os::FileHeld&) {
    throw heldElsewhere(name_, path());
  } catch (const os::FileError& e) {
    throw TableError("No se pudo guardar la tabla " + name_ + ": " + os::describe(e.code()) + ".",
                     {.table = name_, .file = path(), .cause = e.code()});
  }
  changed_ = false;
}

void Table::closeAndForget() {
  close();
  // Swapping with an empty string frees the memory, which clear() would keep.
  std::string().swap(rows_);
  std::string().swap(buffer_);
  rowsInFile_ = 0;
  position_ = 0;
}

// Hidden fields are left out. The pointers point into `header_.fields`.
std::vector<const dbase::Field*> Table::fields() const {
  std::vector<const dbase::Field*> visible;
  for (const dbase::Field& f : header_.fields) {
    if (!f.hidden) visible.push_back(&f);
  }
  return visible;
}

// True only when the code page, record length and every field's name, type, width and offset match
// in order, so a row's bytes mean the same in both tables.
bool Table::sameLayoutAs(const Table& other) const {
  if (codePage_.number() != other.codePage_.number() ||
      header_.fields.size() != other.header_.fields.size() ||
      header_.recordLength != other.header_.recordLength) {
    return false;
  }
  for (std::size_t i = 0; i < header_.fields.size(); ++i) {
    const dbase::Field& a = header_.fields[i];
    const dbase::Field& b = other.header_.fields[i];
    if (a.name != b.name || a.type != b.type || a.width != b.width || a.offset != b.offset) {
      return false;
    }
  }
  return true;
}

// Drops the first byte, the deletion flag.
std::string_view Table::rowBytes() const {
  const std::string_view r = currentRecord();
  return r.empty() ? r : r.substr(1);
}

// Counts live rows by scanning all of them.
std::size_t Table::rowCount() const {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rowsInFile_; ++i) n += isLive(i) ? 1 : 0;
  return n;
}

bool Table::isLive(std::size_t row) const {
  // With a record length of zero there are no flag bytes to read, and every row counts as live.
  return header_.recordLength == 0 || rows_[row * header_.recordLength] != dbase::kDeletedFlag;
}

void Table::skipDeleted() {
  while (position_ < rowsInFile_ && !isLive(position_)) ++position_;
}

void Table::postIfPending() {
  if (mode_ != Mode::browse) post();
}

// Posting first means a move never loses a pending row.
void Table::first() {
  postIfPending();
  position_ = 0;
  skipDeleted();
}

void Table::next() {
  postIfPending();
  // At the end the position stays at `rowsInFile_`, which eof() reports.
  if (position_ < rowsInFile_) ++position_;
  skipDeleted();
}

// A row being inserted is not at eof, even though it lies past the last row.
bool Table::eof() const { return mode_ != Mode::inserting && position_ >= rowsInFile_; }

std::size_t Table::rowNumber() const { return position_ + 1; }

bool Table::goToRow(std::size_t number) {
  // Checked before posting, so a refused move leaves a pending row pending. With 3 rows,
  // goToRow(3) puts the position at 2; goToRow(4) returns false.
  if (number == 0 || number > rowsInFile_ || !isLive(number - 1)) return false;
  postIfPending();
  position_ = number - 1;
  return true;
}

std::size_t Table::pendingRowNumber() const {
  // While inserting, this is the number the row will get: with 5 rows, 6.
  return mode_ == Mode::inserting ? rowsInFile_ + 1 : position_ + 1;
}

void Table::append() {
  postIfPending();
  // The empty record is built once and reused: live flag, each field's empty value, then space
  // padding to the record length.
  if (emptyRecord_.empty()) {
    emptyRecord_.assign(1, dbase::kLiveFlag);
    for (const dbase::Field& f : header_.fields)
      emptyRecord_ += dbase::emptyValue(f, header_.variant);
    emptyRecord_.resize(header_.recordLength, ' ');
  }
  buffer_ = emptyRecord_;
  mode_ = Mode::inserting;
}

void Table::reserveRows(std::size_t rows) {
  rows_.reserve(rows_.size() + rows * header_.recordLength);
}

// Posts any pending row first; at eof there is no row to edit, so it throws.
void Table::edit() {
  postIfPending();
  if (position_ >= rowsInFile_) throw std::logic_error("edit() at the end of " + name_);
  buffer_.assign(record(position_));
  mode_ = Mode::editing;
}

void Table::post() {
  if (mode_ == Mode::browse) return;
  if (mode_ == Mode::inserting) {
    // The new row goes at the end. With 5 rows, position becomes 5 and the count 6, and every
    // index gets the row.
    rows_ += buffer_;
    position_ = rowsInFile_++;
    for (auto& [names, idx] : indexes_) idx.add(position_, rowKey(idx, buffer_), keyOfRow(idx));
  } else {
    // `stored` is a view into `rows_`, so the key comparison must happen before the replace below
    // overwrites it.
    const std::string_view stored = record(position_);
    // An index whose key changed may now find another row first: it is built anew when
    // next needed.
    std::erase_if(indexes_, [&](const auto& entry) {
      return rowKey(entry.second, stored) != rowKey(entry.second, buffer_);
    });
    rows_.replace(position_ * header_.recordLength, header_.recordLength, buffer_);
  }
  mode_ = Mode::browse;
  changed_ = true;
}

void Table::indexFields() {
  fieldsByName_.clear();
  // Keys are upper case so that findField's first lookup matches callers' spelling. The pointers
  // point into `header_.fields`, so this is redone after each parse.
  for (const dbase::Field& f : header_.fields) fieldsByName_.emplace(asciiUpper(f.name), &f);
}

void Table::readFileBytes(const std::function<void(std::string_view)>& piece) const {
  // Reads the file in 1 MiB pieces: a 2.5 MiB file gives three pieces, the last 0.5 MiB. An empty
  // read ends early.
  constexpr std::size_t kPiece = 1 << 20;
  const std::uint64_t size = file_.size();
  for (std::uint64_t at = 0; at < size; at += kPiece) {
    const std::string bytes =
        file_.read(at, static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at)));
    if (bytes.empty()) break;
    piece(bytes);
  }
}

const dbase::Field* Table::findField(std::string_view name) const {
  // Callers spell field names in upper case: that costs one hash and no string.
  if (const auto it = fieldsByName_.find(name); it != fieldsByName_.end()) return it->second;
  // Falls back to a case-insensitive scan, then to fields whose name fills the dBASE III length
  // and matches the start of a longer name asked for.
  for (const dbase::Field& f : header_.fields) {
    if (equalsAsciiIgnoringCase(f.name, name)) return &f;
  }
  if (name.size() > dbase::kDbase3NameLength) {
    for (const dbase::Field& f : header_.fields) {
      if (f.name.size() == dbase::kDbase3NameLength &&
          equalsAsciiIgnoringCase(f.name, name.substr(0, dbase::kDbase3NameLength))) {
        return &f;
      }
    }
  }
  return nullptr;
}

const dbase::Field& Table::field(std::string_view name) const {
  if (const dbase::Field* f = findField(name)) return *f;
  throw TableError("La tabla " + name_ + " no tiene el campo " + std::string(name),
                   {.table = name_, .file = path(), .field = std::string(name)});
}

bool Table::hasField(std::string_view name) const { return findField(name) != nullptr; }

// A field of a numeric type with width zero holds no number.
bool Table::holdsNumbers(std::string_view name) const {
  const dbase::Field& f = field(name);
  return dbase::fieldType(f.type, header_.variant).holdsNumbers && f.width > 0;
}

// The type letter alone when the type has no words, otherwise the letter followed by the words in
// parentheses.
std::string Table::typeName(std::string_view name) const {
  const dbase::Field& f = field(name);
  const std::string_view words = dbase::fieldType(f.type, header_.variant).words;
  return std::string(1, f.type) + (words.empty() ? "" : " (" + std::string(words) + ")");
}

Table::WholeNumber Table::wholeNumber(std::string_view name) const {
  return wholeNumber(field(name));
}

// A blank value keeps WholeNumber's default state. A character field must parse as a 32-bit
// integer. Other fields must read as a finite number within kInt64Limit, and llround then rounds
// halves away from zero: 2.5 gives 3, -2.5 gives -3.
Table::WholeNumber Table::wholeNumber(const dbase::Field& f) const {
  const std::string_view raw = value(f, currentRecord());
  WholeNumber n;
  n.text = dbase::readText(f, header_.variant, raw, codePage_);
  if (trim(n.text).empty()) return n;
  n.state = WholeNumber::State::notANumber;
  if (f.type == 'C') {
    try {
      n.value = toInt32(n.text);
      n.state = WholeNumber::State::number;
    } catch (const ConversionError&) {
    }
    return n;
  }
  const auto number = dbase::readNumber(f, header_.variant, raw, codePage_);
  if (number && std::isfinite(*number) && *number <= kInt64Limit && *number >= -kInt64Limit) {
    n.value = std::llround(*number);
    n.state = WholeNumber::State::number;
  }
  return n;
}

std::string_view Table::currentRecord() const {
  // While a row is pending, reads see its unposted values.
  if (mode_ != Mode::browse) return buffer_;
  if (position_ >= rowsInFile_) throw std::logic_error("reading past the end of " + name_);
  return record(position_);
}

std::string_view Table::value(const dbase::Field& f, std::string_view record) const {
  // A field lying past a short record reads as empty; substr also cuts the width at the record's
  // end.
  if (f.offset >= record.size()) return {};
  return record.substr(f.offset, f.width);
}

ErrorPlace Table::placeOf(const dbase::Field& f, std::size_t row) const {
  return {.table = name_, .file = path(), .row = row, .field = f.name};
}

// Only a pending row can be set, and the bytes must fill the field exactly.
void Table::set(const dbase::Field& f, const std::string& bytes) {
  if (mode_ == Mode::browse) {
    throw std::logic_error("setting " + f.name + " of " + name_ + " outside append() or edit()");
  }
  // A record keeps its length whatever the value: the header says how wide each field is.
  if (bytes.size() != f.width || f.offset + f.width > buffer_.size()) {
    throw std::logic_error("value of " + std::to_string(bytes.size()) + " bytes for field " +
                           f.name + " of " + name_);
  }
  std::copy_n(bytes.data(), f.width, buffer_.begin() + static_cast<std::ptrdiff_t>(f.offset));
}

void Table::setText(std::string_view name, std::string_view value) { setText(field(name), value); }

void Table::setText(const dbase::Field& f, std::string_view value) {
  // Plain ASCII that fits goes straight into the row, as the code page would write it.
  if (f.type == 'C' && codePage_.keepsAscii() && value.size() <= f.width && isAscii(value) &&
      mode_ != Mode::browse && f.offset + f.width <= buffer_.size()) {
    const auto at = buffer_.begin() + static_cast<std::ptrdiff_t>(f.offset);
    std::fill_n(std::copy_n(value.data(), value.size(), at), f.width - value.size(), ' ');
    return;
  }
  std::size_t substituted = 0;
  std::string bytes;
  try {
    bytes = dbase::writeText(f, header_.variant, value, codePage_, &substituted);
  } catch (const ConversionError& e) {
    // Conversion and table errors are thrown again naming the table, row and field.
    rethrowAt(e, placeOf(f, pendingRowNumber()));
  } catch (const TableError& e) {
    rethrowAt(e, placeOf(f, pendingRowNumber()));
  }
  set(f, bytes);
  // Characters the code page could not hold are noted with the field, the row and the text as
  // given.
  if (substituted > 0) substitutions_.push_back({f.name, pendingRowNumber(), std::string(value)});
}

void Table::setInteger(std::string_view name, std::int64_t value) {
  setInteger(field(name), value);
}

void Table::setInteger(const dbase::Field& f, std::int64_t value) {
  try {
    set(f, dbase::writeInteger(f, header_.variant, value, codePage_));
  } catch (const TableError& e) {
    rethrowAt(e, placeOf(f, pendingRowNumber()));
  }
}

void Table::setLogical(std::string_view name, bool value) {
  const dbase::Field& f = field(name);
  set(f, dbase::writeLogical(f, header_.variant, value, codePage_));
}

std::string Table::text(std::string_view name) const { return text(field(name)); }

std::string Table::text(const dbase::Field& f) const {
  return dbase::readText(f, header_.variant, value(f, currentRecord()), codePage_);
}

std::string_view Table::storedValue(const dbase::Field& f) const {
  return value(f, currentRecord());
}

std::int64_t Table::integer(std::string_view name) const {
  const dbase::Field& f = field(name);
  const std::string_view raw = value(f, currentRecord());
  // The row named in an error is the pending row's number while editing or inserting.
  const std::size_t row = mode_ == Mode::browse ? rowNumber() : pendingRowNumber();
  try {
    if (f.type == 'C') {
      const std::string t = dbase::readText(f, header_.variant, raw, codePage_);
      // A blank character field reads as 0, and any other text must parse as a 32-bit integer.
      return trim(t).empty() ? 0 : toInt32(t);
    }
    const auto number = dbase::readNumber(f, header_.variant, raw, codePage_);
    // A value that reads as no number gives 0; one beyond kInt64Limit is a ConversionError.
    if (!number) return 0;
    if (*number > kInt64Limit || *number < -kInt64Limit) {
      const std::string t = dbase::readText(f, header_.variant, raw, codePage_);
      throw ConversionError(notAnInteger(t), {}, notAValidInteger(t));
    }
    return std::llround(*number);
  } catch (const ConversionError& e) {
    rethrowAt(e, placeOf(f, row));
  }
}

void Table::appendStoredKey(std::string& key, const dbase::Field& f,
                            std::string_view record) const {
  const std::string_view raw = value(f, record);
  if (f.type == 'C') {
    TableIndex::appendToKey(key, dbase::characterKey(raw));
  } else {
    TableIndex::appendToKey(key, dbase::readText(f, header_.variant, raw, codePage_));
  }
}

// Character values are encoded in the table's code page so they match stored keys. A value for any
// other field must be spelled as readText spells the stored one, or it never matches.
void Table::appendSearchKey(std::string& key, const dbase::Field& f, std::string_view value) const {
  if (f.type == 'C') {
    TableIndex::appendToKey(key, dbase::characterKey(codePage_.encode(value)));
  } else {
    TableIndex::appendToKey(key, value);
  }
}

std::string Table::rowKey(const TableIndex& idx, std::string_view record) const {
  std::string key = idx.emptyKey();
  for (const dbase::Field* f : idx.fields()) appendStoredKey(key, *f, record);
  return key;
}

// "CODIGO;FECHA" gives two fields. Each name must exist, since field() throws, and so does an
// empty name from a stray ';'.
std::vector<const dbase::Field*> Table::fieldList(std::string_view names) const {
  std::vector<const dbase::Field*> list;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = names.find(';', start);
    list.push_back(&field(names.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return list;
}

TableIndex::KeyOfRow Table::keyOfRow(const TableIndex& index) const {
  // Holds the table and the index by reference, so it is valid only while both exist.
  return [this, &index](std::size_t row) { return rowKey(index, record(row)); };
}

// Built on first use over the live rows and kept under the names string; post() adds rows to it,
// or drops it when a key changes.
TableIndex& Table::index(std::string_view names) {
  auto it = indexes_.find(names);
  if (it == indexes_.end()) {
    TableIndex idx(fieldList(names));
    idx.reserve(rowsInFile_);
    for (std::size_t i = 0; i < rowsInFile_; ++i) {
      if (isLive(i)) idx.add(i, rowKey(idx, record(i)), keyOfRow(idx));
    }
    it = indexes_.emplace(std::string(names), std::move(idx)).first;
  }
  return it->second;
}

// Posts first, so the pending row is part of the search; one value is needed per indexed field, in
// the index's order.
bool Table::locate(std::string_view names, std::initializer_list<std::string_view> values) {
  postIfPending();
  const TableIndex& idx = index(names);
  if (idx.fields().size() != values.size()) {
    throw std::logic_error("locate() on " + name_ + " with " + std::to_string(idx.fields().size()) +
                           " fields and " + std::to_string(values.size()) + " values");
  }
  std::string key = idx.emptyKey();
  auto value = values.begin();
  for (const dbase::Field* f : idx.fields()) appendSearchKey(key, *f, *value++);
  return locateIn(idx, key);
}

// One field's part of a search key, for composing keys passed to locateKey.
std::string Table::keyPart(std::string_view name, std::string_view value) const {
  std::string part;
  appendSearchKey(part, field(name), value);
  return part;
}

bool Table::locateKey(std::string_view names, std::string_view key) {
  postIfPending();
  return locateIn(index(names), key);
}

// On a miss the position is left where it was.
bool Table::locateIn(const TableIndex& idx, std::string_view key) {
  const auto found = idx.find(key, keyOfRow(idx));
  if (!found) return false;
  position_ = *found;
  return true;
}

}  // namespace vestran
