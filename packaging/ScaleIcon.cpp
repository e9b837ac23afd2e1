// SPDX-License-Identifier: GPL-3.0-or-later
// scale-icon SOURCE SIZE TARGET: the program icon as a SIZE x SIZE PNG, for the
// icon theme's fixed-size folders. Run at build time.
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: scale-icon SOURCE SIZE TARGET\n", stderr);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    const int size = std::atoi(argv[2]);
    if (source.isNull() || size <= 0) {
        std::fprintf(stderr, "scale-icon: cannot read %s or bad size %s\n", argv[1], argv[2]);
        return 1;
    }
    // Smooth scaling averages the pixels a small size drops instead of picking
    // some of them, so thin lines stay visible at 16 px.
    const QImage scaled = source.convertToFormat(QImage::Format_ARGB32)
                              .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "scale-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
