// Any bytes as a help file: every topic the index names reads, lays out at a few widths,
// and places its cross-references inside its lines.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "textui/helpfile.h"

using namespace textui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    THelpFile file(std::make_unique<TMemoryStream>(std::string(reinterpret_cast<const char*>(data), size)));
    for (int context : file.Contexts()) {
        auto topic = file.GetTopic(context);
        for (int width : {1, 7, 61}) {
            topic->SetWidth(width);
            for (int i = 0; i < topic->NumCrossRefs(); ++i) {
                TPoint where;
                int length = 0, ref = 0;
                topic->GetCrossRef(i, where, length, ref);
                if (where.y < 0 || where.y >= topic->NumLines() || length < 0 ||
                    where.x + length > static_cast<int>(topic->GetLine(where.y).size()))
                    std::abort();
            }
        }
    }
    return 0;
}
