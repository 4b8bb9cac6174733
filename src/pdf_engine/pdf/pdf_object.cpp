/*
 * Each PdfObject holds one qpdf handle built in place in its own storage, so copies of a PdfObject
 * refer to the same underlying object and an edit through one shows in the others. Factories build
 * new library objects, while container lookups answer a wrong type with null, false or empty, and
 * typed readers and edits throw on it. Edits of dictionary entries and array items go through
 * record_change before they touch the container, which lets an EditJournal recording on the same
 * thread put the earlier contents back. Stream data is decoded into a size-capped sink.
 */
#include "pdf_engine/pdf/pdf_object.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "pdf_engine/core/numbers.h"
#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

using rz::engine::EngineError;

// The library spells names with their leading slash and this interface without it: "Type" becomes
// "/Type" here, and name_value() and keys() strip it again.
std::string slash(std::string_view key) {
  std::string name;
  name.reserve(key.size() + 1);
  name += '/';
  name += key;
  return name;
}

// Does not return, so code after a call to it can rely on the type that was checked.
[[noreturn]] void wrong_type(const QPDFObjectHandle& h, const char* wanted) {
  auto copy = h;
  throw EngineError::pdf(std::string("expected ") + wanted + ", found " + copy.getTypeName());
}

// The length is passed along with the pointer, so zero bytes inside the data are kept.
std::string buffer_to_string(const std::shared_ptr<Buffer>& buffer) {
  if (!buffer || buffer->getSize() == 0) return {};
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// The dictionary an entry operation works on: the object itself, or a stream's dictionary.
QPDFObjectHandle dict_of(QPDFObjectHandle h) {
  // Anything else comes back as it is, even when it is no dictionary, so callers still have to
  // check isDictionary().
  if (h.isStream()) return h.getDict();
  return h;
}

}  // namespace

// One snapshot per changed container, taken before its first change. Snapshots are shallow: a
// nested container that changes gets an entry of its own.
struct EditJournal::State {
  struct Entry {
    QPDFObjectHandle container;
    std::map<std::string, QPDFObjectHandle> entries;  // a dictionary's
    std::vector<QPDFObjectHandle> items;              // an array's
  };
  // Addresses of the objects already recorded. They stay unique because the handle kept in each
  // entry holds its object alive, so its address cannot be reused meanwhile.
  std::set<const void*> seen;
  std::vector<Entry> entries;
};

namespace {

// One journal per thread at most; edits made on another thread are not recorded by it.
thread_local EditJournal::State* active_journal = nullptr;

// Called before `container` (a dictionary or an array) changes.
void record_change(QPDFObjectHandle& container) {
  EditJournal::State* journal = active_journal;
  // Only the first change of a container counts. If an entry goes from 1 to 2 and then to 3, the
  // snapshot holds 1, and a second snapshot would wrongly restore 2.
  if (!journal || !journal->seen.insert(container.getObjectPtr()).second) return;
  EditJournal::State::Entry entry{container, {}, {}};
  if (container.isDictionary()) {
    entry.entries = container.getDictAsMap();
  } else {
    entry.items = container.getArrayAsVector();
  }
  journal->entries.push_back(std::move(entry));
}

}  // namespace

// A second journal on the same thread is refused before it touches active_journal, so the one
// already recording carries on undisturbed.
EditJournal::EditJournal() : state_(std::make_unique<State>()) {
  if (active_journal) throw std::logic_error("an edit journal is already recording on this thread");
  active_journal = state_.get();
}

// Ending a journal stops the recording and keeps the edits; going back takes an explicit undo()
// before this.
EditJournal::~EditJournal() {
  if (active_journal == state_.get()) active_journal = nullptr;
}

// Works on the library handles directly, so restoring is not itself recorded. Each container
// appears once, so the order of the entries does not matter.
void EditJournal::undo() {
  guarded([&] {
    for (auto& entry : state_->entries) {
      auto& h = entry.container;
      if (h.isDictionary()) {
        // Keys added since the snapshot go first, then the old values return: with {A: 1} recorded
        // and {A: 2, B: 3} present, B is removed and A becomes 1 again. getKeys() returns a
        // separate set, so removing while looping over it is sound.
        for (const auto& key : h.getKeys()) {
          if (!entry.entries.count(key)) h.removeKey(key);
        }
        for (const auto& [key, value] : entry.entries) h.replaceKey(key, value);
      } else if (h.isArray()) {
        h.setArrayFromVector(entry.items);
      }
    }
  });
  // The journal is still active after an undo, and forgetting what it has seen makes the next
  // change take a new snapshot.
  state_->entries.clear();
  state_->seen.clear();
}

PdfObject::PdfObject() { Access::construct(*this); }
PdfObject::PdfObject(const PdfObject& other) {
  // The handle must exist in the storage before it can be assigned to; the destructor ends its
  // life by hand for the same reason.
  Access::construct(*this);
  H(*this) = Access::handle(other);
}
PdfObject::PdfObject(PdfObject&& other) noexcept {
  Access::construct(*this);
  H(*this) = std::move(H(other));
}
PdfObject& PdfObject::operator=(const PdfObject& other) {
  H(*this) = Access::handle(other);
  return *this;
}
PdfObject& PdfObject::operator=(PdfObject&& other) noexcept {
  H(*this) = std::move(H(other));
  return *this;
}
PdfObject::~PdfObject() { H(*this).~QPDFObjectHandle(); }

PdfObject PdfObject::null() { return W(QPDFObjectHandle::newNull()); }
PdfObject PdfObject::boolean(bool value) { return W(QPDFObjectHandle::newBool(value)); }
PdfObject PdfObject::integer(std::int64_t value) {
  return W(QPDFObjectHandle::newInteger(static_cast<long long>(value)));
}

PdfObject PdfObject::real(double value, int decimals) {
  std::string text = rz::engine::format_fixed(value, decimals);
  // Trailing zeros are dropped only after a decimal point, so "1.500" becomes "1.5" and "2.000"
  // becomes "2", while "100" is not cut down to "1".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A small negative value can round to "-0.00", which the trimming above leaves as "-0".
  if (text == "-0") text = "0";
  return W(QPDFObjectHandle::newReal(text));
}

PdfObject PdfObject::name(std::string_view name) { return W(QPDFObjectHandle::newName(slash(name))); }
PdfObject PdfObject::string(std::string_view bytes) {
  return W(QPDFObjectHandle::newString(std::string(bytes)));
}
// Takes UTF-8 and lets the library choose the PDF text encoding, whereas string() stores the bytes
// as given.
PdfObject PdfObject::text_string(std::string_view utf8) {
  return W(QPDFObjectHandle::newUnicodeString(std::string(utf8)));
}

PdfObject PdfObject::array(std::vector<PdfObject> items) {
  std::vector<QPDFObjectHandle> handles;
  handles.reserve(items.size());
  // The vector is this function's own, so moving its handles out leaves the caller's objects
  // intact.
  for (auto& item : items) handles.push_back(std::move(H(item)));
  return W(QPDFObjectHandle::newArray(handles));
}
PdfObject PdfObject::array(std::initializer_list<PdfObject> items) {
  return array(std::vector<PdfObject>(items));
}
PdfObject PdfObject::dictionary() { return W(QPDFObjectHandle::newDictionary()); }

PdfObject PdfObject::parse(std::string_view text) {
  return guarded([&] { return W(QPDFObjectHandle::parse(std::string(text))); });
}

PdfObject::Type PdfObject::type() const {
  auto h = H(*this);
  switch (h.getTypeCode()) {
    case ::ot_uninitialized:
    // A handle without an object counts as null, in agreement with is_null().
    case ::ot_null: return Type::Null;
    case ::ot_boolean: return Type::Boolean;
    case ::ot_integer: return Type::Integer;
    case ::ot_real: return Type::Real;
    case ::ot_string: return Type::String;
    case ::ot_name: return Type::Name;
    case ::ot_array: return Type::Array;
    case ::ot_dictionary: return Type::Dictionary;
    case ::ot_stream: return Type::Stream;
    default: return Type::Other;
  }
}

std::string PdfObject::type_name() const { return H(*this).getTypeName(); }
// A default-constructed handle holds no object yet; it stands for null.
bool PdfObject::is_null() const {
  auto h = H(*this);
  return !h.isInitialized() || h.isNull();
}
bool PdfObject::is_boolean() const { return H(*this).isBool(); }
bool PdfObject::is_integer() const { return H(*this).isInteger(); }
bool PdfObject::is_real() const { return H(*this).isReal(); }
bool PdfObject::is_number() const { return H(*this).isNumber(); }
bool PdfObject::is_name() const { return H(*this).isName(); }
bool PdfObject::is_name(std::string_view name) const { return H(*this).isNameAndEquals(slash(name)); }
bool PdfObject::is_string() const { return H(*this).isString(); }
bool PdfObject::is_array() const { return H(*this).isArray(); }
bool PdfObject::is_dictionary() const { return H(*this).isDictionary(); }
bool PdfObject::is_stream() const { return H(*this).isStream(); }

bool PdfObject::is_indirect() const { return H(*this).isIndirect(); }
PdfObjectId PdfObject::id() const {
  const auto og = H(*this).getObjGen();
  // Direct objects have number 0 in the library and get the default id.
  if (og.getObj() <= 0) return {};
  return {static_cast<std::uint32_t>(og.getObj()), static_cast<std::uint16_t>(og.getGen())};
}
// Compares identity, not content: two separate dictionaries with equal entries are different
// objects.
bool PdfObject::same_object(const PdfObject& other) const {
  return H(*this).isSameObjectAs(Access::handle(other));
}

bool PdfObject::boolean_value() const {
  auto h = H(*this);
  // Checked first because the library's own accessor may only warn about a wrong type and go on
  // with a default such as false; the other value readers do likewise.
  if (!h.isBool()) wrong_type(h, "boolean");
  return h.getBoolValue();
}
std::int64_t PdfObject::integer_value() const {
  auto h = H(*this);
  if (!h.isInteger()) wrong_type(h, "integer");
  return h.getIntValue();
}
double PdfObject::number_value() const {
  auto h = H(*this);
  if (!h.isNumber()) wrong_type(h, "number");
  return h.getNumericValue();
}
std::string PdfObject::name_value() const {
  auto h = H(*this);
  if (!h.isName()) wrong_type(h, "name");
  return h.getName().substr(1);
}
std::string PdfObject::string_bytes() const {
  auto h = H(*this);
  if (!h.isString()) wrong_type(h, "string");
  return h.getStringValue();
}

bool PdfObject::has(std::string_view key) const {
  auto d = dict_of(H(*this));
  return d.isDictionary() && d.hasKey(slash(key));
}
// A missing key or a non-dictionary gives null instead of throwing, so lookups can be chained, as
// in get("A").get("B").
PdfObject PdfObject::get(std::string_view key) const {
  auto d = dict_of(H(*this));
  if (!d.isDictionary()) return {};
  return W(d.getKey(slash(key)));
}
// On a stream this edits its dictionary. Setting a null value removes the key, as the library
// treats the two alike.
void PdfObject::set(std::string_view key, const PdfObject& value) {
  auto d = dict_of(H(*this));
  if (!d.isDictionary()) wrong_type(d, "dictionary");
  record_change(d);
  guarded([&] { d.replaceKey(slash(key), Access::handle(value)); });
}
void PdfObject::remove(std::string_view key) {
  auto d = dict_of(H(*this));
  const std::string name = slash(key);
  // Removing what is not there changes nothing, and need not be recorded.
  if (!d.isDictionary() || !d.hasKey(name)) return;
  record_change(d);
  d.removeKey(name);
}
std::vector<std::string> PdfObject::keys() const {
  std::vector<std::string> result;
  auto d = dict_of(H(*this));
  if (!d.isDictionary()) return result;
  for (const auto& key : d.getKeys()) result.push_back(key.substr(1));
  return result;
}

std::size_t PdfObject::size() const {
  auto h = H(*this);
  return h.isArray() ? static_cast<std::size_t>(h.getArrayNItems()) : 0;
}
PdfObject PdfObject::at(std::size_t index) const {
  auto h = H(*this);
  // The index is compared at full width before it is narrowed to int, so a huge value cannot wrap
  // round to a valid position.
  if (!h.isArray() || index >= static_cast<std::size_t>(h.getArrayNItems())) return {};
  return W(h.getArrayItem(static_cast<int>(index)));
}
std::vector<PdfObject> PdfObject::items() const {
  std::vector<PdfObject> result;
  auto h = H(*this);
  if (!h.isArray()) return result;
  for (auto& item : h.getArrayAsVector()) result.push_back(W(item));
  return result;
}
void PdfObject::push_back(const PdfObject& value) {
  auto h = H(*this);
  if (!h.isArray()) wrong_type(h, "array");
  record_change(h);
  guarded([&] { h.appendItem(Access::handle(value)); });
}
void PdfObject::set_at(std::size_t index, const PdfObject& value) {
  auto h = H(*this);
  if (!h.isArray()) wrong_type(h, "array");
  if (index >= size()) throw EngineError::pdf("array index out of range");
  record_change(h);
  guarded([&] { h.setArrayItem(static_cast<int>(index), Access::handle(value)); });
}
void PdfObject::insert_at(std::size_t index, const PdfObject& value) {
  auto h = H(*this);
  if (!h.isArray()) wrong_type(h, "array");
  // An index equal to the size is allowed and appends: with three items, 3 is accepted here but
  // refused by set_at() and erase_at().
  if (index > size()) throw EngineError::pdf("array index out of range");
  record_change(h);
  guarded([&] { h.insertItem(static_cast<int>(index), Access::handle(value)); });
}
void PdfObject::erase_at(std::size_t index) {
  auto h = H(*this);
  if (!h.isArray()) wrong_type(h, "array");
  if (index >= size()) throw EngineError::pdf("array index out of range");
  record_change(h);
  guarded([&] { h.eraseItem(static_cast<int>(index)); });
}

// The result is the stream's live dictionary, so edits made through it change the stream.
PdfObject PdfObject::stream_dict() const {
  auto h = H(*this);
  if (!h.isStream()) wrong_type(h, "stream");
  return W(h.getDict());
}
namespace {

// Collects decoded data and stops the decoding once it passes the limit.
class CappedPipeline : public Pipeline {
 public:
  CappedPipeline(std::string& out, std::size_t limit) : Pipeline("capped", nullptr), out_(out), limit_(limit) {}
  void write(unsigned char const* data, size_t len) override {
    // The text held never exceeds the limit, so the subtraction cannot wrap. With a limit of 100
    // and 90 bytes held, 10 more pass and 11 throw, with none of the 11 stored.
    if (len > limit_ - out_.size()) {
      // Set before throwing, because the library may catch the exception itself; the flag still
      // tells stream_data() why decoding stopped.
      over_ = true;
      throw std::length_error("stream data past the limit");
    }
    out_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  bool over() const { return over_; }

 private:
  std::string& out_;
  std::size_t limit_;
  bool over_ = false;
};

}  // namespace

std::string PdfObject::stream_data(std::size_t limit) const {
  auto h = H(*this);
  if (!h.isStream()) wrong_type(h, "stream");
  std::string data;
  CappedPipeline pipe(data, limit);
  bool filtered = false;
  // Generalized decoding undoes general-purpose filters such as Flate, but not image codecs such
  // as DCT.
  guarded([&] { h.pipeStreamData(&pipe, &filtered, 0, qpdf_dl_generalized, false, false); });
  if (pipe.over()) {
    // The shift turns bytes into whole MiB, rounding down: 67108864 is reported as 64.
    throw EngineError::pdf("a stream's data is larger than " + std::to_string(limit >> 20) +
                           " MiB once decoded");
  }
  if (!filtered) throw EngineError::pdf("getStreamData called on unfilterable stream");
  return data;
}
// Tells whether the filters can be undone, not whether the data is intact, so stream_data() can
// still throw after a true answer.
bool PdfObject::stream_decodable() const {
  auto h = H(*this);
  if (!h.isStream()) return false;
  try {
    // With no pipeline the library only answers whether it could filter the data.
    return h.pipeStreamData(nullptr, 0, qpdf_dl_generalized, false, false);
  } catch (const std::exception&) {
    return false;
  }
}
std::string PdfObject::raw_stream_data() const {
  auto h = H(*this);
  if (!h.isStream()) wrong_type(h, "stream");
  return guarded([&] { return buffer_to_string(h.getRawStreamData()); });
}
void PdfObject::set_stream_data(std::string data) {
  auto h = H(*this);
  if (!h.isStream()) wrong_type(h, "stream");
  guarded([&] {
    // Null filter and parameters mark the new data as plain; old ones left in place would have
    // readers decode bytes that are not encoded.
    h.replaceStreamData(data, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    h.getDict().removeKey("/DecodeParms");
  });
}
// Stores the bytes without encoding them, so the caller must pass data already encoded as `filter`
// and `decode_parms` say.
void PdfObject::set_raw_stream_data(std::string data, const PdfObject& filter, const PdfObject& decode_parms) {
  auto h = H(*this);
  if (!h.isStream()) wrong_type(h, "stream");
  guarded([&] { h.replaceStreamData(data, Access::handle(filter), Access::handle(decode_parms)); });
}

// Containers are copied down to their indirect references, which still name the same objects. A
// direct scalar is returned as it is, and an indirect one becomes a direct copy.
PdfObject PdfObject::copy() const {
  auto h = H(*this);
  return guarded([&] {
    if (h.isStream()) return W(h.copyStream());
    if (h.isArray() || h.isDictionary()) return W(h.shallowCopy());
    return W(h.isIndirect() ? h.shallowCopy() : h);
  });
}

std::string PdfObject::unparse() const {
  auto h = H(*this);
  // An indirect dictionary or array is written out as its content rather than as a reference;
  // references inside it stay references.
  return guarded([&] { return h.unparseResolved(); });
}

}  // namespace rz::pdf
