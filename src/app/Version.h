// The program's version text.
#pragma once

namespace corvane {
inline constexpr const char* kVersion = "0.1.0";
}
