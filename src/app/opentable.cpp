#include "app/opentable.h"

#include "platform/dos.h"

namespace app {
using namespace textui;

bool IsValidTableFileName(std::string_view fileName) {
    const std::size_t directoryEnd = fileName.find_last_of("\\:");
    const std::string_view name = directoryEnd == std::string_view::npos ? fileName : fileName.substr(directoryEnd + 1);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot);
    return dot <= 8 && (extension == ".dat" || extension == ".DAT");
}

bool OpenTableFile(TDosStream& stream, std::string_view fileName, std::string_view fileHeader) {
    stream.Init(fileName, stOpen);
    // Creating empties a file, so only a file that is not there is created.
    if (stream.status != stOk && !platform::dos::FileExists(fileName)) {
        stream.Init(fileName, stCreate);
        stream.Done();
        stream.Init(fileName, stOpen);
    }
    if (stream.status == stOk && stream.GetSize() < static_cast<std::int32_t>(fileHeader.size())) {
        stream.Seek(0);
        stream.Write(fileHeader.data(), fileHeader.size());
    }
    return stream.status == stOk;
}

}  // namespace app
