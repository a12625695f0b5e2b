#include "GifFile.h"

#include <QFile>
#include <QHash>

#include <vector>

namespace zz {

namespace {

constexpr int MinCodeSize = 8;
constexpr int ClearCode = 1 << MinCodeSize;
constexpr int EndCode = ClearCode + 1;
// After a clear code each further code adds a table entry; the code width stays at 9 bits while
// fewer than 512 - 258 entries have been added.
constexpr int CodesPerClear = 250;

class TBitWriter {
public:
    void Put(int Code, int Width) {
        Buffer |= static_cast<quint32>(Code) << Bits;
        Bits += Width;
        while (Bits >= 8) {
            Bytes.push_back(static_cast<char>(Buffer & 0xFF));
            Buffer >>= 8;
            Bits -= 8;
        }
    }
    QByteArray Finish() {
        if (Bits > 0)
            Bytes.push_back(static_cast<char>(Buffer & 0xFF));
        return Bytes;
    }

private:
    QByteArray Bytes;
    quint32 Buffer = 0;
    int Bits = 0;
};

void PutWord(QByteArray& Out, int Value) {
    Out.append(static_cast<char>(Value & 0xFF));
    Out.append(static_cast<char>((Value >> 8) & 0xFF));
}

} // namespace

bool WriteGif(const QImage& Image, const QString& FileName) {
    const QImage Source = Image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> Index;
    std::vector<QRgb> Palette;
    TBitWriter Codes;
    int SinceClear = CodesPerClear;
    for (int Y = 0; Y < Source.height(); ++Y) {
        for (int X = 0; X < Source.width(); ++X) {
            const QRgb Colour = Source.pixel(X, Y);
            auto Found = Index.constFind(Colour);
            if (Found == Index.constEnd()) {
                if (Palette.size() == 256)
                    return false;
                Found = Index.insert(Colour, static_cast<int>(Palette.size()));
                Palette.push_back(Colour);
            }
            if (SinceClear == CodesPerClear) {
                Codes.Put(ClearCode, MinCodeSize + 1);
                SinceClear = 0;
            }
            Codes.Put(*Found, MinCodeSize + 1);
            ++SinceClear;
        }
    }
    Codes.Put(EndCode, MinCodeSize + 1);
    const QByteArray Data = Codes.Finish();

    QByteArray Out("GIF89a");
    PutWord(Out, Source.width());
    PutWord(Out, Source.height());
    Out.append(static_cast<char>(0xF7)); // global colour table of 256 entries, 8 bits a channel
    Out.append('\0');                    // background colour index
    Out.append('\0');                    // square pixels
    for (int Entry = 0; Entry < 256; ++Entry) {
        const QRgb Colour = Entry < static_cast<int>(Palette.size()) ? Palette[Entry] : 0;
        Out.append(static_cast<char>(qRed(Colour)));
        Out.append(static_cast<char>(qGreen(Colour)));
        Out.append(static_cast<char>(qBlue(Colour)));
    }
    Out.append(',');
    PutWord(Out, 0);
    PutWord(Out, 0);
    PutWord(Out, Source.width());
    PutWord(Out, Source.height());
    Out.append('\0'); // no local colour table, not interlaced
    Out.append(static_cast<char>(MinCodeSize));
    for (qsizetype Offset = 0; Offset < Data.size(); Offset += 255) {
        const QByteArray Block = Data.mid(Offset, 255);
        Out.append(static_cast<char>(Block.size()));
        Out.append(Block);
    }
    Out.append('\0');
    Out.append(';');

    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Out) == Out.size();
}

QImage ContentTile(int Scale) {
    // Near-white with faint diagonal pin-stripes and a dot between them; the stripe period
    // divides the tile's size, so tiles join without a seam. At Scale 2 a stripe is a band of
    // pixels along the diagonal rather than a staircase of doubled pixels.
    constexpr int Size = 48;
    QImage Image(Size * Scale, Size * Scale, QImage::Format_RGB32);
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            const int Diagonal = (X + Y) / Scale % 8;
            QRgb Colour = qRgb(0xF8, 0xFA, 0xFD);
            if (Diagonal == 0)
                Colour = qRgb(0xEC, 0xF1, 0xF8);
            else if (Diagonal == 1 || Diagonal == 7)
                Colour = qRgb(0xF3, 0xF6, 0xFB);
            else if (Diagonal == 4 && (X / Scale - Y / Scale + Size) % 16 == 0)
                Colour = qRgb(0xE6, 0xEC, 0xF5);
            Image.setPixel(X, Y, Colour);
        }
    }
    return Image;
}

} // namespace zz
