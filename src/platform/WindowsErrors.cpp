/*
 * Two tables carry the Windows side: ErrorTexts gives the wording for a code, and ErrnoCodes turns
 * an errno into one of those codes. So a failed call's errno goes through WindowsErrorOfErrno and
 * then SystemErrorText to reach its message. Both lookups are linear scans that stop at the first
 * match.
 */
#include "platform/WindowsErrors.h"

#include <cerrno>
#include <utility>

namespace zz {

namespace {

struct TErrorText {
    std::uint32_t Code;
    const char* Text;
};

// Every code that ErrnoCodes yields, and the fallback 1359, has an entry here, so a mapped errno
// always finds a text.
constexpr TErrorText ErrorTexts[] = {
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {ErrorInvalidHandle, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {19, "The media is write protected."},
    {ErrorInvalidParameter, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {206, "The filename or extension is too long."},
    {ErrorServiceDoesNotExist, "The specified service does not exist as an installed service."},
    {ErrorFailedServiceControllerConnect,
     "The service process could not connect to the service controller."},
    {ErrorServiceExists, "The specified service already exists."},
    {1117, "The request could not be performed because of an I/O device error."},
    {1225, "The remote computer refused the network connection."},
    {1359, "An internal error occurred."},
    {ErrorTimeout, "This operation returned because the timeout period expired."},
};

// The errno values that this system's file, socket and process calls fail with, and the
// Windows code whose text says the same; anything else is an internal error.
constexpr std::pair<int, std::uint32_t> ErrnoCodes[] = {
    {ENOENT, 2},
    {ENOTDIR, 3},
    {ELOOP, 3},
    {EMFILE, 4},
    {ENFILE, 4},
    {EACCES, 5},
    {EPERM, 5},
    {EBADF, 6},
    {ENOMEM, 8},
    {ENOBUFS, 8},
    {EROFS, 19},
    {ENOSPC, 112},
    {EDQUOT, 112},
    {ENAMETOOLONG, 206},
    {EIO, 1117},
    {ECONNREFUSED, 1225},
    {ETIMEDOUT, ErrorTimeout},
};

} // namespace

std::string SystemErrorText(std::uint32_t Code) {
    for (const TErrorText& Entry : ErrorTexts)
        if (Entry.Code == Code)
            return Entry.Text;
    // A code without an entry, for example 1000, gives empty text.
    return {};
}

// Several errno values share a code: ELOOP and ENOTDIR both give 3, and ENOSPC and EDQUOT both
// give 112.
std::uint32_t WindowsErrorOfErrno(int Errno) {
    for (const auto& [Value, Code] : ErrnoCodes)
        if (Value == Errno)
            return Code;
    // An errno missing from the table, such as EINVAL, becomes 1359, whose text is the internal
    // error.
    return 1359;
}

} // namespace zz
