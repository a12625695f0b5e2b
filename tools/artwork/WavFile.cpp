#include "WavFile.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace zz {

namespace {

constexpr int SampleRate = 44100;

// A struck bell-like tone: the fundamental with two soft overtones, a short attack and an
// exponential decay, added into Samples from Start seconds on.
void AddTone(std::vector<double>& Samples, double Start, double Frequency, double Length) {
    const auto First = static_cast<std::size_t>(Start * SampleRate);
    const auto Count = static_cast<std::size_t>(Length * SampleRate);
    for (std::size_t N = 0; N < Count && First + N < Samples.size(); ++N) {
        const double T = static_cast<double>(N) / SampleRate;
        const double Attack = std::min(1.0, T / 0.006);
        const double Envelope = Attack * std::exp(-T * 5.5);
        const double W = 2 * std::numbers::pi * Frequency * T;
        const double Wave = std::sin(W) + 0.3 * std::sin(2 * W) * std::exp(-T * 6) +
                            0.12 * std::sin(3 * W) * std::exp(-T * 10);
        Samples[First + N] += 0.42 * Envelope * Wave;
    }
}

void PutLe(QByteArray& Out, std::uint32_t Value, int Bytes) {
    for (int Byte = 0; Byte < Bytes; ++Byte)
        Out.append(static_cast<char>((Value >> (8 * Byte)) & 0xFF));
}

} // namespace

bool WriteChime(const QString& FileName) {
    std::vector<double> Samples(static_cast<std::size_t>(1.1 * SampleRate), 0.0);
    AddTone(Samples, 0.0, 1318.51, 0.9);   // E6
    AddTone(Samples, 0.16, 1046.50, 0.94); // C6
    // A short fade at the very end, so that the sound stops without a click.
    const std::size_t Fade = SampleRate / 50;
    for (std::size_t N = 0; N < Fade; ++N)
        Samples[Samples.size() - 1 - N] *= static_cast<double>(N) / Fade;

    QByteArray Pcm;
    for (const double Sample : Samples) {
        const auto Value =
            static_cast<std::int16_t>(std::lround(std::clamp(Sample, -1.0, 1.0) * 32767));
        PutLe(Pcm, static_cast<std::uint16_t>(Value), 2);
    }
    QByteArray Out("RIFF");
    PutLe(Out, 36 + Pcm.size(), 4);
    Out.append("WAVEfmt ");
    PutLe(Out, 16, 4); // format chunk size
    PutLe(Out, 1, 2);  // PCM
    PutLe(Out, 1, 2);  // mono
    PutLe(Out, SampleRate, 4);
    PutLe(Out, SampleRate * 2, 4); // bytes a second
    PutLe(Out, 2, 2);              // bytes a frame
    PutLe(Out, 16, 2);             // bits a sample
    Out.append("data");
    PutLe(Out, Pcm.size(), 4);
    Out.append(Pcm);

    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Out) == Out.size();
}

} // namespace zz
