#include "debug/gdbMiRecord.h"

#include <QTest>

class tst_gdbmirecord : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() { QVERIFY(parseMiRecord("^done").kind == MiRecord::Kind::Result); }
};

QTEST_GUILESS_MAIN(tst_gdbmirecord)
#include "tst_gdbmirecord.moc"
