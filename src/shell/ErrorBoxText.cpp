/*
 * Builds the caption and text of the start-up error box from plain string operations.
 */
#include "shell/ErrorBoxText.h"

#include <algorithm>
#include <cctype>

namespace zz {

std::string WithFullStop(std::string Message) {
    // The cast keeps UTF-8 bytes above 127 from reading as negative, so a message ending in a
    // non-ASCII letter also gets a full stop.
    if (!Message.empty() && static_cast<unsigned char>(Message.back()) > '.')
        Message.push_back('.');
    return Message;
}

std::string ApplicationTitle(std::string_view ExePath) {
    if (const std::size_t Slash = ExePath.rfind('/'); Slash != std::string_view::npos)
        ExePath.remove_prefix(Slash + 1);
    std::string Title(ExePath.substr(0, ExePath.find('.')));
    if (!Title.empty())
        std::transform(Title.begin() + 1, Title.end(), Title.begin() + 1,
                       [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Title;
}

} // namespace zz
