/*
 * Produces the notifier's files as exact bytes for the inspect tests: 512-byte queue records,
 * whole files read and written in binary, today's queue file name and a temporary notifier folder.
 */
#include "InspectFiles.h"

#include <QDir>

#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string RecordBytes(std::uint32_t ID, std::uint8_t IsVirus, std::string_view Title,
                        std::uint8_t Alert, std::uint8_t Shown) {
    // Title should be at most 500 bytes, since longer text runs into the fields that are written
    // over it afterwards.
    std::string Bytes(512, '\0');
    Bytes.replace(0, Title.size(), Title);
    Bytes[500] = static_cast<char>(Alert);
    for (int i = 0; i < 4; ++i)
        Bytes[504 + i] = static_cast<char>(ID >> (8 * i));
    Bytes[508] = static_cast<char>(IsVirus);
    Bytes[509] = static_cast<char>(Shown);
    return Bytes;
}

std::string ReadBytes(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& FileName, std::string_view Bytes) {
    std::ofstream(FileName, std::ios::binary | std::ios::trunc)
        .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

std::string TodaysQueueName() {
    // Month and day are not zero-padded, so 7 March 2005 gives 2005-3-7.tmp.
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    return std::to_string(Local.tm_year + 1900) + "-" + std::to_string(Local.tm_mon + 1) + "-" +
           std::to_string(Local.tm_mday) + ".tmp";
}

TNotifierDir::TNotifierDir() {
    // A missing temporary folder or Temp subfolder ends the test with an exception rather than
    // with files in the wrong place.
    if (!Dir.isValid() || !QDir(Dir.path()).mkdir("Temp"))
        throw std::runtime_error("no temporary notifier folder");
}
