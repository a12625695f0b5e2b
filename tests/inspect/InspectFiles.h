// Files the notifier reads, written byte by byte as the notifier would find them.
#pragma once

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <string_view>

// One 512-byte queue record: title at 0 (zero-padded), Alert at 500, ID at 504 (little-endian),
// IsVirus at 508, Shown at 509.
std::string RecordBytes(std::uint32_t ID, std::uint8_t IsVirus, std::string_view Title,
                        std::uint8_t Alert = 2, std::uint8_t Shown = 0);

std::string ReadBytes(const std::string& FileName);
void WriteBytes(const std::string& FileName, std::string_view Bytes);

// Today's queue file name, "2005-3-7.tmp" style, from the local date.
std::string TodaysQueueName();

// A notifier folder: a temporary directory with an empty Temp folder, removed afterwards.
class TNotifierDir {
public:
    TNotifierDir();
    std::string Path() const { return Dir.path().toStdString(); }
    std::string File(std::string_view Name) const { return Path() + "/" + std::string(Name); }
    std::string TempFile(std::string_view Name) const { return File("Temp/" + std::string(Name)); }
    void WriteSettings(std::string_view Text) const { WriteBytes(File("settings.ini"), Text); }

private:
    QTemporaryDir Dir;
};
