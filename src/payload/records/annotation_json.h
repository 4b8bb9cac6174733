#pragma once
// Readers of the annotation records (object form by key, array form by
// position). They check JSON kinds and integer ranges only; what the values
// mean is the burn-in's business.

#include <vector>

#include "payload/json/value.h"
#include "payload/records/annotation.h"

namespace rz::payload {

AnnotationItem read_annotation_item(JsonView value);
AnnotationPoint read_annotation_point(JsonView value);
// The `annotations` argument: an array of items.
std::vector<AnnotationItem> read_annotation_items(JsonView value);

}  // namespace rz::payload
