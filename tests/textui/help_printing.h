#pragma once
// Help paragraphs and cross-references as test failures show them.
#include <ostream>

#include "textui/helpfile.h"

namespace textui {
inline void PrintTo(const THelpParagraph& p, std::ostream* os) {
    *os << (p.wrap ? "wrap \"" : "kept \"") << p.text << '"';
}
inline void PrintTo(const TCrossRef& r, std::ostream* os) {
    *os << "ref " << r.ref << " at " << r.paragraph << ":" << r.offset << "+" << r.length;
}
}  // namespace textui
