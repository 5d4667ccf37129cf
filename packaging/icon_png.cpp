// ostconvert-icon-png XPM SIZE PNG: draws the window's icon at SIZE x SIZE
// pixels for the desktop's icon theme. The icon is pixel art: whole multiples
// of its size keep every pixel square and sharp.
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: ostconvert-icon-png XPM SIZE PNG\n", stderr);
    return 2;
  }
  const QImage icon(QString::fromLocal8Bit(argv[1]));
  const int size = std::atoi(argv[2]);
  if (icon.isNull() || size <= 0) {
    std::fprintf(stderr, "ostconvert-icon-png: cannot read %s or size %s\n", argv[1], argv[2]);
    return 1;
  }
  const QImage scaled =
      icon.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return scaled.save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
