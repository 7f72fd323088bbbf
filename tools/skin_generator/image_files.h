// Writing the skin's files: pictures in the formats the program reads, and window masks.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>
#include <functional>

namespace tavrin::skin {

// Every window picture is drawn at its own size for screens of ratio 1, and again at twice the size
// (drawn at that size, not enlarged, so that text and lines stay sharp) for screens of a higher
// ratio. Masks and layout files stay in the windows' own pixels.
inline constexpr int kPictureScales[] = {1, 2};
// The file a picture drawn at `scale` goes to: `name` itself at 1, "name@2x.ext" beside it at 2.
QString ScaledName(const QString& name, int scale);
// A picture of `size` window pixels drawn at `scale`: filled with `background`, then `draw` paints
// in window pixels on an antialiasing painter.
QImage DrawScaled(QSize size, int scale, const QColor& background, const std::function<void(QPainter&)>& draw);
// One picture drawn at `scale`.
using ScaledDrawing = std::function<QImage(int scale)>;

// The folder the skin is written into; every file name is relative to it.
class SkinFolder {
public:
    explicit SkinFolder(QString path)
        : path_(std::move(path))
    {
    }
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const;

    // JPEG at a quality that keeps legends crisp; false with `error` set when it cannot be written.
    bool saveJpeg(const QImage& image, const QString& name, QString& error) const;
    // PNG with its transparency.
    bool savePng(const QImage& image, const QString& name, QString& error) const;
    // Windows bitmap, 24 bits per pixel.
    bool saveBitmap(const QImage& image, const QString& name, QString& error) const;
    // The picture at every scale of kPictureScales, each under its scaled name.
    bool saveJpegs(const ScaledDrawing& draw, const QString& name, QString& error) const;
    bool saveBitmaps(const ScaledDrawing& draw, const QString& name, QString& error) const;
    bool saveText(const QByteArray& text, const QString& name, QString& error) const;

private:
    QString path_;
};

// A window's outline: black inside a rounded rectangle of `radius`, pure white outside. Anti-aliased
// edge pixels count as inside, so that the outline never loses a pixel of the face.
QImage RoundedMask(QSize size, int radius);

}  // namespace tavrin::skin
