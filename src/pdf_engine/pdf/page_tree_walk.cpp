// Our own walk of a freshly parsed page tree, before the library walks it.
//
// The library's walk recurses once per level, refuses a tree that holds its
// own node, takes anything a Kids array names for a page (null included) and
// climbs out of a root that is no root, so a hostile tree overflows the stack,
// makes a readable file unreadable, or gives pages an edit cannot write. This
// walk is iterative, with a visited set and caps, and its page list is the
// document's: a tree it finds sound and shallow, and that the library reads
// alike, is left as it is (edits keep its shape); any other tree is handed to
// the library as a flat list of its pages, each carrying what it inherited.
// A page named twice is two pages, the second a copy (as the library's own
// repair makes it); only a node met again is a loop.

#include <set>
#include <string>
#include <vector>

#include "pdf_engine/pdf/pdf_document.h"
#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

// Deeper trees than this are flattened before the library's recursive walk
// sees them. Real documents stay far below it.
constexpr std::size_t kLibrarySafeDepth = 256;

// Each repeat of a page becomes a copy; a tree that names pages it already
// named more often than this is refused (a few bytes of Kids would otherwise
// make a million page objects).
constexpr std::size_t kMaxPageCopies = 100'000;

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

[[noreturn]] void too_many_pages() {
  throw LimitExceeded("The document has more than " + std::to_string(kMaxPages) + " pages");
}

// A page met again in the tree: a copy of it, with its own direct entries and
// its own Contents array, sharing everything indirect (content, resources,
// annotations), as the library's repair makes one.
QPDFObjectHandle copy_of_page(QPDF& qpdf, QPDFObjectHandle page) {
  auto copy = qpdf.makeIndirectObject(page.shallowCopy());
  auto contents = copy.getKey("/Contents");
  if (contents.isArray() && contents.isIndirect()) {
    copy.replaceKey("/Contents", QPDFObjectHandle::newArray(contents.getArrayAsVector()));
  }
  return copy;
}

Walk walk_tree(QPDF& qpdf, QPDFObjectHandle tree) {
  Walk walk;
  if (!is_tree_node(tree)) {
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
  std::size_t copies = 0;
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
        walk.damaged = true;  // a loop, or a node listed twice
        walk.flatten = true;
        continue;
      }
      const Inherited above = frame.inherited;  // `frame` moves when the stack grows
      enter(kid, above);
      continue;
    }
    if (!kid.isIndirect()) {
      walk.flatten = true;
    } else if (!pages.insert(kid.getObjGen()).second) {
      // The same page object again: a page of its own.
      if (++copies > kMaxPageCopies) {
        throw LimitExceeded("The page tree names the same pages more than " + std::to_string(kMaxPageCopies) +
                            " times");
      }
      walk.flatten = true;
      kid = copy_of_page(qpdf, kid);
    }
    walk.pages.push_back({kid, frame.inherited});
    if (walk.pages.size() > kMaxPages) too_many_pages();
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

// The pages of a document whose tree shows none, as other readers find them:
// the objects of type Page that have content, in object order; when none has
// and `blank_too`, every object of type Page (a tree that is there but leads
// nowhere still promises a page; a file without a tree promises nothing).
std::vector<Page> page_objects(QPDF& qpdf, bool blank_too) {
  std::vector<QPDFObjectHandle> with_content;
  std::vector<QPDFObjectHandle> without;
  for (auto& object : qpdf.getAllObjects()) {
    if (!object.isDictionaryOfType("/Page") || object.hasKey("/Kids")) continue;
    (object.getKey("/Contents").isNull() ? without : with_content).push_back(object);
    if (with_content.size() + without.size() > kMaxPages) too_many_pages();
  }
  std::vector<Page> pages;
  if (with_content.empty() && !blank_too) return {};
  for (auto& object : with_content.empty() ? without : with_content) {
    pages.push_back({object, inherited_through_parents(object)});
  }
  return pages;
}

// Whether the library's own walk of the tree gives exactly these pages.
bool library_agrees(QPDF& qpdf, const std::vector<Page>& pages) {
  try {
    std::vector<QPDFObjectHandle> found = qpdf.getAllPages();
    if (found.size() != pages.size()) return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (!found[i].isDictionary() || found[i].getObjGen() != pages[i].object.getObjGen()) return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void make_flat_tree(QPDF& qpdf, QPDFObjectHandle catalog, QPDFObjectHandle tree, std::vector<Page>& pages) {
  // A root that is no node (a page, say) cannot hold the pages: a new one does.
  if (!is_tree_node(tree) || !tree.isIndirect()) {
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
  qpdf.updateAllPagesCache();
}

}  // namespace

bool settle_page_tree(QPDF& qpdf, bool rebuild_catalog) {
  auto catalog = qpdf.getTrailer().getKey("/Root");
  if (!catalog.isDictionary()) {
    if (!rebuild_catalog) return false;  // the loader refuses it
    std::vector<Page> pages = page_objects(qpdf, false);
    if (pages.empty()) throw rz::engine::EngineError::pdf("the document has no catalog");
    catalog = qpdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Catalog >>"));
    qpdf.getTrailer().replaceKey("/Root", catalog);
    make_flat_tree(qpdf, catalog, QPDFObjectHandle::newNull(), pages);
    return true;
  }
  const auto tree = catalog.getKey("/Pages");
  Walk walk = walk_tree(qpdf, tree);
  if (walk.pages.empty() && walk.damaged) {
    walk.pages = page_objects(qpdf, is_tree_node(tree));
    walk.flatten = !walk.pages.empty();
  }
  if (!walk.flatten && !library_agrees(qpdf, walk.pages)) walk.flatten = true;
  if (walk.flatten) make_flat_tree(qpdf, catalog, tree, walk.pages);
  return walk.flatten;
}

}  // namespace rz::pdf
