/*
 * Turns the text of an inline image, from BI to EI, into an image XObject, so that the code for
 * ordinary images can work on it. It finds where the dictionary ends, writes short keys and values
 * in full, looks up named colour spaces in the resources, and settles where the data ends. The
 * data keeps its encoding and moves over together with its filter. Anything that cannot be taken
 * apart this way ends in an EngineError.
 */
#include "pdf_engine/redact/inline_image.h"

#include <map>

#include "pdf_engine/core/engine_error.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

bool is_white(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

const std::map<std::string, std::string>& key_names() {
  static const std::map<std::string, std::string> names = {
      {"BPC", "BitsPerComponent"},
      {"CS", "ColorSpace"},
      {"D", "Decode"},
      {"DP", "DecodeParms"},
      {"F", "Filter"},
      {"H", "Height"},
      {"IM", "ImageMask"},
      {"I", "Interpolate"},
      {"W", "Width"},
      {"L", "Length"},
  };
  return names;
}

const std::map<std::string, std::string>& value_names() {
  static const std::map<std::string, std::string> names = {
      {"G", "DeviceGray"},       {"RGB", "DeviceRGB"},      {"CMYK", "DeviceCMYK"}, {"I", "Indexed"},
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"},   {"Fl", "FlateDecode"},
      {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"}, {"DCT", "DCTDecode"},
  };
  return names;
}

// A name written in its short inline form, in full.
PdfObject full_name(const PdfObject& value) {
  if (!value.is_name()) return value;
  const auto found = value_names().find(value.name_value());
  return found == value_names().end() ? value : PdfObject::name(found->second);
}

// A Filter may be one name or an array of them; items that are not names pass through unchanged.
PdfObject full_names(const PdfObject& value) {
  if (!value.is_array()) return full_name(value);
  PdfObject out = PdfObject::array();
  for (const auto& item : value.items()) out.push_back(full_name(item));
  return out;
}

}  // namespace

PdfObject inline_image_to_xobject(rz::pdf::PdfDocument& document, std::string_view text,
                                  const PdfObject& resources) {
  // The size is tested first, so that taking the last two characters stays inside the text.
  if (text.size() < 7 || text.substr(0, 2) != "BI" || text.substr(text.size() - 2) != "EI") {
    throw EngineError::invalid("an inline image is not complete");
  }
  // The dictionary ends at the first ID operator that leaves a readable
  // dictionary before it (a value could contain the letters ID).
  PdfObject inline_dict;
  std::size_t data_start = 0;
  for (std::size_t pos = text.find("ID", 2); pos != text.npos; pos = text.find("ID", pos + 1)) {
    // ID counts only with white space on both sides, so the letters in a name such as /IDx are
    // passed over. The search starts at 2, which keeps pos - 1 inside the text.
    if (!is_white(text[pos - 1]) || pos + 2 >= text.size() || !is_white(text[pos + 2])) continue;
    try {
      inline_dict = PdfObject::parse("<<" + std::string(text.substr(2, pos - 2)) + ">>");
    } catch (const EngineError&) {
      // An ID inside a string, as in (a ID b), cuts the string in half and the parse fails; the
      // search then goes on to the next one.
      continue;
    }
    // Skips the two letters and exactly one white space character. Further ones may already be
    // image data.
    data_start = pos + 3;
    break;
  }
  if (!inline_dict.is_dictionary()) throw EngineError::invalid("an inline image's dictionary cannot be read");

  PdfObject dict = PdfObject::dictionary();
  dict.set("Type", PdfObject::name("XObject"));
  dict.set("Subtype", PdfObject::name("Image"));
  for (const auto& key : inline_dict.keys()) {
    const auto found = key_names().find(key);
    const std::string full = found == key_names().end() ? key : found->second;
    // The new stream gets a length of its own.
    if (full == "Length") continue;
    PdfObject value = inline_dict.get(key);
    if (full == "Filter") value = full_names(value);
    if (full == "ColorSpace") {
      // The short names win over the resources: G means DeviceGray even if a colour space is
      // registered as G. Other names are looked up, since an XObject cannot reach the resources of
      // the content by name.
      if (value.is_name() && !value_names().count(value.name_value()) &&
          resources.get("ColorSpace").has(value.name_value())) {
        value = resources.get("ColorSpace").get(value.name_value());
      } else if (value.is_array()) {
        // [/I /RGB 255 <...>]: the base space may be abbreviated as well.
        PdfObject expanded = PdfObject::array();
        for (const auto& item : value.items()) expanded.push_back(full_name(item));
        value = expanded;
      } else {
        value = full_name(value);
      }
    }
    dict.set(full, value);
  }

  // The data runs up to the white space before EI. Without filters its size
  // is known, which settles where it ends when the data itself ends in white space.
  std::size_t data_end = text.size() - 2;
  // Takes off one character at most, because more white space could belong to the data.
  if (data_end > data_start && is_white(text[data_end - 1])) --data_end;
  if (data_end < data_start) data_end = data_start;
  std::string data(text.substr(data_start, data_end - data_start));
  const PdfObject filter = dict.get("Filter");
  if (filter.is_null() || (filter.is_array() && filter.size() == 0)) {
    const PdfObject w = dict.get("Width"), h = dict.get("Height"), bpc = dict.get("BitsPerComponent");
    if (w.is_integer() && h.is_integer() && w.integer_value() > 0 && h.integer_value() > 0) {
      std::int64_t components = 1;
      const PdfObject space = dict.get("ColorSpace");
      if (space.is_name("DeviceRGB") || space.is_name("CalRGB")) components = 3;
      if (space.is_name("DeviceCMYK")) components = 4;
      const std::int64_t bits = bpc.is_integer() ? bpc.integer_value() : 1;
      // Rows are padded to whole bytes. An image of 4 x 2 pixels in DeviceRGB with 8 bits has rows
      // of 12 bytes, 24 in all; if its last byte happens to be a line feed that was cut off above,
      // it is taken back here.
      const std::int64_t row = (w.integer_value() * components * bits + 7) / 8;
      const std::int64_t expected = row * h.integer_value();
      // When the text holds fewer bytes than expected, the data stays as it was cut above.
      if (expected > 0 && static_cast<std::uint64_t>(expected) <= text.size() - 2 - data_start) {
        data.assign(text.substr(data_start, static_cast<std::size_t>(expected)));
      }
    }
  }
  PdfObject stream = document.new_stream("", dict);
  // The bytes are still encoded, so they go in as raw data with the filter and parameters that
  // describe them.
  stream.set_raw_stream_data(std::move(data), filter, dict.get("DecodeParms"));
  return stream;
}

}  // namespace rz::engine
