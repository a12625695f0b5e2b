// The alert sound: a short two-tone chime, written as 16-bit PCM WAV.
#pragma once

#include <QString>

namespace zz {

// Writes the chime (44.1 kHz, mono); false if the file cannot be written.
bool WriteChime(const QString& FileName);

} // namespace zz
