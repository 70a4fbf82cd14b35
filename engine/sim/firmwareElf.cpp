/*
 * Reads a 32-bit little-endian ELF file into its machine number, symbols and line table rows. The
 * section table comes first, as the symbols and the line table are found through it. The line
 * table is a series of units, each with a header and a small program that is run to produce rows
 * of address, file, line and column. All parsing goes through Reader, whose ok flag stays false
 * after a read past the end, so callers can read several fields and test once. The first failure
 * stops the parse, with a text for the caller.
 */
#include "firmwareElf.h"

#include <QFile>
#include <QFileInfo>

namespace {

const qint64 maxFileSize = 64 * 1024 * 1024;
// A row per instruction at the very most: bounds what a hostile table can make us allocate.
const int maxRows = 4 * 1024 * 1024;

// Little-endian reads inside [begin, end); a read past the end clears ok and gives 0.
struct Reader
{
    const uchar* data;
    quint64 pos;
    quint64 end;
    bool ok = true;

    // Compares with the room left rather than adding count to pos, since a huge count from the
    // file could wrap the sum round. Once ok is false each later call fails too.
    bool has(quint64 count)
    {
        if (!ok || pos > end || count > end - pos) {
            ok = false;
            return false;
        }
        return true;
    }
    // Takes at most 8 bytes, the width of the result: 0x34 0x12 read as two bytes gives 0x1234. A
    // failed read leaves pos where it was.
    quint64 unsignedOf(int count)
    {
        if (!has(quint64(count)))
            return 0;
        quint64 value = 0;
        for (int i = 0; i < count; ++i)
            value |= quint64(data[pos + quint64(i)]) << (8 * i);
        pos += quint64(count);
        return value;
    }
    quint8 u8() { return quint8(unsignedOf(1)); }
    quint16 u16() { return quint16(unsignedOf(2)); }
    quint32 u32() { return quint32(unsignedOf(4)); }
    // Seven bits a byte, the lowest first, until a byte without the top bit: 0x80 0x01 gives 128.
    // Bits beyond 64 are dropped, but their bytes are still consumed, so pos ends after the
    // number.
    quint64 uleb()
    {
        quint64 value = 0;
        for (int shift = 0; has(1); shift += 7) {
            const uchar byte = data[pos++];
            if (shift < 64)
                value |= quint64(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        return 0;
    }
    // As uleb, but bit 0x40 of the last byte is the sign and is copied into the bits above: 0x7e
    // gives -2.
    qint64 sleb()
    {
        quint64 value = 0;
        int shift = 0;
        for (; has(1); ) {
            const uchar byte = data[pos++];
            if (shift < 64)
                value |= quint64(byte & 0x7f) << shift;
            shift += 7;
            if (!(byte & 0x80)) {
                if (shift < 64 && (byte & 0x40))
                    value |= ~quint64(0) << shift;
                return qint64(value);
            }
        }
        return 0;
    }
    // The text up to a zero byte, with pos left after it. An empty result means either an empty
    // string or a missing zero; only ok tells them apart.
    QByteArray string()
    {
        const quint64 start = pos;
        while (has(1) && data[pos] != 0)
            ++pos;
        if (!has(1))
            return QByteArray();
        ++pos;
        return QByteArray(reinterpret_cast<const char*>(data + start), int(pos - 1 - start));
    }
};

struct Section
{
    QByteArray name;
    quint32 nameAt = 0;
    quint32 type = 0;
    quint32 offset = 0;
    quint32 size = 0;
    quint32 link = 0;
    quint32 entrySize = 0;
};

// Returns false so that callers can report and leave in one statement; error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Accepts both separators, as the path may come from a build on another system. Without one, both
// searches give -1 and the whole name is kept.
QString baseName(const QByteArray& path)
{
    const QString name = QString::fromUtf8(path);
    return name.mid(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
}

// Goes over the sections twice: the names lie in a section of their own, which can come anywhere
// in the table, so they are looked up once all entries are read.
bool readSections(const QByteArray& bytes, QVector<Section>* sections, FirmwareElf* elf, QString* error)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    if (size < 52 || bytes.left(4) != "\x7f" "ELF")
        return fail(error, QStringLiteral("not an ELF file"));
    if (data[4] != 1 || data[5] != 1)
        return fail(error, QStringLiteral("not a 32-bit little-endian ELF"));
    Reader machine{data, 18, size};
    elf->machine = machine.u16();
    Reader header{data, 32, size};
    const quint32 tableAt = header.u32();
    header.pos = 46;
    const quint16 entrySize = header.u16();
    const quint16 count = header.u16();
    const quint16 namesIndex = header.u16();
    // 40 bytes is a 32-bit section entry; longer ones are stepped over by their stated size. The
    // sum is made in 64 bits so it cannot wrap. The last test also refuses an empty table, so the
    // names section below exists.
    if (entrySize < 40 || quint64(tableAt) + quint64(entrySize) * count > size || namesIndex >= count)
        return fail(error, QStringLiteral("section table outside the file"));
    for (int i = 0; i < count; ++i) {
        Reader entry{data, tableAt + quint64(i) * entrySize, size};
        Section section;
        section.nameAt = entry.u32();
        section.type = entry.u32();
        entry.pos += 8; // flags, address
        section.offset = entry.u32();
        section.size = entry.u32();
        section.link = entry.u32();
        entry.pos += 8; // info, alignment
        section.entrySize = entry.u32();
        // SHT_NOBITS takes no room in the file.
        if (section.type != 8 && quint64(section.offset) + section.size > size)
            return fail(error, QStringLiteral("section %1 outside the file").arg(i));
        sections->append(section);
    }
    const Section& names = sections->at(namesIndex);
    for (Section& section : *sections) {
        const quint32 at = section.nameAt;
        // A section of type 8 was let through without a check of its range, so it must not be read
        // from.
        if (names.type == 8 || at >= names.size)
            return fail(error, QStringLiteral("section name outside its table"));
        // Ends at the names section, so a name without its zero fails instead of running into the
        // bytes behind.
        Reader name{data, quint64(names.offset) + at, quint64(names.offset) + names.size};
        section.name = name.string();
        if (!name.ok)
            return fail(error, QStringLiteral("section name outside its table"));
    }
    return true;
}

bool readSymbols(const QByteArray& bytes, const QVector<Section>& sections, FirmwareElf* elf, QString* error)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    for (const Section& table : sections) {
        if (table.type != 2) // SHT_SYMTAB
            continue;
        // 16 bytes is a 32-bit symbol entry. The link is the index of the section that holds the
        // names.
        if (table.entrySize < 16 || table.link >= quint32(sections.size()))
            return fail(error, QStringLiteral("symbol table without its names"));
        const Section& names = sections.at(int(table.link));
        if (names.type == 8)
            return fail(error, QStringLiteral("symbol names outside the file"));
        for (quint32 at = 0; at + table.entrySize <= table.size; at += table.entrySize) {
            Reader entry{data, quint64(table.offset) + at, quint64(table.offset) + table.size};
            const quint32 nameAt = entry.u32();
            FirmwareElf::Symbol symbol;
            symbol.value = entry.u32();
            symbol.size = entry.u32();
            // The low half is the type and the high half the binding: 0x12 is a global function,
            // kind 2.
            const int kind = entry.u8() & 0x0f;
            entry.u8();
            const quint16 sectionIndex = entry.u16();
            // Objects, functions, and untyped absolute ones: the linker's --defsym registers.
            const bool wanted = kind == 1 || kind == 2 || (kind == 0 && sectionIndex == 0xfff1);
            // A symbol with a bad name is passed over, while a bad section name refuses the file.
            if (!wanted || nameAt == 0 || nameAt >= names.size)
                continue;
            Reader name{data, quint64(names.offset) + nameAt, quint64(names.offset) + names.size};
            const QByteArray text = name.string();
            if (name.ok && !text.isEmpty())
                elf->symbols.insert(QString::fromUtf8(text), symbol);
        }
    }
    return true;
}

struct LineHeader
{
    int version = 0;
    quint8 minimumLength = 1;
    bool defaultIsStatement = true;
    qint8 lineBase = 0;
    quint8 lineRange = 1;
    quint8 opcodeBase = 1;
    QVector<quint8> opcodeLengths;
    QVector<int> files; // index into FirmwareElf::files, per file number - 1
};

// Leaves r at the first opcode of the unit's program, with the unit's file names added to the list
// all units share.
bool readLineHeader(Reader& r, LineHeader* h, FirmwareElf* elf, QString* error)
{
    h->version = r.u16();
    // readLines has already passed over other versions; what fails here is a unit too short to
    // hold one, which reads as 0.
    if (h->version < 2 || h->version > 4)
        return fail(error, QStringLiteral("line table version %1 is not read (DWARF 2 to 4 are)").arg(h->version));
    const quint32 headerLength = r.u32();
    // The length counts from just after its own field, so this must be worked out before anything
    // else is read.
    const quint64 programAt = r.pos + headerLength;
    h->minimumLength = r.u8();
    if (h->version >= 4)
        r.u8(); // operations per instruction: 1 on these chips
    h->defaultIsStatement = r.u8() != 0;
    h->lineBase = qint8(r.u8());
    h->lineRange = r.u8();
    h->opcodeBase = r.u8();
    // A line range of 0 would divide by zero in the opcodes. The sum is tested against the unit's
    // end because pos is set to it below.
    if (!r.ok || h->lineRange == 0 || h->opcodeBase == 0 || programAt > r.end)
        return fail(error, QStringLiteral("line table header is broken"));
    // Opcodes count from 1, so a base of 13 gives 12 lengths, with that of opcode n at n - 1.
    for (int i = 1; i < h->opcodeBase; ++i)
        h->opcodeLengths << r.u8();
    while (r.ok && !r.string().isEmpty()) {
    } // include folders: only the names matter
    // An empty name ends the list. The three numbers after each name are its folder, time and
    // size, read only to get past them.
    for (QByteArray name = r.string(); r.ok && !name.isEmpty(); name = r.string()) {
        r.uleb();
        r.uleb();
        r.uleb();
        h->files << elf->files.size();
        elf->files << baseName(name);
    }
    if (!r.ok)
        return fail(error, QStringLiteral("line table header is broken"));
    // Jumps over whatever the header holds beyond the fields read here.
    r.pos = programAt;
    return true;
}

// The registers of the line program, with the values each sequence starts from.
struct LineState
{
    quint64 address = 0;
    quint64 file = 1;
    qint64 line = 1;
    quint64 column = 0;
};

bool addRow(const LineState& s, const LineHeader& h, bool end, FirmwareElf* elf, QString* error)
{
    // One opcode byte can add a row much larger than itself, so the file's size alone would not
    // bound the memory.
    if (elf->rows.size() >= maxRows)
        return fail(error, QStringLiteral("line table too long"));
    FirmwareElf::Row row;
    row.address = quint32(s.address);
    // File numbers start at 1 and belong to the unit; an unknown one gives -1.
    row.file = s.file >= 1 && s.file <= quint64(h.files.size()) ? h.files.at(int(s.file - 1)) : -1;
    // A program can drive the line below 0 or very high, so it is clamped before it is narrowed to
    // an int.
    row.line = int(qBound<qint64>(0, s.line, 1 << 30));
    row.column = int(qMin<quint64>(s.column, 1 << 30));
    row.endSequence = end;
    elf->rows << row;
    return true;
}

// The extended opcode at r (after its 0): end of a sequence, an address, a file, a discriminator.
bool extendedOpcode(Reader& r, LineState& s, LineHeader& h, FirmwareElf* elf, QString* error)
{
    const quint64 length = r.uleb();
    if (length == 0 || !r.has(length))
        return fail(error, QStringLiteral("line program is broken"));
    // The length includes the opcode byte. Going on from here, whatever was read, passes over
    // unknown opcodes and their arguments.
    const quint64 next = r.pos + length;
    const quint8 opcode = r.u8();
    if (opcode == 1) {
        // The closing row marks the address where the sequence ends, so it must be added before
        // the state is reset for the next one.
        if (!addRow(s, h, true, elf, error))
            return false;
        s = LineState();
    } else if (opcode == 2) {
        // What follows the opcode is the address: a length of 5 means 4 bytes.
        s.address = r.unsignedOf(int(qMin<quint64>(length - 1, 8)));
    } else if (opcode == 3) {
        // A file named within the program takes the unit's next file number, just like those from
        // the header.
        h.files << elf->files.size();
        elf->files << baseName(r.string());
    }
    r.pos = next;
    return r.ok || fail(error, QStringLiteral("line program is broken"));
}

bool standardOpcode(Reader& r, quint8 opcode, LineState& s, const LineHeader& h, FirmwareElf* elf, QString* error)
{
    switch (opcode) {
    case 1:
        return addRow(s, h, false, elf, error);
    case 2:
        s.address += r.uleb() * h.minimumLength;
        break;
    case 3:
        s.line += r.sleb();
        break;
    case 4:
        s.file = r.uleb();
        break;
    case 5:
        s.column = r.uleb();
        break;
    case 8:
        // Moves the address as special opcode 255 would, without a row: with base 13, range 14 and
        // minimum length 2, 242 / 14 = 17 steps, or 34 bytes.
        s.address += quint64((255 - h.opcodeBase) / h.lineRange) * h.minimumLength;
        break;
    case 9:
        // The one advance that is not multiplied by the minimum length.
        s.address += r.u16();
        break;
    default:
        // Those without effect on the rows (statement, block, prologue, epilogue, ISA) and
        // newer ones: their arguments are skipped by the lengths the header gives.
        for (int i = 0; i < h.opcodeLengths.value(opcode - 1); ++i)
            r.uleb();
    }
    return r.ok || fail(error, QStringLiteral("line program is broken"));
}

bool readLineUnit(Reader& r, FirmwareElf* elf, QString* error)
{
    LineHeader h;
    if (!readLineHeader(r, &h, elf, error))
        return false;
    LineState s;
    // Each pass takes at least one byte, so the loop ends.
    while (r.pos < r.end) {
        const quint8 opcode = r.u8();
        // Tested first because the header sets where special opcodes begin; a low base turns
        // numbers that standardOpcode knows into special ones.
        if (opcode >= h.opcodeBase) {
            // One byte moves both address and line and adds a row. With base 13, range 14, line
            // base -5 and minimum length 2, opcode 75 gives 62: 62 / 14 = 4 steps, or 8 bytes, and
            // -5 + 62 % 14 = 1 line.
            const int adjusted = opcode - h.opcodeBase;
            s.address += quint64(adjusted / h.lineRange) * h.minimumLength;
            s.line += h.lineBase + adjusted % h.lineRange;
            if (!addRow(s, h, false, elf, error))
                return false;
        } else if (opcode == 0) {
            if (!extendedOpcode(r, s, h, elf, error))
                return false;
        } else if (!standardOpcode(r, opcode, s, h, elf, error)) {
            return false;
        }
    }
    return true;
}

bool readLines(const QByteArray& bytes, const Section& section, FirmwareElf* elf, QString* error)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    Reader all{data, section.offset, quint64(section.offset) + section.size};
    while (all.pos < all.end) {
        const quint32 length = all.u32();
        // Lengths from here up are reserved; 0xffffffff announces the 64-bit form.
        if (length >= 0xfffffff0u)
            return fail(error, QStringLiteral("64-bit DWARF line tables are not read"));
        if (!all.has(length))
            return fail(error, QStringLiteral("line table longer than its section"));
        // Bounded by its own length, so a broken unit cannot read into the next.
        Reader unit{data, all.pos, all.pos + length};
        // The C library's own units may be of a newer DWARF than the firmware's code (newlib's
        // are DWARF 5): they hold no element, so they are passed over, not refused.
        Reader peek = unit;
        const quint16 version = peek.u16();
        if (peek.ok && (version < 2 || version > 4)) {
            all.pos += length;
            continue;
        }
        if (!readLineUnit(unit, elf, error))
            return false;
        // Steps by the stated length rather than by where the unit's reader stopped.
        all.pos += length;
    }
    return true;
}

} // namespace

bool parseFirmwareElf(const QByteArray& bytes, FirmwareElf* elf, QString* error)
{
    *elf = FirmwareElf();
    QVector<Section> sections;
    if (!readSections(bytes, &sections, elf, error) || !readSymbols(bytes, sections, elf, error))
        return false;
    // A file without line information is no error and just gives no rows. After a failure elf may
    // hold what was read until then.
    for (const Section& section : sections)
        if (section.name == ".debug_line" && section.type != 8 && !readLines(bytes, section, elf, error))
            return false;
    return true;
}

bool readFirmwareElf(const QString& path, FirmwareElf* elf, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    // Tested before reading, so that a file too large is refused rather than cut short and parsed.
    if (file.size() > maxFileSize)
        return fail(error, QStringLiteral("%1 is larger than 64 MB").arg(path));
    return parseFirmwareElf(file.read(maxFileSize), elf, error);
}
