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

void import_page_annotations(PdfDocument& target, PdfObject& copied, const PdfDocument& source,
                             const PdfObject& original) {
  guarded([&] {
    auto annots = H(original).getKey("/Annots");
    if (!annots.isArray() || annots.getArrayNItems() == 0) return;
    QPDFAcroFormDocumentHelper to_form(DocumentAccess::qpdf(target));
    QPDFAcroFormDocumentHelper from_form(DocumentAccess::qpdf(source));
    to_form.fixCopiedAnnotations(H(copied), H(original), from_form);
  });
}

}  // namespace rz::pdf
