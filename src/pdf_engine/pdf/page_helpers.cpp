#include "pdf_engine/pdf/page_helpers.h"

#include <map>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>

#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

// Popups, replies and /P must point at the copies, not at the originals.
void relink_copied_annotations(QPDFObjectHandle page, const std::map<QPDFObjGen, QPDFObjectHandle>& copies) {
  auto annots = page.getKey("/Annots");
  if (!annots.isArray()) return;
  for (auto annot : annots.aitems()) {
    if (!annot.isDictionary()) continue;
    if (annot.hasKey("/P")) annot.replaceKey("/P", page);
    for (const char* key : {"/Popup", "/IRT", "/Parent"}) {
      auto target = annot.getKey(key);
      if (!target.isIndirect()) continue;
      const auto found = copies.find(target.getObjGen());
      if (found != copies.end()) annot.replaceKey(key, found->second);
    }
  }
}

}  // namespace

PdfObject duplicate_page(PdfDocument& document, const PdfObject& page) {
  return guarded([&] {
    QPDF& qpdf = DocumentAccess::qpdf(document);
    auto original = H(page);
    // Direct entries (Rotate, a direct Contents array) are copied, references shared.
    auto copy = qpdf.makeIndirectObject(original.shallowCopy());
    auto contents = copy.getKey("/Contents");
    if (contents.isArray() && contents.isIndirect()) {
      copy.replaceKey("/Contents", QPDFObjectHandle::newArray(contents.getArrayAsVector()));
    }
    copy.removeKey("/Annots");
    auto annots = original.getKey("/Annots");
    if (!annots.isArray() || annots.getArrayNItems() == 0) return W(copy);

    // Each annotation belongs to one page: the copy gets its own. Form fields
    // need new fields beside the old ones, which the form helper makes.
    bool any_field = false;
    for (auto annot : annots.aitems()) {
      any_field = any_field || (annot.isDictionary() && annot.getKey("/Subtype").isNameAndEquals("/Widget"));
    }
    if (any_field) {
      QPDFAcroFormDocumentHelper form(qpdf);
      form.fixCopiedAnnotations(copy, original, form);
      return W(copy);
    }
    std::map<QPDFObjGen, QPDFObjectHandle> copies;
    auto own = QPDFObjectHandle::newArray();
    for (auto annot : annots.aitems()) {
      if (!annot.isDictionary()) continue;
      auto duplicate = qpdf.makeIndirectObject(annot.shallowCopy());
      if (annot.isIndirect()) copies[annot.getObjGen()] = duplicate;
      own.appendItem(duplicate);
    }
    copy.replaceKey("/Annots", own);
    relink_copied_annotations(copy, copies);
    return W(copy);
  });
}

struct AnnotationImporter::Impl {
  explicit Impl(PdfDocument& target) : target(DocumentAccess::qpdf(target)), to_form(this->target) {}
  QPDF& target;
  QPDFAcroFormDocumentHelper to_form;
  const QPDF* source = nullptr;
  std::unique_ptr<QPDFAcroFormDocumentHelper> from_form;
};

AnnotationImporter::AnnotationImporter(PdfDocument& target) : impl_(std::make_unique<Impl>(target)) {}
AnnotationImporter::~AnnotationImporter() = default;

void AnnotationImporter::import(PdfObject& copied, const PdfDocument& source, const PdfObject& original) {
  guarded([&] {
    auto annots = H(original).getKey("/Annots");
    if (!annots.isArray() || annots.getArrayNItems() == 0) return;
    bool any_field = false;
    for (auto annot : annots.aitems()) {
      any_field = any_field || (annot.isDictionary() && (annot.getKey("/Subtype").isNameAndEquals("/Widget") ||
                                                         annot.hasKey("/FT") || annot.hasKey("/Parent")));
    }
    QPDF& from = DocumentAccess::qpdf(source);
    if (!any_field) {
      // Links, notes, marks: each copied with what it refers to, as its own
      // object in a list of the page's own; their pages were copied first,
      // so /P and destinations lead to the copies.
      auto own = QPDFObjectHandle::newArray();
      for (auto annot : annots.aitems()) {
        if (!annot.isDictionary()) continue;
        own.appendItem(impl_->target.copyForeignObject(annot.isIndirect() ? annot : from.makeIndirectObject(annot)));
      }
      H(copied).replaceKey("/Annots", own);
      return;
    }
    if (impl_->source != &from || !impl_->from_form) {
      impl_->from_form = std::make_unique<QPDFAcroFormDocumentHelper>(from);
      impl_->source = &from;
    }
    impl_->to_form.fixCopiedAnnotations(H(copied), H(original), *impl_->from_form);
  });
}

void import_page_annotations(PdfDocument& target, PdfObject& copied, const PdfDocument& source,
                             const PdfObject& original) {
  AnnotationImporter(target).import(copied, source, original);
}

}  // namespace rz::pdf
