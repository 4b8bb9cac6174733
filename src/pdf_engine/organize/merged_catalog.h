#pragma once
// The catalog of a merged document, besides its page tree and its outline.
//
// What every input brings is joined: optional content (each group keeps its
// on/off state), named destinations (a name taken by an earlier input gets
// "-N", N the input's position), page labels (moved to where the input's pages
// start) and form fields (they come with the widgets of the pages). The
// document-level entries (language, open action, metadata, attachments and
// document scripts, structure tree, viewer settings, the form's settings ...)
// are those of the last input, with every reference leading to the merged
// objects.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

class MergedCatalog {
 public:
  explicit MergedCatalog(rz::pdf::PdfDocument& output) : output_(output) {}

  // Call once the input's pages (and their annotations) are in the output;
  // `first_page` is the index of its first page there.
  void add(rz::pdf::PdfDocument& input, std::size_t first_page, std::size_t page_count,
           std::size_t input_number);

  // The document-level entries of `input`, the last input, whose pages are
  // `pages` in the output; call after add().
  void keep_document_entries(rz::pdf::PdfDocument& input, const std::vector<rz::pdf::PdfObject>& pages);

  // Writes the joined entries and the kept ones into the output's catalog.
  void write();

 private:
  void optional_content(rz::pdf::PdfDocument& input, const rz::pdf::PdfObject& properties);
  void named_destinations(rz::pdf::PdfDocument& input, std::size_t input_number);
  void page_labels(rz::pdf::PdfDocument& input, const rz::pdf::PdfObject& tree, std::size_t first_page,
                   std::size_t page_count);
  // `value` of `input`, brought into the output: direct values stay direct.
  rz::pdf::PdfObject bring(rz::pdf::PdfDocument& input, const rz::pdf::PdfObject& value);
  void write_form();
  void write_names();

  rz::pdf::PdfDocument& output_;
  rz::pdf::PdfObject ocgs_ = rz::pdf::PdfObject::array();
  rz::pdf::PdfObject off_ = rz::pdf::PdfObject::array();
  rz::pdf::PdfObject order_ = rz::pdf::PdfObject::array();
  rz::pdf::PdfObject rb_groups_ = rz::pdf::PdfObject::array();
  rz::pdf::PdfObject locked_ = rz::pdf::PdfObject::array();
  rz::pdf::PdfObject usage_ = rz::pdf::PdfObject::array();
  std::map<std::string, rz::pdf::PdfObject> destinations_;  // a name tree lists its keys in byte order
  std::map<std::int64_t, rz::pdf::PdfObject> labels_;
  bool any_labels_ = false;
  bool need_appearances_ = false;
  // The last input's entries, already in the output.
  std::vector<std::pair<std::string, rz::pdf::PdfObject>> kept_;
  rz::pdf::PdfObject kept_form_;   // its form's settings, without fields
  rz::pdf::PdfObject kept_names_;  // its name trees, without destinations
};

}  // namespace rz::engine
