// Our own walk of a freshly parsed page tree, before the library walks it.
//
// The library's walk recurses once per level, refuses a tree that holds its
// own node, and gives every repeat of a page object a copy of its own, so a
// hostile tree overflows the stack, makes a readable file unreadable, or
// turns one page named a million times into a million pages. This walk is
// iterative, with a visited set and caps. A tree it finds sound and shallow is
// left as it is (edits keep its shape); any other tree is handed to the
// library as a flat list of its pages, each carrying what it inherited.

#include <set>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"
#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

// Deeper trees than this are flattened before the library's recursive walk
// sees them. Real documents stay far below it.
constexpr std::size_t kLibrarySafeDepth = 256;

constexpr const char* kInheritable[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// The values a node passes down: for each inheritable key, the nearest
// ancestor's value as stored (a null handle when none holds the key).
struct Inherited {
  QPDFObjectHandle values[4];
};

// A node of the tree is what holds Kids; anything else in a Kids array is a page.
bool is_tree_node(QPDFObjectHandle object) { return object.isDictionary() && object.hasKey("/Kids"); }

Inherited passed_down(QPDFObjectHandle node, const Inherited& from_above) {
  Inherited result = from_above;
  for (std::size_t i = 0; i < 4; ++i) {
    if (node.hasKey(kInheritable[i])) result.values[i] = node.getKey(kInheritable[i]);
  }
  return result;
}

struct Page {
  QPDFObjectHandle object;
  Inherited inherited;
};

struct Walk {
  std::vector<Page> pages;
  bool flatten = false;  // the library must not walk this tree itself
  bool damaged = false;  // something that should be part of the tree is unusable
};

Walk walk_tree(QPDFObjectHandle tree) {
  Walk walk;
  if (!tree.isDictionary()) {
    walk.damaged = true;
    return walk;
  }
  struct Frame {
    QPDFObjectHandle kids;
    int count = 0;
    int next = 0;
    Inherited inherited;
  };
  std::set<QPDFObjGen> nodes;
  std::set<QPDFObjGen> pages;
  if (tree.isIndirect()) nodes.insert(tree.getObjGen());
  std::vector<Frame> stack;
  const auto enter = [&](QPDFObjectHandle node, const Inherited& above) {
    auto kids = node.getKey("/Kids");
    if (!kids.isArray()) walk.damaged = true;
    stack.push_back({kids, kids.isArray() ? kids.getArrayNItems() : 0, 0, passed_down(node, above)});
    if (stack.size() > kMaxPageTreeDepth) {
      throw LimitExceeded("The page tree is nested deeper than " + std::to_string(kMaxPageTreeDepth) +
                          " levels");
    }
    if (stack.size() > kLibrarySafeDepth) walk.flatten = true;
  };
  enter(tree, {});
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.count) {
      stack.pop_back();
      continue;
    }
    auto kid = frame.kids.getArrayItem(frame.next++);
    if (!kid.isDictionary()) {
      // A missing object, a stream, a number ...: no page, and a tree the
      // library would complain about.
      walk.damaged = true;
      walk.flatten = true;
      continue;
    }
    if (is_tree_node(kid)) {
      if (kid.isIndirect() && !nodes.insert(kid.getObjGen()).second) {
        walk.flatten = true;  // a loop, or a node listed twice
        continue;
      }
      const Inherited above = frame.inherited;  // `frame` moves when the stack grows
      enter(kid, above);
      continue;
    }
    if (!kid.isIndirect()) {
      walk.flatten = true;
    } else if (!pages.insert(kid.getObjGen()).second) {
      walk.flatten = true;  // a page object met again is the same page
      continue;
    }
    walk.pages.push_back({kid, frame.inherited});
    if (walk.pages.size() > kMaxPages) {
      throw LimitExceeded("The document has more than " + std::to_string(kMaxPages) + " pages");
    }
  }
  return walk;
}

// What a page found outside the tree inherits through its Parent chain: only
// through nodes of a tree (a page never inherits from a page), loops ended.
Inherited inherited_through_parents(QPDFObjectHandle page) {
  std::vector<QPDFObjectHandle> chain;
  std::set<QPDFObjGen> seen;
  for (auto node = page.getKey("/Parent"); is_tree_node(node) && chain.size() < kMaxPageTreeDepth;
       node = node.getKey("/Parent")) {
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
    chain.push_back(node);
  }
  Inherited inherited;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) inherited = passed_down(*it, inherited);
  return inherited;
}

// The pages of a document whose tree shows none: every object of type Page
// that has content, in object order, as other readers find them.
std::vector<Page> page_objects_with_content(QPDF& qpdf) {
  std::vector<Page> pages;
  for (auto& object : qpdf.getAllObjects()) {
    if (!object.isDictionaryOfType("/Page") || object.getKey("/Contents").isNull()) continue;
    pages.push_back({object, inherited_through_parents(object)});
    if (pages.size() > kMaxPages) {
      throw LimitExceeded("The document has more than " + std::to_string(kMaxPages) + " pages");
    }
  }
  return pages;
}

void make_flat_tree(QPDF& qpdf, QPDFObjectHandle catalog, QPDFObjectHandle tree, std::vector<Page>& pages) {
  if (!tree.isDictionary() || !tree.isIndirect()) {
    tree = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages >>"));
    catalog.replaceKey("/Pages", tree);
  }
  auto kids = QPDFObjectHandle::newArray();
  for (auto& page : pages) {
    if (!page.object.isIndirect()) page.object = qpdf.makeIndirectObject(page.object);
    for (std::size_t i = 0; i < 4; ++i) {
      auto value = page.inherited.values[i];
      if (value.isInitialized() && !page.object.hasKey(kInheritable[i])) {
        // As stored: a reference stays the same reference, a direct value is copied.
        page.object.replaceKey(kInheritable[i], value.isIndirect() ? value : value.shallowCopy());
      }
    }
    page.object.replaceKey("/Parent", tree);
    kids.appendItem(page.object);
  }
  tree.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
  tree.replaceKey("/Kids", kids);
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages.size())));
  tree.removeKey("/Parent");
  for (const char* key : kInheritable) tree.removeKey(key);
}

}  // namespace

void settle_page_tree(QPDF& qpdf) {
  auto catalog = qpdf.getTrailer().getKey("/Root");
  if (!catalog.isDictionary()) return;  // the loader refuses it
  const auto tree = catalog.getKey("/Pages");
  Walk walk = walk_tree(tree);
  if (walk.pages.empty() && walk.damaged) {
    walk.pages = page_objects_with_content(qpdf);
    walk.flatten = !walk.pages.empty();
  }
  if (walk.flatten) make_flat_tree(qpdf, catalog, tree, walk.pages);
}

}  // namespace rz::pdf
