// Replays every file of the given folders (or files) through a fuzz harness,
// so the ordinary build checks the seed corpus without libFuzzer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

// Defined by the harness linked with this main. Its result is not used, so a harness can fail a
// replay only by ending the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static int replay(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    return 0;
}

int main(int argc, char** argv)
{
    int inputs = 0;
    int failures = 0;
    for (int i = 1; i < argc; ++i) {
        const QFileInfo info(QString::fromLocal8Bit(argv[i]));
        if (info.isDir()) {
            // Takes the files of the folder itself, not of its subfolders, in name order, so that
            // runs repeat the same sequence.
            const auto entries = QDir(info.filePath()).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo& entry : entries) {
                failures += replay(entry.filePath());
                ++inputs;
            }
        } else {
            failures += replay(info.filePath());
            ++inputs;
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    // An empty folder or a call without arguments must not pass; a path that cannot be read counts
    // as an input and as a failure.
    if (inputs == 0) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
