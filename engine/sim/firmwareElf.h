#pragma once

#include <QHash>
#include <QString>
#include <QVector>

// What the editor needs of a built firmware (a 32-bit little-endian ELF, as avr-gcc and
// arm-none-eabi-gcc write them): its symbols and its DWARF line table. Every offset is checked
// against the file before it is read; a file that does not hold up gives an error, never a guess.
struct FirmwareElf
{
    struct Symbol
    {
        quint32 value = 0;
        quint32 size = 0;
    };
    // One row of the line table: the code from address up to the next row of its sequence comes
    // from line (1-based) of file; column 0 when the compiler gave none.
    struct Row
    {
        quint32 address = 0;
        int file = 0; // index into files
        int line = 0;
        int column = 0;
        bool endSequence = false;
    };

    quint16 machine = 0; // e_machine: 83 AVR, 40 ARM
    QHash<QString, Symbol> symbols; // objects, functions and absolute ones (--defsym), by name
    QStringList files;              // file names as the line table gives them, without folders
    QVector<Row> rows;              // in table order; sequences end with an endSequence row
};

// Reads the file (at most 64 MB); false with the reason in English for a log when it is no such
// ELF or its line table is not one of DWARF 2 to 4.
bool readFirmwareElf(const QString& path, FirmwareElf* elf, QString* error);
// The same from bytes already read (the fuzzer's way in).
bool parseFirmwareElf(const QByteArray& bytes, FirmwareElf* elf, QString* error);
