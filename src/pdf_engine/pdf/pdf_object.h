#pragma once
// The PDF object model the engine works with. A PdfObject is a cheap handle
// (copying it shares the object, like a reference); changing a dictionary or
// array through any handle changes it for every holder. Use copy() for an
// independent direct copy.
//
// This header and the rest of src/pdf_engine/pdf/ are the only place that
// knows the PDF library; nothing else includes its headers.
//
// Lookups are tolerant: get() on a missing key, or on something that is not a
// dictionary, gives a null object. Value accessors (integer_value() ...) throw
// EngineError::pdf when the object has another type.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rz::pdf {

struct PdfObjectId {
  std::uint32_t number = 0;
  std::uint16_t generation = 0;
  auto operator<=>(const PdfObjectId&) const = default;
};

// What any one stream may decode to.
inline constexpr std::size_t kMaxDecodedStream = std::size_t{256} << 20;

class PdfObject {
 public:
  enum class Type { Null, Boolean, Integer, Real, String, Name, Array, Dictionary, Stream, Other };

  PdfObject();  // the null object
  PdfObject(const PdfObject& other);
  PdfObject(PdfObject&& other) noexcept;
  PdfObject& operator=(const PdfObject& other);
  PdfObject& operator=(PdfObject&& other) noexcept;
  ~PdfObject();

  // Direct values.
  static PdfObject null();
  static PdfObject boolean(bool value);
  static PdfObject integer(std::int64_t value);
  // A real written with exactly `decimals` digits after the point (locale-free,
  // never inf or nan: a non-finite value is written as 0).
  static PdfObject real(double value, int decimals = 4);
  // `name` without the leading slash.
  static PdfObject name(std::string_view name);
  // A string of raw bytes.
  static PdfObject string(std::string_view bytes);
  // A text string from UTF-8: PDFDocEncoding when it can hold the text,
  // otherwise UTF-16BE with its byte-order mark.
  static PdfObject text_string(std::string_view utf8);
  static PdfObject array(std::vector<PdfObject> items = {});
  static PdfObject array(std::initializer_list<PdfObject> items);
  static PdfObject dictionary();
  // Parses one object written in PDF syntax ("[0 0 595 842]", "<< /Type /Page >>").
  // Throws EngineError::pdf. Indirect references are not allowed here.
  static PdfObject parse(std::string_view text);

  Type type() const;
  // "null", "boolean", "integer", "real", "string", "name", "array", "dictionary", "stream", ...
  std::string type_name() const;
  bool is_null() const;
  bool is_boolean() const;
  bool is_integer() const;
  bool is_real() const;
  bool is_number() const;  // integer or real
  bool is_name() const;
  bool is_name(std::string_view name) const;  // a name equal to `name` (no slash)
  bool is_string() const;
  bool is_array() const;
  bool is_dictionary() const;  // streams are not dictionaries; use stream_dict()
  bool is_stream() const;

  // Indirect objects (those with an object number) are what the file refers to
  // with "n g R". A handle obtained from a dictionary or array entry that holds a
  // reference is indirect.
  bool is_indirect() const;
  PdfObjectId id() const;  // {0,0} for direct objects
  // Same underlying object (identity, not equality).
  bool same_object(const PdfObject& other) const;

  bool boolean_value() const;
  std::int64_t integer_value() const;
  double number_value() const;  // integer or real
  std::string name_value() const;  // without the slash
  std::string string_bytes() const;  // the raw bytes of a string

  // Dictionaries (and the dictionary of a stream, when called on a stream).
  bool has(std::string_view key) const;
  PdfObject get(std::string_view key) const;
  void set(std::string_view key, const PdfObject& value);
  void remove(std::string_view key);
  std::vector<std::string> keys() const;  // without slashes

  // Arrays.
  std::size_t size() const;  // 0 for non-arrays
  PdfObject at(std::size_t index) const;  // null when out of range
  std::vector<PdfObject> items() const;
  void push_back(const PdfObject& value);
  void set_at(std::size_t index, const PdfObject& value);
  void insert_at(std::size_t index, const PdfObject& value);
  void erase_at(std::size_t index);

  // Streams.
  PdfObject stream_dict() const;
  // The stream's data with every filter removed; throws EngineError::pdf when a
  // filter cannot be decoded, or when the data grows past `limit` bytes (a few
  // kilobytes of Flate data can inflate to gigabytes).
  std::string stream_data(std::size_t limit = kMaxDecodedStream) const;
  // Whether stream_data() can remove every filter (false for DCT, JBIG2, ...).
  bool stream_decodable() const;
  std::string raw_stream_data() const;
  // Replaces the data with unfiltered bytes (Filter and DecodeParms removed).
  void set_stream_data(std::string data);
  // Replaces the data with already-encoded bytes and their Filter/DecodeParms.
  void set_raw_stream_data(std::string data, const PdfObject& filter, const PdfObject& decode_parms);

  // An independent direct copy of a dictionary or array (nested direct values
  // copied, references kept), or of a stream (a new stream with copied data).
  PdfObject copy() const;

  // The object in PDF syntax (for messages and tests).
  std::string unparse() const;

 private:
  friend struct Access;
  alignas(8) unsigned char storage_[16];
};

// While it lives, every change this thread makes through PdfObject to a
// dictionary or an array is recorded, so that undo() can put them back. One
// loaded document then serves many edits in turn (the parts of a split)
// instead of being read again for each. Not recorded: stream data, new
// objects (harmless: the writer keeps only what the trailer reaches) and what
// PdfDocument changes itself (set_page_list).
class EditJournal {
 public:
  EditJournal();   // one at a time per thread
  ~EditJournal();  // stops recording; does not undo
  EditJournal(const EditJournal&) = delete;
  EditJournal& operator=(const EditJournal&) = delete;

  // Every recorded dictionary and array gets back the entries it had when it
  // was first changed; then recording starts afresh.
  void undo();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace rz::pdf
