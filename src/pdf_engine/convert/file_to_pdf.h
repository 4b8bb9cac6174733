#pragma once
// One input of a combine turned into a PDF, chosen by its extension: PDFs as
// they are, images as image pages, office documents through LibreOffice (a
// .docx, .xlsx or .pptx falls back to a page of its text, an .rtf to its text
// without markup; a LibreOffice stopped at its deadline is an error), HTML
// printed by Chromium (else its text), anything else as plain text. Only
// regular files are converted: a pipe or a device is refused at once.

#include <cstdint>
#include <string>
#include <string_view>

namespace rz::engine {

struct ConversionResult {
  std::string pdf_path;  // the PDF that stands for the input
  bool created = false;  // false only for a PDF input used as it is
};

// Converts into "<working_folder>/<index>/<input stem>.pdf", so inputs that
// share a stem never meet and the merged outline names each input. The
// working folder also holds the helper programs' profiles and temporary
// files. Errors: EngineError::invalid with the reason a file cannot be
// converted; the errors of the fallback routes (io, zip, image) unchanged.
ConversionResult convert_file_to_pdf(const std::string& input, const std::string& working_folder,
                                     std::uint32_t index);

// The lowercased text after the last "." of the file name; empty when there
// is none or the name only starts with ".".
std::string lowercase_extension(const std::string& path);

// Whether the first bytes of a file fit what its office extension promises:
// docx, xlsx, pptx a ZIP or a compound file; doc, xls, ppt also RTF or
// markup; rtf "{\rtf". Other extensions always fit.
bool head_fits_extension(std::string_view head, std::string_view extension);

// Inputs read whole as text (plain or HTML) may not be larger.
inline constexpr std::uint64_t kTextInputLimit = std::uint64_t{128} << 20;

}  // namespace rz::engine
