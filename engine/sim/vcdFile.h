#pragma once

#include <QString>

class QIODevice;
class cSignalStore;

// Writes the store as a VCD file (IEEE 1364 value change dump, 1 ns timescale) under one scope,
// every signal 'x' until its first change, ending with a time stamp at endNs. False with the
// device's error when writing failed.
bool writeVcd(const cSignalStore& store, const QString& scope, qint64 endNs, QIODevice* out, QString* error);
// The same to a file, written whole or not at all.
bool writeVcdFile(const cSignalStore& store, const QString& scope, qint64 endNs, const QString& path, QString* error);
// VCD identifiers: printable characters '!'..'~', as many as needed.
QByteArray vcdIdentifier(int index);
