/*
 * Turns content bytes into a list of operations and back. The library's parser calls the Collector
 * once per object: operands gather in pending_ until an operator takes them all, while BI starts a
 * stretch that is skipped until EI closes it as one raw slice. An open image at the end is an
 * error; leftover operands become an operation without operator. Encoding walks the list in order,
 * so the spacing may change but the sequence does not.
 */
#include "pdf_engine/pdf/content_stream.h"

#include <qpdf/QPDFObjectHandle.hh>

#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

using rz::engine::EngineError;

// data_ is only a view, so the bytes must outlive the parse. The offsets handed in index the same
// bytes, because the parsed stream is an unfiltered copy of them.
class Collector : public QPDFObjectHandle::ParserCallbacks {
 public:
  explicit Collector(std::string_view data) : data_(data) {}

  void handleObject(QPDFObjectHandle object, size_t offset, size_t length) override {
    if (in_inline_image_) {
      // BI, its dictionary, ID, the image data and EI become one operation that
      // keeps the original bytes.
      if (object.isOperator() && object.getOperatorValue() == "EI") {
        ContentOperation image;
        image.op = "BI";
        // With BI at offset 10 and EI at offset 50, length 2, the slice is 50 + 2 - 10 = 42 bytes,
        // both keywords included.
        image.inline_image = std::string(data_.substr(image_start_, offset + length - image_start_));
        operations_.push_back(std::move(image));
        in_inline_image_ = false;
      }
      return;
    }
    if (object.isOperator()) {
      const std::string op = object.getOperatorValue();
      if (op == "BI") {
        // Operands before BI have no operator; left pending, they would end up with the first
        // operator after the image.
        if (!pending_.empty()) flush_operands();
        in_inline_image_ = true;
        image_start_ = offset;
        return;
      }
      ContentOperation operation;
      operation.op = op;
      operation.operands = std::move(pending_);
      // A moved-from vector has no promised content, so it is emptied explicitly.
      pending_.clear();
      operations_.push_back(std::move(operation));
      return;
    }
    if (object.isInlineImage()) throw EngineError::pdf("inline image data outside an inline image");
    if (object.isNull() && data_.substr(offset, length) != "null") {
      // The parser hands over what it could not read as a null.
      throw EngineError::pdf("unreadable content near offset " + std::to_string(offset));
    }
    pending_.push_back(W(object));
  }

  void handleEOF() override {
    if (in_inline_image_) throw EngineError::pdf("inline image without its end");
    if (!pending_.empty()) flush_operands();
  }

  std::vector<ContentOperation> take() { return std::move(operations_); }

 private:
  void flush_operands() {
    ContentOperation rest;
    rest.operands = std::move(pending_);
    pending_.clear();
    operations_.push_back(std::move(rest));
  }

  std::string_view data_;
  std::vector<ContentOperation> operations_;
  std::vector<PdfObject> pending_;
  bool in_inline_image_ = false;
  std::size_t image_start_ = 0;
};

}  // namespace

std::vector<ContentOperation> parse_content_stream(std::string_view data) {
  return guarded([&] {
    // The parser reports what it skips as warnings of the document that owns
    // the stream; a private document lets us see them all.
    QPDF scratch;
    scratch.setSuppressWarnings(true);
    scratch.emptyPDF();
    auto stream = QPDFObjectHandle::newStream(&scratch, std::string(data));
    Collector collector(data);
    QPDFObjectHandle::parseContentStream(stream, &collector);
    // Warnings do not stop the parse, so they are looked at afterwards; a single one refuses the
    // content.
    const auto warnings = scratch.getWarnings();
    if (!warnings.empty()) throw EngineError::pdf(warnings.front().getMessageDetail());
    return collector.take();
  });
}

std::string encode_content_stream(const std::vector<ContentOperation>& operations) {
  return guarded([&] {
    std::string out;
    for (const auto& operation : operations) {
      if (!operation.inline_image.empty()) {
        out += operation.inline_image;
        out += '\n';
        continue;
      }
      for (const auto& operand : operation.operands) {
        out += H(operand).unparse();
        out += ' ';
      }
      out += operation.op;
      out += '\n';
    }
    return out;
  });
}

}  // namespace rz::pdf
