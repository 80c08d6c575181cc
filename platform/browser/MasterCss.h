// The engine's default style sheet: what every page starts from before its own styles.
#pragma once

namespace plat::browser {
extern const char kMasterCss[];
}
