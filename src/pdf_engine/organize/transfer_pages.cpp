#include "pdf_engine/organize/transfer_pages.h"

#include <algorithm>
#include <optional>
#include <set>

#include "pdf_engine/core/document_io.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/organize/page_labels.h"
#include "pdf_engine/organize/page_tree.h"
#include "pdf_engine/organize/removed_pages.h"
#include "pdf_engine/pdf/page_helpers.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;
using rz::pdf::PdfObjectId;

// After the copy a link whose page did not come along points at null.
void drop_links_leading_nowhere(std::vector<PdfObject>& pages) {
  std::set<PdfObjectId> arrived;
  for (const auto& page : pages) arrived.insert(page.id());
  for (auto& page : pages) {
    const PdfObject annots = page.get("Annots");
    if (!annots.is_array()) continue;
    PdfObject remaining = PdfObject::array();
    bool changed = false;
    for (const auto& annot : annots.items()) {
      if (annot.is_dictionary() && annot.get("Subtype").is_name("Link")) {
        PdfObject target = annot.get("Dest");
        if (target.is_null() && annot.get("A").get("S").is_name("GoTo")) target = annot.get("A").get("D");
        if (target.is_array()) {
          const PdfObject to = target.at(0);
          if (!to.is_indirect() || !arrived.count(to.id())) {
            changed = true;
            continue;
          }
        }
      }
      remaining.push_back(annot);
    }
    if (changed) page.set("Annots", remaining);
  }
}

// Copies the source's pages into the target at `at` (none: at the end).
std::pair<Bytes, std::uint32_t> transfer(PdfDocument& target, PdfDocument& source,
                                         std::optional<std::uint32_t> at) {
  write_inherited_attributes_onto_pages(target);
  write_inherited_attributes_onto_pages(source);
  const auto incoming = source.pages();
  // The source's names stay behind with its catalog.
  make_link_destinations_explicit(source, incoming);

  // Pages first, annotations after all of them: the copier turns a reference
  // to a page it has not copied yet into null, which would break every link
  // to a later page.
  std::vector<PdfObject> annotations;
  for (auto page : incoming) {
    annotations.push_back(page.get("Annots"));
    page.remove("Annots");
  }
  std::vector<PdfObject> copies;
  copies.reserve(incoming.size());
  for (const auto& page : incoming) copies.push_back(target.import_object(source, page));
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    if (annotations[i].is_null()) continue;
    PdfObject original = incoming[i];
    original.set("Annots", annotations[i]);
    try {
      rz::pdf::import_page_annotations(target, copies[i], source, original);
    } catch (const EngineError&) {
      // Annotations the form helper cannot place come over as they are.
      PdfObject annots = annotations[i].is_indirect() ? annotations[i] : source.add_object(annotations[i]);
      copies[i].set("Annots", target.import_object(source, annots));
    }
  }
  drop_links_leading_nowhere(copies);
  // The source's structure tree stays behind: keys into it would name
  // entries of the target's.
  for (auto& page : copies) {
    page.remove("StructParents");
    const PdfObject annots = page.get("Annots");
    for (std::size_t i = 0; i < annots.size(); ++i) {
      PdfObject annot = annots.at(i);
      if (annot.is_dictionary()) annot.remove("StructParent");
    }
  }

  auto pages = target.pages();
  const PageLabelRanges labels(target);
  const std::size_t index = at ? std::min<std::size_t>(*at, pages.size()) : pages.size();
  const auto origins = origins_with_inserted_pages(pages.size(), index, copies.size());
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(index), copies.begin(), copies.end());
  target.set_page_list(pages);
  labels.write(target, origins);
  target.raise_version(source.version());
  return {save_document_to_bytes(target), static_cast<std::uint32_t>(pages.size())};
}

}  // namespace

std::pair<Bytes, std::uint32_t> insert_pdf_pages_bytes(Bytes pdf,
                                                       const std::string& insert_pdf_path,
                                                       std::uint32_t after_page) {
  PdfDocument target = load_document(std::move(pdf));
  PdfDocument source = load_document_file(insert_pdf_path);
  return transfer(target, source, after_page);
}

std::pair<Bytes, std::uint32_t> copy_page_between_documents(Bytes source_pdf,
                                                            std::uint32_t page_num,
                                                            Bytes target_pdf) {
  // The page alone, with only what it uses: links to the rest of the source
  // and resources of other pages stay behind.
  PdfDocument source = load_document(std::move(source_pdf));
  reorder_document_pages(source, {page_num});
  PdfDocument target = load_document(std::move(target_pdf));
  return transfer(target, source, std::nullopt);
}

}  // namespace rz::engine
