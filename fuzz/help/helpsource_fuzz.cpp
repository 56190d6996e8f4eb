// Any text as help source: it compiles or is refused with messages, and what compiles
// reads back from the written file unchanged.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "helpc/helpcompiler.h"

using namespace textui;
using namespace helpc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    const auto compiled = CompileHelpSource(source, "F.TXT");
    if (!compiled.errors.empty()) {
        if (!compiled.topics.empty()) std::abort();
        return 0;
    }
    auto stream = std::make_unique<TMemoryStream>();
    WriteHelpFile(*stream, compiled.topics);
    stream->Seek(0);
    THelpFile file(std::move(stream));
    for (const auto& [context, topic] : compiled.topics) {
        const auto read = file.GetTopic(context);
        if (read->Paragraphs() != topic.Paragraphs() || read->CrossRefs() != topic.CrossRefs()) std::abort();
    }
    return 0;
}
