// What the imaging kit holds of GDI: every picture keeps one premultiplied DIB section for
// drawing, made at its first draw and freed with the picture or when its pixels change. A long
// run's GDI count grows with these until every picture was drawn once; the count tells that
// growth from a leak.
#pragma once

#include <cstddef>

namespace plat {

size_t image_draw_cache_count();

}  // namespace plat
